// The tooltip: the four candidate places in order inside the window, placed
// a step after each pointer move, hidden when the pointer leaves its
// control, the text wrapped inside the canvas margins, a sprite without its
// parts, and the skin form.
#include "loaderror.h"
#include "uitest.h"

#include "../Art/fonts.h"

#include "UI/tooltip.h"

#include "sprite/canvassprite.h"
#include "sprite/textsprite.h"

#include "res/resrecord.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

using testing::InputControl;

// Every glyph 10 wide and 20 high, lines 20 apart.
struct HeldFont {
    HeldFont() : font(new Font), record(ResRecord::from_resource(SharedPtr<Resource>(font)))
    {
        testing::InfoFile file;
        file.hspacing = 0;
        file.vspacing = 0;
        file.line_height = 20;
        // No page to load: nothing here draws.
        file.page = "";
        for (int c : std::string(" abcdefghijklmnopqrstuvwxyz"))
            file.glyphs.push_back({c, 0, 0, 10, 20, 0, 0, 10});
        EXPECT_TRUE(testing::read_font(*font, testing::info_text(file), "fnt"));
        handle.assign(record, ResID("fixed.fnt", 0));
    }
    Font* font;
    SharedPtr<ResRecord> record;
    ResHandle<Font> handle;
};

class TooltipTest : public testing::UITest {
protected:
    TooltipTest()
    {
        root->attach(&m_a);
        root->attach(&m_b);
        root->attach(&m_tip);
    }
    ~TooltipTest() override
    {
        m_tip.detach_self();
        m_a.detach_self();
        m_b.detach_self();
    }

    // A plain root holding the canvas, the caption inside it; margins 8
    // left and right, of which the text may overlap 3 each, and 5 above and
    // below.
    SharedPtr<Sprite> parts(bool with_canvas = true, bool with_caption = true)
    {
        SharedPtr<Sprite> top(new Sprite);
        SharedPtr<CanvasSprite> canvas(new CanvasSprite);
        canvas->set_name(StrCache(with_canvas ? "canvas" : "panel"));
        canvas->set_borders(8, 8, 5, 5);
        canvas->set_overlaps(3, 3, 0, 0);
        SharedPtr<TextSprite> caption(new TextSprite);
        caption->set_name(StrCache(with_caption ? "caption" : "label"));
        caption->set_font(m_font.handle);
        canvas->add_child(caption);
        top->add_child(canvas);
        return top;
    }
    TextSprite* caption() { return static_cast<TextSprite*>(m_tip.sprite()->find(StrCache("caption"), false)); }

    HeldFont m_font;
    InputControl m_a{m_trace, "a", {0, 0, 400, 400}};
    InputControl m_b{m_trace, "b", {400, 0, 400, 400}};
    // The shipped node: 200 wide at most, shaped 4 : 1.
    Tooltip m_tip{Control::independent_initer(SkinPath("tooltip")).self()};
};

TEST_F(TooltipTest, TakesTheFirstOfFourPlacesThatFitsAStepAfterTheMove)
{
    m_tip.set_size(Vector2<int>(100, 40));
    struct Case {
        Vector2<int> pointer, place;
    };
    const Case cases[] = {
        // Right of and above the pointer.
        {{500, 300}, {510, 250}},
        // Past the right edge: left and above.
        {{980, 300}, {870, 250}},
        // Above the top: right and below.
        {{500, 20}, {510, 30}},
        {{1000, 20}, {890, 30}},
        // Touching the edges is inside.
        {{914, 50}, {924, 0}},
        {{0, 768 - 50}, {10, 768 - 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pointer.x << "," << c.pointer.y);
        move(float(c.pointer.x), float(c.pointer.y));
        EXPECT_EQ(m_tip.position(), c.place);
    }
    // Too wide for the window: where it was.
    m_tip.set_size(Vector2<int>(1100, 40));
    move(500, 300);
    EXPECT_EQ(m_tip.position(), Vector2<int>(10, 668));

    // The move's own step comes first; the placement runs in a later one.
    m_tip.set_size(Vector2<int>(100, 40));
    window->m_on_pointer_move.emit(Vector2<float>(500.4f, 299.5f));
    EXPECT_EQ(m_tip.position(), Vector2<int>(10, 668));
    pump();
    EXPECT_EQ(m_tip.position(), Vector2<int>(510, 250));
}

TEST_F(TooltipTest, ShownForItsControlUntilThePointerLeavesIt)
{
    m_tip.set_sprite(parts());
    EXPECT_TRUE(m_tip.is_hidden());
    move(100, 100);
    m_tip.show("abcdef abcdef", &m_a);
    EXPECT_FALSE(m_tip.is_hidden());
    EXPECT_TRUE(m_tip.is_shown_for(&m_a));
    EXPECT_FALSE(m_tip.is_shown_for(&m_b));
    // Within the control it follows the pointer.
    move(150, 200);
    EXPECT_FALSE(m_tip.is_hidden());
    EXPECT_EQ(m_tip.position().x, 160);
    // Onto another control: hidden at once, the target forgotten.
    move(450, 200);
    EXPECT_TRUE(m_tip.is_hidden());
    EXPECT_EQ(m_tip.target(), nullptr);
    // Shown again; off every control the target is left as well.
    m_tip.show("abc", &m_b);
    move(900, 200);
    EXPECT_TRUE(m_tip.is_hidden());
    // Without a target a change of control leaves it as it is.
    m_tip.set_hidden(false);
    move(100, 100);
    EXPECT_FALSE(m_tip.is_hidden());
}

TEST_F(TooltipTest, TheTextWrapsInsideTheCanvasMargins)
{
    m_tip.set_sprite(parts());
    struct Case {
        const char* name;
        int max_length;
        const char* text;
        Vector2<float> caption;
        Vector2<int> size;
    };
    // The wrap width is max_length + 3 + 3 - 8 - 8; the canvas adds 16 - 6
    // across and 10 down.
    const Case cases[] = {
        {"one word a line", 100, "abcdef abcdef abcdef abcdef", {90, 80}, {100, 90}},
        {"two words a line", 150, "abcdef abcdef abcdef abcdef", {140, 40}, {150, 50}},
        // Below the margins the width is 1: the longest word sets it.
        {"narrower than the margins", 5, "abc abcdef", {60, 40}, {70, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        add(std::string("tip") + std::to_string(c.max_length) + " : tooltip { aspect 100 max_length " +
            std::to_string(c.max_length) + " }");
        m_tip.load_skin(SkinPath(("tip" + std::to_string(c.max_length)).c_str()));
        m_tip.set_sprite(parts());
        m_tip.show(c.text, &m_a);
        EXPECT_EQ(caption()->text(), c.text);
        EXPECT_EQ(caption()->size(), c.caption);
        EXPECT_EQ(m_tip.size(), c.size);
        EXPECT_EQ(Vector2<int>(m_tip.sx, m_tip.sy), c.size);
    }
}

TEST_F(TooltipTest, WithoutCanvasOrCaptionItReportsAndShowsNothing)
{
    struct Case {
        const char* name;
        SharedPtr<Sprite> sprite;
    };
    const Case cases[] = {
        {"no sprite", nullptr},
        {"no canvas", parts(false, true)},
        {"no caption", parts(true, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_tip.set_sprite(parts());
        m_tip.show("abc", &m_a);
        ASSERT_FALSE(m_tip.is_hidden());
        m_tip.set_sprite(c.sprite);
        const int before = logged("Tooltip sprite has no canvas or no caption.");
        m_tip.show("abcdef", &m_b);
        EXPECT_EQ(logged("Tooltip sprite has no canvas or no caption."), before + 1);
        EXPECT_TRUE(m_tip.is_hidden());
        EXPECT_EQ(m_tip.target(), nullptr);
    }
}

TEST_F(TooltipTest, DetachedItNeitherFollowsNorHides)
{
    m_tip.set_size(Vector2<int>(100, 40));
    m_tip.set_sprite(parts());
    move(100, 100);
    m_tip.show("abc", &m_a);
    m_tip.detach_self();
    move(450, 200);
    EXPECT_FALSE(m_tip.is_hidden());
    EXPECT_TRUE(m_tip.is_shown_for(&m_a));
    root->attach(&m_tip);
    move(460, 200);
    EXPECT_EQ(m_tip.position(), Vector2<int>(470, 160));
    // A placement pending when the tooltip goes runs while it is whole.
    {
        Tooltip gone(Control::independent_initer(SkinPath("tooltip")).self());
        root->attach(&gone);
        window->m_on_pointer_move.emit(Vector2<float>(10, 10));
        gone.detach_self();
    }
    pump();
}

TEST_F(TooltipTest, SkinForm)
{
    EXPECT_EQ(m_tip.max_length(), 200);
    EXPECT_FLOAT_EQ(m_tip.aspect(), 4);
    EXPECT_EQ(m_tip.shift(), Vector2<int>(10, 10));
    add("near : tooltip { shift \"(3, -4)\" }\n"
        "no_shift : control { max_length 1 aspect 1 }\n");
    Tooltip near(Control::independent_initer(SkinPath("near")).self());
    EXPECT_EQ(near.shift(), Vector2<int>(3, -4));
    EXPECT_EQ(near.max_length(), 200);
    EXPECT_TRUE(near.is_hidden());
    const std::string message = testing::load_error<Tooltip>("no_shift");
    EXPECT_NE(message.find("node 'no_shift.shift' not found"), std::string::npos) << message;
}

} // namespace
} // namespace vek
