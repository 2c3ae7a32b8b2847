// The knapsack bar over the quest fixture's things and a few of its own: the
// slot width and scale, slots set and compacted, counters, pointing with the
// game's tooltip, and the press tables of both control schemes.
#include "../quest/questfixture.h"
#include "../frontend/namesfont.h"

#include "Game/screens/knapsack.h"

#include "Art/artservice.h"

#include "sprite/textsprite.h"

#include "skin/dictionary.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

class KnapsackTest : public testing::QuestFixture {
protected:
    // Besides the quest fixture's things, the skin gains lamp with a description and no
    // components, map3 with 3 components and an empty description, and blank with no sprite.
    KnapsackTest()
    {
        m_config.assign(global_config());
        Skin::instance()->add_text(
            SkinPath("things"),
            std::string("lamp { sprite ") + testing::plain_sprite() + " desc \"{#things.lamp}\" components 0 selectable true }\n" +
                "map3 { sprite " + testing::plain_sprite() + " desc \"\" components 3 selectable true }\n" +
                "blank { sprite \"\" desc \"\" components 0 selectable true }\n");
        GameData::create();
        // The game's flow is over, so that stepping the loop runs only what is due.
        run_flow_with(nullptr);
        pass(2000);
        prepare_quest();
        // Every test starts from a 600 x 80 bar built with the current scheme.
        fresh(600, 80);
    }
    ~KnapsackTest() override
    {
        // The bar is detached from the root before the fixture's members destroy it.
        m_bar->set_parent(nullptr);
        global_config().assign(m_config);
    }

    // The bar sits at the window's corner: its points are the window's.
    void point(int x, int y)
    {
        window->m_on_pointer_move.emit(Vector2<float>(float(x), float(y)));
        // The UI takes pointer moves on a later step.
        pump();
        ASSERT_EQ(bar().pointer_position(), Vector2<int>(x, y));
    }

    void fresh(int width, int height)
    {
        // Any earlier bar is detached before the reset destroys it.
        if (m_bar)
            m_bar->set_parent(nullptr);
        m_bar.reset(new Knapsack(Control::empty_initer().self()));
        bar().set_size(Vector2<int>(width, height));
        root->attach(m_bar.get());
        // Each click is recorded as the thing, or - for none, followed by the state as an int; for
        // example, "map3 0".
        bar().thing_clicked.connect(
            [this](StrCache thing, KeyState state) {
                clicks.push_back((thing.empty() ? std::string("-") : std::string(thing.c_str())) + " " +
                                 std::to_string(int(state)));
            },
            this);
    }

    Knapsack& bar() { return *m_bar; }

    void scheme(const char* device, const char* control)
    {
        global_config().set(StrCache("device"), StrCache(device));
        global_config().set(StrCache("control"), StrCache(control));
    }

    void fill(const std::vector<const char*>& things)
    {
        // Each thing goes to its own index with a count of 1.
        for (std::size_t i = 0; i < things.size(); ++i)
            bar().set_slot(static_cast<unsigned>(i), StrCache(things[i]), 1);
    }

    std::vector<std::string> slot_things()
    {
        std::vector<std::string> out;
        // Free slots show as -.
        for (const Knapsack::Slot& slot : bar().slots())
            out.push_back(slot.thing.empty() ? "-" : slot.thing.c_str());
        return out;
    }

    Config m_config;
    std::unique_ptr<Knapsack> m_bar;
    std::vector<std::string> clicks;
};

TEST_F(KnapsackTest, SlotsKeepTheBaseWidthWhileTheyFitAndShareTheBarWhenNot)
{
    const struct {
        const char* what;
        const char* device;
        int width;
        int height;
        int things;
        int free_slots;
        int slot_width;
        float scale;
    } cases[] = {
        {"eight fit", "desktop", 600, 80, 8, 0, 70, 1.0f},
        {"nine share", "desktop", 600, 80, 9, 0, 64, 64.0f / 70.0f},
        {"a free slot does not count", "desktop", 600, 80, 8, 3, 70, 1.0f},
        {"none", "desktop", 600, 80, 0, 2, 70, 1.0f},
        {"the small screen", "iphone", 600, 80, 4, 0, 100, 1.5f},
        {"the small screen shares", "iphone", 600, 80, 8, 0, 73, 73.0f / 100.0f * 1.5f},
        {"a bar narrower than its height", "desktop", 50, 200, 1, 0, 1, 1.0f / 70.0f},
        {"more things than pixels", "desktop", 100, 80, 90, 0, 1, 1.0f / 70.0f},
    };
    // Slots stay at the base width (70 on desktop, 100 on iphone) while the things fit. Otherwise
    // they narrow, down to 1, and the scale becomes width / base times the device's scale, for
    // example 73 / 100 * 1.5. Free slots do not count toward fitting.
    for (const auto& c : cases) {
        scheme(c.device, "mouse");
        fresh(c.width, c.height);
        // Free slots with an empty thing follow the things.
        for (int i = 0; i < c.things + c.free_slots; ++i)
            bar().set_slot(static_cast<unsigned>(i), i < c.things ? StrCache("lamp") : StrCache(), 1);
        EXPECT_EQ(bar().slot_width(), c.slot_width) << c.what;
        EXPECT_FLOAT_EQ(bar().slot_scale(0).x, c.scale) << c.what;
        // Slot 1's centre is one and a half widths in and halfway down, for example 70 + 35 = 105
        // at y 40.
        EXPECT_EQ(bar().slot_position(1), Vector2<int>(c.slot_width + c.slot_width / 2, c.height / 2)) << c.what;
        // The slot under a point divides by the width.
        EXPECT_EQ(bar().slot_at(c.slot_width), c.things + c.free_slots > 1 ? 1 : -1) << c.what;
    }
}

TEST_F(KnapsackTest, SettingASlotGrowsTheRowAndKeepsAThingAlreadyThere)
{
    scheme("desktop", "mouse");
    // Setting index 5 on an empty bar fills indices 0 to 4 with free slots.
    bar().set_slot(5, StrCache("lamp"), 1);
    EXPECT_EQ(slot_things(), (std::vector<std::string>{"-", "-", "-", "-", "-", "lamp"}));
    ASSERT_NE(bar().slot_sprite(5), nullptr);
    // 5 * 70 + 35 = 385 is slot 5's centre, and 40 is half of the 80-high bar.
    EXPECT_EQ(bar().slot_sprite(5)->position(), Vector2<float>(5 * 70 + 35, 40)) << "placed at once";
    EXPECT_EQ(bar().slot_sprite(5)->pivot(), Vector2<float>(4, 4)) << "centred";
    bar().set_hidden(5, true);
    // Setting the same thing again keeps both count 1 and the hidden flag. A different thing
    // brings its own count and clears hidden.
    bar().set_slot(5, StrCache("lamp"), 7);
    EXPECT_EQ(bar().slots()[5].count, 1) << "the same thing keeps its count";
    EXPECT_TRUE(bar().slots()[5].hidden);
    bar().set_slot(5, StrCache("map3"), 2);
    EXPECT_EQ(bar().slots()[5].count, 2);
    EXPECT_FALSE(bar().slots()[5].hidden);
    bar().set_slot(static_cast<unsigned>(-1), StrCache("lamp"), 1);
    EXPECT_EQ(bar().slots().size(), 6u) << "index -1 changes nothing";
    bar().set_slot(0, StrCache("blank"), 1);
    EXPECT_EQ(bar().slot_sprite(0), nullptr) << "a thing without a picture";
    EXPECT_EQ(bar().slot_sprite(9), nullptr);
    EXPECT_EQ(bar().index_of(StrCache("map3")), 5);
    EXPECT_EQ(bar().index_of(StrCache()), -1);
}

TEST_F(KnapsackTest, CountersAndTheMagnifiedPointedThing)
{
    scheme("desktop", "mouse");
    // ghost has no game data and only fills slot 2.
    fill({"lamp", "map3", "ghost"});
    const struct {
        int count;
        std::string counter;
        bool complete;
        float pointed_scale;
    } cases[] = {
        {2, "2 {#ui.collect_of} 3", false, 1.0f},
        {3, "{#ui.collect}", true, 1.2f},
        {4, "{#ui.collect}", true, 1.2f},
    };
    for (const auto& c : cases) {
        // Slot 1 is cleared first because setting the same thing again would keep its old count.
        bar().set_slot(1, StrCache(), 0);
        bar().set_slot(1, StrCache("map3"), c.count);
        // x 75 lies in slot 1 (70 to 139), which makes slot 1 the pointed one.
        bar().on_mouse_move({75, 10});
        // Below map3's 3 components the counter reads "count of 3". From 3 up it reads the
        // collected word, and only then is the pointed slot magnified to 1.2.
        EXPECT_EQ(bar().counter_text(1), c.counter) << c.count;
        EXPECT_EQ(bar().is_complete(1), c.complete) << c.count;
        EXPECT_FLOAT_EQ(bar().slot_scale(1).x, c.pointed_scale) << c.count;
        // x -1 points at no slot, so slot 1 returns to its plain scale.
        bar().on_mouse_move({-1, 10});
    }
    EXPECT_EQ(bar().counter_text(0), "") << "a whole thing";
    EXPECT_TRUE(bar().is_complete(0));
    EXPECT_FALSE(bar().is_complete(7));
    scheme("iphone", "mouse");
    bar().on_mouse_move({0, 10});
    // On iphone the magnified scale is multiplied by the device's 1.5.
    EXPECT_FLOAT_EQ(bar().slot_scale(0).x, 1.2f * 1.5f);
}

// Counters in a font of 9 units a glyph, on a caption as wide as a full
// slot and scaled down a little in the skin: "Collected!" is wider than a
// narrowed slot, "1 of 3" fits a full one.
TEST_F(KnapsackTest, ACounterNeverReachesIntoTheNeighbouringSlots)
{
    scheme("desktop", "mouse");
    init_art_service();
    // The art service and this font give the captions real glyphs to measure.
    m_folder.put("data/fonts/caption.fnt", testing::names_font());
    // The game's own words.
    Dictionary words;
    words.set_word(L"ui.collect", L"Collected!");
    words.set_word(L"ui.collect_of", L"of");
    words.install();
    Skin::instance()->add_text(SkinPath("knapsacktest"),
                               "bar : control { sx 600 sy 80\n"
                               "  thing_caption \"class vek::TextSprite\" : gametest.text { size \"(70, 18)\"\n"
                               "    pivot \"(35, 41)\" scale \"(0.9, 0.9)\" font \"fonts/caption.fnt\" } }");
    // Rebuilds the bar from the knapsacktest node, fills each slot with map3 at the given count,
    // and snaps the layout so the captions are placed at once.
    const auto skinned = [this](int things, int count) {
        m_bar->set_parent(nullptr);
        m_bar.reset(new Knapsack(Control::independent_initer(SkinPath("knapsacktest.bar")).self()));
        root->attach(m_bar.get());
        for (int i = 0; i < things; ++i)
            bar().set_slot(static_cast<unsigned>(i), StrCache("map3"), count);
        bar().snap_layout();
    };
    // The drawn glyphs' left and right edges.
    const auto extent = [](TextSprite& caption) {
        // The pair starts inverted so that the first vertex sets both edges.
        std::pair<float, float> out(1e9f, -1e9f);
        for (const SpriteQuads::quad& quad : caption.vertices())
            for (const ArtVertex& vertex : quad) {
                out.first = std::min(out.first, vertex.x);
                out.second = std::max(out.second, vertex.x);
            }
        return out;
    };
    const struct {
        const char* what;
        int things;
        int count;
        // 0 where the counter must shrink.
        float scale;
    } cases[] = {
        {"few, counting", 3, 1, 0.9f},
        {"few, collected", 3, 3, 0.0f},
        {"ten, counting", 10, 1, 0.0f},
        {"ten, collected", 10, 3, 0.0f},
        {"twenty, collected", 20, 3, 0.0f},
        {"sixty, counting", 60, 1, 0.0f},
    };
    for (const auto& c : cases) {
        skinned(c.things, c.count);
        const float w = float(bar().slot_width());
        float right = -1e9f;
        // Each caption must lie within its own slot, from i * w to (i + 1) * w, and strictly right
        // of the previous caption's right edge.
        for (int i = 0; i < c.things; ++i) {
            TextSprite* caption = bar().slot_caption(i);
            ASSERT_NE(caption, nullptr) << c.what << " " << i;
            const std::pair<float, float> drawn = extent(*caption);
            ASSERT_LT(drawn.first, drawn.second) << c.what << ": the counter draws";
            EXPECT_GE(drawn.first, float(i) * w) << c.what << " " << i;
            EXPECT_LE(drawn.second, float(i + 1) * w) << c.what << " " << i;
            EXPECT_GT(drawn.first, right) << c.what << ": slot " << i << " runs into its left neighbour";
            right = drawn.second;
            // Only where the counter fits is the skin's 0.9 scale checked exactly; the other cases
            // check the bounds alone.
            if (c.scale > 0) {
                EXPECT_FLOAT_EQ(caption->scale().x, c.scale) << c.what << ": the skin's size";
            }
        }
    }
    // 300 things on a 600-wide bar squeeze the slots to width 1, which leaves no caption.
    skinned(300, 1);
    ASSERT_EQ(bar().slot_width(), 1);
    EXPECT_EQ(bar().slot_caption(0), nullptr) << "no room for a counter";
    skinned(0, 0);
    // lamp has no components and therefore no counter.
    bar().set_slot(0, StrCache("lamp"), 1);
    EXPECT_EQ(bar().slot_caption(0), nullptr) << "a whole thing has no counter";
    EXPECT_EQ(bar().slot_caption(5), nullptr) << "no slot";
}

TEST_F(KnapsackTest, PointingShowsTheDescriptionInTheGameTooltip)
{
    scheme("desktop", "mouse");
    fill({"lamp", "map3"});
    std::vector<std::string> pointed;
    bar().thing_pointed.connect([&](StrCache t) { pointed.push_back(t.c_str()); }, this);
    // x 10 and x 20 both fall in slot 0, so lamp is reported once, then map3 at x 80.
    bar().on_mouse_move({10, 10});
    bar().on_mouse_move({20, 10});
    bar().on_mouse_move({80, 10});
    // map3's empty description shows no tooltip.
    EXPECT_FALSE(game->m_tooltip.is_shown_for(&bar())) << "no description";
    bar().on_mouse_move({10, 10});
    // Leaving the bar reports an empty thing.
    bar().on_mouse_move({-10, 10});
    EXPECT_EQ(pointed, (std::vector<std::string>{"lamp", "map3", "lamp", ""}));
    bar().thing_pointed.disconnect(this);
}

TEST_F(KnapsackTest, CompactionDropsFreeSlotsAndFindsTheHeldThingAgain)
{
    scheme("desktop", "mouse");
    fill({"lamp", "battery", "map3", "battery2"});
    // select returns the held thing's index.
    EXPECT_EQ(bar().select(StrCache("map3")), 2);
    // Batches nest, so the removal's compaction waits for the outer batch(false).
    bar().batch(true);
    bar().batch(true);
    bar().set_slot(1, StrCache(), 0);
    bar().batch(false);
    EXPECT_EQ(bar().slots().size(), 4u) << "deferred while a batch is open";
    bar().batch(false);
    EXPECT_EQ(slot_things(), (std::vector<std::string>{"lamp", "map3", "battery2"}));
    // The held map3 moved from index 2 to 1, and the selection moved with it.
    EXPECT_EQ(bar().selected(), 1);
    // battery2, now at index 2, still sits at old index 3's position until the layout snaps.
    EXPECT_EQ(bar().slot_sprite(2)->position(), Vector2<float>(3 * 70 + 35, 40)) << "a shown bar glides as it draws";
    bar().snap_layout();
    EXPECT_EQ(bar().slot_sprite(2)->position(), Vector2<float>(2 * 70 + 35, 40));
    bar().set_slot(1, StrCache(), 0);
    // Removing map3 and compacting by hand leaves nothing held.
    bar().compact();
    EXPECT_EQ(bar().selected(), -1) << "the held thing is gone";
}

TEST_F(KnapsackTest, PressesFollowTheControlScheme)
{
    struct Case {
        const char* what;
        const char* control;
        const char* held;
        int x;
        KeyState state;
        std::vector<std::string> clicks;
    };
    // Under mouse, pressing a thing that is not held sends it with state 0, and pressing the held
    // thing or any spot without a thing sends "- 0". A release sends the thing with state 1 only
    // when it differs from the held one. Under touch, the held thing or a spot beside the things
    // sends "- 1".
    const Case cases[] = {
        {"mouse: press another thing", "mouse", "", 80, state_down, {"map3 0"}},
        {"mouse: press the held thing drops it", "mouse", "lamp", 10, state_down, {"- 0"}},
        {"mouse: release on the held thing", "mouse", "lamp", 10, state_up, {}},
        {"mouse: release on another while holding", "mouse", "lamp", 80, state_up, {"map3 1"}},
        {"mouse: release holding nothing", "mouse", "", 80, state_up, {}},
        {"mouse: press beside the things", "mouse", "", 300, state_down, {"- 0"}},
        {"mouse: press on a free slot", "mouse", "", 150, state_down, {"- 0"}},
        {"mouse: press left of the bar", "mouse", "", -10, state_down, {"- 0"}},
        {"mouse: press far left of the bar", "mouse", "", -75, state_down, {"- 0"}},
        {"touch: press the held thing", "touch", "lamp", 10, state_down, {"- 1"}},
        {"touch: release beside the things", "touch", "lamp", 300, state_up, {"- 1"}},
        {"touch: press another thing", "touch", "lamp", 80, state_down, {"map3 0"}},
        {"touch: press beside the things holding nothing", "touch", "", 300, state_down, {"- 1"}},
    };
    for (const Case& c : cases) {
        scheme("desktop", c.control);
        fresh(600, 80);
        // Slot 2 (x 140 to 209) is the free slot that the case at x 150 presses.
        fill({"lamp", "map3", ""});
        bar().select(StrCache(c.held));
        clicks.clear();
        // on_key reads the UI's pointer position, so the pointer is moved there first.
        point(c.x, 10);
        // Every one of these left presses and releases is claimed, even those that send no click.
        EXPECT_TRUE(bar().on_key(key_mouse_left, c.state)) << c.what;
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(KnapsackTest, ADisabledBarLeavesPressesToThePlainControl)
{
    scheme("desktop", "mouse");
    fill({"lamp"});
    bar().set_enabled(false);
    point(10, 10);
    // A disabled bar returns false and leaves the press to the plain control.
    EXPECT_FALSE(bar().on_key(key_mouse_left, state_down));
    bar().set_enabled(true);
    EXPECT_FALSE(bar().on_key(Key(2), state_down)) << "another button";
    EXPECT_TRUE(clicks.empty());
}

TEST_F(KnapsackTest, AThingTheGameDataLacksShowsWithoutCounterOrTooltip)
{
    scheme("desktop", "mouse");
    fill({"ghost", "lamp"});
    EXPECT_EQ(bar().slot_sprite(0), nullptr);
    EXPECT_EQ(bar().counter_text(0), "");
    EXPECT_FALSE(bar().is_complete(0));
    bar().on_mouse_move({10, 10});
    // ghost is still the pointed thing, but no tooltip and no magnification follow.
    EXPECT_EQ(bar().pointed_thing(), StrCache("ghost"));
    EXPECT_FALSE(game->m_tooltip.is_shown_for(&bar()));
    EXPECT_FLOAT_EQ(bar().slot_scale(0).x, 1.0f);
    point(10, 10);
    EXPECT_TRUE(bar().on_key(key_mouse_left, state_down));
    // A press on ghost still sends its click.
    EXPECT_EQ(clicks, std::vector<std::string>{"ghost 0"});
}

// A holder that is attached by definition, in a UI of the test's own.
class UIHolder : public Control {
public:
    // The holder sets the base's m_ui to the given UI directly, without a window.
    explicit UIHolder(UI* ui) : Control(empty_initer().self()) { m_ui = ui; }
    bool is_attached() const override { return true; }
};

// Under touch the bar hears its UI's keys. Its holder gone without a detach
// leaves it live, and the UI may go before it: the bar's own end must not
// reach the UI then.
TEST_F(KnapsackTest, ABarOutlivingItsUIEndsWithoutReachingIt)
{
    scheme("desktop", "touch");
    SharedPtr<UI> own_ui(new UI(SkinPath("shellui"), SharedPtr<Window>(), nullptr));
    auto holder = std::make_unique<UIHolder>(own_ui.get());
    auto lone = std::make_unique<Knapsack>(Control::empty_initer().self());
    holder->attach(lone.get());
    // Attaching the bar under touch connects it to the UI's key_event.
    ASSERT_TRUE(own_ui->key_event.connected());
    // The holder goes first without detaching the bar, then the UI is released, then the bar
    // itself; the bar's end must not reach the released UI.
    holder.reset();
    own_ui = nullptr;
    lone.reset();
    // The detach skipped by the holder shows up as exactly one logged line.
    EXPECT_EQ(logged("Control destroyed before detach"), 1);
}

} // namespace
} // namespace vek
