// The game's application class: its identity and the order in which the
// engine and game services start and stop.
#pragma once

#include "mainframe/application.h"

namespace vek {

class APIWindow;
class UI;

class Tolm : public Application {
public:
    Tolm();

    void on_init() override;
    void on_done() override;

    // Null outside on_init .. on_done.
    APIWindow* window() const { return m_window; }
    UI* ui() const { return m_ui; }

private:
    void install_dictionary();

    APIWindow* m_window = nullptr;
    UI* m_ui = nullptr;
};

} // namespace vek
