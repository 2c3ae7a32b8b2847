/*
 * Tests how type keys are built and compared. make_type turns a compiler's type name into a key by
 * demangling it and then normalising the text, and Type::from_name normalises a hand-written name
 * without demangling it. Both return interned keys, so keys with equal text compare equal and
 * share one string. Further tests check that dynamic_type_of follows the object's real class, that
 * type_of_info gives one entry per type_info, and that the error types print type names in quotes.
 */
#include "base/type.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace vek {
namespace type_test {

struct Shape {
    virtual ~Shape() = default;
};
struct Circle : Shape {};

} // namespace type_test

namespace {

// The key that std::string normalises to: the full template spelled out, with no space after a
// comma. Several expectations below build on it.
const char* const k_string_key = "std::basic_string<char,std::char_traits<char>,std::allocator<char>>";

TEST(Type, CompilerNamesAreDemangledAndNormalised)
{
    // Each case pairs a name as a compiler or ABI writes it with the key make_type must produce.
    // make_type drops the spaces around template arguments ("a, b >" becomes "a,b>") but keeps a
    // space between words.
    const struct {
        const char* compiler_name;
        std::string key;
    } cases[] = {
        {typeid(int).name(), "int"},
        {typeid(float).name(), "float"},
        {typeid(void).name(), "void"},
        {typeid(const char*).name(), "char const*"},
        {typeid(std::string).name(), k_string_key},
        // The old-ABI abbreviation is expanded as well.
        {"Ss", k_string_key},
        {typeid(std::vector<std::vector<int>>).name(),
         "std::vector<std::vector<int,std::allocator<int>>,std::allocator<std::vector<int,std::allocator<int>>>>"},
        {typeid(std::list<std::string>).name(),
         std::string("std::list<") + k_string_key + ",std::allocator<" + k_string_key + ">>"},
        {typeid(std::map<int, float>).name(),
         "std::map<int,float,std::less<int>,std::allocator<std::pair<int const,float>>>"},
        {"N3vek9ResHandleINS_7TextureEEE", "vek::ResHandle<vek::Texture>"},
        {"N3vek3api10PlatformIDE", "vek::api::PlatformID"},
        {typeid(type_test::Circle).name(), "vek::type_test::Circle"},
        // Not a mangled name: kept, but still passes through the replacements,
        // which are plain text (std::string is expanded inside longer names too).
        {"bad name<a, b >", "bad name<a,b>"},
        {"std::stringbuf", std::string(k_string_key) + "buf"},
        {"", ""},
    };
    // Each failure prints the compiler name, so a mismatch shows which case broke.
    for (const auto& c : cases)
        EXPECT_STREQ(make_type(c.compiler_name).c_str(), c.key.c_str()) << c.compiler_name;
}

TEST(Type, WrittenNamesAreNormalisedWithoutDemangling)
{
    // from_name removes "class ", "struct " and "enum " wherever they occur, and removes the space
    // before "*" and ">". It keeps ", " between arguments and never expands std::string. This is
    // the opposite of make_type's comma rule.
    const struct {
        const char* written;
        const char* key;
    } cases[] = {
        {"int", "int"},
        {"std::string", "std::string"},
        {"class vek::FilePath", "vek::FilePath"},
        {"struct a::B", "a::B"},
        {"enum vek::Encoding", "vek::Encoding"},
        {"vek::ResHandle<class vek::Texture >", "vek::ResHandle<vek::Texture>"},
        {"vek::ResHandle<vek::Texture>", "vek::ResHandle<vek::Texture>"},
        {"char *", "char*"},
        {"a<class b, struct c >", "a<b, c>"},       // ", " stays
        {"std::pair<int, float>", "std::pair<int, float>"},
        {"subclass x", "subx"},                     // every occurrence goes
        {"texture_resh", "texture_resh"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Type::from_name(c.written).c_str(), c.key) << c.written;
        // Constructing a Type from a written name must give the same key as from_name.
        EXPECT_EQ(Type(c.written), Type::from_name(c.written)) << c.written;
    }
}

TEST(Type, KeysCompareByIdentityOfTheInternedName)
{
    EXPECT_EQ(type_of<int>(), Type::from_name("int"));
    EXPECT_EQ(type_of<std::string>(), Type::from_name(k_string_key));
    // from_name does not expand the abbreviation, so the short spelling is a different key from
    // the one typeid yields.
    EXPECT_NE(type_of<std::string>(), Type::from_name("std::string"));
    // A key written by the engine reads back as the same key.
    EXPECT_EQ(make_type("N3vek9ResHandleINS_7TextureEEE"),
              Type::from_name("vek::ResHandle<vek::Texture>"));
    // The two keys are compared by their c_str pointers. Passing shows that both keys point at one
    // interned string, not at two equal copies.
    EXPECT_EQ(type_of<type_test::Circle>().c_str(),
              Type::from_name("vek::type_test::Circle").c_str());

    EXPECT_TRUE(Type().empty());
    // The empty key and the key read from an empty name are the same. "void" still gives a real,
    // non-empty key.
    EXPECT_EQ(Type(), Type::from_name(""));
    EXPECT_FALSE(type_of<void>().empty());
    EXPECT_STREQ(type_of<void>().c_str(), "void");
}

TEST(Type, DynamicTypeIsTheObjectsClass)
{
    type_test::Circle circle;
    const type_test::Shape* shape = &circle;
    // Through a base pointer, dynamic_type_of gives the derived class. With a null pointer it
    // falls back to the static type, Shape.
    EXPECT_EQ(dynamic_type_of(shape), type_of<type_test::Circle>());
    EXPECT_EQ(dynamic_type_of(static_cast<const type_test::Shape*>(nullptr)),
              type_of<type_test::Shape>());

    // One entry per type_info, made once.
    const Type& first = type_of_info(typeid(circle));
    const Type& second = type_of_info(typeid(*shape));
    // The addresses are compared, so both lookups must return the very same Type object.
    EXPECT_EQ(&first, &second);
}

TEST(Type, ErrorsPrintTypesQuoted)
{
    // The error text wraps the type name in double quotes. A quote inside the name is escaped with
    // a backslash.
    EXPECT_STREQ(errors::TypeNotFound(type_of<int>()).what(), "type \"int\" not found");
    EXPECT_STREQ(errors::TypeIsNotSerializable(Type::from_name("a\"b"), Type::from_name("vek::TStream")).what(),
                 "type \"a\\\"b\" is not serializable to stream \"vek::TStream\"");
}

} // namespace
} // namespace vek
