// What the field's targets share: the game data fixture with the pieces'
// and the field's nodes and a current player, the errors bad records are
// answered with, seeds of fields built in code from the pieces the
// board_pieces target seeds with, and a field played through its life.
#pragma once

#include "fuzz.h"
#include "written.h"

#include "../tests/Game/field/fieldnodes.h"
#include "../tests/engine/Art/nullartist.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/block.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"
#include "Game/pieces/demon.h"
#include "Game/pieces/head.h"
#include "Game/pieces/item.h"
#include "Game/pieces/nippers.h"
#include "Game/pieces/piecetypes.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"

#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"

#include "base/ptrio.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

struct FieldWorld {
    FieldWorld()
    {
        sprite_types_anchor();
        piece_types_anchor();
        global_config().set("platform", "mac");
        global_config().set("device", "desktop");
        const std::string folder = VEK_GAME_TEST_DATA;
        for (const char* name : {"gamedata.sdt", "pieces.sdt"}) {
            std::ifstream file(folder + name, std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            skin.add_text(SkinPath(), bytes.str());
        }
        testing::add_field_nodes(skin, folder);
        GameData::create();
        profile.m_tokens = {StrCache("red"), StrCache("green"), StrCache("blue"), StrCache("coin"),
                            StrCache("herb"), StrCache("flask")};
        profile.activate();
    }
    ~FieldWorld()
    {
        GameData::destroy();
        clear_skin_prototypes();
    }

    Skin skin;
    Profile profile;
};

inline FieldWorld& field_world()
{
    static FieldWorld s_world;
    return s_world;
}

// The stream's, the skin's (a stored path or a kind's node), the type
// registry's, the game data's (a mission number) and the number converter's.
inline bool expected_field_error(const Exception& e)
{
    return dynamic_cast<const errors::Stream*>(&e) || dynamic_cast<const errors::Skin*>(&e) ||
           dynamic_cast<const errors::RTTI*>(&e) || dynamic_cast<const errors::GameData*>(&e);
}

// Fields as the tests build them, holding the pieces board_pieces seeds
// with: cells with every obstacle and road, tokens at rest, moving with a
// prize, an item with and one without a sprite; the big pieces, boxes and
// bugs; cargo and prize boxes; and a Trail train under way.
inline std::vector<std::pair<std::string, std::function<void(Field&)>>> field_builds()
{
    const auto cells = [](Field& field, int w, int h) {
        field.make_board(Vector2<int>(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                field.create_cell(Vector2<int>(x, y));
    };
    const auto token = [](Field& field, const char* path, const Vector2<int>& cell) {
        Token* made = nullptr;
        create_item_from_skin(SkinPath(path), made);
        made->set_cell(cell);
        field.add_object(made);
        return made;
    };
    const auto item = [](Field& field, const char* path) {
        Item* made = nullptr;
        create_item_from_skin(SkinPath(path), made);
        field.add_object(made);
        made->set_position(Vector2<float>(26, 52));
        return made;
    };
    return {
        {"empty", [](Field&) {}},
        {"holes",
         [](Field& field) {
             field.make_board(Vector2<int>(3, 3));
             for (const Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(2, 0), Vector2<int>(1, 2)})
                 field.create_cell(p);
         }},
        {"pieces",
         [=](Field& field) {
             field.set_map_id(2);
             cells(field, 3, 3);
             field.cell_at(Vector2<int>(0, 1))->set_plate(3);
             field.cell_at(Vector2<int>(1, 1))->set_ice(2);
             field.cell_at(Vector2<int>(1, 1))->set_gloom(true);
             field.cell_at(Vector2<int>(2, 1))->set_road(16);
             field.cell_at(Vector2<int>(2, 2))->set_clean(1);
             token(field, "pieces.token", Vector2<int>(0, 0));
             Token* busy = token(field, "pieces.shown_token", Vector2<int>(0, 2));
             busy->set_prize(0);
             busy->fall_to(Vector2<int>(0, 1));
             busy->set_fade(0.5f, 0.3f);
             item(field, "pieces.shown");
             item(field, "pieces.bare")->set_dead(true);
             field.refile_objects();
             field.kinds() = {{StrCache("red"), 100}, {StrCache("green"), 30}, {StrCache("blue"), 1}};
             field.set_kind_count(3);
             field.add_blocks(4);
         }},
        // The big pieces and the pieces with rules of their own: a block
        // appearing with its prize, a lock held by a plate in its ring.
        {"big_pieces",
         [=](Field& field) {
             field.set_map_id(2);
             cells(field, 5, 6);
             field.cell_at(Vector2<int>(0, 5))->set_plate(1);
             token(field, "pieces.big", Vector2<int>(0, 0));
             Token* block = token(field, "pieces.block", Vector2<int>(2, 0));
             block->set_prize(0);
             static_cast<Block*>(block)->appear();
             token(field, "pieces.lock", Vector2<int>(0, 3));
             token(field, "pieces.box", Vector2<int>(4, 5));
             token(field, "pieces.bug", Vector2<int>(4, 0));
             token(field, "pieces.token", Vector2<int>(3, 4));
         }},
        {"decor_demon",
         [=](Field& field) {
             field.set_map_id(2);
             cells(field, 3, 2);
             field.cell_at(Vector2<int>(1, 0))->set_ice(3);
             Token* target = token(field, "pieces.token", Vector2<int>(2, 1));
             Demon* demon = nullptr;
             create_item_from_skin(SkinPath("items.demon"), demon);
             demon->set_target(target);
             field.add_object(demon);
             // One whose token is gone.
             Token* lost = token(field, "pieces.token", Vector2<int>(0, 1));
             Demon* orphan = nullptr;
             create_item_from_skin(SkinPath("items.demon"), orphan);
             orphan->set_target(lost);
             field.add_object(orphan);
             field.remove_object(lost);
             for (const char* path : {"items.decor_tree", "items.decor_rug"}) {
                 Decor* decor = nullptr;
                 create_item_from_skin(SkinPath(path), decor);
                 decor->set_rotation(0.5f);
                 decor->set_scale(Vector2<float>(-1, 1));
                 field.add_object(decor);
             }
             field.refile_objects();
         }},
        // A cargo token in flight beside one at rest, prize boxes on and
        // off a road, and a prize token.
        {"cargo_prize",
         [=](Field& field) {
             field.set_map_id(2);
             cells(field, 4, 3);
             field.cell_at(Vector2<int>(3, 2))->set_road(16);
             field.cell_at(Vector2<int>(0, 2))->set_plate(1);
             token(field, "pieces.cargo", Vector2<int>(0, 0));
             token(field, "pieces.cargo", Vector2<int>(0, 2))->explode(4);
             token(field, "pieces.prize", Vector2<int>(2, 2))->set_prize(0);
             token(field, "pieces.prize", Vector2<int>(3, 2))->set_prize(1);
             token(field, "pieces.token", Vector2<int>(1, 0))->set_prize(1);
             field.tick_objects(70);
             field.refile_objects();
         }},
        // Nippers cutting their way along a chain that turns, mid-step.
        {"nippers",
         [=](Field& field) {
             field.set_map_id(2);
             cells(field, 3, 3);
             for (const Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(1, 0), Vector2<int>(1, 1)})
                 field.cell_at(p)->set_ice(1);
             field.cell_at(Vector2<int>(1, 2))->set_ice(3);
             token(field, "pieces.token", Vector2<int>(2, 2));
             Nippers* nippers = nullptr;
             create_item_from_skin(SkinPath("items.nippers"), nippers);
             field.add_object(nippers);
             nippers->start(Vector2<int>(0, 0));
             field.advance_clock(30);
             field.tick_objects(30);
         }},
        {"trail",
         [=](Field& field) {
             field.set_rules(GameRules::trail);
             cells(field, 4, 2);
             field.set_trail_start(Vector2<int>(0, 1));
             field.cell_at(Vector2<int>(0, 1))->set_road(1);
             field.set_gravity(Vector2<int>(1, 0));
         }},
        // A Trail train under way: the head driving into the cells its
        // cursor reserved, the last car in two cells, the cursor held in
        // front of a token after the road's turn.
        {"train",
         [=](Field& field) {
             field.set_rules(GameRules::trail);
             cells(field, 5, 4);
             for (const Vector2<int> p : {Vector2<int>(0, 1), Vector2<int>(1, 1), Vector2<int>(2, 1),
                                          Vector2<int>(3, 1), Vector2<int>(3, 2), Vector2<int>(3, 3)})
                 field.cell_at(p)->set_road(1);
             field.cell_at(Vector2<int>(2, 1))->set_gloom(true);
             field.set_trail_start(Vector2<int>(0, 1));
             field.build_train();
             token(field, "pieces.token", Vector2<int>(3, 3));
             for (int frame = 0; frame < 3; ++frame) {
                 field.advance_clock(40);
                 field.tick_objects(40);
             }
             if (Head* head = dynamic_cast<Head*>(field.head())) {
                 head->hold(true);
                 head->set_power_steps(12);
             }
         }},
        {"fight",
         [=](Field& field) {
             field.set_map_id(6);
             field.set_rules(GameRules::fight);
             cells(field, 2, 2);
             field.kinds() = {{StrCache("herb"), 100}, {StrCache("flask"), 100}, {StrCache("red"), 100}};
         }},
    };
}

// The field through its life: started when it can be, ticked through
// every state, paused and not, drawn.
inline void play_field(Field& field)
{
    testing::NullArtist artist;
    try {
        field.start();
    } catch (const Exception& e) {
        if (!expected_field_error(e))
            fail(e.what(), __FILE__, __LINE__);
    }
    // The goals and the clock on whatever the record holds.
    (void)field.progress();
    (void)field.outcome();
    (void)field.time_limit(true);
    (void)field.time_limit(false);
    (void)field.time_running_out();
    field.add_bonus_time(20000);
    for (int state = 0; state <= Field::k_state_gone; ++state) {
        field.set_state(static_cast<GameState>(state));
        field.add_shake(2.5f);
        field.add_shock_wave(Vector2<float>(30, 30), 8.0f, 150.0f, 60);
        for (int frame = 0; frame < 12; ++frame) {
            field.update(40, frame % 3 == 0);
            field.draw(artist);
            field.draw_over(artist);
        }
    }
    field.resume(false);
    field.update(40, false);
    try {
        field.force_win();
    } catch (const Exception& e) {
        if (!expected_field_error(e))
            fail(e.what(), __FILE__, __LINE__);
    }
    field.flush_objects();
}

} // namespace fuzz
} // namespace vek
