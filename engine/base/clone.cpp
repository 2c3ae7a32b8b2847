#include "base/clone.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <boost/pool/pool_alloc.hpp>

#include <functional>
#include <map>
#include <vector>

namespace vek {

namespace {

// Deep copies of sprite trees insert many small entries: the nodes come
// from a pool.
using CopyMap = std::map<const void*, void*, std::less<const void*>,
                         boost::fast_pool_allocator<std::pair<const void* const, void*>>>;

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
                copies[undo.source] = undo.previous;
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

rtti::TypeDesc* clone_desc(const Type& dynamic_type)
{
    rtti::TypeDesc* desc = TypeRegistry::find_type(dynamic_type);
    if (!desc)
        raise(errors::TypeNotFound(dynamic_type));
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
    return state().copies.count(source) != 0;
}

void* CloneScope::find_complete(const void* source)
{
    const CopyMap& copies = state().copies;
    auto found = copies.find(source);
    return found == copies.end() ? nullptr : found->second;
}

void CloneScope::record(const void* source, void* copy)
{
    CloneState& s = state();
    auto found = s.copies.find(source);
    const bool existed = found != s.copies.end();
    s.journal.push_back(Undo{source, existed, existed ? found->second : nullptr});
    s.copies[source] = copy;
}

void* CloneScope::copy_complete(const rtti::TypeDesc* desc, const void* source)
{
    CloneScope scope;
    CloneState& s = state();
    auto found = s.copies.find(source);
    if (found != s.copies.end())
        return found->second;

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
