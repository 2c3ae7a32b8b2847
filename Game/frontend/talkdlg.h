// The game's one talk dialog: a talk of the game data shown page by page as
// a portrait at the screen's edge and a speech balloon with the page's text,
// an optional picture, arrows flying to places on the screen, a prompt and,
// on the last page, reply buttons. A waiting caller sits in a nested main
// loop while the talk is modal; otherwise the page stays on screen and the
// next press anywhere turns it.
#pragma once

#include "Game/data/gamerecords.h"

#include "UI/dialog.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vek {

class Artist;
struct ResRecord;
class Sprite;
class UI;

// The speech balloon; a press on it turns the page once its appearing is
// over.
class Balloon : public Control {
public:
    explicit Balloon(ControlIniter& initer);
    ~Balloon() override;

    bool on_key(Key key, KeyState state) override;
    // The prompt's plate hangs below the balloon's rectangle: a press on it
    // is the balloon's too, and reaches nothing under it.
    Control* hit_test(const Vector2<int>& point) override;

    // The appearing of the page is over; a sprite without a timer has
    // nothing to wait for.
    bool appeared() const;
    // Detached last first.
    void drop_buttons();

    // The reply buttons of the page on screen, each attached to the balloon.
    std::vector<SharedPtr<Control>> m_buttons;
};

class TalkDlg : public Dialog {
public:
    // Units between the text and the picture.
    static constexpr int k_picture_gap = 8;
    // Speed of a focus arrow in units per second, and its shortest flight.
    static constexpr float k_arrow_speed = 600.0f;
    static constexpr int k_arrow_min_ms = 100;

    explicit TalkDlg(ControlIniter& initer);
    ~TalkDlg() override;

    void set_replies(const std::vector<Talk::Reply>& replies);
    // The first page added without a picture of its own takes the pending
    // one; the pending picture is gone after every page either way.
    void add_page(const Talk::Phrase& page);
    // Starts or continues the talk; a modal talk run with wait returns once
    // it is no longer modal. The chosen reply, or the empty id.
    StrCache run(bool wait);
    // Ends the talk at once; the last page of a talk with replies stays
    // until a reply is chosen.
    void close();
    // For the next page added without a picture.
    void set_picture(SharedPtr<Sprite> picture);
    // Set while the match-3 screen shows: the mouse prompt always shows.
    void set_in_game(bool in_game) { m_in_game = in_game; }
    void next_page();

    void draw(Artist& artist) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    void on_end(const StrCache& result) override;

    Control& face() { return m_face; }
    Balloon& balloon() { return m_balloon; }
    const std::vector<SharedPtr<Sprite>>& arrows() const { return m_arrows; }
    bool in_game() const { return m_in_game; }
    bool page_shown() const { return m_page_shown; }

    std::list<Talk::Phrase> m_pages;
    std::vector<Talk::Reply> m_replies;
    StrCache m_reply;
    // Written by the game before the pages are added.
    bool m_complete = false;
    SharedPtr<Sprite> m_pending_picture;

private:
    void show_page(Talk::Phrase& page);
    void update_modal(bool wait);
    void show_arrows(const std::string& focus);
    void on_global_key(Key key, KeyState state);
    void connect_hook();
    void disconnect_hook();
    void make_reply_buttons();
    void choose(int page, const StrCache& id);
    void drop_front_page();

    // Keep the pictures given in code alive while their pages are queued,
    // one entry per page (null for a page with a picture of its own).
    std::list<SharedPtr<ResRecord>> m_page_pictures;
    bool m_page_shown = false;
    std::vector<SharedPtr<Sprite>> m_arrows;
    Control m_face;
    Balloon m_balloon;
    bool m_in_game = false;
    // The UI whose key signal the hook is connected to.
    UI* m_hooked = nullptr;
    // Counts the pages laid out; a reply counts for the page it was
    // offered on, and only once.
    int m_page_serial = 0;
    bool m_reply_open = false;
    // Reply calls still pending when the dialog is gone do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vek
