// A dialog whose credits text rises by a pixel every 30 ms inside the
// rectangle the text had when the dialog was attached, endlessly, until
// "cancel" closes it. Its data "version" holds the program's version.
#pragma once

#include "UI/button.h"
#include "UI/dialog.h"

#include "sprite/textsprite.h"

#include "Math/rect.h"

namespace vek {

class CreditsDlg : public Dialog {
public:
    static constexpr int k_step_ms = 30;

    explicit CreditsDlg(ControlIniter& initer);
    ~CreditsDlg() override;

    const TextSprite& text() const { return m_text; }
    const RectI& clip() const { return m_clip; }
    Button& cancel_button() { return m_cancel; }

    void draw(Artist& artist) override;
    void on_attach() override;
    void load() override;

private:
    TextSprite m_text;
    RectI m_clip;
    Button m_cancel;
};

} // namespace vek
