/*
 * Forwards position and size queries to the buffer and keeps integer properties by key; AutoStream
 * adds the back-reference tables. Recording fills the id-to-pointer index at once and queues the
 * pointer, and the pointer-to-id table takes in the queue only on the next find_id, so readers
 * that look up by id never build it.
 */
#include "base/stream.h"

#include <algorithm>
#include <cstdint>

namespace vek {

Stream::Stream(Buffer* buffer) : m_buffer(buffer) {}

Stream::~Stream() = default;

bool Stream::eof()
{
    return m_buffer->eof();
}

int Stream::seek(int offset, const int& origin)
{
    return m_buffer->seek(offset, origin);
}

int Stream::tell()
{
    // Origin 2 is the current position, so an offset of zero gives back the position without
    // moving it.
    return m_buffer->seek(0, 2);
}

int Stream::size()
{
    return m_buffer->size();
}

void Stream::reset() {}

int Stream::property(unsigned key, int default_value) const
{
    auto found = m_properties.find(key);
    return found == m_properties.end() ? default_value : found->second;
}

void Stream::set_property(unsigned key, int value)
{
    m_properties[key] = value;
}

int Stream::bytes_left()
{
    return m_buffer->remaining();
}

AutoStream::AutoStream(Buffer* buffer) : Stream(buffer) {}

namespace {

// Ids this far past twice the count recorded still go to the vector, so that
// the few read out of order (an object's id before its type name's) stay there.
constexpr std::size_t k_dense_slack = 64;

std::size_t pointer_slot(const void* pointer, std::size_t mask)
{
    // Multiplied by an odd constant, distinct low bits stay distinct, and
    // the high ones are folded in.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    const std::uint64_t mixed = bits * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed ^ (mixed >> 32)) & mask;
}

} // namespace

// Forgets every id in both directions and restarts numbering at 0, so the stream can be used again
// from scratch.
void AutoStream::reset()
{
    m_pointers.clear();
    m_recorded = 0;
    m_ids.clear();
    m_ids_used = 0;
    m_null_id = -1;
    m_unindexed.clear();
    m_next_id = 0;
}

int AutoStream::next_id()
{
    return m_next_id++;
}

void AutoStream::index_id(const void* pointer, int id) const
{
    // Null gets its own field because a null key marks an empty slot.
    if (!pointer) {
        m_null_id = id;
        return;
    }
    // Grows before inserting so the table stays at most half full: at 64 slots with 32 used,
    // adding makes 66 > 64, so it doubles to 128 and reinserts every entry.
    if (2 * (m_ids_used + 1) > m_ids.size()) {
        std::vector<std::pair<const void*, int>> old(std::max<std::size_t>(64, 2 * m_ids.size()));
        old.swap(m_ids);
        m_ids_used = 0;
        for (const auto& [recorded, recorded_id] : old)
            if (recorded)
                index_id(recorded, recorded_id);
    }
    auto& slot = m_ids[id_slot(pointer)];
    if (!slot.first)
        ++m_ids_used;
    slot = {pointer, id};
}

std::size_t AutoStream::id_slot(const void* pointer) const
{
    const std::size_t mask = m_ids.size() - 1;
    std::size_t slot = pointer_slot(pointer, mask);
    while (m_ids[slot].first && m_ids[slot].first != pointer)
        slot = (slot + 1) & mask;
    return slot;
}

int AutoStream::find_id(const void* pointer) const
{
    // In the order recorded: a pointer recorded twice keeps its last id.
    for (const auto& [recorded, id] : m_unindexed)
        index_id(recorded, id);
    m_unindexed.clear();
    if (!pointer)
        return m_null_id;
    // No slot exists before the first non-null pointer is indexed, and the mask in id_slot needs a
    // nonzero size.
    if (m_ids.empty())
        return -1;
    const auto& slot = m_ids[id_slot(pointer)];
    return slot.first ? slot.second : -1;
}

void* AutoStream::find_pointer(int id) const
{
    const Slot* slot = m_pointers.find(id);
    return slot ? slot->pointer : nullptr;
}

void* AutoStream::find_pointer(int id, int& kind) const
{
    const Slot* slot = m_pointers.find(id);
    kind = slot ? slot->kind : 0;
    return slot ? slot->pointer : nullptr;
}

// The pointer waits in the queue until the next find_id; the third argument bounds which ids go to
// the dense vector, 84 after 10 references.
void AutoStream::add_reference(const void* pointer, int id, int kind)
{
    m_unindexed.emplace_back(pointer, id);
    m_pointers.set(id, Slot{const_cast<void*>(pointer), kind}, 2 * m_recorded + k_dense_slack);
    ++m_recorded;
}

} // namespace vek
