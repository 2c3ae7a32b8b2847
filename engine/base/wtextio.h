// The wide text stream: the token syntax of the text stream over 32-bit
// little-endian units, with square-bracket groups read as one token.
#pragma once

#include "base/exceptions.h"
#include "base/tokenstream.h"

#include <string>

namespace vek {

namespace errors {
VEK_ERROR(WSyntax, Stream, "syntax error {0} in stream {1} at line {2}", std::string, std::string, int);
}

class WStream : public TokenStream<detail::WideUnits> {
public:
    explicit WStream(Buffer* buffer);
    ~WStream() override;

    void error(const char* message) override;

    // The units up to the first zero unit.
    void write_cstr(const wchar_t* text);
    // Quoted and escaped; ends at the text's first zero unit.
    void write_string(const std::wstring& text);
};

WStream& operator<<(WStream& stream, const wchar_t* text);
WStream& operator<<(WStream& stream, const std::wstring& text);
WStream& operator<<(WStream& stream, t_io manip);

WStream& operator>>(WStream& stream, std::wstring& value);
WStream& operator>>(WStream& stream, t_io manip);

} // namespace vek
