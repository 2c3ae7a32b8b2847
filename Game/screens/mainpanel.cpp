/*
 * Draws the head-up panel: the menu button, a caption, a gold count and the gems. The count snaps
 * to the profile's gold on attach and show, then counts toward that gold on each draw on the
 * application clock. A click on the menu button reaches m_menu from the main loop.
 */
#include "Game/screens/mainpanel.h"

#include "Game/profile/profile.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

namespace vek {

namespace {

const StrCache k_mainpanel_state("state");

int profile_gold()
{
    const Profile* profile = Profile::current();
    return profile ? profile->m_gold : 0;
}

} // namespace

MainPanel::MainPanel(ControlIniter& initer)
    : Control(initer),
      m_menu_button(child_initer(StrCache("menu")).self()),
      m_caption(child_initer(StrCache("caption")).self()),
      m_gold(2000, 100)
{
    // Deferred, so m_menu is emitted from the main loop after the button's click handling.
    m_menu_button.clicked.connect_deferred([this] { m_menu.emit(); }, this);
}

MainPanel::~MainPanel()
{
    m_menu_button.clicked.disconnect(this);
    // A relay still queued runs as its task goes, before the signal does.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void MainPanel::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("gems"), m_gems);
    read_skin_key(at, StrCache("gold"), m_gold_text);
}

void MainPanel::on_attach()
{
    Control::on_attach();
    // The counter jumps to the current gold on attach and on each show, rather than counting up
    // from an old value.
    snap();
}

void MainPanel::on_shown_changed(bool shown)
{
    Control::on_shown_changed(shown);
    snap();
}

void MainPanel::snap()
{
    m_gold.set(profile_gold());
}

void MainPanel::draw(Artist& artist)
{
    Control::draw(artist);
    // On the application's time: the gems and the count go on while the
    // frame's clock stands still.
    SpriteTick tick;
    tick.parameter = -1;
    tick.value = static_cast<int>(api::time_ms());
    if (m_gems) {
        m_gems->tick(tick);
        m_gems->draw(artist);
    }
    // Each draw moves the counter toward the profile's gold and the text shows how far it has got,
    // so the count runs only while the panel is drawn.
    m_gold.update(profile_gold());
    m_gold_text.set_text(std::to_string(m_gold.m_current));
    m_gold_text.tick(tick);
    m_gold_text.draw(artist);
}

bool MainPanel::is_gold_counting() const
{
    // True while the shown value has not yet reached the target.
    return m_gold.m_current != m_gold.m_target;
}

void MainPanel::hide_counters(bool hidden)
{
    if (m_gems)
        m_gems->set_hidden(hidden);
    m_gold_text.set_hidden(hidden);
}

void MainPanel::show_caption(bool shown)
{
    m_caption.set_shown(shown);
}

void MainPanel::set_caption(const std::string& text)
{
    m_caption.set_data("caption", text);
}

void MainPanel::on_gold_arrived()
{
    // Gems without logic are left alone.
    if (m_gems && m_gems->logic())
        m_gems->set_var(k_mainpanel_state, 1);
}

} // namespace vek
