// The UI registration: the enum words chosen by the key being read, the
// words of the widget enums, the two classes with their one base, controls
// built and copied through the registry without any tree links, and the
// refused stream forms.
#include "uitest.h"

#include "../base/enumwords.h"

#include "UI/button.h"
#include "UI/controllist.h"
#include "UI/menu.h"
#include "UI/slider.h"
#include "UI/uitypes.h"

#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

TEST(UITypes, WordsReadAndWriteByTheEnumOfTheKey)
{
    ui_types_anchor();
    struct Case {
        Type type;
        std::vector<std::pair<const char*, int>> words;
    };
    const Case cases[] = {
        {type_of<XSnap>(), {{"left", 0}, {"center", 1}, {"right", 2}, {"prev_brother", 3}}},
        {type_of<YSnap>(), {{"top", 0}, {"center", 1}, {"bottom", 2}, {"prev_brother", 3}}},
        {type_of<SSnap>(), {{"absolute", 0}, {"relative", 1}}},
        // "top" and "bottom" swap places against YSnap.
        {type_of<ZSnap>(), {{"bottom", 0}, {"normal", 1}, {"top", 2}, {"topmost", 3}}},
        {type_of<Control::Transparency>(), {{"none", 0}, {"self", 16}, {"childs", 32}, {"full", 48}}},
        {type_of<ControlList::Formation>(), {{"left", 0}, {"right", 1}, {"top", 2}, {"bottom", 3}}},
        {type_of<Slider::Direction>(), {{"horizontal", 0}, {"vertical", 1}}},
        {type_of<Menu::Style>(), {{"horizontal", 0}, {"vertical", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.c_str());
        // The lookup is keyed by the enum type, so a shared word such as center, top or horizontal
        // maps to the value of the enum that is asked.
        rtti::EnumBase* desc = TypeRegistry::find_enum(c.type);
        ASSERT_NE(desc, nullptr);
        for (const auto& word : c.words) {
            // Each pair is checked both ways: the word gives the value, and the value gives back
            // the same word.
            EXPECT_EQ(testing::enum_value_of(*desc, word.first), word.second) << word.first;
            EXPECT_EQ(testing::enum_word_of(*desc, word.second), word.first) << word.second;
        }
    }
    // Nested enums are registered under their full qualified names.
    EXPECT_STREQ(type_of<ControlList::Formation>().c_str(), "vek::ControlList::Formation");
    EXPECT_STREQ(type_of<Slider::Direction>().c_str(), "vek::Slider::Direction");
    EXPECT_STREQ(type_of<Menu::Style>().c_str(), "vek::Menu::Style");

    // Values between the transparency bits, and words of other enums.
    const struct {
        Type type;
        const char* word;
        int value;
    } missing[] = {
        {type_of<Control::Transparency>(), "transparent", 8},
        {type_of<ControlList::Formation>(), "horizontal", 4},
        {type_of<ZSnap>(), "prev_brother", -1},
        {type_of<Menu::Style>(), "left", 2},
    };
    // prev_brother is a word of XSnap and YSnap but not of ZSnap, and left belongs to Formation,
    // not to Menu::Style.
    for (const auto& m : missing)
        testing::expect_unnamed(m.type, m.word, m.value);
}

TEST(UITypes, ButtonIsAKindOfControlAndControlOfNothingElse)
{
    rtti::ClassBase* control = TypeRegistry::find_class(Type::from_name("vek::Control"));
    // Name lookup accepts both the bare name and the name with a "class " prefix; both must lead
    // to the entry that type_of finds.
    rtti::ClassBase* button = TypeRegistry::find_class(Type::from_name("class vek::Button"));
    ASSERT_NE(control, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, TypeRegistry::find_class(type_of<Button>()));
    EXPECT_TRUE(button->is(type_of<Control>()));
    EXPECT_FALSE(control->is(type_of<Button>()));
    // is only follows bases upward: Button is a Control, but Control is neither a Button nor a
    // SkinIO.
    EXPECT_FALSE(control->is(type_of<SkinIO>()));
    Button object;
    // cast returns the address of the Control base, the same as static_cast, while a downcast from
    // Control gives nullptr.
    EXPECT_EQ(button->cast(&object, type_of<Control>()), static_cast<void*>(static_cast<Control*>(&object)));
    EXPECT_EQ(control->cast(&object, type_of<Button>()), nullptr);
    // The other widgets are not registered classes.
    EXPECT_EQ(TypeRegistry::find_class(type_of<Menu>()), nullptr);
}

TEST(UITypes, StreamFormsAreRefused)
{
    for (const Type& type : {type_of<Control>(), type_of<Button>()}) {
        SCOPED_TRACE(type.c_str());
        rtti::ClassBase* desc = TypeRegistry::find_class(type);
        ASSERT_NE(desc, nullptr);
        void* object = desc->allocate();
        // Storage and construction are separate steps, so the test undoes them in reverse with
        // destruct and then deallocate.
        desc->construct(object);
        StringTStream out;
        try {
            // Writing must throw TypeIsNotSerializable, and reaching the next line fails the test.
            // The message must name both the type and vek::TStream.
            desc->write(out, object);
            ADD_FAILURE() << "written";
        } catch (const errors::TypeIsNotSerializable& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(type.c_str()), std::string::npos) << message;
            EXPECT_NE(message.find("vek::TStream"), std::string::npos) << message;
        }
        desc->destruct(object);
        desc->deallocate(object);
    }
}

using UITypesInTree = testing::UITest;

TEST_F(UITypesInTree, ControlsBuiltAndCopiedThroughTheRegistryHoldNoLinks)
{
    for (const Type& type : {type_of<Control>(), type_of<Button>()}) {
        SCOPED_TRACE(type.c_str());
        rtti::ClassBase* desc = TypeRegistry::find_class(type);
        ASSERT_NE(desc, nullptr);
        auto* made = static_cast<Control*>(desc->allocate());
        desc->construct(made);
        // Unattached and unloaded.
        EXPECT_EQ(made->parent(), nullptr);
        EXPECT_EQ(made->ui(), nullptr);
        EXPECT_TRUE(made->skin_path().empty());
        // A default control built through the registry is 32 x 32.
        EXPECT_EQ(made->size(), Vector2<int>(32, 32));

        // A copy of an attached control with a child.
        made->load_skin(SkinPath(type == type_of<Button>() ? "button" : "control"));
        made->set_position(Vector2<int>(7, 9));
        made->set_data("name", "made");
        root->attach(made);
        Control child;
        made->attach(&child);
        // Only storage is allocated for the copy; copy fills it, and destruct later runs on it.
        auto* copy = static_cast<Control*>(desc->allocate());
        int clicks = 0;
        // The handler is connected before copying, so the click count would rise if the copy
        // shared the original's connections.
        made->clicked.connect([&clicks] { ++clicks; }, this);
        desc->copy(made, copy);
        EXPECT_EQ(copy->parent(), nullptr);
        EXPECT_EQ(copy->ui(), nullptr);
        EXPECT_EQ(copy->position(), Vector2<int>(7, 9));
        EXPECT_EQ(copy->skin_path().dotted(), made->skin_path().dotted());
        std::string name;
        EXPECT_TRUE(copy->get_data("name", name));
        EXPECT_EQ(name, "made");
        // The signals start without connections.
        copy->clicked.emit();
        EXPECT_EQ(clicks, 0);
        // No child to lay out or detach, no UI to take timers.
        copy->set_size(Vector2<int>(50, 50));
        // Resizing the copy leaves the original's child at its default size.
        EXPECT_EQ(child.size(), Vector2<int>(32, 32));
        const int before = logged("Unattached controls cannot create timers.");
        copy->create_timer(10, [](int) { return false; });
        EXPECT_EQ(logged("Unattached controls cannot create timers."), before + 1);
        // Going, it leaves the original's parent alone.
        desc->destruct(copy);
        desc->deallocate(copy);
        EXPECT_EQ(made->parent(), root);
        // Destroying the copy leaves the original attached to root and the child attached to the
        // original, and raises no reports.
        EXPECT_EQ(child.parent(), made);
        EXPECT_TRUE(reports().empty());

        // Teardown mirrors setup: disconnect the handler, detach the child and then the control,
        // then destruct and deallocate.
        made->clicked.disconnect(this);
        made->detach(&child);
        root->detach(made);
        desc->destruct(made);
        desc->deallocate(made);
    }
}

} // namespace
} // namespace vek
