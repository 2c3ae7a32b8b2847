/*
 * Game is the one shell registered as "game", reachable through instance() between its
 * construction and destruction. create builds and registers it, start attaches the shared tooltip
 * and talk dialog, run shows the logos, loads stage 1, waits for the fade, creates the game data
 * and runs the title screen, and stop undoes start before saving the profiles. play runs a new
 * game's opening scene, then map screens until one ends with something other than restart or
 * suspend. Resources load either by stage masks or by the progress filters, depending on the
 * lightweight option. Talks pass through two counters and a once-per-player set.
 */
#include "Game/service/game.h"

#include "Game/data/gamedata.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/editor/editorframe.h"
#include "Game/frontend/sceneframe.h"
#include "Game/frontend/talkdlg.h"
#include "Game/frontend/titleframe.h"
#include "Game/quest/quest.h"
#include "Game/screens/mapframe.h"
#include "Game/scripts/scripts.h"

#include "UI/framemanager.h"
#include "UI/loadframe.h"
#include "UI/messagedialog.h"
#include "UI/rootcontrol.h"
#include "UI/ui.h"

#include "audio/sound.h"

#include "mainframe/application.h"
#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/files.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/textio.h"

namespace vek {

// Both preload and load_stage_groups return at once unless this option is on.
const ConfigVar config_dataman("dataman", "preload");
const ConfigOption config_dataman_preload(config_dataman, "preload");

namespace {

// Set by the constructor and cleared only by the destructor of that same instance.
Game* s_game = nullptr;

// The map screen results that make play open a new map screen.
const StrCache k_game_restart("restart");
const StrCache k_game_suspend("suspend");
const SkinPath k_save_failed_node("dialogs.save_failed");

// The publisher's files, beside the working folder.
const char* const k_play_url = "play.url";
const char* const k_publisher_program = "fscommand/wgame.exe";

// Idle mode 1: the loop sleeps only while someone asks it to (a pause).
constexpr int k_idle_on_request = 1;

// Wraps a filter on resource names as a Res predicate; a record without an id never matches.
template <class Filter>
Res::Predicate by_name(Filter filter)
{
    return [filter](const Type&, const ResID* id, const ResRecord*) { return id && filter(id->m_name.str()); };
}

SharedPtr<TalkDlg> make_talk_dialog()
{
    return SharedPtr<TalkDlg>(new TalkDlg(Control::independent_initer(SkinPath("dialogs.talk")).self()));
}

} // namespace

// Scripts and the editor maker are registered here and taken back in the destructor.
Game::Game(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui)
    : Shell(node, std::move(window), std::move(ui)), m_tooltip(Control::empty_initer().self()),
      m_run_command(api::run_command)
{
    s_game = this;
    make_current(this);
    set_name("game");
    // The dialog last: the shell's part and the store exist by then.
    m_talk = make_talk_dialog();
    Quest::register_scripts(area_scripts());
    MapFrame::set_editor_maker([](int map) {
        return SharedPtr<Frame>(new EditorFrame(map, Control::independent_initer(SkinPath("frames.editor_frame")).self()));
    });
}

// A pending save notice captures this, so its task is removed here as well as in stop.
Game::~Game()
{
    if (s_game == this)
        s_game = nullptr;
    // The members go before the host's own part: none of them may find it.
    if (GameHost::current() == this)
        make_current(nullptr);
    MapFrame::set_editor_maker(nullptr);
    Quest::register_scripts({});
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(&m_save_notice);
}

// Null when can_start_service refuses; otherwise the Mainframe's registration holds the game in a
// shared pointer.
Game* Game::create(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui)
{
    if (!can_start_service("game"))
        return nullptr;
    Game* game = new Game(node, std::move(window), std::move(ui));
    Mainframe::instance()->register_service(SharedPtr<Service>(game));
    return game;
}

// Does nothing when there is no game or no Mainframe.
void Game::destroy()
{
    Mainframe* mainframe = Mainframe::instance();
    if (s_game && mainframe)
        mainframe->unregister_service(SharedPtr<Service>(s_game));
}

Game* Game::instance()
{
    return s_game;
}

std::string Game::profiles_path()
{
    return api::personal_dir() + "game.cfg";
}

// --- Life cycle.

void Game::start()
{
    Shell::start();
    set_idle_mode(k_idle_on_request);
    // Only a broken load sets the flag; every other result leaves it as it was.
    if (m_profiles.load(profiles_path()) == ProfileStore::broken)
        m_profiles_broken = true;
    // Attached after Shell::start, so the root exists, and detached in stop before Shell::stop.
    ui()->root()->attach(m_talk.get());
    m_tooltip.load_skin(SkinPath("controls.tooltip"));
    ui()->root()->attach(&m_tooltip);
}

void Game::stop()
{
    // Each control is detached only while it is still attached, so a stop after a partial start
    // does not detach twice.
    RootControl* root = ui()->root();
    if (m_tooltip.parent() == root)
        root->detach(&m_tooltip);
    if (m_talk->parent())
        m_talk->detach_self();
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(&m_save_notice);
    Shell::stop();
    GameData::destroy();
    // A failed run never overwrites the players' file. The screens are
    // gone: a failure here is only logged.
    const Application* application = Application::instance();
    // Without an application the run counts as not failed, and the profiles are saved.
    if (!application || !application->failed())
        m_profiles.save();
}

// --- The players' file.

bool Game::save_profiles()
{
    std::string reason;
    // Failures, then a success, then a failure are told twice: at the first failure and at the one
    // after the success.
    if (m_profiles.save(&reason)) {
        m_save_failure_told = false;
        return true;
    }
    // The saves that follow mostly fail alike: told once until one succeeds.
    if (!m_save_failure_told) {
        m_save_failure_told = true;
        show_save_failure(reason);
    }
    return false;
}

void Game::show_save_failure(const std::string& reason)
{
    Mainframe* mainframe = Mainframe::instance();
    if (!mainframe)
        return;
    // Queued once under m_save_notice so that stop and the destructor can remove it; the UI is
    // checked again because the task runs later, and reason is captured by value.
    mainframe->add_task(
        [this, reason] {
            RootControl* root = ui() ? ui()->root() : nullptr;
            if (!root)
                return;
            // run_modal keeps the task inside the dialog until the player closes it.
            MessageDialog notice(Control::independent_initer(k_save_failed_node).self());
            notice.set_data("reason", reason);
            notice.run_modal(root);
        },
        0, TASK_ONCE, &m_save_notice);
}

void Game::run()
{
    Shell::run();
    // The publisher's build shows a different folder, picture name and number, and runs its
    // commands after the title.
    if (option_on(config_publisher_zembra))
        show_logo(FilePath("fsdata/"), "splash", -2);
    else
        show_logo(FilePath("iface/logo/"), "logo", 0);
    load_stage(1);
    Mainframe* mainframe = Mainframe::instance();
    // The loop keeps running while the frames fade; the game data is created only after the fade
    // ends.
    mainframe->run_while([this] { return frame_manager().is_fading(); });
    GameData::create();
    // The store loaded before the game data: what its players name is
    // checked now, before any screen goes there.
    m_profiles.fit_game_data(*GameData::instance());
    ui()->set_cursor_shown(true);
    SharedPtr<TitleFrame> title(new TitleFrame(Control::independent_initer(SkinPath("frames.title_frame")).self()));
    frame_manager().run_modal(title, fade_spline_black(0, 500));
    // The title frame is released as soon as its modal run returns.
    title = nullptr;
    if (option_on(config_publisher_zembra))
        run_publisher_commands();
}

void Game::quit()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->quit();
}

// No shell runs any of them: the page goes to the desktop's opener, and the
// publisher's own program is one for another system.
void Game::run_publisher_commands()
{
    open_publisher_file(k_play_url);
    // The program is never run, only logged.
    if (api::file_exists(k_publisher_program))
        application_log() << "Not run: " << k_publisher_program << " is a Windows program." << t_io::endl;
}

void Game::open_publisher_file(const std::string& file)
{
    if (api::file_exists(file))
        m_run_command({"xdg-open", file});
}

StrCache Game::play()
{
    // The test hook replaces the whole play, including the profile selection.
    if (m_play_story)
        return m_play_story();
    // With no current player, "default" is selected; the line after assumes that select always
    // leaves a current profile.
    if (!m_profiles.current())
        m_profiles.select("default");
    Profile* profile = m_profiles.current();
    // m_story is 0 while the opening scene loads and plays, so stage 2 picks story 0's resources,
    // and it goes back to -1 afterwards.
    if (!profile->is_game_started()) {
        profile->new_game();
        m_story = 0;
        load_stage(2);
        SharedPtr<SceneFrame> scene(
            new SceneFrame(0, Control::independent_initer(SkinPath("frames.scene_frame")).self()));
        frame_manager().run_modal(scene, fade_spline_black(1000, 1000));
        m_story = -1;
    }
    // Lightweight data loads stage 3 before the maps and stage 5 after them, unless the program is
    // quitting.
    const bool lightweight = option_on(config_dataweight_lightweight);
    if (lightweight)
        load_stage(3);
    StrCache result;
    // A map ending in "restart" or "suspend" builds a new MapFrame; any other result, the empty
    // one included, ends the play.
    do {
        SharedPtr<MapFrame> map(new MapFrame(Control::independent_initer(SkinPath("frames.map_frame")).self()));
        result = frame_manager().run_modal(map, fade_spline_black_even(map->fade_time()));
    } while (result == k_game_restart || result == k_game_suspend);
    if (lightweight && !Mainframe::instance()->is_quitting())
        load_stage(5);
    return result;
}

// --- Staged loading.

// Whether the window system activated the window before the logos ended
// is a race (under X without a window manager, or on a busy machine): the
// start loads as an active window does, so every start takes the same way
// to the title; a window the player left does not load.
void Game::load_stage(int stage)
{
    // While the player has paused, nothing loads or drops.
    if (paused_by_player())
        return;
    if (option_on(config_dataweight_lightweight))
        load_stage_groups(stage);
    else
        preload();
}

void Game::preload()
{
    Res* res = Res::instance();
    if (!option_on(config_dataman_preload) || !res)
        return;
    Res::Predicate load;
    Res::Predicate drop;
    // A story scene comes first, then the startup resources when no frame is up yet, and only then
    // the player's progress.
    if (m_story != -1) {
        const int story = m_story;
        load = by_name([story](const std::string& name) { return is_story_resource(name, story); });
    } else if (!frame_manager().top()) {
        load = by_name(is_startup_resource);
    } else if (GameData::instance() && Profile::current()) {
        // The progress is the current player's: without one (or without the
        // game data) there is none to follow.
        const int stage = GameData::instance()->quest().progress_stage();
        // With level 2 loaded and stage 3 reached, stale resources drop and progress loads from 2
        // to 3. Going back to stage 1 drops stale resources, but nothing loads and the level stays
        // at 2.
        if (stage != m_loaded_level)
            drop = by_name([this](const std::string& name) { return m_progress.is_stale(name); });
        if (!m_base_loaded || m_loaded_level < stage) {
            const bool base_loaded = m_base_loaded;
            const int from = m_loaded_level;
            load = by_name([this, base_loaded, from, stage](const std::string& name) {
                return m_progress.is_progress(name, base_loaded, from, stage);
            });
            m_base_loaded = true;
            m_loaded_level = stage;
        }
    }
    if (drop)
        res->drop(drop);
    // The loading screen appears only when the filter still has something unloaded.
    if (load && res->has_unloaded(load))
        show_load_frame(load, false);
}

void Game::load_stage_groups(int stage)
{
    if (!option_on(config_dataman_preload))
        return;
    // What to load and drop comes from stage_plan, using the stage and the current story scene.
    const StagePlan plan = stage_plan(stage, m_story);
    load_masked(plan.load, plan.drop, plan.quick);
}

void Game::load_masked(const StageMask& load, const StageMask& drop, bool quick)
{
    Res* res = Res::instance();
    if (!res)
        return;
    // The drop runs before the load; a mask with no bits is skipped, and a load that showed its
    // screen then drops the loading screen's own resources.
    if (drop.bits != 0)
        res->drop(by_name([drop](const std::string& name) { return is_stage_resource(name, drop); }));
    if (load.bits == 0)
        return;
    const Res::Predicate filter = by_name([load](const std::string& name) { return is_stage_resource(name, load); });
    if (res->has_unloaded(filter)) {
        show_load_frame(filter, quick);
        res->drop(by_name(is_load_screen_resource));
    }
}

void Game::show_load_frame(const Res::Predicate& filter, bool quick)
{
    SharedPtr<LoadFrame> frame(
        new LoadFrame(filter, quick, Control::independent_initer(SkinPath("frames.load_frame")).self()));
    frame_manager().run_modal(frame, fade_spline_black(250, 250));
}

// Safe without game data; usable and room_level below assume that the game data exists.
bool Game::Locations::quest_started() const
{
    GameData* data = GameData::instance();
    return data && data->quest().is_started();
}

bool Game::Locations::usable(int location) const
{
    return GameData::instance()->quest().is_location_usable(location, -1, false);
}

bool Game::Locations::room_level(int location, int& level) const
{
    const auto& rooms = GameData::instance()->m_rooms;
    const auto room = rooms.find(location);
    if (room == rooms.end())
        return false;
    level = room->second.level;
    return true;
}

// --- Talks and sounds.

void Game::enable_talks(bool on)
{
    // The two calls nest as counts: enabling twice and disabling once leaves 1, so talks are
    // allowed until one block makes them not allowed.
    m_talks_enabled += on ? 1 : -1;
}

void Game::block_talks(bool on)
{
    m_talks_blocked += on ? 1 : -1;
}

bool Game::talks_allowed() const
{
    return m_talks_blocked <= 0 && m_talks_enabled > 0;
}

StrCache Game::show_talk(const StrCache& id, bool wait)
{
    if (!talks_allowed())
        return StrCache();
    GameData* data = GameData::instance();
    const TalkData* talk = data ? data->find_talk(id) : nullptr;
    if (!talk)
        return StrCache();
    // Without a player the talk shows and nothing remembers it.
    if (talk->once)
        if (Profile* profile = Profile::current())
            if (!profile->m_shown_talks.insert(id).second)
                return StrCache();
    if (!talk->sound.empty())
        play_sound(talk->sound);
    // The dialog is filled first, then the observer is told, and only then does the dialog run.
    m_talk->set_replies(talk->replies);
    m_talk->m_complete = talk->complete;
    for (const Talk::Phrase& phrase : talk->phrases)
        m_talk->add_page(phrase);
    if (m_talk_observer)
        m_talk_observer(id, wait);
    return m_talk->run(wait);
}

void Game::close_talk()
{
    m_talk->close();
}

bool Game::talk_visible() const
{
    return m_talk->is_shown();
}

void Game::set_talk_picture(SharedPtr<Sprite> picture)
{
    m_talk->set_picture(std::move(picture));
}

void Game::set_talk_var(const std::string& key, const std::string& value)
{
    m_talk->set_data(key, value);
}

void Game::play_sound(const StrCache& id)
{
    // The observer is told before the lookup, so it also hears about ids that have no record.
    if (m_sound_observer)
        m_sound_observer(id);
    GameData* data = GameData::instance();
    const SoundData* record = data ? data->find_sound(id) : nullptr;
    if (!record)
        return;
    // The record's own handle resolves on first use and keeps the sample
    // while the channel plays out.
    Sample* sample = const_cast<SoundData*>(record)->sample.get();
    // A local Sound is started and then released at once; only the sample stays held.
    Sound sound;
    sound.play(sample, false, 0.0f, record->volume, 0);
}

} // namespace vek
