// The UI service read from skin text: the input's definitions are added
// below one node beside the shipped UI documents, and the UI is made from
// its child "ui", started over a window whose signals the target emits,
// given pointer, button, key and character input, run through its timer
// and drawing passes, and stopped.
//
// Checks beside the sanitizers: the started root covers the window's
// layout size, and over the window some control is always pointed (the
// root answers every hit test no other control takes).
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include "../tests/engine/Art/nullartist.h"
#include "../tests/engine/window/signalwindow.h"

#include "UI/rootcontrol.h"
#include "UI/ui.h"

#include "sprite/sprite.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

const char* const k_parent = "fuzz";

void pump()
{
    for (int i = 0; i < 100 && Mainframe::instance()->step(false) == 0; ++i) {
    }
}

// Input as a player gives it, then the passes.
void exercise(testing::SignalWindow& window, UI& ui, api::ManualClock& clock)
{
    VEK_FUZZ_CHECK(ui.root()->size() == window.layout_size());
    const Vector2<float> points[] = {{512, 384}, {0.5f, -0.5f}, {1023.5f, 767.4f}, {-20, 40}};
    for (const Vector2<float>& p : points) {
        window.m_on_pointer_move.emit(p);
        window.m_on_key.emit(key_mouse_left, state_down);
        window.m_on_key.emit(key_mouse_left, state_up);
        window.m_on_key.emit(key_mouse_left, state_down);
        window.m_on_scroll.emit(120);
        pump();
        VEK_FUZZ_CHECK(ui.pointed() != nullptr);
    }
    window.m_on_key.emit(Key(13), state_down);
    window.m_on_char.emit('q');
    window.m_on_pointer_leave.emit();
    window.m_on_pointer_enter.emit();
    pump();
    ui.root()->capture_mouse(1);
    window.m_on_pointer_move.emit(Vector2<float>(5000, 5000));
    pump();
    VEK_FUZZ_CHECK(ui.pointed() == ui.root());
    ui.root()->release_mouse();
    clock.advance(25);
    pump();
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    control_types_anchor();
    sprite_anchor();
    FuzzSkin skin;
    if (!add_over_shipped_ui(skin.skin(), k_parent, data, size))
        return;
    api::ManualClock clock(1000);
    SharedPtr<testing::SignalWindow> window(new testing::SignalWindow);
    testing::NullArtist artist;
    UI* ui = nullptr;
    try {
        ui = new UI(SkinPath(k_parent).join_text("ui"), SharedPtr<Window>(window), &artist);
    } catch (const Exception&) {
        return;
    } catch (const boost::bad_lexical_cast&) {
        return;
    }
    Mainframe::create();
    SharedPtr<Service> service(ui);
    Mainframe::instance()->register_service(service);
    exercise(*window, *ui, clock);
    Mainframe::instance()->unregister_service(service);
    VEK_FUZZ_CHECK(ui->root() == nullptr);
    Mainframe::destroy();
}

void write_seeds(Seeds& seeds)
{
    const std::vector<std::string> trees = {
        "ui { hw_cursor false dblclick_time 300 root_control : control { } }",
        "ui { hw_cursor true dblclick_time 0 root_control : control { hidden true transparency full } }",
        "ui { hw_cursor false dblclick_time -5 root_control : control { disabled true x 40 sx 10 x_snap right\n"
        "  sprite \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\"\n"
        "  pivot \"(0, 0)\" size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
        "  shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 40 } } }",
        "ui { dblclick_time 300 }",
    };
    int count = 0;
    for (const std::string& tree : trees)
        seeds.add("ui_" + std::to_string(count++), text_of(*nodes_from_text(tree)));
}

} // namespace fuzz
} // namespace vek
