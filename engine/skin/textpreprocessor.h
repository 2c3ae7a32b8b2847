// Macros in texts shown to the player: "{#word}" is a dictionary word,
// "{&name}" a name the caller resolves, "{/comment}" is removed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vek {

// True when `value` holds the name's replacement, as UTF-8 text.
using TextResolver = std::function<bool(const std::string& name, std::string& value)>;

// A resolver's value is scanned again for macros, so that it may bring
// dictionary words; one that begins with this byte shows as it stands,
// without the byte: a player's name may hold braces of its own.
constexpr char k_value_as_written = '\x01';

// A text expands at most this many words and names; a word that expands to
// itself, directly or through others, stops there and the rest stays as
// written.
constexpr int k_macro_expansion_limit = 1024;

// The text widened in the current locale, with its macros expanded; an
// expansion is scanned again for macros. A missing word shows as "!#word!",
// a refused name as "!&name!".
void preprocess_text(const std::string& in, std::wstring& out, const TextResolver& resolver);

// Replaces text[open, end) (from the "{" to past the "}") by the expansion
// of the body text[body, end - 1) for the macro kind (0 word, 1 name,
// 2 comment) and returns `open`, or the end of a value taken as written; an
// unknown kind is reported, leaves the text as it is and returns `end`.
std::size_t expand_macro(std::wstring& text, std::size_t open, std::size_t body, std::size_t end,
                         int kind, const TextResolver& resolver);

} // namespace vek
