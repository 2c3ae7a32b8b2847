// The game's service, a shell registered as "game": it runs the game's
// flow (the logo pictures, the title screen, then each play: the opening
// scene of a new game and the map screen again and again), owns what every
// screen shares (the player profiles, the one talk dialog, the tooltip, the
// gate of the talks) and loads the game's resources in stages.
#pragma once

#include "Game/data/gamehost.h"
#include "Game/profile/profilestore.h"
#include "Game/service/staging.h"

#include "UI/shell.h"
#include "UI/tooltip.h"

#include "res/res.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <functional>
#include <string>
#include <vector>

namespace vek {

class ConfigOption;
class ConfigVar;
class Sprite;
class TalkDlg;
class UI;
class Window;

// "dataman": the stages load and drop only while it is "preload".
extern const ConfigVar config_dataman;
extern const ConfigOption config_dataman_preload;

// The game's adjustment of the application's version: added to its minor
// and build numbers.
constexpr int k_version_minor_increment = 0;
constexpr int k_version_build_increment = 0;

class Game : public Shell, public GameHost {
public:
    using CommandRunner = std::function<void(const std::vector<std::string>&)>;
    using StoryPlayer = std::function<StrCache()>;

    // The shell's parts, then the profile store, the tooltip and, last, the
    // talk dialog from "dialogs.talk".
    Game(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui);
    ~Game() override;

    // Builds the game and registers it, which starts it; null when the
    // Mainframe is missing and an interceptor let that pass.
    static Game* create(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui);
    // Unregisters the game, which stops it.
    static void destroy();
    // Null before construction and after destruction.
    static Game* instance();
    // "game.cfg" in the personal folder.
    static std::string profiles_path();

    void start() override;
    void stop() override;
    // Logos, the first stage, the game data, the title screen, then the
    // publisher's page.
    void run() override;
    void quit() override;

    // One play; the result of the last map screen.
    StrCache play() override;

    // Hands one of the publisher's files to the desktop's opener, when it
    // exists.
    void open_publisher_file(const std::string& file) override;

    void load_stage(int stage) override;
    void preload();
    void load_stage_groups(int stage);
    void load_masked(const StageMask& load, const StageMask& drop, bool quick);

    // Talks show while enabled more often than disabled and never blocked.
    void enable_talks(bool on) override;
    void block_talks(bool on) override;
    bool talks_allowed() const override;
    // The dialog's result; the empty id when nothing was shown.
    StrCache show_talk(const StrCache& id, bool wait) override;
    void close_talk() override;
    bool talk_visible() const override;
    void set_talk_picture(SharedPtr<Sprite> picture) override;
    void set_talk_var(const std::string& key, const std::string& value) override;
    TalkDlg& talk_dialog() override { return *m_talk; }
    // Plays the sound of the game data once, on a Sound let go at once.
    void play_sound(const StrCache& id) override;

    Shell& shell() override { return *this; }
    ProfileStore& profiles() override { return m_profiles; }
    const ProfileStore& profiles() const override { return m_profiles; }
    bool profiles_broken() const override { return m_profiles_broken; }
    // A failure is told a step later, from the loop, in "dialogs.save_failed"
    // over the screens, its data "reason" the system's words: the caller
    // (a dialog ending, a screen starting) goes on first.
    bool save_profiles() override;
    Tooltip& tooltip() override { return m_tooltip; }
    void set_story(int scene) override { m_story = scene; }

    // Tests only: what runs the publisher's commands (api::run_command).
    void set_command_runner(CommandRunner runner) { m_run_command = std::move(runner); }
    // Tests only: what play runs in place of the story.
    void set_story_player(StoryPlayer player) { m_play_story = std::move(player); }
    // Tests only: told every sound id asked for, found or not.
    void set_sound_observer(std::function<void(const StrCache&)> observer) { m_sound_observer = std::move(observer); }
    // Tests only: told of every talk that reaches the dialog, once its pages
    // are queued and before it runs.
    void set_talk_observer(std::function<void(const StrCache& id, bool wait)> observer)
    {
        m_talk_observer = std::move(observer);
    }

    ProfileStore m_profiles;
    SharedPtr<TalkDlg> m_talk;
    Tooltip m_tooltip;
    int m_talks_enabled = 0;
    int m_talks_blocked = 0;
    // The profiles file exists but did not load; the title screen tells.
    bool m_profiles_broken = false;
    // A failed save was told; the next one that succeeds clears it.
    bool m_save_failure_told = false;
    bool m_base_loaded = false;
    int m_loaded_level = 0;
    // The story scene shown, -1 for none.
    int m_story = -1;

private:
    // The quest and the rooms of the game data, for the progress filters.
    class Locations : public LocationState {
    public:
        bool quest_started() const override;
        bool usable(int location) const override;
        bool room_level(int location, int& level) const override;
    };

    // The loading screen over the filter, with the fade of every stage.
    void show_load_frame(const Res::Predicate& filter, bool quick);
    void run_publisher_commands();
    void show_save_failure(const std::string& reason);

    Locations m_locations;
    ProgressFilters m_progress{m_locations};
    CommandRunner m_run_command;
    StoryPlayer m_play_story;
    std::function<void(const StrCache&)> m_sound_observer;
    std::function<void(const StrCache&, bool)> m_talk_observer;
    // Owns the task that shows a failed save.
    int m_save_notice = 0;
};

} // namespace vek
