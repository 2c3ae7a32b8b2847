// The effect controller on real timers, with effect sprites read from
// sprite files the test writes: each manner on a sprite S between siblings
// A and B, the effect once per loop, merges and copies refused by type,
// the recursive descent, the key interface and both forms.
#include "../../base/binaryform.h"
#include "controllerrigs.h"
#include "../../base/errorcapture.h"
#include "../../base/logcapture.h"
#include "../../res/resfixture.h"
#include "../spritekinds.h"

#include "sprite/controllers/effectcontroller.h"
#include "sprite/controllers/eventcontroller.h"
#include "sprite/imagesprite.h"
#include "sprite/sprite.h"
#include "sprite/spriteloader.h"

#include "skin/skin.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace effectcontroller_test {

using ::testing::HasSubstr;
using testing::binary_form;
using testing::message_of;
using testing::read_binary;
using Bytes = std::vector<char>;
using Manner = EffectController::ApplyManner;

// Writes the sprite as a shared pointer through a stream into an in-memory buffer and returns the
// bytes, which the rig then serves as a file's contents.
std::string sprite_file(const SharedPtr<Sprite>& sprite)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_shared(sprite);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Takes ownership of sprite, a fresh plain Sprite unless one is given, and names it.
SharedPtr<Sprite> named(const char* name, Sprite* sprite = new Sprite)
{
    SharedPtr<Sprite> out(sprite);
    out->set_name(StrCache(name));
    return out;
}

SpriteTimer* timer(int period, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
{
    return testing::make_timer(period, cyclic);
}

// The effect "flash": its own one-shot timer, a child "spark" and a plain
// controller.
std::string flash_file(int period)
{
    SharedPtr<Sprite> flash = named("flash");
    flash->set_timer(timer(period));
    flash->add_child(named("spark"));
    flash->add_controller(SharedPtr<SpriteBase>(new SpriteController));
    return sprite_file(flash);
}

// Names in the order first_child and next_child give, the order every expectation is written in.
std::vector<std::string> names_of_children(const Sprite& sprite)
{
    std::vector<std::string> names;
    for (Sprite* child = sprite.first_child(); child; child = sprite.next_child(child))
        names.push_back(child->name().c_str());
    return names;
}

// Counts attached nodes whose dynamic type is C or derives from it.
template <class C>
int count_attached(Sprite& sprite)
{
    int count = 0;
    sprite.for_each_attached([&count](SpriteBase* node) { count += dynamic_cast<C*>(node) ? 1 : 0; });
    return count;
}

// Effect files in a working folder, and a tree P with children A, S, B: S
// carries the effect controller and a child "kid".
class EffectRig : public testing::ResFixture {
protected:
    EffectRig()
    {
        effect_controller_anchor();
        event_controller_anchor();
        image_sprite_anchor();
        testing::register_test_kinds();
        // Three sprite files: flash lasts 300 ms, long 100000 ms so it outlives any test, and
        // image holds an ImageSprite for the type checks; the loader lets Sprite handles named
        // after them load.
        start({{"flash.spr", flash_file(300)},
               {"long.spr", flash_file(100000)},
               {"image.spr", sprite_file(named("picture", new ImageSprite))}});
        res->add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
        parent->add_child(named("A"));
        parent->add_child(s);
        // S sits between A and B so a copy can be seen to land right after it.
        parent->add_child(named("B"));
        s->set_name(StrCache("S"));
        s->add_child(named("kid"));
        s->set_timer(timer(1000));
        controller->set_effect(handle("flash.spr"));
        s->add_controller(controller);
        // An event controller sits on S so the copy tests can show it is not carried over.
        s->add_controller(SharedPtr<SpriteBase>(new EventController));
    }
    ~EffectRig() override
    {
        // Sprites hold resources: let them go before the service stops.
        parent = nullptr;
        s = nullptr;
        controller = nullptr;
    }
    // A handle carrying only a name; the missing-file test shows the load is tried when the effect
    // is applied, throwing on the tick.
    static ResHandle<Sprite> handle(const char* name)
    {
        ResHandle<Sprite> out;
        out.set_name(name);
        return out;
    }
    // Ticks the whole tree from P, so S and its controllers run inside P's pass.
    void at(int ms) { parent->tick({-1, ms}); }
    // Searches only the direct children of of; the first match wins and nullptr means none.
    Sprite* child(const Sprite& of, const char* name) const
    {
        for (Sprite* c = of.first_child(); c; c = of.next_child(c))
            if (c->name() == StrCache(name))
                return c;
        return nullptr;
    }

    SharedPtr<Sprite> parent = named("P");
    SharedPtr<testing::QuadSprite> s{new testing::QuadSprite};
    SharedPtr<EffectController> controller{new EffectController};
};

TEST_F(EffectRig, ChildAddsATemporaryEffectThatGoesWhenItsTimerEnds)
{
    // The first tick adds flash as a temporary child of S after kid, and P's children stay as they
    // were.
    at(0);
    EXPECT_EQ(names_of_children(*s), (std::vector<std::string>{"kid", "flash"}));
    Sprite* flash = child(*s, "flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->temporary());
    EXPECT_EQ(names_of_children(*parent), (std::vector<std::string>{"A", "S", "B"}));
    at(200);
    EXPECT_EQ(names_of_children(*s), (std::vector<std::string>{"kid", "flash"}));
    // Past its period it dies; the next pass drops it.
    at(400);
    EXPECT_TRUE(child(*s, "flash")->is_dead());
    at(500);
    EXPECT_EQ(names_of_children(*s), std::vector<std::string>{"kid"});
}

TEST_F(EffectRig, ALoopingTimerAppliesTheEffectOncePerCycle)
{
    // long.spr never expires here, so each application stays as a child and can be counted.
    controller->set_effect(handle("long.spr"));
    // With effect time 0.5 on a 1000 ms loop the effect is applied as each cycle passes 500 ms:
    // ticks every 100 ms give one by 900, still one at 1400, two by 1900 and three by 2900.
    controller->set_effect_time(0.5f);
    s->set_timer(timer(1000, SpriteTimer::Cyclic::loop));
    const struct {
        int until;
        int effects;
    } checks[] = {{400, 0}, {900, 1}, {1400, 1}, {1900, 2}, {2900, 3}};
    int ms = 0;
    for (const auto& check : checks) {
        for (; ms <= check.until; ms += 100)
            at(ms);
        // Less one for kid.
        EXPECT_EQ(s->child_count() - 1, check.effects) << check.until;
    }
}

TEST_F(EffectRig, MergeMovesTheEffectsContentIntoTheSprite)
{
    controller->set_manner(Manner::merge);
    at(0);
    // Merge adds flash's child spark, not flash itself.
    EXPECT_EQ(names_of_children(*s), (std::vector<std::string>{"kid", "spark"}));
    EXPECT_TRUE(child(*s, "spark")->temporary()) << "moved content takes the effect's mark";
    EXPECT_EQ(count_attached<EffectController>(*s), 1);
    // Three attached: the effect controller, the event controller and the plain controller brought
    // over from flash.
    EXPECT_EQ(s->attached_count(), 3) << "the effect's controller joins";
}

TEST_F(EffectRig, CopyPlacesAMergedCopyRightAfterTheSprite)
{
    controller->set_manner(Manner::copy);
    at(0);
    // The copy keeps the name S.
    ASSERT_EQ(names_of_children(*parent), (std::vector<std::string>{"A", "S", "S", "B"}));
    Sprite* copy = parent->next_child(s.get());
    EXPECT_TRUE(copy->temporary());
    EXPECT_EQ(copy->parent_sprite(), parent.get());
    EXPECT_EQ(names_of_children(*copy), (std::vector<std::string>{"kid", "spark"}));
    // The copy drops S's effect and event controllers, so it cannot apply the effect again.
    EXPECT_EQ(count_attached<EffectController>(*copy), 0);
    EXPECT_EQ(count_attached<EventController>(*copy), 0);
    EXPECT_EQ(copy->attached_count(), 1) << "only the effect's controller";
    ASSERT_NE(copy->timer(), nullptr);
    EXPECT_EQ(copy->timer()->period(), 300) << "the copy runs on the effect's timer";
    EXPECT_EQ(s->timer()->period(), 1000);

    // Inserted during the parent's pass, it waits for the next one.
    auto* quad = dynamic_cast<testing::QuadSprite*>(copy);
    ASSERT_NE(quad, nullptr);
    // The copy missed the pass at 0 that made it; at 100 it gets its first tick while S has had
    // two.
    EXPECT_EQ(quad->ticks, 0);
    at(100);
    EXPECT_EQ(quad->ticks, 1);
    EXPECT_EQ(s->ticks, 2);
    // Once its timer, started on its first tick, ends, the copy goes.
    at(500);
    // The copy's 300 ms timer started at 100, so by 500 it has ended.
    EXPECT_TRUE(copy->is_dead());
    at(600);
    EXPECT_EQ(names_of_children(*parent), (std::vector<std::string>{"A", "S", "B"}));
}

TEST_F(EffectRig, BareCopyHoldsOnlyTheEffectsContent)
{
    // 3 is the bare-copy manner, which has no registered name, so it is set by cast.
    controller->set_manner(static_cast<Manner>(3));
    at(0);
    ASSERT_EQ(parent->child_count(), 4);
    Sprite* copy = parent->next_child(s.get());
    // Unlike copy, the bare copy holds none of S's children, only spark.
    EXPECT_EQ(names_of_children(*copy), std::vector<std::string>{"spark"});
    EXPECT_EQ(copy->attached_count(), 1);
}

TEST_F(EffectRig, CopyOfARootGoesBelowIt)
{
    SharedPtr<Sprite> root = named("R");
    root->set_timer(timer(1000));
    // A copy of the rig's controller, so it carries the flash.spr effect.
    SharedPtr<EffectController> copier(new EffectController(*controller));
    copier->set_manner(Manner::copy);
    root->add_controller(copier);
    root->tick({-1, 0});
    // The root has no parent to hold a copy beside it, so the copy, named R, becomes its child.
    EXPECT_EQ(names_of_children(*root), std::vector<std::string>{"R"});
}

TEST_F(EffectRig, MergeAndCopyOntoAnUnrelatedTypeDoNothing)
{
    // image.spr holds an ImageSprite, while S is a QuadSprite.
    controller->set_effect(handle("image.spr"));
    for (Manner manner : {Manner::merge, Manner::copy, Manner::bare_copy}) {
        s->restart(true);
        controller->set_manner(manner);
        // restart plus a later tick each time lets every manner reach its effect time anew.
        at(static_cast<int>(manner) * 10);
        EXPECT_EQ(names_of_children(*parent), (std::vector<std::string>{"A", "S", "B"})) << int(manner);
        EXPECT_EQ(names_of_children(*s), std::vector<std::string>{"kid"}) << int(manner);
    }
}

TEST_F(EffectRig, OtherMannersAreReported)
{
    testing::LogCapture log;
    // 4 is past every manner; the controller logs and adds nothing.
    controller->set_manner(static_cast<Manner>(4));
    at(0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Unimplemented code reached.",
                                                     "  File engine/Art/effectcontroller, line 167."}));
    EXPECT_EQ(names_of_children(*s), std::vector<std::string>{"kid"});
}

TEST_F(EffectRig, AnEmptyHandleDoesNothingAMissingFileFailsAsTheHandleDoes)
{
    controller->set_effect(handle("missing.spr"));
    // A name that does not load makes the tick throw with the handle's own message.
    EXPECT_THAT(message_of<Exception>([&] { at(0); }), HasSubstr("failed to load"));
    controller->set_effect(ResHandle<Sprite>());
    // With an empty handle the tick adds nothing.
    at(100);
    EXPECT_EQ(names_of_children(*s), std::vector<std::string>{"kid"});
    EXPECT_EQ(controller->crossing().last(), KeyCrossing::k_none_yet) << "the crossing waits for an effect";
}

TEST_F(EffectRig, RecursiveVisitsOnlyTheChildrenTheSpriteHadBefore)
{
    // grandkid gives the recursion a third level.
    Sprite* kid = child(*s, "kid");
    kid->add_child(named("grandkid"));
    struct Case {
        Manner manner;
        std::vector<std::string> s, kid, grandkid;
    };
    const Case cases[] = {
        {Manner::child, {"kid", "flash"}, {"grandkid", "flash"}, {"flash"}},
        {Manner::merge, {"kid", "spark"}, {"grandkid", "spark"}, {"spark"}},
    };
    for (const Case& c : cases) {
        controller->set_manner(c.manner);
        controller->set_recursive(true);
        // Called directly, without ticks or timers; with recursive set the effect goes to S, then
        // to each child S had, and on down.
        controller->apply_effect(*s);
        EXPECT_EQ(names_of_children(*s), c.s) << int(c.manner);
        EXPECT_EQ(names_of_children(*kid), c.kid) << int(c.manner);
        EXPECT_EQ(names_of_children(*child(*kid, "grandkid")), c.grandkid) << int(c.manner);
        Sprite* added = child(*s, c.s.back().c_str());
        // A flash added under child manner carries spark, so one child, while a merged spark has
        // none; neither was visited.
        EXPECT_EQ(added->child_count(), c.manner == Manner::child ? 1 : 0) << "nothing added is visited";
        // Back to the tree as it was.
        for (Sprite* each : {static_cast<Sprite*>(s.get()), kid, child(*kid, "grandkid")})
            each->remove_child(child(*each, c.s.back().c_str()));
    }

    // A copy beside the sprite is no child of it; the children get copies
    // beside themselves.
    controller->set_manner(Manner::copy);
    // recursive is still set from the loop, so S's copy goes into P and kid's copy into S beside
    // kid.
    controller->apply_effect(*s);
    EXPECT_EQ(names_of_children(*parent), (std::vector<std::string>{"A", "S", "S", "B"}));
    EXPECT_EQ(names_of_children(*s), (std::vector<std::string>{"kid", "kid"}));
}

TEST_F(EffectRig, CollectsTheEffectWithTheSprite)
{
    std::vector<std::string> names;
    // Each handle the controller holds is passed to the callback; the effect is the only one.
    controller->collect_resources([&names](ResHandleBase& h) { names.push_back(h.id().m_name); });
    EXPECT_EQ(names, std::vector<std::string>{"flash.spr"});
}

TEST(EffectController, KeyInterfaceHasTheEffectTimeAsItsOnlyKey)
{
    EffectController controller;
    // set_key ignores the value and makes the time the effect time.
    controller.set_key(0.25f, KeyValue());
    EXPECT_EQ(controller.effect_time(), 0.25f);
    // Removing or clearing keys leaves the single key in place, so has_keys stays true.
    controller.remove_key(0.25f);
    controller.clear_keys();
    EXPECT_TRUE(controller.has_keys());
    // Any time finds the one key.
    EXPECT_EQ(controller.nearest_key(0.9f), 0.25f);
    // move_key ignores the old time, moves the key to the new one and returns it.
    EXPECT_EQ(controller.move_key(0.1f, 0.75f), 0.75f);
    EXPECT_EQ(controller.effect_time(), 0.75f);
    EXPECT_EQ(controller.value_type(), type_of<void>());

    std::set<float> times{0.5f};
    // key_times adds to the set without clearing it.
    controller.key_times(times);
    EXPECT_EQ(times, (std::set<float>{0.5f, 0.75f}));
    std::map<float, KeyValue> out;
    out[0.1f] = KeyValue();
    controller.export_keys(out);
    ASSERT_EQ(out.size(), 2u) << "the map is not cleared";
    // The exported key holds one float 0 and weight -1.
    EXPECT_EQ(out[0.75f].value.element_type(), type_of<float>());
    EXPECT_EQ(*static_cast<const float*>(out[0.75f].value.data()), 0.0f);
    EXPECT_EQ(out[0.75f].weight, -1.0f);

    TypedArray untouched;
    const int seven = 7;
    untouched.assign_raw(type_of<int>(), &seven, 1);
    // With no value type the output array is left as it was.
    controller.key_value(0.75f, untouched);
    EXPECT_EQ(*static_cast<const int*>(untouched.data()), 7);
}

// --- Forms.

TEST(EffectControllerForm, RoundTripOlderVersionAndFailures)
{
    effect_controller_anchor();
    EffectController written;
    ResHandle<Sprite> effect;
    effect.set_name("boom.spr");
    written.set_effect(effect);
    written.set_effect_time(0.5f);
    written.set_manner(Manner::copy);
    written.set_recursive(true);
    EffectController read;
    read_binary(read, binary_form(written));
    EXPECT_EQ(read.effect().id().m_name, "boom.spr");
    EXPECT_EQ(read.effect_time(), 0.5f);
    EXPECT_EQ(read.manner(), Manner::copy);
    EXPECT_TRUE(read.recursive());

    // Version 0 has no recursive flag.
    Bytes old = binary_form(written);
    // The recursive flag is the form's last byte; dropping it and setting the version byte to 0
    // gives the older form, which reads back with recursive false.
    old.pop_back();
    old[0] = 0;
    EffectController older;
    read_binary(older, old);
    EXPECT_EQ(older.manner(), Manner::copy);
    EXPECT_FALSE(older.recursive());

    // Version 2 must be refused, as must every cut.
    testing::expect_form_failures(written, 2);
}

TEST_F(EffectRig, SkinFormReadsTimeEffectAndMannerByName)
{
    Skin skin;
    const std::string base = "state_mask 0 state_value 0 momentary false fleeting false";
    // Text is added straight to a Skin, as this fixture is no SkinTest; odd gives the manner as a
    // number and short leaves it out.
    skin.add_text(SkinPath(), "ok { " + base + " effect_time 0.5 effect boom.spr manner copy }\n" + "odd { " + base +
        " effect_time 0.5 effect boom.spr manner 3 }\n" + "short { " + base + " effect_time 0.5 effect boom.spr }");
    EffectController controller;
    controller.read_skin(SkinPath("ok"));
    EXPECT_EQ(controller.effect_time(), 0.5f);
    EXPECT_EQ(controller.effect().id().m_name, "boom.spr");
    EXPECT_EQ(controller.manner(), Manner::copy);
    // Manners are read by name only, so 3 fails to interpret.
    EXPECT_THROW(controller.read_skin(SkinPath("odd")), errors::EnumValueInterpretationNotFound);
    EXPECT_THROW(controller.read_skin(SkinPath("short")), errors::NodeNotFound);
}

TEST(EffectControllerTypes, ClassMannerNamesAndTheSpriteHandleAreRegistered)
{
    effect_controller_anchor();
    EXPECT_NE(TypeRegistry::find_class(TypeRegistry::type_by_name("vek::EffectController")), nullptr);
    EXPECT_TRUE(TypeRegistry::is_kind_of(type_of<EffectController>(), type_of<KeyController>()));
    // The sprite handle type must be a registered class deriving from ResHandleBase.
    EXPECT_NE(TypeRegistry::find_class(TypeRegistry::type_by_name("vek::ResHandle<vek::Sprite>")), nullptr);
    EXPECT_TRUE(TypeRegistry::is_kind_of(type_of<ResHandle<Sprite>>(), type_of<ResHandleBase>()));

    EXPECT_STREQ(type_of<Manner>().name().c_str(), "vek::EffectController::ApplyManner");
    rtti::EnumBase* manners = TypeRegistry::find_enum(type_of<Manner>());
    ASSERT_NE(manners, nullptr);
    const struct {
        const char* name;
        int value;
    } names[] = {{"child", 0}, {"merge", 1}, {"copy", 2}};
    for (const auto& n : names) {
        EXPECT_EQ(manners->value_of(n.name), n.value);
        EXPECT_EQ(manners->name_of(n.value), n.name);
    }
    EXPECT_THROW(manners->name_of(3), errors::EnumValueNotFound);
}

} // namespace effectcontroller_test
} // namespace vek
