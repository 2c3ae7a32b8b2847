// The engine's configuration variables that data files select on, with
// their options, and the setting of "language" from the user's languages.
#pragma once

#include "mainframe/config.h"

#include <vector>

namespace vek {

namespace api {
enum class LanguageID : int;
}

extern const ConfigVar config_platform;
extern const ConfigOption config_platform_win;
extern const ConfigOption config_platform_mac;
extern const ConfigOption config_platform_ios;

extern const ConfigVar config_device;
extern const ConfigOption config_device_desktop;
extern const ConfigOption config_device_ipad;
extern const ConfigOption config_device_iphone;

extern const ConfigVar config_build;
extern const ConfigOption config_build_debug;
extern const ConfigOption config_build_release;
extern const ConfigOption config_build_final;

// No default: the user's languages set it at start-up.
extern const ConfigVar config_language;

extern const ConfigVar config_control;
extern const ConfigOption config_control_touch;
extern const ConfigOption config_control_mouse;

// "language" takes the languages' registered names ("eng", "rus", ...) in
// the user's order; the configuration file then selects among them.
void set_config_languages(const std::vector<api::LanguageID>& languages);

} // namespace vek
