#include "fieldfixture.h"

#include "../../engine/Art/nullartist.h"
#include "../../engine/base/logcapture.h"
#include "../../engine/sprite/scripteddraws.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/pieces/tokengrid.h"

#include "base/bstream.h"
#include "base/ptrio.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using testing::LogCapture;
using testing::ScriptedDraws;

using testing::state;

float distance(const Vector2<float>& a, const Vector2<float>& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// A token that counts its ticks.
class CountingToken : public Token {
public:
    void update(int dt) override
    {
        ticks += dt;
        Token::update(dt);
    }
    int ticks = 0;
};

// An object of the layer it is given that logs its drawing with the probes.
class LayerPiece : public Item {
public:
    explicit LayerPiece(int layer) : m_layer(layer) {}
    int layer() const override { return m_layer; }
    void draw(Artist&, int layer) override
    {
        testing::ProbeSprite::drawn().push_back("object" + std::to_string(layer));
    }

private:
    int m_layer;
};

// The probe names without their variant.
std::vector<std::string> drawn_kinds()
{
    std::vector<std::string> kinds;
    for (const std::string& name : testing::ProbeSprite::drawn())
        kinds.push_back(name.substr(0, name.find('.')));
    return kinds;
}

class FieldLifeTest : public FieldFixture {
protected:
    FieldLifeTest()
    {
        m_field.m_state_changed.connect([this](GameState s) { m_states.push_back(static_cast<int>(s)); }, this);
    }
    ~FieldLifeTest() override { m_field.m_state_changed.disconnect(this); }

    // Ticks until the state changes or `limit` ms have passed; the time taken.
    int tick_until_change(int dt, int limit)
    {
        const GameState before = m_field.state();
        int spent = 0;
        while (m_field.state() == before && spent < limit) {
            m_field.update(dt, false);
            spent += dt;
        }
        return spent;
    }

    std::vector<int> m_states;
};

TEST_F(FieldLifeTest, TicksBelowOneMillisecondDoNothingAndLongOnesAreClamped)
{
    m_field.update(0, false);
    m_field.update(-5, true);
    EXPECT_EQ(m_field.clock(), 0);
    m_field.update(100, false);
    EXPECT_EQ(m_field.clock(), 40);
    m_field.update(7, true);
    EXPECT_EQ(m_field.clock(), 47);
}

TEST_F(FieldLifeTest, ANormalMissionFliesInAppearsThenPlays)
{
    m_field.set_map_id(2);
    make_board(3, 3);
    // A block still to bring down: the goals are not met while the board comes.
    m_field.add_blocks(1);
    m_field.start();
    EXPECT_EQ(m_states, (std::vector<int>{0}));
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_initial);
    // Scattered 1000 to 1500 px out from the board's centre, at scale 2.
    m_field.for_each_cell([&](const Vector2<int>& p) {
        const Cell* cell = m_field.cell_at(p);
        const float d = distance(cell->position(), m_field.cell_to_point(p));
        EXPECT_GE(d, 999.0f);
        EXPECT_LE(d, 1600.0f);
        EXPECT_EQ(cell->scale(), 2.0f);
    });
    for (const float light : m_field.light().values)
        ASSERT_EQ(light, 0.0f);
    // At most 1 px/ms home: no cell is home before 1000 ms of ticks.
    const int slid = tick_until_change(40, 5000);
    EXPECT_GT(slid, 1000);
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_appearing);
    m_field.for_each_cell([&](const Vector2<int>& p) {
        EXPECT_EQ(m_field.cell_at(p)->position(), m_field.cell_to_point(p));
        EXPECT_EQ(m_field.cell_at(p)->scale(), 1.0f);
    });
    // The appear wave: 1250 ms of field time.
    EXPECT_EQ(tick_until_change(10, 5000), 1250);
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_playing);
    for (const float light : m_field.light().values)
        ASSERT_EQ(light, 1.0f);
    EXPECT_EQ(m_states, (std::vector<int>{0, 1, 2}));
}

TEST_F(FieldLifeTest, ACellSlidesOnePixelPerMillisecondAndShrinksAsItNears)
{
    m_field.set_map_id(2);
    make_board(1, 1);
    m_field.add_blocks(1);
    m_field.set_state(state(Field::k_state_initial));
    Cell* cell = m_field.cell_at(Vector2<int>(0, 0));
    cell->set_position(Vector2<float>(0, 100));
    m_field.update(40, false);
    EXPECT_FLOAT_EQ(cell->position().y, 60.0f);
    EXPECT_FLOAT_EQ(cell->scale(), 100.0f / 500.0f + 1.0f);
    // The rest of the way moves it home; the tick after, nothing moves.
    cell->set_position(Vector2<float>(0, 30));
    m_field.update(40, false);
    EXPECT_EQ(cell->position(), Vector2<float>(0, 0));
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_initial);
    m_field.update(1, false);
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_appearing);
}

// Trail and fight missions skip the fly-in, but their signal says 0.
TEST_F(FieldLifeTest, TrailAndFightMissionsAppearAtOnce)
{
    for (const GameRules rules : {GameRules::trail, GameRules::fight}) {
        Field field;
        std::vector<int> states;
        field.m_state_changed.connect([&](GameState s) { states.push_back(static_cast<int>(s)); }, this);
        field.set_map_id(rules == GameRules::fight ? 6 : 2);
        field.apply_mission_config();
        field.set_rules(rules);
        make_cells(field, 2, 2);
        field.start();
        field.m_state_changed.disconnect(this);
        EXPECT_EQ(static_cast<int>(field.state()), Field::k_state_appearing);
        EXPECT_EQ(states, (std::vector<int>{0}));
        // Not scattered.
        EXPECT_EQ(field.cell_at(Vector2<int>(1, 1))->position(), Vector2<float>(52, 52));
    }
}

TEST_F(FieldLifeTest, PausedTicksSkipTheObjectsButTheBoardGoesOn)
{
    m_field.set_map_id(2);
    make_board(2, 1);
    auto* token = new CountingToken;
    token->read_skin(SkinPath("pieces.token"));
    token->set_cell(Vector2<int>(0, 0));
    m_field.add_object(token);
    m_field.set_state(state(Field::k_state_initial));
    Cell* cell = m_field.cell_at(Vector2<int>(1, 0));
    cell->set_position(Vector2<float>(52, 500));
    m_field.add_shake(3.0f);
    m_field.update(20, true);
    EXPECT_EQ(token->ticks, 0);
    EXPECT_FLOAT_EQ(cell->position().y, 480.0f);
    EXPECT_FLOAT_EQ(m_field.shake(), 2.98f);
    m_field.update(20, false);
    EXPECT_EQ(token->ticks, 20);

    // The waves run in paused ticks too.
    m_field.set_state(state(Field::k_state_appearing));
    for (int t = 0; t < 1250; t += 25)
        m_field.update(25, true);
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_playing);
    EXPECT_EQ(token->ticks, 20);
}

// The light of the appear wave rises by rank y + 2 (x mod 2); the
// disappear wave's falls by rank y + (w - 1 - x); three ranks are partly lit.
TEST_F(FieldLifeTest, TheWavesLightTheBoardByRank)
{
    struct Case {
        int state;
        int at;
        Vector2<int> cell;
        float light;
    };
    // 22 x 17 light: the appear wave at 625 ms has F = 8.5; the disappear
    // wave at 500 ms has F = 0.5 x 37 = 18.5.
    const Case cases[] = {
        {Field::k_state_appearing, 625, {0, 8}, 1.0f},
        {Field::k_state_appearing, 625, {1, 8}, 0.5f},
        {Field::k_state_appearing, 625, {0, 11}, 0.5f / 3},
        {Field::k_state_appearing, 625, {0, 12}, 0.0f},
        {Field::k_state_appearing, 625, {3, 6}, 1.0f},
        {Field::k_state_disappearing, 500, {21, 16}, 1.0f},
        {Field::k_state_disappearing, 500, {0, 0}, 0.5f / 3},
        {Field::k_state_disappearing, 500, {20, 0}, 1.0f},
        {Field::k_state_disappearing, 500, {19, 2}, 1.0f},
        {Field::k_state_disappearing, 500, {2, 0}, 2.5f / 3},
        {Field::k_state_disappearing, 500, {0, 16}, 0.0f},
    };
    for (const Case& c : cases) {
        Field field;
        field.add_blocks(1);
        field.set_state(state(c.state));
        for (int t = 0; t < c.at; t += 25)
            field.update(25, false);
        const Field::LightMap& light = field.light();
        ASSERT_EQ(light.width, 22);
        const float value = light.values[static_cast<std::size_t>(c.cell.x + c.cell.y * light.width)];
        EXPECT_NEAR(value, c.light, 1e-5f) << c.state << " (" << c.cell.x << ", " << c.cell.y << ")";
    }
}

TEST_F(FieldLifeTest, AfterTheEndTheBoardDisappearsFallsApartAndIsGone)
{
    for (const GameRules rules : {GameRules::normal, GameRules::fight, GameRules::trail}) {
        Field field;
        field.set_rules(rules);
        make_cells(field, 2, 4);
        field.set_state(state(Field::k_state_disappearing));
        int spent = 0;
        while (static_cast<int>(field.state()) == Field::k_state_disappearing && spent < 3000) {
            field.update(20, false);
            spent += 20;
        }
        if (rules == GameRules::trail) {
            EXPECT_EQ(static_cast<int>(field.state()), Field::k_state_disappearing);
            continue;
        }
        EXPECT_EQ(spent, 1000);
        EXPECT_EQ(static_cast<int>(field.state()), Field::k_state_falling_apart);
        EXPECT_TRUE(field.faded());
        // h x 50 + 250 ms after it began, and no sooner.
        spent = 0;
        while (static_cast<int>(field.state()) == Field::k_state_falling_apart && spent < 3000) {
            field.update(10, false);
            spent += 10;
        }
        EXPECT_EQ(spent, 4 * 50 + 250 + 10);
        EXPECT_EQ(static_cast<int>(field.state()), Field::k_state_gone);
        for (const float light : field.light().values)
            ASSERT_EQ(light, 0.0f);
    }
}

TEST_F(FieldLifeTest, FallingApartTheLowerRowsTendToGoFirst)
{
    make_board(1, 4);
    // One draw per cell, row by row: a half leaves the delay at 1 - y / h.
    ScriptedDraws draws({16384, 16384, 0, 32767});
    m_field.set_state(state(Field::k_state_falling_apart));
    EXPECT_FLOAT_EQ(m_field.cell_at(Vector2<int>(0, 0))->fall_delay(), 1.0f);
    EXPECT_FLOAT_EQ(m_field.cell_at(Vector2<int>(0, 1))->fall_delay(), 0.75f);
    EXPECT_FLOAT_EQ(m_field.cell_at(Vector2<int>(0, 2))->fall_delay(), 0.0f);
    EXPECT_NEAR(m_field.cell_at(Vector2<int>(0, 3))->fall_delay(), 0.75f, 1e-4f);
}

// The shake's offset moves in whole pixels toward targets drawn while the
// shake is above 1.5.
TEST_F(FieldLifeTest, TheShakeMovesInWholePixels)
{
    // The first tick schedules the lianas' growth before the camera draws.
    ScriptedDraws draws({0, 32767, 0});
    // The targets drawn later, until the shake is down to 1.5.
    draws.add(std::vector<int>(200, 0));
    m_field.add_shake(5.0f);
    EXPECT_EQ(m_field.shake(), 3.0f);
    // 2.995: the target is drawn within +-14 (g = 29), 19 ms away.
    m_field.update(5, false);
    EXPECT_EQ(m_field.shake_offset(), Vector2<int>(0, 0));
    // 14 ms left: 5/14 of the way, rounded toward zero.
    m_field.update(5, false);
    EXPECT_EQ(m_field.shake_offset(), Vector2<int>(5, -5));
    m_field.update(5, false);
    EXPECT_EQ(m_field.shake_offset(), Vector2<int>(10, -10));
    // At 1.5 and below everything rests.
    for (int t = 0; t < 1500; t += 40)
        m_field.update(40, false);
    EXPECT_EQ(m_field.shake_offset(), Vector2<int>(0, 0));
}

TEST_F(FieldLifeTest, AShockWavePushesEachTokenOnceAsItPasses)
{
    make_board(3, 1);
    Token* near = put_token(m_field, Vector2<int>(1, 0));
    Token* far = put_token(m_field, Vector2<int>(2, 0));
    m_field.add_shock_wave(Vector2<float>(0, 0), 10.0f, 208.0f, 100);
    // Paused: the tokens do not ease their offsets back meanwhile.
    m_field.update(30, true);
    // Reached 62.4 px: the token 52 px out is pushed by 10 x (1 - 52 / 208),
    // the one at 104 px not yet.
    EXPECT_EQ(near->offset_target(), Vector2<float>(7.5f, 0));
    EXPECT_EQ(far->offset_target(), Vector2<float>(0, 0));
    m_field.update(30, true);
    EXPECT_EQ(near->offset_target(), Vector2<float>(7.5f, 0));
    EXPECT_FLOAT_EQ(far->offset_target().x, 10.0f * 0.5f);
    for (int t = 0; t < 100; t += 20)
        m_field.update(20, true);
    EXPECT_TRUE(m_field.shock_waves().empty());
}

// Layers 0 to 11: the cells' plates, top plates, roads and ice among the
// objects' layers, the effects last.
TEST_F(FieldLifeTest, TheBoardIsDrawnLayerByLayer)
{
    make_board(3, 1);
    m_field.cell_at(Vector2<int>(0, 0))->set_plate(1);
    m_field.cell_at(Vector2<int>(0, 0))->set_ice(2);
    m_field.cell_at(Vector2<int>(0, 0))->set_gloom(true);
    m_field.cell_at(Vector2<int>(1, 0))->set_plate(3);
    m_field.cell_at(Vector2<int>(2, 0))->set_road(1);
    for (const int layer : {10, 8, 7, 6, 0})
        m_field.add_object(new LayerPiece(layer));
    m_field.add_effect(testing::probe("effect"), 0);
    m_field.add_effect(testing::probe("overlay"), 1);
    testing::ProbeSprite::drawn().clear();
    testing::NullArtist artist;
    m_field.draw(artist);
    EXPECT_EQ(drawn_kinds(), (std::vector<std::string>{"object0", "plate1", "plate3", "road1", "object6", "object7",
                                                       "object8", "double", "gloom", "object10", "effect"}));
    testing::ProbeSprite::drawn().clear();
    m_field.draw_over(artist);
    EXPECT_EQ(drawn_kinds(), (std::vector<std::string>{"overlay"}));
}

// A view read from a map may lie anywhere: the cells around it are none.
TEST_F(FieldLifeTest, AViewFarOutsideTheBoardDrawsNoCell)
{
    make_board(2, 2);
    m_field.cell_at(Vector2<int>(0, 0))->set_plate(1);
    testing::NullArtist artist;
    for (const float far : {1.1e11f, -1.1e11f, 1.1e30f}) {
        m_field.set_view_position(Vector2<float>(far, far));
        testing::ProbeSprite::drawn().clear();
        m_field.draw(artist);
        EXPECT_TRUE(testing::ProbeSprite::drawn().empty()) << far;
        int visited = 0;
        m_field.for_each_cell_in(m_field.visible_rect(), [&](const Vector2<int>&) { ++visited; });
        EXPECT_EQ(visited, 0) << far;
    }
    int visited = 0;
    m_field.for_each_cell_in(Rect<int>(INT_MAX - 5, INT_MAX - 5, 22, 17), [&](const Vector2<int>&) { ++visited; });
    m_field.for_each_cell_in(Rect<int>(-3, -3, 20, 20), [&](const Vector2<int>&) { ++visited; });
    EXPECT_EQ(visited, 4);
}

// A saved field may hold any clock; the field's times run on across the
// end of the ints.
TEST_F(FieldLifeTest, TheClockRunsOnPastTheEndOfTheInts)
{
    Field field;
    field.set_map_id(2);
    testing::Bytes bytes = testing::write_record(nullptr, [&](BStream& out) { field.write(out); });
    // The clock is the ninth of the sixteen ints before the last byte.
    const std::size_t at = bytes.size() - 1 - 4 * 8;
    const unsigned near_end = 0x7fffffffu - 10;
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(near_end >> (8 * i));
    Field back;
    testing::read_record(bytes, nullptr, [&](BStream& in) { back.read(in); });
    ASSERT_EQ(back.clock(), 0x7fffffff - 10);
    back.set_state(state(Field::k_state_appearing));
    back.add_shock_wave(Vector2<float>(0, 0), 1.0f, 100.0f, 50);
    int spent = 0;
    while (static_cast<int>(back.state()) == Field::k_state_appearing && spent < 3000) {
        back.update(25, false);
        spent += 25;
    }
    EXPECT_EQ(spent, 1250);
    EXPECT_LT(back.clock(), 0);
    EXPECT_TRUE(back.shock_waves().empty());
}

TEST_F(FieldLifeTest, ResumingSilentlyChangesNoState)
{
    m_field.resume(true);
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_playing);
    EXPECT_TRUE(m_states.empty());
    m_field.set_state(state(Field::k_state_gone));
    m_states.clear();
    m_field.resume(false);
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_appearing);
    EXPECT_EQ(m_states, (std::vector<int>{1}));
    EXPECT_EQ(m_field.wave_start(), m_field.clock());
}

TEST_F(FieldLifeTest, TheSelectionIsKeptOnceTheGameHasEnded)
{
    std::vector<int> selections;
    m_field.m_selection_changed.connect([&](int s) { selections.push_back(s); }, this);
    m_field.set_selection(2);
    m_field.set_selection(2);
    m_field.set_state(GameState::win);
    m_field.set_selection(0);
    EXPECT_EQ(m_field.selection(), 2);
    EXPECT_EQ(selections, (std::vector<int>{2}));
    m_field.m_selection_changed.disconnect(this);
}

TEST_F(FieldLifeTest, AFightSetsItsFightersAndTheirAuraByTurn)
{
    m_profile.m_kind = GameKind::relaxed;
    m_profile.m_enemy_health = 50;
    m_field.set_map_id(6);
    m_field.apply_mission_config();
    m_field.set_rules(GameRules::fight);
    make_board(3, 3);
    m_field.start();
    // The relaxed kind: player 150 %, enemy 70 %, enemy's skill 50 %.
    EXPECT_EQ(m_field.player().current, 150 * 100 / 100);
    EXPECT_EQ(m_field.enemy().current, 70 * 80 / 100 * 50 / 100);
    EXPECT_EQ(m_field.enemy().iq, 50 * 60 / 100);
    EXPECT_EQ(m_field.player().spell, SpellType::aura);
    // One kind each of attack, heal and mana (the fixture has no attack),
    // then plain kinds up to five.
    ASSERT_EQ(m_field.kinds().size(), 5u);
    EXPECT_EQ(m_field.kinds()[0].kind, StrCache("herb"));
    EXPECT_EQ(m_field.kinds()[1].kind, StrCache("flask"));
    std::string text;
    ASSERT_NE(m_field.pedestal(), nullptr);
    ASSERT_TRUE(m_field.pedestal()->resolve("health1", text));
    EXPECT_EQ(text, std::to_string(m_field.enemy().current));
    m_field.enemy().current = 3;
    ASSERT_TRUE(m_field.pedestal()->resolve("health1", text));
    EXPECT_EQ(text, "3");
    ASSERT_TRUE(m_field.pedestal()->resolve("health0", text));
    EXPECT_EQ(text, "150");
    EXPECT_FALSE(m_field.pedestal()->resolve("health2", text));
}

TEST_F(FieldLifeTest, TheMissionSettingsAreReadAndReadAgainTheSame)
{
    m_field.set_map_id(2);
    m_field.apply_mission_config();
    EXPECT_EQ(m_field.map_path(), "maps/m2.map");
    EXPECT_EQ(m_field.growing_share(), 35);
    EXPECT_EQ(m_field.growing_time(), 8000);
    EXPECT_EQ(m_field.growing_limit(), 12);
    EXPECT_EQ(m_field.demons_limit(), 3);
    EXPECT_EQ(m_field.demons_on_screen(), 2);
    EXPECT_FALSE(m_field.head_light());
    EXPECT_EQ(m_field.bad_move(), 4);
    EXPECT_EQ(m_field.bad_talk(), StrCache("hall_bad"));
    ASSERT_EQ(m_field.explode_token_samples(0).size(), 2u);
    EXPECT_EQ(m_field.explode_token_samples(0)[1].id().m_name.str(), "sound/b.ogg");
    EXPECT_TRUE(m_field.explode_token_samples(1).empty());
    EXPECT_EQ(m_field.explode_samples().size(), 1u);
    EXPECT_EQ(m_field.explode_tones().size(), 3u);
    EXPECT_EQ(m_field.sample(Field::k_explode_plate_sample).id().m_name.str(), "sound/plate.ogg");
    EXPECT_EQ(m_field.sample(Field::k_win_sample).id().m_name.str(), "sound/win.ogg");
    EXPECT_EQ(m_field.sample(Field::k_select_sample).id().m_name.str(), "");
    EXPECT_NE(m_field.background(), nullptr);
    EXPECT_EQ(m_field.pedestal(), nullptr);
    EXPECT_EQ(m_field.view_centre(), Vector2<float>(0.5f, 0.5f));
    m_field.apply_mission_config();
    EXPECT_EQ(m_field.growing_share(), 35);
    EXPECT_EQ(m_field.explode_tones().size(), 3u);

    // The other mission has no background.
    m_field.set_map_id(6);
    m_field.apply_mission_config();
    EXPECT_EQ(m_field.background(), nullptr);
    EXPECT_EQ(m_field.map_path(), "maps/m6.map");
    m_field.set_map_id(5);
    EXPECT_THROW(m_field.apply_mission_config(), errors::MissionNotFound);
    EXPECT_EQ(m_field.map_path(), "maps/m6.map");
}

// The light weight streams the end samples.
TEST_F(FieldLifeTest, TheEndSamplesAreStreamedInTheLightWeight)
{
    const StrCache before = config_value(config_dataweight.name());
    config_dataweight.set(config_dataweight_lightweight.value());
    Field light;
    config_dataweight.set(before);
    Field full;
    EXPECT_EQ(light.sample(Field::k_win_sample).id().m_number, 1);
    EXPECT_EQ(light.sample(Field::k_fail_sample).id().m_number, 1);
    EXPECT_EQ(light.sample(Field::k_swap_sample).id().m_number, 0);
    EXPECT_EQ(full.sample(Field::k_win_sample).id().m_number, 0);
    light.set_map_id(2);
    light.apply_mission_config();
    EXPECT_EQ(light.sample(Field::k_win_sample).id().m_number, 1);
}

TEST_F(FieldLifeTest, ChoosingKindsPrefersCountAndNewColours)
{
    // No shuffle: every draw is 0, so element i goes to place 0 and back.
    set_sprite_random_source([] { return 0; });
    m_field.choose_token_kinds(CargoType::none, 2);
    // blue (count 2) scores 25; then red (a new colour) 15 beats green 10.
    ASSERT_EQ(m_field.kinds().size(), 2u);
    EXPECT_EQ(m_field.kinds()[0].kind, StrCache("blue"));
    EXPECT_EQ(m_field.kinds()[0].weight, 100);
    EXPECT_EQ(m_field.kinds()[1].kind, StrCache("red"));
    // Only what there is of a type.
    m_field.choose_token_kinds(CargoType::gold, 5);
    ASSERT_EQ(m_field.kinds().size(), 3u);
    EXPECT_EQ(m_field.kinds()[2].kind, StrCache("coin"));
    m_field.choose_token_kinds(CargoType::attack, 1);
    EXPECT_EQ(m_field.kinds().size(), 3u);
}

// A map may ask for any number of kinds: below the kinds it has, none more.
TEST_F(FieldLifeTest, AStartWithMoreKindsThanAskedForChoosesNone)
{
    for (const int count : {INT_MIN, -3, 1}) {
        Field field;
        field.set_map_id(2);
        make_cells(field, 2, 2);
        field.kinds() = {{StrCache("red"), 100}, {StrCache("green"), 100}};
        field.set_kind_count(count);
        field.start();
        EXPECT_EQ(field.kinds().size(), 2u) << count;
    }
}

TEST_F(FieldLifeTest, DrawsFollowTheWeightsAndSkipTheBannedKind)
{
    m_field.kinds() = {{StrCache("red"), 1}, {StrCache("green"), 3}};
    struct Case {
        int draw;
        const char* banned;
        int gen;
    };
    // c = draw x 4 / 32768 + 1.
    const Case cases[] = {{0, "", 11}, {8191, "", 11}, {8192, "", 12}, {32767, "", 12}, {0, "green", 11}};
    for (const Case& c : cases) {
        ScriptedDraws draws({c.draw});
        m_field.set_banned_kind(StrCache(c.banned), 100);
        SharedPtr<Token> token = m_field.random_token();
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(token->kind(), c.gen) << c.draw;
        EXPECT_EQ(token->field(), nullptr);
    }
    // A banned draw is drawn again.
    ScriptedDraws draws({0, 32767});
    m_field.set_banned_kind(StrCache("red"), 100);
    EXPECT_EQ(m_field.random_token()->kind(), 12);
    EXPECT_EQ(draws.left(), 0u);
}

// The tokens of a kind are made from one reading of its node: each has the
// node's values and a sprite of its own, built as the node's, which it hears.
TEST_F(FieldLifeTest, TokensOfAKindHaveTheNodesValuesAndSpritesOfTheirOwn)
{
    m_skin.add_text(SkinPath("items"), "lit \"vek::Token\" : field_token\n{\n  gen 21\n  fall_speed 650\n"
                                       "  sprite \"class vek::Sprite\" : plain\n  {\n    size \"(31, 1)\"\n"
                                       "    glow <child> \"class vek::Sprite\" : plain { size \"(32, 1)\" }\n  }\n}\n");
    std::vector<SharedPtr<Token>> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(m_field.make_token(StrCache("lit")));
    std::vector<Sprite*> sprites;
    for (const SharedPtr<Token>& token : made) {
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(token->kind(), 21);
        EXPECT_EQ(token->fall_speed(), 650.0f);
        EXPECT_EQ(token->swap_speed(), 500.0f);
        Sprite* sprite = token->sprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->size(), Vector2<float>(31, 1));
        std::vector<Sprite*> children;
        sprite->for_each_child([&](Sprite* child) { children.push_back(child); }, false);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0]->size(), Vector2<float>(32, 1));
        sprites.push_back(sprite);
        sprites.push_back(children[0]);
        // The token waits for its own sprite's event and hears it.
        token->await_event(StrCache("landed"));
        SpriteLogic::Event event;
        event.sprite = sprite;
        event.name = StrCache("landed");
        sprite->get_logic().fire(event);
        EXPECT_TRUE(token->awaited().empty());
    }
    std::sort(sprites.begin(), sprites.end());
    EXPECT_EQ(std::adjacent_find(sprites.begin(), sprites.end()), sprites.end());
}

// With nothing to draw the draw ends at once, with one report, and the
// fill stops there.
TEST_F(FieldLifeTest, NothingToDrawDrawsNothing)
{
    struct Case {
        const char* what;
        std::vector<Field::KindWeight> kinds;
        const char* banned;
    };
    const Case cases[] = {
        {"no kinds", {}, ""},
        {"no weight", {{StrCache("red"), 0}, {StrCache("green"), -4}}, ""},
        {"only the banned kind", {{StrCache("red"), 10}, {StrCache("green"), 0}}, "red"},
    };
    for (const Case& c : cases) {
        LogCapture errors;
        Field field;
        make_cells(field, 3, 3);
        field.kinds() = c.kinds;
        field.set_banned_kind(StrCache(c.banned), 1000);
        EXPECT_EQ(field.random_token(), nullptr) << c.what;
        EXPECT_EQ(errors.lines().size(), 2u) << c.what;
        field.fill_empty_cells(Rect<int>(0, 0, 3, 3), [](const Vector2<int>&) { return true; });
        EXPECT_TRUE(field.objects().empty()) << c.what;
        EXPECT_EQ(errors.lines().size(), 4u) << c.what;
    }
}

TEST_F(FieldLifeTest, TheStartFillMakesNoRun)
{
    m_field.set_map_id(2);
    make_board(7, 6);
    // Already on the map: two reds in a row the fill must not complete.
    put_token(m_field, Vector2<int>(0, 0), "red");
    put_token(m_field, Vector2<int>(1, 0), "red");
    m_field.kinds() = {{StrCache("red"), 100}, {StrCache("green"), 100}, {StrCache("blue"), 100}};
    m_field.fill_empty_cells(Rect<int>(0, 0, 7, 6), [](const Vector2<int>&) { return true; });
    EXPECT_EQ(m_field.objects().size(), 42u);
    TokenGrid grid;
    grid.resize(7, 6);
    m_field.for_each_cell([&](const Vector2<int>& p) { grid.set_token(p, m_field.cell_at(p)->token()); });
    EXPECT_FALSE(grid.find_matches(TokenGrid::MatchCallback()));
    // Placed at rest on their cells.
    const Token* token = m_field.cell_at(Vector2<int>(4, 5))->token();
    EXPECT_EQ(token->cell(), Vector2<int>(4, 5));
    EXPECT_FALSE(token->moving());
}

// When every draw makes a run, each kind is tried once and the last stays.
TEST_F(FieldLifeTest, TheStartFillEndsWhenEveryKindMakesARun)
{
    make_board(3, 1);
    put_token(m_field, Vector2<int>(0, 0), "red");
    put_token(m_field, Vector2<int>(1, 0), "red");
    m_field.kinds() = {{StrCache("red"), 100}};
    ScriptedDraws draws({0});
    m_field.fill_empty_cells(Rect<int>(0, 0, 3, 1), [](const Vector2<int>&) { return true; });
    ASSERT_NE(m_field.cell_at(Vector2<int>(2, 0))->token(), nullptr);
    EXPECT_EQ(m_field.cell_at(Vector2<int>(2, 0))->token()->kind(), 11);
    EXPECT_EQ(draws.left(), 0u);
}

// A pending deferred task of the field never runs on a dying field, and
// nothing it would add is left behind.
TEST_F(FieldLifeTest, NoFieldTaskRunsOnADyingField)
{
    Mainframe::create();
    struct Destroy {
        ~Destroy() { Mainframe::destroy(); }
    } destroy;
    Mainframe& mainframe = *Mainframe::instance();
    int ran = 0;
    auto field = std::make_unique<Field>();
    Field* raw = field.get();
    const auto task = [&ran, raw] {
        ++ran;
        raw->add_blocks(1);
        raw->add_task([&ran] { ++ran; }, 0);
    };
    field->add_task(task, 0);
    mainframe.step(false);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(field->blocks_left(), 1);
    // The task it added, and one more, are pending when the field goes.
    field->add_task(task, 60000);
    field.reset();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(mainframe.is_running());
}

} // namespace
} // namespace vek
