// The sprite tree: children, groups, lifecycle, merging, inheritance of the
// state word, the binary form and passes over children changed meanwhile.
#include "spritekinds.h"

#include "../base/binaryform.h"
#include "../base/logcapture.h"

#include "sprite/spritelogic.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace sprite_test {

using testing::quad_sprite;
using testing::QuadSprite;

// The timer is returned raw, and every use here hands it straight to set_timer.
SpriteTimer* timer_of(int period)
{
    auto* timer = new SpriteTimer;
    timer->set_period(period);
    return timer;
}

// Lists child names in list order, separated by single spaces. No children gives an empty string.
std::string names_of(Sprite& parent)
{
    std::string out;
    for (Sprite* s = parent.first_child(); s; s = parent.next_child(s))
        out += std::string(out.empty() ? "" : " ") + s->name().c_str();
    return out;
}

struct SpriteTest : ::testing::Test {
    SpriteTest()
    {
        testing::register_test_kinds();
        // Every sprite random draw returns 16384 for these tests. The destructor clears the global
        // source again.
        set_sprite_random_source([] { return 16384; });
    }
    ~SpriteTest() override { set_sprite_random_source(nullptr); }
};

TEST_F(SpriteTest, NewSpriteDefaults)
{
    Sprite sprite;
    EXPECT_EQ(sprite.size(), Vector2<float>(32, 32));
    EXPECT_EQ(sprite.color().r, 1);
    EXPECT_EQ(sprite.color().a, 1);
    EXPECT_EQ(sprite.hidden(), 0);
    EXPECT_EQ(sprite.clickability(), Sprite::Clickability::childs);
    EXPECT_EQ(sprite.shape(), SpriteShape::rectangle);
    // By default a sprite inherits only the state word.
    EXPECT_EQ(sprite.inherit(), IF_STATE);
    EXPECT_EQ(sprite.group(), -1);
    EXPECT_TRUE(sprite.visible());
    EXPECT_EQ(sprite.root_sprite(), &sprite);
}

TEST_F(SpriteTest, GroupedChildrenGoBeforeTheirGroup)
{
    SharedPtr<Sprite> parent = quad_sprite("parent");
    const std::pair<const char*, int> adds[] = {{"a5", 5}, {"b7", 7}, {"c5", 5}, {"plain", -1}};
    for (const auto& add : adds) {
        SharedPtr<Sprite> child = quad_sprite(add.first);
        child->set_group(add.second);
        parent->add_child(child);
    }
    // Trace of the order: a5 makes [a5], then b7 appends. c5 goes in front of a5, the first child
    // of group 5. plain has no group and appends.
    EXPECT_EQ(names_of(*parent), "c5 a5 b7 plain");
    // An explicit place wins over the group; an unknown one appends.
    SharedPtr<Sprite> d = quad_sprite("d5");
    d->set_group(5);
    // d5 goes right before plain even though group 5 already exists.
    parent->add_child(d, parent->find(StrCache("plain"), false));
    SharedPtr<Sprite> e = quad_sprite("e");
    Sprite stranger;
    // stranger is not a child, so e is appended.
    parent->add_child(e, &stranger);
    EXPECT_EQ(names_of(*parent), "c5 a5 b7 d5 plain e");
    // reorder_child moves e in front of the given child. Passing nullptr moves it to the end.
    parent->reorder_child(e.get(), parent->first_child());
    EXPECT_EQ(names_of(*parent), "e c5 a5 b7 d5 plain");
    parent->reorder_child(e.get(), nullptr);
    EXPECT_EQ(names_of(*parent), "c5 a5 b7 d5 plain e");
}

TEST_F(SpriteTest, MisuseIsReported)
{
    testing::LogCapture log;
    SharedPtr<Sprite> parent = quad_sprite("parent");
    SharedPtr<Sprite> child = quad_sprite("child");
    parent->add_child(child);
    // Each bad call below logs a line and leaves the tree as it was.
    parent->add_child(nullptr);
    parent->reorder_child(nullptr, nullptr);
    // parent is not a child of itself, so it counts as absent.
    parent->reorder_child(parent.get(), nullptr);
    // Itself or an ancestor below itself would make a loop.
    child->add_child(parent);
    child->add_child(child);
    EXPECT_EQ(names_of(*parent), "child");
    EXPECT_EQ(child->child_count(), 0);
    EXPECT_EQ(parent->parent(), nullptr);
    const std::vector<std::string>& lines = log.lines();
    ASSERT_GE(lines.size(), 5u);
    // Counts the captured lines that contain the text.
    auto has = [&](const char* text) {
        int count = 0;
        for (const std::string& line : lines)
            count += line.find(text) != std::string::npos;
        return count;
    };
    EXPECT_EQ(has("Can't add null sprite"), 1);
    EXPECT_EQ(has("Can't reorder null sprite"), 1);
    EXPECT_EQ(has("Can't reorder absent sprite"), 1);
    EXPECT_EQ(has("Can't add sprite below itself"), 2);
}

TEST_F(SpriteTest, ChildMovesBetweenParents)
{
    SharedPtr<Sprite> a = quad_sprite("a");
    SharedPtr<Sprite> b = quad_sprite("b");
    SharedPtr<Sprite> child = quad_sprite("child");
    a->add_child(child);
    // Adding the child to b takes it out of a.
    b->add_child(child);
    EXPECT_EQ(a->child_count(), 0);
    EXPECT_EQ(names_of(*b), "child");
    EXPECT_EQ(child->parent(), b.get());
    EXPECT_EQ(child->root_sprite(), b.get());

    // Removing a sprite that is not a child only detaches it.
    child->tick({-1, 0});
    EXPECT_TRUE(child->started());
    a->remove_child(child.get());
    // The child stops, but b still lists it.
    EXPECT_FALSE(child->started());
    EXPECT_EQ(b->child_count(), 1);
    b->remove_child(child.get());
    EXPECT_EQ(b->child_count(), 0);
    EXPECT_EQ(child->parent(), nullptr);
}

// Destroying the parent clears the parent pointer of both its child and its deformer. The child
// then becomes its own root.
TEST_F(SpriteTest, DestroyedSpriteReleasesItsChildren)
{
    SharedPtr<Sprite> child = quad_sprite("child");
    SharedPtr<SpriteDeformer> deformer(new testing::ShiftDeformer);
    {
        SharedPtr<Sprite> parent = quad_sprite("parent");
        parent->add_child(child);
        parent->set_deformer(deformer);
        EXPECT_EQ(deformer->parent(), parent.get());
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(deformer->parent(), nullptr);
    EXPECT_EQ(child->root_sprite(), child.get());
}

// Trace with a timer period of 300: the child is alive at 300 and dead at 301. At 301 it is hidden
// but still listed. The tick at 302 removes it without ticking it, so it gets 3 ticks (0, 300 and
// 301).
TEST_F(SpriteTest, TemporaryChildKillsItselfAndGoesNextUpdate)
{
    SharedPtr<Sprite> parent = quad_sprite("parent");
    SharedPtr<QuadSprite> child = quad_sprite("child");
    child->set_temporary(true);
    child->set_timer(timer_of(300));
    parent->add_child(child);
    parent->tick({-1, 0});
    parent->tick({-1, 300});
    EXPECT_FALSE(child->is_dead());
    parent->tick({-1, 301});
    EXPECT_TRUE(child->is_dead());
    EXPECT_FALSE(child->visible());
    EXPECT_EQ(parent->child_count(), 1);
    parent->tick({-1, 302});
    EXPECT_EQ(parent->child_count(), 0);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->ticks, 3);
}

TEST_F(SpriteTest, DeadStaysDead)
{
    SharedPtr<Sprite> parent = quad_sprite("parent");
    SharedPtr<Sprite> child = quad_sprite("child");
    parent->add_child(child);
    parent->set_hidden(true);
    EXPECT_FALSE(child->visible());
    // visible() takes the hidden parent into account, but is_visible(false) does not.
    EXPECT_TRUE(child->is_visible(false));
    parent->set_hidden(false);
    EXPECT_TRUE(child->visible());
    child->kill();
    // A second kill is harmless. Neither set_hidden nor the SP_VISIBLE property brings a dead
    // sprite back.
    child->kill();
    child->set_hidden(false);
    EXPECT_TRUE(child->is_dead());
    int shown = 1;
    child->property(PropertyOwner::op_set, SP_VISIBLE, &shown);
    EXPECT_TRUE(child->is_dead());
}

TEST_F(SpriteTest, DeepResetKillsTemporaryChildrenAndDropTemporaryErasesThem)
{
    SharedPtr<Sprite> parent = quad_sprite("parent");
    SharedPtr<Sprite> temporary = quad_sprite("temporary");
    SharedPtr<Sprite> kept = quad_sprite("kept");
    SharedPtr<Sprite> below = quad_sprite("below");
    temporary->set_temporary(true);
    below->set_temporary(true);
    parent->add_child(temporary);
    parent->add_child(kept);
    kept->add_child(below);
    // A deep restart kills temporary sprites at any depth, such as below under kept, and spares
    // the others.
    parent->restart(true);
    EXPECT_TRUE(temporary->is_dead());
    EXPECT_TRUE(below->is_dead());
    EXPECT_FALSE(kept->is_dead());

    SharedPtr<Sprite> other = quad_sprite("other");
    SharedPtr<Sprite> fleeting = quad_sprite("fleeting");
    fleeting->set_temporary(true);
    other->add_child(fleeting);
    other->add_child(quad_sprite("stays"));
    // drop_temporary takes temporary children out of the list altogether.
    other->drop_temporary();
    EXPECT_EQ(names_of(*other), "stays");
}

TEST_F(SpriteTest, MergeMovesEverythingOntoTheEffectsTimer)
{
    SharedPtr<Sprite> target = quad_sprite("target");
    SharedPtr<Sprite> effect = quad_sprite("effect");
    effect->set_timer(timer_of(2000));
    effect->set_temporary(true);
    SharedPtr<Sprite> timed = quad_sprite("timed");
    timed->set_timer(timer_of(50));
    effect->add_child(quad_sprite("one"));
    effect->add_child(quad_sprite("two"));
    effect->add_child(timed);
    SharedPtr<SpriteBase> controller(new SpriteController);
    effect->add_controller(controller);
    SharedPtr<SpriteDeformer> deformer(new testing::ShiftDeformer);
    effect->set_deformer(deformer);

    // Children, controllers and the deformer all move to the target and become temporary, as the
    // effect was. Each gets a timer with the effect's period, except timed, which keeps its own
    // 50.
    target->merge_from(effect);
    EXPECT_EQ(names_of(*target), "one two timed");
    EXPECT_EQ(effect->child_count(), 0);
    EXPECT_EQ(effect->attached_count(), 0);
    EXPECT_EQ(effect->deformer(), nullptr);
    for (Sprite* s = target->first_child(); s; s = target->next_child(s)) {
        SCOPED_TRACE(s->name().c_str());
        EXPECT_EQ(s->parent(), target.get());
        ASSERT_NE(s->timer(), nullptr);
        // Each sprite gets its own timer object, not the effect's.
        EXPECT_NE(s->timer(), effect->timer());
        EXPECT_EQ(s->timer()->period(), s == timed.get() ? 50 : 2000);
        EXPECT_TRUE(s->temporary());
    }
    EXPECT_EQ(target->attached_count(), 1);
    EXPECT_EQ(controller->parent(), target.get());
    EXPECT_EQ(controller->timer()->period(), 2000);
    EXPECT_EQ(target->deformer(), deformer.get());
    EXPECT_EQ(deformer->parent(), target.get());
    EXPECT_TRUE(deformer->temporary());

    // Itself or an ancestor: nothing.
    SharedPtr<Sprite> child = quad_sprite("child");
    target->add_child(child);
    // Merging from an ancestor or from itself changes nothing. The target keeps the three merged
    // children plus child, which makes 4.
    child->merge_from(target);
    target->merge_from(target);
    EXPECT_EQ(target->child_count(), 4);
    EXPECT_EQ(child->child_count(), 0);
}

TEST_F(SpriteTest, StateReachesChildrenByTheirLogic)
{
    SharedPtr<Sprite> parent = quad_sprite("parent");
    SharedPtr<Sprite> whole = quad_sprite("whole");
    SharedPtr<Sprite> shared = quad_sprite("shared");
    SharedPtr<Sprite> own = quad_sprite("own");
    SpriteLogic::Variable variable;
    variable.name = StrCache("mine");
    variable.width = 4;
    shared->get_logic().set_base_bit(4);
    shared->get_logic().add_variable(variable);
    own->set_inherit_bits(IF_STATE, 0);
    shared->set_state(0x300);
    own->set_state(0x55);
    // The children are added after their own states are set, so parent->set_state below is what
    // pushes the state down.
    for (const SharedPtr<Sprite>& child : {whole, shared, own})
        parent->add_child(child);
    parent->set_state(0x1234);
    EXPECT_EQ(whole->state(), 0x1234);
    // Bits below the logic's base bit come from the parent.
    EXPECT_EQ(shared->state(), 0x304);
    // With IF_STATE cleared, own keeps its own state entirely.
    EXPECT_EQ(own->state(), 0x55);
}

TEST_F(SpriteTest, FiredEventSetsTheVariableWhereTheLogicLives)
{
    SharedPtr<Sprite> owner = quad_sprite("owner");
    SharedPtr<Sprite> child = quad_sprite("child");
    owner->add_child(child);
    SpriteLogic::Variable variable;
    variable.name = StrCache("door");
    variable.width = 2;
    owner->get_logic().add_variable(variable);
    std::vector<SpriteLogic::Event> seen;
    owner->get_logic().events.connect([&](SpriteLogic::Event e) { seen.push_back(e); }, &seen);
    // child has no logic of its own, so fire reaches the owner's logic. door = 3 is set there, and
    // the child gets state 3 by inheriting it.
    child->logic()->fire({child.get(), StrCache("door"), 3});
    EXPECT_EQ(owner->get_var(StrCache("door")), 3);
    EXPECT_EQ(child->state(), 3);
    // knock is not a variable, but the event is still emitted and the owner's state stays 3.
    child->logic()->fire({child.get(), StrCache("knock"), 1});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].sprite, child.get());
    EXPECT_EQ(owner->state(), 3);
}

TEST_F(SpriteTest, ResolverWalksUpWhileStateIsInherited)
{
    SharedPtr<Sprite> root = quad_sprite("root");
    SharedPtr<Sprite> child = quad_sprite("child");
    root->add_child(child);
    // The resolver writes out for every key but returns true only for "known".
    root->set_resolver([](const std::string& key, std::string& out) {
        out = "<" + key + ">";
        return key == "known";
    });
    std::string out;
    EXPECT_TRUE(child->resolve("known", out));
    EXPECT_EQ(out, "<known>");
    EXPECT_FALSE(child->resolve("other", out));
    // Without state inheritance, the child no longer walks up to the root's resolver.
    child->set_inherit_bits(IF_STATE, 0);
    EXPECT_FALSE(child->resolve("known", out));
}

TEST_F(SpriteTest, FindWalksDepthFirstAndNear)
{
    SharedPtr<Sprite> root = quad_sprite("x");
    SharedPtr<Sprite> a = quad_sprite("a");
    SharedPtr<Sprite> ax = quad_sprite("x");
    SharedPtr<Sprite> b = quad_sprite("b");
    SharedPtr<Sprite> bx = quad_sprite("x");
    root->add_child(a);
    a->add_child(ax);
    root->add_child(b);
    b->add_child(bx);
    const StrCache x("x");
    // find checks the sprite itself first, then its subtree depth first. find_next resumes after
    // the given sprite.
    EXPECT_EQ(root->find(x, false), root.get());
    EXPECT_EQ(root->find_next(root.get(), x, false), ax.get());
    EXPECT_EQ(root->find_next(ax.get(), x, false), bx.get());
    EXPECT_EQ(root->find_next(bx.get(), x, false), nullptr);
    // From b, "a" is found outside b's own subtree. "x" is answered by bx in b's own subtree
    // rather than by the root or ax.
    EXPECT_EQ(b->find_near(StrCache("a"), false), a.get());
    EXPECT_EQ(b->find_near(x, false), bx.get());
    EXPECT_EQ(b->find_near(StrCache("none"), false), nullptr);
    ax->set_state_condition(1, 1);
    // With true, a sprite whose state condition is unmet is skipped, and so is its subtree.
    EXPECT_EQ(a->find(x, true), nullptr);
    EXPECT_EQ(a->previous_child(ax.get()), nullptr);
    EXPECT_EQ(root->previous_child(b.get()), a.get());
}

TEST_F(SpriteTest, DeepCopyCopiesTheSubtree)
{
    SharedPtr<Sprite> root = quad_sprite("root");
    SharedPtr<Sprite> child = quad_sprite("child");
    child->set_position(Vector2<float>(3, 4));
    child->get_logic().add_parameter({0, StrCache("p"), 1});
    root->add_child(child);
    root->set_deformer(SharedPtr<SpriteDeformer>(new testing::ShiftDeformer));
    // The clone copies the whole subtree. Children are new sprites pointing at the copy, each
    // logic is a separate object, and the deformer's parent is the copy.
    SharedPtr<Sprite> copy(clone(root.get()));
    ASSERT_EQ(copy->child_count(), 1);
    Sprite* copied = copy->first_child();
    EXPECT_NE(copied, child.get());
    EXPECT_EQ(copied->parent(), copy.get());
    EXPECT_EQ(copied->position(), Vector2<float>(3, 4));
    EXPECT_NE(copied->own_logic(), child->own_logic());
    ASSERT_NE(copy->deformer(), nullptr);
    EXPECT_EQ(copy->deformer()->parent(), copy.get());

    SharedPtr<Sprite> other = quad_sprite("other");
    // copy_children_from adds copies and leaves root's own child in place.
    other->copy_children_from(*root);
    ASSERT_EQ(other->child_count(), 1);
    EXPECT_EQ(other->first_child()->parent(), other.get());
    EXPECT_EQ(root->child_count(), 1);
}

// --- Passes over children that change meanwhile: each child ticked once.

struct PassTest : SpriteTest {
    // Builds root -> parent -> a, b, c. children holds the extra references that single tests
    // drop.
    PassTest()
    {
        for (const char* name : {"a", "b", "c"}) {
            children.push_back(quad_sprite(name));
            parent->add_child(children.back());
        }
        root->add_child(parent);
    }
    SharedPtr<QuadSprite> root = quad_sprite("root");
    SharedPtr<QuadSprite> parent = quad_sprite("parent");
    std::vector<SharedPtr<QuadSprite>> children;
};

TEST_F(PassTest, ChildKillingASibling)
{
    // The parent's list alone holds the siblings: they must outlive the pass.
    QuadSprite* b = children[1].get();
    QuadSprite* c = children[2].get();
    // Acts only on the first tick. It kills b and c, and also takes c out of the list.
    children[0]->on_update = [&, b, c](QuadSprite& self) {
        if (self.ticks != 1)
            return;
        b->kill();
        c->kill();
        parent->remove_child(c);
    };
    SharedPtr<QuadSprite> a = children[0];
    // Only the parent's list now holds b and c, so the pass must keep them alive while it runs.
    children.clear();
    root->tick({-1, 0});
    EXPECT_EQ(a->ticks, 1);
    // After the pass, only a remains listed.
    EXPECT_EQ(names_of(*parent), "a");
    root->tick({-1, 10});
    EXPECT_EQ(a->ticks, 2);
}

TEST_F(PassTest, ChildAddingToAnAncestorAndInsertingBeforeItself)
{
    SharedPtr<QuadSprite> emitted = quad_sprite("emitted");
    SharedPtr<QuadSprite> copy = quad_sprite("copy");
    SharedPtr<QuadSprite> grouped = quad_sprite("grouped");
    grouped->set_group(9);
    children[1]->set_group(9);
    // On its first tick, b adds to the root, inserts copy before itself and adds grouped (group 9,
    // like b), which lands before b. It then appends end.
    children[1]->on_update = [&](QuadSprite& self) {
        if (self.ticks != 1)
            return;
        root->add_child(emitted);
        parent->add_child(copy, &self);
        // Lands before the current child by its group.
        parent->add_child(grouped);
        parent->add_child(quad_sprite("end"));
    };
    root->tick({-1, 0});
    EXPECT_EQ(names_of(*parent), "a copy grouped b c end");
    for (const auto& child : children)
        EXPECT_EQ(child->ticks, 1) << child->name().c_str();
    // Sprites added during the pass are not ticked in that pass. Each one gets its first tick on
    // the next pass.
    EXPECT_EQ(copy->ticks, 0);
    EXPECT_EQ(grouped->ticks, 0);
    EXPECT_EQ(emitted->ticks, 0);
    root->tick({-1, 10});
    for (const auto& child : children)
        EXPECT_EQ(child->ticks, 2) << child->name().c_str();
    EXPECT_EQ(copy->ticks, 1);
    EXPECT_EQ(grouped->ticks, 1);
    EXPECT_EQ(emitted->ticks, 1);
}

TEST_F(PassTest, ChildReorderedDuringThePassIsNotTickedTwice)
{
    // a moves itself to the end during its own update, and the pass still ticks it only once.
    children[0]->on_update = [&](QuadSprite&) { parent->reorder_child(children[0].get(), nullptr); };
    root->tick({-1, 0});
    EXPECT_EQ(names_of(*parent), "b c a");
    for (const auto& child : children)
        EXPECT_EQ(child->ticks, 1) << child->name().c_str();
}

TEST_F(PassTest, ChildRemovingItsWholeParent)
{
    QuadSprite* held = parent.get();
    // On its tick, a detaches the parent it lives in from the root and empties it.
    children[0]->on_update = [&, held](QuadSprite&) {
        root->remove_child(held);
        held->clear_children();
    };
    SharedPtr<QuadSprite> a = children[0];
    children.clear();
    // The root's list is now the only owner of parent, so removing it drops the last reference
    // during the pass.
    parent = SharedPtr<QuadSprite>();
    root->tick({-1, 0});
    EXPECT_EQ(root->child_count(), 0);
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(a->parent(), nullptr);
}

// --- Binary form.

// The sprite part of a form of the given version, after the caller's
// node part.
std::vector<char> form_of(int version, const Sprite& sprite, const std::vector<SharedPtr<SpriteBase>>& attached,
                          const std::vector<SharedPtr<Sprite>>& children)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_byte(version);
    sprite.SpriteBase::write(stream);
    stream.write_strcache(StrCache("old"));
    // Read back in this order: position (1, 2), pivot (3, 4), size (5, 6), rotation 0.5, scale (2,
    // 3), depth 7, and colour with alpha 0.4 last.
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 0.5f, 2.0f, 3.0f, 7.0f, 0.1f, 0.2f, 0.3f, 0.4f})
        stream.write_float(f);
    stream.write_int(3);  // render state
    stream.write_int(IF_TRANSFORMATION);
    stream.write_object<SpriteLogic>(nullptr);
    // Only versions 3 and below carry the attached list. Version 4 forms have none.
    if (version <= 3) {
        stream.write_uint(unsigned(attached.size()));
        for (const auto& node : attached)
            stream.write_shared(node);
    }
    stream.write_uint(unsigned(children.size()));
    for (const auto& child : children)
        stream.write_shared(child);
    stream.write_int(1); // hidden
    stream.write_int(6); // group
    // Version 1 adds clickability, and 2 reads as full.
    if (version >= 1)
        stream.write_int(2);
    // Version 2 adds a deformer.
    if (version >= 2)
        stream.write_shared(SharedPtr<SpriteDeformer>(new testing::ShiftDeformer));
    // Version 3 adds the shape, and 1 reads as ellipse.
    if (version >= 3)
        stream.write_int(1);
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

TEST_F(SpriteTest, EveryVersionReads)
{
    SharedPtr<Sprite> source = quad_sprite("source");
    // The node part is written by the base; the whole base part stays the
    // same for every version.
    source->clear_controllers();
    for (int version = 0; version <= 4; ++version) {
        SCOPED_TRACE(version);
        SharedPtr<SpriteBase> attached(new SpriteController);
        SharedPtr<Sprite> child = quad_sprite("child");
        const std::vector<char> bytes = form_of(version, *source, {attached}, {child});
        SharedPtr<Sprite> read(new Sprite);
        testing::read_binary(*read, bytes);
        EXPECT_EQ(read->name(), StrCache("old"));
        EXPECT_EQ(read->position(), Vector2<float>(1, 2));
        EXPECT_EQ(read->pivot(), Vector2<float>(3, 4));
        EXPECT_EQ(read->size(), Vector2<float>(5, 6));
        EXPECT_EQ(read->rotation(), 0.5f);
        EXPECT_EQ(read->scale(), Vector2<float>(2, 3));
        EXPECT_EQ(read->depth(), 7.0f);
        EXPECT_EQ(read->color().a, 0.4f);
        EXPECT_EQ(read->render_state(), 3);
        EXPECT_EQ(read->inherit(), IF_TRANSFORMATION);
        // Only the older forms bring back an attached node.
        EXPECT_EQ(read->attached_count(), version <= 3 ? 1 : 0);
        ASSERT_EQ(read->child_count(), 1);
        EXPECT_EQ(read->first_child()->parent(), read.get());
        EXPECT_EQ(read->hidden(), 1);
        EXPECT_EQ(read->group(), 6);
        // A form without the clickability or shape field keeps the default for it: childs or
        // rectangle.
        EXPECT_EQ(read->clickability(), version >= 1 ? Sprite::Clickability::full : Sprite::Clickability::childs);
        EXPECT_EQ(read->deformer() != nullptr, version >= 2);
        EXPECT_EQ(read->shape(), version >= 3 ? SpriteShape::ellipse : SpriteShape::rectangle);

        // Every cut fails with an error, and leaves nothing dangling.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SharedPtr<Sprite> cut(new Sprite);
            EXPECT_THROW(testing::read_binary(*cut, std::vector<char>(bytes.begin(), bytes.begin() + length)),
                         Exception)
                << length;
        }
    }
    // The version byte is changed to 5, one past the newest, which must be refused with
    // InvalidVersion.
    std::vector<char> bytes = form_of(4, *source, {}, {});
    bytes[0] = 5;
    Sprite sprite;
    EXPECT_THROW(testing::read_binary(sprite, bytes), errors::InvalidVersion);
}

TEST_F(SpriteTest, OwnReadTakesNoParentFromItsForm)
{
    // A child's own form names its parent, which the form then carries
    // whole; read outside any reference, nothing keeps that parent.
    SharedPtr<Sprite> parent = quad_sprite("parent");
    SharedPtr<Sprite> child = quad_sprite("child");
    parent->add_child(child);
    // The child's own form names its parent.
    const std::vector<char> bytes = testing::binary_form(*child);
    SharedPtr<Sprite> read(new Sprite);
    testing::read_binary(*read, bytes);
    EXPECT_EQ(read->name(), StrCache("child"));
    EXPECT_EQ(read->parent(), nullptr);
    // The update runs with no parent to reach.
    read->update({-1, 10});
}

// Reads one shared sprite, with everything it references, from the bytes.
SharedPtr<Sprite> read_tree(const std::vector<char>& bytes)
{
    MemBuffer in(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&in);
    SharedPtr<Sprite> read;
    stream.read_shared(read);
    return read;
}

// Writes the sprite as a shared reference, so the child and deformer references come along.
std::vector<char> tree_form(const SharedPtr<Sprite>& root)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_shared(root);
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

TEST_F(SpriteTest, TreeRoundTripAndEveryCutFails)
{
    SharedPtr<Sprite> root = quad_sprite("root");
    SharedPtr<Sprite> child = quad_sprite("child");
    root->add_child(child);
    child->add_child(quad_sprite("grandchild"));
    root->set_deformer(SharedPtr<SpriteDeformer>(new testing::ShiftDeformer));
    root->get_logic().add_parameter({0, StrCache("p"), 4});
    root->set_clickability(Sprite::Clickability::none);
    // Clickability, shape, group, logic parameters and the deformer are all set away from their
    // defaults, so the round trip has to carry each of them.
    root->set_shape(SpriteShape::parent);
    child->set_group(3);
    const std::vector<char> bytes = tree_form(root);
    SharedPtr<Sprite> read = read_tree(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(names_of(*read), "child");
    EXPECT_EQ(names_of(*read->first_child()), "grandchild");
    EXPECT_EQ(read->first_child()->group(), 3);
    EXPECT_EQ(read->clickability(), Sprite::Clickability::none);
    EXPECT_EQ(read->shape(), SpriteShape::parent);
    ASSERT_NE(read->own_logic(), nullptr);
    EXPECT_EQ(read->own_logic()->parameters().size(), 1u);
    ASSERT_NE(read->deformer(), nullptr);
    EXPECT_EQ(read->deformer()->parent(), read.get());
    // Writing the read tree again gives identical bytes.
    EXPECT_EQ(tree_form(read), bytes);
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(read_tree(std::vector<char>(bytes.begin(), bytes.begin() + length)), Exception) << length;
}

TEST_F(SpriteTest, LoopsAndHugeCountsInTheFormAreRefused)
{
    // a lists b, and names b as its own parent: only the holder's list
    // counts.
    SharedPtr<Sprite> a = quad_sprite("a");
    SharedPtr<Sprite> b = quad_sprite("b");
    a->add_child(b);
    // The loop exists only in the bytes: a's parent is cleared again right after writing.
    a->set_parent(b.get());
    const std::vector<char> bytes = tree_form(a);
    a->set_parent(nullptr);
    SharedPtr<Sprite> read = read_tree(bytes);
    ASSERT_TRUE(read);
    // The parent named in the form is ignored, and only the holder's child list sets parent links.
    EXPECT_EQ(read->parent(), nullptr);
    ASSERT_EQ(read->child_count(), 1);
    EXPECT_EQ(read->first_child()->parent(), read.get());
    read->update({-1, 10});

    // A child count that needs more bytes than are left fails before
    // anything is made: the version-0 form ends with the count, hidden
    // and group.
    std::vector<char> counted = form_of(0, Sprite(), {}, {});
    // In a version-0 form with no children, the last 12 bytes are the count, hidden and group.
    const std::size_t count_at = counted.size() - 12;
    // Setting all four count bytes to 0xFF asks for far more children than the bytes left could
    // hold.
    for (int i = 0; i < 4; ++i)
        counted[count_at + i] = char(0xFF);
    Sprite sprite;
    EXPECT_THROW(testing::read_binary(sprite, counted), Exception);
}

} // namespace sprite_test
} // namespace vek
