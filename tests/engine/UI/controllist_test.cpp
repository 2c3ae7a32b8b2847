// The control list: items snapped after their previous brother along each
// formation, removals re-flowing the line, and the skin form.
#include "controltest.h"
#include "loaderror.h"

#include "UI/controllist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::RecordingUI;
using testing::TopControl;

class ControlListTest : public testing::ControlTest {
protected:
    ControlListTest()
    {
        add("line : control_list { sx 200 sy 100 formation left gap 4 }\n"
            "back : control_list { sx 200 sy 100 formation right gap 4 }\n"
            "down : control_list { sx 200 sy 100 formation top gap 2 }\n"
            "up : control_list { sx 200 sy 100 formation bottom gap 2 }\n");
    }

    static SharedPtr<Control> item(int width, int height)
    {
        SharedPtr<Control> control(new Control);
        control->set_size(Vector2<int>(width, height));
        return control;
    }
    static std::vector<Vector2<int>> places(const std::vector<SharedPtr<Control>>& items)
    {
        std::vector<Vector2<int>> out;
        for (const SharedPtr<Control>& control : items)
            out.push_back(control->position());
        return out;
    }

    RecordingUI m_ui{m_trace};
    TopControl m_top{m_trace, &m_ui};
};

TEST_F(ControlListTest, ItemsFollowEachOtherAGapApartFromTheFormationsEdge)
{
    struct Case {
        const char* path;
        std::vector<Vector2<int>> places;
    };
    // Items 30 x 10 and 20 x 15.
    const Case cases[] = {
        {"line", {{5, 0}, {39, 0}}},
        // Ends 5 before the edge, then 5 before the previous one's start.
        {"back", {{165, 0}, {140, 0}}},
        {"down", {{0, 3}, {0, 15}}},
        {"up", {{0, 87}, {0, 69}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ControlList list(Control::independent_initer(SkinPath(c.path)).self());
        m_top.attach(&list);
        const std::vector<SharedPtr<Control>> items = {item(30, 10), item(20, 15)};
        EXPECT_EQ(list.add(items[0]), 0u);
        EXPECT_EQ(list.add(items[1]), 1u);
        EXPECT_EQ(list.count(), 2u);
        EXPECT_EQ(places(items), c.places);
        for (const SharedPtr<Control>& control : items)
            EXPECT_EQ(control->parent(), &list);
        m_top.detach(&list);
    }
}

TEST_F(ControlListTest, RemovingAnItemMovesTheOnesAfterItUpTheLine)
{
    ControlList list(Control::independent_initer(SkinPath("line")).self());
    m_top.attach(&list);
    const std::vector<SharedPtr<Control>> items = {item(30, 10), item(20, 10), item(10, 10)};
    for (const SharedPtr<Control>& control : items)
        list.add(control);
    EXPECT_EQ(places(items), (std::vector<Vector2<int>>{{5, 0}, {39, 0}, {63, 0}}));

    list.remove(items[0].get());
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(items[0]->parent(), nullptr);
    EXPECT_EQ(items[1]->position(), Vector2<int>(5, 0));
    EXPECT_EQ(items[2]->position(), Vector2<int>(29, 0));

    // A control the list does not hold changes nothing.
    const SharedPtr<Control> stranger = item(5, 5);
    list.remove(stranger.get());
    list.remove(items[0].get());
    EXPECT_EQ(list.count(), 2u);
    EXPECT_TRUE(reports().empty());

    // A wider item pushes the rest along.
    items[1]->set_size(Vector2<int>(40, 10));
    EXPECT_EQ(items[2]->position(), Vector2<int>(49, 0));

    list.clear();
    EXPECT_EQ(list.count(), 0u);
    for (const SharedPtr<Control>& control : items)
        EXPECT_EQ(control->parent(), nullptr);
    m_top.detach(&list);
}

TEST_F(ControlListTest, ItemsStillHeldLeaveTheListWithIt)
{
    const SharedPtr<Control> kept = item(30, 10);
    {
        ControlList list(Control::independent_initer(SkinPath("down")).self());
        list.add(kept);
        list.add(item(10, 10));
    }
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_TRUE(reports().empty());
}

// Built off the tree, the list lets go of what it removes or clears, which
// its only holder then frees; attaching the list later meets only the rest.
TEST_F(ControlListTest, ItemsDroppedOffTheTreeAreGoneWhenTheListIsAttached)
{
    struct Case {
        const char* what;
        void (*drop)(ControlList& list, Control* first);
    } const cases[] = {
        {"remove", [](ControlList& list, Control* first) { list.remove(first); }},
        {"clear", [](ControlList& list, Control*) { list.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlList list(Control::independent_initer(SkinPath("line")).self());
        SharedPtr<Control> first = item(30, 10);
        list.add(first);
        list.add(item(20, 10));
        const SharedPtr<Control> kept = item(10, 10);
        list.add(kept);
        c.drop(list, first.get());
        first = nullptr;
        EXPECT_EQ(kept->parent() == &list, list.count() != 0);
        if (list.count() == 0)
            list.add(kept);

        m_top.attach(&list);
        EXPECT_EQ(kept->position().y, 0);
        EXPECT_TRUE(kept->is_attached());
        m_top.detach(&list);
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(ControlListTest, SkinForm)
{
    ControlList list(Control::independent_initer(SkinPath("up")).self());
    EXPECT_EQ(list.formation(), ControlList::Formation::bottom);
    EXPECT_EQ(list.gap(), 2);
    add("no_gap : control { formation left }\n"
        "sideways : control_list { formation horizontal }\n");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"no_gap", "node 'no_gap.gap' not found"},
        {"sideways", "value interpretation \"horizontal\" not found"},
    };
    for (const Case& c : cases) {
        const std::string message = testing::load_error<ControlList>(c.path);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

} // namespace
} // namespace vek
