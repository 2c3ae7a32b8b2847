// A prize box on a field of the running game: its opening plays the
// light's sound.
#include "../field/fieldsounds.h"
#include "../service/gameservicetest.h"

#include "Game/field/field.h"
#include "Game/pieces/block.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/prize.h"

#include "skin/skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::GameServiceTest;
using testing::SoundField;

const std::string k_token_keys =
    " size \"(52, 52)\" sprite \"\" gen -1 fall_speed 800 fall_acceleration 4000 swap_speed 500\n"
    " swap_acceleration 5000 bounce_speed 200 bounce_acceleration 3000 fade_time 100\n";

TEST_F(GameServiceTest, AnOpeningPrizeBoxPlaysTheLightsSound)
{
    add("prizesounds { box \"vek::Prize\" {" + k_token_keys + "} }\n");
    Skin::instance()->remove_node(SkinPath("items.prize_block"));
    Skin::instance()->add_text(SkinPath("items"),
                               "prize_block \"vek::Block\" {" + k_token_keys + " dims \"(1, 1)\" explosion \"\" }");
    run_flow_with([&] {
        SoundField board(*game);
        Field& field = board.field;
        Prize* box = nullptr;
        create_item_from_skin(SkinPath("prizesounds.box"), box);
        box->set_cell(Vector2<int>(0, 0));
        // The prize without a picture: its block needs no appear animation.
        box->set_prize(1);
        field.add_object(box);
        box->open();
        EXPECT_NE(dynamic_cast<Block*>(field.cell_at(Vector2<int>(0, 0))->token()), nullptr);
        EXPECT_EQ(board.sounds, std::vector<std::string>{"open_light2"});
    });
}

} // namespace
} // namespace vek
