// The controller that puts an effect onto its sprite when the timer
// coefficient passes one time: a fresh copy of an effect sprite resource is
// added as a child, merged into the sprite, or merged into a copy of the
// sprite placed beside it.
#pragma once

#include "sprite/controllers/keycontroller.h"
#include "sprite/sprite.h"

#include "res/reshandle.h"

namespace vek {

class EffectController : public KeyController {
public:
    // 3 has no name: a copy stripped of its own content.
    enum class ApplyManner : int { child = 0, merge = 1, copy = 2, bare_copy = 3 };

    EffectController() = default;
    // Shares the effect's loaded resource; the crossing starts afresh.
    EffectController(const EffectController& other);
    ~EffectController() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    void collect_resources(const Collector& collector) override;
    void start() override;
    void apply() override;

    // The effect time is the only key; it carries no value.
    void set_key(float time, const KeyValue& key) override;
    void remove_key(float time) override;
    void clear_keys() override;
    float move_key(float from, float to) override;
    void key_times(std::set<float>& times) const override;
    void export_keys(std::map<float, KeyValue>& out) const override;
    bool has_keys() const override;
    void key_value(float time, TypedArray& out) const override;
    float nearest_key(float time) const override;
    Type value_type() const override;

    // Applies the effect once to `target`, and to the children it had
    // before when recursive.
    void apply_effect(Sprite& target);

    const ResHandle<Sprite>& effect() const { return m_effect; }
    void set_effect(const ResHandle<Sprite>& effect) { m_effect = effect; }
    float effect_time() const { return m_effect_time; }
    void set_effect_time(float time) { m_effect_time = time; }
    ApplyManner manner() const { return m_manner; }
    void set_manner(ApplyManner manner) { m_manner = manner; }
    bool recursive() const { return m_recursive; }
    void set_recursive(bool recursive) { m_recursive = recursive; }

    const KeyCrossing& crossing() const { return m_crossing; }

private:
    // The effect's copy `effect` merged into a copy of `target`, placed
    // right after it; `bare` strips the copy of its own content first.
    void apply_copy(Sprite& target, const SharedPtr<Sprite>& effect, bool bare);

    ResHandle<Sprite> m_effect;
    float m_effect_time = 0;
    ApplyManner m_manner = ApplyManner::child;
    bool m_recursive = false;
    KeyCrossing m_crossing;
};

// Keeps the registration of the effect controller in programs that link the
// library as a plain archive.
void effect_controller_anchor();

} // namespace vek
