// The UI classes and enums, known to the type registry by their full names,
// and the two UI skin documents queued last. Skins name the enum words:
// they must not change.
#include "UI/uitypes.h"

#include "UI/control.h"
#include "UI/controllist.h"
#include "UI/menu.h"
#include "UI/slider.h"

#include "Art/arttypes.h"

#include "audio/audio.h"

#include "skin/skin.h"

#include "base/basetypes.h"
#include "base/strcache.h"
#include "base/typedesc.h"

#include <initializer_list>
#include <utility>

namespace vek {

namespace {

// The value to name map keeps the last name given to a value.
template <class E>
void register_enum(std::initializer_list<std::pair<int, const char*>> names)
{
    rtti::EnumBase* desc = rtti::EnumDesc<E>::instance();
    for (const auto& name : names)
        desc->set(name.first, name.second);
}

struct Anchors {
    Anchors()
    {
        base_types_anchor();
        art_types_anchor();
        audio_types_anchor();
    }
};
const Anchors s_anchors;

// The dialog results every UI unit compares by identity.
const StrCache s_result_none("none");
const StrCache s_result_modal("modal");
const StrCache s_result_ok("ok");
const StrCache s_result_cancel("cancel");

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

        // Its SkinIO base stays unknown to the registry.
        rtti::ClassDesc<Control>::instance();
    }
};
const Registration s_registration;

} // namespace

void ui_types_anchor() {}

} // namespace vek
