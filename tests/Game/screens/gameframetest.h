// What the match-3 screen's tests share: the play screens' fixture with
// the pieces' and the field's nodes, the power-up panel, a frame node with
// its lock and cursors, its menu and its greeting effect, the sounds the
// field plays, and the game's flow over, so that stepping the loop runs
// only what is due.
#pragma once

#include "poweruppaneltest.h"
#include "screenfixture.h"

#include "../pieces/records.h"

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
        for (const char* node : {"frames.game_frame", "dialogs.game_frame_menu", "effects.getready"})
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
        skin.add_text(SkinPath("effects"), "getready \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }");
        // The missions' music and the field's sounds.
        for (const char* name : {"music/match.ogg", "sound/a.ogg", "sound/b.ogg", "sound/c.ogg", "sound/d.ogg",
                                 "sound/boom.ogg", "sound/t1.ogg", "sound/t2.ogg", "sound/t3.ogg", "sound/plate.ogg",
                                 "sound/win.ogg", "sound/fail.ogg"})
            m_folder.put(name, tone_ogg(220.0f));
        run_flow_with(nullptr);
        pass(2000);
        prepare_quest();
    }
    ~GameFrameTest() override
    {
        if (game_frame && game_frame->is_attached())
            game->frame_manager().pop(game_frame.get(), LinearSpline<float, Color>());
        pump();
        game_frame = nullptr;
        global_config().assign(m_config);
    }

    // The nodes of the text under the parent, replacing those of the same
    // names there; a node's name opens its line after `indent` spaces.
    static void add_replacing(Skin& skin, const std::string& parent, const std::string& text, std::size_t indent)
    {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.size() <= indent || line.find_first_not_of(' ') != indent ||
                !(std::isalpha(static_cast<unsigned char>(line[indent])) || line[indent] == '_'))
                continue;
            const std::string name = line.substr(indent, line.find(' ', indent) - indent);
            const SkinPath path((parent.empty() ? name : parent + "." + name).c_str());
            if (skin_has_node(path, false))
                skin.remove_node(path);
        }
        skin.add_text(SkinPath(parent.c_str()), text);
    }
    // The pieces' and the field's nodes over the screens' own, as the
    // field's tests have them.
    static void add_field_nodes(Skin& skin)
    {
        const std::string pieces = game_data_file("pieces.sdt");
        const std::size_t effects = pieces.find("\neffects\n");
        add_replacing(skin, "", pieces.substr(0, effects), 0);
        const std::size_t open = pieces.find('{', effects);
        add_replacing(skin, "effects", pieces.substr(open + 1, pieces.rfind('}') - open - 1), 2);
        add_replacing(skin, "", game_data_file("field.sdt"), 0);
        for (const auto& [parent, file] : std::vector<std::pair<std::string, std::string>>{
                 {"items", "fielditems.sdt"},
                 {"items", "fielddecor.sdt"},
                 {"items", "fieldtrain.sdt"},
                 {"items", "fieldpowerups.sdt"},
                 {"effects", "fieldpowerupeffects.sdt"},
                 {"powerups", "fieldpowerlevels.sdt"}})
            add_replacing(skin, parent, game_data_file(file), 0);
        skin.add_base(SkinPath("map.hall.mission"), SkinPath("field_hall"));
        for (const char* tower : {"map.tower.mission", "map.tower_again.mission"})
            skin.add_base(SkinPath(tower), SkinPath("field_fight"));
    }

    void open(int mission)
    {
        game_frame = SharedPtr<GameFrame>(new GameFrame(
            mission, nullptr, true, Control::independent_initer(SkinPath("frames.game_frame")).self()));
        game->frame_manager().push(game_frame, LinearSpline<float, Color>());
        pump();
    }
    void close()
    {
        game->frame_manager().pop(game_frame.get(), LinearSpline<float, Color>());
        pump();
    }
    bool on_stack() const { return game->frame_manager().contains(game_frame.get()); }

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
