// The token syntax shared by the text stream and its wide twin: words,
// quoted strings and their escapes, comments, the look-ahead token and the
// indentation manipulators, over units of one byte or of four.
#pragma once

#include "base/stream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vek {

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

namespace detail {

// One byte a unit.
struct ByteUnits {
    using Char = char;
    static constexpr int k_size = 1;
    // The byte stream's own messages end without a full stop.
    static constexpr const char* k_stop = "";
    static constexpr bool k_groups = false;
};

// Four bytes a unit, little-endian; square-bracket groups are single tokens.
struct WideUnits {
    using Char = wchar_t;
    static constexpr int k_size = 4;
    static constexpr const char* k_stop = ".";
    static constexpr bool k_groups = true;
};

} // namespace detail

template <class Units>
class TokenStream : public Stream {
public:
    using Char = typename Units::Char;
    using String = std::basic_string<Char>;

    // True once the look-ahead is the end marker; the buffer is not asked.
    bool eof() override { return m_at_end; }
    void require_not_eof()
    {
        if (eof())
            stopped_error("unexcepted end of file reached");
    }

    int depth() const { return m_depth; }
    int line() const { return m_line; }

    const String& peek();
    bool peek_is(const Char* text);
    bool peek_is_manip(t_io manip);
    String read_token();
    void read_token_into(String& token);
    void skip();
    // Consumes a brace without looking at it; callers test first.
    void read_manip(t_io manip);
    void reload();

    void write_char(int c);
    void write_manip(t_io manip);

protected:
    // The derived stream reads the first token: the syntax error it may
    // raise is the derived stream's own.
    explicit TokenStream(Buffer* buffer);

    void next_token();
    void write_units(const Char* units, std::size_t count);
    // The message, then the full stop the wide stream's messages carry.
    void stopped_error(const std::string& message);

    String m_tab;
    int m_depth = 0;
    int m_line = 1;
    String m_token;

private:
    // The tokenizer reads in place the bytes the buffer lays open (its
    // window, or else its view), and the rest one unit at a time through
    // read and a seek back, with the same positions, lines and errors either
    // way. The buffer's position is brought up to date before anything else
    // may look at it: at the end of each token, before each read or seek of
    // its own, and before an error.
    void open_scan();
    void close_scan();
    bool read_unit(std::int32_t& unit)
    {
        if (m_scan_end - m_scan < Units::k_size)
            return read_unit_slow(unit);
        std::uint32_t value = 0;
        for (int i = 0; i < Units::k_size; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_scan[i])) << (8 * i);
        m_scan += Units::k_size;
        unit = static_cast<std::int32_t>(value);
        return true;
    }
    bool read_unit_slow(std::int32_t& unit);
    void push_back();
    // The error from inside the tokenizer.
    void fail(const std::string& message);
    void read_token_units();
    // Appends the units that follow in view while `take` accepts them.
    template <class Take>
    void append_run(Take take);
    void read_quoted();
    void read_escape();
    // After a slash: true when a comment was skipped.
    bool skip_comment();
    void skip_block_comment();
    void read_bracketed();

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

extern template class TokenStream<detail::ByteUnits>;
extern template class TokenStream<detail::WideUnits>;

} // namespace vek
