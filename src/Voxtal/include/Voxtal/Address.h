#pragma once

// A host by name. The object is the host name itself; "localhost" without
// an address names this machine, so that peers see a name they can use.

#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class Address : public StringBuffer {
public:
    Address(const char16_t* host, int port = 0, const char16_t* address = nullptr);
    Address(const Address& other);
    Address& operator=(const Address& other);

    // The host name, for code that reads it without a call.
    const StringBuffer* const HostName;
    int Port() const { return m_port; }

private:
    int m_port;
};

} // namespace Voxtal
