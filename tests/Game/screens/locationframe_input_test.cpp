// The location screen as the player meets it: the pointer and the buttons
// reaching the quest with the pointed zone's caption as the tooltip, the
// blocker while scripts run and the talk that nothing is left to do, the
// cursors while a thing is held (the badge placed for either hand and
// each device), the keys, the screen's own hint codes, the book on the
// blocker under touch and the held thing drawn at the pointer.
#include "locationframetest.h"

#include "../switchesscope.h"

#include "Game/data/gamedata.h"
#include "Game/screens/knapsack.h"

#include "sprite/framesprite.h"

#include "window/key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

class LocationFrameInputTest : public LocationFrameTest {
protected:
    LocationFrameInputTest()
    {
        quest().scripts()[2] = [this](Quest&, const std::string&, int, int, QuestContext& c, int event,
                                      QuestData*) {
            if (event == 6)
                clicks.push_back(c.pointed_zone ? c.pointed_zone->caption() : "");
        };
    }

    int unusable_talks() const
    {
        int n = 0;
        for (const std::string& id : talk_ids())
            n += id == "common_location_unusable";
        return n;
    }
    bool close_marked() const { return (location_frame->close_button().sprite()->state() & 16) != 0; }

    // The captions pointed at each click the quest received.
    std::vector<std::string> clicks;
};

TEST_F(LocationFrameInputTest, PointerAndButtonsReachTheQuestWithTheCaptionAsTooltip)
{
    enter();
    point({125, 325});
    EXPECT_EQ(quest().pointed_caption(), "a lamp");
    EXPECT_EQ(tooltip(), "a lamp");
    EXPECT_EQ(location_frame->cursor_name(), StrCache("action"));
    key(key_mouse_left);
    key(key_mouse_left, state_up);
    EXPECT_EQ(clicks, (std::vector<std::string>{"a lamp"}));

    // Off the zones the tooltip goes at once.
    point({600, 300});
    EXPECT_EQ(quest().pointed_caption(), "");
    EXPECT_EQ(tooltip(), "");
    EXPECT_EQ(location_frame->cursor_name(), StrCache("default"));
}

TEST_F(LocationFrameInputTest, TheViewsZoomMapsThePointerIntoTheScene)
{
    enter();
    // A pinch halves the view about the corner: the box at (300, 400)
    // shows at (150, 200).
    location_frame->gesture_begin(2);
    location_frame->gesture_pinch(Vector2<int>(0, 0), Vector2<int>(0, 0), 0.5f, 0.0f);
    ASSERT_EQ(location_frame->zoom(), 0.5f);
    point({160, 210});
    EXPECT_EQ(quest().pointed_caption(), "a box");
    location_frame->gesture_end(2);
}

TEST_F(LocationFrameInputTest, UnderTouchACaptionShowsOnlyOnceTheFingerHasRested)
{
    // The blocker's book, which touch control loads.
    Res::instance()->insert(ResDesc(type_of<Sprite>(), ResID("cursors/book.spr", 0)),
                            ResRecord::from_resource(SharedPtr<Sprite>(new Sprite)));
    // The finger goes down off the zones, rests there, then slides onto
    // the lamp.
    struct Case {
        const char* label;
        const char* control;
        bool pressed;
        int rest;
        const char* shown;
    } cases[] = {
        {"touch, rested", "touch", true, 400, "a lamp"},
        {"touch, too short", "touch", true, 390, ""},
        {"touch, no finger down", "touch", false, 400, ""},
        {"mouse", "mouse", false, 0, "a lamp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        global_config().set("control", c.control);
        enter();
        point({600, 300});
        if (c.pressed)
            key(key_mouse_left);
        walk(c.rest);
        point({125, 325});
        EXPECT_EQ(quest().pointed_caption(), "a lamp");
        EXPECT_EQ(tooltip(), c.shown);
        if (c.pressed) {
            // Lifted, the caption goes with the next drawing.
            key(key_mouse_left, state_up);
            walk(20);
            EXPECT_EQ(tooltip(), "");
        }
        global_config().set("control", "mouse");
        leave();
    }
}

TEST_F(LocationFrameInputTest, BusyBlocksInputAndOnReleaseThePointerIsSentAgain)
{
    enter();
    point({125, 325});
    ASSERT_EQ(tooltip(), "a lamp");
    quest().begin_busy();
    EXPECT_EQ(location_frame->blocker().parent(), location_frame.get());
    EXPECT_TRUE(location_frame->blocker().exclusive());
    EXPECT_EQ(tooltip(), "");
    // With mouse control the blocker has no book.
    EXPECT_EQ(location_frame->blocker().sprite(), nullptr);
    // The zone moved under the pointer meanwhile: the release finds it.
    block.main[0].sprite()->set_position({500, 300});
    block.main[1].sprite()->set_position({100, 300});
    quest().end_busy();
    EXPECT_EQ(location_frame->blocker().parent(), nullptr);
    EXPECT_EQ(quest().pointed_caption(), "a box");
    EXPECT_EQ(tooltip(), "a box");
}

TEST_F(LocationFrameInputTest, TheUnusableTalkShowsOncePerVisitWhileTheTalksMayShow)
{
    // The quest has not started: no location is usable and none has hints.
    // The scripts' busy bracket ends as the location is entered, and again
    // after each script; the second visit may tell again.
    struct Case {
        const char* label;
        bool talks_blocked;
        int talks_after_entry;
    } cases[] = {
        {"talks open", false, 1},
        {"talks blocked", true, 0},
    };
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.talks_blocked)
            game->block_talks(true);
        enter();
        EXPECT_EQ(unusable_talks(), told + c.talks_after_entry);
        EXPECT_EQ(close_marked(), c.talks_after_entry > 0);
        game->close_talk();
        if (c.talks_blocked)
            game->block_talks(false);
        for (int i = 0; i < 2; ++i) {
            quest().begin_busy();
            quest().end_busy();
            game->close_talk();
        }
        told += 1;
        EXPECT_EQ(unusable_talks(), told);
        EXPECT_TRUE(close_marked());
        EXPECT_TRUE(location_frame->unusable_shown());
        leave();
    }
}

TEST_F(LocationFrameInputTest, AHeldThingTurnsTheCursorsAndTheKnapsackFollows)
{
    struct Case {
        const char* asked;
        bool held;
        const char* shown;
    } cases[] = {
        {"default", false, "default"}, {"action", false, "action"}, {"mission", false, "mission"},
        {"default", true, "empty"},    {"action", true, "gears"},   {"mission", true, "match3"},
        {"take", true, "take"},        {"take", false, "take"},
    };
    enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asked) + (c.held ? " held" : ""));
        quest().select_thing(c.held ? StrCache("lantern") : StrCache());
        pump();
        ASSERT_EQ(location_frame->held_sprite() != nullptr, c.held);
        quest().m_cursor_changed.emit(StrCache(c.asked));
        EXPECT_EQ(location_frame->cursor_name(), StrCache(c.asked));
        EXPECT_EQ(location_frame->cursors().current_id(), StrCache(c.shown));
        UICursor* current = location_frame->cursors().current();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(location_frame->quest_panel().knapsack().cursor().software, current->software);
    }
    // Taking the thing off the cursor maps the last asked cursor again.
    quest().select_thing(StrCache("lantern"));
    pump();
    quest().m_cursor_changed.emit(StrCache("action"));
    ASSERT_EQ(location_frame->cursors().current_id(), StrCache("gears"));
    quest().select_thing(StrCache());
    pump();
    EXPECT_EQ(location_frame->cursors().current_id(), StrCache("action"));
}

TEST_F(LocationFrameInputTest, ACursorTheSetLacksKeepsTheLastAndAThingWithoutSpriteIsNotHeld)
{
    enter();
    quest().m_cursor_changed.emit(StrCache("action"));
    ASSERT_EQ(location_frame->cursors().current_id(), StrCache("action"));
    quest().m_cursor_changed.emit(StrCache("nowhere"));
    EXPECT_EQ(location_frame->cursor_name(), StrCache("nowhere"));
    EXPECT_EQ(location_frame->cursors().current_id(), StrCache("action"));
    EXPECT_EQ(logged("Cursor not found."), 1);
    // The knapsack still shows the cursor that stays.
    EXPECT_EQ(location_frame->quest_panel().knapsack().cursor().software,
              location_frame->cursors().current()->software);

    // Nothing to draw on the cursor: the cursors stay as with nothing held.
    GameData::instance()->m_things[StrCache("battery2")].sprite = nullptr;
    quest().select_thing(StrCache("battery2"));
    pump();
    EXPECT_EQ(location_frame->held_sprite(), nullptr);
    quest().m_cursor_changed.emit(StrCache("action"));
    EXPECT_EQ(location_frame->cursors().current_id(), StrCache("action"));
    quest().m_cursor_changed.emit(StrCache("default"));
    EXPECT_EQ(location_frame->cursors().current_id(), StrCache("default"));
}

TEST_F(LocationFrameInputTest, TheHeldThingShowsThePointedValueAsItsState)
{
    enter();
    // What the zone under the pointer says of the thing, before it is held.
    quest().context().pointed_value = 3;
    quest().select_thing(StrCache("lantern"));
    pump();
    ASSERT_NE(location_frame->held_sprite(), nullptr);
    EXPECT_EQ(location_frame->held_sprite()->state(), 3);
    quest().m_pointed_value.emit(5);
    pump();
    EXPECT_EQ(location_frame->held_sprite()->state(), 5);
    // Not the thing's own sprite in the game data.
    EXPECT_NE(location_frame->held_sprite().get(), GameData::instance()->thing(StrCache("lantern")).sprite.get());
    EXPECT_EQ(GameData::instance()->thing(StrCache("lantern")).sprite->state(), 0);
}

TEST_F(LocationFrameInputTest, TheBadgeSitsBesideTheHeldThingForEitherHandAndDevice)
{
    // The lantern is 40 x 20 with its pivot at (4, 2); the badge 20 x 10.
    struct Case {
        const char* control;
        const char* device;
        bool left_handed;
        Vector2<float> pivot;
        float scale;
    } cases[] = {
        {"mouse", "desktop", false, {-16, -8}, 1.0f},
        {"mouse", "desktop", true, {36, -8}, 1.0f},
        {"touch", "ipad", false, {46, 8}, 1.0f},
        {"touch", "ipad", true, {-26, 8}, 1.0f},
        {"touch", "iphone", false, {56, 8}, 1.5f},
        {"touch", "iphone", true, {-36, 8}, 1.5f},
    };
    enter();
    quest().select_thing(StrCache("lantern"));
    pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.device + (c.left_handed ? " left" : " right"));
        global_config().set("control", c.control);
        global_config().set("device", c.device);
        m_profile.m_ui.m_second_flag = c.left_handed;
        for (const char* badge : {"mission", "action"}) {
            quest().m_cursor_changed.emit(StrCache(badge));
            Sprite* sprite = location_frame->cursors().current()->software.get();
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->pivot(), c.pivot);
            EXPECT_EQ(sprite->scale(), Vector2<float>(c.scale, c.scale));
        }
    }
    m_profile.m_ui.m_second_flag = false;
}

TEST_F(LocationFrameInputTest, SpaceIsSwallowedAndTheDevelopersZMarksTheActiveZones)
{
    enter();
    key(key_space);
    EXPECT_TRUE(on_stack());
    EXPECT_TRUE(clicks.empty());
    auto marks = [this] {
        std::vector<std::string> out;
        if (Sprite* own = location_frame->sprite().get())
            for (Sprite* child = own->first_child(); child; child = own->next_child(child))
                if (auto* mark = dynamic_cast<FrameSprite*>(child))
                    out.push_back(std::to_string(int(mark->position().x)) + "," +
                                  std::to_string(int(mark->position().y)) + (mark->solid() ? " solid" : ""));
        return out;
    };
    // Off in the shipped game: Z goes on to the view and marks nothing.
    key(key_z);
    EXPECT_TRUE(marks().empty());

    SwitchesScope scope;
    scope.set_developer_mode(true);
    block.main[1].set_state(QuestZone::shown);
    key(key_z);
    EXPECT_EQ(marks(), (std::vector<std::string>{"100,300 solid"}));
    Sprite* mark = location_frame->sprite()->first_child();
    EXPECT_EQ(mark->size(), Vector2<float>(50, 50));
    EXPECT_EQ(mark->color(), Color(0, 1, 0, 0.5f));
    EXPECT_TRUE(mark->temporary());
    EXPECT_EQ(mark->timer()->period(), 1000);
    // Gone when their timer ends.
    walk(900);
    EXPECT_EQ(marks().size(), 1u);
    walk(200);
    EXPECT_TRUE(marks().empty());
}

TEST_F(LocationFrameInputTest, HintCodesFindTheCloseButtonTheZoneAndTheKnapsackSlot)
{
    enter();
    quest().give_thing(StrCache("battery"), SharedPtr<Sprite>());
    pump();
    Knapsack& knapsack = location_frame->quest_panel().knapsack();
    ASSERT_EQ(knapsack.index_of(StrCache("battery")), 0);
    // The knapsack at (16, 16) inside the panel along the bottom.
    const Vector2<int> slot(16 + knapsack.slot_width() / 2, 768 - 112 + 16 + 40);
    struct Case {
        const char* path;
        std::vector<Vector2<int>> points;
    } cases[] = {
        {"m * lamp ! battery", {{12 + 143 / 2, 12 + 55 / 2}, {125, 325}, slot}},
        {"map * box", {{83, 39}, {320, 420}}},
        // Neither a zone the scene lacks nor a thing not held adds a point.
        {"* nowhere ! battery2 ?", {{964, 712}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<Vector2<int>> path;
        location_frame->parse_hint_path(c.path, path);
        EXPECT_EQ(path, c.points);
    }
}

TEST_F(LocationFrameInputTest, UnderTouchTheBlockerShowsTheBookAtItsBottomLeft)
{
    SharedPtr<Sprite> book(new Sprite);
    book->set_name(StrCache("book"));
    Res::instance()->insert(ResDesc(type_of<Sprite>(), ResID("cursors/book.spr", 0)), ResRecord::from_resource(book));
    struct Case {
        const char* control;
        const char* device;
        bool shown;
        Vector2<float> at;
    } cases[] = {
        {"mouse", "desktop", false, {}},
        {"touch", "ipad", true, {80, 767 - 160}},
        {"touch", "iphone", true, {90, 767 - 190}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.device);
        global_config().set("control", c.control);
        global_config().set("device", c.device);
        enter();
        const SharedPtr<Sprite>& sprite = location_frame->blocker().sprite();
        ASSERT_EQ(sprite != nullptr, c.shown);
        if (sprite) {
            EXPECT_NE(sprite.get(), book.get());
            EXPECT_EQ(sprite->name(), StrCache("book"));
            EXPECT_EQ(sprite->position(), c.at);
        }
        global_config().set("control", "mouse");
        leave();
    }
}

TEST_F(LocationFrameInputTest, TheHeldThingFollowsThePointerOnlyForItsOwnCursors)
{
    struct Case {
        const char* asked;
        bool drawn;
    } cases[] = {{"action", true}, {"default", true}, {"mission", true}, {"take", false}};
    enter();
    quest().select_thing(StrCache("lantern"));
    pump();
    Vector2<int> at(600, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        Sprite& held = *location_frame->held_sprite();
        held.set_position({-1, -1});
        at.x += 10;
        point(at);
        quest().m_cursor_changed.emit(StrCache(c.asked));
        walk(20);
        EXPECT_EQ(held.position() == Vector2<float>(float(at.x), float(at.y)), c.drawn);
    }
}

} // namespace
} // namespace testing
} // namespace vek
