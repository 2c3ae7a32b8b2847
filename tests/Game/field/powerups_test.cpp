#include "powerupfixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/nippers.h"
#include "Game/pieces/token.h"

#include "sprite/sprite.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::build_board;
using testing::ScriptedDraws;

class PowerupTest : public testing::PowerupFixture {
protected:
    PowerupTest()
    {
        // A goal never met, so that the mission does not end.
        m_field.add_blocks(1);
    }

    Token* token(int x, int y) const { return m_field.cell_at(Vector2<int>(x, y))->token(); }
    Vector2<float> point(int x, int y) const { return m_field.cell_to_point(Vector2<int>(x, y)); }

    // Row by row: 'x' for a token that explodes, '.' for one that does not
    // or none.
    std::vector<std::string> exploding() const
    {
        return cell_rows([](const Cell* cell) {
            const Token* t = cell ? cell->token() : nullptr;
            return t && t->exploding() ? 'x' : '.';
        });
    }

    // The children of the effect layer, from the index on.
    std::vector<Sprite*> effects(int layer, int from = 0) const
    {
        std::vector<Sprite*> list;
        const Sprite& parent = m_field.effect_layer(layer);
        int i = 0;
        for (Sprite* child = parent.first_child(); child; child = parent.next_child(child), ++i)
            if (i >= from)
                list.push_back(child);
        return list;
    }

    // The aim taken with the power-up, then a click on the cell.
    void aim_and_click(Powerup powerup, int x, int y)
    {
        ASSERT_TRUE(m_field.use_powerup(static_cast<int>(powerup)));
        ASSERT_NE(m_field.selection(), 0);
        m_field.press(point(x, y), 1);
    }
};

using testing::state;

TEST_F(PowerupTest, APowerUpIsRefusedOnceTheGameIsOverInFightsAndUncharged)
{
    struct Case {
        const char* name;
        GameRules rules;
        int state;
        bool charged;
        // The sound of the refusal.
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"Failed", GameRules::normal, Field::k_state_fail, true, {}},
        {"Won", GameRules::normal, Field::k_state_win, true, {}},
        {"Fight", GameRules::fight, Field::k_state_playing, true, {}},
        {"Uncharged", GameRules::normal, Field::k_state_playing, false, {"bonus_unready"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Powerup p : {Powerup::hammer, Powerup::clock, Powerup::bomb, Powerup::nippers, Powerup::shocker,
                                Powerup::frog}) {
            Field field;
            build_board(field, {"rg", "gr"}, {"p.", ".i"});
            field.set_rules(c.rules);
            field.set_state(state(c.state));
            field.explosions().cascade = 2;
            std::vector<std::string> sounds;
            field.set_sound_observer([&](const std::string& sound, int) { sounds.push_back(sound); });
            give(p, 1, c.charged);
            EXPECT_FALSE(field.use_powerup(static_cast<int>(p)));
            EXPECT_EQ(sounds, c.sounds);
            EXPECT_EQ(charged(p), c.charged);
            EXPECT_EQ(field.selection(), 0);
            EXPECT_EQ(field.explosions().cascade, 2);
            EXPECT_EQ(field.bonus_time(), 0);
            EXPECT_EQ(field.powerup_time(), 0);
            EXPECT_FALSE(Mainframe::instance()->is_running());
        }
    }
    // The relaxed clock and numbers past the power-ups are never charged.
    for (const int p : {6, 7, -1}) {
        m_sounds.clear();
        EXPECT_FALSE(m_field.use_powerup(p));
        EXPECT_EQ(m_sounds, std::vector<std::string>{"bonus_unready"});
    }
}

// A second click on an aiming power-up ends its aim; the charge stays until
// the aim is used. The nippers aim only with a chain on the board.
TEST_F(PowerupTest, AClickOnAnAimingPowerUpTogglesItsAimAndKeepsTheCharge)
{
    struct Case {
        const char* name;
        Powerup powerup;
        std::vector<std::string> features;
        int mode;
    };
    const Case cases[] = {
        {"Hammer", Powerup::hammer, {"..", ".."}, 1},
        {"Bomb", Powerup::bomb, {"..", ".."}, 2},
        {"Nippers", Powerup::nippers, {"..", ".l"}, 3},
        {"NippersWithoutAChain", Powerup::nippers, {"p.", ".m"}, 0},
        {"Shocker", Powerup::shocker, {"..", ".."}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({"rg", "gr"}, c.features);
        give(c.powerup, 1);
        std::vector<int> modes;
        m_field.m_selection_changed.connect([&](int mode) { modes.push_back(mode); }, this);
        for (int click = 0; click < 2; ++click) {
            m_field.explosions().cascade = 3;
            EXPECT_TRUE(m_field.use_powerup(static_cast<int>(c.powerup)));
            EXPECT_EQ(m_field.explosions().cascade, 0);
            EXPECT_TRUE(charged(c.powerup));
        }
        m_field.m_selection_changed.disconnect(this);
        EXPECT_EQ(modes, c.mode ? std::vector<int>({c.mode, 0}) : std::vector<int>());
        EXPECT_TRUE(m_sounds.empty());
    }
}

// --- The hammer.

TEST_F(PowerupTest, TheHammerFallsOnABreakableToken450MsAfterTheClick)
{
    board({"rG", "gr"}, {"P.", ".."});
    give(Powerup::hammer, 1);
    // Not breakable: refused, the aim and the charge stay.
    aim_and_click(Powerup::hammer, 1, 0);
    EXPECT_EQ(m_sounds, std::vector<std::string>{"bonus_unready"});
    EXPECT_EQ(m_field.selection(), 1);
    EXPECT_TRUE(charged(Powerup::hammer));
    m_sounds.clear();

    m_field.press(point(0, 0), 1);
    EXPECT_EQ(m_field.selection(), 0);
    EXPECT_FALSE(charged(Powerup::hammer));
    const std::vector<Sprite*> shown = effects(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->size().x, 31);
    EXPECT_EQ(shown[0]->position(), token(0, 0)->position());
    wait(449);
    EXPECT_FALSE(token(0, 0)->exploding());
    EXPECT_TRUE(m_sounds.empty());
    wait(1);
    // Level 1 gives 2 hits: the token breaks and both plate layers go.
    EXPECT_TRUE(token(0, 0)->exploding());
    EXPECT_EQ(m_field.cell_at(Vector2<int>(0, 0))->plate(), 0);
    EXPECT_EQ(m_sounds, std::vector<std::string>{"use_bonus_hammer"});
    EXPECT_EQ(exploding(), (std::vector<std::string>{"x.", ".."}));
}

TEST_F(PowerupTest, AHammerBlowStillPendingWhenTheFieldGoesNeverFalls)
{
    auto field = std::make_unique<Field>();
    build_board(*field, {"rg", "gr"});
    std::vector<std::string> sounds;
    field->set_sound_observer([&](const std::string& sound, int) { sounds.push_back(sound); });
    give(Powerup::hammer, 1);
    ASSERT_TRUE(field->use_powerup(static_cast<int>(Powerup::hammer)));
    SharedPtr<Token> target(field->cell_at(Vector2<int>(0, 0))->token());
    field->press(field->cell_to_point(Vector2<int>(0, 0)), 1);
    ASSERT_TRUE(Mainframe::instance()->is_running());
    field.reset();
    wait(1000);
    EXPECT_FALSE(target->exploding());
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(Mainframe::instance()->is_running());
}

// A release after the end of the game applies no aim: the charge would be
// spent on a finished board.
TEST_F(PowerupTest, AnAimIsNotAppliedOnceTheGameIsOver)
{
    struct Case {
        const char* name;
        Powerup powerup;
    };
    const Case cases[] = {
        {"Hammer", Powerup::hammer},
        {"Bomb", Powerup::bomb},
        {"Nippers", Powerup::nippers},
        {"Shocker", Powerup::shocker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        build_board(field, {"rg", "gr"}, {"i.", ".."});
        give(c.powerup, 1);
        ASSERT_TRUE(field.use_powerup(static_cast<int>(c.powerup)));
        field.set_state(state(Field::k_state_fail));
        field.release(field.cell_to_point(Vector2<int>(0, 0)));
        EXPECT_TRUE(charged(c.powerup));
        wait(1000);
        EXPECT_EQ(field.cell_at(Vector2<int>(0, 0))->ice(), 1);
        EXPECT_EQ(field.objects().size(), 4u);
        EXPECT_EQ(field.effect_layer(0).child_count(), 0);
        EXPECT_FALSE(field.cell_at(Vector2<int>(1, 0))->token()->exploding());
    }
}

// --- The bomb.

TEST_F(PowerupTest, ABombAtACornerHitsTheCellsOfItsShapeThatExist)
{
    board({"rgbr", "gbrg", "brgb", "rgbr"});
    give(Powerup::bomb, 1);
    aim_and_click(Powerup::bomb, 0, 0);
    EXPECT_EQ(m_sounds, std::vector<std::string>{"use_bonus_dynamite"});
    EXPECT_EQ(exploding(), (std::vector<std::string>{"xx..", "xx..", "....", "...."}));
    const std::vector<Sprite*> shown = effects(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->size().x, 73);
    EXPECT_EQ(shown[0]->position(), point(0, 0));
    EXPECT_FLOAT_EQ(m_field.shake(), 2.0f);
    EXPECT_FALSE(charged(Powerup::bomb));
    EXPECT_EQ(m_field.selection(), 0);

    // A higher level shakes more, up to 3; the other shapes.
    struct Case {
        int level;
        Vector2<int> at;
        std::vector<std::string> hit;
    };
    const Case cases[] = {
        {2, {2, 2}, {"....", "..x.", ".xxx", "..x."}},
        {3, {1, 1}, {"xxx.", "xxxx", "xxx.", ".x.."}},
        {4, {3, 0}, {".xxx", ".xxx", ".xxx", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        board({"rgbr", "gbrg", "brgb", "rgbr"});
        const float shake = m_field.shake();
        give(Powerup::bomb, c.level);
        aim_and_click(Powerup::bomb, c.at.x, c.at.y);
        EXPECT_EQ(exploding(), c.hit);
        EXPECT_FLOAT_EQ(m_field.shake(), std::min(3.0f, shake + (c.level - 1) * 0.25f + 2.0f));
    }
}

TEST_F(PowerupTest, ABombOnATokenThatDoesNotBreakDoesNothing)
{
    board({"Rg", "gr"});
    give(Powerup::bomb, 1);
    aim_and_click(Powerup::bomb, 0, 0);
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_EQ(exploding(), (std::vector<std::string>{"..", ".."}));
    EXPECT_TRUE(charged(Powerup::bomb));
    EXPECT_EQ(m_field.selection(), 2);
}

// --- The nippers.

TEST_F(PowerupTest, TheNippersStartOnAChainedCellWithoutGloom)
{
    struct Case {
        const char* name;
        Vector2<int> at;
        bool started;
    };
    const Case cases[] = {
        {"Chain", {0, 0}, true},
        {"Liana", {1, 0}, true},
        {"NoIce", {0, 1}, false},
        {"Gloom", {1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({"rg", "gr"}, {"Il", ".m"});
        m_field.cell_at(Vector2<int>(1, 1))->set_ice(1);
        m_field.set_selection(0);
        m_sounds.clear();
        give(Powerup::nippers, 3);
        aim_and_click(Powerup::nippers, c.at.x, c.at.y);
        Nippers* nippers = nullptr;
        for (const SharedPtr<Item>& object : m_field.objects())
            if (auto* found = dynamic_cast<Nippers*>(object.get()))
                nippers = found;
        EXPECT_EQ(nippers != nullptr, c.started);
        EXPECT_EQ(charged(Powerup::nippers), !c.started);
        EXPECT_EQ(m_field.selection(), c.started ? 0 : 3);
        EXPECT_EQ(m_sounds, c.started ? std::vector<std::string>() : std::vector<std::string>{"bonus_unready"});
        if (!nippers)
            continue;
        EXPECT_EQ(nippers->size(), Vector2<float>(40, 40));
        EXPECT_EQ(nippers->layer(), Nippers::k_layer);
        // The first cell is cut at once.
        EXPECT_LT(m_field.cell_at(c.at)->ice(), c.at.x == 0 ? 2 : 3);
    }
}

// --- The shocker.

// 50 % of the 8 reds: the clicked one and 3 more, each joined by a beam to
// the nearest red already struck (the first in row order on a tie); a red
// under gloom is not among them.
TEST_F(PowerupTest, TheShockerStrikesItsShareOfTheKindAlongTheNearestPairs)
{
    board({"rrrgbr", "gbgbrg", "rrbrgr"}, {".m....", "......", "......"});
    give(Powerup::shocker, 1);
    aim_and_click(Powerup::shocker, 0, 0);
    EXPECT_EQ(m_sounds, std::vector<std::string>{"use_bonus_shocker"});
    EXPECT_EQ(exploding(), (std::vector<std::string>{"x.x...", "......", "xx...."}));
    struct Beam {
        Vector2<int> from;
        Vector2<int> to;
    };
    const Beam beams[] = {{{0, 0}, {2, 0}}, {{0, 0}, {0, 2}}, {{0, 2}, {1, 2}}};
    // The hits clear the gloom beside with an effect of their own.
    std::vector<Sprite*> shown = effects(0);
    shown.erase(std::remove_if(shown.begin(), shown.end(), [](const Sprite* s) { return s->size().x != 71; }),
                shown.end());
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i]->size().x, 71);
        EXPECT_EQ(shown[i]->find(StrCache("base"), false)->position(), point(beams[i].from.x, beams[i].from.y));
        EXPECT_EQ(shown[i]->find(StrCache("target"), false)->position(), point(beams[i].to.x, beams[i].to.y));
    }
    EXPECT_EQ(m_field.banned_kind(), StrCache("red"));
    EXPECT_EQ(m_field.banned_time(), 3000);
    EXPECT_FALSE(charged(Powerup::shocker));
    EXPECT_EQ(m_field.selection(), 0);
}

// A share of 0 still strikes the clicked token; without a ban time no kind
// is banned.
TEST_F(PowerupTest, TheShockerStrikesOneTokenAtLeast)
{
    board({"rrg", "grr"});
    give(Powerup::shocker, 2);
    aim_and_click(Powerup::shocker, 1, 1);
    EXPECT_EQ(exploding(), (std::vector<std::string>{"...", ".x."}));
    EXPECT_TRUE(effects(0).empty());
    EXPECT_EQ(m_field.banned_kind(), StrCache());
    EXPECT_EQ(m_field.banned_time(), 0);
}

// --- The clock.

// 15 seconds in a normal game: 5 at once, then two deliveries of 5
// seconds, 200 ms apart, for the screen to count in.
TEST_F(PowerupTest, TheClockDeliversTheRestOfItsTime)
{
    board({"rg", "gr"});
    std::vector<Field::CargoInfo> delivered;
    m_field.m_cargo.connect([&](Field::CargoInfo info) { delivered.push_back(info); }, this);
    give(Powerup::clock, 1);
    EXPECT_TRUE(m_field.use_powerup(static_cast<int>(Powerup::clock)));
    EXPECT_EQ(m_field.bonus_time(), 5000);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(timeline({0, 199, 1, 1000}, [&] { return delivered.size(); }),
              (std::vector<std::size_t>{1, 1, 2, 2}));
    for (const Field::CargoInfo& info : delivered) {
        EXPECT_EQ(info.type, Field::k_cargo_time);
        EXPECT_EQ(info.count, 5000);
        EXPECT_EQ(info.position, Vector2<float>(-2000, -2000));
        EXPECT_EQ(info.source, 0);
    }
    m_field.m_cargo.disconnect(this);
}

TEST_F(PowerupTest, TheClockAddsTimeWithinTheTenMinutes)
{
    struct Case {
        const char* name;
        GameKind kind;
        int mission_time;
        int elapsed;
        int bonus;
        int powerup_time;
    };
    // At rate 100.
    const Case cases[] = {
        {"Normal", GameKind::normal, 240000, 0, 5000, 0},
        {"NineFiftyEightLeft", GameKind::normal, 600000, 2000, 2000, 0},
        {"TimeIsUp", GameKind::normal, 240000, 300000, 5000, 0},
        {"Relaxed", GameKind::relaxed, 240000, 0, 0, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        build_board(field, {"rg", "gr"});
        field.set_mission_time(c.mission_time);
        field.add_elapsed_time(c.elapsed);
        std::vector<std::string> sounds;
        field.set_sound_observer([&](const std::string& sound, int) { sounds.push_back(sound); });
        m_profile.m_kind = c.kind;
        give(Powerup::clock, 1);
        EXPECT_TRUE(field.use_powerup(static_cast<int>(Powerup::clock)));
        EXPECT_EQ(sounds, std::vector<std::string>{"use_bonus_time"});
        EXPECT_EQ(field.bonus_time(), c.bonus);
        EXPECT_EQ(field.powerup_time(), c.powerup_time);
        EXPECT_FALSE(charged(Powerup::clock));
        EXPECT_EQ(field.selection(), 0);
    }
}

// --- The frogs.

class FrogTest : public PowerupTest {
protected:
    // Plates under three breakable tokens: only these are worth a frog.
    void frog_board() { board({"rgb", "gbr", "Rrg"}, {"p.p", "...", "p.p"}); }
};

// Without repeat, in turns of 500 ms; fewer good cells than frogs, fewer
// frogs.
TEST_F(FrogTest, FrogsLeaveOneAfterTheOtherForCellsWorthAHitAndNeverTheSameCell)
{
    frog_board();
    give(Powerup::frog, 2);
    m_field.explosions().cascade = 4;
    {
        // Drawn from (0, 0) (2, 0) (2, 2): the last, the first, the one left.
        ScriptedDraws draws({32767, 0, 0});
        EXPECT_TRUE(m_field.use_powerup(static_cast<int>(Powerup::frog)));
        EXPECT_EQ(draws.left(), 0u);
    }
    EXPECT_EQ(m_field.explosions().cascade, 0);
    EXPECT_FALSE(charged(Powerup::frog));
    EXPECT_EQ(m_field.selection(), 0);
    EXPECT_EQ(timeline({0, 499, 1, 499, 1, 5000}, [&] { return m_sounds.size(); }),
              (std::vector<std::size_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(m_sounds, std::vector<std::string>(3, "use_bonus_frog"));
    // Two hits each: the tokens break and their plates go.
    EXPECT_EQ(exploding(), (std::vector<std::string>{"x.x", "...", "..x"}));
    for (const Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(2, 0), Vector2<int>(2, 2)})
        EXPECT_EQ(m_field.cell_at(p)->plate(), 0);
    EXPECT_EQ(m_field.cell_at(Vector2<int>(0, 2))->plate(), 1);
    EXPECT_FALSE(Mainframe::instance()->is_running());
}

// From the panel's frog on the screen, up at 1200 px/s and down at
// 1000 px/s2: it lands when it comes down to the cell, at the top of its
// flight when the cell lies above its reach.
TEST_F(FrogTest, AFrogFliesOnAParabolaAndLandsOnItsCell)
{
    struct Case {
        const char* name;
        Vector2<float> view;
        Vector2<int> cell;
        int flight_ms;
    };
    // The start is (800, 740) on the screen.
    const Case cases[] = {
        // (1200 + sqrt(1200^2 - 2 x 1000 x 356)) / 1000 s.
        {"Below", {-512, -384}, {2, 0}, 2053},
        {"LowerDown", {-512, -384}, {2, 2}, 2167},
        // Up to 720 px above the start: the cell at 0 lies 1020 px above it.
        {"AboveTheReach", {-512, 1000}, {2, 0}, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frog_board();
        give(Powerup::frog, 1);
        m_field.set_view_position(c.view);
        const int before = m_field.effect_layer(1).child_count();
        m_field.frog_jump(c.cell.x, c.cell.y);
        const std::vector<Sprite*> frogs = effects(1, before);
        ASSERT_EQ(frogs.size(), 1u);
        EXPECT_EQ(frogs[0]->size().x, 74);
        EXPECT_EQ(frogs[0]->position(), c.view + Vector2<float>(800, 740));
        wait(c.flight_ms - 1);
        EXPECT_FALSE(token(c.cell.x, c.cell.y)->exploding());
        wait(1);
        EXPECT_TRUE(token(c.cell.x, c.cell.y)->exploding());
        const std::vector<Sprite*> strikes = effects(1, before + 1);
        ASSERT_EQ(strikes.size(), 1u);
        EXPECT_EQ(strikes[0]->size().x, 72);
        EXPECT_EQ(strikes[0]->position(), point(c.cell.x, c.cell.y));
        EXPECT_FALSE(Mainframe::instance()->is_running());
    }
}

TEST_F(FrogTest, NoFrogJumpsOnceTheGameIsOver)
{
    frog_board();
    give(Powerup::frog, 1);
    m_field.set_state(state(Field::k_state_win));
    m_sounds.clear();
    m_field.frog_jump(0, 0);
    wait(5000);
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_EQ(m_field.effect_layer(1).child_count(), 0);
    EXPECT_FALSE(token(0, 0)->exploding());
}

} // namespace
} // namespace vek
