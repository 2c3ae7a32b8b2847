#include "UI/uicursor.h"

#include "Art/sprite.h"

#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

namespace vek {

void UICursor::load(const SkinPath& node)
{
    SkinPath at(node);
    // A hardware cursor means nothing on a touch screen.
    if (global_config().get(config_control.name()) == config_control_mouse.value())
        read_skin_key(at, StrCache("hardware"), hardware);
    read_skin_key(at, StrCache("software"), software);
}

} // namespace vek
