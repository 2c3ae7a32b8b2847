#include "UI/helpdialog.h"

#include "skin/skinreaders.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vek {

namespace {

// Where the dialog starts along one axis: 20 before the pointer, the
// pointer taken at least 30 from the parent's start, pushed back so that the
// dialog ends at least 10 inside the parent's end.
int place(int pointer, int extent, int parent_extent)
{
    const std::int64_t p = std::max(pointer, 30);
    const std::int64_t at = p - 20 - std::max<std::int64_t>(p + extent - parent_extent - 10, 0);
    return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(at, INT_MIN), INT_MAX));
}

} // namespace

HelpDialog::HelpDialog(ControlIniter& initer) : Dialog(initer) {}

void HelpDialog::add_text(const std::string& text)
{
    m_reference.set_text(m_reference.text() + text);
}

void HelpDialog::draw(Artist& artist)
{
    Dialog::draw(artist);
    m_reference.draw(artist);
}

bool HelpDialog::on_key(Key key, KeyState state)
{
    if (state == state_up) {
        end(k_result_ok);
        return true;
    }
    return Dialog::on_key(key, state);
}

void HelpDialog::on_resize()
{
    Dialog::on_resize();
    if (!is_attached())
        return;
    const Vector2<int> pointer = m_parent->pointer_position();
    const Vector2<int> parent_size = m_parent->size();
    set_position(Vector2<int>(place(pointer.x, m_width, parent_size.x), place(pointer.y, m_height, parent_size.y)));
    const RectI client = client_rect();
    m_reference.set_rect_int(client.x, client.y, client.width, client.height);
}

void HelpDialog::load()
{
    Dialog::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("reference"), m_reference);
}

} // namespace vek
