/*
 * Drives the point-and-click screen of one location around a LocationScene. on_attached connects
 * the quest's signals and queues start, which builds and enters the scene; on_detach drops queued
 * tasks and links, then leaves the scene if it was entered. While attached, tick advances the
 * scene, and quest signals drive the cursor, held sprite, blocker, sounds and missions. Deferred
 * tasks and slots check m_alive, which the destructor clears.
 */
#include "Game/screens/locationframe.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/gamerecords.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/data/switches.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"
#include "Game/quest/quest.h"
#include "Game/screens/gameframe.h"

#include "UI/controliniter.h"
#include "UI/framemanager.h"
#include "UI/shell.h"
#include "UI/tooltip.h"

#include "sprite/framesprite.h"
#include "sprite/sprite.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"

#include "skin/skinpath.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "Math/matrix.h"

#include "base/textio.h"

#include <cmath>
#include <map>

namespace vek {

namespace {

const StrCache k_locationframe_default("default");
const StrCache k_empty("empty");
const StrCache k_action("action");
const StrCache k_gears("gears");
const StrCache k_mission("mission");
const StrCache k_match3("match3");
const StrCache k_unusable_talk("common_location_unusable");

// The ambient loop's sound tag.
constexpr int k_ambient_tag = 254;
// A location's resources are staged after the game's own seven.
constexpr int k_location_stage_base = 7;

Quest& locationframe_quest()
{
    return GameData::instance()->quest();
}

bool locationframe_touch_control()
{
    return option_on(config_control_touch);
}

// Without a profile nothing is mirrored.
bool locationframe_left_handed()
{
    const Profile* profile = Profile::current();
    return profile && profile->m_ui.m_second_flag;
}

// The desktop's value under the mouse, else the iPad's or the phone's.
template <class T>
T per_device(const T& mouse, const T& ipad, const T& other)
{
    // The mouse control wins over the device: an iPad under mouse control takes the first value.
    if (option_on(config_control_mouse))
        return mouse;
    return option_on(config_device_ipad) ? ipad : other;
}

} // namespace

Vector2<float> LocationFrame::held_offset()
{
    // Example: on a phone the held thing is drawn at (-44, -44) from the pointer; set_cursor and
    // draw_over read this on each use.
    return per_device(Vector2<float>(0, 0), Vector2<float>(-24, -24), Vector2<float>(-44, -44));
}

Vector2<float> LocationFrame::badge_offset()
{
    return per_device(Vector2<float>(0, 0), Vector2<float>(-38, 8), Vector2<float>(-28, 28));
}

float LocationFrame::held_scale()
{
    return per_device(1.0f, 1.25f, 1.75f);
}

float LocationFrame::badge_scale()
{
    return per_device(1.0f, 1.0f, 1.5f);
}

LocationFrame::LocationFrame(int index, ControlIniter& initer)
    : ZoomFrame(initer),
      m_quest_panel(this, independent_initer(SkinPath("panels.quest")).self()),
      m_powerup_panel(independent_initer(SkinPath("panels.powerup")).self()),
      m_close(child_initer(StrCache("close")).self()),
      m_blocker(empty_initer().self()),
      m_location(index),
      m_ambient(Sound::group_ambient, k_ambient_tag)
{
    m_main_panel.set_caption(GameData::instance()->room(index).desc);
    // Deferred, so the click runs from the main loop, not inside the button's own handling.
    m_close.clicked.connect_deferred(
        [this] {
            if (m_alive)
                leave(-1);
        },
        this);
}

LocationFrame::~LocationFrame()
{
    // Calls still queued run as the tasks go, and find the frame dying.
    m_alive = false;
    // Disconnecting first means no click is queued after the queue is purged.
    m_close.clicked.disconnect(this);
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    disconnect_quest();
}

// --- Attaching and detaching.

void LocationFrame::on_attached()
{
    ZoomFrame::on_attached();
    m_leaving = false;
    m_blocker.load_skin(skin_path().join_name(StrCache("blocker")));
    if (locationframe_touch_control()) {
        ResHandle<Sprite> book(ResID("cursors/book.spr", 0));
        if (const Sprite* pristine = book.get()) {
            SharedPtr<Sprite> copy = copy_sprite(const_cast<Sprite*>(pristine));
            const Vector2<float> shift =
                option_on(config_device_iphone) ? Vector2<float>(90, -190) : Vector2<float>(80, -160);
            // Not yet laid out: a blocker sized after the frame takes the
            // frame's height, or the book would sit above the screen.
            const int height = m_blocker.sy_snap == SSnap::relative ? size().y + m_blocker.sy : m_blocker.sy;
            // Example: a blocker at y 0 with relative height -100 in a 768-high frame is 668 high,
            // so off the iPhone the book sits at y 667 - 160 = 507.
            copy->set_position(
                Vector2<float>(float(m_blocker.x) + shift.x, float(m_blocker.y + height - 1) + shift.y));
            m_blocker.set_sprite(copy);
        }
    }
    m_cursor = k_locationframe_default;
    add_key_listener(0);
    // Links come before start, so quest signals during the build and entry already reach the
    // frame.
    connect_quest();
    attach(&m_quest_panel);
    if (Profile* profile = Profile::current())
        profile->m_in_location = true;
    // start runs from the main loop after the attach, and the task is keyed to this so that detach
    // and destruction can drop it.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task(
            [this] {
                if (m_alive)
                    start();
            },
            0, TASK_DEFERRED, this);
}

void LocationFrame::connect_quest()
{
    Quest& q = locationframe_quest();
    Connections& links = m_location_links;
    // Each link goes into m_location_links, so disconnect_quest cuts them all in one call.
    relay(links, q.m_thing_selected, &LocationFrame::on_held_thing);
    relay(links, q.m_pointed_value, &LocationFrame::on_pointed_value);
    relay(links, q.m_ambient_changed, &LocationFrame::on_ambient);
    relay(links, q.m_music_changed, &LocationFrame::on_music);
    relay(links, q.m_change_location, &LocationFrame::leave);
    relay(links, q.m_start_mission, &LocationFrame::on_mission_start);
    links.connect(q.m_cursor_changed, [this](StrCache cursor) { set_cursor(cursor); });
    links.connect(q.m_busy, [this](bool busy) { on_busy(busy); });
    links.connect(q.m_pointed_caption, [this](const std::string& text) { show_caption(text); });
}

void LocationFrame::disconnect_quest()
{
    m_location_links.disconnect_all();
}

void LocationFrame::start()
{
    GameHost* game = GameHost::current();
    // Under lightweight data, location 3 loads stage 10; a negative index loads none.
    if (game && option_on(config_dataweight_lightweight) && m_location.index() >= 0)
        game->load_stage(m_location.index() + k_location_stage_base);
    m_unusable_shown = false;
    m_location.enter();
    m_entered = true;
    if (const SharedPtr<Sprite>& scene = m_location.scene())
        scene->get_logic().events.connect([this](const SpriteLogic::Event& event) { on_effect_event(event); },
                                          this);
    const Profile* profile = Profile::current();
    // A saved match-3 game resumes at once as mission 0.
    if (profile && !profile->m_saved_game.empty())
        run_mission(0);
    glint(false);
    if (game)
        game->save_profiles();
}

void LocationFrame::on_detach()
{
    // Requests still queued run once now, while the quest still knows the
    // location.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    // The scene leaves only if start ran: a frame detached before its deferred start never
    // entered.
    disconnect_quest();
    remove_key_listener();
    if (m_entered) {
        m_entered = false;
        m_location.leave();
    }
    ZoomFrame::on_detach();
}

void LocationFrame::leave(int target)
{
    FrameManager* manager = this->manager();
    if (m_leaving || !manager || !manager->contains(this))
        return;
    m_leaving = true;
    m_target = target;
    if (Profile* profile = Profile::current())
        profile->m_in_location = false;
    manager->pop(this, fade_spline_cross(k_leave_fade_ms));
}

// --- Play.

void LocationFrame::tick()
{
    // The same step feeds the hint charge and the scene clock.
    locationframe_quest().add_hint_charge(static_cast<int>(m_step));
    m_location.advance(static_cast<int>(m_step));
}

void LocationFrame::draw_scene(Artist& artist)
{
    m_location.draw(artist);
}

void LocationFrame::on_point()
{
    ZoomFrame::on_point();
    // The quest learns the pointer in scene coordinates, then its caption for that point is shown.
    m_location.point_at(screen_to_scene(pointer_position()));
    show_caption(locationframe_quest().pointed_caption());
}

void LocationFrame::on_mouse_move(const Vector2<int>& local)
{
    m_location.point_at(screen_to_scene(local));
}

void LocationFrame::on_scene_click(Key key, KeyState state)
{
    m_location.click(key, state);
}

void LocationFrame::show_caption(const std::string& text)
{
    GameHost* game = GameHost::current();
    if (!game || !is_pointed())
        return;
    Tooltip& tooltip = game->tooltip();
    if (text.empty()) {
        tooltip.hide();
        return;
    }
    tooltip.show(text, this);
    if (!is_touch_ready())
        tooltip.hide();
}

void LocationFrame::on_busy(bool busy)
{
    if (busy) {
        // Attached once, so repeated busy signals do not stack it; the caption clears while
        // scripts run.
        if (m_blocker.parent() != this)
            attach(&m_blocker);
        show_caption(std::string());
        return;
    }
    if (m_blocker.parent() == this)
        detach(&m_blocker);
    // The pointer may have moved while blocked, so the quest is told where it is now before the
    // caption and the usable check.
    m_location.point_at(screen_to_scene(pointer_position()));
    show_caption(locationframe_quest().pointed_caption());
    check_usable();
}

// --- Cursor and the held thing.

void LocationFrame::set_cursor(StrCache name)
{
    m_cursor = name;
    // m_cursor keeps the quest's name while mapped is what shows, so a later change of the held
    // thing can map it again.
    StrCache mapped = name;
    if (m_held_sprite) {
        if (name == k_locationframe_default)
            mapped = k_empty;
        else if (name == k_action)
            mapped = k_gears;
        else if (name == k_mission)
            mapped = k_match3;
    }
    // Example: on a phone, a held sprite with pivot (0, 0) and size (64, 64) gives x = 0 - 48 + 44
    // + 28 = 24 and y = -32; the badge's pivot adds half its own size, at scale 1.5.
    if (m_held_sprite && (mapped == k_gears || mapped == k_match3)) {
        UICursor* badge = m_cursors.find(mapped);
        if (badge && badge->software) {
            Sprite& held = *m_held_sprite;
            Sprite& sprite = *badge->software;
            const Vector2<float> held_at = held_offset();
            const Vector2<float> badge_at = badge_offset();
            float x = held.pivot().x - 0.75f * held.size().x - held_at.x - badge_at.x;
            // Mirrored like the held thing in draw_over.
            if (locationframe_left_handed())
                x = -x;
            const float y = held.pivot().y - 0.75f * held.size().y - held_at.y - badge_at.y;
            sprite.set_pivot(Vector2<float>(x + sprite.size().x * 0.5f, y + sprite.size().y * 0.5f));
            sprite.set_scale_uniform(badge_scale());
        }
    }
    m_cursors.select(mapped);
    // With no cursor selected, the knapsack's cursor goes back to its default.
    if (UICursor* current = m_cursors.current())
        m_quest_panel.knapsack().set_cursor(*current);
    else
        m_quest_panel.reset_cursor();
}

void LocationFrame::on_held_thing(StrCache thing)
{
    // Dropped first in every case, so an empty thing name clears the hold.
    m_held_sprite = nullptr;
    if (!thing.empty()) {
        m_held_sprite = copy_sprite(GameData::instance()->thing(thing).sprite.get());
        if (m_held_sprite)
            m_held_sprite->set_state(locationframe_quest().context().pointed_value);
    }
    set_cursor(m_cursor);
}

void LocationFrame::on_pointed_value(int value)
{
    if (m_held_sprite)
        m_held_sprite->set_state(value);
}

void LocationFrame::draw_over(Artist& artist)
{
    // The held thing also shows over the knapsack, and only under the three cursor names that
    // set_cursor maps while something is held.
    const bool pointed = is_pointed() || m_quest_panel.knapsack().is_pointed();
    if (m_held_sprite && pointed && (m_cursor == k_action || m_cursor == k_locationframe_default || m_cursor == k_mission)) {
        Vector2<float> shift = held_offset();
        if (locationframe_left_handed())
            shift.x = -shift.x;
        const Vector2<int> at = pointer_position();
        m_held_sprite->set_position(Vector2<float>(float(at.x) + shift.x, float(at.y) + shift.y));
        m_held_sprite->set_scale_uniform(held_scale());
        m_held_sprite->tick({-1, static_cast<int>(m_clock)});
        m_held_sprite->draw(artist);
    }
    ZoomFrame::draw_over(artist);
}

// --- Keys and hints.

bool LocationFrame::on_key(Key key, KeyState state)
{
    if (state == state_down) {
        if (key == key_escape) {
            leave(-1);
            return true;
        }
        if (key == key_space)
            return true;
        if (key == key_z && switches().developer_mode) {
            mark_zones();
            return true;
        }
    }
    return ZoomFrame::on_key(key, state);
}

void LocationFrame::mark_zones()
{
    std::vector<QuestZone*> zones;
    locationframe_quest().collect_zones(zones);
    if (!sprite())
        set_sprite(SharedPtr<Sprite>(new Sprite));
    Sprite& own = *sprite();
    for (QuestZone* zone : zones) {
        Sprite* zone_sprite = zone->sprite();
        if (!zone_sprite || zone->state() != QuestZone::active)
            continue;
        zone_sprite->visit_sprites(
            [&own](Sprite* s) {
                if (s->clickability() != Sprite::Clickability::full)
                    return;
                // The world matrix is taken apart: row 2 is the position, the angle of row 0 the
                // rotation, and the lengths of rows 0 and 1 the scales; row 0 of (0, 2) gives pi/2
                // and x scale 2.
                const Matrix3& m = s->world_transform();
                SharedPtr<FrameSprite> mark(new FrameSprite);
                mark->set_solid(true);
                mark->set_position(Vector2<float>(m.m[2][0], m.m[2][1]));
                mark->set_rotation(std::atan2(m.m[0][1], m.m[0][0]));
                mark->set_scale(Vector2<float>(std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1]),
                                               std::sqrt(m.m[1][0] * m.m[1][0] + m.m[1][1] * m.m[1][1])));
                mark->set_size(s->size());
                mark->set_pivot(s->pivot());
                mark->set_color(Color(0, 1, 0, 0.5f));
                auto* timer = new SpriteTimer;
                timer->set_period(k_mark_ms);
                mark->set_timer(timer);
                mark->set_temporary(true);
                own.add_child(mark);
            },
            SpriteBase::visit_self | SpriteBase::visit_children | SpriteBase::visit_descendants);
    }
}

void LocationFrame::add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path)
{
    switch (code) {
    case 'm': {
        const Vector2<int> at = m_close.position();
        const Vector2<int> size = m_close.size();
        // Code m: the close button's centre, rounded down; at (10, 20) with size (41, 31) this
        // gives (30, 35).
        path.push_back(Vector2<int>(at.x + (size.x - 1) / 2, at.y + (size.y - 1) / 2));
        return;
    }
    case '*': {
        Vector2<float> centre;
        // Code *: the named zone's centre, turned to screen; a name with no sprite adds no point.
        if (m_location.zone_center(StrCache(rest.read_token().c_str()), centre))
            path.push_back(scene_to_screen(centre));
        return;
    }
    case '!': {
        Vector2<int> point;
        // Code !: the named thing's point in the knapsack, if it has one.
        if (m_quest_panel.knapsack().thing_screen_point(StrCache(rest.read_token().c_str()), point))
            path.push_back(point);
        return;
    }
    default:
        ZoomFrame::add_hint_point(code, rest, path);
    }
}

// --- Missions.

bool LocationFrame::ambient_mutable() const
{
    return GameData::instance()->room(m_location.index()).ambient_mutable;
}

void LocationFrame::set_ambient_volume(float factor)
{
    m_ambient_volume = factor;
    m_ambient.set_volume(factor);
}

void LocationFrame::run_mission(int mission)
{
    // Above zero during the mission, so check_usable stays quiet; the guard lowers it if anything
    // throws.
    ++m_mission_depth;
    // Lowered however the mission ends.
    struct Depth {
        int& depth;
        bool lowered = false;
        ~Depth()
        {
            if (!lowered)
                --depth;
        }
    } depth{m_mission_depth};
    int played = mission;
    int result = Field::k_state_win;
    // With skip_missions a non-zero mission is not played: its prizes are collected and it counts
    // as won.
    if (switches().skip_missions && mission != 0) {
        collect_mission_prizes(mission);
    } else {
        const bool mutable_ambient = ambient_mutable();
        // The ambient loop is muted for the mission and set back to full after it, only where the
        // room allows it.
        if (mutable_ambient && m_ambient_volume != 0.0f)
            set_ambient_volume(0.0f);
        SharedPtr<GameFrame> frame(
            new GameFrame(mission, &m_location, true, independent_initer(SkinPath("frames.game_frame")).self()));
        frame->m_options_changed.connect([this] { on_mission_options(); }, this);
        run_over(frame, fade_spline_cross(frame->fade_time()));
        played = frame->mission;
        result = frame->result;
        if (mutable_ambient && m_ambient_volume != 1.0f)
            set_ambient_volume(1.0f);
        frame->m_options_changed.disconnect(this);
    }
    // The quest hears the mission the frame reports, which may differ from the one asked for.
    locationframe_quest().on_mission_complete(played, result);
    --m_mission_depth;
    // Lowered by hand before check_usable, so the check sees the depth after this mission; the
    // flag stops the guard from lowering it again.
    depth.lowered = true;
    check_usable();
}

void LocationFrame::on_mission_start(int mission)
{
    run_mission(mission);
    if (GameHost* game = GameHost::current())
        game->save_profiles();
}

void LocationFrame::on_mission_options()
{
    // Only the sound is muted, while m_ambient_volume stays 0, so run_mission still restores full
    // volume afterwards.
    if (ambient_mutable())
        m_ambient.set_volume(0.0f);
}

void LocationFrame::check_usable()
{
    GameHost* game = GameHost::current();
    // No talk without the host's leave, during a mission, or twice in one visit.
    if (!game || !game->talks_allowed() || m_mission_depth > 0 || m_unusable_shown)
        return;
    Quest& q = locationframe_quest();
    if (q.is_location_usable(m_location.index(), -1, false))
        return;
    // Any hint left means something can still be done here, so the talk waits.
    std::multimap<int, std::string> hints;
    q.collect_hints(hints);
    if (!hints.empty())
        return;
    m_unusable_shown = true;
    if (const SharedPtr<Sprite>& sprite = m_close.sprite())
        sprite->set_state_bits(k_unusable_bit, k_unusable_bit);
    game->show_talk(k_unusable_talk, false);
}

void LocationFrame::glint(bool now)
{
    // A zone glints only on top and unpaused; the next run is scheduled either way while the frame
    // is attached.
    if (now && is_top()) {
        Shell* shell = Shell::instance();
        if (!shell || !shell->paused())
            locationframe_quest().glint_random_zone();
    }
    Mainframe* mainframe = Mainframe::instance();
    if (!mainframe || !is_attached())
        return;
    // With k_glint_ms 5000 the delay runs from 5000 to 5000 + 32767 * 5000 / 32768 = 9999 ms.
    const int delay = k_glint_ms + (sprite_random() % 32768) * k_glint_ms / 32768;
    mainframe->add_task(
        [this] {
            if (m_alive)
                glint(true);
        },
        delay, TASK_ONCE, this);
}

// --- Sounds.

void LocationFrame::on_ambient(ResHandle<Sample> sample)
{
    const Sample* playing = sample.get();
    if (!playing) {
        m_ambient.stop();
        m_ambient_sample = ResHandle<Sample>(1);
        return;
    }
    m_ambient_sample = sample;
    m_ambient.play(playing, true, 0.0f, m_ambient_volume, -1);
}

void LocationFrame::on_music(ResHandle<Sample> sample)
{
    MusicTrack music;
    music.sample = sample;
    music.position_ms = -2;
    music.volume = 1.0f;
    set_music(music);
}

} // namespace vek
