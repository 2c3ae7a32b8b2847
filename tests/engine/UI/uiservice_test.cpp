#include "uitest.h"

#include "sprite/imagesprite.h"

#include "skin/skin.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace vek {
namespace {

using UIService = testing::ControlTest;

TEST_F(UIService, TheShippedNodeStartsTheUIWithItsRootOverTheLayout)
{
    SharedPtr<testing::SignalWindow> window(new testing::SignalWindow);
    UI* ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(window), nullptr);
    ASSERT_NE(ui, nullptr);
    RootControl* root = ui->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ui(), ui);
    EXPECT_EQ(root->skin_path().dotted(), "quorvale.ui.root_control");
    EXPECT_EQ(root->position(), Vector2<int>(0, 0));
    EXPECT_EQ(root->size(), Vector2<int>(1024, 768));
    EXPECT_EQ(ui->hit_test(Vector2<int>(5000, 5000)), root);
    // The backdrop takes the root's rectangle.
    auto* backdrop = dynamic_cast<ImageSprite*>(root->sprite().get());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->texture().id(), ResID("ui/background.png", 0));
    EXPECT_TRUE(std::filesystem::exists(std::string(VEK_RESOURCES) + "baked/data/ui/background.png"));
    EXPECT_EQ(backdrop->local_rect_int(), RectI(0, 0, 1024, 768));
    shutdown_ui_service(ui);
}

// A player's profile may keep the system's pointer off: the UI then hides
// the window's cursor and draws the pointed control's own. Over a control
// that names none (a menu, the map before a room is pointed at, a talk) the
// shipped root gives the game's ordinary pointer, never nothing.
TEST_F(UIService, TheShippedRootGivesThePointerToAControlThatNamesNone)
{
    SharedPtr<testing::SignalWindow> window(new testing::SignalWindow);
    UI* ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(window), nullptr);
    ASSERT_NE(ui, nullptr);
    Control plain;
    plain.set_position(Vector2<int>(100, 100));
    plain.set_size(Vector2<int>(200, 200));
    ui->root()->attach(&plain);
    ui->set_cursor_shown(true);
    ui->set_hardware_cursor(false);
    window->m_on_pointer_move.emit(Vector2<float>(150, 150));
    for (int i = 0; i < 1000 && Mainframe::instance()->step(false) == 0; ++i) {
    }
    ASSERT_EQ(ui->pointed(), &plain);
    auto* pointer = dynamic_cast<ImageSprite*>(ui->cursor_sprite().get());
    ASSERT_NE(pointer, nullptr) << "no pointer at all";
    EXPECT_EQ(pointer->texture().id(), ResID("cursors/default.png", 0));
    EXPECT_TRUE(std::filesystem::exists(std::string(VEK_RESOURCES) + "baked/data/cursors/default.png"));
    ui->root()->detach(&plain);
    shutdown_ui_service(ui);
}

TEST_F(UIService, MissingServicesOrKeysFailTheStart)
{
    SharedPtr<Window> window(new testing::SignalWindow);
    add("broken { ui { hw_cursor false root_control : control { } } }");
    EXPECT_THROW(init_ui_service(SkinPath("broken.ui"), window, nullptr), errors::NodeNotFound);
    Mainframe::instance()->unregister_all();
    EXPECT_THROW(init_ui_service(SkinPath("quorvale.ui"), window, nullptr), errors::MasterServiceNotInited);
    Mainframe::destroy();
    EXPECT_THROW(init_ui_service(SkinPath("quorvale.ui"), window, nullptr), errors::MainframeNotInited);
    Mainframe::create();
}

} // namespace
} // namespace vek
