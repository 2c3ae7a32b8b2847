/*
 * Declares the engine's configuration variables together with their named options, each variable
 * storing its default in the global configuration as it is constructed. set_config_languages turns
 * the user's language ids into their registered enum names and stores them all, in the given
 * order, as the values of "language".
 */
#include "mainframe/selectors.h"

#include "base/basetypes.h"
#include "base/platform.h"
#include "base/typedesc.h"

namespace vek {

// Each declaration sets its default in the global configuration at once,
// in this order.
const ConfigVar config_platform("platform", "mac");
const ConfigOption config_platform_win(config_platform, "win");
const ConfigOption config_platform_mac(config_platform, "mac");
const ConfigOption config_platform_ios(config_platform, "ios");

const ConfigVar config_device("device", "desktop");
const ConfigOption config_device_desktop(config_device, "desktop");
const ConfigOption config_device_ipad(config_device, "ipad");
const ConfigOption config_device_iphone(config_device, "iphone");

const ConfigVar config_build("build", "final");
const ConfigOption config_build_debug(config_build, "debug");
const ConfigOption config_build_release(config_build, "release");
const ConfigOption config_build_final(config_build, "final");

const ConfigVar config_language("language");

const ConfigVar config_control("control", "mouse");
const ConfigOption config_control_touch(config_control, "touch");
const ConfigOption config_control_mouse(config_control, "mouse");

void set_config_languages(const std::vector<api::LanguageID>& languages)
{
    base_types_anchor();
    const rtti::EnumBase* names = rtti::EnumDesc<api::LanguageID>::instance();
    // Languages {eng, rus} give the values ["eng", "rus"]. The configuration file later picks
    // among them, so the order of the list is kept.
    Config::Values values;
    values.reserve(languages.size());
    for (const api::LanguageID language : languages)
        values.emplace_back(names->name_of(static_cast<int>(language)));
    config_language.set_values(values);
}

} // namespace vek
