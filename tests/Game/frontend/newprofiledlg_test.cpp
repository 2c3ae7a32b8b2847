// The new profile dialog: names filtered as they are typed, the valid and
// the taken ones, the default name of the first run, the new player made
// from the current one's settings without its progress and written at once,
// cancel, and a second press pending when the first has ended the dialog.
#include "profiledlgtest.h"

#include "skin/dictionary.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::ProfileDialogTest;

// Fixture over ProfileDialogTest: a dialog factory, a dictionary installer and a reader of the
// saved config file.
class NewProfileDlgTest : public ProfileDialogTest {
protected:
    // Each call builds a fresh dialog from the "dialogs.new_profile" skin, so no case inherits the
    // typed text or state of an earlier one; no_cancel is passed straight to the dialog.
    std::unique_ptr<NewProfileDlg> make(bool no_cancel)
    {
        return std::unique_ptr<NewProfileDlg>(
            new NewProfileDlg(no_cancel, Control::independent_initer(SkinPath("dialogs.new_profile")).self()));
    }

    // The dialog reads ui.player for its default name, so the word must be installed before make
    // is called.
    static void install_word(const std::wstring& text)
    {
        SharedPtr<Dictionary> dictionary(new Dictionary);
        dictionary->set_word(L"ui.player", text);
        dictionary->install();
    }

    // Reads game.cfg under m_personal; tests compare it with store().to_bytes() to show the disk
    // holds what the store holds.
    std::string file() { return testing::read_all(m_personal / "game.cfg"); }
};

TEST_F(NewProfileDlgTest, NamesAreFilteredAsTypedAndCheckedOnReturn)
{
    // The expected filtering, such as dropping the 0xE9 byte of "Zo\xE9", is written for the C
    // locale; another locale could classify that byte differently.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    // Rover exists and is current, so "ROVER" meets the taken-name check and a case that makes no
    // player must leave Rover current.
    players({"Rover"}, "Rover");
    struct Case {
        const char* typed;
        const char* text;
        bool ok_shown;
        // The taken name's message, or "(none)".
        const char* message;
        // "none": the dialog stays open after Return.
        const char* result;
    } const cases[] = {
        {"Bob!", "Bob", true, "(none)", "ok"},
        {"Jean-Luc", "JeanLuc", true, "(none)", "ok"},
        {"O'Neil", "ONeil", true, "(none)", "ok"},
        {"   ", "   ", false, "(none)", "none"},
        {" Rover", " Rover", true, "(none)", "ok"},
        {"ROVER", "ROVER", true, "dialogs.profile_present", "none"},
        {"Zo\xE9", "Zo", true, "(none)", "ok"},
    };
    // Example, "Jean-Luc": the hyphen is dropped as typed, giving "JeanLuc"; ok is shown, Return
    // makes that player and selects it, and Rover is selected again at the end of the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<NewProfileDlg> dialog = make(false);
        std::string text;
        bool ok_shown = false;
        std::string message = "(none)";
        std::string message_name;
        // Steps: type, record the box and press Return, answer any message with Enter, then cancel
        // if the dialog is still open.
        const StrCache result = run(*dialog, {
            [&] { send_text(c.typed); },
            [&] {
                text = dialog->name_box().text();
                ok_shown = !dialog->ok_button().is_hidden();
                send_return();
            },
            [&] {
                // Both stay at their defaults when no message is up.
                message = message_node();
                message_name = message_profile();
                // Enter dismisses the message so the next step can reach the cancel button.
                if (this->message())
                    send_key(key_enter);
            },
            [&] {
                // Open still: the name stays as it was.
                EXPECT_EQ(dialog->name_box().text(), c.text);
                send_click(dialog->cancel_button());
            },
        });
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ok_shown, c.ok_shown);
        EXPECT_EQ(message, c.message);
        // Only "ROVER" raises the message, and it quotes the typed text, not the stored "Rover"; "
        // Rover" with its leading space is not taken.
        if (message != "(none)") {
            EXPECT_EQ(message_name, c.typed);
        }
        // Every case that makes no player ends through cancel, including "   ", where ok is hidden
        // and Return leaves the dialog open.
        const bool made = std::string(c.result) == "ok";
        EXPECT_STREQ(result.c_str(), made ? "ok" : "cancel");
        EXPECT_EQ(store().current_name(), made ? c.text : "Rover");
        // "ROVER" is found though never made: the lookup matches the existing Rover, as the taken
        // check did.
        EXPECT_EQ(store().find(c.text) != nullptr, made || std::string(c.text) == "ROVER");
        // Restores Rover as current so every case starts from the same store.
        if (made)
            store().select("Rover");
    }
    // Players keep their order of creation; "   " and "ROVER" made none.
    EXPECT_EQ(player_names(), (std::vector<std::string>{"Rover", "Bob", "JeanLuc", "ONeil", " Rover", "Zo"}));
}

TEST_F(NewProfileDlgTest, CancelIsHiddenOnlyWithNoCancelAndOkUntilANameIsTyped)
{
    players({"Rover"}, "Rover");
    // Both settings run on the same store; each dialog is detached before the next is attached.
    for (const bool no_cancel : {false, true}) {
        std::unique_ptr<NewProfileDlg> dialog = make(no_cancel);
        root->attach(dialog.get());
        pump();
        EXPECT_EQ(dialog->cancel_button().is_hidden(), no_cancel);
        EXPECT_TRUE(dialog->ok_button().is_hidden());
        // Only the first run, with no players, offers a default name.
        EXPECT_EQ(dialog->name_box().text(), "") << "players exist: no default name";
        send_text("A");
        pump();
        EXPECT_FALSE(dialog->ok_button().is_hidden());
        // The backspace empties the box again, and ok hides with it.
        send_text("\b");
        pump();
        EXPECT_TRUE(dialog->ok_button().is_hidden());
        root->detach(dialog.get());
    }
}

// The word is filtered like typed text, and "ok" follows a step later.
TEST_F(NewProfileDlgTest, TheFirstRunOffersTheDictionarysPlayerName)
{
    install_word(L"Dr. Who\x263A");
    // An empty store is the first run.
    ASSERT_TRUE(store().profiles().empty());
    std::unique_ptr<NewProfileDlg> dialog = make(true);
    root->attach(dialog.get());
    // Right after attach the word is only narrowed; the filter that drops the '.' runs on the pump
    // below.
    EXPECT_EQ(dialog->name_box().text(), "Dr. Who") << "narrowed: the smiley has no byte";
    EXPECT_TRUE(dialog->ok_button().is_hidden());
    EXPECT_TRUE(dialog->cancel_button().is_hidden());
    pump();
    EXPECT_EQ(dialog->name_box().text(), "Dr Who");
    EXPECT_FALSE(dialog->ok_button().is_hidden());

    // A click on ok takes the same path as Return.
    send_click(dialog->ok_button());
    pump();
    EXPECT_FALSE(dialog->is_attached());
    const StrCache result = dialog->result();
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(player_names(), std::vector<std::string>{"Dr Who"});
    EXPECT_EQ(store().current_name(), "Dr Who");
    ASSERT_NE(store().current(), nullptr);
    EXPECT_EQ(Profile::current(), store().current());
    // The new player is on disk with no explicit save call.
    EXPECT_EQ(file(), store().to_bytes());
}

TEST_F(NewProfileDlgTest, ANewPlayerKeepsTheSettingsAndNoneOfTheProgress)
{
    players({"Rover"}, "Rover");
    Profile& rover = *store().current();
    // Volume and kind are settings to copy; started, gold, tags and the task are progress to leave
    // behind.
    rover.m_audio.m_volumes[1] = 0.25f;
    rover.m_kind = GameKind::relaxed;
    rover.m_started = true;
    rover.m_gold = 500;
    rover.m_tags["quest.1.door"] = 2;
    rover.add_task(StrCache("find_key"));
    // Saved so that before holds Rover's game as written on disk.
    ASSERT_TRUE(store().save());
    const std::string before = file();
    int changes = 0;
    // Connected with this as owner so the disconnect below removes exactly this slot.
    store().changed.connect([&changes] { ++changes; }, this);

    std::unique_ptr<NewProfileDlg> dialog = make(false);
    const StrCache result = run(*dialog, {[&] { send_text("Mia"); }, [&] { send_return(); }});
    store().changed.disconnect(this);

    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(player_names(), (std::vector<std::string>{"Rover", "Mia"}));
    // Creating and selecting the player together emit a single change.
    EXPECT_EQ(changes, 1);
    const Profile* mia = store().current();
    ASSERT_NE(mia, nullptr);
    EXPECT_EQ(mia->name(), "Mia");
    EXPECT_EQ(Profile::current(), mia);
    EXPECT_FALSE(mia->is_game_started());
    EXPECT_EQ(mia->m_gold, 0);
    EXPECT_TRUE(mia->m_tags.empty());
    EXPECT_TRUE(mia->m_tasks.empty());
    EXPECT_EQ(mia->m_audio.m_volumes.at(1), 0.25f);
    EXPECT_EQ(mia->m_kind, GameKind::relaxed);
    EXPECT_EQ(rover.m_gold, 500) << "the previous player keeps its game";
    // The file changed, so the dialog wrote the new player at once.
    EXPECT_NE(file(), before);
    EXPECT_EQ(file(), store().to_bytes());
}

TEST_F(NewProfileDlgTest, CancelChangesNothing)
{
    players({"Rover"}, "Rover");
    // Saved first, so an unchanged file shows that cancel wrote nothing.
    ASSERT_TRUE(store().save());
    const std::string before = file();
    std::unique_ptr<NewProfileDlg> dialog = make(false);
    const StrCache result =
        run(*dialog, {[&] { send_text("Mia"); }, [&] { send_click(dialog->cancel_button()); }});
    EXPECT_STREQ(result.c_str(), "cancel");
    EXPECT_EQ(player_names(), std::vector<std::string>{"Rover"});
    EXPECT_EQ(store().current_name(), "Rover");
    EXPECT_EQ(file(), before);
}

// Return and a click on "ok" both pending: the first ends the dialog and
// makes the player; the second, run as the dialog goes, must not find the
// name taken.
TEST_F(NewProfileDlgTest, ASecondPressPendingAtTheEndDoesNothing)
{
    players({"Rover"}, "Rover");
    std::unique_ptr<NewProfileDlg> dialog = make(false);
    std::string message = "(none)";
    const StrCache result = run(*dialog, {
        [&] { send_text("Mia"); },
        [&] {
            // Both signals are emitted in one step, so both are pending before the dialog handles
            // either.
            dialog->name_box().m_entered.emit();
            dialog->ok_button().clicked.emit();
        },
        [&] {
            message = message_node();
            // Should a taken-name message appear, Enter dismisses it so run can end and the
            // expectation below reports it.
            if (this->message())
                send_key(key_enter);
        },
    });
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(message, "(none)");
    // Mia appears once: the second press made no other player.
    EXPECT_EQ(player_names(), (std::vector<std::string>{"Rover", "Mia"}));
}

} // namespace
} // namespace vek
