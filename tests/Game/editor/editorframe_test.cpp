// The editor frame: its menus filled from the game data and the items, an
// editor without a map, the selection's keys on a decor, the summary line,
// saving, and the test run on a copy of the player's profile.
#include "editortest.h"

#include "../switchesscope.h"

#include "Game/editor/propertydialog.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"
#include "Game/service/game.h"
#include "Game/data/switches.h"

#include "sprite/textsprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace vek {
namespace {

using testing::EditorTest;

// The text of the sprite's child "caption".
std::string caption_of(Sprite* sprite)
{
    // The last child named "caption" that is a TextSprite wins; a null sprite or no such child
    // gives an empty string.
    std::string text;
    if (sprite)
        sprite->for_each_child(
            [&text](Sprite* child) {
                if (const TextSprite* label = dynamic_cast<const TextSprite*>(child))
                    if (child->name() == StrCache("caption"))
                        text = label->text();
            },
            true);
    return text;
}

// Null if either the top menu or its group submenu is missing.
Menu* palette(EditorFrame& editor, const char* top, const char* group)
{
    Menu* menu = editor.menu().submenu(StrCache(top));
    return menu ? menu->submenu(StrCache(group)) : nullptr;
}

TEST_F(EditorTest, TheRoomsMenuListsRoomsWithMissionsAndOpensTheirMaps)
{
    // The numbered missions with the settings a map reads.
    for (const char* mission : {"map.hall.0", "map.hall.3", "map.hall.1Fh", "map.garden.2"})
        Skin::instance()->add_base(SkinPath(mission), SkinPath("field_hall"));
    // Map 0 is opened, so the rooms menu is built without a map loaded.
    open_editor(0);
    Menu* rooms = editor->menu().submenu(StrCache("rooms"));
    ASSERT_NE(rooms, nullptr);
    struct Case {
        const char* room;
        std::vector<std::pair<std::string, int>> missions;
    } const cases[] = {
        {"2 (the hall)", {{"Entry", 2}, {"0 of 2(0)", 200}, {"3 of 2(3)", 203}, {"31 of 2(31)", 231}}},
        {"5 ()", {{"2 of 5(2)", 502}}},
        {"6 ()", {{"Entry", 6}}},
    };
    // The count must equal the case count, so a room without missions must not get an entry.
    ASSERT_EQ(rooms->options().size(), std::size(cases)) << "the yard has no mission";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Menu::Option& option = rooms->options()[i];
        SCOPED_TRACE(cases[i].room);
        EXPECT_EQ(caption_of(option.sprite.get()), cases[i].room);
        // Room entries carry no id; they only hold their missions' submenu.
        EXPECT_TRUE(option.id.empty());
        ASSERT_TRUE(option.submenu);
        const std::vector<Menu::Option> missions = option.submenu->options();
        ASSERT_EQ(missions.size(), cases[i].missions.size());
        for (std::size_t m = 0; m < missions.size(); ++m) {
            EXPECT_EQ(caption_of(missions[m].sprite.get()), cases[i].missions[m].first);
            ASSERT_TRUE(missions[m].callback);
            // Each callback opens its map, checked through map_number right after.
            missions[m].callback();
            EXPECT_EQ(editor->map_number(), cases[i].missions[m].second);
        }
    }
    // A mission without a map file opens an empty map.
    EXPECT_NE(editor->field(), nullptr);
    EXPECT_EQ(editor->field()->size(), Vector2<int>(0, 0));
}

TEST_F(EditorTest, PalettesTakeTheItemsOfTheirGroupsAndReportTheRest)
{
    Skin& skin = *Skin::instance();
    // Three broken items: an unknown editor group, an empty sprite, and an empty class name. Each
    // must be logged once while the valid items still fill their palettes.
    skin.add_text(SkinPath("items"),
                  "lost \"vek::Token\" : pieces.token { editor_group nowhere }\n"
                  "blind \"vek::Decor\" : items.decor_tree { sprite \"\" editor_group scenery }\n"
                  "classless \"\" { sprite \"class vek::Sprite\" : plain { size \"(5, 1)\" } editor_group tokens }");
    put_map(2, 3, 3);
    open_editor(2);
    Menu* tokens = palette(*editor, "items", "tokens");
    Menu* scenery = palette(*editor, "decors", "scenery");
    Menu* prizes = palette(*editor, "items", "prizes");
    ASSERT_TRUE(tokens && scenery && prizes);
    EXPECT_EQ(tokens->options().size(), 2u) << "red and green";
    EXPECT_EQ(scenery->options().size(), 2u) << "the tree and the rug";
    EXPECT_EQ(prizes->options().size(), 1u) << "the one prize with a sprite";
    EXPECT_EQ(logged("\"nowhere\" not found."), 1);
    EXPECT_EQ(logged("Sprite not found."), 1);
    EXPECT_EQ(logged("\"classless\" names no class."), 1);
    // The decor without a sprite stays in the cycle.
    EXPECT_EQ(editor->decor_names().size(), 3u);
    // Four levels each of plates and chains, from the game data's art.
    for (const char* level : {"plates", "chains"}) {
        Menu* menu = palette(*editor, "brushes", level);
        ASSERT_NE(menu, nullptr);
        for (const Menu::Option& option : menu->options())
            EXPECT_TRUE(option.callback);
    }
    // Choosing an option makes its tool current; the next choice keeps the
    // same tool object.
    tokens->options()[0].callback();
    // Choosing a palette option makes that option's tool current, tied to this editor.
    const Tool* chosen = editor->tool().get();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->m_editor, editor.get());
    key(key_escape);
    EXPECT_EQ(editor->tool(), nullptr);
    // Choosing the same option again reuses the same tool object rather than a new one.
    tokens->options()[0].callback();
    EXPECT_EQ(editor->tool().get(), chosen);
    // Opening the map again rebuilds only the prizes.
    key(key_f7);
    // After F7 reloads the map, the prizes list holds one option again and the tokens list is
    // unchanged.
    EXPECT_EQ(prizes->options().size(), 1u);
    EXPECT_EQ(tokens->options().size(), 2u);
}

TEST_F(EditorTest, WithoutAMapNothingChangesAndTheSummarySaysSo)
{
    open_editor(0);
    EXPECT_EQ(editor->summary(), "No map");
    for (const char* command : {"save", "properties", "test", "center"})
        editor->on_command(StrCache(command));
    // Runs the queued commands; the editor still on top shows none of them opened another frame.
    pump();
    EXPECT_EQ(game->frame_manager().top(), editor.get());
    key(key_c);
    EXPECT_EQ(editor->tool(), nullptr) << "the map's keys need a map";
    // The crates tool can be chosen without a map, but clicking with it still creates no field.
    editor->on_command(StrCache("crates"));
    ASSERT_NE(editor->tool(), nullptr);
    point({500, 400});
    key(key_mouse_left);
    EXPECT_EQ(editor->field(), nullptr);
    // "exit" takes the editor off without a fade.
    editor->on_command(StrCache("exit"));
    // The editor is gone from the frame manager at once, with no fade.
    EXPECT_FALSE(game->frame_manager().contains(editor.get()));
}

TEST_F(EditorTest, TheSelectionsKeysTurnMirrorDuplicateAndDeleteADecor)
{
    put_map(2, 3, 3);
    open_editor(2);
    // A rug is placed at (1, 1); escape then drops the tool, so the second click selects the rug.
    SharedPtr<DecorTool> tool(new DecorTool(StrCache("decor_rug")));
    editor->set_tool(tool);
    click_cell({1, 1});
    key(key_escape);
    click_cell({1, 1});
    ASSERT_NE(editor->selection(), nullptr);
    Decor* decor = dynamic_cast<Decor*>(editor->selection());
    ASSERT_NE(decor, nullptr);
    key(key_arrow_up);
    key(key_arrow_right);
    for (int i = 0; i < 8; ++i)
        key(static_cast<Key>(Tool::k_open_bracket));
    // Together, the two arrow keys and eight open-bracket presses leave scale (-1, -1) and
    // rotation -2 pi.
    EXPECT_EQ(decor->scale(), Vector2<float>(-1, -1));
    EXPECT_NEAR(decor->rotation(), -2 * 3.14159265f, 1e-5f);
    // D alone duplicates nothing; with the control key the copy lies 16
    // pixels right and below and becomes the selection.
    key(key_d);
    // D without control leaves one object.
    EXPECT_EQ(map().objects().size(), 1u);
    // Control is held only around the second D and released after it with false.
    keyboard.press(k_scancode_control);
    key(key_d);
    keyboard.press(k_scancode_control, false);
    ASSERT_EQ(map().objects().size(), 2u);
    Decor* copy = dynamic_cast<Decor*>(editor->selection());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, decor);
    EXPECT_EQ(copy->position(), decor->position() + Vector2<float>(16, 16));
    EXPECT_EQ(copy->scale(), decor->scale());
    EXPECT_EQ(copy->rotation(), decor->rotation());
    // Dragged with the left button it moves by the pointer's movement, with
    // the right one it turns by a hundredth of the vertical movement.
    const Vector2<float> at = copy->position();
    const Vector2<int> from = screen_of({1, 1});
    point(from);
    drag_to(from + Vector2<int>(10, 20), k_button_left);
    EXPECT_EQ(copy->position(), at + Vector2<float>(10, 20));
    const float turn = copy->rotation();
    drag_to(from + Vector2<int>(10, 70), k_button_right);
    // The right-button drag moves 70 - 20 = 50 pixels down, and 50 / 100 adds 0.5 to the rotation.
    EXPECT_NEAR(copy->rotation(), turn + 0.5f, 1e-5f);
    key(key_delete);
    EXPECT_EQ(editor->selection(), nullptr);
    map().flush_objects();
    // The deleted decor leaves the object list only after flush_objects, so removal is deferred.
    EXPECT_EQ(map().objects().size(), 1u);
    // A click where nothing lies empties the selection; delete then does nothing.
    click_cell({1, 1});
    // A click on (5, 5), which is off this 3 by 3 map, empties the selection.
    click_cell({5, 5});
    EXPECT_EQ(editor->selection(), nullptr);
    key(key_delete);
    EXPECT_EQ(map().objects().size(), 1u);
}

TEST_F(EditorTest, TheMiddleButtonScrollsByThePointersMovementAtAnyZoom)
{
    put_map(2, 3, 3);
    open_editor(2);
    const Vector2<float> view = map().view();
    point({300, 300});
    drag_to({310, 300}, k_button_middle);
    // Dragging 10 pixels right lowers the view's x by 10, so the map follows the pointer.
    EXPECT_EQ(map().view(), view - Vector2<float>(10, 0));
}

TEST_F(EditorTest, TheSummaryNamesTheMapAndCountsWhatItHolds)
{
    Skin::instance()->add_base(SkinPath("map.hall.3"), SkinPath("field_hall"));
    put_map(203, 9, 8);
    open_editor(203);
    map().cell_at({0, 0})->set_plate(2);
    map().cell_at({1, 0})->set_plate(3);
    map().cell_at({2, 0})->set_ice(2);
    map().cell_at({3, 0})->set_ice(1);
    map().cell_at({4, 0})->set_ice(3);
    map().cell_at({5, 0})->set_gloom(true);
    // The name is "m" followed by the map number, the size is the one put, and Blocks stays 0
    // because none were set.
    EXPECT_EQ(editor->summary(), "Map: \"m203\" Size: (9,8) Plates: 3 Blocks: 0 Lians: 1 Glooms: 1 Chains: 3");
}

TEST_F(EditorTest, TheRoadOfATrailMapIsCountedFromTheStartAndARingEnds)
{
    struct Case {
        const char* label;
        std::vector<Vector2<int>> road;
        int length;
    } const cases[] = {
        {"a start without road", {}, 0},
        {"a straight road of five cells", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 4},
        {"a ring", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        put_map(2, 5, 4, GameRules::trail);
        open_editor(2);
        map().set_trail_start({0, 0});
        for (const Vector2<int>& cell : c.road)
            map().cell_at(cell)->set_road(16);
        for (const Vector2<int>& cell : c.road)
            map().update_road_shape(cell);
        // From start (0, 0), the five straight cells give 4; the four-cell ring is expected at 20.
        EXPECT_EQ(editor->road_length(), c.length);
        const std::string summary = editor->summary();
        // Only the summary's last " Road: " part is compared.
        EXPECT_EQ(summary.substr(summary.rfind(" Road: ")), " Road: " + std::to_string(c.length));
        // The editor is popped without a fade and the queue pumped, so the next case opens a fresh
        // editor.
        game->frame_manager().pop(editor.get(), LinearSpline<float, Color>());
        pump();
    }
}

TEST_F(EditorTest, CenteringPlacesTheMapsMiddleAtTheRulesPoint)
{
    struct Case {
        GameRules rules;
        Vector2<float> point;
    } const cases[] = {
        {GameRules::normal, {512, 362}},
        {GameRules::trail, {512, 362}},
        {GameRules::fight, {512, 380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rules));
        put_map(2, 5, 3, c.rules);
        open_editor(2);
        editor->on_command(StrCache("center"));
        // The middle of a 5 by 3 map is cell (2, 1) at 52 pixels a cell, (104, 52); for normal
        // rules the view becomes (-408, -310).
        const Vector2<float> middle(2 * 52, 1 * 52);
        EXPECT_EQ(map().view(), middle - c.point);
        game->frame_manager().pop(editor.get(), LinearSpline<float, Color>());
        pump();
    }
}

TEST_F(EditorTest, ASavedMapReadsBackAsEdited)
{
    put_map(2, 3, 3, GameRules::trail);
    open_editor(2);
    key(key_c);
    // With key c, a click at (3, 0) beyond the 3-wide map widens it to 4, as the reloaded size
    // shows.
    click_cell({3, 0});
    key(key_w);
    click_cell({0, 0});
    editor->set_tool(SharedPtr<Tool>(new TokenTool(StrCache("red"), -1)));
    click_cell({1, 1});
    key(key_f2);
    Field read;
    // A separate Field loads map 2 from the saved file, so the check sees only what was written.
    read.load_map(2);
    EXPECT_EQ(read.size(), Vector2<int>(4, 3));
    EXPECT_EQ(read.rules(), GameRules::trail);
    ASSERT_NE(read.cell_at({3, 0}), nullptr);
    EXPECT_EQ(read.cell_at({0, 0})->clean(), 1);
    ASSERT_NE(read.cell_at({1, 1})->token(), nullptr);
    // F7 reads the file again: what was not saved is gone.
    click_cell({2, 2});
    EXPECT_EQ(map().cell_at({2, 2})->token() != nullptr, true);
    key(key_f7);
    // F7 rereads the file: the unsaved token at (2, 2) is gone while the saved one at (1, 1)
    // stays.
    EXPECT_EQ(map().cell_at({2, 2})->token(), nullptr);
    EXPECT_NE(map().cell_at({1, 1})->token(), nullptr);
}

TEST_F(EditorTest, ABuildThatKeepsMapsWritesEachSavedMapThereToo)
{
    put_map(2, 3, 3);
    open_editor(2);
    key(key_c);
    click_cell({3, 1});
    const std::string kept = m_folder / "content/maps";
    Switches values = switches();
    // An empty kept_maps means no copy is written.
    values.kept_maps = "";
    {
        testing::SwitchesScope scope(values);
        key(key_f2);
        EXPECT_FALSE(std::filesystem::exists(kept)) << "the shipped build keeps none";
    }
    // kept outlives both scopes, so its c_str stays valid while the switches point at it.
    values.kept_maps = kept.c_str();
    testing::SwitchesScope scope(values);
    editor->on_command(StrCache("save"));
    const std::string saved = testing::read_all(m_folder / "maps/m2.map");
    EXPECT_FALSE(saved.empty());
    // The kept copy must match the normal save byte for byte.
    EXPECT_EQ(testing::read_all(kept + "/m2.map"), saved);
}

class EditorTestRun : public EditorTest {
protected:
    // Only these players; the first is current.
    void players(const std::vector<std::string>& names)
    {
        // All existing profiles are removed before the given names are added, so only these
        // players exist.
        std::vector<std::string> old;
        for (const Profile& profile : game->m_profiles.profiles())
            old.push_back(profile.name());
        for (const std::string& name : old)
            game->m_profiles.remove(name);
        for (const std::string& name : names)
            game->m_profiles.add(name);
        game->m_profiles.select(names.front());
        // 70 gold on the player's profile shows later whether the test run wrote to it.
        game->m_profiles.current()->m_gold = 70;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Profile& profile : game->m_profiles.profiles())
            out.push_back(profile.name());
        return out;
    }
    // Scripted into the test's modal loop: the game ends with 5 s played.
    void end_game_after_play()
    {
        script({[this] {
                    // Runs inside the test run's modal loop, while the game frame is on top, on
                    // the "editor" profile.
                    GameFrame* frame = dynamic_cast<GameFrame*>(game->frame_manager().top());
                    ASSERT_NE(frame, nullptr);
                    EXPECT_EQ(game->m_profiles.current_name(), "editor");
                    game->m_profiles.current()->m_gold = 999;
                    // 5000 ms is the time the end talk should report.
                    frame->elapsed_at_end = 5000;
                    game->frame_manager().pop(frame, LinearSpline<float, Color>());
                }});
    }
};

TEST_F(EditorTestRun, TheTestPlaysOnACopyAndThePlayersProfileIsCurrentAfter)
{
    players({"Ann"});
    put_map(2, 3, 3);
    open_editor(2);
    end_game_after_play();
    key(static_cast<Key>(116));
    walk(200);
    EXPECT_EQ(game->m_profiles.current_name(), "Ann");
    // The player's gold is still 70, so the 999 went to the "editor" copy.
    EXPECT_EQ(game->m_profiles.current()->m_gold, 70);
    // The "editor" profile stays after the run, listed after the player's.
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "editor"}));
    EXPECT_EQ(talks_of("srv_endtest"), 1);
    std::string time, rate;
    EXPECT_TRUE(game->talk_dialog().get_data("time", time));
    EXPECT_TRUE(game->talk_dialog().get_data("diff", rate));
    EXPECT_EQ(time, "5000");
    EXPECT_EQ(rate, "100");
    EXPECT_EQ(game->frame_manager().top(), editor.get());
}

TEST_F(EditorTestRun, APlayersProfileNamedEditorInOtherLettersIsNotPlayedOn)
{
    // "Editor" differs from "editor" only in case, so the test run is refused.
    players({"Ann", "Editor"});
    put_map(2, 3, 3);
    open_editor(2);
    editor->test_map();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Editor"}));
    EXPECT_EQ(game->m_profiles.current_name(), "Ann");
    EXPECT_EQ(logged("Test refused"), 1);
    EXPECT_EQ(game->frame_manager().top(), editor.get());
}

TEST_F(EditorTestRun, ATestEndingByAnExceptionLeavesThePlayersProfileCurrent)
{
    players({"Ann"});
    put_map(2, 3, 3);
    open_editor(2);
    script({[] { throw std::runtime_error("broken test"); }});
    // The scripted throw passes out of test_map, yet the player's profile is made current again.
    EXPECT_THROW(editor->test_map(), std::runtime_error);
    EXPECT_EQ(game->m_profiles.current_name(), "Ann");
    // Removes the game frame if the throw left it on top, so the fixture ends with the editor.
    if (GameFrame* frame = dynamic_cast<GameFrame*>(game->frame_manager().top()))
        game->frame_manager().pop(frame, LinearSpline<float, Color>());
    pump();
}

class PropertyDialogTest : public EditorTest {};

TEST_F(PropertyDialogTest, ConfirmedValuesAreReadAsNumbersAndCancelChangesNothing)
{
    put_map(2, 3, 3);
    open_editor(2);
    struct Case {
        const char* time;
        int rules;
        const char* tokens;
        const char* result;
        int expected_time;
        GameRules expected_rules;
        int expected_tokens;
    } const cases[] = {
        {"900000", 1, "4", "ok", 600000, GameRules::trail, 4},
        {"10h", 2, "7", "ok", 16, GameRules::fight, 7},
        {"", 0, "", "ok", 0, GameRules::normal, 0},
        {"-5", 0, "101b", "ok", -5, GameRules::normal, 5},
        {"1234", 2, "9", "cancel", -5, GameRules::normal, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " " + c.result);
        // The map's time is taken before each opening; the dialog's time box must start from it.
        const int before_time = map().mission_time();
        // The script runs while the dialog is modal inside on_command and ends it with the case's
        // result.
        script({[this, &c, before_time] {
            PropertyDialog* dialog = dynamic_cast<PropertyDialog*>(this->dialog());
            ASSERT_NE(dialog, nullptr);
            // Each opening starts from the map's values.
            EXPECT_EQ(dialog->time_box().text(), std::to_string(before_time));
            EXPECT_EQ(dialog->rules_list().item_count(), 3);
            EXPECT_EQ(dialog->rules_list().selection(), static_cast<int>(map().rules()));
            dialog->time_box().set_text(c.time);
            dialog->rules_list().select(c.rules);
            dialog->tokens_box().set_text(c.tokens);
            dialog->end(StrCache(c.result));
        }});
        // Returns after the dialog ends, so the map's values can be checked at once.
        editor->on_command(StrCache("properties"));
        EXPECT_EQ(map().mission_time(), c.expected_time);
        EXPECT_EQ(map().rules(), c.expected_rules);
        EXPECT_EQ(map().kind_count(), c.expected_tokens);
    }
}

} // namespace
} // namespace vek
