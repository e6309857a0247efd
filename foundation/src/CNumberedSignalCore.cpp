#include "CNumberedSignalCore.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/last_value.hpp>
#include <boost/signals2/shared_connection_block.hpp>
#include <boost/signals2/signal.hpp>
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
};

CNumberedSignalCore::CNumberedSignalCore() = default;

CNumberedSignalCore::~CNumberedSignalCore()
{
    Private* const own = d.load(std::memory_order_acquire);
    if (!own)
        return;
    for (Private::Entry& entry : own->entries)
        entry.connection.disconnect();
    delete own;
}

CNumberedSignalCore::Private* CNumberedSignalCore::made()
{
    Private* own = d.load(std::memory_order_acquire);
    if (!own) {
        own = new Private;
        d.store(own, std::memory_order_release);
    }
    return own;
}

int CNumberedSignalCore::add(const Slot& slot, int group)
{
    Private* const own = made();
    // A listener without an entry could never be removed: take it out again
    // when the entry cannot be stored.
    boost::signals2::scoped_connection guard(own->signal.connect(group, slot, boost::signals2::at_back));
    own->entries.emplace_back(guard);
    guard.release();
    return lastIndex();
}

void CNumberedSignalCore::remove(int index)
{
    Private* const own = d.load(std::memory_order_acquire);
    if (Private::Entry* entry = own ? own->entry(index) : nullptr) {
        entry->connection.disconnect();
        entry->blocker.unblock();
    }
}

// Blocking is a flag, not a count: one unblock undoes any number of blocks.
void CNumberedSignalCore::block(int index)
{
    Private* const own = d.load(std::memory_order_acquire);
    if (Private::Entry* entry = own ? own->entry(index) : nullptr)
        Private::setBlocked(*entry, true);
}

void CNumberedSignalCore::unblock(int index)
{
    Private* const own = d.load(std::memory_order_acquire);
    if (Private::Entry* entry = own ? own->entry(index) : nullptr)
        Private::setBlocked(*entry, false);
}

void CNumberedSignalCore::blockAll()
{
    if (Private* const own = d.load(std::memory_order_acquire))
        for (Private::Entry& entry : own->entries)
            Private::setBlocked(entry, true);
}

void CNumberedSignalCore::unblockAll()
{
    if (Private* const own = d.load(std::memory_order_acquire))
        for (Private::Entry& entry : own->entries)
            Private::setBlocked(entry, false);
}

int CNumberedSignalCore::lastIndex() const
{
    const Private* const own = d.load(std::memory_order_acquire);
    return own ? int(own->entries.size()) - 1 : -1;
}

bool CNumberedSignalCore::isConnected(int index) const
{
    const Private* const own = d.load(std::memory_order_acquire);
    const Private::Entry* entry = own ? own->entry(index) : nullptr;
    return entry && entry->connection.connected();
}

bool CNumberedSignalCore::isBlocked(int index) const
{
    const Private* const own = d.load(std::memory_order_acquire);
    const Private::Entry* entry = own ? own->entry(index) : nullptr;
    return entry && entry->blocker.blocking();
}

void CNumberedSignalCore::fire(void* arguments)
{
    if (Private* const own = d.load(std::memory_order_acquire))
        own->signal(arguments);
}
