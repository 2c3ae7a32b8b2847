#include "Math/cubicspline.h"
#include "Math/curvespline.h"
#include "Math/linearspline.h"
#include "Math/smartspline.h"

#include "base/clone.h"
#include "base/typedesc.h"

#include "../base/errorcapture.h"
#include "../base/logcapture.h"
#include "streamcheck.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vek {
namespace {

using VD = VectorD<float>;
using testing::Bytes;
using testing::float_bytes;
using testing::written_bytes;
using testing::written_text;

// The expected values below are worked out by hand from the formulas; those
// that are exact in floats are compared exactly.
struct Probe {
    float t;
    float value;
};

template <class S>
void expect_values(const S& spline, std::initializer_list<Probe> probes, float eps = 0)
{
    for (const Probe& p : probes) {
        if (eps == 0)
            EXPECT_EQ(spline.evaluate(p.t), p.value) << "at " << p.t;
        else
            EXPECT_NEAR(spline.evaluate(p.t), p.value, eps) << "at " << p.t;
    }
}

std::vector<float> spline_elements(const VD& v)
{
    return std::vector<float>(v.begin(), v.end());
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes u32(unsigned n)
{
    return written_bytes([n](BStream& s) { s.write_uint(n); });
}

// What every kind does alike with its keys, on float values.
template <class S>
class SplineKeys : public ::testing::Test {};

using Kinds = ::testing::Types<LinearSpline<float, float>, CubicSpline<float, float>, SmartSpline<float, float>,
                               CurveSpline<float, float>>;
TYPED_TEST_SUITE(SplineKeys, Kinds);

TYPED_TEST(SplineKeys, EmptyAndSingleKey)
{
    TypeParam s;
    // An empty spline answers without reading a key that is not there.
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.key_count(), 0);
    EXPECT_EQ(s.evaluate(0.5f), 0.0f);
    EXPECT_EQ(s.first_time(), 0.0f);
    EXPECT_EQ(s.last_time(), 0.0f);
    EXPECT_EQ(s.nearest_time(3), 0.0f);

    s.set_key(2, 7);
    EXPECT_FALSE(s.empty());
    for (float t : {-100.0f, 0.0f, 2.0f, 2.5f, 1e9f})
        EXPECT_EQ(s.evaluate(t), 7.0f) << "at " << t;
    EXPECT_EQ(s.first_time(), 2.0f);
    EXPECT_EQ(s.last_time(), 2.0f);
    EXPECT_EQ(s.nearest_time(-4), 2.0f);
    EXPECT_EQ(s.nearest_time(9), 2.0f);
}

TYPED_TEST(SplineKeys, EndsAndKeyTimes)
{
    TypeParam s;
    s.set_key(1, 10);
    s.set_key(0, 0);
    s.set_key(3, 4);
    s.set_key(1, 20); // the same time replaces the value
    EXPECT_EQ(s.key_count(), 3);
    EXPECT_EQ(s.first_time(), 0.0f);
    EXPECT_EQ(s.last_time(), 3.0f);
    // Before the first key, on a key, at and after the last key.
    expect_values(s, {{-1, 0}, {0, 0}, {1, 20}, {3, 4}, {7, 4}});

    struct Case {
        float t;
        float nearest;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {0.4f, 0}, {0.5f, 0}, {0.6f, 1}, {2, 1}, {2.5f, 3}, {9, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(s.nearest_time(c.t), c.nearest) << "nearest to " << c.t << ", a tie going to the earlier key";
}

TYPED_TEST(SplineKeys, RemoveMoveClearAndAdd)
{
    TypeParam s;
    s.set_key(0, 1);
    s.set_key(1, 2);
    EXPECT_EQ(s.remove_key(0.5f), 0);
    EXPECT_EQ(s.key_count(), 2);

    EXPECT_EQ(s.move_key(1, 1), 1.0f);
    EXPECT_EQ(s.move_key(0, 1), 0.0f) << "a key already at the target";
    expect_values(s, {{0, 1}, {1, 2}});
    EXPECT_EQ(s.move_key(0, 4), 4.0f);
    EXPECT_EQ(s.key_count(), 2);
    expect_values(s, {{0, 2}, {1, 2}, {4, 1}});
    // Moving from a time with no key brings a fresh key, of the empty value,
    // to the new time; onto a key it still moves nothing.
    EXPECT_EQ(s.move_key(9, 5), 5.0f);
    EXPECT_EQ(s.key_count(), 3);
    EXPECT_EQ(s.last_time(), 5.0f);
    EXPECT_EQ(s.move_key(8, 5), 8.0f);
    EXPECT_EQ(s.key_count(), 3);

    s.add_to_values(0.5f);
    expect_values(s, {{1, 2.5f}, {4, 1.5f}, {5, 0.5f}});

    EXPECT_EQ(s.remove_key(4), 1);
    EXPECT_EQ(s.key_count(), 2);
    s.clear();
    EXPECT_TRUE(s.empty());
}

// The value a key brought from a time with no key has, per kind: nothing,
// and on a curve spline one zero without a weight.
template <class S>
VD moved_from_nowhere(S& s)
{
    s.set_key(0, {1, 2});
    EXPECT_EQ(s.move_key(0.5f, 2), 2.0f);
    std::map<float, VD> keys;
    s.export_keys(keys);
    EXPECT_EQ(keys.size(), 2u);
    return keys[2];
}

TEST(SplineKinds, MoveFromATimeWithoutKey)
{
    LinearSpline<float, VD> linear;
    CubicSpline<float, VD> cubic;
    SmartSpline<float, VD> smart;
    CurveSpline<float, VD> curve;
    EXPECT_EQ(spline_elements(moved_from_nowhere(linear)), std::vector<float>{});
    EXPECT_EQ(spline_elements(moved_from_nowhere(cubic)), std::vector<float>{});
    EXPECT_EQ(spline_elements(moved_from_nowhere(smart)), std::vector<float>{});
    EXPECT_EQ(spline_elements(moved_from_nowhere(curve)), std::vector<float>{0});
    EXPECT_EQ(curve.keys().at(2).weight, -1.0f);

    // The new key counts in the tangents of the next evaluation.
    CubicSpline<float, float> tangents;
    tangents.import_keys({{0, 0}, {1, 1}});
    expect_values(tangents, {{0.5f, 0.5f}});
    EXPECT_TRUE(tangents.valid());
    EXPECT_EQ(tangents.move_key(3, 2), 2.0f);
    EXPECT_FALSE(tangents.valid());
    expect_values(tangents, {{2, 0}, {1.5f, 0.875f}});
}

TYPED_TEST(SplineKeys, ExportAndImport)
{
    TypeParam s;
    s.set_key(2, 5);
    std::map<float, float> out{{7, 7}};
    s.export_keys(out);
    EXPECT_EQ(out, (std::map<float, float>{{2, 5}})) << "the map is cleared first";

    s.import_keys({{0, 1}, {1, 3}});
    s.export_keys(out);
    EXPECT_EQ(out, (std::map<float, float>{{0, 1}, {1, 3}})) << "import replaces every key";
}

TYPED_TEST(SplineKeys, BinaryForm)
{
    TypeParam s;
    s.set_key(1, 3);
    s.set_key(0, 2);
    const Bytes bytes = written_bytes([&](BStream& out) { s.write(out); });

    TypeParam back;
    back.set_key(5, 5);
    testing::read_bytes(bytes, [&](BStream& in) {
        back.read(in);
        return 0;
    });
    std::map<float, float> keys;
    back.export_keys(keys);
    EXPECT_EQ(keys, (std::map<float, float>{{0, 2}, {1, 3}})) << "reading replaces the keys";
    EXPECT_EQ(written_bytes([&](BStream& out) { back.write(out); }), bytes);

    // Short data: the keys read so far stay.
    const Bytes short_by_one(bytes.begin(), bytes.end() - 1);
    const std::string message = testing::message_of<errors::Structure>([&] {
        testing::read_bytes(short_by_one, [&](BStream& in) {
            back.read(in);
            return 0;
        });
    });
    EXPECT_NE(message.find("unexpected end of buffer"), std::string::npos) << message;
    EXPECT_EQ(back.key_count(), 1);
    EXPECT_EQ(back.first_time(), 0.0f);

    // A count the data does not back ends with the data when the error is
    // handled, not after four billion keys.
    testing::HandleAll handle;
    const Bytes huge = concat({u32(0xFFFFFFFFu), float_bytes({0, 2})});
    testing::read_bytes(huge, [&](BStream& in) {
        back.read(in);
        return 0;
    });
    EXPECT_GE(handle.handled, 1);
    EXPECT_EQ(back.key_count(), 1);
}

TEST(LinearSpline, Evaluation)
{
    LinearSpline<float, float> s;
    s.set_key(0, 0);
    s.set_key(1, 10);
    expect_values(s, {{0.25f, 2.5f}, {-1, 0}, {1, 10}, {2, 10}, {0.5f, 5}});

    // ((p1 - p0) × (t - t0)) ÷ (t1 - t0): 10 ÷ 3 is 3.33333325, where
    // 10 × (1 ÷ 3) would round to 3.33333349.
    LinearSpline<float, float> thirds;
    thirds.set_key(0, 0);
    thirds.set_key(3, 10);
    EXPECT_EQ(thirds.evaluate(1), 3.33333325f);
    EXPECT_NE(thirds.evaluate(1), 3.33333349f);

    LinearSpline<float, VD> v;
    v.set_key(0, {0, 0});
    v.set_key(1, {10, 5});
    v.set_key(3, {10, -5});
    EXPECT_EQ(spline_elements(v.evaluate(0.5f)), (std::vector<float>{5, 2.5f}));
    EXPECT_EQ(spline_elements(v.evaluate(2)), (std::vector<float>{10, 0}));
    EXPECT_EQ(spline_elements(v.evaluate(-3)), (std::vector<float>{0, 0}));
    EXPECT_EQ(spline_elements(v.evaluate(4)), (std::vector<float>{10, -5}));
    const LinearSpline<float, VD> none;
    EXPECT_TRUE(none.evaluate(1).empty());
}

// The black fade: the old picture darkens to black over half a second, then
// the black fades away.
LinearSpline<float, Color> black_fade()
{
    LinearSpline<float, Color> s;
    s.set_key(0, {1, 1, 1, 1});
    s.set_key(0.5f, {0, 0, 0, 1});
    s.set_key(1, {0, 0, 0, 0});
    return s;
}

TEST(LinearSpline, ColourCurve)
{
    const LinearSpline<float, Color> s = black_fade();
    struct Case {
        float t;
        Color colour;
    };
    const Case cases[] = {
        {-1, {1, 1, 1, 1}},       {0, {1, 1, 1, 1}},     {0.25f, {0.5f, 0.5f, 0.5f, 1}}, {0.5f, {0, 0, 0, 1}},
        {0.75f, {0, 0, 0, 0.5f}}, {1, {0, 0, 0, 0}},     {2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Color got = s.evaluate(c.t);
        EXPECT_TRUE(got.r == c.colour.r && got.g == c.colour.g && got.b == c.colour.b && got.a == c.colour.a)
            << "at " << c.t << ": " << got.r << " " << got.g << " " << got.b << " " << got.a;
    }

    // The fade flags: they travel with copies and are not part of the forms.
    LinearSpline<float, Color> flagged = black_fade();
    EXPECT_TRUE(flagged.blocks_input());
    EXPECT_FALSE(flagged.replaces_running());
    flagged.set_blocks_input(false);
    flagged.set_replaces_running(true);
    const LinearSpline<float, Color> copy = flagged;
    EXPECT_FALSE(copy.blocks_input());
    EXPECT_TRUE(copy.replaces_running());
}

TEST(LinearSpline, TextForm)
{
    LinearSpline<float, VD> v;
    v.set_key(1, {10, 5});
    v.set_key(0, {0, 0});
    EXPECT_EQ(written_text([&](TStream& out) { v.write_text(out); }), "{0, {0 0} 1, {10 5}}");
    EXPECT_EQ(written_text([](TStream& out) { LinearSpline<float, VD>().write_text(out); }), "{}");

    const auto read = [](const char* text) {
        return testing::read_text(text, [](TStream& in) {
            LinearSpline<float, VD> back;
            back.set_key(9, {9});
            back.read_text(in);
            std::map<float, VD> keys;
            back.export_keys(keys);
            return keys;
        });
    };
    EXPECT_EQ(read("{0, {0 0} 1, {10 5}}"), (std::map<float, VD>{{0, {0, 0}}, {1, {10, 5}}}));
    EXPECT_EQ(read("{ 0.25 , {1}\n 0.25, {2} }"), (std::map<float, VD>{{0.25f, {2}}})) << "a repeated time overwrites";
    EXPECT_EQ(read("{}"), (std::map<float, VD>{}));

    // Nine digits: every float comes back.
    LinearSpline<float, VD> fine;
    fine.set_key(0.1f, {1.0f / 3, -2e-7f});
    const std::string text = written_text([&](TStream& out) { fine.write_text(out); });
    std::map<float, VD> written;
    fine.export_keys(written);
    EXPECT_EQ(read(text.c_str()), written) << text;

    const LinearSpline<float, Color> fade = black_fade();
    EXPECT_EQ(written_text([&](TStream& out) { fade.write_text(out); }),
              "{0, (1, 1, 1) 0.5, (0, 0, 0) 1, (0, 0, 0, 0)}");
    LinearSpline<float, Color> fade_back;
    testing::read_text("{0, (1, 1, 1) 0.5, (0, 0, 0) 1, (0, 0, 0, 0)}", [&](TStream& in) {
        fade_back.read_text(in);
        return 0;
    });
    EXPECT_EQ(written_bytes([&](BStream& out) { fade_back.write(out); }),
              written_bytes([&](BStream& out) { fade.write(out); }));
}

TEST(LinearSpline, TextErrors)
{
    const auto read = [](const char* text) {
        StringTStream in(text);
        LinearSpline<float, VD> back;
        back.read_text(in);
        return back.key_count();
    };
    EXPECT_NE(testing::message_of<errors::Syntax>([&] { read("{0 {1}}"); }).find("must be ','"), std::string::npos);
    // A time or a value element that is no number fails the conversion.
    EXPECT_THROW(read("{x, {1}}"), boost::bad_lexical_cast);
    EXPECT_THROW(read("{0, {1 y}}"), boost::bad_lexical_cast);
    EXPECT_THROW(testing::read_text("{0, (1, 1, k)}", [](TStream& in) {
                     LinearSpline<float, Color>().read_text(in);
                     return 0;
                 }),
                 boost::bad_lexical_cast);
    EXPECT_NE(testing::message_of<Exception>([&] { read("{0, {1}"); }), "(not thrown)");
    testing::HandleAll handle;
    EXPECT_EQ(read("{0, {1} 1, {2}"), 2) << "handled, an unclosed list ends at the end of the text";
}

TEST(SplineKinds, BinaryLayout)
{
    // Count, then per key its time and its value; a curve key adds its
    // weight; tangents are not stored; no version byte.
    LinearSpline<float, VD> linear;
    linear.set_key(1, {10, 5});
    linear.set_key(0, {0, 0});
    EXPECT_EQ(written_bytes([&](BStream& out) { linear.write(out); }),
              concat({u32(2), float_bytes({0}), u32(2), float_bytes({0, 0, 1}), u32(2), float_bytes({10, 5})}));

    CubicSpline<float, VD> cubic;
    cubic.set_key(0, {1});
    cubic.set_key(1, {2});
    cubic.evaluate(0.5f);
    EXPECT_EQ(written_bytes([&](BStream& out) { cubic.write(out); }),
              concat({u32(2), float_bytes({0}), u32(1), float_bytes({1, 1}), u32(1), float_bytes({2})}));

    CurveSpline<float, VD> curve;
    curve.set_key(0, {1});
    curve.set_key(1, {2}, 0.25f);
    EXPECT_EQ(written_bytes([&](BStream& out) { curve.write(out); }),
              concat({u32(2), float_bytes({0}), u32(1), float_bytes({1, 0.5f, 1}), u32(1), float_bytes({2, 0.25f})}));

    EXPECT_EQ(written_bytes([](BStream& out) { black_fade().write(out); }),
              concat({u32(3), float_bytes({0, 1, 1, 1, 1, 0.5f, 0, 0, 0, 1, 1, 0, 0, 0, 0})}));

    // A stored curve key keeps whatever weight it was stored with.
    CurveSpline<float, VD> back;
    testing::read_bytes(concat({u32(1), float_bytes({0}), u32(1), float_bytes({3, -1})}), [&](BStream& in) {
        back.read(in);
        return 0;
    });
    EXPECT_EQ(back.keys().at(0).weight, -1.0f);
    EXPECT_EQ(spline_elements(back.keys().at(0).value), std::vector<float>{3});
}

TEST(SplineKinds, TextFormsOfTheOtherKindsReportAndDoNothing)
{
    struct Case {
        const char* source;
        int write_line;
        int read_line;
        Spline<float, VD>* spline;
    };
    CubicSpline<float, VD> cubic;
    SmartSpline<float, VD> smart;
    CurveSpline<float, VD> curve;
    const Case cases[] = {
        {"engine/math/cubicspline", 224, 229, &cubic},
        {"engine/math/smartspline", 224, 229, &smart},
        {"engine/math/curvespline", 177, 182, &curve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        c.spline->set_key(0, {1});
        testing::LogCapture log;
        EXPECT_EQ(written_text([&](TStream& out) { c.spline->write_text(out); }), "");
        StringTStream in("{0, {5}}");
        c.spline->read_text(in);
        EXPECT_EQ(in.peek(), "{") << "nothing read";
        EXPECT_EQ(c.spline->key_count(), 1);
        const std::string at = std::string("  File ") + c.source + ", line ";
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"Unimplemented code reached.",
                                                         at + std::to_string(c.write_line) + ".",
                                                         "Unimplemented code reached.",
                                                         at + std::to_string(c.read_line) + "."}));
    }
}

TEST(CubicSpline, Evaluation)
{
    // The inner key's tangents are 1.5 × 1 - 0.5 × 3 = 0 (Catmull-Rom would
    // give 2); the first key leaves with 1, the last enters with 3. At u =
    // 0.5 the weights are h00 0.5, h10 0.125, h01 0.5, h11 -0.125; at u =
    // 0.25 h10 0.140625, h01 0.15625, h11 -0.046875.
    CubicSpline<float, float> s;
    s.set_key(0, 0);
    s.set_key(1, 1);
    s.set_key(2, 4);
    EXPECT_FALSE(s.valid());
    expect_values(s, {{0.5f, 0.625f}, {0.25f, 0.296875f}, {1.5f, 2.125f}, {-1, 0}, {1, 1}, {2, 4}, {3, 4}});
    EXPECT_TRUE(s.valid());
    EXPECT_EQ(s.keys().at(0).out_tangent, 1.0f);
    EXPECT_EQ(s.keys().at(1).out_tangent, 0.0f);
    EXPECT_EQ(s.keys().at(1).in_tangent, 0.0f);
    EXPECT_EQ(s.keys().at(2).in_tangent, 3.0f);

    // Any change of the keys makes the next evaluation derive them again:
    // with the last key at 1 the inner tangents are 1.5 × 1 - 0.5 × 0.
    s.set_key(2, 1);
    EXPECT_FALSE(s.valid());
    expect_values(s, {{0.5f, 0.4375f}});
    s.remove_key(2);
    // Two keys: both tangents are the chord, a straight line.
    expect_values(s, {{0.5f, 0.5f}});
    s.add_to_values(1);
    expect_values(s, {{0.5f, 1.5f}});
    s.move_key(1, 2);
    expect_values(s, {{1, 1.5f}, {0.5f, 1.25f}});
    s.import_keys({{0, 0}, {1, 1}, {2, 4}});
    expect_values(s, {{0.5f, 0.625f}});
    s.clear();
    s.set_key(0, 0);
    s.set_key(2, 4);
    expect_values(s, {{1, 2}, {0.5f, 1}});

    // A copy keeps the derived tangents and stays apart from the original.
    CubicSpline<float, float> copy = s;
    EXPECT_TRUE(copy.valid());
    copy.set_key(2, 0);
    expect_values(copy, {{1, 0}});
    expect_values(s, {{1, 2}});

    // Read keys have their tangents derived again.
    testing::read_bytes(written_bytes([&](BStream& out) { s.write(out); }), [&](BStream& in) {
        copy.read(in);
        return 0;
    });
    EXPECT_FALSE(copy.valid());
    expect_values(copy, {{1, 2}});
}

TEST(CubicSpline, VectorAndColourValues)
{
    SmartSpline<float, VD> v;
    v.set_key(0, {0, 4});
    v.set_key(1, {1, 1});
    v.set_key(2, {4, 0});
    // The first component as above; the second, 4 -> 1 -> 0, has the inner
    // tangents 1.5 × -3 - 0.5 × -1 = -4, and at u = 0.5 gives 4 × 0.5 - 3 ×
    // 0.125 + 1 × 0.5 - 4 × -0.125 = 2.625.
    EXPECT_EQ(spline_elements(v.evaluate(0.5f)), (std::vector<float>{0.625f, 2.625f}));
    EXPECT_EQ(spline_elements(v.keys().at(1).out_tangent), (std::vector<float>{0, -4}));

    CubicSpline<float, Color> c;
    c.set_key(0, {0, 0, 0, 1});
    c.set_key(1, {1, 1, 1, 1});
    c.set_key(2, {4, 4, 4, 1});
    const Color got = c.evaluate(0.5f);
    EXPECT_TRUE(got.r == 0.625f && got.g == 0.625f && got.b == 0.625f && got.a == 1)
        << got.r << " " << got.g << " " << got.b << " " << got.a;
}

TEST(CurveSpline, Weights)
{
    struct Case {
        const char* name;
        float weight;
        float at_half;
    };
    // k = tan(w × π/2); v = u ÷ ((1 - k) × u + k): for w 0.25, k = tan(π/8)
    // = 0.41421356 and v = 0.5 ÷ 0.70710678; for w 0.75, k = 2.41421356 and
    // v = 0.5 ÷ 1.70710678.
    const Case cases[] = {
        {"straight", 0.5f, 0.5f},
        {"early", 0.25f, 0.70710678f},
        {"late", 0.75f, 0.29289322f},
        // Weights outside [0, 1] are taken as the nearest end: 0 moves at
        // once, 1 holds the start value until the end key.
        {"weight 0", 0, 1},
        {"below 0", -3, 1},
        {"weight 1", 1, 0},
        {"above 1", 2, 0},
        {"NaN", std::nanf(""), 1},
    };
    for (const Case& c : cases) {
        CurveSpline<float, float> s;
        s.set_key(0, 0);
        s.set_key(1, 1, c.weight);
        if (c.weight < 0 || std::isnan(c.weight)) {
            // Only stored data carry such a weight.
            testing::read_bytes(concat({u32(2), float_bytes({0, 0, 0.5f, 1, 1, c.weight})}), [&](BStream& in) {
                s.read(in);
                return 0;
            });
        }
        EXPECT_NEAR(s.evaluate(0.5f), c.at_half, 1e-6f) << c.name;
        // At the start of the segment the value is the start key's, also
        // where the formula gives 0 ÷ 0 (weight 0).
        EXPECT_EQ(s.evaluate(0), 0.0f) << c.name;
        // Never outside the two key values: with weight 1 the float π/2
        // makes k negative, which would send v below 0 near the end key.
        for (float t : {0.001f, 0.9999f, 0.9999999f, 0.99999994f}) {
            const float v = s.evaluate(t);
            EXPECT_TRUE(v >= 0 && v <= 1) << c.name << " at " << t << ": " << v;
        }
    }

    // A weight toward 0 lifts the value early, on vectors as on floats.
    CurveSpline<float, VD> v;
    v.set_key(0, {0, 10});
    v.set_key(2, {1, 20}, 0.25f);
    const std::vector<float> got = spline_elements(v.evaluate(1));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0], 0.70710678f, 1e-6f);
    EXPECT_NEAR(got[1], 17.0710678f, 1e-5f);
    EXPECT_EQ(spline_elements(v.evaluate(0)), (std::vector<float>{0, 10}));
}

TEST(CurveSpline, SettingWeights)
{
    struct Step {
        bool with_weight;
        float weight;
        float expected;
    };
    // A new key gets 0.5 unless given a weight of 0 or more; the plain
    // set_key resets an existing weight to 0.5; a negative weight keeps it.
    const Step steps[] = {
        {true, -1, 0.5f}, {true, 0.2f, 0.2f}, {false, 0, 0.5f}, {true, 0.2f, 0.2f},
        {true, -1, 0.2f}, {true, 0, 0},       {true, 0.9f, 0.9f},
    };
    CurveSpline<float, VD> s;
    float value = 0;
    for (const Step& step : steps) {
        value += 1;
        if (step.with_weight)
            s.set_key(1, {value}, step.weight);
        else
            s.set_key(1, {value});
        EXPECT_EQ(s.keys().at(1).weight, step.expected) << "step " << value;
        EXPECT_EQ(spline_elements(s.keys().at(1).value), std::vector<float>{value});
    }

    // Exported and imported again, every key has the default weight.
    s.set_key(0, {0}, 0.1f);
    std::map<float, VD> keys;
    s.export_keys(keys);
    s.import_keys(keys);
    EXPECT_EQ(s.keys().at(0).weight, 0.5f);
    EXPECT_EQ(s.keys().at(1).weight, 0.5f);

    // The record of a key given nothing yet: one zero and no weight.
    const CurveSpline<float, VD>::ValueRecord fresh;
    EXPECT_EQ(spline_elements(fresh.value), std::vector<float>{0});
    EXPECT_EQ(fresh.weight, -1.0f);

    // Moving a key takes its weight along.
    EXPECT_EQ(s.move_key(0, 0.5f), 0.5f);
    s.set_key(0.5f, {0}, 0.3f);
    EXPECT_EQ(s.move_key(0.5f, 3), 3.0f);
    EXPECT_EQ(s.keys().at(3).weight, 0.3f);
}

TEST(SplineKinds, RegisteredCopies)
{
    // The kinds can be registered, then created and deep-copied by type.
    rtti::ClassDesc<LinearSpline<float, VD>>::instance();
    rtti::ClassDesc<CubicSpline<float, VD>>::instance();
    rtti::ClassDesc<SmartSpline<float, VD>>::instance();
    rtti::ClassDesc<CurveSpline<float, VD>>::instance();
    EXPECT_EQ(std::string(type_of<CubicSpline<float, VD>>().name().c_str()),
              "vek::CubicSpline<float,vek::VectorD<float>>");

    CubicSpline<float, VD> cubic;
    cubic.set_key(0, {0});
    cubic.set_key(1, {1});
    cubic.set_key(2, {4});
    CurveSpline<float, VD> curve;
    curve.set_key(1, {2}, 0.25f);
    for (const Spline<float, VD>* source : {static_cast<const Spline<float, VD>*>(&cubic),
                                            static_cast<const Spline<float, VD>*>(&curve)}) {
        Spline<float, VD>* copy = clone(source);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dynamic_type_of(copy), dynamic_type_of(source));
        EXPECT_EQ(written_bytes([&](BStream& out) { copy->write(out); }),
                  written_bytes([&](BStream& out) { source->write(out); }));
        EXPECT_EQ(spline_elements(copy->evaluate(0.5f)), spline_elements(source->evaluate(0.5f)));
        delete copy;
    }
}

} // namespace
} // namespace vek
