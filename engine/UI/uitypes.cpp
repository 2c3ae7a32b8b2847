// Registers the UI classes and enums with the type registry and queues the
// two UI skin documents last. Skins store these names and words: they must
// not change.
#include "UI/uitypes.h"

#include "UI/button.h"
#include "UI/control.h"
#include "UI/controllist.h"
#include "UI/menu.h"
#include "UI/slider.h"

#include "Art/arttypes.h"

#include "audio/audio.h"

#include "skin/skin.h"

#include "base/basetypes.h"
#include "base/typedesc.h"

namespace vek {

namespace {

using rtti::register_enum;

struct Anchors {
    Anchors()
    {
        base_types_anchor();
        art_types_anchor();
        audio_types_anchor();
    }
};
const Anchors s_anchors;

// The base nodes every control takes its keys from, then the stock
// controls: after every art, audio and game document.
const register_skin_init s_ui_document(SkinInitSlot::ui, skin_attach_deferred("ui/ui.sdt"));
const register_skin_init s_controls_document(SkinInitSlot::ui, skin_attach_deferred("ui/controls.sdt"));

struct Registration {
    Registration()
    {
        register_enum<XSnap>({{0, "left"}, {1, "center"}, {2, "right"}, {3, "prev_brother"}});
        register_enum<YSnap>({{0, "top"}, {1, "center"}, {2, "bottom"}, {3, "prev_brother"}});
        register_enum<SSnap>({{0, "absolute"}, {1, "relative"}});
        register_enum<ZSnap>({{0, "bottom"}, {1, "normal"}, {2, "top"}, {3, "topmost"}});
        // Flag bits: the values between have no word.
        register_enum<Control::Transparency>({{0, "none"}, {16, "self"}, {32, "childs"}, {48, "full"}});
        register_enum<ControlList::Formation>({{0, "left"}, {1, "right"}, {2, "top"}, {3, "bottom"}});
        register_enum<Slider::Direction>({{0, "horizontal"}, {1, "vertical"}});
        register_enum<Menu::Style>({{0, "horizontal"}, {1, "vertical"}});

        // Control's own base is not registered: it is a kind of nothing else.
        rtti::ClassDesc<Control>::instance();
        rtti::ClassDesc<Button>::instance()->add_base<Control>();
    }
};
const Registration s_registration;

} // namespace

void ui_types_anchor() {}

} // namespace vek
