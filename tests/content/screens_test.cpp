// The shipped skins of the front-end, the play screens, the match-3 screen and
// the editor build what their screens build from them: every sprite node reads
// as a sprite, and every screen's node and the children it looks up by name
// load as the engine's controls of their kind. A key a reader needs and the
// skin lacks, or a value it cannot read, fails here with the node's path.
#include "contentservices.h"

#include "Game/data/options.h"
#include "Game/frontend/creditsdlg.h"
#include "Game/frontend/maindlg.h"
#include "Game/frontend/newprofiledlg.h"
#include "Game/frontend/optionsdlg.h"
#include "Game/frontend/profiledlg.h"
#include "Game/frontend/sceneframe.h"
#include "Game/frontend/titleframe.h"
#include "Game/service/game.h"

#include "UI/button.h"
#include "UI/checkbox.h"
#include "UI/dialog.h"
#include "UI/editbox.h"
#include "UI/frame.h"
#include "UI/framemanager.h"
#include "UI/introframe.h"
#include "UI/listbox.h"
#include "UI/loadframe.h"
#include "UI/menu.h"
#include "UI/messagedialog.h"
#include "UI/slider.h"
#include "UI/tooltip.h"
#include "UI/uicursor.h"
#include "UI/uitypes.h"

#include "Art/arttypes.h"
#include "audio/audio.h"
#include "sprite/imagesprite.h"
#include "sprite/sprite.h"
#include "sprite/spriteloader.h"
#include "sprite/spritelogic.h"
#include "sprite/spritetypes.h"
#include "sprite/textsprite.h"

#include "skin/skin.h"
#include "skin/skindocument.h"
#include "skin/skinreaders.h"
#include "skin/textpreprocessor.h"

#include "res/reshandle.h"

#include "mainframe/application.h"
#include "mainframe/mainframe.h"

#include "base/exceptions.h"
#include "base/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using Made = std::shared_ptr<Control>;
using MakeRoot = std::function<Made(const SkinPath&)>;
using MakeChild = std::function<Made(Control&, const StrCache&)>;

template <class C>
Made root(const SkinPath& path)
{
    return std::make_shared<C>(Control::independent_initer(path).self());
}

Made load_frame(const SkinPath& path, bool quick)
{
    return std::make_shared<LoadFrame>([](const Type&, const ResID*, const ResRecord*) { return false; }, quick,
                                       Control::independent_initer(path).self());
}

template <class C>
Made child(Control& parent, const StrCache& name)
{
    return std::make_shared<C>(parent.child_initer(name).self());
}

struct Screen {
    const char* path;
    MakeRoot make;
    std::vector<std::pair<const char*, MakeChild>> children;
};

class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_types_anchor();
        sprite_types_anchor();
        art_types_anchor();
        audio_types_anchor();
        start_content_services(s_folder);
        // The art service adds it in the game: the map screen's sprites are
        // sprite files.
        Res::instance()->add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
        attach_screen_skins();
    }
    static void TearDownTestSuite()
    {
        stop_content_services(s_folder);
    }

    template <class F>
    void attempt(const std::string& what, F&& f)
    {
        try {
            f();
        } catch (const Exception& e) {
            m_misses += "  " + what + ": " + e.what() + "\n";
        }
    }

    // Every node under the path whose value names a sprite class, read as
    // the sprite it defines; the nodes inside a sprite are read with it.
    void read_sprites(const SkinPath& path, int& count)
    {
        std::string value;
        if (skin_has_node(path, true))
            skin_get_text(path, value);
        if (value.rfind("class vek::", 0) == 0 && value.find("Sprite") != std::string::npos) {
            attempt("sprite " + path.dotted(), [&] {
                Sprite* sprite = nullptr;
                read_skin_value(path, sprite);
                EXPECT_NE(sprite, nullptr) << path.dotted();
                delete sprite;
                ++count;
            });
            return;
        }
        std::list<StrCache> ids;
        skin_enum_ids(path, "", ids);
        for (const StrCache& id : ids)
            read_sprites(path.join_name(id), count);
    }

    static std::string s_folder;
    std::string m_misses;
};

std::string Screens::s_folder;

TEST_F(Screens, EverySpriteNodeReads)
{
    int count = 0;
    for (const char* top : {"sprites", "controls", "sui", "quorvale", "frames", "dialogs", "effects", "panels",
                            "play_sprites", "play_controls", "play_indicator", "cursor_sets"})
        read_sprites(SkinPath(top), count);
    EXPECT_TRUE(m_misses.empty()) << m_misses;
    // The screens' own sprites, not only the prototypes, were found.
    EXPECT_GT(count, 100);
}

TEST_F(Screens, EveryScreenLoadsWithTheChildrenItLooksUp)
{
    const MakeChild button = child<Button>, check = child<CheckBox>, slider = child<Slider>,
                    edit = child<EditBox>, list = child<ListBox>, menu = child<Menu>, plain = child<Control>,
                    dialog = child<Dialog>;
    const std::vector<Screen> screens = {
        {"quorvale.game.frame_manager", root<FrameManager>, {}},
        {"quorvale.game.black_frame", root<Frame>, {}},
        {"quorvale.game.intro_frame", root<IntroFrame>, {}},
        {"controls.tooltip", root<Tooltip>, {}},
        {"sui.popup_menu", root<Menu>, {}},
        {"frames.title_frame", root<Frame>, {}},
        {"frames.scene_frame", root<Frame>, {{"skip", button}}},
        {"frames.load_frame", [](const SkinPath& p) { return load_frame(p, false); }, {}},
        {"frames.load_frame", [](const SkinPath& p) { return load_frame(p, true); }, {}},
        {"frames.game_frame", root<Frame>, {{"lock", plain}}},
        {"frames.location_frame", root<Frame>, {{"close", button}, {"blocker", dialog}}},
        {"frames.map_frame", root<Frame>, {{"blocker", dialog}}},
        {"panels.main", root<Control>, {{"menu", button}, {"caption", plain}}},
        {"panels.quest", root<Control>, {{"knapsack", plain}, {"hint", button}, {"notepad", plain}}},
        {"panels.powerup",
         root<Control>,
         {{"hammer", plain},
          {"clock", plain},
          {"bomb", plain},
          {"nippers", plain},
          {"shocker", plain},
          {"frog", plain},
          {"relax_clock", plain}}},
        {"frames.editor_frame", root<Frame>, {{"menu", menu}}},
        {"dialogs.menu", root<MessageDialog>, {}},
        {"dialogs.game_frame_menu", root<MessageDialog>, {}},
        {"dialogs.profile_broken", root<MessageDialog>, {}},
        {"dialogs.profile_present", root<MessageDialog>, {}},
        {"dialogs.save_failed", root<MessageDialog>, {}},
        {"dialogs.profile_delete", root<MessageDialog>, {}},
        {"dialogs.kind", root<MessageDialog>, {}},
        {"dialogs.exit_confirm", root<MessageDialog>, {}},
        {"dialogs.properties",
         root<Dialog>,
         {{"time", edit}, {"rules", list}, {"tokens", edit}, {"ok", button}, {"cancel", button}}},
        // The profile dialogs build their children themselves.
        {"dialogs.new_profile",
         [](const SkinPath& p) {
             return Made(std::make_shared<NewProfileDlg>(false, Control::independent_initer(p).self()));
         },
         {}},
        {"dialogs.select_profile",
         [](const SkinPath& p) {
             return Made(std::make_shared<SelectProfileDlg>(false, Control::independent_initer(p).self()));
         },
         {}},
        {"dialogs.main",
         root<MainDlg>,
         {{"play", button},
          {"options", button},
          {"profiles", button},
          {"exit", button},
          {"isplash", button},
          {"sequel", button},
          {"more_games", button}}},
        {"dialogs.sequel", root<Dialog>, {{"menu", button}, {"rate", button}}},
        // So does the credits dialog, with its text.
        {"dialogs.credits",
         [](const SkinPath& p) { return Made(std::make_shared<CreditsDlg>(Control::independent_initer(p).self())); },
         {}},
        {"dialogs.talk", root<Dialog>, {{"face", plain}, {"balloon", plain}}},
        {"dialogs.talk.balloon.button", root<Button>, {}},
    };
    std::vector<Screen> all = screens;
    for (const char* options : {"dialogs.options", "dialogs.options2"}) {
        Screen screen{options, root<Dialog>, {}};
        for (const char* name : {"fullscreen", "hardware_cursors", "relaxed_mode", "left_handed"})
            screen.children.push_back({name, check});
        for (const char* name : {"effect_volume", "ambient_volume", "music_volume"})
            screen.children.push_back({name, slider});
        for (const char* name : {"credits", "ok", "cancel", "support", "privacy", "terms", "tell_a_friend"})
            screen.children.push_back({name, button});
        all.push_back(screen);
    }
    for (const Screen& screen : all) {
        const SkinPath path(screen.path);
        Made made;
        attempt(screen.path, [&] { made = screen.make(path); });
        if (!made)
            continue;
        std::vector<Made> children;
        for (const auto& [name, make] : screen.children)
            attempt(std::string(screen.path) + "." + name, [&] { children.push_back(make(*made, StrCache(name))); });
        children.clear();
    }
    // The informers' counters are loaded on their own, one per informer node.
    std::list<StrCache> informers;
    skin_enum_ids(SkinPath("frames.game_frame"), "informer", informers);
    EXPECT_EQ(informers.size(), 9u);
    for (const StrCache& name : informers) {
        const SkinPath path = SkinPath("frames.game_frame").join_name(name).join_name(StrCache("control"));
        attempt(path.dotted(), [&] {
            Control counter(Control::empty_initer().self());
            counter.load_skin(path);
        });
    }
    EXPECT_TRUE(m_misses.empty()) << m_misses;
}

// The in-game menus show the buttons of the shipped game, and a developer
// build unhides its own. Their rows are fixed by the skin (the columns are
// snapped once the dialog opens): every button lies within the dialog's
// height, a developer's button shares no row with a shipped one, and the
// shipped buttons leave no empty row of a button's height below them.
TEST_F(Screens, AnInGameMenuIsAsTallAsItsButtons)
{
    for (const char* path : {"dialogs.menu", "dialogs.game_frame_menu"}) {
        MessageDialog menu(Control::independent_initer(SkinPath(path)).self());
        const int height = menu.size().y;
        std::vector<const Control*> shown, hidden;
        for (const SharedPtr<Control>& button : menu.buttons()) {
            const int top = button->position().y, bottom = top + button->size().y;
            if (top < 0 || bottom > height)
                m_misses += "  " + button->skin_path().dotted() + " leaves the dialog\n";
            (button->is_hidden() ? hidden : shown).push_back(button.get());
        }
        ASSERT_FALSE(shown.empty()) << path;
        int lowest = 0, tallest = 0;
        for (const Control* button : shown) {
            const int top = button->position().y, bottom = top + button->size().y;
            lowest = std::max(lowest, bottom);
            tallest = std::max(tallest, button->size().y);
            for (const Control* extra : hidden)
                if (extra->position().y < bottom && top < extra->position().y + extra->size().y)
                    m_misses += "  " + extra->skin_path().dotted() + " shares a row with " +
                                button->skin_path().dotted() + "\n";
        }
        if (height - lowest >= tallest)
            m_misses += std::string("  ") + path + " is empty for " + std::to_string(height - lowest) +
                        " under its last button\n";
    }
    EXPECT_TRUE(m_misses.empty()) << m_misses;
}

// The title's background is the UI's backdrop, which lies under every
// screen: a picture of the title's own over the whole window would only
// cover it, one more window of pixels in every frame.
TEST_F(Screens, TheTitleDrawsNoPictureOverTheWholeBackdrop)
{
    const RectI window(0, 0, 1024, 768);
    Sprite* backdrop = nullptr;
    read_skin_value(SkinPath("quorvale.ui.root_control.sprite"), backdrop);
    const std::unique_ptr<Sprite> owned(backdrop);
    auto* image = dynamic_cast<ImageSprite*>(backdrop);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->local_rect_int(), window);
    EXPECT_FALSE(image->texture().id().m_name.str().empty());
    const Made title = root<TitleFrame>(SkinPath("frames.title_frame"));
    std::string covering;
    title->sprite()->for_each_child(
        [&](Sprite* sprite) {
            const RectI r = sprite->local_rect_int();
            if (dynamic_cast<ImageSprite*>(sprite) && r.x <= 0 && r.y <= 0 && r.x + r.width >= window.width &&
                r.y + r.height >= window.height)
                covering += sprite->name().c_str() + std::string(" ");
        },
        true);
    EXPECT_TRUE(covering.empty()) << covering;
}

// A text that shows its screen's data reaches the screen through its
// parents' state: the title's player and version, the credits' and the
// options' version.
TEST_F(Screens, DataTextsReadTheirScreensData)
{
    const Application application("Maker", "Test", Version{1, 6, 0});
    struct Case {
        const char* path;
        MakeRoot make;
        // Set on the screen, as it sets it once attached; empty for none.
        const char* key;
        // Part of what its texts show.
        const char* shows = "1.6.0";
    };
    const Case cases[] = {
        {"frames.title_frame", root<TitleFrame>, ""},
        {"dialogs.credits",
         [](const SkinPath& p) { return Made(std::make_shared<CreditsDlg>(Control::independent_initer(p).self())); },
         "version"},
        {"dialogs.options",
         [](const SkinPath& p) {
             return Made(std::make_shared<OptionsDlg>(false, false, 0, Control::independent_initer(p).self()));
         },
         ""},
        {"frames.scene_frame",
         [](const SkinPath& p) { return Made(std::make_shared<SceneFrame>(0, Control::independent_initer(p).self())); },
         "text"},
        // A check box's caption is its own data.
        {"dialogs.options.fullscreen", root<CheckBox>, "", "Full screen"},
        {"dialogs.main.play", root<Button>, "", "Play"},
    };
    for (const Case& c : cases) {
        const Made screen = c.make(SkinPath(c.path));
        if (*c.key)
            screen->set_data(c.key, version_text());
        std::string shown;
        screen->sprite()->for_each_child(
            [&shown](Sprite* sprite) {
                if (auto* text = dynamic_cast<TextSprite*>(sprite)) {
                    const std::wstring& wide = text->get_display_text();
                    shown += std::string(wide.begin(), wide.end()) + " | ";
                }
            },
            true);
        EXPECT_NE(shown.find(c.shows), std::string::npos) << c.path << ": " << shown;
        EXPECT_EQ(shown.find("!&"), std::string::npos) << c.path << ": " << shown;
    }
}

// A failed save's notice gives the system's reason inside the player's
// sentence: its legend's words with the data value "reason" it is given.
TEST_F(Screens, AFailedSavesNoticeSaysWhyInThePlayersWords)
{
    const Made notice = root<MessageDialog>(SkinPath("dialogs.save_failed"));
    EXPECT_NE(dynamic_cast<MessageDialog&>(*notice).button(StrCache("ok")), nullptr);
    std::string legend;
    ASSERT_TRUE(notice->get_data("legend", legend));
    std::wstring wide;
    preprocess_text(legend, wide, [](const std::string& name, std::string& value) {
        value = "No space left on device";
        return name == "reason";
    });
    const std::string shown(wide.begin(), wide.end());
    EXPECT_EQ(shown.rfind("Your progress could not be saved: No space left on device.", 0), 0u) << shown;
    EXPECT_EQ(shown.find('!'), std::string::npos) << shown;
}

// The play screens' own keys: the zoom limits, every cursor id the screen
// or the quest scripts select, and a spot on the map for every room of the
// map data, which the map hovers, marks and points hints at.
TEST_F(Screens, ThePlayScreensHaveTheirZoomCursorsAndRooms)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> frames = {
        {"frames.location_frame",
         {"default", "action", "gears", "mission", "match3", "mission_move", "mission_stick", "thing", "take",
          "read", "move", "wait", "stick", "tell", "zoom", "empty"}},
        {"frames.map_frame", {"default", "move", "mission_move"}},
    };
    for (const auto& [frame, ids] : frames) {
        SkinPath path(frame);
        attempt(std::string(frame) + " zoom", [&] {
            float zoom = 0;
            for (const char* key : {"edge_max_zoom", "stable_max_zoom", "stable_min_zoom", "edge_min_zoom"}) {
                read_skin_key(path, StrCache(key), zoom);
                EXPECT_GT(zoom, 0) << frame << "." << key;
            }
            int time = 0;
            read_skin_key(path, StrCache("stabilization_time"), time);
        });
        std::list<StrCache> cursors;
        skin_enum_ids(path, "cursor", cursors);
        for (const char* id : ids)
            if (std::find(cursors.begin(), cursors.end(), StrCache(id)) == cursors.end())
                m_misses += std::string("  ") + frame + " has no cursor " + id + "\n";
        for (const StrCache& id : cursors)
            attempt(std::string(frame) + " cursor " + id.c_str(), [&] {
                UICursor cursor;
                cursor.load(path.join_name(id));
            });
    }
    std::list<StrCache> rooms;
    skin_enum_ids(SkinPath("map"), "room", rooms);
    EXPECT_FALSE(rooms.empty());
    SharedPtr<Sprite> map;
    attempt("frames.map_frame.map", [&] { read_skin_value(SkinPath("frames.map_frame.map"), map); });
    ASSERT_TRUE(map) << m_misses;
    for (const StrCache& room : rooms)
        if (!map->find(room, false))
            m_misses += std::string("  the map has no spot ") + room.c_str() + "\n";
    EXPECT_TRUE(m_misses.empty()) << m_misses;
}

// What an effect built from the node does in five seconds of clock, laid into
// a layer with a logic as the screens lay their effects: the logic events it
// sends, and whether it is still in the layer. With `merged` its parts are
// merged into a plain picture first, as a pick-up's first phase does with the
// scene's picture, which is no temporary sprite.
struct EffectRun {
    int events = 0;
    bool left = false;
    // "name=value" of each event, in order.
    std::vector<std::string> fired;
};

// A temporary effect goes once its timer ends, as the game marks some.
EffectRun run_effect(const std::string& node, bool merged, bool temporary = false)
{
    EffectRun run;
    SharedPtr<Sprite> layer(new Sprite);
    layer->get_logic().events.connect(
        [&run](SpriteLogic::Event event) {
            ++run.events;
            run.fired.push_back(std::string(event.name.c_str()) + "=" + std::to_string(event.value));
        },
        &run);
    SharedPtr<Sprite> effect;
    read_skin_value(SkinPath(node.c_str()), effect);
    if (!effect)
        return run;
    if (merged) {
        SharedPtr<Sprite> picture(new Sprite);
        picture->merge_from(effect);
        effect = picture;
    }
    effect->set_temporary(temporary);
    layer->add_child(effect);
    for (int clock = 0; clock <= 5000; clock += 10)
        layer->tick({-1, clock});
    run.left = layer->first_child() != nullptr;
    layer->get_logic().events.disconnect(&run);
    return run;
}

// A flight moves on to its next phase only at an event of the phase's sprite,
// and a power-up shows as charged only at its fill effect's event: an effect
// without one leaves them waiting. The picture a flight takes from the scene
// must go once its phase has run, or every pick-up leaves one behind.
TEST_F(Screens, EveryEffectTheGameWaitsForSendsItsEvent)
{
    std::list<StrCache> kinds;
    skin_enum_ids(SkinPath("effects"), "", kinds);
    int flights = 0;
    for (const StrCache& kind : kinds) {
        const std::string flight = std::string("effects.") + kind.c_str();
        if (!skin_has_node(SkinPath((flight + ".fly").c_str()), false))
            continue;
        ++flights;
        attempt(flight, [&] {
            if (skin_has_node(SkinPath((flight + ".disappear").c_str()), false)) {
                const EffectRun taken = run_effect(flight + ".disappear", true);
                if (taken.events == 0)
                    m_misses += "  " + flight + ".disappear sends no event\n";
                if (taken.left)
                    m_misses += "  " + flight + ".disappear leaves the taken picture behind\n";
            }
            if (run_effect(flight + ".fly", false).events == 0)
                m_misses += "  " + flight + ".fly sends no event\n";
        });
    }
    EXPECT_GT(flights, 0);
    attempt("effects.powerup_fill", [&] {
        if (run_effect("effects.powerup_fill", false).events == 0)
            m_misses += "  effects.powerup_fill sends no event\n";
    });
    EXPECT_TRUE(m_misses.empty()) << m_misses;
}

// A hint must be seen at a glance, and a still screen must be still again
// after it: the match-3 board's hints and the ring at each point a scene's
// hint reaches beat for a while, then go by themselves.
TEST_F(Screens, AHintBeatsForAWhileAndGoes)
{
    for (const char* node : {"effects.advice_h", "effects.advice_v", "effects.hint_finish"}) {
        attempt(node, [&] {
            SharedPtr<Sprite> layer(new Sprite);
            SharedPtr<Sprite> effect;
            read_skin_value(SkinPath(node), effect);
            if (!effect) {
                m_misses += std::string("  ") + node + " does not read\n";
                return;
            }
            effect->set_temporary(true);
            layer->add_child(effect);
            float smallest = 1e9f, largest = 0;
            int gone_at = -1;
            for (int clock = 0; clock <= 8000 && gone_at < 0; clock += 10) {
                layer->tick({-1, clock});
                if (!layer->first_child()) {
                    gone_at = clock;
                } else if (clock <= 1000) {
                    smallest = std::min(smallest, effect->scale().x);
                    largest = std::max(largest, effect->scale().x);
                }
            }
            if (largest < smallest * 1.1f)
                m_misses += std::string("  ") + node + " does not beat in its first second\n";
            if (gone_at < 0 || gone_at > 5000)
                m_misses += std::string("  ") + node + " is still there after 5 seconds\n";
            else if (gone_at < 1500)
                m_misses += std::string("  ") + node + " goes after " + std::to_string(gone_at) +
                            " ms, too soon to be seen\n";
        });
    }
    EXPECT_TRUE(m_misses.empty()) << m_misses;
}

// The main menu's credits roll starts each line at the "shown" event, value
// 0, of the line before and leaves it to go at its end: a line without the
// event stops the roll, and one that stays piles up under the next.
TEST_F(Screens, ACreditLineCallsForTheNextAndGoes)
{
    const EffectRun line = run_effect("dialogs.main.credit", false, true);
    EXPECT_EQ(line.fired, (std::vector<std::string>{"shown=0"}));
    EXPECT_FALSE(line.left);
    MainDlg menu(Control::independent_initer(SkinPath("dialogs.main")).self());
    EXPECT_NE(menu.credit_template(), nullptr);
    EXPECT_FALSE(menu.credits().empty());
    for (const std::string& text : menu.credits())
        EXPECT_FALSE(text.empty());
}

// The shipped roll on the driven clock, every line sampled as the menu's draw
// ticks it, from the first frame after it appears to its last. All lines read
// the menu's one credit value, so two lines drawn at once would show the
// newer line's words on both: a drawn line shows its own words of the
// dictionary, no other line is drawn beside it, and it rises as it goes, not
// sinking back to come up again. A line whose text cannot reach the menu's
// data shows the unresolved reference instead.
TEST_F(Screens, EachCreditLineShowsItsOwnWordsAloneFromStartToEnd)
{
    api::ManualClock clock(1000);
    std::vector<std::string> words;
    for (int n = 1; n <= 5; ++n) {
        const std::wstring* word = dictionary_word(L"ui.credits_" + std::to_wstring(n));
        ASSERT_NE(word, nullptr) << n;
        words.emplace_back(word->begin(), word->end());
    }
    MainDlg menu(Control::independent_initer(SkinPath("dialogs.main")).self());
    Sprite* const own = menu.sprite().get();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(menu.credits().size(), words.size());
    ASSERT_EQ(own->child_count(), 0);
    // The lines in the order they appeared, held so that a new line is never
    // taken for a gone one at the same address.
    std::vector<SharedPtr<Sprite>> lines;
    // Per line: its words while drawn, run together, and its last height.
    std::vector<std::string> shown;
    std::vector<float> last_y;
    // Each fault once per line, at its first frame.
    std::vector<std::string> misses;
    const auto miss = [&](std::size_t index, const std::string& what) {
        if (misses.size() <= index)
            misses.resize(index + 1);
        if (misses[index].find(what.substr(0, what.find(" at "))) == std::string::npos)
            misses[index] += "  line " + std::to_string(index + 1) + " " + what + "\n";
    };
    int ticker = 0;
    const std::uint64_t start = clock.now();
    Mainframe::instance()->add_task(
        [&] {
            SpriteTick tick;
            tick.parameter = -1;
            tick.value = static_cast<int>(clock.now());
            own->tick(tick);
            const std::string at = " at " + std::to_string(clock.now() - start) + " ms";
            std::vector<std::size_t> drawn;
            for (Sprite* line = own->first_child(); line; line = own->next_child(line)) {
                auto known = std::find_if(lines.begin(), lines.end(),
                                          [line](const SharedPtr<Sprite>& seen) { return seen.get() == line; });
                const auto index = static_cast<std::size_t>(known - lines.begin());
                if (known == lines.end()) {
                    lines.emplace_back(line);
                    shown.emplace_back();
                    last_y.push_back(line->position().y);
                }
                if (!line->is_visible(true) || line->color().a <= 0)
                    continue;
                drawn.push_back(index);
                // The line's words, on the line's plate.
                auto* text = dynamic_cast<TextSprite*>(line);
                line->for_each_child(
                    [&](Sprite* sprite) {
                        if (!text)
                            text = dynamic_cast<TextSprite*>(sprite);
                    },
                    true);
                if (!text) {
                    miss(index, "has no text" + at);
                    continue;
                }
                const std::wstring& wide = text->get_display_text();
                const std::string now(wide.begin(), wide.end());
                std::string& seen = shown[index];
                if (seen.empty() || seen.substr(seen.rfind('|') + 1) != now)
                    seen += "|" + now;
                if (line->position().y > last_y[index])
                    miss(index, "sinks back" + at);
                last_y[index] = line->position().y;
            }
            for (std::size_t other : drawn)
                if (other != drawn.back())
                    miss(drawn.back(), "is drawn with line " + std::to_string(other + 1) + at);
            // A roll that never ends ends here, as a key ends it.
            if (clock.now() - start > 60000)
                menu.on_key(key_escape, state_down);
        },
        10, TASK_PERIODIC, &ticker);
    menu.roll_credits();
    Mainframe::instance()->remove_tasks(&ticker);
    EXPECT_TRUE(menu.credits_done());
    EXPECT_LT(clock.now() - start, 60000u) << "the roll did not end by itself";
    ASSERT_EQ(lines.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(shown[i], "|" + words[i]) << "line " << i + 1;
    std::string all;
    for (const std::string& line : misses)
        all += line;
    EXPECT_TRUE(all.empty()) << all;
}

// A story slide says how to go on: while a slide's text is up, the scene
// shows the prompt, not only the button that skips the whole scene.
TEST_F(Screens, AStorySlideSaysHowToGoOn)
{
    const std::wstring* word = dictionary_word(L"ui.click_to_continue");
    ASSERT_NE(word, nullptr);
    SceneFrame frame(0, Control::independent_initer(SkinPath("frames.scene_frame")).self());
    Sprite& own = *frame.sprite();
    const auto prompts = [&] {
        int count = 0;
        own.for_each_child(
            [&](Sprite* sprite) {
                auto* text = dynamic_cast<TextSprite*>(sprite);
                if (text && text->is_active(true) && text->is_visible(true) && text->get_display_text() == *word)
                    ++count;
            },
            true);
        return count;
    };
    EXPECT_EQ(prompts(), 0) << "before the first slide";
    // As the scene sets them when a slide with a text starts, and as the
    // last slide leaves them once the player moved past it.
    for (const int state : {0xf0, 0xe0}) {
        own.set_state_bits(0xf0, state);
        EXPECT_EQ(prompts(), 1) << state;
    }
}

// The menu stays open, hidden under the title, while the story's screens are
// pushed over it: holding the pointer and the keys as an exclusive dialog
// does, it would leave the map and the board deaf to the player.
TEST_F(Screens, TheMainMenuDoesNotHoldThePointerFromTheStory)
{
    MainDlg menu(Control::independent_initer(SkinPath("dialogs.main")).self());
    EXPECT_FALSE(menu.exclusive());
}

// The power-up panel adds a level's backdrop and picture to an indicator's
// sprite as its children: they must stand where the indicator's sprite
// places them, not at the indicator's corner.
TEST_F(Screens, APowerUpsPicturesStandWhereItsIndicatorPutsThem)
{
    std::list<StrCache> powerups;
    skin_enum_ids(SkinPath("panels.powerup"), "indicator", powerups);
    EXPECT_EQ(powerups.size(), 7u);
    for (const StrCache& name : powerups) {
        const SkinPath indicator = SkinPath("panels.powerup").join_name(name).join_name(StrCache("sprite"));
        const SkinPath level = SkinPath("powerups").join_name(name).join_name(StrCache("level1"));
        attempt(indicator.dotted(), [&] {
            SharedPtr<Sprite> parent;
            read_skin_value(indicator, parent);
            ASSERT_TRUE(parent);
            for (const char* key : {"back", "sprite"}) {
                SharedPtr<Sprite> picture;
                read_skin_value(level.join_name(StrCache(key)), picture);
                ASSERT_TRUE(picture) << level.dotted() << "." << key;
                parent->add_child(picture);
                EXPECT_EQ(picture->world_position(), parent->world_position()) << level.dotted() << "." << key;
            }
        });
    }
    EXPECT_TRUE(m_misses.empty()) << m_misses;
}

// A talk's words name values the caller hands the dialog (a price, a
// count): the balloon's text asks its control for them through the sprites
// it stands on.
TEST_F(Screens, TheTalkBalloonsTextReachesTheDialogsValues)
{
    SharedPtr<Sprite> balloon;
    read_skin_value(SkinPath("dialogs.talk.balloon.sprite"), balloon);
    ASSERT_TRUE(balloon);
    balloon->set_resolver([](const std::string& key, std::string& value) {
        if (key != "cost")
            return false;
        value = "750";
        return true;
    });
    auto* text = dynamic_cast<TextSprite*>(balloon->find(StrCache("text"), false));
    ASSERT_NE(text, nullptr);
    text->set_text("For {&cost} gold?");
    EXPECT_EQ(text->get_display_text(), L"For 750 gold?");
}

} // namespace
} // namespace vek
