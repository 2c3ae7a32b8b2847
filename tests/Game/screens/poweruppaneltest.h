// What the power-up panel's tests share: a panel node whose indicators hold
// the charge bar in a gauge, as the game's skin does, a fill effect that
// fires "filled" near the end of its 200 ms, and level tables in which
// level n needs 10 (n + 1), but for level 1 of the nippers (nothing) and of
// the shocker (-4); only the hammer has a hint talk.
#pragma once

#include "screenfixture.h"

#include "Game/screens/poweruppanel.h"

#include "sprite/imagesprite.h"

#include <string>

namespace vek {
namespace testing {

// The bar's bottom in the indicator's sprite.
constexpr int k_gauge_x = 20;
constexpr int k_gauge_y = 76;

inline int needed_charge(const std::string& powerup, int level)
{
    if (level == 1 && powerup == "nippers")
        return 0;
    if (level == 1 && powerup == "shocker")
        return -4;
    return 10 * (level + 1);
}

// The panel's indicators 60 apart in a row, each 50 by 80; the filler
// draws rows of the texture from its texel begin on.
inline void add_powerup_skin(const std::string& filler_texture)
{
    Skin& skin = *Skin::instance();
    for (const char* node : {"panels.powerup", "effects.powerup_fill", "powerups", "sounds.bonus_ready", "talks.pu_hint"})
        if (skin_has_node(SkinPath(node), false))
            skin.remove_node(SkinPath(node));
    std::string indicators;
    int x = 0;
    for (const char* id : {"hammer", "bomb", "nippers", "shocker", "relax_clock"}) {
        indicators += std::string(id) + " <indicator> : control { x " + std::to_string(x) +
                      " y 10 sx 50 sy 80\n"
                      "  sprite \"class vek::Sprite\" : screentest.node { size \"(50, 80)\"\n"
                      "    gauge <child> \"class vek::Sprite\" : screentest.node { position \"(" +
                      std::to_string(k_gauge_x) + ", " + std::to_string(k_gauge_y) +
                      ")\"\n"
                      "      filler <child> \"class vek::ImageSprite\" { state_mask 0 state_value 0 position \"(0, 0)\"\n"
                      "        pivot \"(0, 0)\" size \"(10, 72)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
                      "        shape rectangle clickability none blend_type 0 tex_adress 0 inherit 33\n"
                      "        texture \"" +
                      filler_texture +
                      "\" placement texel tbegin \"(0, 72)\" tsize \"(10, 72)\"\n"
                      "        secondary_texture \"\" secondary_placement full secondary_tbegin \"(0, 0)\"\n"
                      "        secondary_tsize \"(1, 1)\" } } } }\n";
        x += 60;
    }
    skin.add_text(SkinPath("panels"), "powerup : control { sx 300 sy 100\n" + indicators + "}");
    skin.add_text(SkinPath("effects"),
                  "powerup_fill \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 200 }\n"
                  "  filled <controller> \"class vek::EventController\" : screentest.ctl { event_name filled\n"
                  "    events \"{ 0.98, 0 }\" } }");
    skin.add_text(SkinPath("sounds"), "bonus_ready { sample \"sound/greet.ogg\" volume 1 }");
    skin.add_text(SkinPath("talks"), "pu_hint { once false sound \"\" complete false\n"
                                     "  p0 <phrase> : phrase_base { text \"pu_hint\" } }");
    std::string powerups = "powerups {\n";
    for (const char* id : {"hammer", "clock", "bomb", "nippers", "shocker", "frog", "relax_clock"}) {
        powerups += std::string(id) + " { hint \"" + (std::string(id) == "hammer" ? "pu_hint" : "") + "\"\n";
        for (int level = 0; level < 4; ++level)
            powerups += "  level" + std::to_string(level) + " <level> { param1 " +
                        std::to_string(needed_charge(id, level)) + " param2 0 param3 0 sprite " + plain_sprite() +
                        " effect \"\" back " + plain_sprite() + " }\n";
        powerups += "}\n";
    }
    skin.add_text(SkinPath(), powerups + "}");
}

inline ImageSprite& filler_of(Indicator& indicator)
{
    return *dynamic_cast<ImageSprite*>(indicator.sprite()->find(StrCache("filler"), false));
}

} // namespace testing
} // namespace vek
