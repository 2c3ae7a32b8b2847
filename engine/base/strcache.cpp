#include "base/strcache.h"

#include "base/exceptions.h"
#include "base/log.h"
#include "base/uniqueaddress.h"

#include <cstring>
#include <set>

namespace vek {

namespace {

const char k_empty_text[1] = "";

// The size of the original's reserved range.
constexpr std::size_t k_unique_count = 0x3FFFFFFE;

} // namespace

struct StrCachePool::Impl {
    std::set<std::string, std::less<>> texts;
    UniqueAddressRange unique{k_unique_count};
};

StrCachePool::StrCachePool() : m_impl(new Impl) {}

StrCachePool::~StrCachePool()
{
    delete m_impl;
}

StrCachePool& StrCachePool::instance()
{
    // Never destroyed: static objects of any unit may still hold and print
    // interned names while the program exits.
    static StrCachePool* pool = new StrCachePool;
    return *pool;
}

const char* StrCachePool::empty_text()
{
    return k_empty_text;
}

const char* StrCachePool::intern(const char* text)
{
    if (!text || !*text)
        return k_empty_text;
    auto found = m_impl->texts.find(std::string_view(text));
    if (found == m_impl->texts.end())
        found = m_impl->texts.emplace(text).first;
    return found->c_str();
}

bool StrCachePool::is_unique(const void* value) const
{
    return m_impl->unique.contains(reinterpret_cast<std::uintptr_t>(value));
}

const char* StrCachePool::next_unique()
{
    try {
        return reinterpret_cast<const char*>(m_impl->unique.next());
    } catch (const errors::UniqueAddressOverflow&) {
        report_assertion("engine/base/strcache", 73, "Unique adress buffer overflow");
        throw;
    }
}

StrCache::StrCache() : m_text(k_empty_text) {}

StrCache::StrCache(const char* text) : m_text(StrCachePool::instance().intern(text)) {}

StrCache::StrCache(const std::string& text) : m_text(StrCachePool::instance().intern(text.c_str())) {}

StrCache& StrCache::operator=(const std::string& text)
{
    m_text = StrCachePool::instance().intern(text.c_str());
    return *this;
}

StrCache StrCache::make_unique()
{
    return StrCache(StrCachePool::instance().next_unique(), 0);
}

bool StrCache::is_unique() const
{
    return m_text != k_empty_text && StrCachePool::instance().is_unique(m_text);
}

bool StrCache::empty() const
{
    return m_text == k_empty_text;
}

const char* StrCache::c_str() const
{
    return is_unique() ? k_empty_text : m_text;
}

int StrCache::length() const
{
    return static_cast<int>(std::strlen(c_str()));
}

bool StrCache::text_less(const StrCache& a, const StrCache& b)
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

void write_error_arg(std::string& out, const StrCache& value)
{
    detail::append_quoted(out, value.c_str());
}

} // namespace vek
