// The game's application class: its identity and the order in which the
// engine and game services start and stop.
#pragma once

#include "mainframe/application.h"

namespace vek {

class Tolm : public Application {
public:
    Tolm();

    void on_init() override;
    void on_done() override;

private:
    void install_dictionary();
};

} // namespace vek
