// Talks, waits and the order of a step's actions, on the scheduler's clock:
// a wait runs the main loop, so that what is due meanwhile happens inside
// it, and a step's actions run in the order written before its epilogue.
#include "questfixture.h"

#include "Game/quest/questtrigger.h"

#include "mainframe/mainframe.h"

#include "sprite/spriterandom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Tasks queued by a test are owned by the fixture, and the random source may be replaced, so both
// are undone when the fixture is torn down.
class QuestWaitTest : public QuestFixture {
protected:
    ~QuestWaitTest() override
    {
        // Drops any task this fixture queued that has not yet run, so it cannot fire in a later
        // test.
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(this);
        // Passing null puts back the sprite random source used when none is set.
        set_sprite_random_source(nullptr);
    }

    // A wait runs the main loop: the body runs where a play screen would.
    void in_play(const std::function<void()>& body)
    {
        in_flow([&] {
            start = now();
            // Each cursor change is logged by its cursor name, so "wait @0" means the cursor
            // turned to wait at 0 ms.
            quest().m_cursor_changed.connect([this](StrCache cursor) { at(cursor.c_str()); }, this);
            body();
            quest().m_cursor_changed.disconnect(this);
        });
    }
    // What happened, with the milliseconds since the body began.
    void at(const std::string& what) { timeline.push_back(what + " @" + std::to_string(now() - start)); }
    // Queues a one-shot task on the main loop after ms milliseconds, owned by this fixture so that
    // the destructor can remove it.
    void task_at(int ms, std::function<void()> task) { Mainframe::instance()->add_task(task, ms, TASK_ONCE, this); }

    std::int64_t start = 0;
    std::vector<std::string> timeline;
};

TEST_F(QuestWaitTest, TalksByNumberAtRandomAndOnce)
{
    // A draw of 0 .. 32767 picks 1 + draw * n / 32768.
    struct Case {
        int draw;
        int n;
        const char* talk;
    };
    // Worked: draw 8192 with n 4 gives 1 + 8192*4/32768 = 2. A draw of 49152 picks as 16384 does,
    // giving 1 + 16384*2/32768 = 2.
    const Case cases[] = {
        {0, 4, "remark1"},     {8191, 4, "remark1"}, {8192, 4, "remark2"},
        {32767, 4, "remark4"}, {32767, 1, "remark1"}, {16384 + 32768, 2, "remark2"},
    };
    for (const Case& c : cases) {
        set_sprite_random_source([&c] { return c.draw; });
        quest().say_random(StrCache("remark"), c.n);
        ASSERT_FALSE(talk_ids().empty());
        EXPECT_EQ(talk_ids().back(), c.talk) << c.draw << " of " << c.n;
    }

    const std::size_t before = talk_ids().size();
    // The number is used as given: remark plus 3.
    quest().say_numbered(StrCache("remark"), 3);
    quest().say(StrCache("remark_once"));
    // The second say of remark_once adds no talk.
    quest().say(StrCache("remark_once"));
    const std::vector<std::string> ids = talk_ids();
    EXPECT_EQ(std::vector<std::string>(ids.begin() + static_cast<long>(before), ids.end()),
              (std::vector<std::string>{"remark3", "remark_once"}))
        << "a talk shown once a game is not shown again";
}

TEST_F(QuestWaitTest, AWaitRunsTheLoopUnderTheWaitCursor)
{
    in_play([&] {
        // The task is due at 30 ms, inside the 100 ms wait, so it runs from within the wait's
        // loop.
        task_at(30, [this] { at("task"); });
        quest().wait(100);
        EXPECT_EQ(timeline, (std::vector<std::string>{"wait @0", "task @30", "default @100"}));

        // Already showing "wait": only the way back is told.
        timeline.clear();
        start = now();
        quest().context().cursor = StrCache("wait");
        // The cursor already reads wait on entry, so only the change back to default is logged.
        quest().wait(20);
        EXPECT_EQ(timeline, std::vector<std::string>{"default @20"});
    });
}

TEST_F(QuestWaitTest, AStepsActionsAndWaitsRunInTheOrderWrittenBeforeItIsBooked)
{
    TriggerNames names;
    // The script has its own count, so its one trigger is named quest.story.tag0.
    TriggerCount block(names, "quest.story");
    std::optional<EventTrigger> slot;
    const AreaScript script = [&](Quest& q, const std::string&, int, int, QuestContext& context, int event,
                               QuestData* record) {
        block.restart();
        EventTrigger& story = block.declare(slot, StrCache("story"));
        // From event 19 on, the script returns right after declaring, so no step runs for those
        // events.
        if (event >= 19)
            return;
        TriggerFlags flags;
        story.match(event, record, context, flags);
        // Folding in pending keeps a step that is already done from firing again.
        flags.enabled = flags.enabled && flags.pending;
        if (flags.enabled && flags.matched) {
            q.say(StrCache("remark1"));
            q.wait(100);
            q.play_sound(StrCache("select_thing"));
            q.play_sound_and_wait(StrCache("select_thing"), 50);
            q.say_numbered(StrCache("remark"), 2);
        }
        // The epilogue runs only after every action and wait above has ended, so the tag is booked
        // last.
        story.finish(event, record, context, flags, -1, -1);
    };
    in_play([&] {
        quest().scripts()[0] = script;
        quest().reset();
        start = now();
        quest().m_talk_starting.connect([this] { at("talk"); }, this);
        game->set_sound_observer([this](const StrCache& id) { at(id.c_str()); });
        // At 40 ms the first wait is still running: the quest reports busy and the tag is still 0.
        task_at(40, [this] {
            at(std::string(quest().is_busy() ? "busy" : "idle") + " done " +
               std::to_string(m_profile.get_tag("quest.story.tag0", -1)));
        });
        quest().fire_event(StrCache("story"));

        // Talk and wait cursor at 0, and the task at 40. The wait ends at 100. The sound that is
        // not waited on does not hold up the next one, and the 50 ms wait for the second ends at
        // 150, where the last talk starts.
        EXPECT_EQ(timeline, (std::vector<std::string>{"talk @0", "wait @0", "busy done 0 @40", "default @100",
                                                      "select_thing @100", "select_thing @100", "wait @100",
                                                      "default @150", "talk @150"}));
        EXPECT_EQ(talk_ids(), (std::vector<std::string>{"remark1", "remark2"}));
        EXPECT_EQ(m_profile.get_tag("quest.story.tag0", -1), 1) << "booked after its actions";
        EXPECT_TRUE(quest().context().handled);

        // Done: the same event again runs nothing.
        timeline.clear();
        // The step is no longer pending, so the event leaves no talk, sound or cursor change.
        quest().fire_event(StrCache("story"));
        EXPECT_TRUE(timeline.empty());
        quest().m_talk_starting.disconnect(this);
    });
}

} // namespace
} // namespace testing
} // namespace vek
