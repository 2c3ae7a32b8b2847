// How deep the XML reader (TinyXML, reading UTF-8) would nest elements in a
// text, found by one pass over its bytes before it is parsed: the reader
// recurses once per level and would run out of stack on a deep enough text.
#pragma once

namespace vek {

// The deepest element nesting the reader would build from the text, which
// ends with at least four zero bytes, as the reader may step over a
// character's announced length. The pass stops at the first element deeper
// than `limit` and returns its depth, with `where` at its "<" when asked.
// Never less than what the reader builds, and exact for well-formed text.
unsigned xml_nesting(const char* text, unsigned limit, const char** where = nullptr);

} // namespace vek
