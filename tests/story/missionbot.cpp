#include "missionbot.h"

#include "Game/frontend/talkdlg.h"
#include "Game/profile/profile.h"
#include "Game/screens/gameframe.h"
#include "Game/service/game.h"

#include "UI/framemanager.h"

#include "mainframe/mainframe.h"

#include "base/sharedobject.h"

#include <string>
#include <utility>

namespace vek {
namespace testing {

namespace {

// How often the screen watcher looks, in ms of the game's clock.
constexpr int k_watch_ms = 50;

std::string cell_text(int x, int y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string move_text(const Field::Move& move)
{
    return cell_text(move.x1, move.y1) + " to " + cell_text(move.x2, move.y2);
}

Vector2<int> centre_on_screen(const Control& control)
{
    Vector2<int> point(control.size().x / 2, control.size().y / 2);
    control.local_to_screen(point);
    return point;
}

// The board waits for the player: at rest, its list of moves current (only
// a board at rest makes it so), no tool or fight move under way, and the
// frame's clock running with nothing over the board.
bool ready(const GameFrame& frame, const Field& field)
{
    const Game* game = Game::instance();
    return static_cast<int>(field.state()) == Field::k_state_playing && !field.moves().empty() &&
           field.pending_swaps() == 0 && !field.board_changed() && !field.board_changed_before() &&
           field.selection() == 0 && frame.running() && !frame.is_disabled() && !(game && game->talk_visible());
}

// The clicks a player makes besides the moves: on what a talk shows over
// the game (a page turned on its balloon, a retry declined on its reply
// button), and once the board is decided, on the screen to skip the
// ending's show. The talk that holds the game and the ending's waits run in
// loops of their own, inside a tick: this runs from the Mainframe, so it
// reaches those loops too. It clicks only while the mission's screen is on
// top.
class ScreenWatcher {
public:
    ScreenWatcher(const MissionBotHost& host, const GameFrame& frame, int& restarts)
        : m_host(host), m_frame(frame), m_restarts(restarts)
    {
        Mainframe::instance()->add_task([this] { look(); }, k_watch_ms, TASK_PERIODIC, this);
    }
    ~ScreenWatcher()
    {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(this);
    }
    ScreenWatcher(const ScreenWatcher&) = delete;
    ScreenWatcher& operator=(const ScreenWatcher&) = delete;

private:
    void look()
    {
        // Once the screen has gone, what follows is the story's, not the
        // mission's: its talks are left to the caller.
        const FrameManager* frames = m_frame.manager();
        if (m_clicking || !frames || frames->top() != &m_frame || m_frame.leaving)
            return;
        Game* game = Game::instance();
        if (game && game->talk_visible()) {
            answer(game->talk_dialog());
            return;
        }
        // The ending holds the screen disabled while it shows.
        const Field* field = m_frame.field_ptr();
        if (field && static_cast<int>(field->state()) > Field::k_state_waiting && m_frame.is_disabled() &&
            !m_frame.skip)
            click(centre_on_screen(m_frame));
    }

    void answer(TalkDlg& talk)
    {
        Balloon& balloon = talk.balloon();
        if (!balloon.appeared())
            return;
        const std::vector<SharedPtr<Control>>& buttons = balloon.m_buttons;
        if (buttons.empty()) {
            click(centre_on_screen(balloon));
            return;
        }
        // The last reply, unless the retry's offer is there: taken while
        // retries are left, else left.
        const bool retry = m_restarts < m_host.retries;
        const StrCache wanted(retry ? "restart" : "leave");
        std::size_t chosen = buttons.size() - 1;
        bool offer = false;
        for (std::size_t i = 0; i < buttons.size() && i < talk.m_replies.size(); ++i)
            if (talk.m_replies[i].id == wanted) {
                chosen = i;
                offer = true;
            }
        if (offer && retry)
            ++m_restarts;
        click(centre_on_screen(*buttons[chosen]));
    }

    void click(const Vector2<int>& point)
    {
        m_clicking = true;
        m_host.drag(point, point);
        m_clicking = false;
    }

    const MissionBotHost& m_host;
    const GameFrame& m_frame;
    int& m_restarts;
    bool m_clicking = false;
};

float clock_charge()
{
    const Profile* profile = Profile::current();
    return profile ? profile->m_powerups.at(static_cast<std::size_t>(Powerup::clock)).charge : 0.0f;
}

// The time warning shows and the clock is charged.
bool clock_wanted(const GameFrame& frame, const Field& field)
{
    const Profile* profile = Profile::current();
    return field.time_running_out() && profile && profile->powerup_charged(static_cast<int>(Powerup::clock)) &&
           !frame.powerup_panel.is_hidden() && frame.powerup_panel.indicator(Powerup::clock);
}

bool on_screen(const GameFrame& frame, Vector2<int> point)
{
    frame.screen_to_local(point);
    return point.x >= 0 && point.y >= 0 && point.x < frame.size().x && point.y < frame.size().y;
}

// A press at the window point reaches the board: no control of the screen
// (the prize lock, a button) takes it.
bool reaches_board(GameFrame& frame, Vector2<int> point)
{
    frame.screen_to_local(point);
    return frame.hit_test(point + frame.position()) == &frame;
}

// The stack's own hold on the frame; null for a frame off every stack.
SharedPtr<GameFrame> stack_hold(GameFrame* frame)
{
    if (FrameManager* manager = frame ? frame->manager() : nullptr)
        for (const SharedPtr<Frame>& held : manager->frames())
            if (held.get() == frame)
                return static_pointer_cast<GameFrame>(held);
    return nullptr;
}

} // namespace

Vector2<int> cell_point(const GameFrame& frame, const Vector2<int>& cell)
{
    Vector2<int> point = frame.field_ptr()->field_to_screen(frame.field_ptr()->cell_to_point(cell));
    frame.local_to_screen(point);
    return point;
}

MissionPlay play_mission(const MissionBotHost& host, int move_bound)
{
    MissionPlay play;
    // Held so that its result can be read once it has closed.
    const SharedPtr<GameFrame> frame = stack_hold(host.game_frame());
    if (!frame) {
        play.failure = "no mission is running on a frame stack";
        return play;
    }
    const ScreenWatcher watcher(host, *frame, play.restarts);
    int idle = 0;
    for (;;) {
        if (host.game_frame() != frame.get())
            break;
        Field* field = frame->field_ptr();
        const int state = field ? static_cast<int>(field->state()) : Field::k_state_fail;
        // Once the board is decided, the screen ends on its own.
        const bool ended = state > Field::k_state_waiting;
        if (!ended && play.moves >= move_bound) {
            play.failure = "not won within " + std::to_string(move_bound) + " moves";
            return play;
        }
        if (idle >= k_bot_patience) {
            play.failure = (ended ? "the screen stayed " : "no move ") + std::string("for ") + std::to_string(idle) +
                           " ticks in state " + std::to_string(state) + " after " + std::to_string(play.moves) +
                           " moves";
            return play;
        }
        if (!ended && ready(*frame, *field) && clock_wanted(*frame, *field)) {
            // As a player does at the time warning: the clock's extra time.
            Vector2<int> point = frame->powerup_panel.indicator_center(Powerup::clock);
            frame->powerup_panel.local_to_screen(point);
            const float charge = clock_charge();
            host.drag(point, point);
            ++play.clocks;
            if (clock_charge() == charge) {
                play.failure = "the clock's indicator took no press at (" + std::to_string(point.x) + ", " +
                               std::to_string(point.y) + ")";
                return play;
            }
        }
        if (!ended && ready(*frame, *field)) {
            const Field::Move move = field->choose_move(k_bot_iq);
            if (host.on_move)
                host.on_move(move);
            Vector2<int> from = cell_point(*frame, {move.x1, move.y1});
            Vector2<int> to = cell_point(*frame, {move.x2, move.y2});
            // A Trail board reaches under the screen's controls: as a player
            // does, the drag starts on the cell a control does not cover.
            if (!reaches_board(*frame, from) && reaches_board(*frame, to))
                std::swap(from, to);
            // No pointer reaches a cell the screen does not show.
            if (!on_screen(*frame, from) || !on_screen(*frame, to)) {
                play.failure = "the move " + move_text(move) + " has a cell off the screen";
                return play;
            }
            host.drag(from, to);
            ++play.moves;
            idle = 0;
            // A move the chooser offers is one the board takes.
            if (field == frame->field_ptr() && field->pending_swaps() == 0 && !field->moves().empty()) {
                play.failure = "the frame took no swap for the move " + move_text(move) + " dragged from (" +
                               std::to_string(from.x) + ", " + std::to_string(from.y) + ") to (" +
                               std::to_string(to.x) + ", " + std::to_string(to.y) + ")";
                return play;
            }
        }
        host.tick();
        ++play.ticks;
        ++idle;
    }
    play.won = frame->result == Field::k_state_win;
    if (!play.won)
        play.failure = "lost after " + std::to_string(play.moves) + " moves and " + std::to_string(play.restarts) +
                       " retries";
    return play;
}

} // namespace testing
} // namespace vek
