// A container that lines up the controls added to it along one axis, each a
// gap after the previous one. The list places nothing itself: each item
// snaps to its previous brother, so the chain re-flows through the ordinary
// layout when an item changes size or leaves.
#pragma once

#include "UI/control.h"

#include "base/sharedobject.h"

#include <cstddef>
#include <vector>

namespace vek {

class ControlList : public Control {
public:
    // The edge the line starts from.
    enum class Formation : int { left = 0, right = 1, top = 2, bottom = 3 };

    explicit ControlList(ControlIniter& initer);
    ~ControlList() override;

    // Attaches the control and snaps it after the previous one; the index
    // of the new item.
    std::size_t add(SharedPtr<Control> item);
    // Nothing for a control the list does not hold.
    void remove(Control* item);
    void clear();
    std::size_t count() const { return m_items.size(); }

    Formation formation() const { return m_formation; }
    int gap() const { return m_gap; }

    void load() override;

private:
    std::vector<SharedPtr<Control>> m_items;
    Formation m_formation = Formation::top;
    int m_gap = 0;
};

} // namespace vek
