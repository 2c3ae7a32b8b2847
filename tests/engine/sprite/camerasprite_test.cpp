// The view sprite: what its rectangle covers is shown on the whole
// reference screen, tinted by its colour, with the artist's stacks as they
// were afterwards; a camera without area shows nothing.
#include "../Art/artiststacks.h"
#include "../Art/recordingartist.h"
#include "spritekinds.h"

#include "../base/binaryform.h"

#include "sprite/camerasprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek {
namespace camerasprite_test {

// Tolerance for vertex positions after scaling and rotation.
constexpr float k_eps = 1e-3f;

struct Point {
    float x, y;
};

TEST(CameraSprite, MapsItsRectangleOntoTheReferenceScreen)
{
    testing::register_test_kinds();
    camera_sprite_anchor();
    struct Case {
        const char* name;
        Vector2<float> position, pivot, size;
        float rotation;
        // The child's corners (0, 0) and (1024, 768) as drawn.
        Point first, third;
    };
    // The reference screen is 1024x768. In the zoom case the 512x384 area at (256, 192) is scaled
    // by 2, so corner (0, 0) goes to ((0-256)*2, (0-192)*2) = (-512, -384) and (1024, 768) goes to
    // (1536, 1152). In the pivot case, position (512, 384) less pivot (256, 192) covers the same
    // area. In the wide case, a width of 2048 scales x by 0.5, so 1024 becomes 512.
    const Case cases[] = {
        {"identity", {0, 0}, {0, 0}, {1024, 768}, 0, {0, 0}, {1024, 768}},
        // (256, 192)-(768, 576) of the world fills the screen.
        {"zoom", {256, 192}, {0, 0}, {512, 384}, 0, {-512, -384}, {1536, 1152}},
        {"pivot", {512, 384}, {256, 192}, {512, 384}, 0, {-512, -384}, {1536, 1152}},
        {"wide", {0, 0}, {0, 0}, {2048, 768}, 0, {0, 0}, {512, 768}},
        // A quarter turn: the world turns back the other way.
        {"turned", {0, 0}, {0, 0}, {1024, 768}, 1.5707964f, {0, 0}, {768, -1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedPtr<CameraSprite> camera(new CameraSprite);
        camera->set_position(c.position);
        camera->set_pivot(c.pivot);
        camera->set_size(c.size);
        camera->set_rotation(c.rotation);
        SharedPtr<testing::QuadSprite> scene = testing::quad_sprite("scene");
        scene->set_size(Vector2<float>(1024, 768));
        camera->add_child(scene);

        testing::RecordingArtist artist;
        ASSERT_TRUE(artist.begin_scene());
        camera->draw(artist);
        artist.end_scene();
        // The camera draws no quad of its own, so the single batch holds only the scene's four
        // vertices.
        ASSERT_EQ(artist.batches.size(), 1u);
        const std::vector<BatchVertex>& v = artist.batches[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        // v[0] and v[2] are opposite corners of the quad.
        EXPECT_NEAR(v[0].x, c.first.x, k_eps);
        EXPECT_NEAR(v[0].y, c.first.y, k_eps);
        EXPECT_NEAR(v[2].x, c.third.x, k_eps);
        EXPECT_NEAR(v[2].y, c.third.y, k_eps);
        // Every transform and colour the camera pushed was popped again.
        EXPECT_TRUE(testing::stacks_empty(artist));
    }
}

TEST(CameraSprite, ZoomShowsTheMiddleOfTheWorldTwiceAsLarge)
{
    SharedPtr<CameraSprite> camera(new CameraSprite);
    camera->set_position(Vector2<float>(256, 192));
    camera->set_size(Vector2<float>(512, 384));
    SharedPtr<testing::QuadSprite> middle = testing::quad_sprite("middle");
    middle->set_position(Vector2<float>(256, 192));
    // The child covers exactly the camera's area, so at a scale of 2 it fills the screen:
    // (256-256)*2 = 0 and (768-256)*2 = 1024.
    middle->set_size(Vector2<float>(512, 384));
    camera->add_child(middle);
    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    camera->draw(artist);
    artist.end_scene();
    ASSERT_EQ(artist.batches.size(), 1u);
    const std::vector<BatchVertex>& v = artist.batches[0].vertices;
    EXPECT_NEAR(v[0].x, 0, k_eps);
    EXPECT_NEAR(v[0].y, 0, k_eps);
    EXPECT_NEAR(v[2].x, 1024, k_eps);
    EXPECT_NEAR(v[2].y, 768, k_eps);
}

TEST(CameraSprite, ItsColourTintsTheSubtreeOnlyAndItDrawsNoQuads)
{
    SharedPtr<Sprite> root(new Sprite);
    SharedPtr<CameraSprite> camera(new CameraSprite);
    camera->set_size(Vector2<float>(1024, 768));
    camera->set_color(Color(1, 1, 1, 0.5f));
    std::vector<std::string> journal;
    SharedPtr<testing::QuadSprite> inside = testing::quad_sprite("inside");
    inside->journal = &journal;
    SharedPtr<testing::QuadSprite> deeper = testing::quad_sprite("deeper");
    deeper->journal = &journal;
    inside->add_child(deeper);
    camera->add_child(inside);
    SharedPtr<testing::QuadSprite> beside = testing::quad_sprite("beside");
    beside->journal = &journal;
    root->add_child(camera);
    root->add_child(beside);

    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    root->draw(artist);
    artist.end_scene();
    // inside and deeper log the camera's alpha of 0.5, while beside, a sibling drawn after the
    // camera, logs 1, so the tint ends with the camera's subtree.
    EXPECT_EQ(journal, (std::vector<std::string>{"inside 1.000000,0.500000", "deeper 1.000000,0.500000", "deeper after",
                                                 "inside after", "beside 1.000000,1.000000", "beside after"}));
    EXPECT_EQ(camera->vertices().size(), 0u);
    std::size_t drawn = 0;
    for (const testing::Batch& batch : artist.batches)
        drawn += batch.vertices.size();
    // Three quads of four vertices each: inside, deeper and beside.
    EXPECT_EQ(drawn, 12u);
    // The top byte of the packed vertex colour holds the alpha; half of 255 shows as 0x7F.
    EXPECT_EQ(artist.batches[0].vertices[0].color >> 24, 0x7Fu);
    EXPECT_TRUE(testing::stacks_empty(artist));
}

TEST(CameraSprite, WithoutAreaItShowsNothingAndPushesNothing)
{
    // Zero width, zero height and a NaN width each count as no area.
    for (Vector2<float> size : {Vector2<float>(0, 768), Vector2<float>(1024, 0), Vector2<float>(NAN, 768)}) {
        SCOPED_TRACE(size.x);
        SharedPtr<CameraSprite> camera(new CameraSprite);
        camera->set_size(size);
        camera->add_child(testing::quad_sprite("hidden"));
        testing::RecordingArtist artist;
        ASSERT_TRUE(artist.begin_scene());
        camera->draw(artist);
        artist.end_scene();
        EXPECT_TRUE(artist.batches.empty());
        EXPECT_TRUE(testing::stacks_empty(artist));

        // Given area again, it shows its children.
        camera->set_size(Vector2<float>(1024, 768));
        ASSERT_TRUE(artist.begin_scene());
        camera->draw(artist);
        artist.end_scene();
        EXPECT_EQ(artist.batches.size(), 1u);
    }
}

TEST(CameraSprite, BinaryFormIsItsVersionThenTheSprite)
{
    CameraSprite camera;
    camera.set_size(Vector2<float>(512, 384));
    Sprite plain;
    plain.set_size(Vector2<float>(512, 384));
    // The expected bytes are the camera's version byte 0 followed by exactly the form of a plain
    // sprite of the same size.
    std::vector<char> expected{0};
    const std::vector<char> sprite_form = testing::binary_form(plain);
    expected.insert(expected.end(), sprite_form.begin(), sprite_form.end());
    const std::vector<char> form = testing::binary_form(camera);
    EXPECT_EQ(form, expected);
    CameraSprite back;
    testing::read_binary(back, form);
    EXPECT_EQ(back.size(), Vector2<float>(512, 384));
    std::vector<char> newer = form;
    // A version byte above 0 is refused, so a newer form is not read as this one.
    newer[0] = 1;
    EXPECT_THROW(testing::read_binary(back, newer), std::exception);
}

} // namespace camerasprite_test
} // namespace vek
