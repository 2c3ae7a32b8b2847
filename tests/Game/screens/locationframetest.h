// What the location screen's tests share: the match-3 screen's fixture
// (its frame node, the field and a fixture map for mission 2) with the
// quest panel's and the location screen's nodes, the hall (room 2, whose
// ambient falls silent during missions) over a scene built here with a
// lamp and a box, a fixture block for the hall's zones, every quest event
// recorded, and a map frame under the location screen. The scene's zones
// lie below the main panel and above the quest panel.
#pragma once

#include "gameframetest.h"
#include "zoomframetest.h"

#include "Game/screens/locationframe.h"

#include "sprite/canvassprite.h"
#include "sprite/textsprite.h"

#include "res/res.h"
#include "res/resrecord.h"

#include "mainframe/config.h"

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace testing {

constexpr const char* k_hall_scene = "locations/loc2/scene.spr";

// The hall's scene: the lamp and the box.
inline SharedPtr<Sprite> hall_scene()
{
    SharedPtr<Sprite> scene(new Sprite);
    scene->add_child(scene_sprite("lamp", 100, 300, 50, 50));
    scene->add_child(scene_sprite("box", 300, 400, 40, 40));
    return scene;
}

class LocationFrameTest : public GameFrameTest {
protected:
    static constexpr int k_hall = 2;
    static constexpr int k_yard = 3;

    LocationFrameTest()
    {
        global_config().set("device", "desktop");
        global_config().set("control", "mouse");
        Skin& skin = *Skin::instance();
        for (const char* node :
             {"frames.location_frame", "panels.quest", "talks.common_location_unusable", "effects.hint_ready"})
            if (skin_has_node(SkinPath(node), false))
                skin.remove_node(SkinPath(node));
        skin.add_text(SkinPath("panels"), quest_panel_node());
        // Every cursor the screen selects, a badge of 20 x 10 for the two
        // that badge a held thing.
        std::string cursors;
        for (const char* id : {"default", "empty", "action", "mission", "take", "wait"})
            cursors += std::string(id) + " <cursor> { hardware \"\" software \"\" }\n";
        for (const char* id : {"gears", "match3"})
            cursors += std::string(id) +
                       " <cursor> { hardware \"\" software \"class vek::Sprite\" : screentest.node { size \"(20, 10)\" } }\n";
        skin.add_text(SkinPath("frames"),
                      "location_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative " +
                          std::string(usual_limits()) +
                          "\n  close : button { x 12 y 12 sx 144 sy 56\n"
                          "    sprite \"class vek::Sprite\" : screentest.node { size \"(144, 56)\" } }\n"
                          "  blocker : dialog { sx 0 sy 0 sx_snap relative sy_snap relative exclusive true }\n" +
                          cursors + "}");
        // The hint button's effect when the charge is full.
        skin.add_text(SkinPath("effects"), "hint_ready \"class vek::Sprite\" : screentest.node { timer : screentest.timer { } }");
        skin.add_text(SkinPath("talks"), "common_location_unusable { once false sound \"\" complete false\n"
                                         "  p0 <phrase> : phrase_base { text \"common_location_unusable\" } }");
        // A thing of a known size and pivot to hold on the cursor.
        if (skin_has_node(SkinPath("things.lantern"), false))
            skin.remove_node(SkinPath("things.lantern"));
        skin.add_text(SkinPath("things"), "lantern { sprite \"class vek::Sprite\" : screentest.node { size \"(40, 20)\"\n"
                                          "  pivot \"(4, 2)\" } desc \"\" components 0 selectable true }");
        // The game data read again, with the nodes above.
        GameData::create();
        prepare_quest();
        // The game's tooltip with the parts it fills in.
        SharedPtr<Sprite> tip(new Sprite);
        SharedPtr<CanvasSprite> canvas(new CanvasSprite);
        canvas->set_name(StrCache("canvas"));
        tip->add_child(canvas);
        SharedPtr<TextSprite> caption(new TextSprite);
        caption->set_name(StrCache("caption"));
        tip->add_child(caption);
        game->m_tooltip.set_sprite(tip);
        m_folder.put("music/hall.ogg", tone_ogg(200.0f));
        m_folder.put("music/hall_music.ogg", tone_ogg(250.0f));
        Res::instance()->insert(ResDesc(type_of<Sprite>(), ResID(k_hall_scene, 0)),
                                ResRecord::from_resource(hall_scene()));
        block.zone("lamp", QuestZone::active, "a lamp");
        block.zone("box", QuestZone::active, "a box");
        install(0, block);
        quest().scripts()[1] = [this](Quest&, const std::string&, int, int, QuestContext&, int event,
                                      QuestData* record) {
            if (event == 11) {
                auto* done = static_cast<QDCompleteMission*>(record);
                events.push_back("11:" + std::to_string(done->mission) + ":" + std::to_string(done->result));
            } else if (event >= 3 && event <= 6) {
                events.push_back(std::to_string(event));
            }
        };
        push_cover();
    }
    ~LocationFrameTest() override
    {
        if (location_frame && game->frame_manager().contains(location_frame.get()))
            game->frame_manager().pop(location_frame.get(), LinearSpline<float, Color>());
        pump();
        location_frame = nullptr;
        if (cover && game->frame_manager().contains(cover.get()))
            pop_cover();
        for (AreaScript& script : quest().scripts())
            script = nullptr;
    }

    void make(int room)
    {
        location_frame = SharedPtr<LocationFrame>(
            new LocationFrame(room, Control::independent_initer(SkinPath("frames.location_frame")).self()));
    }
    // Pushed over the map and started.
    void enter(int room = k_hall)
    {
        make(room);
        game->frame_manager().push(location_frame, LinearSpline<float, Color>());
        pump();
    }
    // The tooltip's text while it is shown for the frame, else "".
    std::string tooltip() const
    {
        if (game->m_tooltip.target() != location_frame.get() || !game->m_tooltip.is_shown())
            return "";
        Sprite* caption = game->m_tooltip.sprite()->find(StrCache("caption"), false);
        return static_cast<TextSprite*>(caption)->text();
    }
    // Escape, and the crossfade of the leave waited out. A talk still
    // open would take the key, and so would a fade still running (the
    // manager takes no input meanwhile).
    void leave()
    {
        game->close_talk();
        for (int i = 0; i < 300 && game->frame_manager().is_fading(); ++i)
            walk(10);
        key(key_escape);
        walk(LocationFrame::k_leave_fade_ms + 100);
    }
    bool on_stack() const { return game->frame_manager().contains(location_frame.get()); }

    // The pointer moved to a screen point, as the window reports it.
    void point(const Vector2<int>& at)
    {
        window->m_on_pointer_move.emit(Vector2<float>(static_cast<float>(at.x), static_cast<float>(at.y)));
        pump();
    }
    void key(Key key, KeyState state = state_down)
    {
        window->m_on_key.emit(key, state);
        pump();
    }

    FixtureBlock block{k_hall};
    SharedPtr<LocationFrame> location_frame;
    // The quest's location events 3 to 6 and each mission's end,
    // "11:mission:result", in order.
    std::vector<std::string> events;
};

} // namespace testing
} // namespace vek
