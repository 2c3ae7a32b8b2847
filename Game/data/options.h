// What the game reads of the application's configuration and version, for
// every screen that shows or chooses by them.
#pragma once

#include <string>

namespace vek {

class ConfigOption;
class ConfigVar;

// "publisher": "zembra" shows the publisher's logo pictures and opens its
// page after the title screen.
extern const ConfigVar config_publisher;
extern const ConfigOption config_publisher_zembra;

// Whether the variable holds the option's value.
bool option_on(const ConfigOption& option);

// The application's version as major.minor.build; empty without an
// application.
std::string version_text();

} // namespace vek
