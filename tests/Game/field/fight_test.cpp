// A fight on a board built in code: the turns passing as the board rests,
// the extra move of a long run, the enemy's delayed move and the guards
// that keep it to one move in its own turn, and what attacks, heals and
// mana do to a fighter.
#include "boardrows.h"
#include "fieldfixture.h"

#include "Game/pieces/cargo.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "mainframe/mainframe.h"
#include "sprite/sprite.h"
#include "sprite/spritelogic.h"
#include "sprite/spriterandom.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::build_board;
using testing::FieldFixture;

// A fighter's picture that logs every value its "shield" variable takes.
class ShieldLog : public Sprite {
public:
    ShieldLog()
    {
        SpriteLogic::Variable variable;
        variable.name = StrCache("shield");
        variable.width = 3;
        variable.value_names = {StrCache("off"), StrCache("appear"), StrCache("idle"), StrCache("disappear"),
                                StrCache("reflect")};
        get_logic().add_variable(variable);
    }
    void show(const char* value)
    {
        set_var_by_name(StrCache("shield"), StrCache(value));
        shown.clear();
    }
    void state_changed() override
    {
        Sprite::state_changed();
        shown.push_back(get_var_name(StrCache("shield")).c_str());
    }
    std::vector<std::string> shown;
};

class FightTest : public FieldFixture {
protected:
    FightTest()
    {
        Mainframe::create();
        testing::add_breakable_kinds(m_skin);
        // Each brings a child that says which it was.
        m_skin.add_text(SkinPath("effects"),
                        "rival_hit \"class vek::Sprite\" : plain\n"
                        "{ size \"(61, 1)\" spark <child> \"class vek::Sprite\" : plain { size \"(61, 2)\" } }\n"
                        "rival_heal \"class vek::Sprite\" : plain\n"
                        "{ size \"(62, 1)\" glow <child> \"class vek::Sprite\" : plain { size \"(62, 2)\" } }\n");
        // The scripted draws first, then the fixture's steady ones.
        set_sprite_random_source([this] {
            if (m_draws.empty())
                return m_next_draw++ * 7919 % 32768;
            const int draw = m_draws.front();
            m_draws.pop_front();
            return draw;
        });
        m_field.kinds() = testing::breakable_weights(6);
        m_field.set_rules(GameRules::fight);
        for (Field::Fighter* fighter : {&m_field.player(), &m_field.enemy()}) {
            fighter->health = 30;
            fighter->current = 30;
            fighter->spell = SpellType::aura;
        }
        m_field.set_sound_observer([this](const std::string& name, int) { m_heard.push_back(name); });
    }
    ~FightTest() override
    {
        m_field.set_sound_observer(nullptr);
        Mainframe::destroy();
    }

    Token* token(int x, int y) const { return m_field.cell_at(Vector2<int>(x, y))->token(); }
    Vector2<float> at(int x, int y) const { return m_field.cell_to_point(Vector2<int>(x, y)); }

    // The player swaps two neighbours with two clicks.
    void player_swaps(const Vector2<int>& a, const Vector2<int>& b)
    {
        ASSERT_TRUE(m_field.press(at(a.x, a.y), 1));
        m_field.press(at(b.x, b.y), 1);
        ASSERT_EQ(m_field.pending_swaps(), 1u);
        ASSERT_EQ(m_field.selection(), 6);
    }

    // Field ticks until the board has rested for a while; the scheduler's
    // clock stands.
    void settle()
    {
        for (int i = 0; i < 150; ++i)
            m_field.update(Field::k_max_tick, false);
    }

    // Field ticks until a run is hit (the extra move) but the board still moves.
    void until_hit()
    {
        for (int i = 0; i < 50 && m_field.selection() == 6; ++i)
            m_field.update(Field::k_max_tick, false);
        ASSERT_EQ(m_field.selection(), 0);
        ASSERT_TRUE(m_field.board_changed() || m_field.board_changed_before());
    }

    // Runs the scheduler's tasks due in the next `ms`.
    void wait(int ms)
    {
        m_clock.advance(static_cast<std::uint64_t>(ms));
        while (Mainframe::instance()->is_running() && Mainframe::instance()->step(false) == 0) {
        }
    }

    int state() const { return static_cast<int>(m_field.state()); }
    int heard(const std::string& name) const
    {
        int n = 0;
        for (const std::string& each : m_heard)
            n += each == name ? 1 : 0;
        return n;
    }

    // Temporary children of a fighter's picture that the effect of that
    // width brought.
    static int effects(const Field::Fighter& fighter, float width)
    {
        int n = 0;
        fighter.sprite->for_each_child(
            [&](Sprite* child) { n += child->size() == Vector2<float>(width, 2) && child->temporary(); }, false);
        return n;
    }

    api::ManualClock m_clock{1000};
    std::deque<int> m_draws;
    std::vector<std::string> m_heard;
};

// Rows 1 to 3 keep a move of their own (the blues of column 4 with the blue
// swapped in from column 3), whatever falls into row 0.
const std::vector<std::string> k_four = {"rrgrh", "gbrcb", "bchbc", "chbhb"};
const std::vector<std::string> k_five = {"rrgrr", "gbrcb", "bchbc", "chbhb"};

// The player's move resolves, the turn passes with a turn of the player's
// shield; the enemy moves 1000 ms after the board rests, and when its move
// has resolved the turn comes back with a turn of the enemy's shield gone.
TEST_F(FightTest, TheTurnsPassAsTheBoardRests)
{
    build_board(m_field, {"rgbrch", "grrbhc", "bchgrb", "chbcgr", "hbchbg"});
    m_field.player().shield = 2;
    m_field.enemy().shield = 2;
    m_field.enemy().iq = 100;
    player_swaps({0, 0}, {0, 1});
    settle();
    EXPECT_EQ(state(), Field::k_state_waiting);
    EXPECT_EQ(m_field.selection(), 0);
    EXPECT_EQ(m_field.player().shield, 1);
    EXPECT_EQ(m_field.enemy().shield, 2);
    ASSERT_FALSE(m_field.moves().empty());
    const Field::Move best = m_field.moves().front();
    Token* first = token(best.x1, best.y1);

    // The enemy's turn: a press selects nothing.
    EXPECT_FALSE(m_field.press(at(1, 1), 1));
    EXPECT_EQ(m_field.selected_token(), nullptr);

    wait(999);
    EXPECT_EQ(m_field.selection(), 0);
    m_draws = {0};
    wait(1);
    EXPECT_EQ(m_field.selection(), 6);
    EXPECT_EQ(first->cell(), Vector2<int>(best.x2, best.y2));
    // The enemy's swap keeps the list, plays no swap and is never sent back.
    EXPECT_FALSE(m_field.moves().empty());
    EXPECT_EQ(m_field.pending_swaps(), 0u);
    EXPECT_FALSE(m_field.enemy_move_pending());

    settle();
    EXPECT_EQ(state(), Field::k_state_playing);
    EXPECT_EQ(m_field.selection(), 0);
    EXPECT_EQ(m_field.player().shield, 1);
    EXPECT_EQ(m_field.enemy().shield, 1);
    EXPECT_FALSE(m_field.enemy_move_pending());
}

// A run of four or more gives the side that made it another move: the
// player's turn stays, the enemy moves again 1000 ms after the board rests.
TEST_F(FightTest, ALongRunGivesTheMoverAnotherMove)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int state;
    };
    const Case cases[] = {
        {"PlayersFive", k_five, Field::k_state_playing},
        {"EnemysFour", k_four, Field::k_state_waiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_heard.clear();
        build_board(m_field, c.rows);
        m_field.set_state(static_cast<GameState>(c.state));
        m_field.enemy().iq = 100;
        if (c.state == Field::k_state_playing) {
            player_swaps({2, 0}, {2, 1});
        } else {
            m_field.analyse();
            ASSERT_TRUE(m_field.enemy_move_pending());
            ASSERT_EQ(m_field.moves().front().score, 12);
            m_draws = {0};
            wait(1000);
            ASSERT_EQ(m_field.selection(), 6);
        }
        until_hit();
        EXPECT_EQ(heard("extra_move"), 1);
        settle();
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(m_field.selection(), 0);
        const bool enemy = c.state == Field::k_state_waiting;
        EXPECT_EQ(m_field.enemy_move_pending(), enemy);
        wait(999);
        EXPECT_EQ(m_field.selection(), 0);
        wait(1);
        EXPECT_EQ(m_field.selection(), enemy ? 6 : 0);
        wait(2000);
    }
}

// The enemy's move is made only in its turn, with no move resolving and a
// move to make.
TEST_F(FightTest, TheEnemyMovesOnlyInItsTurnAndOnce)
{
    struct Case {
        const char* name;
        int state;
        int selection;
        bool moves;
    };
    const Case cases[] = {
        {"EnemysTurn", Field::k_state_waiting, 0, true},
        {"PlayersTurn", Field::k_state_playing, 0, true},
        {"MoveResolving", Field::k_state_waiting, 6, true},
        {"NoMoveLeft", Field::k_state_waiting, 0, false},
        {"Won", Field::k_state_win, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Analysed in the player's turn, which queues no enemy move.
        m_field.set_state(static_cast<GameState>(Field::k_state_playing));
        m_field.set_selection(0);
        build_board(m_field, c.moves ? k_four : std::vector<std::string>{"rgb", "gbr", "brg"});
        m_field.analyse();
        ASSERT_EQ(m_field.moves().empty(), !c.moves);
        ASSERT_FALSE(m_field.enemy_move_pending());
        m_field.set_state(static_cast<GameState>(c.state));
        m_field.set_selection(c.selection);
        const bool moves = c.state == Field::k_state_waiting && c.selection == 0 && c.moves;
        m_field.enemy().iq = 100;
        m_draws = {0};
        m_field.enemy_move();
        EXPECT_EQ(m_field.selection(), moves ? 6 : c.selection);
        int moving = 0;
        m_field.for_each_cell([&](const Vector2<int>& p) { moving += token(p.x, p.y)->moving() ? 1 : 0; });
        EXPECT_EQ(moving, moves ? 2 : 0);
        m_draws.clear();
        wait(2000);
    }
}

// The board rests twice in the enemy's turn: one move is due, 1000 ms after
// the first rest. Its run of four hands the move back at once; the board
// still moving, no second move may follow before it rests again.
TEST_F(FightTest, TwoRestsInTheEnemysTurnMakeOneMove)
{
    build_board(m_field, k_four);
    m_field.set_state(static_cast<GameState>(Field::k_state_waiting));
    m_field.enemy().iq = 100;
    m_field.analyse();
    wait(500);
    m_field.analyse();
    m_draws = {0};
    wait(500);
    ASSERT_EQ(m_field.selection(), 6);
    until_hit();
    wait(500);
    EXPECT_EQ(m_field.selection(), 0);
    EXPECT_FALSE(m_field.enemy_move_pending());
    wait(2000);
    EXPECT_EQ(m_field.selection(), 0);
}

// The enemy's move was due when the board, changed meanwhile, rests
// without a move: the move does nothing, the stalemate's hit follows, and
// the next rest with moves brings the enemy's move.
TEST_F(FightTest, AnEnemyMoveDueAfterAStalemateDoesNothing)
{
    build_board(m_field, k_four);
    m_field.set_state(static_cast<GameState>(Field::k_state_waiting));
    m_field.analyse();
    ASSERT_TRUE(m_field.enemy_move_pending());
    // No move; once the lower left token is hit, its column comes down
    // into one, whatever falls in on top.
    build_board(m_field, {"rfhf", "bgcb", "rbgb"});
    m_draws = {21846};
    m_field.analyse();
    ASSERT_TRUE(m_field.moves().empty());
    // Not a move of the list found before.
    wait(1000);
    EXPECT_EQ(m_field.selection(), 0);
    m_field.for_each_cell([&](const Vector2<int>& p) { EXPECT_FALSE(token(p.x, p.y)->moving()) << p.x << p.y; });
    EXPECT_FALSE(m_field.enemy_move_pending());
    wait(500);
    EXPECT_TRUE(token(0, 2)->exploding());
    settle();
    ASSERT_FALSE(m_field.moves().empty());
    EXPECT_TRUE(m_field.enemy_move_pending());
    wait(1000);
    EXPECT_EQ(m_field.selection(), 6);
}

TEST_F(FightTest, AnEnemyMoveStillDueWhenTheFieldGoesNeverRuns)
{
    auto field = std::make_unique<Field>();
    field->set_rules(GameRules::fight);
    field->player().current = 30;
    field->enemy().current = 30;
    build_board(*field, k_four);
    field->set_state(static_cast<GameState>(Field::k_state_waiting));
    field->analyse();
    ASSERT_TRUE(field->enemy_move_pending());
    field.reset();
    wait(2000);
    EXPECT_FALSE(Mainframe::instance()->is_running());
}

// An attack on a shielded fighter costs it nothing: the shield shows its
// reflection (restarted when one shows already, left alone while it comes
// or goes) and the attack goes back. Else the fighter is hit or healed.
TEST_F(FightTest, AnAttackOnARaisedShieldIsReflected)
{
    struct Case {
        const char* name;
        int index;
        int amount;
        int shield;
        int other_shield;
        const char* shown;
        std::vector<std::string> shown_after;
        int current_after;
        // -2: nothing goes back.
        int source;
    };
    const Case cases[] = {
        {"FromIdle", 1, 5, 2, 0, "idle", {"reflect"}, 30, 1},
        {"BothShielded", 1, 5, 2, 1, "idle", {"reflect"}, 30, -1},
        {"RestartsReflection", 0, 5, 1, 0, "reflect", {"idle", "reflect"}, 30, 0},
        {"WhileAppearing", 0, 5, 1, 0, "appear", {}, 30, 0},
        {"WhileOff", 1, 5, 1, 3, "off", {}, 30, -1},
        {"HealNotReflected", 1, -4, 2, 0, "idle", {}, 34, -2},
        {"NoShield", 1, 5, 0, 0, "idle", {}, 25, -2},
    };
    std::vector<Field::CargoInfo> sent;
    m_field.m_cargo.connect([&](Field::CargoInfo cargo) { sent.push_back(cargo); }, this);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_heard.clear();
        sent.clear();
        Field::Fighter& target = c.index == 0 ? m_field.player() : m_field.enemy();
        Field::Fighter& other = c.index == 0 ? m_field.enemy() : m_field.player();
        auto* log = new ShieldLog;
        target.sprite = SharedPtr<Sprite>(log);
        target.current = 30;
        target.shield = c.shield;
        other.shield = c.other_shield;
        log->show(c.shown);
        m_field.fight_hit(c.index, c.amount, Vector2<float>(10, 20));
        EXPECT_EQ(target.current, c.current_after);
        EXPECT_EQ(target.shield, c.shield);
        EXPECT_EQ(other.current, 30);
        EXPECT_EQ(log->shown, c.shown_after);
        const bool reflected = c.source != -2;
        EXPECT_EQ(heard("shield_reflect"), reflected ? 1 : 0);
        EXPECT_EQ(effects(target, 61), c.amount > 0 && !reflected ? 1 : 0);
        EXPECT_EQ(effects(target, 62), c.amount <= 0 ? 1 : 0);
        ASSERT_EQ(sent.size(), reflected ? 1u : 0u);
        if (reflected) {
            EXPECT_EQ(sent[0].type, static_cast<int>(CargoType::attack));
            EXPECT_EQ(sent[0].count, c.amount);
            EXPECT_EQ(sent[0].position, Vector2<float>(10, 20));
            EXPECT_EQ(sent[0].source, c.source);
        }
    }
    m_field.m_cargo.disconnect(this);
}

TEST_F(FightTest, HitsAndHeals)
{
    struct Case {
        const char* name;
        int state;
        int index;
        int amount;
        int current;
        int current_after;
    };
    const Case cases[] = {
        {"Attack", Field::k_state_playing, 1, 5, 30, 25},
        {"AttackPastZero", Field::k_state_waiting, 0, 50, 30, 0},
        {"HealPastMaximum", Field::k_state_playing, 0, -4, 28, 32},
        {"NothingIsAHeal", Field::k_state_playing, 0, 0, 28, 28},
        {"AfterTheEnd", Field::k_state_fail, 0, 5, 30, 30},
        {"NoSuchSide", Field::k_state_playing, 2, 5, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_field.set_state(static_cast<GameState>(c.state));
        Field::Fighter& target = c.index == 0 ? m_field.player() : m_field.enemy();
        target.sprite = SharedPtr<Sprite>(new Sprite);
        target.current = c.current;
        m_field.fight_hit(c.index, c.amount, Vector2<float>(0, 0));
        EXPECT_EQ(target.current, c.current_after);
        const bool acted = c.state <= Field::k_state_waiting && c.index < 2;
        EXPECT_EQ(effects(target, c.amount > 0 ? 61 : 62), acted ? 1 : 0);
    }
    // A picture-less fighter is hit all the same.
    m_field.set_state(static_cast<GameState>(Field::k_state_playing));
    m_field.enemy().sprite = SharedPtr<Sprite>();
    m_field.enemy().current = 10;
    m_field.fight_hit(1, 3, Vector2<float>(0, 0));
    EXPECT_EQ(m_field.enemy().current, 7);
}

// The aura needs 10 mana and lasts 3 turns (the game data's fixture).
TEST_F(FightTest, AFullManaBarCastsTheSpellAndLosesTheSurplus)
{
    struct Case {
        const char* name;
        int state;
        SpellType spell;
        std::vector<int> gathered;
        int mana;
        int shield;
    };
    const Case cases[] = {
        {"SixThenSeven", Field::k_state_playing, SpellType::aura, {6, 7}, 0, 3},
        {"JustEnough", Field::k_state_waiting, SpellType::aura, {10}, 0, 3},
        {"Short", Field::k_state_playing, SpellType::aura, {9}, 9, 0},
        {"TwiceOver", Field::k_state_playing, SpellType::aura, {10, 4, 6}, 0, 6},
        {"NoSpell", Field::k_state_playing, SpellType::none, {6, 7}, 0, 0},
        {"AfterTheEnd", Field::k_state_win, SpellType::aura, {6, 7}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_field.set_state(static_cast<GameState>(c.state));
        for (const int index : {0, 1}) {
            Field::Fighter& side = index == 0 ? m_field.player() : m_field.enemy();
            side.spell = c.spell;
            side.mana = 0;
            side.shield = 0;
            for (const int n : c.gathered)
                m_field.add_mana(index, n);
            EXPECT_EQ(side.mana, c.mana) << index;
            EXPECT_EQ(side.shield, c.shield) << index;
        }
    }
}

// What a token is worth to a fighter's move: 3 in a run of four or more,
// plus the count of an attack, heal or mana it carries.
TEST_F(FightTest, AMoveIsWorthTheExtraMoveAndWhatItDoesToAFighter)
{
    m_skin.add_text(SkinPath(), "fight_cargo\n{\n"
                                "  attack \"vek::Cargo\" : field_token { type attack count 2 gen 31 }\n"
                                "  heal \"vek::Cargo\" : field_token { type heal count 4 gen 32 }\n"
                                "  mana \"vek::Cargo\" : field_token { type mana count 1 gen 33 }\n"
                                "  gold \"vek::Cargo\" : field_token { type gold count 5 gen 34 }\n"
                                "  plain \"vek::Cargo\" : field_token { type none count 7 gen 35 }\n"
                                "  huge \"vek::Cargo\" : field_token { type attack count 2147483647 gen 36 }\n}\n");
    struct Case {
        const char* node;
        int length;
        int value;
    };
    const Case cases[] = {
        {"fight_cargo.attack", 3, 2}, {"fight_cargo.attack", 4, 5}, {"fight_cargo.heal", 3, 4},
        {"fight_cargo.mana", 5, 4},   {"fight_cargo.gold", 3, 0},   {"fight_cargo.gold", 4, 3},
        {"fight_cargo.plain", 3, 0},  {"fight_cargo.huge", 4, 2147483647},
    };
    make_cells(m_field, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.length));
        Cargo* cargo = put_piece<Cargo>(m_field, c.node, Vector2<int>(0, 0));
        EXPECT_EQ(m_field.match_value(Vector2<int>(0, 0), c.length), c.value);
        m_field.remove_object(cargo);
    }
}

} // namespace
} // namespace vek
