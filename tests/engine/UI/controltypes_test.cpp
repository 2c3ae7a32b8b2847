/*
 * Checks the reflection data registered for the UI control types. Each snap, layer and
 * transparency enumerator listed must map from its word to its number and back through the type
 * registry, and unknown names or values must throw. It also checks that the skin's last two
 * attached files and its view-flag macros match the code. Finally, a node deriving only from the
 * shipped control base must load to the same defaults a built control has.
 */
#include "controltest.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::Traced;

using ControlTypes = testing::ControlTest;

TEST_F(ControlTypes, EnumWordsAreChosenByTheKeyNotByTheWord)
{
    // One enumerator: its enum type, its skin word and its number. A word such as "center" recurs
    // across types with different numbers, so every lookup goes through the type.
    struct Case {
        const Type& type;
        const char* name;
        int value;
    };
    const Case cases[] = {
        {type_of<XSnap>(), "left", 0},       {type_of<XSnap>(), "center", 1},
        {type_of<XSnap>(), "right", 2},      {type_of<XSnap>(), "prev_brother", 3},
        {type_of<YSnap>(), "top", 0},        {type_of<YSnap>(), "center", 1},
        {type_of<YSnap>(), "bottom", 2},     {type_of<YSnap>(), "prev_brother", 3},
        {type_of<SSnap>(), "absolute", 0},   {type_of<SSnap>(), "relative", 1},
        {type_of<ZSnap>(), "bottom", 0},     {type_of<ZSnap>(), "normal", 1},
        {type_of<ZSnap>(), "top", 2},        {type_of<ZSnap>(), "topmost", 3},
        {type_of<Control::Transparency>(), "none", 0},
        {type_of<Control::Transparency>(), "self", 16},
        {type_of<Control::Transparency>(), "childs", 32},
        {type_of<Control::Transparency>(), "full", 48},
    };
    for (const Case& c : cases) {
        rtti::EnumBase* desc = TypeRegistry::find_enum(c.type);
        // ASSERT rather than EXPECT because a missing descriptor would be dereferenced on the next
        // line.
        ASSERT_NE(desc, nullptr) << c.type.c_str();
        EXPECT_EQ(desc->value_of(c.name), c.value) << c.type.c_str() << " " << c.name;
        // The reverse lookup must give back the same word, so each listed number has exactly one
        // word in its enum.
        EXPECT_EQ(desc->name_of(c.value), c.name) << c.type.c_str() << " " << c.value;
    }
    EXPECT_STREQ(type_of<Control::Transparency>().c_str(), "vek::Control::Transparency");
    EXPECT_STREQ(type_of<XSnap>().c_str(), "vek::XSnap");
    rtti::EnumBase* transparency = TypeRegistry::find_enum(type_of<Control::Transparency>());
    // Transparency numbers are 0, 16, 32 and 48; 8 is none of them, so name_of throws.
    EXPECT_THROW(transparency->name_of(8), errors::EnumValueNotFound);
    // "topmost" is a ZSnap word, not an XSnap one; value_of only searches the enum it is called
    // on.
    EXPECT_THROW(TypeRegistry::find_enum(type_of<XSnap>())->value_of("topmost"),
                 errors::EnumValueInterpretationNotFound);
}

TEST_F(ControlTypes, TheSkinStartsWithTheUIDocumentsLastAndTheViewFlags)
{
    const auto& attached = Skin::instance()->attached();
    // Checked before indexing size() - 2, which would wrap around with fewer than two entries.
    ASSERT_GE(attached.size(), 2u);
    EXPECT_EQ(attached[attached.size() - 2].handle.id().m_name.str(), "ui/ui.sdt");
    EXPECT_EQ(attached.back().handle.id().m_name.str(), "ui/controls.sdt");
    struct Macro {
        const char* name;
        int value;
    };
    const Macro macros[] = {{"VF_NONE", VF_NONE},       {"VF_DISABLED", VF_DISABLED}, {"VF_POINTED", VF_POINTED},
                            {"VF_PRESSED", VF_PRESSED}, {"VF_FOCUSED", VF_FOCUSED},   {"IF_CONTROL", IF_CONTROL}};
    for (const Macro& m : macros)
        EXPECT_EQ(Skin::instance()->get_macro(StrCache(m.name)), std::to_string(m.value)) << m.name;
    EXPECT_EQ(IF_CONTROL, 40);
}

TEST_F(ControlTypes, TheShippedBaseNodeGivesEveryKeyTheDefaults)
{
    // An empty node deriving from control, so every key it reads comes from the shipped base node.
    Skin::instance()->add_text(SkinPath(), "plain : control { }");
    Traced built(m_trace, "built"), loaded(m_trace, "loaded");
    // Set before load_skin, to show that loading keeps data already on the control.
    loaded.set_data("kept", "1");
    loaded.load_skin(SkinPath("plain"));
    EXPECT_EQ(loaded.x, built.x);
    EXPECT_EQ(loaded.y, built.y);
    EXPECT_EQ(loaded.z, built.z);
    EXPECT_EQ(loaded.size(), built.size());
    EXPECT_EQ(loaded.position(), built.position());
    EXPECT_EQ(loaded.x_snap, built.x_snap);
    EXPECT_EQ(loaded.y_snap, built.y_snap);
    EXPECT_EQ(loaded.sx_snap, built.sx_snap);
    EXPECT_EQ(loaded.sy_snap, built.sy_snap);
    EXPECT_EQ(loaded.z_snap, built.z_snap);
    EXPECT_EQ(loaded.flags(), built.flags());
    EXPECT_FALSE(loaded.sprite());
    EXPECT_TRUE(loaded.cursor().hardware.id().empty());
    EXPECT_FALSE(loaded.cursor().software);
    std::string value;
    EXPECT_TRUE(loaded.get_data("kept", value));
}

} // namespace
} // namespace vek
