/*
 * Loads the text sprite from the dialog's skin node and, at attach time, fixes the clipping
 * rectangle from the text's top-left corner (position minus pivot) and its size. A timer then
 * moves the text up one pixel per step. Drawing puts the dialog first, then the text inside that
 * rectangle.
 */
#include "Game/frontend/creditsdlg.h"

#include "Game/data/gamehost.h"
#include "Game/data/options.h"

#include "Art/artist.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

namespace vek {

namespace {

const StrCache k_creditsdlg_cancel("cancel");
const StrCache k_creditsdlg_text("text");

} // namespace

CreditsDlg::CreditsDlg(ControlIniter& initer) : Dialog(initer), m_cancel(child_initer(k_creditsdlg_cancel).self())
{
    m_cancel.clicked.connect_deferred([this] { end(k_result_cancel); }, this);
}

CreditsDlg::~CreditsDlg()
{
    m_cancel.clicked.disconnect(this);
    // Removing this dialog's pending tasks keeps a deferred "cancel" click from calling end on a
    // destroyed dialog.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    drop_child(&m_cancel);
}

void CreditsDlg::load()
{
    Dialog::load();
    SkinPath at(m_skin_path);
    read_skin_key(at, k_creditsdlg_text, m_text);
}

void CreditsDlg::on_attach()
{
    Dialog::on_attach();
    set_data("version", version_text());
    const Vector2<float> corner = m_text.position() - m_text.pivot();
    const Vector2<float>& size = m_text.size();
    m_clip = RectI(static_cast<int>(corner.x), static_cast<int>(corner.y), static_cast<int>(size.x),
                   static_cast<int>(size.y));
    // The UI calls it once for every 30 ms gone by, so a late pass catches up.
    create_timer(k_step_ms, [this](int) {
        const Vector2<float>& at = m_text.position();
        // The position is cut to whole pixels before the step, so a fractional part is dropped
        // each time.
        m_text.set_position_int(Vector2<int>(static_cast<int>(at.x), static_cast<int>(at.y) - 1));
        return true;
    });
}

void CreditsDlg::draw(Artist& artist)
{
    Dialog::draw(artist);
    artist.push_scissor_int(m_clip);
    m_text.draw(artist);
    artist.pop_scissor();
}

} // namespace vek
