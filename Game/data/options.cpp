/*
 * Defines the publisher variable and its option, tests an option by comparing configured text, and
 * reads the application's version as text.
 */
#include "Game/data/options.h"

#include "mainframe/application.h"
#include "mainframe/config.h"

namespace vek {

const ConfigVar config_publisher("publisher");
const ConfigOption config_publisher_zembra(config_publisher, "zembra");

bool option_on(const ConfigOption& option)
{
    // The configuration is looked up by the option's variable's name, so this works for any option
    // of any variable.
    return config_value(option.variable()->name()) == option.value();
}

std::string version_text()
{
    const Application* application = Application::instance();
    return application ? application->version().text() : std::string();
}

} // namespace vek
