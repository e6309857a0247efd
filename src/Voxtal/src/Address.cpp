/*
 * Turns a host name, port and option text into a name plus a list of dotted IPv4 addresses, all
 * worked out while the object is constructed. A local name takes the machine's own interface
 * addresses with loopback last; other hosts go to the system resolver, unless the option text
 * makes that unnecessary. Interface addresses come from one process-wide cache behind a mutex,
 * which a netlink socket tells when to query again. Two results compare equal when their lists
 * share an address, whatever their names or ports.
 */
#include "Voxtal/Address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace Voxtal {

namespace {

StringBuffer Dotted(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address, text, sizeof text))
        return StringBuffer();
    return StringBuffer(text);
}

bool IsEmpty(const char16_t* text)
{
    return !text || !*text;
}

// Exact and case-sensitive: "LOCALHOST" is not matched here and goes through the resolver like any
// other host.
bool IsLocalName(std::u16string_view host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"*";
}

// The first IPv4 address of every interface that is up and reaches other
// machines by broadcast and multicast, in the order the system lists them.
std::vector<StringBuffer> QueryInterfaceAddresses()
{
    std::vector<StringBuffer> found;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return found;
    std::set<std::string> seen;
    for (const ifaddrs* item = interfaces; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || !item->ifa_name)
            continue;
        if (!seen.insert(item->ifa_name).second)
            continue;
        const unsigned flags = item->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_BROADCAST) || !(flags & IFF_MULTICAST)
            || (flags & IFF_LOOPBACK) || (flags & IFF_POINTOPOINT))
            continue;
        const StringBuffer dotted = Dotted(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr);
        if (dotted.length() > 0 && std::find(found.begin(), found.end(), dotted) == found.end())
            found.push_back(dotted);
    }
    ::freeifaddrs(interfaces);
    return found;
}

// The interface list, asked of the kernel again only after it reported a
// change of a link or an IPv4 address: every accepted loopback connection
// builds two local addresses, and the query took a quarter of a server's
// time. A forked process starts afresh. The network namespace is looked at
// once a second (the look takes longer than the rest): a thread that moves
// into another sees its interfaces within that second. Without /proc or a
// netlink socket every call queries.
class InterfaceAddressCache {
public:
    std::vector<StringBuffer> Current()
    {
        // Held through the query as well, so callers arriving during a refresh wait for it and
        // then share its result. The list is returned as a copy, because a later call may replace
        // it.
        std::lock_guard<std::mutex> guard(m_mutex);
        const pid_t pid = ::getpid();
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        // Whole seconds are compared, not elapsed time: a look at 41.9 is repeated at 42.0, but
        // one at 42.0 serves until 43.
        if (pid != m_pid || now.tv_sec != m_lookedAt) {
            struct stat ns { };
            const bool located = ::stat("/proc/thread-self/ns/net", &ns) == 0;
            // Device and inode together identify the namespace. The watch socket belongs to the
            // namespace it was opened in, so a change of either means a new socket as well as a
            // new list.
            if (!located || pid != m_pid || ns.st_dev != m_namespace.st_dev
                || ns.st_ino != m_namespace.st_ino) {
                Reset();
                // After Reset the stored pid is 0 and the second is -1, neither of which can
                // match, so the next call tries the look again.
                if (!located)
                    return QueryInterfaceAddresses();
                m_pid = pid;
                m_namespace = ns;
                m_watch = OpenWatch();
            }
            m_lookedAt = now.tv_sec;
        }
        if (m_watch < 0)
            return QueryInterfaceAddresses();
        // Changed must stand first: with the operands swapped, an invalid list would skip the
        // drain, and old notices would force another query on the next call.
        if (Changed() || !m_valid) {
            // Drained before the query: a change while it runs is seen by
            // the next call.
            m_list = QueryInterfaceAddresses();
            m_valid = true;
        }
        return m_list;
    }

private:
    static int OpenWatch()
    {
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd < 0)
            return -1;
        sockaddr_nl local {};
        local.nl_family = AF_NETLINK;
        // Without these groups the socket would receive no notices, and the cached list would
        // never be refreshed.
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // True when the kernel sent anything since the last call, or lost some
    // of it; a watch that fails is given up.
    bool Changed()
    {
        bool changed = false;
        for (;;) {
            char block[4096];
            const ssize_t n = ::recv(m_watch, block, sizeof block, MSG_DONTWAIT);
            // The content is never read, so a message cut off at the block size does no harm.
            // ENOBUFS means notices were dropped, which must count as a change; an interrupted
            // call counts too, at the cost of one extra query.
            if (n > 0 || (n < 0 && (errno == ENOBUFS || errno == EINTR))) {
                changed = true;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return changed;
            ::close(m_watch);
            // From here Current queries on every call, until a new pid or namespace makes it open
            // another watch.
            m_watch = -1;
            return true;
        }
    }

    void Reset()
    {
        // A descriptor inherited over fork is the parent's too: closing ours
        // leaves it theirs.
        if (m_watch >= 0)
            ::close(m_watch);
        m_watch = -1;
        m_valid = false;
        m_list.clear();
        m_pid = 0;
        m_namespace = {};
        m_lookedAt = -1;
    }

    std::mutex m_mutex;
    int m_watch = -1;
    pid_t m_pid = 0;
    struct stat m_namespace { };
    time_t m_lookedAt = -1;
    bool m_valid = false;
    std::vector<StringBuffer> m_list;
};

std::vector<StringBuffer> MachineInterfaceAddresses()
{
    // Never destroyed: a daemon thread may build an address while the
    // process exits.
    static InterfaceAddressCache* const cache = new InterfaceAddressCache;
    return cache->Current();
}

} // namespace

const char16_t* const Address::NslookupOnlyIfNeeded = u"nslookup only if needed";

Address::AddressList::AddressList()
    : Count(m_count)
{
}

// Count is bound to this object's own m_count, not copied from the other, whose counter may change
// or be gone later.
Address::AddressList::AddressList(const AddressList& other)
    : m_items(other.m_items)
    , m_count(other.m_count)
    , Count(m_count)
{
}

Address::AddressList& Address::AddressList::operator=(const AddressList& other)
{
    m_items = other.m_items;
    m_count = other.m_count;
    return *this;
}

// Returns the new count, not the index: the first address added gives 1.
int Address::AddressList::Add(const StringBuffer& address)
{
    m_items.push_back(address);
    m_count = static_cast<int>(m_items.size());
    return m_count;
}

void Address::AddressList::Add(const char16_t* address)
{
    Add(StringBuffer(address));
}

// Outside the list the result is an empty text, so callers need no range check.
StringBuffer Address::AddressList::operator[](int index) const
{
    if (index < 0 || index >= m_count)
        return StringBuffer();
    return m_items[static_cast<size_t>(index)];
}

Address::Address(const char16_t* host, int port, const char16_t* options)
    : m_port(port)
    , Resolved(m_resolved)
    , Local(m_local)
    , Port(m_port)
    , HostName(this)
    , Addresses(m_addresses)
{
    const std::u16string_view hostText(host ? host : u"");
    if (IsLocalName(hostText)) {
        ResolveLocal(options);
        return;
    }
    if (IsEmpty(options)) {
        Lookup(host);
        return;
    }
    // Compared by content, so an equal text from elsewhere selects this mode too.
    if (std::u16string_view(options) == NslookupOnlyIfNeeded) {
        in_addr parsed {};
        const ByteBuffer utf8 = UTF16to8(host);
        // inet_aton also takes short forms, and Dotted writes them out in full: "10.1" is stored
        // as 10.0.0.1. The all-ones address equals INADDR_NONE and goes to Lookup.
        if (*utf8.Length > 0 && ::inet_aton(utf8, &parsed) != 0 && parsed.s_addr != INADDR_NONE) {
            m_addresses.Add(Dotted(parsed));
            return;
        }
        Lookup(host);
        return;
    }
    // Any other option text is itself taken as the address, unchecked, and the host is kept as the
    // name without a lookup.
    StringBuffer::operator=(StringBuffer(host));
    m_addresses.Add(options);
    m_resolved = true;
}

// Written out so that the public views bind to this object's members and not to those of the
// source.
Address::Address(const Address& other)
    : StringBuffer(other)
    , m_resolved(other.m_resolved)
    , m_local(other.m_local)
    , m_port(other.m_port)
    , m_addresses(other.m_addresses)
    , Resolved(m_resolved)
    , Local(m_local)
    , Port(m_port)
    , HostName(this)
    , Addresses(m_addresses)
{
}

Address::Address(const Address& other, int port)
    : Address(other)
{
    m_port = port;
}

Address& Address::operator=(const Address& other)
{
    StringBuffer::operator=(other);
    m_resolved = other.m_resolved;
    m_local = other.m_local;
    m_port = other.m_port;
    m_addresses = other.m_addresses;
    return *this;
}

// An empty list equals nothing, not even itself. Any two local addresses are equal, since both
// lists hold 127.0.0.1. The relation is not transitive: {A, B} equals {B, C}, which equals {C, D},
// yet the first and last differ.
bool Address::operator==(const Address& other) const
{
    for (int i = 0; i < m_addresses.Count; ++i) {
        const StringBuffer mine = m_addresses[i];
        for (int j = 0; j < other.m_addresses.Count; ++j)
            if (mine == static_cast<const icu::UnicodeString&>(other.m_addresses[j]))
                return true;
    }
    return false;
}

void Address::ResolveLocal(const char16_t* options)
{
    m_local = true;
    StringBuffer::operator=(StringBuffer(u"localhost"));
    char name[80] = {};
    // One byte is held back so the zeroed buffer stays terminated. If the call fails, the name
    // remains "localhost".
    if (::gethostname(name, sizeof name - 1) == 0 && name[0]) {
        const StringBuffer machine(name);
        if (machine.length() > 0)
            StringBuffer::operator=(machine);
        // Any option text skips this resolver call, which may block; the plain machine name is
        // then kept.
        if (IsEmpty(options)) {
            addrinfo hints {};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_CANONNAME;
            addrinfo* found = nullptr;
            if (::getaddrinfo(name, nullptr, &hints, &found) == 0) {
                if (found && found->ai_canonname && found->ai_canonname[0]) {
                    const StringBuffer official(found->ai_canonname);
                    if (official.length() > 0)
                        StringBuffer::operator=(official);
                }
                ::freeaddrinfo(found);
            }
        }
    }

    for (const StringBuffer& dotted : MachineInterfaceAddresses())
        m_addresses.Add(dotted);
    // Added last, so the first entry is an interface address whenever there is one, and the list
    // is never empty.
    m_addresses.Add(u"127.0.0.1");
    m_resolved = true;
}

// When the host is empty or the resolver fails, the host as given stays as the name and no address
// is added.
void Address::Lookup(const char16_t* host)
{
    StringBuffer::operator=(StringBuffer(host));
    const ByteBuffer utf8 = UTF16to8(host);
    if (*utf8.Length == 0)
        return;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from returning each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(utf8, nullptr, &hints, &found) != 0 || !found)
        return;
    if (found->ai_canonname && found->ai_canonname[0])
        StringBuffer::operator=(StringBuffer(found->ai_canonname));
    for (const addrinfo* item = found; item; item = item->ai_next) {
        if (item->ai_family != AF_INET || !item->ai_addr)
            continue;
        const StringBuffer dotted = Dotted(reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr);
        bool known = false;
        for (int i = 0; i < m_addresses.Count && !known; ++i)
            known = m_addresses[i] == static_cast<const icu::UnicodeString&>(dotted);
        if (!known)
            m_addresses.Add(dotted);
    }
    ::freeaddrinfo(found);
    m_resolved = m_addresses.Count > 0;
}

} // namespace Voxtal
