// The store over the quest fixture: the things the goods give, the sound
// "buy" and power-up tables of four levels (level n needs 10 * (n + 1)),
// and the store's zone of line 1 on a scene with the lines' level
// variables.
#pragma once

#include "questfixture.h"

#include "sprite/spritelogic.h"

#include <string>

namespace vek {
namespace testing {

class StoreFixture : public QuestFixture {
protected:
    StoreFixture()
    {
        Skin& skin = *Skin::instance();
        std::string things;
        for (const char* id : {"pick", "pick2", "pick3", "dynamite", "dynamite2", "dynamite3", "scissors", "nippers",
                               "metalscissors", "battery3", "frog", "frog2", "frog3"})
            things += std::string(id) + " { sprite " + plain_sprite() + " desc \"\" components 0 selectable true }\n";
        skin.add_text(SkinPath("things"), things);
        skin.add_text(SkinPath("sounds"), "buy { sample \"sound/greet.ogg\" volume 1 }");
        std::string powerups = "powerups {\n";
        for (const char* id : {"hammer", "clock", "bomb", "nippers", "shocker", "frog", "relax_clock"}) {
            powerups += std::string(id) + " { hint \"\"\n";
            for (int level = 0; level < 4; ++level)
                powerups += "  level" + std::to_string(level) + " <level> { param1 " + std::to_string(10 * (level + 1)) +
                            " param2 0 param3 0 sprite \"\" effect \"\" back \"\" }\n";
            powerups += "}\n";
        }
        skin.remove_node(SkinPath("powerups"));
        skin.add_text(SkinPath(), powerups + "}");
        GameData::create();
        prepare_quest();
    }

    // The store with the zone of line 1 on its scene, and the lines' level
    // variables.
    void build_store()
    {
        counter = scene_sprite("powerup1", 100.0f, 40.0f, 60.0f, 30.0f);
        build(Quest::store_location_id, {counter});
        for (int line = 1; line <= 6; ++line) {
            SpriteLogic::Variable variable;
            variable.name = StrCache("p" + std::to_string(line) + "_level");
            variable.width = 4;
            location.scene->get_logic().add_variable(variable);
        }
        zone.process(3, nullptr, quest().context());
    }

    void open_store(bool open) { m_profile.set_tag("quest.store_task1_t", open ? 1 : 0); }
    void buy(int line, int level) { m_profile.set_tag(Quest::goods_tag(line, level), 1); }

    QuestZone zone{"quest.91", "powerup1", QuestZone::active, ""};
    SharedPtr<Sprite> counter;
};

} // namespace testing
} // namespace vek
