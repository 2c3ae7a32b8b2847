// The address of a node in the skin tree: interned names from the root down.
// Paths are copied, extended and shortened in every settings read, so the
// first 16 names live inside the object and need no allocation.
#pragma once

#include "base/exceptions.h"
#include "base/strcache.h"

#include <list>
#include <string>

namespace vek {

class BStream;
class TStream;

namespace errors {
VEK_ERROR(InvalidPath, Skin, "path {0} has invalid format", std::string);
} // namespace errors

// A path is relative when its first name is the empty name (written with a
// leading dot); every other path, the empty one included, is absolute.
class SkinPath {
public:
    static constexpr unsigned k_inline_names = 16;

    SkinPath();
    // Parses the dotted text; raises InvalidPath.
    SkinPath(const char* dotted);
    SkinPath(const std::string& dotted);
    SkinPath(const SkinPath& other);
    SkinPath& operator=(const SkinPath& other);
    ~SkinPath();

    unsigned size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    unsigned capacity() const { return m_capacity; }
    bool is_relative() const;

    StrCache& operator[](unsigned index) { return m_data[index]; }
    const StrCache& operator[](unsigned index) const { return m_data[index]; }
    StrCache* begin() { return m_data; }
    StrCache* end() { return m_data + m_size; }
    const StrCache* begin() const { return m_data; }
    const StrCache* end() const { return m_data + m_size; }

    // Inserts before the index; the index size() appends (the push of a name).
    void insert(unsigned position, const StrCache& name);
    // Drops the last name; nothing on the empty path.
    void pop_back();
    // Moves the names from the index to the end by n slots: n > 0 opens a
    // gap, n < 0 closes the n slots before the index. The size is unchanged.
    void shift(unsigned position, int n);
    void append(const StrCache* first, const StrCache* last);
    void reserve(unsigned n);
    // New slots hold the empty name.
    void resize(unsigned n);
    // Back to the inline names when they fit; the heap block is freed.
    void shrink_to_inline();
    void clear();

    // Derived paths; this path is unchanged.
    SkinPath join_name(const StrCache& name) const;
    SkinPath join_text(const char* dotted) const;
    SkinPath join_path(const SkinPath& other) const;
    // The names first to first + count - 1, within the path.
    SkinPath sub_path(int first, int count) const;
    SkinPath resolved(const SkinPath& other) const;

    // An absolute other replaces this path; a relative one walks from it,
    // each empty name after its first going one level up.
    void resolve(const SkinPath& other);
    bool starts_with(const SkinPath& prefix) const;

    // Replaces the names by those of the dotted text. When an interceptor
    // handles InvalidPath, the names before the bad one are kept.
    void parse(const char* dotted);
    void parse(const std::string& dotted);

    // The names' texts joined by "."; the empty path gives "".
    std::string dotted() const;

    friend bool operator==(const SkinPath& a, const SkinPath& b);
    friend bool operator!=(const SkinPath& a, const SkinPath& b) { return !(a == b); }
    // By the names' identities: the key order of the skin's node cache.
    friend bool operator<(const SkinPath& a, const SkinPath& b);

private:
    void parse_text(const char* text, std::size_t length);
    bool on_heap() const { return m_data != m_inline.names; }

    // Left unconstructed: a path is copied in almost every settings read, and
    // only the slots below the size are ever read. Names are trivially copied.
    union InlineNames {
        InlineNames() {}
        StrCache names[k_inline_names];
    };

    InlineNames m_inline;
    StrCache* m_data;
    unsigned m_size;
    unsigned m_capacity;
};

// The dotted text, raw; the empty path as an empty quoted string so that it
// reads back.
TStream& operator<<(TStream& stream, const SkinPath& path);
// One token; an invalid path is a syntax error of the stream.
TStream& operator>>(TStream& stream, SkinPath& path);
// A 4-byte count, then each name as an interned string.
BStream& operator<<(BStream& stream, const SkinPath& path);
BStream& operator>>(BStream& stream, SkinPath& path);

// Message arguments print as the dotted text, unquoted.
void write_error_arg(std::string& out, const SkinPath& path);

// A walk over the children of a node of the skin tree, inherited ones
// included: the names are collected once, at construction, and the path is
// the parent's followed by the current child's name, ready for the readers.
class SkinNodeIterator {
public:
    // Only the children with the mark when its text is not empty; sorted by
    // the names' texts, or in the order the skin enumerates them.
    SkinNodeIterator(const SkinPath& parent, const std::string& mark = std::string(), bool sorted = false);

    bool valid() const { return m_current != m_names.end(); }
    const StrCache& name() const { return *m_current; }
    SkinPath& path() { return m_path; }
    // After the last child the path is the parent's again.
    void next();

private:
    SkinPath m_path;
    std::list<StrCache> m_names;
    std::list<StrCache>::iterator m_current;
};

} // namespace vek
