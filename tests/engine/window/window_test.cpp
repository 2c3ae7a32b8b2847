/*
 * Tests the Window logic without a native window: how each sizing rule maps layout coordinates
 * onto the client area and back, and what happens with empty sizes or an unknown rule. It also
 * covers which layout size each rule reports, the order of steps in a mode change, and the
 * registered names of the rules. TestWindow stubs every platform call and adds two setters that
 * change protected state and rerun update_transform. Its mode-change hooks only record their names
 * in steps, so a test can compare the order in which Window calls them.
 */
#include "window/window.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace {

// The service part alone; the steps of a mode change are recorded.
class TestWindow : public Window {
public:
    TestWindow(Vector2<int> size, UserSizing sizing) : Window(size, sizing) {}

    // Sets the client size directly and recomputes the transform that layout_to_client,
    // client_to_layout and layout_viewport then use.
    void set_client_size(Vector2<int> size)
    {
        m_size = size;
        update_transform();
    }
    // Stores any integer as the rule, even one outside the registered values 0 to 2, so an unknown
    // rule can be tested.
    void force_sizing(int value)
    {
        m_user_sizing = static_cast<UserSizing>(value);
        update_transform();
    }

    void set_cursor(Cursor*) override {}
    Vector2<int> pointer_position() override { return {}; }
    void set_pointer_position(const Vector2<int>&) override {}
    void capture_pointer() override {}
    void release_pointer() override {}
    void set_text_input(bool) override {}
    void show(bool) override {}
    bool is_visible() override { return true; }
    bool is_active() override { return true; }
    bool is_pointer_inside() override { return true; }

    // Names of the hooks in call order; the layout-changed handler in one test appends to it too.
    std::vector<std::string> steps;

protected:
    void fit_mode() override { steps.push_back("fit"); }
    void apply_mode() override { steps.push_back("apply"); }
    void save_windowed_position() override { steps.push_back("save"); }
    void after_mode_change() override { steps.push_back("after"); }
};

struct TransformCase {
    const char* what;
    Window::UserSizing sizing;
    Vector2<int> base;
    Vector2<int> size;
    Vector2<float> layout_point;
    Vector2<int> client_point;
    Rect<int> viewport;
};

TEST(WindowTransform, SizingRulesMapLayoutOntoTheClientArea)
{
    // Proportional scales by the smaller ratio and centers: 1024x768 into 1280x720 gives min(1.25,
    // 0.9375) = 0.9375, a 960 wide viewport offset by (1280 - 960) / 2 = 160, so (1024, 768) lands
    // on (1120, 720). Fixed scales each axis on its own, here by 2 and 1. Flexible maps one to
    // one, rounding half away from zero, so -0.5 goes to -1 and 2.5 to 3. In the odd case the
    // scale is min(10 / 3, 5 / 2) = 2.5, and the viewport width of 7.5 is kept as 7.
    const TransformCase cases[] = {
        {"proportional, wider client", Window::proportional, {1024, 768}, {1280, 720}, {1024, 768},
         {1120, 720}, {160, 0, 960, 720}},
        {"proportional, origin shifted right", Window::proportional, {1024, 768}, {1280, 720}, {0, 0},
         {160, 0}, {160, 0, 960, 720}},
        {"proportional, taller client", Window::proportional, {1024, 768}, {1024, 1024}, {0, 0},
         {0, 128}, {0, 128, 1024, 768}},
        {"proportional, same aspect", Window::proportional, {1024, 768}, {2048, 1536}, {512, 384},
         {1024, 768}, {0, 0, 2048, 1536}},
        {"proportional, odd sizes truncate in the viewport", Window::proportional, {3, 2}, {10, 5},
         {3, 2}, {9, 5}, {2, 0, 7, 5}},
        {"fixed stretches each axis", Window::fixed, {1024, 768}, {2048, 768}, {1024, 768}, {2048, 768},
         {0, 0, 2048, 768}},
        {"fixed at the base size", Window::fixed, {1024, 768}, {1024, 768}, {10.4f, 10.6f}, {10, 11},
         {0, 0, 1024, 768}},
        {"flexible rounds half away from zero", Window::flexible, {0, 0}, {800, 600}, {-0.5f, 2.5f},
         {-1, 3}, {0, 0, 800, 600}},
        {"flexible, negative fraction below a half", Window::flexible, {0, 0}, {800, 600},
         {-1.4f, 0.49f}, {-1, 0}, {0, 0, 800, 600}},
    };
    for (const TransformCase& c : cases) {
        // A flexible window is built at its client size, since it uses no base; the others are
        // built at their base size.
        TestWindow window(c.sizing == Window::flexible ? c.size : c.base, c.sizing);
        window.set_client_size(c.size);
        const Vector2<int> client = window.layout_to_client(c.layout_point);
        EXPECT_EQ(client.x, c.client_point.x) << c.what;
        EXPECT_EQ(client.y, c.client_point.y) << c.what;
        EXPECT_EQ(window.layout_viewport(), c.viewport) << c.what;
        // Back through the inverse.
        const Vector2<float> back = window.client_to_layout(client);
        // Within one unit, since the forward mapping rounded to whole pixels.
        EXPECT_NEAR(back.x, c.layout_point.x, 1.0f) << c.what;
        EXPECT_NEAR(back.y, c.layout_point.y, 1.0f) << c.what;
    }
}

TEST(WindowTransform, ClientToLayoutIsExactWhereThePixelsMeetTheLayout)
{
    TestWindow window({1024, 768}, Window::proportional);
    window.set_client_size({1280, 720});
    // The viewport's edges map back without rounding error: (160, 0) is the layout origin and
    // (1120, 720) its far corner.
    const Vector2<float> origin = window.client_to_layout({160, 0});
    EXPECT_FLOAT_EQ(origin.x, 0);
    EXPECT_FLOAT_EQ(origin.y, 0);
    const Vector2<float> corner = window.client_to_layout({1120, 720});
    EXPECT_FLOAT_EQ(corner.x, 1024);
    EXPECT_FLOAT_EQ(corner.y, 768);
    // Left of the layout space is left of 0.
    EXPECT_LT(window.client_to_layout({0, 0}).x, 0);
}

TEST(WindowTransform, EmptyBaseOrClientSizesStayFinite)
{
    struct Case {
        const char* what;
        Window::UserSizing sizing;
        Vector2<int> base;
        Vector2<int> size;
    };
    // A zero side in the base or the client leaves no usable ratio, so the mapping must fall back
    // to identity with the whole client area as viewport, and it must not produce infinity or NaN.
    const Case cases[] = {
        {"fixed, zero base", Window::fixed, {0, 0}, {800, 600}},
        {"fixed, zero base height", Window::fixed, {1024, 0}, {800, 600}},
        {"fixed, zero client", Window::fixed, {1024, 768}, {0, 0}},
        {"proportional, zero base", Window::proportional, {0, 0}, {800, 600}},
        {"proportional, zero base width", Window::proportional, {0, 768}, {800, 600}},
        {"proportional, zero client", Window::proportional, {1024, 768}, {0, 0}},
        {"proportional, zero client width", Window::proportional, {1024, 768}, {0, 600}},
    };
    for (const Case& c : cases) {
        TestWindow window(c.base, c.sizing);
        window.set_client_size(c.size);
        const Vector2<float> layout = window.client_to_layout({10, 20});
        EXPECT_TRUE(std::isfinite(layout.x) && std::isfinite(layout.y)) << c.what;
        const Vector2<int> client = window.layout_to_client({10, 20});
        EXPECT_EQ(client.x, 10) << c.what;
        EXPECT_EQ(client.y, 20) << c.what;
        EXPECT_EQ(window.layout_viewport(), (Rect<int>{0, 0, c.size.x, c.size.y})) << c.what;
    }
}

TEST(WindowTransform, AnUnknownRuleKeepsTheLastTransform)
{
    TestWindow window({1024, 768}, Window::fixed);
    window.set_client_size({2048, 1536});
    // 7 names no rule, so the fixed transform computed for 2048 by 1536 stays, with a scale of 2
    // that sends 10 to 20.
    window.force_sizing(7);
    EXPECT_EQ(window.layout_to_client({10, 10}).x, 20);
    EXPECT_EQ(window.layout_viewport(), (Rect<int>{0, 0, 2048, 1536}));
}

TEST(WindowLayout, LayoutSizeIsTheBaseUnlessFlexible)
{
    TestWindow fixed({1024, 768}, Window::fixed);
    fixed.set_client_size({1600, 1200});
    EXPECT_EQ(fixed.layout_size(), (Vector2<int>{1024, 768}));
    EXPECT_EQ(fixed.base_size(), (Vector2<int>{1024, 768}));

    TestWindow flexible({1024, 768}, Window::flexible);
    // A flexible window reports a zero base size though it was built at 1024 by 768, and its
    // layout size follows the client.
    EXPECT_EQ(flexible.base_size(), (Vector2<int>{0, 0}));
    flexible.set_client_size({1600, 1200});
    EXPECT_EQ(flexible.layout_size(), (Vector2<int>{1600, 1200}));
}

TEST(WindowModeChange, ChangesRunInOrderAndEqualValuesDoNothing)
{
    TestWindow window({1024, 768}, Window::proportional);
    int emitted = 0;
    window.m_on_layout_changed.connect(
        [&] {
            ++emitted;
            window.steps.push_back("layout changed");
        },
        &emitted);
    // The hooks run in this order, and the signal comes after all of them, because its handler
    // appends to the same list.
    const std::vector<std::string> order = {"save", "fit", "apply", "after", "layout changed"};

    // Setting the values the window already has runs no step and emits nothing.
    window.set_base_size({1024, 768});
    window.set_user_sizing(Window::proportional);
    EXPECT_TRUE(window.steps.empty());
    EXPECT_EQ(emitted, 0);

    window.set_base_size({800, 600});
    EXPECT_EQ(window.steps, order);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(window.base_size(), (Vector2<int>{800, 600}));

    window.steps.clear();
    window.set_user_sizing(Window::fixed);
    EXPECT_EQ(window.steps, order);
    EXPECT_EQ(window.user_sizing(), Window::fixed);
    // emitted is destroyed before window, so the handler is disconnected first, by its key.
    window.m_on_layout_changed.disconnect(&emitted);
}

TEST(WindowSizing, RuleNamesAreRegistered)
{
    const rtti::EnumBase* desc = TypeRegistry::get_enum(type_of<Window::UserSizing>());
    ASSERT_NE(desc, nullptr);
    // These values fix the rule numbers, which is why 7 in the unknown-rule test matches none of
    // them.
    EXPECT_EQ(desc->value_of("flexible"), 0);
    EXPECT_EQ(desc->value_of("fixed"), 1);
    EXPECT_EQ(desc->value_of("proportional"), 2);
}

} // namespace
} // namespace vek
