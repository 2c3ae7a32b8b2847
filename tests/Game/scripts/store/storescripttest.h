// The store's area script over the store fixture: the talks it says (the
// purchase question with its two replies), the things it gives and takes,
// and the store's scene built in code with a sprite for every zone, the
// bound variables and a sprite that counts the scene text refreshes.
#pragma once

#include "../../quest/storefixture.h"

#include "Game/scripts/scripts.h"

#include "sprite/spritelogic.h"
#include "sprite/spriterandom.h"

#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// Hears the scene text refreshes that reach it.
struct HeardSprite : Sprite {
    // Counts each call before handing it on to the base Sprite, so a test can compare heard before
    // and after an action to see how many scene text refreshes that action caused.
    void handler_changed() override
    {
        ++heard;
        Sprite::handler_changed();
    }
    int heard = 0;
};

// Registers the store's talks and things in the skin, then offers helpers that build the store's
// scene, drive the pointer and read tags, scene variables and said talks.
class StoreScriptTest : public StoreFixture {
protected:
    // Each talk is a single phrase whose text is its own id, with once false so it can be said
    // again on every click.
    StoreScriptTest()
    {
        Skin& skin = *Skin::instance();
        std::string talks;
        for (const char* id :
             {"store_enter", "store_enter_need_grapnel", "store_find_weapon", "store_enter_trap",
              "store_first_click_merchant", "store_click_merchant1", "store_click_merchant_r1",
              "store_click_merchant_r2", "store_click_merchant_r3", "store_click_merchant2",
              "store_click_weldingapparatus", "store_use_papers", "store_use_photo", "store_use_ironclaws",
              "store_use_radio", "store_use_breakfast", "store_no_task1", "store_no_money", "store_buy_clock1",
              "store_buy_clock2", "store_buy_clock3", "store_use_merchant_weapons", "map_store_goods_aviable",
              "common_batteryradio", "common_chainsnippers", "common_battery2pendulum",
              "common_weldingapparatus_battery3"})
            talks += std::string(id) + " { once false sound \"\" complete false p0 <phrase> : phrase_base { text \"" +
                     id + "\" } }\n";
        // store_buy is built on its own because it carries the two replies with ids yes and no; a
        // test picks one with script_talk_answer before clicking the goods.
        talks += "store_buy { once false sound \"\" complete false p0 <phrase> : phrase_base { text \"store_buy\" }\n"
                 "  yes <reply> { id yes text \"Yes\" } no <reply> { id no text \"No\" } }\n";
        skin.add_text(SkinPath("talks"), talks);
        // The dynamite's description is the caption of its line.
        skin.remove_node(SkinPath("things.dynamite"));
        std::string things = std::string("dynamite { sprite ") + plain_sprite() +
                             " desc \"Dynamite stick\" components 0 selectable true }\n"
                             "papers { sprite " +
                             plain_sprite() + " desc \"\" components 8 selectable true }\n";
        for (const char* id : {"weapons", "weldingapparatus", "photo", "ironclaws", "radio", "radiooff", "breakfast",
                               "chains", "pendulumoff", "pendulum"})
            things += std::string(id) + " { sprite " + plain_sprite() + " desc \"\" components 0 selectable true }\n";
        skin.add_text(SkinPath("things"), things);
        skin.add_text(SkinPath("sounds"), "take_thing { sample \"sound/greet.ogg\" volume 1 }\n"
                                          "radio_on { sample \"sound/greet.ogg\" volume 1 }");
        // The game data is created and the quest prepared before install_store, which reaches the
        // quest through quest().
        GameData::create();
        prepare_quest();
        install_store();
    }
    // Clears any rand() source set by script_draws, so scripted draws never outlive this test.
    ~StoreScriptTest() override { set_sprite_random_source(nullptr); }

    // The store's script in its slot, the only one; again inside the flow,
    // whose game data is new.
    void install_store()
    {
        // Resetting after the script is placed writes its default keys into the profile;
        // forget_talks then marks every talk said so far as seen, so said() reports only later
        // ones.
        quest().scripts()[5] = store_script;
        quest().reset();
        forget_talks();
    }

    // The store's scene, its zones in a row, and the store entered.
    void enter_store()
    {
        std::vector<SharedPtr<Sprite>> sprites;
        std::vector<std::string> names = {"merchant", "weldingapparatus"};
        for (int i = 1; i <= 6; ++i)
            names.push_back("powerup" + std::to_string(i));
        for (int i = 1; i <= 8; ++i)
            names.push_back("paper" + std::to_string(i));
        // Each zone sprite is 40 by 30 and they sit 50 apart at y 100, so no two overlap: merchant
        // at x 0, weldingapparatus at 50, powerup1 at 100, and so on.
        float x = 0.0f;
        for (const std::string& name : names) {
            sprites.push_back(scene_sprite(name.c_str(), x, 100.0f, 40.0f, 30.0f));
            x += 50.0f;
        }
        // A new HeardSprite on each entry starts the refresh count at zero.
        heard = SharedPtr<HeardSprite>(new HeardSprite);
        sprites.push_back(SharedPtr<Sprite>(heard));
        location.id = Quest::store_location_id;
        location.scene = SharedPtr<Sprite>(new Sprite);
        for (auto& sprite : sprites)
            location.scene->add_child(sprite);
        // man_f and every line's p<n>_level and p<n>_enough_money are bound as four-bit scene
        // variables, which scene_var reads back.
        std::vector<std::string> vars = {"man_f"};
        for (int line = 1; line <= 6; ++line) {
            vars.push_back("p" + std::to_string(line) + "_level");
            vars.push_back("p" + std::to_string(line) + "_enough_money");
        }
        for (const std::string& name : vars) {
            SpriteLogic::Variable variable;
            variable.name = StrCache(name);
            variable.width = 4;
            location.scene->get_logic().add_variable(variable);
        }
        // The location is built before it is entered, so the scene's zones and variables exist
        // when the enter hook runs.
        quest().on_location_build(location);
        quest().on_location_enter();
    }

    void leave_to_map()
    {
        quest().on_location_leave();
        quest().on_map_enter();
    }

    Vector2<float> centre(const char* zone)
    {
        Sprite* sprite = location.scene->find(StrCache(zone), false);
        EXPECT_NE(sprite, nullptr) << zone;
        // Adding half the 40 by 30 size gives the sprite's middle, e.g. powerup1 at (100, 100)
        // gives (120, 115); a missing sprite fails the test and yields (-1, -1), outside every
        // zone.
        return sprite ? sprite->position() + Vector2<float>(20.0f, 15.0f) : Vector2<float>(-1.0f, -1.0f);
    }

    void click(const char* zone)
    {
        // The pointer moves first, so the click lands on the zone under it.
        quest().on_mouse_move(centre(zone));
        quest().on_click();
    }

    void use(const char* thing, const char* zone)
    {
        quest().select_thing(StrCache(thing));
        click(zone);
    }

    // The cursor and the zone the pointer finds over the zone's sprite.
    std::string cursor_over(const char* zone)
    {
        quest().on_mouse_move(centre(zone));
        return quest().context().cursor.c_str();
    }

    // An absent tag reads as 0.
    int tag(const std::string& name) { return m_profile.get_tag(name, 0); }
    int store_tag(const std::string& name) { return tag("quest.91." + name); }
    void set_store_tag(const std::string& name, int value) { m_profile.set_tag("quest.91." + name, value); }
    bool done(int n) { return store_tag("tag" + std::to_string(n)) != 0; }
    // Each goods line as "zone state/level tag/money tag".
    std::vector<std::string> line_states()
    {
        std::vector<std::string> out;
        for (int l = 1; l <= 6; ++l) {
            const std::string n = std::to_string(l);
            out.push_back(std::to_string(zone_state("powerup" + n)) + "/" +
                          std::to_string(store_tag("p" + n + "_level")) + "/" +
                          std::to_string(store_tag("p" + n + "_enough_money")));
        }
        return out;
    }
    // A zone's state comes from its profile tag, not from its sprite.
    int zone_state(const std::string& zone) { return store_tag(zone + ".state"); }
    int scene_var(const char* name) { return location.scene->get_var(StrCache(name)); }
    std::string caption(const char* zone)
    {
        quest().on_mouse_move(centre(zone));
        return quest().pointed_caption();
    }
    std::string talk_var(const char* key)
    {
        std::string value;
        game->talk_dialog().get_data(key, value);
        return value;
    }

    // The talks said since the last call.
    std::vector<std::string> said()
    {
        std::vector<std::string> all = talk_ids();
        // talk_ids is cumulative, so the slice from m_seen to the end holds only the talks said
        // since the previous call.
        std::vector<std::string> out(all.begin() + static_cast<long>(m_seen), all.end());
        m_seen = all.size();
        return out;
    }
    void forget_talks() { said(); }

    // The draws of rand(): each an index among three talks.
    void script_draws(std::vector<int> talks)
    {
        m_draws = std::move(talks);
        m_draw = 0;
        set_sprite_random_source([this] {
            // Once the scripted list runs out, every further draw uses index 0.
            const int talk = m_draw < m_draws.size() ? m_draws[m_draw++] : 0;
            // Index 0 gives 1, 1 gives 10923 and 2 gives 21846, each just inside that index's
            // third of 0 to 32767.
            return talk * 32768 / 3 + 1;
        });
    }

    SharedPtr<HeardSprite> heard;
    // The number of talk ids already returned by said().
    std::size_t m_seen = 0;
    std::vector<int> m_draws;
    // The position of the next scripted draw within m_draws.
    std::size_t m_draw = 0;
};

} // namespace testing
} // namespace vek
