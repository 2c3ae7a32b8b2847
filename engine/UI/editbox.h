// A single- or multi-line text input. The text holds one byte per character
// in the current code page, as the window's character signal delivers it;
// the caption shows it, with a bar at the caret while the box is editing.
// Editing is being a key listener of the UI that asks for text input.
#pragma once

#include "UI/control.h"

#include "sprite/textsprite.h"

#include "base/signal.h"

#include <string>

namespace vek {

class EditBox : public Control {
public:
    explicit EditBox(ControlIniter& initer);
    ~EditBox() override;

    // Enter in a single-line box.
    Signal<void()> m_entered;
    Signal<void()> m_changed;
    // By a key or set_caret.
    Signal<void()> m_caret_moved;

    // The caret goes to the end; emits m_changed only.
    void set_text(const std::string& text);
    // A byte index, 0 to the length.
    void set_caret(int caret);
    int caret() const { return m_caret; }
    bool editing() const { return m_editing; }
    void start_editing();
    void stop_editing();
    const TextSprite& caption() const { return m_caption; }
    int max_chars() const { return m_max_chars; }
    bool multiline() const { return m_multiline; }
    bool permanent_focus() const { return m_permanent_focus; }

    void draw(Artist& artist) override;
    bool on_key(Key key, KeyState state) override;
    bool on_char(unsigned char ch) override;
    void on_focus() override;
    void on_unfocus() override;
    void on_attached() override;
    void on_detach() override;
    void on_resize() override;
    void load() override;

    const std::string& text() const { return m_text; }

private:
    RectI inner_rect() const;
    void refresh_caption();
    // The whole text to the pasteboard, and the pasteboard's text at the
    // caret.
    void copy() const;
    void paste();

    int m_caret = 0;
    bool m_editing = false;
    std::string m_text;
    int m_max_chars = 0;
    bool m_multiline = false;
    bool m_permanent_focus = false;
    TextSprite m_caption;
};

// The pasteboard's UTF-8 and the current code page: characters without a
// byte, and bytes that are no UTF-8, are dropped.
std::string pasteboard_from_code_page(const std::string& bytes);
std::string code_page_from_pasteboard(const std::string& utf8);

} // namespace vek
