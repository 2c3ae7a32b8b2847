// The controller that turns moments of an animation into logic events: a map
// from timer coefficients to integer values, each key firing an event of the
// controller's name with its value whenever the coefficient passes it.
#pragma once

#include "sprite/controllers/keycontroller.h"

#include <map>

namespace vek {

class EventController : public KeyController {
public:
    using Events = std::map<float, int>;

    EventController() = default;
    // Copies the name and the keys; the copy's crossing starts afresh.
    EventController(const EventController& other);
    ~EventController() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    void start() override;
    void apply() override;

    // Element 0 of the value, read as an int; the weight is ignored.
    void set_key(float time, const KeyValue& key) override;
    void remove_key(float time) override;
    // Also forgets where the timer was.
    void clear_keys() override;
    float move_key(float from, float to) override;
    void key_times(std::set<float>& times) const override;
    void export_keys(std::map<float, KeyValue>& out) const override;
    bool has_keys() const override;
    void key_value(float time, TypedArray& out) const override;
    // A tie goes to the earlier key.
    float nearest_key(float time) const override;
    Type value_type() const override;

    const StrCache& event_name() const { return m_event_name; }
    void set_event_name(const StrCache& name) { m_event_name = name; }
    const Events& events() const { return m_events; }
    void set_event(float time, int value) { m_events[time] = value; }

    const KeyCrossing& crossing() const { return m_crossing; }

private:
    StrCache m_event_name{"event"};
    Events m_events;
    KeyCrossing m_crossing;
};

// Keeps the registration of the event controller in programs that link the
// library as a plain archive.
void event_controller_anchor();

} // namespace vek
