/*
 * Exercises the runtime type registry. A static Registration object describes the test classes,
 * their bases, an alias and two enums before any test runs, and the tests then query those
 * descriptors along with the ones the library registers itself. Lookups come in two kinds: find_*
 * returns null on a miss, while get_* raises an error. While a HandleAll object is alive, raised
 * errors are counted as handled and the call returns a fallback instead, so tests can check both
 * behaviours. Descriptors are checked for value operations, binary and text stream forms, base
 * casts and walks, object creation and enum name mapping. Some tests change the shared registry,
 * such as by registering a late base, adding an alias or replacing a descriptor, and later lookups
 * see that state.
 */
#include "base/basetypes.h"
#include "base/bstream.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/platform.h"
#include "base/pooledobject.h"
#include "base/refcounter.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"
#include "errorcapture.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace rtti_test {

// Its virtual destructor lets objects made by rtti::create be deleted through this base.
struct Base {
    virtual ~Base() = default;
    int base_value = 1;
};
// Registered as the second base of Derived, so a cast from a Derived or Leaf address to Mixin must
// add an offset.
struct Mixin {
    virtual ~Mixin() = default;
    int mixin_value = 2;
};
// Mixin is not at the start of a Derived: casts must move the pointer.
struct Derived : Base, Mixin {
    int derived_value = 3;
};
// Registers only Derived as its direct base, so Base and Mixin are reached by following Derived's
// own bases.
struct Leaf : Derived {};

struct Top {
    virtual ~Top() = default;
    int top = 0;
};
struct Left : Top {};
struct Right : Top {};
// The inheritance is non-virtual, so a Bottom holds two Top subobjects, one under Left and one
// under Right; casts and walks show which path is taken.
struct Bottom : Left, Right {};

struct Unregistered {
    virtual ~Unregistered() = default;
    int unregistered = 0;
};
// Its first base is never given a descriptor, which lets the tests check how casts and walks treat
// a base that cannot be resolved.
struct Orphan : Unregistered, Base {};
// Gets a descriptor only in the UnregisteredBase test, after Waiting already names it as a base.
struct Late {
    virtual ~Late() = default;
    int late = 0;
};
struct Waiting : Late {};

// The pure virtual member makes it impossible to instantiate, which is why it is registered
// through AbstractClassDesc.
struct Abstract {
    virtual ~Abstract() = default;
    virtual void run() = 0;
};

// Derives from PooledObject, so its storage comes from that pool rather than from the plain heap.
struct Pooled : PooledObject<32> {
    virtual ~Pooled() = default;
    int value = 7;
};

// Left out of Registration so that its own test can register and then replace its descriptor.
struct Replaced {
    int value = 0;
};

// A template instance whose generated key is long; Registration gives it the short alias
// "texture_resh".
template <class T>
struct Handle {
    T* target = nullptr;
};
struct Texture {};

// Value 1 gets two names during registration, which the enum tests use.
enum class Mood : int { calm = 0, angry = 1 };
// Described, but not registered as an enum.
enum class Loose : int { a = 0 };

// Registered like a unit of the program, from a static initialiser.
struct Registration {
    // Calling instance() is enough to register a class; add_base then records each direct base in
    // declaration order, and that order decides which path a cast or walk tries first.
    Registration()
    {
        rtti::ClassDesc<Base>::instance();
        rtti::ClassDesc<Mixin>::instance();
        auto* derived = rtti::ClassDesc<Derived>::instance();
        derived->add_base<Base>();
        derived->add_base<Mixin>();
        rtti::ClassDesc<Leaf>::instance()->add_base<Derived>();

        rtti::ClassDesc<Top>::instance();
        rtti::ClassDesc<Left>::instance()->add_base<Top>();
        rtti::ClassDesc<Right>::instance()->add_base<Top>();
        auto* bottom = rtti::ClassDesc<Bottom>::instance();
        bottom->add_base<Left>();
        bottom->add_base<Right>();

        auto* orphan = rtti::ClassDesc<Orphan>::instance();
        orphan->add_base<Unregistered>();
        orphan->add_base<Base>();
        rtti::ClassDesc<Waiting>::instance()->add_base<Late>();

        rtti::AbstractClassDesc<Abstract>::instance();
        rtti::ClassDesc<Pooled>::instance();
        rtti::ClassDesc<Handle<Texture>>::instance();
        // The alias is one more key pointing at the same descriptor, not a copy of it.
        rtti::Alias("texture_resh").apply(rtti::ClassDesc<Handle<Texture>>::instance());

        rtti::EnumBase* mood = rtti::EnumDesc<Mood>::instance();
        mood->set(0, "calm");
        mood->set(1, "angry");
        // Second name for value 1: both names read back as 1, and the last one set is the one
        // name_of returns.
        mood->set(1, "cross");

        // Registered through the type map only, so Loose has a value descriptor but no entry in
        // the enum map.
        new rtti::FundamentalDesc<Loose>(type_of<Loose>());
    }
};
// Being a namespace-scope object, its constructor runs during static initialisation, so every
// registration above exists before the first test.
const Registration s_registration;

namespace {

using testing::HandleAll;
using testing::message_of;

// No test of this program calls base_types_anchor: the built-in unit is in
// the program only because libraries are linked whole, which these find.
TEST(TypeRegistry, LibraryRegistrationsAreFoundByName)
{
    // The library's own descriptors must already be in the registry; the lookup goes by the exact
    // key string.
    const Type block = TypeRegistry::type_by_name("vek::RefCounter");
    EXPECT_EQ(block, type_of<RefCounter>());
    // create default-constructs the object, shown here by a use count of 0; the caller owns the
    // result and deletes it through its real type.
    void* object = rtti::create(block);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<RefCounter*>(object)->uses, 0);
    delete static_cast<RefCounter*>(object);

    EXPECT_EQ(TypeRegistry::type_by_name("int"), type_of<int>());
    EXPECT_NE(TypeRegistry::find_enum(Type::from_name("vek::api::LanguageID")), nullptr);
}

TEST(TypeRegistry, BuiltInTypes)
{
    // Fundamentals live only in the general type map: each must be found there, and neither the
    // class lookup nor the enum lookup may return it.
    const Type fundamentals[] = {type_of<int>(), type_of<float>(), type_of<bool>(),
                                 type_of<std::string>(), type_of<FilePath>()};
    for (const Type& key : fundamentals) {
        rtti::TypeDesc* desc = TypeRegistry::find_type(key);
        ASSERT_NE(desc, nullptr) << key.c_str();
        EXPECT_EQ(desc->key, key);
        EXPECT_EQ(TypeRegistry::find_class(key), nullptr) << key.c_str();
        EXPECT_EQ(TypeRegistry::find_enum(key), nullptr) << key.c_str();
    }
    EXPECT_STREQ(type_of<FilePath>().c_str(), "vek::FilePath");
    EXPECT_NE(TypeRegistry::find_class(type_of<RefCounter>()), nullptr);
    // The descriptor of void is made only on demand.
    EXPECT_EQ(TypeRegistry::find_type(type_of<void>()), nullptr);
}

TEST(TypeRegistry, BuiltInEnums)
{
    // The platform enum has exactly four names, for values 0 to 3.
    rtti::EnumBase* platform = TypeRegistry::find_enum(type_of<api::PlatformID>());
    ASSERT_NE(platform, nullptr);
    EXPECT_STREQ(platform->key.c_str(), "vek::api::PlatformID");
    const char* const platforms[] = {"neutral", "win", "mac", "ios"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(platform->name_of(i), platforms[i]);
    EXPECT_EQ(platform->names.size(), 4u);

    rtti::EnumBase* language = TypeRegistry::get_enum(type_of<api::LanguageID>());
    ASSERT_NE(language, nullptr);
    const char* const languages[] = {"neutral", "eng", "ger", "fre", "spa", "ita", "dut",
                                     "por",     "swe", "dan", "rus", "cze", "pol", "hun",
                                     "rum",     "tur", "jap", "kor", "chi"};
    // Both directions must agree for all 19 languages; value 19 has no name, so name_of throws
    // instead of returning an empty string.
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(language->name_of(i), languages[i]);
        EXPECT_EQ(language->value_of(languages[i]), i);
    }
    EXPECT_EQ(language->value_of("chi"), 18);
    EXPECT_THROW(language->name_of(19), errors::EnumValueNotFound);

    // Encoding's values are sparse: 0 to 10 and 16 are named, which gives 12 names, and 11 to 15
    // have none.
    rtti::EnumBase* encoding = TypeRegistry::get_enum(type_of<Encoding>());
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->names.size(), 12u);
    EXPECT_EQ(encoding->name_of(0), "ascii_default");
    EXPECT_EQ(encoding->name_of(9), "ascii_cp1258");
    EXPECT_EQ(encoding->name_of(10), "utf8");
    EXPECT_EQ(encoding->name_of(16), "utf16");
    for (int unnamed = 11; unnamed <= 15; ++unnamed)
        EXPECT_THROW(encoding->name_of(unnamed), errors::EnumValueNotFound) << unnamed;
}

// Drives one descriptor through its raw value operations on the storage it allocates, and then
// through rtti::create. A constructed value must equal zero, and a copy must equal the sample.
template <class T>
void check_value_operations(const T& sample, const T& zero)
{
    SCOPED_TRACE(type_of<T>().c_str());
    rtti::TypeDesc* desc = TypeRegistry::get_type(type_of<T>());
    ASSERT_NE(desc, nullptr);
    // size() reports the byte size of the C++ type, as an int.
    EXPECT_EQ(desc->size(), static_cast<int>(sizeof(T)));

    void* made = desc->allocate();
    desc->construct(made);
    EXPECT_TRUE(*static_cast<T*>(made) == zero);
    void* copied = desc->allocate();
    desc->copy(&sample, copied);
    EXPECT_TRUE(*static_cast<T*>(copied) == sample);
    // Null targets are passed to check that construct and copy accept them without crashing.
    desc->construct(nullptr);
    desc->copy(&sample, nullptr);
    // Each value is destructed before its storage is deallocated, matching how it was allocated
    // and then constructed.
    desc->destruct(made);
    desc->destruct(copied);
    desc->deallocate(made);
    desc->deallocate(copied);

    // Created values belong to whoever deletes them with a plain delete.
    T* created = static_cast<T*>(rtti::create(type_of<T>()));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(*created == zero);
    delete created;
}

TEST(TypeDesc, BuiltInValueOperations)
{
    check_value_operations<int>(-42, 0);
    check_value_operations<float>(1.5f, 0.0f);
    check_value_operations<bool>(true, false);
    check_value_operations<std::string>(std::string(100, 'x'), std::string());
    check_value_operations<FilePath>(FilePath("Data/Skin/Main.SDT"), FilePath());
    check_value_operations<Encoding>(Encoding::utf16, Encoding::ascii_default);
    check_value_operations<api::LanguageID>(api::LanguageID::chi, api::LanguageID::neutral);
}

// Copying a RefCounter through its descriptor keeps uses, deleter and object but starts the
// reference count at 0. Here the source has 5 references and the copy has none, so the copy is not
// tied to the source's holders.
TEST(TypeDesc, CountBlockCopiesWithoutItsReferences)
{
    rtti::TypeDesc* desc = TypeRegistry::get_type(type_of<RefCounter>());
    ASSERT_NE(desc, nullptr);
    int owner = 0;
    RefCounter source;
    source.m_refs = 5;
    source.uses = 3;
    source.deleter = [](void*) {};
    source.object = &owner;

    void* storage = desc->allocate();
    desc->copy(&source, storage);
    const RefCounter& copy = *static_cast<RefCounter*>(storage);
    EXPECT_EQ(copy.refs(), 0);
    EXPECT_EQ(copy.uses, 3);
    EXPECT_EQ(copy.deleter, source.deleter);
    EXPECT_EQ(copy.object, &owner);
    desc->destruct(storage);

    // Reconstructing the same storage resets every field, including the ones the copy carried
    // over.
    desc->construct(storage);
    EXPECT_EQ(copy.refs(), 0);
    EXPECT_EQ(copy.uses, 0);
    EXPECT_EQ(copy.deleter, nullptr);
    EXPECT_EQ(copy.object, nullptr);
    desc->deallocate(storage);
}

using Bytes = std::vector<unsigned char>;

// Copies the buffer's contents into a byte vector so expected bytes can be compared with
// EXPECT_EQ.
Bytes typeregistry_bytes_of(const MemBuffer& buffer)
{
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
    return Bytes(data, data + buffer.size());
}

// Writes the value through its descriptor in both forms, checks what was
// written and reads it back.
template <class T>
void check_stream_forms(const T& value, const Bytes& bytes, const std::string& text)
{
    // Traces with the type key and the expected text, so a failure shows which case broke.
    SCOPED_TRACE(type_of<T>().c_str() + (" " + text));
    rtti::TypeDesc* desc = TypeRegistry::get_type(type_of<T>());
    ASSERT_NE(desc, nullptr);

    MemBuffer buffer(9);
    {
        BStream out(&buffer);
        desc->write(out, &value);
    }
    EXPECT_EQ(typeregistry_bytes_of(buffer), bytes);
    // The buffer has to be repositioned so the following read starts at the bytes just written
    // rather than after them.
    buffer.seek(0, 1);
    BStream in(&buffer);
    T from_binary{};
    desc->read(in, &from_binary);
    EXPECT_TRUE(from_binary == value);

    StringTStream out;
    desc->write(out, &value);
    EXPECT_EQ(out.str(), text);
    StringTStream text_in(text.c_str());
    T from_text{};
    desc->read(text_in, &from_text);
    EXPECT_TRUE(from_text == value);
    // The text form must be read in full, leaving the stream at its end.
    EXPECT_TRUE(text_in.eof());
}

TEST(TypeDesc, BuiltInStreamForms)
{
    // An int takes four bytes, lowest first: -2 becomes FE FF FF FF and INT_MAX becomes FF FF FF
    // 7F.
    check_stream_forms<int>(-2, {0xFE, 0xFF, 0xFF, 0xFF}, "-2");
    check_stream_forms<int>(INT_MAX, {0xFF, 0xFF, 0xFF, 0x7F}, "2147483647");
    check_stream_forms<float>(1.5f, {0x00, 0x00, 0xC0, 0x3F}, "1.5");
    // The text form keeps enough digits for the float to read back exactly, so 0.1f is written as
    // 0.100000001 rather than 0.1.
    check_stream_forms<float>(0.1f, {0xCD, 0xCC, 0xCC, 0x3D}, "0.100000001");
    check_stream_forms<bool>(true, {1}, "true");
    check_stream_forms<bool>(false, {0}, "false");
    // Strings are a 4-byte length and then the raw characters; the text form is quoted, with inner
    // quotes escaped by backslashes.
    check_stream_forms<std::string>("a \"b\"", {5, 0, 0, 0, 'a', ' ', '"', 'b', '"'}, "\"a \\\"b\\\"\"");
    check_stream_forms<std::string>("", {0, 0, 0, 0}, "\"\"");
    // FilePath is stored normalised: "Data\\Skin.SDT" becomes lower case with forward slashes, so
    // both forms carry the 13 characters "data/skin.sdt".
    check_stream_forms<FilePath>(FilePath("Data\\Skin.SDT"),
                                 {13, 0, 0, 0, 'd', 'a', 't', 'a', '/', 's', 'k', 'i', 'n', '.', 's', 'd', 't'},
                                 "\"data/skin.sdt\"");
    // Enums: a 4-byte int, and the name unquoted.
    check_stream_forms<api::PlatformID>(api::PlatformID::mac, {2, 0, 0, 0}, "mac");
    check_stream_forms<api::LanguageID>(api::LanguageID::chi, {18, 0, 0, 0}, "chi");
    check_stream_forms<Encoding>(Encoding::utf16, {16, 0, 0, 0}, "utf16");
    // Mood::angry is written as "cross", the name set last for value 1.
    check_stream_forms<Mood>(Mood::angry, {1, 0, 0, 0}, "cross");
}

// Reads one value of T from text through its descriptor. get_type throws if T is not registered,
// so the dereference is never of null.
template <class T>
T read_text(const char* text)
{
    StringTStream in(text);
    T value{};
    TypeRegistry::get_type(type_of<T>())->read(in, &value);
    return value;
}

// Text bools accept only the exact tokens true or 1, with or without quotes; "yes", "TRUE" and
// "11" all read as false without an error.
TEST(TypeDesc, TextReadsOneToken)
{
    const struct {
        const char* text;
        bool value;
    } bools[] = {{"true", true}, {"1", true}, {"false", false}, {"0", false},
                 {"yes", false}, {"TRUE", false}, {"\"true\"", true}, {"11", false}};
    for (const auto& c : bools)
        EXPECT_EQ(read_text<bool>(c.text), c.value) << c.text;

    // An int token may end in h to mean hexadecimal, so "FFh" is 255, and a value too large for
    // int is clamped to INT_MAX.
    EXPECT_EQ(read_text<int>("FFh"), 255);
    EXPECT_EQ(read_text<int>("99999999999"), INT_MAX);
    // A bare string token ends at whitespace, so only "word" is read; quotes are needed to keep a
    // space, as in the FilePath case.
    EXPECT_EQ(read_text<std::string>("word next"), "word");
    EXPECT_EQ(read_text<FilePath>("\"Data/My Skin.SDT\"").str(), "data/my skin.sdt");
    EXPECT_EQ(read_text<float>("-2.25"), -2.25f);
    // Floats are parsed with boost::lexical_cast, whose error passes through unchanged for a token
    // with trailing junk.
    EXPECT_THROW(read_text<float>("2x"), boost::bad_lexical_cast);
    // Every name of a value reads; an unknown name is an error.
    EXPECT_EQ(read_text<Mood>("angry"), Mood::angry);
    EXPECT_EQ(read_text<api::LanguageID>("chi"), api::LanguageID::chi);
    EXPECT_EQ(message_of<errors::EnumValueInterpretationNotFound>([] { read_text<api::PlatformID>("amiga"); }),
              "enum \"vek::api::PlatformID\" value interpretation \"amiga\" not found");
    EXPECT_THROW(read_text<int>(""), errors::Syntax);
}

// A binary read that runs out of bytes raises a Structure error giving the buffer position. For
// fixed-size values that is the end of the data, such as position 2 for an int given {1, 2}. A
// string whose length prefix says 4 but is followed by one byte fails at position 4, just after
// the prefix.
TEST(TypeDesc, ShortBinaryReads)
{
    const std::string end = "structure error \"unexpected end of buffer\" in buffer \"[memory buffer]\" at position ";
    const struct {
        Type type;
        Bytes bytes;
        int position;
    } cases[] = {
        {type_of<int>(), {}, 0},
        {type_of<int>(), {1, 2}, 2},
        {type_of<float>(), {1, 2, 3}, 3},
        {type_of<bool>(), {}, 0},
        {type_of<std::string>(), {4, 0, 0, 0, 'a'}, 4},
        {type_of<FilePath>(), {1, 0}, 2},
        {type_of<Encoding>(), {10}, 1},
    };
    for (const auto& c : cases) {
        rtti::TypeDesc* desc = TypeRegistry::get_type(c.type);
        ASSERT_NE(desc, nullptr);
        void* value = desc->allocate();
        desc->construct(value);
        // The buffer is built over each case's bytes, so reads can never go past them.
        MemBuffer buffer(4, c.bytes.data(), static_cast<int>(c.bytes.size()));
        BStream in(&buffer);
        EXPECT_EQ(message_of<errors::Structure>([&] { desc->read(in, value); }), end + std::to_string(c.position))
            << c.type.c_str();
        desc->destruct(value);
        desc->deallocate(value);
    }
}

// An enum's stream forms need the enum itself, looked up through get_enum, so a type described
// only as a value fails with EnumNotFound.
TEST(TypeDesc, EnumFormsNeedTheRegisteredEnum)
{
    // Described as a value, but get_enum finds no enum under its key.
    rtti::TypeDesc* loose = TypeRegistry::get_type(type_of<Loose>());
    ASSERT_NE(loose, nullptr);
    const Loose value = Loose::a;
    StringTStream out;
    EXPECT_EQ(message_of<errors::EnumNotFound>([&] { loose->write(out, &value); }),
              "enum \"vek::rtti_test::Loose\" not found");

    // While the handler is active, the failed write outputs nothing and the failed read consumes
    // nothing (the token "a" is still next), and both count as handled.
    HandleAll handler;
    loose->write(out, &value);
    EXPECT_EQ(out.str(), "");
    StringTStream in("a");
    Loose read_back = Loose::a;
    loose->read(in, &read_back);
    EXPECT_EQ(in.peek(), "a");
    EXPECT_EQ(handler.handled, 2);

    // A value without a name is thrown whatever the interceptors say.
    const Encoding unnamed = static_cast<Encoding>(12);
    EXPECT_THROW(TypeRegistry::get_type(type_of<Encoding>())->write(out, &unnamed), errors::EnumValueNotFound);
}

// A class descriptor given no stream forms reports the failure for each stream kind; the message
// names the stream's type key.
TEST(TypeDesc, ClassWithoutStreamFormsIsNotSerializable)
{
    rtti::TypeDesc* desc = TypeRegistry::get_type(type_of<Base>());
    ASSERT_NE(desc, nullptr);
    Base object;
    MemBuffer buffer(9);
    BStream binary(&buffer);
    StringTStream text;
    const std::string prefix = "type \"vek::rtti_test::Base\" is not serializable to stream ";
    EXPECT_EQ(message_of<errors::TypeIsNotSerializable>([&] { desc->write(binary, &object); }),
              prefix + "\"vek::BStream\"");
    EXPECT_EQ(message_of<errors::TypeIsNotSerializable>([&] { desc->read(binary, &object); }),
              prefix + "\"vek::BStream\"");
    EXPECT_EQ(message_of<errors::TypeIsNotSerializable>([&] { desc->write(text, &object); }),
              prefix + "\"vek::TStream\"");
    EXPECT_EQ(message_of<errors::TypeIsNotSerializable>([&] { desc->read(text, &object); }),
              prefix + "\"vek::TStream\"");
    EXPECT_EQ(type_of<BStream>(), Type::from_name("vek::BStream"));

    // When handled, neither write outputs anything, so the binary buffer and the text both stay
    // empty.
    HandleAll handler;
    desc->write(binary, &object);
    desc->write(text, &object);
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(text.str(), "");
    EXPECT_EQ(handler.handled, 2);
}

// The dump is a header line and then one quoted key per line, each ending in CRLF, with no key
// twice; aliases appear as keys of their own.
TEST(TypeRegistry, DumpListsEveryKeyQuoted)
{
    std::string dump;
    TypeRegistry::dump_to_string(dump);
    const std::string head = "Types in rtti:\r\n";
    ASSERT_EQ(dump.compare(0, head.size(), head), 0) << dump;
    ASSERT_EQ(dump.compare(dump.size() - 2, 2, "\r\n"), 0);

    std::set<std::string> lines;
    // Splits on CRLF from the end of the header; the check above that the dump ends in CRLF means
    // every line has a terminator.
    for (std::size_t at = head.size(); at < dump.size();) {
        const std::size_t end = dump.find("\r\n", at);
        const std::string line = dump.substr(at, end - at);
        EXPECT_TRUE(line.size() >= 2 && line.front() == '"' && line.back() == '"') << line;
        EXPECT_TRUE(lines.insert(line).second) << "twice: " << line;
        at = end + 2;
    }
    // Aliases are keys of their own.
    for (const char* key : {"\"int\"", "\"vek::RefCounter\"", "\"vek::api::PlatformID\"", "\"texture_resh\"",
                            "\"vek::rtti_test::Handle<vek::rtti_test::Texture>\"",
                            "\"std::basic_string<char,std::char_traits<char>,std::allocator<char>>\""})
        EXPECT_EQ(lines.count(key), 1u) << key;

    // The dump is the same through any text stream.
    MemBuffer buffer(9);
    TStream stream(&buffer);
    TypeRegistry::dump(stream);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), dump);
}

// find_* returns null on a miss, while the matching get_* raises an error naming the key;
// type_by_name and is_kind_of raise errors too.
TEST(TypeRegistry, LookupsAndTheirErrors)
{
    EXPECT_EQ(TypeRegistry::find_type(Type::from_name("no::Such")), nullptr);
    EXPECT_EQ(TypeRegistry::find_class(type_of<int>()), nullptr);
    EXPECT_EQ(TypeRegistry::find_enum(type_of<Base>()), nullptr);

    EXPECT_EQ(message_of<errors::TypeNotFound>([] { TypeRegistry::get_type(Type::from_name("no::Such")); }),
              "type \"no::Such\" not found");
    EXPECT_EQ(message_of<errors::ClassNotFound>([] { TypeRegistry::get_class(type_of<int>()); }),
              "class \"int\" not found");
    EXPECT_EQ(message_of<errors::EnumNotFound>([] { TypeRegistry::get_enum(type_of<Base>()); }),
              "enum \"vek::rtti_test::Base\" not found");
    EXPECT_EQ(message_of<errors::TypeNameNotFound>(
                  [] { TypeRegistry::type_by_name("class vek::rtti_test::Base"); }),
              "type name or alias \"class vek::rtti_test::Base\" not found");
    EXPECT_EQ(message_of<errors::TypeNotFound>(
                  [] { TypeRegistry::is_kind_of(Type::from_name("no::Such"), type_of<Base>()); }),
              "type \"no::Such\" not found");

    // With errors handled, each of the five failing calls returns an empty result (null, an empty
    // Type or false) and counts once.
    HandleAll handler;
    EXPECT_EQ(TypeRegistry::get_type(Type::from_name("no::Such")), nullptr);
    EXPECT_EQ(TypeRegistry::get_class(type_of<int>()), nullptr);
    EXPECT_EQ(TypeRegistry::get_enum(type_of<Base>()), nullptr);
    EXPECT_EQ(TypeRegistry::type_by_name("no::Such"), Type());
    EXPECT_FALSE(TypeRegistry::is_kind_of(Type::from_name("no::Such"), type_of<Base>()));
    EXPECT_EQ(handler.handled, 5);

    // Names are exact: no normalisation on this path.
    EXPECT_EQ(TypeRegistry::type_by_name("vek::rtti_test::Base"), type_of<Base>());
    // is_kind_of follows Leaf to Derived and then to Derived's second base, Mixin; it does not go
    // from base to derived.
    EXPECT_TRUE(TypeRegistry::is_kind_of(type_of<Leaf>(), type_of<Mixin>()));
    EXPECT_FALSE(TypeRegistry::is_kind_of(type_of<Base>(), type_of<Leaf>()));
}

// The alias and the generated key both lead to one descriptor, and the descriptor's key is still
// the generated one.
TEST(TypeRegistry, AliasSharesTheDescriptor)
{
    const Type handle = type_of<Handle<Texture>>();
    EXPECT_STREQ(handle.c_str(), "vek::rtti_test::Handle<vek::rtti_test::Texture>");
    rtti::TypeDesc* desc = TypeRegistry::find_type(Type::from_name("texture_resh"));
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc, TypeRegistry::find_type(handle));
    EXPECT_EQ(desc->key, handle);
    EXPECT_EQ(TypeRegistry::type_by_name("texture_resh"), handle);
    EXPECT_EQ(TypeRegistry::type_by_name(handle.c_str()), handle);

    void* object = rtti::create(Type::from_name("texture_resh"));
    ASSERT_NE(object, nullptr);
    delete static_cast<Handle<Texture>*>(object);

    // An alias of a type not registered (yet) finds nothing.
    TypeRegistry::alias(Type::from_name("no::Such"), "nothing_here");
    EXPECT_EQ(TypeRegistry::find_type(Type::from_name("nothing_here")), nullptr);
    EXPECT_EQ(TypeRegistry::type_by_name("nothing_here"), Type::from_name("no::Such"));
}

// The type map keeps one descriptor per key, and the class map has to follow it.
TEST(TypeRegistry, ReplacedDescriptorLeavesNoDanglingEntries)
{
    const Type key = type_of<Replaced>();
    rtti::ClassDesc<Replaced>* as_class = rtti::ClassDesc<Replaced>::instance();
    EXPECT_EQ(TypeRegistry::find_class(key), as_class);

    // A second descriptor under the key releases the first, which must leave
    // the class map with it.
    rtti::TypeDesc* value = new rtti::FundamentalDesc<Replaced>(key);
    EXPECT_EQ(TypeRegistry::find_type(key), value);
    EXPECT_EQ(TypeRegistry::find_class(key), nullptr);

    // Asking for the class descriptor again registers it afresh, and it is found through both
    // lookups.
    rtti::ClassDesc<Replaced>* again = rtti::ClassDesc<Replaced>::instance();
    EXPECT_EQ(TypeRegistry::find_class(key), again);
    EXPECT_EQ(TypeRegistry::find_type(key), again);
}

TEST(ClassDesc, InstanceIsOnePerClass)
{
    EXPECT_EQ(rtti::ClassDesc<Leaf>::instance(), rtti::ClassDesc<Leaf>::instance());
    EXPECT_EQ(rtti::ClassDesc<Leaf>::instance()->bases.size(), 1u);
    EXPECT_EQ(static_cast<rtti::TypeDesc*>(rtti::ClassDesc<Leaf>::instance()),
              TypeRegistry::find_type(type_of<Leaf>()));

    // An abstract-class descriptor for a key that already has one raises TypeRedifinition (spelled
    // as in the message); when handled, it yields null and the existing descriptor stays.
    EXPECT_EQ(message_of<errors::TypeRedifinition>([] { rtti::AbstractClassDesc<Leaf>::instance(); }),
              "redifinition of type \"vek::rtti_test::Leaf\"");
    HandleAll handler;
    EXPECT_EQ(rtti::AbstractClassDesc<Leaf>::instance(), nullptr);
    EXPECT_EQ(TypeRegistry::find_class(type_of<Leaf>()), rtti::ClassDesc<Leaf>::instance());
}

TEST(ClassDesc, IsAndCastFollowTheBases)
{
    // is() and cast() search Leaf's registered bases recursively; Top is not among them, and
    // neither is int.
    rtti::ClassBase* leaf = TypeRegistry::get_class(type_of<Leaf>());
    ASSERT_NE(leaf, nullptr);
    const struct {
        Type to;
        bool is;
    } cases[] = {
        {type_of<Leaf>(), true},  {type_of<Derived>(), true}, {type_of<Base>(), true},
        {type_of<Mixin>(), true}, {type_of<Top>(), false},    {type_of<int>(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leaf->is(c.to), c.is) << c.to.c_str();
    EXPECT_FALSE(TypeRegistry::get_class(type_of<Base>())->is(type_of<Leaf>()));

    Leaf object;
    void* at = &object;
    // Each cast returns the address of that subobject inside the Leaf. Only Mixin, the second base
    // of Derived, lies at a different address.
    EXPECT_EQ(leaf->cast(at, type_of<Leaf>()), at);
    EXPECT_EQ(leaf->cast(at, type_of<Derived>()), static_cast<Derived*>(&object));
    EXPECT_EQ(leaf->cast(at, type_of<Base>()), static_cast<Base*>(&object));
    // The second base lies further in: the cast moves the pointer.
    void* mixin = leaf->cast(at, type_of<Mixin>());
    EXPECT_EQ(mixin, static_cast<Mixin*>(&object));
    EXPECT_NE(mixin, at);
    EXPECT_EQ(static_cast<Mixin*>(mixin)->mixin_value, 2);
    EXPECT_EQ(leaf->cast(at, type_of<Top>()), nullptr);

    // Non-class descriptors cast only to themselves.
    int number = 0;
    rtti::TypeDesc* int_desc = TypeRegistry::get_type(type_of<int>());
    EXPECT_EQ(int_desc->cast(&number, type_of<int>()), &number);
    EXPECT_EQ(int_desc->cast(&number, type_of<float>()), nullptr);
    EXPECT_TRUE(int_desc->is(type_of<int>()));
    EXPECT_FALSE(int_desc->is(type_of<Base>()));

    // Along a diamond the first path wins.
    Bottom bottom;
    rtti::ClassBase* bottom_desc = TypeRegistry::get_class(type_of<Bottom>());
    EXPECT_EQ(bottom_desc->cast(&bottom, type_of<Top>()),
              static_cast<Top*>(static_cast<Left*>(&bottom)));
}

TEST(ClassDesc, UnregisteredBase)
{
    // Orphan's first base has no descriptor. Searching for Base has to try that base first, and
    // the lookup error stops the search unless it is handled.
    rtti::ClassBase* orphan_desc = TypeRegistry::get_class(type_of<Orphan>());
    ASSERT_NE(orphan_desc, nullptr);
    Orphan orphan;
    EXPECT_EQ(message_of<errors::ClassNotFound>([&] { orphan_desc->cast(&orphan, type_of<Base>()); }),
              "class \"vek::rtti_test::Unregistered\" not found");
    {
        // Handled, the unresolved base is skipped and the next one searched; the one cast and two
        // is() calls each hit the missing base once, for 3.
        HandleAll handler;
        // The unresolved base is skipped and the next one searched.
        EXPECT_EQ(orphan_desc->cast(&orphan, type_of<Base>()), static_cast<Base*>(&orphan));
        EXPECT_TRUE(orphan_desc->is(type_of<Base>()));
        EXPECT_FALSE(orphan_desc->is(type_of<Unregistered>()));
        EXPECT_EQ(handler.handled, 3);
    }

    // A base registered later is resolved on its next use.
    rtti::ClassBase* waiting = TypeRegistry::get_class(type_of<Waiting>());
    EXPECT_THROW(waiting->is(type_of<Late>()), errors::ClassNotFound);
    rtti::ClassDesc<Late>::instance();
    EXPECT_TRUE(waiting->is(type_of<Late>()));
    Waiting object;
    EXPECT_EQ(waiting->cast(&object, type_of<Late>()), static_cast<Late*>(&object));
}

// The walker visits a class and then each base subtree in the order the bases were added
// (pre-order, depth first). It keeps no visited set, so Bottom's Top appears once per path.
TEST(ClassDesc, WalkerVisitsDepthFirst)
{
    const struct {
        Type start;
        std::vector<Type> visits;
    } cases[] = {
        {type_of<Base>(), {type_of<Base>()}},
        {type_of<Leaf>(), {type_of<Leaf>(), type_of<Derived>(), type_of<Base>(), type_of<Mixin>()}},
        // A class reached along two paths is visited twice.
        {type_of<Bottom>(),
         {type_of<Bottom>(), type_of<Left>(), type_of<Top>(), type_of<Right>(), type_of<Top>()}},
    };
    for (const auto& c : cases) {
        std::vector<Type> visited;
        // current() returns null once the walk is over, which ends the loop.
        for (rtti::ClassBase::Walker walk(TypeRegistry::get_class(c.start)); walk.current(); walk.next())
            visited.push_back(walk.current()->key);
        EXPECT_EQ(visited, c.visits) << c.start.c_str();
    }

    // With its missing base handled, the walk steps over it.
    HandleAll handler;
    std::vector<Type> visited;
    for (rtti::ClassBase::Walker walk(TypeRegistry::get_class(type_of<Orphan>())); walk.current(); walk.next())
        visited.push_back(walk.current()->key);
    EXPECT_EQ(visited, (std::vector<Type>{type_of<Orphan>(), type_of<Base>()}));
}

// create finds the descriptor by its exact name and default-constructs a full Leaf, so its field
// initialisers (2 and 3) are in place.
TEST(Create, ByNameGivesTheRegisteredClass)
{
    void* object = rtti::create(TypeRegistry::type_by_name("vek::rtti_test::Leaf"));
    ASSERT_NE(object, nullptr);
    rtti::ClassBase* desc = TypeRegistry::get_class(type_of<Leaf>());
    auto* mixin = static_cast<Mixin*>(desc->cast(object, type_of<Mixin>()));
    ASSERT_NE(mixin, nullptr);
    EXPECT_NE(dynamic_cast<Leaf*>(mixin), nullptr);
    EXPECT_EQ(mixin->mixin_value, 2);
    EXPECT_EQ(static_cast<Leaf*>(object)->derived_value, 3);
    // Deleted through a base that does not start the object.
    delete mixin;

    // Pooled classes come from and go back to their own pool.
    auto* pooled = static_cast<Pooled*>(rtti::create(type_of<Pooled>()));
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->value, 7);
    delete pooled;
}

// Creating an unknown or abstract type fails with its own error. When handled, create returns null
// and no object is made.
TEST(Create, FailuresAllocateNothing)
{
    EXPECT_EQ(message_of<errors::TypeNotFound>([] { rtti::create(Type::from_name("no::Such")); }),
              "type \"no::Such\" not found");
    EXPECT_EQ(message_of<errors::TypeIsAbstract>([] { rtti::create(type_of<Abstract>()); }),
              "type \"vek::rtti_test::Abstract\" is abstract");

    HandleAll handler;
    EXPECT_EQ(rtti::create(Type::from_name("no::Such")), nullptr);
    EXPECT_EQ(rtti::create(type_of<Abstract>()), nullptr);
    // The abstract descriptor reports size 0, and size, construct and copy each raise a handled
    // error, which gives 5 with the two create calls.
    rtti::TypeDesc* abstract = TypeRegistry::get_type(type_of<Abstract>());
    EXPECT_EQ(abstract->size(), 0);
    abstract->construct(nullptr);
    abstract->copy(nullptr, nullptr);
    EXPECT_EQ(handler.handled, 5);
}

TEST(GlobalDesc, IsTheAbstractClassOfVoid)
{
    // GlobalDesc is a single abstract class descriptor under the key "void". It is what the class
    // lookup returns for void, and it cannot allocate.
    rtti::GlobalDesc* global = rtti::GlobalDesc::instance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global, rtti::GlobalDesc::instance());
    EXPECT_EQ(global->key, Type::from_name("void"));
    EXPECT_EQ(TypeRegistry::find_class(type_of<void>()), global);
    EXPECT_THROW(global->allocate(), errors::TypeIsAbstract);
}

// Names map to values many-to-one. name_of returns the name set last for a value, and value_of
// accepts any name still pointing at that value.
TEST(EnumDesc, SeveralNamesForOneValue)
{
    rtti::EnumBase* mood = TypeRegistry::get_enum(type_of<Mood>());
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(rtti::EnumDesc<Mood>::instance(), mood);
    // The last name set is the one written; every name is read.
    EXPECT_EQ(mood->name_of(1), "cross");
    EXPECT_EQ(mood->value_of("angry"), 1);
    EXPECT_EQ(mood->value_of("cross"), 1);
    EXPECT_EQ(mood->name_of(0), "calm");

    // A name given to a second value now reads as that value.
    mood->set(2, "cross");
    EXPECT_EQ(mood->value_of("cross"), 2);
    EXPECT_EQ(mood->name_of(1), "cross");

    // Thrown even while an interceptor would handle them.
    HandleAll handler;
    EXPECT_EQ(message_of<errors::EnumValueNotFound>([&] { mood->name_of(5); }),
              "enum \"vek::rtti_test::Mood\" value 5 not found");
    EXPECT_EQ(message_of<errors::EnumValueInterpretationNotFound>([&] { mood->value_of("sad"); }),
              "enum \"vek::rtti_test::Mood\" value interpretation \"sad\" not found");
    EXPECT_EQ(handler.handled, 0);
}

} // namespace
} // namespace rtti_test
} // namespace vek
