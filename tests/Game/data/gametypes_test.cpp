// The game's enums in their text and binary forms, the grid directions, the
// "dataweight" option and the game's skin documents as the skin service
// attaches them at its start.
#include "Game/data/gametypes.h"

#include "skin/skin.h"

#include "res/res.h"
#include "res/reshandle.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"
#include "base/textio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include "../../engine/base/errorcapture.h"
#include "../../engine/base/logcapture.h"

#include <gtest/gtest.h>

#include <boost/tuple/tuple.hpp>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace vek {
namespace {

// Each enum through its own reader and writer, the ones a caller names.
template <class E>
void read_text(TStream& stream, E& value)
{
    // Any enum without its own overload below is read by its stream extraction operator.
    stream >> value;
}
// CargoType and SpellType go through their named text readers; as exact non-template matches,
// these overloads win over the template.
void read_text(TStream& stream, CargoType& value) { read_cargo_type_text(stream, value); }
void read_text(TStream& stream, SpellType& value) { read_spell_type_text(stream, value); }

// Reads text into E and returns it as int, so one function-pointer type in Form serves all six
// enums. For example, read_as<GameRules>("trail") gives 1, as the table below expects.
template <class E>
int read_as(const std::string& text)
{
    StringTStream in(text.c_str());
    // Value-initialised to 0, so the result never depends on uninitialised memory.
    E value{};
    read_text(in, value);
    return static_cast<int>(value);
}

// Casts the int to E before streaming it. A value with no word therefore reaches the enum's
// writer, which throws EnumValueNotFound, as AWordOrValueWithoutANameFails checks.
template <class E>
std::string write_as(int value)
{
    StringTStream out;
    out << static_cast<E>(value);
    return out.str();
}

// Ties an enum's expected registered name to its type key and to int-based reader and writer
// pointers, so each test can loop over one table of six enums.
struct Form {
    const char* name;
    const Type& (*key)();
    int (*read)(const std::string&);
    std::string (*write)(int);

    // Looks the runtime descriptor up by type key; it is null if the enum is not registered, which
    // the registration test checks first.
    rtti::EnumBase* desc() const { return TypeRegistry::find_enum(key()); }
};

template <class E>
Form form_of(const char* name)
{
    // Each template instantiation is captured as a plain function pointer, so Form itself needs no
    // template parameter.
    return Form{name, &type_of<E>, &read_as<E>, &write_as<E>};
}

const Form game_state = form_of<GameState>("vek::GameState");
const Form game_rules = form_of<GameRules>("vek::GameRules");
const Form game_kind = form_of<GameKind>("vek::GameKind");
const Form powerup = form_of<Powerup>("vek::Powerup");
const Form cargo_type = form_of<CargoType>("vek::CargoType");
const Form spell_type = form_of<SpellType>("vek::SpellType");
// Holds copies of the six Forms for whole-table loops. The Case structs below hold references to
// the named globals instead.
const Form all_forms[] = {game_state, game_rules, game_kind, powerup, cargo_type, spell_type};

std::string quoted(const std::string& word)
{
    return "\"" + word + "\"";
}

TEST(GameEnums, EachEnumIsRegisteredUnderItsFullName)
{
    // The type key's text must be the fully qualified name, because the error messages quote
    // exactly this name.
    for (const Form& form : all_forms) {
        EXPECT_STREQ(form.key().c_str(), form.name);
        EXPECT_NE(form.desc(), nullptr) << form.name;
    }
}

TEST(GameEnums, EveryWordReadsBareOrQuotedAndIsWrittenBare)
{
    struct Case {
        const Form& form;
        const char* word;
        int value;
    };
    // "normal" is a word of two enums, with a value of its own in each.
    const Case cases[] = {
        {game_state, "fail", 4},       {game_state, "win", 5},

        {game_rules, "normal", 0},     {game_rules, "trail", 1},       {game_rules, "fight", 2},

        {game_kind, "relaxed", 0},     {game_kind, "normal", 1},

        {powerup, "hammer", 0},        {powerup, "clock", 1},          {powerup, "bomb", 2},
        {powerup, "nippers", 3},       {powerup, "shocker", 4},        {powerup, "frog", 5},
        {powerup, "relax_clock", 6},

        {cargo_type, "none", -1},      {cargo_type, "gold", 0},        {cargo_type, "powerup", 1},
        {cargo_type, "attack", 2},     {cargo_type, "heal", 3},        {cargo_type, "mana", 4},

        {spell_type, "none", -1},      {spell_type, "aura", 0},
    };
    // Every word is checked four ways: read bare, read quoted, written back, and written through
    // the descriptor.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form.name) + " " + c.word);
        EXPECT_EQ(c.form.read(c.word), c.value);
        EXPECT_EQ(c.form.read(quoted(c.word)), c.value);
        EXPECT_EQ(c.form.write(c.value), c.word);
        // The descriptor's own text form is the same.
        StringTStream out;
        // The descriptor writes from a pointer to an int; that matches the enum's storage only
        // because the descriptor reports 4 bytes, as tested below.
        c.form.desc()->write(out, &c.value);
        EXPECT_EQ(out.str(), c.word);
    }
}

TEST(GameEnums, AReaderTakesOneTokenAndAWriterAddsNothing)
{
    // Three whitespace-separated tokens, the middle one quoted: each >> must take exactly one
    // token and drop the quotes.
    StringTStream in("trail \"fight\" normal");
    // Each starting value differs from the one expected after its read, so a read that stores
    // nothing would show.
    GameRules first = GameRules::fight, second = GameRules::normal, third = GameRules::trail;
    in >> first >> second >> third;
    EXPECT_EQ(first, GameRules::trail);
    EXPECT_EQ(second, GameRules::fight);
    EXPECT_EQ(third, GameRules::normal);

    StringTStream out;
    out << GameState::fail << CargoType::none << SpellType::aura;
    // No separator is written between words, so the three come out joined.
    EXPECT_EQ(out.str(), "failnoneaura");
}

TEST(GameEnums, AWordOrValueWithoutANameFails)
{
    struct Case {
        const Form& form;
        const char* word;
        int value;
    };
    // Words of the other enums, a word differing only in case, and the
    // values next to the named ones (the field's own states among them).
    const Case cases[] = {
        {game_state, "lose", 0},  {game_state, "Fail", 3},   {game_state, "normal", 6},
        {game_state, "win ", 8},  {game_rules, "relaxed", 3}, {game_rules, "none", -1},
        {game_kind, "trail", 2},  {game_kind, "fight", -1},  {powerup, "none", 7},
        {powerup, "gold", -1},    {cargo_type, "aura", 5},   {cargo_type, "hammer", -2},
        {spell_type, "gold", 1},  {spell_type, "", -2},
    };
    // For game_state and "lose", the expected message is: enum "vek::GameState" value
    // interpretation "lose" not found.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form.name) + " '" + c.word + "' " + std::to_string(c.value));
        // Only the quoted word is read in the loop; the bare case is checked once after it.
        EXPECT_EQ(testing::message_of<errors::EnumValueInterpretationNotFound>(
                      [&] { c.form.read(quoted(c.word)); }),
                  "enum " + quoted(c.form.name) + " value interpretation " + quoted(c.word) + " not found");
        // The int is cast to the enum and written, so numbers between or beside the named values
        // fail with the value in the message.
        EXPECT_EQ(testing::message_of<errors::EnumValueNotFound>([&] { c.form.write(c.value); }),
                  "enum " + quoted(c.form.name) + " value " + std::to_string(c.value) + " not found");
    }
    // Bare, the unknown word fails the same way.
    EXPECT_THROW(powerup.read("none"), errors::EnumValueInterpretationNotFound);
}

TEST(GameEnums, TheDescriptorConstructsZeroAndHoldsFourBytes)
{
    for (const Form& form : all_forms) {
        SCOPED_TRACE(form.name);
        rtti::EnumBase* desc = form.desc();
        ASSERT_NE(desc, nullptr);
        // Four bytes, the size the int-pointer calls in this file rely on.
        EXPECT_EQ(desc->size(), 4);

        int value = 0;
        // Every byte is set to 0x5a first, so the check passes only if construct really stores
        // zero.
        std::memset(&value, 0x5a, sizeof(value));
        desc->construct(&value);
        EXPECT_EQ(value, 0);

        int copy = 0;
        const int source = -1;
        // A copy carries -1 through unchanged, even where -1 has no word.
        desc->copy(&source, &copy);
        EXPECT_EQ(copy, -1);

        // The descriptor's own storage is used in the order allocate, construct, destruct,
        // deallocate.
        void* storage = desc->allocate();
        desc->construct(storage);
        EXPECT_EQ(*static_cast<int*>(storage), 0);
        desc->destruct(storage);
        desc->deallocate(storage);
    }
    // So a made CargoType or SpellType is a real one, not "none".
    EXPECT_EQ(cargo_type.write(0), "gold");
    EXPECT_EQ(spell_type.write(0), "aura");
    EXPECT_EQ(game_kind.write(0), "relaxed");
}

// Writes the value through the descriptor into a read-write memory buffer via a binary stream and
// returns the buffer's bytes.
std::string gametypes_bytes_of(const Form& form, int value)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    form.desc()->write(stream, &value);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

int read_bytes(const Form& form, const std::string& bytes)
{
    // A read-only buffer over the given bytes. Its int-sized length would truncate only strings
    // far larger than these tests use.
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    // A sentinel other than any expected value, so a read that stores nothing is caught.
    int value = 0x5a5a5a5a;
    form.desc()->read(stream, &value);
    return value;
}

// Values are stored least significant byte first: 5 becomes 05 00 00 00 and -1 becomes ff ff ff
// ff. Game state 7 has no word yet still round-trips.
TEST(GameEnums, BinaryFormIsAFourByteInteger)
{
    struct Case {
        const Form& form;
        int value;
        std::string bytes;
    };
    // Values without a word are stored too: the field keeps its own states.
    const Case cases[] = {
        {cargo_type, -1, std::string("\xff\xff\xff\xff", 4)},
        {spell_type, -1, std::string("\xff\xff\xff\xff", 4)},
        {game_state, 5, std::string("\x05\x00\x00\x00", 4)},
        {game_state, 7, std::string("\x07\x00\x00\x00", 4)},
        {game_rules, 2, std::string("\x02\x00\x00\x00", 4)},
        {game_kind, 1, std::string("\x01\x00\x00\x00", 4)},
        {powerup, 6, std::string("\x06\x00\x00\x00", 4)},
        {cargo_type, 4, std::string("\x04\x00\x00\x00", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form.name) + " " + std::to_string(c.value));
        EXPECT_EQ(gametypes_bytes_of(c.form, c.value), c.bytes);
        EXPECT_EQ(read_bytes(c.form, c.bytes), c.value);
    }
}

TEST(GameEnums, AShortBinaryReadFails)
{
    for (const Form& form : all_forms) {
        // An empty buffer and one byte short of an int: each must fail in the same way.
        for (const std::string& bytes : {std::string(), std::string("\xff\xff\xff", 3)}) {
            SCOPED_TRACE(std::string(form.name) + " " + std::to_string(bytes.size()));
            // Stays "(not thrown)" if the read does not throw, so that failure prints a readable
            // value.
            std::string message = "(not thrown)";
            try {
                read_bytes(form, bytes);
            } catch (const errors::Structure& e) {
                // The error's message is the first element of its argument tuple.
                message = boost::get<0>(e.args());
            }
            EXPECT_EQ(message, "unexpected end of buffer");
        }
    }
}

TEST(Directions, VectorsTakeTheIndexModuloFour)
{
    struct Case {
        int index;
        Vector2<int> vector;
    };
    // The index is taken modulo 4 into 0..3, so -1 gives 3, which is (0, -1). INT_MAX is 3 mod 4,
    // INT_MIN is 0 mod 4 and INT_MIN + 1 is 1 mod 4: extreme values must not overflow the
    // reduction.
    const Case cases[] = {
        {0, {1, 0}},  {1, {0, 1}},  {2, {-1, 0}}, {3, {0, -1}},      {4, {1, 0}},
        {5, {0, 1}},  {-1, {0, -1}}, {-2, {-1, 0}}, {-4, {1, 0}},    {-5, {0, -1}},
        {INT_MAX, {0, -1}}, {INT_MIN, {1, 0}}, {INT_MIN + 1, {0, 1}},
    };
    for (const Case& c : cases) {
        const Vector2<int> v = direction_vector(c.index);
        EXPECT_EQ(v.x, c.vector.x) << c.index;
        EXPECT_EQ(v.y, c.vector.y) << c.index;
    }
}

TEST(Directions, AnglesAreQuarterTurnsInSinglePrecisionUnreduced)
{
    struct Case {
        int index;
        float angle;
    };
    // The expected angle is index quarter-turns as a float, with no wrap into one turn: 5 gives
    // 7.853982, not pi/2. EXPECT_EQ compares exactly, so any other rounding fails.
    const Case cases[] = {
        {0, 0.0f},  {1, 1.5707964f}, {2, 3.1415927f}, {3, 4.712389f},
        {4, 6.2831855f}, {5, 7.853982f}, {-1, -1.5707964f}, {-4, -6.2831855f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(direction_angle(c.index), c.angle) << c.index;
}

TEST(Directions, AVectorGivesTheDirectionOfItsSigns)
{
    struct Case {
        Vector2<int> v;
        int direction;
        bool reported;
    };
    // Axis-aligned vectors map by sign whatever their length, INT_MIN included. Diagonal and zero
    // vectors return 0 and log the two-line report.
    const Case cases[] = {
        {{5, 0}, 0, false},    {{1, 0}, 0, false},   {{0, 2}, 1, false},       {{-1, 0}, 2, false},
        {{INT_MIN, 0}, 2, false}, {{0, -9}, 3, false}, {{0, INT_MAX}, 1, false},
        {{1, 1}, 0, true},     {{0, 0}, 0, true},    {{-3, 7}, 0, true},       {{-1, -1}, 0, true},
        {{2, -2}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v.x) + ", " + std::to_string(c.v.y));
        // A capture made for each case, so each case's lines are checked alone.
        testing::LogCapture log;
        EXPECT_EQ(direction_of(c.v), c.direction);
        if (c.reported)
            EXPECT_EQ(log.lines(), (std::vector<std::string>{"Invalid vector.", "  File Game/types, line 60."}));
        else
            EXPECT_TRUE(log.lines().empty());
    }
}

TEST(DataWeight, FullWeightUnlessTheConfigurationSaysLightweight)
{
    // The global configuration is copied first and restored at the end, so the lightweight setting
    // does not leak into later tests.
    Config saved;
    saved.assign(global_config());

    EXPECT_EQ(config_dataweight.name(), StrCache("dataweight"));
    EXPECT_EQ(config_value("dataweight"), StrCache("fullweight"));
    EXPECT_EQ(config_dataweight_lightweight.variable(), &config_dataweight);
    EXPECT_EQ(config_dataweight_lightweight.value(), StrCache("lightweight"));
    EXPECT_EQ(config_dataweight_fullweight.variable(), &config_dataweight);
    EXPECT_EQ(config_dataweight_fullweight.value(), StrCache("fullweight"));
    // By default, the configuration does not match the lightweight value.
    EXPECT_FALSE(global_config().matches("lightweight"));

    // As a configuration file sets it.
    StringTStream in("SET dataweight TO lightweight");
    // Parsed the same way as a configuration file's SET line.
    global_config().read(in);
    EXPECT_EQ(config_value("dataweight"), StrCache("lightweight"));
    EXPECT_TRUE(global_config().matches("lightweight"));
    global_config().assign(saved);
}

// The resource and skin services on the game's shipped resources, as the
// program starts them.
class GameDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If getcwd fails, the folder is empty; TearDown's chdir to it then fails its expectation.
        char here[4096];
        m_folder = ::getcwd(here, sizeof(here)) ? here : "";
        // ASSERT ends SetUp here if the resources folder cannot be entered, before any service
        // starts.
        ASSERT_EQ(::chdir(QUORVALE_RESOURCES), 0);
        m_config.assign(global_config());
        // The mainframe comes first, then the resource service, then the skin service; TearDown
        // stops them in the reverse order.
        Mainframe::create();
        init_res_service(0);
        init_skin_service();
    }
    void TearDown() override
    {
        shutdown_skin_service();
        shutdown_res_service();
        Mainframe::destroy();
        // The configuration is restored before returning to the starting folder.
        global_config().assign(m_config);
        EXPECT_EQ(::chdir(m_folder.c_str()), 0);
    }

    std::string m_folder;
    Config m_config;
};

TEST_F(GameDocuments, TheGameDocumentsAreAttachedAfterTheEnginesAndBeforeTheUI)
{
    ASSERT_NE(Skin::instance(), nullptr);
    std::vector<std::string> names;
    // Names are gathered in attachment order, and the vector comparison below checks that order.
    for (const Skin::AttachedDocument& entry : Skin::instance()->attached())
        names.push_back(entry.handle.id().m_name.str());
    EXPECT_EQ(names,
              (std::vector<std::string>{"window/window.sdt",
                                        "art/art.sdt",
                                        "art/sprites.sdt",
                                        "gldraw/gldraw.sdt",
                                        "audio/audio.sdt",
                                        "game/field.sdt",
                                        "skin/game/controls.sdt",
                                        "skin/game/game.sdt",
                                        "skin/game/dialogs.sdt",
                                        "skin/game/panels.sdt",
                                        "skin/game/items.sdt",
                                        "skin/game/effects.sdt",
                                        "skin/game/talks.sdt",
                                        "skin/game/missions.sdt",
                                        "skin/game/frames.sdt",
                                        "skin/game/playframe.sdt",
                                        "skin/game/gameframe.sdt",
                                        "skin/game/cursors.sdt",
                                        "skin/game/mapframe.sdt",
                                        "skin/game/locationframe.sdt",
                                        "skin/game/things.sdt",
                                        "skin/game/tasks.sdt",
                                        "skin/game/sounds.sdt",
                                        "ui/ui.sdt",
                                        "ui/controls.sdt"}));
    // Each was found and read.
    for (const Skin::AttachedDocument& entry : Skin::instance()->attached())
        EXPECT_NE(entry.handle.record(), nullptr) << entry.handle.id().m_name.str();
}

} // namespace
} // namespace vek
