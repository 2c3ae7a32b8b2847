// The controller that sets one property of its sprite in steps: a map from
// timer coefficients to values of the property's element type, each written
// once as the coefficient reaches its key and held until the next. Values
// may be resource handles (a texture frame by frame); those load with the
// sprite.
#pragma once

#include "sprite/controllers/keycontroller.h"

#include <map>

namespace vek {

class SCKMap : public SCProperty {
public:
    using Map = std::map<float, TypedArray>;

    SCKMap() = default;
    // Copies the keys; the copy has applied none.
    SCKMap(const SCKMap& other);
    ~SCKMap() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    void collect_resources(const Collector& collector) override;
    void start() override;
    void apply() override;

    // The weight is ignored.
    void set_key(float time, const KeyValue& key) override;
    // Removing or moving away the key applied last makes the following key
    // count as applied.
    void remove_key(float time) override;
    void clear_keys() override;
    float move_key(float from, float to) override;
    void key_times(std::set<float>& times) const override;
    void export_keys(std::map<float, KeyValue>& out) const override;
    bool has_keys() const override;
    // The value of the key nearest to the time.
    void key_value(float time, TypedArray& out) const override;
    // A tie goes to the earlier key.
    float nearest_key(float time) const override;
    SharedPtr<SCProperty> component(int index) const override;
    using SCProperty::component;

    const Map& keys() const { return m_map; }
    // The time of the key written last; false when none was.
    bool last_applied(float& time) const;

private:
    // Whether `value` fits the property as this controller writes it.
    bool fits(const TypedArray& value, PropertyOwner& node) const;
    void write_value(const TypedArray& value);

    Map m_map;
    Map::iterator m_last_applied = m_map.end();
};

// Keeps the registration of the map controller in programs that link the
// library as a plain archive.
void sck_map_anchor();

} // namespace vek
