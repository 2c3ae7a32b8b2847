// The game's start and stop around its services, with the game service
// last in and first out, and the window's commands taken by the game's
// shell: closing the window quits and the chord switches the mode back and
// forth.
#include "app/tolm.h"

#include "Game/data/gametypes.h"
#include "Game/frontend/maindlg.h"
#include "Game/frontend/talkdlg.h"
#include "Game/frontend/titleframe.h"
#include "Game/service/game.h"

#include "window/winapi_sdl.h"

#include "UI/checkbox.h"
#include "UI/loadframe.h"
#include "UI/messagedialog.h"
#include "UI/rootcontrol.h"
#include "UI/ui.h"

#include "gldraw/gldraw.h"
#include "gldraw/glscreen.h"

#include "Art/artist.h"
#include "Art/font.h"
#include "sprite/imagesprite.h"
#include "Art/texture.h"

#include "res/reshandle.h"
#include "res/res.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/files.h"
#include "base/platform.h"

#include "../../engine/Art/faketexture.h"
#include "../../engine/base/logcapture.h"
#include "../../engine/base/tempdir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vek {
namespace {

// The registry's entries and exits, "+name" and "-name", in order.
std::vector<std::string> g_services;

void record_service(const Service& service, bool registered)
{
    g_services.push_back((registered ? "+" : "-") + service.name());
}

class NativeTolm : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[4096];
        m_folder = ::getcwd(here, sizeof(here)) ? here : "";
        // The game keeps its players there.
        api::set_personal_dir(FilePath(m_personal.path()));
        ASSERT_EQ(::chdir(QUORVALE_RESOURCES), 0);
        g_services.clear();
        Mainframe::set_service_observer(record_service);
        m_game.on_init();
        ASSERT_NE(m_game.window(), nullptr);
        ASSERT_NE(Mainframe::instance(), nullptr);
    }
    void TearDown() override
    {
        if (Mainframe::instance())
            m_game.on_done();
        Mainframe::set_service_observer(nullptr);
        EXPECT_EQ(::chdir(m_folder.c_str()), 0);
    }

    // The loop runs only where a test plays the game's flow (its first
    // step), and then on this clock.
    api::ManualClock m_clock{1000};
    testing::TempDir m_personal;
    testing::LogCapture m_logs{"window"};
    std::string m_folder;
    Tolm m_game;
};

TEST_F(NativeTolm, ServicesStartInOrderAndStopInReverse)
{
    const std::vector<std::string> started = {"+res", "+skin", "+window", "+audio", "+gldraw", "+ui", "+game"};
    EXPECT_EQ(g_services, started);
    EXPECT_EQ(m_game.version().text(), "1.6.0");
    g_services.clear();
    m_game.on_done();
    EXPECT_EQ(g_services, (std::vector<std::string>{"-game", "-ui", "-gldraw", "-audio", "-window", "-skin", "-res"}));
    EXPECT_EQ(Mainframe::instance(), nullptr);
}

TEST_F(NativeTolm, TheGameStartsLastOnItsNodeAndStopsFirst)
{
    Game* game = Game::instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->node().dotted(), "quorvale.game");
    EXPECT_EQ(game->window(), m_game.window());
    EXPECT_EQ(game->ui(), m_game.ui());
    EXPECT_EQ(game->talk_dialog().parent(), m_game.ui()->root());
    m_game.on_done();
    EXPECT_EQ(Game::instance(), nullptr);
    EXPECT_TRUE(api::file_exists(m_personal / "game.cfg")) << "the game stopped while the services ran";
}

TEST_F(NativeTolm, TheGamesShellTakesTheWindowsCommands)
{
    APIWindow* window = m_game.window();
    ASSERT_FALSE(window->is_fullscreen());
    for (const bool expected : {true, false}) {
        Game::instance()->window_command(command_toggle_fullscreen);
        EXPECT_EQ(window->is_fullscreen(), expected);
        EXPECT_FALSE(Mainframe::instance()->is_quitting());
    }
    Game::instance()->window_command(command_close);
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
    EXPECT_NE(window->native(), nullptr);
    EXPECT_FALSE(window->is_fullscreen());
}

TEST_F(NativeTolm, TheDrawServiceDrawsIntoTheGameWindowUntilTheEnd)
{
    GLDraw* draw = GLDraw::current();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->window().get(), m_game.window());
    ASSERT_EQ(draw->screens().size(), 1u);
    EXPECT_TRUE(draw->screens()[0]->ready());
    m_game.on_done();
    EXPECT_EQ(GLDraw::current(), nullptr);
}

// The UI starts after the draw service, over the game window and its
// artist, and its root holds the shipped backdrop.
TEST_F(NativeTolm, TheUIStartsOverTheGameWindowWithTheShippedBackdrop)
{
    UI* ui = m_game.ui();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->window(), m_game.window());
    RootControl* root = ui->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->size(), m_game.window()->layout_size());
    auto* backdrop = dynamic_cast<ImageSprite*>(root->sprite().get());
    ASSERT_NE(backdrop, nullptr);
    ResHandle<Texture> texture = backdrop->texture();
    const Texture* picture = texture.get();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 256);
    m_game.on_done();
    EXPECT_EQ(Mainframe::instance(), nullptr);
}

// The font shipped in the content folder, through the loaders the game
// registers. A texture loader without GL stands in for the draw service's
// when there is none.
TEST_F(NativeTolm, TheShippedFontLoadsWithItsPageAndMeasures)
{
    Res::instance()->add_loader(SharedPtr<ResLoader>(new testing::FakeTextureLoader), type_of<Texture>());
    ResHandle<Font> handle(ResID("fonts/sans20.fnb", 0));
    Font* font = handle.get();
    ASSERT_NE(font, nullptr);
    ResHandle<Texture> page_handle = font->texture();
    const Texture* page = page_handle.get();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 256);

    for (const int code : {0x20, 0x41, 0x67, 0x7E, 0xE9, 0xDC, 0xFF})
        EXPECT_TRUE(font->has_glyph(code)) << code;
    for (const int code : {0x7F, 0xD7, 0x20AC})
        EXPECT_FALSE(font->has_glyph(code)) << code;
    EXPECT_GT(font->line_height(), 0);

    const int width = font->text_width(L"Quorvale", 1);
    EXPECT_GT(width, 0);
    EXPECT_EQ(font->text_width(L"Quorvale\u20AC", 1), width);
    EXPECT_EQ(font->text_width(L"Quorvale Quorvale", 1), 2 * width + font->text_width(L" ", 1));
    // Kerned: the pair is narrower than its letters apart.
    EXPECT_LT(font->text_width(L"AV", 1), font->text_width(L"A", 1) + font->text_width(L"V", 1));

    // Bound to the page: the picture lies inside it.
    const Font::Glyph* a = font->find_glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->uv.width, 0.0f);
    EXPECT_GT(a->uv.height, 0.0f);
    EXPECT_LE(a->uv.x + a->uv.width, 1.0f);
    EXPECT_LE(a->uv.y + a->uv.height, 1.0f);
}

// The options dialog's check box of the shipped skin, drawn on the game's
// window unchecked and checked: the mark shows over the box while checked,
// and the rest of the row (the caption and its room) looks the same both
// ways, so the mark keeps to the box.
TEST_F(NativeTolm, TheShippedCheckBoxShowsItsMarkOnlyWhileChecked)
{
    GLDraw* draw = GLDraw::current();
    ASSERT_NE(draw, nullptr);
    Artist* artist = draw->artist_for_window(draw->window());
    ASSERT_NE(artist, nullptr);
    // Laid out on the UI's root, as the dialog lays out its boxes.
    CheckBox box(Control::independent_initer(SkinPath("dialogs.options.fullscreen")).self());
    RootControl* root = m_game.ui()->root();
    root->attach(&box);
    const auto grab = [&](bool checked) {
        box.set_checked(checked);
        SharedPtr<Texture> frame;
        if (artist->begin_scene()) {
            artist->clear(Color(0, 0, 0, 1));
            draw_tree(&box, *artist);
            frame = artist->grab_frame();
            artist->end_scene();
        }
        return frame;
    };
    const SharedPtr<Texture> unchecked = grab(false);
    const SharedPtr<Texture> checked = grab(true);
    ASSERT_TRUE(unchecked && checked);

    // The mark's square in the skin: 32 by 32 at (2, 2) of the box.
    const Vector2<int> at = box.position();
    const Vector2<int> size = box.size();
    constexpr int k_mark_at = 2;
    constexpr int k_mark_size = 32;
    int inside = 0;
    int marked = 0;
    int outside = 0;
    int moved = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const Vector2<int> pixel(at.x + x, at.y + y);
            const bool differs = unchecked->pixel_at(pixel) != checked->pixel_at(pixel);
            if (x >= k_mark_at && x < k_mark_at + k_mark_size && y >= k_mark_at && y < k_mark_at + k_mark_size) {
                ++inside;
                marked += differs;
            } else {
                ++outside;
                moved += differs;
            }
        }
    // The mark is a tick drawn across its square: a good part of it changes.
    EXPECT_GT(marked, inside / 8) << marked << " of " << inside << " pixels of the mark's square change";
    EXPECT_EQ(moved, 0) << moved << " of " << outside << " pixels outside the mark's square change";
    root->detach(&box);
}

// Under the light-weight data setting, Relaxed in the kind dialog drops the
// pictures of the screens before the story (the title's logo, both kind
// pictures) and the loading screen fades in over a grab: the grab must hold
// the picture the window showed, not one drawn again with those textures
// gone. The menu and the dialog are answered once they are still.
TEST_F(NativeTolm, ALightWeightStartFadesFromThePictureShownThoughItsTexturesWent)
{
    const StrCache weight = config_value(config_dataweight.name());
    config_dataweight.set(config_dataweight_lightweight.value());
    Game* game = Game::instance();
    // The loop waits for what is due, so that the manual clock moves.
    game->set_idle_mode(0);
    // A player of its own: the title goes straight to the menu.
    game->m_profiles.select("Tester");
    const Vector2<int> size = m_game.window()->size();
    // What the window showed when the first picture went, bottom row first.
    std::vector<unsigned char> shown;
    int textures_dropped = 0;
    bool play = false;
    bool relaxed = false;
    SharedPtr<Texture> snapshot;
    Res::instance()->dropped.connect(
        [&](const ResDesc& desc, const ResRecord*) {
            if (!relaxed || desc.m_type != type_of<Texture>())
                return;
            ++textures_dropped;
            if (!shown.empty())
                return;
            // Nothing was drawn since the last frame; Mesa keeps the
            // presented picture in the back buffer after a swap.
            shown.resize(std::size_t(size.x) * std::size_t(size.y) * 4);
            glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        },
        this);
    const auto click = [](Control* control) {
        Mainframe::instance()->add_task([control] { control->clicked.emit(); }, 0, TASK_ONCE);
    };
    int ticks = 0;
    int quiet = 0;
    Mainframe::instance()->add_task(
        [&] {
            FrameManager& frames = game->frame_manager();
            if (++ticks > 2000) {
                ADD_FAILURE() << "stuck: play " << play << ", relaxed " << relaxed;
                Mainframe::instance()->quit();
                return;
            }
            if (relaxed) {
                if (dynamic_cast<LoadFrame*>(frames.top()) && frames.is_fading()) {
                    snapshot = frames.snapshot();
                    Mainframe::instance()->quit();
                }
                return;
            }
            if (frames.is_fading()) {
                quiet = 0;
                return;
            }
            Control* capture = game->ui()->capture_top();
            if (auto* dialog = dynamic_cast<MessageDialog*>(capture)) {
                Control* button = dialog->button(StrCache("relaxed"));
                if (button && dialog->color().a >= 1 && ++quiet > 3) {
                    relaxed = true;
                    click(button);
                }
                return;
            }
            // The menu lies over the title, without a capture of its own.
            auto* title = dynamic_cast<TitleFrame*>(frames.top());
            MainDlg* menu = nullptr;
            for (Control* c = title ? title->hit_test(title->size() / 2) : nullptr; c && !menu; c = c->parent())
                menu = dynamic_cast<MainDlg*>(c);
            if (!play && menu && menu->play().is_shown() && ++quiet > 3) {
                play = true;
                quiet = 0;
                click(&menu->play());
            }
        },
        50, TASK_PERIODIC, this);
    Mainframe::instance()->run();
    Mainframe::instance()->remove_tasks(this);
    Res::instance()->dropped.disconnect(this);
    config_dataweight.set(weight);

    ASSERT_TRUE(relaxed);
    EXPECT_GT(textures_dropped, 0) << "the stage dropped no picture";
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(snapshot);
    int differing = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const unsigned char* p = shown.data() + (std::size_t(size.y - 1 - y) * std::size_t(size.x) + x) * 4;
            const std::uint32_t expected = 0xFF000000u | std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                           std::uint32_t(p[2]) << 16;
            differing += snapshot->pixel_at({x, y}) != expected;
        }
    EXPECT_EQ(differing, 0) << "of " << size.x * size.y << " pixels";
}

// The resources without the dictionary: the start fails with the report,
// the services so far stop at once, and neither the run nor on_done runs.
class RecordingTolm : public Tolm {
public:
    void on_done() override
    {
        done = true;
        Tolm::on_done();
    }
    bool done = false;
};

TEST(NativeTolmStart, AMissingDictionaryFailsTheStartWithoutOnDone)
{
    testing::TempDir folder;
    testing::TempDir personal;
    const std::filesystem::path from(QUORVALE_RESOURCES);
    const std::filesystem::path to(folder.path());
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.path().filename() != "skin")
            std::filesystem::create_symlink(std::filesystem::canonical(entry.path()), to / entry.path().filename());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from / "skin"))
        if (!entry.is_directory() && entry.path().filename() != "dic.xml") {
            const std::filesystem::path target = to / std::filesystem::relative(entry.path(), from);
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::create_symlink(std::filesystem::canonical(entry.path()), target);
        }
    char here[4096];
    const std::string back = ::getcwd(here, sizeof(here)) ? here : "";
    api::set_personal_dir(FilePath(personal.path()));
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    std::vector<std::string> boxes;
    const api::MessageBoxHook previous =
        api::set_message_box_hook([&boxes](const std::string& text) { boxes.push_back(text); });
    g_services.clear();
    Mainframe::set_service_observer(record_service);
    api::ManualClock clock{1000};
    {
        RecordingTolm game;
        game.start();
        game.run();
        game.shutdown();
        EXPECT_EQ(game.failed(), 1);
        EXPECT_FALSE(game.done);
    }
    Mainframe::set_service_observer(nullptr);
    api::set_message_box_hook(previous);
    EXPECT_EQ(::chdir(back.c_str()), 0);
    EXPECT_EQ(g_services, (std::vector<std::string>{"+res", "+skin", "-skin", "-res"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("dic.xml"), std::string::npos) << boxes[0];
    EXPECT_EQ(Mainframe::instance(), nullptr);
}

} // namespace
} // namespace vek
