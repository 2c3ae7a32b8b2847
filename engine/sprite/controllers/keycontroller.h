// Controllers whose behaviour is given by keys on the timer's coefficient
// axis, behind one interface through which any kind's keys are listed, read,
// set, moved and removed; and the base of the controllers that drive one
// property of their sprite through its reflective property access.
#pragma once

#include "sprite/spritecontroller.h"

#include "base/typedarray.h"

#include <map>
#include <set>

namespace vek {

// One key's value as the interface passes it; weight -1 is no weight.
struct KeyValue {
    KeyValue() = default;
    KeyValue(const TypedArray& value_, float weight_) : value(value_), weight(weight_) {}

    TypedArray value;
    float weight = -1;
};

class KeyController : public SpriteController {
public:
    KeyController() = default;
    KeyController(const KeyController& other) = default;
    ~KeyController() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;

    // Creates the key or replaces its value.
    virtual void set_key(float time, const KeyValue& key) = 0;
    // The key at exactly that time, if any.
    virtual void remove_key(float time) = 0;
    virtual void clear_keys() = 0;
    // Where the key is afterwards.
    virtual float move_key(float from, float to) = 0;
    // Adds to what the set holds.
    virtual void key_times(std::set<float>& times) const = 0;
    // Weight -1 where the kind has none.
    virtual void export_keys(std::map<float, KeyValue>& out) const = 0;
    virtual bool has_keys() const = 0;
    virtual void key_value(float time, TypedArray& out) const = 0;
    // -1 without keys.
    virtual float nearest_key(float time) const = 0;
    // The element type of the key values.
    virtual Type value_type() const = 0;
};

// Which key times the timer passed since the last apply, for controllers that
// fire at keys: forward, backward after a ping-pong turn, or across a wrap.
class KeyCrossing {
public:
    // The negated smallest normal float: a key at 0 counts as crossed on the
    // first apply after a start.
    static constexpr float k_none_yet = -1.17549435e-38f;

    enum class Mode { normal, wrap, reversal };

    KeyCrossing() = default;
    KeyCrossing(float last, bool backward) : m_last(last), m_backward(backward) {}

    // None yet, forward: at every start and in every copy.
    void reset() { *this = KeyCrossing(); }

    // Opens an apply at the timer's coefficient `now`. With a random start,
    // the stretch the timer skipped is taken as passed before the first apply.
    void begin(float now, bool random_start);
    void begin(const SpriteTimer& timer) { begin(timer.coefficient(), timer.random_start()); }
    bool crossed(float key) const;
    // Closes the apply: the flag turns only after a reversal.
    void finish();

    float last() const { return m_last; }
    float now() const { return m_now; }
    bool backward() const { return m_backward; }
    Mode mode() const { return m_mode; }

private:
    float m_last = k_none_yet;
    float m_now = 0;
    bool m_backward = false;
    Mode m_mode = Mode::normal;
};

class SCProperty : public KeyController {
public:
    SCProperty() = default;
    SCProperty(const SCProperty& other) = default;
    ~SCProperty() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;

    // The element type of the property on the attached node; empty when
    // not attached.
    Type value_type() const override;
    // A new controller of the same kind that drives only element `index`;
    // null for an index out of range.
    virtual SharedPtr<SCProperty> component(int index) const = 0;

    // 1 for a one-component controller; else the property's element count
    // on the attached node, 0 when not attached.
    int component_count() const;

    // The reflective access of the node itself stays reachable beside the id.
    using SpriteController::property;
    int property() const { return m_property; }
    void set_property(int property) { m_property = property; }
    // -1: every element of the property.
    int component() const { return m_component; }
    void set_component(int component) { m_component = component; }

protected:
    // The node whose property is driven: the parent whose controller list
    // holds this one.
    PropertyOwner* attached() const { return parent(); }

private:
    int m_property = 0;
    int m_component = -1;
};

// Keeps the registration of the keyed controller classes in programs that
// link the library as a plain archive.
void key_controller_anchor();

} // namespace vek
