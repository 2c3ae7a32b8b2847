// What the match-3 screen's tests share: the play screens' fixture with
// the pieces' and the field's nodes, the power-up panel, a frame node with
// its lock and cursors, its menu and its greeting effect, the sounds the
// field plays, and the game's flow over, so that stepping the loop runs
// only what is due.
#pragma once

#include "fieldskin.h"
#include "poweruppaneltest.h"
#include "screenfixture.h"

#include "../pieces/records.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "Game/screens/gameframe.h"

#include "base/bstream.h"

#include "mainframe/config.h"

#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

class GameFrameTest : public ScreenFixture {
protected:
    GameFrameTest()
    {
        m_config.assign(global_config());
        Skin& skin = *Skin::instance();
        for (const char* node : {"frames.game_frame", "dialogs.game_frame_menu", "effects.getready", "effects.victory",
                                 "effects.fail", "effects.go"})
            if (skin_has_node(SkinPath(node), false))
                skin.remove_node(SkinPath(node));
        add_powerup_skin("");
        add_field_nodes(skin);
        skin.add_text(SkinPath("frames"),
                      "game_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative\n"
                      "  lock : control { x 300 y 0 sx 40 sy 40 }\n"
                      "  stick <cursor> { hardware \"\" software \"\" } wait <cursor> { hardware \"\" software \"\" }\n"
                      "  default <cursor> { hardware \"\" software \"\" } }");
        skin.add_text(SkinPath("dialogs"),
                      "game_frame_menu : message_dialog { sx 400 sy 400 exclusive true\n"
                      "  menu <button> : button { } options <button> : button { } abort <button> : button { }\n"
                      "  complete <button> : button { hidden true } }");
        // The retry offered after a fail.
        if (skin_has_node(SkinPath("talks.m3_fail_restart"), false))
            skin.remove_node(SkinPath("talks.m3_fail_restart"));
        skin.add_text(SkinPath("talks"),
                      "m3_fail_restart { once false sound \"\" complete false\n"
                      "  p0 <phrase> : phrase_base { text \"m3_fail_restart\" }\n"
                      "  yes <reply> { id restart text \"Yes\" } no <reply> { id leave text \"No\" } }");
        // The ending's effects send their end as the shipped ones do.
        skin.add_text(SkinPath("effects"),
                      "getready \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }\n"
                      "go \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }\n"
                      "victory \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 }\n"
                      "  done <controller> \"class vek::EventController\" : screentest.ctl { event_name effect_end\n"
                      "    events \"{ 0.9, 0 }\" } }\n"
                      "fail \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 }\n"
                      "  done <controller> \"class vek::EventController\" : screentest.ctl { event_name effect_end\n"
                      "    events \"{ 0.9, 0 }\" } }");
        // The missions' music and the field's sounds.
        for (const char* name : field_sound_files())
            m_folder.put(name, tone_ogg(220.0f));
        run_flow_with(nullptr);
        pass(2000);
        prepare_quest();
        put_settings_map(2);
    }
    ~GameFrameTest() override
    {
        if (game_frame && game_frame->is_attached())
            game->frame_manager().pop(game_frame.get(), LinearSpline<float, Color>());
        pump();
        game_frame = nullptr;
        global_config().assign(m_config);
    }

    void open(int mission, LocationScene* location = nullptr)
    {
        game_frame = SharedPtr<GameFrame>(new GameFrame(
            mission, location, true, Control::independent_initer(SkinPath("frames.game_frame")).self()));
        game->frame_manager().push(game_frame, LinearSpline<float, Color>());
        pump();
    }
    // A frame that its ending has already taken off is left as it is.
    void close()
    {
        if (on_stack())
            game->frame_manager().pop(game_frame.get(), LinearSpline<float, Color>());
        pump();
    }
    bool on_stack() const { return game->frame_manager().contains(game_frame.get()); }

    // Mission 2's map (with the room's "demons_limit" at 0, the plates are
    // its only goal), 3 x 3 with a plate at the top middle: one swap of
    // the middle column's top two makes two rows and wins.
    //   r g r        r r r
    //   g r g   ->   g g g
    //   b g b        b g b
    void put_plate_map(int mission_time)
    {
        Field field;
        field.set_map_id(2);
        field.make_board(Vector2<int>(3, 3));
        const char* rows[] = {"rgr", "grg", "bgb"};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const Vector2<int> cell(x, y);
                field.create_cell(cell);
                const char letter = rows[y][x];
                SharedPtr<Token> token =
                    field.make_token(StrCache(letter == 'r' ? "red" : letter == 'g' ? "green" : "blue"));
                token->set_cell(cell);
                field.add_object(token.get());
            }
        field.cell_at(Vector2<int>(1, 0))->set_plate(1);
        field.refile_objects();
        field.kinds() = {{StrCache("red"), 100}, {StrCache("green"), 100}, {StrCache("blue"), 100}};
        field.set_kind_count(3);
        field.set_mission_time(mission_time);
        m_folder.put("maps/m2.map");
        ASSERT_TRUE(write_map_file(field, m_folder / "maps/m2.map"));
    }

    // The bytes a field of the map writes into the profile's block; a map
    // without a mission is only numbered.
    static std::vector<std::uint8_t> saved_field(int map, bool with_mission = true)
    {
        SharedPtr<Field> field(new Field);
        if (with_mission) {
            field->load_map(map);
            field->start();
        } else {
            field->set_map_id(map);
        }
        const Bytes bytes = write_record(nullptr, [&](BStream& out) { out.write_shared(field); });
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    static SharedPtr<Field> read_field(const std::vector<std::uint8_t>& bytes)
    {
        SharedPtr<Field> field;
        read_record(Bytes(bytes.begin(), bytes.end()), nullptr,
                             [&](BStream& in) { in.read_shared(field); });
        return field;
    }
    // The names of the effect layer's sprites.
    std::vector<std::string> effect_names() const
    {
        std::vector<std::string> out;
        for (Sprite* child = game_frame->effects().first_child(); child;
             child = game_frame->effects().next_child(child))
            out.push_back(child->name().c_str());
        return out;
    }

    Config m_config;
    SharedPtr<GameFrame> game_frame;
};

} // namespace testing
} // namespace vek
