// A stand-in for the running game: it records the sounds and talks the
// game's lower layers ask for, and answers the talk gate by its counts as
// the game does. What it does not stand in for fails the test.
#pragma once

#include "Game/data/gamehost.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace testing {

class TestHost : public GameHost {
public:
    TestHost() { make_current(this); }
    ~TestHost() override = default;

    std::vector<std::string> sounds;
    // Each talk shown, with whether it waited.
    std::vector<std::pair<std::string, bool>> talks;
    int enabled = 1;
    int blocked = 0;

    void enable_talks(bool on) override { enabled += on ? 1 : -1; }
    void block_talks(bool on) override { blocked += on ? 1 : -1; }
    bool talks_allowed() const override { return blocked <= 0 && enabled > 0; }
    StrCache show_talk(const StrCache& id, bool wait) override
    {
        if (!talks_allowed())
            return StrCache();
        talks.emplace_back(id.c_str(), wait);
        return id;
    }
    void close_talk() override {}
    bool talk_visible() const override { return false; }
    void set_talk_picture(SharedPtr<Sprite>) override {}
    void set_talk_var(const std::string&, const std::string&) override {}
    void play_sound(const StrCache& id) override { sounds.emplace_back(id.c_str()); }

    Shell& shell() override { return missing<Shell>("shell"); }
    ProfileStore& profiles() override { return missing<ProfileStore>("profiles"); }
    const ProfileStore& profiles() const override { return missing<ProfileStore>("profiles"); }
    bool profiles_broken() const override { return false; }
    bool save_profiles() override { return missing<bool>("profiles"); }
    Tooltip& tooltip() override { return missing<Tooltip>("tooltip"); }
    TalkDlg& talk_dialog() override { return missing<TalkDlg>("talk dialog"); }
    StrCache play() override { return missing<StrCache>("play"); }
    void load_stage(int) override {}
    void set_story(int) override {}
    void open_publisher_file(const std::string&) override {}

private:
    template <class T>
    static T& missing(const char* what)
    {
        ADD_FAILURE() << "The test host has no " << what;
        throw std::logic_error(what);
    }
};

} // namespace testing
} // namespace vek
