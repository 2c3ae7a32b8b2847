// The sounds of a block on a field of the running game: its shake plays
// the prize's sound before the stone's, and its appear animation asks for
// the prize's appearing sound.
#include "../field/fieldsounds.h"
#include "../service/gameservicetest.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/block.h"
#include "Game/profile/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::GameServiceTest;
using testing::SoundField;

// Blocks of one cell, with and without the picture "image" that shakes.
const std::string k_block_keys =
    " size \"(52, 52)\" gen -1 fall_speed 800 fall_acceleration 4000 swap_speed 500\n"
    " swap_acceleration 5000 bounce_speed 200 bounce_acceleration 3000 fade_time 100\n"
    " dims \"(1, 1)\" explosion \"\"\n";
// Both nodes share the same motion keys. Only "block" gives its sprite an "image" child, and the
// cases below select one or the other through "blocksounds.block" or "blocksounds.flat_block".
const std::string k_blocks =
    "blocksounds {\n"
    "  block \"vek::Block\" {" + k_block_keys +
    "    sprite \"class vek::Sprite\" : plain { image <child> \"class vek::Sprite\" : plain { } } }\n"
    "  flat_block \"vek::Block\" {" + k_block_keys + "    sprite \"class vek::Sprite\" : plain { } }\n"
    "}\n";

TEST_F(GameServiceTest, ABlockShakesWithThePrizeSoundBeforeTheStoneSound)
{
    struct Case {
        const char* name;
        const char* node;
        int prize;
        std::vector<std::string> sounds;
    };
    // A prize of 0 sets a prize and -1 leaves none. Across the four cases, "take_thing" comes from
    // the prize and "stone_fall" from the image child. EXPECT_EQ on the vectors checks their order
    // as well as their content.
    const Case cases[] = {
        {"PrizeAndPicture", "blocksounds.block", 0, {"take_thing", "stone_fall"}},
        {"PictureOnly", "blocksounds.block", -1, {"stone_fall"}},
        {"PrizeOnly", "blocksounds.flat_block", 0, {"take_thing"}},
        {"Neither", "blocksounds.flat_block", -1, {}},
    };
    // The skin text has to be added before the flow runs, so that create_item_from_skin can find
    // the blocksounds nodes.
    add(k_blocks);
    run_flow_with([&] {
        Profile player;
        // Makes sure a profile is current while the blocks explode, and leaves an existing one in
        // place.
        if (!Profile::current())
            player.activate();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets a fresh SoundField, so board.sounds holds only the sounds of that
            // case's one block.
            SoundField board(*game);
            Block* block = nullptr;
            create_item_from_skin(SkinPath(c.node), block);
            // The cell and the prize are set before add_object puts the block on the field.
            block->set_cell(Vector2<int>(0, 0));
            block->set_prize(c.prize);
            board.field.add_object(block);
            // The block explodes as a group of one, which is what shakes it.
            block->explode(1);
            EXPECT_EQ(board.sounds, c.sounds);
        }
    });
}

TEST_F(GameServiceTest, TheAppearAnimationsSoundEventPlaysThePrizeAppearing)
{
    add(k_blocks);
    run_flow_with([&] {
        // Here no prize is ever set on the block.
        SoundField board(*game);
        Block* block = nullptr;
        create_item_from_skin(SkinPath("blocksounds.block"), block);
        board.field.add_object(block);
        // Only the event's name is filled in: "sound" is the event the appear animation sends.
        SpriteLogic::Event event;
        event.name = StrCache("sound");
        block->on_event(event);
        // The sound event alone gives exactly one recorded sound, "prize_appear".
        EXPECT_EQ(board.sounds, std::vector<std::string>{"prize_appear"});
    });
}

} // namespace
} // namespace vek
