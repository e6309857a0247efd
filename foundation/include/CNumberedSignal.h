#pragma once

// A multicast signal whose listeners are known by number. Every listener
// added gets the next index, counted from 0; the index names that listener
// for its whole life, for removing, blocking and unblocking it. Indexes never
// shift and are never reused: a removed listener keeps its entry, now
// disconnected, so the list grows by one entry per listener ever added.
//
// Listeners run in ascending group order, and within a group in the order of
// adding, so listeners that all join one group run in the order of adding.
// A listener may add, remove, block or unblock listeners of the signal that
// is calling it; one added during a firing is first called by the next
// firing. An exception thrown by a listener ends the firing and reaches the
// firer.
//
// An index outside 0 to lastIndex() is ignored. The signal's own lock makes
// firing safe beside the thread that changes the listeners; the listener
// list itself belongs to one thread.

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/last_value.hpp>
#include <boost/signals2/shared_connection_block.hpp>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <utility>
#include <vector>

template <class Signature> class CNumberedSignal;

template <class... Args> class CNumberedSignal<void(Args...)> {
public:
    using Listener = boost::function<void(Args...)>;
    using Signal = boost::signals2::signal<void(Args...), boost::signals2::last_value<void>, int,
        std::less<int>, Listener>;

    CNumberedSignal() = default;
    CNumberedSignal(const CNumberedSignal&) = delete;
    CNumberedSignal& operator=(const CNumberedSignal&) = delete;

    // Disconnects in index order before the signal lets go of its copies of
    // the listeners, so none of them can run once destruction has begun.
    ~CNumberedSignal()
    {
        for (Entry& entry : m_entries)
            entry.connection.disconnect();
    }

    // Connects a copy of listener at the back of group; returns its index.
    int add(const Listener& listener, int group)
    {
        return record(m_signal.connect(group, listener, boost::signals2::at_back));
    }

    void remove(int index)
    {
        if (!isValid(index))
            return;
        Entry& entry = m_entries[size_t(index)];
        entry.connection.disconnect();
        entry.blocker.unblock();
    }

    // Blocking is a flag, not a count: one unblock undoes any number of blocks.
    void block(int index)
    {
        if (isValid(index))
            setBlocked(m_entries[size_t(index)], true);
    }
    void unblock(int index)
    {
        if (isValid(index))
            setBlocked(m_entries[size_t(index)], false);
    }
    // Only the listeners present now: one added later starts unblocked.
    void blockAll()
    {
        for (Entry& entry : m_entries)
            setBlocked(entry, true);
    }
    void unblockAll()
    {
        for (Entry& entry : m_entries)
            setBlocked(entry, false);
    }

    // The index given out last, removed listeners counted; -1 before the first.
    int lastIndex() const { return int(m_entries.size()) - 1; }
    bool isValid(int index) const { return index >= 0 && size_t(index) < m_entries.size(); }
    bool isConnected(int index) const
    {
        return isValid(index) && m_entries[size_t(index)].connection.connected();
    }
    bool isBlocked(int index) const { return isValid(index) && m_entries[size_t(index)].blocker.blocking(); }

    // Calls every connected, unblocked listener. By-value arguments reach each
    // listener as a copy; reference and pointer arguments are the caller's.
    template <class... Given> void operator()(Given&&... args) { m_signal(std::forward<Given>(args)...); }

private:
    struct Entry {
        explicit Entry(const boost::signals2::connection& c)
            : connection(c)
            , blocker(c, false)
        {
        }
        boost::signals2::connection connection;
        boost::signals2::shared_connection_block blocker;
    };

    int record(const boost::signals2::connection& connection)
    {
        // A listener without an entry could never be removed: take it out
        // again when the entry cannot be stored.
        boost::signals2::scoped_connection guard(connection);
        m_entries.emplace_back(connection);
        guard.release();
        return lastIndex();
    }

    static void setBlocked(Entry& entry, bool blocked)
    {
        if (!entry.connection.connected())
            return;
        if (blocked)
            entry.blocker.block();
        else
            entry.blocker.unblock();
    }

    // In this order the signal, with its copies of the listeners, goes
    // before the list.
    std::vector<Entry> m_entries;
    Signal m_signal;
};
