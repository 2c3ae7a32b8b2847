// The edit box: typing at the caret, the editing keys, the character
// limit, Enter in both kinds of box, the glyph test, the pasteboard in UTF-8
// and permanent focus, driven through a UI over the signal window with a
// font written by the test.
#include "uitest.h"

#include "../Art/fonts.h"

#include "UI/editbox.h"

#include "Art/artservice.h"

#include "base/encoding.h"
#include "base/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::InputControl;
using testing::Trace;

// SDL's scancodes of the left Control and Shift keys.
constexpr int k_scancode_control = 224;
// Held down through ManualKeyboard so that Insert pastes with Shift and copies with Control.
constexpr int k_scancode_shift = 225;

// Glyphs for a, b, x, y, z, e acute and code 13; none for q.
std::string font_file()
{
    // Each listed code gets one identical glyph record. q is absent so it can stand for a byte
    // with no glyph.
    testing::InfoFile file;
    // No page: the glyph test needs none.
    file.page.clear();
    for (int code : {97, 98, 120, 121, 122, 0xE9, 13})
        file.glyphs.push_back({code, 0, 0, 8, 12, 0, 0, 9});
    return testing::info_text(file);
}

class EditBoxTest : public testing::UITest {
protected:
    EditBoxTest()
    {
        for (EditBox* box : {&single, &multi, &limited, &sticky}) {
            // All three signals of every box append to one shared trace, connected with the
            // fixture as owner.
            box->m_changed.connect([this] { signals.push_back("changed"); }, this);
            box->m_caret_moved.connect([this] { signals.push_back("moved"); }, this);
            box->m_entered.connect([this] { signals.push_back("entered"); }, this);
        }
    }
    ~EditBoxTest() override
    {
        // Detached here because several tests leave boxes attached to root.
        for (EditBox* box : {&single, &multi, &limited, &sticky})
            box->detach_self();
        stop();
    }

    // Before the boxes are built from them.
    int add_nodes()
    {
        init_art_service();
        m_folder.put("data/fonts/edit.fnt", font_file());
        // A shared caption node points every box's caption at the test font.
        add("ebt_caption : edit_box.caption { font \"fonts/edit.fnt\" }\n"
            "ebt {\n"
            "  single : edit_box { x 10 y 10 caption : ebt_caption { } }\n"
            "  multi : edit_box { multiline true caption : ebt_caption { } }\n"
            "  limited : edit_box { max_chars 3 caption : ebt_caption { } }\n"
            "  sticky : edit_box { permanent_focus true caption : ebt_caption { } } }\n");
        return 0;
    }

    void type(const std::string& bytes)
    {
        for (char c : bytes)
            window->m_on_char.emit(static_cast<unsigned char>(c));
        pump();
    }
    void press(Key k)
    {
        key(k, state_down);
        // A full press is a down event followed by an up event.
        key(k, state_up);
    }
    // Focused and editing, with the signals so far forgotten.
    void edit(EditBox& box)
    {
        root->attach(&box);
        box.set_focus();
        // Cleared after focusing, so signals from the attach and the focus do not count.
        signals.clear();
    }
    static std::string caption(const EditBox& box) { return box.caption().text(); }

    // Declared before the four boxes, so add_nodes runs before their initialisers read the ebt
    // nodes and the font; members are built in declaration order.
    int m_nodes = add_nodes();
    EditBox single{Control::independent_initer(SkinPath("ebt.single")).self()};
    EditBox multi{Control::independent_initer(SkinPath("ebt.multi")).self()};
    EditBox limited{Control::independent_initer(SkinPath("ebt.limited")).self()};
    EditBox sticky{Control::independent_initer(SkinPath("ebt.sticky")).self()};
    Trace signals;
};

TEST_F(EditBoxTest, TypingGoesInAtTheCaretAndTheBarShowsIt)
{
    EXPECT_EQ(caption(single), "");
    edit(single);
    EXPECT_TRUE(single.editing());
    // While editing, the caption shows the text with a bar at the caret.
    EXPECT_EQ(caption(single), "|");
    type("ab");
    press(key_arrow_left);
    type("x");
    EXPECT_EQ(single.text(), "axb");
    EXPECT_EQ(single.caret(), 2);
    EXPECT_EQ(caption(single), "ax|b");
    // Typed characters report only changed, not moved, although the caret advances; only the arrow
    // key reports moved.
    EXPECT_EQ(signals, (Trace{"changed", "changed", "moved", "changed"}));

    struct Case {
        Key key;
        const char* caption;
        Trace signals;
    };
    // Run in order on "axb" with the caret after x. A key that can neither move the caret nor
    // erase emits nothing: left at the start, and right, Delete, Up and End at the end.
    const Case cases[] = {
        {key_home, "|axb", {"moved"}},    {key_arrow_left, "|axb", {}},           {key_arrow_right, "a|xb", {"moved"}},
        {key_delete, "a|b", {"changed"}}, {key_end, "ab|", {"moved"}},      {key_arrow_right, "ab|", {}},
        {key_delete, "ab|", {}},          {key_arrow_up, "ab|", {}},              {key_end, "ab|", {}},
    };
    for (const Case& c : cases) {
        signals.clear();
        press(c.key);
        EXPECT_EQ(caption(single), c.caption) << int(c.key);
        EXPECT_EQ(signals, c.signals) << int(c.key);
    }
}

TEST_F(EditBoxTest, BackspaceErasesBeforeTheCaret)
{
    edit(single);
    press(key_home);
    signals.clear();
    // Backspace at position zero erases nothing and emits no signal.
    type("\b");
    EXPECT_TRUE(signals.empty());
    // Backspace reports both changed and moved, unlike typing.
    type("ab\b");
    EXPECT_EQ(single.text(), "a");
    EXPECT_EQ(caption(single), "a|");
    EXPECT_EQ(signals, (Trace{"changed", "changed", "moved", "changed"}));
}

TEST_F(EditBoxTest, TheLimitStopsTypingButNotBackspaceNorPaste)
{
    edit(limited);
    // max_chars 3 drops the fourth byte.
    type("abxy");
    EXPECT_EQ(limited.text(), "abx");
    type("\b");
    EXPECT_EQ(limited.text(), "ab");
    type("yz");
    EXPECT_EQ(limited.text(), "aby");
    api::set_clipboard_text("ab");
    api::ManualKeyboard keyboard;
    keyboard.press(k_scancode_shift);
    press(key_insert);
    // Paste ignores max_chars: two more characters make five, and the caret moves to their end.
    EXPECT_EQ(limited.text(), "abyab");
    EXPECT_EQ(limited.caret(), 5);
}

TEST_F(EditBoxTest, EnterEndsASingleLineBoxAndBreaksAMultiLineOne)
{
    InputControl below(m_trace, "below", RectI(500, 500, 10, 10));
    root->attach(&below);
    below.add_key_listener(0);
    edit(single);
    type("a");
    window->calls.clear();
    m_trace.clear();
    // Enter in a single-line box emits entered, ends editing, drops the focus and turns text input
    // off.
    type("\r");
    EXPECT_EQ(signals, (Trace{"changed", "entered"}));
    EXPECT_FALSE(single.editing());
    EXPECT_EQ(ui->focus(), nullptr);
    EXPECT_EQ(caption(single), "a");
    EXPECT_EQ(window->calls, Trace{"text off"});
    // The Enter went no further; the next character passes the box.
    EXPECT_TRUE(m_trace.empty());
    type("b");
    EXPECT_EQ(m_trace, Trace{"below char b"});
    EXPECT_EQ(single.text(), "a");

    edit(multi);
    type("a\rb");
    // In a multiline box, Enter is stored as a newline byte and the box keeps editing.
    EXPECT_EQ(multi.text(), "a\nb");
    EXPECT_EQ(caption(multi), "a\nb|");
    EXPECT_TRUE(multi.editing());
    EXPECT_EQ(signals, (Trace{"changed", "changed", "changed"}));
    below.remove_key_listener();
    below.detach_self();
}

TEST_F(EditBoxTest, BytesWithoutAGlyphAndControlBytesAreIgnored)
{
    edit(single);
    // q has no glyph in the test font and the other bytes are control bytes, so none goes in and
    // nothing is signalled.
    type("q\x01\x7f\t");
    EXPECT_EQ(single.text(), "");
    EXPECT_TRUE(signals.empty());
    // A byte above 127 is tested as the character of the current code page.
    type("\xE9");
    EXPECT_EQ(single.text(), "\xE9");
}

TEST_F(EditBoxTest, SetTextAndSetCaret)
{
    single.set_text("xyz");
    EXPECT_EQ(caption(single), "xyz");
    EXPECT_EQ(signals, Trace{"changed"});
    edit(single);
    single.set_caret(1);
    EXPECT_EQ(caption(single), "x|yz");
    single.set_text("ab");
    EXPECT_EQ(single.caret(), 2);
    EXPECT_EQ(caption(single), "ab|");
    EXPECT_EQ(signals, (Trace{"moved", "changed"}));
    single.set_text("ab");
    single.set_caret(2);
    single.set_caret(3);
    single.set_caret(-1);
    EXPECT_EQ(single.caret(), 2);
    EXPECT_EQ(signals, (Trace{"moved", "changed"}));
    EXPECT_EQ(logged("Caret position out of the text. Ignored."), 2);
}

TEST_F(EditBoxTest, ThePasteboardSpeaksUtf8)
{
    edit(single);
    single.set_text("\xE9t\xE9");
    api::ManualKeyboard keyboard;
    keyboard.press(k_scancode_control);
    press(key_insert);
    // Copy converts the box's code-page text to UTF-8, so each 0xE9 becomes the two bytes C3 A9.
    EXPECT_EQ(api::clipboard_text(), "\xC3\xA9t\xC3\xA9");
    keyboard.press(k_scancode_control, false);

    struct Case {
        const char* name;
        std::string pasted, text;
    };
    // Characters the code page lacks and bytes that are no UTF-8 drop out.
    const Case cases[] = {
        {"e acute", "\xC3\xA9", "\xE9"},
        {"euro sign", "a\xE2\x82\xAC" "b", "ab"},
        {"bad bytes", "a\xFF" "b\xC3", "ab"},
        {"lone continuation", "\x80x", "x"},
        {"nothing", "", ""},
    };
    // Shift is held from here on, so each Insert below pastes.
    keyboard.press(k_scancode_shift);
    for (const Case& c : cases) {
        single.set_text("");
        api::set_clipboard_text(c.pasted);
        signals.clear();
        press(key_insert);
        EXPECT_EQ(single.text(), c.text) << c.name;
        // Also when nothing came.
        EXPECT_EQ(signals, Trace{"changed"}) << c.name;
    }
    // Insert alone does nothing.
    keyboard.press(k_scancode_shift, false);
    signals.clear();
    press(key_insert);
    EXPECT_TRUE(signals.empty());
}

TEST_F(EditBoxTest, PermanentFocusEditsFromAttachmentUntilEscape)
{
    EXPECT_FALSE(sticky.editing());
    root->attach(&sticky);
    // A permanent-focus box starts editing on attach and asks the window for text input.
    EXPECT_TRUE(sticky.editing());
    EXPECT_EQ(window->calls, Trace{"text on"});
    InputControl other(m_trace, "other", RectI(500, 500, 10, 10));
    root->attach(&other);
    other.set_focus();
    // Another control taking the focus does not stop it, and typed characters still reach it.
    EXPECT_TRUE(sticky.editing());
    type("a");
    EXPECT_EQ(sticky.text(), "a");
    press(key_escape);
    // Escape ends editing, and later characters no longer go in.
    EXPECT_FALSE(sticky.editing());
    EXPECT_EQ(caption(sticky), "a");
    type("b");
    EXPECT_EQ(sticky.text(), "a");
    other.detach_self();

    // A plain box stops when the focus goes, and when it is detached.
    edit(single);
    single.drop_focus();
    EXPECT_FALSE(single.editing());
    single.set_focus();
    single.detach_self();
    EXPECT_FALSE(single.editing());
    // Detaching turns text input off.
    EXPECT_EQ(window->calls.back(), "text off");
}

TEST_F(EditBoxTest, APressTakesTheFocusAndAsksForTextInput)
{
    root->attach(&single);
    move(20, 20);
    key(key_mouse_left, state_down);
    EXPECT_TRUE(single.is_focused());
    EXPECT_TRUE(single.editing());
    // Once by the listener, once more by the press.
    EXPECT_EQ(window->calls, (Trace{"text on", "text on"}));
}

TEST(EditBoxPasteboard, ConversionsFollowTheCurrentCodePage)
{
    // With Windows-1252 selected, 0x80 is the euro sign, which UTF-8 writes as E2 82 AC.
    select_locale_table(".1252");
    EXPECT_EQ(pasteboard_from_code_page("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(code_page_from_pasteboard("\xE2\x82\xAC\xC3\xA9"), "\x80\xE9");
    reset_locale();
    // After the reset the euro sign has no code-page byte and is dropped, leaving nothing.
    EXPECT_EQ(code_page_from_pasteboard("\xE2\x82\xAC"), "");
}

} // namespace
} // namespace vek
