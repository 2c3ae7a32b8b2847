// The pieces' and the field's nodes from the field's own test data, laid
// over the screens' skin, for the tests that run a real field on a frame.
#pragma once

#include "../gamedatafixture.h"

#include "skin/skin.h"

#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

// The nodes of the text under the parent, replacing those of the same
// names there; a node's name opens its line after `indent` spaces.
inline void add_replacing(Skin& skin, const std::string& parent, const std::string& text, std::size_t indent)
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
inline void add_field_nodes(Skin& skin)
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

// The sounds those nodes name, with the missions' music.
inline const std::vector<const char*>& field_sound_files()
{
    static const std::vector<const char*> files = {
        "music/match.ogg", "sound/a.ogg",  "sound/b.ogg",  "sound/c.ogg",     "sound/d.ogg",   "sound/boom.ogg",
        "sound/t1.ogg",    "sound/t2.ogg", "sound/t3.ogg", "sound/plate.ogg", "sound/win.ogg", "sound/fail.ogg"};
    return files;
}

} // namespace testing
} // namespace vek
