// The sprite's geometric and visual half: transforms, lazy parts, hit
// tests, picking, drawing, properties, the skin form, and the controller and
// deformer bases.
#include "../Art/recordingartist.h"
#include "scripteddraws.h"
#include "spritekinds.h"

#include "../base/binaryform.h"
#include "../base/logcapture.h"
#include "../skin/skintest.h"

#include "sprite/spritetimer.h"

#include "skin/skinreaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace spritedraw_test {

using testing::quad_sprite;
using testing::QuadSprite;

// Tolerance for float comparisons of mapped points, vertex coordinates and wrapped rotations.
constexpr float k_eps = 1e-4f;

// The fixture's constructor registers the test sprite kinds before each test body runs.
struct SpriteDrawTest : ::testing::Test {
    SpriteDrawTest() { testing::register_test_kinds(); }
};

// Applies an affine Matrix3 to a point used as a row vector: rows 0 and 1 hold the linear part and
// row 2 the translation. A pure translation by (100,50) therefore maps (1,0) to (101,50).
Vector2<float> map(const Matrix3& m, Vector2<float> p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

TEST_F(SpriteDrawTest, WorldTransforms)
{
    struct Case {
        const char* what;
        Vector2<float> position;
        float rotation;
        Vector2<float> scale;
        int child_inherit;
        Vector2<float> child_position;
        Vector2<float> local_point; // in the child
        Vector2<float> expected;
    };
    // Worked composed cases: the child's (10,0) is scaled by (2,1) to (20,0), turned a quarter to
    // (0,20), and moved by (100,50) to (100,70). Local (1,0) starts from (11,0) and goes through
    // (22,0) and (0,22) to (100,72). With IF_NONE or IF_STATE the child keeps only its own
    // position. In the scaled case (1,1)+(1,1)=(2,2) times (3,2) gives (6,4).
    const Case cases[] = {
        {"root point", {100, 50}, 1.5707963f, {2, 1}, IF_NONE, {0, 0}, {1, 0}, {1, 0}},
        {"child origin composed", {100, 50}, 1.5707963f, {2, 1}, IF_TRANSFORMATION, {10, 0}, {0, 0}, {100, 70}},
        {"child point composed", {100, 50}, 1.5707963f, {2, 1}, IF_TRANSFORMATION, {10, 0}, {1, 0}, {100, 72}},
        {"child alone", {100, 50}, 1.5707963f, {2, 1}, IF_STATE, {10, 0}, {0, 0}, {10, 0}},
        {"scaled", {0, 0}, 0, {3, 2}, IF_TRANSFORMATION, {1, 1}, {1, 1}, {6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedPtr<Sprite> root = quad_sprite("root");
        root->set_position(c.position);
        root->set_rotation(c.rotation);
        root->set_scale(c.scale);
        SharedPtr<Sprite> child = quad_sprite("child");
        // With -1 as the first argument, the case's bits become the child's whole inherit set, so
        // IF_NONE leaves it with no inherited parts.
        child->set_inherit_bits(-1, c.child_inherit);
        child->set_position(c.child_position);
        root->add_child(child);
        const Vector2<float> got = map(child->world_transform(), c.local_point);
        EXPECT_NEAR(got.x, c.expected.x, k_eps);
        EXPECT_NEAR(got.y, c.expected.y, k_eps);
    }
    // The root on its own: (1,0) scales to (2,0), turns to (0,2) and moves to (100,52), so scale
    // comes before rotation and translation.
    SharedPtr<Sprite> root = quad_sprite("root");
    root->set_position(Vector2<float>(100, 50));
    root->set_rotation(1.5707963f);
    root->set_scale(Vector2<float>(2, 1));
    const Vector2<float> p = map(root->world_transform(), {1, 0});
    EXPECT_NEAR(p.x, 100, k_eps);
    EXPECT_NEAR(p.y, 52, k_eps);
}

TEST_F(SpriteDrawTest, SettersClampCompareAndWrap)
{
    Sprite sprite;
    // Scale components nearer zero than 0.001 are pushed out to 0.001 with their sign kept, and
    // exact zero becomes +0.001. The uniform setter below keeps -3 as it is.
    sprite.set_scale(Vector2<float>(0, -0.0005f));
    EXPECT_EQ(sprite.scale(), Vector2<float>(0.001f, -0.001f));
    sprite.set_scale_uniform(-3);
    EXPECT_EQ(sprite.scale(), Vector2<float>(-3, -3));

    struct Turn {
        float from, by, expected;
    };
    // Each sum past a half turn wraps back by one full turn: 3+1=4 becomes 4-2π≈-2.28, -4 becomes
    // about 2.28, 1.5 stays, and 0+7 becomes about 0.72.
    for (const Turn& t : {Turn{3, 1, 4 - 6.2831855f}, Turn{-3, -1, -4 + 6.2831855f}, Turn{1, 0.5f, 1.5f},
                          Turn{0, 7, 7 - 6.2831855f}}) {
        sprite.set_rotation(t.from);
        sprite.rotate_by(t.by);
        EXPECT_NEAR(sprite.rotation(), t.expected, k_eps) << t.from << " + " << t.by;
    }
    sprite.set_size(Vector2<float>(10.5f, -2.5f));
    // int_size rounds halves away from zero: 10.5 to 11 and -2.5 to -3.
    EXPECT_EQ(sprite.int_size(), Vector2<int>(11, -3));
    sprite.set_pivot(Vector2<float>(1, 1));
    sprite.set_position(Vector2<float>(5, 5));
    // The position moves by the pivot's change, (3,4)-(1,1)=(2,3), so position minus pivot, the
    // rectangle's corner, stays at (4,4).
    sprite.set_pivot_keep_origin(Vector2<float>(3, 4));
    EXPECT_EQ(sprite.position(), Vector2<float>(7, 8));
    // The integer rectangle is corner and size; the position becomes the corner plus the kept
    // pivot, (10+3, 20+4).
    sprite.set_rect_int(10, 20, 30, 40);
    EXPECT_EQ(sprite.position(), Vector2<float>(13, 24));
    EXPECT_EQ(sprite.get_rect_int(), RectI(10, 20, 30, 40));
    // The rotation of about 0.72 left by the loop reads 0 after these size, pivot and rectangle
    // setters.
    EXPECT_EQ(sprite.rotation(), 0);
    // Sizes from outside data may be anything: whole numbers stay in range.
    sprite.set_size(Vector2<float>(1e30f, std::nanf("")));
    sprite.set_position(Vector2<float>(-3e9f, 0));
    // Worked: x is -3e9-3, clamped to the lowest int; y is 0-4; the 1e30 width is clamped to the
    // highest int; and the NaN height becomes 0.
    EXPECT_EQ(sprite.get_rect_int(), RectI(-2147483647 - 1, -4, 2147483647, 0));
    EXPECT_EQ(sprite.int_size(), Vector2<int>(2147483647, 0));
    // A local rectangle sets the pivot to its negated corner, so (-2,-3) gives a pivot of (2,3),
    // and the rectangle reads back unchanged.
    sprite.set_local_rect(RectF(-2, -3, 8, 9));
    EXPECT_EQ(sprite.pivot(), Vector2<float>(2, 3));
    EXPECT_EQ(sprite.local_rect(), RectF(-2, -3, 8, 9));
}

TEST_F(SpriteDrawTest, ParentMoveRecomputesEachTransformedDescendantOnce)
{
    SharedPtr<QuadSprite> root = quad_sprite("root");
    SharedPtr<QuadSprite> a = quad_sprite("a");
    SharedPtr<QuadSprite> b = quad_sprite("b");
    SharedPtr<QuadSprite> plain = quad_sprite("plain");
    SharedPtr<QuadSprite> below_plain = quad_sprite("below_plain");
    // Only a, b and below_plain follow their parent's transform. plain does not, which cuts
    // below_plain off from the root's moves.
    for (QuadSprite* s : {a.get(), b.get(), below_plain.get()})
        s->add_inherit(IF_TRANSFORMATION);
    root->add_child(a);
    a->add_child(b);
    root->add_child(plain);
    plain->add_child(below_plain);
    testing::RecordingArtist artist;
    // The first draw builds every cached part, so after the counters are reset they count only
    // work done by later draws.
    root->draw(artist);
    for (QuadSprite* s : {root.get(), a.get(), b.get(), plain.get(), below_plain.get()})
        s->recomputes = 0;
    // Nothing changed: nothing recomputed; a setter given the same value
    // invalidates nothing.
    root->set_position(root->position());
    root->draw(artist);
    EXPECT_EQ(a->recomputes + b->recomputes + root->recomputes, 0);

    // Two moves come before one draw. Invalidation is lazy, so each transformed sprite recomputes
    // once, not twice.
    root->move_by(Vector2<float>(5, 0));
    root->move_by(Vector2<float>(5, 0));
    EXPECT_EQ(a->valid() & Sprite::valid_geometry, 0);
    // plain keeps its valid transform because it inherits none, and below_plain, which depends
    // only on plain, is left alone too.
    EXPECT_NE(plain->valid() & Sprite::valid_transform, 0);
    root->draw(artist);
    EXPECT_EQ(root->recomputes, 1);
    EXPECT_EQ(a->recomputes, 1);
    EXPECT_EQ(b->recomputes, 1);
    EXPECT_EQ(plain->recomputes, 0);
    EXPECT_EQ(below_plain->recomputes, 0);
    // Vertices are in world space: b's first corner is the local rectangle's left edge 0 plus the
    // root's two moves of 5.
    EXPECT_NEAR(b->vertices()[0][0].x, 10 - 0.0f, k_eps);
}

TEST_F(SpriteDrawTest, DeformersFollowTheInheritBit)
{
    SharedPtr<QuadSprite> root = quad_sprite("root");
    SharedPtr<QuadSprite> child = quad_sprite("child");
    SharedPtr<QuadSprite> other = quad_sprite("other");
    root->add_child(child);
    root->add_child(other);
    SharedPtr<testing::ShiftDeformer> deformer(new testing::ShiftDeformer);
    // The deformer sits on the root; among the children, only one carrying k_inherit_deformer uses
    // it as well.
    root->set_deformer(deformer);
    child->add_inherit(k_inherit_deformer);
    EXPECT_TRUE(child->has_deformer());
    EXPECT_FALSE(other->has_deformer());
    // Vertex 1 of the quad is the right edge, 0+32. The ShiftDeformer's 1000 moves it to 1032 on
    // the root and on the inheriting child, while other keeps 32.
    EXPECT_NEAR(root->vertices()[0][1].x, 1032, k_eps);
    EXPECT_NEAR(child->vertices()[0][1].x, 1032, k_eps);
    EXPECT_NEAR(other->vertices()[0][1].x, 32, k_eps);

    // An inactive deformer leaves the vertices alone.
    deformer->set_state_condition(1, 1);
    // invalidate(-1) drops every cached part, so the vertices are rebuilt under the deformer's new
    // condition.
    root->invalidate(-1);
    EXPECT_NEAR(root->vertices()[0][1].x, 32, k_eps);
}

TEST_F(SpriteDrawTest, InheritedRectAndColour)
{
    SharedPtr<Sprite> root = quad_sprite("root");
    SharedPtr<Sprite> child = quad_sprite("child");
    root->set_size(Vector2<float>(50, 60));
    root->set_pivot(Vector2<float>(5, 6));
    root->set_color(Color(0.5f, 0.5f, 0.5f, 1));
    root->add_child(child);
    EXPECT_EQ(child->size(), Vector2<float>(32, 32));
    // Both arguments carry IF_RECT | IF_COLOR, turning these two bits on. From then on the child
    // reports the root's size, pivot and colour instead of its own 32 by 32.
    child->set_inherit_bits(IF_RECT | IF_COLOR, IF_RECT | IF_COLOR);
    EXPECT_EQ(child->size(), Vector2<float>(50, 60));
    EXPECT_EQ(child->pivot(), Vector2<float>(5, 6));
    EXPECT_EQ(child->color().r, 0.5f);
    // Later changes on the root show through the child without any call on the child.
    root->set_size(Vector2<float>(70, 80));
    root->set_color(Color(0.25f, 0.5f, 0.5f, 1));
    root->vertices();
    EXPECT_EQ(child->size(), Vector2<float>(70, 80));
    EXPECT_EQ(child->color().r, 0.25f);
}

TEST_F(SpriteDrawTest, HitTests)
{
    struct Case {
        SpriteShape shape;
        Vector2<float> point;
        bool hit;
    };
    // With pivot (16,16) the rectangle spans from -16 up to, but not including, 16 on both axes.
    // The ellipse of radius 16 contains (15,0) and its edge point (0,-16), but not (15,15), since
    // 15²+15² > 16². The visible and parent shapes miss on this parentless plain Sprite.
    const Case cases[] = {
        {SpriteShape::rectangle, {-16, -16}, true}, {SpriteShape::rectangle, {16, 0}, false},
        {SpriteShape::rectangle, {15.9f, 15.9f}, true}, {SpriteShape::rectangle, {0, -16.1f}, false},
        {SpriteShape::ellipse, {15, 0}, true},      {SpriteShape::ellipse, {15, 15}, false},
        {SpriteShape::ellipse, {0, -16}, true},     {SpriteShape::visible, {0, 0}, false},
        {SpriteShape::parent, {0, 0}, false},
    };
    for (const Case& c : cases) {
        Sprite sprite;
        sprite.set_pivot(Vector2<float>(16, 16));
        sprite.set_shape(c.shape);
        EXPECT_EQ(sprite.hit_test(c.point), c.hit) << int(c.shape) << " " << c.point.x << "," << c.point.y;
    }
    // A negative size covers the same area the other way.
    Sprite flipped;
    // With width -32 and pivot 0 the rectangle runs from -32 up to 0, so -32 hits and 0 misses,
    // mirroring the half-open range of a positive size.
    flipped.set_size(Vector2<float>(-32, 32));
    EXPECT_TRUE(flipped.hit_test(Vector2<float>(-32, 0)));
    EXPECT_FALSE(flipped.hit_test(Vector2<float>(0, 0)));
    // The parent shape asks the parent.
    SharedPtr<Sprite> parent = quad_sprite("parent");
    SharedPtr<Sprite> child = quad_sprite("child");
    child->set_shape(SpriteShape::parent);
    child->set_size(Vector2<float>(1, 1));
    parent->add_child(child);
    // The child's own rectangle is only 1 by 1, so the hit at (20,20) comes from the parent's 32
    // by 32 quad.
    EXPECT_TRUE(child->hit_test(Vector2<float>(20, 20)));
}

TEST_F(SpriteDrawTest, PickAsksTheTopmostChildFirst)
{
    SharedPtr<Sprite> root = quad_sprite("root");
    SharedPtr<Sprite> under = quad_sprite("under");
    SharedPtr<Sprite> over = quad_sprite("over");
    // Both children become fully clickable. The root keeps its own clickability, under which it
    // yields only children.
    for (Sprite* s : {under.get(), over.get()})
        s->set_clickability(Sprite::Clickability::full);
    root->add_child(under);
    root->add_child(over);
    const Vector2<float> p(5, 5);
    // over was added last, so it is on top and answers first at a point both quads cover.
    EXPECT_EQ(root->pick(p), over.get());
    over->set_hidden(true);
    EXPECT_EQ(root->pick(p), under.get());
    EXPECT_EQ(root->pick(Vector2<float>(100, 100)), nullptr);
    // childs never gives the sprite itself; none not even its children.
    under->set_hidden(true);
    EXPECT_EQ(root->pick(p), nullptr);
    root->set_clickability(Sprite::Clickability::full);
    EXPECT_EQ(root->pick(p), root.get());
    under->set_hidden(false);
    root->set_clickability(Sprite::Clickability::none);
    EXPECT_EQ(root->pick(p), nullptr);
    root->set_clickability(Sprite::Clickability::childs);
    // A sprite whose state condition fails picks nothing, even with a visible child under the
    // point.
    root->set_state_condition(1, 1);
    EXPECT_EQ(root->pick(p), nullptr);
}

struct SpriteSkinRead : testing::SkinTest {
    SpriteSkinRead() { testing::register_test_kinds(); }
};

TEST_F(SpriteSkinRead, KeysAndDegenerateScale)
{
    // Keys shared by both full nodes; "partial" lists only the state pair and a position.
    const char* keys = "state_mask 0 state_value 0 position \"(10, 20)\" pivot \"(1, 2)\" size \"(30, 40)\""
                       " depth 2 color \"(1, 0, 0)\" shape ellipse clickability full tex_adress 3";
    add(std::string("s { ") + keys + " rotation 90 scale \"(2, 3)\" blend_type 13 inherit #IF_TRANSFORMATION }\n" +
        "flat { " + keys + " rotation 0 scale \"(0, 1)\" blend_type 0 inherit 0 }\n" +
        "partial { state_mask 0 state_value 0 position \"(1, 1)\" }");
    SharedPtr<Sprite> sprite(new Sprite);
    // Bits set before the read do not survive it: the expected state afterwards holds none of
    // 0xF0, and 0x100 is set whatever the blend_type.
    sprite->set_render_state(0xF0);
    // The sprite takes the node's name, and the rotation written as 90 degrees is stored as a
    // quarter turn in radians.
    sprite->read_skin(SkinPath("s"));
    EXPECT_EQ(sprite->name(), StrCache("s"));
    EXPECT_EQ(sprite->position(), Vector2<float>(10, 20));
    EXPECT_EQ(sprite->size(), Vector2<float>(30, 40));
    EXPECT_NEAR(sprite->rotation(), 1.5707963f, 1e-7f);
    EXPECT_EQ(sprite->scale(), Vector2<float>(2, 3));
    // The colour lists three components, so alpha is filled in as 1.
    EXPECT_EQ(sprite->color().a, 1);
    EXPECT_EQ(sprite->shape(), SpriteShape::ellipse);
    EXPECT_EQ(sprite->clickability(), Sprite::Clickability::full);
    EXPECT_EQ(sprite->render_state(), 5 | 0x100);
    // #IF_TRANSFORMATION names a constant and is read as its value.
    EXPECT_EQ(sprite->inherit(), IF_TRANSFORMATION);

    // Scale 0 from a skin is kept; its transform has no inside.
    sprite->read_skin(SkinPath("flat"));
    // Unlike set_scale, which pushes 0 out to 0.001, the skin keeps the 0. The sprite then has no
    // area, and even its position and the point position minus pivot miss.
    EXPECT_EQ(sprite->scale(), Vector2<float>(0, 1));
    EXPECT_EQ(sprite->render_state(), 0x100);
    for (Vector2<float> p : {Vector2<float>(10, 20), Vector2<float>(9, 19), Vector2<float>(0, 0)})
        EXPECT_FALSE(sprite->hit_test(p));
    // A node lacking required keys throws NodeNotFound instead of keeping defaults.
    EXPECT_THROW(sprite->read_skin(SkinPath("partial")), errors::NodeNotFound);
}

TEST_F(SpriteDrawTest, RandomPointSettlesForTheCentre)
{
    Sprite sprite;
    sprite.set_size(Vector2<float>(10, 20));
    {
        // ScriptedDraws hands out its listed values, in order, as the sprite's random draws while
        // it is in scope.
        testing::ScriptedDraws draws({16384, 8192});
        const Vector2<float> p = sprite.random_point();
        EXPECT_EQ(p, Vector2<float>(2.5f, 10));
    }
    sprite.set_shape(SpriteShape::visible);
    // A plain Sprite with the visible shape never passes its hit test, so every candidate point is
    // rejected. random_point stops before the 1000 scripted draws run out and returns the centre
    // (5,10).
    testing::ScriptedDraws draws(std::vector<int>(1000, 1));
    EXPECT_EQ(sprite.random_point(), Vector2<float>(5, 10));
    EXPECT_GT(draws.left(), 0u);
}

TEST_F(SpriteDrawTest, DrawingOrderSkipsAndGlobalColour)
{
    std::vector<std::string> journal;
    SharedPtr<QuadSprite> root = quad_sprite("root");
    root->set_color(Color(1, 0, 0, 0.5f));
    root->add_inherit(IF_GLOBALCOLOR);
    // sprites[1] to sprites[4] are a, hidden, inactive and b under the root, and below goes under
    // a; all of them write to the same journal.
    std::vector<SharedPtr<QuadSprite>> sprites{root};
    for (const char* name : {"a", "hidden", "inactive", "b"}) {
        sprites.push_back(quad_sprite(name));
        root->add_child(sprites.back());
    }
    SharedPtr<QuadSprite> below = quad_sprite("below");
    sprites[1]->add_child(below);
    sprites.push_back(below);
    for (const auto& s : sprites)
        s->journal = &journal;
    sprites[2]->set_hidden(true);
    sprites[3]->set_state_condition(1, 1);
    // Only b moves, to x=100, so its quad can be found in the batch.
    sprites[4]->set_position(Vector2<float>(100, 0));

    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    root->draw(artist);
    artist.end_scene();
    // The root draws itself in the artist's own colour, red 1 and alpha 1, and its half-alpha red
    // then applies to the children and below. The hidden and inactive sprites leave no entry at
    // all, not even an after entry. below comes between a and a's after entry.
    const std::vector<std::string> expected = {
        "root 1.000000,1.000000", "a 1.000000,0.500000", "below 1.000000,0.500000", "below after",
        "a after",                "b 1.000000,0.500000", "b after",                 "root after",
    };
    EXPECT_EQ(journal, expected);
    // Alpha back at 1 shows the global colour was removed once the root finished.
    EXPECT_EQ(artist.color().a, 1);
    // Four quads reached the back end; b's at its place, tinted.
    ASSERT_EQ(artist.batches.size(), 1u);
    // Four quads of four vertices in draw order root, a, below, b, so vertex 12 is b's first
    // corner.
    ASSERT_EQ(artist.batches[0].vertices.size(), 16u);
    EXPECT_EQ(artist.batches[0].vertices[12].x, 100);
    // The top byte of the packed vertex colour carries the half alpha as 0x7F.
    EXPECT_EQ(artist.batches[0].vertices[12].color >> 24, 0x7Fu);

    // The flags are read before the children: a child turning the global
    // colour off meanwhile still has it popped.
    sprites[1]->on_draw = [&](QuadSprite&) { root->set_inherit_bits(IF_GLOBALCOLOR, 0); };
    ASSERT_TRUE(artist.begin_scene());
    root->draw(artist);
    artist.end_scene();
    EXPECT_EQ(artist.color().a, 1);
    // Green back at 1 shows the root's zero-green tint did not stay on the artist.
    EXPECT_EQ(artist.color().g, 1);
}

TEST_F(SpriteDrawTest, Properties)
{
    testing::LogCapture log;
    SharedPtr<Sprite> sprite = quad_sprite("s");
    std::vector<int> ids;
    sprite->collect_ids(ids);
    // Nine ids in ascending order; 1003 is not among them, which the lookup at the end relies on.
    EXPECT_EQ(ids, (std::vector<int>{1000, 1001, 1002, 1010, 1011, 1020, 1021, 1022, 1030}));
    EXPECT_EQ(sprite->base_name(SP_POSITION), "Position");
    // Element names join the base name and a component letter; index 2 of the colour is its blue
    // part.
    EXPECT_EQ(sprite->element_name(SP_COLOR, 2), "Color.B");
    EXPECT_EQ(sprite->element_count(SP_COLOR), 3);
    EXPECT_EQ(sprite->element_type(SP_BLEND), type_of<int>());
    EXPECT_EQ(sprite->element_type(SP_VISIBLE), type_of<bool>());
    EXPECT_TRUE(sprite->attribute(SP_ALPHA));

    float alpha = 1.7f;
    // Writes through op_set are clamped as the setters clamp: alpha 1.7 to 1, colour components
    // into 0..1, and a zero scale to 0.001.
    sprite->property(PropertyOwner::op_set, SP_ALPHA, &alpha);
    EXPECT_EQ(sprite->color().a, 1);
    float rgb[3] = {-1, 0.5f, 2};
    sprite->property(PropertyOwner::op_set, SP_COLOR, rgb);
    EXPECT_EQ(sprite->color().r, 0);
    EXPECT_EQ(sprite->color().g, 0.5f);
    EXPECT_EQ(sprite->color().b, 1);
    float got[3] = {};
    sprite->property(PropertyOwner::op_get, SP_COLOR, got);
    EXPECT_EQ(got[1], 0.5f);
    int blend = 9;
    // The blend write keeps the 0x100 bit set beforehand and changes only the low bits.
    sprite->set_render_state(0x105);
    sprite->property(PropertyOwner::op_set, SP_BLEND, &blend);
    EXPECT_EQ(sprite->render_state(), 0x109);
    int read_blend = 0;
    sprite->property(PropertyOwner::op_get, SP_BLEND, &read_blend);
    EXPECT_EQ(read_blend, 1);
    bool visible = false;
    sprite->property(PropertyOwner::op_set, SP_VISIBLE, &visible);
    // Writing false to SP_VISIBLE sets hidden.
    EXPECT_EQ(sprite->hidden(), 1);
    float rotation = 0.25f;
    sprite->property(PropertyOwner::op_set, SP_ROTATION, &rotation);
    EXPECT_EQ(sprite->rotation(), 0.25f);
    float scale[2] = {0, 2};
    sprite->property(PropertyOwner::op_set, SP_SCALE, scale);
    EXPECT_EQ(sprite->scale(), Vector2<float>(0.001f, 2));

    // None of the calls above wrote to the log, so the count below comes from the unknown id 1003
    // alone.
    EXPECT_TRUE(log.lines().empty());
    std::string name;
    sprite->property(PropertyOwner::op_name, 1003, &name);
    int reports = 0;
    for (const std::string& line : log.lines())
        reports += line.find("Property not found.") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// --- Controller and deformer bases.

struct CountingController : SpriteController {
    // apply and undo_fleeting only count their calls, so the test sees how often the sprite drives
    // each controller.
    void apply() override { ++applied; }
    void undo_fleeting() override { ++undone; }
    int applied = 0;
    int undone = 0;
};

TEST_F(SpriteDrawTest, ControllerAppliesOnStartAndUpdate)
{
    SharedPtr<Sprite> sprite = quad_sprite("s");
    // The three controllers behave differently: plain applies on start and on every update,
    // momentary only when started, and fleeting is undone when the sprite stops being active.
    SharedPtr<CountingController> plain(new CountingController);
    SharedPtr<CountingController> momentary(new CountingController);
    momentary->set_momentary(true);
    SharedPtr<CountingController> fleeting(new CountingController);
    fleeting->set_fleeting(true);
    for (const auto& c : {plain, momentary, fleeting})
        sprite->add_controller(c);
    // The first tick starts the controllers and then updates them, so plain applies twice and
    // momentary once.
    sprite->tick({-1, 0});
    EXPECT_EQ(plain->applied, 2);
    EXPECT_EQ(momentary->applied, 1);
    sprite->tick({-1, 10});
    EXPECT_EQ(plain->applied, 3);
    EXPECT_EQ(momentary->applied, 1);
    // Restarted by the sprite: a momentary controller applies again.
    sprite->set_state_condition(1, 1);
    // The failed state condition undoes only the fleeting controller, at once, without waiting for
    // a tick.
    EXPECT_EQ(fleeting->undone, 1);
    EXPECT_EQ(plain->undone, 0);
    sprite->set_state_condition(0, 0);
    sprite->tick({-1, 20});
    // Reactivating restarts the controllers, so momentary applies again on the next tick, and
    // fleeting is not undone a second time.
    EXPECT_EQ(momentary->applied, 2);
    EXPECT_EQ(fleeting->undone, 1);

    // A temporary controller counts as finished while its timer runs.
    SharedPtr<CountingController> temporary(new CountingController);
    auto* timer = new SpriteTimer;
    timer->set_period(1000);
    temporary->set_timer(timer);
    // Without the temporary flag, a timer that is set does not make the controller finished.
    EXPECT_FALSE(temporary->is_finished());
    temporary->set_temporary(true);
    EXPECT_TRUE(temporary->is_finished());
}

TEST_F(SpriteDrawTest, ControllerAndDeformerForms)
{
    CountingController controller;
    controller.set_momentary(true);
    controller.set_fleeting(true);
    std::vector<char> bytes = testing::binary_form(controller);
    // The first byte is the form's version, 2 for a controller.
    ASSERT_EQ(bytes[0], 2);
    CountingController read;
    testing::read_binary(read, bytes);
    EXPECT_TRUE(read.momentary());
    EXPECT_TRUE(read.fleeting());
    // Version 0 has neither flag.
    bytes[0] = 0;
    // Version 2 adds two bytes at the end over version 0; cutting them gives a valid version 0
    // form.
    bytes.resize(bytes.size() - 2);
    testing::read_binary(read, bytes);
    // Reading into the same object clears the flags the form lacks, so the earlier true values are
    // not kept.
    EXPECT_FALSE(read.momentary());
    EXPECT_FALSE(read.fleeting());
    bytes[0] = 3;
    // A version above 2 is refused.
    EXPECT_THROW(testing::read_binary(read, bytes), errors::InvalidVersion);

    SpriteDeformer deformer;
    std::vector<char> deformer_bytes = testing::binary_form(deformer);
    // The deformer's own form reads back as written; with 1 in its version byte it is refused.
    testing::read_binary(deformer, deformer_bytes);
    deformer_bytes[0] = 1;
    EXPECT_THROW(testing::read_binary(deformer, deformer_bytes), errors::InvalidVersion);
}

TEST_F(SpriteDrawTest, RegisteredNames)
{
    // Each class is found through the type looked up by its full name.
    for (const char* name : {"vek::Sprite", "vek::SpriteController", "vek::SpriteDeformer"})
        EXPECT_NE(TypeRegistry::find_class(TypeRegistry::type_by_name(name)), nullptr) << name;
    rtti::EnumBase* clickability = TypeRegistry::find_enum(type_of<Sprite::Clickability>());
    rtti::EnumBase* shape = TypeRegistry::find_enum(type_of<SpriteShape>());
    ASSERT_NE(clickability, nullptr);
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(type_of<Sprite::Clickability>().name().c_str(), "vek::Sprite::Clickability");
    // Enum values map both ways: 1 to "childs" and "parent" to 3.
    EXPECT_EQ(clickability->name_of(1), "childs");
    EXPECT_EQ(shape->value_of("parent"), 3);
}

} // namespace spritedraw_test
} // namespace vek
