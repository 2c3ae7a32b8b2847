// Shows another sprite resource, its pattern, inside the tree: at start a
// fresh deep copy of the pattern goes under a wrapper child, so one sprite
// document is reused in many places and can be swapped at run time.
#pragma once

#include "sprite/sprite.h"

#include "res/reshandle.h"

#include <string>

namespace vek {

class CloneScope;

// Property id.
enum : int { SP_PATTERN = 5000 };

class ExternSprite : public Sprite {
public:
    ExternSprite() = default;
    // The sprite part and the pattern. The wrapper of a started original is
    // left out: this copy builds its own when it starts.
    ExternSprite(const ExternSprite& other);

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void start() override;
    void collect_resources(const Collector& collector) override;
    int property(unsigned operation, int id, void* data) override;

    const ResHandle<Sprite>& pattern() const { return m_pattern; }
    void set_pattern(const ResHandle<Sprite>& pattern);
    void set_pattern_name(const std::string& name);
    std::string pattern_name() const { return m_pattern.id().m_name.str(); }
    // The wrapper child that holds the current copy; null when none.
    Sprite* instance() const { return m_instance.get(); }

private:
    // The scope stays open while the sprite part is copied, so that the
    // copied children can leave the wrapper out.
    ExternSprite(const ExternSprite& other, const CloneScope& scope);
    static const Sprite& without_instance(const ExternSprite& other);
    void rebuild_instance();
    Sprite* resolve_pattern();
    // Whether this sprite lies inside the copy of the same pattern made by
    // an extern sprite above it.
    bool inside_own_pattern(const Sprite* pattern);

    ResHandle<Sprite> m_pattern;
    SharedPtr<Sprite> m_instance;
};

void extern_sprite_anchor();

} // namespace vek
