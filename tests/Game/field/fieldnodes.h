// The field's nodes (tests/data/game/field.sdt, fielditems.sdt,
// fielddecor.sdt, fieldtrain.sdt, fieldpowerups.sdt,
// fieldpowerupeffects.sdt, fieldpowerlevels.sdt) over the game data fixture
// and the pieces' nodes: the missions 2 (the hall's) and 6 (the tower's, a
// fight's settings) take the field's settings as bases.
#pragma once

#include "skin/skin.h"

#include <fstream>
#include <sstream>
#include <string>

namespace vek {
namespace testing {

// `folder` ends with "/".
inline void add_field_nodes(Skin& skin, const std::string& folder)
{
    const auto text = [&folder](const char* name) {
        std::ifstream file(folder + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    };
    skin.add_text(SkinPath(), text("field.sdt"));
    skin.add_text(SkinPath("items"), text("fielditems.sdt"));
    skin.add_text(SkinPath("items"), text("fielddecor.sdt"));
    skin.add_text(SkinPath("items"), text("fieldtrain.sdt"));
    skin.add_text(SkinPath("items"), text("fieldpowerups.sdt"));
    skin.add_text(SkinPath("effects"), text("fieldpowerupeffects.sdt"));
    skin.add_text(SkinPath("powerups"), text("fieldpowerlevels.sdt"));
    skin.add_base(SkinPath("map.hall.mission"), SkinPath("field_hall"));
    for (const char* tower : {"map.tower.mission", "map.tower_again.mission"})
        skin.add_base(SkinPath(tower), SkinPath("field_fight"));
}

} // namespace testing
} // namespace vek
