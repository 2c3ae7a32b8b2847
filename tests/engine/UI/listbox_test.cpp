// The list box: items stacked from the top, the selection following its
// sprite through inserts and removals, the highlight bit, the arrows with
// their wrap and the listeners below, presses and double clicks, scrolling
// an item into view and items read from the skin.
#include "uitest.h"

#include "UI/listbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::InputControl;

const unsigned long k_none = static_cast<unsigned long>(-1);

SharedPtr<Sprite> item_sprite(int width, int height)
{
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_pivot(Vector2<float>(0, 0));
    sprite->set_size_int(Vector2<int>(width, height));
    return sprite;
}

class ListBoxTest : public testing::UITest {
protected:
    ListBoxTest()
    {
        list.m_selection_changed.connect([this](unsigned long i) { changed.push_back(i); }, this);
        list.m_item_activated.connect([this](unsigned long i) { activated.push_back(i); }, this);
        root->attach(&list);
    }
    ~ListBoxTest() override
    {
        list.detach_self();
        stop();
    }

    // Before the list box is built from them.
    int add_nodes()
    {
        slider_anchor();
        add("lbt_item { position \"(0, 0)\" pivot \"(0, 0)\" size \"(0, 0)\" rotation 0 scale \"(1, 1)\" depth 0\n"
            "  color \"(1, 1, 1)\" shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 0\n"
            "  state_mask 0 state_value 0 }\n"
            "lbt {\n"
            "  list : list_box { x 100 y 100 sx 200 sy 100 }\n"
            "  fixed : list_box { sx 200 sy 100 stretch false }\n"
            "  filled : list_box { sx 200 sy 100\n"
            "    b <item> \"class vek::Sprite\" : lbt_item { size \"(10, 15)\" }\n"
            "    plain \"class vek::Sprite\" : lbt_item { }\n"
            "    a <item> \"class vek::Sprite\" : lbt_item { size \"(10, 25)\" }\n"
            "    none <item> \"\" { } } }\n");
        return 0;
    }

    // Items of the heights, each 50 wide.
    void fill(std::initializer_list<int> heights)
    {
        for (int h : heights)
            sprites.push_back(item_sprite(50, h));
        for (const SharedPtr<Sprite>& sprite : sprites)
            list.add_item(sprite);
    }
    std::vector<int> tops() const
    {
        std::vector<int> out;
        for (int i = 0; i < list.item_count(); ++i)
            out.push_back(list.item(i)->get_rect_int().y);
        return out;
    }
    // The items whose sprite carries the highlight bit.
    std::vector<int> highlighted() const
    {
        std::vector<int> out;
        for (int i = 0; i < list.item_count(); ++i)
            if (list.item(i)->state() & 8)
                out.push_back(i);
        return out;
    }
    // A press of the left button at a point of the list box.
    void press_at(int x, int y, KeyState state = state_down)
    {
        move(float(100 + x), float(100 + y));
        key(key_mouse_left, state);
        key(key_mouse_left, state_up);
    }

    int m_nodes = add_nodes();
    ListBox list{Control::independent_initer(SkinPath("lbt.list")).self()};
    std::vector<SharedPtr<Sprite>> sprites;
    std::vector<unsigned long> changed;
    std::vector<unsigned long> activated;
};

TEST_F(ListBoxTest, ItemsStackFromTheTopAndStretchToTheClientWidth)
{
    fill({20, 30, 10});
    EXPECT_EQ(tops(), (std::vector<int>{0, 20, 50}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.item(i)->get_rect_int().x, 0);
        EXPECT_EQ(list.item(i)->get_rect_int().width, 200);
    }
    EXPECT_EQ(list.content_size(), Vector2<int>(200, 60));
    EXPECT_FALSE(list.item(3));
    EXPECT_FALSE(list.item(-1));

    // The width follows the client area.
    list.set_size(Vector2<int>(150, 100));
    EXPECT_EQ(list.item(1)->get_rect_int().width, 150);
    EXPECT_EQ(list.content_size(), Vector2<int>(150, 60));

    list.clear();
    EXPECT_EQ(list.item_count(), 0);
    EXPECT_EQ(list.content_size(), Vector2<int>(0, 0));
    EXPECT_EQ(list.fragment()->child_count(), 0);
}

TEST_F(ListBoxTest, WithoutStretchItemsKeepTheirWidths)
{
    ListBox fixed(Control::independent_initer(SkinPath("lbt.fixed")).self());
    root->attach(&fixed);
    const int widths[] = {50, 120, 80};
    for (int w : widths)
        fixed.add_item(item_sprite(w, 10));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fixed.item(i)->get_rect_int().width, widths[i]);
    EXPECT_EQ(fixed.content_size(), Vector2<int>(120, 30));
    // The widest so far counts when the layout starts further down.
    fixed.remove_item(2);
    EXPECT_EQ(fixed.content_size(), Vector2<int>(120, 20));
    fixed.detach_self();
}

TEST_F(ListBoxTest, SelectionKeepsItsSpriteThroughInsertsAndRemovals)
{
    fill({20, 30, 10});
    list.select(2);
    EXPECT_EQ(highlighted(), std::vector<int>{2});

    list.remove_item(0);
    EXPECT_EQ(list.selection(), 1);
    EXPECT_EQ(list.item(1), sprites[2]);
    EXPECT_EQ(highlighted(), std::vector<int>{1});
    EXPECT_EQ(tops(), (std::vector<int>{0, 30}));
    EXPECT_EQ(list.fragment()->child_count(), 2);

    const SharedPtr<Sprite> first = item_sprite(50, 5);
    EXPECT_EQ(list.insert_item(first, 0), 0);
    EXPECT_EQ(list.selection(), 2);
    EXPECT_EQ(list.item(2), sprites[2]);
    EXPECT_EQ(tops(), (std::vector<int>{0, 5, 35}));
    // Inserting after the selection leaves it.
    EXPECT_EQ(list.add_item(item_sprite(50, 5)), 3);
    EXPECT_EQ(list.selection(), 2);

    // Removing the selected item clears the selection and its bit.
    list.remove_item(2);
    EXPECT_EQ(list.selection(), -1);
    EXPECT_EQ(sprites[2]->state() & 8, 0);
    EXPECT_EQ(highlighted(), std::vector<int>{});
    list.remove_item(7);
    EXPECT_EQ(list.item_count(), 3);
    // Programmatic selection says nothing.
    list.select(0);
    list.select(-1);
    EXPECT_TRUE(changed.empty());
}

TEST_F(ListBoxTest, IndicesOutOfRangeAreReportedAndIgnored)
{
    fill({20, 30});
    list.select(1);
    list.select(2);
    list.select(-2);
    EXPECT_EQ(list.selection(), 1);
    EXPECT_EQ(list.insert_item(item_sprite(5, 5), 3), -1);
    EXPECT_EQ(list.insert_item(item_sprite(5, 5), -1), -1);
    EXPECT_EQ(list.insert_item(SharedPtr<Sprite>(), 0), -1);
    EXPECT_EQ(list.item_count(), 2);
    EXPECT_EQ(list.fragment()->child_count(), 2);
    EXPECT_EQ(logged("List box item index out of range. Ignored."), 4);
    EXPECT_EQ(logged("Can't add null sprite"), 1);
}

TEST_F(ListBoxTest, ArrowsWrapAndReachTheListenersBelow)
{
    InputControl below(m_trace, "below", RectI(500, 500, 10, 10));
    root->attach(&below);
    below.add_key_listener(0);
    fill({20, 30, 10});
    // A press on an item gives the focus, which listens to the keys.
    press_at(10, 25);
    EXPECT_TRUE(list.is_focused());
    EXPECT_EQ(changed, std::vector<unsigned long>{1});
    m_trace.clear();

    struct Case {
        Key key;
        int selection;
    };
    const Case cases[] = {{key_arrow_down, 2}, {key_arrow_down, 0}, {key_arrow_up, 2}, {key_arrow_up, 1}, {key_arrow_up, 0}, {key_arrow_up, 2}};
    for (const Case& c : cases) {
        key(c.key, state_down);
        key(c.key, state_up);
        EXPECT_EQ(list.selection(), c.selection);
    }
    EXPECT_EQ(changed, (std::vector<unsigned long>{1, 2, 0, 2, 1, 0, 2}));
    // Both states of every arrow reached the listener below.
    EXPECT_EQ(m_trace.size(), 12u);
    EXPECT_EQ(m_trace.front(), "below key 40 0");

    // From no selection either arrow selects the first item.
    for (Key k : {key_arrow_up, key_arrow_down}) {
        list.select(-1);
        key(k, state_down);
        EXPECT_EQ(list.selection(), 0);
    }
    // Without the focus the list hears no keys.
    list.drop_focus();
    key(key_arrow_down, state_down);
    EXPECT_EQ(list.selection(), 0);
    below.remove_key_listener();
    below.detach_self();
}

TEST_F(ListBoxTest, PressesSelectAndDoubleClicksActivate)
{
    fill({20, 30, 10});
    // A double click: the first press selects, the second activates.
    move(110, 130);
    key(key_mouse_left, state_down);
    key(key_mouse_left, state_up);
    key(key_mouse_left, state_down);
    key(key_mouse_left, state_up);
    EXPECT_EQ(changed, std::vector<unsigned long>{1});
    EXPECT_EQ(activated, std::vector<unsigned long>{1});
    EXPECT_EQ(highlighted(), std::vector<int>{1});

    // Below the last item: the selection goes, signalled as all ones; the
    // double click there activates nothing.
    pass(1000);
    move(110, 180);
    key(key_mouse_left, state_down);
    key(key_mouse_left, state_up);
    key(key_mouse_left, state_down);
    key(key_mouse_left, state_up);
    EXPECT_EQ(changed, (std::vector<unsigned long>{1, k_none}));
    EXPECT_EQ(activated, std::vector<unsigned long>{1});
    EXPECT_EQ(list.selection(), -1);
    EXPECT_EQ(highlighted(), std::vector<int>{});
    EXPECT_EQ(list.item_at({10, 60}), -1);
    EXPECT_EQ(list.item_at({10, 59}), 2);
    EXPECT_EQ(list.item_at({-1, 5}), -1);
}

TEST_F(ListBoxTest, ScrollingBringsAnItemIntoView)
{
    list.set_size(Vector2<int>(200, 40));
    fill({20, 30, 10, 50});
    struct Case {
        int index, scroll;
    };
    // Below the view to the bottom, above it to the top, a taller one
    // bottom-aligned, one in view where it is.
    const Case cases[] = {{1, 10}, {2, 20}, {0, 0}, {3, 70}, {2, 50}, {2, 50}, {9, 50}};
    for (const Case& c : cases) {
        list.scroll_to_item(c.index);
        EXPECT_EQ(list.scroll().y, c.scroll) << c.index;
    }
    // The user's selection scrolls too.
    list.set_selection(0);
    EXPECT_EQ(list.scroll().y, 0);
    EXPECT_EQ(changed, std::vector<unsigned long>{0});
}

TEST_F(ListBoxTest, ItemsComeFromMarkedChildNodesInOrder)
{
    ListBox filled(Control::independent_initer(SkinPath("lbt.filled")).self());
    ASSERT_EQ(filled.item_count(), 2);
    EXPECT_EQ(filled.item(0)->int_size().y, 15);
    EXPECT_EQ(filled.item(1)->get_rect_int(), RectI(0, 15, 200, 25));
    EXPECT_TRUE(filled.stretch());
}

} // namespace
} // namespace vek
