/*
 * Runs one mission as a play frame, either building a new Field from its map or restoring one
 * saved in the profile when the mission number is 0. Field, panel, lock and sprite signals pass
 * through relay, which defers each handler and drops it once m_alive is false. The destructor
 * therefore clears m_alive before disconnecting anything. Each tick advances the location scene
 * and then the field, while drawing layers the location, the field with its cursor and the clock.
 * Mouse keys become field presses, shifted by a touch offset while a tool is selected. On detach,
 * a field that has not passed the waiting state is serialized back into the profile, so it can be
 * resumed later.
 */
#include "Game/screens/gameframe.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/gamerecords.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/data/switches.h"
#include "Game/frontend/optionsdlg.h"
#include "Game/frontend/talkdlg.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"
#include "Game/screens/location.h"

#include "UI/controliniter.h"
#include "UI/framemanager.h"
#include "UI/messagedialog.h"
#include "UI/rootcontrol.h"
#include "UI/shell.h"
#include "UI/ui.h"

#include "Art/artist.h"
#include "Art/texture.h"

#include "audio/audio.h"
#include "audio/sample.h"

#include "sprite/sprite.h"
#include "sprite/textsprite.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/log.h"
#include "base/membuffer.h"
#include "base/platform.h"
#include "base/ptrio.h"
#include "base/textio.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vek {

namespace {

const char* const k_gameframe_source = "Game/screens/gameframe";

bool gameframe_on_iphone()
{
    return option_on(config_device_iphone);
}

bool gameframe_touch_control()
{
    return option_on(config_control_touch);
}

// Index 1 in lightweight data mode and 0 otherwise; it is given to the constructors of the three
// sample members.
int sample_number()
{
    return option_on(config_dataweight_lightweight) ? 1 : 0;
}

// The touch cursor sits this far from the finger, at this scale.
Vector2<int> touch_cursor_offset()
{
    // touch_offset scales this by touch_scale, while draw sets it unscaled on the child of a
    // parent that is scaled.
    return gameframe_on_iphone() ? Vector2<int>(-38, -38) : Vector2<int>(-28, -28);
}

float touch_scale()
{
    return gameframe_on_iphone() ? 1.5f : 1.0f;
}

bool gameframe_left_handed()
{
    const Profile* profile = Profile::current();
    // A set m_second_flag mirrors the touch cursor and touch offset on x; with no profile, nothing
    // is mirrored.
    return profile && profile->m_ui.m_second_flag;
}

int powerup_level(Powerup p)
{
    const Profile* profile = Profile::current();
    // 0 without a profile, which leveled turns into "default".
    return profile ? profile->m_powerups[static_cast<std::size_t>(p)].level : 0;
}

// The id of the power-up's level 1 to 3; "default" for any other level.
StrCache leveled(Powerup p, const char* one, const char* two, const char* three)
{
    // For example, hammer at level 2 gives "pick2", and level 0 gives "default".
    switch (powerup_level(p)) {
    case 1:
        return StrCache(one);
    case 2:
        return StrCache(two);
    case 3:
        return StrCache(three);
    default:
        return StrCache("default");
    }
}

template <class T>
void read_optional(const SkinPath& node, const char* key, T& out)
{
    // A key absent from the skin leaves the member at its constructor value.
    const SkinPath path = node.join_name(StrCache(key));
    if (skin_has_node(path, false))
        read_skin_value(path, out);
}

} // namespace

// The handler is queued rather than called, so the lambda checks m_alive when it runs. this is the
// connection's owner, so disconnect(this) and remove_tasks(this) remove it.
template <class... Args, class... Params>
void GameFrame::relay(Signal<void(Args...)>& signal, void (GameFrame::*handler)(Params...))
{
    signal.connect_deferred(
        [this, handler](Args... args) {
            if (m_alive)
                (this->*handler)(args...);
        },
        this);
}

// On iPhone the lock control gets an empty initer; otherwise it uses the skin child "lock".
GameFrame::GameFrame(int mission, LocationScene* location, bool with_bonus, ControlIniter& initer)
    : PlayFrame(initer),
      lock(gameframe_on_iphone() ? empty_initer().self() : child_initer(StrCache("lock")).self()),
      mission(mission),
      with_bonus(with_bonus),
      location(location),
      warning_sample(sample_number()),
      game_start_sample(sample_number()),
      scatter_field_sample(sample_number()),
      powerup_panel(independent_initer(SkinPath("panels.powerup")).self())
{
    attach(&powerup_panel);
    relay(powerup_panel.m_selected, &GameFrame::on_powerup_chosen);
    relay(lock.pointed, &GameFrame::on_lock_pointed);
}

GameFrame::~GameFrame()
{
    // Calls still queued run as the tasks go, and find the frame dying.
    m_alive = false;
    listen_for_skip(false);
    disconnect_field();
    powerup_panel.m_selected.disconnect(this);
    lock.pointed.disconnect(this);
    // Also drops a pop still queued by close_unplayed.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void GameFrame::load()
{
    PlayFrame::load();
    const SkinPath& node = skin_path();
    read_optional(node, "clock_back", clock_back);
    read_optional(node, "clock_front", clock_front);
    read_optional(node, "time_alert_texture", time_alert_texture);
    read_optional(node, "appear_alert_color", appear_alert_color);
    read_optional(node, "start_alert_color", start_alert_color);
    read_optional(node, "end_alert_color", end_alert_color);
    read_optional(node, "warning_sample", warning_sample);
    read_optional(node, "game_start_sample", game_start_sample);
    read_optional(node, "scatter_field_sample", scatter_field_sample);
    read_optional(node, "warning_sprite", warning_sprite);
    // The warning sprite starts hidden, and its logic events are routed to on_warning_event.
    if (warning_sprite) {
        warning_sprite->set_hidden(true);
        relay(warning_sprite->get_logic().events, &GameFrame::on_warning_event);
    }
    load_informers();
    if (gameframe_touch_control()) {
        read_optional(node, "wait_sprite", wait_sprite);
        if (wait_sprite)
            wait_sprite->set_position(Vector2<float>(512, 384));
        // Each cursor sprite hangs under a parent that the drawing scales,
        // so that the sprite itself can be moved off the finger.
        for (StrCache id = m_cursors.first_id(); !id.empty(); id = m_cursors.next_id(id)) {
            UICursor* cursor = m_cursors.find(id);
            if (!cursor || !cursor->software)
                continue;
            SharedPtr<Sprite> parent(new Sprite);
            cursor->software->set_position(Vector2<float>(0, 0));
            cursor->software->add_inherit(1);
            parent->add_child(cursor->software);
            // From here on, software is the new parent; draw scales it and moves its first_child
            // off the finger.
            cursor->software = parent;
        }
    }
}

void GameFrame::on_attached()
{
    leaving = false;
    PlayFrame::on_attached();
    start_mission();
    add_key_listener(0);
    if (GameHost* game = GameHost::current())
        game->talk_dialog().set_in_game(true);
    init_informers();
}

void GameFrame::on_detach()
{
    leaving = true;
    run_pending_end();
    listen_for_skip(false);
    for (Informer& informer : informers)
        if (informer.control && informer.control->parent() == this)
            detach(informer.control.get());
    if (GameHost* game = GameHost::current())
        game->talk_dialog().set_in_game(false);
    // Only a field at or before k_state_waiting is saved; a field that has ended is not. Objects
    // are flushed first, and BStream is scoped so that it goes out of scope before the buffer's
    // bytes are copied.
    if (field && static_cast<int>(field->state()) <= Field::k_state_waiting) {
        field->flush_objects();
        MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
        {
            BStream out(&buffer);
            out.write_shared(field);
        }
        if (Profile* profile = Profile::current()) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
            profile->m_saved_game.assign(bytes, bytes + buffer.size());
        }
    }
    skip = true;
    effect_ended = true;
    if (has_mouse_capture())
        release_mouse();
    PlayFrame::on_detach();
}

void GameFrame::on_unpoint()
{
    PlayFrame::on_unpoint();
}

void GameFrame::on_resize()
{
    PlayFrame::on_resize();
}

bool GameFrame::resume_saved_game()
{
    Profile* profile = Profile::current();
    std::vector<std::uint8_t> bytes;
    // swap empties the profile's block before anything is read; with no profile, the buffer read
    // is empty.
    if (profile)
        bytes.swap(profile->m_saved_game);
    try {
        MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
        BStream in(&buffer);
        SharedPtr<Field> saved;
        in.read_shared(saved);
        if (!saved)
            throw errors::Stream();
        // The mission record must exist before anything reads it.
        if (GameData* data = GameData::instance())
            data->mission(saved->map_id());
        saved->resume(true);
        field = saved;
        // The mission number is taken from the saved map, so start_mission reads the right record.
        mission = field->map_id();
        return true;
    } catch (const Exception& e) {
        // A saved game that cannot be played is dropped: the block stays
        // empty, so the next start does not meet it again.
        report_assertion(k_gameframe_source, __LINE__, (std::string("Saved game dropped: ") + e.what()).c_str());
        // The file still holds the damaged bytes: kept beside it.
        if (GameHost* game = GameHost::current()) {
            game->profiles().keep_file_at_next_save();
            game->save_profiles();
        }
        close_unplayed();
        return false;
    }
}

// Called from start_mission, so the pop is queued as a deferred task owned by this frame instead
// of running inside on_attached; it checks m_alive and that the manager still holds the frame.
void GameFrame::close_unplayed()
{
    field = nullptr;
    result = Field::k_state_fail;
    Mainframe* mainframe = Mainframe::instance();
    if (mainframe)
        mainframe->add_task(
            [this] {
                if (!m_alive)
                    return;
                FrameManager* manager = this->manager();
                if (manager && manager->contains(this))
                    manager->pop(this, fade_spline_cross(k_fade_ms));
            },
            0, TASK_DEFERRED, this);
}

bool GameFrame::start_new_mission()
{
    SharedPtr<Field> next(new Field);
    try {
        // An empty board would be won at once: a mission without its map
        // is not played.
        if (!next->load_map(mission)) {
            log_error() << "Mission " << mission << " not played: its map " << next->map_path().c_str()
                        << " is missing" << t_io::endl;
            close_unplayed();
            return false;
        }
        next->start();
    } catch (const Exception& e) {
        log_error() << "Mission " << mission << " not played: its map " << next->map_path().c_str()
                    << " cannot be read: " << e.what() << t_io::endl;
        close_unplayed();
        return false;
    }
    field = next;
    return true;
}

void GameFrame::start_mission()
{
    disconnect_field();
    // Mission 0 means resume the saved game, and any other number means start that mission fresh.
    bool fresh = mission != 0;
    if (fresh ? !start_new_mission() : !resume_saved_game())
        return;
    no_stats = false;
    // A resumed game starts with mission_talk_shown already true.
    mission_talk_shown = !fresh;
    result = Field::k_state_playing;
    pending_end = -1;
    elapsed_at_end = 0;

    GameData* data = GameData::instance();
    const MissionData* record = data ? &data->mission(mission) : nullptr;
    if (record) {
        MusicTrack music;
        music.sample = record->music;
        set_music(music);
    }
    // A field with its own background drops the location scene; otherwise the record's factors are
    // applied to the scene.
    if (field->background()) {
        location = nullptr;
    } else if (location) {
        factors.clear();
        if (record)
            for (const auto& [name, value] : record->factors)
                factors[name] = Factor{value, value};
        apply_factors(false);
    }
    // Fight rules set the sprite's view to "fight" and hide the power-up panel and counters.
    const bool fight = field->rules() == GameRules::fight;
    if (sprite())
        sprite()->set_var_by_name(StrCache("view"), StrCache(fight ? "fight" : "norm"));
    powerup_panel.set_hidden(fight);
    m_main_panel.hide_counters(fight);
    if (gameframe_on_iphone()) {
        m_main_panel.set_caption(std::string());
        m_main_panel.show_caption(false);
    } else {
        m_main_panel.set_caption(record ? record->desc : std::string());
        m_main_panel.show_caption(true);
    }
    clear_effects();
    // The field is new or just read: its list is empty.
    for (const Rect<int>& rect : screen_rects(field->rules()))
        field->add_screen_rect(rect);
    update_lock();
    connect_field();
    // Only a fresh start plays the start sample and shows the get-ready effect; a resumed game
    // does not.
    if (fresh) {
        if (Sample* sample = game_start_sample.get()) {
            Sound sound;
            sound.play(sample, false, 0.0f, 1.0f, 0);
        }
        SharedPtr<Sprite> ready;
        read_skin_value(SkinPath("effects.getready"), ready);
        if (ready) {
            ready->set_position(Vector2<float>(0, 0));
            if (gameframe_on_iphone())
                if (auto* text = dynamic_cast<TextSprite*>(ready->find(StrCache("text"), false)))
                    text->set_text(record ? record->desc : std::string());
            attach_effect(ready);
        }
    }
}

// With false, each scene variable's current value is kept in saved before the factor value is
// written; with true, saved is written back, so true only makes sense after false. The scene is
// then fast-forwarded to settle.
void GameFrame::apply_factors(bool restore)
{
    if (!location || !location->scene() || factors.empty())
        return;
    Sprite& scene = *location->scene();
    for (auto& [name, factor] : factors) {
        if (restore) {
            scene.set_var(name, factor.saved);
        } else {
            factor.saved = scene.get_var(name);
            scene.set_var(name, factor.value);
        }
    }
    location->fast_forward(k_factor_settle_ms);
}

// For example, normal rules, a normal profile and no iPhone give (174, 0, 116, 136) and (0, 0,
// 184, 242), while fight rules on iPhone give only (865, 0, 158, 141).
std::vector<Rect<int>> GameFrame::screen_rects(GameRules rules)
{
    const bool fight = rules == GameRules::fight;
    const bool iphone = gameframe_on_iphone();
    const Profile* profile = Profile::current();
    const bool clock = profile && profile->m_kind == GameKind::normal;
    std::vector<Rect<int>> rects;
    if (!fight)
        rects.emplace_back(174, 0, 116, 136);
    if (!fight && clock)
        rects.push_back(iphone ? Rect<int>(0, 0, 184, 153) : Rect<int>(0, 0, 184, 242));
    if (iphone && !fight)
        rects.emplace_back(0, 0, 112, 768);
    if (iphone)
        rects.emplace_back(865, 0, 158, 141);
    return rects;
}

// Pairs with disconnect_field; start_mission disconnects the old field first, so handlers are
// never connected twice.
void GameFrame::connect_field()
{
    relay(field->m_state_changed, &GameFrame::on_field_state);
    relay(field->m_selection_changed, &GameFrame::on_field_mode);
    relay(field->m_half_way, &GameFrame::on_unlocked);
    relay(field->m_cargo, &GameFrame::on_cargo);
    relay(field->m_bonus, &GameFrame::on_powerup_reward);
}

void GameFrame::disconnect_field()
{
    if (!field)
        return;
    field->m_state_changed.disconnect(this);
    field->m_selection_changed.disconnect(this);
    field->m_half_way.disconnect(this);
    field->m_cargo.disconnect(this);
    field->m_bonus.disconnect(this);
}

void GameFrame::tick()
{
    run_pending_end();
    // The location scene is not advanced in lightweight data mode.
    if (location && !option_on(config_dataweight_lightweight))
        location->advance(static_cast<int>(m_step));
    if (field) {
        GameHost* game = GameHost::current();
        field->update(static_cast<int>(m_step), game && game->talk_visible());
        update_warning();
        update_informers();
    }
}

StrCache GameFrame::cursor_id() const
{
    if (!field)
        return StrCache("default");
    // States up to appearing show "stick", states after playing show "wait", and in between the
    // selection decides; selection 2 with the bomb at level 3 gives "dinamite3", and selection 5
    // gives "default".
    const int state = static_cast<int>(field->state());
    if (state <= Field::k_state_appearing)
        return StrCache("stick");
    if (state > Field::k_state_playing)
        return StrCache("wait");
    switch (field->selection()) {
    case 0:
        return StrCache("stick");
    case 1:
        return leveled(Powerup::hammer, "pick", "pick2", "pick3");
    case 2:
        return leveled(Powerup::bomb, "dinamite", "dinamite2", "dinamite3");
    case 3:
        return leveled(Powerup::nippers, "scissors", "nippers", "metalscissors");
    case 4:
        return StrCache("shocker");
    case 6:
        return StrCache("wait");
    default:
        return StrCache("default");
    }
}

void GameFrame::draw(Artist& artist)
{
    if (location)
        location->draw(artist);
    if (field) {
        // Without a location or a field background, the screen is filled grey.
        if (!location && !field->background()) {
            artist.reset_state();
            artist.fill_rect_int(RectI(0, 0, k_screen_width, k_screen_height), Color(0.5f, 0.5f, 0.5f, 1.0f));
        }
        const StrCache id = cursor_id();
        // The cursor's scale and offset are set only when its id changes; with mirroring, the
        // iPhone offset of -38 on x becomes 38.
        if (id != m_cursors.current_id()) {
            m_cursors.select(id);
            UICursor* cursor = m_cursors.current();
            if (gameframe_touch_control() && cursor && cursor->software) {
                cursor->software->set_scale_uniform(touch_scale());
                if (Sprite* child = cursor->software->first_child()) {
                    Vector2<int> offset = touch_cursor_offset();
                    if (gameframe_left_handed())
                        offset.x = -offset.x;
                    child->set_position(Vector2<float>(static_cast<float>(offset.x), static_cast<float>(offset.y)));
                }
            }
        }
        field->draw(artist);
        // The wait sprite is drawn only under touch control while the field waits, and it is
        // ticked with wall-clock time.
        if (gameframe_touch_control() && wait_sprite && static_cast<int>(field->state()) == Field::k_state_waiting) {
            SpriteTick tick;
            tick.value = static_cast<int>(api::time_ms());
            wait_sprite->tick(tick);
            wait_sprite->draw(artist);
        }
    }
    Control::draw(artist);
}

void GameFrame::draw_over(Artist& artist)
{
    if (field) {
        field->draw_over(artist);
        if (clock_shown)
            draw_clock(artist);
    }
    PlayFrame::draw_over(artist);
}

Vector2<int> GameFrame::touch_offset(const Vector2<int>& point) const
{
    if (!gameframe_touch_control() || !field)
        return point;
    const int mode = field->selection();
    // Only selections 1 to 5 are shifted. On iPhone, -38 times 1.5 gives -57, so (500, 400)
    // becomes (443, 343), or (557, 343) when mirrored.
    if (mode < 1 || mode > 5)
        return point;
    const Vector2<int> offset = touch_cursor_offset();
    const float scale = touch_scale();
    int dx = static_cast<int>(static_cast<float>(offset.x) * scale);
    const int dy = static_cast<int>(static_cast<float>(offset.y) * scale);
    if (gameframe_left_handed())
        dx = -dx;
    return Vector2<int>(point.x + dx, point.y + dy);
}

Vector2<int> GameFrame::field_to_screen(const Vector2<float>& point) const
{
    if (field)
        return field->field_to_screen(point);
    return Vector2<int>(static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

Vector2<float> GameFrame::screen_to_field(const Vector2<int>& point) const
{
    if (field)
        return field->screen_to_field(point);
    return Vector2<float>(static_cast<float>(point.x), static_cast<float>(point.y));
}

Vector2<float> GameFrame::pointer_in_field() const
{
    return screen_to_field(touch_offset(pointer_position()));
}

void GameFrame::on_mouse_move(const Vector2<int>& local)
{
    PlayFrame::on_mouse_move(local);
    if (!field)
        return;
    field->set_pointed_cell(field->point_to_cell(pointer_in_field()));
    // The second argument is 1 while a mouse button is held.
    field->pointer_moved(screen_to_field(touch_offset(local)), pressed_button != 0 ? 1 : 0);
}

bool GameFrame::on_key(Key key, KeyState state)
{
    // Any key press sets skip, before the key is handled.
    if (state == state_down)
        skip = true;
    if (field && (key == key_mouse_left || key == key_mouse_right)) {
        const Vector2<float> p = pointer_in_field();
        if (state == state_down) {
            pressed_button = key;
            if (field->press(p, key))
                capture_mouse(1);
        } else if (state == state_up) {
            // pressed_button is reset only by releasing the same key; the field is told of every
            // release.
            if (key == pressed_button)
                pressed_button = 0;
            if (has_mouse_capture())
                release_mouse();
            field->release(p);
        }
    }
    // Developer keys are consumed before PlayFrame sees them.
    if (switches().developer_mode && state == state_down && developer_key(key))
        return true;
    return PlayFrame::on_key(key, state);
}

bool GameFrame::developer_key(Key key)
{
    switch (key) {
    case key_f:
        // Adds 100000 charges to every power-up from hammer to frog that the profile owns at level
        // 1 or more.
        if (Profile* profile = Profile::current())
            for (int p = static_cast<int>(Powerup::hammer); p <= static_cast<int>(Powerup::frog); ++p)
                if (profile->m_powerups[static_cast<std::size_t>(p)].level >= 1)
                    profile->add_powerup_charge(static_cast<Powerup>(p), 100000);
        return true;
    case key_c:
    case key_s:
        complete();
        return true;
    case key_x:
        if (field) {
            // Fails the field without counting statistics.
            no_stats = true;
            field->set_state(GameState::fail);
        }
        return true;
    case key_r:
        start_mission();
        return true;
    default:
        return false;
    }
}

void GameFrame::complete()
{
    // A forced win gives no bonus and no statistics.
    with_bonus = false;
    no_stats = true;
    if (field)
        field->force_win();
}

void GameFrame::on_effect_event(const SpriteLogic::Event& event)
{
    PlayFrame::on_effect_event(event);
    if (event.name == StrCache("effect_end"))
        effect_ended = true;
}

void GameFrame::add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path)
{
    // Only code 'b' is handled here: "(powerup)" gives the panel indicator's centre in screen
    // coordinates; other codes go to PlayFrame.
    if (code != 'b') {
        PlayFrame::add_hint_point(code, rest, path);
        return;
    }
    Powerup p = Powerup::hammer;
    rest.expect("(");
    rest >> p;
    rest.expect(")");
    Vector2<int> centre = powerup_panel.indicator_center(p);
    powerup_panel.local_to_screen(centre);
    path.push_back(centre);
}

void GameFrame::show_menu()
{
    Shell* shell = Shell::instance();
    GameHost* game = GameHost::current();
    if (!shell || !ui())
        return;
    // The Resume guard resumes the shell on every exit, including the early return after "abort".
    shell->pause();
    // Resumed however the dialog ends.
    struct Resume {
        Shell* shell;
        ~Resume() { shell->resume(); }
    } resume{shell};
    MessageDialog dialog(independent_initer(SkinPath("dialogs.game_frame_menu")).self());
    if (switches().developer_mode)
        if (Control* button = dialog.button(StrCache("complete")))
            button->set_hidden(false);
    const StrCache answer = dialog.run_modal(ui()->root());
    if (answer == StrCache("menu") && game) {
        FrameManager& manager = game->shell().frame_manager();
        Frame* bottom = manager.bottom();
        // With more than one frame, the frame just above the bottom is popped; otherwise the
        // bottom frame is.
        Frame* target = manager.frames().size() > 1 ? manager.frame_above(bottom) : bottom;
        if (target)
            manager.pop(target, fade_spline_black_even(k_fade_ms));
    } else if (answer == StrCache("options")) {
        OptionsDlg options(false, false, 100, independent_initer(SkinPath("dialogs.options")).self());
        if (options.run_modal(ui()->root()) == k_result_ok)
            on_options_changed();
    } else if (answer == StrCache("abort")) {
        // Aborting works only before the field passes waiting; factors are restored, and the pop
        // runs at once rather than being queued.
        if (!field || static_cast<int>(field->state()) > Field::k_state_waiting)
            return;
        field->flush_objects();
        apply_factors(true);
        disconnect_field();
        field = nullptr;
        result = Field::k_state_fail;
        if (FrameManager* manager = this->manager())
            if (manager->contains(this))
                manager->pop(this, fade_spline_cross(k_fade_ms));
    } else if (answer == StrCache("complete") && switches().developer_mode) {
        complete();
    }
}

} // namespace vek
