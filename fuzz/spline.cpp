// Saved splines read from any bytes. The first byte chooses the reader: 0 to
// 3 the binary form of the linear, cubic, smart and curve splines of VectorD
// values, 4 that of the colour curve, 5 and 6 the text forms of the linear
// spline of VectorD values and of colours.
//
// Checks beside the sanitizers: a spline read without error is evaluated
// between, on and beyond its keys, and its written form reads back without
// error and is written again unchanged.
#include "fuzz.h"

#include "Math/cubicspline.h"
#include "Math/curvespline.h"
#include "Math/linearspline.h"
#include "Math/smartspline.h"
#include "UI/framemanager.h"
#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <string>

namespace vek {
namespace fuzz {

namespace {

using VD = VectorD<float>;

template <class S>
std::string bytes_of(const S& spline)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    spline.write(out);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

template <class S>
std::string text_of(const S& spline)
{
    StringTStream out;
    spline.write_text(out);
    return out.str();
}

template <class S>
void exercise(const S& spline)
{
    S copy = spline;
    const float first = copy.first_time();
    const float last = copy.last_time();
    for (float t : {first - 1, first, (first + last) / 2, last, last + 1, 0.0f, 0.5f, 1.0f}) {
        copy.evaluate(t);
        copy.nearest_time(t);
    }
    copy.move_key(first, last + 1);
    copy.remove_key(last);
    copy.evaluate(0.25f);
}

template <class S>
void check_binary(const char* data, std::size_t size)
{
    S spline;
    {
        ErrorCount errors;
        MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
        BStream in(&buffer);
        spline.read(in);
        if (errors.count != 0)
            return;
    }
    exercise(spline);
    const std::string written = bytes_of(spline);
    S back;
    expect_no_error("reading a written spline", [&] {
        MemBuffer buffer(Buffer::READ, written.data(), static_cast<int>(written.size()));
        BStream in(&buffer);
        back.read(in);
        VEK_FUZZ_CHECK(buffer.remaining() == 0);
    });
    VEK_FUZZ_CHECK(bytes_of(back) == written);
}

template <class S>
void check_text(const std::string& text)
{
    S spline;
    {
        ErrorCount errors;
        StringTStream in(text.c_str());
        try {
            spline.read_text(in);
        } catch (const boost::bad_lexical_cast&) {
            // A time or a value part that is no number: the converter's error.
            return;
        }
        if (errors.count != 0)
            return;
    }
    exercise(spline);
    const std::string written = text_of(spline);
    S back;
    expect_no_error("reading a written spline text", [&] {
        StringTStream in(written.c_str());
        back.read_text(in);
        VEK_FUZZ_CHECK(in.eof());
    });
    VEK_FUZZ_CHECK(text_of(back) == written);
}

LinearSpline<float, VD> linear_seed(int keys)
{
    LinearSpline<float, VD> s;
    for (int i = 0; i < keys; ++i)
        s.set_key(0.25f * i, VD{float(i), -0.5f * i, 1e-3f});
    return s;
}

// A cross fade through a tint.
LinearSpline<float, Color> colour_seed()
{
    LinearSpline<float, Color> s;
    const Color keys[] = {{1, 1, 1, 1}, {1, 0.5f, 0.25f, 0.75f}, {1, 1, 1, 0}};
    for (int i = 0; i < 3; ++i)
        s.set_key(0.2f * i, keys[i]);
    return s;
}

template <class S>
S copied_keys(const LinearSpline<float, VD>& from)
{
    std::map<float, VD> keys;
    from.export_keys(keys);
    S s;
    s.import_keys(keys);
    return s;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const char* body = reinterpret_cast<const char*>(data) + 1;
    const std::size_t body_size = size - 1;
    switch (data[0] % 7) {
    case 0:
        check_binary<LinearSpline<float, VD>>(body, body_size);
        break;
    case 1:
        check_binary<CubicSpline<float, VD>>(body, body_size);
        break;
    case 2:
        check_binary<SmartSpline<float, VD>>(body, body_size);
        break;
    case 3:
        check_binary<CurveSpline<float, VD>>(body, body_size);
        break;
    case 4:
        check_binary<LinearSpline<float, Color>>(body, body_size);
        break;
    case 5:
        check_text<LinearSpline<float, VD>>(std::string(body, body_size));
        break;
    case 6:
        check_text<LinearSpline<float, Color>>(std::string(body, body_size));
        break;
    }
}

void write_seeds(Seeds& seeds)
{
    for (int keys : {0, 1, 3}) {
        const std::string n = std::to_string(keys);
        const LinearSpline<float, VD> linear = linear_seed(keys);
        seeds.add("linear_" + n, '\0' + bytes_of(linear));
        seeds.add("cubic_" + n, '\1' + bytes_of(copied_keys<CubicSpline<float, VD>>(linear)));
        seeds.add("smart_" + n, '\2' + bytes_of(copied_keys<SmartSpline<float, VD>>(linear)));
        CurveSpline<float, VD> curve = copied_keys<CurveSpline<float, VD>>(linear);
        curve.set_key(1, VD{2}, 0.25f);
        seeds.add("curve_" + n, '\3' + bytes_of(curve));
        seeds.add("linear_text_" + n, '\5' + text_of(linear));
    }
    seeds.add("colour", '\4' + bytes_of(colour_seed()));
    seeds.add("colour_text", '\6' + text_of(colour_seed()));
    // The frame fades as the frame manager's builders make them.
    seeds.add("fade_black", '\4' + bytes_of(fade_spline_black(250, 250)));
    seeds.add("fade_black_text", '\6' + text_of(fade_spline_black(0, 400)));
    seeds.add("fade_cross_text", '\6' + text_of(fade_spline_cross(500)));
    // What only hands write: blanks, comments, repeated times, three values.
    seeds.add("hand_text", "\5{ 0 , {1 2} // start\n 0, {3} 1e-3, {} }");
    seeds.add("hand_colour_text", "\6{0, (1,0,0) 2, (0.5, 0.5, 0.5, 0.25)}");
}

} // namespace fuzz
} // namespace vek
