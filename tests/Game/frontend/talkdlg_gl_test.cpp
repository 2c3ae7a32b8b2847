// The talk dialog drawn with OpenGL on a real window and read back from the
// grabbed frame: the balloon's canvas fills the laid-out rectangle, the face
// stands at the screen's edge, and a hidden dialog draws nothing.
#include "glgrab.h"
#include "talkdlgtest.h"

#include "sprite/imagesprite.h"

#include "Art/texture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek {
namespace {

using testing::k_black;
using testing::k_red;
using testing::k_white;

class GLTalkDlg : public testing::TalkTest {};

TEST_F(GLTalkDlg, ThePageShowsItsBalloonAndFaceAndNothingOnceHidden)
{
    run_flow_with([&] {
        use_font();
        SharedPtr<ImageSprite> face(new ImageSprite);
        face->set_size(Vector2<float>(100, 200));
        face->set_color(Color(1, 0, 0, 1));
        // Its feet at the page's height.
        face->set_pivot(Vector2<float>(0, 200));
        Talk::Phrase page;
        page.text = "Hello there, this is a talk.";
        page.y = 600;
        page.align = XSnap::left;
        page.sprite = face;
        talk().add_page(page);
        talk().run(false);
        // The text is drawn in a colour of the canvas's own: keep it off the probes.
        text().set_hidden(true);
        walk(400);
        const Vector2<int> at = balloon().position();
        const Vector2<int> size = balloon().size();
        ASSERT_GT(size.x, 20);
        ASSERT_GT(size.y, 20);
        SharedPtr<Texture> frame = testing::grab_tree(root);
        ASSERT_TRUE(frame);
        struct Probe {
            const char* what;
            Vector2<int> point;
            std::uint32_t colour;
        } const probes[] = {
            {"balloon, top left", {at.x + 1, at.y + 1}, k_white},
            {"balloon, bottom right", {at.x + size.x - 2, at.y + size.y - 2}, k_white},
            {"left of the balloon", {at.x + size.x + 2, at.y + size.y / 2}, k_black},
            {"above the balloon", {at.x + size.x / 2, at.y - 2}, k_black},
            {"face, at the left edge", {0, 600 - 100}, k_red},
            {"face, its right column", {99, 600 - 199}, k_red},
            {"right of the face", {101, 600 - 199}, k_black},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(frame->pixel_at(p.point), p.colour) << p.what << " at " << p.point.x << ", " << p.point.y;

        talk().next_page();
        EXPECT_FALSE(game->talk_visible());
        SharedPtr<Texture> hidden = testing::grab_tree(root);
        ASSERT_TRUE(hidden);
        for (const Probe& p : probes)
            EXPECT_EQ(hidden->pixel_at(p.point), k_black) << p.what << ", hidden";
    });
}

} // namespace
} // namespace vek
