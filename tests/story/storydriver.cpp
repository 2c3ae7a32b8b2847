/*
 * Plays a story walkthrough on the real game, with a window that has no native one, a null artist
 * and a manual clock, and writes what each step changed as lines of a text record. The
 * walkthrough's lines become Steps; run() starts the services, builds the game and hands control
 * to the main loop, where a periodic tick task reads the top screen, clears talks, dialogs and
 * menus, waits until the map or a location is settled, and then finishes the pending step by
 * comparing snapshots before starting the next one. Missions are skipped and paid from the bake
 * record, except those in the options' played and given-up sets: the mission bot plays those, or
 * the menu gives them up, inside the tick. A change of area saves the profile and builds the game
 * again from the saved file. record_diff compares two records line by line.
 */
#include "storydriver.h"

#include "missionbot.h"

#include "../engine/Art/faketexture.h"
#include "../engine/Art/nullartist.h"
#include "../engine/UI/shelltest.h"
#include "../engine/audio/audiorig.h"
#include "../engine/base/tempdir.h"
#include "../content/contentservices.h"

#include "Game/data/gamedata.h"
#include "Game/frontend/maindlg.h"
#include "Game/frontend/newprofiledlg.h"
#include "Game/frontend/sceneframe.h"
#include "Game/frontend/talkdlg.h"
#include "Game/frontend/titleframe.h"
#include "Game/profile/profile.h"
#include "Game/screens/knapsack.h"
#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtrigger.h"
#include "Game/screens/gameframe.h"
#include "Game/screens/locationframe.h"
#include "Game/screens/mapframe.h"
#include "Game/service/game.h"
#include "Game/data/switches.h"
#include "../Game/switchesscope.h"

#include "UI/messagedialog.h"
#include "UI/tooltip.h"

#include "sprite/spriterandom.h"
#include "sprite/textsprite.h"
#include "UI/ui.h"

#include "Art/artservice.h"
#include "Art/texture.h"
#include "audio/audio.h"

#include "skin/dictionary.h"
#include "skin/skin.h"
#include "skin/textpreprocessor.h"

#include "res/res.h"
#include "res/reshandle.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/files.h"
#include "base/platform.h"

#include <unistd.h>

#include <algorithm>
#include <list>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace vek {
namespace story {

// --- The walkthrough, the bake record and the record's comparison.

std::vector<Step> read_walkthrough(const std::string& text)
{
    // Each non-empty line holds nine fields split at '|': action, room, zone, thing, thing2,
    // goods, reply, name and area. "open|7|||||0|open room 7|outside" gives room 7, reply 0 and
    // five empty fields.
    std::vector<Step> out;
    std::istringstream lines(text);
    // Blank lines are counted too, so an error names the line as it stands in the text.
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Each field runs up to the next bar, and the last one runs to the line's end: "a||b"
        // gives "a", "" and "b", and a trailing bar gives an empty last field.
        for (;;) {
            const std::size_t bar = line.find('|', start);
            fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        // Nine fields mean exactly eight bars; a line with any other count stops the whole read.
        if (fields.size() != 9)
            throw std::runtime_error("walkthrough line " + std::to_string(number) + ": 9 fields expected");
        Step step;
        step.action = fields[0];
        step.zone = fields[2];
        step.thing = fields[3];
        step.thing2 = fields[4];
        step.goods = fields[5];
        step.name = fields[7];
        step.area = fields[8];
        // Room and reply must both be numbers, "0" when unused: an empty field makes std::stoi
        // throw, and the error is rethrown with the line's number.
        try {
            step.room = std::stoi(fields[1]);
            step.reply = std::stoi(fields[6]);
        } catch (const std::exception&) {
            throw std::runtime_error("walkthrough line " + std::to_string(number) + ": room and reply are numbers");
        }
        out.push_back(step);
    }
    return out;
}

// Keeps only lines whose second word is "normal" and maps the first word to gold plus bonus. "m12
// normal 5 40 90 100 20" gives out["m12"] = 120. Lines starting with '/' or '#' and lines that
// fail to parse are dropped, and a later line for the same map replaces an earlier one.
std::map<std::string, int> read_bake_gold(const std::string& text)
{
    std::map<std::string, int> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '/' || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string map, kind;
        long seed = 0, moves = 0, time = 0;
        int gold = 0, bonus = 0;
        if (fields >> map >> kind >> seed >> moves >> time >> gold >> bonus && kind == "normal")
            out[map] = gold + bonus;
    }
    return out;
}

namespace {

// std::getline drops each newline, so "a\nb\n" gives two lines and no empty third one.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        out.push_back(line);
    return out;
}

} // namespace

// Returns "" for equal texts; otherwise each expected line the actual text lacks appears as "-N:
// line" and each line it adds appears as "+N: line", with N counted from 1 in its own text. The
// table costs (n+1)*(m+1) ints.
std::string record_diff(const std::string& expected, const std::string& actual)
{
    // The common case, without the table below.
    if (expected == actual)
        return "";
    const std::vector<std::string> a = split_lines(expected);
    const std::vector<std::string> b = split_lines(actual);
    // The longest common subsequence, so that a line put in or left out
    // shows alone instead of shifting every line after it.
    const std::size_t n = a.size(), m = b.size();
    // common[i][j] is the length of the longest common subsequence of a[i..] and b[j..]; the extra
    // zero row and column stand for the empty tails.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the ends backwards, since each cell needs the cells below and to the right; "i--
    // > 0" runs i from n-1 down to 0 without the unsigned index wrapping.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::string out;
    std::size_t i = 0, j = 0;
    // Equal lines advance both sides. Otherwise the expected line is dropped when skipping it
    // keeps at least as long a common tail. For a = {x, y} and b = {y}: common[1][0] = 1 >=
    // common[0][1] = 0, so the walk writes "-1: x" and then matches y.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            out += "-" + std::to_string(i + 1) + ": " + a[i] + "\n";
            ++i;
        } else {
            out += "+" + std::to_string(j + 1) + ": " + b[j] + "\n";
            ++j;
        }
    }
    return out;
}

// --- The driver.

namespace {

// The period of the driver's tick task, on the manual clock.
constexpr int k_tick_ms = 50;
// The bot's tick: the field's longest step.
constexpr int k_bot_tick_ms = 40;
// A move a talk interrupted is made again at most this often, each time
// once the talk has gone, waited for at most this many bot ticks.
constexpr int k_drag_attempts = 3;
// At most 250 bot ticks of 40 ms each, 10 seconds of clock, waited per interrupted attempt.
constexpr int k_talk_wait_ticks = 250;
// Offsets from a cell's centre that stay inside the cell.
constexpr int k_cell_nudges[] = {0, -12, 12, -20, 20};
// Consecutive quiet ticks before a screen counts as settled.
constexpr int k_quiet_ticks = 3;
// The name typed into the new-profile dialog over the one it offers.
constexpr const char* k_player = "Story";
// The home's step that ends the story.
constexpr int k_last_trigger = 8;
// A talk that must have been shown by the end when the options expect the story to end.
constexpr const char* k_final_talk = "home_final";
// The scene whose showing on_story_end and tick watch for.
constexpr int k_final_scene = 1;

} // namespace

// Types of the driver's Impl members: outside the unnamed namespace, as
// the Impl has linkage.

// A window without a native one that takes whole messages.
class StoryWindow : public testing::DrivenWindow {
public:
    // Handles the message at once, on the caller's stack, unlike Impl::post, which queues it as a
    // task.
    void post(int kind, int a = 0, int b = 0, int c = 0)
    {
        api::WindowMessage message;
        message.kind = kind;
        message.a = a;
        message.b = b;
        message.c = c;
        handle_message(message);
    }
};

// Grabs give a picture, so that fades run until their last key.
class StoryArtist : public testing::NullArtist {
public:
    // Every grab hands out the same texture.
    SharedPtr<Texture> grab_frame() override { return grabbed; }
    // Held for the artist's life and shared by every grab.
    SharedPtr<Texture> grabbed{new testing::FakeTexture({1024, 1024}, {1024, 768}, 7)};
};

// What a step must change, and what the record tells of it.
struct Snapshot {
    // The profile's tags, copied whole, so that any value change, addition or removal shows.
    std::map<std::string, int> tags;
    // Counts per thing name, summed over the profile's entries; entries with an empty name are
    // left out.
    std::map<std::string, int> things;
    std::set<std::string> tasks;
    std::set<std::string> tokens;
    // The profile's m_room, which may differ from the location shown.
    int room = 0;
    bool in_location = false;
    // Index of the location screen on top, -1 when the top is anything else.
    int location = -1;
    int gold = 0;
    // Rooms whose quest location state is at least 2, the rule open_room also uses for a reachable
    // room.
    std::set<int> reachable;
    // Set when the talk on screen waits for a reply step.
    bool reply_open = false;
};

namespace {

// Expands the names in a talk page through the talk dialog's data and turns newlines into spaces,
// so that one talk stays on one record line.
std::string talk_words(const std::string& text, Game& game)
{
    std::wstring wide;
    preprocess_text(text, wide, [&game](const std::string& name, std::string& value) {
        return game.talk_dialog().get_data(name, value);
    });
    std::string out;
    api::wide_to_utf8(wide, out);
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// Null until the game data exists.
Quest* current_quest()
{
    GameData* data = GameData::instance();
    return data ? &data->quest() : nullptr;
}

} // namespace

// All of one run's state. The service members are made in declaration order and destroyed in the
// reverse; the global config is saved in the constructor and put back in the destructor.
struct Driver::Impl {
    std::vector<Step> steps;
    Options options;

    // Services, in the order they are made.
    testing::WorkingDirGuard working_dir;
    std::string folder;
    Config saved_config;
    // Moves only when the code advances it, as the bot's ticks do.
    api::ManualClock clock{1000};
    // The personal folder, which holds the players' file game.cfg that a rebuild starts from.
    testing::TempDir personal;
    SharedPtr<StoryWindow> window{new StoryWindow};
    StoryArtist artist;
    // Set by start_services and cleared once stop_services has shut it down.
    UI* ui = nullptr;
    testing::SwitchesScope switch_scope;

    // The run.
    std::size_t next = 0;
    // A step has acted and waits for the screens to settle; finish_step then compares snapshots
    // with before.
    bool pending = false;
    // Ticks since the step acted, failing the run past options.settle_bound.
    int pending_ticks = 0;
    // Ticks with no step pending since the screens last settled, held to the same bound.
    int idle_ticks = 0;
    // Consecutive settled ticks; any fade, talk or busy quest sets it back to 0.
    int quiet = 0;
    Snapshot before;
    // The first failure only; later ones are dropped by fail.
    std::string failure;
    std::vector<std::string> record;
    // Used in failure messages to tell which talk came last.
    std::string last_talk = "(none)";
    std::set<std::string> talks_shown;
    // Every talk of the game data.
    std::set<std::string> all_talks;
    // "<location index> <zone name>" of each zone the quest held in a settled location.
    std::set<std::string> zones_seen;
    // The same form for each zone a step clicked; finish_record lists those seen but never
    // clicked.
    std::set<std::string> zones_clicked;
    // The completion percent at the last finished step; it may not fall.
    int completion = 0;
    bool done = false;
    // Set at an area's end: the loop in run builds the game again instead of stopping.
    bool rebuild = false;
    // The front end's one-time steps, reset by each build since a rebuilt game starts at its title
    // again.
    bool name_typed = false;
    bool play_clicked = false;
    bool player_noted = false;
    // The mission the bot plays now, 0 for none, and the purse before it.
    int playing = 0;
    // The profile's gold when the played mission started, for the record's gold line.
    int purse_before = 0;
    // Results of the bot's last play, read when the mission ends.
    int bot_moves = 0;
    int bot_clocks = 0;
    int bot_restarts = 0;
    // Keeps tick out of the nested loop steps the bot's pumps run.
    bool in_bot = false;
    // The step gave a mission up.
    bool gave_up = false;
    // A look at the screens between steps, whose loop must not go on with
    // the walkthrough.
    bool looking = false;
    // Leaving a location before an "open" step.
    bool leaving = false;
    // The walkthrough's current area; a step with another one ends it.
    std::string area;
    // Areas already ended, so each causes at most one rebuild.
    std::set<std::string> areas_ended;
    // The quest whose signals and first script are hooked.
    Quest* observed = nullptr;
    const bool trace = std::getenv("QUORVALE_STORY_TRACE") != nullptr;
    // Set when the quest signals that its progress was cleared.
    bool game_completed = false;
    bool scene_seen = false;
    bool map_complete = false;
    // The map screen last on the stack.
    WeakPtr<Frame> map_seen;
    // -1 until scene 1 reads the quest's gabriel value.
    int gabriel = -1;
    // The last step's done tag, read after progress is cleared; -1 when never read.
    int last_done = -1;
    // -1 until read at scene 1 or at the walkthrough's end.
    int completion_at_end = -1;
    // Sorted names of counted steps not done, listed at the record's end.
    std::vector<std::string> undone;

    // The run may change the global config; the destructor puts back the copy saved here.
    Impl(std::vector<Step> s, Options o) : steps(std::move(s)), options(std::move(o))
    {
        saved_config.assign(global_config());
    }
    ~Impl() { global_config().assign(saved_config); }

    // QUORVALE_STORY_KEEP=<folder> keeps the players' file saved at each
    // area's end as <folder>/<area>.cfg, to start the game from there.
    void keep_players_file(const std::string& ended)
    {
        // Unset or empty leaves nothing kept.
        const char* keep = std::getenv("QUORVALE_STORY_KEEP");
        if (!keep || !*keep)
            return;
        // Both calls use the overloads that take this error_code and do not throw, so a failure
        // leaves only a note on stderr, and only the copy's outcome is reported.
        std::error_code error;
        std::filesystem::create_directories(keep, error);
        std::filesystem::copy_file(personal.path() + "/game.cfg", std::string(keep) + "/" + ended + ".cfg",
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            std::fprintf(stderr, "the players' file was not kept: %s\n", error.message().c_str());
    }

    // --- Services.

    void start_services()
    {
        control_types_anchor();
        sprite_anchor();
        // The personal folder is set before the content services start.
        api::set_personal_dir(FilePath(personal.path() + "/"));
        start_content_services(folder);
        // No skin means the resource folder could not be read.
        if (!Skin::instance())
            throw std::runtime_error(std::string("no resource folder ") + QUORVALE_RESOURCES);
        testing::init_manual_audio_service();
        init_art_service();
        // Textures load through the fake loader, so no image data is needed.
        Res::instance()->add_loader(SharedPtr<ResLoader>(new testing::FakeTextureLoader), type_of<Texture>());
        ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(window), &artist);
        // Missions are skipped by default; choose_play lifts this for each mission the bot plays
        // or gives up.
        Switches values = vek::switches();
        values.skip_missions = true;
        values.talks_off = false;
        values.developer_mode = false;
        switch_scope.set(values);
    }

    // Each service is stopped only if it exists, so a run that threw halfway through still ends
    // here.
    void stop_services()
    {
        if (Game::instance())
            Game::destroy();
        if (ui)
            shutdown_ui_service(ui);
        ui = nullptr;
        shutdown_art_service();
        shutdown_audio_service();
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->unregister_all();
        if (Skin::instance())
            stop_content_services(folder);
    }

    // --- The run.

    void build_game()
    {
        // Builds a game on the shared window and UI and hooks the driver's task and observers; run
        // calls it once per pass of its loop.
        window->activate(true);
        Game* game = Game::create(SkinPath("quorvale.game"), SharedPtr<Window>(window), SharedPtr<UI>(ui));
        if (!game)
            throw std::runtime_error("the game did not start");
        // The loop waits for what is due, so that the manual clock moves.
        game->set_idle_mode(0);
        // Commands the game would run are dropped.
        game->set_command_runner([](const std::vector<std::string>&) {});
        game->set_talk_observer([this](const StrCache& id, bool) { on_talk(id); });
        // A fresh game starts at the title, so the front-end steps and the counters start over.
        name_typed = false;
        play_clicked = false;
        observed = nullptr;
        quiet = 0;
        idle_ticks = 0;
        // Tagged with this, so that remove_tasks(this) drops it after the loop returns.
        Mainframe::instance()->add_task([this] { tick(); }, k_tick_ms, TASK_PERIODIC, this);
    }

    // Returns the failure, the record text, the number of steps finished and whether the game was
    // completed.
    Result run()
    {
        Result result;
        // The same draws at every run, whatever ran before in the process:
        // the record is compared line by line.
        std::srand(1);
        set_sprite_random_source(nullptr);
        try {
            start_services();
            // Each pass builds a game and runs the main loop until something calls quit; a pass
            // ended by an area's rebuild goes round again, the game destroyed first.
            for (;;) {
                build_game();
                Mainframe::instance()->run();
                // The quit that ended this pass is cleared before the loop may run again.
                Mainframe::instance()->cancel_quit();
                Mainframe::instance()->remove_tasks(this);
                // Any failure, or a quit with no rebuild, ends the run.
                if (!rebuild || !failure.empty())
                    break;
                rebuild = false;
                Game::destroy();
                note("rebuild: the game again from the saved game.cfg");
            }
        } catch (const std::exception& e) {
            // A failure noted before the exception is kept.
            if (failure.empty())
                failure = std::string("exception: ") + e.what();
        }
        stop_services();
        // No failure and no end means the loop stopped before the walkthrough had run out.
        if (failure.empty() && !done)
            failure = "the game ended before the walkthrough did, at " + step_place();
        finish_record();
        result.failure = failure;
        std::string text;
        for (const std::string& line : record)
            text += line + "\n";
        result.record = text;
        // next counts the finished steps.
        result.steps = static_cast<int>(next);
        result.game_completed = game_completed;
        return result;
    }

    void note(const std::string& line) { record.push_back(line); }

    // Only the first failure counts. It names the step, the screen and the last talk, lists the
    // undone steps unless the game was completed, and quits the loop.
    void fail(const std::string& why)
    {
        if (!failure.empty())
            return;
        failure = why + "; " + step_place() + "; last talk: " + last_talk;
        if (!game_completed)
            if (Quest* q = current_quest())
                undone = undone_triggers(*q);
        note("FAILED: " + failure);
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->quit();
    }

    // Steps are numbered from 1 in messages; an index past the end reads "after the last step".
    std::string step_name(std::size_t index) const
    {
        return index < steps.size() ? "step " + std::to_string(index + 1) + " \"" + steps[index].name + "\""
                                    : "after the last step";
    }
    std::string step_place() const { return step_name(next) + " at " + place(); }
    // Names the top screen by its type, or the location's index.
    std::string place() const
    {
        Game* game = Game::instance();
        Frame* top = game ? game->frame_manager().top() : nullptr;
        if (auto* location = dynamic_cast<LocationFrame*>(top))
            return "location " + std::to_string(location->location().index());
        if (dynamic_cast<MapFrame*>(top))
            return "the map";
        if (dynamic_cast<SceneFrame*>(top))
            return "a story scene";
        if (dynamic_cast<TitleFrame*>(top))
            return "the title";
        return top ? "another screen" : "no screen";
    }

    // --- Input, each message a task of its own, so that a handler that
    // runs a nested loop runs it on the scheduler's stack, not the driver's.

    void post(int kind, int a = 0, int b = 0, int c = 0)
    {
        // The lambda holds its own reference to the window.
        SharedPtr<StoryWindow> target = window;
        // Delay 0 and once: the message is handled at a later loop step.
        Mainframe::instance()->add_task([target, kind, a, b, c] { target->post(kind, a, b, c); }, 0, TASK_ONCE);
    }
    void move_to(Vector2<int> point) { post(api::message_pointer_move, point.x, point.y); }
    void press(Key key = key_mouse_left) { post(api::message_key, key, state_down); }
    void release(Key key = key_mouse_left) { post(api::message_key, key, state_up); }
    // Three separate tasks: move, press and release.
    void click_at(Vector2<int> point)
    {
        move_to(point);
        press();
        release();
    }
    void click_control(Control& control)
    {
        // The control's centre in its own coordinates, turned into screen coordinates.
        Vector2<int> centre(control.size().x / 2, control.size().y / 2);
        control.local_to_screen(centre);
        click_at(centre);
    }

    // --- Observers.

    void on_talk(const StrCache& id)
    {
        // Records the talk's pages from the game data rather than from the dialog. An id with no
        // data records the id alone.
        Game* game = Game::instance();
        // The talk's own pages: the dialog may still hold the last page of
        // the talk before.
        const TalkData* talk = GameData::instance()->find_talk(id);
        std::string words;
        if (talk)
            for (const Talk::Phrase& page : talk->phrases)
                words += (words.empty() ? "" : " / ") + talk_words(page.text, *game);
        last_talk = std::string(id.c_str()) + ": " + words;
        talks_shown.insert(id.c_str());
        note("  talk " + last_talk);
    }

    // The mission observer sits before the first area script: it sees each
    // mission's end before the scripts do, and pays the bot's gold for a
    // skipped one.
    void observe(Quest& q)
    {
        // Hooks a quest once; a different Quest object is hooked again.
        if (observed == &q)
            return;
        observed = &q;
        // Connected with this as the key, as the map loop's disconnect(this) also uses.
        q.m_story_end.connect([this, &q](int scene) { on_story_end(q, scene); }, this);
        // Before the screens' own, deferred, handlers start the mission.
        q.m_start_mission.connect([this](int mission) { choose_play(mission); }, this);
        // Script 0 is wrapped: event 11 with data is read as a mission's completion and reaches
        // on_mission_end before the script's own handling.
        AreaScript inner = q.scripts()[0];
        q.scripts()[0] = [this, inner](Quest& quest, const std::string& prefix, int location, int reserved,
                                       QuestContext& context, int event, QuestData* data) {
            if (event == 11 && data)
                on_mission_end(*static_cast<QDCompleteMission*>(data));
            if (inner)
                inner(quest, prefix, location, reserved, context, event, data);
        };
    }

    // Skip missions stays on but for the missions the bot plays.
    void choose_play(int mission)
    {
        // A mission in either set is played; any other, 0 included, leaves skip_missions on.
        const bool play = options.played.count(mission) != 0 || options.given_up.count(mission) != 0;
        Switches values = vek::switches();
        values.skip_missions = !play;
        switch_scope.set(values);
        if (play) {
            // Each played mission draws from its own seed, so that a step
            // added earlier in the walkthrough does not change its game.
            std::srand(static_cast<unsigned>(mission));
            // playing holds the mission for on_mission_end and for tick's check of the mission
            // screen.
            playing = mission;
            purse_before = Profile::current() ? Profile::current()->m_gold : 0;
        }
    }

    // Handles three cases: the mission being given up, the mission the bot played, and any other,
    // which was skipped and is paid from the bake record.
    void on_mission_end(const QDCompleteMission& mission)
    {
        // A mission given up is noted without result or gold, and skipping is turned back on.
        if (playing == mission.mission && options.given_up.count(playing)) {
            note("  mission " + std::to_string(playing) + " given up");
            gave_up = true;
            playing = 0;
            choose_play(0);
            return;
        }
        // A played mission's record line carries won or lost, moves, clock and retry counts when
        // not zero, and the gold change since it started.
        if (playing == mission.mission) {
            const int purse = Profile::current() ? Profile::current()->m_gold : 0;
            note("  mission " + std::to_string(mission.mission) + " (" + options.played[mission.mission] +
                 ") played: " + (mission.result == Field::k_state_win ? "won" : "lost") + " in " + std::to_string(bot_moves) +
                 " moves" + (bot_clocks ? ", the clock used " + std::to_string(bot_clocks) + " times" : "") +
                 (bot_restarts ? ", retried " + std::to_string(bot_restarts) + " times" : "") +
                 ", gold " + std::to_string(purse - purse_before));
            playing = 0;
            choose_play(0);
            return;
        }
        // Skipped mission 12 looks up "m12"; with 120 there the profile gains 120, only while
        // skip_missions is on. A map absent from the bake record pays 0 and says so.
        const std::string map = "m" + std::to_string(mission.mission);
        const auto gold = options.bot_gold.find(map);
        const int amount = gold == options.bot_gold.end() ? 0 : gold->second;
        Profile* profile = Profile::current();
        if (switches().skip_missions && profile)
            profile->add_gold(amount);
        note("  mission " + std::to_string(mission.mission) + " skipped, gold " + std::to_string(amount) +
             (gold == options.bot_gold.end() ? " (no bot game)" : ""));
    }

    // The last step of the story plays scene 1 and then clears the
    // progress: what it leaves is read in between.
    void on_story_end(Quest& q, int scene)
    {
        // Every scene is noted; only scene 1 reads the values before the progress is cleared.
        note("  story scene " + std::to_string(scene));
        if (scene != 1)
            return;
        // Read here because the clearing that follows resets them.
        gabriel = q.global_value(Quest::gabriel);
        completion_at_end = q.completion_percent();
        note("  before the progress is cleared: gabriel " + std::to_string(gabriel) + ", completion " +
             std::to_string(completion_at_end) + "%");
        undone = undone_triggers(q);
    }

    // The step that cleared the progress books its done tag afterwards, and
    // the map closes on the same signal; both are read once it is over.
    void on_progress_cleared()
    {
        // Notes the completion and, when the map on the stack has closed with "complete", marks
        // it; the last step's done tag is read in a task queued for later.
        game_completed = true;
        note("  game completed");
        // The map's own handler has run: it listens before this one.
        Frame* map = map_seen.valid() ? map_seen.get() : nullptr;
        if (map && map->result() == StrCache("complete")) {
            map_complete = true;
            note("  the map closes: complete");
        }
        // A deferred task, as the step books its done tag after the signal; a missing tag or
        // profile reads 0.
        Mainframe::instance()->add_task(
            [this] {
                const std::string name =
                    trigger_name("quest." + std::to_string(Quest::home_location_id), k_last_trigger);
                last_done = Profile::current() ? Profile::current()->get_tag(name, 0) : 0;
                note("  the last step's done tag " + name + " = " + std::to_string(last_done));
            },
            0, TASK_ONCE, this);
    }

    // Query 17 fills the list of undone counted steps; sorting keeps the record's order fixed.
    static std::vector<std::string> undone_triggers(Quest& q)
    {
        std::vector<std::string> names;
        QDGetCompletion query;
        query.undone = &names;
        q.process(17, &query);
        std::sort(names.begin(), names.end());
        return names;
    }

    // --- The tick.

    // The bot plays the mission screen to its end inside this tick; the
    // tick's nested runs meanwhile do nothing.
    void play(GameFrame& frame)
    {
        // Runs the mission bot to the mission's end within this tick; in_bot keeps the nested
        // pumps from re-entering tick.
        in_bot = true;
        testing::MissionBotHost host;
        // The top screen when it is a mission screen, null otherwise; read anew at each call since
        // the screen may close.
        host.game_frame = [] {
            Game* game = Game::instance();
            return game ? dynamic_cast<GameFrame*>(game->frame_manager().top()) : nullptr;
        };
        // Sends a press, a drag and a release, each message handled and pumped at once. A talk
        // that opened over the board and took the move makes it wait for the talk to go and drag
        // again, up to three attempts.
        host.drag = [this, host_frame = host.game_frame](Vector2<int> from, Vector2<int> to) {
            Game* game = Game::instance();
            // A drag begun with a talk showing is meant for the talk and is never made again.
            const bool for_talk = game->talk_visible();
            if (GameFrame* frame = host_frame()) {
                // Both cells' points are moved to a part that the board itself takes.
                from = visible_point(*frame, from);
                to = visible_point(*frame, to);
            }
            for (int attempt = 0; attempt < k_drag_attempts; ++attempt) {
                bool interrupted = false;
                // Sets interrupted once a talk shows after any of the four messages.
                auto send = [&](int kind, int a, int b) {
                    window->post(kind, a, b);
                    pump();
                    interrupted = interrupted || game->talk_visible();
                };
                send(api::message_pointer_move, from.x, from.y);
                send(api::message_key, key_mouse_left, state_down);
                send(api::message_pointer_move, to.x, to.y);
                send(api::message_key, key_mouse_left, state_up);
                // A talk that opens over the board meanwhile (power-ups
                // full) takes the press: once it is read away the player
                // makes the move again.
                GameFrame* frame = host_frame();
                const Field* field = frame ? frame->field_ptr() : nullptr;

                // Returns unless a talk took the move on a board that is still playing with no
                // swap pending; a board that swapped or ended has taken the move.
                if (for_talk || !interrupted || !field || field->pending_swaps() != 0 ||
                    static_cast<int>(field->state()) != Field::k_state_playing)
                    return;
                note("  a talk over the board took a move; made again");
                // Waits until the talk is gone or 250 bot ticks have passed, then tries again;
                // after three attempts the drag returns without a word.
                for (int i = 0; i < k_talk_wait_ticks && game->talk_visible(); ++i) {
                    clock.advance(k_bot_tick_ms);
                    pump();
                }
            }
        };
        // One bot tick: 40 ms on the manual clock, then the loop steps that fall due.
        host.tick = [this] {
            clock.advance(k_bot_tick_ms);
            pump();
        };
        // Won at the first try: a fail's retry offer is declined.
        host.retries = 0;
        // Read before the play, since the screen may be gone by the end.
        const int mission = frame.mission;
        // options.move_bound caps the bot's moves.
        const testing::MissionPlay result = testing::play_mission(host, options.move_bound);
        bot_moves = result.moves;
        bot_clocks = result.clocks;
        bot_restarts = result.restarts;
        in_bot = false;
        if (!result.won)
            fail("mission " + std::to_string(mission) + " not won: " + result.failure);
    }

    // The in-game menu's "give up", once the board is at play and no talk
    // is over it.
    void give_up(Game& game, GameFrame& frame)
    {
        // One click per tick: a talk's balloon, else the dialog's "abort", else the menu button of
        // a playing board. Successive ticks open the menu and then abort.
        if (game.frame_manager().is_fading())
            return;
        TalkDlg& talk = game.talk_dialog();
        // A balloon is clicked only once it has appeared.
        if (talk.is_shown()) {
            if (talk.balloon().appeared())
                click_control(talk.balloon());
            return;
        }
        // A dialog without "abort" fails the run, since no other way out is known.
        if (auto* dialog = dynamic_cast<MessageDialog*>(game.ui()->capture_top())) {
            if (Control* button = dialog->button(StrCache("abort")))
                click_control(*button);
            else
                fail("no way to give the mission up in " + dialog->skin_path().dotted());
            return;
        }
        const Field* field = frame.field_ptr();
        if (field && static_cast<int>(field->state()) == Field::k_state_playing)
            click_control(frame.main_panel().menu_button());
    }

    // A cell's centre may lie under a control over the board (a power-up
    // indicator); the player presses the part of the cell that shows.
    Vector2<int> visible_point(GameFrame& frame, Vector2<int> point)
    {
        // Tries 25 offsets, the centre first, in the order of k_cell_nudges for dy and then dx.
        // Returns the first point the UI hits as the mission screen, or the centre when none is.
        for (int dy : k_cell_nudges)
            for (int dx : k_cell_nudges) {
                const Vector2<int> p(point.x + dx, point.y + dy);
                if (ui->root()->hit_test(p) == &frame)
                    return p;
            }
        return point;
    }

    // Steps the main loop without waiting while step returns 0, at most 1000 times.
    static void pump()
    {
        for (int i = 0; i < 1000 && Mainframe::instance()->step(false) == 0; ++i) {
        }
    }

    // The driver's periodic task. It hooks the quest and map, hands a mission screen to the bot or
    // to give_up, clicks through scenes, talks, dialogs and the title menu, and once a map or
    // location has been settled for three ticks in a row finishes the pending step and starts the
    // next.
    void tick()
    {
        // Nothing to do after the end or a failure, during a rebuild, inside the bot, or while
        // tooltip_at pumps.
        if (done || !failure.empty() || rebuild || in_bot || looking)
            return;
        Game* game = Game::instance();
        if (!game)
            return;
        // A pending step and an idle wait each fail the run past options.settle_bound ticks.
        if (pending) {
            if (++pending_ticks > options.settle_bound) {
                fail("the step never settled");
                return;
            }
        } else if (++idle_ticks > options.settle_bound) {
            fail("the game never came to rest");
            return;
        }
        if (Quest* q = current_quest())
            observe(*q);
        // Filled once, for the record's list of talks never shown.
        if (all_talks.empty())
            if (GameData* data = GameData::instance())
                for (const auto& talk : data->m_talks)
                    all_talks.insert(talk.first.c_str());
        Frame* shown = game->frame_manager().top();
        // Each new map screen gets the progress-cleared handler again, disconnected first so it is
        // connected once and sits after the map's own handler.
        for (const SharedPtr<Frame>& frame : game->frame_manager().frames())
            if (dynamic_cast<MapFrame*>(frame.get()) && (!map_seen.valid() || frame.get() != map_seen.get())) {
                map_seen = WeakPtr<Frame>(frame);
                // Listened to after the map, which closes on the signal.
                if (Quest* q = current_quest()) {
                    q->m_progress_cleared.disconnect(this);
                    q->m_progress_cleared.connect([this] { on_progress_cleared(); }, this);
                }
            }
        // A mission screen on top is handled here alone: given up, failed as an unexpected mission
        // when none is being played, or played by the bot.
        if (auto* frame = dynamic_cast<GameFrame*>(shown)) {
            if (options.given_up.count(frame->mission) && playing == frame->mission)
                give_up(*game, *frame);
            else if (playing == 0)
                fail("mission " + std::to_string(frame->mission) + " runs though it was to be skipped");
            else
                play(*frame);
            return;
        }
        if (auto* scene = dynamic_cast<SceneFrame*>(shown))
            if (scene->scene() == k_final_scene && game_completed == false && !scene_seen) {
                scene_seen = true;
                note("  story scene " + std::to_string(k_final_scene) + " shown");
            }
        // Completed, the map closed with "complete", and the title on top: a pending step counts
        // as finished and the walkthrough ends.
        if (game_completed && map_complete && dynamic_cast<TitleFrame*>(shown)) {
            // The story is over: the game is back at its title.
            if (pending) {
                pending = false;
                ++next;
            }
            end_of_walkthrough(nullptr);
            return;
        }
        // Nothing is clicked during a fade.
        if (game->frame_manager().is_fading()) {
            quiet = 0;
            return;
        }
        TalkDlg& talk = game->talk_dialog();
        bool reply_open = false;
        // A talk is clicked through page by page once its balloon has appeared; a single page with
        // replies and no reply yet is left for a reply step.
        if (talk.is_shown()) {
            if (!talk.balloon().appeared()) {
                quiet = 0;
                return;
            }
            if (talk.m_replies.empty() || talk.m_pages.size() > 1 || !talk.m_reply.empty()) {
                quiet = 0;
                click_control(talk.balloon());
                return;
            }
            reply_open = true;
        }
        Control* capture = game->ui()->capture_top();
        // QUORVALE_STORY_TRACE=1: what the driver sees at every tick.
        if (trace)
            std::fprintf(stderr, "tick %s capture %s top %s frames %zu\n", place().c_str(),
                         capture ? typeid(*capture).name() : "-",
                         game->frame_manager().top() ? typeid(*game->frame_manager().top()).name() : "-",
                         game->frame_manager().frames().size());
        // Dialogs are only answered when no reply is waiting.
        if (!reply_open) {
            if (auto* dialog = dynamic_cast<NewProfileDlg*>(capture)) {
                new_profile(*dialog);
                return;
            }
            if (auto* dialog = dynamic_cast<MessageDialog*>(capture)) {
                message_dialog(*dialog);
                return;
            }
        }
        Frame* top = game->frame_manager().top();
        // A scene is clicked at a fixed point when it is finished, or when it is ready and its
        // slide is absent or at phase 1.
        if (auto* scene = dynamic_cast<SceneFrame*>(top)) {
            // A ready slide moves on at a click; once all are shown a
            // click closes the scene.
            if (scene->finished() || (scene->ready() && (!scene->slide() || scene->phase() == 1)))
                click_at(Vector2<int>(512, 384));
            return;
        }
        if (auto* title = dynamic_cast<TitleFrame*>(top)) {
            main_menu(*title, capture);
            return;
        }
        auto* map = dynamic_cast<MapFrame*>(top);
        auto* location = dynamic_cast<LocationFrame*>(top);
        // Any other screen is waited out.
        if (!map && !location)
            return;
        Quest* q = current_quest();
        if (!q || !settled(*q, map, location, reply_open)) {
            quiet = 0;
            return;
        }
        // Three settled ticks in a row before a step finishes or starts.
        if (++quiet < k_quiet_ticks)
            return;
        quiet = 0;
        idle_ticks = 0;
        note_zones(*q, location);
        // The pending step is finished before the next starts; a failure there stops the tick.
        if (pending) {
            finish_step(*q, reply_open);
            if (!failure.empty())
                return;
        }
        // A location left for an "open" step must have given way to the map.
        if (leaving) {
            leaving = false;
            if (!map) {
                fail("the location did not close");
                return;
            }
        }
        start_step(*q, map, location, reply_open);
    }

    // A busy quest counts as settled only while a reply waits. A screen with flights is not
    // settled; a location must have no mission open and a quest context location, and the map a
    // started quest.
    bool settled(Quest& q, MapFrame* map, LocationFrame* location, bool reply_open)
    {
        if (q.is_busy() && !reply_open)
            return false;
        PlayFrame* frame = map ? static_cast<PlayFrame*>(map) : static_cast<PlayFrame*>(location);
        if (!frame->m_flights.empty())
            return false;
        if (location)
            return location->mission_depth() == 0 && q.context().location;
        return q.is_started();
    }

    // --- The front end.

    void new_profile(NewProfileDlg& dialog)
    {
        // The first tick focuses the name box, erases the offered name and types k_player; a later
        // tick clicks OK.
        if (!name_typed) {
            click_control(dialog.name_box());
            // The name offered first is erased, as a player types over it
            // (the backspace key posts its control character, 8).
            for (std::size_t i = 0; i < dialog.name_box().text().size(); ++i)
                post(api::message_char, key_backspace);
            for (const char* c = k_player; *c; ++c)
                post(api::message_char, static_cast<unsigned char>(*c));
            name_typed = true;
            return;
        }
        click_control(dialog.ok_button());
    }

    // Answers with the "normal" or "normal_pic" button; a dialog with neither fails the run.
    void message_dialog(MessageDialog& dialog)
    {
        for (const char* name : {"normal", "normal_pic"})
            if (Control* button = dialog.button(StrCache(name))) {
                click_control(*button);
                return;
            }
        fail("a message dialog the story does not expect: " + dialog.skin_path().dotted());
    }

    void main_menu(TitleFrame& title, Control* capture)
    {
        // The capture may be the menu itself; otherwise the controls under the title's centre are
        // walked up to their parents to find it.
        auto* menu = dynamic_cast<MainDlg*>(capture);
        // The menu lies over the title; a point of it may hit one of its
        // children.
        for (Control* c = title.hit_test(Vector2<int>(title.size().x / 2, title.size().y / 2)); c && !menu;
             c = c->parent())
            menu = dynamic_cast<MainDlg*>(c);

        // Play is clicked once per build, and only while shown.
        if (!menu || play_clicked || !menu->play().is_shown())
            return;
        play_clicked = true;
        click_control(menu->play());
    }

    // --- Steps.

    Snapshot snapshot(Quest& q, bool reply_open)
    {
        // A missing profile gives the defaults: nothing held, room 0, location -1.
        Snapshot s;
        s.reply_open = reply_open;
        Profile* profile = Profile::current();
        if (!profile)
            return s;
        s.tags = profile->m_tags;
        for (const Profile::ThingEntry& entry : profile->m_things)
            if (!entry.thing.empty())
                s.things[entry.thing.c_str()] += entry.count;
        for (const StrCache& task : profile->m_tasks)
            s.tasks.insert(task.c_str());
        for (const StrCache& token : profile->m_tokens)
            s.tokens.insert(token.c_str());
        s.room = profile->m_room;
        s.in_location = profile->m_in_location;
        s.gold = profile->m_gold;
        // The location from the top screen, apart from the profile's own room.
        if (auto* location = dynamic_cast<LocationFrame*>(Game::instance()->frame_manager().top()))
            s.location = location->location().index();
        // Every room of the game data is tested, so links opened anywhere show.
        for (const auto& room : GameData::instance()->m_rooms)
            if (q.location_state(room.first) >= 2)
                s.reachable.insert(room.first);
        return s;
    }

    // Notes the player once, ends the walkthrough after the last step, ends an area with a
    // rebuild, checks the step's preconditions, takes the before snapshot and acts; only an action
    // that went through leaves the step pending.
    void start_step(Quest& q, MapFrame* map, LocationFrame* location, bool reply_open)
    {
        if (!player_noted)
            if (const Profile* profile = Profile::current()) {
                player_noted = true;
                note(std::string("player ") + Game::instance()->m_profiles.current_name() + ", kind " +
                     (profile->m_kind == GameKind::normal ? "normal" : "relaxed") + ", purse " +
                     std::to_string(profile->m_gold));
            }
        // No steps left: the walkthrough ends here.
        if (next >= steps.size()) {
            end_of_walkthrough(&q);
            return;
        }
        const Step& step = steps[next];
        // A new area ends the old one: the profile is saved and kept, and the loop quits to
        // rebuild. area is set first, so the rebuilt game starts this step without a second
        // rebuild. Off when rebuild_at_area_end is false or a reply waits.
        if (!step.area.empty()) {
            if (!area.empty() && step.area != area && !areas_ended.count(area) && options.rebuild_at_area_end &&
                !reply_open) {
                areas_ended.insert(area);
                note("area " + area + " ends: profile saved, game rebuilt");
                if (!Game::instance()->m_profiles.save()) {
                    fail("the profile did not save");
                    return;
                }
                keep_players_file(area);
                rebuild = true;
                area = step.area;
                Mainframe::instance()->quit();
                return;
            }
            area = step.area;
        }
        // While a talk waits for a reply, any other step fails.
        if (reply_open && step.action != "reply") {
            fail("a talk waits for a reply");
            return;
        }
        // An "open" from a location only leaves it; next is unchanged, so the same step runs again
        // once the map has settled.
        if (step.action == "open" && location) {
            // Back to the map first, as the player does.
            note("step " + std::to_string(next + 1) + " leaves location " + std::to_string(location->location().index()) +
                 " for the map");
            leaving = true;
            click_control(location->close_button());
            return;
        }
        // A buy the purse cannot pay fails before any click.
        if (step.action == "buy" && !check_purse(q, step))
            return;
        // Steps other than "open" with a room name the location they need.
        if (step.room && step.action != "open") {
            const int here = location ? location->location().index() : -1;
            if (here != step.room) {
                fail("the step is for room " + std::to_string(step.room));
                return;
            }
        }
        // Taken before acting; finish_step compares it with the state after.
        before = snapshot(q, reply_open);
        gave_up = false;
        note("step " + std::to_string(next + 1) + " " + step.name + ": " + describe(step) + " at " + place());
        // A false act has already called fail.
        if (!act(q, step, map, location))
            return;
        pending = true;
        pending_ticks = 0;
    }

    // The step as the record states it: action, room for "open", zone, things, goods and a
    // non-zero reply.
    std::string describe(const Step& step) const
    {
        std::string out = step.action;
        if (step.action == "open")
            out += " room " + std::to_string(step.room);
        if (!step.zone.empty())
            out += " " + step.zone;
        if (!step.thing.empty())
            out += " with " + step.thing;
        if (!step.thing2.empty())
            out += " and " + step.thing2;
        if (!step.goods.empty())
            out += " " + step.goods;
        if (step.reply)
            out += " " + std::to_string(step.reply);
        return out;
    }

    // Maps the action to clicks; returns false only after fail.
    bool act(Quest& q, const Step& step, MapFrame* map, LocationFrame* location)
    {
        const std::string& a = step.action;
        // Reaches here only with the map on top, since start_step leaves any location first.
        if (a == "open")
            return open_room(q, *map, step.room);
        if (a == "reply")
            return reply(step.reply);
        if (!location) {
            fail("the step needs a location, the player is on the map");
            return false;
        }
        if (a == "click" || a == "take")
            return click_zone(q, *location, step.zone);
        // The merchant then asks; a reply step answers.
        if (a == "buy")
            return click_zone(q, *location, step.goods);
        if (a == "use") {
            if (!click_thing(*location, step.thing))
                return false;
            return click_zone(q, *location, step.zone);
        }
        if (a == "combine")
            return click_thing(*location, step.thing) && click_thing(*location, step.thing2);
        if (a == "leave") {
            click_control(location->close_button());
            return true;
        }
        fail("unknown action " + a);
        return false;
    }

    // The room must be reachable by a path from the profile's room, not done, and have a sprite
    // whose centre lies inside the map screen.
    bool open_room(Quest& q, MapFrame& map, int room)
    {
        const int from = Profile::current() ? Profile::current()->m_room : -1;
        std::list<int> path;
        if (q.location_state(room) < 2 || !q.find_path(from, room, path)) {
            fail("room " + std::to_string(room) + " cannot be reached from room " + std::to_string(from) +
                 ": no open link");
            return false;
        }
        if (map.room_done(room)) {
            fail("room " + std::to_string(room) + " is done: the map does not open it");
            return false;
        }
        Sprite* sprite = map.room_sprite(room);
        if (!sprite) {
            fail("the map has no sprite for room " + std::to_string(room));
            return false;
        }
        // A room reached for the first time plays its own mission first.
        if (q.location_state(room) == 2 && GameData::instance()->room(room).mission)
            choose_play(room);
        // The sprite's centre in map coordinates, checked against the map's size before it becomes
        // a screen point.
        const Vector2<int> local = map.scene_to_screen(sprite->world_center());
        if (local.x < 0 || local.y < 0 || local.x >= map.size().x || local.y >= map.size().y) {
            fail("room " + std::to_string(room) + " lies off the map's screen");
            return false;
        }
        Vector2<int> point = local;
        map.local_to_screen(point);
        click_at(point);
        return true;
    }

    QuestZone* find_zone(Quest& q, const std::string& name)
    {
        std::vector<QuestZone*> zones;
        q.collect_zones(zones);
        for (QuestZone* zone : zones)
            if (zone->name() == name)
                return zone;
        return nullptr;
    }

    // The zone the quest finds under a scene point, as a pointer move there
    // would find it.
    static QuestZone* zone_at(Quest& q, const Vector2<float>& point)
    {
        // Query 19 asks the quest for the zone under the point at its cursor.
        QDGetPointedZone query(q.context().cursor, point);
        q.process(19, &query);
        return query.zone;
    }

    // A point of the zone's sprite, its centre first, where the quest
    // points the zone and the location screen itself (no panel over it)
    // takes the pointer.
    bool click_zone(Quest& q, LocationFrame& location, const std::string& name)
    {
        // Tries the sprite's centre and then an 11 by 11 grid inside its bounding box, 122 points
        // in all, and clicks the first the quest finds in this zone and the UI hits as the
        // location screen.
        const SharedPtr<Sprite>& scene = location.location().scene();
        Sprite* sprite = scene ? scene->find(StrCache(name.c_str()), false) : nullptr;
        if (!sprite) {
            fail("the location has no zone " + name);
            return false;
        }
        zones_clicked.insert(std::to_string(location.location().index()) + " " + name);
        // Inner grid lines only: i and j from 1 to 11 of 12, so the box's edges are never tried.
        std::vector<Vector2<float>> points{sprite->world_center()};
        RectF box;
        float angle = 0.0f;
        sprite->get_world_rect(box, angle);
        constexpr int k_grid = 12;
        for (int i = 1; i < k_grid; ++i)
            for (int j = 1; j < k_grid; ++j)
                points.emplace_back(box.x + box.width * float(i) / float(k_grid),
                                    box.y + box.height * float(j) / float(k_grid));
        Control* root = location.ui() ? location.ui()->root() : nullptr;
        for (const Vector2<float>& p : points) {
            QuestZone* zone = zone_at(q, p);
            if (!zone || zone->name() != name)
                continue;
            Vector2<int> point = location.scene_to_screen(p);
            location.local_to_screen(point);
            if (root && root->hit_test(point) != &location)
                continue;
            click_at(point);
            return true;
        }
        // The zone's state tag is added to the message, -1 when missing.
        fail("no point of zone " + name + " takes the pointer (state " +
             std::to_string(Profile::current() ? Profile::current()->get_tag(
                                                     "quest." + std::to_string(location.location().index()) + "." +
                                                         name + ".state",
                                                     -1)
                                               : -1) +
             ")");
        return false;
    }

    // The knapsack gives the thing's screen point; a missing thing fails the run.
    bool click_thing(LocationFrame& location, const std::string& thing)
    {
        Vector2<int> point;
        if (!location.quest_panel().knapsack().thing_screen_point(StrCache(thing.c_str()), point)) {
            fail("the knapsack holds no " + thing);
            return false;
        }
        click_at(point);
        return true;
    }

    // Replies are numbered from 1: reply 2 clicks the balloon's second button.
    bool reply(int number)
    {
        TalkDlg& talk = Game::instance()->talk_dialog();
        const std::vector<SharedPtr<Control>>& buttons = talk.balloon().m_buttons;
        if (!talk.is_shown() || number < 1 || static_cast<std::size_t>(number) > buttons.size()) {
            fail("no reply " + std::to_string(number) + " to answer");
            return false;
        }
        click_control(*buttons[static_cast<std::size_t>(number - 1)]);
        return true;
    }

    // The goods' line is the number in the zone's name; its level the first
    // on offer and not yet bought. The purse must pay it before the player
    // reaches for it.
    bool check_purse(Quest& q, const Step& step)
    {
        // The line is the number from the first digit on: "goods3" gives 3, no digit gives 0.
        const std::size_t digit = step.goods.find_first_of("0123456789");
        const int line = digit == std::string::npos ? 0 : std::atoi(step.goods.c_str() + digit);
        // The first of three levels that exists, is offered and is not yet bought is the one
        // checked; none found fails the run.
        for (int level = 0; level < 3; ++level) {
            StoreGoods goods;
            q.goods(line, level, goods);
            if (!goods.exists || !goods.offered || q.goods_bought(line, level))
                continue;
            const int purse = Profile::current() ? Profile::current()->m_gold : 0;
            if (goods.cost > purse) {
                fail("gold short: " + step.goods + " costs " + std::to_string(goods.cost) + ", the purse holds " +
                     std::to_string(purse));
                return false;
            }
            return true;
        }
        fail("the goods " + step.goods + " are not on offer");
        return false;
    }

    // Compares the before and after snapshots, tracks completion, and advances to the next step,
    // calling after_step.
    void finish_step(Quest& q, bool reply_open)
    {
        pending = false;
        const Snapshot after = snapshot(q, reply_open);
        const bool changed = tell_changes(before, after);
        const int percent = q.completion_percent();
        // A fall in completion fails the run, yet its new value is still noted and kept.
        if (percent < completion)
            fail("completion fell from " + std::to_string(completion) + " to " + std::to_string(percent));
        if (percent != completion)
            note("  completion " + std::to_string(percent) + "%");
        completion = percent;
        // A step that changed nothing fails, unless it gave a mission up.
        if (!changed && !gave_up) {
            fail("the step changed nothing");
            return;
        }
        // A "take" must also bring a thing, a token or gold.
        if (steps[next].action == "take" && !gained_thing(before, after)) {
            fail("the take gave nothing: no thing, token or gold");
            return;
        }
        // next moves only here, once a step has settled and passed its checks.
        ++next;
        if (options.after_step)
            options.after_step();
    }

    // What a take gives: a thing, or a token or gold found in the zone.
    static bool gained_thing(const Snapshot& a, const Snapshot& b)
    {
        if (b.gold > a.gold || b.tokens.size() > a.tokens.size())
            return true;
        for (const auto& thing : b.things) {
            const auto was = a.things.find(thing.first);
            if (was == a.things.end() || was->second < thing.second)
                return true;
        }
        return false;
    }

    // Notes every difference and reports whether any counts as a change. Newly reachable rooms are
    // noted but do not count, and lost tokens are not checked.
    bool tell_changes(const Snapshot& a, const Snapshot& b)
    {
        bool changed = false;
        for (const auto& tag : b.tags) {
            const auto was = a.tags.find(tag.first);
            if (was == a.tags.end() || was->second != tag.second) {
                changed = true;
                note("  tag " + tag.first + " = " + std::to_string(tag.second));
            }
        }
        for (const auto& tag : a.tags)
            if (!b.tags.count(tag.first)) {
                changed = true;
                note("  tag " + tag.first + " cleared");
            }
        for (const auto& thing : b.things) {
            const auto was = a.things.find(thing.first);
            const int old = was == a.things.end() ? 0 : was->second;
            if (thing.second != old) {
                changed = true;
                note("  thing " + thing.first + (thing.second > old ? " gained" : " lost") + " (" +
                     std::to_string(thing.second) + ")");
            }
        }
        for (const auto& thing : a.things)
            if (!b.things.count(thing.first)) {
                changed = true;
                note("  thing " + thing.first + " lost");
            }
        for (const std::string& task : b.tasks)
            if (!a.tasks.count(task)) {
                changed = true;
                note("  task " + task + " gained");
            }
        for (const std::string& task : a.tasks)
            if (!b.tasks.count(task)) {
                changed = true;
                note("  task " + task + " done");
            }
        for (const std::string& token : b.tokens)
            if (!a.tokens.count(token)) {
                changed = true;
                note("  token " + token + " gained");
            }
        for (int room : b.reachable)
            if (!a.reachable.count(room))
                note("  link opened to room " + std::to_string(room));
        if (a.room != b.room || a.location != b.location || a.in_location != b.in_location) {
            changed = true;
            note("  room " + std::to_string(b.room) + (b.location >= 0 ? ", in location " + std::to_string(b.location)
                                                                       : ", on the map"));
        }
        if (a.gold != b.gold) {
            changed = true;
            note("  purse " + std::to_string(b.gold));
        }
        if (b.reply_open && !a.reply_open) {
            changed = true;
            note("  waits for a reply");
        }
        return changed;
    }

    // Only in a location: the quest's zones are recorded with the location's index.
    void note_zones(Quest& q, LocationFrame* location)
    {
        if (!location)
            return;
        std::vector<QuestZone*> zones;
        q.collect_zones(zones);
        for (QuestZone* zone : zones)
            zones_seen.insert(std::to_string(location->location().index()) + " " + zone->name());
    }

    // --- The end.

    void end_of_walkthrough(Quest* q)
    {
        // Marks the end and quits the loop. With expect_end it checks the final talk, scene 1,
        // completion, the map closing complete, gabriel 1 and the last done tag.
        done = true;
        // q is null when the title follows completion; the values read at scene 1 stand then.
        if (!game_completed && q) {
            undone = undone_triggers(*q);
            completion_at_end = q->completion_percent();
        }
        note("walkthrough ends at " + place() + ", completion " + std::to_string(completion_at_end) + "%");
        Mainframe::instance()->quit();
        if (!options.expect_end)
            return;
        std::string missing;
        if (!talks_shown.count(k_final_talk))
            missing += std::string(", talk ") + k_final_talk;
        if (!scene_seen)
            missing += ", story scene " + std::to_string(k_final_scene);
        if (!game_completed)
            missing += ", the game completed";
        if (!map_complete)
            missing += ", the map closing with complete";
        if (gabriel != 1)
            missing += ", global gabriel = 1 (" + std::to_string(gabriel) + ")";
        if (last_done != 1)
            missing += ", the last step's done tag (" + std::to_string(last_done) + ")";
        // substr(1) drops the leading comma: ", talk home_final" gives "missing talk home_final".
        if (!missing.empty())
            fail("the story did not end: missing" + missing.substr(1));
    }

    // Appends three lists: counted steps never done, talks never shown and zones seen but never
    // clicked.
    void finish_record()
    {
        std::vector<std::string> never_shown;
        std::vector<std::string> never_clicked;
        for (const std::string& zone : zones_seen)
            if (!zones_clicked.count(zone))
                never_clicked.push_back(zone);
        note("counted steps never done:");
        for (const std::string& name : undone)
            note("  " + name);
        note("talks never shown:");
        for (const std::string& talk : all_talks)
            if (!talks_shown.count(talk))
                note("  " + talk);
        note("zones never clicked:");
        for (const std::string& zone : never_clicked)
            note("  " + zone);
    }
};

// The state lives in Impl; run hands everything to it.
Driver::Driver(std::vector<Step> steps, Options options) : m(new Impl(std::move(steps), std::move(options))) {}

Driver::~Driver() = default;

Result Driver::run()
{
    return m->run();
}

// Moves the pointer at once and pumps, with looking set so the tick does not step the walkthrough
// meanwhile. Returns the tooltip's caption, or "" when no tooltip with a target, sprite and
// caption shows.
std::string Driver::tooltip_at(Vector2<int> point)
{
    m->looking = true;
    m->window->post(api::message_pointer_move, point.x, point.y);
    Impl::pump();
    m->looking = false;
    Game* game = Game::instance();
    Tooltip* tip = game ? &game->tooltip() : nullptr;
    if (!tip || tip->is_hidden() || !tip->target() || !tip->sprite())
        return "";
    auto* caption = dynamic_cast<TextSprite*>(tip->sprite()->find(StrCache("caption"), false));
    if (!caption)
        return "";
    std::string text;
    api::wide_to_utf8(caption->get_display_text(), text);
    return text;
}

} // namespace story
} // namespace vek
