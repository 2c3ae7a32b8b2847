// Stand-ins for the screens the game service runs (the title and the map)
// and for its talk dialog, until the screens' own units replace them. Each frame is built from its
// node and, once shown, runs the next action scripted for its kind and
// closes with the action's result; with nothing scripted it stays until
// something else ends it (the window closing). The talk dialog records
// what each talk gives it.
#pragma once

#include "Game/data/gamerecords.h"

#include "UI/dialog.h"
#include "UI/frame.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <functional>
#include <list>
#include <vector>

namespace vek {

class Sprite;

enum class StandIn { title, map };

// Runs once the screen is shown; the screen then closes with the result,
// or stays for "none".
using StandInAction = std::function<StrCache()>;

// For the next screen of the kind to be shown.
void script_stand_in(StandIn kind, StandInAction action);
// The answer of the next talk that waits; without one a waited talk ends
// at once with the empty id.
void script_talk_answer(const StrCache& reply);
void clear_stand_in_scripts();

class StandInFrame : public Frame {
public:
    StandInFrame(StandIn kind, ControlIniter& initer);
    ~StandInFrame() override;

    StandIn kind() const { return m_kind; }

    void on_attach() override;

protected:
    // Runs from the main loop once the frame is shown, before its action.
    virtual void on_shown() {}

private:
    void play_script();

    StandIn m_kind;
};

// Shows the current player's name.
class TitleFrame : public StandInFrame {
public:
    explicit TitleFrame(ControlIniter& initer);

    void on_attach() override;
    void on_detach() override;

private:
    void show_profile_name();
};

// Talks may show while it is attached; once shown it loads the stage of
// the map.
class MapFrame : public StandInFrame {
public:
    explicit MapFrame(ControlIniter& initer);

    // ms of the fade that brings the map in and takes it out.
    int fade_time() const { return 1000; }

    void on_attach() override;
    void on_detach() override;

protected:
    void on_shown() override;
};

class TalkDlg : public Dialog {
public:
    // What one run was given.
    struct Record {
        std::vector<Talk::Phrase> pages;
        std::vector<Talk::Reply> replies;
        bool complete = false;
        SharedPtr<Sprite> picture;
        bool wait = false;
        // Ran a nested loop until the talk ended.
        bool waited = false;
    };

    explicit TalkDlg(ControlIniter& initer);
    ~TalkDlg() override;

    void set_replies(const std::vector<Talk::Reply>& replies);
    void add_page(const Talk::Phrase& page);
    // Shows the first page; a modal talk (several pages, replies or
    // complete) run with wait is waited for. The chosen reply, or the
    // empty id.
    StrCache run(bool wait);
    // Ends the talk at once.
    void close();
    // For the next page.
    void set_picture(SharedPtr<Sprite> picture);

    std::list<Talk::Phrase> m_pages;
    std::vector<Talk::Reply> m_replies;
    StrCache m_reply;
    // Written by the game before the pages are added.
    bool m_complete = false;
    SharedPtr<Sprite> m_pending_picture;
    std::vector<Record> m_records;

private:
    void finish();

    bool m_waiting = false;
};

} // namespace vek
