// The profile selection dialog: the list of players with the current one
// tinted and selected, the buttons as the selection and the count change,
// the fade-in, choosing with "ok" and a double click, deleting after the
// question, making a player through the new profile dialog, a list node
// that gives no entry sprite, and the game's own dialog marking the
// selected entry where it lies.
#include "profiledlgtest.h"

#include "Game/frontend/titleframe.h"

#include "sprite/imagesprite.h"
#include "sprite/textsprite.h"

#include "skin/skinreaders.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::ProfileDialogTest;

const Color k_profiledlg_white(1, 1, 1, 1);
const Color k_profiledlg_yellow(1, 1, 0, 1);

// How light a colour looks: the relative luminance of its sRGB channels.
double profiledlg_luminance(const Color& c)
{
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// From 1 (alike) to 21 (black on white); 4.5 is the least that text of a
// usual size needs to be read with ease.
double profiledlg_contrast(const Color& a, const Color& b)
{
    const double la = profiledlg_luminance(a);
    const double lb = profiledlg_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `above` drawn over `below` with its alpha.
Color profiledlg_over(const Color& below, const Color& above)
{
    const auto mix = [&](float b, float a) { return b * (1 - above.a) + a * above.a; };
    return Color(mix(below.r, above.r), mix(below.g, above.g), mix(below.b, above.b), 1);
}

class SelectProfileDlgTest : public ProfileDialogTest {
protected:
    std::unique_ptr<SelectProfileDlg> make(bool no_cancel = false, const char* node = "dialogs.select_profile")
    {
        return std::unique_ptr<SelectProfileDlg>(
            new SelectProfileDlg(no_cancel, Control::independent_initer(SkinPath(node)).self()));
    }

    // "ok", "delete", "new": each "+" shown or "-" hidden.
    static std::string buttons(SelectProfileDlg& dialog)
    {
        std::string out;
        for (Button* button : {&dialog.ok_button(), &dialog.delete_button(), &dialog.new_button()})
            out += button->is_hidden() ? '-' : '+';
        return out;
    }
    // What the entry's "{&profile}" shows.
    static std::string entry_name(SelectProfileDlg& dialog, int index)
    {
        SharedPtr<Sprite> item = dialog.profiles().item(index);
        if (!item)
            return "(none)";
        return testing::shown_text("{&profile}", [&item](const std::string& key, std::string& value) {
            return item->resolve(key, value);
        });
    }
    static std::vector<std::string> entry_names(SelectProfileDlg& dialog)
    {
        std::vector<std::string> out;
        for (int i = 0; i < dialog.profiles().item_count(); ++i)
            out.push_back(entry_name(dialog, i));
        return out;
    }
    static std::vector<bool> tinted(SelectProfileDlg& dialog)
    {
        std::vector<bool> out;
        for (int i = 0; i < dialog.profiles().item_count(); ++i)
            out.push_back(dialog.profiles().item(i)->color() == k_profiledlg_yellow);
        return out;
    }

    int changes = 0;
    void count_changes()
    {
        store().changed.connect([this] { ++changes; }, this);
    }
    ~SelectProfileDlgTest() override
    {
        if (game)
            store().changed.disconnect(this);
    }
};

TEST_F(SelectProfileDlgTest, TheCurrentPlayerIsTintedAndSelectedAmongAllInStoreOrder)
{
    players({"Alpha", "Beta", "Gamma"}, "Beta");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    dialog->set_data("title", "Players");
    root->attach(dialog.get());
    EXPECT_EQ(dialog->names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(entry_names(*dialog), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(tinted(*dialog), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(dialog->profiles().item(0)->color(), k_profiledlg_white) << "the skin's own colour";
    EXPECT_EQ(dialog->profiles().selection(), 1);
    EXPECT_EQ(buttons(*dialog), "+++");
    // Other keys are the dialog's.
    std::string title;
    EXPECT_TRUE(dialog->profiles().item(2)->resolve("title", title));
    EXPECT_EQ(title, "Players");
    root->detach(dialog.get());
}

TEST_F(SelectProfileDlgTest, TheDialogFadesInOverOneSecond)
{
    players({"Alpha"}, "Alpha");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    root->attach(dialog.get());
    EXPECT_EQ(dialog->color().a, 0.0f);
    pass(500);
    EXPECT_GT(dialog->color().a, 0.5f);
    EXPECT_LT(dialog->color().a, 1.0f);
    pass(510);
    EXPECT_EQ(dialog->color(), k_profiledlg_white);
    root->detach(dialog.get());
}

// As the title screen opens it: nothing selected until the player picks.
TEST_F(SelectProfileDlgTest, WithoutACurrentPlayerOkAndDeleteWaitForASelection)
{
    players({"Alpha", "Beta"});
    ASSERT_EQ(store().current(), nullptr);
    std::unique_ptr<SelectProfileDlg> dialog = make(true);
    root->attach(dialog.get());
    pump();
    EXPECT_EQ(dialog->profiles().selection(), -1);
    EXPECT_EQ(tinted(*dialog), (std::vector<bool>{false, false}));
    EXPECT_EQ(buttons(*dialog), "--+");

    send_entry_click(1);
    pump();
    EXPECT_EQ(dialog->profiles().selection(), 1);
    EXPECT_EQ(buttons(*dialog), "+++");
    EXPECT_EQ(store().current(), nullptr) << "selected, not current";

    // Below the entries: no selection.
    send_entry_click(5);
    pump();
    EXPECT_EQ(dialog->profiles().selection(), -1);
    EXPECT_EQ(buttons(*dialog), "--+");
    root->detach(dialog.get());
}

// Never shown: it is no child of the dialog; it is hidden with no_cancel,
// and while nothing is selected and no player is current.
TEST_F(SelectProfileDlgTest, TheCancelMemberIsNeverOnTheScreen)
{
    players({"Alpha", "Beta"});
    for (const bool no_cancel : {true, false}) {
        std::unique_ptr<SelectProfileDlg> dialog = make(no_cancel);
        root->attach(dialog.get());
        EXPECT_EQ(dialog->cancel_button().parent(), nullptr);
        EXPECT_TRUE(dialog->cancel_button().is_hidden());
        send_entry_click(0);
        pump();
        EXPECT_EQ(dialog->cancel_button().is_hidden(), no_cancel);
        root->detach(dialog.get());
    }
}

TEST_F(SelectProfileDlgTest, OkMakesTheSelectedPlayerCurrentAndWritesNothing)
{
    players({"Alpha", "Beta"}, "Alpha");
    count_changes();
    std::unique_ptr<SelectProfileDlg> dialog = make();
    const StrCache result = run(*dialog, {[&] { send_entry_click(1); }, [&] { send_click(dialog->ok_button()); }});
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(store().current_name(), "Beta");
    EXPECT_EQ(Profile::current(), store().current());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(api::file_exists(m_personal / "game.cfg")) << "the store is written when the game stops";
}

TEST_F(SelectProfileDlgTest, OkOnTheCurrentPlayerChangesNothing)
{
    players({"Alpha", "Beta"}, "Beta");
    count_changes();
    std::unique_ptr<SelectProfileDlg> dialog = make();
    const StrCache result = run(*dialog, {[&] { send_click(dialog->ok_button()); }});
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(store().current_name(), "Beta");
    EXPECT_EQ(changes, 0);
}

TEST_F(SelectProfileDlgTest, ADoubleClickChoosesTheEntry)
{
    players({"Alpha", "Beta", "Gamma"}, "Alpha");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    const StrCache result = run(*dialog, {[&] { send_entry_double_click(2); }});
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(store().current_name(), "Gamma");
}

// The current name was selected as BETA: the entry beta is another name.
TEST_F(SelectProfileDlgTest, ANameOfOtherLetterCaseIsNeitherTintedNorSelected)
{
    players({"Alpha", "beta"}, "BETA");
    ASSERT_EQ(store().current(), store().find("beta"));
    std::unique_ptr<SelectProfileDlg> dialog = make();
    root->attach(dialog.get());
    EXPECT_EQ(tinted(*dialog), (std::vector<bool>{false, false}));
    EXPECT_EQ(dialog->profiles().selection(), -1);
    EXPECT_EQ(buttons(*dialog), "--+");
    root->detach(dialog.get());
}

// Eight players leave no room for a ninth; deleting the current one makes
// room, selects the first entry without making it current, and "ok" then
// does.
TEST_F(SelectProfileDlgTest, DeletingTheCurrentOfEightPlayers)
{
    players({"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}, "P3");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    std::string at_start, asked, asked_name, after;
    std::vector<std::string> names, entries;
    int selection = -2;
    const Profile* current = nullptr;
    const StrCache result = run(*dialog, {
        [&] {
            at_start = buttons(*dialog);
            send_click(dialog->delete_button());
        },
        [&] {
            asked = message_node();
            asked_name = message_profile();
            send_key(key_enter);
        },
        [&] {
            after = buttons(*dialog);
            names = dialog->names();
            entries = entry_names(*dialog);
            selection = dialog->profiles().selection();
            current = store().current();
            send_click(dialog->ok_button());
        },
    });
    EXPECT_EQ(at_start, "++-");
    EXPECT_EQ(asked, "dialogs.profile_delete");
    EXPECT_EQ(asked_name, "P3");
    const std::vector<std::string> left{"P1", "P2", "P4", "P5", "P6", "P7", "P8"};
    EXPECT_EQ(names, left);
    EXPECT_EQ(entries, left);
    EXPECT_EQ(player_names(), left);
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(after, "+++");
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(store().current_name(), "P1");
}

TEST_F(SelectProfileDlgTest, DeletingTheOnlyPlayerLeavesOnlyNew)
{
    players({"Alpha"}, "Alpha");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    std::string after;
    int count = -1;
    run(*dialog, {
        [&] { send_click(dialog->delete_button()); },
        [&] { send_key(key_enter); },
        [&] {
            after = buttons(*dialog);
            count = dialog->profiles().item_count();
            dialog->end(k_result_cancel);
        },
    });
    EXPECT_EQ(after, "--+");
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(store().profiles().empty());
    EXPECT_EQ(store().current(), nullptr);
    EXPECT_EQ(Profile::current(), nullptr);
}

// A name is the player's letters, braces and all: the list and the delete
// question show it so, while the question's own text is expanded as ever.
TEST_F(SelectProfileDlgTest, ANameThatReadsAsAMacroShowsItsLetters)
{
    for (const char* name : {"{#ui.cancel}", "{&credit}", "{/x}"}) {
        SCOPED_TRACE(name);
        for (const std::string& stored : player_names())
            store().remove(stored);
        players({name, "Eve"}, name);
        std::unique_ptr<SelectProfileDlg> dialog = make();
        std::vector<std::string> entries;
        std::string asked_name, legend;
        run(*dialog, {
            [&] {
                entries = entry_names(*dialog);
                send_click(dialog->delete_button());
            },
            [&] {
                asked_name = message_profile();
                legend = message_legend();
                send_key(key_escape);
            },
            [&] { dialog->end(k_result_cancel); },
        });
        EXPECT_EQ(entries, (std::vector<std::string>{name, "Eve"}));
        EXPECT_EQ(asked_name, name);
        EXPECT_EQ(legend, std::string("Delete ") + name + "?");
        EXPECT_EQ(player_names(), (std::vector<std::string>{name, "Eve"}));
    }
}

TEST_F(SelectProfileDlgTest, AnswersOtherThanOkDeleteNothing)
{
    players({"Alpha", "Beta"}, "Beta");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    std::string asked;
    std::vector<std::string> entries;
    const StrCache result = run(*dialog, {
        [&] { send_click(dialog->delete_button()); },
        [&] {
            asked = message_node();
            send_key(key_escape);
        },
        [&] {
            entries = entry_names(*dialog);
            send_click(dialog->ok_button());
        },
    });
    EXPECT_EQ(asked, "dialogs.profile_delete");
    EXPECT_EQ(entries, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(player_names(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(store().current_name(), "Beta");
}

TEST_F(SelectProfileDlgTest, ACancelledNewPlayerShowsTheListAgain)
{
    players({"Alpha", "Beta"}, "Alpha");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    bool hidden_meanwhile = false;
    Control* new_parent = nullptr;
    bool cancel_shown = false;
    bool shown_after = false;
    std::vector<std::string> entries;
    const StrCache result = run(*dialog, {
        [&] { send_click(dialog->new_button()); },
        [&] {
            hidden_meanwhile = dialog->is_hidden();
            auto* added = dynamic_cast<NewProfileDlg*>(ui->capture_top());
            ASSERT_NE(added, nullptr);
            new_parent = added->parent();
            cancel_shown = !added->cancel_button().is_hidden();
            send_click(added->cancel_button());
        },
        [&] {
            shown_after = !dialog->is_hidden();
            entries = entry_names(*dialog);
            send_entry_click(1);
        },
        [&] { send_click(dialog->ok_button()); },
    });
    EXPECT_TRUE(hidden_meanwhile);
    EXPECT_EQ(new_parent, root) << "the selection dialog's parent";
    EXPECT_TRUE(cancel_shown);
    EXPECT_TRUE(shown_after);
    EXPECT_EQ(entries, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(store().current_name(), "Beta");
}

TEST_F(SelectProfileDlgTest, ANewPlayerEndsTheSelectionWithCancelAndStaysCurrent)
{
    players({"Alpha", "Beta"}, "Alpha");
    std::unique_ptr<SelectProfileDlg> dialog = make();
    const StrCache result = run(*dialog, {
        [&] { send_click(dialog->new_button()); },
        [&] { send_text("Delta"); },
        [&] { send_return(); },
    });
    EXPECT_STREQ(result.c_str(), "cancel");
    EXPECT_FALSE(dialog->is_hidden());
    EXPECT_EQ(player_names(), (std::vector<std::string>{"Alpha", "Beta", "Delta"}));
    EXPECT_EQ(store().current_name(), "Delta");
    EXPECT_EQ(testing::read_all(m_personal / "game.cfg"), store().to_bytes()) << "written by the new dialog";
}

// "ok" and then "delete" or "new" both pending: the dialog has ended with
// "ok" when the second runs, as it goes, and asks nothing more.
TEST_F(SelectProfileDlgTest, APressPendingAtTheEndDoesNothing)
{
    players({"Alpha", "Beta"}, "Alpha");
    for (const char* second : {"delete", "new"}) {
        SCOPED_TRACE(second);
        std::unique_ptr<SelectProfileDlg> dialog = make();
        std::string asked = "(none)";
        const StrCache result = run(*dialog, {
            [&] {
                dialog->ok_button().clicked.emit();
                (std::string(second) == "new" ? dialog->new_button() : dialog->delete_button()).clicked.emit();
            },
            [&] {
                Control* top = ui->capture_top();
                asked = top ? top->skin_path().dotted() : "(none)";
                if (auto* nested = dynamic_cast<Dialog*>(top))
                    nested->end(k_result_cancel);
            },
        });
        EXPECT_EQ(asked, "(none)");
        EXPECT_STREQ(result.c_str(), "ok");
        EXPECT_EQ(player_names(), (std::vector<std::string>{"Alpha", "Beta"}));
    }
}

// A list node without an entry's look: told once, and the entries keep
// their places, so that choosing and deleting still work.
TEST_F(SelectProfileDlgTest, EntriesWithoutALookAreListedEmpty)
{
    players({"Alpha", "Beta", "Gamma"}, "Beta");
    std::unique_ptr<SelectProfileDlg> dialog = make(false, "dialogs.bare_select");
    std::vector<std::string> entries;
    int selection = -2;
    const StrCache result = run(*dialog, {
        [&] {
            entries = entry_names(*dialog);
            selection = dialog->profiles().selection();
            send_click(dialog->delete_button());
        },
        [&] { send_key(key_enter); },
        [&] { send_click(dialog->ok_button()); },
    });
    EXPECT_EQ(logged("Profile list item node gives no sprite"), 1);
    EXPECT_EQ(entries, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(player_names(), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_STREQ(result.c_str(), "ok");
    EXPECT_EQ(store().current_name(), "Alpha");
}

// The game's own selection dialog, laid out and drawn by the shipped skin.
class ShippedSelectProfileDlgTest : public ProfileDialogTest {
protected:
    ShippedSelectProfileDlgTest() : ProfileDialogTest(true, true)
    {
        // What the skin's dialog draws with, as the build bakes it.
        for (const std::string folder : {"iface/ui", "fonts", "sound/ui"}) {
            std::filesystem::create_directories(m_folder.path() + "/data/" + folder);
            std::filesystem::copy(std::string(VEK_RESOURCES) + "baked/data/" + folder,
                                  m_folder.path() + "/data/" + folder, std::filesystem::copy_options::recursive);
        }
    }

    // The game's dialog on the root, faded in.
    std::unique_ptr<SelectProfileDlg> open_shipped()
    {
        std::unique_ptr<SelectProfileDlg> dialog(
            new SelectProfileDlg(false, Control::independent_initer(SkinPath("dialogs.select_profile")).self()));
        root->attach(dialog.get());
        pass(1010);
        return dialog;
    }

    // Where entry `index` lies on the screen.
    static RectI entry_rect(SelectProfileDlg& dialog, int index)
    {
        ListBox& list = dialog.profiles();
        const RectI r = list.item(index)->get_rect_int();
        Vector2<int> corner = list.content_to_local(Vector2<int>(r.x, r.y));
        list.local_to_screen(corner);
        return RectI(corner.x, corner.y, r.width, r.height);
    }
    // A quad drawn over an entry's whole row: the mark of the selection.
    struct Mark {
        int entry;
        Color color;
    };
    std::vector<Mark> drawn_marks(SelectProfileDlg& dialog)
    {
        testing::RecordingArtist drawn;
        EXPECT_TRUE(drawn.begin_scene());
        draw_tree(root, drawn);
        drawn.end_scene();
        std::vector<Mark> out;
        for (int i = 0; i < dialog.profiles().item_count(); ++i) {
            const RectI row = entry_rect(dialog, i);
            const auto covers_row = [&](const BatchVertex* quad) {
                float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
                for (int v = 0; v < 4; ++v) {
                    left = std::min(left, quad[v].x);
                    top = std::min(top, quad[v].y);
                    right = std::max(right, quad[v].x);
                    bottom = std::max(bottom, quad[v].y);
                }
                return std::fabs(left - float(row.x)) < 0.5f && std::fabs(top - float(row.y)) < 0.5f &&
                       std::fabs(right - float(row.x + row.width)) < 0.5f &&
                       std::fabs(bottom - float(row.y + row.height)) < 0.5f;
            };
            for (const testing::Batch& batch : drawn.batches)
                for (std::size_t q = 0; batch.kind == Artist::quads && q + 4 <= batch.vertices.size(); q += 4)
                    if (covers_row(&batch.vertices[q]) && (out.empty() || out.back().entry != i))
                        out.push_back({i, Color::from_bytes(Color32::from_uint(batch.vertices[q].color))});
        }
        return out;
    }
    std::vector<int> marked_entries(SelectProfileDlg& dialog)
    {
        std::vector<int> out;
        for (const Mark& mark : drawn_marks(dialog))
            out.push_back(mark.entry);
        return out;
    }
};

// Opened with the second of three players current, the mark shows on the
// second entry; each click moves it to the entry clicked, a click below
// the entries takes it away.
TEST_F(ShippedSelectProfileDlgTest, TheMarkShowsOnTheSelectedEntryAndFollowsClicks)
{
    players({"Alpha", "Beta", "Gamma"}, "Beta");
    std::unique_ptr<SelectProfileDlg> dialog = open_shipped();
    ASSERT_EQ(dialog->profiles().item_count(), 3);
    EXPECT_EQ(dialog->profiles().selection(), 1);
    EXPECT_EQ(marked_entries(*dialog), (std::vector<int>{1})) << "opened";

    // The entries are of one height: row 3 lies below the last.
    const RectI first = entry_rect(*dialog, 0);
    struct Click {
        const char* what;
        int row;
        int selection;
        std::vector<int> marked;
    } const clicks[] = {
        {"the third", 2, 2, {2}},
        {"the first", 0, 0, {0}},
        {"below the entries", 3, -1, {}},
    };
    for (const Click& c : clicks) {
        send_click_at(first.x + first.width / 2, first.y + c.row * first.height + first.height / 2);
        pump();
        EXPECT_EQ(dialog->profiles().selection(), c.selection) << c.what;
        EXPECT_EQ(marked_entries(*dialog), c.marked) << c.what;
    }
    root->detach(dialog.get());
}

// The mark is a square band: it lies on the plate's flat middle, clear of
// the frame's rounded corners, and no name starts at the band's left end.
TEST_F(ShippedSelectProfileDlgTest, TheMarkStaysOffThePlatesCornersAndTheNamesStandInFromIt)
{
    players({"Alpha", "Beta"}, "Alpha");
    std::unique_ptr<SelectProfileDlg> dialog = open_shipped();
    ListBox& list = dialog->profiles();
    ASSERT_EQ(list.item_count(), 2);
    auto* plate = dynamic_cast<ImageSprite*>(list.sprite().get());
    ASSERT_NE(plate, nullptr);
    ResHandle<Texture> handle = plate->texture();
    Texture* picture = handle.get();
    ASSERT_NE(picture, nullptr);
    // The texel drawn at a point of the list, along one axis: a nine-patch
    // keeps its borders' texels, a plain picture stretches over the list.
    int borders[4] = {0, 0, 0, 0};
    if (const auto* canvas = dynamic_cast<const CanvasSprite*>(plate)) {
        borders[0] = canvas->left();
        borders[1] = canvas->right();
        borders[2] = canvas->top();
        borders[3] = canvas->bottom();
    }
    const auto texel = [](float at, int size, int texels, int low, int high) {
        if (low + high == 0)
            return static_cast<int>(at * static_cast<float>(texels) / static_cast<float>(size));
        if (at < static_cast<float>(low))
            return static_cast<int>(at);
        if (at >= static_cast<float>(size - high))
            return texels - 1 - static_cast<int>(static_cast<float>(size) - at);
        return low + static_cast<int>((at - static_cast<float>(low)) * static_cast<float>(texels - low - high) /
                                      static_cast<float>(size - low - high));
    };
    const int texels_x = picture->image_width(), texels_y = picture->image_height();
    const std::uint32_t middle = picture->pixel_at(Vector2<int>(texels_x / 2, texels_y / 2));
    Vector2<int> corner(0, 0);
    list.local_to_screen(corner);

    testing::RecordingArtist drawn;
    ASSERT_TRUE(drawn.begin_scene());
    draw_tree(root, drawn);
    drawn.end_scene();
    for (int i = 0; i < list.item_count(); ++i) {
        const RectI row = entry_rect(*dialog, i);
        const float inside[2][2] = {{float(row.x) + 0.5f, float(row.x + row.width) - 0.5f},
                                    {float(row.y) + 0.5f, float(row.y + row.height) - 0.5f}};
        for (const float x : inside[0])
            for (const float y : inside[1]) {
                const Vector2<int> at(texel(x - float(corner.x), list.size().x, texels_x, borders[0], borders[1]),
                                      texel(y - float(corner.y), list.size().y, texels_y, borders[2], borders[3]));
                EXPECT_EQ(picture->pixel_at(at), middle)
                    << "row " << i << "'s corner at " << x << ", " << y << " lies over the plate's frame";
            }
        // The name's glyphs: small quads wholly inside the row.
        float first = 1e9f;
        for (const testing::Batch& batch : drawn.batches)
            for (std::size_t q = 0; batch.kind == Artist::quads && q + 4 <= batch.vertices.size(); q += 4) {
                float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
                for (std::size_t v = q; v < q + 4; ++v) {
                    left = std::min(left, batch.vertices[v].x);
                    top = std::min(top, batch.vertices[v].y);
                    right = std::max(right, batch.vertices[v].x);
                    bottom = std::max(bottom, batch.vertices[v].y);
                }
                if (top >= float(row.y) && bottom <= float(row.y + row.height) && right - left < float(row.height))
                    first = std::min(first, left);
            }
        ASSERT_LT(first, 1e9f) << "row " << i << " draws no name";
        EXPECT_GE(first - float(row.x), 8.0f) << "row " << i << "'s name starts at the band's edge";
    }
    root->detach(dialog.get());
}

// Each name, the current one in its tint, stands out from the list's plate
// with and without the mark over it: on opening with the second of three
// players current, and after a click on the third.
TEST_F(ShippedSelectProfileDlgTest, TheNamesReadWellOnTheListMarkedOrNot)
{
    players({"Alpha", "Beta", "Gamma"}, "Beta");
    std::unique_ptr<SelectProfileDlg> dialog = open_shipped();
    ListBox& list = dialog->profiles();
    ASSERT_EQ(list.item_count(), 3);
    // The plate's middle, as its picture and colour give it.
    ImageSprite* plate_sprite = dynamic_cast<ImageSprite*>(list.sprite().get());
    ASSERT_NE(plate_sprite, nullptr);
    ResHandle<Texture> picture = plate_sprite->texture();
    ASSERT_NE(picture.get(), nullptr);
    const Color texel = Color::from_bytes(Color32::from_uint(picture.get()->pixel_at_uv(Vector2<float>(0.5f, 0.5f))));
    const Color tint = plate_sprite->color();
    const Color plate(texel.r * tint.r, texel.g * tint.g, texel.b * tint.b, 1);

    for (const char* when : {"opened", "after a click on the third"}) {
        if (std::string(when) != "opened") {
            const RectI third = entry_rect(*dialog, 2);
            send_click_at(third.x + third.width / 2, third.y + third.height / 2);
            pump();
        }
        const std::vector<Mark> marks = drawn_marks(*dialog);
        ASSERT_EQ(marks.size(), 1u) << when;
        for (int i = 0; i < list.item_count(); ++i) {
            Color name = list.item(i)->color();
            Color behind = plate;
            if (marks.front().entry == i) {
                name = profiledlg_over(name, marks.front().color);
                behind = profiledlg_over(behind, marks.front().color);
            }
            const auto rgb = [](const Color& c) {
                char text[64];
                std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
                return std::string(text);
            };
            EXPECT_GE(profiledlg_contrast(name, behind), 4.5)
                << when << ": " << dialog->names()[static_cast<std::size_t>(i)] << (i == 1 ? " (current)" : "")
                << (marks.front().entry == i ? " marked" : "") << ", " << rgb(name) << " on " << rgb(behind);
        }
    }
    root->detach(dialog.get());
}

// What a stored name shows on the title's line and in its players' list
// entry, both as the game's skin lays them out with its own font: the
// text, and whether it keeps to one line inside its place. The dialogs'
// questions show the name as the list does before it is fitted.
TEST_F(ShippedSelectProfileDlgTest, StoredNamesShowAsTheirPlayersKnowThem)
{
    // The title as shipped; the fixture installs no dictionary, so its word
    // shows as the key.
    const std::string word = "!#ui.title_player! ";
    std::filesystem::create_directories(m_folder.path() + "/data/iface/title");
    std::filesystem::copy(std::string(VEK_RESOURCES) + "baked/data/iface/title", m_folder.path() + "/data/iface/title",
                          std::filesystem::copy_options::recursive);
    Skin::instance()->add_text(SkinPath("shipped"),
                               testing::read_all(m_folder.path() + "/data/skin/game/frames.sdt"));

    // One line, every glyph inside the sprite's rectangle; else what runs
    // over.
    const auto placed = [](TextSprite& text) -> std::string {
        std::string utf8;
        api::wide_to_utf8(text.get_display_text(), utf8);
        const SpriteQuads& quads = text.vertices();
        if (text.line_count() > 1)
            return utf8 + " (" + std::to_string(text.line_count()) + " lines)";
        RectF r;
        float angle = 0;
        text.get_world_rect(r, angle);
        for (const SpriteQuads::quad& quad : quads)
            for (const ArtVertex& v : quad)
                if (v.x < r.x - 0.5f || v.x > r.x + r.width + 0.5f)
                    return utf8 + " (runs over)";
        return utf8;
    };
    const std::string many_words = [] {
        std::string words;
        while (words.size() < 200000)
            words += "Ab ";
        return words;
    }();
    struct Case {
        const char* what;
        std::string stored;
        std::string title;
        std::string list;
    };
    const std::vector<Case> cases = {
        {"a name the dialog makes", "Ada Lovelace", "Ada Lovelace", "Ada Lovelace"},
        {"the most the name box takes, of wide letters", std::string(16, 'W'), std::string(16, 'W'),
         std::string(13, 'W') + "..."},
        {"as wide in two words", "WWWWWWW WWWWWWWW", "WWWWWWW WWWWWWWW", "WWWWWWW WWWWWW..."},
        {"a letter of the code page, no UTF-8", "Zo\xEB", "Zo\xC3\xAB", "Zo\xC3\xAB"},
        {"the same letter in UTF-8", "Zo\xC3\xAB", "Zo\xC3\xAB", "Zo\xC3\xAB"},
        {"a sequence cut short", "Ren\xC3", "Ren\xC3\x83", "Ren\xC3\x83"},
        {"a line break and a tab", "Ada\nLove\tlace", "AdaLovelace", "AdaLovelace"},
        {"other controls", std::string("\x01" "Bob\x7F\x1B", 6), "Bob", "Bob"},
        {"a letter the font lacks", "\xD0\x96ora", "\xD0\x96ora", "\xD0\x96ora"},
        // Braces are letters too: none of these is expanded.
        {"a word's macro", "{#ui.cancel}", "{#ui.cancel}", "{#ui.cancel}"},
        {"a reference's macro", "{&credit}", "{&credit}", "{&credit}"},
        {"a comment's macro", "{/x}", "{/x}", "{/x}"},
        {"200,000 letters", std::string(200000, 'W'), std::string(16, 'W') + "...", std::string(13, 'W') + "..."},
        {"200,000 letters and blanks", many_words, "Ab Ab Ab Ab Ab A...", "Ab Ab Ab Ab Ab A..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : player_names())
            store().remove(name);
        players({c.stored.c_str()}, c.stored.c_str());
        store().add("Eve");
        {
            TitleFrame title(Control::independent_initer(SkinPath("shipped.frames.title_frame")).self());
            root->attach(&title);
            auto* player = dynamic_cast<TextSprite*>(title.sprite()->find(StrCache("player"), false));
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(placed(*player), word + c.title) << "on the title";
            root->detach(&title);
        }
        std::unique_ptr<SelectProfileDlg> dialog(
            new SelectProfileDlg(false, Control::independent_initer(SkinPath("dialogs.select_profile")).self()));
        root->attach(dialog.get());
        pass(1010);
        ASSERT_EQ(dialog->profiles().item_count(), 2);
        auto* entry = dynamic_cast<TextSprite*>(dialog->profiles().item(0).get());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(placed(*entry), c.list) << "in the list";
        EXPECT_EQ(store().current_name(), c.stored) << "stored as it was";
        root->detach(dialog.get());
    }
}
} // namespace
} // namespace vek
