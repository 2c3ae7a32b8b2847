// The options dialog's node written small, as the tests that open it need
// it: no pictures, every control the dialog may build.
#pragma once

#include <string>

namespace vek {
namespace testing {

// The node `name`, with the settings (size, exclusive, ...) before the
// controls.
inline std::string options_dialog_node(const std::string& name, const std::string& settings)
{
    return name + " : dialog { " + settings +
           " effect_example \"sound/greet.ogg\"\n"
           "  ambient_example \"sound/greet.ogg\" friend_subject \"\" friend_body \"\"\n"
           "  support_url \"\" privacy_url \"\" terms_url \"\"\n"
           "  fullscreen : check_box { } hardware_cursors : check_box { } left_handed : check_box { }\n"
           "  relaxed_mode : check_box { }\n"
           "  effect_volume : slider { sx 232 } ambient_volume : slider { sx 232 }\n"
           "  music_volume : slider { sx 232 }\n"
           "  credits : button { } ok : button { } cancel : button { }\n"
           "  support : button { } privacy : button { } terms : button { } tell_a_friend : button { } }";
}

} // namespace testing
} // namespace vek
