// The small help text a button shows on a right click: placed next to the
// pointer inside its parent, it ends with "ok" on the next key or button
// release that reaches it.
#pragma once

#include "UI/dialog.h"

#include "sprite/textsprite.h"

#include <string>

namespace vek {

class HelpDialog : public Dialog {
public:
    explicit HelpDialog(ControlIniter& initer);

    // Appended to the text the reference sprite already has.
    void add_text(const std::string& text);
    const TextSprite& reference() const { return m_reference; }

    void draw(Artist& artist) override;
    bool on_key(Key key, KeyState state) override;
    // Also places the dialog at the pointer while it is attached.
    void on_resize() override;
    void load() override;

private:
    TextSprite m_reference;
};

} // namespace vek
