// The match-3 screen's informers and prize lock: which counters show for
// the rules, the board's counts, the device and the "shield" kind, and
// their numbers; a number's change flashed, with a profit spark while the
// prize is locked; the lock's stages on the way to half-way and its
// opening; talks on a click and tooltips only without touch.
#include "gameframetest.h"

#include "../../engine/base/logcapture.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/service/game.h"

#include "UI/tooltip.h"

#include "sprite/canvassprite.h"
#include "sprite/spritelogic.h"
#include "sprite/textsprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

// The nine kinds in the order the skin lists them, which is not sorted.
const char* const k_informer_names[] = {"plates",        "blocks",        "lianas",
                                        "glooms",        "relax_time",    "player_health",
                                        "player_shield", "enemy_health",  "enemy_shield"};

class GameFrameInformerTest : public testing::GameFrameTest {
protected:
    GameFrameInformerTest()
    {
        Skin& skin = *Skin::instance();
        // Blocks and plates talk, the others do not; blocks and lianas
        // release a profit spark.
        std::string informers = "sprite \"class vek::Sprite\" : screentest.node { }\n";
        for (const char* name : k_informer_names) {
            const std::string kind(name);
            informers += informer_node(name, kind == "blocks" || kind == "plates" ? "remark1" : "\"\"",
                                       kind == "blocks" || kind == "lianas");
        }
        skin.add_text(SkinPath("frames.game_frame"), informers);
        testing::add_replacing(skin, "effects",
                               "informer_dec \"class vek::Sprite\" : screentest.node {\n"
                               "  went_down <child> \"class vek::Sprite\" : screentest.node { } }\n"
                               "informer_inc \"class vek::Sprite\" : screentest.node {\n"
                               "  went_up <child> \"class vek::Sprite\" : screentest.node { } }",
                               0);
        m_profile.m_kind = GameKind::normal;
        m_profile.m_rate = 100;
        global_config().set("device", "desktop");
        global_config().set("control", "mouse");
    }

    static std::string informer_node(const std::string& name, const std::string& talk, bool profit)
    {
        return name + " <informer> { talk " + talk + " tooltip \"" + name + " tip\" profit " +
               (profit ? "\"class vek::Sprite\" : screentest.node { }" : "\"\"") +
               "\n  control : control { sx 40 sy 40 sprite \"class vek::Sprite\" : screentest.node { } } }\n";
    }

    // The variables the skin's frame sprite draws the lock from.
    void give_lock_variables()
    {
        for (const auto& [name, width] : {std::pair<const char*, int>{"lock", 1}, {"stage", 3}}) {
            SpriteLogic::Variable variable;
            variable.name = StrCache(name);
            variable.width = width;
            game_frame->sprite()->get_logic().add_variable(variable);
        }
    }
    int lock() const { return game_frame->sprite()->get_var(StrCache("lock")); }
    int stage() const { return game_frame->sprite()->get_var(StrCache("stage")); }

    Control& control(int type) const { return *game_frame->informers[static_cast<std::size_t>(type)].control; }
    std::string number(int type) const
    {
        std::string value;
        control(type).get_data("number", value);
        return value;
    }
    // How often the informer has flashed the effect's child.
    int flashes(int type, const char* child) const
    {
        int count = 0;
        Sprite& sprite = *control(type).sprite();
        for (Sprite* each = sprite.first_child(); each; each = sprite.next_child(each))
            count += each->name() == StrCache(child) ? 1 : 0;
        return count;
    }
    int profits() const
    {
        const std::vector<std::string> names = effect_names();
        return static_cast<int>(std::count(names.begin(), names.end(), std::string("profit")));
    }

    // The parts the game's tooltip shows its text in; no font needed.
    template <class Part>
    static SharedPtr<Sprite> part(const char* name, SharedPtr<Sprite> inner = nullptr)
    {
        SharedPtr<Sprite> sprite(new Part);
        sprite->set_name(StrCache(name));
        if (inner)
            sprite->add_child(inner);
        return sprite;
    }
    void give_tooltip_parts()
    {
        game->m_tooltip.set_sprite(part<Sprite>("parts", part<CanvasSprite>("canvas", part<TextSprite>("caption"))));
    }

    // A fresh board in the frame, 3 x 3 cells, unconnected and unstepped,
    // for the frame's queries.
    Field& fresh_field(int map, GameRules rules)
    {
        game_frame->field = SharedPtr<Field>(new Field);
        Field& field = *game_frame->field;
        field.set_map_id(map);
        field.set_rules(rules);
        field.make_board(Vector2<int>(3, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                field.create_cell(Vector2<int>(x, y));
        return field;
    }
    // Three plate layers, a liana, two gloom cells and four blocks.
    static void obstacles(Field& field)
    {
        field.cell_at(Vector2<int>(0, 0))->set_plate(2);
        field.cell_at(Vector2<int>(1, 0))->set_plate(1);
        field.cell_at(Vector2<int>(0, 1))->set_ice(Cell::k_liana);
        field.cell_at(Vector2<int>(0, 2))->set_gloom(true);
        field.cell_at(Vector2<int>(1, 2))->set_gloom(true);
        field.add_blocks(4);
    }
    // Both rivals with a spell half and a third charged (the spell needs 10).
    static void rivals(Field& field, bool enemy_spell)
    {
        field.player().current = 77;
        field.player().spell = SpellType::aura;
        field.player().mana = 5;
        field.enemy().current = 33;
        field.enemy().spell = enemy_spell ? SpellType::aura : SpellType::none;
        field.enemy().mana = 3;
    }
    void unlock_shield(bool on)
    {
        if (on)
            m_profile.m_tokens.insert(StrCache("shield"));
        else
            m_profile.m_tokens.erase(StrCache("shield"));
    }

    // '+' for each informer shown, '.' for each hidden, by type.
    std::string shown() const
    {
        std::string out;
        for (int type = 0; type < GameFrame::informer_count; ++type)
            out += game_frame->informer_active(static_cast<GameFrame::InformerType>(type)) ? '+' : '.';
        return out;
    }
    std::string values() const
    {
        std::string out;
        for (int type = 0; type < GameFrame::informer_count; ++type)
            out += (type ? " " : "") +
                   std::to_string(game_frame->informer_value(static_cast<GameFrame::InformerType>(type)));
        return out;
    }
};

TEST_F(GameFrameInformerTest, TheInformersAreTheMarkedNodesInTheSkinsOrder)
{
    open(2);
    for (int type = 0; type < GameFrame::informer_count; ++type) {
        const GameFrame::Informer& informer = game_frame->informers[static_cast<std::size_t>(type)];
        SCOPED_TRACE(k_informer_names[type]);
        ASSERT_NE(informer.control, nullptr);
        EXPECT_EQ(informer.tooltip, std::string(k_informer_names[type]) + " tip");
        EXPECT_EQ(informer.control->parent(), game_frame.get());
        EXPECT_EQ(informer.control->size(), Vector2<int>(40, 40));
    }
    EXPECT_EQ(game_frame->informers[0].talk, StrCache("remark1"));
    EXPECT_TRUE(game_frame->informers[2].talk.empty());
    EXPECT_NE(game_frame->informers[2].profit, nullptr);
    EXPECT_EQ(game_frame->informers[0].profit, nullptr);

    // A skin loaded again while the frame shows puts up new counters in
    // place of the old ones, which answer no more.
    const SharedPtr<Control> old = game_frame->informers[1].control;
    game_frame->load();
    EXPECT_NE(game_frame->informers[1].control, old);
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(game_frame->informers[1].control->parent(), game_frame.get());
    const std::size_t before = talks().size();
    old->clicked.emit();
    pump();
    EXPECT_EQ(talks().size(), before);
    close();
    for (const GameFrame::Informer& informer : game_frame->informers)
        EXPECT_EQ(informer.control->parent(), nullptr);
}

TEST_F(GameFrameInformerTest, WhatIsShownFollowsRulesCountsDeviceAndTheShieldKind)
{
    struct Case {
        const char* what;
        GameRules rules;
        const char* device;
        bool shield;
        std::function<void(Field&)> setup;
        const char* shown;
        const char* values;
    };
    const Case cases[] = {
        {"a board with every obstacle", GameRules::normal, "desktop", false, obstacles, "++++.....",
         "3 4 1 2 1 0 0 0 0"},
        {"a board cleared", GameRules::normal, "ipad", false, nullptr, ".........", "0 0 0 0 1 0 0 0 0"},
        {"obstacles on the iphone", GameRules::normal, "iphone", false, obstacles, ".........", "3 4 1 2 1 0 0 0 0"},
        {"obstacles in a trail", GameRules::trail, "desktop", false, obstacles, ".........", "3 4 1 2 1 0 0 0 0"},
        {"obstacles in a fight", GameRules::fight, "desktop", false, obstacles, ".....+.+.", "3 4 1 2 1 0 0 0 0"},
        {"relaxed clock, 1 ms", GameRules::normal, "desktop", false, [](Field& f) { f.set_powerup_time(1); },
         "....+....", "0 0 0 0 1 0 0 0 0"},
        {"relaxed clock, 4999 ms", GameRules::trail, "desktop", false, [](Field& f) { f.set_powerup_time(4999); },
         "....+....", "0 0 0 0 1 0 0 0 0"},
        {"relaxed clock, 5000 ms", GameRules::normal, "desktop", false, [](Field& f) { f.set_powerup_time(5000); },
         "....+....", "0 0 0 0 2 0 0 0 0"},
        {"relaxed clock on the iphone", GameRules::normal, "iphone", false,
         [](Field& f) { f.set_powerup_time(5000); }, ".........", "0 0 0 0 2 0 0 0 0"},
        {"a fight without the shield kind", GameRules::fight, "desktop", false,
         [](Field& f) { rivals(f, true); }, ".....+.+.", "0 0 0 0 1 77 50 33 30"},
        {"a fight with the shield kind", GameRules::fight, "desktop", true, [](Field& f) { rivals(f, true); },
         ".....++++", "0 0 0 0 1 77 50 33 30"},
        {"a rival without a spell", GameRules::fight, "ipad", true, [](Field& f) { rivals(f, false); },
         ".....+++.", "0 0 0 0 1 77 50 33 0"},
        {"a fight on the iphone", GameRules::fight, "iphone", true, [](Field& f) { rivals(f, true); },
         ".....++++", "0 0 0 0 1 77 50 33 30"},
        {"the shield kind outside a fight", GameRules::normal, "desktop", true, [](Field& f) { rivals(f, true); },
         ".........", "0 0 0 0 1 77 50 33 30"},
    };
    open(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global_config().set("device", c.device);
        unlock_shield(c.shield);
        Field& field = fresh_field(2, c.rules);
        if (c.setup)
            c.setup(field);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(values(), c.values);
    }
    // Without a field nothing shows and every number is 0.
    game_frame->field = nullptr;
    EXPECT_EQ(shown(), ".........");
    EXPECT_EQ(values(), "0 0 0 0 0 0 0 0 0");
}

TEST_F(GameFrameInformerTest, ASpellThatNeedsNoManaShowsAnEmptyShield)
{
    open(2);
    unlock_shield(true);
    Field& field = fresh_field(2, GameRules::fight);
    rivals(field, true);
    SpellData& spell = GameData::instance()->m_spells[static_cast<std::size_t>(SpellType::aura)];
    for (const int mana : {0, -5}) {
        SCOPED_TRACE(mana);
        spell.mana = mana;
        EXPECT_EQ(game_frame->informer_value(GameFrame::player_shield), 0);
        EXPECT_EQ(game_frame->informer_value(GameFrame::enemy_shield), 0);
        EXPECT_TRUE(game_frame->informer_active(GameFrame::player_shield));
    }
}

TEST_F(GameFrameInformerTest, InformersBeyondTheNinthAreReportedOnceAndLeftOut)
{
    Skin::instance()->add_text(SkinPath("frames.game_frame"),
                               informer_node("tenth", "remark2", false) + informer_node("eleventh", "remark2", false));
    testing::LogCapture errors;
    open(2);
    walk(50);
    int reports = 0;
    for (const std::string& line : errors.lines())
        reports += line.find("extra ones are ignored") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1) << ::testing::PrintToString(errors.lines());
    EXPECT_EQ(game_frame->informers[8].tooltip, "enemy_shield tip");
    // Only the nine counters hang on the frame.
    int counters = 0;
    for (const GameFrame::Informer& informer : game_frame->informers)
        counters += informer.control && informer.control->parent() == game_frame.get() ? 1 : 0;
    EXPECT_EQ(counters, 9);
}

TEST_F(GameFrameInformerTest, AChangedNumberFlashesAndSparksWhileThePrizeIsLocked)
{
    open(2);
    give_lock_variables();
    Field& field = *game_frame->field;
    // Blocks are the board's only goal: each block is a percent of progress.
    field.set_mission_time(600000);
    field.add_blocks(100);
    field.start();
    walk(20);
    EXPECT_FALSE(control(GameFrame::blocks).is_hidden());
    EXPECT_EQ(number(GameFrame::blocks), "100");
    EXPECT_EQ(flashes(GameFrame::blocks, "went_up"), 1);
    EXPECT_EQ(flashes(GameFrame::blocks, "went_down"), 0);
    EXPECT_TRUE(control(GameFrame::plates).is_hidden());
    EXPECT_EQ(number(GameFrame::plates), "0");
    EXPECT_EQ(lock(), 1);
    EXPECT_EQ(stage(), 0);
    EXPECT_EQ(profits(), 0);

    // Progress 49: four stages open, and the lost blocks spark once.
    field.add_blocks(-49);
    walk(20);
    EXPECT_EQ(number(GameFrame::blocks), "51");
    EXPECT_EQ(flashes(GameFrame::blocks, "went_down"), 1);
    EXPECT_EQ(profits(), 1);
    EXPECT_EQ(stage(), 4);
    EXPECT_FALSE(field.half_way_reached());
    EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "unlock") == sounds.end());

    // Progress 50: the field unlocks the prize, the lock opens with its
    // sound, and from then on no block sparks.
    field.add_blocks(-1);
    walk(20);
    EXPECT_TRUE(field.half_way_reached());
    EXPECT_EQ(stage(), 5);
    EXPECT_EQ(lock(), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "unlock"), 1);
    EXPECT_EQ(flashes(GameFrame::blocks, "went_down"), 2);
    EXPECT_EQ(profits(), 1);

    // The last block: the number goes to 0 with its flash and the informer
    // hides in the same step.
    field.add_blocks(-50);
    walk(10);
    EXPECT_EQ(number(GameFrame::blocks), "0");
    EXPECT_EQ(flashes(GameFrame::blocks, "went_down"), 3);
    EXPECT_TRUE(control(GameFrame::blocks).is_hidden());
}

TEST_F(GameFrameInformerTest, TheLockShowsOnlyInNormalMissionsWithPrizes)
{
    struct Case {
        const char* what;
        int map;
        GameRules rules;
        int lock;
    };
    // Mission 6 has no prizes; mission 2 has two.
    const Case cases[] = {
        {"normal with prizes", 2, GameRules::normal, 1},
        {"normal without prizes", 6, GameRules::normal, 0},
        {"trail with prizes", 2, GameRules::trail, 0},
        {"fight with prizes", 2, GameRules::fight, 0},
    };
    open(2);
    give_lock_variables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_frame->sprite()->set_var(StrCache("lock"), 1 - c.lock);
        game_frame->sprite()->set_var(StrCache("stage"), 3);
        Field& field = fresh_field(c.map, c.rules);
        field.add_blocks(1);
        game_frame->update_lock();
        EXPECT_EQ(lock(), c.lock);
        // Outside the lock the stage is left as it was; an empty board's
        // progress is full.
        EXPECT_EQ(stage(), c.lock ? 5 : 3);
        // Nothing opens where there is no lock.
        sounds.clear();
        game_frame->on_unlocked();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "unlock"), c.lock);
    }
    game_frame->field = nullptr;
    game_frame->update_lock();
    EXPECT_EQ(lock(), 0);
}

TEST_F(GameFrameInformerTest, ClicksShowTalksAndTooltipsShowOnlyWithoutTouch)
{
    open(2);
    give_tooltip_parts();
    Field& field = fresh_field(2, GameRules::normal);
    field.add_blocks(3);
    for (const char* scheme : {"mouse", "touch"}) {
        SCOPED_TRACE(scheme);
        const bool mouse = std::string(scheme) == "mouse";
        global_config().set("control", scheme);

        // Blocks (shown) and plates (hidden) talk; lianas have no talk.
        const std::size_t before = talks().size();
        for (int type : {GameFrame::blocks, GameFrame::plates, GameFrame::lianas})
            control(type).clicked.emit();
        pump();
        ASSERT_EQ(talks().size(), before + 2);

        struct Point {
            int type;
            bool pointed;
            bool tooltip;
        };
        const Point points[] = {
            {GameFrame::blocks, true, mouse},
            {GameFrame::blocks, false, false},
            // An informer that is not shown has nothing to tell.
            {GameFrame::plates, true, false},
        };
        for (const Point& p : points) {
            game->m_tooltip.hide();
            control(p.type).pointed.emit(p.pointed);
            pump();
            EXPECT_EQ(game->m_tooltip.target() == &control(p.type), p.tooltip)
                << k_informer_names[p.type] << " " << p.pointed;
        }

        // The lock tells of its prize until it opens.
        game->m_tooltip.hide();
        game_frame->lock.pointed.emit(true);
        pump();
        EXPECT_EQ(game->m_tooltip.target() == &game_frame->lock, mouse);
    }
    global_config().set("control", "mouse");
    // An empty board has passed half-way: the prize is free.
    field.check_goals();
    ASSERT_TRUE(field.half_way_reached());
    game->m_tooltip.hide();
    game_frame->on_lock_pointed(true);
    EXPECT_EQ(game->m_tooltip.target(), nullptr);
}

} // namespace
} // namespace vek
