#include "skin/skinpath.h"

#include "skin/skin.h"

#include "base/bstream.h"
#include "base/textio.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vek {

static_assert(std::is_trivially_copyable_v<StrCache> && std::is_trivially_destructible_v<StrCache>,
              "the inline names are copied into unconstructed slots");

namespace {

// Capitals are allowed here, unlike in configuration expressions; the range
// from "_" to "z" takes the backquote with the small letters.
bool is_name_char(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= '_' && c <= 'z');
}

} // namespace

SkinPath::SkinPath() : m_data(m_inline.names), m_size(0), m_capacity(k_inline_names) {}

// Delegating: once the target constructor has run, a throwing parse runs the
// destructor, which frees a heap block the parse may have taken.
SkinPath::SkinPath(const char* dotted) : SkinPath()
{
    parse(dotted);
}

SkinPath::SkinPath(const std::string& dotted) : SkinPath()
{
    parse(dotted);
}

SkinPath::SkinPath(const SkinPath& other) : SkinPath()
{
    reserve(other.m_size);
    std::copy(other.begin(), other.end(), m_data);
    m_size = other.m_size;
}

SkinPath& SkinPath::operator=(const SkinPath& other)
{
    if (this == &other)
        return *this;
    resize(0);
    reserve(other.m_size);
    std::copy(other.begin(), other.end(), m_data);
    m_size = other.m_size;
    return *this;
}

SkinPath::~SkinPath()
{
    if (on_heap())
        delete[] m_data;
}

bool SkinPath::is_relative() const
{
    return m_size > 0 && m_data[0] == StrCache();
}

void SkinPath::insert(unsigned position, const StrCache& name)
{
    // The name may be one of this path's own, which growth and the shift move.
    const StrCache value = name;
    position = std::min(position, m_size);
    if (m_size == m_capacity)
        reserve(m_capacity * 2);
    shift(position, 1);
    m_data[position] = value;
    ++m_size;
}

void SkinPath::pop_back()
{
    if (m_size > 0)
        --m_size;
}

void SkinPath::shift(unsigned position, int n)
{
    if (n == 0 || position >= m_size)
        return;
    if (n > 0) {
        reserve(m_size + static_cast<unsigned>(n));
        std::copy_backward(m_data + position, m_data + m_size, m_data + m_size + n);
    } else {
        // Never below the first slot.
        const unsigned back = std::min(position, static_cast<unsigned>(-static_cast<long>(n)));
        std::copy(m_data + position, m_data + m_size, m_data + position - back);
    }
}

void SkinPath::append(const StrCache* first, const StrCache* last)
{
    if (first >= last)
        return;
    const unsigned count = static_cast<unsigned>(last - first);
    // The range may lie in this path's own block, which reserve may move.
    const bool own = first >= m_data && first < m_data + m_capacity;
    const std::ptrdiff_t offset = own ? first - m_data : 0;
    reserve(m_size + count);
    if (own)
        first = m_data + offset;
    std::copy(first, first + count, m_data + m_size);
    m_size += count;
}

void SkinPath::reserve(unsigned n)
{
    if (m_capacity >= n)
        return;
    StrCache* block = new StrCache[n];
    std::copy(m_data, m_data + m_size, block);
    if (on_heap())
        delete[] m_data;
    m_data = block;
    m_capacity = n;
}

void SkinPath::resize(unsigned n)
{
    reserve(n);
    if (n > m_size)
        std::fill(m_data + m_size, m_data + n, StrCache());
    m_size = n;
}

void SkinPath::shrink_to_inline()
{
    if (!on_heap() || m_size > k_inline_names)
        return;
    std::copy(m_data, m_data + m_size, m_inline.names);
    delete[] m_data;
    m_data = m_inline.names;
    m_capacity = k_inline_names;
}

void SkinPath::clear()
{
    m_size = 0;
    shrink_to_inline();
}

SkinPath SkinPath::join_name(const StrCache& name) const
{
    SkinPath result(*this);
    result.insert(result.m_size, name);
    return result;
}

SkinPath SkinPath::join_text(const char* dotted) const
{
    return join_path(SkinPath(dotted));
}

SkinPath SkinPath::join_path(const SkinPath& other) const
{
    SkinPath result;
    result.reserve(m_size + other.m_size);
    result.append(begin(), end());
    result.append(other.begin(), other.end());
    return result;
}

SkinPath SkinPath::sub_path(int first, int count) const
{
    SkinPath result;
    if (count < 1 || first < 0 || static_cast<unsigned>(first) >= m_size)
        return result;
    const unsigned take = std::min(static_cast<unsigned>(count), m_size - first);
    result.append(m_data + first, m_data + first + take);
    return result;
}

SkinPath SkinPath::resolved(const SkinPath& other) const
{
    SkinPath result(*this);
    result.resolve(other);
    return result;
}

void SkinPath::resolve(const SkinPath& other)
{
    if (other.empty())
        return;
    if (!other.is_relative()) {
        *this = other;
        return;
    }
    if (this == &other) {
        const SkinPath copy(other);
        resolve(copy);
        return;
    }
    const StrCache up;
    for (unsigned i = 1; i < other.m_size; ++i) {
        // An empty name above the root is kept: the result is relative again.
        if (other.m_data[i] == up && m_size > 0)
            pop_back();
        else
            insert(m_size, other.m_data[i]);
    }
}

bool SkinPath::starts_with(const SkinPath& prefix) const
{
    return m_size >= prefix.m_size && std::equal(prefix.begin(), prefix.end(), m_data);
}

void SkinPath::parse(const char* dotted)
{
    parse_text(dotted ? dotted : "", dotted ? std::strlen(dotted) : 0);
}

void SkinPath::parse(const std::string& dotted)
{
    // The whole string: a NUL inside it is an invalid character, not its end.
    parse_text(dotted.data(), dotted.size());
}

void SkinPath::parse_text(const char* text, std::size_t length)
{
    resize(0);
    const char* const end = text + length;
    const char* start = text;
    std::string name;
    while (start != end) {
        const char* p = start;
        while (p != end && is_name_char(static_cast<unsigned char>(*p)))
            ++p;
        if (p != end && *p != '.') {
            // Handled: parsing stops, the names before this one stay.
            raise(errors::InvalidPath(std::string(text, length)));
            return;
        }
        name.assign(start, p);
        insert(m_size, StrCache(name));
        start = p == end ? end : p + 1;
    }
}

std::string SkinPath::dotted() const
{
    std::string text;
    for (unsigned i = 0; i < m_size; ++i) {
        if (i > 0)
            text += '.';
        text += m_data[i].c_str();
    }
    // A text ending in a dot drops its last empty name; one more dot keeps it.
    if (m_size > 0 && *m_data[m_size - 1].c_str() == '\0')
        text += '.';
    return text;
}

bool operator==(const SkinPath& a, const SkinPath& b)
{
    return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
}

bool operator<(const SkinPath& a, const SkinPath& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

TStream& operator<<(TStream& stream, const SkinPath& path)
{
    if (path.empty())
        stream.write_string(std::string());
    else
        stream.write_cstr(path.dotted().c_str());
    return stream;
}

TStream& operator>>(TStream& stream, SkinPath& path)
{
    const std::string text = stream.read_string();
    try {
        path.parse(text);
    } catch (const errors::InvalidPath& e) {
        stream.error(e.what());
    }
    return stream;
}

BStream& operator<<(BStream& stream, const SkinPath& path)
{
    stream.write_uint(path.size());
    for (const StrCache& name : path)
        stream.write_strcache(name);
    return stream;
}

BStream& operator>>(BStream& stream, SkinPath& path)
{
    // Each name takes at least its 4-byte id: a corrupt count fails here
    // instead of asking for a huge block.
    const unsigned count = stream.require_left(stream.read_uint(), 4);
    path.resize(count);
    for (StrCache& name : path)
        stream.read_strcache(name);
    return stream;
}

void write_error_arg(std::string& out, const SkinPath& path)
{
    out += path.dotted();
}

SkinNodeIterator::SkinNodeIterator(const SkinPath& parent, const std::string& mark, bool sorted)
    : m_path(parent)
{
    skin_enum_ids(parent, mark, m_names);
    // Anonymous names have no text and sort first, among themselves by
    // identity, so that no text is read from them.
    if (sorted)
        m_names.sort([](const StrCache& a, const StrCache& b) {
            if (a.is_unique() || b.is_unique())
                return a.is_unique() && (!b.is_unique() || a < b);
            return StrCache::text_less(a, b);
        });
    m_current = m_names.begin();
    if (valid())
        m_path.insert(m_path.size(), *m_current);
}

void SkinNodeIterator::next()
{
    if (!valid())
        return;
    m_path.pop_back();
    ++m_current;
    if (valid())
        m_path.insert(m_path.size(), *m_current);
}

} // namespace vek
