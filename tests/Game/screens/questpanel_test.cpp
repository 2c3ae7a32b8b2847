// The quest panel on a zoom frame zoomed at 2: the hint gauge and the full
// charge's sound and effect, things flying from the scene into the knapsack,
// pieces added and completed, gifts while hidden, takes (of an absent thing
// too) and the held thing, the order of the quest's signals, presses passed
// to the quest from the main loop, and a panel destroyed with calls queued.
#include "zoomframetest.h"

#include "Game/screens/questpanel.h"

#include "sprite/imagesprite.h"
#include "sprite/lensdeformer.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "skin/skinreaders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// The panel lies along the bottom of the 1024 x 768 frame; the hint
// button's centre, (917 + 47, 9 + 47) inside it, is this screen point.
const Vector2<float> k_hint_centre(964, 712);

class QuestPanelTest : public ScreenFixture {
protected:
    QuestPanelTest()
    {
        m_config.assign(global_config());
        global_config().set("device", "desktop");
        global_config().set("control", "mouse");
        Skin& skin = *Skin::instance();
        for (const char* node : {"panels.quest", "effects.pickup_thing", "effects.hint_ready"})
            if (skin_has_node(SkinPath(node), false))
                skin.remove_node(SkinPath(node));
        skin.add_text(SkinPath("panels"), quest_panel_node());
        // Each effect is known by the child it brings along.
        std::string effects = "pickup_thing {\n";
        for (const char* kind : {"appear", "disappear", "add", "complete"})
            effects += std::string("  ") + kind + " \"class vek::Sprite\" : screentest.node {\n    " + kind +
                       "_mark <child> \"class vek::Sprite\" : screentest.node { } }\n";
        effects += "}\nhint_ready \"class vek::Sprite\" : screentest.node { timer : screentest.timer { }\n"
                   "  ready_mark <child> \"class vek::Sprite\" : screentest.node { } }\n";
        skin.add_text(SkinPath("effects"), effects);
        // A scene sprite, animated by a controller of its own and one of its
        // child's, shown only in a state.
        skin.add_text(SkinPath("paneltest"),
                      "lamp \"class vek::Sprite\" : screentest.node { position \"(30, 40)\" scale \"(2, 1)\" inherit 33\n"
                      "  state_mask 4 state_value 4\n"
                      "  spin <controller> \"class vek::EventController\" : screentest.ctl { event_name spin\n"
                      "    events \"{ 0.5, 0 }\" timer : screentest.timer { } }\n"
                      "  glow <child> \"class vek::Sprite\" : screentest.node { inherit 33\n"
                      "    pulse <controller> \"class vek::EventController\" : screentest.ctl { event_name pulse\n"
                      "      events \"{ 0.5, 0 }\" timer : screentest.timer { } } } }\n" +
                          testing::zoom_frame_node("frame", testing::usual_limits()));
        // The game's flow is over, so that stepping the loop runs only what
        // is due.
        run_flow_with(nullptr);
        pass(2000);
        prepare_quest();
        m_profile.activate();
        screen = SharedPtr<ZoomProbe>(
            new ZoomProbe(Control::independent_initer(SkinPath("paneltest.frame")).self()));
        game->frame_manager().push(screen, LinearSpline<float, Color>());
        pump();
        screen->set_view(2.0f, Vector2<float>(-100.6f, 7.7f));
    }
    ~QuestPanelTest() override
    {
        close_panel();
        if (screen && game && game->frame_manager().contains(screen.get()))
            game->frame_manager().pop(screen.get(), LinearSpline<float, Color>());
        pump();
        global_config().assign(m_config);
    }

    // A fresh panel on the screen, filled from the profile as it attaches.
    void open_panel()
    {
        close_panel();
        panel.reset(new QuestPanel(screen.get(), Control::independent_initer(SkinPath("panels.quest")).self()));
        screen->attach(panel.get());
    }
    void close_panel()
    {
        if (panel && panel->is_attached())
            screen->detach(panel.get());
        panel.reset();
    }

    void things(const std::vector<std::pair<const char*, int>>& entries)
    {
        m_profile.m_things.clear();
        for (const auto& [thing, count] : entries) {
            Profile::ThingEntry entry;
            entry.thing = StrCache(thing);
            entry.count = count;
            m_profile.m_things.push_back(entry);
        }
    }

    std::vector<std::string> slots() const
    {
        std::vector<std::string> out;
        for (const Knapsack::Slot& slot : panel->knapsack().slots())
            out.push_back((slot.thing.empty() ? std::string("-") : std::string(slot.thing.c_str())) + ":" +
                          std::to_string(slot.count));
        return out;
    }

    ImageSprite& filler() const
    {
        auto* sprite = dynamic_cast<ImageSprite*>(panel->hint().sprite()->find(StrCache("filler"), false));
        EXPECT_NE(sprite, nullptr);
        return *sprite;
    }
    // The gauge's fill as the filler shows it, after checking that its
    // position and texture begin agree.
    int gauge() const
    {
        const ImageSprite& f = filler();
        EXPECT_EQ(f.position().x, 0.0f);
        EXPECT_EQ(f.tbegin(), Vector2<int>(0, QuestPanel::k_gauge_height + static_cast<int>(f.position().y)));
        return -static_cast<int>(f.position().y);
    }

    // The effect layer's children that carry the child.
    std::vector<Sprite*> effects_with(const char* child) const
    {
        std::vector<Sprite*> out;
        for (Sprite* s = screen->effects().first_child(); s; s = screen->effects().next_child(s))
            if (s->find(StrCache(child), false))
                out.push_back(s);
        return out;
    }
    int effect_count() const { return screen->effects().child_count(); }

    static bool has_child(const Sprite* sprite, const char* name)
    {
        return sprite && const_cast<Sprite*>(sprite)->find(StrCache(name), false) != nullptr;
    }

    // The lamp below a scene parent at (10, 20), scaled by 1.5 and turned a
    // quarter: it lies at (-50, 65) of the scene, its axes 3 and 1.5 long.
    SharedPtr<Sprite> lamp_in_scene()
    {
        m_scene = SharedPtr<Sprite>(new Sprite);
        m_scene->set_position(Vector2<float>(10, 20));
        m_scene->set_scale(Vector2<float>(1.5f, 1.5f));
        m_scene->set_rotation(static_cast<float>(M_PI / 2));
        SharedPtr<Sprite> lamp;
        read_skin_value(SkinPath("paneltest.lamp"), lamp);
        lamp->set_deformer(SharedPtr<SpriteDeformer>(new LensDeformer));
        lamp->set_hidden(true);
        m_scene->add_child(lamp);
        return lamp;
    }

    Config m_config;
    SharedPtr<ZoomProbe> screen;
    std::unique_ptr<QuestPanel> panel;
    SharedPtr<Sprite> m_scene;
};

TEST_F(QuestPanelTest, TheGaugeFillsWithTheChargeClampedToItsHeight)
{
    open_panel();
    const struct {
        int charge;
        int fill;
    } cases[] = {
        {22500, 36}, {45000, 72}, {0, 0},     {624, 0},         {625, 1},
        {-1, 0},     {50000, 72}, {INT_MAX, 72}, {INT_MIN, 0}, {INT_MAX / 72 + 1, 72},
    };
    for (const auto& c : cases) {
        panel->set_hint_charge(c.charge, false);
        EXPECT_EQ(gauge(), c.fill) << c.charge;
    }
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(effects_with("ready_mark").empty());
}

TEST_F(QuestPanelTest, OnlyALaterChangeToAFullChargeWhileShownIsAnnounced)
{
    // Attaching shows the charge and announces nothing, full or not.
    for (const int charge : {22500, 45000}) {
        m_profile.m_hint_charge = charge;
        open_panel();
        EXPECT_EQ(gauge(), charge * 72 / 45000);
    }
    pump();
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(effects_with("ready_mark").empty());

    // Filling up while shown: once the quest code has returned.
    m_profile.m_hint_charge = 44990;
    open_panel();
    quest().add_hint_charge(10);
    EXPECT_EQ(gauge(), 71) << "not inside the quest's call";
    pump();
    EXPECT_EQ(gauge(), 72);
    EXPECT_EQ(sounds, std::vector<std::string>{"hint_full"});
    const std::vector<Sprite*> ready = effects_with("ready_mark");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready.front()->position(), k_hint_centre);

    // A change short of full, and a fill while hidden: the gauge alone.
    sounds.clear();
    m_profile.m_hint_charge = 20000;
    quest().add_hint_charge(2500);
    pump();
    EXPECT_EQ(gauge(), 36);
    panel->set_hidden(true);
    m_profile.m_hint_charge = 44000;
    quest().add_hint_charge(1000);
    pump();
    EXPECT_EQ(gauge(), 72);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(effects_with("ready_mark").size(), 1u);
}

TEST_F(QuestPanelTest, AHintButtonWithoutAFillerSkipsOnlyTheGauge)
{
    open_panel();
    Sprite* gauge = panel->hint().sprite()->find(StrCache("gauge"), false);
    ASSERT_NE(gauge, nullptr);
    gauge->remove_child(&filler());
    panel->set_hint_charge(45000, true);
    EXPECT_EQ(sounds, std::vector<std::string>{"hint_full"});
    EXPECT_EQ(effects_with("ready_mark").size(), 1u);
}

TEST_F(QuestPanelTest, AGiftFliesAStillCopyFromWhereTheSceneShowsTheSource)
{
    open_panel();
    const SharedPtr<Sprite> lamp = lamp_in_scene();
    const int before = effect_count();
    quest().give_thing(StrCache("battery"), lamp);
    EXPECT_EQ(effect_count(), before) << "not inside the quest's call";
    EXPECT_TRUE(panel->knapsack().slots().empty());
    pump();

    const std::vector<Sprite*> flying = effects_with("disappear_mark");
    ASSERT_EQ(flying.size(), 1u);
    Sprite& copy = *flying.front();
    EXPECT_NE(&copy, lamp.get());
    EXPECT_EQ(copy.name(), StrCache("lamp"));
    // (-50, 65) at zoom 2 and offset (-100.6, 7.7): (-200.6, 137.7), rounded
    // away from zero.
    EXPECT_EQ(copy.position(), Vector2<float>(-201, 138));
    EXPECT_NEAR(copy.scale().x, 6.0f, 1e-4f);
    EXPECT_NEAR(copy.scale().y, 3.0f, 1e-4f);
    EXPECT_EQ(copy.inherit() & IF_TRANSFORMATION, 0);
    EXPECT_EQ(copy.hidden(), 0);
    EXPECT_EQ(copy.state_mask(), 0);
    EXPECT_EQ(copy.state_value(), 0);
    EXPECT_EQ(copy.attached_count(), 0);
    EXPECT_EQ(copy.deformer(), nullptr);
    Sprite* glow = copy.find(StrCache("glow"), false);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->attached_count(), 0);
    EXPECT_TRUE(copy.temporary()) << "an effect of the host";

    // The source stays as it was.
    EXPECT_EQ(lamp->parent_sprite(), m_scene.get());
    EXPECT_EQ(lamp->attached_count(), 1);
    EXPECT_EQ(lamp->hidden(), 1);
    EXPECT_NE(lamp->deformer(), nullptr);

    EXPECT_EQ(slots(), std::vector<std::string>{"battery:1"});
    EXPECT_TRUE(has_child(panel->knapsack().slot_sprite(0), "appear_mark"));
}

TEST_F(QuestPanelTest, AGiftWhileHiddenGoesStraightIntoThePlacedKnapsack)
{
    things({{"battery", 1}, {"goldset", 2}});
    open_panel();
    panel->set_hidden(true);
    Sprite* first = panel->knapsack().slot_sprite(0);
    ASSERT_NE(first, nullptr);
    first->set_position(Vector2<float>(0, 0));
    const int before = effect_count();
    quest().give_thing(StrCache("battery2"), lamp_in_scene());
    quest().give_thing(StrCache("goldset"), nullptr);
    pump();
    EXPECT_EQ(effect_count(), before);
    EXPECT_EQ(slots(), (std::vector<std::string>{"battery:1", "goldset:3", "battery2:1"}));
    for (const char* mark : {"appear_mark", "add_mark"})
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_FALSE(has_child(panel->knapsack().slot_sprite(i), mark)) << mark << " " << i;
    const Vector2<int> place = panel->knapsack().slot_position(0);
    EXPECT_EQ(first->position(), Vector2<float>(float(place.x), float(place.y))) << "snapped";
    EXPECT_TRUE(sounds.empty());
}

TEST_F(QuestPanelTest, APieceMoreAddsToTheCountAndTheLastOneCompletesTheThing)
{
    const struct {
        const char* what;
        int held;
        const char* thing;
        std::string slot;
        const char* mark;
        std::vector<std::string> sounds;
    } cases[] = {
        {"a new thing", 0, "battery", "battery:1", "appear_mark", {}},
        {"a piece", 7, "goldset", "goldset:8", "add_mark", {}},
        {"the last piece", 8, "goldset", "goldset:9", "complete_mark", {"collect_thing"}},
    };
    for (const auto& c : cases) {
        if (c.held > 0)
            things({{c.thing, c.held}});
        else
            things({});
        open_panel();
        sounds.clear();
        quest().give_thing(StrCache(c.thing), nullptr);
        pump();
        EXPECT_EQ(slots(), std::vector<std::string>{c.slot}) << c.what;
        Sprite* sprite = panel->knapsack().slot_sprite(0);
        for (const char* mark : {"appear_mark", "add_mark", "complete_mark"})
            EXPECT_EQ(has_child(sprite, mark), std::string(mark) == c.mark) << c.what << ": " << mark;
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_TRUE(effects_with("disappear_mark").empty()) << c.what << ": nothing flies without a source";
    }
}

TEST_F(QuestPanelTest, ATakeClosesTheKnapsackUpAroundTheHeldThing)
{
    things({{"battery", 1}, {"goldset", 3}, {"battery2", 1}});
    open_panel();
    quest().select_thing(StrCache("battery2"));
    pump();
    ASSERT_EQ(panel->knapsack().selected(), 2);
    quest().take_thing(StrCache("goldset"));
    pump();
    EXPECT_EQ(slots(), (std::vector<std::string>{"battery:1", "battery2:1"}));
    EXPECT_EQ(panel->knapsack().selected(), 1);
}

TEST_F(QuestPanelTest, ATakeOfAThingTheKnapsackLacksIsReportedAndChangesNothing)
{
    things({{"battery", 1}});
    open_panel();
    quest().take_thing(StrCache("goldset"));
    pump();
    EXPECT_EQ(logged("Thing goldset not found in knapsack."), 1);
    EXPECT_EQ(slots(), std::vector<std::string>{"battery:1"});
}

TEST_F(QuestPanelTest, AGiftAndATakeInOneStepShowTheGiftFirst)
{
    open_panel();
    quest().give_thing(StrCache("battery"), lamp_in_scene());
    quest().take_thing(StrCache("battery"));
    pump();
    EXPECT_EQ(logged("not found in knapsack"), 0);
    EXPECT_TRUE(slots().empty());
    EXPECT_EQ(effects_with("disappear_mark").size(), 1u);
}

TEST_F(QuestPanelTest, PressesReachTheQuestFromTheMainLoop)
{
    things({{"battery", 1}, {"goldset", 3}});
    m_profile.m_hint_charge = 100;
    open_panel();
    // A thing still missing pieces is answered with a talk; a whole one is
    // the scripts' to use.
    for (const char* thing : {"battery", "goldset"})
        panel->knapsack().thing_clicked.emit(StrCache(thing), state_down);
    EXPECT_TRUE(talk_ids().empty()) << "not inside the press";
    panel->hint().clicked.emit();
    EXPECT_TRUE(sounds.empty());
    pump();
    EXPECT_EQ(quest().context().held_thing, StrCache("battery"));
    EXPECT_EQ(talk_ids(), std::vector<std::string>{"common_not_full"});
    EXPECT_EQ(sounds, (std::vector<std::string>{"select_thing", "hint_unready"}));
}

TEST_F(QuestPanelTest, CallsStillQueuedWhenThePanelGoesDoNothing)
{
    // Detaching runs what is queued by then; a panel may still go with calls
    // queued after its detach, or while it is on the screen.
    for (const bool detach_first : {true, false}) {
        SCOPED_TRACE(detach_first ? "detached first" : "destroyed on the screen");
        things({{"battery", 1}, {"goldset", 3}});
        m_profile.m_hint_charge = 44990;
        open_panel();
        const int before = effect_count();
        if (detach_first) {
            screen->detach(panel.get());
        } else {
            quest().give_thing(StrCache("battery2"), lamp_in_scene());
            quest().give_thing(StrCache("goldset"), nullptr);
            quest().take_thing(StrCache("battery"));
            quest().add_hint_charge(10);
        }
        panel->knapsack().thing_clicked.emit(StrCache("goldset"), state_down);
        panel->hint().clicked.emit();
        sounds.clear();
        panel.reset();
        pump();
        EXPECT_EQ(effect_count(), before);
        EXPECT_TRUE(sounds.empty());
        EXPECT_TRUE(talk_ids().empty());
    }
}

} // namespace
} // namespace testing
} // namespace vek
