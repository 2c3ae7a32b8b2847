// The menu: options laid out without gaps with half-away rounding, options
// hit on their world rectangles, submenus opened beside their option in the
// root, choices climbing one level per main-loop step, presses elsewhere
// closing what is open, the pointed bit, leaving the tree, and the skin
// form with a submenu chain that leads back to itself.
#include "loaderror.h"
#include "uitest.h"

#include "UI/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

SharedPtr<Sprite> option_sprite(float width, float height)
{
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_size(Vector2<float>(width, height));
    return sprite;
}

// The skin definition of a plain sprite of that size.
std::string menu_sprite_text(int width, int height)
{
    return "sprite \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" size \"(" +
           std::to_string(width) + ", " + std::to_string(height) +
           ")\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle clickability childs "
           "blend_type 0 tex_adress 0 inherit 0 }";
}

class MenuTest : public testing::UITest {
protected:
    MenuTest()
    {
        // A row at (100, 50): "file" opens a column of "open" and "recent",
        // which opens a column of "one"; "edit" is chosen.
        m_bar.set_position(Vector2<int>(100, 50));
        m_bar.set_auto_size(true);
        m_file->set_style(Menu::Style::vertical);
        m_file->set_auto_size(true);
        m_recent->set_style(Menu::Style::vertical);
        m_recent->set_auto_size(true);
        m_recent->add_option(StrCache("one"), option_sprite(50, 20), [this] { m_log.push_back("one called"); });
        m_file->add_option(StrCache("open"), option_sprite(80, 20), nullptr);
        m_file->add_submenu_option(StrCache("recent"), option_sprite(80, 20), m_recent);
        m_bar.add_submenu_option(StrCache("file"), option_sprite(40, 20), m_file);
        m_bar.add_option(StrCache("edit"), option_sprite(60, 20), [this] { m_log.push_back("edit called"); });
        record(m_bar, "bar");
        record(*m_file, "file");
        record(*m_recent, "recent");
    }
    ~MenuTest() override { m_bar.detach_self(); }

    void record(Menu& menu, const std::string& name)
    {
        menu.m_selected.connect([this, name](StrCache id) { m_log.push_back(name + " " + id.c_str()); }, this);
    }
    // A press and release of the left button at a window point.
    void click_at(int x, int y)
    {
        move(float(x), float(y));
        click();
    }
    std::vector<std::string> take_log()
    {
        std::vector<std::string> log;
        log.swap(m_log);
        return log;
    }

    Menu m_bar{Control::independent_initer(SkinPath("menu")).self()};
    SharedPtr<Menu> m_file{new Menu(Control::independent_initer(SkinPath("menu")).self())};
    SharedPtr<Menu> m_recent{new Menu(Control::independent_initer(SkinPath("menu")).self())};
    std::vector<std::string> m_log;
};

TEST_F(MenuTest, OptionsFollowEachOtherWithoutGaps)
{
    struct Option {
        float width, height;
        Vector2<float> pivot, scale;
    };
    struct Case {
        const char* name;
        Menu::Style style;
        std::vector<Option> options;
        std::vector<Vector2<float>> places;
        Vector2<int> size;
    };
    const Vector2<float> one(1, 1);
    const Case cases[] = {
        {"row", Menu::Style::horizontal, {{40, 20, {}, one}, {60, 30, {}, one}, {50, 10, {}, one}},
         {{0, 0}, {40, 0}, {100, 0}}, {150, 30}},
        {"column", Menu::Style::vertical, {{40, 20, {}, one}, {60, 30, {}, one}, {50, 10, {}, one}},
         {{0, 0}, {0, 20}, {0, 50}}, {60, 60}},
        // The top-left corner on the running offset: pivot times scale added.
        {"pivots and scales", Menu::Style::horizontal, {{40, 20, {20, 10}, {0.5f, 2}}, {10, 10, {5, 0}, one}},
         {{10, 20}, {25, 0}}, {30, 40}},
        // 20.5 and 10.5 round away from zero to 21 and 11.
        {"halves round away", Menu::Style::horizontal, {{41, 21, {}, {0.5f, 0.5f}}, {10, 10, {}, one}},
         {{0, 0}, {21, 0}}, {31, 11}},
        {"halves round away down a column", Menu::Style::vertical, {{41, 21, {}, {0.5f, 0.5f}}, {10, 10, {}, one}},
         {{0, 0}, {0, 11}}, {21, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu(Control::independent_initer(SkinPath("menu")).self());
        menu.set_style(c.style);
        std::vector<SharedPtr<Sprite>> sprites;
        for (const Option& o : c.options) {
            sprites.push_back(option_sprite(o.width, o.height));
            sprites.back()->set_pivot(o.pivot);
            sprites.back()->set_scale(o.scale);
            menu.add_option(StrCache("x"), sprites.back(), nullptr);
        }
        // Without a sprite: no room.
        menu.add_option(StrCache("none"), nullptr, nullptr);
        for (std::size_t i = 0; i < sprites.size(); ++i)
            EXPECT_EQ(sprites[i]->position(), c.places[i]) << i;
        EXPECT_EQ(menu.size(), Vector2<int>(32, 32));
        menu.set_auto_size(true);
        EXPECT_EQ(menu.size(), c.size);
    }
}

TEST_F(MenuTest, OptionsAreHitOnTheirWorldRectangles)
{
    struct Case {
        Vector2<int> point;
        int option;
    };
    // "file" 0..40, "edit" 40..100, both 20 high.
    const Case cases[] = {
        {{0, 0}, 0}, {{39, 19}, 0}, {{40, 0}, 1}, {{99, 19}, 1}, {{100, 0}, -1}, {{0, 20}, -1}, {{-1, 5}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_bar.option_at(c.point), c.option) << c.point.x << "," << c.point.y;
    // An option without a sprite is never hit.
    m_bar.add_option(StrCache("blank"), nullptr, nullptr);
    EXPECT_EQ(m_bar.option_at({100, 0}), -1);
    EXPECT_EQ(m_bar.submenu(StrCache("file")), m_file.get());
    EXPECT_EQ(m_bar.submenu(StrCache("edit")), nullptr);
    EXPECT_EQ(m_bar.submenu(StrCache("gone")), nullptr);
}

TEST_F(MenuTest, AnOptionWithoutSubmenuCallsItsFunctionFirst)
{
    root->attach(&m_bar);
    click_at(150, 60);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"edit called", "bar edit"}));
    // Beside the options: nothing.
    m_bar.set_size(Vector2<int>(300, 20));
    click_at(250, 60);
    EXPECT_TRUE(take_log().empty());
}

TEST_F(MenuTest, SubmenusOpenBesideTheirOptionsInTheRoot)
{
    EXPECT_EQ(m_file->parent(), nullptr);
    root->attach(&m_bar);
    // All three in the root, hidden.
    for (Menu* menu : {m_file.get(), m_recent.get()}) {
        EXPECT_EQ(menu->parent(), root);
        EXPECT_TRUE(menu->is_hidden());
    }
    // Below an option of a row, in screen coordinates.
    click_at(110, 60);
    EXPECT_FALSE(m_file->is_hidden());
    EXPECT_EQ(m_file->position(), Vector2<int>(100, 70));
    // The same option again: still open.
    click_at(110, 60);
    EXPECT_FALSE(m_file->is_hidden());
    // Right of an option of a column.
    click_at(110, 95);
    EXPECT_FALSE(m_recent->is_hidden());
    EXPECT_EQ(m_recent->position(), Vector2<int>(180, 90));
    EXPECT_TRUE(take_log().empty());
}

TEST_F(MenuTest, AChoiceClimbsOneLevelPerStepClosingEachLevel)
{
    root->attach(&m_bar);
    click_at(110, 60);
    click_at(110, 95);
    move(190, 95);
    // The release of a click, run by hand so that the steps can be counted.
    m_recent->on_click();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"one called", "recent one"}));
    EXPECT_FALSE(m_recent->is_hidden());

    Mainframe::instance()->step(false);
    EXPECT_EQ(take_log(), std::vector<std::string>{"file one"});
    EXPECT_TRUE(m_recent->is_hidden());
    EXPECT_FALSE(m_file->is_hidden());

    Mainframe::instance()->step(false);
    EXPECT_EQ(take_log(), std::vector<std::string>{"bar one"});
    EXPECT_TRUE(m_file->is_hidden());
    pump();
    EXPECT_TRUE(take_log().empty());
}

TEST_F(MenuTest, APressOutsideTheOpenSubmenusClosesThem)
{
    root->attach(&m_bar);
    struct Case {
        const char* name;
        Vector2<int> press;
        Key key;
        bool file_open, recent_open;
    };
    const Case cases[] = {
        {"over the deepest submenu", {190, 95}, key_mouse_right, true, true},
        {"a keyboard key", {600, 600}, key_escape, true, true},
        // Each menu reacts: the first keeps itself open, and closes what it
        // opened unless the press is on that option.
        {"over the first submenu", {150, 75}, key_mouse_middle, true, false},
        {"over the option of the open submenu", {150, 95}, key_mouse_middle, true, true},
        {"over the option whose submenu is open", {110, 60}, key_mouse_right, true, false},
        {"over another option", {150, 60}, key_mouse_right, false, false},
        {"on empty space", {600, 600}, key_mouse_right, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click_at(110, 60);
        click_at(110, 95);
        ASSERT_FALSE(m_recent->is_hidden());
        move(float(c.press.x), float(c.press.y));
        key(c.key, state_down);
        EXPECT_EQ(!m_file->is_hidden(), c.file_open);
        EXPECT_EQ(!m_recent->is_hidden(), c.recent_open);
        key(c.key, state_up);
    }
    // Releases and double clicks close as well.
    for (KeyState state : {state_up, state_double_click}) {
        click_at(110, 60);
        move(600, 600);
        window->m_on_key.emit(key_mouse_left, state);
        pump();
        EXPECT_TRUE(m_file->is_hidden()) << int(state);
    }
    // A hidden menu does nothing.
    click_at(110, 60);
    m_bar.set_hidden(true);
    move(600, 600);
    key(key_mouse_right, state_down);
    EXPECT_FALSE(m_file->is_hidden());
    EXPECT_TRUE(take_log().empty());
}

TEST_F(MenuTest, ClosedSubmenusNoLongerReachTheirMenu)
{
    root->attach(&m_bar);
    click_at(110, 60);
    click_at(110, 95);
    m_bar.close_submenus();
    EXPECT_TRUE(m_file->is_hidden());
    EXPECT_TRUE(m_recent->is_hidden());
    m_file->m_selected.emit(StrCache("late"));
    m_recent->m_selected.emit(StrCache("later"));
    pump();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"file late", "recent later"}));
}

TEST_F(MenuTest, PointedOptionGetsTheStateBit)
{
    root->attach(&m_bar);
    const Sprite* file = m_bar.options()[0].sprite.get();
    const Sprite* edit = m_bar.options()[1].sprite.get();
    move(110, 60);
    EXPECT_EQ(file->state() & VF_POINTED, int(VF_POINTED));
    EXPECT_EQ(edit->state() & VF_POINTED, 0);
    move(150, 60);
    EXPECT_EQ(file->state() & VF_POINTED, 0);
    EXPECT_EQ(edit->state() & VF_POINTED, int(VF_POINTED));
    move(600, 600);
    EXPECT_EQ(edit->state() & VF_POINTED, 0);
}

TEST_F(MenuTest, LeavingTheTreeTakesTheSubmenusAlong)
{
    root->attach(&m_bar);
    click_at(110, 60);
    click_at(110, 95);
    m_bar.detach_self();
    EXPECT_EQ(m_file->parent(), nullptr);
    EXPECT_EQ(m_recent->parent(), nullptr);
    EXPECT_TRUE(m_file->is_hidden());
    // No longer listening to the UI's keys.
    m_file->set_hidden(false);
    move(600, 600);
    key(key_mouse_right, state_down);
    EXPECT_FALSE(m_file->is_hidden());
    // A submenu added while attached goes to the root at once.
    root->attach(&m_bar);
    SharedPtr<Menu> late(new Menu(Control::independent_initer(SkinPath("menu")).self()));
    m_bar.add_submenu_option(StrCache("late"), option_sprite(10, 10), late);
    EXPECT_EQ(late->parent(), root);
    EXPECT_TRUE(late->is_hidden());
    m_bar.clear_options();
    EXPECT_TRUE(m_bar.options().empty());
    EXPECT_EQ(late->parent(), nullptr);
    EXPECT_EQ(m_file->parent(), nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(MenuTest, SkinForm)
{
    add("bar : menu { auto_size true\n"
        "  file <option> : menu_option { " + menu_sprite_text(40, 20) + "\n"
        "    submenu \"1\" : menu { style vertical auto_size true\n"
        "      open <option> : menu_option { " + menu_sprite_text(80, 20) + " }\n"
        "      blank <option> : menu_option { } } }\n"
        "  edit <option> : menu_option { " + menu_sprite_text(60, 30) + " }\n"
        "  plain : menu_option { " + menu_sprite_text(60, 30) + " } }\n"
        "loop : menu { again <option> : menu_option { submenu \"1\" : loop } }\n"
        "no_style : control { auto_size false }\n"
        "bad_style : menu { style diagonal }\n"
        "no_submenu : menu { only <option> { sprite \"\" } }\n");
    Menu bar(Control::independent_initer(SkinPath("bar")).self());
    ASSERT_EQ(bar.options().size(), 2u);
    EXPECT_STREQ(bar.options()[0].id.c_str(), "file");
    EXPECT_STREQ(bar.options()[1].id.c_str(), "edit");
    EXPECT_FALSE(bar.options()[1].submenu);
    EXPECT_FALSE(bar.options()[1].callback);
    EXPECT_TRUE(bar.auto_size());
    EXPECT_EQ(bar.style(), Menu::Style::horizontal);
    Menu* file = bar.submenu(StrCache("file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->skin_path().dotted(), "bar.file.submenu");
    EXPECT_EQ(file->style(), Menu::Style::vertical);
    ASSERT_EQ(file->options().size(), 2u);
    EXPECT_FALSE(file->options()[1].sprite);
    // Laid out when attached.
    root->attach(&bar);
    EXPECT_EQ(bar.size(), Vector2<int>(100, 30));
    EXPECT_EQ(file->size(), Vector2<int>(80, 20));
    bar.detach_self();

    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"no_style", "node 'no_style.style' not found"},
        {"bad_style", "value interpretation \"diagonal\" not found"},
        {"no_submenu", "node 'no_submenu.only.submenu' not found"},
        // Eight levels, then the ninth "submenu" node is named.
        {"loop", "skin recursion too deep at node 'loop.again.submenu.again.submenu.again.submenu.again.submenu."
                 "again.submenu.again.submenu.again.submenu.again.submenu.again.submenu'"},
    };
    for (const Case& c : cases) {
        const std::string message = testing::load_error<Menu>(c.path);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

} // namespace
} // namespace vek
