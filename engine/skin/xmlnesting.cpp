#include "skin/xmlnesting.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>

namespace vek {

namespace {

// The pass reads the bytes as the reader does, step for step: a "<" that
// the reader takes as text, as part of a quoted value or of other markup
// opens nothing, and an end tag it swallows closes nothing. Where the
// reader gives up, so does the pass (null).

using Byte = unsigned char;

bool is_blank(char c)
{
    return std::isspace(static_cast<Byte>(c)) || c == '\n' || c == '\r';
}

// The reader takes every byte from 127 up as a letter.
bool starts_name(char c)
{
    const Byte b = static_cast<Byte>(c);
    return b >= 127 || std::isalpha(b) || c == '_';
}

bool in_name(char c)
{
    const Byte b = static_cast<Byte>(c);
    return b >= 127 || std::isalnum(b) || c == '_' || c == '-' || c == '.' || c == ':';
}

char lower(char c)
{
    const Byte b = static_cast<Byte>(c);
    return b < 128 ? static_cast<char>(std::tolower(b)) : c;
}

bool opens_with(const char* p, const char* tag, bool ignore_case = false)
{
    for (; *tag; ++p, ++tag) {
        if (!*p || (ignore_case ? lower(*p) != lower(*tag) : *p != *tag))
            return false;
    }
    return true;
}

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Blanks, and the three-byte marks the reader skips as blanks.
const char* skip_blanks(const char* p)
{
    while (*p) {
        const Byte* u = reinterpret_cast<const Byte*>(p);
        if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF))))
            p += 3;
        else if (is_blank(*p))
            ++p;
        else
            break;
    }
    return p;
}

// A numeric entity runs to the first ";" and is taken when the characters
// just before it are digits back to the "#" or "x", whatever lies between:
// it may swallow markup.
const char* skip_entity(const char* p)
{
    if (p[1] != '#' || !p[2])
        return p + 1;
    const bool hex = p[2] == 'x';
    if (hex && !p[3])
        return nullptr;
    const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
    if (!semicolon)
        return nullptr;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
        if (hex ? !is_hex_digit(*q) : !(*q >= '0' && *q <= '9'))
            return nullptr;
    }
    return semicolon + 1;
}

// One character of text or of a quoted value: a lead byte takes as many
// bytes as it announces, zeros included.
const char* skip_char(const char* p)
{
    if (*p == '&')
        return skip_entity(p);
    const int length = TiXmlBase::utf8ByteTable[static_cast<Byte>(*p)];
    return length > 0 ? p + length : nullptr;
}

// Up to the end mark of a comment, a CDATA section or other markup, byte by byte.
const char* skip_past(const char* p, const char* end)
{
    while (*p && !opens_with(p, end))
        ++p;
    return *p ? p + std::strlen(end) : nullptr;
}

// A quoted value after its opening quote.
const char* skip_quoted(const char* p, char quote)
{
    while (p && *p && *p != quote)
        p = skip_char(p);
    if (!p || !*p || !p[1])
        return nullptr;
    return p + 1;
}

// name = value, quoted or not.
const char* skip_attribute(const char* p)
{
    p = skip_blanks(p);
    if (!starts_name(*p))
        return nullptr;
    while (in_name(*p))
        ++p;
    p = skip_blanks(p);
    if (*p != '=')
        return nullptr;
    p = skip_blanks(p + 1);
    if (*p == '"' || *p == '\'')
        return skip_quoted(p + 1, *p);
    while (*p && !is_blank(*p) && *p != '/' && *p != '>') {
        if (*p == '"' || *p == '\'')
            return nullptr;
        ++p;
    }
    return *p ? p : nullptr;
}

// After "<?xml": only the three attributes the reader knows have values it
// reads as quoted; anything else is passed over up to a blank or ">".
const char* skip_declaration(const char* p)
{
    while (*p) {
        if (*p == '>')
            return p + 1;
        p = skip_blanks(p);
        if (opens_with(p, "version", true) || opens_with(p, "encoding", true) ||
            opens_with(p, "standalone", true)) {
            p = skip_attribute(p);
            if (!p)
                return nullptr;
        } else {
            while (*p && *p != '>' && !is_blank(*p))
                ++p;
        }
    }
    return nullptr;
}

// After the "<" of an element: its name and attributes, up to "/>" (empty)
// or ">".
const char* skip_start_tag(const char* p, bool& empty)
{
    while (in_name(*p))
        ++p;
    while (*p) {
        p = skip_blanks(p);
        if (*p == '/') {
            empty = true;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>')
            return p + 1;
        p = skip_attribute(p);
        if (!p)
            return nullptr;
    }
    return nullptr;
}

} // namespace

unsigned xml_nesting(const char* text, unsigned limit, const char** where)
{
    unsigned depth = 0;
    unsigned deepest = 0;
    const char* p = text;
    while (p) {
        p = skip_blanks(p);
        if (!*p)
            break;
        if (*p != '<') {
            // Outside every element the reader stops at text.
            if (depth == 0)
                break;
            while (p && *p && *p != '<')
                p = skip_char(p);
            continue;
        }
        if (depth > 0 && p[1] == '/') {
            --depth;
            p = skip_past(p, ">");
        } else if (opens_with(p, "<?xml", true)) {
            p = skip_declaration(p + 5);
        } else if (opens_with(p, "<!--")) {
            p = skip_past(p + 4, "-->");
        } else if (opens_with(p, "<![CDATA[")) {
            p = skip_past(p + 9, "]]>");
        } else if (p[1] == '!' || !starts_name(p[1])) {
            p = skip_past(p + 1, ">");
        } else {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    if (where)
                        *where = p;
                    break;
                }
            }
            bool empty = false;
            p = skip_start_tag(p + 1, empty);
            if (empty)
                --depth;
        }
    }
    return deepest;
}

} // namespace vek
