// A vertical list of item sprites inside a clip box, one of them selected.
// The items are children of the clip box's fragment, stacked top to bottom
// without gaps; the user selects with the left button or the arrow keys and
// activates the selection with a double click.
#pragma once

#include "UI/clipbox.h"

#include "sprite/sprite.h"

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/signal.h"

#include <vector>

namespace vek {

class ListBox : public ClipBox {
public:
    explicit ListBox(ControlIniter& initer);
    ~ListBox() override;

    // The user changed the selection; no item (-1) arrives as all ones.
    Signal<void(unsigned long)> m_selection_changed;
    // A double click while an item is selected.
    Signal<void(unsigned long)> m_item_activated;

    // Empty when the index is out of range.
    SharedPtr<Sprite> item(int index) const;
    int item_count() const { return static_cast<int>(m_items.size()); }
    int add_item(SharedPtr<Sprite> sprite);
    // Before position `index`, 0 to the item count; the selection keeps its
    // sprite.
    int insert_item(SharedPtr<Sprite> sprite, int index);
    void remove_item(int index);
    void clear();
    // Without a signal; -1 or a valid index.
    void select(int index);
    // As the user selects: scrolled into view and signalled.
    void set_selection(int index);
    int selection() const { return m_selection; }
    void scroll_to_item(int index);
    // The item under a local point, or -1.
    int item_at(const Vector2<int>& point) const;
    bool stretch() const { return m_stretch; }

    bool on_key(Key key, KeyState state) override;
    void on_focus() override;
    void on_unfocus() override;
    void on_resize() override;
    void load() override;

private:
    // Places the items from `from` on and sizes the content to them.
    void layout_items(int from);
    bool valid_index(int index) const { return index >= 0 && index < item_count(); }

    Sprite* m_container = nullptr;
    std::vector<SharedPtr<Sprite>> m_items;
    bool m_stretch = true;
    int m_selection = -1;
};

} // namespace vek
