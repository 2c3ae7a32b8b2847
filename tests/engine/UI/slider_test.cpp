// The slider: the pin along the track, values from points with their
// signals, clicks and drags, ranges, and the skin form over the shipped base.
#include "controltest.h"
#include "loaderror.h"

#include "UI/slider.h"

#include "base/typedesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::RecordingUI;
using testing::TopControl;

class SliderTest : public testing::ControlTest {
protected:
    SliderTest()
    {
        slider_anchor();
        add("track : slider { sx 232 min_value 0 max_value 100 }\n"
            "tall : slider { sx 16 sy 232 direction vertical pin : slider_pin { x_snap left } }\n"
            "short : slider { sx 32 }\n"
            "inside : slider { min_value 20 max_value 80 }\n");
    }

    // Every emit of the slider's signal, in order.
    void record(Slider& slider)
    {
        slider.m_changed.connect([this](bool final) { m_changes.push_back(final); }, this);
    }
    // The centre of the pin along the track, in the slider's coordinates.
    static int pin_centre(const Slider& slider)
    {
        const Vector2<int> at = slider.pin().position();
        const Vector2<int> size = slider.pin().size();
        return slider.direction() == Slider::Direction::horizontal ? at.x + size.x / 2 : at.y + size.y / 2;
    }
    // One step of the main loop: deferred calls run.
    static void step() { Mainframe::instance()->step(false); }

    RecordingUI m_ui{m_trace};
    TopControl m_top{m_trace, &m_ui};
    std::vector<bool> m_changes;
};

TEST_F(SliderTest, ClicksTakeTheValueUnderThePointer)
{
    Slider slider(Control::independent_initer(SkinPath("track")).self());
    m_top.attach(&slider);
    record(slider);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(pin_centre(slider), 16);
    struct Case {
        int x;
        int value;
        std::vector<bool> changes;
    };
    const Case cases[] = {
        {116, 50, {true}},
        {216, 100, {true}},
        {16, 0, {true}},
        {16, 0, {}},
        {66, 25, {true}},
        // 142 clamped; the signal comes even when the value already was 100.
        {300, 100, {true}},
        {300, 100, {true}},
        {-100, 0, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        m_changes.clear();
        m_ui.set_pointer({c.x, 8});
        slider.on_click();
        EXPECT_EQ(slider.value(), c.value);
        EXPECT_EQ(m_changes, c.changes);
        EXPECT_EQ(pin_centre(slider), 16 + 200 * c.value / 100);
    }
    m_top.detach(&slider);
}

TEST_F(SliderTest, ClickedSignalTakesThePointOneStepLater)
{
    {
        Slider slider(Control::independent_initer(SkinPath("track")).self());
        m_top.attach(&slider);
        record(slider);
        m_ui.set_pointer({116, 8});
        slider.clicked.emit();
        EXPECT_EQ(slider.value(), 0);
        step();
        EXPECT_EQ(slider.value(), 50);
        EXPECT_EQ(m_changes, std::vector<bool>{true});
        m_top.detach(&slider);
        // Pending when the slider goes: taken while it is whole.
        m_ui.set_pointer({216, 8});
        slider.clicked.emit();
    }
    EXPECT_EQ(m_changes, (std::vector<bool>{true, true}));
    step();
    // The pin leaves its slider before it goes.
    EXPECT_TRUE(reports().empty());
}

TEST_F(SliderTest, DraggingThePinSignalsEachChangeThenTheRelease)
{
    Slider slider(Control::independent_initer(SkinPath("track")).self());
    m_top.attach(&slider);
    record(slider);
    SliderPin& pin = slider.pin();

    // Without the capture a move does nothing.
    m_ui.set_pointer({116, 8});
    pin.on_mouse_move({0, 0});
    EXPECT_EQ(slider.value(), 0);

    m_ui.set_pointer({16, 8});
    pin.on_key(key_mouse_left, state_down);
    EXPECT_TRUE(pin.has_mouse_capture());
    // Measured on the track: the pin's own point is not used.
    std::vector<int> values;
    for (int x : {16, 66, 66, 67, 166, 216, 400}) {
        m_ui.set_pointer({x, 8});
        pin.on_mouse_move({1, 1});
        values.push_back(slider.value());
    }
    EXPECT_EQ(values, (std::vector<int>{0, 25, 25, 25, 75, 100, 100}));
    // 400 gives 192, past the end: a change of its own.
    EXPECT_EQ(m_changes, (std::vector<bool>{false, false, false, false}));
    m_changes.clear();
    pin.on_key(key_mouse_left, state_up);
    EXPECT_FALSE(pin.has_mouse_capture());
    EXPECT_EQ(m_changes, std::vector<bool>{true});

    // A release without the capture says nothing; a press and release
    // without a move still ends with a final change.
    m_changes.clear();
    pin.on_key(key_mouse_left, state_up);
    EXPECT_TRUE(m_changes.empty());
    pin.on_key(key_mouse_left, state_down);
    pin.on_key(key_mouse_left, state_up);
    EXPECT_EQ(m_changes, std::vector<bool>{true});
    m_top.detach(&slider);
}

TEST_F(SliderTest, RangesAndValuesClampWithoutSignals)
{
    Slider slider(Control::independent_initer(SkinPath("track")).self());
    m_top.attach(&slider);
    record(slider);
    slider.set_value(50);
    EXPECT_EQ(pin_centre(slider), 116);
    struct Case {
        const char* name;
        int min, max, set;
        int value, centre;
    };
    const Case cases[] = {
        {"range below the value", 0, 10, 50, 10, 216},
        {"value past the end", 0, 10, 11, 10, 216},
        {"value before the start", 0, 10, -3, 0, 16},
        {"range above the value", 20, 30, 0, 20, 16},
        {"inside", -10, 10, 5, 5, 166},
        // Empty: the pin at the track's start.
        {"empty range", 7, 7, 9, 7, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider.set_range(c.min, c.max);
        slider.set_value(c.set);
        EXPECT_EQ(slider.value(), c.value);
        EXPECT_EQ(pin_centre(slider), c.centre);
    }
    // An empty range gives its only value at any point.
    m_ui.set_pointer({200, 8});
    slider.on_click();
    EXPECT_EQ(slider.value(), 7);
    EXPECT_TRUE(m_changes.empty());
    m_top.detach(&slider);
}

TEST_F(SliderTest, TrackNoLongerThanBothBordersGivesTheMinimum)
{
    Slider slider(Control::independent_initer(SkinPath("short")).self());
    m_top.attach(&slider);
    slider.set_value(60);
    record(slider);
    for (int x : {0, 16, 31, 100}) {
        m_ui.set_pointer({x, 8});
        slider.on_click();
        EXPECT_EQ(slider.value(), 0) << x;
    }
    EXPECT_EQ(m_changes, std::vector<bool>{true});
    m_top.detach(&slider);
}

TEST_F(SliderTest, VerticalTrack)
{
    Slider slider(Control::independent_initer(SkinPath("tall")).self());
    m_top.attach(&slider);
    EXPECT_EQ(slider.direction(), Slider::Direction::vertical);
    m_ui.set_pointer({300, 116});
    slider.on_click();
    EXPECT_EQ(slider.value(), 50);
    EXPECT_EQ(pin_centre(slider), 116);
    EXPECT_EQ(slider.pin().position().x, 0);
    // A new height moves the pin.
    slider.set_size({16, 432});
    EXPECT_EQ(pin_centre(slider), 216);
    m_top.detach(&slider);
}

TEST_F(SliderTest, LoadSetsTheMinimumAndReadsEveryKey)
{
    Slider slider(Control::independent_initer(SkinPath("inside")).self());
    EXPECT_EQ(slider.value(), 20);
    EXPECT_EQ(slider.min_value(), 20);
    EXPECT_EQ(slider.max_value(), 80);
    EXPECT_EQ(slider.border(), 16);
    EXPECT_EQ(slider.direction(), Slider::Direction::horizontal);

    add("no_border : control { min_value 0 max_value 1 direction horizontal pin : slider_pin { } }\n"
        "bad_direction : slider { direction sideways }\n"
        "no_pin : control { min_value 0 max_value 1 direction horizontal border 2 }\n");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"no_border", "node 'no_border.border' not found"},
        {"no_pin", "node 'no_pin.pin.x' not found"},
        {"bad_direction", "sideways"},
    };
    for (const Case& c : cases) {
        const std::string message = testing::load_error<Slider>(c.path);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }

    auto* direction = rtti::EnumDesc<Slider::Direction>::instance();
    EXPECT_EQ(std::string(type_of<Slider::Direction>().name().c_str()), "vek::Slider::Direction");
    EXPECT_EQ(direction->value_of("vertical"), 1);
    EXPECT_EQ(direction->name_of(0), "horizontal");
}

} // namespace
} // namespace vek
