// What the board earns flies on the match-3 screen and takes effect where
// it lands: each cargo's flight (kind, start, target, speed) with the draws
// scripted, and what its arrival does; gold credited on arrival or when the
// screen is covered; charges lost to full power-ups and the remark they
// bring; prize boxes opened by their key, and not once they are gone; the
// power-up panel's choice handed to the board and the board's tool shown
// on the panel.
#include "gameframetest.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/prize.h"
#include "Game/service/game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::ScriptedDraws;

// Each kind's flight moves on by an event near its end, as the game's do.
std::string profit_nodes()
{
    // Builds one skin block for each of the seven cargo kinds. Every block has a "fly" sprite
    // whose EventController fires "arrived" at 0.98 of its timer, and an "appear" sprite. Only
    // profit_time also gets a "start" sprite, which the clock test below looks for at the clock's
    // indicator.
    std::string nodes;
    // This list has to match the one in the fixture's constructor, which removes these same nodes
    // before the text is added again.
    for (const char* kind : {"profit_gold", "profit_bonus", "profit_hit", "profit_heal", "profit_shield",
                             "profit_time", "profit_open"})
        nodes += std::string(kind) +
                 " {\n"
                 "  fly \"class vek::Sprite\" : screentest.node { timer : screentest.timer { }\n"
                 "    arrived <controller> \"class vek::EventController\" : screentest.ctl { event_name arrived\n"
                 "      events \"{ 0.98, 0 }\" } }\n"
                 "  appear \"class vek::Sprite\" : screentest.node { timer : screentest.timer { } }\n" +
                 (std::string(kind) == "profit_time"
                      ? "  start \"class vek::Sprite\" : screentest.node { timer : screentest.timer { } }\n"
                      : "") +
                 "}\n";
    return nodes;
}

// Match-3 screen fixture for flights. It adds the effect nodes, a clock indicator, a frame
// indicator sprite and a prize box item to the skin, and it starts each test with a normal game in
// which no power-up is owned.
class GameFrameFlightsTest : public testing::GameFrameTest {
protected:
    GameFrameFlightsTest()
    {
        Skin& skin = *Skin::instance();
        // Any node left under these names is removed before profit_nodes() adds fresh ones, so
        // each test starts from the same nodes.
        for (const char* kind : {"profit_gold", "profit_bonus", "profit_hit", "profit_heal", "profit_shield",
                                 "profit_time", "profit_open"})
            if (skin_has_node(SkinPath((std::string("effects.") + kind).c_str()), false))
                skin.remove_node(SkinPath((std::string("effects.") + kind).c_str()));
        skin.add_text(SkinPath("effects"), profit_nodes());
        // The clock's indicator beyond the panel's others, 60 apart from x 0.
        skin.add_text(SkinPath("panels.powerup"), "clock <indicator> : control { x 300 y 10 sx 50 sy 80 }");
        // The lock's key starts at the frame's indicator.
        skin.add_text(SkinPath("frames.game_frame"),
                      "sprite \"class vek::Sprite\" : screentest.node {\n"
                      "  indicator <child> \"class vek::Sprite\" : screentest.node { position \"(300, 20)\" } }");
        // The box item that create_item_from_skin turns into a Prize in the prize test.
        skin.add_text(SkinPath(), "flighttest { box \"vek::Prize\" : field_token { gen -1 } }");
        m_profile.m_kind = GameKind::normal;
        // Every power-up is reset, so none is owned or charged until a case sets one.
        m_profile.m_powerups = {};
    }

    // The screen point of a power-up's indicator centre: the fixture's are
    // 50 x 80 at y 10.
    Vector2<float> indicator(int x) const
    {
        // The panel's origin starts at (0, 0) in local coordinates and is mapped to the screen.
        // The indicator point follows from it.
        Vector2<int> corner(0, 0);
        game_frame->powerup_panel.local_to_screen(corner);
        // The offsets 24 and 39 place the point inside the 50 x 80 indicator. For example, with
        // the panel at the screen origin, indicator(300) gives (324, 49).
        return Vector2<float>(static_cast<float>(corner.x + x + 24), static_cast<float>(corner.y + 10 + 39));
    }
    Vector2<float> match_point(const Vector2<float>& at) const
    {
        // field_to_screen gives whole pixels. They become floats here so they compare directly
        // with a flight's from/to.
        const Vector2<int> p = game_frame->field->field_to_screen(at);
        return Vector2<float>(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    // Walks the clock until every flight has landed, at most a few seconds.
    void land()
    {
        // Up to 80 walks of 100 ms each. The loop stops as soon as m_flights is empty.
        for (int ms = 0; ms < 8000 && !game_frame->m_flights.empty(); ms += 100)
            walk(100);
        EXPECT_TRUE(game_frame->m_flights.empty()) << "a flight never landed";
    }
    void cargo(int type, int count, const Vector2<float>& at, int side)
    {
        Field::CargoInfo info;
        info.type = type;
        info.count = count;
        info.position = at;
        info.source = side;
        // Calls on_cargo directly, without the board's deferred delivery. In these cases, source 0
        // is the player, 1 the enemy and -1 nobody.
        game_frame->on_cargo(info);
    }
    // A rival's sprite that any point hits: the player's at (100, 500), the
    // enemy's at (700, 100), both 100 x 50.
    void give_rivals()
    {
        Field& field = *game_frame->field;
        // Each sprite's top-left corner and its 100 x 50 size decide where hits, heals and mana
        // may land.
        field.player().sprite = testing::scene_sprite("player", 100, 500, 100, 50);
        field.enemy().sprite = testing::scene_sprite("enemy", 700, 100, 100, 50);
        for (Field::Fighter* fighter : {&field.player(), &field.enemy()}) {
            fighter->health = 100;
            // Current 50 out of a health of 100 leaves room above for a heal of 4 and below for a
            // hit of 6.
            fighter->current = 50;
            fighter->shield = 0;
            fighter->mana = 0;
            fighter->spell = SpellType::aura;
        }
        GameData::instance()->m_spells[0].mana = 100;
    }
    // Charges are stored as floats and are cut to int here for exact comparison.
    int charge(Powerup p) const { return static_cast<int>(m_profile.m_powerups[static_cast<std::size_t>(p)].charge); }
    int count_of(const std::vector<std::string>& list, const char* id) const
    {
        int n = 0;
        for (const std::string& s : list)
            n += s == id;
        return n;
    }
};

// Draws that land a bow's handles anywhere: the flight's own four.
const std::vector<int> k_bow = {100, 200, 300, 400};

std::vector<int> then_bow(std::vector<int> draws)
{
    // The case's own draws come first, and the flight's four bow draws are used last.
    draws.insert(draws.end(), k_bow.begin(), k_bow.end());
    return draws;
}

TEST_F(GameFrameFlightsTest, EachCargoFliesItsKindFromItsStartToItsTargetAndActsOnArrival)
{
    open(2);
    ASSERT_NE(game_frame->field, nullptr);
    // After open(2) and a 3 s walk the field is playing, as the panel test asserts.
    walk(3000);
    Field& field = *game_frame->field;
    const Vector2<float> at(2.5f, 1.0f);
    struct Case {
        const char* label;
        const char* device;
        // Before the cargo: the board's state and the profile's power-ups.
        std::function<void()> prepare;
        std::function<void()> send;
        std::vector<int> draws;
        const char* kind;
        Vector2<float> from;
        Vector2<float> to;
        float speed;
        // What the arrival changes, and by how much.
        std::function<int()> observe;
        int change;
    };
    // Only the hammer is owned, and it has no charge, so the single draw in "charge" has exactly
    // one target.
    const auto hammer_empty = [this] {
        m_profile.m_powerups = {};
        m_profile.m_powerups[0].level = 1;
    };
    // The hammer and the bomb are owned and both empty. The reward for the bomb flies to the
    // second indicator at x 60.
    const auto hammer_and_bomb_empty = [this] {
        m_profile.m_powerups = {};
        m_profile.m_powerups[0].level = 1;
        m_profile.m_powerups[2].level = 1;
    };
    // The field's state picks whose turn it is. Heal and mana go to the player while playing and
    // to the enemy while waiting.
    const auto playing = [&field] { field.set_state(static_cast<GameState>(Field::k_state_playing)); };
    const auto waiting = [&field] { field.set_state(static_cast<GameState>(Field::k_state_waiting)); };
    // Draws run from 0 to 32767, with y drawn before x. For the player's attack on the enemy
    // sprite at (700, 100), 16384 gives half of 50 for y and 8192 a quarter of 100 for x, so the
    // point is (725, 125). Nobody to hit gives (512, 192), which is a half and a quarter of a 1024
    // x 768 screen. The heal 0, 16384 on the player gives (150, 500). A clock cargo at x -1001
    // starts from the clock's indicator, but on iphone the cargo at -1000 starts at its board
    // point.
    const std::vector<Case> cases = {
        {"gold", "desktop", playing, [&] { cargo(0, 7, at, 0); }, k_bow, "profit_gold", match_point(at), {234, 56},
         1.0f, [this] { return m_profile.m_gold; }, 7},
        // One owned power-up to charge: one draw picks it.
        {"charge", "desktop", hammer_empty, [&] { cargo(1, 5, at, 0); }, then_bow({20000}), "profit_bonus",
         match_point(at), indicator(0), 1.0f, [this] { return charge(Powerup::hammer); }, 5},
        // None to charge: right band for x, the band's middle; left band
        // for y, its start.
        {"charge lost", "desktop", [this] { m_profile.m_powerups = {}; }, [&] { cargo(1, 5, at, 0); },
         then_bow({0, 16384, 20000, 0}), "profit_bonus", match_point(at), {0.9f * 1024, 0}, 1.0f,
         [this] { return charge(Powerup::hammer); }, 0},
        {"charge lost, other ends", "desktop", [this] { m_profile.m_powerups = {}; }, [&] { cargo(1, 5, at, 0); },
         then_bow({16384, 8192, 16383, 32767}), "profit_bonus", match_point(at),
         {0.05f * 1024, 0.8f * 768 + 0.2f * 768 * (32767.0f / 32768.0f)}, 1.0f,
         [this] { return charge(Powerup::hammer); }, 0},
        // The player's attack on the enemy: a point of its sprite (y drawn
        // first).
        {"attack by the player", "desktop", playing, [&] { cargo(2, 6, at, 0); }, then_bow({16384, 8192}),
         "profit_hit", match_point(at), {725, 125}, 1.4f, [&field] { return field.enemy().current; }, -6},
        {"attack by the enemy", "desktop", playing, [&] { cargo(2, 6, at, 1); }, then_bow({0, 0}), "profit_hit",
         match_point(at), {100, 500}, 1.4f, [&field] { return field.player().current; }, -6},
        // Sent back with nobody to hit: anywhere on the screen, to no one.
        {"attack on nobody", "desktop", playing, [&] { cargo(2, 6, at, -1); }, then_bow({16384, 8192}),
         "profit_hit", match_point(at), {512, 192}, 1.4f,
         [&field] { return field.player().current + field.enemy().current; }, 0},
        {"heal in the player's turn", "desktop", playing, [&] { cargo(3, 4, at, 0); }, then_bow({0, 16384}),
         "profit_heal", match_point(at), {150, 500}, 1.0f, [&field] { return field.player().current; }, 4},
        {"heal in the enemy's turn", "desktop", waiting, [&] { cargo(3, 4, at, 1); }, then_bow({0, 0}),
         "profit_heal", match_point(at), {700, 100}, 1.0f, [&field] { return field.enemy().current; }, 4},
        {"mana in the player's turn", "desktop", playing, [&] { cargo(4, 30, at, 0); }, k_bow, "profit_shield",
         match_point(at), {100, 500}, 1.0f, [&field] { return field.player().mana; }, 30},
        {"mana in the enemy's turn", "desktop", waiting, [&] { cargo(4, 30, at, 1); }, k_bow, "profit_shield",
         match_point(at), {700, 100}, 1.0f, [&field] { return field.enemy().mana; }, 30},
        {"time from the board", "desktop", playing, [&] { cargo(5, 4000, at, 0); }, k_bow, "profit_time",
         match_point(at), {116, 168}, 1.0f, [&field] { return field.bonus_time(); }, 4000},
        // Sent by the clock power-up: from its indicator.
        {"time from the clock", "desktop", playing, [&] { cargo(5, 4000, {-1001, 0}, 0); }, k_bow, "profit_time",
         indicator(300), {116, 168}, 1.0f, [&field] { return field.bonus_time(); }, 4000},
        {"time from the board, iphone", "iphone", playing, [&] { cargo(5, 4000, {-1000, 0}, 0); }, k_bow,
         "profit_time", match_point({-1000, 0}), {96, 80}, 1.0f, [&field] { return field.bonus_time(); }, 4000},
        {"reward", "desktop", hammer_and_bomb_empty,
         [&] { game_frame->on_powerup_reward(static_cast<int>(Powerup::bomb), 3, {400, 300}); }, k_bow,
         "profit_bonus", {400, 300}, indicator(60), 1.0f, [this] { return charge(Powerup::bomb); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The device is set for each case, because the time target differs: (116, 168) on desktop
        // and (96, 80) on iphone.
        global_config().set("device", c.device);
        // The rivals are reset for every case, so one case's hit or heal does not carry into the
        // next.
        give_rivals();
        field.set_mission_time(100000);
        c.prepare();
        const int before = c.observe();
        {
            // The draws are scripted only while the cargo is sent. Leaving this scope before
            // landing keeps the flight's walk free of them.
            ScriptedDraws draws(c.draws);
            c.send();
            // Every scripted draw must be used, so a draw that is missing or extra shows up here.
            EXPECT_EQ(draws.left(), 0u);
        }
        ASSERT_EQ(game_frame->m_flights.size(), 1u);
        const PlayFrame::Flight& flight = game_frame->m_flights.front();
        EXPECT_STREQ(flight.kind.c_str(), c.kind);
        // Past its flying phase at once.
        EXPECT_EQ(flight.phase, 2);
        EXPECT_FLOAT_EQ(flight.from.x, c.from.x);
        EXPECT_FLOAT_EQ(flight.from.y, c.from.y);
        EXPECT_FLOAT_EQ(flight.to.x, c.to.x);
        EXPECT_FLOAT_EQ(flight.to.y, c.to.y);
        EXPECT_FLOAT_EQ(flight.speed, c.speed);
        // Nothing changes on sending; the effect comes only when the flight lands.
        EXPECT_EQ(c.observe(), before) << "before it lands";
        land();
        EXPECT_EQ(c.observe() - before, c.change);
    }
}

TEST_F(GameFrameFlightsTest, UnknownCargoStartsNoFlight)
{
    open(2);
    // Types just below and above those the other test sends start no flight.
    for (int type : {-1, 7}) {
        ScriptedDraws draws;
        cargo(type, 5, {1, 1}, 0);
        EXPECT_TRUE(game_frame->m_flights.empty()) << type;
    }
}

TEST_F(GameFrameFlightsTest, GoldIsCreditedWhenItLandsOrWhenTheScreenIsCovered)
{
    for (bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "lands");
        open(2);
        walk(3000);
        m_profile.m_gold = 10;
        // As the board hands it on: through the deferred signal.
        game_frame->field->deliver_cargo(0, 7, {1, 1}, 0);
        // The deferred signal runs only when the loop is pumped, and only then does the flight
        // exist.
        pump();
        ASSERT_EQ(game_frame->m_flights.size(), 1u);
        EXPECT_EQ(m_profile.m_gold, 10);
        if (covered) {
            // Covering the screen credits the 7 gold at once, going from 10 to 17, and drops the
            // flight that was still in the air.
            push_cover();
            EXPECT_EQ(m_profile.m_gold, 17);
            EXPECT_TRUE(game_frame->m_flights.empty());
            pop_cover();
        } else {
            land();
            EXPECT_EQ(m_profile.m_gold, 17);
        }
        close();
    }
}

// Charges that no owned power-up can take are lost; past 25 of them, the
// hammer's owner hears of it, every time after too, until a charge finds a
// power-up again.
TEST_F(GameFrameFlightsTest, ChargesLostToFullPowerUpsBringTheRemarkPastTwentyFive)
{
    struct Step {
        int count;
        // The bomb wants charge again before this step.
        bool bomb_empty;
        // The running count of lost charges expected after the step, and the number of remarks
        // heard so far in the case.
        int overflow;
        int remarks;
    };
    struct Case {
        const char* label;
        int hammer_level;
        std::vector<Step> steps;
    };
    // In "hammer owned", 10 and then 15 bring the count to 25 with no remark. Each of the next
    // single charges (26, then 27) brings one. When the bomb empties, the 4 charges reset the
    // count to 0, and a later single charge restarts it at 1. Without a hammer, nothing is
    // counted.
    const std::vector<Case> cases = {
        {"hammer owned", 1, {{10, false, 10, 0}, {15, false, 25, 0}, {1, false, 26, 1}, {1, false, 27, 2},
                             {4, true, 0, 2}, {1, false, 1, 2}}},
        {"at once", 1, {{26, false, 26, 1}}},
        {"no hammer", 0, {{20, false, 0, 0}, {20, false, 0, 0}}},
    };
    std::vector<std::string> shown;
    // Every talk shown is recorded by its id, which is how the remarks are counted.
    game->set_talk_observer([&shown](const StrCache& id, bool) { shown.push_back(id.c_str()); });
    open(2);
    walk(3000);
    // The remark as any other talk that shows every time.
    GameData& data = *GameData::instance();
    // The remark takes a copy of "remark1", so it shows every time it is asked for.
    data.m_talks[StrCache("powerup_all_full")] = data.m_talks.at(StrCache("remark1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The count is cleared so that each case starts from zero lost charges.
        game_frame->powerup_overflow = 0;
        const int remarks_before = count_of(shown, "powerup_all_full");
        for (const Step& s : c.steps) {
            m_profile.m_powerups = {};
            // Both power-ups are refilled to 1000 before each step. Only the bomb can be left
            // empty.
            m_profile.m_powerups[0] = {c.hammer_level, 1000.0f};
            m_profile.m_powerups[2] = {1, s.bomb_empty ? 0.0f : 1000.0f};
            cargo(1, s.count, {1, 1}, 0);
            pump();
            EXPECT_EQ(game_frame->powerup_overflow, s.overflow) << s.count;
            EXPECT_EQ(count_of(shown, "powerup_all_full") - remarks_before, s.remarks) << s.count;
            // The remark is closed, so the next step's remark can show again.
            game->close_talk();
        }
        // The flights still in the air are landed before the next case.
        land();
    }
}

TEST_F(GameFrameFlightsTest, APrizeBoxOpensWhenItsKeyLandsAndNotOnceItIsGone)
{
    struct Case {
        const char* label;
        const char* device;
        // What becomes of the box: 0 stays, 1 taken off the board but held,
        // 2 taken off and freed; and when: before the cargo is handled or
        // while the key flies.
        int gone;
        bool before_handled;
        bool flies;
        bool opened;
        bool reported;
    };
    const Case cases[] = {
        {"stays", "desktop", 0, false, true, true, false},
        {"taken off while the key flies", "desktop", 1, false, true, false, false},
        {"freed while the key flies", "desktop", 2, false, true, false, false},
        {"taken off before", "desktop", 1, true, false, false, true},
        {"freed before", "desktop", 2, true, false, false, true},
        {"iphone", "iphone", 0, false, false, true, false},
        {"iphone, freed before", "iphone", 2, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        global_config().set("device", c.device);
        open(2);
        walk(3000);
        Field& field = *game_frame->field;
        Prize* made = nullptr;
        create_item_from_skin(SkinPath("flighttest.box"), made);
        ASSERT_NE(made, nullptr);
        // The SharedPtr owns the box. Setting it to nullptr inside vanish() is the "freed" case.
        SharedPtr<Prize> box(made);
        box->set_cell(Vector2<int>(1, 1));
        field.add_object(box.get());
        const Vector2<float> where = match_point(box->position());
        const auto vanish = [&] {
            if (c.gone == 0)
                return;
            field.remove_object(box.get());
            if (c.gone == 2)
                box = nullptr;
        };
        sounds.clear();
        // The number of reports already logged, so that only this case's reports are counted.
        const int reports = logged("Unreachable point reached.");
        field.request_prize_open(box.get());
        // Removing the box before the pump means the deferred request finds it gone. The case then
        // expects one report and no flight.
        if (c.before_handled)
            vanish();
        pump();
        EXPECT_EQ(logged("Unreachable point reached.") - reports, c.reported ? 1 : 0);
        ASSERT_EQ(game_frame->m_flights.size(), c.flies ? 1u : 0u);
        if (c.flies) {
            const PlayFrame::Flight& flight = game_frame->m_flights.front();
            EXPECT_STREQ(flight.kind.c_str(), "profit_open");
            // The key starts at the frame's indicator sprite placed at (300, 20) in the skin.
            EXPECT_FLOAT_EQ(flight.from.x, 300);
            EXPECT_FLOAT_EQ(flight.from.y, 20);
            EXPECT_FLOAT_EQ(flight.to.x, where.x);
            EXPECT_FLOAT_EQ(flight.to.y, where.y);
            EXPECT_EQ(count_of(sounds, "open_light2"), 0) << "not before the key lands";
            // Removing the box while the key flies stops the opening sound when the key lands.
            vanish();
            land();
        }
        EXPECT_EQ(count_of(sounds, "open_light2"), c.opened ? 1 : 0);
        close();
    }
}

TEST_F(GameFrameFlightsTest, AChosenPowerUpGoesToTheBoardUnlessATalkShows)
{
    struct Case {
        const char* label;
        const char* control;
        Powerup chosen;
        bool charged;
        bool talk;
        // The board's tool afterwards, starting from the hammer's.
        int mode;
        bool sound;
        bool captured;
    };
    const Case cases[] = {
        {"bomb", "mouse", Powerup::bomb, true, false, 2, true, false},
        {"bomb by touch", "touch", Powerup::bomb, true, false, 2, true, true},
        {"the hammer again", "mouse", Powerup::hammer, true, false, 0, true, false},
        {"not charged", "mouse", Powerup::bomb, false, false, 1, false, false},
        {"while a talk shows", "mouse", Powerup::bomb, true, true, 1, false, false},
        {"none", "touch", PowerupPanel::k_none, true, false, 0, false, false},
        {"none while a talk shows", "mouse", PowerupPanel::k_none, true, true, 0, false, false},
    };
    open(2);
    walk(3000);
    Field& field = *game_frame->field;
    ASSERT_EQ(static_cast<int>(field.state()), Field::k_state_playing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        global_config().set("control", c.control);
        // Indexes 0 and 2 are the hammer and the bomb. Their charge is either 1000 or 0.
        for (int p : {0, 2})
            m_profile.m_powerups[static_cast<std::size_t>(p)] = {1, c.charged ? 1000.0f : 0.0f};
        // Mode 1 is the hammer's tool, as the panel test maps it. Each case starts from it.
        field.set_selection(1);
        if (c.talk)
            game->show_talk(StrCache("remark1"), false);
        sounds.clear();
        game_frame->powerup_panel.m_selected.emit(c.chosen);
        pump();
        // Choosing the hammer again returns mode 0, and k_none gives 0 even while a talk shows. An
        // empty power-up or a talk keeps mode 1.
        EXPECT_EQ(field.selection(), c.mode);
        EXPECT_EQ(count_of(sounds, "bonus_select"), c.sound ? 1 : 0);
        EXPECT_EQ(game_frame->has_mouse_capture(), c.captured);
        // The capture is released so that the next case starts without it.
        if (game_frame->has_mouse_capture())
            game_frame->release_mouse();
        game->close_talk();
    }
}

TEST_F(GameFrameFlightsTest, TheClockChosenPlaysItsStartAtItsIndicator)
{
    open(2);
    walk(3000);
    // Index 1 is the clock, and it is given a full charge.
    m_profile.m_powerups[1] = {1, 1000.0f};
    sounds.clear();
    game_frame->on_powerup_chosen(Powerup::clock);
    const Vector2<float> centre = indicator(300);
    int at_clock = 0;
    // Effect sprites are counted at exactly the clock indicator's centre, and only one may be
    // there.
    for (Sprite* s = game_frame->effects().first_child(); s; s = game_frame->effects().next_child(s))
        at_clock += s->position().x == centre.x && s->position().y == centre.y;
    EXPECT_EQ(at_clock, 1);
    EXPECT_EQ(count_of(sounds, "bonus_select"), 1);
}

TEST_F(GameFrameFlightsTest, ThePanelShowsTheBoardsTool)
{
    // Modes 1 to 4 are the four tools. Modes 0, 5 and 6 show no power-up.
    const std::pair<int, Powerup> cases[] = {
        {1, Powerup::hammer}, {2, Powerup::bomb},           {3, Powerup::nippers},       {4, Powerup::shocker},
        {0, PowerupPanel::k_none}, {5, PowerupPanel::k_none}, {6, PowerupPanel::k_none},
    };
    open(2);
    for (const auto& [mode, shown] : cases) {
        // The panel is first moved to relax_clock, so each check sees a value set by the board's
        // mode.
        game_frame->powerup_panel.select(Powerup::relax_clock);
        game_frame->field->set_selection(mode);
        pump();
        EXPECT_EQ(game_frame->powerup_panel.current(), shown) << mode;
    }
}

} // namespace
} // namespace vek
