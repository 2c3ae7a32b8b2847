/*
 * Tests how the UI picks a cursor for the pointed control and where that cursor goes. A control
 * without its own cursor takes the nearest ancestor's. In hardware mode the result goes to the
 * window, otherwise its sprite is placed in the UI's cursor host. The Cursors fixture builds a
 * small tree, puts cursor files in the test folder before registering them, and reads back both
 * the window's last cursor and the host's children. CursorSets adds a set of named cursors loaded
 * from a skin node for plain, with hardware cursors on and the pointer already over plain.
 */
#include "uitest.h"

#include "UI/uicursor.h"

#include "sprite/sprite.h"

#include "window/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vek {
namespace {

using testing::InputControl;

// Each call gives a distinct sprite, so that software() can tell the frame's sprite from the
// button's by pointer.
SharedPtr<Sprite> new_sprite()
{
    return SharedPtr<Sprite>(new Sprite);
}

// Two handles built from the same name resolve to the same cursor, which is what window_cursor
// compares the window's last cursor against.
ResHandle<Cursor> cursor_named(const char* name)
{
    return ResHandle<Cursor>(ResID(name, 0));
}

// root > frame (100, 100, 300 x 300) > button (10, 10, 50 x 50) and plain
// (100, 100, 50 x 50); other (600, 100, 100 x 100) beside. The frame names
// "frame.cur" and a sprite, the button "hand.cur" and its own sprite, the
// others nothing.
class Cursors : public testing::UITest {
protected:
    // The cursor files are written before register_cursors runs. Cursors are set on frame and
    // button before anything is attached to the root.
    Cursors()
    {
        m_folder.put("frame.cur", "c");
        m_folder.put("hand.cur", "c");
        m_folder.put("busy.cur", "c");
        register_cursors();
        frame.set_cursor(UICursor{cursor_named("frame.cur"), frame_sprite});
        button.set_cursor(UICursor{cursor_named("hand.cur"), button_sprite});
        frame.attach(&button);
        frame.attach(&plain);
        root->attach(&frame);
        root->attach(&other);
    }
    // Runs before the member controls are destroyed, so the UI stops while the controls it still
    // references exist.
    ~Cursors() override { stop(); }

    // The name of the cursor the window was given last.
    std::string window_cursor()
    {
        // "never" means the window was not given any cursor at all, which differs from being given
        // a null one.
        if (window->cursors.empty())
            return "never";
        // The window's last cursor is compared against each known name in turn. Any other non-null
        // cursor reads as "other".
        for (const char* name : {"empty.cur", "frame.cur", "hand.cur", "busy.cur"})
            if (window->cursors.back() == cursor_named(name).get())
                return name;
        return window->cursors.back() ? "other" : "null";
    }
    std::string software() const
    {
        // Besides naming the sprite, this checks that the host holds nothing when there is no
        // sprite and only that sprite otherwise.
        const SharedPtr<Sprite>& s = ui->cursor_sprite();
        // The host holds exactly the current sprite.
        EXPECT_EQ(ui->cursor_host()->child_count(), s ? 1 : 0);
        if (s) {
            EXPECT_EQ(ui->cursor_host()->first_child(), s.get());
        }
        return !s ? "none" : s == frame_sprite ? "frame" : s == button_sprite ? "button" : "other";
    }

    // The sprites are members so that the constructor body can hand them to set_cursor and later
    // cases can compare against them.
    SharedPtr<Sprite> frame_sprite = new_sprite();
    SharedPtr<Sprite> button_sprite = new_sprite();
    InputControl frame{m_trace, "frame", RectI(100, 100, 300, 300)};
    InputControl button{m_trace, "button", RectI(10, 10, 50, 50)};
    // plain sits at frame-local (100, 100), so its absolute area is 200 to 250 on both axes. (220,
    // 220) therefore points at plain, which inherits the frame's cursors. The button covers 110 to
    // 160, so (120, 120) points at it.
    InputControl plain{m_trace, "plain", RectI(100, 100, 50, 50)};
    InputControl other{m_trace, "other", RectI(600, 100, 100, 100)};
};

TEST_F(Cursors, ThePointedControlsEffectiveCursorGoesToTheWindowOrTheHost)
{
    // hardware and shown set the UI's modes. The last three fields are the expected pointed
    // control, the name window_cursor reports, and the label software reports.
    struct Case {
        bool hardware;
        bool shown;
        Vector2<float> at;
        const char* pointed;
        const char* window;
        const char* software;
    } const cases[] = {
        {false, true, {220, 220}, "plain", "empty.cur", "frame"},
        {false, true, {120, 120}, "button", "empty.cur", "button"},
        {false, true, {650, 150}, "other", "empty.cur", "none"},
        // The hardware cursor leaves the software one as it was.
        {true, true, {120, 120}, "button", "hand.cur", "none"},
        {true, true, {220, 220}, "plain", "frame.cur", "none"},
        // No ancestor names a hardware cursor: the window shows none.
        {true, true, {650, 150}, "other", "empty.cur", "none"},
        {false, true, {220, 220}, "plain", "empty.cur", "frame"},
        {true, true, {220, 220}, "plain", "frame.cur", "frame"},
        {true, false, {220, 220}, "plain", "empty.cur", "none"},
        {false, false, {120, 120}, "button", "empty.cur", "none"},
        {false, true, {120, 120}, "button", "empty.cur", "button"},
        {false, true, {10, 10}, "root", "empty.cur", "none"},
    };
    // Cases run in order on one UI, so each case starts from the state the previous one left. For
    // example, the hardware case on plain that expects "frame" follows a software case that put
    // the frame's sprite in the host, and hardware mode leaves that sprite where it is.
    for (const Case& c : cases) {
        ui->set_hardware_cursor(c.hardware);
        ui->set_cursor_shown(c.shown);
        move(c.at.x, c.at.y);
        EXPECT_EQ(pointed_name(), c.pointed);
        EXPECT_EQ(window_cursor(), c.window) << c.pointed;
        EXPECT_EQ(software(), c.software) << c.pointed;
    }
}

TEST_F(Cursors, ChangingACursorInTheTreeUpdatesTheOneShown)
{
    move(220, 220);
    ASSERT_EQ(software(), "frame");
    const SharedPtr<Sprite> own = new_sprite();
    // plain's own sprite overrides the frame's inherited one. reset_cursor then returns plain to
    // inheriting.
    plain.set_software_cursor(own);
    EXPECT_EQ(ui->cursor_sprite(), own);
    plain.reset_cursor();
    EXPECT_EQ(software(), "frame");
    // With the frame's sprite cleared, no ancestor of plain names a sprite, so the host is
    // emptied.
    frame.set_software_cursor(nullptr);
    EXPECT_EQ(software(), "none");

    ui->set_hardware_cursor(true);
    EXPECT_EQ(window_cursor(), "frame.cur");
    // The count of cursor calls so far is the baseline for checking which later changes reach the
    // window.
    const std::size_t calls = window->cursors.size();
    // The same resource again changes nothing.
    frame.set_hardware_cursor_handle(cursor_named("frame.cur"));
    EXPECT_EQ(window->cursors.size(), calls);
    frame.set_hardware_cursor_handle(cursor_named("busy.cur"));
    EXPECT_EQ(window_cursor(), "busy.cur");
    // Emptied without the UI hearing of it.
    frame.clear_hardware_cursor();
    // The single extra call is the switch to busy.cur. Clearing added none, yet plain's effective
    // hardware cursor reads empty.
    EXPECT_EQ(window->cursors.size(), calls + 1);
    EXPECT_TRUE(plain.effective_hardware_cursor().id().empty());
}

TEST_F(Cursors, HardwareCursorsAreTheMouseControlsOnly)
{
    stop();
    // The control setting has to be in place before init_ui_service, since the UI is built again
    // here.
    global_config().set("control", "touch");
    add("touchy { ui { hw_cursor true dblclick_time 300 root_control : control { } } }");
    ui = init_ui_service(SkinPath("touchy.ui"), SharedPtr<Window>(window), &artist);
    root = ui->root();
    // Only frame is attached to the new root. button and plain are still frame's children, so the
    // tree below the frame stays the same.
    root->attach(&frame);
    EXPECT_FALSE(ui->hardware_cursor());
    ui->set_hardware_cursor(true);
    // Under touch control the request is refused, even though the skin asks for hw_cursor.
    EXPECT_FALSE(ui->hardware_cursor());
    move(220, 220);
    // The system's own arrow, and the software cursor besides.
    EXPECT_EQ(window->cursors.back(), system_arrow_cursor());
    ASSERT_NE(system_arrow_cursor(), nullptr);
    EXPECT_NE(system_arrow_cursor()->m_handle, nullptr);
    EXPECT_EQ(software(), "frame");
    ui->set_cursor_shown(false);
    EXPECT_EQ(window->cursors.back(), system_arrow_cursor());
    EXPECT_EQ(software(), "none");
}

class CursorSets : public Cursors {
protected:
    CursorSets()
    {
        // Two named cursors sit under owner.cursor, each with a hardware file and an empty
        // software entry.
        add("sets { owner { cursor { busy { hardware \"busy.cur\" software \"\" } "
            "hand { hardware \"hand.cur\" software \"\" } } } }");
        set.load(SkinPath("sets.owner"));
        // With hardware mode on and the pointer over plain, each cursor the set gives plain shows
        // up in the window's cursor calls.
        ui->set_hardware_cursor(true);
        move(220, 220);
    }

    // The set is bound to plain, and selecting from it changes plain's own cursor.
    UICursorSet set{&plain};
};

TEST_F(CursorSets, SelectGivesTheOwnerTheNamedCursorOnce)
{
    ASSERT_NE(set.find("busy"), nullptr);
    EXPECT_EQ(set.find("wait"), nullptr);
    EXPECT_EQ(set.current(), nullptr);
    set.select("busy");
    EXPECT_EQ(window_cursor(), "busy.cur");
    EXPECT_EQ(set.current(), set.find("busy"));

    // new_calls is the number of window cursor calls the select adds. reports is the number of
    // "Cursor not found." log lines it adds.
    struct Case {
        const char* id;
        std::size_t new_calls;
        int reports;
        const char* shown;
    } const cases[] = {
        {"busy", 0, 0, "busy.cur"},
        {"wait", 0, 1, "busy.cur"},
        {"hand", 1, 0, "hand.cur"},
    };
    for (const Case& c : cases) {
        const std::size_t before = window->cursors.size();
        const int reported = logged("Cursor not found.");
        set.select(c.id);
        EXPECT_EQ(window->cursors.size() - before, c.new_calls) << c.id;
        EXPECT_EQ(logged("Cursor not found.") - reported, c.reports) << c.id;
        EXPECT_EQ(window_cursor(), c.shown) << c.id;
    }
    EXPECT_EQ(set.current_id(), StrCache("hand"));

    // reset clears the selection and also empties plain's own hardware cursor.
    set.reset();
    EXPECT_EQ(set.current(), nullptr);
    EXPECT_TRUE(plain.cursor().hardware.id().empty());
}

TEST_F(CursorSets, NamesAreWalkedInTheOrderOfTheirIdentities)
{
    std::vector<StrCache> walked;
    // The walk stops at the first empty id that next_id returns.
    for (StrCache id = set.first_id(); !id.empty(); id = set.next_id(id))
        walked.push_back(id);
    std::vector<StrCache> expected{StrCache("busy"), StrCache("hand")};
    // The expected order comes from sorting StrCache values, not from the order the names appear
    // in the skin text.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walked, expected);
    // An unknown name and a set with no owner both give an empty id.
    EXPECT_TRUE(set.next_id("wait").empty());
    EXPECT_TRUE(UICursorSet(nullptr).first_id().empty());
}

TEST_F(CursorSets, MarkedChildrenOfAControlsNodeAreTheSetBesideItsOwnCursor)
{
    add("marked { owner { cursor { hardware \"own.cur\" software \"\" }\n"
        "  wait <cursor> { hardware \"hand.cur\" software \"\" } plain { hardware \"x.cur\" software \"\" } } }");
    UICursorSet marked{&plain};
    // Only children marked <cursor> join the set. The control's own cursor node and the unmarked
    // plain node are left out.
    marked.load_marked(SkinPath("marked.owner"));
    EXPECT_NE(marked.find("wait"), nullptr);
    EXPECT_EQ(marked.find("plain"), nullptr) << "not marked";
    EXPECT_EQ(marked.find("cursor"), nullptr) << "the control's own";
    marked.select("wait");
    EXPECT_EQ(window_cursor(), "hand.cur");
}

} // namespace
} // namespace vek
