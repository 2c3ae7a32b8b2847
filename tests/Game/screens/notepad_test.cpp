// The notepad: lines stacked and squeezed to the notepad's height, tasks
// that come and go with their effects while shown and at once while
// hidden, the glide of the lines, a task the game data lacks, and the
// iPhone's talk in place of lines.
#include "screenfixture.h"

#include "Game/screens/notepad.h"

#include "sprite/textsprite.h"

#include "mainframe/config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Fixture that rebuilds the skin for each test, first removing any notepad panel, task effects and
// tasks left from another test. It then adds a 120 by 100 panel with a text line template; an
// appear effect with a 500 timer and a shine child; and a disappear effect with an 800 timer and a
// fade child. It also adds tasks t1 to t8, each with the text "task " and its id, and the talk the
// iPhone opens.
class NotepadTest : public ScreenFixture {
protected:
    NotepadTest()
    {
        global_config().set("device", "desktop");
        Skin& skin = *Skin::instance();
        for (const char* node : {"panels.notepad", "effects.task_appear", "effects.task_disappear", "tasks"})
            if (skin_has_node(SkinPath(node), false))
                skin.remove_node(SkinPath(node));
        skin.add_text(SkinPath("panels"),
                      "notepad : control { sx 120 sy 100\n"
                      "  sprite \"class vek::Sprite\" : screentest.node { size \"(120, 100)\" }\n"
                      "  task \"class vek::TextSprite\" : screentest.text { } }");
        skin.add_text(SkinPath("effects"),
                      "task_appear \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 500 }\n"
                      "  shine <child> \"class vek::Sprite\" : screentest.node { } }\n"
                      "task_disappear \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 800 }\n"
                      "  fade <child> \"class vek::Sprite\" : screentest.node { } }");
        std::string tasks;
        for (const char* id : {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"})
            tasks += std::string(id) + " { text \"task " + id + "\" }\n";
        skin.add_text(SkinPath("tasks"), tasks);
        skin.add_text(SkinPath("talks"), "common_notepad_tasks { once false sound \"\" complete false\n"
                                         "  p0 <phrase> : phrase_base { text \"common_notepad_tasks\" } }");
        // The game data reads its tables when made.
        GameData::destroy();
        GameData::create();
        m_profile.activate();
        prepare_quest();
        // The notepad is built from the panel node and attached to the root, where the tests draw
        // it.
        notepad.reset(new Notepad(Control::independent_initer(SkinPath("panels.notepad")).self()));
        root->attach(notepad.get());
    }
    // The device is set back to desktop because the iPhone test changes the shared config. The
    // notepad is detached only if it is still attached.
    ~NotepadTest() override
    {
        global_config().set("device", "desktop");
        if (notepad && notepad->is_attached())
            root->detach(notepad.get());
    }

    // Replaces the profile's task list; the notepad sees the new list only on reload_tasks.
    void tasks(std::vector<const char*> keys)
    {
        m_profile.m_tasks.clear();
        for (const char* key : keys)
            m_profile.m_tasks.push_back(StrCache(key));
    }
    std::vector<float> ys() const
    {
        std::vector<float> out;
        for (const Notepad::Line& line : notepad->lines())
            out.push_back(line.sprite->position().y);
        return out;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Notepad::Line& line : notepad->lines())
            out.push_back(line.sprite->text());
        return out;
    }
    static bool has_child(Sprite& sprite, const char* name) { return sprite.find(StrCache(name), false) != nullptr; }

    std::unique_ptr<Notepad> notepad;
};

// Lines go down 16 apart while they fit. Eight lines at 16 would need 128, more than the 100
// height, so they are squeezed to 13 apart, with the last at 91. Each reload rebuilds the lines
// with one sprite child per line, and each text is "- " before the task's text.
TEST_F(NotepadTest, LinesStackAndSqueezeIntoTheHeight)
{
    struct Case {
        std::vector<const char*> keys;
        std::vector<float> ys;
    };
    const std::vector<Case> cases{
        {{"t1", "t2", "t3"}, {0, 16, 32}},
        {{"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}, {0, 13, 26, 39, 52, 65, 78, 91}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        tasks(c.keys);
        notepad->reload_tasks();
        EXPECT_EQ(ys(), c.ys);
        EXPECT_EQ(notepad->sprite()->child_count(), static_cast<int>(c.keys.size()));
    }
    EXPECT_EQ(texts(), std::vector<std::string>{});
    tasks({"t1", "t2"});
    notepad->reload_tasks();
    EXPECT_EQ(texts(), (std::vector<std::string>{"- task t1", "- task t2"}));
}

// A removal while shown gives the line the disappear effect's fade child and 800 timer and marks
// it temporary. The line still stays in the list for a full 1000 ms.
TEST_F(NotepadTest, ARemovalWhileShownPlaysForASecondThenTheRestGlideUp)
{
    tasks({"t1", "t2", "t3"});
    notepad->reload_tasks();
    ASSERT_TRUE(notepad->is_shown());
    notepad->remove_task(StrCache("t1"));
    Sprite& going = *notepad->lines().front().sprite;
    EXPECT_TRUE(has_child(going, "fade"));
    EXPECT_TRUE(going.temporary());
    ASSERT_NE(going.timer(), nullptr);
    EXPECT_EQ(going.timer()->period(), 800);

    // The line keeps its place until its second is over.
    m_clock.advance(999);
    notepad->draw(artist);
    EXPECT_EQ(ys(), (std::vector<float>{0, 16, 32}));
    m_clock.advance(1);
    notepad->draw(artist);
    // Gone, and the others a tenth of the way up per frame.
    EXPECT_EQ(texts(), (std::vector<std::string>{"- task t2", "- task t3"}));
    // Each frame, the lines move a tenth of the way to their targets: 16 - 1.6 = 14.4 and 32 - 1.6
    // = 30.4.
    EXPECT_EQ(ys(), (std::vector<float>{14.4f, 30.4f}));
    // After 200 more frames the remaining distance, 16 times 0.9 to the 200th power, is far below
    // 0.01.
    for (int frame = 0; frame < 200; ++frame)
        notepad->draw(artist);
    EXPECT_NEAR(ys()[0], 0.0f, 0.01f);
    EXPECT_NEAR(ys()[1], 16.0f, 0.01f);

    // A task without a line, and one added twice: the first line goes.
    notepad->remove_task(StrCache("t8"));
    EXPECT_EQ(notepad->lines().size(), 2u);
    notepad->add_task(StrCache("t2"));
    EXPECT_TRUE(has_child(*notepad->lines().back().sprite, "shine"));
    notepad->remove_task(StrCache("t2"));
    // The lines are now t2, t3 and the second t2. Removing t2 schedules only the first matching
    // line, whose remove_at is no longer -1, and leaves the later one.
    EXPECT_NE(notepad->lines()[0].remove_at, -1);
    EXPECT_EQ(notepad->lines()[2].remove_at, -1);
}

// While hidden, removals and additions take effect at once: no effect child is added, and the
// other lines' positions are set without gliding.
TEST_F(NotepadTest, WhileHiddenTasksComeAndGoAtOnce)
{
    tasks({"t1", "t2", "t3"});
    notepad->reload_tasks();
    notepad->set_shown(false);
    notepad->remove_task(StrCache("t1"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"- task t2", "- task t3"}));
    EXPECT_EQ(ys(), (std::vector<float>{0, 16}));
    notepad->add_task(StrCache("t4"));
    EXPECT_EQ(ys(), (std::vector<float>{0, 16, 32}));
    for (const Notepad::Line& line : notepad->lines()) {
        EXPECT_FALSE(has_child(*line.sprite, "shine"));
        EXPECT_FALSE(has_child(*line.sprite, "fade"));
    }
}

// An unknown key shows as its own text after "- ". Two reloads plus an add still log the missing
// task only once.
TEST_F(NotepadTest, ATaskTheGameDataLacksShowsItsKeyAndIsReportedOnce)
{
    tasks({"lost", "t1"});
    notepad->reload_tasks();
    notepad->add_task(StrCache("lost"));
    notepad->reload_tasks();
    EXPECT_EQ(texts(), (std::vector<std::string>{"- lost", "- task t1"}));
    EXPECT_EQ(logged("No task \"lost\""), 1);
}

// A skin without the line's template or the effects still gets its lines:
// plain texts that come and go at once.
TEST_F(NotepadTest, WithoutTheLineTemplateAndEffectsTasksStillComeAndGo)
{
    // The template and effects are removed after the notepad was made. These calls must then fall
    // back to plain lines with no effect, gone at once even while shown.
    for (const char* node : {"panels.notepad.task", "effects.task_appear", "effects.task_disappear"})
        Skin::instance()->remove_node(SkinPath(node));
    ASSERT_NO_THROW(notepad->add_task(StrCache("t1")));
    ASSERT_NO_THROW(notepad->add_task(StrCache("t2")));
    EXPECT_EQ(texts(), (std::vector<std::string>{"- task t1", "- task t2"}));
    ASSERT_NO_THROW(notepad->remove_task(StrCache("t1")));
    EXPECT_EQ(texts(), (std::vector<std::string>{"- task t2"}));
    EXPECT_EQ(ys(), (std::vector<float>{0}));
}

// On the iPhone the notepad makes no lines, even after add_task. A click opens the
// common_notepad_tasks talk, whose "tasks" data holds the profile's task texts joined by newlines,
// without t3. The data is an empty string when the list is empty.
TEST_F(NotepadTest, OnTheIphoneAClickTellsTheTasksInATalk)
{
    global_config().set("device", "iphone");
    struct Case {
        std::vector<const char*> keys;
        const char* text;
    };
    const std::vector<Case> cases{
        {{"t1", "t2"}, "- task t1\n- task t2"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tasks(c.keys);
        notepad->reload_tasks();
        notepad->add_task(StrCache("t3"));
        EXPECT_TRUE(notepad->lines().empty());
        const std::size_t before = talks().size();
        notepad->on_click();
        ASSERT_EQ(talks().size(), before + 1);
        EXPECT_EQ(talk_ids().back(), "common_notepad_tasks");
        // The "unset" start shows that get_data wrote even the empty text.
        std::string value = "unset";
        EXPECT_TRUE(game->talk_dialog().get_data("tasks", value));
        EXPECT_EQ(value, c.text);
        // Closing the talk lets the next case count exactly one new talk.
        game->close_talk();
    }
}

} // namespace
} // namespace testing
} // namespace vek
