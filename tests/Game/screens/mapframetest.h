// What the map screen's tests share: the location screen's fixture (the
// match-3 screen's nodes, the hall with its scene and zones, mission 2's
// map) with the map's own node over a map picture and a mark built here,
// more rooms and links, a player standing in room 8, the quest's events
// recorded, the completion set by the test, and the map pushed as the
// game's loop pushes it.
//
//   room  sprite        at          links         what
//   8     room8         (200, 300)  90 91 2       the start, visited
//   90    room90        (300, 300)  8 91          plain
//   91    91 (id alone) (400, 300)  8 90          plain
//   2     room2         (200, 450)  8 3 92        the hall: own mission 2, a scene, numbered missions
//   92    room92        (500, 450)  2             home: a scene
//   3     -             -           2 5           the yard
//   5     room5         (600, 600)  3             numbered missions only
#pragma once

#include "locationframetest.h"
#include "mapmark.h"

#include "../switchesscope.h"

#include "Game/screens/mapframe.h"

#include "sprite/spritelogic.h"

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vek {
namespace testing {

class MapFrameTest : public LocationFrameTest {
protected:
    static constexpr int k_start = 8;
    static constexpr int k_shaman = 90;
    static constexpr int k_store = 91;
    static constexpr int k_home = 92;
    static constexpr int k_garden = 5;

    MapFrameTest()
    {
        pop_cover();
        Skin& skin = *Skin::instance();
        for (const char* node : {"frames.map_frame", "effects.room_sprite_appear", "effects.room_mark_appear",
                                 "talks.srv_load"})
            if (skin_has_node(SkinPath(node), false))
                skin.remove_node(SkinPath(node));
        std::string cursors;
        for (const char* id : {"default", "move", "mission_move"})
            cursors += std::string(id) + " <cursor> { hardware \"\" software \"\" }\n";
        skin.add_text(SkinPath("frames"),
                      "map_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative " +
                          std::string(usual_limits()) +
                          "\n  blocker : dialog { sx 0 sy 0 sx_snap relative sy_snap relative exclusive true }\n"
                          "  map \"maptest/map.spr\" mark \"maptest/mark.spr\" sprite \"maptest/frame.spr\"\n" +
                          cursors + "}");
        // The appear effects leave a child named after them.
        skin.add_text(SkinPath("effects"),
                      "room_sprite_appear \"class vek::Sprite\" : screentest.node {\n"
                      "  sprite_appeared <child> \"class vek::Sprite\" : screentest.node { } }\n"
                      "room_mark_appear \"class vek::Sprite\" : screentest.node {\n"
                      "  mark_appeared <child> \"class vek::Sprite\" : screentest.node { } }");
        skin.add_text(SkinPath("talks"), "srv_load { once false sound \"\" complete false\n"
                                         "  p0 <phrase> : phrase_base { text \"srv_load\" } }");
        skin.add_text(SkinPath("map"), "home <room> : room_base { id 92 desc \"home\"\n"
                                       "  sprite \"locations/loc92/scene.spr\" }\n"
                                       "shaman_named <room> : room_base { id 90 desc \"the shaman\" }\n"
                                       "store_named <room> : room_base { id 91 desc \"the store\" }\n"
                                       "m1 <link> \"(8, 2)\"\nm2 <link> \"(2, 92)\"\n");
        insert_sprite("maptest/map.spr", map_picture());
        insert_sprite("maptest/mark.spr", map_mark_prototype());
        insert_sprite("maptest/frame.spr", own_sprite());
        SharedPtr<Sprite> home(new Sprite);
        home->add_child(scene_sprite("door", 100, 300, 50, 50));
        insert_sprite("locations/loc92/scene.spr", home);
        GameData::create();
        prepare_quest();
        install(0, block);
        quest().scripts()[1] = [this](Quest& q, const std::string&, int, int, QuestContext& c, int event,
                                      QuestData* record) { on_event(q, c, event, record); };
        m_profile.m_visited.clear();
        m_profile.m_visited[k_start] = 1;
        // The store's way is gated by the engine; open here.
        m_profile.m_tags["quest.way8to_store"] = 1;
        m_profile.m_room = k_start;
        m_profile.m_in_location = false;
    }
    ~MapFrameTest() override
    {
        if (map_frame && game->frame_manager().contains(map_frame.get()))
            game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
        pump();
        map_frame = nullptr;
    }

    static void insert_sprite(const char* name, const SharedPtr<Sprite>& sprite)
    {
        Res::instance()->insert(ResDesc(type_of<Sprite>(), ResID(name, 0)), ResRecord::from_resource(sprite));
    }
    static SharedPtr<Sprite> room(const char* name, float x, float y)
    {
        SharedPtr<Sprite> sprite(new Sprite);
        sprite->set_name(StrCache(name));
        sprite->set_position({x, y});
        sprite->add_inherit(IF_TRANSFORMATION);
        sprite->set_hidden(true);
        return sprite;
    }
    // The rooms lie on a layer moved by (50, 0), so that world positions
    // are not the local ones.
    static SharedPtr<Sprite> map_picture()
    {
        SharedPtr<Sprite> map(new Sprite);
        SharedPtr<Sprite> layer(new Sprite);
        layer->set_position({50, 0});
        layer->add_inherit(IF_TRANSFORMATION);
        map->add_child(layer);
        for (const auto& [name, x, y] : std::vector<std::tuple<const char*, float, float>>{
                 {"room8", 150, 300}, {"room90", 250, 300}, {"91", 350, 300}, {"room2", 150, 450},
                 {"room92", 450, 450}, {"room5", 550, 600}})
            layer->add_child(room(name, x, y));
        return map;
    }
    // "progress" and "stage", and the badge "progress" at (900, 200).
    static SharedPtr<Sprite> own_sprite()
    {
        SharedPtr<Sprite> own(new Sprite);
        auto* logic = new SpriteLogic;
        logic->add_variable({StrCache("progress"), 1, {}, 0});
        logic->add_variable({StrCache("stage"), 4, {}, 1});
        own->set_logic(logic);
        SharedPtr<Sprite> badge = scene_sprite("progress", 900, 200, 100, 40);
        own->add_child(badge);
        return own;
    }

    // Records "event" or "event@location", and "11:mission:result"; sets
    // the completion and the usable locations; runs the test's hook for
    // each event.
    void on_event(Quest& q, QuestContext& c, int event, QuestData* record)
    {
        if (event == 15) {
            auto* query = static_cast<QDLocationUsable*>(record);
            if (usable.count(query->location))
                query->usable = true;
            return;
        }
        if (event == 17) {
            auto* query = static_cast<QDGetCompletion*>(record);
            query->done = completion;
            query->total = 101;
            return;
        }
        if (event == 11) {
            auto* done = static_cast<QDCompleteMission*>(record);
            events.push_back("11:" + std::to_string(done->mission) + ":" + std::to_string(done->result));
        } else if (event >= 1 && event <= 6) {
            events.push_back(std::to_string(event) + (c.location ? "@" + std::to_string(c.location->id) : ""));
        }
        if (on_quest_event)
            on_quest_event(q, c, event, record);
    }

    // Built and pushed as the game's loop does, without the fade; its start
    // step run, and a fade still running waited out (the frames take no
    // input meanwhile).
    void show()
    {
        map_frame = SharedPtr<MapFrame>(new MapFrame(Control::independent_initer(SkinPath("frames.map_frame")).self()));
        game->frame_manager().push(map_frame, LinearSpline<float, Color>());
        pump();
        for (int i = 0; i < 300 && game->frame_manager().is_fading(); ++i)
            walk(10);
    }
    bool map_on_stack() const { return game->frame_manager().contains(map_frame.get()); }
    LocationFrame* top_location() const { return dynamic_cast<LocationFrame*>(game->frame_manager().top()); }
    GameFrame* top_mission() const { return dynamic_cast<GameFrame*>(game->frame_manager().top()); }

    // Each time a location screen is on top and started, it is left
    // towards the target (a second request of a visit changes nothing).
    void leave_locations(int target = -1)
    {
        Mainframe::instance()->add_task(
            [this, target] {
                LocationFrame* frame = top_location();
                if (frame && !game->frame_manager().is_fading() && frame->location().scene())
                    frame->leave(target);
            },
            10, TASK_PERIODIC, &m_script);
    }
    // Once a mission is in play on top: won, or left unfinished.
    void end_missions(bool win)
    {
        Mainframe::instance()->add_task(
            [this, win] {
                GameFrame* frame = top_mission();
                if (!frame || !frame->field || static_cast<int>(frame->field->state()) != Field::k_state_playing)
                    return;
                missions.push_back(frame->mission);
                if (win)
                    frame->complete();
                else
                    game->frame_manager().pop(frame, LinearSpline<float, Color>());
            },
            10, TASK_PERIODIC, &m_script);
    }

    // The pointer at a point of the scene (the view is at rest).
    void point_at(float x, float y) { point(Vector2<int>(int(x), int(y))); }
    // From elsewhere first: a new map is pointed only by a move.
    void click_at(float x, float y)
    {
        point_at(0, 0);
        point_at(x, y);
        key(key_mouse_left, state_down);
        key(key_mouse_left, state_up);
    }
    std::string map_tooltip() const
    {
        if (game->m_tooltip.target() != map_frame.get() || !game->m_tooltip.is_shown())
            return "";
        Sprite* caption = game->m_tooltip.sprite()->find(StrCache("caption"), false);
        return static_cast<TextSprite*>(caption)->text();
    }
    Sprite& mark_of(int room) { return *map_frame->room_mark(room); }
    // "center circle fish fish_count intrest", or "hidden".
    std::string mark_vars(int room)
    {
        Sprite& mark = mark_of(room);
        if (mark.hidden() != 0)
            return "hidden";
        std::string out;
        for (const char* var : {"center", "circle", "fish", "fish_count", "intrest"})
            out += (out.empty() ? "" : " ") + std::to_string(mark.get_var(StrCache(var)));
        return out;
    }
    std::string cursor() const { return map_frame->cursors().current_id().c_str(); }
    // Back as they were after the test.
    void switch_to(bool Switches::*which, bool on)
    {
        Switches values = switches();
        values.*which = on;
        m_switches.set(values);
    }

    SwitchesScope m_switches;
    SharedPtr<MapFrame> map_frame;
    int completion = 0;
    std::function<void(Quest&, QuestContext&, int, QuestData*)> on_quest_event;
    // Locations with something left to do.
    std::set<int> usable{k_hall, k_home};
    std::vector<int> missions;
};

} // namespace testing
} // namespace vek
