#include "Game/service/standins.h"

#include "Game/service/game.h"

#include "mainframe/mainframe.h"

#include "Math/color.h"
#include "Math/linearspline.h"

#include <array>
#include <deque>

namespace vek {

namespace {

std::array<std::deque<StandInAction>, 2> s_scripts;
std::deque<StrCache> s_answers;

std::deque<StandInAction>& script_of(StandIn kind)
{
    return s_scripts[static_cast<std::size_t>(kind)];
}

void enable_talks(bool on)
{
    if (Game* game = Game::instance())
        game->enable_talks(on);
}

} // namespace

void script_stand_in(StandIn kind, StandInAction action)
{
    script_of(kind).push_back(std::move(action));
}

void script_talk_answer(const StrCache& reply)
{
    s_answers.push_back(reply);
}

void clear_stand_in_scripts()
{
    for (auto& script : s_scripts)
        script.clear();
    s_answers.clear();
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
    if (!manager() || !manager()->contains(this))
        return;
    on_shown();
    std::deque<StandInAction>& script = script_of(m_kind);
    if (script.empty())
        return;
    const StandInAction action = std::move(script.front());
    script.pop_front();
    const StrCache result = action();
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

MapFrame::MapFrame(ControlIniter& initer) : StandInFrame(StandIn::map, initer) {}

void MapFrame::on_attach()
{
    StandInFrame::on_attach();
    enable_talks(true);
}

void MapFrame::on_detach()
{
    enable_talks(false);
    StandInFrame::on_detach();
}

void MapFrame::on_shown()
{
    if (Game* game = Game::instance())
        game->load_stage(0);
}

// --- Talk dialog.

TalkDlg::TalkDlg(ControlIniter& initer) : Dialog(initer) {}

TalkDlg::~TalkDlg()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void TalkDlg::set_replies(const std::vector<Talk::Reply>& replies)
{
    m_replies = replies;
}

void TalkDlg::add_page(const Talk::Phrase& page)
{
    m_pages.push_back(page);
    if (m_records.empty() || !m_records.back().pages.empty())
        m_records.emplace_back();
    Record& record = m_records.back();
    // The first page that names no picture of its own takes the pending one.
    if (!record.picture && page.picture.id().empty())
        record.picture = m_pending_picture;
    m_pending_picture = nullptr;
}

StrCache TalkDlg::run(bool wait)
{
    m_reply = StrCache();
    if (m_pages.empty())
        return m_reply;
    if (m_records.empty() || !m_records.back().pages.empty())
        m_records.emplace_back();
    Record& record = m_records.back();
    record.pages.assign(m_pages.begin(), m_pages.end());
    record.replies = m_replies;
    record.complete = m_complete;
    record.wait = wait;
    record.waited = wait && (m_pages.size() > 1 || m_complete || !m_replies.empty());
    set_hidden(false);
    if (!record.waited)
        return m_reply;

    StrCache answer;
    if (!s_answers.empty()) {
        answer = s_answers.front();
        s_answers.pop_front();
    }
    m_waiting = true;
    Mainframe* mainframe = Mainframe::instance();
    mainframe->add_task(
        [this, answer] {
            if (!m_waiting)
                return;
            m_reply = answer;
            finish();
        },
        0, TASK_ONCE, this);
    mainframe->run_while([this] { return m_waiting; });
    return m_reply;
}

void TalkDlg::close()
{
    finish();
}

void TalkDlg::set_picture(SharedPtr<Sprite> picture)
{
    m_pending_picture = std::move(picture);
}

void TalkDlg::finish()
{
    m_pages.clear();
    m_waiting = false;
    set_hidden(true);
}

} // namespace vek
