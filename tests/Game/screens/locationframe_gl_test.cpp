// The location screen drawn with OpenGL on a real window and read back from
// the grabbed frame: the held thing, a red block, drawn at the pointer plus
// each device's offset (mirrored for the left hand) and only for its own
// cursors; the blocker's book, a green block, drawn only under touch.
#include "../frontend/glgrab.h"
#include "locationframetest.h"

#include "Art/artservice.h"

#include "sprite/framesprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::k_black;
using testing::k_green;
using testing::k_red;

// A solid block of the size and pivot in the colour.
SharedPtr<Sprite> block_sprite(const Vector2<float>& size, const Vector2<float>& pivot, const Color& color)
{
    SharedPtr<FrameSprite> sprite(new FrameSprite);
    sprite->set_solid(true);
    sprite->set_size(size);
    sprite->set_pivot(pivot);
    sprite->set_color(color);
    return sprite;
}

bool inside(const RectI& r, const Vector2<int>& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

class GLLocationFrame : public testing::LocationFrameTest {
protected:
    GLLocationFrame()
    {
        init_art_service();
        // No talk over the picture.
        game->block_talks(true);
        // The lantern as a red block of its usual 40 x 20 with the pivot
        // at (4, 2).
        GameData::instance()->m_things[StrCache("lantern")].sprite =
            block_sprite({40, 20}, {4, 2}, Color(1, 0, 0, 1));
        Res::instance()->insert(ResDesc(type_of<Sprite>(), ResID("cursors/book.spr", 0)),
                                ResRecord::from_resource(block_sprite({30, 30}, {0, 0}, Color(0, 1, 0, 1))));
    }
    ~GLLocationFrame() override { global_config().set("control", "mouse"); }

    void use(const char* control, const char* device)
    {
        global_config().set("control", control);
        global_config().set("device", device);
    }

    // The colours just inside the block's corners, and just outside its
    // edges, as expected.
    void expect_block(Texture& picture, const RectI& at, std::uint32_t inside, const std::string& what)
    {
        const int left = at.x, top = at.y, right = at.x + at.width - 1, bottom = at.y + at.height - 1;
        for (const Vector2<int>& corner : {Vector2<int>(left + 1, top + 1), Vector2<int>(right - 1, top + 1),
                                           Vector2<int>(left + 1, bottom - 1), Vector2<int>(right - 1, bottom - 1)})
            EXPECT_EQ(picture.pixel_at(corner), inside) << what << " at " << corner.x << ", " << corner.y;
        for (const Vector2<int>& beside : {Vector2<int>(left - 2, top + 2), Vector2<int>(right + 2, bottom - 2),
                                           Vector2<int>(left + 2, top - 2), Vector2<int>(right - 2, bottom + 2)})
            EXPECT_EQ(picture.pixel_at(beside), k_black) << what << " at " << beside.x << ", " << beside.y;
    }
};

TEST_F(GLLocationFrame, TheHeldThingIsDrawnAtThePointerPlusTheDevicesOffset)
{
    // The pointer at (600, 300), over no zone. The block spans from the
    // place less the scaled pivot over the scaled size: 40 x 20 at 1,
    // 50 x 25 at 1.25, 70 x 35 at 1.75.
    struct Case {
        const char* control;
        const char* device;
        bool left_handed;
        const char* cursor;
        RectI at;
    } cases[] = {
        {"mouse", "desktop", false, "default", {596, 298, 40, 20}},
        {"mouse", "desktop", true, "action", {596, 298, 40, 20}},
        {"touch", "ipad", false, "mission", {600 - 24 - 5, 300 - 24 - 2, 50, 25}},
        {"touch", "ipad", true, "default", {600 + 24 - 5, 300 - 24 - 2, 50, 25}},
        {"touch", "iphone", false, "action", {600 - 44 - 7, 300 - 44 - 3, 70, 35}},
        {"touch", "iphone", true, "action", {600 + 44 - 7, 300 - 44 - 3, 70, 35}},
        // Over a zone that asks for "take" the cursor shows alone.
        {"mouse", "desktop", false, "take", {}},
        {"touch", "iphone", true, "take", {}},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.control) + " " + c.device + (c.left_handed ? " left " : " right ") + c.cursor;
        SCOPED_TRACE(what);
        SharedPtr<Texture> picture = testing::grab_tree(root, Color(0, 0, 0, 1), [&] {
            use(c.control, c.device);
            m_profile.m_ui.m_second_flag = c.left_handed;
            enter();
            point({600, 300});
            quest().select_thing(StrCache("lantern"));
            pump();
            quest().m_cursor_changed.emit(StrCache(c.cursor));
        });
        ASSERT_TRUE(picture);
        ASSERT_NE(location_frame->held_sprite(), nullptr);
        if (c.at.width > 0)
            expect_block(*picture, c.at, k_red, what);
        for (const Vector2<int>& near : {Vector2<int>(600, 300), Vector2<int>(620, 310), Vector2<int>(560, 260),
                                         Vector2<int>(650, 260)})
            if (!inside(c.at, near)) {
                EXPECT_EQ(picture->pixel_at(near), k_black) << what << " at " << near.x << ", " << near.y;
            }
        quest().select_thing(StrCache());
        m_profile.m_ui.m_second_flag = false;
        use("mouse", "desktop");
        leave();
    }
}

TEST_F(GLLocationFrame, TheBlockerShowsItsBookOnlyUnderTouch)
{
    // The book sits at the blocker's bottom-left corner, row 767, plus the
    // device's offset.
    struct Case {
        const char* control;
        const char* device;
        bool busy;
        RectI book;
    } cases[] = {
        {"mouse", "desktop", true, {}},
        {"touch", "ipad", true, {80, 767 - 160, 30, 30}},
        {"touch", "iphone", true, {90, 767 - 190, 30, 30}},
        {"touch", "ipad", false, {}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.control) + " " + c.device + (c.busy ? " busy" : " idle");
        SCOPED_TRACE(what);
        SharedPtr<Texture> picture = testing::grab_tree(root, Color(0, 0, 0, 1), [&] {
            use(c.control, c.device);
            enter();
            if (c.busy)
                quest().begin_busy();
        });
        ASSERT_TRUE(picture);
        if (c.book.width > 0)
            expect_block(*picture, c.book, k_green, what);
        for (const Vector2<int>& spot : {Vector2<int>(95, 592), Vector2<int>(105, 582), Vector2<int>(81, 608)})
            if (!inside(c.book, spot)) {
                EXPECT_EQ(picture->pixel_at(spot), k_black) << what << " at " << spot.x << ", " << spot.y;
            }
        if (c.busy)
            quest().end_busy();
        use("mouse", "desktop");
        leave();
    }
}

} // namespace
} // namespace vek
