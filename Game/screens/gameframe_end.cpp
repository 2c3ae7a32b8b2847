// The end of a mission: the ending's effects and waits, the time bonus, the
// rate's adaptation and the closing of the screen.
#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/gamerecords.h"
#include "Game/data/switches.h"
#include "Game/profile/profile.h"
#include "Game/screens/gameframe.h"
#include "Game/screens/missionend.h"
#include "Game/screens/missionstats.h"

#include "UI/framemanager.h"
#include "UI/shell.h"
#include "UI/ui.h"

#include "audio/audio.h"
#include "audio/sound.h"

#include "mainframe/mainframe.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vek {

namespace {

bool quitting()
{
    Mainframe* mainframe = Mainframe::instance();
    return !mainframe || mainframe->is_quitting();
}

void play_once(ResHandle<Sample>& sample)
{
    // Let go at once: the channel plays out.
    Sound sound;
    sound.play(sample.get(), false, 0.0f, 1.0f, 0);
}

// The stack's own hold on the frame, shared, so that a pop during a nested
// loop does not drop the frame under the handler; null off the stack.
SharedPtr<Frame> hold(const Frame& frame)
{
    if (FrameManager* manager = frame.manager())
        for (const SharedPtr<Frame>& held : manager->frames())
            if (held.get() == &frame)
                return held;
    return nullptr;
}

int clamp_to_int(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

} // namespace

void GameFrame::on_field_state(GameState state)
{
    const int s = static_cast<int>(state);
    if (s == Field::k_state_appearing) {
        play_effect(SkinPath("effects.go"), Vector2<float>(0.0f, 0.0f), false);
        return;
    }
    if (s == Field::k_state_playing) {
        const StrCache talk = GameData::instance()->mission(mission).talk;
        if (!mission_talk_shown && !talk.empty()) {
            mission_talk_shown = true;
            GameHost::current()->show_talk(talk, false);
        }
        return;
    }
    if (s == Field::k_state_gone) {
        finish_mission();
        return;
    }
    if (s != Field::k_state_fail && s != Field::k_state_win)
        return;

    // The ending's waits run on the frame's own clock, which stands while
    // the game is paused or another frame is over this one: an ending that
    // arrives then (a menu opened in the same step) waits for the frame's
    // next tick, or its waits would never end under the menu's loop.
    if (!leaving && !running()) {
        pending_end = static_cast<int>(state);
        return;
    }
    // The waits below may pop and drop the frame and replace its field;
    // both stay alive until the handler is done.
    const SharedPtr<Frame> keep = hold(*this);
    const SharedPtr<Field> ended = field;
    if (!ended)
        return;
    set_warning(false);
    set_disabled(true);
    listen_for_skip(true);
    capture_mouse(1);
    GameHost::current()->close_talk();
    if (Audio* audio = Audio::instance()) {
        MusicTrack music;
        audio->current_music(music);
        audio->play_music(music.sample, music.volume * 0.5f, music.position_ms, MusicFade());
    }
    result = s;
    elapsed_at_end = ended->elapsed();
    skip = leaving;

    effect_ended = false;
    const bool won = state == GameState::win;
    wait_effect(play_effect(SkinPath(won ? "effects.victory" : "effects.fail"), Vector2<float>(0.0f, 0.0f), false));
    // A frame leaving its stack has no break-up to show: its field goes.
    if (!won || ended->rules() == GameRules::trail || leaving) {
        finish_mission();
        return;
    }
    // The field breaks up and falls away; its last state runs the final part.
    play_once(scatter_field_sample);
    ended->set_state(static_cast<GameState>(Field::k_state_disappearing));
}

void GameFrame::wait_effect(const SharedPtr<Sprite>& effect)
{
    while (!effect_ended && !quitting() && !skip && effect && !effect->is_dead() && effect->parent())
        pause(MissionEnd::k_slice_ms);
}

void GameFrame::listen_for_skip(bool on)
{
    // A disabled control gets no input of its own: the waits hear the
    // presses from the UI itself.
    if (skip_ui) {
        skip_ui->key_event.disconnect(this);
        skip_ui = nullptr;
    }
    if (!on || !ui())
        return;
    skip_ui = ui();
    skip_ui->key_event.connect(
        [this](Key, KeyState state) {
            if (state == state_down)
                skip = true;
        },
        this);
}

bool GameFrame::running() const
{
    Shell* shell = Shell::instance();
    return is_top() && !(shell && shell->paused());
}

void GameFrame::run_pending_end()
{
    if (pending_end < 0)
        return;
    const auto state = static_cast<GameState>(pending_end);
    pending_end = -1;
    if (leaving) {
        on_field_state(state);
        return;
    }
    // Not inside the tick: the ending's waits need the frame's own step,
    // which does not run again while it is running.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task(
            [this, state] {
                if (m_alive)
                    on_field_state(state);
            },
            0, TASK_DEFERRED, this);
}

void GameFrame::pause(int ms)
{
    // A frame leaving its stack (a state change queued before its pop runs
    // as it detaches) records its game without waiting: nothing would draw
    // the waits and its effects no longer end.
    if (leaving)
        return;
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->run_for(ms);
}

void GameFrame::finish_mission()
{
    const SharedPtr<Frame> keep = hold(*this);
    const SharedPtr<Field> ended = field;
    Profile* profile = Profile::current();
    if (!ended || !profile)
        return;
    const MissionData& data = GameData::instance()->mission(mission);
    const KindData& kind = profile->kind();
    const bool won = result == Field::k_state_win;
    const bool fight = ended->rules() == GameRules::fight;

    // Statistics in: what earlier games recorded, when they are kept.
    const bool keep_stats = switches().mission_statistics && !no_stats;
    MissionStats stats;
    if (keep_stats)
        load_mission_stats(mission_stats_path(), stats);

    // This game's record: the time, the gold won since the start, the bonus.
    const EndTimes times = EndTimes::of(*ended);
    MissionRecord record;
    record.kind = profile->m_kind;
    record.time = clamp_to_int(times.elapsed);
    record.gold = clamp_to_int(static_cast<std::int64_t>(profile->m_gold) - ended->start_gold());
    record.fail = won ? 0 : 1;
    std::int64_t bonus = 0;

    if (!won) {
        pause(MissionEnd::k_fail_pause_ms);
    } else if (!with_bonus || fight || !MissionEnd::measurable(times, kind)) {
        pause(MissionEnd::k_plain_win_pause_ms);
    } else {
        bonus = MissionEnd::time_bonus(kind, profile->m_kind, data.rlx_bonus, times);
        profile->add_cargo_count(0, clamp_to_int(bonus));
        record.bonus = clamp_to_int(bonus);
        // The clock runs down while the gold display counts up to the sum.
        while ((EndTimes::of(*ended).remaining() > 0 || main_panel().is_gold_counting()) && !quitting()) {
            if (skip)
                break;
            ended->add_elapsed_time(MissionEnd::countdown_step(EndTimes::of(*ended).remaining()));
            pause(MissionEnd::k_slice_ms);
        }
        if (!skip)
            pause(MissionEnd::k_bonus_pause_ms);
    }

    // Statistics out: a write that fails is logged; the mission still ends.
    stats[mission].push_back(record);
    if (keep_stats) {
        std::string error;
        save_mission_stats(mission_stats_path(), stats, error);
    }

    const GameState outcome = static_cast<GameState>(result);
    if (fight)
        profile->m_enemy_health = MissionEnd::enemy_health_rate(profile->m_enemy_health, outcome);
    else
        profile->m_rate = MissionEnd::adapted_rate(profile->m_rate, outcome, times, kind);

    ended->add_elapsed_time(
        static_cast<int>(std::max<std::int64_t>(EndTimes::of(*ended).remaining(), 0)));

    // A "menu" pop during the waits has taken the frame and the screen of
    // its scene off the stack, and a quit unwinds every loop: the retry and
    // the pop are then no longer this frame's to offer. A pop of a frame off
    // the stack would empty the whole stack.
    FrameManager* frames = manager();
    const bool on_stack = frames && frames->contains(this) && !leaving;
    if (on_stack)
        apply_factors(true);
    set_disabled(false);
    listen_for_skip(false);
    if (has_mouse_capture())
        release_mouse();
    if (!on_stack || quitting())
        return;

    if (!won && !no_stats &&
        GameHost::current()->show_talk(StrCache("m3_fail_restart"), true) == StrCache("restart")) {
        start_mission();
        return;
    }
    frames->pop(this, fade_spline_cross(k_fade_ms));
}

} // namespace vek
