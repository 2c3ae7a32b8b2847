// The text and binary forms of every math and colour value.
#include "Math/bezier.h"
#include "Math/color.h"
#include "Math/matrix.h"
#include "Math/quaternion.h"
#include "Math/shapes.h"
#include "Math/solids.h"
#include "Math/vector2.h"
#include "Math/vector3.h"

#include "../base/errorcapture.h"
#include "streamcheck.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vek {
namespace {

using testing::Bytes;
using testing::read_bytes;
using testing::read_text;
using testing::written_bytes;
using testing::written_text;

// One value type's forms, seen through its writers and readers: a value in,
// texts and bytes out, so that one table covers every type.
struct Form {
    // The name shown by SCOPED_TRACE and used by retext to look the form up.
    const char* name;
    // The value's text and bytes.
    std::function<std::string()> text;
    std::function<Bytes()> bytes;
    // Read, then written again.
    std::function<std::string(const std::string&)> retext;
    // Reads bytes into a value and writes that value again, so a byte-exact round trip returns its
    // input.
    std::function<Bytes(const Bytes&)> rebytes;
};

// `write` and `read` take either stream: (auto& stream, const T&) and (auto& stream).
template <class T, class Write, class Read>
Form form(const char* name, const T& value, Write write, Read read)
{
    Form f;
    f.name = name;
    // Each closure captures the value and the callables by copy, so the Form stays usable after
    // form returns. The inner by-reference lambdas run only within that call.
    f.text = [=] { return written_text([&](TStream& s) { write(s, value); }); };
    f.bytes = [=] { return written_bytes([&](BStream& s) { write(s, value); }); };
    f.retext = [=](const std::string& text) {
        const T back = read_text(text, [&](TStream& s) { return read(s); });
        return written_text([&](TStream& s) { write(s, back); });
    };
    f.rebytes = [=](const Bytes& data) {
        const T back = read_bytes(data, [&](BStream& s) { return read(s); });
        return written_bytes([&](BStream& s) { write(s, back); });
    };
    return f;
}

// Wraps a named writer and reader in generic lambdas, so one callable reaches them for both
// TStream and BStream. A bare overloaded or template name could not be passed as a single
// argument.
#define VEK_FORM(name, value, writer, reader)                                            \
    form(name, value, [](auto& s, const auto& v) { writer(s, v); },                     \
         [](auto& s) { return reader(s); })

const CubicBezier k_curve({0, 0}, {1, 2}, {3, 2}, {4, 0});

// text is the expected canonical text form, and size is the expected count of written bytes.
struct FormCase {
    Form form;
    std::string text;
    std::size_t size;
};

std::vector<FormCase> form_cases()
{
    Matrix4 counting;
    for (int i = 0; i < 16; ++i)
        counting.m[i / 4][i % 4] = float(i) - 7.5f;
    // Sizes are 4 bytes per int or float: transform3 has 3 + 4 floats, giving 28. A Color always
    // writes 16 bytes even when its text omits alpha, and a Color32 writes 4. At nine digits
    // 0.999f prints as 0.999000013, which still counts as not opaque.
    return {
        {VEK_FORM("vector2i", Vector2<int>(3, -4), write_vector2i, read_vector2i), "(3,-4)", 8},
        {VEK_FORM("vector2f", Vector2<float>(0.5f, 2), write_vector2f, read_vector2f), "(0.5,2)", 8},
        {VEK_FORM("vector3", Vector3(1, 2, 3), write_vector3, read_vector3), "(1, 2, 3)", 12},
        {VEK_FORM("segment3", (Segment3{{1, 2, 3}, {4, 5, 6}}), write_segment3, read_segment3),
         "((1, 2, 3),(4, 5, 6))", 24},
        {VEK_FORM("circle", (Circle{{1, 2}, 5}), write_circle, read_circle), "((1,2), 5)", 12},
        {VEK_FORM("point radii", (PointRadii{{1, 2}, 3, 4.5f, -5}), write_point_radii, read_point_radii),
         "((1,2), 3, 4.5, -5)", 20},
        {VEK_FORM("bezier", k_curve, write_bezier, read_bezier), "((0,0), (1,2), (3,2), (4,0))", 32},
        {VEK_FORM("matrix4", Matrix4::identity, write_matrix4, read_matrix4),
         "(1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1)", 64},
        {VEK_FORM("matrix4 by rows", counting, write_matrix4, read_matrix4),
         "(-7.5 -6.5 -5.5 -4.5 -3.5 -2.5 -1.5 -0.5 0.5 1.5 2.5 3.5 4.5 5.5 6.5 7.5)", 64},
        {VEK_FORM("quaternion", Quaternion(0.25f, 0, -1, 1), write_quaternion, read_quaternion),
         "(0.25 0 -1 1)", 16},
        {VEK_FORM("transform3", (Transform3{{1, 2, 3}, {0, 0, 0, 1}}), write_transform3, read_transform3),
         "(1, 2, 3) (0 0 0 1)", 28},
        {VEK_FORM("sphere", (Sphere{{1, 2, 3}, 4}), write_sphere, read_sphere), "((1, 2, 3), 4)", 16},
        {VEK_FORM("opaque colour", Color(0.25f, 0.5f, 0.75f, 1), write_color, read_color),
         "(0.25, 0.5, 0.75)", 16},
        {VEK_FORM("translucent colour", Color(1, 1, 1, 0.5f), write_color, read_color), "(1, 1, 1, 0.5)",
         16},
        {VEK_FORM("nearly opaque colour", Color(1, 0, 0, 0.999f), write_color, read_color),
         "(1, 0, 0, 0.999000013)", 16},
        {VEK_FORM("colour3", Color3(0.25f, 0.5f, 0.75f), write_color3, read_color3), "(0.25, 0.5, 0.75)",
         12},
        {VEK_FORM("colour32", Color32::from_uint(0x80FF0000u), write_color32, read_color32),
         "(0, 0, 255, 128)", 4},
        {VEK_FORM("opaque colour32", Color32(1, 2, 3, 255), write_color32, read_color32), "(1, 2, 3)", 4},
    };
}

TEST(MathForms, TextAndRoundTrips)
{
    for (const FormCase& c : form_cases()) {
        SCOPED_TRACE(c.form.name);
        // The text must match, read back and rewritten it must match again, and the bytes must
        // have the expected size and round-trip.
        EXPECT_EQ(c.form.text(), c.text);
        EXPECT_EQ(c.form.retext(c.text), c.text);
        const Bytes bytes = c.form.bytes();
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(c.form.rebytes(bytes), bytes);
    }
}

TEST(MathForms, ShortBinaryReads)
{
    const std::string end_of_buffer = "unexpected end of buffer";
    for (const FormCase& c : form_cases()) {
        SCOPED_TRACE(c.form.name);
        Bytes bytes = c.form.bytes();
        // Every reader checks the stream, down to its last value.
        const Bytes short_by_one(bytes.begin(), bytes.end() - 1);
        const std::string message = testing::message_of<errors::Structure>([&] { c.form.rebytes(short_by_one); });
        EXPECT_EQ(message, "structure error \"unexpected end of buffer\" in buffer \"[memory buffer]\" at position " +
                               std::to_string(bytes.size() - 1));

        // Handled, the missing value reads as zero, never as what was there before.
        const std::size_t last = c.size == 4 ? 1 : 4;
        const Bytes without_last(bytes.begin(), bytes.end() - last);
        // With a handler installed, rebytes returns instead of throwing, and handled counts the
        // reported errors.
        testing::HandleAll handle;
        const Bytes back = c.form.rebytes(without_last);
        // The expected bytes zero the dropped value, because the reader fills it with zero.
        std::fill(bytes.end() - last, bytes.end(), 0);
        EXPECT_EQ(back, bytes);
        EXPECT_GE(handle.handled, 1);
    }
}

TEST(MathForms, BinaryLayout)
{
    using testing::float_bytes;
    // -4 as a little-endian two's-complement int gives FC FF FF FF.
    EXPECT_EQ(written_bytes([](BStream& s) { write_vector2i(s, Vector2<int>(3, -4)); }),
              (Bytes{3, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF}));
    // The curve writes p0 to p3 in order, x before y.
    EXPECT_EQ(written_bytes([](BStream& s) { write_bezier(s, k_curve); }),
              float_bytes({0, 0, 1, 2, 3, 2, 4, 0}));
    EXPECT_EQ(written_bytes([](BStream& s) { write_circle(s, Circle{{1, 2}, 5}); }), float_bytes({1, 2, 5}));
    EXPECT_EQ(written_bytes([](BStream& s) { write_point_radii(s, PointRadii{{1, 2}, 3, 4, 5}); }),
              float_bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(written_bytes([](BStream& s) { write_transform3(s, Transform3{{1, 2, 3}, {4, 5, 6, 7}}); }),
              float_bytes({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(written_bytes([](BStream& s) { write_color(s, Color(0.25f, 0.5f, 0.75f, 1)); }),
              float_bytes({0.25f, 0.5f, 0.75f, 1}));
    // Bytes red, green, blue, alpha: the little-endian value 0xAABBGGRR.
    EXPECT_EQ(written_bytes([](BStream& s) { write_color32(s, Color32::from_uint(0x80FF0102u)); }),
              (Bytes{0x02, 0x01, 0xFF, 0x80}));
    // Reading bytes 1, 2, 3, 4 gives r = 1 up to a = 4, so to_uint packs them back as 0x04030201.
    const Color32 read = read_bytes(Bytes{1, 2, 3, 4}, [](BStream& s) { return read_color32(s); });
    EXPECT_EQ(read, Color32(1, 2, 3, 4));
    EXPECT_EQ(read.to_uint(), 0x04030201u);
}

// Searches a freshly built table by name. An unknown name records a failure and returns an empty
// string, so the caller's expectation also fails.
std::string retext(const char* kind, const std::string& text)
{
    for (const FormCase& c : form_cases())
        if (std::string(c.form.name) == kind)
            return c.form.retext(text);
    ADD_FAILURE() << "no form " << kind;
    return "";
}

TEST(MathForms, ReadingIsFreeOfBlanks)
{
    struct Case {
        const char* kind;
        std::string text;
        std::string canonical;
    };
    // Blanks, line breaks and a trailing // comment are skipped. 10h reads hexadecimal as 16 and
    // -101b reads binary as -5. For colour32, 300 keeps its low byte, 300 - 256 = 44, -1 becomes
    // 255 and 80h becomes 128.
    const Case cases[] = {
        {"vector2i", "( 3 , -4 )", "(3,-4)"},
        {"vector2i", "(10h,-101b)", "(16,-5)"},
        {"vector2f", "(\n0.5 ,2.0)", "(0.5,2)"},
        {"vector3", "(1,2,3)", "(1, 2, 3)"},
        {"segment3", "( (1,2,3) , (4,5,6) )", "((1, 2, 3),(4, 5, 6))"},
        {"circle", "((1, 2),5)", "((1,2), 5)"},
        {"bezier", "((0,0),(1,2),(3,2),(4,0))", "((0,0), (1,2), (3,2), (4,0))"},
        {"quaternion", "( 1  2 3 4 )", "(1 2 3 4)"},
        {"transform3", "(1,2,3)(0 0 0 1)", "(1, 2, 3) (0 0 0 1)"},
        {"sphere", "((1,2,3),4) // comment", "((1, 2, 3), 4)"},
        // The alpha is optional and 1 (or 255) when absent.
        {"opaque colour", "(1,0,0)", "(1, 0, 0)"},
        {"opaque colour", "( 1 , 0 , 0 , 1 )", "(1, 0, 0)"},
        {"opaque colour", "(1, 0, 0, 0.5)", "(1, 0, 0, 0.5)"},
        {"colour32", "(255, 255, 255)", "(255, 255, 255)"},
        {"colour32", "(255, 255, 255, 255)", "(255, 255, 255)"},
        // Each number keeps its low byte; a trailing h reads hexadecimal.
        {"colour32", "(300, 0, 0)", "(44, 0, 0)"},
        {"colour32", "(-1, 0, 0, 80h)", "(255, 0, 0, 128)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(retext(c.kind, c.text), c.canonical) << c.kind << " " << c.text;
}

TEST(MathForms, TextErrors)
{
    struct Case {
        const char* kind;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        // The colour's second "," is expected where ")" stands.
        {"opaque colour", "(1, 0)", "unexpected symbol ')', must be ','."},
        {"opaque colour", "[1, 0, 0]", "unexpected symbol '[', must be '('."},
        {"opaque colour", "(1, 0, 0, 1, 1)", "unexpected symbol ',', must be ')'."},
        {"colour3", "(1, 0, 0, 1)", "unexpected symbol ',', must be ')'."},
        {"vector2i", "(1;2)", "unexpected symbol ';', must be ','."},
        {"vector2i", "(1,2", "unexcepted end of file reached"},
        {"circle", "(1, 2, 5)", "unexpected symbol '1', must be '('."},
        {"bezier", "((0,0), (1,2), (3,2))", "unexpected symbol ')', must be ','."},
        {"transform3", "(1, 2, 3)", "unexcepted end of file reached"},
        {"sphere", "((1, 2, 3) 4)", "unexpected symbol '4', must be ','."},
        // The end of the text where a number should stand.
        {"circle", "((1,2),", "unexcepted end of file reached"},
    };
    for (const Case& c : cases) {
        // Only the substring is checked, so text around the message can change. The messages are
        // matched as they stand.
        const std::string message = testing::message_of<errors::Syntax>([&] { retext(c.kind, c.text); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.kind << " " << c.text << ": " << message;
    }
}

TEST(MathForms, ATokenThatIsNoNumberFailsTheConversion)
{
    // Wherever a reader takes a float, a token that is none fails as the
    // number converter fails, punctuation in its place too; no error handler
    // takes that failure.
    const struct {
        const char* kind;
        const char* text;
    } cases[] = {
        {"vector2f", "(a,2)"},
        {"vector3", "(1, 2, z)"},
        {"segment3", "((1, 2, 3),(4, -, 6))"},
        {"opaque colour", "(1, 0, x)"},
        {"opaque colour", "(1, 0, 0, 1e99)"},
        {"colour3", "(1, 0.5.5, 0)"},
        // The missing sixteenth number of a matrix: the ")" takes its place.
        {"matrix4", "(1 0 0 0 0 1 0 0 0 0 1 0 0 0 0)"},
        {"quaternion", "(1, 2, 3, 4)"},
        {"transform3", "(1, 2, 3) (0 0 0 one)"},
        {"circle", "((1,2), r)"},
        {"sphere", "((1, 2, 3), _)"},
        {"point radii", "((1,2), 3, 4h, 5)"},
        {"bezier", "((0,0), (1,2), (3,2), (4,0x))"},
    };
    // A single handler stays installed for every case. A count still at 0 afterwards shows that no
    // conversion failure reached it.
    testing::HandleAll handle;
    for (const auto& c : cases)
        EXPECT_THROW(retext(c.kind, c.text), boost::bad_lexical_cast) << c.kind << " " << c.text;
    EXPECT_EQ(handle.handled, 0);

    // A handled end of the text leaves no number to convert either.
    EXPECT_THROW(retext("circle", "((1,2),"), boost::bad_lexical_cast);
    EXPECT_EQ(handle.handled, 1);
}

} // namespace
} // namespace vek
