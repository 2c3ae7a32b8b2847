// The text stream: the engine's token syntax for reading every text file and
// writing every readable text, with one token of look-ahead.
#pragma once

#include "base/exceptions.h"
#include "base/stream.h"

#include <string>

namespace vek {

class FilePath;
class StrCache;
class Type;

namespace errors {
VEK_ERROR(Syntax, Stream, "syntax error {0} in stream {1} at line {2}", std::string, std::string, int);
}

// Text manipulators.
enum class t_io {
    endl = 0,
    tab = 1,
    untab = 2,
    push_tab = 3,
    pop_tab = 4,
    open_block = 5,
    close_block = 6,
    quote = 7,
};

class TStream : public Stream {
public:
    explicit TStream(Buffer* buffer);

    // True once the look-ahead is the end marker; the buffer is not asked.
    bool eof() override { return m_at_end; }
    void error(const char* message) override;
    void require_not_eof();

    void set_flags(int flags) { m_flags |= flags; }
    void clear_flags(int flags) { m_flags &= ~flags; }
    int flags() const { return m_flags; }
    int depth() const { return m_depth; }
    int line() const { return m_line; }

    // Reading.
    const std::string& peek();
    bool peek_is(const char* text);
    bool peek_is_manip(t_io manip);
    std::string read_token();
    void read_token_into(std::string& token);
    void read_string(std::string& value) { read_token_into(value); }
    std::string read_string() { return read_token(); }
    void skip();
    void skip_n(int count);
    void read_manip(t_io manip);
    void expect(const char* symbol);
    void reload();

    bool read_bool();
    int read_int();
    float read_float();
    void read_strcache(StrCache& value);
    StrCache read_strcache();
    void read_wstring(std::wstring& value);
    // Normalised as a written type name.
    void read_type(Type& type);
    Type read_type();
    void read_path(FilePath& path);
    FilePath read_path();

    // Writing.
    void write_cstr(const char* text);
    void write_char(int c);
    void write_string(const std::string& text);
    void write_manip(t_io manip);
    void write_bool(bool value);
    void write_int(int value);
    void write_float(float value);
    void write_strcache(const StrCache& value);
    void write_wstring(const std::wstring& value);
    void write_type(const Type& type);
    void write_path(const FilePath& path);

protected:
    void next_token();

private:
    // The tokenizer reads in place the bytes the buffer lays open (its
    // window, or else its view), and the rest one at a time through read and
    // a seek back, with the same positions, lines and errors either way. The
    // buffer's position is brought up to date before anything else may look
    // at it: at the end of each token, before each read or seek of its own,
    // and before an error.
    void open_scan();
    void close_scan();
    int read_byte()
    {
        if (m_scan < m_scan_end)
            return static_cast<unsigned char>(*m_scan++);
        return read_byte_slow();
    }
    int read_byte_slow();
    void push_back();
    // TStream::error from inside the tokenizer.
    void fail(const char* message);
    void read_token_bytes();
    void read_quoted();
    void read_escape();
    // After a slash: true when a comment was skipped.
    bool skip_comment();
    void skip_block_comment();

    std::string m_tab = "  ";
    int m_flags = 0;
    int m_depth = 0;
    int m_line = 1;
    std::string m_token;
    // The look-ahead is the end marker.
    bool m_at_end = false;
    // Bytes laid open by the buffer: from m_scan_begin (the buffer's
    // position) to m_scan_end, the next one at m_scan. The two set alike are
    // kept apart, so that they are not stored as one wide value.
    const char* m_scan = nullptr;
    const char* m_scan_end = nullptr;
    const char* m_scan_begin = nullptr;
    bool m_scan_in_window = false;
};

// Raw text for literals, quoted strings for values.
TStream& operator<<(TStream& stream, const char* text);
TStream& operator<<(TStream& stream, const std::string& text);
TStream& operator<<(TStream& stream, t_io manip);
TStream& operator<<(TStream& stream, bool value);
TStream& operator<<(TStream& stream, int value);
TStream& operator<<(TStream& stream, unsigned value);
TStream& operator<<(TStream& stream, float value);
TStream& operator<<(TStream& stream, const StrCache& value);
TStream& operator<<(TStream& stream, const Type& value);
TStream& operator<<(TStream& stream, const FilePath& value);

TStream& operator>>(TStream& stream, std::string& value);
TStream& operator>>(TStream& stream, bool& value);
TStream& operator>>(TStream& stream, int& value);
TStream& operator>>(TStream& stream, float& value);
TStream& operator>>(TStream& stream, StrCache& value);
TStream& operator>>(TStream& stream, Type& value);
TStream& operator>>(TStream& stream, FilePath& value);
TStream& operator>>(TStream& stream, t_io manip);

} // namespace vek
