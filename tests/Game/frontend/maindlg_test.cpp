// The main menu over a stand-in title: the buttons each device builds, the
// marks of the entry whose action runs, play on a new and on a started
// game with the kind asked first, the story's end rolling the credits, the
// roll line by line and ended by a key or the program quitting, the credits
// from the options dialog, the choice of player, the exit confirmed and
// refused, the sequel notice and the publisher's logo. The story is
// scripted; the dialogs are answered as a player would, once they show.
#include "optionsnode.h"
#include "profiledlgtest.h"

#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/frontend/maindlg.h"
#include "Game/frontend/optionsdlg.h"

#include "mainframe/selectors.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using testing::jpeg_picture;
using testing::ProfileDialogTest;
using testing::tone_ogg;

// The colour the title keeps when nothing has faded it; a refused exit expects the title still to
// be this.
const Color k_maindlg_white(1, 1, 1, 1);
// The colour a confirmed exit fades the title to.
const Color k_maindlg_black(0, 0, 0, 1);

// Builds one skin line for a button at x 10 and the given y, 100 by 30, with a plain sprite. For
// example, ("play", 40) gives a play button covering x 10 to 110 and y 40 to 70.
std::string button_node(const char* name, int y)
{
    return std::string("  ") + name + " : button { x 10 y " + std::to_string(y) +
           " sx 100 sy 30 sprite \"class vek::Sprite\" : sprites.ui_plain { } }\n";
}

// Each test gets a profile with one player, a title control under the root, and the menu dialogs
// defined afresh. Steps queued with react run inside whatever loop the menu enters, so a modal
// question can be answered while the click that opened it is still running.
class MainDlgTest : public ProfileDialogTest {
protected:
    // The title is built empty here and gets its skin below, from "menutest.title".
    MainDlgTest() : m_title(Control::empty_initer().self())
    {
        // Any nodes already at these paths are removed, so the dialogs load the definitions added
        // below.
        Skin& skin = *Skin::instance();
        for (const char* node : {"dialogs.main", "dialogs.kind", "dialogs.exit_confirm", "dialogs.options2",
                                 "dialogs.sequel"})
            skin.remove_node(SkinPath(node));
        // The buttons are shared by every menu definition.
        std::string buttons;
        // Each button sits 40 pixels below the last: play at y 40, options at 80, and so on down
        // to zembra at 320.
        int y = 0;
        for (const char* name : {"play", "options", "profiles", "exit", "isplash", "sequel", "more_games", "zembra"})
            buttons += button_node(name, y += 40);
        const std::string plain = "\"class vek::Sprite\" : sprites.ui_plain { }";
        // The main menu fills its parent and carries a credit template plus three lines based on
        // it. The kind question offers two buttons for each kind and a cancel button. The exit
        // question offers ok and cancel. The options and sequel dialogs are also defined here.
        skin.add_text(SkinPath("dialogs"),
                      "main : dialog { exclusive true sx 0 sy 0 sx_snap relative sy_snap relative\n"
                      "  transparency self sprite " +
                          plain + "\n  credit " + plain +
                          "\n"
                          "  line_1 <credit> { text \"First\" }\n"
                          "  line_2 <credit> { text \"Second\" }\n"
                          "  line_3 <credit> { text \"Third\" }\n" +
                          buttons +
                          "}\n"
                          "kind : message_dialog { exclusive true\n"
                          "  relaxed_pic <button> : button { } normal_pic <button> : button { x 40 }\n"
                          "  relaxed <button> : button { x 80 } normal <button> : button { x 120 }\n"
                          "  cancel <button> : button { x 160 } }\n"
                          "exit_confirm : message_dialog { exclusive true\n"
                          "  ok <button> : button { } cancel <button> : button { x 40 } }\n" +
                          testing::options_dialog_node("options2", "exclusive true sx 600 sy 540") +
                          "\nsequel : dialog { exclusive true effect \"\" url \"\"\n"
                          "  menu : button { } rate : button { x 40 } }\n");
        // Lines but nothing to show them with.
        add("menutest { bare : dialog { exclusive true sprite " + plain +
            "\n  line_1 <credit> { text \"Only\" } line_2 <credit> { text \"Never\" }\n" + button_node("play", 40) +
            button_node("options", 80) + button_node("profiles", 120) + button_node("exit", 160) +
            "}\n"
            "  title : control { sx 0 sy 0 sx_snap relative sy_snap relative sprite " +
            plain + " } }");
        // The music that the complete-story test expects to hear while the credits roll.
        m_folder.put("music/final.ogg", tone_ogg(220.0f));
        // The title's sprite shows the menu through its "hide".
        m_title.load_skin(SkinPath("menutest.title"));
        // A one-bit sprite variable that the tests read through hide(). A rolling menu sets it to
        // 1 and an idle one leaves it at 0.
        SpriteLogic::Variable hide;
        hide.name = StrCache("hide");
        hide.width = 1;
        // Above the bits the control gives its sprite.
        m_title.sprite()->get_logic().set_base_bit(8);
        m_title.sprite()->get_logic().add_variable(hide);
        // Menus are attached under the title, so the title must be in the root's tree for them to
        // be drawn and pumped.
        root->attach(&m_title);
        // Sets up one player, "Ada", who is also the current one, so profile() has a profile to
        // return.
        players({"Ada"}, "Ada");
        // The game plays no real story: every story request goes to play_story.
        game->set_story_player([this] { return play_story(); });
        // Should an action never return, the loops end here and the test
        // says so.
        Mainframe::instance()->add_task(
            [this] {
                // The destructor checks this flag, so a hang fails the test instead of stalling
                // the run.
                m_hung = true;
                Mainframe::instance()->quit();
            },
            600000, TASK_ONCE, &m_steps);
    }
    // Tasks tagged with &m_steps are removed here, which covers both the hang guard and every
    // react step. This keeps them from firing into a later test.
    ~MainDlgTest() override
    {
        EXPECT_FALSE(m_hung) << "an action never returned";
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_steps);
        // The menu is destroyed before the title is detached, because the menu is attached to the
        // title.
        m_menu.reset();
        root->detach(&m_title);
        // Device and publisher are put back to desktop and none, so tests that change them do not
        // leak into later ones.
        config_device.set(StrCache("desktop"));
        config_publisher.set(StrCache(""));
    }

    MainDlg& open_menu(const char* node = "dialogs.main")
    {
        // The previous menu is destroyed first, so each loop case works on a single fresh menu.
        m_menu.reset();
        m_menu.reset(new MainDlg(Control::independent_initer(SkinPath(node)).self()));
        m_title.attach(m_menu.get());
        return *m_menu;
    }
    MainDlg& menu() { return *m_menu; }
    Profile& profile() { return *store().current(); }

    // A click as the button gives it; its action runs from the loop.
    void click(Button& button)
    {
        button.clicked.emit();
        // The pump lets the loop run the work the signal scheduled; a modal action returns only
        // once its queued steps have answered it.
        pump();
    }

    // Steps that run one after another, each as soon as its condition holds,
    // checked every 10 ms inside whatever loop runs then.
    using Step = std::pair<std::function<bool()>, std::function<void()>>;
    // All calls share one queue, and each call also adds another 10 ms periodic task that drains
    // it.
    void react(std::vector<Step> steps)
    {
        for (Step& step : steps)
            m_pending.push_back(std::move(step));
        Mainframe::instance()->add_task(
            [this] {
                // One tick runs consecutive steps for as long as their conditions hold and stops
                // at the first one still waiting. So always() runs in the same tick as the step
                // before it.
                while (!m_pending.empty() && m_pending.front().first()) {
                    // The step is taken off before its action runs. If the action starts a nested
                    // loop, the same task fires again inside it and must not run this step a
                    // second time.
                    const std::function<void()> action = std::move(m_pending.front().second);
                    m_pending.pop_front();
                    action();
                }
            },
            10, TASK_PERIODIC, &m_steps);
    }
    // Conditions.
    std::function<bool()> showing(const char* node)
    {
        // Holds while the message dialog on screen is the one loaded from the node passed in.
        return [this, node] { return message_node() == node; };
    }
    std::function<bool()> rolling()
    {
        // Holds from the moment the roll starts until the menu reports it done.
        return [this] { return !menu().credits_done(); };
    }
    // Counted from the step before.
    std::function<bool()> after(int ms)
    {
        // The start is shared so the copied lambda can keep it between calls. It stays at -1 until
        // the step reaches the front, so the wait counts from there: reached at 1000 ms,
        // after(600) holds from 1600.
        auto start = std::make_shared<std::int64_t>(-1);
        return [this, start, ms] {
            if (*start < 0)
                *start = now();
            return now() >= *start + ms;
        };
    }
    std::function<bool()> lines(int count)
    {
        // Holds once at least count lines are under the menu's sprite.
        return [this, count] { return line_count() >= count; };
    }
    static std::function<bool()> always()
    {
        return [] { return true; };
    }
    // Actions.
    std::function<void()> press(const char* name)
    {
        return [this, name] {
            // A name the message has no button for does nothing, and the step is still used up.
            if (Control* button = message()->button(StrCache(name)))
                button->clicked.emit();
        };
    }
    // What the line's own animation does once the next line is due.
    std::function<void()> line_shown(int index)
    {
        return [this, index] {
            Sprite* line = this->line(index);
            // A failed assert here returns only from this lambda; it records the failure without
            // stopping the steps that follow.
            ASSERT_NE(line, nullptr) << "line " << index;
            SpriteLogic::Event event;
            event.sprite = line;
            event.name = StrCache("shown");
            line->logic()->fire(event);
        };
    }

    // The credit lines under the menu's sprite, oldest first.
    int line_count() const { return m_menu->sprite()->child_count(); }
    // Walks the sibling list from the first child; the result is null when fewer than index + 1
    // lines exist.
    Sprite* line(int index) const
    {
        Sprite* child = m_menu->sprite()->first_child();
        for (int i = 0; child && i < index; ++i)
            child = m_menu->sprite()->next_child(child);
        return child;
    }
    std::string credit_data() const
    {
        // Stays empty if the menu has no "credit" data. During a roll the tests see the text of
        // the newest line here.
        std::string value;
        m_menu->get_data("credit", value);
        return value;
    }

    // "profiles", "play", "options", "exit": each mark in order.
    std::vector<int> marks() const
    {
        std::vector<int> out;
        // Only the mark bits of each sprite's state are kept, and a button without a sprite gives
        // -1. At rest every mark is 0. While an entry's action runs, that entry shows 32 and the
        // others 16: after play, {16, 32, 16, 16}.
        for (const Button* button : m_menu->menu_buttons())
            out.push_back(button->sprite() ? (button->sprite()->state() & MainDlg::k_mark_mask) : -1);
        return out;
    }
    int hide() const { return m_title.sprite()->get_var(StrCache("hide")); }
    bool children_hidden() const
    {
        // True only when all four of play, options, profiles and exit are hidden; a single shown
        // button makes it false.
        for (const Button* button : {&m_menu->play(), &m_menu->options(), &m_menu->profiles(), &m_menu->exit()})
            if (!button->is_hidden())
                return false;
        return true;
    }
    std::string music() const
    {
        MusicTrack track;
        audio->current_music(track);
        // Gives the name of the track the audio reports as current; the confirmed exit expects it
        // to be empty once the music has faded out.
        return track.sample.id().m_name.str();
    }
    // A button the current device or publisher leaves out fails here, because it has no skin path
    // or no parent.
    static bool built(const Control& control) { return !control.skin_path().empty() && control.parent(); }

    // The scripted story: counted, its result the next one given.
    StrCache play_story()
    {
        // The marks are recorded here so the tests can see how the menu looked while the story
        // ran. The result defaults to "menu"; "complete" makes the menu roll the credits
        // afterwards.
        ++m_stories;
        m_story_marks = marks();
        return m_story_result;
    }

    Control m_title;
    std::unique_ptr<MainDlg> m_menu;
    // Steps queued by react that are still waiting, front first.
    std::deque<Step> m_pending;
    // Its address is only a tag for this fixture's tasks; the value itself is never read.
    int m_steps = 0;
    bool m_hung = false;
    int m_stories = 0;
    // The result the next story gives back to the menu.
    StrCache m_story_result{"menu"};
    std::vector<int> m_story_marks;
};

TEST_F(MainDlgTest, EachDeviceBuildsItsButtons)
{
    struct Case {
        const char* device;
        bool handheld;
        bool exit;
    };
    // A desktop has exit but no sequel, more games or splash. The handheld devices have the
    // opposite.
    const Case cases[] = {{"desktop", false, true}, {"ipad", true, false}, {"iphone", true, false}};
    for (const Case& c : cases) {
        config_device.set(StrCache(c.device));
        MainDlg& menu = open_menu();
        for (Button* button : {&menu.play(), &menu.options(), &menu.profiles()})
            EXPECT_TRUE(built(*button) && button->is_shown()) << c.device;
        EXPECT_EQ(built(menu.exit()), c.exit) << c.device;
        EXPECT_EQ(built(menu.sequel()), c.handheld) << c.device;
        EXPECT_EQ(built(menu.more_games()), c.handheld) << c.device;
        EXPECT_EQ(built(menu.isplash()), c.handheld) << c.device;
        // The splash button is built on handhelds but starts hidden on every device.
        EXPECT_TRUE(menu.isplash().is_hidden()) << c.device;
        EXPECT_FALSE(built(menu.logo())) << "no publisher";
        EXPECT_EQ(built(menu.sequel()) && menu.sequel().is_shown(), c.handheld) << c.device;
        // The credit texts come from line_1 to line_3 in that order, and the roll starts out done.
        EXPECT_EQ(menu.credits(), (std::vector<std::string>{"First", "Second", "Third"}));
        EXPECT_TRUE(menu.credits_done());
    }
}

TEST_F(MainDlgTest, PlayOnAStartedGameGoesStraightToTheStory)
{
    // A started game with a kind already chosen is the case where play asks nothing.
    profile().m_started = true;
    profile().m_kind = GameKind::relaxed;
    MainDlg& menu = open_menu();
    click(menu.play());
    EXPECT_EQ(m_stories, 1);
    EXPECT_EQ(m_story_marks, (std::vector<int>{0, 0, 0, 0})) << "no kind asked, no marks";
    EXPECT_EQ(profile().m_kind, GameKind::relaxed);
    // The story returns "menu", so no credits follow.
    EXPECT_EQ(line_count(), 0) << "a story that is not complete rolls nothing";
    EXPECT_TRUE(menu.credits_done());
}

TEST_F(MainDlgTest, ANewGameAsksTheKindFirst)
{
    struct Case {
        const char* button;
        GameKind before;
        GameKind after;
        int stories;
    };
    // Each picture button does the same as its plain button. Cancel keeps the earlier kind and
    // starts no story.
    const Case cases[] = {
        {"relaxed", GameKind::normal, GameKind::relaxed, 1},   {"relaxed_pic", GameKind::normal, GameKind::relaxed, 1},
        {"normal", GameKind::relaxed, GameKind::normal, 1},    {"normal_pic", GameKind::relaxed, GameKind::normal, 1},
        {"cancel", GameKind::relaxed, GameKind::relaxed, 0},
    };
    for (const Case& c : cases) {
        profile().m_started = false;
        profile().m_kind = c.before;
        m_stories = 0;
        MainDlg& menu = open_menu();
        std::vector<int> asked_marks;
        float first_alpha = -1.0f;
        // The steps are: record the marks and opacity as soon as the question shows, check it is
        // fully opaque 1100 ms later, then answer.
        react({{showing("dialogs.kind"),
                [&] {
                    asked_marks = marks();
                    first_alpha = message()->color().a;
                }},
               {after(1100), [&] { EXPECT_FLOAT_EQ(message()->color().a, 1.0f) << "faded in"; }},
               {always(), press(c.button)}});
        click(menu.play());
        // Play is second in marks() order, so it alone shows 32 while the question is up.
        EXPECT_EQ(asked_marks, (std::vector<int>{16, 32, 16, 16})) << c.button;
        EXPECT_LT(first_alpha, 0.5f) << "the question fades in";
        EXPECT_EQ(profile().m_kind, c.after) << c.button;
        EXPECT_EQ(m_stories, c.stories) << c.button;
        if (c.stories) {
            EXPECT_EQ(m_story_marks, (std::vector<int>{16, 32, 16, 16})) << "the marks stay while the story runs";
        }
        // Whatever the answer, the marks go back to 0 and no message remains.
        EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0})) << c.button;
        EXPECT_EQ(message(), nullptr) << c.button;
    }
}

TEST_F(MainDlgTest, ACompleteStoryRollsTheCreditsLineByLine)
{
    profile().m_started = true;
    // The story reports completion, so play ends in a credits roll.
    m_story_result = StrCache("complete");
    MainDlg& menu = open_menu();
    const std::string before = music();
    std::vector<int> counts;
    std::vector<std::string> texts;
    auto note = [&] {
        counts.push_back(line_count());
        texts.push_back(credit_data());
    };
    // At the start of the roll there is one line, the buttons are hidden and hide is 1. Each line
    // then gets its "shown" event, which brings in the next, and note records the count and the
    // newest text.
    react({{rolling(),
            [&] {
                note();
                EXPECT_TRUE(children_hidden());
                EXPECT_EQ(hide(), 1);
            }},
           // The first line alone until it calls for the next.
           {after(600),
            [&] {
                note();
                EXPECT_EQ(music(), "music/final.ogg");
            }},
           {always(), line_shown(0)},
           {lines(2), note},
           {always(), line_shown(1)},
           {lines(3), note},
           {always(), line_shown(2)}});
    click(menu.play());
    // The first line is still alone 600 ms in. The count then rises only as each line is shown.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(texts, (std::vector<std::string>{"First", "First", "Second", "Third"}));
    EXPECT_TRUE(menu.credits_done());
    // All three lines have started, so the next index is past the end and the roll is over.
    EXPECT_EQ(menu.next_credit(), 3);
    EXPECT_EQ(line_count(), 0) << "the lines still running are dropped";
    EXPECT_FALSE(children_hidden());
    EXPECT_EQ(hide(), 0);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
    // After 1100 ms the music playing before the roll is back.
    pass(1100);
    EXPECT_EQ(music(), before);
}

TEST_F(MainDlgTest, AKeyEndsARollOfThreeLines)
{
    MainDlg& menu = open_menu();
    // The wait lets the menu's own music start, so there is an earlier track to come back to.
    pass(1100);
    const std::string before = music();
    ASSERT_FALSE(before.empty());
    int lines_at_key = 0;
    // The final music fully in: the way down takes as long as the way up.
    react({{rolling(), line_shown(0)},
           {after(1200),
            [&] {
                lines_at_key = line_count();
                window->m_on_key.emit(key_space, state_down);
                window->m_on_key.emit(key_space, state_up);
            }}});
    menu.roll_credits();
    // By then only the first line had been shown, so the second is the newest and the third is
    // never created.
    EXPECT_EQ(lines_at_key, 2);
    EXPECT_EQ(menu.next_credit(), 2) << "the third line never started";
    EXPECT_EQ(line_count(), 0);
    EXPECT_FALSE(children_hidden());
    EXPECT_EQ(audio->music_state(), Audio::music_fading_out) << "the final music goes over 500 ms";
    // 300 ms into the 500 ms fade the final track is still current; by 600 ms it has given way.
    pass(300);
    EXPECT_EQ(music(), "music/final.ogg");
    pass(300);
    EXPECT_EQ(music(), before) << "and the earlier one comes back";
}

// A press of a mouse button ends it as well, wherever the pointer is: on
// the menu's empty middle, or still on a button that the roll hid.
TEST_F(MainDlgTest, AClickEndsTheRoll)
{
    struct Case {
        const char* where;
        std::function<void()> press;
    };
    // The first case clicks away from every button. The second presses the mouse with the pointer
    // still over play, which the roll has hidden.
    const Case cases[] = {
        {"the middle", [this] { send_click_at(600, 400); }},
        {"the hidden play button", [this] { send_key(key_mouse_left); }},
    };
    for (const Case& c : cases) {
        MainDlg& menu = open_menu();
        // Moves the pointer to (50, 55), which lies inside play's box of x 10 to 110 and y 40 to
        // 70.
        window->m_on_pointer_move.emit(Vector2<float>(50.0f, 55.0f));
        pump();
        ASSERT_EQ(ui->pointed(), &menu.play());
        // The press comes 100 ms into the roll, before any line is shown, so only the first line
        // has started.
        react({{rolling(), [] {}}, {after(100), c.press}});
        menu.roll_credits();
        EXPECT_EQ(menu.next_credit(), 1) << c.where;
        EXPECT_EQ(line_count(), 0) << c.where;
    }
}

// The window closed over the roll: the wait ends, and the menu is left as
// it was, not waiting for a press that would end a roll long gone.
TEST_F(MainDlgTest, QuittingEndsTheRoll)
{
    MainDlg& menu = open_menu();
    // Quitting as soon as the roll starts must end the roll's wait loop.
    react({{rolling(), [] { Mainframe::instance()->quit(); }}});
    menu.roll_credits();
    // Cancelling the quit lets the checks and teardown that follow run normally.
    Mainframe::instance()->cancel_quit();
    EXPECT_TRUE(menu.credits_done());
    EXPECT_EQ(line_count(), 0);
    EXPECT_FALSE(children_hidden());
    EXPECT_EQ(hide(), 0);
    // The roll did have a credit sprite, so nothing about a missing one is logged.
    EXPECT_EQ(logged("no credit sprite"), 0);
}

TEST_F(MainDlgTest, LinesWithoutACreditSpriteEndTheRollAtOnceWithOneReport)
{
    // The bare menu has two lines but no credit template.
    MainDlg& menu = open_menu("menutest.bare");
    ASSERT_EQ(menu.credits().size(), 2u);
    ASSERT_EQ(menu.credit_template(), nullptr);
    // The roll must return without the clock moving and report the missing sprite exactly once.
    const std::int64_t start = now();
    menu.roll_credits();
    EXPECT_TRUE(menu.credits_done());
    EXPECT_EQ(now(), start) << "nothing waited";
    EXPECT_EQ(line_count(), 0);
    EXPECT_FALSE(children_hidden());
    EXPECT_EQ(logged("no credit sprite"), 1);
}

TEST_F(MainDlgTest, TheOptionsShowTheCreditsAndTheKindBoxByTheGame)
{
    struct Case {
        bool started;
        bool saved;
        bool kind_box;
    };
    // The kind box shows only for a game that has started with no saved data; four bytes of save
    // hide it again.
    const Case cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        profile().m_started = c.started;
        // Four bytes of 1 when saved, none otherwise.
        profile().m_saved_game.assign(c.saved ? 4 : 0, 1);
        MainDlg& menu = open_menu();
        bool credits_shown = false;
        bool kind_shown = false;
        float first_alpha = -1.0f;
        std::vector<int> open_marks;
        // Waits until the options dialog holds the capture, then records what it shows while it
        // fades in.
        react({{[this] { return dynamic_cast<OptionsDlg*>(ui->capture_top()) != nullptr; },
                [&] {
                    auto* options = dynamic_cast<OptionsDlg*>(ui->capture_top());
                    credits_shown = options->credits().is_shown();
                    kind_shown = options->relaxed_mode().is_shown();
                    first_alpha = options->color().a;
                    open_marks = marks();
                }},
               {after(500),
                [&] {
                    auto* options = dynamic_cast<OptionsDlg*>(ui->capture_top());
                    // Half a second in, the dialog is still fading in, so it is cancelled before
                    // its fade ends.
                    EXPECT_LT(options->color().a, 1.0f) << "a second's fade";
                    options->cancel().clicked.emit();
                }}});
        click(menu.options());
        EXPECT_TRUE(credits_shown);
        EXPECT_EQ(kind_shown, c.kind_box) << c.started << c.saved;
        EXPECT_LT(first_alpha, 0.5f);
        // Options is third in marks() order.
        EXPECT_EQ(open_marks, (std::vector<int>{16, 16, 32, 16}));
        EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST_F(MainDlgTest, CreditsFromTheOptionsFadeTheDialogOutAndBack)
{
    MainDlg& menu = open_menu();
    OptionsDlg* options = nullptr;
    // The defaults are the opposite of what the checks expect, so a roll step that never ran fails
    // them.
    struct During {
        bool exclusive = true;
        bool enabled = true;
        bool shown = true;
        bool children_hidden = false;
        int hide = 0;
        int options_mark = 0;
    } during;
    float faded = -1.0f;
    bool rolled = false;
    // The steps are: open the credits from the options, wait for the options to give up
    // exclusivity, sample its fade 450 ms later, capture its state during the roll, show the three
    // lines, and check it is restored once it is exclusive again.
    react({{[&] { return (options = dynamic_cast<OptionsDlg*>(ui->capture_top())) != nullptr; },
            [&] { options->credits().clicked.emit(); }},
           {[&] { return !options->exclusive(); }, [] {}},
           {after(450), [&] { faded = options->color().a; }},
           {rolling(),
            [&] {
                rolled = true;
                during = {options->exclusive(), options->is_enabled(), options->is_shown(),
                          children_hidden(),    hide(),               marks()[2]};
            }},
           {always(), line_shown(0)},
           {lines(2), line_shown(1)},
           {lines(3), line_shown(2)},
           {[&] { return options->exclusive(); },
            [&] {
                EXPECT_FLOAT_EQ(options->color().a, 1.0f);
                EXPECT_TRUE(options->is_shown() && options->is_enabled());
                EXPECT_EQ(marks()[2], 32);
                EXPECT_EQ(hide(), 0);
                EXPECT_FALSE(children_hidden());
                options->cancel().clicked.emit();
            }}});
    click(menu.options());
    EXPECT_TRUE(rolled);
    EXPECT_LT(faded, 0.2f) << "faded out before the roll";
    EXPECT_FALSE(during.exclusive);
    EXPECT_FALSE(during.enabled);
    EXPECT_FALSE(during.shown);
    EXPECT_TRUE(during.children_hidden);
    EXPECT_EQ(during.hide, 1);
    // During the roll the options entry drops from 32 to 16; once the options dialog returns it is
    // 32 again.
    EXPECT_EQ(during.options_mark, 16);
    EXPECT_TRUE(menu.credits_done());
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MainDlgTest, ProfilesOpenTheSelectionThatMayBeCancelled)
{
    MainDlg& menu = open_menu();
    bool cancel_offered = false;
    std::vector<int> open_marks;
    // The selection is ended with cancel as soon as it holds the capture; the menu must have left
    // its cancel button visible.
    react({{[this] { return dynamic_cast<SelectProfileDlg*>(ui->capture_top()) != nullptr; },
            [&] {
                auto* dialog = dynamic_cast<SelectProfileDlg*>(ui->capture_top());
                cancel_offered = !dialog->cancel_button().is_hidden();
                open_marks = marks();
                dialog->end(k_result_cancel);
            }}});
    click(menu.profiles());
    EXPECT_TRUE(cancel_offered) << "the menu lets the player keep the current one";
    // Profiles is first in marks() order.
    EXPECT_EQ(open_marks, (std::vector<int>{32, 16, 16, 16}));
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MainDlgTest, ExitConfirmedFadesToBlackAndQuits)
{
    MainDlg& menu = open_menu();
    // The wait lets the menu's music start, so the exit has music to fade.
    pass(1100);
    ASSERT_FALSE(music().empty());
    const std::int64_t clicked_at = now();
    std::int64_t asked_at = 0;
    react({{showing("dialogs.exit_confirm"), [&] { asked_at = now(); }}, {always(), press("ok")}});
    click(menu.exit());
    // The question appears at least 500 ms after the click, not at once.
    EXPECT_GE(asked_at - clicked_at, 500) << "asked after half a second";
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
    EXPECT_FALSE(m_hung);
    EXPECT_EQ(m_title.color(), k_maindlg_black);
    EXPECT_TRUE(menu.is_disabled());
    // After a confirmed exit the exit entry keeps its 16; the marks are not cleared when the
    // program quits.
    EXPECT_EQ(marks()[3], 16);
    EXPECT_EQ(audio->music_state(), Audio::music_fading_out) << "the music goes over a second, the picture in 800 ms";
    // Cancelling the quit lets the fade keep running under pass.
    Mainframe::instance()->cancel_quit();
    pass(300);
    EXPECT_TRUE(music().empty());
}

TEST_F(MainDlgTest, ExitRefusedClearsTheMarks)
{
    MainDlg& menu = open_menu();
    std::vector<int> asked_marks;
    react({{showing("dialogs.exit_confirm"), [&] { asked_marks = marks(); }}, {always(), press("cancel")}});
    click(menu.exit());
    // Exit is last in marks() order. A refusal clears the marks and leaves the title white and the
    // menu enabled.
    EXPECT_EQ(asked_marks, (std::vector<int>{16, 16, 16, 32}));
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(Mainframe::instance()->is_quitting());
    EXPECT_EQ(m_title.color(), k_maindlg_white);
    EXPECT_FALSE(menu.is_disabled());
}

TEST_F(MainDlgTest, TheSequelNoticeOpensOverTheMenu)
{
    // The sequel button is built only on handheld devices.
    config_device.set(StrCache("ipad"));
    MainDlg& menu = open_menu();
    Control* holder = nullptr;
    react({{[this] { return dynamic_cast<SequelDialog*>(ui->capture_top()) != nullptr; },
            [&] {
                auto* sequel = dynamic_cast<SequelDialog*>(ui->capture_top());
                holder = sequel->parent();
                sequel->menu_button().clicked.emit();
            }}});
    click(menu.sequel());
    // The notice is attached under the menu itself, and its menu button closes it again.
    EXPECT_EQ(holder, &menu);
    EXPECT_TRUE(menu.sequel().is_shown());
    // Clicking the splash button leaves it hidden.
    click(menu.isplash());
    EXPECT_TRUE(menu.isplash().is_hidden());
}

// The publisher's page file is opened, as one argument, by the desktop's
// opener: never run as a command of its own.
TEST_F(MainDlgTest, ThePublisherLogoOpensItsPage)
{
    // The logo needs both pictures and the page file in the folder before it is built.
    config_publisher.set(StrCache("zembra"));
    m_folder.put("fsdata/logo_a.png", jpeg_picture());
    m_folder.put("fsdata/logo_na.png", jpeg_picture());
    m_folder.put("website.url", "[InternetShortcut]\n");
    MainDlg& menu = open_menu();
    ASSERT_TRUE(built(menu.logo()));
    click(menu.logo());
    // Exactly one command is run: the opener with the page file as its only argument.
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"xdg-open", "website.url"}}));
}

TEST_F(MainDlgTest, ThePublisherLogoNeedsItsPicturesAndPage)
{
    config_publisher.set(StrCache("zembra"));
    m_folder.put("fsdata/logo_a.png", jpeg_picture());
    // With only one of the two pictures, no logo is built.
    EXPECT_FALSE(built(open_menu().logo())) << "one picture missing";
    m_folder.put("fsdata/logo_na.png", jpeg_picture());
    MainDlg& menu = open_menu();
    ASSERT_TRUE(built(menu.logo()));
    click(menu.logo());
    // With both pictures but no page file the logo is built, but clicking it runs nothing.
    EXPECT_TRUE(commands.empty()) << "no page file";
}

} // namespace
} // namespace vek
