#include "base/clone.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <cstdint>

#include <algorithm>
#include <vector>

namespace vek {

namespace {

// Source to copy, by address: open addressing with linear probing, since a
// tree copy records every node and looks most of them up again.
class CopyMap {
public:
    // The copy recorded for the source, or null when there is none (a
    // recorded null is an excluded source).
    void* const* find(const void* source) const
    {
        if (m_count == 0)
            return nullptr;
        for (std::size_t i = slot_of(source);; i = (i + 1) & mask()) {
            if (m_slots[i].source == source)
                return &m_slots[i].copy;
            if (!m_slots[i].source)
                return nullptr;
        }
    }

    void assign(const void* source, void* copy)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        std::size_t i = slot_of(source);
        while (m_slots[i].source && m_slots[i].source != source)
            i = (i + 1) & mask();
        if (!m_slots[i].source)
            ++m_count;
        m_slots[i] = {source, copy};
    }

    void erase(const void* source)
    {
        if (m_count == 0)
            return;
        std::size_t i = slot_of(source);
        while (m_slots[i].source != source) {
            if (!m_slots[i].source)
                return;
            i = (i + 1) & mask();
        }
        // Entries after the hole that probed past it move back into it.
        for (std::size_t j = (i + 1) & mask(); m_slots[j].source; j = (j + 1) & mask()) {
            const std::size_t home = slot_of(m_slots[j].source);
            if (((j - home) & mask()) >= ((j - i) & mask())) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = {};
        --m_count;
    }

    void clear()
    {
        if (m_count == 0)
            return;
        // A huge copy does not leave every later one clearing its table.
        if (m_slots.size() > 4096)
            std::vector<Slot>().swap(m_slots);
        else
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_count = 0;
    }

private:
    struct Slot {
        const void* source = nullptr;
        void* copy = nullptr;
    };

    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t slot_of(const void* source) const
    {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(source));
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask();
    }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_count = 0;
        for (const Slot& slot : old)
            if (slot.source)
                assign(slot.source, slot.copy);
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// What an entry held before a record, so that a failed copy can take back
// the entries made while it ran.
struct Undo {
    const void* source;
    bool existed;
    void* previous;
};

struct CloneState {
    int depth = 0;
    CopyMap copies;
    std::vector<Undo> journal;

    void undo_to(std::size_t mark)
    {
        while (journal.size() > mark) {
            const Undo& undo = journal.back();
            if (undo.existed)
                copies.assign(undo.source, undo.previous);
            else
                copies.erase(undo.source);
            journal.pop_back();
        }
    }
};

// Built on first use, so copies made from static initialisers find it.
CloneState& state()
{
    static CloneState s;
    return s;
}

} // namespace

namespace detail {

rtti::TypeDesc* clone_desc(const std::type_info& dynamic_type)
{
    // A tree copy asks for a few classes many times over: the last answer
    // per class is kept until the registry changes.
    struct Slot {
        const std::type_info* info = nullptr;
        rtti::TypeDesc* desc = nullptr;
        unsigned generation = 0;
    };
    static Slot s_slots[16];
    Slot& slot = s_slots[(reinterpret_cast<std::uintptr_t>(&dynamic_type) >> 4) & 15];
    const unsigned generation = TypeRegistry::generation();
    if (slot.info == &dynamic_type && slot.generation == generation)
        return slot.desc;
    const Type& type = type_of_info(dynamic_type);
    rtti::TypeDesc* desc = TypeRegistry::find_type(type);
    if (!desc) {
        raise(errors::TypeNotFound(type));
        return nullptr;
    }
    slot = {&dynamic_type, desc, generation};
    return desc;
}

} // namespace detail

CloneScope::CloneScope()
{
    ++state().depth;
}

CloneScope::~CloneScope()
{
    CloneState& s = state();
    if (--s.depth <= 0) {
        s.copies.clear();
        s.journal.clear();
    }
}

int CloneScope::depth()
{
    return state().depth;
}

bool CloneScope::has_complete(const void* source)
{
    return state().copies.find(source) != nullptr;
}

void* CloneScope::find_complete(const void* source)
{
    void* const* found = state().copies.find(source);
    return found ? *found : nullptr;
}

void CloneScope::record(const void* source, void* copy)
{
    CloneState& s = state();
    void* const* found = s.copies.find(source);
    s.journal.push_back(Undo{source, found != nullptr, found ? *found : nullptr});
    s.copies.assign(source, copy);
}

void* CloneScope::copy_complete(const rtti::TypeDesc* desc, const void* source)
{
    CloneScope scope;
    CloneState& s = state();
    if (void* const* found = s.copies.find(source))
        return *found;

    void* copy = desc->allocate();
    if (!copy)
        return nullptr;
    const std::size_t mark = s.journal.size();
    record(source, copy);
    try {
        desc->copy(source, copy);
    } catch (...) {
        // The copies made inside were freed as the copy unwound: an outer
        // scope that catches this and goes on must not hand them out.
        s.undo_to(mark);
        desc->deallocate(copy);
        throw;
    }
    return copy;
}

} // namespace vek
