#include "Game/service/standins.h"

#include "Game/service/game.h"

#include "mainframe/mainframe.h"

#include "Math/color.h"
#include "Math/linearspline.h"

#include <array>
#include <deque>

namespace vek {

namespace {

// There is one queue per StandIn value, indexed by the enum, so the array size must grow with the
// enum.
std::array<std::deque<StandInAction>, 1> s_scripts;

std::deque<StandInAction>& script_of(StandIn kind)
{
    return s_scripts[static_cast<std::size_t>(kind)];
}

} // namespace

void script_stand_in(StandIn kind, StandInAction action)
{
    script_of(kind).push_back(std::move(action));
}

void clear_stand_in_scripts()
{
    for (auto& script : s_scripts)
        script.clear();
}

// --- Frames.

StandInFrame::StandInFrame(StandIn kind, ControlIniter& initer) : Frame(initer), m_kind(kind) {}

StandInFrame::~StandInFrame()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void StandInFrame::on_attach()
{
    Frame::on_attach();
    // Not from inside the push: the action may run screens of its own.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task([this] { play_script(); }, 0, TASK_ONCE, this);
}

void StandInFrame::play_script()
{
    // The frame may have left its manager before the task ran. on_shown still runs when nothing is
    // scripted.
    if (!manager() || !manager()->contains(this))
        return;
    on_shown();
    std::deque<StandInAction>& script = script_of(m_kind);
    if (script.empty())
        return;
    // The action is taken off the queue before it runs, so any actions it scripts line up behind
    // it.
    const StandInAction action = std::move(script.front());
    script.pop_front();
    const StrCache result = action();
    // This is checked again because the action may already have closed or removed the frame.
    if (result != k_result_none && manager() && manager()->contains(this))
        close(result, LinearSpline<float, Color>());
}

TitleFrame::TitleFrame(ControlIniter& initer) : StandInFrame(StandIn::title, initer) {}

void TitleFrame::on_attach()
{
    StandInFrame::on_attach();
    if (Game* game = Game::instance())
        game->m_profiles.changed.connect([this] { show_profile_name(); }, this);
    show_profile_name();
}

void TitleFrame::on_detach()
{
    if (Game* game = Game::instance())
        game->m_profiles.changed.disconnect(this);
    StandInFrame::on_detach();
}

void TitleFrame::show_profile_name()
{
    Game* game = Game::instance();
    set_data("profile_name", game ? game->m_profiles.current_name() : std::string());
}

} // namespace vek
