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
    bool eof() override;
    void require_not_eof();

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
    bool read_unit(std::int32_t& unit);
    void push_back();
    void read_quoted();
    void read_escape();
    // After a slash: true when a comment was skipped.
    bool skip_comment();
    void skip_block_comment();
    void read_bracketed();
};

extern template class TokenStream<detail::ByteUnits>;
extern template class TokenStream<detail::WideUnits>;

} // namespace vek
