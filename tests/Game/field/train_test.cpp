#include "Game/pieces/car.h"
#include "Game/pieces/head.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamerecords.h"
#include "Game/field/field.h"
#include "Game/pieces/box.h"
#include "Game/pieces/cell.h"

#include "../../engine/Art/nullartist.h"
#include "../../engine/base/logcapture.h"
#include "fieldfixture.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using testing::LogCapture;
using V = Vector2<int>;

// A Trail board whose road runs through the listed cells; the train stands
// on its first two.
class TrainTest : public FieldFixture {
protected:
    TrainTest()
    {
        m_field.set_rules(GameRules::trail);
        m_field.set_sound_observer([this](const std::string& id, int) { m_heard.push_back(id); });
    }

    void lay_road(Field& field, int w, int h, const std::vector<V>& road)
    {
        make_cells(field, w, h);
        for (const V& p : road)
            field.cell_at(p)->set_road(1);
        field.set_trail_start(road.front());
    }

    // The train on the road; the head, which the field keeps.
    Head* train(Field& field, int w, int h, const std::vector<V>& road)
    {
        lay_road(field, w, h, road);
        field.build_train();
        Head* head = dynamic_cast<Head*>(field.head());
        EXPECT_NE(head, nullptr);
        return head;
    }

    // A straight road along row `y` from x = 0 to `length` - 1.
    static std::vector<V> row(int y, int length)
    {
        std::vector<V> road;
        for (int x = 0; x < length; ++x)
            road.push_back({x, y});
        return road;
    }

    static void frame(Field& field)
    {
        field.advance_clock(40);
        field.tick_objects(40);
        field.remove_dead_objects();
    }

    // Frames until the head rests with nothing reserved ahead, at most `limit`.
    static int run_to_rest(Field& field, Head* head, int limit = 400)
    {
        int frames = 0;
        do {
            frame(field);
            ++frames;
        } while ((head->moving() || !head->path().empty()) && frames < limit);
        return frames;
    }

    static Car* car_of(Head* head)
    {
        Car* car = head->next();
        EXPECT_NE(car, nullptr);
        return car;
    }

    // The effect layer's children of that width: the skin's sprites say
    // which they are by their size.
    static std::vector<Sprite*> effects_of(Field& field, float width)
    {
        std::vector<Sprite*> found;
        field.effect_layer(0).for_each_child(
            [&](Sprite* sprite) {
                if (sprite->size().x == width)
                    found.push_back(sprite);
            },
            false);
        return found;
    }

    // Variables the skin's sprite logic would give: a state with its two
    // names, the light, the trail's power.
    static void give_variables(Head* head)
    {
        for (Car* car : head->train()) {
            SpriteLogic::Variable state;
            state.name = StrCache("state");
            state.width = 2;
            state.value_names = {StrCache("idle"), StrCache("moving")};
            car->sprite()->get_logic().add_variable(state);
        }
        SpriteLogic::Variable light;
        light.name = StrCache("light");
        light.width = 1;
        head->sprite()->get_logic().add_variable(light);
        SpriteLogic::Variable power;
        power.name = StrCache("power");
        power.width = 3;
        head->trail_effect()->get_logic().add_variable(power);
    }

    std::vector<std::string> m_heard;
};

// --- The train on the road.

TEST_F(TrainTest, TheStartBuildsTheCarOnTheStartAndTheHeadBeforeIt)
{
    // The road comes in from the right and turns down.
    lay_road(m_field, 6, 5, {{4, 0}, {3, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}});
    m_field.start();
    Head* head = dynamic_cast<Head*>(m_field.head());
    ASSERT_NE(head, nullptr);
    Car* car = car_of(head);
    EXPECT_EQ(car->cell(), V(4, 0));
    EXPECT_EQ(car->direction(), 2);
    EXPECT_EQ(head->cell(), V(3, 0));
    EXPECT_EQ(head->direction(), 2);
    EXPECT_EQ(m_field.cell_at({4, 0})->token(), car);
    EXPECT_EQ(m_field.cell_at({3, 0})->token(), head);
    EXPECT_EQ(head->road_length(), 4);
    EXPECT_EQ(m_field.trail_end(), V(2, 3));
    EXPECT_EQ(m_field.gravity(), V(-1, 0));
    EXPECT_EQ(head->road_cell(), V(3, 0));
    // A second start builds no second train.
    const std::size_t objects = m_field.objects().size();
    m_field.build_train();
    EXPECT_EQ(m_field.objects().size(), objects);
}

TEST_F(TrainTest, AStraightRoadIsDrivenToItsEndWithoutAStop)
{
    LogCapture errors;
    Head* head = train(m_field, 9, 3, row(1, 8));
    Car* car = car_of(head);
    ASSERT_EQ(head->road_length(), 6);
    // The head clears the gloom of the cells it enters.
    m_field.cell_at({4, 1})->set_gloom(true);
    m_field.cell_at({4, 0})->set_gloom(true);
    EXPECT_EQ(m_field.progress(), 0);
    give_variables(head);
    const StrCache state("state");

    // The head drives off at once. Each cell the cursor reserves ahead has
    // a clean counter of 1 until the head is about to drive in.
    frame(m_field);
    EXPECT_TRUE(head->moving());
    EXPECT_EQ(head->cell(), V(2, 1));
    EXPECT_EQ(std::string(head->sprite()->get_var_name(state).c_str()), "moving");
    EXPECT_EQ(std::string(car->sprite()->get_var_name(state).c_str()), "moving");
    const auto check_reservations = [&] {
        for (int x = 0; x < 8; ++x) {
            const bool reserved = std::find(head->path().begin(), head->path().end(), V(x, 1)) != head->path().end();
            EXPECT_EQ(m_field.cell_at({x, 1})->clean(), reserved ? 1 : 0) << x;
        }
    };
    check_reservations();
    EXPECT_FALSE(head->path().empty());
    EXPECT_EQ(head->path().front(), V(3, 1));
    EXPECT_EQ(head->path().back(), head->road_cell());

    bool stopped = false;
    bool half_way = false;
    int frames = 0;
    while (head->driven() < 6 && frames++ < 400) {
        frame(m_field);
        check_reservations();
        stopped = stopped || (!head->moving() && head->driven() < 6);
        if (head->driven() == 3 && !half_way) {
            half_way = true;
            EXPECT_EQ(m_field.progress(), 50);
        }
    }
    EXPECT_TRUE(half_way);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(head->cell(), V(7, 1));
    EXPECT_EQ(car->cell(), V(6, 1));
    EXPECT_EQ(m_field.progress(), 100);
    EXPECT_TRUE(head->at_road_end());
    EXPECT_EQ(head->road_direction(), -1);
    EXPECT_EQ(std::string(head->sprite()->get_var_name(state).c_str()), "idle");
    EXPECT_EQ(std::string(car->sprite()->get_var_name(state).c_str()), "idle");
    EXPECT_FALSE(m_field.cell_at({4, 1})->gloom());
    EXPECT_TRUE(m_field.cell_at({4, 0})->gloom());
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(m_field.cell_at({x, 1})->clean(), 0) << x;
    // Once the board has settled, the mission is won.
    m_field.shift_board_changed();
    m_field.shift_board_changed();
    EXPECT_EQ(m_field.outcome(), GameState::win);
    EXPECT_EQ(errors.lines(), std::vector<std::string>());
}

// The head drives off from rest; the steps that follow are at full speed
// at once, and the train takes no step once the game is over.
TEST_F(TrainTest, OnlyAStartRampsUpAndNoStepIsTakenAfterTheGame)
{
    Head* head = train(m_field, 9, 3, row(1, 8));
    Car* car = car_of(head);
    frame(m_field);
    EXPECT_EQ(head->acceleration(), head->drive_acceleration());
    EXPECT_EQ(car->acceleration(), car->drive_acceleration());
    EXPECT_FALSE(head->notify());
    while (head->driven() < 1)
        frame(m_field);
    EXPECT_EQ(head->acceleration(), Car::k_cruise_acceleration);
    EXPECT_EQ(car->acceleration(), Car::k_cruise_acceleration);

    m_field.set_state(GameState::win);
    const V cell = head->cell();
    for (int i = 0; i < 100; ++i)
        frame(m_field);
    EXPECT_EQ(head->cell(), cell);
    EXPECT_FALSE(head->moving());
    ASSERT_FALSE(head->path().empty());
    EXPECT_EQ(head->path().front(), cell + V(1, 0));
}

// The cursor stops in front of a token; the head halts on the last cell it
// reserved and faces the road. When the token goes, the cursor goes on.
TEST_F(TrainTest, ATokenOnTheRoadStopsTheCursorUntilItGoes)
{
    LogCapture errors;
    Head* head = train(m_field, 9, 3, row(1, 8));
    Token* token = put_token(m_field, {5, 1});
    run_to_rest(m_field, head);
    EXPECT_EQ(head->cell(), V(4, 1));
    EXPECT_EQ(head->road_cell(), V(4, 1));
    EXPECT_EQ(head->driven(), 3);
    EXPECT_EQ(head->power_steps(), 0);
    EXPECT_EQ(m_heard, std::vector<std::string>());

    // Leaving the road cell moves the cursor at once.
    m_field.remove_object(token);
    EXPECT_EQ(head->road_cell(), V(5, 1));
    run_to_rest(m_field, head);
    EXPECT_EQ(head->cell(), V(7, 1));
    EXPECT_EQ(errors.lines(), std::vector<std::string>());
}

// A swap holds the cursor: it takes no cell while held.
TEST_F(TrainTest, AHeldCursorTakesNoCell)
{
    Head* head = train(m_field, 9, 3, row(1, 8));
    head->hold(true);
    head->hold(true);
    head->hold(false);
    frame(m_field);
    EXPECT_EQ(head->road_cell(), V(1, 1));
    EXPECT_FALSE(head->moving());
    head->advance_road();
    EXPECT_EQ(head->road_cell(), V(1, 1));
    head->hold(false);
    head->advance_road();
    EXPECT_EQ(head->road_cell(), V(2, 1));
    EXPECT_EQ(head->path(), std::list<V>{V(2, 1)});
}

// A box does not stop the cursor; it is smashed as the head comes near,
// whether it is ticked before the train, as a map's boxes are, or after,
// and at the train's full speed too.
TEST_F(TrainTest, ABoxOnTheRoadIsSmashedAndDrivenThrough)
{
    struct Case {
        const char* name;
        bool box_first;
        int power_steps;
    };
    const Case cases[] = {
        {"BoxFirst", true, 0}, {"BoxAfter", false, 0}, {"BoxFirstFast", true, 20}, {"BoxAfterFast", false, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture errors;
        Field field;
        field.set_rules(GameRules::trail);
        lay_road(field, 12, 3, row(1, 11));
        SharedPtr<Box> box;
        if (c.box_first)
            box = SharedPtr<Box>(put_piece<Box>(field, "pieces.box", {7, 1}));
        field.build_train();
        Head* head = dynamic_cast<Head*>(field.head());
        ASSERT_NE(head, nullptr);
        if (!c.box_first)
            box = SharedPtr<Box>(put_piece<Box>(field, "pieces.box", {7, 1}));
        head->set_power_steps(c.power_steps);
        while (head->road_cell().x < 8)
            frame(field);
        EXPECT_FALSE(box->is_dead());
        EXPECT_EQ(field.cell_at({7, 1})->clean(), 1);
        run_to_rest(field, head);
        EXPECT_TRUE(box->is_dead());
        EXPECT_EQ(head->cell(), V(10, 1));
        EXPECT_EQ(head->driven(), 9);
        EXPECT_EQ(errors.lines(), std::vector<std::string>());
    }
}

// The turn shows once, where the cursor meets it, turned the new way; the
// gravity follows the road from that step on.
TEST_F(TrainTest, ARoadThatTurnsShowsTheTurnOnceAndTurnsTheGravity)
{
    LogCapture errors;
    Head* head = train(m_field, 6, 6, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {3, 4}});
    ASSERT_EQ(head->road_length(), 5);
    EXPECT_EQ(m_field.gravity(), V(1, 0));
    while (head->road_cell() == V(1, 1) || head->road_cell() == V(2, 1)) {
        EXPECT_EQ(m_field.gravity(), V(1, 0));
        EXPECT_TRUE(effects_of(m_field, 154).empty());
        head->advance_road();
    }
    EXPECT_EQ(head->road_cell(), V(3, 1));
    EXPECT_EQ(m_field.gravity(), V(0, 1));
    const std::vector<Sprite*> turns = effects_of(m_field, 154);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0]->position(), Vector2<float>(156, 52));
    EXPECT_FLOAT_EQ(turns[0]->rotation(), direction_angle(1));
    run_to_rest(m_field, head);
    EXPECT_EQ(head->cell(), V(3, 4));
    EXPECT_EQ(head->direction(), 1);
    EXPECT_EQ(m_field.gravity(), V(0, 1));
    EXPECT_EQ(effects_of(m_field, 154).size(), 1u);
    EXPECT_EQ(errors.lines(), std::vector<std::string>());
}

// Blocked before a turn, the head stops facing the road ahead.
TEST_F(TrainTest, AHaltedHeadFacesTheRoadAhead)
{
    Head* head = train(m_field, 6, 6, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}});
    put_token(m_field, {3, 2});
    run_to_rest(m_field, head);
    EXPECT_EQ(head->cell(), V(3, 1));
    EXPECT_EQ(head->direction(), 1);
    EXPECT_FLOAT_EQ(head->rotation(), direction_angle(1));
    EXPECT_EQ(m_field.gravity(), V(0, 1));
}

// The power built up since the last stop is released when the train is
// blocked: its sound, a copy of the bomb level's effect, the shake and a
// hit of every cell of its shape, row by row.
TEST_F(TrainTest, APowerReleaseHitsTheShapeOfItsLevel)
{
    struct Case {
        const char* name;
        int steps;
        int level;
        std::vector<V> hits;
    };
    const std::vector<V> diamond1{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
    const std::vector<V> square{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    const std::vector<V> diamond2{{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0}, {0, 0},
                                  {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};
    const Case cases[] = {
        {"Nine", 9, 0, {}},
        {"Ten", 10, 1, diamond1},
        {"Fourteen", 14, 1, diamond1},
        {"Seventeen", 17, 2, square},
        {"TwentyFive", 25, 3, diamond2},
    };
    GameData& data = *GameData::instance();
    data.m_powerups[static_cast<std::size_t>(Powerup::bomb)].levels.assign(4, PowerupLevelData());
    for (int level = 1; level < 4; ++level) {
        SharedPtr<Sprite> effect(new Sprite);
        effect->set_size(Vector2<float>(160.0f + static_cast<float>(level), 1));
        data.m_powerups[static_cast<std::size_t>(Powerup::bomb)].levels[level].effect = effect;
    }
    m_profile.m_powerups[static_cast<std::size_t>(Powerup::bomb)].level = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture errors;
        Field field;
        field.set_rules(GameRules::trail);
        std::vector<std::string> heard;
        field.set_sound_observer([&](const std::string& id, int) { heard.push_back(id); });
        // Two cells to drive, then a token in the way.
        Head* head = train(field, 8, 5, row(2, 8));
        put_token(field, {4, 2});
        give_variables(head);
        head->set_power_steps(c.steps - 2);
        while (head->driven() < 1)
            frame(field);
        run_to_rest(field, head);
        ASSERT_EQ(head->cell(), V(3, 2));

        std::vector<V> hit;
        for (const Field::ShockWave& wave : field.shock_waves())
            hit.push_back(field.point_to_cell({wave.x, wave.y}) - head->cell());
        EXPECT_EQ(hit, c.hits);
        EXPECT_EQ(head->power_steps(), 0);
        EXPECT_EQ(head->trail_effect()->get_var(StrCache("power")), 0);
        if (c.level == 0) {
            EXPECT_EQ(heard, std::vector<std::string>());
            EXPECT_EQ(field.shake(), 0.0f);
            continue;
        }
        EXPECT_EQ(heard, std::vector<std::string>{"head_power" + std::to_string(c.level)});
        EXPECT_FLOAT_EQ(field.shake(), 2.5f);
        // The data keeps its own sprite; the field shows a copy where the head stands.
        Sprite* own = data.m_powerups[static_cast<std::size_t>(Powerup::bomb)].levels[c.level].effect.get();
        EXPECT_EQ(own->parent(), nullptr);
        const std::vector<Sprite*> shown = effects_of(field, 160.0f + static_cast<float>(c.level));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0], own);
        EXPECT_EQ(shown[0]->position(), head->position());
        EXPECT_EQ(errors.lines(), std::vector<std::string>());
    }
}

// The trail shows the power level while the train drives: 4, 5 and 6 for
// the levels 1 to 3; the steps speed up by a fifth a level.
TEST_F(TrainTest, ThePowerSpeedsTheTrainUp)
{
    struct Case {
        int steps;
        float factor;
        int power;
    };
    const Case cases[] = {{9, 1.0f, 0}, {10, 1.2f, 4}, {15, 1.4f, 5}, {20, 1.6f, 6}, {40, 1.6f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Field field;
        field.set_rules(GameRules::trail);
        Head* head = train(field, 9, 3, row(1, 8));
        Car* car = car_of(head);
        give_variables(head);
        head->set_power_steps(c.steps - 1);
        // The trail joins the field when the head is first drawn.
        testing::NullArtist artist;
        head->draw(artist, head->layer());
        EXPECT_EQ(head->trail_effect()->parent(), &field.effect_layer(0));
        EXPECT_FLOAT_EQ(head->max_speed(), 0.0f);
        while (head->driven() < 1)
            frame(field);
        EXPECT_EQ(head->power_level(), std::min(3, std::max(0, (c.steps - 5) / 5)));
        EXPECT_FLOAT_EQ(head->max_speed(), 260.0f * c.factor);
        EXPECT_FLOAT_EQ(car->max_speed(), 260.0f * c.factor);
        EXPECT_EQ(head->trail_effect()->get_var(StrCache("power")), c.power);
    }
}

// The last car stands in the cell it leaves until it has arrived.
TEST_F(TrainTest, TheLastCarHoldsItsTailCellWhileItDrives)
{
    LogCapture errors;
    Head* head = train(m_field, 9, 3, row(1, 8));
    Car* car = car_of(head);
    // One step, then the way is blocked.
    put_token(m_field, {3, 1});
    frame(m_field);
    ASSERT_TRUE(car->moving());
    EXPECT_EQ(car->cell(), V(1, 1));
    EXPECT_EQ(car->tail_cell(), V(0, 1));
    EXPECT_EQ(m_field.cell_at({0, 1})->token(), car);
    EXPECT_EQ(m_field.cell_at({1, 1})->token(), car);
    EXPECT_EQ(m_field.cell_at({2, 1})->token(), head);
    while (head->moving() || car->moving())
        frame(m_field);
    EXPECT_EQ(car->tail_cell(), V(-1, -1));
    EXPECT_EQ(m_field.cell_at({0, 1})->token(), nullptr);
    EXPECT_EQ(m_field.cell_at({1, 1})->token(), car);
}

// The last car gives up the cell it leaves, so the emptied road cell lets
// the cursor go on at once: after the first step the cursor has reserved a
// cell for the head's leaving and one for the car's, and the car stands
// again in the cell it left, which nothing reserved.
TEST_F(TrainTest, TheLastCarLeavingLetsTheCursorGoOn)
{
    LogCapture errors;
    Head* head = train(m_field, 9, 3, row(1, 8));
    Car* car = car_of(head);
    frame(m_field);
    EXPECT_EQ(head->cell(), V(2, 1));
    EXPECT_EQ(car->cell(), V(1, 1));
    EXPECT_EQ(head->path(), (std::list<V>{V(3, 1), V(4, 1)}));
    EXPECT_EQ(head->road_cell(), V(4, 1));
    const int clean[8] = {0, 0, 0, 1, 1, 0, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(m_field.cell_at({x, 1})->clean(), clean[x]) << x;
    EXPECT_EQ(car->tail_cell(), V(0, 1));
    EXPECT_EQ(m_field.cell_at({0, 1})->token(), car);
    EXPECT_EQ(errors.lines(), std::vector<std::string>());
}

// A road closed into a ring never ends: its walks stop where a cell comes
// round again, and the train catches its own tail.
TEST_F(TrainTest, ARingRoadHasAnEnd)
{
    std::vector<V> ring;
    for (int x = 0; x < 4; ++x)
        ring.push_back({x, 0});
    for (int y = 1; y < 4; ++y)
        ring.push_back({3, y});
    for (int x = 2; x >= 0; --x)
        ring.push_back({x, 3});
    for (int y = 2; y >= 1; --y)
        ring.push_back({0, y});
    lay_road(m_field, 4, 4, ring);
    m_field.start();
    Head* head = dynamic_cast<Head*>(m_field.head());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->road_length(), 11);
    EXPECT_EQ(m_field.trail_end(), V(0, 1));

    // Driven, the train goes round and round behind its own tail.
    LogCapture errors;
    Field bare;
    bare.set_rules(GameRules::trail);
    Head* driven = train(bare, 4, 4, ring);
    Car* car = car_of(driven);
    for (int i = 0; i < 300; ++i)
        frame(bare);
    EXPECT_GT(driven->driven(), 12);
    EXPECT_NE(driven->cell(), car->cell());
    EXPECT_EQ(errors.lines(), std::vector<std::string>());
}

// --- The view and the rules' window.

// The view jumps to the point ahead of the head at the start and follows
// it at the device's camera speed; the rules consider the device's window
// around the cell the head looks at.
TEST_F(TrainTest, TheViewAndTheActiveWindowFollowTheHead)
{
    struct Case {
        const char* device;
        int look_ahead;
        Vector2<float> offset;
        Rect<int> window;
        float speed;
    };
    const Case cases[] = {
        {"desktop", 2, {0, 0}, {30 - 8, 10 - 5, 17, 11}, 100.0f},
        {"iphone", 3, {-26, 3}, {31 - 5, 10 - 4, 11, 9}, 160.0f},
    };
    const StrCache before = config_value(config_device.name());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        config_device.set(StrCache(c.device));
        Field field;
        field.set_rules(GameRules::trail);
        // Without a head: the board's middle.
        make_cells(field, 40, 20);
        EXPECT_EQ(field.look_ahead_cell(), V(21, 11));
        for (int x = 26; x < 40; ++x)
            field.cell_at({x, 10})->set_road(1);
        field.set_trail_start({27, 10});
        field.cell_at({26, 10})->set_road(0);
        field.start();
        Head* head = dynamic_cast<Head*>(field.head());
        ASSERT_NE(head, nullptr);
        const Vector2<float> half(1024 / field.zoom() / 2, 768 / field.zoom() / 2);
        const Vector2<float> target =
            Vector2<float>(28 * 52, 10 * 52) + Vector2<float>(52.0f * c.look_ahead, 0) - half + c.offset;
        EXPECT_EQ(field.camera_target(), target);
        EXPECT_EQ(field.view(), target);
        EXPECT_EQ(field.look_ahead_cell(), V(28 + c.look_ahead, 10));
        EXPECT_EQ(field.active_rect(), c.window);

        // A far view comes back by the camera's speed, along the line.
        field.set_view_position(target - Vector2<float>(300, 400));
        field.update(40, true);
        const Vector2<float> moved = field.view() - (target - Vector2<float>(300, 400));
        EXPECT_NEAR(moved.x, 0.04f * c.speed * 0.6f, 0.01f);
        EXPECT_NEAR(moved.y, 0.04f * c.speed * 0.8f, 0.01f);
    }
    config_device.set(before);
    // Other missions consider the whole board.
    Field normal;
    make_cells(normal, 40, 20);
    EXPECT_EQ(normal.active_rect(), Rect<int>(0, 0, 40, 20));
}

// --- Drawing.

// A sprite that notes the head's light variable whenever it is drawn.
class LightProbe : public Sprite {
public:
    explicit LightProbe(std::vector<int>& seen) : m_seen(seen) { set_name(StrCache("light")); }
    void draw_self(Artist&) override
    {
        Sprite* parent = parent_sprite();
        m_seen.push_back(parent ? parent->get_var(StrCache("light")) : -1);
    }

private:
    std::vector<int>& m_seen;
};

// The light is drawn in layer 10 with the head's "light" variable set,
// only when the mission lets the head light its way; a sprite without a
// light draws none.
TEST_F(TrainTest, TheLightIsDrawnAboveTheTokensWhenTheMissionWantsIt)
{
    struct Case {
        const char* name;
        bool light_on;
        bool has_light;
        std::vector<int> seen;
    };
    const Case cases[] = {
        {"On", true, true, {0, 1}},
        {"Off", false, true, {0}},
        {"NoLightChild", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_rules(GameRules::trail);
        if (!c.light_on) {
            field.set_map_id(2);
            field.apply_mission_config();
        }
        Head* head = train(field, 5, 3, row(1, 4));
        give_variables(head);
        std::vector<int> seen;
        Sprite* own = head->sprite()->find(StrCache("light"), false);
        ASSERT_NE(own, nullptr);
        head->sprite()->remove_child(own);
        if (c.has_light)
            head->sprite()->add_child(SharedPtr<Sprite>(new LightProbe(seen)));
        std::set<int> layers;
        head->layers(layers);
        EXPECT_EQ(layers, (std::set<int>{head->layer(), Head::k_light_layer}));
        testing::NullArtist artist;
        for (int layer : layers)
            head->draw(artist, layer);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(head->sprite()->get_var(StrCache("light")), 0);
    }
}

TEST_F(TrainTest, TheTrailFollowsTheHeadAndLeavesWithIt)
{
    Head* head = train(m_field, 9, 3, row(1, 8));
    testing::NullArtist artist;
    head->draw(artist, head->layer());
    head->draw(artist, Head::k_light_layer);
    Sprite* trail = head->trail_effect();
    ASSERT_EQ(trail->parent(), &m_field.effect_layer(0));
    EXPECT_EQ(m_field.effect_layer(0).child_count(), 1);
    EXPECT_EQ(trail->position(), head->draw_position());
    EXPECT_FLOAT_EQ(trail->rotation(), head->rotation());
    const SharedPtr<Head> keep(head);
    m_field.remove_object(head);
    EXPECT_EQ(trail->parent(), nullptr);
    EXPECT_EQ(m_field.head(), nullptr);
}

// --- Records.

TEST_F(TrainTest, TheTrainReadsBackFromItsRecords)
{
    Head* head = train(m_field, 9, 3, row(1, 8));
    put_token(m_field, {5, 1});
    for (int i = 0; i < 3; ++i)
        frame(m_field);
    ASSERT_TRUE(head->moving());
    head->hold(true);
    head->set_power_steps(7);
    const testing::Bytes bytes = map_bytes(m_field);

    Field back;
    read_map(back, bytes);
    Head* read = dynamic_cast<Head*>(back.head());
    ASSERT_NE(read, nullptr);
    Car* car = read->next();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(read->cell(), head->cell());
    EXPECT_EQ(read->road_cell(), head->road_cell());
    EXPECT_EQ(read->road_direction(), head->road_direction());
    EXPECT_EQ(read->held(), 1);
    EXPECT_EQ(read->path(), head->path());
    EXPECT_EQ(read->road_length(), 6);
    EXPECT_EQ(read->driven(), head->driven());
    EXPECT_EQ(read->power_steps(), 7);
    EXPECT_EQ(car->tail_cell(), car_of(head)->tail_cell());
    EXPECT_EQ(car->direction(), 0);
    // The skin's values come from the node again.
    EXPECT_EQ(read->drive_speed(), 260.0f);
    EXPECT_NE(read->trail_effect(), nullptr);
    EXPECT_EQ(map_bytes(back), bytes);
}

// The Head's record: its version, then the car's, then its own fields; a
// path count larger than the bytes left fails before anything is made.
TEST_F(TrainTest, DamagedHeadRecordsFail)
{
    Head head;
    head.read_skin(SkinPath("items.head"));
    head.set_cell({2, 1});
    const testing::Bytes bytes = testing::write_record(nullptr, [&](BStream& out) { head.write(out); });
    ASSERT_GE(bytes.size(), 40u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    // The path count stands 12 bytes before the last three ints.
    const std::size_t count_at = bytes.size() - 16;
    // Whether the record failed, and the path cells it left.
    struct Outcome {
        bool failed;
        std::size_t path;
        bool operator==(const Outcome& o) const { return failed == o.failed && path == o.path; }
    };
    const auto reads = [](const testing::Bytes& record) {
        Head back;
        try {
            testing::read_record(record, nullptr, [&](BStream& in) { back.read(in); });
        } catch (const errors::Stream&) {
            return Outcome{true, back.path().size()};
        }
        return Outcome{false, back.path().size()};
    };
    EXPECT_EQ(reads(bytes), (Outcome{false, 0}));

    struct Case {
        const char* name;
        testing::Bytes record;
        Outcome outcome;
    };
    testing::Bytes newer = bytes;
    newer[0] = 1;
    testing::Bytes long_path = bytes;
    long_path[count_at] = 2;
    testing::Bytes huge_path = bytes;
    for (int i = 0; i < 4; ++i)
        huge_path[count_at + i] = static_cast<unsigned char>(0xff);
    // Room for two cells: they are read.
    testing::Bytes two = long_path;
    two.insert(two.begin() + static_cast<std::ptrdiff_t>(count_at) + 4, 16, 0);
    const Case cases[] = {
        {"Newer", newer, {true, 0}},
        {"PathLongerThanTheRecord", long_path, {true, 0}},
        {"NegativePath", huge_path, {true, 0}},
        {"Short", testing::Bytes(bytes.begin(), bytes.end() - 2), {true, 0}},
        {"TwoCells", two, {false, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reads(c.record), c.outcome);
    }
}

} // namespace
} // namespace vek
