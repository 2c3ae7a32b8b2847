// The controller that drives one property of its sprite along a spline over
// the timer coefficient, with random per-run factors, an additive mode and
// an aspiration time in which the property glides onto the curve.
#pragma once

#include "sprite/controllers/keycontroller.h"

#include "Math/spline.h"
#include "Math/vectord.h"

namespace vek {

class SCKSpline : public SCProperty {
public:
    enum class SplineType : int { linear = 0, cubic = 1, curve = 2, smart = 3 };
    using Curve = Spline<float, VectorD<float>>;

    SCKSpline();
    // Shares the spline; the factors and the additive memory start empty.
    SCKSpline(const SCKSpline& other);
    ~SCKSpline() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    void start() override;
    void apply() override;

    void set_key(float time, const KeyValue& key) override;
    void remove_key(float time) override;
    void clear_keys() override;
    float move_key(float from, float to) override;
    void key_times(std::set<float>& times) const override;
    void export_keys(std::map<float, KeyValue>& out) const override;
    bool has_keys() const override;
    // The curve's value at the time, not a key's; empty without keys.
    void key_value(float time, TypedArray& out) const override;
    float nearest_key(float time) const override;
    SharedPtr<SCProperty> component(int index) const override;
    using SCProperty::component;

    // Takes the additive contribution back out of the property.
    virtual void revert_additive();

    // A negative weight keeps a curve key's weight (0.5 for a new key);
    // other kinds have no weights.
    void set_key(float time, const VectorD<float>& value, float weight);

    // The spline, copied first when another holder shares it.
    Curve* own_spline();
    const SharedPtr<Curve>& spline() const { return m_spline; }
    void set_spline(const SharedPtr<Curve>& spline) { m_spline = spline; }
    SplineType spline_type() const;
    // Only times and values go over to the new kind.
    void set_spline_type(int type);

    float start_chaos() const { return m_start_chaos; }
    void set_start_chaos(float chaos) { m_start_chaos = chaos; }
    float finish_chaos() const { return m_finish_chaos; }
    void set_finish_chaos(float chaos) { m_finish_chaos = chaos; }
    bool proportional() const { return m_proportional; }
    void set_proportional(bool proportional) { m_proportional = proportional; }
    bool additive() const { return m_additive; }
    void set_additive(bool additive) { m_additive = additive; }
    // Milliseconds.
    int aspiration() const { return m_aspiration; }
    void set_aspiration(int ms) { m_aspiration = ms; }

    const VectorD<float>& start_factors() const { return m_start_factors; }
    const VectorD<float>& finish_factors() const { return m_finish_factors; }
    const VectorD<float>& last_value() const { return m_last_value; }

private:
    bool chaotic() const { return m_start_chaos > 0 || m_finish_chaos > 0; }
    void draw_factors(VectorD<float>& factors, float amplitude) const;
    // The element count of the property on the attached node; -1 when there
    // is no node or the property does not hold floats.
    int float_count() const;
    // The property's values on the attached node; false when there is no
    // node or the property does not hold floats.
    bool read_property(VectorD<float>& values) const;
    void write_property(const VectorD<float>& values) const;

    SharedPtr<Curve> m_spline;
    float m_start_chaos = 0;
    float m_finish_chaos = 0;
    bool m_proportional = true;
    bool m_additive = false;
    int m_aspiration = 0;
    VectorD<float> m_start_factors;
    VectorD<float> m_finish_factors;
    VectorD<float> m_last_value;
};

// Keeps the registration of the splines and the spline controller in
// programs that link the library as a plain archive.
void sck_spline_anchor();

} // namespace vek
