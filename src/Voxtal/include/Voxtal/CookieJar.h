#pragma once

// The cookies a server has handed out, each bound to the address of the
// client it went to, with an optional expiry. Names and values are compared
// exactly. The calls may come from several threads at once (a server's
// handlers on different daemons): each holds the jar's lock.

#include "Voxtal/Address.h"

#include <boost/shared_ptr.hpp>
#include <ctime>
#include <mutex>
#include <vector>

namespace Voxtal {

class CookieJar {
public:
    class Entry {
    public:
        StringBuffer Name;
        StringBuffer Value;
        boost::shared_ptr<Voxtal::Address> Address;
        // Seconds as time() gives them; 0 is never.
        std::time_t Expiry = 0;
    };

    // clock gives "now" in seconds; null is time().
    explicit CookieJar(std::time_t (*clock)() = nullptr);

    void Clear();
    // Replaces earlier entries of that name and value.
    void Add(const char16_t* name, const char16_t* value, const boost::shared_ptr<Address>& address);
    bool Contains(const char16_t* name, const char16_t* value) const;
    // True when the first entry of that name and value was issued to the
    // address; that entry then never expires.
    bool Validate(const char16_t* name, const char16_t* value, const boost::shared_ptr<Address>& address);
    // seconds <= 0 removes the entries, else they expire that many seconds
    // from now.
    void SetExpiry(const char16_t* name, int seconds);
    void SetExpiry(const char16_t* name, const char16_t* value, int seconds);
    // Removes the entries whose time has passed.
    void CheckExpiry();

private:
    void Expire(const char16_t* name, const char16_t* value, bool byValue, int seconds);
    std::time_t Now() const;

    mutable std::mutex m_mutex;
    std::vector<boost::shared_ptr<Entry>> m_entries;
    std::time_t (*m_clock)();
};

} // namespace Voxtal
