/*
 * Tests the daemon that serves up to thirty clients from one thread: its table of clients and
 * sockets, the ring that joins daemons, the start, ticks and end of the thread, and a process-wide
 * registry of named byte buffers. The daemon count is shared by the whole process, so tests
 * compare it with an earlier value, and NewDaemon's deleter takes each daemon out of its ring. A
 * test that includes clients ends with Abort or with excluding the last one. The thread tests run
 * in real time, so their limits leave some room.
 */
#include "Voxtal/Daemon.h"

#include "Voxtal/Client.h"
#include "Voxtal/DaemonMarshaller.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Voxtal;

namespace {

using ClientPtr = boost::shared_ptr<Client>;
using DaemonPtr = boost::shared_ptr<Daemon>;

// The daemon's table does not keep a client alive, so a test has to hold on to the returned
// pointer for as long as the client should be served.
ClientPtr NewClient()
{
    return ClientPtr(new Client(true, nullptr, nullptr));
}

// These tests run no event loop, so the slots, such as those for Tick, have to be called directly.
boost::shared_ptr<DaemonMarshaller> DirectMarshaller()
{
    return boost::shared_ptr<DaemonMarshaller>(new DaemonMarshaller(true));
}

// A daemon in a ring of its own that leaves the ring when dropped, so the
// process-wide count stays as it was.
DaemonPtr NewDaemon(Daemon* parent = nullptr)
{
    auto marshaller = DirectMarshaller();
    // With a parent, the new daemon goes into that ring right behind it; without one, it forms a
    // ring of its own.
    return DaemonPtr(new Daemon(marshaller, parent), [](Daemon* daemon) {
        daemon->Unlink();
        delete daemon;
    });
}

// The table as "A3 B- ...": letter of the client, its socket or "-".
std::string Table(const Daemon& daemon, const std::vector<ClientPtr>& clients)
{
    std::string out;
    for (int i = 0; i < daemon.ClientCount(); ++i) {
        // The letter stands for the place in the test's list, not in the table. A "?" is left for
        // an entry that is not in the list or whose client is gone.
        char letter = '?';
        for (size_t c = 0; c < clients.size(); ++c)
            if (clients[c].get() == daemon.ClientAt(i))
                letter = static_cast<char>('A' + c);
        out += (out.empty() ? "" : " ") + std::string(1, letter)
            + (daemon.SocketAt(i) == -1 ? "-" : std::to_string(daemon.SocketAt(i)));
    }
    return out;
}

// Entries with a socket lead, in order; the rest have none; past the count
// everything is empty.
void ExpectInvariant(const Daemon& daemon)
{
    // Runs over the full capacity and not just the count, so an entry left behind by a move or a
    // removal is found too.
    for (int i = 0; i < Daemon::MaxClientsPerDaemon; ++i) {
        if (i < daemon.SocketCount()) {
            EXPECT_NE(daemon.SocketAt(i), -1) << i;
        } else {
            EXPECT_EQ(daemon.SocketAt(i), -1) << i;
        }
        if (i >= daemon.ClientCount()) {
            EXPECT_EQ(daemon.ClientAt(i), nullptr) << i;
        }
    }
}

// Waits for the thread at most this long. False means that it was still running when the time was
// up.
bool Ends(const DaemonPtr& daemon, double seconds)
{
    return daemon->Thread()->try_join_for(boost::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

} // namespace

TEST(Daemon, TableKeepsSocketEntriesFirstAndOrder)
{
    // The client is a number from 0 to 4, shown as A to E. The socket matters only to "s", where
    // -1 takes it away; the other steps carry a 0 that is not read.
    struct Step {
        char op; // i include, s set socket, x exclude
        int client;
        int socket;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string table;
        int sockets;
    };
    // In the last case, B and then D get a socket, which gives B8 D7 A- C- E-. Excluding B and
    // then E leaves D7 A- C-, with one socket.
    const std::vector<Case> cases = {
        { "includes in order", { { 'i', 0, 0 }, { 'i', 1, 0 }, { 'i', 2, 0 } }, "A- B- C-", 0 },
        { "socket moves an entry to the front",
            { { 'i', 0, 0 }, { 'i', 1, 0 }, { 'i', 2, 0 }, { 's', 2, 7 } }, "C7 A- B-", 1 },
        { "sockets keep the order they came in",
            { { 'i', 0, 0 }, { 'i', 1, 0 }, { 'i', 2, 0 }, { 'i', 3, 0 }, { 's', 3, 7 }, { 's', 1, 8 } },
            "D7 B8 A- C-", 2 },
        { "a new socket value stays in place",
            { { 'i', 0, 0 }, { 'i', 1, 0 }, { 's', 0, 7 }, { 's', 1, 8 }, { 's', 0, 9 } }, "A9 B8", 2 },
        { "losing the socket moves to the end",
            { { 'i', 0, 0 }, { 'i', 1, 0 }, { 'i', 2, 0 }, { 'i', 3, 0 }, { 's', 0, 7 }, { 's', 1, 8 },
                { 's', 2, 9 }, { 's', 0, -1 } },
            "B8 C9 D- A-", 2 },
        { "-1 without a socket changes nothing", { { 'i', 0, 0 }, { 'i', 1, 0 }, { 's', 0, -1 } }, "A- B-",
            0 },
        { "an unknown client changes nothing", { { 'i', 0, 0 }, { 's', 4, 7 } }, "A-", 0 },
        { "exclude keeps the others' order",
            { { 'i', 0, 0 }, { 'i', 1, 0 }, { 'i', 2, 0 }, { 'i', 3, 0 }, { 'i', 4, 0 }, { 's', 1, 8 },
                { 's', 3, 7 }, { 'x', 1, 0 }, { 'x', 4, 0 } },
            "D7 A- C-", 1 },
    };
    for (const Case& c : cases) {
        // Puts the name of the case into each failure message, also into those from
        // ExpectInvariant.
        SCOPED_TRACE(c.name);
        std::vector<ClientPtr> clients;
        for (int i = 0; i < 5; ++i)
            clients.push_back(NewClient());
        DaemonPtr daemon = NewDaemon();
        std::vector<int> pipes;
        for (const Step& step : c.steps) {
            if (step.op == 'i') {
                EXPECT_TRUE(daemon->Include(clients[step.client]));
            } else if (step.op == 's') {
                daemon->SetSocket(clients[step.client], step.socket);
            } else {
                // Exclude closes the entry's socket: give it a real one.
                for (int i = 0; i < daemon->ClientCount(); ++i)
                    if (daemon->ClientAt(i) == clients[step.client].get() && daemon->SocketAt(i) != -1) {
                        // A copy of stderr's descriptor can be closed without harm to stderr
                        // itself. The entry already has a socket, so the new number does not move
                        // it.
                        int fd = ::dup(2);
                        daemon->SetSocket(clients[step.client], fd);
                    }
                daemon->Exclude(clients[step.client].get());
            }
            // Checked after each step, so a step that breaks the order is found even if a later
            // one restores it.
            ExpectInvariant(*daemon);
        }
        EXPECT_EQ(Table(*daemon, clients), c.table);
        EXPECT_EQ(daemon->SocketCount(), c.sockets);
        daemon->Abort();
    }
}

TEST(Daemon, FullDaemonRefusesTheThirtyFirstClient)
{
    DaemonPtr daemon = NewDaemon();
    std::vector<ClientPtr> clients;
    for (int i = 0; i < 31; ++i)
        clients.push_back(NewClient());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(daemon->Include(clients[i]));
    // A full daemon answers with false and keeps its table as it was.
    EXPECT_FALSE(daemon->Include(clients[30]));
    EXPECT_EQ(daemon->ClientCount(), 30);
    daemon->Abort();
    // The thread was never started, so Abort itself must have emptied the table.
    EXPECT_EQ(daemon->ClientCount(), 0);
    ExpectInvariant(*daemon);
}

TEST(Daemon, RingsLinkAndUnlink)
{
    // Other tests in the process may have left daemons behind, so only the difference counts.
    const int before = Daemon::DaemonCount();
    {
        DaemonPtr a = NewDaemon();
        EXPECT_EQ(a->Next(), a.get());
        a->Unlink(); // a ring of one stays
        EXPECT_EQ(a->Next(), a.get());
        EXPECT_EQ(Daemon::DaemonCount(), before + 1);

        DaemonPtr b = NewDaemon(a.get());
        EXPECT_EQ(a->Next(), b.get());
        EXPECT_EQ(b->Next(), a.get());
        DaemonPtr c = NewDaemon(a.get()); // right after a
        // The ring a, b has become a, c, b: a newcomer goes directly behind its parent and not to
        // the end.
        EXPECT_EQ(a->Next(), c.get());
        EXPECT_EQ(c->Next(), b.get());
        EXPECT_EQ(Daemon::DaemonCount(), before + 3);

        c->Unlink();
        // A daemon taken out of a larger ring has no successor, unlike one that is alone, which
        // points to itself.
        EXPECT_EQ(c->Next(), nullptr);
        EXPECT_EQ(a->Next(), b.get());
        EXPECT_EQ(Daemon::DaemonCount(), before + 2);
        b->Unlink();
        EXPECT_EQ(a->Next(), a.get());
        EXPECT_EQ(Daemon::DaemonCount(), before + 1);
        a->Unlink();
        // Alone in its ring again, a is not taken out by Unlink, so the count stays.
        EXPECT_EQ(Daemon::DaemonCount(), before + 1);
        // The last of a ring leaves it only when it goes away.
        a.reset();
        // Already unlinked above, b and c get a second Unlink from their deleter, so a repeated
        // call has to be harmless.
        b.reset();
        c.reset();
    }
}

TEST(Daemon, ChooseNextAvailableDaemon)
{
    std::vector<ClientPtr> clients;
    // Two full daemons take 60 clients; the last one is for the daemon that has to be created.
    for (int i = 0; i < 61; ++i)
        clients.push_back(NewClient());
    DaemonPtr a = NewDaemon();
    // Starts with the opposite value, to show that the call does write its answer.
    bool created = true;
    EXPECT_EQ(a->ChooseNextAvailableDaemon(created), a);
    EXPECT_FALSE(created);

    for (int i = 0; i < 30; ++i)
        a->Include(clients[i]);
    // With a full, the search goes on along the ring and finds room in b.
    DaemonPtr b = NewDaemon(a.get());
    EXPECT_EQ(a->ChooseNextAvailableDaemon(created), b);
    EXPECT_FALSE(created);

    for (int i = 30; i < 60; ++i)
        b->Include(clients[i]);
    const int before = Daemon::DaemonCount();
    // Both are full now, so a new daemon is made and put right behind a, ahead of b.
    boost::shared_ptr<Daemon> fresh = a->ChooseNextAvailableDaemon(created);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(created);
    EXPECT_EQ(a->Next(), fresh.get());
    EXPECT_EQ(fresh->Next(), b.get());
    EXPECT_EQ(Daemon::DaemonCount(), before + 1);
    EXPECT_TRUE(fresh->Include(clients[60]));
    fresh->Abort();
    // This daemon was not made by NewDaemon, so nothing unlinks it on its own; left in the ring,
    // it would still be counted.
    fresh->Unlink();
    a->Abort();
    b->Abort();

    // Not under shared ownership: no self reference to hand out.
    auto marshaller = DirectMarshaller();
    Daemon* loose = Daemon::GetInstance(marshaller, nullptr);
    ASSERT_NE(loose, nullptr);
    // A shared pointer to itself can only be had from an object that a shared pointer already
    // owns, and this one is held by a plain pointer.
    EXPECT_THROW(loose->ChooseNextAvailableDaemon(created), boost::bad_weak_ptr);
    // Takes the pointer by reference and sets it to null, as the next line checks.
    Daemon::Release(loose);
    EXPECT_EQ(loose, nullptr);
}

TEST(Daemon, IsTimeToProcess)
{
    struct Case {
        long nowSec, nowNsec, dueSec, dueNsec;
        bool expected;
    };
    // Equal times are due. Otherwise the seconds decide and the nanoseconds only break a tie: 11 s
    // and 0 ns is later than 10 s and 999999999 ns.
    const Case cases[] = {
        { 10, 0, 10, 0, true },
        { 10, 5, 10, 6, false },
        { 10, 6, 10, 5, true },
        { 11, 0, 10, 999999999, true },
        { 10, 999999999, 11, 0, false },
    };
    Daemon daemon;
    for (const Case& c : cases) {
        // Braces refuse a narrowing conversion, so the cast is needed wherever the nanosecond type
        // is smaller than long.
        boost::xtime now { c.nowSec, static_cast<boost::xtime::xtime_nsec_t>(c.nowNsec) };
        boost::xtime due { c.dueSec, static_cast<boost::xtime::xtime_nsec_t>(c.dueNsec) };
        EXPECT_EQ(daemon.IsTimeToProcess(now, due), c.expected) << c.nowSec << "." << c.nowNsec;
    }
}

TEST(Daemon, LockClientsPacksLiveClients)
{
    DaemonPtr daemon = NewDaemon();
    ClientPtr a = NewClient(), b = NewClient(), c = NewClient();
    daemon->Include(a);
    daemon->Include(b);
    daemon->Include(c);
    b.reset(); // gone, but its entry stays until excluded
    // One place more than a daemon can hold, so an empty pointer can still follow the last client
    // when all thirty are alive.
    Daemon::CycleClients cycle(new ClientPtr[Daemon::MaxClientsPerDaemon + 1]);
    // Three entries but two live clients: they move up to places 0 and 1, and place 2 stays empty.
    EXPECT_EQ(daemon->LockClients(cycle), 2);
    EXPECT_EQ(cycle[0], a);
    EXPECT_EQ(cycle[1], c);
    EXPECT_FALSE(cycle[2]);
    // The array holds real owners, so the clients cannot go away until this call lets go of them.
    daemon->ReleaseAllClients(cycle);
    EXPECT_FALSE(cycle[0]);
    daemon->Abort();
}

TEST(DaemonThread, StartReturnsWithTheThreadRunningAndAbortEndsIt)
{
    // Start sleeps 20 ms in the new thread, so the thousand run side by side.
    std::atomic<int> notRunning { 0 }, notEnded { 0 };
    std::vector<std::thread> starters;
    for (int t = 0; t < 8; ++t)
        starters.emplace_back([&]() {
            for (int i = 0; i < 125; ++i) {
                ClientPtr client = NewClient();
                DaemonPtr daemon = NewDaemon();
                daemon->Include(client);
                daemon->Start();
                // Asked without any wait, because Start may return only once the thread is
                // running.
                if (!daemon->Running())
                    ++notRunning;
                // Called right after the start, so the end is also tested on a thread that has
                // hardly begun.
                daemon->Abort();
                if (!Ends(daemon, 1.5))
                    ++notEnded;
            }
        });
    for (std::thread& starter : starters)
        starter.join();
    EXPECT_EQ(notRunning, 0);
    EXPECT_EQ(notEnded, 0);
}

TEST(DaemonThread, EndsWhenTheLastClientLeavesAndUnlinks)
{
    DaemonPtr parent = NewDaemon();
    DaemonPtr daemon = NewDaemon(parent.get());
    ClientPtr client = NewClient();
    daemon->Include(client);
    daemon->Start();
    // Read while the daemon is still linked, so one less afterwards means that it has left the
    // ring.
    const int before = Daemon::DaemonCount();
    const auto start = std::chrono::steady_clock::now();
    // The idle thread is woken, not left until its tick.
    daemon->Exclude(client.get());
    ASSERT_TRUE(Ends(daemon, 2));
    // Ticks come once a second, so a thread that slept on until its next one could take longer
    // than this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    // The test still holds the daemon, so its deleter has not run: the thread must have unlinked
    // it on its way out.
    EXPECT_EQ(parent->Next(), parent.get());
    EXPECT_EQ(Daemon::DaemonCount(), before - 1);
}

TEST(DaemonThread, OneTickPerSecondForEachClientAndAThrowingSlotStopsNothing)
{
    DaemonPtr daemon = NewDaemon();
    std::vector<ClientPtr> clients;
    // Atomics cannot be moved, so the vector gets its full size at once. The slots count in the
    // daemon's thread while the test reads here.
    std::vector<std::atomic<int>> ticks(3);
    for (int i = 0; i < 3; ++i) {
        clients.push_back(NewClient());
        ticks[i] = 0;
        clients[i]->Tick.connect([&ticks, i](ClientPtr&) { ++ticks[i]; });
        daemon->Include(clients[i]);
    }
    // An exception from a slot closes that connection only.
    ClientPtr thrower = NewClient();
    thrower->Tick.connect([](ClientPtr&) { throw std::runtime_error("slot failed"); });
    daemon->Include(thrower);

    daemon->Start();
    // About three ticks fit into 3.2 seconds; 2 to 4 are accepted, since the first may come early
    // and a busy machine may lose one.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(ticks[i], 2) << i;
        EXPECT_LE(ticks[i], 4) << i;
    }
    // Still running, although one slot has thrown by now.
    EXPECT_TRUE(daemon->Running());
    daemon->Abort();
    EXPECT_TRUE(Ends(daemon, 1.5));
}

TEST(DaemonThread, WatchesDescriptorsAboveTheSelectLimit)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // An fd_set holds 1024 descriptors; 1100 would be written past it.
    const int high = ::dup2(pair[0], 1100);
    // Needs an open-file limit above 1100; with a lower one dup2 returns -1 and the test stops
    // here.
    ASSERT_EQ(high, 1100);
    ::close(pair[0]);

    DaemonPtr daemon = NewDaemon();
    ClientPtr client = NewClient();
    std::atomic<int> ticks { 0 };
    client->Tick.connect([&ticks](ClientPtr&) { ++ticks; });
    daemon->Include(client);
    daemon->SetSocket(client, high);
    daemon->Start();
    // A little more than one tick, so the thread must have got through at least one round with the
    // high descriptor in its table.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_GE(ticks, 1);
    EXPECT_TRUE(daemon->Running());
    daemon->Exclude(client.get()); // closes 1100
    EXPECT_TRUE(Ends(daemon, 1.5));
    // A closed descriptor makes fcntl return -1. The daemon closes the socket it was given, so the
    // test itself closes only the other end.
    EXPECT_EQ(::fcntl(high, F_GETFD), -1);
    ::close(pair[1]);
}

TEST(DaemonRegistry, FindOrInsertAddsAnEmptyEntry)
{
    // The registry belongs to the process, so entries from elsewhere have to go before anything is
    // counted.
    Daemon::ClearByteBuffer();
    EXPECT_FALSE(Daemon::FindOrInsertByteBuffer(u"new"));
    EXPECT_EQ(Daemon::ByteBufferMapCount(), 1);
    ByteBuffer bytes(3);
    bytes[0] = 'x';
    Daemon::AddByteBuffer(u"full", bytes);
    EXPECT_EQ(Daemon::FindOrInsertByteBuffer(u"full")[0], 'x');
    EXPECT_EQ(Daemon::ByteBufferMapCount(), 2);
    Daemon::FindOrInsertByteBuffer(u"Full"); // names are case-sensitive
    EXPECT_EQ(Daemon::ByteBufferMapCount(), 3);
    // An absent name is ignored, so of these two calls only the second lowers the count, from 3 to
    // 2.
    Daemon::RemoveByteBuffer(u"absent");
    Daemon::RemoveByteBuffer(u"new");
    EXPECT_EQ(Daemon::ByteBufferMapCount(), 2);
    Daemon::ClearByteBuffer();
    EXPECT_EQ(Daemon::ByteBufferMapCount(), 0);
}

TEST(DaemonRegistry, ThreadsUnderTheRegistryLock)
{
    Daemon::ClearByteBuffer();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t]() {
            for (int i = 0; i < 200; ++i) {
                // The caller takes the lock around the call. It is recursive, so taking it again
                // further down in the same thread does not block.
                boost::lock_guard<boost::recursive_mutex> guard(Daemon::ByteBufferMutex);
                Daemon::FindOrInsertByteBuffer(StringBuffer(std::to_string((t * 200 + i) % 50).c_str()));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Each thread goes through 200 numbers in a row, so it asks for each of the 50 names four
    // times. A count above 50 would mean that two threads had added the same name.
    EXPECT_EQ(Daemon::ByteBufferMapCount(), 50);
    Daemon::ClearByteBuffer();
}
