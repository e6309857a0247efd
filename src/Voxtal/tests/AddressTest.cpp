#include "Voxtal/Address.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <string>
#include <unistd.h>

using Voxtal::Address;

namespace {

std::u16string Text(const Voxtal::StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text));
}

TEST(AddressTest, LocalhostNamesThisMachine)
{
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    const Address local(u"localhost");
    const std::u16string got = Text(local);
    EXPECT_FALSE(got.empty());
    // The canonical name starts with the machine's own name.
    const std::string own(name);
    EXPECT_EQ(got.substr(0, own.size()), std::u16string(own.begin(), own.end()));
    EXPECT_EQ(Text(*local.HostName), got);
}

TEST(AddressTest, OtherHostsAndGivenAddressesKeepTheirName)
{
    EXPECT_EQ(Text(Address(u"mail.orvan.example", 25)), u"mail.orvan.example");
    EXPECT_EQ(Text(Address(u"localhost", 25, u"127.0.0.1")), u"localhost");
    EXPECT_EQ(Text(Address(nullptr)), u"");

    Address copy(u"a.example", 80);
    copy = Address(u"b.example", 81);
    EXPECT_EQ(Text(*copy.HostName), u"b.example");
    EXPECT_EQ(copy.Port(), 81);
    const Address second(copy);
    EXPECT_EQ(second.HostName, &second);
}

} // namespace
