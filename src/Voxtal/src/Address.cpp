#include "Voxtal/Address.h"

#include <cstring>
#include <netdb.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace Voxtal {

namespace {

StringBuffer LocalHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return StringBuffer("localhost");
    addrinfo hints {};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    addrinfo* found = nullptr;
    StringBuffer result(name);
    if (::getaddrinfo(name, nullptr, &hints, &found) == 0) {
        if (found && found->ai_canonname && found->ai_canonname[0])
            result = StringBuffer(found->ai_canonname);
        ::freeaddrinfo(found);
    }
    return result;
}

StringBuffer NameFor(const char16_t* host, const char16_t* address)
{
    if (!host)
        return StringBuffer();
    if (std::u16string_view(host) == u"localhost" && (!address || !*address))
        return LocalHostName();
    return StringBuffer(host);
}

} // namespace

Address::Address(const char16_t* host, int port, const char16_t* address)
    : StringBuffer(NameFor(host, address))
    , HostName(this)
    , m_port(port)
{
}

Address::Address(const Address& other)
    : StringBuffer(other)
    , HostName(this)
    , m_port(other.m_port)
{
}

Address& Address::operator=(const Address& other)
{
    StringBuffer::operator=(other);
    m_port = other.m_port;
    return *this;
}

} // namespace Voxtal
