#pragma once

// A host and port with the IPv4 addresses the HTTP stack connects to or
// listens on. The object is itself the host name; "localhost", "127.0.0.1"
// and "*" name this machine: its interface addresses, then 127.0.0.1.
// Lookups block the calling thread; they use re-entrant resolver calls.

#include "Voxtal/StringBuffer.h"

#include <vector>

namespace Voxtal {

class Address : public StringBuffer {
public:
    // Dotted IPv4 texts in order.
    class AddressList {
    public:
        AddressList();
        AddressList(const AddressList& other);
        AddressList& operator=(const AddressList& other);

        // The new count.
        int Add(const StringBuffer& address);
        void Add(const char16_t* address);
        // The caller keeps the index within 0 .. Count - 1.
        StringBuffer operator[](int index) const;

    private:
        std::vector<StringBuffer> m_items;
        int m_count = 0;

    public:
        const int& Count;
    };

    // The options that look up only a host that is not a dotted address.
    static const char16_t* const NslookupOnlyIfNeeded;

    // options: empty or null looks the host up; NslookupOnlyIfNeeded takes a
    // dotted host as it stands; any other text is the host's known address.
    Address(const char16_t* host, int port = 0, const char16_t* options = nullptr);
    Address(const Address& other);
    // The same host and addresses at another port, as another Address of
    // the same host text and options built now would be.
    Address(const Address& other, int port);
    Address& operator=(const Address& other);

    // True when the two lists share an entry; an empty list equals nothing.
    bool operator==(const Address& other) const;
    bool operator!=(const Address& other) const { return !(*this == other); }

private:
    void ResolveLocal(const char16_t* options);
    void Lookup(const char16_t* host);

    bool m_resolved = false;
    bool m_local = false;
    int m_port = 0;
    AddressList m_addresses;

public:
    // A host name and its addresses are known.
    const bool& Resolved;
    // The host was one of the local names.
    const bool& Local;
    const int& Port;
    // The host name, for code that reads it without a call.
    const StringBuffer* const HostName;
    const AddressList& Addresses;
};

} // namespace Voxtal
