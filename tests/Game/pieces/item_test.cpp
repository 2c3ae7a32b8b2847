/*
 * Checks the base Item: its life on a field, the connection of its handler to its sprite, queued
 * events, view and hit tests, drawing, the factory and registry, and its binary record. ProbeItem
 * records the hooks the base calls and replaces the rotation, so a test can see that Item goes
 * through the virtual functions. Sprite events are fired through the sprite's logic, and each test
 * checks which item hears them. Record tests write only the Item part with the fixture's field
 * registered, then read it back, cut it short, change its version or leave the field out.
 */
#include "piecefixture.h"
#include "records.h"

#include "../../engine/Art/recordingartist.h"
#include "../../engine/base/errorcapture.h"

#include "sprite/spritelogic.h"

#include "base/stringtstream.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::Bytes;
using testing::message_of;

// Logs the hooks and events it receives; its rotation and draw position are
// set by the test.
class ProbeItem : public Item {
public:
    // The copy constructor is defaulted so the tests can copy an item and check what the copy
    // shares with the original.
    ProbeItem() = default;
    ProbeItem(const ProbeItem& other) = default;

    float rotation() const override { return turn; }
    void on_attach() override { ++attached; }
    void on_event(const SpriteLogic::Event& event) override
    {
        // The name is stored before the base handler runs, so a delivered event is logged even if
        // the base changes the awaited list.
        events.push_back(event.name.c_str());
        Item::on_event(event);
    }

    float turn = 0.0f;
    int attached = 0;
    std::vector<std::string> events;
};

class ItemTest : public testing::PieceFixture {
protected:
    void fire(Sprite& sprite, const char* name)
    {
        SpriteLogic::Event event;
        event.sprite = &sprite;
        event.name = StrCache(name);
        // Events go through the sprite's logic, so only a handler connected to that sprite
        // receives them.
        sprite.get_logic().fire(event);
    }
};

TEST_F(ItemTest, ANewItemIsDeadUntilAFieldAttachesItOnce)
{
    auto* item = new ProbeItem;
    // An item is counted as dead until a field attaches it, and attaching calls on_attach exactly
    // once.
    EXPECT_TRUE(item->is_dead());
    EXPECT_EQ(item->field(), nullptr);
    m_field.add_object(item);
    EXPECT_FALSE(item->is_dead());
    EXPECT_EQ(item->field(), &m_field);
    EXPECT_EQ(item->attached, 1);
}

TEST_F(ItemTest, ABaseItemIsDrawnInLayerSevenOnly)
{
    Item item;
    std::set<int> layers{1, 2, 10};
    // The set passed in is replaced, not merged, so 1, 2 and 10 are dropped.
    item.layers(layers);
    EXPECT_EQ(layers, (std::set<int>{7}));
}

// The most derived handler hears the sprite; a copy shares the sprite but
// hears nothing, and outliving the original hears nothing either.
TEST_F(ItemTest, ReadingTheSkinConnectsTheMostDerivedHandlerOnce)
{
    auto original = std::make_unique<ProbeItem>();
    original->read_skin(SkinPath("pieces.shown"));
    ASSERT_NE(original->sprite(), nullptr);
    EXPECT_EQ(original->size(), Vector2<float>(100, 20));
    const SharedPtr<Sprite> sprite(original->sprite());

    // The copy holds the same sprite but is not connected to it, so its event list stays empty.
    ProbeItem copy(*original);
    EXPECT_EQ(copy.sprite(), sprite.get());
    fire(*sprite, "open");
    EXPECT_EQ(original->events, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(copy.events.empty());

    // Read again: the new sprite is heard, the old one no longer.
    original->read_skin(SkinPath("pieces.shown"));
    // Reading the skin again drops the connection to the old sprite, so the event named "stale" is
    // not heard.
    fire(*sprite, "stale");
    fire(*original->sprite(), "fresh");
    EXPECT_EQ(original->events, (std::vector<std::string>{"open", "fresh"}));

    const SharedPtr<Sprite> last(original->sprite());
    // After the original is destroyed its last sprite reaches no one, including the copy that
    // holds it.
    original.reset();
    fire(*last, "after");
    EXPECT_TRUE(copy.events.empty());
}

// A copy that takes sprites of its own has a copy of the original's sprite
// and hears that one; each hears only its own.
TEST_F(ItemTest, ACopyTakingItsOwnSpritesHearsOnlyItsOwn)
{
    ProbeItem original;
    original.read_skin(SkinPath("pieces.shown"));
    ASSERT_NE(original.sprite(), nullptr);
    ProbeItem copy(original);
    // The copy gets a sprite of its own, with the same size, and becomes the item connected to it.
    copy.own_skin_sprites();
    ASSERT_NE(copy.sprite(), nullptr);
    EXPECT_NE(copy.sprite(), original.sprite());
    EXPECT_EQ(copy.sprite()->size(), original.sprite()->size());
    fire(*copy.sprite(), "mine");
    fire(*original.sprite(), "theirs");
    EXPECT_EQ(copy.events, (std::vector<std::string>{"mine"}));
    EXPECT_EQ(original.events, (std::vector<std::string>{"theirs"}));

    // Without a sprite there is none to copy.
    ProbeItem bare;
    // With no sprite to copy, this call does nothing.
    bare.own_skin_sprites();
    EXPECT_EQ(bare.sprite(), nullptr);
}

TEST_F(ItemTest, AFlushDeliversNewestFirstAndANameListedTwiceOnce)
{
    struct Case {
        const char* label;
        std::vector<const char*> awaited;
        std::vector<std::string> delivered;
    };
    // Newest first with repeats skipped: awaiting a, b, a delivers the last a, then b, and the
    // first a is dropped as already delivered.
    const Case cases[] = {
        {"two names", {"fall", "open"}, {"open", "fall"}},
        {"one name twice", {"fall", "fall"}, {"fall"}},
        {"a name around another", {"a", "b", "a"}, {"a", "b"}},
        {"nothing awaited", {}, {}},
    };
    for (const Case& c : cases) {
        ProbeItem item;
        item.read_skin(SkinPath("pieces.shown"));
        for (const char* name : c.awaited)
            item.await_event(StrCache(name));
        item.flush_events();
        EXPECT_EQ(item.events, c.delivered) << c.label;
        // A flush always empties the awaited list.
        EXPECT_TRUE(item.awaited().empty()) << c.label;
    }
}

TEST_F(ItemTest, AnEventTakesTheFirstEqualAwaitedName)
{
    ProbeItem item;
    item.read_skin(SkinPath("pieces.shown"));
    for (const char* name : {"fall", "open", "fall"})
        item.await_event(StrCache(name));
    // The event removes the first awaited "fall" only; an event for a name that is not awaited
    // changes nothing.
    fire(*item.sprite(), "fall");
    fire(*item.sprite(), "other");
    EXPECT_EQ(item.awaited(), (std::vector<StrCache>{StrCache("open"), StrCache("fall")}));
}

// The whole size widens the screen on every side.
TEST_F(ItemTest, InViewWithinTheScreenWidenedByTheWholeSize)
{
    struct Case {
        Vector2<float> position;
        bool in_view;
    };
    // With the view at the origin the bounds are -10 inclusive to 1034 exclusive on x, and -10 to
    // 778 on y.
    const Case cases[] = {
        {{-10, 0}, true},     {{-10.1f, 0}, false},  {{1034, 0}, false}, {{1033.9f, 0}, true},
        {{0, -10}, true},     {{0, -10.1f}, false},  {{0, 778}, false},  {{0, 777.9f}, true},
        {{512, 384}, true},
    };
    auto* item = new ProbeItem;
    item->read_skin(SkinPath("pieces.bare"));
    m_field.add_object(item);
    m_field.set_view_position(Vector2<float>(0, 0));
    for (const Case& c : cases) {
        item->set_position(c.position);
        EXPECT_EQ(item->is_in_view(), c.in_view) << c.position.x << ", " << c.position.y;
    }
    // Around the view's origin.
    m_field.set_view_position(Vector2<float>(100, 0));
    item->set_position(Vector2<float>(100 + 1034, 0));
    EXPECT_FALSE(item->is_in_view());
    item->set_position(Vector2<float>(100 + 1033.9f, 0));
    EXPECT_TRUE(item->is_in_view());
}

TEST_F(ItemTest, APointIsInsideTheExtentTurnedWithTheItem)
{
    struct Case {
        float turn;
        Vector2<float> point;
        bool inside;
    };
    // A quarter turn swaps the 100 by 20 extent, so (0, 40) falls inside and (40, 0) falls
    // outside. The edges count as inside: (50, 10) is in, but 50.5 is out.
    const float quarter = 1.5707964f;
    const Case cases[] = {
        {quarter, {0, 40}, true},   {quarter, {40, 0}, false}, {quarter, {0, -50}, true},
        {0, {50, 10}, true},        {0, {50.5f, 0}, false},    {0, {0, 10.5f}, false},
        {0, {-50, -10}, true},      {-quarter, {0, 40}, true}, {2 * quarter, {50, 10}, true},
    };
    ProbeItem item;
    item.read_skin(SkinPath("pieces.shown"));
    for (const Case& c : cases) {
        item.turn = c.turn;
        EXPECT_EQ(item.contains_point(c.point), c.inside)
            << c.turn << ": " << c.point.x << ", " << c.point.y;
    }
    // Around the item's position, not the origin.
    item.turn = 0;
    item.set_position(Vector2<float>(200, 100));
    // The point is tested relative to the item's position: 250, 110 is 50, 10 from it.
    EXPECT_TRUE(item.contains_point(Vector2<float>(250, 110)));
    EXPECT_FALSE(item.contains_point(Vector2<float>(50, 10)));
}

TEST_F(ItemTest, DrawingPlacesTheSpriteThroughTheVirtualValues)
{
    ProbeItem item;
    item.read_skin(SkinPath("pieces.shown"));
    item.turn = 0.5f;
    item.set_position(Vector2<float>(30, 40));
    testing::RecordingArtist artist;
    // Drawing copies the position and the overridden rotation onto the sprite; the scale stays at
    // its default of (1, 1).
    item.draw(artist, 3);
    EXPECT_EQ(item.sprite()->position(), Vector2<float>(30, 40));
    EXPECT_EQ(item.sprite()->rotation(), 0.5f);
    EXPECT_EQ(item.sprite()->scale(), Vector2<float>(1, 1));
}

// An empty "sprite" has nothing to draw, tick or connect.
TEST_F(ItemTest, AnItemWithoutASpriteDrawsTicksAndWaitsForNothing)
{
    auto* item = new ProbeItem;
    item->read_skin(SkinPath("pieces.bare"));
    EXPECT_EQ(item->sprite(), nullptr);
    m_field.add_object(item);
    testing::RecordingArtist artist;
    item->draw(artist, 7);
    item->update(16);
    // Without a sprite, drawing, updating and state bits are no-ops, yet awaited events are still
    // flushed to the handler.
    item->set_state_bits(3, 1);
    item->await_event(StrCache("open"));
    item->flush_events();
    EXPECT_EQ(item->events, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(artist.batches.empty());
}

TEST_F(ItemTest, TheFactoryBuildsTheClassTheNodeNames)
{
    Item* item = nullptr;
    // The skin node names the class to build, so this one builds a plain vek::Item and remembers
    // its path as the source.
    create_item_from_skin(SkinPath("pieces.shown"), item);
    ASSERT_NE(item, nullptr);
    const SharedPtr<Item> held(item);
    EXPECT_EQ(dynamic_type_of(item), Type("vek::Item"));
    EXPECT_EQ(item->size(), Vector2<float>(100, 20));
    EXPECT_NE(item->sprite(), nullptr);
    EXPECT_EQ(item->source(), SkinPath("pieces.shown"));

    Item* bare = nullptr;
    create_item_from_skin(SkinPath("pieces.bare"), bare);
    ASSERT_NE(bare, nullptr);
    delete bare;

    // The pointer starts out non-null so the test can show the factory setting it to null for a
    // node that builds nothing.
    Item* none = &*item;
    create_item_from_skin(SkinPath("pieces.nothing"), none);
    EXPECT_EQ(none, nullptr);

    Item* unknown = nullptr;
    // An unknown class name throws TypeNotFound and leaves the pointer null; a missing node throws
    // as well.
    EXPECT_THROW(create_item_from_skin(SkinPath("pieces.unknown"), unknown), errors::TypeNotFound);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_THROW(create_item_from_skin(SkinPath("pieces.missing"), unknown), Exception);
}

TEST_F(ItemTest, ItemsAreRegisteredByNameWithoutATextForm)
{
    // The type is registered by name, so the runtime can create it, but it has no text form.
    void* made = rtti::create(Type("vek::Item"));
    ASSERT_NE(made, nullptr);
    delete static_cast<Item*>(made);
    Item item;
    StringTStream stream;
    EXPECT_THROW(TypeRegistry::get_type(Type("vek::Item"))->write(stream, &item), errors::TypeIsNotSerializable);
}

class ItemRecord : public ItemTest {
protected:
    // An item of the skin on the field, written with the field under -100.
    Bytes written(bool dead)
    {
        auto* item = new ProbeItem;
        item->read_skin(SkinPath("pieces.shown"));
        m_field.add_object(item);
        // Both the dead flag and the position must be written into the record.
        item->set_dead(dead);
        item->set_position(Vector2<float>(1.5f, -2));
        m_item = item;
        // The qualified call writes only the Item part of the record.
        return testing::write_record(&m_field, [item](BStream& out) { item->Item::write(out); });
    }

    Item* m_item = nullptr;
};

TEST_F(ItemRecord, ReadsBackWithTheSkinReadAgain)
{
    for (const bool dead : {false, true}) {
        const Bytes bytes = written(dead);
        // Version 0, the block the field holds it by (new here: id 0), a path of two names.
        ASSERT_GE(bytes.size(), 9u);
        // Field ids and the skin path's two names follow the version byte.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9), (Bytes{0, 0, 0, 0, 0, 2, 0, 0, 0}));
        ProbeItem read;
        testing::read_record(bytes, &m_field, [&](BStream& in) { read.read(in); });
        EXPECT_EQ(read.field(), &m_field);
        EXPECT_EQ(read.is_dead(), dead);
        EXPECT_EQ(read.position(), Vector2<float>(1.5f, -2));
        EXPECT_EQ(read.scale(), Vector2<float>(1, 1));
        EXPECT_EQ(read.size(), Vector2<float>(100, 20));
        EXPECT_EQ(read.source(), SkinPath("pieces.shown"));
        ASSERT_NE(read.sprite(), nullptr);
        // Reading builds the item's sprite again from the skin instead of sharing the written one.
        EXPECT_NE(read.sprite(), m_item->sprite());
        // Its fresh sprite is heard by the most derived handler.
        SpriteLogic::Event event;
        event.name = StrCache("heard");
        read.sprite()->get_logic().fire(event);
        EXPECT_EQ(read.events, (std::vector<std::string>{"heard"}));
    }
}

TEST_F(ItemRecord, EveryCutFailsAndOtherVersionsAreRefused)
{
    const Bytes bytes = written(false);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ProbeItem read;
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        // Every prefix fails the same way, because running out of bytes is reported as a structure
        // error.
        EXPECT_NE(message_of<errors::Structure>(
                      [&] { testing::read_record(cut, &m_field, [&](BStream& in) { read.read(in); }); })
                      .find("unexpected end of buffer"),
                  std::string::npos)
            << length;
    }
    // Versions 1 and 255 are both refused, because only 0 is read.
    for (const unsigned char version : {1, 255}) {
        Bytes other = bytes;
        other[0] = version;
        ProbeItem read;
        EXPECT_NE(message_of<errors::Structure>(
                      [&] { testing::read_record(other, &m_field, [&](BStream& in) { read.read(in); }); })
                      .find("unsupported version"),
                  std::string::npos);
    }
}

// A piece never brings a field of its own: it would belong to nobody.
TEST_F(ItemRecord, AFieldNotInTheStreamIsRefused)
{
    const Bytes bytes = written(false);
    ProbeItem read;
    // Without the field registered, the id in the record cannot be resolved.
    EXPECT_NE(message_of<errors::Structure>(
                  [&] { testing::read_record(bytes, nullptr, [&](BStream& in) { read.read(in); }); })
                  .find("invalid object reference"),
              std::string::npos);

    Item loose;
    loose.read_skin(SkinPath("pieces.shown"));
    // The record is written with no field registered, so the temporary field goes into the stream
    // itself, and a reader refuses that too.
    const Bytes with_field = testing::write_record(nullptr, [&](BStream& out) {
        Field field;
        loose.attach(&field);
        loose.write(out);
        // The item is detached before the temporary field is destroyed, so it is never left
        // pointing at a field that no longer exists.
        loose.attach(nullptr);
    });
    EXPECT_NE(message_of<errors::Structure>(
                  [&] { testing::read_record(with_field, nullptr, [&](BStream& in) { read.read(in); }); })
                  .find("invalid object reference"),
              std::string::npos);
}

} // namespace
} // namespace vek
