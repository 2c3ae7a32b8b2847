// The sprite that shows a sprite resource inside the tree: its instance at
// start and on swaps, missing patterns, copies, patterns that contain
// themselves, and its binary form and property.
#include "../base/binaryform.h"
#include "../base/logcapture.h"
#include "../res/resfixture.h"

#include "sprite/externsprite.h"
#include "sprite/spriteloader.h"

#include "res/resrecord.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace externsprite_test {

// Writes the sprite through BStream::write_shared into a read-write memory buffer and returns the
// buffer's bytes, which the fixture serves as the contents of a sprite file.
std::string sprite_file(const SharedPtr<Sprite>& sprite)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_shared(sprite);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Builds a plain sprite with the given name and, when child is given, one named child below it;
// the child lets a test check that a shown copy carries the pattern's whole tree, not only its
// root.
SharedPtr<Sprite> named(const char* name, const char* child = nullptr)
{
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_name(StrCache(name));
    if (child) {
        SharedPtr<Sprite> below(new Sprite);
        below->set_name(StrCache(child));
        sprite->add_child(below);
    }
    return sprite;
}

// Returns an extern sprite set to show pattern, typed as a plain Sprite so it can be added as a
// child.
SharedPtr<Sprite> extern_to(const char* pattern)
{
    SharedPtr<ExternSprite> sprite(new ExternSprite);
    sprite->set_pattern_name(pattern);
    return sprite;
}

// The sprite loader over sprite files: two plain patterns, one that shows
// itself and two that show each other.
class ExternSpriteTest : public testing::ResFixture {
protected:
    // Anchors the extern sprite before the resource service starts, serves the two pattern files
    // from memory, and registers a SpriteLoader for the Sprite type so that pattern names resolve
    // through it.
    ExternSpriteTest()
    {
        extern_sprite_anchor();
        start({{"pat/leaf.spr", sprite_file(named("leaf", "stem"))},
               {"pat/other.spr", sprite_file(named("other"))}});
        res->add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
    }

    // A pattern made in code, holding an extern sprite that shows `shows`:
    // loaded from files, one that shows itself would not load at all.
    void keep_pattern(const char* name, const char* shows)
    {
        // The record is inserted directly under a bare name such as self or ping, with no file and
        // no loader involved.
        SharedPtr<Sprite> pattern = named(name);
        pattern->add_child(extern_to(shows));
        res->insert(ResDesc(type_of<Sprite>(), ResID(name, 0)), ResRecord::from_resource(pattern));
    }

    // Extern sprites below the sprite, with and without an instance.
    static void count(Sprite& sprite, int& shown, int& empty)
    {
        // The trailing true makes the walk reach extern sprites nested inside shown copies, which
        // the self-containment test counts.
        sprite.for_each_child(
            [&](Sprite* s) {
                if (auto* e = dynamic_cast<ExternSprite*>(s))
                    ++(e->instance() ? shown : empty);
            },
            true);
    }

    // Each tick raises the fixture's clock by 10, so time keeps rising across calls and restarts;
    // tests that need nested instances to start pass more ticks.
    void run(Sprite& sprite, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            sprite.tick({-1, m_time += 10});
    }

    // The names of the shown copy's root, or "" without an instance.
    static std::string shown(const ExternSprite& sprite)
    {
        // The instance is a wrapper, and the pattern's copy is its first child, so this reads the
        // copy's root name.
        Sprite* wrapper = sprite.instance();
        Sprite* copy = wrapper ? wrapper->first_child() : nullptr;
        return copy ? copy->name().c_str() : "";
    }

    // The sprite under test, with no pattern until a test sets one.
    SharedPtr<ExternSprite> sprite{new ExternSprite};
    int m_time = 0;
};

TEST_F(ExternSpriteTest, StartPlacesOneFreshCopyUnderAWrapperAndARestartReplacesIt)
{
    sprite->set_pattern_name("pat/leaf.spr");
    // One tick starts the sprite, which builds the wrapper and its copy of leaf.
    run(*sprite);
    ASSERT_EQ(shown(*sprite), "leaf");
    EXPECT_EQ(sprite->child_count(), 1);
    Sprite* wrapper = sprite->instance();
    EXPECT_EQ(wrapper->parent_sprite(), sprite.get());
    EXPECT_TRUE(wrapper->temporary());
    EXPECT_EQ(wrapper->inherit(), IF_ALL);
    EXPECT_EQ(wrapper->first_child()->first_child()->name(), StrCache("stem"));
    // The shown root is a copy, not the resource object held by the pattern's record.
    EXPECT_NE(wrapper->first_child(), sprite->pattern().record()->m_resource.get());

    // A deep reset kills the wrapper, and the next start builds another.
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep);
        const Sprite* before = sprite->instance();
        sprite->restart(deep);
        // After the restart two ticks rebuild the instance; a child count of 1 shows the old
        // wrapper was removed, not kept beside the new one.
        run(*sprite, 2);
        EXPECT_EQ(sprite->child_count(), 1);
        EXPECT_NE(sprite->instance(), before);
        EXPECT_EQ(shown(*sprite), "leaf");
    }

    // The wrapper takes the sprite's rectangle and colour.
    sprite->set_size(Vector2<float>(40, 20));
    sprite->set_color(Color(1, 0, 0, 1));
    // The wrapper is checked after vertices() brings the sprite up to date; with colour (1,0,0,1)
    // its green channel reads 0.
    sprite->vertices();
    EXPECT_EQ(sprite->instance()->size(), Vector2<float>(40, 20));
    EXPECT_EQ(sprite->instance()->color().g, 0);
}

TEST_F(ExternSpriteTest, AMissingPatternShowsNothingWithoutError)
{
    // Captures logged lines, so the test can show that neither a missing file nor an empty name
    // logs anything.
    testing::LogCapture errors;
    for (const char* name : {"gone.spr", ""}) {
        SCOPED_TRACE(name);
        SharedPtr<ExternSprite> lost(new ExternSprite);
        EXPECT_NO_THROW(lost->set_pattern_name(name));
        EXPECT_NO_THROW(run(*lost));
        EXPECT_EQ(lost->instance(), nullptr);
        EXPECT_EQ(lost->child_count(), 0);
    }
    EXPECT_TRUE(errors.lines().empty());

    // Swapped away from a shown pattern to a missing one, nothing stays.
    sprite->set_pattern_name("pat/leaf.spr");
    run(*sprite);
    // The swap acts at once, without a tick: the old wrapper is gone, and the new name is kept
    // even though it resolves to nothing.
    sprite->set_pattern_name("gone.spr");
    EXPECT_EQ(sprite->child_count(), 0);
    EXPECT_EQ(sprite->pattern_name(), "gone.spr");
}

TEST_F(ExternSpriteTest, ChangingThePatternSwapsTheShownCopyAtOnce)
{
    sprite->set_pattern_name("pat/leaf.spr");
    run(*sprite);
    // When a copy is already shown, a name change replaces it at once and leaves one child.
    sprite->set_pattern_name("pat/other.spr");
    EXPECT_EQ(shown(*sprite), "other");
    EXPECT_EQ(sprite->child_count(), 1);

    ResHandle<Sprite> leaf(ResID("pat/leaf.spr", 0));
    sprite->set_pattern(leaf);
    EXPECT_EQ(shown(*sprite), "leaf");
    EXPECT_EQ(sprite->child_count(), 1);

    // Through the property.
    ResHandle<Sprite> other(ResID("pat/other.spr", 0));
    // op_set with a handle reports 0 and swaps the shown copy, as set_pattern does.
    EXPECT_EQ(sprite->property(PropertyOwner::op_set, SP_PATTERN, &other), 0);
    EXPECT_EQ(shown(*sprite), "other");
    ResHandle<Sprite> got;
    sprite->property(PropertyOwner::op_get, SP_PATTERN, &got);
    EXPECT_EQ(got.id().m_name.str(), "pat/other.spr");
    Type type;
    sprite->property(PropertyOwner::op_type, SP_PATTERN, &type);
    EXPECT_EQ(std::string(type.c_str()), "vek::ResHandle<vek::Sprite>");
    std::string name;
    sprite->property(PropertyOwner::op_name, SP_PATTERN, &name);
    EXPECT_EQ(name, "Pattern");
    std::vector<int> ids;
    // op_list with k_all fills in every id, and the pattern's id comes first.
    sprite->property(PropertyOwner::op_list, PropertyOwner::k_all, &ids);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], SP_PATTERN);
    // The handle type that op_type names is also found in the TypeRegistry.
    EXPECT_NE(TypeRegistry::find_class(type_of<ResHandle<Sprite>>()), nullptr);
}

TEST_F(ExternSpriteTest, ACopyBuildsItsOwnInstanceWhenItStarts)
{
    sprite->set_pattern_name("pat/leaf.spr");
    SharedPtr<Sprite> root(new Sprite);
    root->add_child(sprite);
    // Two ticks through the root start the child extern sprite, which then has one child, its
    // wrapper.
    run(*root, 2);
    ASSERT_EQ(sprite->child_count(), 1);

    SharedPtr<ExternSprite> lone(new ExternSprite);
    lone->set_pattern_name("pat/leaf.spr");
    run(*lone);
    ASSERT_EQ(lone->child_count(), 1);
    // The copy constructor and clone both drop the instance: neither copy has children, but both
    // keep the pattern name.
    SharedPtr<ExternSprite> direct(new ExternSprite(*lone));
    SharedPtr<Sprite> tree(clone(root.get()));
    auto* inside = dynamic_cast<ExternSprite*>(tree->first_child());
    ASSERT_NE(inside, nullptr);
    for (ExternSprite* copy : {direct.get(), inside}) {
        EXPECT_EQ(copy->child_count(), 0);
        EXPECT_EQ(copy->instance(), nullptr);
        EXPECT_EQ(copy->pattern_name(), "pat/leaf.spr");
    }
    run(*direct);
    // Each copy builds its own instance on its next start, and the original keeps its one child.
    run(*tree, 2);
    EXPECT_EQ(direct->child_count(), 1);
    EXPECT_EQ(inside->child_count(), 1);
    EXPECT_EQ(shown(*inside), "leaf");
    EXPECT_EQ(sprite->child_count(), 1);

    // Other children are copied as usual.
    lone->add_child(named("mine"));
    // lone holds its wrapper plus mine; the clone's single child is mine, so only the wrapper is
    // left out.
    SharedPtr<Sprite> again(clone(static_cast<Sprite*>(lone.get())));
    EXPECT_EQ(again->child_count(), 1);
    EXPECT_EQ(again->first_child()->name(), StrCache("mine"));
}

TEST_F(ExternSpriteTest, APatternThatContainsItselfStopsWhereItIsAlreadyShown)
{
    // self shows itself, while ping and pong show each other.
    keep_pattern("self", "self");
    keep_pattern("ping", "pong");
    keep_pattern("pong", "ping");
    struct Case {
        const char* pattern;
        int shown;
    };
    // Shown once, the copy's own extern sprite is not shown again; through
    // a second pattern it comes back once more before it stops.
    const Case cases[] = {{"self", 1}, {"ping", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        testing::LogCapture errors;
        SharedPtr<ExternSprite> outer(new ExternSprite);
        outer->set_pattern_name(c.pattern);
        // Eight ticks give each nested instance time to start in turn before counting.
        run(*outer, 8);
        // The outer sprite's own instance counts as one shown. For ping: outer shows ping (1),
        // ping's copy shows pong (2), and pong's extern sprite back to ping stays empty (1).
        int shown = outer->instance() ? 1 : 0;
        int empty = 0;
        count(*outer, shown, empty);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(empty, 1);
        // The stop is logged, and the first line names the self-containment.
        ASSERT_EQ(errors.lines().empty(), false);
        EXPECT_NE(errors.lines()[0].find("contains itself"), std::string::npos);
    }

    // The same pattern placed by hand below an instance is not inside its
    // own copy: it is shown.
    sprite->set_pattern_name("pat/leaf.spr");
    run(*sprite);
    // beside is a child of sprite next to the wrapper, not inside a copy of leaf, so the same
    // pattern is shown again.
    SharedPtr<ExternSprite> beside(new ExternSprite);
    sprite->add_child(beside);
    beside->set_pattern_name("pat/leaf.spr");
    run(*sprite, 2);
    EXPECT_EQ(shown(*beside), "leaf");
}

TEST_F(ExternSpriteTest, CollectsThePatternButNotTheShownCopy)
{
    sprite->set_pattern_name("pat/leaf.spr");
    run(*sprite);
    std::vector<std::string> names;
    // Only the pattern's handle is reported, and the shown copy adds none.
    sprite->collect_resources([&](ResHandleBase& handle) { names.push_back(handle.id().m_name.str()); });
    EXPECT_EQ(names, std::vector<std::string>{"pat/leaf.spr"});
}

TEST(ExternSpriteForm, VersionThenTheSpriteThenThePattern)
{
    extern_sprite_anchor();
    ExternSprite sprite;
    sprite.set_pattern_name("pat/leaf.spr");
    sprite.set_size(Vector2<float>(5, 6));
    const std::vector<char> form = testing::binary_form(sprite);
    ASSERT_FALSE(form.empty());
    // The leading byte is 0. A round trip then restores both the pattern name and the base
    // sprite's size.
    EXPECT_EQ(form[0], 0);
    ExternSprite back;
    testing::read_binary(back, form);
    EXPECT_EQ(back.pattern_name(), "pat/leaf.spr");
    EXPECT_EQ(back.size(), Vector2<float>(5, 6));
    // Writing the sprite that was read back gives the same bytes, so the form neither loses nor
    // adds anything.
    EXPECT_EQ(testing::binary_form(back), form);
    // Every strict prefix, down to empty, must throw, so no cut point reads as a complete sprite.
    for (std::size_t cut = 0; cut < form.size(); ++cut) {
        ExternSprite partial;
        const std::vector<char> prefix(form.begin(), form.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(testing::read_binary(partial, prefix), std::exception) << cut;
    }
}

} // namespace externsprite_test
} // namespace vek
