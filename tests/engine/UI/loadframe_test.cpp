// The load frame: its preloading run after the fade that brought it in,
// the progress shown in steps of at least 2, the quick mode, the closing
// fades, and a quit that stops the preloading.
#include "loaderror.h"
#include "shelltest.h"

#include "UI/framemanager.h"
#include "UI/loadframe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

// Skin text of a plain 8x8 sprite, used as the frame's quick-mode picture.
const char* const k_sprite =
    "\"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
    "  size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
    "  clickability childs blend_type 0 tex_adress 0 inherit 40 }";

class LoadFrameTest : public testing::ShellFixture {
protected:
    LoadFrameTest()
    {
        // The manager fills its parent, and the progress box holds a single share named SN_COMMON.
        add(std::string("loadtest { manager : frame_manager { sx 0 sy 0 sx_snap relative sy_snap relative }\n"
                        "  loading : load_frame { quick_sprite ") +
            k_sprite +
            "\n"
            "    progress : share_box { sx 200 sy 10 bar <share> { name #SN_COMMON sprite \"\" } } } }");
        manager.load_skin(SkinPath("loadtest.manager"));
        root->attach(&manager);
        // Runs on every resource load. It records the name and time, whether the progress box was
        // the frame's child, and the common share, keeping only values that differ from the last
        // one. It then calls on_load with the 1-based count of loads so far.
        Res::instance()->loaded.connect(
            [this](const ResDesc& desc, const ResRecord*) {
                loads.push_back(desc.m_id.m_name.str());
                progress_attached = frame && frame->progress().parent() == frame.get();
                load_times.push_back(now());
                if (frame)
                    if (const ShareBox::Share* share = frame->progress().find_share(share_common()))
                        if (shown.empty() || shown.back() != share->share)
                            shown.push_back(share->share);
                if (on_load)
                    on_load(static_cast<int>(loads.size()));
            },
            this);
    }
    ~LoadFrameTest() override
    {
        // Disconnected first, so that no later load reaches a fixture being torn down.
        Res::instance()->loaded.disconnect(this);
        root->detach(&manager);
    }

    // Pictures load/p1.jpg ... in the register.
    void register_pictures(int count)
    {
        // Each picture is put in the test folder and listed in the register as a texture.
        std::string text = "TYPE \"vek::Texture\"";
        for (int i = 1; i <= count; ++i) {
            const std::string name = "load/p" + std::to_string(i) + ".jpg";
            m_folder.put(name, testing::jpeg_picture());
            text += " RES \"" + name + "\" 0";
        }
        m_folder.put("reg.txt", text);
        Res::instance()->read_register("reg.txt");
    }
    // Runs the frame as the game does, with a fade-in of 100 ms.
    StrCache run(bool quick)
    {
        // The frame preloads only textures, so the filter and unloaded() count the same resources.
        frame = SharedPtr<LoadFrame>(
            new LoadFrame(res_type_filter(type_of<Texture>()), quick, Control::empty_initer().self()));
        frame->load_skin(SkinPath("loadtest.loading"));
        started = now();
        return manager.run_modal(frame, fade_spline_black(0, 100));
    }
    int fade_length() const
    {
        // Reads the last key of the running fade, in seconds, rounded to ms; it expects a fade
        // with keys.
        return static_cast<int>(manager.fade().keys().rbegin()->first * 1000.0f + 0.5f);
    }
    int unloaded() { return Res::instance()->count_unloaded(res_type_filter(type_of<Texture>())); }

    FrameManager manager{Control::empty_initer().self()};
    SharedPtr<LoadFrame> frame;
    std::int64_t started = 0;
    std::vector<std::string> loads;
    std::vector<std::int64_t> load_times;
    // The progress share each time a picture began to load.
    std::vector<int> shown;
    std::function<void(int)> on_load;
    // Whether the progress box was attached to the frame at the last load.
    bool progress_attached = false;
};

TEST_F(LoadFrameTest, PreloadsAfterTheFadeInShowingProgressAndFadesThroughBlack)
{
    register_pictures(3);
    EXPECT_EQ(run(false), StrCache("none"));
    EXPECT_EQ(manager.top(), nullptr);
    EXPECT_TRUE(progress_attached);
    EXPECT_EQ(loads, (std::vector<std::string>{"load/p1.jpg", "load/p2.jpg", "load/p3.jpg"}));
    EXPECT_EQ(unloaded(), 0);
    ASSERT_EQ(load_times.size(), 3u);
    // Preloading waits for the 100 ms fade-in that run() starts.
    EXPECT_GE(load_times[0], started + 100) << "after the fade-in";
    // Each shown step redraws for 5 ms.
    EXPECT_GE(load_times[1], load_times[0] + 5);
    // The share shown before the i-th load is 100 * i / 3 rounded: 0, 33.3 to 33, and 66.7 to 67.
    // The 100 is set after the last load.
    EXPECT_EQ(shown, (std::vector<int>{0, 33, 67}));
    EXPECT_EQ(frame->progress().find_share(share_common())->share, 100);
    EXPECT_EQ(frame->last_percent(), 100);
    EXPECT_EQ(frame->progress().total_share(), 100);
    EXPECT_EQ(fade_length(), 500);
    // A fade of three keys, through black.
    EXPECT_EQ(manager.fade().keys().size(), 3u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(LoadFrameTest, QuickShowsItsPictureAndNeverRunsTheLoopWhileLoading)
{
    register_pictures(3);
    EXPECT_EQ(run(true), StrCache("none"));
    // In quick mode the progress box never joins the frame, and all loads happen at one time with
    // no loop step between them.
    EXPECT_FALSE(progress_attached);
    EXPECT_EQ(frame->progress().skin_path().dotted(), "loadtest.loading.progress");
    ASSERT_TRUE(frame->sprite());
    // Without the frame's data behind it.
    frame->set_data("anything", "x");
    std::string value;
    EXPECT_FALSE(frame->sprite()->resolve("anything", value));
    EXPECT_EQ(unloaded(), 0);
    ASSERT_EQ(load_times.size(), 3u);
    EXPECT_EQ(load_times.back(), load_times.front());
    EXPECT_EQ(frame->progress().find_share(share_common())->share, 0);
    // Black at once, then the next screen fades in.
    EXPECT_EQ(fade_length(), 400);
    // The closing fade starts fully black.
    EXPECT_EQ(manager.fade().keys().begin()->second, Color(0, 0, 0, 1));
}

TEST_F(LoadFrameTest, ShowsOnlyStepsOfTwoOrMoreSo99IsNotFollowedBy100)
{
    // With 67 pictures, steps of about 1.5 percent are too small to show one by one.
    register_pictures(67);
    run(false);
    EXPECT_EQ(unloaded(), 0);
    ASSERT_GE(shown.size(), 3u);
    // The step from the first shown value is not checked.
    for (std::size_t i = 2; i < shown.size(); ++i)
        EXPECT_GE(shown[i], shown[i - 1] + 2) << i;
    // After 99, the final 100 is a step of 1, so it is not shown.
    EXPECT_EQ(frame->progress().find_share(share_common())->share, 99);
    EXPECT_EQ(frame->last_percent(), 99);
}

TEST_F(LoadFrameTest, AQuitStopsThePreloadingAndTheFrameStillLeaves)
{
    register_pictures(3);
    // Quitting inside the second load's handler stops the loop before the third picture.
    on_load = [](int count) {
        if (count == 2)
            Mainframe::instance()->quit();
    };
    EXPECT_EQ(run(false), StrCache("none"));
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
    Mainframe::instance()->cancel_quit();
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(unloaded(), 1);
    EXPECT_EQ(manager.top(), nullptr);
}

TEST_F(LoadFrameTest, ItsNodesAreRequired)
{
    add("loadbad { no_progress : load_frame { quick_sprite \"\" }\n"
        "  no_quick : frame { progress : share_box { } } }");
    // Like load_error, but with the filter and the quick flag that LoadFrame takes.
    const auto error = [](const char* path, bool quick) {
        try {
            LoadFrame frame(res_all_filter, quick, Control::independent_initer(SkinPath(path)).self());
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string("(not thrown)");
    };
    // The progress box is required in both modes, and the missing node is reported at its first
    // field.
    EXPECT_EQ(error("loadbad.no_progress", false), "node 'loadbad.no_progress.progress.x' not found");
    EXPECT_EQ(error("loadbad.no_progress", true), "node 'loadbad.no_progress.progress.x' not found");
    // The quick sprite is needed only in quick mode, so the same node loads when quick is false.
    EXPECT_EQ(error("loadbad.no_quick", true), "node 'loadbad.no_quick.quick_sprite' not found");
    EXPECT_EQ(error("loadbad.no_quick", false), "(not thrown)");
}

} // namespace
} // namespace vek
