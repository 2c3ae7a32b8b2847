/*
 * Keeps item sprites in a vector whose order is their order on screen, while the sprites
 * themselves are children of the clip box's fragment. Each insert or removal lays the items out
 * again from the changed index down, stacking them at x 0 and sizing the content to the widest
 * item and the total height. The selection is an index kept in step with inserts and removals and
 * shown by a state bit on its sprite; select changes it quietly, set_selection also scrolls and
 * signals. load sets the fragment as container before it adds the skin's items.
 */
#include "UI/listbox.h"

#include "skin/skinreaders.h"

#include "base/log.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vek {

namespace {


// The item sprites' state bit of the selection (the value of VF_FOCUSED).
constexpr int k_selected_bit = 8;

// Items come from outside data: sums are taken wide and held inside the int
// range.
int listbox_clamp_int(std::int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

void set_selected_bit(Sprite& sprite, bool on)
{
    const int state = sprite.state();
    // Only the selection bit changes; the sprite's other state bits stay.
    sprite.set_state(on ? state | k_selected_bit : state & ~k_selected_bit);
}

} // namespace

ListBox::ListBox(ControlIniter& initer) : ClipBox(initer) {}

ListBox::~ListBox() = default;

SharedPtr<Sprite> ListBox::item(int index) const
{
    return valid_index(index) ? m_items[static_cast<std::size_t>(index)] : SharedPtr<Sprite>();
}

int ListBox::add_item(SharedPtr<Sprite> sprite)
{
    return insert_item(std::move(sprite), item_count());
}

int ListBox::insert_item(SharedPtr<Sprite> sprite, int index)
{
    // Each refused insert returns -1 and leaves the list as it was.
    if (!sprite) {
        report_assertion("engine/UI/listbox", __LINE__, "Can't add null sprite");
        return -1;
    }
    if (!m_container) {
        report_assertion("engine/UI/listbox", __LINE__, "List box without a fragment can't hold items.");
        return -1;
    }
    if (index < 0 || index > item_count()) {
        report_assertion("engine/UI/listbox", __LINE__, "List box item index out of range. Ignored.");
        return -1;
    }
    m_items.insert(m_items.begin() + index, sprite);
    // Drawn in the order of insertion, not in the list's order.
    m_container->add_child(sprite);
    // The selection follows its sprite: selected 2, inserted at 2, the selection becomes 3.
    if (m_selection != -1 && m_selection >= index)
        ++m_selection;
    layout_items(index);
    return index;
}

void ListBox::remove_item(int index)
{
    if (!valid_index(index))
        return;
    // Removing the selected item clears the selection without a signal.
    if (index == m_selection)
        select(-1);
    const SharedPtr<Sprite> gone = m_items[static_cast<std::size_t>(index)];
    m_container->remove_child(gone.get());
    m_items.erase(m_items.begin() + index);
    if (m_selection > index)
        --m_selection;
    layout_items(index);
}

void ListBox::clear()
{
    // Deselected first, so the bit is cleared while the sprite is still held.
    select(-1);
    for (const SharedPtr<Sprite>& sprite : m_items)
        m_container->remove_child(sprite.get());
    m_items.clear();
    layout_items(0);
}

void ListBox::select(int index)
{
    if (index == m_selection)
        return;
    if (index != -1 && !valid_index(index)) {
        report_assertion("engine/UI/listbox", __LINE__, "List box item index out of range. Ignored.");
        return;
    }
    if (m_selection != -1)
        set_selected_bit(*m_items[static_cast<std::size_t>(m_selection)], false);
    m_selection = index;
    if (m_selection != -1)
        set_selected_bit(*m_items[static_cast<std::size_t>(m_selection)], true);
}

void ListBox::set_selection(int index)
{
    if (index == m_selection)
        return;
    select(index);
    // An index that select refused changes nothing and says nothing.
    if (m_selection != index)
        return;
    scroll_to_item(m_selection);
    m_selection_changed.emit(static_cast<unsigned long>(static_cast<long>(index)));
}

void ListBox::scroll_to_item(int index)
{
    if (!valid_index(index))
        return;
    const RectI r = m_items[static_cast<std::size_t>(index)]->get_rect_int();
    const int h = client_rect().height;
    // An item at y 300, 40 high, in a 200 high client scrolled to 0: top is 0, the bottom needs
    // 140, so the scroll becomes 140 and the item ends at the view's bottom; an item above the
    // view gets its own y.
    const int top = std::min(r.y, scroll().y);
    const int y = listbox_clamp_int(std::max<std::int64_t>(top, std::int64_t(r.y) + r.height - h));
    set_scroll(Vector2<int>(scroll().x, y));
}

int ListBox::item_at(const Vector2<int>& point) const
{
    const Vector2<int> p = local_to_content(point);
    // Points left of or above the content hit no item.
    if (p.x < 0 || p.y < 0)
        return -1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const RectI r = m_items[i]->get_rect_int();
        // Right and bottom edges are summed in 64 bits so large items do not overflow.
        if (p.x >= r.x && p.y >= r.y && p.x < std::int64_t(r.x) + r.width && p.y < std::int64_t(r.y) + r.height)
            return static_cast<int>(i);
    }
    return -1;
}

void ListBox::layout_items(int from)
{
    std::int64_t y = 0;
    int width = 0;
    if (from > 0) {
        // Items before `from` keep their places: the layout continues below the item above, and
        // the width starts from the widest of those items.
        const RectI above = m_items[static_cast<std::size_t>(from - 1)]->get_rect_int();
        y = std::int64_t(above.y) + above.height;
        for (int i = 0; i < from; ++i)
            width = std::max(width, m_items[static_cast<std::size_t>(i)]->int_size().x);
    }
    const int client_width = client_rect().width;
    for (std::size_t i = static_cast<std::size_t>(from); i < m_items.size(); ++i) {
        Sprite& sprite = *m_items[i];
        RectI r = sprite.get_rect_int();
        r.x = 0;
        r.y = listbox_clamp_int(y);
        // Stretching sets only the width; each item keeps its height.
        if (m_stretch)
            r.width = client_width;
        sprite.set_rect_int(r.x, r.y, r.width, r.height);
        y = std::int64_t(r.y) + r.height;
        width = std::max(width, sprite.int_size().x);
    }
    set_content_size(Vector2<int>(width, listbox_clamp_int(y)));
}

bool ListBox::on_key(Key key, KeyState state)
{
    const int count = item_count();
    if (key == key_arrow_down && state == state_down && count > 0) {
        // Down from the last item wraps to 0, and from no selection goes to 0.
        set_selection(m_selection + 1 < count ? m_selection + 1 : 0);
    } else if (key == key_arrow_up && state == state_down && count > 0) {
        // Up from 0 wraps to the last item, and from no selection goes to 0.
        set_selection(m_selection == 0 ? count - 1 : m_selection == -1 ? 0 : m_selection - 1);
    } else if (key == key_mouse_left && state == state_double_click) {
        if (m_selection != -1)
            m_item_activated.emit(static_cast<unsigned long>(m_selection));
    } else if (key == key_mouse_left && state == state_down) {
        // A press on no item selects -1, which clears the selection and signals.
        set_selection(item_at(pointer_position()));
    }
    // The arrows answer false here, so listeners below see them too.
    return ClipBox::on_key(key, state);
}

void ListBox::on_focus()
{
    ClipBox::on_focus();
    // Keys are listened to only while the list has focus.
    add_key_listener(0);
}

void ListBox::on_unfocus()
{
    remove_key_listener();
    ClipBox::on_unfocus();
}

void ListBox::on_resize()
{
    ClipBox::on_resize();
    layout_items(0);
}

void ListBox::load()
{
    ClipBox::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("stretch"), m_stretch);
    m_container = fragment().get();
    for (SkinNodeIterator node(at, "item"); node.valid(); node.next()) {
        SharedPtr<Sprite> sprite;
        read_skin_value(node.path(), sprite);
        // Null sprites from the skin are skipped.
        if (sprite)
            insert_item(sprite, item_count());
    }
}

} // namespace vek
