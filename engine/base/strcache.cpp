#include "base/strcache.h"

#include "base/exceptions.h"
#include "base/log.h"
#include "base/uniqueaddress.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vek {

namespace {

const char k_empty_text[1] = "";

// The size of the original's reserved range.
constexpr std::size_t k_unique_count = 0x3FFFFFFE;

} // namespace

// Interned texts, zero-terminated, packed into blocks that are never freed
// or moved, so their addresses hold for the life of the process.
class TextStore {
public:
    const char* add(std::string_view text)
    {
        const std::size_t need = text.size() + 1;
        if (need > m_left) {
            const std::size_t size = std::max(need, k_block_size);
            m_blocks.push_back(std::make_unique<char[]>(size));
            m_next = m_blocks.back().get();
            m_left = size;
        }
        char* stored = m_next;
        std::memcpy(stored, text.data(), text.size());
        stored[text.size()] = '\0';
        m_next += need;
        m_left -= need;
        return stored;
    }

private:
    static constexpr std::size_t k_block_size = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};

// The stored texts by hash: open addressing with linear probing over slots
// that hold a text's address, hash and length, so that a probe reads the
// text itself only when both match. Growing moves slots, never texts.
class TextIndex {
public:
    const char* find_or_add(std::string_view text, TextStore& store)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const std::size_t hash = std::hash<std::string_view>()(text);
        for (std::size_t i = first_slot(hash);; i = next_slot(i)) {
            Slot& slot = m_slots[i];
            if (!slot.text) {
                slot = Slot{store.add(text), hash, text.size()};
                ++m_count;
                return slot.text;
            }
            if (slot.hash == hash && slot.length == text.size() &&
                std::memcmp(slot.text, text.data(), text.size()) == 0)
                return slot.text;
        }
    }

private:
    struct Slot {
        const char* text = nullptr;
        std::size_t hash = 0;
        std::size_t length = 0;
    };

    std::size_t first_slot(std::size_t hash) const { return hash & (m_slots.size() - 1); }
    std::size_t next_slot(std::size_t i) const { return (i + 1) & (m_slots.size() - 1); }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(m_slots.size() * 2, 1024));
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (!slot.text)
                continue;
            std::size_t i = first_slot(slot.hash);
            while (m_slots[i].text)
                i = next_slot(i);
            m_slots[i] = slot;
        }
    }

    // A power of two in size, at most half full.
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

struct StrCachePool::Impl {
    TextStore store;
    TextIndex index;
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
    return m_impl->index.find_or_add(text, m_impl->store);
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
