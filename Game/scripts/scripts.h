// The seven area scripts, each in its area's folder. The quest calls them on
// every event in this order: outside, caves, castle, secret rooms, shaman,
// store, home; the game hands them to the quest (`area_scripts`).
#pragma once

#include "Game/quest/quest.h"

#include <array>
#include <string>

namespace vek {

// Locations 1, 2, 3, 4, 5 and 7; global block "outside_global".
void outside_script(Quest& quest, const std::string& prefix, int global_location, int reserved,
                    QuestContext& context, int event, QuestData* record);
// Locations 10, 11, 12, 13, 16 and 27; global block "caves_global".
void caves_script(Quest& quest, const std::string& prefix, int global_location, int reserved,
                  QuestContext& context, int event, QuestData* record);
// Locations 19, 20, 21 and 24; global block "lorn_castle_global".
void castle_script(Quest& quest, const std::string& prefix, int global_location, int reserved,
                   QuestContext& context, int event, QuestData* record);
// Locations 14, 22, 23 and 26; global block "secret_rooms_global".
void secret_rooms_script(Quest& quest, const std::string& prefix, int global_location, int reserved,
                         QuestContext& context, int event, QuestData* record);
// Location 90; no global block.
void shaman_script(Quest& quest, const std::string& prefix, int global_location, int reserved,
                   QuestContext& context, int event, QuestData* record);
// Location 91; global block "store_global".
void store_script(Quest& quest, const std::string& prefix, int global_location, int reserved,
                  QuestContext& context, int event, QuestData* record);
// Location 92; global block "home_global".
void home_script(Quest& quest, const std::string& prefix, int global_location, int reserved,
                 QuestContext& context, int event, QuestData* record);

// The seven in the order the quest runs them.
const std::array<AreaScript, Quest::k_scripts>& area_scripts();

} // namespace vek
