// The token streams read in place what a buffer lays open and byte by byte
// through a wrapping buffer; these helpers hold the two paths side by side.
#pragma once

#include "base/buffer.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/parsebuffer.h"

#include "errorcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek {
namespace testing {

template <class Char>
std::string printable(const std::basic_string<Char>& token)
{
    if constexpr (sizeof(Char) == 1) {
        return token;
    } else {
        std::string text;
        for (Char c : token)
            text += std::to_string(static_cast<long long>(c)) + ".";
        return text;
    }
}

// Everything a reader of the document sees: each token with the line, the
// end flag and the buffer position after it, and the error that ends the
// reading (or, with `handled`, how many errors an interceptor let pass).
template <class Stream, class Error>
std::string transcript(Buffer& buffer, bool handled)
{
    std::string seen;
    std::unique_ptr<HandleAll> handler;
    if (handled)
        handler = std::make_unique<HandleAll>();
    std::unique_ptr<Stream> in;
    try {
        in = std::make_unique<Stream>(&buffer);
        for (int guard = 0; !in->eof() && guard < 100000; ++guard) {
            const auto token = in->read_token();
            seen += printable(token) + "@" + std::to_string(in->line()) + "#" + std::to_string(in->tell()) +
                    (in->eof() ? "$" : "") + "|";
        }
        seen += "end@" + std::to_string(in->line()) + "#" + std::to_string(in->tell());
    } catch (const Error& e) {
        seen += std::string("error ") + e.what() + " at #" + std::to_string(buffer.seek(0, Buffer::FROM_CURRENT));
        if (in)
            seen += in->eof() ? " at the end" : " not at the end";
    }
    if (handler)
        seen += " handled " + std::to_string(handler->handled);
    return seen;
}

// The document read from a string, memory and a file (`path` holds the same
// bytes), each in place and through the debug parse buffer, which wraps
// another buffer and so is read byte by byte: the two must see the same.
template <class Stream, class Error>
void expect_read_alike(const std::string& bytes, const std::string& path)
{
    for (bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "handled" : "thrown");
        StringBuffer string_direct(bytes);
        StringBuffer string_inner(bytes);
        debug::ParseBuffer string_bytes(&string_inner, "in");
        EXPECT_EQ((transcript<Stream, Error>(string_direct, handled)),
                  (transcript<Stream, Error>(string_bytes, handled)));

        MemBuffer memory_direct(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
        MemBuffer memory_inner(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
        debug::ParseBuffer memory_bytes(&memory_inner, "in");
        EXPECT_EQ((transcript<Stream, Error>(memory_direct, handled)),
                  (transcript<Stream, Error>(memory_bytes, handled)));

        FileBuffer file_direct(Buffer::READ, FilePath(path));
        FileBuffer file_inner(Buffer::READ, FilePath(path));
        debug::ParseBuffer file_bytes(&file_inner, "in");
        EXPECT_EQ((transcript<Stream, Error>(file_direct, handled)),
                  (transcript<Stream, Error>(file_bytes, handled)));
    }
}

} // namespace testing
} // namespace vek
