// The location screen as the map opens it: a stand-in map frame runs the
// hall modally, the player explores it with the pointer and the buttons, a
// click starts a mission that runs on the fixture map and is won, and the
// player leaves by Escape, by the close button or by a script's way to the
// yard, which the map opens next; then the map is on top again. All on the
// scheduler's clock, with the input given as the window reports it.
#include "locationframetest.h"

#include "UI/framemanager.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Opens rooms as the map screen does: the location screen run modally with
// a crossfade of its own fade time, then the room it sent the player to,
// until the player is back on the map.
class MapStandIn : public Frame {
public:
    using Frame::Frame;

    // From the main loop, as the map's own steps run.
    void open(int room)
    {
        Mainframe::instance()->add_task([this, room] { visit(room); }, 0, TASK_ONCE, this);
    }
    ~MapStandIn() override { Mainframe::instance()->remove_tasks(this); }

    // Each visit's target, in order.
    std::vector<int> targets;
    // The rooms opened, in order.
    std::vector<int> rooms;

private:
    void visit(int room)
    {
        while (room >= 0) {
            rooms.push_back(room);
            SharedPtr<LocationFrame> location(
                new LocationFrame(room, independent_initer(SkinPath("frames.location_frame")).self()));
            manager()->run_modal(location, fade_spline_cross(location->fade_time()));
            room = location->target();
            targets.push_back(room);
        }
    }
};

class LocationFrameMapTest : public LocationFrameTest {
protected:
    LocationFrameMapTest()
    {
        put_plate_map(600000);
        // A click on the box starts mission 2; on the lamp, while the lamp
        // leads out, it sends the player to the yard.
        block.hook = [this](Quest& q, QuestContext& c, int event, QuestData*) {
            if (event != 6)
                return;
            const std::string caption = c.pointed_zone ? c.pointed_zone->caption() : "";
            clicks.push_back(caption);
            if (caption == "a box")
                q.start_mission(2);
            else if (caption == "a lamp" && lamp_leads_out)
                q.change_location(k_yard);
        };
        map = SharedPtr<MapStandIn>(new MapStandIn(Control::independent_initer(SkinPath("frames.map_frame")).self()));
        game->frame_manager().push(map, LinearSpline<float, Color>());
        pump();
    }
    ~LocationFrameMapTest() override
    {
        Mainframe::instance()->remove_tasks(&m_left);
        if (game->frame_manager().contains(map.get()))
            game->frame_manager().pop(map.get(), LinearSpline<float, Color>());
        pump();
        map = nullptr;
    }

    struct Step {
        const char* name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Each step acts once the one before has and its moment has come; a
    // run that gets stuck is ended after a minute of the clock, the
    // screens on top taken off so that the map's loop returns.
    void play(std::vector<Step> steps)
    {
        Mainframe::instance()->remove_tasks(&m_left);
        m_left.clear();
        for (Step& step : steps)
            m_left.push_back(std::move(step));
        const std::int64_t deadline = now() + 60000;
        Mainframe::instance()->add_task(
            [this, deadline] {
                if (m_left.empty())
                    return;
                if (now() > deadline) {
                    FrameManager& frames = game->frame_manager();
                    while (frames.top() && frames.top() != map.get())
                        frames.pop(frames.top(), LinearSpline<float, Color>());
                    return;
                }
                if (!m_left.front().ready())
                    return;
                const Step step = std::move(m_left.front());
                m_left.pop_front();
                step.act();
            },
            10, TASK_PERIODIC, &m_left);
    }
    // The first step not taken, or "".
    std::string stuck_at() const { return m_left.empty() ? "" : m_left.front().name; }

    // The location screen on top of a calm stack, of the room.
    std::function<bool()> in_room(int room)
    {
        return [this, room] {
            auto* top = dynamic_cast<LocationFrame*>(game->frame_manager().top());
            return top && top->location().index() == room && !game->frame_manager().is_fading();
        };
    }
    void point_at(const Vector2<int>& at)
    {
        window->m_on_pointer_move.emit(Vector2<float>(static_cast<float>(at.x), static_cast<float>(at.y)));
    }
    void press(Key key)
    {
        window->m_on_key.emit(key, state_down);
        window->m_on_key.emit(key, state_up);
    }
    void click_at(const Vector2<int>& at)
    {
        point_at(at);
        press(key_mouse_left);
    }
    GameFrame* mission() const { return dynamic_cast<GameFrame*>(game->frame_manager().top()); }

    SharedPtr<MapStandIn> map;
    std::vector<std::string> clicks;
    bool lamp_leads_out = false;
    // What the mission screen showed as it was won.
    std::vector<std::string> won;

private:
    std::deque<Step> m_left;
};

const Vector2<int> k_lamp(125, 325);
const Vector2<int> k_box(320, 420);

TEST_F(LocationFrameMapTest, AHallOpenedFromTheMapIsExploredRunsItsMissionAndIsLeft)
{
    // Touch control loads the blocker's book.
    Res::instance()->insert(ResDesc(type_of<Sprite>(), ResID("cursors/book.spr", 0)),
                            ResRecord::from_resource(SharedPtr<Sprite>(new Sprite)));
    // The close button lies at (12, 12), 144 x 56. Under touch the clicks
    // are taps.
    struct Case {
        const char* label;
        const char* control;
        std::function<void()> leave;
        bool lamp_leads_out;
        std::vector<int> rooms;
        std::vector<int> targets;
    } cases[] = {
        {"escape", "mouse", [this] { press(key_escape); }, false, {k_hall}, {-1}},
        {"the close button", "mouse", [this] { click_at({84, 40}); }, false, {k_hall}, {-1}},
        {"the close button tapped", "touch", [this] { click_at({84, 40}); }, false, {k_hall}, {-1}},
        {"a script's way to the yard", "mouse", [this] { click_at(k_lamp); }, true, {k_hall, k_yard}, {k_yard, -1}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        global_config().set("control", c.control);
        events.clear();
        clicks.clear();
        won.clear();
        map->rooms.clear();
        map->targets.clear();
        lamp_leads_out = false;
        m_profile.m_in_location = false;
        std::vector<Step> steps = {
            {"the lamp clicked", in_room(k_hall), [this] { click_at(k_lamp); }},
            {"the box clicked", in_room(k_hall), [this] { click_at(k_box); }},
            {"the mission won",
             [this] {
                 GameFrame* frame = mission();
                 return frame && frame->field &&
                        static_cast<int>(frame->field->state()) == Field::k_state_playing;
             },
             [this] {
                 GameFrame* frame = mission();
                 auto* under = dynamic_cast<LocationFrame*>(game->frame_manager().frames().at(
                     game->frame_manager().frames().size() - 2).get());
                 won.push_back("map " + std::to_string(frame->field->map_id()) + " over room " +
                               std::to_string(under ? under->location().index() : -1) + ", depth " +
                               std::to_string(under ? under->mission_depth() : -1));
                 frame->complete();
             }},
            {"left",
             [this] { return in_room(k_hall)() && events.size() >= 3 && events.back() == "11:2:5"; },
             [this, &c] {
                 lamp_leads_out = c.lamp_leads_out;
                 c.leave();
             }},
        };
        if (c.rooms.size() > 1)
            steps.push_back({"the yard left", in_room(k_yard), [this] { press(key_escape); }});
        play(steps);
        map->open(k_hall);
        pump();
        EXPECT_EQ(stuck_at(), "");
        EXPECT_EQ(map->rooms, c.rooms);
        EXPECT_EQ(map->targets, c.targets);
        EXPECT_EQ(game->frame_manager().top(), map.get());
        EXPECT_TRUE(game->frame_manager().contains(cover.get()));
        EXPECT_FALSE(m_profile.m_in_location);
        EXPECT_EQ(won, (std::vector<std::string>{"map 2 over room 2, depth 1"}));
        // Built and entered, the clicks, the mission's end, left; and the
        // yard built, entered and left after.
        std::vector<std::string> expected_clicks = {"a lamp", "a box"};
        std::vector<std::string> expected = {"3", "4", "6", "6", "11:2:5"};
        if (c.lamp_leads_out) {
            expected_clicks.push_back("a lamp");
            expected.push_back("6");
        }
        expected.push_back("5");
        if (c.lamp_leads_out)
            expected.insert(expected.end(), {"3", "4", "5"});
        EXPECT_EQ(clicks, expected_clicks);
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(m_profile.m_saved_game.empty());
    }
    global_config().set("control", "mouse");
}

} // namespace
} // namespace testing
} // namespace vek
