// The share box: shares laid over the width by their part of the total,
// sizes only for sprites that take a rectangle, the data the sprites ask
// for, the view flags they show, and the skin form.
#include "controltest.h"
#include "loaderror.h"

#include "../Art/recordingartist.h"

#include "UI/sharebox.h"

#include "skin/skin.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

using testing::RecordingUI;
using testing::TopControl;

// A plain sprite with the inherit flags.
std::string sharebox_sprite_text(int inherit)
{
    // The sprite's position (3,4) and size (5,6) differ from any laid-out value, so the tests can
    // tell whether layout touched a sprite. Only the inherit value changes from one use to the
    // next.
    return "\"class vek::Sprite\" { state_mask 0 state_value 0 position \"(3, 4)\" pivot \"(0, 0)\"\n"
           "  size \"(5, 6)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
           "  clickability childs blend_type 0 tex_adress 0 inherit " +
           std::to_string(inherit) + " }";
}

class ShareBoxTest : public testing::ControlTest {
protected:
    ShareBoxTest()
    {
        // Neither node sets total_share, yet the box reads 100 and "bare" loads. The "no_total"
        // control node in SkinKeysAreRequired fails on that key. "#SN_COMMON" and "common" both
        // load as share_common(). The third share's empty sprite leaves it without one.
        add("strip : share_box { sx 200 sy 20 data { label Loading } sprite " + sharebox_sprite_text(40) +
            "\n"
            "  first <share> { name #SN_COMMON sprite " + sharebox_sprite_text(8) + " }\n"
            "  second <share> { name extra sprite " + sharebox_sprite_text(8) + " }\n"
            "  plain { name unmarked sprite \"\" }\n"
            "  third <share> { name common sprite \"\" } }\n"
            "moved : share_box { sx 200 sy 20\n"
            "  first <share> { name a sprite " + sharebox_sprite_text(0) + " }\n"
            "  second <share> { name b sprite " + sharebox_sprite_text(32) + " } }\n"
            "bare : share_box { }\n");
    }

    // Falls back to "(none)" whenever resolve reports the key unknown, so missing keys compare as
    // a plain string.
    static std::string ask(Sprite* sprite, const std::string& key)
    {
        std::string value = "(none)";
        return sprite->resolve(key, value) ? value : "(none)";
    }

    // Both write to the same trace. m_top is the parent most tests attach the box to, so layout
    // and drawing run.
    RecordingUI m_ui{m_trace};
    TopControl m_top{m_trace, &m_ui};
};

TEST_F(ShareBoxTest, LoadsTheMarkedChildrenInOrderWithTheirSprites)
{
    ShareBox box(Control::independent_initer(SkinPath("strip")).self());
    // 100 without a total_share key in the node.
    EXPECT_EQ(box.total_share(), 100);
    ASSERT_EQ(box.shares().size(), 3u);
    EXPECT_EQ(box.shares()[0].name, share_common());
    EXPECT_EQ(box.shares()[1].name, StrCache("extra"));
    EXPECT_EQ(box.shares()[2].name, share_common());
    EXPECT_TRUE(box.shares()[0].sprite && box.shares()[1].sprite);
    EXPECT_FALSE(box.shares()[2].sprite);
    for (const ShareBox::Share& share : box.shares())
        EXPECT_EQ(share.share, 0);
    EXPECT_EQ(box.find_share(StrCache("extra")), &box.shares()[1]);
    // The first of two with one name.
    EXPECT_EQ(box.find_share(share_common()), &box.shares()[0]);
    EXPECT_EQ(box.find_share(StrCache("unmarked")), nullptr);
}

TEST_F(ShareBoxTest, LaysTheSharesOutByTheirPartOfTheWidth)
{
    ShareBox box(Control::independent_initer(SkinPath("strip")).self());
    m_top.attach(&box);
    // Scale is width over total: 200 / 100 = 2. First share 25 → width 50 at x 0; the second
    // starts there, 50 → width 100 at x 50; height is the box's 20.
    box.set_share(25, share_common());
    box.set_share(50, StrCache("extra"));
    Sprite* first = box.shares()[0].sprite.get();
    Sprite* second = box.shares()[1].sprite.get();
    // Layout writes position and size over the (3,4) and (5,6) from the sprite text.
    EXPECT_EQ(first->position(), Vector2<float>(0, 0));
    EXPECT_EQ(first->size(), Vector2<float>(50, 20));
    EXPECT_EQ(second->position(), Vector2<float>(50, 0));
    EXPECT_EQ(second->size(), Vector2<float>(100, 20));

    // Width and total both change the scale.
    box.set_size(Vector2<int>(400, 10));
    // At width 400 the scale is 4: second at 25 × 4 = 100, width 50 × 4 = 200; height follows the
    // box to 10.
    EXPECT_EQ(second->position(), Vector2<float>(100, 0));
    EXPECT_EQ(second->size(), Vector2<float>(200, 10));
    // Scale becomes 400 / 50 = 8: first 25 × 8 = 200, second at 200 with width 50 × 8 = 400.
    box.set_total(50);
    EXPECT_EQ(first->size(), Vector2<float>(200, 10));
    EXPECT_EQ(second->position(), Vector2<float>(200, 0));
    EXPECT_EQ(second->size(), Vector2<float>(400, 10));

    // Shares past the total run past the width.
    box.set_share(100, StrCache("extra"));
    // 100 × 8 = 800, four times past the 200-wide box: shares are not clamped to the width.
    EXPECT_EQ(second->size(), Vector2<float>(800, 10));

    // A total of nothing lays nothing out; the sprites stay where they were.
    for (int total : {0, -10}) {
        box.set_total(total);
        box.set_share(5, share_common());
        box.set_size(Vector2<int>(300, 30));
        EXPECT_EQ(box.total_share(), total);
        EXPECT_EQ(second->position(), Vector2<float>(200, 0));
        EXPECT_EQ(second->size(), Vector2<float>(800, 10));
    }
    m_top.detach(&box);
}

TEST_F(ShareBoxTest, OnlySpritesTakingARectangleAreSized)
{
    // In "moved" the two share sprites are made with inherit 0 and 32 rather than the 8 used in
    // "strip".
    ShareBox box(Control::independent_initer(SkinPath("moved")).self());
    m_top.attach(&box);
    box.set_share(30, StrCache("a"));
    box.set_share(20, StrCache("b"));
    for (const ShareBox::Share& share : box.shares())
        EXPECT_EQ(share.sprite->size(), Vector2<float>(5, 6)) << share.name.c_str();
    EXPECT_EQ(box.shares()[0].sprite->position(), Vector2<float>(0, 0));
    // Both are still placed: scale 200 / 100 = 2, so "b" starts at 30 × 2 = 60, and "a" is moved
    // from (3,4) to (0,0).
    EXPECT_EQ(box.shares()[1].sprite->position(), Vector2<float>(60, 0));
    m_top.detach(&box);
}

TEST_F(ShareBoxTest, AnswersTheTotalTheSharesAndFallsThroughToTheData)
{
    TopControl parent(m_trace);
    // Data held by the parent, reached only by falling through the box.
    parent.set_data("title", "Quorvale");
    ShareBox box(Control::independent_initer(SkinPath("strip")).self());
    parent.attach(&box);
    box.set_share(42, share_common());
    box.set_share(7, StrCache("extra"));
    Sprite* own = box.sprite().get();
    Sprite* first = box.shares()[0].sprite.get();
    Sprite* second = box.shares()[1].sprite.get();

    struct Case {
        Sprite* sprite;
        const char* key;
        const char* value;
    } const cases[] = {
        {first, "share", "42"},    {second, "share", "7"},     {first, "total", "100"},
        {second, "common", "42"},  {first, "extra", "7"},      {own, "common", "42"},
        {own, "total", "100"},     {first, "label", "Loading"}, {second, "title", "Quorvale"},
        {own, "share", "(none)"},  {first, "missing", "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.sprite, c.key), c.value) << c.key;
    std::string value;
    // The box itself answers "total" but not "share", which only a share sprite has.
    EXPECT_TRUE(box.get_data("total", value));
    EXPECT_EQ(value, "100");
    EXPECT_FALSE(box.get_data("share", value));
    parent.detach(&box);
}

// Counts the times it is told its data changed.
class CountingSprite : public Sprite {
public:
    // Counts, then forwards so the sprite still refreshes as usual.
    void resolver_changed() override
    {
        ++changes;
        Sprite::resolver_changed();
    }
    int changes = 0;
};

TEST_F(ShareBoxTest, SpritesHearOfEveryChange)
{
    ShareBox box(Control::independent_initer(SkinPath("bare")).self());
    SharedPtr<CountingSprite> own(new CountingSprite);
    box.set_sprite(own);
    // The baseline is taken after set_sprite, so only the two calls below are counted.
    const int before = own->changes;
    // An unknown name changes no share but still refreshes the box's sprite.
    box.set_share(10, StrCache("nobody"));
    EXPECT_EQ(own->changes, before + 1);
    // An explicit refresh notifies the sprite once more.
    box.refresh_sprite();
    EXPECT_EQ(own->changes, before + 2);
}

TEST_F(ShareBoxTest, ShareSpritesShowTheControlsViewFlags)
{
    ShareBox box(Control::independent_initer(SkinPath("strip")).self());
    m_top.attach(&box);
    testing::RecordingArtist artist;
    box.set_disabled(true);
    // Flags reach the share sprites when drawing, so each change is followed by a draw before
    // checking.
    box.draw(artist);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(box.shares()[i].sprite->state() & 15, VF_DISABLED) << i;
    box.set_disabled(false);
    box.draw(artist);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(box.shares()[i].sprite->state() & 15, 0) << i;
    m_top.detach(&box);
}

// load_error gives the thrown message, or "(not thrown)" when loading succeeds.
TEST_F(ShareBoxTest, SkinKeysAreRequired)
{
    add("no_total : control { }\n"
        "no_name : share_box { s <share> { sprite \"\" } }\n"
        "no_sprite : share_box { s <share> { name a } }\n");
    // A plain control node lacks total_share; each marked share needs both name and sprite.
    // "bare", a share_box with no keys or shares, loads.
    EXPECT_EQ(testing::load_error<ShareBox>("no_total"), "node 'no_total.total_share' not found");
    EXPECT_EQ(testing::load_error<ShareBox>("no_name"), "node 'no_name.s.name' not found");
    EXPECT_EQ(testing::load_error<ShareBox>("no_sprite"), "node 'no_sprite.s.sprite' not found");
    EXPECT_EQ(testing::load_error<ShareBox>("bare"), "(not thrown)");
}

} // namespace
} // namespace vek
