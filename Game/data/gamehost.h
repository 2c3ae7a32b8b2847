// What the game's folders below its flow ask of the running game: sounds,
// talks, what every screen shares (the players, the tooltip, the shell) and
// the next play. The game service implements it and is the current host
// while it exists; tests stand in with hosts of their own. Code that runs
// without a game (the editor's tools, bare tests) finds no host and does
// without.
#pragma once

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <string>

namespace vek {

class ProfileStore;
class Shell;
class Sprite;
class TalkDlg;
class Tooltip;

class GameHost {
public:
    // Null while no game runs.
    static GameHost* current();

    // The game's own shell: its frames, pause and quit.
    virtual Shell& shell() = 0;
    virtual ProfileStore& profiles() = 0;
    virtual const ProfileStore& profiles() const = 0;
    // The profiles file exists but did not load.
    virtual bool profiles_broken() const = 0;
    // Writes the profiles file; false when it failed. While the screens are
    // up the player is told of a failure, once until a save succeeds again.
    virtual bool save_profiles() = 0;
    virtual Tooltip& tooltip() = 0;

    // Talks show while enabled more often than disabled and never blocked.
    virtual void enable_talks(bool on) = 0;
    virtual void block_talks(bool on) = 0;
    virtual bool talks_allowed() const = 0;
    // The dialog's result; the empty id when nothing was shown.
    virtual StrCache show_talk(const StrCache& id, bool wait) = 0;
    virtual void close_talk() = 0;
    virtual bool talk_visible() const = 0;
    virtual void set_talk_picture(SharedPtr<Sprite> picture) = 0;
    virtual void set_talk_var(const std::string& key, const std::string& value) = 0;
    virtual TalkDlg& talk_dialog() = 0;
    // Plays a sound of the game data once.
    virtual void play_sound(const StrCache& id) = 0;

    // One play; the result of the last map screen.
    virtual StrCache play() = 0;
    virtual void load_stage(int stage) = 0;
    // The story scene shown, -1 for none.
    virtual void set_story(int scene) = 0;
    // Hands one of the publisher's files to the desktop's opener.
    virtual void open_publisher_file(const std::string& file) = 0;

protected:
    GameHost() = default;
    virtual ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // The host in force from now; a host that goes away while current
    // leaves none.
    static void make_current(GameHost* host);
};

// The current host's talks stay blocked until the scope ends, whatever it
// throws.
class TalkBlock {
public:
    TalkBlock() : m_host(GameHost::current())
    {
        if (m_host)
            m_host->block_talks(true);
    }
    ~TalkBlock()
    {
        if (m_host)
            m_host->block_talks(false);
    }
    TalkBlock(const TalkBlock&) = delete;
    TalkBlock& operator=(const TalkBlock&) = delete;

private:
    GameHost* m_host;
};

} // namespace vek
