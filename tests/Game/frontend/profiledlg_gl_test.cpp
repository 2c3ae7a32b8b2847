// The profile selection dialog drawn with OpenGL on a real window and read
// back from the grabbed frame: the current player's entry shows yellow at
// its row, the others keep their white.
#include "glgrab.h"
#include "profiledlgtest.h"

#include "Art/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace vek {
namespace {

using testing::k_black;
using testing::k_white;
using testing::k_yellow;

class GLSelectProfileDlg : public testing::ProfileDialogTest {};

TEST_F(GLSelectProfileDlg, TheCurrentEntryShowsYellowAtItsRow)
{
    players({"Alpha", "Beta", "Gamma"}, "Beta");
    std::unique_ptr<SelectProfileDlg> dialog(
        new SelectProfileDlg(false, Control::independent_initer(SkinPath("dialogs.select_profile")).self()));
    root->attach(dialog.get());
    // Faded in.
    pass(1010);
    SharedPtr<Texture> frame = testing::grab_tree(root);
    ASSERT_TRUE(frame);
    const int x = k_list_x + 150;
    struct Probe {
        const char* what;
        int row;
        std::uint32_t colour;
    } const probes[] = {
        {"Alpha", 0, k_white},
        {"Beta, current", 1, k_yellow},
        {"Gamma", 2, k_white},
        {"below the entries", 4, k_black},
    };
    for (const Probe& p : probes) {
        // The first and last lines of the row, and its middle.
        for (const int dy : {0, k_row / 2, k_row - 1}) {
            const int y = k_list_y + p.row * k_row + dy;
            EXPECT_EQ(frame->pixel_at({x, y}), p.colour) << p.what << " at " << x << ", " << y;
        }
    }
    root->detach(dialog.get());
}

} // namespace
} // namespace vek
