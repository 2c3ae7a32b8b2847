// Quest tags and zones: the named ints of the current profile that hold the
// quest's progress, and the clickable areas of a scene whose state (hidden,
// shown, active) is itself such an int. Both build their full names once,
// since every pointer move reads them. Without a current player both
// answer their defaults and store nothing.
#pragma once

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <string>

namespace vek {

class QuestData;
class Sprite;
struct QuestContext;

class QuestTag {
public:
    // Named prefix + "." + name.
    QuestTag(const std::string& prefix, const char* name, int default_value);

    // Event 0 (a new game) stores the default; other events change nothing.
    void process(int event);
    // An absent tag is inserted with the default, so that it is saved.
    int value() const;
    // No event follows: scripts change tags through the quest.
    void set_value(int value);
    void set_flag(bool on) { set_value(on ? 1 : 0); }

    const std::string& name() const { return m_name; }
    int default_value() const { return m_default; }

private:
    std::string m_name;
    int m_default;
};

class QuestZone {
public:
    enum State : int { hidden = 0, shown = 1, active = 2 };

    QuestZone(const std::string& prefix, const std::string& name, int default_state, const std::string& caption);

    // prefix + "." + name + ".state"
    const std::string& state_tag() const { return m_state_tag; }
    int state() const;
    bool is_active() const { return state() == active; }
    // A new state is stored without a tag event and shown on the sprite.
    void set_state(int state);
    // Hidden for 0, shown otherwise; nothing without a live sprite.
    void apply_state(int state);
    // The bound sprite's world centre; the reference screen's centre
    // without one.
    Vector2<float> center();
    // Only an active zone with a live sprite is hit, by a clickable sprite
    // of its own subtree.
    bool hit_test(const Vector2<float>& point);
    void process(int event, QuestData* record, QuestContext& context);

    const std::string& prefix() const { return m_prefix; }
    const std::string& name() const { return m_name; }
    const std::string& caption() const { return m_caption; }
    void set_caption(const std::string& caption) { m_caption = caption; }
    int default_state() const { return m_default_state; }
    bool hintable() const { return m_hintable; }
    void set_hintable(bool on) { m_hintable = on; }
    // Null unless a live sprite is bound.
    Sprite* sprite() const;

private:
    std::string m_prefix;
    std::string m_name;
    std::string m_caption;
    int m_default_state;
    bool m_hintable = true;
    WeakPtr<Sprite> m_sprite;
    std::string m_state_tag;
    StrCache m_sprite_name;
};

} // namespace vek
