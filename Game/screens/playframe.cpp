/*
 * Runs a game frame whose clock and effects layer pause with the game. A 10 ms periodic task
 * advances m_clock only while the shell is unpaused and the frame is on top, and draw_over ticks
 * and draws m_effects with that clock. Quest signals connected on attach start gold flights, hint
 * paths and story scenes. Each flight passes through three phases in advance_flight, moved on by
 * its sprites' events in on_effect_event, while hints fly a sprite along Bezier segments that
 * raise hint_finish events. m_alive guards calls queued through the main loop that may still run
 * after destruction begins.
 */
#include "Game/screens/playframe.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/gametypes.h"
#include "Game/data/switches.h"
#include "Game/frontend/optionsdlg.h"
#include "Game/frontend/sceneframe.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"
#include "Game/quest/quest.h"

#include "UI/framemanager.h"
#include "UI/messagedialog.h"
#include "UI/rootcontrol.h"
#include "UI/shell.h"
#include "UI/ui.h"

#include "sprite/controllers/eventcontroller.h"
#include "sprite/spritepath.h"
#include "sprite/spriterandom.h"
#include "sprite/textsprite.h"

#include "window/window.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "Math/bezier.h"

#include "base/clone.h"
#include "base/exceptions.h"
#include "base/log.h"
#include "base/membuffer.h"
#include "base/platform.h"
#include "base/textio.h"

#include <cmath>
#include <set>

namespace vek {

namespace {

const char* const k_playframe_source = "Game/playframe";
const StrCache k_hint_finish("hint_finish");
const StrCache k_pickup_gold("pickup_gold");
const StrCache k_fps("fps");
const StrCache k_money("money");
const StrCache k_menu("menu");
const StrCache k_options("options");

// Only the period of the step task; each step measures the real elapsed time, so the clock does
// not rely on this period being met.
constexpr int k_step_ms = 10;
constexpr int k_developer_gold = 1000;
constexpr Key k_developer_gold_key = static_cast<Key>(77);
constexpr Key k_fps_key = static_cast<Key>(220);

// Flights: units per second, the shortest flight and the curve's sampling.
constexpr float k_flight_speed = 300.0f;
constexpr int k_flight_min_ms = 400;
constexpr float k_flight_step = 25.0f;
// The hint sprite's.
constexpr float k_hint_speed = 500.0f;
constexpr int k_hint_min_ms = 750;
constexpr float k_hint_step = 100.0f;

Quest* playframe_quest()
{
    GameData* data = GameData::instance();
    // Null without game data, so on_attached then connects no quest signals.
    return data ? &data->quest() : nullptr;
}

std::int64_t playframe_now_ms()
{
    return static_cast<std::int64_t>(api::time_ms());
}

// A required node raises the skin's error when it is missing; an optional
// one gives null then.
SharedPtr<Sprite> playframe_build_sprite(const SkinPath& path, bool optional)
{
    SharedPtr<Sprite> sprite;
    if (optional && !skin_has_node(path, false))
        return sprite;
    read_skin_value(path, sprite);
    return sprite;
}

SkinPath kind_node(const StrCache& kind, const char* phase)
{
    // For example, kind "pickup_gold" with phase "fly" gives the node effects.pickup_gold.fly.
    return SkinPath((std::string("effects.") + kind.c_str() + "." + phase).c_str());
}

// One of the four draws of a flight's bow, in [0, 1).
float playframe_unit_draw()
{
    // A draw of 16384 gives 0.5; the largest, 32767, stays just below 1.
    return static_cast<float>(sprite_random() % 32768) * (1.0f / 32768.0f);
}

Vector2<float> playframe_to_float(const Vector2<int>& v)
{
    return Vector2<float>(static_cast<float>(v.x), static_cast<float>(v.y));
}

void add_gold(Profile* profile, int amount)
{
    // Without a current profile the amount is not credited anywhere.
    if (profile)
        profile->add_cargo(CargoType::gold, amount);
}

} // namespace

SharedPtr<Sprite> copy_sprite(Sprite* source)
{
    // Null in gives null out.
    if (!source)
        return SharedPtr<Sprite>();
    // A copy of the parent would drag the whole tree above along.
    CloneScope scope;
    CloneScope::exclude(source->parent_sprite());
    return SharedPtr<Sprite>(clone<Sprite>(source));
}

PlayFrame::PlayFrame(ControlIniter& initer)
    : Frame(initer), m_cursors(this), m_main_panel(empty_initer().self())
{
    m_main_panel.load_skin(SkinPath("panels.main"));
    attach(&m_main_panel);
    // The panel relays its button through the main loop too: the menu
    // opens two queued calls after the click, never inside it.
    m_main_panel.m_menu.connect_deferred(
        [this] {
            if (m_alive)
                show_menu();
        },
        this);
    // Events from the effects layer's own logic reach on_effect_event; effects that have their own
    // logic are connected one by one in attach_effect.
    m_effects.get_logic().events.connect([this](const SpriteLogic::Event& event) { on_effect_event(event); }, this);
}

PlayFrame::~PlayFrame()
{
    // Calls still queued run as the tasks go, and find the frame dying.
    m_alive = false;
    // Both the panel's and the frame's tasks are removed by their keys. own_logic may give null,
    // so only a logic that already exists is disconnected.
    m_main_panel.m_menu.disconnect(this);
    if (Mainframe* mainframe = Mainframe::instance()) {
        mainframe->remove_tasks(&m_main_panel);
        mainframe->remove_tasks(this);
    }
    disconnect_quest();
    if (SpriteLogic* logic = m_effects.own_logic())
        logic->events.disconnect(this);
}

void PlayFrame::load()
{
    Frame::load();
    // Marked cursors are read from the frame's skin after the base load.
    m_cursors.load_marked(skin_path());
}

void PlayFrame::on_attached()
{
    Frame::on_attached();
    if (Quest* q = playframe_quest()) {
        // Deferred to the main loop, so show_hint_path never runs inside the quest's emit; m_alive
        // drops the call if the frame is gone by then.
        m_quest_links.connect_deferred(q->m_hint_used, [this](const std::string& text) {
            if (m_alive)
                show_hint_path(text);
        });
        m_quest_links.connect(q->m_token_unlocked, [this](StrCache kind) { on_token_unlocked(kind); });
        m_quest_links.connect(q->m_gold_given,
                              [this](int amount, const SharedPtr<Sprite>& source) { on_gold_given(amount, source); });
        m_quest_links.connect(q->m_story_end, [this](int scene) { on_story_scene(scene); });
    }
    // One periodic task keyed by this frame; on_detach and the destructor remove it by that key.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task([this] { frame_step(); }, k_step_ms, TASK_PERIODIC, this);
    // The clock restarts at zero on every attach. m_last_time is reset, so the first step is
    // measured from now rather than from before the detach.
    m_last_time = playframe_now_ms();
    m_clock = 0;
    m_step = 0;
}

void PlayFrame::on_detach()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    disconnect_quest();
    Frame::on_detach();
}

void PlayFrame::disconnect_quest()
{
    m_quest_links.disconnect_all();
}

void PlayFrame::frame_step()
{
    const std::int64_t now = playframe_now_ms();
    // The elapsed time is taken even while paused or covered, so those spans are skipped rather
    // than added on resume. Example: paused from 5000 to 8000 ms, the step at 8010 adds only 10
    // ms.
    m_step = now - m_last_time;
    m_last_time = now;
    if (Shell* shell = Shell::instance())
        if (shell->paused())
            return;
    if (!is_top())
        return;
    m_clock += m_step;
    tick();
}

void PlayFrame::draw_over(Artist& artist)
{
    SpriteTick tick;
    tick.parameter = -1;
    // Effects tick on m_clock rather than wall time, so they freeze while the game is paused or
    // another frame is on top.
    tick.value = static_cast<int>(m_clock);
    m_effects.tick(tick);
    m_effects.draw(artist);
    Control::draw_over(artist);
}

bool PlayFrame::on_key(Key key, KeyState state)
{
    // Only with the developer mode switch: a key-down of this key grants gold and consumes the
    // key.
    if (switches().developer_mode && state == state_down && key == k_developer_gold_key) {
        add_gold(Profile::current(), k_developer_gold);
        return true;
    }
    return Control::on_key(key, state);
}

void PlayFrame::on_deactivate()
{
    if (GameHost* game = GameHost::current())
        game->close_talk();
    // Taken out first: a flight's end may start another.
    std::list<Flight> flights;
    flights.swap(m_flights);
    for (Flight& flight : flights) {
        // Phase 2 ends each flight at once: its appear effect is added and its done callback runs,
        // so a gold flight still pays out.
        flight.phase = 2;
        advance_flight(flight);
    }
    m_effects.drop_temporary();
    Frame::on_deactivate();
}

int PlayFrame::fade_time()
{
    return 0;
}

void PlayFrame::on_token_unlocked(StrCache) {}

void PlayFrame::tick() {}

void PlayFrame::on_options_changed()
{
    m_options_changed.emit();
}

// --- Effects.

void PlayFrame::attach_effect(const SharedPtr<Sprite>& sprite)
{
    if (!sprite)
        return;
    // A sprite with its own logic sends its events to on_effect_event; that is how flights and
    // hints learn that their sprites have finished.
    if (SpriteLogic* logic = sprite->own_logic())
        logic->events.connect([this](const SpriteLogic::Event& event) { on_effect_event(event); }, this);
    sprite->set_temporary(true);
    m_effects.add_child(sprite);
}

SharedPtr<Sprite> PlayFrame::play_effect(const SkinPath& path, const Vector2<float>& pos, bool wait)
{
    const SharedPtr<Sprite> sprite = playframe_build_sprite(path, true);
    if (!sprite)
        return sprite;
    sprite->set_position(pos);
    attach_effect(sprite);
    Mainframe* mainframe = Mainframe::instance();
    // Without wait, or without a main frame, the effect plays alongside the caller; otherwise
    // run_while keeps the loop going until the predicate fails.
    if (!wait || !mainframe)
        return sprite;
    // The effect ends with its timer; a frame that leaves its UI or a quit
    // ends the wait too, or it would never end.
    mainframe->run_while(
        [this, sprite, mainframe] { return !sprite->is_dead() && is_attached() && !mainframe->is_quitting(); });
    return sprite;
}

void PlayFrame::show_floating_text(const std::string& text, const Vector2<float>& pos, const Color& colour)
{
    // Empty text shows nothing. The node is required, so a skin without it raises the skin's
    // error.
    if (text.empty())
        return;
    const SharedPtr<Sprite> sprite = playframe_build_sprite(SkinPath("effects.floating_text"), false);
    if (!sprite)
        return;
    sprite->set_position(pos);
    sprite->center_pivot();
    sprite->set_color(colour);
    if (auto* label = dynamic_cast<TextSprite*>(sprite.get()))
        label->set_text(text);
    attach_effect(sprite);
}

void PlayFrame::clear_effects()
{
    m_effects.clear_children();
    m_effects.restart(true);
}

// --- Flights.

void PlayFrame::start_flight(Flight& flight)
{
    // Only a flight whose advance returns true is kept, and what is stored is the copy made after
    // advancing, with its new phase.
    if (advance_flight(flight))
        m_flights.push_back(flight);
}

bool PlayFrame::advance_flight(Flight& flight)
{
    switch (flight.phase) {
    // Phase 0 places a visible copy of the source sprite in m_effects, with the kind's disappear
    // effect merged in. The flight then waits for an event from that copy.
    case 0: {
        const SharedPtr<Sprite> source(flight.source);
        // When the source is already gone, this is reported and the flight jumps to phase 2 with
        // no sprite of its own.
        if (!source) {
            report_assertion(k_playframe_source, __LINE__, "Zone sprite or owner not exist.");
            flight.phase = 2;
            return true;
        }
        const SharedPtr<Sprite> copy = copy_sprite(source.get());
        copy->set_hidden(false);
        copy->set_state_condition(0, 0);
        m_effects.add_child(copy);
        const SharedPtr<Sprite> disappear = playframe_build_sprite(kind_node(flight.kind, "disappear"), false);
        if (disappear) {
            disappear->set_temporary(true);
            copy->merge_from(disappear);
        }
        flight.sprite = WeakPtr<Sprite>(copy);
        // from becomes the source's world position, replacing the local position the caller set.
        flight.from = source->world_position();
        flight.phase = 1;
        return true;
    }
    // Phase 1 sends a fly sprite along a cubic bow from from to to; the flight then waits for its
    // event to reach phase 2.
    case 1: {
        const SharedPtr<Sprite> fly = playframe_build_sprite(kind_node(flight.kind, "fly"), false);
        const Vector2<float> from = flight.from;
        const Vector2<float> to = flight.to;
        const float pi = static_cast<float>(M_PI);
        // Each control point lies 10 to 300 units out, at an angle within a quarter turn either
        // side of the straight line. Example: from (0,0) to (100,0), a is 0; draws of 0.5 give d
        // 155 and t 0, so the controls sit at (155,0) and (-55,0).
        const float a = std::atan2(to.y - from.y, to.x - from.x);
        // In this order: the four draws are the bow's.
        const float d1 = 10.0f + 290.0f * playframe_unit_draw();
        const float t1 = a + pi * playframe_unit_draw() - pi / 2.0f;
        const float d2 = 10.0f + 290.0f * playframe_unit_draw();
        const float t2 = a + pi * playframe_unit_draw() - pi / 2.0f;
        const CubicBezier bow(from, from + Vector2<float>(std::cos(t2), std::sin(t2)) * d2,
                              to - Vector2<float>(std::cos(t1), std::sin(t1)) * d1, to);
        if (fly) {
            // flight.speed scales the base speed, so speed 2 covers 600 units per second, with
            // k_flight_min_ms as the floor on the duration.
            animate_sprite_along_curves(fly.get(), {bow}, k_flight_speed * flight.speed, k_flight_min_ms,
                                        SpriteTimer::CoeffLaw::cos, k_flight_step, nullptr);
            attach_effect(fly);
        }
        flight.sprite = WeakPtr<Sprite>(fly);
        flight.phase = 2;
        return true;
    }
    // Phase 2 ends the flight: the optional appear effect plays at to, then done runs, and false
    // tells the caller to drop the record.
    case 2: {
        if (const SharedPtr<Sprite> appear = playframe_build_sprite(kind_node(flight.kind, "appear"), true)) {
            appear->set_position(flight.to);
            attach_effect(appear);
        }
        if (flight.done)
            flight.done();
        return false;
    }
    default:
        return false;
    }
}

void PlayFrame::on_effect_event(const SpriteLogic::Event& event)
{
    // hint_finish comes from the hint sprite's event controller; each one plays the finish effect
    // where that sprite is.
    if (event.name == k_hint_finish && event.sprite) {
        play_effect(SkinPath("effects.hint_finish"), event.sprite->world_position(), false);
        return;
    }
    if (!event.sprite)
        return;
    // Only the first flight whose sprite is the event's sprite, or one of its ancestors, advances,
    // and by one phase per event.
    for (Flight& flight : m_flights) {
        const SharedPtr<Sprite> sprite(flight.sprite);
        if (!sprite || (sprite.get() != event.sprite && !event.sprite->has_ancestor(sprite.get())))
            continue;
        if (!advance_flight(flight)) {
            // The flight's end may have changed the list: the record is
            // looked for again.
            for (auto it = m_flights.begin(); it != m_flights.end(); ++it)
                if (&*it == &flight) {
                    m_flights.erase(it);
                    break;
                }
        }
        return;
    }
}

void PlayFrame::on_gold_given(int amount, const SharedPtr<Sprite>& source)
{
    if (!is_top())
        return;
    Profile* profile = Profile::current();
    // With no source sprite the gold is credited at once and no flight starts.
    if (!source) {
        add_gold(profile, amount);
        return;
    }
    Flight flight;
    flight.phase = 0;
    flight.kind = k_pickup_gold;
    flight.source = WeakPtr<Sprite>(source);
    flight.from = source->position();
    flight.to = playframe_to_float(MainPanel::gold_point());
    flight.speed = 1.0f;
    // The gold is credited only when the flight ends, to the profile current at its start, and the
    // panel is told it arrived.
    flight.done = [this, profile, amount] {
        add_gold(profile, amount);
        m_main_panel.on_gold_arrived();
    };
    start_flight(flight);
    // For example, 25 gold shows "+25" in yellow at the source's world position.
    show_floating_text("+" + std::to_string(amount), source->world_position(), Color(1, 1, 0, 1));
}

void PlayFrame::on_story_scene(int scene)
{
    GameHost* game = GameHost::current();
    if (!is_top() || !game)
        return;
    // The story and stage are set before the scene frame runs, and the story goes back to -1 once
    // run_modal returns.
    game->set_story(scene);
    game->load_stage(2);
    SharedPtr<SceneFrame> frame(
        new SceneFrame(scene, Control::independent_initer(SkinPath("frames.scene_frame")).self()));
    game->shell().frame_manager().run_modal(frame, fade_spline_black(1000, 1000));
    game->set_story(-1);
}

void PlayFrame::collect_mission_prizes(int mission)
{
    GameData* data = GameData::instance();
    if (!data)
        return;
    // No prize talk opens meanwhile.
    const TalkBlock quiet;
    // The count is read at every step: a prize's event may change it.
    for (std::size_t i = 0; i < data->mission(mission).prizes.size(); ++i)
        data->quest().collect_prize(mission, static_cast<int>(i));
}

void PlayFrame::run_over(const SharedPtr<Frame>& frame, const LinearSpline<float, Color>& fade)
{
    // The frame's own manager comes first, otherwise the current game's shell's; with neither, the
    // frame is not run.
    FrameManager* manager = this->manager();
    if (!manager && GameHost::current())
        manager = &GameHost::current()->shell().frame_manager();
    if (manager)
        manager->run_modal(frame, fade);
}

// --- Hints.

void PlayFrame::parse_hint_path(const std::string& text, std::vector<Vector2<int>>& path)
{
    path.clear();
    MemBuffer buffer(Buffer::READ, text.data(), static_cast<int>(text.size()));
    TStream stream(&buffer);
    // Tokens are read until the end or an empty token. Each token's first character is its code,
    // and 'p' reads its point from the tokens that follow.
    while (!stream.eof()) {
        const std::string token = stream.read_token();
        if (token.empty())
            break;
        add_hint_point(token[0], stream, path);
    }
}

void PlayFrame::add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path)
{
    switch (code) {
    case '?':
        path.push_back(Vector2<int>(964, 712));
        return;
    case 'g':
        path.push_back(Vector2<int>(242, 118));
        return;
    case 'p':
        path.push_back(read_vector2i(rest));
        return;
    default:
        // An unknown code is reported and skipped, and parsing goes on with the next token.
        report_assertion(k_playframe_source, __LINE__, (std::string("Unknown hint code ") + code + ".").c_str());
        return;
    }
}

void PlayFrame::show_hint_path(const std::string& text)
{
    if (!is_top())
        return;
    std::vector<Vector2<int>> path;
    // Runs from the main loop: a malformed text must not leave here.
    try {
        parse_hint_path(text, path);
    } catch (const Exception& e) {
        report_assertion(k_playframe_source, __LINE__, (std::string("Bad hint path: ") + e.what()).c_str());
        // A bad path is reported and nothing is shown.
        return;
    }
    show_hint(path);
}

void PlayFrame::show_hint(const std::vector<Vector2<int>>& path)
{
    if (path.empty())
        return;
    // A single point is flown to from hint_start(). Otherwise the first point is the start, and
    // each later point ends one segment.
    const bool single = path.size() == 1;
    Vector2<float> previous = playframe_to_float(single ? hint_start() : path.front());
    play_effect(SkinPath("effects.hint_start"), previous, false);
    std::vector<CubicBezier> segments;
    for (std::size_t i = single ? 0 : 1; i < path.size(); ++i) {
        const Vector2<float> next = playframe_to_float(path[i]);
        // Controls at a third and two thirds make each segment straight. Example: (0,0) to (30,60)
        // gives controls at (10,20) and (20,40).
        const Vector2<float> third = (next - previous) / 3.0f;
        segments.emplace_back(previous, previous + third, next - third, next);
        previous = next;
    }
    const SharedPtr<Sprite> hint = playframe_build_sprite(SkinPath("effects.hint_fly"), false);
    if (!hint)
        return;
    // ends collects where each segment ends along the animation; an event at each end raises
    // hint_finish, so the finish effect plays at every point of the path.
    std::set<float> ends;
    animate_sprite_along_curves(hint.get(), segments, k_hint_speed, k_hint_min_ms, SpriteTimer::CoeffLaw::cos,
                                k_hint_step, &ends);
    SharedPtr<EventController> events(new EventController);
    events->set_event_name(k_hint_finish);
    for (float end : ends)
        events->set_event(end, 0);
    hint->add_controller(events);
    attach_effect(hint);
}

// --- The in-game menu.

void PlayFrame::show_menu()
{
    Shell* shell = Shell::instance();
    GameHost* game = GameHost::current();
    if (!shell || !ui())
        return;
    // The pause stops frame_step from advancing m_clock while the menu or the options dialog is
    // open.
    shell->pause();
    StrCache result;
    {
        // Resumed however the dialog ends.
        struct Resume {
            Shell* shell;
            ~Resume() { shell->resume(); }
        } resume{shell};
        MessageDialog dialog(Control::independent_initer(SkinPath("dialogs.menu")).self());
        // The fps and money buttons are shown only in developer mode, and their results are
        // checked against the switch again.
        if (switches().developer_mode)
            for (const StrCache& name : {k_fps, k_money})
                if (Control* button = dialog.button(name))
                    button->set_hidden(false);
        result = dialog.run_modal(ui()->root());
        // Back to the menu: the profiles are saved, then the frame just above the bottom one is
        // popped, or the bottom one when it is alone.
        if (result == k_menu && game) {
            game->save_profiles();
            FrameManager& manager = game->shell().frame_manager();
            Frame* bottom = manager.bottom();
            Frame* target = manager.frames().size() > 1 ? manager.frame_above(bottom) : bottom;
            if (target)
                manager.pop(target, fade_spline_black_even(1000));
        } else if (result == k_options) {
            OptionsDlg options(false, true, 100, Control::independent_initer(SkinPath("dialogs.options")).self());
            // Only an OK from the options dialog emits m_options_changed.
            if (options.run_modal(ui()->root()) == k_result_ok)
                on_options_changed();
        } else if (result == k_fps && switches().developer_mode) {
            // The fps toggle is sent as a key-down through the window's key signal, as if it had
            // been typed.
            if (Window* window = shell->window())
                window->m_on_key.emit(k_fps_key, state_down);
        } else if (result == k_money && switches().developer_mode) {
            add_gold(Profile::current(), k_developer_gold);
        }
    }
}

} // namespace vek
