// What the image readers share: header fields from a stream, and the checks
// a size read from a file passes before any memory is taken for it.
#pragma once

#include "Art/bitmap.h"

#include <cstdint>
#include <string>

namespace vek {

class Stream;

namespace imageio {

// The widest and tallest image a reader accepts.
constexpr int k_max_side = 16384;

// Why a reader fails a file whose pixel data stop before the image does.
constexpr char k_short_data[] = "the data end before the image does";

// Reads exactly `length` bytes; a short read is the stream's "unexpected end
// of buffer" (zeros fill the rest when an interceptor handles it).
void read_header(Stream& stream, void* data, int length);
std::uint16_t read_u16(Stream& stream);
std::uint32_t read_u32(Stream& stream);
std::uint8_t read_u8(Stream& stream);

// A reader's refusal of a damaged file: the stream's error (which names the
// buffer, so the file) with the file kind first. Returns false when an
// interceptor handled it.
bool fail(Stream& stream, const char* kind, const std::string& why);

// Empty when a width x height image may be made from `left` bytes (-1: the
// stream cannot tell) at `least` bytes per image; else why not.
std::string size_problem(long long width, long long height, long long least, int left);

// Whether an image of this format, size and levels (the base image
// included) may be made: sides in 1..k_max_side and the whole block no
// larger than what the stream still holds, when it can tell. Otherwise
// fails the stream, naming the kind.
bool fits_stream(Stream& stream, const char* kind, unsigned format, long long width, long long height, int levels);

} // namespace imageio
} // namespace vek
