/*
 * Tests the particle targets. A target's Ref resolves to the target only while that object lives,
 * and a copied or assigned target keeps a cell of its own. An emitter sprite acts as a target
 * whose cell is separate from the sprite's shared count block. The curve target turns path text
 * into cubic curves, measures the chain and maps a parameter from 0 to 20000 onto its length,
 * through an optional transform. It also reads a skin block of curves and then appends a path to
 * it.
 */
#include "particletargets.h"
#include "scripteddraws.h"

#include "../skin/skintest.h"

#include "sprite/emittersprite.h"
#include "sprite/particletarget.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace particletarget_test {

using testing::CountingTarget;
using V = Vector2<float>;

TEST(ParticleTarget, ReferencesReadAbsentOnceTheTargetIsGone)
{
    auto target = std::make_unique<CountingTarget>();
    // handle() gives a Ref that resolves to the target while it lives, and a default Ref resolves
    // to null.
    const ParticleTarget::Ref ref = target->handle();
    EXPECT_EQ(ParticleTarget::resolve(ref), target.get());
    EXPECT_EQ(ParticleTarget::resolve(ParticleTarget::Ref()), nullptr);

    // A copy has a cell of its own: the old references keep naming the original.
    auto copy = std::make_unique<CountingTarget>(*target);
    const ParticleTarget::Ref copy_ref = copy->handle();
    EXPECT_NE(copy_ref.block(), ref.block());
    EXPECT_EQ(ParticleTarget::resolve(copy_ref), copy.get());
    *copy = *target;
    EXPECT_EQ(ParticleTarget::resolve(copy_ref), copy.get());

    // Destroying the target makes its Ref resolve to null, while the copy's Ref stays valid.
    target.reset();
    EXPECT_EQ(ParticleTarget::resolve(ref), nullptr);
    EXPECT_EQ(ParticleTarget::resolve(copy_ref), copy.get());
    copy.reset();
    EXPECT_EQ(ParticleTarget::resolve(copy_ref), nullptr);
}

TEST(ParticleTarget, EmitterCellIsNotTheSpritesCountBlock)
{
    emitter_sprite_anchor();
    SharedPtr<EmitterSprite> emitter(new EmitterSprite);
    const ParticleTarget::Ref ref = emitter->handle();
    EXPECT_NE(ref.block(), emitter.block());
    // A weak reference to the sprite does not keep the target alive either.
    WeakPtr<Sprite> sprite_ref(emitter);
    EXPECT_EQ(ParticleTarget::resolve(ref), emitter.get());
    emitter->set_position({4, 5});
    // The emitter's point is its sprite position, whatever the parameter, and its new_parameter is
    // 0.
    EXPECT_EQ(ParticleTarget::resolve(ref)->point(123), V(4, 5));
    EXPECT_EQ(emitter->new_parameter(), 0);
    // Once the emitter is destroyed, both the weak sprite reference and the target's Ref read as
    // gone.
    emitter.reset();
    EXPECT_FALSE(sprite_ref.valid());
    EXPECT_EQ(ParticleTarget::resolve(ref), nullptr);
}

struct PathCase {
    const char* text;
    std::vector<CubicBezier> curves;
    // 0 read, 1 syntax error, 2 bad number.
    int fails;
};

// A straight line as a cubic, with control points at one and two thirds, so (0,0) to (100,0) gives
// (33.3,0) and (66.7,0).
CubicBezier line(V a, V b)
{
    const V third = (b - a) / 3.0f;
    return {a, a + third, b - third, b};
}

TEST(CurveParticleTarget, PathSyntax)
{
    // Path y values are negated, so 10 20 gives (10,-20). m moves, l draws a line and c a cubic
    // from the current point, and the uppercase letters act the same.
    const PathCase cases[] = {
        {"", {}, 0},
        {"0 0 m 100 0 l 100 50 150 50 150 0 c",
         {line({0, 0}, {100, 0}), {{100, 0}, {100, -50}, {150, -50}, {150, 0}}},
         0},
        {"10 20 m", {}, 0},
        {"10 20 M 40 20 L", {line({10, -20}, {40, -20})}, 0},
        // "m" keeps the last point only; a line's end is the next start.
        {"1 1 2 2 3 3 m 5 5 l 6 6 l", {line({3, -3}, {5, -5}), line({5, -5}, {6, -6})}, 0},
        {"0 0 1 1 2 2 3 3 C 4 4 5 5 6 6 c",
         {{{0, 0}, {1, -1}, {2, -2}, {3, -3}}, {{3, -3}, {4, -4}, {5, -5}, {6, -6}}},
         0},
        {"-1.5 2e1 m 0 0 l", {line({-1.5f, -20}, {0, 0})}, 0},
        {"0 0 l", {}, 1},
        {"l", {}, 1},
        {"m", {}, 1},
        {"0 0 1 1 2 2 c", {}, 1},
        {"0 0 m 0 0 l c", {}, 1},
        {"0 x", {}, 2},
        {"5", {}, 1},
        {"0 0 z", {}, 2},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.text);
        CurveParticleTarget target;
        // A curve is already present, so append_path must add after it, and results are compared
        // from index 1.
        target.curves.push_back(line({9, 9}, {9, 9}));
        switch (c.fails) {
        case 0:
            target.append_path(c.text);
            ASSERT_EQ(target.curves.size(), c.curves.size() + 1);
            for (std::size_t i = 0; i < c.curves.size(); ++i) {
                const CubicBezier& got = target.curves[i + 1];
                for (int k = 0; k < 4; ++k) {
                    const V a = (&got.p0)[k];
                    const V b = (&c.curves[i].p0)[k];
                    EXPECT_NEAR(a.x, b.x, 1e-4f) << i << " " << k;
                    EXPECT_NEAR(a.y, b.y, 1e-4f) << i << " " << k;
                }
            }
            break;
        case 1: EXPECT_THROW(target.append_path(c.text), errors::Syntax); break;
        // A token that is neither a number nor a known letter, such as x or z, fails as a
        // bad_lexical_cast rather than as syntax.
        default: EXPECT_THROW(target.append_path(c.text), boost::bad_lexical_cast); break;
        }
    }
}

TEST(CurveParticleTarget, PointsAlongTheChainByLength)
{
    CurveParticleTarget target;
    EXPECT_EQ(target.point(0), V(0, 0));
    target.curves = {line({0, 0}, {100, 0}), line({100, 0}, {100, 0}), line({100, 0}, {100, 100})};
    // measure() fills in the lengths 100, 0 for the degenerate middle curve, and 100, for a total
    // of 200.
    target.measure();
    ASSERT_EQ(target.lengths().size(), 3u);
    EXPECT_FLOAT_EQ(target.total_length(), 200);
    EXPECT_FLOAT_EQ(target.lengths()[1], 0);
    struct Case {
        int parameter;
        V point;
    };
    // 10000 passes the first curve (d - length = 0 counts as passed) and
    // the empty one; the whole length passes everything.
    const Case cases[] = {{0, {0, 0}},          {5000, {50, 0}},        {10000, {100, 0}},
                          {15000, {100, 50}}, {19999, {100, 99.99f}}, {20000, {0, 0}},
                          {40000, {0, 0}}};
    // A parameter is a share of 20000 of the total length: 5000 is 50 units along, and 15000 is
    // 150 units, which is 50 up the third curve; 20000 and beyond give (0,0).
    for (const Case& c : cases) {
        const V p = target.point(c.parameter);
        EXPECT_NEAR(p.x, c.point.x, 1e-3f) << c.parameter;
        EXPECT_NEAR(p.y, c.point.y, 1e-3f) << c.parameter;
    }
    Matrix3 m;
    // Row-vector transform: (x, y) becomes (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21), so the
    // point (50,0) maps to (5, 57).
    m.m[0][0] = 0, m.m[0][1] = 1, m.m[1][0] = -1, m.m[1][1] = 0, m.m[2][0] = 5, m.m[2][1] = 7;
    target.set_transform(m);
    const V p = target.point(5000);
    EXPECT_NEAR(p.x, 5, 1e-3f);
    EXPECT_NEAR(p.y, 57, 1e-3f);
}

TEST(CurveParticleTarget, ParameterIsADrawScaledToTheSteps)
{
    CurveParticleTarget target;
    // Draws are scaled by 20000/32768: 0 gives 0, 16384 gives 10000, and 32767 gives 19999.39,
    // truncated to 19999.
    testing::ScriptedDraws draws({0, 16384, 32767});
    EXPECT_EQ(target.new_parameter(), 0);
    EXPECT_EQ(target.new_parameter(), 10000);
    EXPECT_EQ(target.new_parameter(), 19999);
}

using CurveSkin = testing::SkinTest;

TEST_F(CurveSkin, ReadsTheBlockThenAppendsThePath)
{
    // t holds a 30-unit block curve plus a 40-unit path line, 70 in all; no_path lacks ai_curves,
    // and unclosed misses its closing brace.
    add("t { curves \"{ ((0,0), (0,10), (0,20), (0,30)) }\" ai_curves \"0 0 m 40 0 l\" }\n"
        "empty { curves \"{}\" ai_curves \"\" }\n"
        "no_path { curves \"{}\" }\n"
        "unclosed { curves \"{ ((0,0), (0,10), (0,20), (0,30))\" ai_curves \"\" }");
    CurveParticleTarget target;
    target.read_skin(SkinPath("t"));
    ASSERT_EQ(target.curves.size(), 2u);
    EXPECT_EQ(target.curves[0], CubicBezier({0, 0}, {0, 10}, {0, 20}, {0, 30}));
    EXPECT_EQ(target.curves[1].p3, V(40, 0));
    EXPECT_FLOAT_EQ(target.total_length(), 70);

    // Read again, the block replaces what was there.
    target.read_skin(SkinPath("empty"));
    EXPECT_TRUE(target.curves.empty());
    EXPECT_EQ(target.total_length(), 0);
    // With no curves, every parameter gives (0,0).
    EXPECT_EQ(target.point(12345), V(0, 0));
    EXPECT_THROW(target.read_skin(SkinPath("no_path")), errors::NodeNotFound);
    EXPECT_THROW(target.read_skin(SkinPath("unclosed")), errors::Syntax);
}

} // namespace particletarget_test
} // namespace vek
