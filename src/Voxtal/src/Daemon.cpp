#include "Voxtal/Daemon.h"
#include "ServerLogError.h"

#include "Voxtal/Client.h"
#include "Voxtal/DaemonMarshaller.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Message.h"
#include "Voxtal/NetworkPerformanceMonitor.h"
#include "Voxtal/Server.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <boost/chrono.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>
#include <cmath>
#include <exception>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unicode/fmtable.h>
#include <unistd.h>

namespace Voxtal {

boost::recursive_mutex& Daemon::LinkListMutex = *new boost::recursive_mutex;
boost::recursive_mutex Daemon::ByteBufferMutex;
boost::shared_ptr<NetworkPerformanceMonitor> Daemon::perfmon;
int Daemon::daemonGlobalId_ = 0;
int Daemon::daemonCount_ = 0;
std::map<StringBuffer, ByteBuffer> Daemon::m_SharedBufferMap;
thread_local const Daemon* Daemon::servingDaemon = nullptr;

namespace {

const int CycleSize = Daemon::MaxClientsPerDaemon + 1;
// The fixed number the line of a socket closed on removal shows.
const icu::Formattable kExcludeLine(static_cast<int32_t>(390));

void AddSeconds(boost::xtime& time, long long nanoseconds)
{
    long long total = static_cast<long long>(time.nsec) + nanoseconds;
    time.sec += total / 1000000000LL;
    time.nsec = static_cast<boost::xtime::xtime_nsec_t>(total % 1000000000LL);
}

boost::chrono::steady_clock::time_point ToSteady(const boost::xtime& time)
{
    return boost::chrono::steady_clock::time_point(
        boost::chrono::seconds(time.sec) + boost::chrono::nanoseconds(time.nsec));
}

using serverlog::LogError;

} // namespace

void Daemon::DescriptorSet::Add(int fd)
{
    if (!Contains(fd))
        m_fds.push_back(fd);
}

void Daemon::DescriptorSet::Remove(int fd)
{
    m_fds.erase(std::remove(m_fds.begin(), m_fds.end(), fd), m_fds.end());
}

bool Daemon::DescriptorSet::Contains(int fd) const
{
    return std::find(m_fds.begin(), m_fds.end(), fd) != m_fds.end();
}

Daemon::Daemon(boost::shared_ptr<DaemonMarshaller>& marshaller_, Daemon* parent)
{
    boost::lock_guard<boost::recursive_mutex> guard(LinkListMutex);
    id = ++daemonGlobalId_;
    // The log lines of the connection steps show this number.
    threadPos = id;
    LinkToParent(parent);
    marshaller = marshaller_;
    clients.reset(new boost::weak_ptr<Client>[MaxClientsPerDaemon]);
    clientPointers.reset(new Client*[MaxClientsPerDaemon]);
    sockets.reset(new int[MaxClientsPerDaemon]);
    for (int i = 0; i < MaxClientsPerDaemon; ++i) {
        clientPointers[i] = nullptr;
        sockets[i] = -1;
    }
    wakeDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Daemon::Daemon() = default;

Daemon::~Daemon()
{
    if (wakeDescriptor != -1)
        ::close(wakeDescriptor);
}

void Daemon::Wake()
{
    condition.notify_all();
    // The thread may be in poll on its old list: a new connection must be
    // read now, not after the tick.
    if (wakeDescriptor != -1 && servingDaemon != this) {
        const eventfd_t one = 1;
        (void)::write(wakeDescriptor, &one, sizeof one);
    }
}

Daemon* Daemon::GetInstance(boost::shared_ptr<DaemonMarshaller>& marshaller, Daemon* parent)
{
    try {
        return new Daemon(marshaller, parent);
    } catch (...) {
        return nullptr;
    }
}

void Daemon::Release(Daemon*& daemon)
{
    delete daemon;
    daemon = nullptr;
}

void Daemon::MonitorPerformance(boost::shared_ptr<NetworkPerformanceMonitor>& monitor)
{
    boost::lock_guard<boost::recursive_mutex> guard(LinkListMutex);
    perfmon = monitor;
}

bool Daemon::Include(boost::shared_ptr<Client>& client)
{
    Lock lock(mutex);
    // A thread that has ended serves nothing: the caller chooses again.
    if (!clients || ended || clientCount >= MaxClientsPerDaemon)
        return false;
    clients[clientCount] = client;
    clientPointers[clientCount] = client.get();
    sockets[clientCount] = -1;
    ++clientCount;
    Wake();
    return true;
}

bool Daemon::Adopt(boost::shared_ptr<Client>& client, int socket)
{
    Lock lock(mutex);
    if (!clients || ended || clientCount >= MaxClientsPerDaemon)
        return false;
    // Entries with a socket come first.
    for (int j = clientCount; j > socketCount; --j) {
        clients[j] = clients[j - 1];
        clientPointers[j] = clientPointers[j - 1];
        sockets[j] = sockets[j - 1];
    }
    clients[socketCount] = client;
    clientPointers[socketCount] = client.get();
    sockets[socketCount] = socket;
    ++socketCount;
    ++clientCount;
    return true;
}

bool Daemon::Detach(Client* client, int socket)
{
    Lock lock(mutex);
    if (!clients || !client || socket == -1)
        return false;
    for (int i = 0; i < socketCount; ++i) {
        if (clientPointers[i] != client || sockets[i] != socket)
            continue;
        for (int j = i; j + 1 < clientCount; ++j) {
            clients[j] = clients[j + 1];
            clientPointers[j] = clientPointers[j + 1];
            sockets[j] = sockets[j + 1];
        }
        --socketCount;
        --clientCount;
        ClearEntry(clientCount);
        return true;
    }
    return false;
}

bool Daemon::Include(boost::shared_ptr<Server>& server_)
{
    Lock lock(mutex);
    server = server_;
    serverPointer = server_.get();
    Wake();
    return true;
}

void Daemon::ExcludeServerLocked()
{
    // shutdown first: a poll of the thread still holds the socket, and only
    // this stops it from accepting at once.
    if (listenSocket != -1) {
        ::shutdown(listenSocket, SHUT_RDWR);
        ::close(listenSocket);
    }
    listenSocket = -1;
    server.reset();
    serverPointer = nullptr;
}

void Daemon::Exclude(Server* server_)
{
    Lock lock(mutex);
    if (server_ != serverPointer || !server_)
        return;
    ExcludeServerLocked();
}

void Daemon::ClearEntry(int index)
{
    clients[index].reset();
    clientPointers[index] = nullptr;
    sockets[index] = -1;
}

bool Daemon::Exclude(Client* client)
{
    Lock lock(mutex);
    if (!clients || !client)
        return false;
    for (int i = 0; i < clientCount; ++i) {
        if (clientPointers[i] != client)
            continue;
        const int fd = sockets[i];
        if (fd != -1) {
            if (serverlog::Writes(Server::Log::Information)) {
                const StringBuffer line = MessageFormat(u"closesock: threadPos = {0}", &kExcludeLine, 1);
                if (!line.isBogus())
                    Server::Log::Write(Server::Log::Information, line);
            }
            ::close(fd);
            if (perfmon)
                perfmon->Decrement(NetworkPerformanceMonitor::Counters::OpenConnections);
            --socketCount;
        }
        for (int j = i; j + 1 < clientCount; ++j) {
            clients[j] = clients[j + 1];
            clientPointers[j] = clientPointers[j + 1];
            sockets[j] = sockets[j + 1];
        }
        --clientCount;
        ClearEntry(clientCount);
        Wake();
        return fd != -1;
    }
    return false;
}

void Daemon::SetSocket(boost::shared_ptr<Server>& server_, int socket)
{
    Lock lock(mutex);
    boost::shared_ptr<Server> current = server.lock();
    if (server_.get() != current.get())
        return;
    if (listenSocket != -1 && socket == -1)
        ExcludeServerLocked();
    else
        listenSocket = socket;
    Wake();
}

void Daemon::SetSocket(boost::shared_ptr<Client>& client, int socket)
{
    Lock lock(mutex);
    if (!clients || !client)
        return;
    int index = -1;
    for (int i = 0; i < clientCount && index < 0; ++i)
        if (clients[i].lock() == client)
            index = i;
    if (index < 0)
        return;
    const boost::weak_ptr<Client> weak = clients[index];
    Client* const pointer = clientPointers[index];
    if (sockets[index] == -1) {
        if (socket != -1) {
            for (int j = index; j > socketCount; --j) {
                clients[j] = clients[j - 1];
                clientPointers[j] = clientPointers[j - 1];
                sockets[j] = sockets[j - 1];
            }
            clients[socketCount] = weak;
            clientPointers[socketCount] = pointer;
            sockets[socketCount] = socket;
            ++socketCount;
        }
    } else if (socket != -1) {
        sockets[index] = socket;
    } else {
        for (int j = index; j + 1 < clientCount; ++j) {
            clients[j] = clients[j + 1];
            clientPointers[j] = clientPointers[j + 1];
            sockets[j] = sockets[j + 1];
        }
        clients[clientCount - 1] = weak;
        clientPointers[clientCount - 1] = pointer;
        sockets[clientCount - 1] = -1;
        --socketCount;
    }
    Wake();
}

void Daemon::Abort()
{
    Lock lock(mutex);
    if (clients)
        for (int i = 0; i < MaxClientsPerDaemon; ++i)
            ClearEntry(i);
    clientCount = 0;
    socketCount = 0;
    server.reset();
    serverPointer = nullptr;
    listenSocket = -1;
    Wake();
}

void Daemon::LinkToParent(Daemon* parent)
{
    boost::lock_guard<boost::recursive_mutex> guard(LinkListMutex);
    if (parent) {
        next = parent->next;
        parent->next = this;
    } else {
        next = this;
    }
    ++daemonCount_;
}

void Daemon::Unlink()
{
    boost::lock_guard<boost::recursive_mutex> guard(LinkListMutex);
    if (!next || next == this)
        return;
    Daemon* previous = next;
    while (previous->next != this)
        previous = previous->next;
    previous->next = next;
    next = nullptr;
    --daemonCount_;
}

int Daemon::DaemonCount()
{
    boost::lock_guard<boost::recursive_mutex> guard(LinkListMutex);
    return daemonCount_;
}

boost::shared_ptr<Daemon> Daemon::ChooseNextAvailableDaemon(bool& created)
{
    boost::lock_guard<boost::recursive_mutex> guard(LinkListMutex);
    created = false;
    boost::shared_ptr<Daemon> self = shared_from_this();
    if (clientCount < MaxClientsPerDaemon)
        return self;
    for (Daemon* other = next; other && other != this; other = other->next)
        if (other->clientCount < MaxClientsPerDaemon)
            return other->shared_from_this();
    boost::shared_ptr<Daemon> fresh(new Daemon(marshaller, this));
    created = true;
    return fresh;
}

boost::shared_ptr<Daemon> Daemon::SiblingWithRoom(bool& created)
{
    boost::lock_guard<boost::recursive_mutex> guard(LinkListMutex);
    created = false;
    for (Daemon* other = next; other && other != this; other = other->next)
        if (other->clientCount < MaxClientsPerDaemon)
            return other->shared_from_this();
    boost::shared_ptr<Daemon> fresh(new Daemon(marshaller, this));
    created = true;
    return fresh;
}

bool Daemon::Running() const
{
    Lock lock(const_cast<boost::recursive_mutex&>(mutex));
    return running;
}

void Daemon::Start()
{
    Lock lock(mutex);
    started = false;
    thread.reset(new boost::thread(boost::bind(&Daemon::ThreadProc, this)));
    // The flag, tested under the lock, makes a start signal given before
    // this wait count.
    while (!started)
        condition.wait(lock);
}

boost::xtime Daemon::GetCurrentTime() const
{
    const boost::chrono::nanoseconds since = boost::chrono::steady_clock::now().time_since_epoch();
    boost::xtime time;
    time.sec = static_cast<boost::xtime::xtime_sec_t>(since.count() / 1000000000LL);
    time.nsec = static_cast<boost::xtime::xtime_nsec_t>(since.count() % 1000000000LL);
    return time;
}

double Daemon::SteadySeconds()
{
    return boost::chrono::duration<double>(boost::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Daemon::IsTimeToProcess(const boost::xtime& now, const boost::xtime& due) const
{
    return due.sec < now.sec || (due.sec == now.sec && due.nsec <= now.nsec);
}

int Daemon::LockClients(CycleClients& cycleClients)
{
    Lock lock(mutex);
    int live = 0;
    for (int i = 0; i < clientCount; ++i) {
        boost::shared_ptr<Client> client = clients[i].lock();
        if (client)
            cycleClients[live++] = client;
    }
    for (int i = live; i < CycleSize; ++i)
        cycleClients[i].reset();
    return live;
}

void Daemon::ReleaseAllClients(CycleClients& cycleClients) const
{
    for (int i = 0; i < CycleSize; ++i)
        cycleClients[i].reset();
}

template <typename Step>
void Daemon::RunStep(const char* what, const boost::shared_ptr<Client>& client, Step&& step)
{
    // A slot or step that throws must not end the thread (and with it the
    // process): that connection is closed and the others go on.
    try {
        step();
    } catch (const std::exception& error) {
        LogError(std::string("daemon ") + std::to_string(threadPos) + ": " + what + ": " + error.what());
        if (client)
            client->Abort(false);
    } catch (...) {
        LogError(std::string("daemon ") + std::to_string(threadPos) + ": " + what + ": unknown exception");
        if (client)
            client->Abort(false);
    }
}

void Daemon::ProcessAllClients(int, CycleClients& cycleClients, Lock& lock)
{
    if (clientCount == 0)
        return;
    // One sweep per tick: each client gets one Tick a second.
    const int n = LockClients(cycleClients);
    lock.unlock();
    for (int j = 0; j < n; ++j) {
        boost::shared_ptr<Client> client = cycleClients[j];
        cycleClients[j].reset();
        RunStep("tick", client, [this, &client]() {
            if (marshaller)
                marshaller->Marshal_Client(client->m_tick, client);
            ClientStates::Enumeration state;
            {
                Lock clientLock(client->m_mutex);
                state = client->m_state;
            }
            if (state == ClientStates::Connecting)
                PrepareConnectingClient(client);
            else if (state == ClientStates::Connected)
                PrepareConnectedClient(client);
        });
    }
    lock.lock();
}

int Daemon::GenerateDescriptorSets(DescriptorSet& read, DescriptorSet& write, DescriptorSet& except,
    CycleClients& cycleClients, CycleSockets& cycleSockets, int& count)
{
    Lock lock(mutex);
    int highest = 0;
    for (int i = 0; i < socketCount; ++i) {
        const int fd = sockets[i];
        if (fd == -1)
            continue;
        boost::shared_ptr<Client> client = clients[i].lock();
        cycleClients[count] = client;
        if (!client)
            continue;
        except.Add(fd);
        {
            // The lock order is client before daemon: a client busy elsewhere
            // is watched for writing anyway, which costs at most one empty
            // write step.
            Lock clientLock(client->m_mutex, boost::try_to_lock);
            // Not read while its answers pile up: the peer's requests wait
            // in its own buffers, not in our memory.
            if (!clientLock.owns_lock() || !Holding(*client))
                read.Add(fd);
            // An outgoing connection whose peer is about to close holds its
            // queue for the reconnection: nothing to write until then.
            const bool holding = clientLock.owns_lock() && client->closeRequested && client->server.expired();
            if (!clientLock.owns_lock() || client->m_state == ClientStates::Connecting
                || (!client->parseData.outgoing.empty() && !holding) || !client->parseData.frames.empty())
                write.Add(fd);
        }
        cycleSockets[count] = fd;
        ++count;
        highest = std::max(highest, fd);
    }
    return highest;
}

void Daemon::ThreadProc()
{
    CycleClients cycleClients(new boost::shared_ptr<Client>[CycleSize]);
    CycleSockets cycleSockets(new int[CycleSize]);
    boost::shared_ptr<Daemon> self;
    try {
        self = shared_from_this();
    } catch (...) {
        // Not under shared ownership: release Start and end.
        Lock lock(mutex);
        started = true;
        condition.notify_all();
        return;
    }
    servingDaemon = this;
    // The first tick at once: it binds a starting server and connects a
    // client, and a second's wait there was a second added to every new
    // outgoing connection (and to every server start).
    boost::xtime due = GetCurrentTime();

    // No pause before serving: a daemon made for one new connection must
    // read it at once.
    {
        Lock lock(mutex);
        started = true;
        running = true;
        condition.notify_all();
    }

    DescriptorSet read, write, except;
    while (true) {
        Lock lock(mutex);
        const double emptyNow = clientCount == 0 && !serverPointer ? SteadySeconds() : 0;
        // A daemon made for a server's overflow waits a second for the next
        // connection: one made and ended for each would cost a thread each time.
        if (emptyNow != 0 && (!spare || (emptySince != 0 && emptyNow - emptySince >= 1.0))) {
            ended = true;
            Unlink();
            running = false;
            condition.notify_all();
            return;
        }
        emptySince = emptyNow == 0 ? 0 : emptySince != 0 ? emptySince : emptyNow;
        boost::xtime now = GetCurrentTime();
        if (IsTimeToProcess(now, due)) {
            boost::shared_ptr<Server> live = server.lock();
            try {
                ProcessServer(live, lock);
            } catch (const std::exception& error) {
                LogError(
                    std::string("daemon ") + std::to_string(threadPos) + ": server tick: " + error.what());
            }
            if (!lock.owns_lock())
                lock.lock();
            ProcessAllClients(0, cycleClients, lock);
            due = now;
            AddSeconds(due, 1000000000LL);
            continue;
        }

        read.Clear();
        write.Clear();
        except.Clear();
        int count = 0;
        for (int i = 0; i < CycleSize; ++i)
            cycleSockets[i] = -1;
        boost::shared_ptr<Server> live = server.lock();
        // Read under the lock: Abort and Exclude change it from other threads.
        const int listening = live ? listenSocket : -1;
        if (listening != -1) {
            read.Add(listening);
            cycleSockets[0] = listening;
            count = 1;
        }
        GenerateDescriptorSets(read, write, except, cycleClients, cycleSockets, count);
        // With nothing to watch the thread still waits on its wake
        // descriptor, not on the condition: a condition's waiter, woken,
        // contends with its notifier for the condition's inner lock, two
        // more thread switches for each new connection.
        if (count == 0 && wakeDescriptor == -1) {
            live.reset();
            condition.wait_until(lock, ToSteady(due));
            continue;
        }
        lock.unlock();

        long long remaining = (static_cast<long long>(due.sec) - now.sec) * 1000000000LL
            + (static_cast<long long>(due.nsec) - now.nsec);
        int timeout = static_cast<int>((remaining + 999999) / 1000000);
        if (timeout < 1 || timeout > 1000)
            timeout = 1000;

        // poll, not select: a descriptor of 1024 or more would be written
        // past an fd_set.
        std::vector<pollfd> fds;
        fds.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int fd = cycleSockets[i];
            if (fd == -1)
                continue;
            pollfd entry { fd, 0, 0 };
            if (read.Contains(fd))
                entry.events |= POLLIN;
            if (write.Contains(fd))
                entry.events |= POLLOUT;
            if (except.Contains(fd))
                entry.events |= POLLPRI;
            fds.push_back(entry);
        }
        if (wakeDescriptor != -1)
            fds.push_back(pollfd { wakeDescriptor, POLLIN, 0 });
        const int result = ::poll(fds.data(), fds.size(), timeout);
        read.Clear();
        write.Clear();
        except.Clear();
        stirred.Clear();
        if (result > 0 && wakeDescriptor != -1 && (fds.back().revents & POLLIN)) {
            // Woken for a changed table: the next turn builds the new list.
            eventfd_t drained = 0;
            (void)::read(wakeDescriptor, &drained, sizeof drained);
            fds.pop_back();
        } else if (wakeDescriptor != -1) {
            fds.pop_back();
        }
        if (result > 0) {
            for (const pollfd& entry : fds) {
                if (entry.revents != 0)
                    stirred.Add(entry.fd);
                // A hang-up or an error is read, as select() reports them, so
                // recv tells what happened (a reset is Data refused); only
                // urgent data and a bad descriptor are exceptions. A
                // connection held from reading that hangs up or fails is
                // closed as an exception: reading it is what it must not do.
                const bool watched = (entry.events & POLLIN) != 0;
                if ((entry.revents & POLLIN) || (watched && (entry.revents & (POLLHUP | POLLERR))))
                    read.Add(entry.fd);
                if (!watched && (entry.revents & (POLLHUP | POLLERR)))
                    except.Add(entry.fd);
                if (entry.revents & POLLOUT)
                    write.Add(entry.fd);
                if (entry.revents & (POLLPRI | POLLNVAL))
                    except.Add(entry.fd);
            }
            for (int i = 0; i < count; ++i) {
                if (i == 0 && listening != -1) {
                    try {
                        ProcessFirstSocket(live, read);
                    } catch (const std::exception& error) {
                        LogError(
                            std::string("daemon ") + std::to_string(threadPos) + ": accept: " + error.what());
                    }
                    live.reset();
                    continue;
                }
                const int fd = cycleSockets[i];
                if (fd == -1)
                    continue;
                boost::shared_ptr<Client> client = cycleClients[i];
                if (except.Contains(fd)) {
                    RunStep("socket exception", client,
                        [&]() { ProcessSocketException(i, cycleSockets, except, cycleClients); });
                    continue;
                }
                if (read.Contains(fd)) {
                    bool open = true;
                    RunStep("read", client,
                        [&]() { open = ProcessSocketReadable(i, cycleSockets, read, cycleClients); });
                    if (!open)
                        write.Remove(fd);
                }
                if (write.Contains(fd)) {
                    if (perfmon)
                        perfmon->Increment(NetworkPerformanceMonitor::Counters::SocketEvents, 1);
                    if (!client)
                        continue;
                    RunStep("write", client, [&]() {
                        Lock clientLock(client->m_mutex);
                        const boost::xtime at = GetCurrentTime();
                        client->lastActivitySeconds = at.sec;
                        client->lastActivityNanoseconds = at.nsec;
                        if (client->m_state == ClientStates::Connecting)
                            HandleConnectingClient(client, i, result, clientLock, cycleClients);
                        else if (client->m_state == ClientStates::Connected)
                            HandleConnectedClient(client, i, clientLock, cycleClients);
                    });
                }
            }
        }
        live.reset();
        ReleaseAllClients(cycleClients);
    }
}

bool Daemon::BlockUntil(const boost::function0<int>& test, double seconds, boost::recursive_mutex& mutex,
    boost::condition_variable_any& condition)
{
    if (!test)
        throw boost::bad_function_call();
    if (std::isnan(seconds) || seconds < 0.001)
        seconds = 0.001;
    else if (seconds > 1e9)
        seconds = 1e9;
    // The steady clock: a step of the wall clock must not change the wait.
    const boost::chrono::steady_clock::time_point deadline = boost::chrono::steady_clock::now()
        + boost::chrono::duration_cast<boost::chrono::steady_clock::duration>(
            boost::chrono::duration<double>(seconds));

    if (DaemonMarshaller::CurrentThreadHasEventLoop()) {
        while (true) {
            const int result = test();
            if (result != 0)
                return result == 1;
            DaemonMarshaller::RunEventLoopOnce();
            if (boost::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    // The test runs under the lock before every wait: a change made and
    // broadcast between an unlocked test and the wait would otherwise be
    // missed until the deadline.
    boost::unique_lock<boost::recursive_mutex> lock(mutex);
    while (true) {
        const int result = test();
        if (result != 0)
            return result == 1;
        if (boost::chrono::steady_clock::now() >= deadline)
            return false;
        condition.wait_until(lock, deadline);
    }
}

void Daemon::AddByteBuffer(StringBuffer name, ByteBuffer buffer)
{
    m_SharedBufferMap[name] = buffer;
}

ByteBuffer Daemon::FindOrInsertByteBuffer(StringBuffer name)
{
    return m_SharedBufferMap[name];
}

void Daemon::RemoveByteBuffer(StringBuffer name)
{
    m_SharedBufferMap.erase(name);
}

void Daemon::ClearByteBuffer()
{
    m_SharedBufferMap.clear();
}

int Daemon::ByteBufferMapCount()
{
    return static_cast<int>(m_SharedBufferMap.size());
}

} // namespace Voxtal
