// The power-up panel over the play screens' fixture, once the game's flow
// is over: the charge bar's height, place and texture begin, indicators
// hidden below level 1 and dressed with copies of their level's pictures,
// the fill effect with its sound and hint before the charged bit, presses
// and releases under both control modes, the selection's bits and
// pictures, the relaxed clock the profile does not keep, and the
// connections made again on a second attachment.
#include "poweruppaneltest.h"

#include "mainframe/config.h"

#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::filler_of;

// Fixture for the power-up panel tests. It saves the global config and restores it on teardown,
// and it attaches one panel for each test. Its helpers pump the loop after each signal, because
// the panel only reacts once the loop runs the queued calls.
class PowerupPanelTest : public testing::ScreenFixture {
protected:
    PowerupPanelTest()
    {
        // Some tests change the "control" setting, so a copy is kept here and written back in the
        // destructor.
        m_config.assign(global_config());
        testing::add_powerup_skin("");
        // The game's flow is over, so that stepping the loop runs only what
        // is due; the game data it made reads the tables above.
        run_flow_with(nullptr);
        pass(2000);
        prepare_quest();
        // The hammer is at level 1 with no charge, so its indicator shows with an empty bar while
        // the others stay at level 0 and hidden.
        m_profile.m_powerups[0] = {1, 0.0f};
        // This comes after the profile is set because the panel reads the profile when it is
        // attached.
        attach();
    }
    ~PowerupPanelTest() override
    {
        // The panel is detached before the config is restored; the unique_ptr then destroys it
        // after this body.
        detach();
        global_config().assign(m_config);
    }

    void attach()
    {
        // The panel is built only once, so a second attach reuses it and must make its connections
        // again.
        if (!panel)
            panel.reset(new PowerupPanel(Control::independent_initer(SkinPath("panels.powerup")).self()));
        root->attach(panel.get());
        pump();
    }
    void detach()
    {
        // This guard is needed because a test may already have detached or reset the panel.
        if (panel && panel->is_attached())
            root->detach(panel.get());
        pump();
    }

    // The profile at the level and charge, told by its level signal.
    void set_level(Powerup p, int level, float charge)
    {
        // The profile is written directly, and only the level signal tells the panel about it.
        m_profile.m_powerups[static_cast<std::size_t>(p)] = {level, charge};
        m_profile.m_level_changed.emit(p, level);
        pump();
    }

    Sprite& sprite(Powerup p) const { return *panel->indicator(p)->sprite(); }
    ImageSprite& filler(Powerup p) const { return filler_of(*panel->indicator(p)); }
    Sprite* picture(Powerup p) const { return sprite(p).find(StrCache("powerup_sprite"), false); }
    Sprite* back(Powerup p) const { return sprite(p).find(StrCache("powerup_back"), false); }
    bool charged_bit(Powerup p) const { return (sprite(p).state() & PowerupPanel::k_charged_bit) != 0; }
    bool selected_bit(Powerup p) const { return (sprite(p).state() & PowerupPanel::k_selected_bit) != 0; }
    // The filler sits with its y at minus the bar height. A position of (0, -36) gives a bar of
    // 36.
    int bar(Powerup p) const { return -static_cast<int>(filler(p).position().y); }
    std::vector<std::string> children(Powerup p) const
    {
        std::vector<std::string> out;
        // Children are listed in sprite order, so the checks below also prove the order in which
        // copies are appended.
        for (Sprite* child = sprite(p).first_child(); child; child = sprite(p).next_child(child))
            out.push_back(child->name().c_str());
        return out;
    }

    // The pointer to the window point, the button pressed or released there.
    void point_at(const Vector2<int>& p)
    {
        window->m_on_pointer_move.emit(Vector2<float>(float(p.x), float(p.y)));
        pump();
    }
    void button(Key key, KeyState state)
    {
        window->m_on_key.emit(key, state);
        pump();
    }

    Config m_config;
    std::unique_ptr<PowerupPanel> panel;
};

TEST_F(PowerupPanelTest, TheBarShowsTheNearestChargeOutOfTheNeededOne)
{
    // Hammer level 1 needs 20 and the bar is 72 rows. A charge of 10 gives 10*72/20 = 36. A charge
    // of 10.6 is rounded to 11 first, then 11*72/20 = 39.6 truncates to 39. A charge of 1 gives
    // 3.6, which becomes 3. At level 2, 15 gives 36, so that level needs 30.
    enum By { level_signal, charge_signal };
    struct Case {
        const char* what;
        By by;
        Powerup p;
        int level;
        float charge;
        int bar;
        bool charged;
    };
    const Case cases[] = {
        {"half", level_signal, Powerup::hammer, 1, 10.0f, 36, false},
        {"empty", level_signal, Powerup::hammer, 1, 0.0f, 0, false},
        {"exactly full", level_signal, Powerup::hammer, 1, 20.0f, 72, true},
        {"above full", level_signal, Powerup::hammer, 1, 30.0f, 72, true},
        {"rounded down first", level_signal, Powerup::hammer, 1, 10.4f, 36, false},
        {"rounded up first", level_signal, Powerup::hammer, 1, 10.6f, 39, false},
        {"the division truncates", level_signal, Powerup::hammer, 1, 1.0f, 3, false},
        {"below nothing", level_signal, Powerup::hammer, 1, -5.0f, 0, false},
        {"out of the level's own need", level_signal, Powerup::hammer, 2, 15.0f, 36, false},
        {"a level that needs nothing", level_signal, Powerup::nippers, 1, 0.0f, 72, true},
        {"a level that needs less than nothing", level_signal, Powerup::shocker, 1, 0.0f, 72, true},
        // The signal's charge, not the one the profile holds.
        {"told by the charge signal", charge_signal, Powerup::hammer, 1, 10.0f, 36, false},
        {"above full, told", charge_signal, Powerup::hammer, 1, 30.0f, 72, false},
    };
    // Cases run in sequence on the same panel, each setting the level again, so earlier cases
    // leave nothing behind.
    for (const Case& c : cases) {
        if (c.by == level_signal) {
            set_level(c.p, c.level, c.charge);
        } else {
            // The profile's charge is zeroed first, so the bar can only come from the charge the
            // signal carries.
            set_level(c.p, c.level, 0.0f);
            m_profile.m_charge_changed.emit(c.p, c.charge);
            pump();
        }
        EXPECT_TRUE(panel->indicator(c.p)->is_shown()) << c.what;
        EXPECT_EQ(filler(c.p).position(), Vector2<float>(0.0f, float(-c.bar))) << c.what;
        // The texture starts 72 - bar rows down, so only the bar's height of the filler picture is
        // read.
        EXPECT_EQ(filler(c.p).tbegin(), Vector2<int>(0, 72 - c.bar)) << c.what;
        EXPECT_EQ(charged_bit(c.p), c.charged) << c.what;
    }
}

TEST_F(PowerupPanelTest, LevelZeroHidesTheIndicatorAndEachLevelDressesItWithCopies)
{
    EXPECT_TRUE(panel->indicator(Powerup::hammer)->is_shown());
    EXPECT_FALSE(panel->indicator(Powerup::bomb)->is_shown());
    EXPECT_EQ(children(Powerup::bomb), std::vector<std::string>{"gauge"});
    const PowerupData& levels = GameData::instance()->powerup_levels(static_cast<int>(Powerup::bomb));
    for (int level : {1, 2}) {
        // The level sits in the state from bit 8 up. Before the pump the mask still holds the
        // previous level: 0 before level 1, 0x100 before level 2.
        quest().give_powerup(Powerup::bomb, level, SharedPtr<Sprite>());
        EXPECT_EQ(sprite(Powerup::bomb).state() & PowerupPanel::k_level_mask, level == 1 ? 0 : 0x100)
            << "not before the loop runs the call";
        pump();
        EXPECT_TRUE(panel->indicator(Powerup::bomb)->is_shown()) << level;
        EXPECT_EQ(sprite(Powerup::bomb).state() & PowerupPanel::k_level_mask, level << 8) << level;
        // Replaced, not added: appended after the skin's own children.
        EXPECT_EQ(children(Powerup::bomb), (std::vector<std::string>{"gauge", "powerup_back", "powerup_sprite"}))
            << level;
        ASSERT_NE(back(Powerup::bomb), nullptr);
        ASSERT_NE(picture(Powerup::bomb), nullptr);
        // The indicator holds its own copies, not the level data's shared sprites.
        EXPECT_NE(back(Powerup::bomb), levels.level(level).back.get()) << "a copy of the level's back";
        EXPECT_NE(picture(Powerup::bomb), levels.level(level).sprite.get()) << "a copy of the level's sprite";
        // The power-up is uncharged, so its picture stays hidden.
        EXPECT_TRUE(picture(Powerup::bomb)->hidden()) << "not charged";
    }
    quest().give_powerup(Powerup::bomb, 0, SharedPtr<Sprite>());
    pump();
    EXPECT_FALSE(panel->indicator(Powerup::bomb)->is_shown());
}

TEST_F(PowerupPanelTest, AFullChargeFillsWithSoundAndHintBeforeTheChargedBit)
{
    struct Case {
        Powerup p;
        std::vector<std::string> talks;
    };
    // A full hammer adds the "pu_hint" talk, while a full bomb adds none.
    const Case cases[] = {{Powerup::hammer, {"pu_hint"}}, {Powerup::bomb, {}}};
    for (const Case& c : cases) {
        set_level(c.p, 1, 0.0f);
        sounds.clear();
        // Only the talks added after this count are compared, so any talk already shown does not
        // matter.
        const std::size_t talks_before = talks().size();
        m_profile.add_powerup_charge(c.p, 20);
        EXPECT_TRUE(sounds.empty()) << "not before the loop runs the call";
        pump();
        EXPECT_EQ(sounds, std::vector<std::string>{"bonus_ready"});
        const std::vector<std::string> ids = talk_ids();
        EXPECT_EQ(std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(talks_before), ids.end()), c.talks);
        game->close_talk();
        EXPECT_EQ(bar(c.p), 72);
        ASSERT_NE(filler(c.p).first_child(), nullptr) << "the fill effect";
        EXPECT_TRUE(filler(c.p).first_child()->temporary());
        EXPECT_FALSE(charged_bit(c.p)) << "the effect still runs";
        EXPECT_FALSE(picture(c.p)->hidden()) << "the picture shows at once";
        // The clock walks in steps of 10 ms for at most 400 ms and stops as soon as the effect's
        // event sets the bit.
        for (int ms = 0; ms < 400 && !charged_bit(c.p); ms += 10)
            walk(10);
        EXPECT_TRUE(charged_bit(c.p)) << "set by the effect's event";
        // The sound plays once for the whole fill, not again when the effect ends.
        EXPECT_EQ(sounds.size(), 1u);
        EXPECT_EQ(talks().size(), talks_before + c.talks.size());
    }
}

TEST_F(PowerupPanelTest, APressChoosesItsPowerupAndTheReleaseNoneOnlyUnderTouch)
{
    // The two indicators' centres are 60 apart on the same row.
    EXPECT_EQ(panel->indicator_center(Powerup::hammer), Vector2<int>(24, 49));
    EXPECT_EQ(panel->indicator_center(Powerup::bomb), Vector2<int>(84, 49));
    // The bomb is raised to level 1 so that both indicators show during the presses.
    set_level(Powerup::bomb, 1, 0.0f);
    struct Case {
        const char* control;
        Key key;
        std::vector<int> on_down;
        std::vector<int> on_up;
    };
    // Under touch, pressing the left button selects the hammer (0) and releasing it selects none
    // (-1). Under mouse, the release adds nothing. The right button never selects.
    const Case cases[] = {
        {"touch", key_mouse_left, {0}, {0, -1}},
        {"mouse", key_mouse_left, {0}, {0}},
        {"touch", key_mouse_right, {}, {}},
    };
    for (const Case& c : cases) {
        global_config().set("control", c.control);
        std::vector<int> chosen;
        // The vector's address is the connection's tag, so each case removes its own handler with
        // disconnect.
        panel->m_selected.connect([&chosen](Powerup p) { chosen.push_back(static_cast<int>(p)); }, &chosen);
        point_at(panel->indicator_center(Powerup::hammer));
        button(c.key, state_down);
        EXPECT_EQ(chosen, c.on_down) << c.control << " " << int(c.key);
        button(c.key, state_up);
        EXPECT_EQ(chosen, c.on_up) << c.control << " " << int(c.key);
        panel->m_selected.disconnect(&chosen);
    }
}

TEST_F(PowerupPanelTest, SelectingMarksTheIndicatorAndHidesItsChargedPicture)
{
    // The hammer is charged and the bomb is not, so only the hammer has a picture that selection
    // can hide.
    set_level(Powerup::hammer, 1, 20.0f);
    set_level(Powerup::bomb, 1, 0.0f);
    struct Case {
        Powerup selected;
        bool hammer_picture_hidden;
        bool hammer_selected;
        bool bomb_selected;
    };
    // An uncharged power-up never shows its picture.
    const Case cases[] = {
        {Powerup::hammer, true, true, false},
        {Powerup::bomb, false, false, true},
        {PowerupPanel::k_none, false, false, false},
    };
    EXPECT_FALSE(picture(Powerup::hammer)->hidden());
    for (const Case& c : cases) {
        // Selecting the hammer hides its picture. Selecting another power-up or none shows it
        // again.
        panel->select(c.selected);
        EXPECT_EQ(panel->current(), c.selected);
        EXPECT_EQ(picture(Powerup::hammer)->hidden() != 0, c.hammer_picture_hidden) << int(c.selected);
        EXPECT_TRUE(picture(Powerup::bomb)->hidden()) << int(c.selected);
        EXPECT_EQ(selected_bit(Powerup::hammer), c.hammer_selected) << int(c.selected);
        EXPECT_EQ(selected_bit(Powerup::bomb), c.bomb_selected) << int(c.selected);
        EXPECT_TRUE(charged_bit(Powerup::hammer)) << "the selection leaves the charge";
    }
}

// The skin gives the relaxed clock an indicator; the profile keeps power-ups
// up to the frog only, so it stays hidden as one not owned.
TEST_F(PowerupPanelTest, TheRelaxedClockIsShownAsNotOwned)
{
    ASSERT_NE(panel->indicator(Powerup::relax_clock), nullptr);
    EXPECT_FALSE(panel->indicator(Powerup::relax_clock)->is_shown());
    panel->select(Powerup::relax_clock);
    EXPECT_TRUE(selected_bit(Powerup::relax_clock));
    // The "end" event is fired by hand. It neither fills the bar nor sets the charged bit of an
    // indicator that is not owned.
    fire(sprite(Powerup::relax_clock), "end");
    pump();
    EXPECT_EQ(bar(Powerup::relax_clock), 0);
    EXPECT_FALSE(charged_bit(Powerup::relax_clock));
}

TEST_F(PowerupPanelTest, ADetachedPanelHearsNothingAndAttachedAgainHearsEachThingOnce)
{
    std::vector<int> chosen;
    panel->m_selected.connect([&chosen](Powerup p) { chosen.push_back(static_cast<int>(p)); }, &chosen);
    detach();
    // While detached, neither the charge nor the press reaches the panel.
    m_profile.add_powerup_charge(Powerup::hammer, 10);
    panel->indicator(Powerup::hammer)->on_key(key_mouse_left, state_down);
    pump();
    EXPECT_EQ(bar(Powerup::hammer), 0) << "detached";
    EXPECT_TRUE(chosen.empty()) << "detached";
    attach();
    // The hammer's charge of 10 out of 20 gives 36 rows on the second attach.
    EXPECT_EQ(bar(Powerup::hammer), 36) << "the profile read again";
    panel->indicator(Powerup::hammer)->on_key(key_mouse_left, state_down);
    // Pressing selects the hammer once. Raising the charge to 20 fills the bar, and this fill is
    // the only source of "bonus_ready" in this test.
    m_profile.add_powerup_charge(Powerup::hammer, 10);
    pump();
    EXPECT_EQ(chosen, std::vector<int>{0});
    EXPECT_EQ(sounds, std::vector<std::string>{"bonus_ready"});
    panel->m_selected.disconnect(&chosen);
}

// The panel lets go of the player it connected to, even when another is
// current by the time it goes.
TEST_F(PowerupPanelTest, APanelGoneAfterThePlayerChangedLeavesNoConnectionOnTheFirst)
{
    ASSERT_TRUE(m_profile.m_charge_changed.connected());
    Profile other;
    // The other profile becomes current before the panel is destroyed.
    other.activate();
    detach();
    panel.reset();
    // The disconnection must target the profile connected at attach time, not the current one.
    EXPECT_FALSE(m_profile.m_charge_changed.connected());
    EXPECT_FALSE(m_profile.m_level_changed.connected());
    // The fixture's profile is made current again so teardown works on it.
    m_profile.activate();
}

TEST_F(PowerupPanelTest, AnIndicatorNamedForNoPowerupFailsTheLoad)
{
    // "sword" names no power-up. Building the panel from this skin throws while the indicator's
    // name is interpreted.
    add("powerupbad { panel : control { sx 100 sy 100\n"
        "  hammer <indicator> : control { sx 10 sy 10 }\n"
        "  sword <indicator> : control { sx 10 sy 10 } } }");
    EXPECT_THROW(PowerupPanel bad(Control::independent_initer(SkinPath("powerupbad.panel")).self()),
                 errors::EnumValueInterpretationNotFound);
}

} // namespace
} // namespace vek
