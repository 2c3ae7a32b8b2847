// The console dialog: the lines of "out" and no other channel, the last 64
// of them, the listener only while attached, an entry's echo and command,
// handlers that throw, and a console that cannot show its lines.
#include "uitest.h"

#include "UI/consoledialog.h"

#include "Art/artservice.h"
#include "sprite/textsprite.h"

#include "base/log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::Trace;

// Fixture for the console dialog tests. Its listener records every broadcast on any channel as
// "channel: line" in heard, and hands lines on the command channel to the test's command handler
// when one is set.
class ConsoleTest : public testing::UITest {
protected:
    ConsoleTest()
    {
        // The returned id is kept so the destructor removes exactly this listener. The lambda
        // captures this, so it must not outlive the fixture.
        m_hub_id = ConsoleHub::add_listener([this](const std::string& channel, const std::string& line) {
            heard.push_back(channel + ": " + line);
            if (channel == k_channel_command && command)
                command(line);
        });
    }
    ~ConsoleTest() override
    {
        // The listener goes first, before the console is detached and the loop stops. Tests may
        // already have detached the console; detach_self is still called here.
        ConsoleHub::remove_listener(m_hub_id);
        console.detach_self();
        stop();
    }

    // Before the console is built from them.
    int add_nodes()
    {
        // Returns int only so it can initialise m_nodes. Members initialise in declaration order,
        // so the "ct" nodes exist before console's initialiser reads "ct.console".
        init_art_service();
        slider_anchor();
        // The "mute" node's empty message setting is what the last test uses to get a console that
        // cannot show its lines.
        add("ct {\n"
            "  console : console_dialog { }\n"
            "  mute : console_dialog { message \"\" } }\n");
        return 0;
    }

    std::vector<std::string> shown(ConsoleDialog& dialog)
    {
        std::vector<std::string> lines;
        ListBox& list = dialog.messages();
        for (int i = 0; i < list.item_count(); ++i)
            lines.push_back(static_cast<TextSprite*>(list.item(i).get())->text());
        return lines;
    }
    // The line entered as the user does: typed into the focused input, then
    // Enter, and the steps that follow.
    void enter(const std::string& line)
    {
        console.input().set_focus();
        console.input().set_text(line);
        // heard is cleared right before Enter so it holds only what this entry produced. Character
        // 13 is the carriage return the input treats as Enter.
        heard.clear();
        window->m_on_char.emit(13);
        // Pumping runs the steps that follow the key press before the test reads heard.
        pump();
    }

    int m_nodes = add_nodes();
    ConsoleDialog console{Control::independent_initer(SkinPath("ct.console")).self()};
    // Stays -1 only until the constructor body runs, which happens after console is built.
    int m_hub_id = -1;
    Trace heard;
    std::function<void(const std::string&)> command;
};

TEST_F(ConsoleTest, ShowsTheLinesOfOutOnlyWhileAttached)
{
    // Broadcast before attaching, so it must not appear.
    ConsoleHub::broadcast(k_channel_out, "before");
    root->attach(&console);
    ConsoleHub::broadcast(k_channel_out, "one");
    // The command and error channels are heard by the hub but not shown by the dialog.
    ConsoleHub::broadcast(k_channel_command, "two");
    ConsoleHub::broadcast(k_channel_error, "three");
    ConsoleHub::broadcast(k_channel_out, "four");
    EXPECT_EQ(shown(console), (std::vector<std::string>{"one", "four"}));
    // Each line has a sprite of its own.
    EXPECT_NE(console.messages().item(0), console.messages().item(1));
    console.detach_self();
    // After detaching, the dialog no longer listens, so the count stays at 2.
    ConsoleHub::broadcast(k_channel_out, "after");
    EXPECT_EQ(console.messages().item_count(), 2);
}

TEST_F(ConsoleTest, KeepsTheLast64LinesAndShowsTheNewest)
{
    root->attach(&console);
    for (int i = 1; i <= 65; ++i)
        ConsoleHub::broadcast(k_channel_out, "line " + std::to_string(i));
    const std::vector<std::string> lines = shown(console);
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 65");
    // The list's fragment also has 64 children, so the dropped item left the fragment, not only
    // the list.
    EXPECT_EQ(console.messages().fragment()->child_count(), 64);
    // A positive scroll shows the 64 lines overflow the list. Equality with max_scroll shows it
    // sits at the newest line.
    EXPECT_GT(console.messages().scroll().y, 0);
    EXPECT_EQ(console.messages().scroll(), console.messages().max_scroll());
}

TEST_F(ConsoleTest, AnEntryIsEchoedAndSentAsACommand)
{
    root->attach(&console);
    enter("help me");
    // The echo goes out on the out channel with a "> " prefix before the command is broadcast, and
    // the input is emptied.
    EXPECT_EQ(heard, (Trace{"out: > help me", "command: help me"}));
    EXPECT_EQ(console.input().text(), "");
    EXPECT_EQ(shown(console), std::vector<std::string>{"> help me"});
    // The input has the focus back and edits.
    EXPECT_EQ(ui->focus(), &console.input());
    EXPECT_TRUE(console.input().editing());

    enter("");
    // An empty entry is still echoed as "> ", but no command line is broadcast.
    EXPECT_EQ(heard, Trace{"out: > "});
}

TEST_F(ConsoleTest, ErrorsOfCommandHandlersBecomeOutputLines)
{
    root->attach(&console);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> handler;
        const char* shown;
    };
    // One case each for a std exception, an engine exception and a thrown non-exception value.
    // Each becomes an out line "> error: " followed by its message, or by "unknown".
    const Case cases[] = {
        {"standard", [](const std::string& line) { throw std::runtime_error("no " + line); }, "> error: no go"},
        {"engine", [](const std::string&) { throw errors::NodeNotFound(SkinPath("a.b")); },
         "> error: node 'a.b' not found"},
        {"anything else", [](const std::string&) { throw 7; }, "> error: unknown"},
    };
    for (const Case& c : cases) {
        command = c.handler;
        enter("go");
        // Order: the echo, the command, then the error line the console catches and reports.
        EXPECT_EQ(heard, (Trace{"out: > go", "command: go", std::string("out: ") + c.shown})) << c.name;
        EXPECT_EQ(shown(console).back(), c.shown) << c.name;
        EXPECT_EQ(ui->focus(), &console.input()) << c.name;
    }
}

TEST_F(ConsoleTest, ALineItCannotShowIsDroppedAndReportedOnce)
{
    ConsoleDialog mute(Control::independent_initer(SkinPath("ct.mute")).self());
    root->attach(&mute);
    // Neither broadcast throws even though the dialog cannot show them.
    EXPECT_NO_THROW(ConsoleHub::broadcast(k_channel_out, "one"));
    EXPECT_NO_THROW(ConsoleHub::broadcast(k_channel_out, "two"));
    EXPECT_EQ(mute.messages().item_count(), 0);
    // Two failed lines, but the log line appears once.
    EXPECT_EQ(logged("Console can't show its output lines."), 1);
    mute.detach_self();
}

} // namespace
} // namespace vek
