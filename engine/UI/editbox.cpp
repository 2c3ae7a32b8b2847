/*
 * Edits the box's text: focus starts editing and unfocus stops it unless the focus is permanent,
 * while on_char and on_key change m_text at the byte index m_caret, and each change rebuilds the
 * caption through refresh_caption. Typing, backspace, delete and paste emit m_changed. The
 * clipboard holds UTF-8, converted byte by byte to and from the locale's code page.
 */
#include "UI/editbox.h"

#include "Art/artist.h"
#include "Art/font.h"

#include "skin/skinreaders.h"

#include "base/encoding.h"
#include "base/log.h"
#include "base/platform.h"

namespace vek {

namespace {

constexpr unsigned char k_backspace = 8;
constexpr unsigned char k_line_break = 10;
constexpr unsigned char k_enter = 13;
constexpr unsigned char k_first_printable = 32;

constexpr int k_inset = 2;

} // namespace

// Each byte is widened on its own, then the wide string is encoded to UTF-8 once.
std::string pasteboard_from_code_page(const std::string& bytes)
{
    std::wstring wide;
    wide.reserve(bytes.size());
    for (char b : bytes)
        wide += locale_char_to_wide(b, nullptr);
    std::string utf8;
    api::wide_to_utf8(wide, utf8);
    return utf8;
}

std::string code_page_from_pasteboard(const std::string& utf8)
{
    // Malformed sequences decode to U+FFFD, which no code page holds.
    std::wstring wide;
    api::utf8_to_wide(utf8, wide);
    std::string bytes;
    bytes.reserve(wide.size());
    for (wchar_t c : wide) {
        char b = 0;
        // Characters the code page has no byte for are skipped, so the result can be shorter than
        // the wide text.
        if (c != L'\xFFFD' && locale_wide_char_to_byte(c, &b, nullptr))
            bytes += b;
    }
    return bytes;
}

EditBox::EditBox(ControlIniter& initer) : Control(initer) {}

EditBox::~EditBox() = default;

void EditBox::set_text(const std::string& text)
{
    // Equal text returns at once: the caret stays and no signal fires.
    if (text == m_text)
        return;
    m_text = text;
    // The caret goes to the end even when the box is not editing.
    m_caret = static_cast<int>(m_text.size());
    refresh_caption();
    m_changed.emit();
}

void EditBox::set_caret(int caret)
{
    // The caret may stand after the last byte: a text of 5 bytes takes 0 to 5.
    if (caret < 0 || caret > static_cast<int>(m_text.size())) {
        report_assertion("engine/UI/editbox", __LINE__, "Caret position out of the text. Ignored.");
        return;
    }
    if (caret == m_caret)
        return;
    m_caret = caret;
    // The caption shows the caret only while editing, so otherwise it need not be rebuilt.
    if (m_editing)
        refresh_caption();
    m_caret_moved.emit();
}

void EditBox::start_editing()
{
    if (m_editing)
        return;
    m_editing = true;
    m_caret = static_cast<int>(m_text.size());
    add_key_listener(1);
    refresh_caption();
}

void EditBox::stop_editing()
{
    if (!m_editing)
        return;
    remove_key_listener();
    m_editing = false;
    refresh_caption();
}

RectI EditBox::inner_rect() const
{
    // A box 100 by 20 gives RectI(2, 2, 96, 16).
    return RectI(k_inset, k_inset, m_width - 2 * k_inset, m_height - 2 * k_inset);
}

void EditBox::refresh_caption()
{
    std::string shown = m_text;
    if (m_editing)
        shown.insert(static_cast<std::size_t>(m_caret), 1, '|');
    m_caption.set_text(shown);
}

void EditBox::copy() const
{
    api::set_clipboard_text(pasteboard_from_code_page(m_text));
}

void EditBox::paste()
{
    const std::string bytes = code_page_from_pasteboard(api::clipboard_text());
    // The bytes go in at the caret and the caret moves past them; an empty conversion leaves the
    // text as it was, yet m_changed still fires.
    m_text.insert(static_cast<std::size_t>(m_caret), bytes);
    m_caret += static_cast<int>(bytes.size());
    refresh_caption();
    m_changed.emit();
}

void EditBox::draw(Artist& artist)
{
    Control::draw(artist);
    // The caption is clipped to the inset area; the scissor pushed here is popped after the draw.
    artist.push_scissor_int(inner_rect());
    SpriteTick tick;
    tick.parameter = -1;
    tick.value = static_cast<int>(api::time_ms());
    m_caption.tick(tick);
    m_caption.draw(artist);
    artist.pop_scissor();
}

bool EditBox::on_char(unsigned char ch)
{
    // Enter ends a single-line box's editing; in a multi-line box it goes on to become a line
    // break.
    if (ch == k_enter && !m_multiline) {
        m_entered.emit();
        stop_editing();
        drop_focus();
        return true;
    }
    // Backspace removes the byte before the caret; at the start it does nothing but is still
    // consumed.
    if (ch == k_backspace) {
        if (m_caret > 0) {
            --m_caret;
            m_text.erase(static_cast<std::size_t>(m_caret), 1);
            refresh_caption();
            m_caret_moved.emit();
            m_changed.emit();
        }
        return true;
    }
    // At the limit every further character is consumed unused; a limit of 0 or less means none.
    if (m_max_chars > 0 && static_cast<int>(m_text.size()) >= m_max_chars)
        return true;
    // Control characters are dropped, except Enter, which only a multi-line box reaches here.
    if (ch < k_first_printable && ch != k_enter)
        return true;
    // Enter is tested as typed, before it becomes a line break.
    Font* font = m_caption.get_font();
    // Characters the caption's font cannot draw are dropped, and every character when there is no
    // font.
    if (!font || !font->has_glyph(locale_char_to_wide(static_cast<char>(ch), nullptr)))
        return true;
    // Enter is stored as a line break byte, 10.
    m_text.insert(static_cast<std::size_t>(m_caret), 1, static_cast<char>(ch == k_enter ? k_line_break : ch));
    ++m_caret;
    refresh_caption();
    m_changed.emit();
    return true;
}

bool EditBox::on_key(Key key, KeyState state)
{
    Control::on_key(key, state);
    // Releases are reported as handled too, though only presses act.
    if (state != state_down)
        return true;
    const int length = static_cast<int>(m_text.size());
    switch (static_cast<int>(key)) {
    case key_mouse_left:
        request_text_input();
        break;
    case key_escape:
        stop_editing();
        drop_focus();
        break;
    case key_end:
        set_caret(length);
        break;
    case key_home:
        set_caret(0);
        break;
    case key_arrow_left:
        if (m_caret > 0)
            set_caret(m_caret - 1);
        break;
    case key_arrow_right:
        if (m_caret < length)
            set_caret(m_caret + 1);
        break;
    case key_insert:
        // Ctrl+Insert copies and Shift+Insert pastes; with both held, Ctrl wins.
        if (!is_key_up(key_control))
            copy();
        else if (!is_key_up(key_shift))
            paste();
        break;
    case key_delete:
        // Delete removes the byte at the caret; the caret stays, so m_caret_moved does not fire.
        if (m_caret < length) {
            m_text.erase(static_cast<std::size_t>(m_caret), 1);
            refresh_caption();
            m_changed.emit();
        }
        break;
    default:
        break;
    }
    return true;
}

void EditBox::on_focus()
{
    Control::on_focus();
    start_editing();
}

void EditBox::on_unfocus()
{
    Control::on_unfocus();
    // A box with permanent focus keeps editing after it loses the focus.
    if (!m_permanent_focus)
        stop_editing();
}

void EditBox::on_attached()
{
    Control::on_attached();
    // A box with permanent focus starts editing when it is attached, without waiting for the
    // focus.
    if (m_permanent_focus)
        start_editing();
}

void EditBox::on_detach()
{
    // Editing stops on every detach, so a detached box is no longer a key listener.
    stop_editing();
    Control::on_detach();
}

void EditBox::on_resize()
{
    Control::on_resize();
    const RectI inner = inner_rect();
    // The caption fills the inset area.
    m_caption.set_rect_int(inner.x, inner.y, inner.width, inner.height);
}

void EditBox::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("max_chars"), m_max_chars);
    read_skin_key(at, StrCache("multiline"), m_multiline);
    read_skin_key(at, StrCache("permanent_focus"), m_permanent_focus);
    read_skin_key(at, StrCache("caption"), m_caption);
    // The caption just read from the skin is given the current text at once.
    refresh_caption();
}

} // namespace vek
