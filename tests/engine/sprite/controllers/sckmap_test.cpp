// The map property controller: values written once per change of the
// current key, the key interface and what it does to the key applied last,
// one-component controllers, values that do not fit the property, resource
// handles as values, the binary and skin forms.
#include "../../base/binaryform.h"
#include "controllerrigs.h"
#include "../../base/errorcapture.h"
#include "../../skin/skintest.h"

#include "sprite/imagesprite.h"
#include "sprite/controllers/sckmap.h"
#include "sprite/sprite.h"
#include "Art/texture.h"

#include "res/reshandle.h"

#include "base/clone.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace sckmap_test {

using ::testing::HasSubstr;
using testing::binary_form;
using testing::message_of;
using testing::read_binary;
using Bytes = std::vector<char>;
using V2 = Vector2<float>;

// Tests a keyed map controller that, on a tick of the sprite's timer, writes the value of the key
// in force to one sprite property, and writes only when that key differs from the one it applied
// last. Keys are TypedArray values stored by time. Rig gives the sprite a 1000 ms timer, so a tick
// at t ms reads key time t/1000. Before each checked tick the tests move the sprite to a mark, so
// a tick that leaves the mark wrote nothing. Further cases cover key edits and the last applied
// key, one-component copies, values that do not fit, texture handles as values, the binary and
// skin forms and type registration.
TypedArray floats(std::vector<float> values)
{
    TypedArray out;
    out.assign_raw(type_of<float>(), values.data(), static_cast<unsigned>(values.size()));
    return out;
}

// Copies a float TypedArray into a vector. A wrong element type is recorded as a failure, but the
// copy still goes ahead as floats.
std::vector<float> floats_of(const TypedArray& array)
{
    EXPECT_EQ(array.element_type(), type_of<float>());
    const auto* f = static_cast<const float*>(array.data());
    return std::vector<float>(f, f + array.size());
}

// Each handle is default-constructed and then given its name. The whole vector goes into the array
// as handle elements, and later checks read the names back through id().m_name.
TypedArray textures(const std::vector<std::string>& names)
{
    std::vector<ResHandle<Texture>> handles;
    for (const std::string& name : names) {
        handles.emplace_back();
        handles.back().set_name(name);
    }
    TypedArray out;
    out.assign_raw(type_of<ResHandle<Texture>>(), handles.data(), static_cast<unsigned>(handles.size()));
    return out;
}

// A sprite on its own 1000 ms timer with a map controller on one property.
template <class S = Sprite>
struct Rig {
    // The period of 1000 ms makes a tick at ms land on key time ms/1000. The controller is
    // configured before it is attached, so its first tick already knows the property.
    explicit Rig(int property)
    {
        image_sprite_anchor();
        sck_map_anchor();
        auto* timer = new SpriteTimer;
        timer->set_period(1000);
        sprite->set_timer(timer);
        controller->set_property(property);
        sprite->add_controller(controller);
    }
    void at(int ms) { sprite->tick({-1, ms}); }
    // Every key set through the rig has weight -1.
    void key(float time, std::vector<float> values) { controller->set_key(time, KeyValue(floats(values), -1)); }

    SharedPtr<S> sprite{new S};
    SharedPtr<SCKMap> controller{new SCKMap};
};

// Between writes the test moves the sprite to this mark: a tick that
// leaves it there wrote nothing.
const V2 k_mark(-7, -7);

TEST(SCKMap, WritesOncePerChangeOfTheCurrentKey)
{
    struct Step {
        int ms;
        V2 position; // after the tick; k_mark: nothing written
    };
    struct Case {
        const char* name;
        std::vector<std::pair<float, V2>> keys;
        std::vector<Step> steps;
    };
    // First case: the tick at 0 applies key 0. Ticks up to 499 stay on it and write nothing. 500
    // moves onto key 0.5 and writes once, and 700 and 1000 stay on 0.5 because no key follows it.
    // Before the only key at 0.3 nothing is written. A jump from 0 to 250 ms passes 0.1 and 0.2
    // and writes only 0.2's value.
    const Case cases[] = {
        {"keys at 0 and 0.5",
         {{0, {1, 1}}, {0.5f, {2, 2}}},
         {{0, {1, 1}}, {100, k_mark}, {499, k_mark}, {500, {2, 2}}, {700, k_mark}, {1000, k_mark}}},
        {"one key at 0.3", {{0.3f, {3, 3}}}, {{0, k_mark}, {299, k_mark}, {300, {3, 3}}, {400, k_mark}}},
        {"a tick passing two keys writes the later",
         {{0.1f, {1, 1}}, {0.2f, {2, 2}}, {0.9f, {9, 9}}},
         {{0, k_mark}, {250, {2, 2}}, {950, {9, 9}}}},
    };
    for (const Case& c : cases) {
        Rig<> rig(SP_POSITION);
        for (const auto& key : c.keys)
            rig.key(key.first, {key.second.x, key.second.y});
        for (const Step& step : c.steps) {
            // Resetting to the mark before every tick is what lets an unchanged position mean that
            // no write happened.
            rig.sprite->set_position(k_mark);
            rig.at(step.ms);
            EXPECT_EQ(rig.sprite->position(), step.position) << c.name << " at " << step.ms;
        }
    }
}

// After the write at 0, alpha is set back to 1. The tick at 100 is still on key 0 and leaves alpha
// alone. Only the restart makes the next tick write key 0 again.
TEST(SCKMap, ARestartWritesTheCurrentKeyAgain)
{
    Rig<> rig(SP_ALPHA);
    rig.key(0, {0.5f});
    rig.at(0);
    rig.sprite->set_alpha(1);
    rig.at(100);
    EXPECT_EQ(rig.sprite->color().a, 1.0f);
    rig.sprite->restart(true);
    rig.at(200);
    EXPECT_EQ(rig.sprite->color().a, 0.5f);
}

TEST(SCKMap, NoTimerOrNoKeysWritesNothing)
{
    Rig<> empty(SP_ALPHA);
    empty.sprite->set_alpha(0.25f);
    empty.at(0);
    EXPECT_EQ(empty.sprite->color().a, 0.25f);

    // Keys but no timer: the sprite's default alpha of 1 survives the tick.
    SharedPtr<Sprite> untimed(new Sprite);
    SharedPtr<SCKMap> controller(new SCKMap);
    controller->set_property(SP_ALPHA);
    controller->set_key(0, KeyValue(floats({0.5f}), -1));
    untimed->add_controller(controller);
    untimed->tick({-1, 0});
    EXPECT_EQ(untimed->color().a, 1.0f);
}

TEST(SCKMap, RemovingOrMovingTheAppliedKeyMakesTheNextOneApplied)
{
    struct Case {
        const char* name;
        void (*edit)(SCKMap&);
        float applied;
    };
    const Case cases[] = {
        {"removed", [](SCKMap& m) { m.remove_key(0); }, 0.5f},
        {"moved past the next", [](SCKMap& m) { EXPECT_EQ(m.move_key(0, 0.75f), 0.75f); }, 0.5f},
        {"moved onto the next", [](SCKMap& m) { m.move_key(0, 0.5f); }, 0.5f},
    };
    // Each edit comes after key 0 was applied at 0 ms. Afterwards last_applied reports 0.5. The
    // tick at 600 ms lies on key 0.5, so it sees no change and leaves the mark. After the move to
    // 0.75, 600 ms is still on 0.5.
    for (const Case& c : cases) {
        Rig<> rig(SP_POSITION);
        rig.key(0, {1, 1});
        rig.key(0.5f, {2, 2});
        rig.key(1, {3, 3});
        rig.at(0);
        ASSERT_EQ(rig.sprite->position(), V2(1, 1));
        rig.sprite->set_position(k_mark);
        // The edit is a direct call on the controller, outside any tick.
        c.edit(*rig.controller);
        EXPECT_EQ(rig.sprite->position(), k_mark) << c.name << ": the edit writes nothing";
        float applied = -1;
        EXPECT_TRUE(rig.controller->last_applied(applied)) << c.name;
        EXPECT_EQ(applied, c.applied) << c.name;
        rig.at(600);
        EXPECT_EQ(rig.sprite->position(), k_mark) << c.name << ": the next key counts as applied";
    }

    // The last key removed: nothing counts as applied.
    Rig<> rig(SP_ALPHA);
    // Once the only key is removed, nothing is left to count as applied, so last_applied returns
    // false.
    rig.key(0, {0.5f});
    rig.at(0);
    rig.controller->remove_key(0);
    float applied = -1;
    EXPECT_FALSE(rig.controller->last_applied(applied));
}

TEST(SCKMap, MovingOntoAKeyReplacesItsValue)
{
    SCKMap map;
    map.set_key(0.25f, KeyValue(floats({1}), -1));
    map.set_key(0.5f, KeyValue(floats({2}), -1));
    // Moving 0.25 onto 0.5 merges the two keys. The one key left at 0.5 carries the moved key's
    // value 1, not its own 2.
    EXPECT_EQ(map.move_key(0.25f, 0.5f), 0.5f);
    EXPECT_EQ(map.keys().size(), 1u);
    EXPECT_EQ(floats_of(map.keys().at(0.5f)), std::vector<float>{1});
    // Nothing there, or nowhere to go: the time given back is the old one.
    EXPECT_EQ(map.move_key(0.3f, 0.9f), 0.3f);
    EXPECT_EQ(map.move_key(0.5f, 0.5f), 0.5f);
    EXPECT_EQ(map.keys().size(), 1u);
}

TEST(SCKMap, KeyInterface)
{
    SCKMap map;
    // An empty map gives -1 from nearest_key and leaves an array passed to key_value unchanged.
    EXPECT_FALSE(map.has_keys());
    EXPECT_EQ(map.nearest_key(0.5f), -1.0f);
    TypedArray untouched = floats({42});
    map.key_value(0.5f, untouched);
    EXPECT_EQ(floats_of(untouched), std::vector<float>{42});

    map.set_key(0.2f, KeyValue(floats({1, 2}), 0.7f));
    map.set_key(0.6f, KeyValue(floats({3, 4}), -1));
    // Setting 0.6 twice overwrites, so that key holds 5, 6. The weight 0.7 given to 0.2 is checked
    // below.
    map.set_key(0.6f, KeyValue(floats({5, 6}), -1));
    EXPECT_TRUE(map.has_keys());

    const struct {
        float time;
        float nearest;
    } nearest[] = {{-1, 0.2f}, {0.3f, 0.2f}, {0.4f, 0.2f}, {0.41f, 0.6f}, {5, 0.6f}};
    // 0.4 lies exactly between 0.2 and 0.6. Times before the first key or after the last go to
    // that end key.
    for (const auto& n : nearest)
        EXPECT_EQ(map.nearest_key(n.time), n.nearest) << n.time << " (a tie goes to the earlier key)";

    TypedArray value;
    // key_value uses the nearest key: at 0.5 that is 0.6, not 0.2 which precedes it.
    map.key_value(0.5f, value);
    EXPECT_EQ(floats_of(value), (std::vector<float>{5, 6}));

    // key_times adds to the set without clearing it, so the 9 already there stays.
    std::set<float> times{9};
    map.key_times(times);
    EXPECT_EQ(times, (std::set<float>{0.2f, 0.6f, 9}));

    std::map<float, KeyValue> out;
    // A stale entry at 7 that must not survive export_keys.
    out[7] = KeyValue();
    map.export_keys(out);
    ASSERT_EQ(out.size(), 2u) << "the map is cleared first";
    EXPECT_EQ(floats_of(out[0.2f].value), (std::vector<float>{1, 2}));
    EXPECT_EQ(out[0.2f].weight, -1.0f) << "weights are not kept";

    map.clear_keys();
    EXPECT_FALSE(map.has_keys());
}

// Component 1 of the position is y. The one-element key 5 replaces y, and x stays 7.
TEST(SCKMap, OneComponentControllerPatchesItsElement)
{
    Rig<> rig(SP_POSITION);
    rig.controller->set_component(1);
    rig.key(0, {5});
    rig.sprite->set_position({7, 8});
    rig.at(0);
    EXPECT_EQ(rig.sprite->position(), V2(7, 5));
}

TEST(SCKMap, ValuesThatDoNotFitThePropertyAreNotWritten)
{
    TypedArray ints;
    const int one = 1;
    ints.assign_raw(type_of<int>(), &one, 1);
    struct Case {
        const char* name;
        int component;
        TypedArray value;
    };
    // Position takes two floats, or one float for components 0 and 1. Each value here breaks that,
    // and the tick at 0 must leave (7, 8) as it was.
    const Case cases[] = {
        {"another element type", -1, ints},
        {"too few elements", -1, floats({1})},
        {"too many elements", -1, floats({1, 2, 3})},
        {"more than one element for one component", 0, floats({1, 2})},
        {"no element for one component", 0, floats({})},
        {"a component beyond the property", 2, floats({1})},
        {"a component below -1", -2, floats({1})},
    };
    for (const Case& c : cases) {
        Rig<> rig(SP_POSITION);
        rig.controller->set_component(c.component);
        rig.controller->set_key(0, KeyValue(c.value, -1));
        rig.sprite->set_position({7, 8});
        rig.at(0);
        EXPECT_EQ(rig.sprite->position(), V2(7, 8)) << c.name;
    }
}

// Key 0 sets a.png at 0 ms and key 0.5 switches to b.png at 500 ms. The texture is checked by
// handle name.
TEST(SCKMap, SwitchesTexturesAndReportsEveryHandle)
{
    Rig<ImageSprite> rig(SP_TEXTURE);
    rig.controller->set_key(0, KeyValue(textures({"a.png"}), -1));
    rig.controller->set_key(0.5f, KeyValue(textures({"b.png"}), -1));
    rig.at(0);
    EXPECT_EQ(rig.sprite->texture().id().m_name, "a.png");
    rig.at(500);
    EXPECT_EQ(rig.sprite->texture().id().m_name, "b.png");

    // Float keys hold no handles.
    rig.controller->set_key(0.9f, KeyValue(floats({1}), -1));
    std::vector<std::string> names;
    // The callback gets each handle found in the keys, in the order of their times. The float key
    // at 0.9 adds none.
    rig.controller->collect_resources([&names](ResHandleBase& handle) { names.push_back(handle.id().m_name); });
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png"}));
}

TEST(SCKMap, ComponentCopiesHoldOneElementOfEachKey)
{
    Rig<> rig(SP_POSITION);
    rig.key(0, {1, 2});
    rig.key(0.5f, {3, 4});
    // Position has two elements, so the valid indices are 0 and 1. Indices -1 and 2 give null.
    EXPECT_EQ(rig.controller->component_count(), 2);
    EXPECT_EQ(rig.controller->component(-1), nullptr);
    EXPECT_EQ(rig.controller->component(2), nullptr);

    // The copy for element 1 keeps the property, takes component 1, and holds only the second
    // element of each key.
    SharedPtr<SCProperty> y = rig.controller->component(1);
    ASSERT_NE(y, nullptr);
    auto* map = dynamic_cast<SCKMap*>(y.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->parent(), nullptr) << "the attached sprite is not copied";
    EXPECT_EQ(map->component(), 1);
    EXPECT_EQ(map->property(), SP_POSITION);
    EXPECT_EQ(floats_of(map->keys().at(0)), std::vector<float>{2});
    EXPECT_EQ(floats_of(map->keys().at(0.5f)), std::vector<float>{4});
    EXPECT_EQ(floats_of(rig.controller->keys().at(0)), (std::vector<float>{1, 2})) << "the original keeps its keys";

    // The copy drives its element of another sprite.
    SharedPtr<Sprite> other(new Sprite);
    auto* timer = new SpriteTimer;
    timer->set_period(1000);
    other->set_timer(timer);
    other->add_controller(y);
    other->set_position({9, 9});
    other->tick({-1, 0});
    // The copy writes y only: its key 0 gives 2, and x keeps 9.
    EXPECT_EQ(other->position(), V2(9, 2));

    // A one-component controller copies its one element.
    SharedPtr<SCProperty> again = map->component(0);
    ASSERT_NE(again, nullptr);
    // Splitting a one-component copy at index 0 yields a copy still bound to element 1, not
    // element 0.
    EXPECT_EQ(again->component(), 1);
    EXPECT_EQ(floats_of(dynamic_cast<SCKMap&>(*again).keys().at(0)), std::vector<float>{2});
}

TEST(SCKMap, CopiesTakeTheKeysButNothingApplied)
{
    Rig<> rig(SP_ALPHA);
    rig.key(0, {0.5f});
    rig.at(0);
    // The copy is made after key 0 was applied at 0 ms. It takes the key but not the record of
    // that write.
    SCKMap copy(*rig.controller);
    float applied = -1;
    EXPECT_FALSE(copy.last_applied(applied));
    EXPECT_EQ(copy.keys().size(), 1u);
}

// --- Forms.

TEST(SCKMapForm, RoundTripKeepsPropertyComponentAndKeys)
{
    image_sprite_anchor();
    SCKMap written;
    written.set_property(SP_TEXTURE);
    written.set_component(0);
    written.set_key(0, KeyValue(textures({"a.png"}), -1));
    written.set_key(0.5f, KeyValue(floats({1, 2}), -1));
    SCKMap read;
    // A stale key at 0.9 that the read must drop. The two keys written hold different element
    // types, handles and floats.
    read.set_key(0.9f, KeyValue(floats({7}), -1));
    read_binary(read, binary_form(written));
    EXPECT_EQ(read.property(), SP_TEXTURE);
    EXPECT_EQ(read.component(), 0);
    ASSERT_EQ(read.keys().size(), 2u) << "reading replaces the keys";
    const TypedArray& handles = read.keys().at(0);
    ASSERT_EQ(handles.element_type(), type_of<ResHandle<Texture>>());
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(static_cast<const ResHandle<Texture>*>(handles.data())->id().m_name, "a.png");
    EXPECT_EQ(floats_of(read.keys().at(0.5f)), (std::vector<float>{1, 2}));
}

TEST(SCKMapForm, BadVersionsShortDataAndUnknownTypesFail)
{
    SCKMap written;
    written.set_key(0, KeyValue(floats({1}), -1));
    testing::expect_form_failures(written, 1);
}

using SCKMapSkin = testing::SkinTest;

// Settings shared by the skin nodes below. Property 1000 reads back as SP_POSITION.
const char k_keys[] = "state_mask 0 state_value 0 momentary false fleeting false property 1000";

TEST_F(SCKMapSkin, ReadsTheMapAndRepeatedTimesOverwrite)
{
    // steps repeats time 0.5, and the later 5, 6 replaces 3, 4. empty has no keys. nomap has no
    // map entry. comma has no comma between time and value.
    add(std::string("steps { ") + k_keys + " map \"{0, float {1 2} 0.5, float {3 4} 0.5, float {5 6}}\" }\n" +
        "empty { " + k_keys + " map \"{}\" }\n" + "nomap { " + k_keys + " }\n" + "comma { " + k_keys +
        " map \"{0 float {1 2}}\" }");
    SCKMap controller;
    controller.read_skin(SkinPath("steps"));
    EXPECT_EQ(controller.property(), SP_POSITION);
    ASSERT_EQ(controller.keys().size(), 2u);
    EXPECT_EQ(floats_of(controller.keys().at(0)), (std::vector<float>{1, 2}));
    EXPECT_EQ(floats_of(controller.keys().at(0.5f)), (std::vector<float>{5, 6}));

    controller.read_skin(SkinPath("empty"));
    EXPECT_FALSE(controller.has_keys()) << "reading replaces the keys";
    // A missing map entry throws NodeNotFound, and a malformed map throws as well.
    EXPECT_THROW(controller.read_skin(SkinPath("nomap")), errors::NodeNotFound);
    EXPECT_ANY_THROW(controller.read_skin(SkinPath("comma")));
}

TEST(SCKMapTypes, RegisteredAsAPropertyController)
{
    sck_map_anchor();
    EXPECT_NE(TypeRegistry::find_class(TypeRegistry::type_by_name("vek::SCKMap")), nullptr);
    for (const Type& base : {type_of<SCProperty>(), type_of<KeyController>(), type_of<SpriteController>(),
                             type_of<SpriteBase>()})
        EXPECT_TRUE(TypeRegistry::is_kind_of(type_of<SCKMap>(), base)) << base.c_str();

    // A copy by dynamic class keeps the keys.
    SCKMap controller;
    controller.set_key(0.5f, KeyValue(floats({1}), -1));
    // clone through a SpriteBase pointer copies by dynamic class, so the result is an SCKMap that
    // still has its key.
    SharedPtr<SpriteBase> copy(clone<SpriteBase>(&controller));
    auto* map = dynamic_cast<SCKMap*>(copy.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->keys().size(), 1u);
}

} // namespace sckmap_test
} // namespace vek
