#include "UI/controllist.h"

#include "skin/skinreaders.h"

#include <algorithm>
#include <climits>

namespace vek {

ControlList::ControlList(ControlIniter& initer) : Control(initer) {}

ControlList::~ControlList()
{
    // The items may outlive the list through other holders.
    clear();
}

std::size_t ControlList::add(SharedPtr<Control> item)
{
    if (!item)
        return m_items.size();
    m_items.push_back(item);
    attach(item.get());
    // Offsets come from skin data: a gap of the int maximum stays in range.
    const int d = m_gap == INT_MAX ? INT_MAX : m_gap + 1;
    const int back = m_gap == INT_MAX ? -INT_MAX : -(m_gap + 1);
    switch (m_formation) {
    case Formation::left:
        item->set_x_snap(XSnap::prev_brother);
        item->set_position(Vector2<int>(d, 0));
        break;
    case Formation::right:
        item->set_x_snap(XSnap::prev_brother);
        item->set_position(Vector2<int>(back, 0));
        break;
    case Formation::top:
        item->set_y_snap(YSnap::prev_brother);
        item->set_position(Vector2<int>(0, d));
        break;
    case Formation::bottom:
        item->set_y_snap(YSnap::prev_brother);
        item->set_position(Vector2<int>(0, back));
        break;
    }
    return m_items.size() - 1;
}

void ControlList::remove(Control* item)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [item](const SharedPtr<Control>& held) { return held.get() == item; });
    if (found == m_items.end())
        return;
    // The holder keeps the control alive until it has left the tree.
    const SharedPtr<Control> held = *found;
    drop_child(held.get());
    m_items.erase(found);
}

void ControlList::clear()
{
    for (const SharedPtr<Control>& item : m_items)
        drop_child(item.get());
    m_items.clear();
}

void ControlList::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("formation"), m_formation);
    read_skin_key(at, StrCache("gap"), m_gap);
}

} // namespace vek
