// The shipped skins of the front-end, the match-3 screen and the editor build
// what their screens build from them: every sprite node reads as a sprite, and
// every screen's node and the children it looks up by name load as the
// engine's controls of their kind. A key a reader needs and the skin lacks,
// or a value it cannot read, fails here with the node's path.
#include "contentservices.h"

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
#include "UI/uitypes.h"

#include "Art/arttypes.h"
#include "audio/audio.h"
#include "sprite/sprite.h"
#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skindocument.h"
#include "skin/skinreaders.h"

#include "res/reshandle.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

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
        for (const char* name :
             {"window/window.sdt", "art/art.sdt", "art/sprites.sdt", "gldraw/gldraw.sdt", "audio/audio.sdt",
              "ui/ui.sdt", "ui/controls.sdt", "skin/game/controls.sdt", "skin/game/game.sdt",
              "skin/game/dialogs.sdt", "skin/game/effects.sdt", "skin/game/frames.sdt", "skin/game/gameframe.sdt"})
            Skin::instance()->attach(ResHandle<SkinDocument>(ResID(name, 0)));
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
    for (const char* top : {"sprites", "controls", "sui", "quorvale", "frames", "dialogs", "effects"})
        read_sprites(SkinPath(top), count);
    EXPECT_TRUE(m_misses.empty()) << m_misses;
    // The screens' own sprites, not only the prototypes, were found.
    EXPECT_GT(count, 100);
}

TEST_F(Screens, EveryScreenLoadsWithTheChildrenItLooksUp)
{
    const MakeChild button = child<Button>, check = child<CheckBox>, slider = child<Slider>,
                    edit = child<EditBox>, list = child<ListBox>, menu = child<Menu>, plain = child<Control>;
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
        {"frames.editor_frame", root<Frame>, {{"menu", menu}}},
        {"dialogs.menu", root<MessageDialog>, {}},
        {"dialogs.game_frame_menu", root<MessageDialog>, {}},
        {"dialogs.profile_broken", root<MessageDialog>, {}},
        {"dialogs.profile_present", root<MessageDialog>, {}},
        {"dialogs.profile_delete", root<MessageDialog>, {}},
        {"dialogs.kind", root<MessageDialog>, {}},
        {"dialogs.exit_confirm", root<MessageDialog>, {}},
        {"dialogs.properties",
         root<Dialog>,
         {{"time", edit}, {"rules", list}, {"tokens", edit}, {"ok", button}, {"cancel", button}}},
        {"dialogs.new_profile", root<Dialog>, {{"name", edit}, {"ok", button}, {"cancel", button}}},
        {"dialogs.select_profile",
         root<Dialog>,
         {{"profiles", list}, {"ok", button}, {"new", button}, {"delete", button}}},
        {"dialogs.main",
         root<Dialog>,
         {{"play", button},
          {"options", button},
          {"profiles", button},
          {"exit", button},
          {"isplash", button},
          {"sequel", button},
          {"more_games", button}}},
        {"dialogs.sequel", root<Dialog>, {{"menu", button}, {"rate", button}}},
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

} // namespace
} // namespace vek
