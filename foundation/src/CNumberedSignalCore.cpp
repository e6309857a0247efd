#include "CNumberedSignalCore.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/last_value.hpp>
#include <boost/signals2/shared_connection_block.hpp>
#include <boost/signals2/signal.hpp>
#include <atomic>
#include <functional>
#include <vector>

class CNumberedSignalCore::Private {
public:
    using Signal = boost::signals2::signal<void(void*), boost::signals2::last_value<void>, int,
        std::less<int>, Slot>;

    struct Entry {
        explicit Entry(const boost::signals2::connection& c)
            : connection(c)
            , blocker(c, false)
        {
        }
        boost::signals2::connection connection;
        boost::signals2::shared_connection_block blocker;
    };

    Entry* entry(int index)
    {
        return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : nullptr;
    }
    const Entry* entry(int index) const
    {
        return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : nullptr;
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
    std::vector<Entry> entries;
    Signal signal;
    // Listeners ever added, read by firing threads without the list.
    std::atomic<int> added { 0 };
};

CNumberedSignalCore::CNumberedSignalCore()
    : d(new Private)
{
}

CNumberedSignalCore::~CNumberedSignalCore()
{
    for (Private::Entry& entry : d->entries)
        entry.connection.disconnect();
}

int CNumberedSignalCore::add(const Slot& slot, int group)
{
    // A listener without an entry could never be removed: take it out again
    // when the entry cannot be stored.
    boost::signals2::scoped_connection guard(d->signal.connect(group, slot, boost::signals2::at_back));
    d->entries.emplace_back(guard);
    guard.release();
    d->added.fetch_add(1, std::memory_order_release);
    return lastIndex();
}

void CNumberedSignalCore::remove(int index)
{
    if (Private::Entry* entry = d->entry(index)) {
        entry->connection.disconnect();
        entry->blocker.unblock();
    }
}

// Blocking is a flag, not a count: one unblock undoes any number of blocks.
void CNumberedSignalCore::block(int index)
{
    if (Private::Entry* entry = d->entry(index))
        Private::setBlocked(*entry, true);
}

void CNumberedSignalCore::unblock(int index)
{
    if (Private::Entry* entry = d->entry(index))
        Private::setBlocked(*entry, false);
}

void CNumberedSignalCore::blockAll()
{
    for (Private::Entry& entry : d->entries)
        Private::setBlocked(entry, true);
}

void CNumberedSignalCore::unblockAll()
{
    for (Private::Entry& entry : d->entries)
        Private::setBlocked(entry, false);
}

int CNumberedSignalCore::lastIndex() const
{
    return int(d->entries.size()) - 1;
}

bool CNumberedSignalCore::isConnected(int index) const
{
    const Private::Entry* entry = d->entry(index);
    return entry && entry->connection.connected();
}

bool CNumberedSignalCore::isBlocked(int index) const
{
    const Private::Entry* entry = d->entry(index);
    return entry && entry->blocker.blocking();
}

bool CNumberedSignalCore::everJoined() const
{
    return d->added.load(std::memory_order_acquire) != 0;
}

void CNumberedSignalCore::fire(void* arguments)
{
    if (everJoined())
        d->signal(arguments);
}
