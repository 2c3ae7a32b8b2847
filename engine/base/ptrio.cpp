#include "base/ptrio.h"

#include "base/idindex.h"
#include "base/log.h"
#include "base/refcounter.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace vek {

void report_pointer_text()
{
    report_assertion("engine/base/ptrio", 36, "Unimplemented code reached.");
}

struct BStream::ObjectTable {
    // An object this stream has read.
    struct Entry {
        int id = -1;
        // The descriptor of the class created, and the complete object; no
        // descriptor once the entry is discarded.
        rtti::TypeDesc* desc = nullptr;
        void* object = nullptr;
        // The block counted pointers to it were bound to; one ref held here,
        // so that a dead object is seen (its block's object is cleared).
        RefCounter* block = nullptr;
        // What `block` held when bound: a dead object's block may be taken by
        // another object later in the stream, and is then not empty.
        const void* bound = nullptr;
        // One use of `block` held until the outermost read ends.
        bool use_held = false;
        // The count of an object read through intrusive pointers, one held
        // here for the stream's life: a body may take the object and let go,
        // and the stream may still name it after.
        IntrusiveTarget* intrusive = nullptr;
    };

    ObjectTable() = default;
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    ~ObjectTable()
    {
        release_uses();
        // In the order of their ids, as the objects were read from our files.
        std::vector<std::size_t> order;
        if (!ascending) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                order.push_back(i);
            std::sort(order.begin(), order.end(),
                      [this](std::size_t a, std::size_t b) { return entries[a].id < entries[b].id; });
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Entry& entry = entries[ascending ? i : order[i]];
            if (!entry.desc)
                continue;
            if (entry.block)
                RefCounter::release(entry.block);
            // What nothing else took goes with the stream. Others may die
            // here too, but never one held by this table.
            if (entry.intrusive && --entry.intrusive->m_refs <= 0) {
                entry.desc->destruct(entry.object);
                entry.desc->deallocate(entry.object);
            }
        }
        // Objects written through counted pointers may die now.
        for (RefCounter* block : written) {
            RefCounter::release_use(block);
            RefCounter::release(block);
        }
    }

    Entry* find(int id)
    {
        const std::size_t* index = by_id.find(id);
        return index ? &entries[*index - 1] : nullptr;
    }

    // The entry for a new object under `id`; one already there is replaced,
    // its block released. `dense_limit` as for IdIndex::set.
    Entry& add(int id, const Entry& value, std::size_t dense_limit)
    {
        Entry* entry = find(id);
        if (entry) {
            if (entry->block)
                RefCounter::release(entry->block);
        } else {
            if (id <= highest_id)
                ascending = false;
            highest_id = std::max(highest_id, id);
            entries.emplace_back();
            by_id.set(id, entries.size(), dense_limit);
            entry = &entries.back();
        }
        *entry = value;
        entry->id = id;
        return *entry;
    }

    void release_uses()
    {
        // Releasing may delete objects whose destructors release others;
        // nothing of this table is touched by them.
        std::vector<std::pair<int, RefCounter*>> held;
        for (int id : holding) {
            if (Entry* entry = find(id); entry && entry->use_held) {
                entry->use_held = false;
                held.emplace_back(id, entry->block);
            }
        }
        holding.clear();
        for (const auto& entry : held)
            RefCounter::release_use(entry.second);
        // What nothing took died here: its id must not name it again, even
        // once its block or its address has gone to another object.
        for (const auto& [id, block] : held)
            if (!block->object)
                forget(id);
    }

    // Takes the entry of a dead object out of the table.
    void forget(int id)
    {
        Entry* found = find(id);
        if (!found)
            return;
        RefCounter* block = found->block;
        *found = Entry();
        by_id.erase(id);
        if (block)
            RefCounter::release(block);
    }

    // Takes a partly read object out of the table and disposes of it;
    // `intrusive` is its intrusive count, without the hold the reader took
    // for its body (the table's own hold is dropped here).
    void discard(int id, IntrusiveTarget* intrusive)
    {
        Entry* found = find(id);
        if (!found)
            return;
        const Entry entry = *found;
        *found = Entry();
        by_id.erase(id);
        holding.erase(std::remove(holding.begin(), holding.end(), id), holding.end());
        if (entry.intrusive)
            --entry.intrusive->m_refs;

        if (entry.use_held) {
            // Counted pointers read inside its body (a cycle back to it) own
            // it too: release it through its counts, so that it is deleted
            // once, by the last of them.
            RefCounter::release_use(entry.block);
        } else if (!intrusive || intrusive->m_refs <= 0) {
            // Intrusive pointers read inside it would own it otherwise.
            entry.desc->destruct(entry.object);
            entry.desc->deallocate(entry.object);
        }
        if (entry.block)
            RefCounter::release(entry.block);
    }

    // In the order read; a discarded one keeps its place, emptied.
    std::vector<Entry> entries;
    // Entry positions, counted from 1, by id.
    IdIndex<std::size_t> by_id;
    // Whether the entries' ids rise in the order read (always, from our writer).
    bool ascending = true;
    int highest_id = std::numeric_limits<int>::min();
    // Ids of entries whose use is held.
    std::vector<int> holding;
    // Nesting of reads of object references.
    int depth = 0;
    // Object bodies being read, each inside the one before.
    int bodies = 0;
    // Blocks of objects written through counted pointers, one ref and one use
    // each: an object freed mid-stream could leave its address to another,
    // which would then be written as a reference to the first.
    std::set<RefCounter*> written;
};

BStream::ReadScope::ReadScope(BStream& stream)
{
    stream.objects();
    m_table = stream.m_objects;
    ++m_table->depth;
}

BStream::ReadScope::~ReadScope()
{
    if (--m_table->depth == 0)
        m_table->release_uses();
}

BStream::ObjectTable& BStream::objects()
{
    if (!m_objects)
        m_objects = std::make_shared<ObjectTable>();
    return *m_objects;
}

bool BStream::write_object_ref(const void* complete, const std::type_info& dynamic_type)
{
    // Any id but -1 is known: objects entered by the caller may have negative ones.
    const int known = find_id(complete);
    if (known != -1) {
        write_int(known);
        return false;
    }
    // The object's id comes before its type name's.
    const int id = next_id();
    add_reference(complete, id);
    write_int(id);
    write_type(type_of_info(dynamic_type));
    return true;
}

void BStream::hold_written(RefCounter* block)
{
    if (objects().written.insert(block).second) {
        intrusive_ptr_add_ref(block);
        ++block->uses;
    }
}

void* BStream::known_object(const ObjectKind& kind, int id, void* known)
{
    // Only an object this reader recorded, and that still lives, may be
    // named: the same ids also name strings, type names and blocks.
    ObjectTable::Entry* entry = objects().find(id);
    if (!entry || entry->object != known || (entry->block && entry->block->object != entry->bound)) {
        error("invalid object reference");
        return nullptr;
    }
    void* object = entry->desc->cast(known, *kind.type);
    if (!object)
        raise(errors::ObjectTypeMismatch(entry->desc->key, *kind.type));
    return object;
}

void* BStream::read_known_object_ref(const ObjectKind& kind)
{
    const int id = read_int();
    if (id == -1)
        return nullptr;
    void* known = find_pointer(id);
    if (!known) {
        error("invalid object reference");
        return nullptr;
    }
    return known_object(kind, id, known);
}

void BStream::enter_object(const void* complete, const std::type_info& dynamic_type, int id)
{
    rtti::TypeDesc* desc = TypeRegistry::get_type(type_of_info(dynamic_type));
    if (!desc)
        return;
    add_reference(complete, id);
    // No block and no intrusive count: the stream never releases it.
    ObjectTable::Entry entry;
    entry.desc = desc;
    entry.object = const_cast<void*>(complete);
    objects().add(id, entry, dense_ids());
}

void* BStream::read_object_ref(const ObjectKind& kind, int& id, bool& created)
{
    ObjectTable& table = objects();
    created = false;
    id = read_int();
    if (id == -1)
        return nullptr;

    if (void* known = find_pointer(id))
        return known_object(kind, id, known);

    created = true;
    if (table.bodies >= k_max_object_depth) {
        error("objects nested too deeply");
        return nullptr;
    }
    const Type type = read_type();
    // The type name was due the next id; one that took the object's own
    // would leave a string reference to the id reading the object as text.
    if (find_pointer(id)) {
        error("invalid object reference");
        return nullptr;
    }
    void* complete = rtti::create(type);
    if (!complete)
        return nullptr;
    rtti::TypeDesc* desc = TypeRegistry::find_type(type);
    // Whatever the stream says, the object must be what the caller expects.
    void* object = nullptr;
    try {
        object = desc->cast(complete, *kind.type);
    } catch (...) {
        desc->destruct(complete);
        desc->deallocate(complete);
        throw;
    }
    if (!object) {
        desc->destruct(complete);
        desc->deallocate(complete);
        raise(errors::ObjectTypeMismatch(desc->key, *kind.type));
        return nullptr;
    }

    // Recorded before its body is read, so references back to it resolve.
    add_reference(complete, id);
    ObjectTable::Entry entry;
    entry.desc = desc;
    entry.object = complete;
    table.add(id, entry, dense_ids());

    IntrusiveTarget* intrusive = kind.intrusive(object);
    if (intrusive)
        ++intrusive->m_refs;
    ++table.bodies;
    try {
        desc->read(*this, complete);
    } catch (...) {
        --table.bodies;
        if (intrusive)
            --intrusive->m_refs;
        table.discard(id, intrusive);
        throw;
    }
    --table.bodies;
    // The hold taken for the body stays with the table.
    if (intrusive) {
        if (ObjectTable::Entry* entry = table.find(id))
            entry->intrusive = intrusive;
        else
            --intrusive->m_refs;
    }

    // A shared object's block, read in its body, must be its own: counted
    // pointers made later from the raw object would own another one.
    if (const SharedObject* shared = kind.shared(object)) {
        RefCounter* block = shared->ref_counter();
        shared->attach_to(block);
        if (block->object != shared) {
            table.discard(id, intrusive);
            error("invalid block reference");
            return nullptr;
        }
    }
    return object;
}

void* BStream::read_shared_ref(const ObjectKind& kind, RefCounter*& block)
{
    int id = -1;
    bool created = false;
    void* object = read_object_ref(kind, id, created);
    if (!object) {
        // A known object refused (a handled error) still has its block
        // reference; a new one left its body unread anyway.
        if (id != -1 && !created)
            read_ref_counter();
        return nullptr;
    }
    try {
        block = bind_block(id, read_ref_counter(), kind.shared(object), object, kind.deleter);
    } catch (...) {
        // A new object nothing could bind is disposed of as a partly read one.
        if (created)
            objects().discard(id, kind.intrusive(object));
        throw;
    }
    if (!block && created)
        objects().discard(id, kind.intrusive(object));
    return block ? object : nullptr;
}

RefCounter* BStream::bind_block(int id, RefCounter* block, const SharedObject* shared, void* object,
                                void (*deleter)(void*))
{
    ObjectTable& table = objects();
    ObjectTable::Entry* entry = table.find(id);
    if (!entry)
        return nullptr;

    if (shared) {
        // A shared object's pointers all use its own block, which its body
        // read; a block the stream pairs with it otherwise is not used.
        block = shared->ref_counter();
        if (!block->object)
            shared->attach_to(block);
        if (block->object != shared || (entry->block && entry->block != block)) {
            error("invalid block reference");
            return nullptr;
        }
    } else if (entry->block) {
        if (block != entry->block) {
            error("invalid block reference");
            return nullptr;
        }
    } else {
        // The id may name something else than a block (read_ref_counter
        // then refused it); and a block that already owns an object cannot
        // take a second one.
        if (!block || block->object) {
            error("invalid block reference");
            return nullptr;
        }
        block->object = object;
        block->deleter = deleter;
    }

    if (!entry->block) {
        RefCounter::reset_ptr(entry->block, block);
        entry->bound = block->object;
    }
    if (!entry->use_held && table.depth > 0) {
        // Until the outermost read ends, nothing read inside it may delete
        // the object by dropping the last counted pointer to it.
        ++block->uses;
        entry->use_held = true;
        table.holding.push_back(id);
    }
    return block;
}

} // namespace vek
