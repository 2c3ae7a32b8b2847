// The main menu over the title: it starts or continues the story, opens the
// options and the choice of player, and leaves the game after asking. Once
// the story is finished, and when the options ask for them, it rolls the
// credits itself: one animated line after another over the final music.
// Also here: the message dialog that fades in (the game kind, the exit
// question) and the notice of the sequel.
#pragma once

#include "UI/button.h"
#include "UI/dialog.h"
#include "UI/messagedialog.h"

#include "sprite/spritelogic.h"

#include "base/intrusive.h"
#include "base/sharedobject.h"

#include <string>
#include <vector>

namespace vek {

class OptionsDlg;
class Sprite;

// A message dialog that fades in over a second while it already takes
// clicks.
class FadeMessageDialog : public MessageDialog {
public:
    explicit FadeMessageDialog(ControlIniter& initer);

    void on_attached() override;
};

// The notice of the next game: "menu" ends it with "cancel", "rate" with
// "ok"; its "effect" sprite plays over it.
class SequelDialog : public Dialog {
public:
    explicit SequelDialog(ControlIniter& initer);
    ~SequelDialog() override;

    const SharedPtr<Sprite>& effect() const { return m_effect; }
    const std::string& url() const { return m_url; }
    Button& menu_button() { return m_menu; }
    Button& rate_button() { return m_rate; }

    void load() override;
    void draw_over(Artist& artist) override;

private:
    SharedPtr<Sprite> m_effect;
    Button m_menu;
    Button m_rate;
    std::string m_url;
};

class MainDlg : public Dialog {
public:
    // Bits 4 to 7 of the menu buttons' sprites: the entry whose action runs,
    // and the others meanwhile.
    static constexpr int k_mark_mask = 0xF0;
    static constexpr int k_mark_active = 32;
    static constexpr int k_mark_dimmed = 16;

    explicit MainDlg(ControlIniter& initer);
    ~MainDlg() override;

    bool credits_done() const { return m_credits_done; }
    const std::vector<std::string>& credits() const { return m_credits; }
    int next_credit() const { return m_next_credit; }
    const SharedPtr<Sprite>& credit_template() const { return m_credit_template; }
    // Buttons the configuration lacks are members all the same, never
    // loaded, attached or shown.
    Button& isplash() { return m_isplash; }
    Button& sequel() { return m_sequel; }
    Button& more_games() { return m_more_games; }
    Button& logo() { return m_logo; }
    Button& play() { return m_play; }
    Button& options() { return m_options; }
    Button& profiles() { return m_profiles_button; }
    Button& exit() { return m_exit; }
    const std::vector<Button*>& menu_buttons() const { return m_menu_buttons; }

    // A press ends a running roll.
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void load() override;

    // Plays the credits over the menu and returns once they are over: the
    // last line shown, a key pressed or the program quitting.
    void roll_credits();

private:
    // Marks the entry active and the others dimmed; null clears the marks.
    void set_marks(const Button* active);
    void set_children_hidden(bool hidden);
    // All of them, then the hand-held ones as a shown menu has them.
    void show_children();
    void set_parent_hide(int value);
    void on_credit_event(const SpriteLogic::Event& event);
    void credit_step();
    // From the switch to the final music to the return of the one before.
    void run_roll();

    void on_play();
    void on_options();
    void on_credits_from_options(OptionsDlg& dialog);
    void on_profiles();
    void on_exit();
    void on_sequel();
    void on_isplash();
    void on_logo();

    bool m_credits_done = true;
    SharedPtr<Sprite> m_credit_template;
    std::vector<std::string> m_credits;
    int m_next_credit = 0;
    Button m_isplash;
    Button m_sequel;
    Button m_more_games;
    Button m_logo;
    Button m_play;
    Button m_options;
    Button m_profiles_button;
    Button m_exit;
    std::vector<Button*> m_menu_buttons;
    // The logic whose events the roll follows, while connected.
    IntrusivePtr<SpriteLogic> m_credit_logic;
    // Set by the destructor: a click still pending then starts nothing.
    bool m_closing = false;
};

} // namespace vek
