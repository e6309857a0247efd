#include "Voxtal/Address.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using Voxtal::Address;

namespace {

std::u16string Text(const Voxtal::StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text));
}

std::u16string MachineName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return u"";
    const std::string own(name);
    return std::u16string(own.begin(), own.end());
}

class AddressTest : public ::testing::Test {
protected:
    // A name no resolver knows fails after one short try.
    void SetUp() override { setenv("RES_OPTIONS", "timeout:1 attempts:1", 1); }
};

TEST_F(AddressTest, LocalhostNamesThisMachine)
{
    const Address local(u"localhost");
    const std::u16string got = Text(local);
    EXPECT_FALSE(got.empty());
    // The canonical name starts with the machine's own name.
    const std::u16string own = MachineName();
    EXPECT_EQ(got.substr(0, own.size()), own);
    EXPECT_EQ(Text(*local.HostName), got);
}

TEST_F(AddressTest, LocalNamesListTheInterfacesThenLoopback)
{
    for (const char16_t* host : { u"localhost", u"127.0.0.1", u"*" }) {
        const Address local(host, 8080);
        EXPECT_TRUE(local.Local);
        EXPECT_TRUE(local.Resolved);
        EXPECT_EQ(local.Port, 8080);
        ASSERT_GE(local.Addresses.Count, 1);
        EXPECT_EQ(Text(local.Addresses[local.Addresses.Count - 1]), u"127.0.0.1");
        for (int i = 0; i + 1 < local.Addresses.Count; ++i)
            EXPECT_NE(Text(local.Addresses[i]), u"127.0.0.1");
    }
    // Options are no address for a local name, and leave the name as the
    // machine gives it.
    const Address given(u"localhost", 25, u"10.9.9.9");
    EXPECT_TRUE(given.Local);
    EXPECT_EQ(Text(given.Addresses[given.Addresses.Count - 1]), u"127.0.0.1");
    EXPECT_EQ(Text(given), MachineName());
}

TEST_F(AddressTest, HostsByOptions)
{
    const char16_t* const lookupOnlyIfNeeded = Address::NslookupOnlyIfNeeded;
    const struct {
        const char16_t* host;
        const char16_t* options;
        bool resolved;
        const char16_t* hostName; // null: not checked
        std::u16string firstAddress; // empty: no entry
        int count; // -1: at least one
    } cases[] = {
        // Capitals are not a local name, but the resolver knows them.
        { u"LOCALHOST", nullptr, true, nullptr, u"127.0.0.1", -1 },
        { u"10.1.2.3", lookupOnlyIfNeeded, false, u"", u"10.1.2.3", 1 },
        { u"127.1", lookupOnlyIfNeeded, false, u"", u"127.0.0.1", 1 },
        // The all-ones address is looked up as a name, which gives it back.
        { u"255.255.255.255", lookupOnlyIfNeeded, true, nullptr, u"255.255.255.255", 1 },
        { u"nosuch.invalid", lookupOnlyIfNeeded, false, u"nosuch.invalid", u"", 0 },
        { u"nosuch.invalid", nullptr, false, u"nosuch.invalid", u"", 0 },
        { u"mail.orvan.example", u"192.0.2.7", true, u"mail.orvan.example", u"192.0.2.7", 1 },
        // An options text is taken as it stands.
        { u"x", u"not an address", true, u"x", u"not an address", 1 },
        { nullptr, nullptr, false, u"", u"", 0 },
        { u"", lookupOnlyIfNeeded, false, u"", u"", 0 },
    };
    for (const auto& c : cases) {
        const Address address(c.host, 443, c.options);
        const std::string label
            = c.host ? std::string(c.host, c.host + std::char_traits<char16_t>::length(c.host)) : "null";
        EXPECT_FALSE(address.Local) << label;
        EXPECT_EQ(address.Resolved, c.resolved) << label;
        EXPECT_EQ(address.Port, 443) << label;
        if (c.hostName) {
            EXPECT_EQ(Text(*address.HostName), c.hostName) << label;
        }
        if (c.count >= 0) {
            EXPECT_EQ(address.Addresses.Count, c.count) << label;
        }
        if (!c.firstAddress.empty()) {
            ASSERT_GE(address.Addresses.Count, 1) << label;
            EXPECT_EQ(Text(address.Addresses[0]), c.firstAddress) << label;
        }
    }
}

TEST_F(AddressTest, EqualWhenTheListsShareAnEntry)
{
    const Address local(u"localhost", 80);
    const Address loopback(u"loopback-name", 9, u"127.0.0.1");
    const Address other(u"other", 80, u"192.0.2.1");
    const Address none(u"nosuch.invalid", 80);
    EXPECT_TRUE(local == loopback);
    EXPECT_TRUE(loopback == local);
    EXPECT_FALSE(local != loopback);
    EXPECT_TRUE(local != other);
    EXPECT_FALSE(other == local);
    EXPECT_FALSE(none == none);
    EXPECT_TRUE(none != local);
    // Exact text: no normalisation of what a caller gave.
    EXPECT_FALSE(Address(u"a", 1, u"127.0.0.01") == loopback);
}

TEST_F(AddressTest, CopiesKeepEveryMember)
{
    Address copy(u"a.example", 80, u"192.0.2.1");
    copy = Address(u"127.0.0.1", 81);
    EXPECT_EQ(copy.Port, 81);
    EXPECT_TRUE(copy.Local);
    EXPECT_TRUE(copy.Resolved);
    EXPECT_EQ(Text(copy.Addresses[copy.Addresses.Count - 1]), u"127.0.0.1");
    const Address second(copy);
    EXPECT_EQ(second.HostName, &second);
    EXPECT_EQ(Text(second), Text(copy));
    EXPECT_EQ(second.Addresses.Count, copy.Addresses.Count);
    EXPECT_TRUE(second == copy);
    // The same host at another port: all but the port as they were.
    const Address moved(copy, 8443);
    EXPECT_EQ(moved.Port, 8443);
    EXPECT_EQ(copy.Port, 81);
    EXPECT_EQ(Text(moved), Text(copy));
    EXPECT_EQ(moved.HostName, &moved);
    EXPECT_EQ(moved.Local, copy.Local);
    EXPECT_EQ(moved.Resolved, copy.Resolved);
    ASSERT_EQ(moved.Addresses.Count, copy.Addresses.Count);
    for (int i = 0; i < moved.Addresses.Count; ++i)
        EXPECT_EQ(Text(moved.Addresses[i]), Text(copy.Addresses[i]));

    Address::AddressList list;
    EXPECT_EQ(list.Add(Voxtal::StringBuffer(u"1.2.3.4")), 1);
    list.Add(u"5.6.7.8");
    EXPECT_EQ(list.Count, 2);
    Address::AddressList listCopy(list);
    list.Add(u"9.9.9.9");
    EXPECT_EQ(listCopy.Count, 2);
    EXPECT_EQ(Text(listCopy[1]), u"5.6.7.8");
}

// A machine with the loopback as its only interface, in a network namespace
// of its own: only 127.0.0.1.
TEST_F(AddressTest, OnlyLoopbackWithoutInterfaces)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(77);
        const Address local(u"localhost");
        const bool onlyLoopback = local.Addresses.Count == 1 && local.Addresses[0] == u"127.0.0.1";
        _exit(onlyLoopback && local.Local && local.Resolved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "new network namespaces are refused here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The interface list is kept between addresses: a link or address that
// comes or goes shows in the next one all the same. In a network namespace
// of its own, with a veth pair made and taken down by ip(8).
TEST_F(AddressTest, InterfaceChangesShowInTheNextAddress)
{
    const Address warm(u"localhost"); // the list of this process, kept
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(77);
        // Root inside, so that ip keeps its rights across exec.
        const auto write = [](const char* path, const std::string& text) {
            FILE* file = std::fopen(path, "w");
            const bool ok = file && std::fputs(text.c_str(), file) >= 0;
            return file && std::fclose(file) == 0 && ok;
        };
        if (!write("/proc/self/setgroups", "deny")
            || !write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            _exit(77);
        const auto only = [](const Address& a, std::initializer_list<const char16_t*> expected) {
            if (a.Addresses.Count != static_cast<int>(expected.size()))
                return false;
            int i = 0;
            for (const char16_t* e : expected)
                if (Text(a.Addresses[i++]) != e)
                    return false;
            return true;
        };
        if (!only(Address(u"localhost"), { u"127.0.0.1" }))
            _exit(1);
        if (std::system("ip link add mq0 type veth peer name mq1 >/dev/null 2>&1"
                        " && ip addr add 10.77.0.5/24 dev mq0 && ip link set mq0 up")
            != 0)
            _exit(77);
        if (!only(Address(u"127.0.0.1", 80, Address::NslookupOnlyIfNeeded), { u"10.77.0.5", u"127.0.0.1" }))
            _exit(2);
        if (std::system("ip link set mq0 down") != 0)
            _exit(77);
        if (!only(Address(u"localhost"), { u"127.0.0.1" }))
            _exit(3);
        if (std::system("ip link set mq0 up && ip addr add 10.77.0.6/24 dev mq1 && ip link set mq1 up") != 0)
            _exit(77);
        // Both, in the order the system lists its interfaces.
        const Address both(u"*");
        _exit(only(both, { u"10.77.0.5", u"10.77.0.6", u"127.0.0.1" })
                    || only(both, { u"10.77.0.6", u"10.77.0.5", u"127.0.0.1" })
                ? 0
                : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no network namespace of our own, or no ip(8), here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
