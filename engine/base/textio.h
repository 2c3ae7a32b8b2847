// The text stream: the engine's token syntax for reading every text file and
// writing every readable text, with one token of look-ahead.
#pragma once

#include "base/exceptions.h"
#include "base/tokenstream.h"

#include <string>

namespace vek {

class FilePath;
class StrCache;
class Type;

namespace errors {
VEK_ERROR(Syntax, Stream, "syntax error {0} in stream {1} at line {2}", std::string, std::string, int);
}

class TStream : public TokenStream<detail::ByteUnits> {
public:
    explicit TStream(Buffer* buffer);

    void error(const char* message) override;

    void set_flags(int flags) { m_flags |= flags; }
    void clear_flags(int flags) { m_flags &= ~flags; }
    int flags() const { return m_flags; }

    // Reading.
    void read_string(std::string& value) { read_token_into(value); }
    std::string read_string() { return read_token(); }
    void skip_n(int count);
    void expect(const char* symbol);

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
    void write_string(const std::string& text);
    void write_bool(bool value);
    void write_int(int value);
    void write_float(float value);
    void write_strcache(const StrCache& value);
    void write_wstring(const std::wstring& value);
    void write_type(const Type& type);
    void write_path(const FilePath& path);

private:
    int m_flags = 0;
};

// The interface of every object with a text form. Here beside the stream, so
// that values below the skin layer (the splines of the math library) have one.
class TextIO {
public:
    virtual ~TextIO() = default;
    virtual void write_text(TStream& stream) const = 0;
    virtual void read_text(TStream& stream) = 0;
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
