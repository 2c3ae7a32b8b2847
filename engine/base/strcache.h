// Interned strings: one pointer, compared by identity.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vek {

class StrCache {
public:
    StrCache();
    StrCache(const char* text);
    StrCache(const std::string& text);
    StrCache& operator=(const std::string& text);

    // A fresh identity with no text that equals nothing else.
    static StrCache make_unique();

    bool is_unique() const;
    bool empty() const;
    // "" for an anonymous value.
    const char* c_str() const;
    int length() const;

    // Byte order of the texts, for sorting by name; values compare by identity.
    static bool text_less(const StrCache& a, const StrCache& b);

    // The identity, for streams that write back-references.
    const void* id() const { return m_text; }

    friend bool operator==(const StrCache& a, const StrCache& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const StrCache& a, const StrCache& b) { return a.m_text != b.m_text; }
    friend bool operator<(const StrCache& a, const StrCache& b)
    {
        return reinterpret_cast<std::uintptr_t>(a.m_text) < reinterpret_cast<std::uintptr_t>(b.m_text);
    }

private:
    friend class BStream;
    explicit StrCache(const char* interned, int) : m_text(interned) {}

    const char* m_text;
};

class StrCachePool {
public:
    static StrCachePool& instance();

    // The stored copy of a zero-terminated text; the shared empty text for "".
    const char* intern(const char* text);
    bool is_unique(const void* value) const;
    const char* next_unique();

    static const char* empty_text();

private:
    StrCachePool();
    ~StrCachePool();
    struct Impl;
    Impl* m_impl;
};

// Message arguments print as quoted strings.
void write_error_arg(std::string& out, const StrCache& value);

} // namespace vek

template <>
struct std::hash<vek::StrCache> {
    std::size_t operator()(const vek::StrCache& value) const noexcept
    {
        return std::hash<const void*>()(value.id());
    }
};
