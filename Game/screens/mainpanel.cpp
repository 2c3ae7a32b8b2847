#include "Game/screens/mainpanel.h"

namespace vek {

MainPanel::MainPanel(ControlIniter& initer)
    : Control(initer),
      m_menu_button(child_initer(StrCache("menu")).self()),
      m_caption(child_initer(StrCache("caption")).self()),
      m_gold(2000, 100)
{
}

MainPanel::~MainPanel() = default;

bool MainPanel::is_gold_counting() const { return m_gold.m_current != m_gold.m_target; }
void MainPanel::hide_counters(bool) {}
void MainPanel::show_caption(bool shown) { m_caption.set_shown(shown); }
void MainPanel::set_caption(const std::string& text) { m_caption.set_data("caption", text); }
void MainPanel::on_gold_arrived() {}
void MainPanel::draw(Artist& artist) { Control::draw(artist); }
void MainPanel::on_shown_changed(bool shown) { Control::on_shown_changed(shown); }
void MainPanel::on_attach() { Control::on_attach(); }
void MainPanel::load() { Control::load(); }
void MainPanel::snap() {}

} // namespace vek
