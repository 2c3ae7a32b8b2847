// Typed signals. Every signal of one signature shares one connection
// table, keyed by the signal's address; a connection carries an owner so
// that an object can drop all its connections at once. Instant connections
// run inside the emit; deferred ones become one-shot scheduler tasks of the
// connection's owner.
#pragma once

#include <boost/function.hpp>

#include <cstdint>
#include <iterator>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace vek {

namespace detail {

// Deferred calls go to the scheduler, which lives above this library and
// installs itself here while it exists; with none installed, a deferred
// call has nowhere to run and is dropped.
using DeferredScheduler = void (*)(const boost::function<void()>& call, const void* owner);
void set_deferred_scheduler(DeferredScheduler scheduler);
void schedule_deferred(const boost::function<void()>& call, const void* owner);

} // namespace detail

namespace sign_deffered_impl {

template <class Sig, class F>
struct store_tuple;

// One emit's call, with the arguments as they were at the emit.
template <class F, class... A>
struct store_tuple<void(A...), F> {
    F target;
    std::tuple<std::decay_t<A>...> arguments;

    void operator()() { std::apply(target, arguments); }
};

template <class Sig, class F>
struct call_tuple;

template <class F, class... A>
struct call_tuple<void(A...), F> {
    F target;
    const void* owner;

    void operator()(A... args) const
    {
        const boost::function<void()> call =
            store_tuple<void(A...), F>{target, std::tuple<std::decay_t<A>...>(args...)};
        detail::schedule_deferred(call, owner);
    }
};

} // namespace sign_deffered_impl

template <class Sig>
class SignalTable;

template <class... A>
class SignalTable<void(A...)> {
public:
    using Function = boost::function<void(A...)>;

    int references() const { return m_references; }
    void add_ref() { ++m_references; }
    // One reference less; the table goes when none is left.
    static void release(SignalTable* table)
    {
        if (--table->m_references <= 0)
            delete table;
    }

    void insert(std::uintptr_t key, Function function, const void* owner)
    {
        // A multimap inserts after the entries already under the key, which
        // keeps each signal's connection order.
        m_entries.emplace(key, Entry{std::move(function), owner, true});
    }

    void remove(std::uintptr_t key)
    {
        remove_if(key, [](const Entry&) { return true; });
    }
    void remove(std::uintptr_t key, const void* owner)
    {
        remove_if(key, [owner](const Entry& entry) { return entry.owner == owner; });
    }

    // A live entry is under the key: one that an emit now would call.
    bool has_live(std::uintptr_t key) const
    {
        const auto end = m_entries.upper_bound(key);
        for (auto it = m_entries.lower_bound(key); it != end; ++it)
            if (it->second.live)
                return true;
        return false;
    }

    // Calls the entries under `key` in order. Each entry's successor is taken
    // before the entry runs, and the range's end is fixed at the start.
    // Entries removed while an emit runs are only marked and erased once the
    // last emit on the table has returned, so a running function, the
    // successor and the end all stay valid whatever the functions connect or
    // disconnect.
    template <class... Args>
    void emit(std::uintptr_t key, Args&... args)
    {
        EmitScope scope(*this);
        auto it = m_entries.lower_bound(key);
        const auto end = m_entries.upper_bound(key);
        // A signal made during the emit may sort in before the fixed end;
        // its entries are not this signal's.
        while (it != end && it->first == key) {
            const auto next = std::next(it);
            if (it->second.live)
                it->second.function(args...);
            it = next;
        }
    }

private:
    struct Entry {
        Function function;
        const void* owner;
        bool live;
    };
    using Map = std::multimap<std::uintptr_t, Entry>;

    class EmitScope {
    public:
        explicit EmitScope(SignalTable& table) : m_table(table)
        {
            // The reference keeps the table while a function destroys the
            // last signal of the signature.
            m_table.add_ref();
            ++m_table.m_emitting;
        }
        ~EmitScope()
        {
            if (--m_table.m_emitting == 0 && m_table.m_has_dead) {
                m_table.m_has_dead = false;
                for (auto it = m_table.m_entries.begin(); it != m_table.m_entries.end();)
                    it = it->second.live ? std::next(it) : m_table.m_entries.erase(it);
            }
            release(&m_table);
        }
        EmitScope(const EmitScope&) = delete;
        EmitScope& operator=(const EmitScope&) = delete;

    private:
        SignalTable& m_table;
    };

    template <class Pred>
    void remove_if(std::uintptr_t key, Pred pred)
    {
        auto it = m_entries.lower_bound(key);
        const auto end = m_entries.upper_bound(key);
        while (it != end) {
            if (!it->second.live || !pred(it->second)) {
                ++it;
            } else if (m_emitting > 0) {
                it->second.live = false;
                m_has_dead = true;
                ++it;
            } else {
                it = m_entries.erase(it);
            }
        }
    }

    Map m_entries;
    int m_references = 0;
    int m_emitting = 0;
    bool m_has_dead = false;
};

template <class Sig>
class Signal;
class Connections;

template <class... A>
class Signal<void(A...)> {
public:
    using Table = SignalTable<void(A...)>;
    using Function = typename Table::Function;

    Signal() : m_table(shared_table()) { m_table->add_ref(); }
    // Connections belong to a signal's address: a copy starts without any.
    Signal(const Signal&) : Signal() {}
    Signal& operator=(const Signal&) { return *this; }
    ~Signal()
    {
        m_table->remove(key());
        release_table(m_table);
    }

    // An instant connection: `target` runs inside every emit.
    template <class F>
    void connect(F target, const void* owner)
    {
        m_table->insert(key(), Function(std::move(target)), owner);
    }

    // A deferred connection: every emit schedules `target`, with the emit's
    // arguments, as a one-shot task of `owner`, run on a later step or when
    // the owner's tasks are removed, whichever comes first.
    template <class F>
    void connect_deferred(F target, const void* owner)
    {
        using Deferred = sign_deffered_impl::call_tuple<void(A...), F>;
        m_table->insert(key(), Function(Deferred{std::move(target), owner}), owner);
    }

    // Drops this signal's connections of `owner`; other signals keep theirs.
    void disconnect(const void* owner) { m_table->remove(key(), owner); }

    void emit(A... args) const { m_table->emit(key(), args...); }
    // Something listens: an emit now would call a connection.
    bool connected() const { return m_table->has_live(key()); }

    // Created on first use; the holder's reference goes at process exit, the
    // table itself with the last signal.
    static Table* shared_table()
    {
        static TableHolder holder;
        return holder.table;
    }
    static void release_table(Table* table) { Table::release(table); }

private:
    friend class Connections;

    struct TableHolder {
        Table* table = new Table;
        TableHolder() { table->add_ref(); }
        ~TableHolder() { release_table(table); }
    };

    std::uintptr_t key() const { return reinterpret_cast<std::uintptr_t>(this); }

    Table* m_table;
};

// The connections an owner makes through it, all ended together: by
// disconnect_all() or when the list goes. An object that connects through
// its list cannot leave a connection behind. The list holds each signal's
// table and key, not the signal, so a signal gone first does no harm.
class Connections {
public:
    explicit Connections(const void* owner) : m_owner(owner) {}
    ~Connections() { disconnect_all(); }
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    template <class... A, class F>
    void connect(Signal<void(A...)>& signal, F target)
    {
        signal.connect(std::move(target), m_owner);
        keep(signal);
    }
    template <class... A, class F>
    void connect_deferred(Signal<void(A...)>& signal, F target)
    {
        signal.connect_deferred(std::move(target), m_owner);
        keep(signal);
    }

    // Drops the owner's connections of every signal connected through the
    // list; calls already deferred still run as the scheduler has them.
    void disconnect_all()
    {
        std::vector<Link> links;
        links.swap(m_links);
        for (const Link& link : links)
            link.end(link.table, link.key, m_owner);
    }

private:
    struct Link {
        void* table;
        std::uintptr_t key;
        void (*end)(void* table, std::uintptr_t key, const void* owner);
    };

    template <class... A>
    void keep(Signal<void(A...)>& signal)
    {
        using Table = SignalTable<void(A...)>;
        signal.m_table->add_ref();
        m_links.push_back(Link{signal.m_table, signal.key(), [](void* table, std::uintptr_t key, const void* owner) {
                                   Table* typed = static_cast<Table*>(table);
                                   typed->remove(key, owner);
                                   Table::release(typed);
                               }});
    }

    const void* m_owner;
    std::vector<Link> m_links;
};

} // namespace vek
