// Every player profile of the installation, the current one, and the file
// "game.cfg" in the personal folder that keeps them all.
#pragma once

#include "Game/profile/profile.h"

#include "base/binaryio.h"
#include "base/signal.h"

#include <cstdint>
#include <list>
#include <string>

namespace vek {

class GameData;

// One settings byte shared by all players.
class Common : public BinaryIO {
public:
    static constexpr int k_version = 3;

    void write(BStream& stream) const override;
    // Versions 0 to 3; 1 and 2 carry a legacy byte first.
    void read(BStream& stream) override;

    std::uint8_t m_flag = 0;
};

class ProfileStore {
public:
    // Results of load.
    enum { loaded = 0, broken = 1, missing = 2 };
    // No file the game writes comes near: the players' dialog makes eight
    // players and the developer keys three more; a player far into the game
    // (every thing, 1,500 quest tags, 350 talks, a saved board) writes some
    // 60 KB. Sixteen players of 2 MiB leave that room thirtyfold. A larger
    // file is none of ours, and is moved aside unread.
    static constexpr std::uint64_t k_most_file_bytes = 16u * 2u * 1024u * 1024u;

    // A relative path is taken from the working folder. A file that fails to
    // load, that is no regular file or that is larger than
    // k_most_file_bytes, is moved aside (see broken_path) and
    // the store is left empty; a temporary left by a save cut short before
    // its rename is taken when it reads whole, else moved aside too and the
    // load answers missing.
    int load(const std::string& path);
    // Writes a temporary beside the file, puts it on the disk and renames it
    // over the file, so a save cut short leaves the old file or the new one.
    // False, with the old file kept and the reason logged, when it failed:
    // `reason`, when given, gets the system's words for it ("No space left
    // on device"). True without writing while no path is set.
    bool save(std::string* reason = nullptr);
    // The next save first keeps a copy of the file as it is, under the name a
    // broken file is moved to, and fails without writing when it cannot: the
    // store is about to drop what the file still holds (a saved game that
    // does not play, values the game data lacks).
    void keep_file_at_next_save() { m_keep_file = true; }
    // Every profile fitted to the game data, which loads after the store
    // (Profile::fit_game_data); when one changed, the file is kept at the
    // next save.
    void fit_game_data(const GameData& data);

    // Names fold case here and in add and select.
    Profile* find(const std::string& name);
    // Equal once ASCII capitals are folded, as find compares.
    static bool same_name(const std::string& a, const std::string& b);
    // A copy of the current profile (or a new one) under the name, unless
    // the name is taken.
    void add(const std::string& name);
    // Makes the profile current (adding it when missing) and activates it;
    // emits changed unless the name is exactly the current one.
    void select(const std::string& name);
    // Exact name only.
    void remove(const std::string& name);

    Profile* current() const { return m_current; }
    const std::string& current_name() const { return m_current_name; }
    const std::string& path() const { return m_path; }
    std::list<Profile>& profiles() { return m_profiles; }
    const std::list<Profile>& profiles() const { return m_profiles; }
    Common& common() { return m_common; }
    // Where the last load moved a broken file; empty when it moved none.
    const std::string& broken_path() const { return m_broken_path; }

    // The whole file's bytes, as save writes them.
    std::string to_bytes() const;

    Signal<void()> changed;

private:
    // Reads the bytes into this store; false, with the store emptied and the
    // reason in `error`, when they do not read whole.
    bool read_bytes(const std::string& bytes, std::string& error);
    void clear();
    // Renames the file to a "<path>.broken-<date-time>" name no file has yet.
    std::string move_aside(const std::string& file);

    std::string m_path;
    Profile* m_current = nullptr;
    std::string m_current_name;
    std::list<Profile> m_profiles;
    Common m_common;
    std::string m_broken_path;
    bool m_keep_file = false;
};

} // namespace vek
