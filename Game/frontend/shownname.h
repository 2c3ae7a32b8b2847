// A player's name as the screens show it. The stored name stays as it is:
// the store finds, selects and writes players by it.
#pragma once

#include <cstddef>
#include <string>

namespace vek {

class TextSprite;

// The most characters of a name shown: as many as the new player's box
// takes, so that every name the game makes shows whole where it fits.
constexpr std::size_t k_shown_name_chars = 16;

// The name as UTF-8 text for a screen's data, marked to show as written
// (k_value_as_written): braces in it are letters, not macros. A byte that
// begins no UTF-8 character is read in the code page the name box types in,
// control characters are left out, and past `chars` characters the rest
// gives way to "...".
std::string shown_name(const std::string& stored, std::size_t chars = k_shown_name_chars);

// A text that shows a name through its data, cut to `chars` characters:
// sets `chars` to the most (up to k_shown_name_chars) with which the text
// keeps its own lines and stays inside its sprite's width. A text without
// a font or a width is left whole.
void fit_shown_name(TextSprite& text, std::size_t& chars);

} // namespace vek
