/*
 * Drives one float property of the attached node along a spline evaluated at the timer
 * coefficient. The spline may be shared between copies of the controller, so every call that edits
 * keys goes through own_spline, which first makes the spline private. start undoes whatever an
 * additive run left in the property and draws the random factors for the new run. apply then
 * evaluates the curve, scales it by factors interpolated from start to finish, eases it in during
 * the aspiration time, and in additive mode adds only the change since the previous apply before
 * writing it back. The binary form is versioned, and fields missing from older streams keep their
 * defaults.
 */
#include "sprite/controllers/sckspline.h"

#include "sprite/spriterandom.h"

#include "Math/cubicspline.h"
#include "Math/curvespline.h"
#include "Math/linearspline.h"
#include "Math/smartspline.h"

#include "base/clone.h"
#include "base/log.h"
#include "base/ptrio.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "skin/skinreaders.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

using VD = VectorD<float>;
using Linear = LinearSpline<float, VD>;
using Cubic = CubicSpline<float, VD>;
using Curved = CurveSpline<float, VD>;
using Smart = SmartSpline<float, VD>;

// read takes each field only from streams whose version reaches the one that added it.
constexpr int k_sckspline_version = 4;
const char k_sckspline_source[] = "engine/Art/sckspline";
// 2^-15: a draw of 0..32767 as a fraction.
constexpr float k_sckspline_draw_scale = 1.0f / 32768.0f;

// Maps SplineType numbers to a new spline of that kind. Any other number gives null, and
// set_spline_type reports that.
SCKSpline::Curve* new_spline(int type)
{
    switch (type) {
    case 0: return new Linear;
    case 1: return new Cubic;
    case 2: return new Curved;
    case 3: return new Smart;
    default: return nullptr;
    }
}

} // namespace

SCKSpline::SCKSpline() : m_spline(new Linear) {}

// Key edits on either copy later part them, because own_spline copies a spline that has more than
// one holder.
SCKSpline::SCKSpline(const SCKSpline& other)
    : SCProperty(other),
      m_spline(other.m_spline),
      m_start_chaos(other.m_start_chaos),
      m_finish_chaos(other.m_finish_chaos),
      m_proportional(other.m_proportional),
      m_additive(other.m_additive),
      m_aspiration(other.m_aspiration)
{
}

SCKSpline::~SCKSpline() = default;

// --- The spline.

SCKSpline::Curve* SCKSpline::own_spline()
{
    // A controller whose stored reference was empty gets a spline of its
    // own to take the keys, rather than a key change through null.
    if (!m_spline) {
        m_spline = SharedPtr<Curve>(new Linear);
    } else if (m_spline.use_count() > 1) {
        // A kind the registry cannot copy (the error handled) stays shared.
        if (Curve* copy = clone<Curve>(m_spline.get()))
            m_spline = SharedPtr<Curve>(copy);
    }
    return m_spline.get();
}

// The kind comes from the spline's dynamic type. A null spline, or a kind not listed here, reports
// an assertion and counts as linear.
SCKSpline::SplineType SCKSpline::spline_type() const
{
    const Curve* spline = m_spline.get();
    if (dynamic_cast<const Linear*>(spline))
        return SplineType::linear;
    if (dynamic_cast<const Cubic*>(spline))
        return SplineType::cubic;
    if (dynamic_cast<const Curved*>(spline))
        return SplineType::curve;
    if (dynamic_cast<const Smart*>(spline))
        return SplineType::smart;
    report_assertion(k_sckspline_source, 96, "Unreachable point reached.");
    return SplineType::linear;
}

void SCKSpline::set_spline_type(int type)
{
    // With a null spline the type reads as linear, so asking for linear leaves the spline null
    // until own_spline makes one.
    if (type == static_cast<int>(spline_type()))
        return;
    Curve* made = new_spline(type);
    if (!made) {
        report_assertion(k_sckspline_source, 125, "Unreachable point reached.");
        return;
    }
    SharedPtr<Curve> replacement(made);
    if (m_spline) {
        // Only times and values cross over through export_keys and import_keys; curve weights are
        // lost.
        std::map<float, VD> keys;
        m_spline->export_keys(keys);
        made->import_keys(keys);
    }
    // Other holders of the old spline keep it unchanged.
    m_spline = replacement;
}

void SCKSpline::set_key(float time, const VD& value, float weight)
{
    Curve* spline = own_spline();
    // Only the curve kind stores a weight; every other kind takes time and value only.
    if (auto* curve = dynamic_cast<Curved*>(spline))
        curve->set_key(time, value, weight);
    else
        spline->set_key(time, value);
}

// --- The key interface.

void SCKSpline::set_key(float time, const KeyValue& key)
{
    VD value;
    // An empty key value becomes an empty vector key. A non-float value drops the whole call
    // without any report.
    if (key.value.size() > 0) {
        // Key values of other element types are no numbers of a curve.
        if (key.value.element_type() != type_of<float>())
            return;
        const auto* floats = static_cast<const float*>(key.value.data());
        for (unsigned i = 0; i < key.value.size(); ++i)
            value.push_back(floats[i]);
    }
    set_key(time, value, key.weight);
}

void SCKSpline::remove_key(float time)
{
    own_spline()->remove_key(time);
}

void SCKSpline::clear_keys()
{
    own_spline()->clear();
}

float SCKSpline::move_key(float from, float to)
{
    return own_spline()->move_key(from, to);
}

void SCKSpline::key_times(std::set<float>& times) const
{
    // Times are added to what the set already holds, so callers can merge the times of several
    // controllers.
    if (!m_spline)
        return;
    std::map<float, VD> keys;
    m_spline->export_keys(keys);
    for (const auto& key : keys)
        times.insert(key.first);
}

void SCKSpline::export_keys(std::map<float, KeyValue>& out) const
{
    out.clear();
    if (!m_spline)
        return;
    auto add = [&out](float time, const VD& value, float weight) {
        KeyValue& key = out[time];
        key.value.assign_raw(type_of<float>(), value.data(), value.size());
        key.weight = weight;
    };
    // Curve keys carry their stored weights.
    if (const auto* curve = dynamic_cast<const Curved*>(m_spline.get())) {
        for (const auto& key : curve->keys())
            add(key.first, key.second.value, key.second.weight);
        return;
    }
    std::map<float, VD> keys;
    m_spline->export_keys(keys);
    for (const auto& key : keys)
        add(key.first, key.second, -1);
}

bool SCKSpline::has_keys() const
{
    return m_spline && !m_spline->empty();
}

void SCKSpline::key_value(float time, TypedArray& out) const
{
    if (!has_keys()) {
        out.reset(type_of<float>(), 0);
        return;
    }
    const VD value = m_spline->evaluate(time);
    out.assign_raw(type_of<float>(), value.data(), value.size());
}

float SCKSpline::nearest_key(float time) const
{
    return has_keys() ? m_spline->nearest_time(time) : -1.0f;
}

// Builds a controller for one element of the property. It clones this controller with a deep copy
// of the spline and cuts every key down to that element. For example, keys {0: (1,2,3)} with index
// 1 on a whole-property controller give a copy with key {0: (2)} and component 1. On a
// one-component controller, element 0 is kept and the component stays as it was.
SharedPtr<SCProperty> SCKSpline::component(int index) const
{
    if (index < 0 || index >= component_count())
        return nullptr;
    SCKSpline* copy = nullptr;
    Curve* spline = nullptr;
    {
        CloneScope scope;
        // Excluding the parent keeps the clone from copying the node the controller hangs on.
        CloneScope::exclude(parent());
        copy = new SCKSpline(*this);
        spline = m_spline ? clone<Curve>(m_spline.get()) : nullptr;
    }
    // If no spline could be cloned, the copy gets a fresh linear one and so has no keys.
    if (!spline)
        spline = new Linear;
    SharedPtr<SCProperty> result(copy);
    copy->m_spline = SharedPtr<Curve>(spline);
    // A controller of one component already has its only element at 0.
    const unsigned element = component() == -1 ? static_cast<unsigned>(index) : 0;
    std::map<float, VD> keys;
    spline->export_keys(keys);
    for (auto& key : keys)
        key.second = VD{key.second.at_or_zero(element)};
    spline->import_keys(keys);
    if (component() == -1)
        copy->set_component(index);
    return result;
}

// --- Running.

int SCKSpline::float_count() const
{
    PropertyOwner* node = attached();
    if (!node || node->element_type(property()) != type_of<float>())
        return -1;
    // A negative element count is reported as 0 floats.
    return std::max(node->element_count(property()), 0);
}

bool SCKSpline::read_property(VD& values) const
{
    const int count = float_count();
    if (count < 0)
        return false;
    values.resize(static_cast<unsigned>(count));
    if (count > 0)
        attached()->property(PropertyOwner::op_get, property(), values.data());
    return true;
}

void SCKSpline::write_property(const VD& values) const
{
    attached()->property(PropertyOwner::op_set, property(), const_cast<float*>(values.data()));
}

// Factors always get the property's element count, but they are filled only when chaos is on;
// apply reads them only then. Each factor is 1 + a·(2r/32768 − 1), which lies in [1−a, 1+a). For
// example, a = 0.2 gives 0.8 at r = 0 and 1.0 at r = 16384. In proportional mode one draw serves
// every element, so they scale together.
void SCKSpline::draw_factors(VD& factors, float amplitude) const
{
    PropertyOwner* node = attached();
    const int count = node ? node->element_count(property()) : 0;
    factors.resize(count > 0 ? static_cast<unsigned>(count) : 0);
    if (!chaotic())
        return;
    const float a = amplitude;
    if (m_proportional) {
        const float r = static_cast<float>(sprite_random());
        for (unsigned i = 0; i < factors.size(); ++i)
            factors[i] = (a + a) * r * k_sckspline_draw_scale - a + 1;
    } else {
        for (unsigned i = 0; i < factors.size(); ++i)
            factors[i] = static_cast<float>(sprite_random()) * (a + a) * k_sckspline_draw_scale - a + 1;
    }
}

void SCKSpline::start()
{
    // Removing the previous run's additive contribution first keeps runs from stacking on top of
    // each other.
    if (m_additive)
        revert_additive();
    draw_factors(m_start_factors, m_start_chaos);
    draw_factors(m_finish_factors, m_finish_chaos);
    SCProperty::start();
}

void SCKSpline::apply()
{
    SpriteTimer* timer = find_timer();
    if (!timer || !has_keys())
        return;
    const int count = float_count();
    const int one = component();
    // A component the property does not have (from data) drives nothing.
    if (count < 0 || one < -1 || one >= count)
        return;

    const float c = timer->coefficient();
    VD s = m_spline->evaluate(c);
    if (chaotic()) {
        // A factor missing from the drawn ones counts as 1.
        const VD f = lerp(m_start_factors, m_finish_factors, c);
        for (unsigned i = 0; i < s.size() && i < f.size(); ++i)
            s[i] *= f[i];
    }

    const int el = timer->elapsed();
    const bool aspiring = m_aspiration > 0 && el < m_aspiration;
    // The property's own values, unless the value replaces every one.
    VD current;
    // The property has to be read when only one component is written, when easing, when in
    // additive mode, or when the curve is shorter than the property. Otherwise zeros are enough,
    // because the curve overwrites every element.
    if (one != -1 || aspiring || m_additive || s.size() < static_cast<unsigned>(count))
        read_property(current);
    else
        current.resize(static_cast<unsigned>(count));
    if (aspiring || m_additive) {
        // g is the base to ease from and add to: the whole property, or just the driven component.
        VD g = one == -1 ? current : VD{current[static_cast<unsigned>(one)]};
        if (aspiring) {
            // A clock that went back (before the start, or below the last
            // update) counts as standing still: the circle is only defined
            // between the start and the aspiration time.
            const int now = std::max(el, 0);
            const int before = std::clamp(el - timer->delta(), 0, now);
            // The easing follows a quarter circle y = sqrt(1 − (t/A − 1)²), which rises from 0 at
            // the start to 1 at A. k is the share of the remaining gap covered this frame. For
            // example, with A = 1000 ms, a frame from 0 to 500 ms gives P = 0 and k ≈ 0.866. The
            // next frame, from 500 to 1000 ms, gives k = 1. A clock that stood still gives k = 0.
            const float A = m_aspiration * 0.001f;
            const float E = (before * 0.001f) / A - 1;
            const float P = std::sqrt(1 - E * E);
            const float D = (now * 0.001f) / A - 1;
            const float k = (std::sqrt(1 - D * D) - P) / (1 - P);
            s = lerp(g, s, k);
        }
        if (m_additive) {
            // Only the change in the curve since the last apply is added, so writes made to the
            // property by others are kept. On the first apply the full value is added.
            VD w = s;
            if (!m_last_value.empty())
                w -= m_last_value;
            m_last_value = s;
            s = g + w;
        }
    }

    // Elements the value does not reach keep what the property holds;
    // elements beyond the property are cut.
    if (one == -1) {
        for (unsigned i = 0; i < current.size() && i < s.size(); ++i)
            current[i] = s[i];
    } else if (!s.empty()) {
        current[static_cast<unsigned>(one)] = s[0];
    }
    write_property(current);
}

void SCKSpline::revert_additive()
{
    // Because each apply adds only the change, the total contribution equals the last value, so
    // subtracting it removes the whole contribution. The memory is cleared even when the property
    // can't be read.
    if (m_last_value.empty())
        return;
    VD current;
    const int one = component();
    if (read_property(current) && one >= -1 && one < static_cast<int>(current.size())) {
        if (one == -1)
            current -= m_last_value;
        else
            current[static_cast<unsigned>(one)] -= m_last_value[0];
        write_property(current);
    }
    m_last_value.resize(0);
}

// --- Forms.

void SCKSpline::write(BStream& stream) const
{
    // The order of fields must match read.
    write_version(stream, k_sckspline_version);
    SCProperty::write(stream);
    stream.write_shared(m_spline);
    stream.write_float(m_start_chaos);
    stream.write_float(m_finish_chaos);
    stream.write_bool(m_proportional);
    stream.write_bool(m_additive);
    stream.write_int(m_aspiration);
}

void SCKSpline::read(BStream& stream)
{
    const int version = stream.read_version(k_sckspline_version, 0);
    SCProperty::read(stream);
    if (version >= 3) {
        stream.read_shared(m_spline);
    } else {
        SharedPtr<Curve> keys(new Linear);
        keys->read(stream);
        m_spline = keys;
    }
    if (version >= 1) {
        m_start_chaos = stream.read_float();
        m_finish_chaos = stream.read_float();
        m_proportional = stream.read_bool();
    }
    if (version >= 2)
        m_additive = stream.read_bool();
    if (version >= 4)
        m_aspiration = stream.read_int();
}

void SCKSpline::read_skin(const SkinPath& path)
{
    SCProperty::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("start_chaos"), m_start_chaos);
    read_skin_key(at, StrCache("finish_chaos"), m_finish_chaos);
    read_skin_key(at, StrCache("proportional"), m_proportional);
    read_skin_key(at, StrCache("additive"), m_additive);
    read_skin_key(at, StrCache("aspiration"), m_aspiration);
    // Without a spline_type key the kind is linear. Setting the kind before parsing makes the text
    // go to the right kind of spline. own_spline keeps a shared spline from being changed.
    SplineType type = SplineType::linear;
    read_skin_key(at, StrCache("spline_type"), type);
    set_spline_type(static_cast<int>(type));
    std::string text;
    read_skin_key(at, StrCache("spline"), text);
    Curve* spline = own_spline();
    StringTStream stream(text.c_str());
    spline->read_text(stream);
}

// --- Registration.

namespace {

// Built once at load time. It makes the four spline kinds known to the class registry as Curves,
// which clone<Curve> relies on.
struct ScksplineRegistration {
    ScksplineRegistration()
    {
        key_controller_anchor();
        rtti::AbstractClassDesc<SCKSpline::Curve>::instance();
        rtti::ClassDesc<Linear>::instance()->add_base<SCKSpline::Curve>();
        rtti::ClassDesc<Cubic>::instance()->add_base<SCKSpline::Curve>();
        rtti::ClassDesc<Curved>::instance()->add_base<SCKSpline::Curve>();
        rtti::ClassDesc<Smart>::instance()->add_base<SCKSpline::Curve>();
    }
};
const ScksplineRegistration s_sckspline_registration;

} // namespace

void sck_spline_anchor() {}

} // namespace vek
