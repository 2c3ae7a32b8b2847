// The lens, morph and trail deformers: vertex movement, properties, binary
// forms, and the trail on a scripted timer.
#include "spritekinds.h"

#include "../base/binaryform.h"
#include "../base/logcapture.h"

#include "sprite/imagesprite.h"
#include "sprite/lensdeformer.h"
#include "sprite/traildeformer.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/membuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace deformers_test {

using testing::quad_sprite;
using testing::QuadSprite;

constexpr float k_eps = 1e-3f;

ArtVertex vertex_at(float x, float y)
{
    ArtVertex v;
    v.x = x;
    v.y = y;
    return v;
}

int count_lines(const testing::LogCapture& log, const char* text)
{
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [text](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// --- Lens.

struct LensTest : ::testing::Test {
    LensTest()
    {
        sprite->set_position({200, 200});
        sprite->set_deformer(lens);
    }
    SharedPtr<QuadSprite> sprite = quad_sprite("lensed");
    SharedPtr<LensDeformer> lens{new LensDeformer};
};

TEST_F(LensTest, MovesVerticesInsideTheRadiusOutward)
{
    struct Case {
        float warp;
        Vector2<float> in;
        Vector2<float> out;
    };
    const Case cases[] = {
        {0.5f, {210, 200}, {255, 200}},
        {0.5f, {300, 200}, {300, 200}}, // on the rim
        {0.5f, {301, 200}, {301, 200}}, // beyond it
        {0.5f, {200, 200}, {200, 200}}, // the centre
        {0.5f, {200, 150}, {200, 125}},
        {0.0f, {230, 240}, {230, 240}},
        {1.0f, {210, 200}, {300, 200}},
        {1.0f, {200, 260}, {200, 300}},
    };
    for (const Case& c : cases) {
        lens->set_warp(c.warp);
        ArtVertex v = vertex_at(c.in.x, c.in.y);
        lens->deform(v);
        EXPECT_NEAR(v.x, c.out.x, k_eps) << c.warp << " " << c.in.x << "," << c.in.y;
        EXPECT_NEAR(v.y, c.out.y, k_eps) << c.warp << " " << c.in.x << "," << c.in.y;
    }
}

TEST_F(LensTest, SettersRebuildTheSpriteVertices)
{
    sprite->set_size({20, 20});
    // The corner (20, 20) lies 28.28 from the origin.
    const float r = std::sqrt(800.0f);
    EXPECT_NEAR(sprite->vertices()[0][2].x, 200 + 20 * (r + 0.5f * (100 - r)) / r, k_eps);
    lens->set_radius(10);
    EXPECT_NEAR(sprite->vertices()[0][2].x, 220, k_eps);
    lens->set_radius(100);
    lens->set_warp(0);
    EXPECT_NEAR(sprite->vertices()[0][2].x, 220, k_eps);
}

TEST_F(LensTest, PropertiesAndBinaryForm)
{
    std::vector<int> ids;
    lens->collect_ids(ids);
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], 22000);
    EXPECT_EQ(ids[1], 22001);
    EXPECT_EQ(lens->base_name(22000), "Lens Radius");
    EXPECT_EQ(lens->base_name(22001), "Lens Warp");
    EXPECT_EQ(lens->element_type(22001), type_of<float>());
    EXPECT_EQ(lens->element_count(22000), 1);
    EXPECT_TRUE(lens->attribute(22000));

    float value = 40;
    lens->property(PropertyOwner::op_set, 22000, &value);
    value = 0.25f;
    lens->property(PropertyOwner::op_set, 22001, &value);
    EXPECT_EQ(lens->radius(), 40);
    EXPECT_EQ(lens->warp(), 0.25f);
    lens->property(PropertyOwner::op_get, 22000, &value);
    EXPECT_EQ(value, 40);

    LensDeformer copy;
    testing::read_binary(copy, testing::binary_form(*lens));
    EXPECT_EQ(copy.radius(), 40);
    EXPECT_EQ(copy.warp(), 0.25f);

    std::vector<char> bytes = testing::binary_form(*lens);
    bytes.pop_back();
    EXPECT_THROW(testing::read_binary(copy, bytes), std::exception);
    bytes = testing::binary_form(*lens);
    bytes[0] = 1;
    EXPECT_THROW(testing::read_binary(copy, bytes), std::exception);
}

// --- Morph.

struct MorphTest : ::testing::Test {
    MorphTest()
    {
        image_sprite_anchor();
        sprite->set_size({40, 20});
        sprite->set_pivot({20, 10});
        sprite->set_position({100, 50});
        sprite->set_grid({2, 2});
    }
    SharedPtr<ImageSprite> sprite{new ImageSprite};
    SharedPtr<MorphDeformer> morph{new MorphDeformer};
};

TEST_F(MorphTest, CollectsTheGridAsAnIdentityMorph)
{
    const SpriteQuads before = sprite->vertices();
    sprite->set_deformer(morph);
    ASSERT_EQ(morph->points().size(), 9u);
    // By y, then x.
    for (int i = 0; i < 9; ++i) {
        const Vector2<float> expected((i % 3) * 0.5f, (i / 3) * 0.5f);
        EXPECT_NEAR(morph->points()[i].key.x, expected.x, k_eps) << i;
        EXPECT_NEAR(morph->points()[i].key.y, expected.y, k_eps) << i;
        EXPECT_EQ(morph->points()[i].key, morph->points()[i].target) << i;
    }
    const SpriteQuads& after = sprite->vertices();
    for (unsigned q = 0; q < 4; ++q)
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(after[q][i].x, before[q][i].x, k_eps);
            EXPECT_NEAR(after[q][i].y, before[q][i].y, k_eps);
        }
}

TEST_F(MorphTest, MovingOneTargetBendsTheFourQuadsAroundIt)
{
    sprite->set_deformer(morph);
    // Point 4 is the middle one, at the sprite's origin (100, 50).
    EXPECT_NEAR(morph->target_world(4).x, 100, k_eps);
    EXPECT_NEAR(morph->target_world(4).y, 50, k_eps);
    morph->set_target_world(4, {110, 45});
    EXPECT_NEAR(morph->points()[4].target.x, 0.75f, k_eps);
    EXPECT_NEAR(morph->points()[4].target.y, 0.25f, k_eps);
    const SpriteQuads& quads = sprite->vertices();
    // The middle point is corner 2 of quad 0, 3 of quad 1, 1 of quad 2 and
    // 0 of quad 3; every other vertex stays on the grid.
    const int middle[4] = {2, 3, 1, 0};
    for (unsigned q = 0; q < 4; ++q)
        for (int i = 0; i < 4; ++i) {
            const ArtVertex& v = quads[q][i];
            if (i == middle[q]) {
                EXPECT_NEAR(v.x, 110, k_eps);
                EXPECT_NEAR(v.y, 45, k_eps);
            } else {
                EXPECT_NEAR(std::fmod(v.x - 80, 20.0f), 0, k_eps) << q << " " << i;
                EXPECT_NEAR(std::fmod(v.y - 40, 10.0f), 0, k_eps) << q << " " << i;
            }
        }
    // Targets follow the sprite when it moves.
    sprite->set_position({0, 0});
    EXPECT_NEAR(sprite->vertices()[0][2].x, 10, k_eps);
    EXPECT_NEAR(sprite->vertices()[0][2].y, -5, k_eps);
}

// The binary form of a morph with the given points.
std::vector<char> morph_form(const std::vector<MorphDeformer::Point>& points)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_byte(0);
    SpriteDeformer().write(stream);
    stream.write_uint(static_cast<unsigned>(points.size()));
    for (const MorphDeformer::Point& point : points)
        for (float f : {point.key.x, point.key.y, point.target.x, point.target.y})
            stream.write_float(f);
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

TEST_F(MorphTest, LastMatchingPointWins)
{
    sprite->set_grid({1, 1});
    SharedPtr<MorphDeformer> loaded(new MorphDeformer);
    // Three points near the top-left corner (80, 40): two within the match
    // distance, one just beyond it.
    testing::read_binary(*loaded, morph_form({
                                      {{0, 0}, {0.25f, 0}},
                                      {{0.0005f, 0.0005f}, {0.5f, 0.5f}},
                                      {{0.0011f, 0}, {1, 1}},
                                  }));
    sprite->set_deformer(loaded);
    ASSERT_EQ(loaded->points().size(), 3u);
    EXPECT_NEAR(sprite->vertices()[0][0].x, 100, k_eps);
    EXPECT_NEAR(sprite->vertices()[0][0].y, 50, k_eps);
    // Vertices no key matches stay.
    EXPECT_NEAR(sprite->vertices()[0][2].x, 120, k_eps);
    EXPECT_NEAR(sprite->vertices()[0][2].y, 60, k_eps);
}

TEST_F(MorphTest, PropertyHoldsTheTargetsAsPairs)
{
    sprite->set_grid({1, 1});
    sprite->set_deformer(morph);
    ASSERT_EQ(morph->points().size(), 4u);
    EXPECT_EQ(morph->element_count(21000), 8);
    EXPECT_EQ(morph->base_name(21000), "Morph Vertexes");
    EXPECT_EQ(morph->element_type(21000), type_of<float>());
    std::vector<int> ids;
    morph->collect_ids(ids);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], 21000);
    std::vector<float> targets(8);
    morph->property(PropertyOwner::op_get, 21000, targets.data());
    EXPECT_EQ(targets, std::vector<float>({0, 0, 1, 0, 0, 1, 1, 1}));
    targets = {0.5f, 0.5f, 1, 0, 0, 1, 1, 1};
    morph->property(PropertyOwner::op_set, 21000, targets.data());
    EXPECT_NEAR(sprite->vertices()[0][0].x, 100, k_eps);
    EXPECT_NEAR(sprite->vertices()[0][0].y, 50, k_eps);
    EXPECT_NEAR(sprite->vertices()[0][1].x, 120, k_eps);
}

TEST_F(MorphTest, BinaryFormKeepsItsPoints)
{
    sprite->set_deformer(morph);
    morph->set_target_world(0, {0, 0});
    const std::vector<char> bytes = testing::binary_form(*morph);
    SharedPtr<MorphDeformer> loaded(new MorphDeformer);
    testing::read_binary(*loaded, bytes);
    ASSERT_EQ(loaded->points().size(), 9u);

    // Attached to a sprite of another grid, the list stays as loaded.
    SharedPtr<ImageSprite> other(new ImageSprite);
    other->set_size({40, 20});
    other->set_deformer(loaded);
    ASSERT_EQ(loaded->points().size(), 9u);
    EXPECT_EQ(loaded->points()[0].target.x, morph->points()[0].target.x);
    EXPECT_EQ(loaded->points()[0].target.y, morph->points()[0].target.y);

    // A count beyond the data fails without reserving for it.
    std::vector<char> cut = bytes;
    cut.resize(cut.size() - 3);
    EXPECT_THROW(testing::read_binary(*loaded, cut), std::exception);
    std::vector<char> huge = testing::binary_form(MorphDeformer());
    const std::size_t count_at = huge.size() - 4;
    for (int i = 0; i < 4; ++i)
        huge[count_at + i] = char(0xFF);
    EXPECT_THROW(testing::read_binary(*loaded, huge), std::exception);
}

TEST_F(MorphTest, ZeroSizeSpriteKeepsItsVertices)
{
    sprite->set_deformer(morph);
    morph->set_target_world(4, {110, 45});
    sprite->set_size({0, 20});
    sprite->set_pivot({0, 10});
    for (const SpriteQuads::quad& quad : sprite->vertices())
        for (const ArtVertex& v : quad) {
            EXPECT_TRUE(std::isfinite(v.x));
            EXPECT_NEAR(v.x, 100, k_eps);
        }
    // Nor does a sprite without area collect points.
    SharedPtr<ImageSprite> flat(new ImageSprite);
    flat->set_size({0, 0});
    SharedPtr<MorphDeformer> fresh(new MorphDeformer);
    flat->set_deformer(fresh);
    EXPECT_TRUE(fresh->points().empty());
}

// --- Trail.

struct TrailTest : ::testing::Test {
    TrailTest()
    {
        image_sprite_anchor();
        sprite->set_size({200, 40});
        sprite->center_pivot();
        sprite->set_grid({4, 2});
        trail->set_measure(TrailDeformer::measure_x);
        sprite->set_timer(new SpriteTimer);
        sprite->set_deformer(trail);
    }

    // The sprite at x = speed × time, ticked every `step` ms up to `end`.
    void run(int end, int step, float speed)
    {
        for (int t = 0; t <= end; t += step) {
            sprite->set_position({speed * t, 0});
            sprite->tick({-1, 1000 + t});
        }
    }

    // The vertex drawn for local point (x, y) of the grid.
    const ArtVertex& vertex(float x, float y)
    {
        // Grid columns are 50 apart from -100, rows 20 apart from -20.
        const int column = int(std::lround((x + 100) / 50));
        const int row = int(std::lround((y + 20) / 20));
        const int qc = std::min(column, 3);
        const int qr = std::min(row, 1);
        const int corner = column > qc ? (row > qr ? 2 : 1) : (row > qr ? 3 : 0);
        return sprite->vertices()[unsigned(qc + qr * 4)][corner];
    }

    SharedPtr<ImageSprite> sprite{new ImageSprite};
    SharedPtr<TrailDeformer> trail{new TrailDeformer};
};

TEST_F(TrailTest, BeforeTheTimerStartsNothingMoves)
{
    sprite->set_position({30, 0});
    EXPECT_NEAR(vertex(100, 20).x, 130, k_eps);
    EXPECT_NEAR(vertex(-50, -20).x, -20, k_eps);
}

TEST_F(TrailTest, StandingStillShowsNoTrail)
{
    sprite->set_position({30, 5});
    for (int t = 0; t <= 600; t += 10)
        sprite->tick({-1, t});
    for (float x : {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f}) {
        EXPECT_NEAR(vertex(x, 20).x, 30 + x, k_eps);
        EXPECT_NEAR(vertex(x, 20).y, 25, k_eps);
    }
}

TEST_F(TrailTest, FartherVerticesLagTheSprite)
{
    // A record is appended only when the newest is more than the interval
    // old: with ticks 10 ms apart, an interval of 9 keeps every tick.
    trail->set_interval(9);
    run(600, 10, 1.0f);
    EXPECT_EQ(trail->max_distance(), 100);
    // Now 600: the origin's column follows at once, 50 units out the sprite
    // of 250 ms earlier, the rim the oldest kept record (510 > 600 - 500).
    EXPECT_NEAR(vertex(0, 0).x, 600, k_eps);
    EXPECT_NEAR(vertex(50, 0).x, 350 + 50, k_eps);
    EXPECT_NEAR(vertex(-50, 20).x, 350 - 50, k_eps);
    EXPECT_NEAR(vertex(100, 0).x, 110 + 100, k_eps);
    ASSERT_FALSE(trail->history().empty());
    EXPECT_EQ(trail->history().front().time, 110);
    EXPECT_EQ(trail->history().back().time, 600);
}

TEST_F(TrailTest, InterpolatesBetweenRecords)
{
    // Records every 40 ms: the vertex 50 out wants time 600 - 250 = 350,
    // between the records 320 and 360.
    trail->set_interval(39);
    run(600, 40, 1.0f);
    EXPECT_NEAR(vertex(50, 0).x, 350 + 50, k_eps);
}

TEST_F(TrailTest, RecordsAreSpacedByTheInterval)
{
    run(100, 4, 2.0f);
    // 0, 12, 24, ... each newer than the last by more than 10 ms; the
    // ticks between refresh the newest record.
    const auto& history = trail->history();
    ASSERT_GE(history.size(), 2u);
    for (std::size_t i = 1; i < history.size(); ++i)
        EXPECT_GT(history[i].time - history[i - 1].time, 10);
    EXPECT_EQ(history.back().time, 96);
    EXPECT_NEAR(history.back().transform.m[2][0], 200, k_eps);
}

TEST_F(TrailTest, VerticalMeasureLagsOnlyAlongTheHeight)
{
    trail->set_measure(TrailDeformer::measure_y);
    trail->set_interval(9);
    sprite->restart(true);
    run(600, 10, 1.0f);
    EXPECT_EQ(trail->max_distance(), 20);
    // The origin's row follows at once, whatever its x.
    EXPECT_NEAR(vertex(100, 0).x, 700, k_eps);
    EXPECT_NEAR(vertex(-100, 0).x, 500, k_eps);
    // The top and bottom rows lag the full length.
    EXPECT_NEAR(vertex(0, 20).x, 110, k_eps);
}

TEST_F(TrailTest, DegenerateCasesMendedAndReportedOnce)
{
    // A sprite without extent: no delay rather than 0 / 0.
    sprite->set_size({0, 0});
    sprite->center_pivot();
    sprite->restart(true);
    run(100, 10, 1.0f);
    EXPECT_EQ(trail->max_distance(), 0);
    for (const SpriteQuads::quad& quad : sprite->vertices())
        for (const ArtVertex& v : quad)
            EXPECT_NEAR(v.x, 100, k_eps);

    // An unknown measure: every distance 0, one report.
    testing::LogCapture log;
    trail->set_measure(7);
    sprite->set_size({200, 40});
    sprite->center_pivot();
    sprite->restart(true);
    run(100, 10, 1.0f);
    for (int i = 0; i < 3; ++i)
        sprite->invalidate(-1), sprite->vertices();
    EXPECT_EQ(count_lines(log, "Unimplemented code reached."), 1);
    EXPECT_NEAR(vertex(100, 20).x, 200, k_eps);
}

TEST(TrailForm, WritesVersionOneAndReadsVersionZero)
{
    SharedPtr<TrailDeformer> trail(new TrailDeformer);
    trail->set_length(300);
    trail->set_interval(20);
    trail->set_measure(2);
    const std::vector<char> bytes = testing::binary_form(*trail);
    TrailDeformer copy;
    testing::read_binary(copy, bytes);
    EXPECT_EQ(copy.length(), 300);
    EXPECT_EQ(copy.interval(), 20);
    EXPECT_EQ(copy.measure(), 2);
    EXPECT_EQ(testing::binary_form(copy), bytes);

    // Version 0 has no measure.
    std::vector<char> old = bytes;
    old[0] = 0;
    old.resize(old.size() - 4);
    testing::read_binary(copy, old);
    EXPECT_EQ(copy.measure(), 0);
    EXPECT_EQ(copy.length(), 300);

    std::vector<char> future = bytes;
    future[0] = 2;
    EXPECT_THROW(testing::read_binary(copy, future), std::exception);
    std::vector<char> cut = bytes;
    cut.pop_back();
    EXPECT_THROW(testing::read_binary(copy, cut), std::exception);
}

TEST_F(TrailTest, ManyTicksWithinOneIntervalRefreshTheNewestRecord)
{
    // Default interval 10, ticks 10 ms apart: each second tick appends, the
    // ones between refresh the newest record's matrix, its time kept.
    run(40, 10, 1.0f);
    const auto& history = trail->history();
    ASSERT_EQ(history.size(), 3u);
    const int times[] = {0, 20, 40};
    const float xs[] = {10, 30, 40};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(history[i].time, times[i]);
        EXPECT_NEAR(history[i].transform.m[2][0], xs[i], k_eps);
    }
}

} // namespace deformers_test
} // namespace vek
