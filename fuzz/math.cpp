// The text and binary readers of the math and colour values, on any bytes.
//
// Checks beside the sanitizers: a value read in either form is written again
// and reads back the same, the whole written text or bytes taken; a binary
// read without error took bytes that are exactly what the writer makes of
// the value. The text form keeps every float (nine digits), but of a NaN only
// that it is one; the binary form keeps every bit.
#include "fuzz.h"

#include "Math/bezier.h"
#include "Math/color.h"
#include "Math/fraction.h"
#include "Math/hexagonal.h"
#include "Math/matrix.h"
#include "Math/quaternion.h"
#include "Math/shapes.h"
#include "Math/solids.h"
#include "Math/vector2.h"
#include "Math/vector3.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace vek {
namespace fuzz {

namespace {

template <class T>
struct Form {
    const char* name;
    void (*write_text)(TStream&, const T&);
    T (*read_text)(TStream&);
    void (*write_binary)(BStream&, const T&);
    T (*read_binary)(BStream&);
};

// The values made of ints keep them exactly in both forms; every other one
// is made of floats only.
template <class T>
constexpr bool k_made_of_ints =
    std::is_same_v<T, Vector2<int>> || std::is_same_v<T, Color32> || std::is_same_v<T, Fraction>;

template <class T>
constexpr int k_floats_in = static_cast<int>(sizeof(T) / sizeof(float));

template <class T>
bool same(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (k_made_of_ints<T>) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else {
        static_assert(sizeof(T) % sizeof(float) == 0);
        float x[k_floats_in<T>];
        float y[k_floats_in<T>];
        std::memcpy(x, &a, sizeof(T));
        std::memcpy(y, &b, sizeof(T));
        for (int i = 0; i < k_floats_in<T>; ++i) {
            const bool both_nan = std::isnan(x[i]) && std::isnan(y[i]);
            if (!both_nan && std::memcmp(&x[i], &y[i], sizeof(float)) != 0)
                return false;
        }
        return true;
    }
}

template <class T>
std::string text_of(const Form<T>& form, const T& value)
{
    StringTStream out;
    form.write_text(out, value);
    return out.str();
}

template <class T>
std::string bytes_of(const Form<T>& form, const T& value)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    form.write_binary(out, value);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

void check(bool condition, const char* form, const char* what, int line)
{
    if (!condition)
        fail((std::string(form) + ": " + what).c_str(), __FILE__, line);
}

template <class T>
void check_text(const Form<T>& form, const std::string& text)
{
    StringTStream in(text.c_str());
    T value;
    try {
        value = form.read_text(in);
    } catch (const boost::bad_lexical_cast&) {
        // A token that is no number where one stands: the converter's error.
        return;
    }
    const std::string written = text_of(form, value);
    expect_no_error(form.name, [&] {
        StringTStream again(written.c_str());
        const T back = form.read_text(again);
        check(again.eof(), form.name, "the written text is one value", __LINE__);
        check(same(back, value), form.name, "the text reads back the same value", __LINE__);
    });
}

template <class T>
void check_binary(const Form<T>& form, const std::uint8_t* data, std::size_t size)
{
    MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
    BStream in(&buffer);
    ErrorCount errors;
    const T value = form.read_binary(in);
    const std::string written = bytes_of(form, value);
    if (errors.count == 0) {
        const int taken = buffer.seek(0, Buffer::FROM_CURRENT);
        check(written == std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(taken)),
              form.name, "the bytes taken are the bytes written", __LINE__);
    }
    expect_no_error(form.name, [&] {
        MemBuffer again(Buffer::READ, written.data(), static_cast<int>(written.size()));
        BStream stream(&again);
        const T back = form.read_binary(stream);
        check(again.remaining() == 0, form.name, "the written bytes are one value", __LINE__);
        check(same(back, value), form.name, "the bytes read back the same value", __LINE__);
    });
}

template <class F>
void for_each_form(F&& f)
{
    f(Form<Vector2<int>>{"vector2i", write_vector2i, read_vector2i, write_vector2i, read_vector2i});
    f(Form<Vector2<float>>{"vector2f", write_vector2f, read_vector2f, write_vector2f, read_vector2f});
    f(Form<Vector3>{"vector3", write_vector3, read_vector3, write_vector3, read_vector3});
    f(Form<Segment3>{"segment3", write_segment3, read_segment3, write_segment3, read_segment3});
    f(Form<Circle>{"circle", write_circle, read_circle, write_circle, read_circle});
    f(Form<PointRadii>{"point_radii", write_point_radii, read_point_radii, write_point_radii,
                       read_point_radii});
    f(Form<Sphere>{"sphere", write_sphere, read_sphere, write_sphere, read_sphere});
    f(Form<Matrix4>{"matrix4", write_matrix4, read_matrix4, write_matrix4, read_matrix4});
    f(Form<Quaternion>{"quaternion", write_quaternion, read_quaternion, write_quaternion, read_quaternion});
    f(Form<Transform3>{"transform3", write_transform3, read_transform3, write_transform3, read_transform3});
    f(Form<CubicBezier>{"bezier", write_bezier, read_bezier, write_bezier, read_bezier});
    f(Form<Color>{"color", write_color, read_color, write_color, read_color});
    f(Form<Color3>{"color3", write_color3, read_color3, write_color3, read_color3});
    f(Form<Color32>{"color32", write_color32, read_color32, write_color32, read_color32});
    f(Form<Fraction>{"fraction", write_fraction, read_fraction, write_fraction, read_fraction});
    f(Form<Hexagon>{"hexagon", write_hexagon, read_hexagon, write_hexagon, read_hexagon});
}

// The seed values: every float a text or a bit pattern makes special.
const float k_floats[] = {
    0.0f,  -0.0f, 0.5f,  0.1f, -3.0f, 1.0f,  1e10f, 1e-7f, std::numeric_limits<float>::max(),
    std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(), 0.999f, 255.0f,
};
const int k_ints[] = {0, -1, 3, -4, 255, 256, 2147483647, -2147483647 - 1};
const std::uint32_t k_colours[] = {0xFFFFFFFFu, 0x80FF0000u, 0x00000000u, 0xFF030201u};

template <class T, std::size_t N>
const auto& cyclic(const T (&table)[N], std::size_t i)
{
    return table[i % N];
}

// The value number i of a seed table.
template <class T>
T seed_value(std::size_t i)
{
    T value;
    if constexpr (std::is_same_v<T, Vector2<int>> || std::is_same_v<T, Fraction>) {
        value = T(cyclic(k_ints, i), cyclic(k_ints, i + 3));
    } else if constexpr (std::is_same_v<T, Color32>) {
        value = Color32::from_uint(cyclic(k_colours, i));
    } else {
        float floats[k_floats_in<T>];
        for (int k = 0; k < k_floats_in<T>; ++k)
            floats[k] = cyclic(k_floats, i * 5 + static_cast<std::size_t>(k));
        std::memcpy(&value, floats, sizeof(T));
    }
    return value;
}

const std::size_t k_seed_values = 8;

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for_each_form([&](const auto& form) {
        // Each reader on its own: one that fails leaves the others to run.
        try {
            check_text(form, text);
        } catch (const Exception&) {
        }
        try {
            check_binary(form, data, size);
        } catch (const Exception&) {
        }
    });
}

void write_seeds(Seeds& seeds)
{
    for_each_form([&](const auto& form) {
        using T = std::decay_t<decltype(form.read_text(std::declval<TStream&>()))>;
        for (std::size_t i = 0; i < k_seed_values; ++i) {
            const T value = seed_value<T>(i);
            const std::string suffix = std::string(form.name) + "_" + std::to_string(i);
            seeds.add("text_" + suffix, text_of(form, value));
            seeds.add("binary_" + suffix, bytes_of(form, value));
        }
    });
    // What only hands write: blanks, comments, radix suffixes, an absent alpha.
    seeds.add("hand_vector2i", "( 10h , -101b ) // pixels");
    seeds.add("hand_colour", "(1,0,0 , 0.5)\n(0.25, 0.5, 0.75)");
    seeds.add("hand_colour32", "(ffh, 17o, 300, -1)");
    seeds.add("hand_matrix4", "(1 0 0 0\n 0 1 0 0\n 0 0 1 0\n 0 0 0 1)");
    seeds.add("hand_transform3", "(1,2,3)/* rotation */(0 0 0 1)");
    seeds.add("hand_fraction", "6/-8 3 / 4 -1/0");
}

} // namespace fuzz
} // namespace vek
