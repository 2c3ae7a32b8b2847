// Registers the UI classes with the type registry. Skins store these names:
// they must not change.
#include "UI/uitypes.h"

#include "UI/button.h"
#include "UI/control.h"

#include "base/typedesc.h"

namespace vek {

namespace {

struct Registration {
    Registration()
    {
        // Control's own base is not registered: it is a kind of nothing else.
        rtti::ClassDesc<Control>::instance();
        rtti::ClassDesc<Button>::instance()->add_base<Control>();
    }
};
const Registration s_registration;

} // namespace

void ui_types_anchor() {}

} // namespace vek
