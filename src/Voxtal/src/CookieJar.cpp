/*
 * Keeps a mutex-guarded list of name and value pairs, each tied to an address and optionally to an
 * expiry time. Add and both SetExpiry forms go through Expire, which deletes matching entries or
 * gives them a deadline. Validate cancels that deadline, and CheckExpiry has to be called for
 * entries past theirs to be removed.
 */
#include "Voxtal/CookieJar.h"

#include <algorithm>

namespace Voxtal {

CookieJar::CookieJar(std::time_t (*clock)())
    : m_clock(clock)
{
}

std::time_t CookieJar::Now() const
{
    return m_clock ? m_clock() : std::time(nullptr);
}

void CookieJar::Clear()
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_entries.clear();
}

void CookieJar::Add(const char16_t* name, const char16_t* value, const boost::shared_ptr<Address>& address)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    // Removes an equal pair first, so a pair is held once, with the latest address.
    Expire(name, value, true, 0);
    boost::shared_ptr<Entry> entry(new Entry);
    entry->Name = StringBuffer(name);
    entry->Value = StringBuffer(value);
    entry->Address = address;
    m_entries.push_back(entry);
}

bool CookieJar::Contains(const char16_t* name, const char16_t* value) const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
        [&](const boost::shared_ptr<Entry>& entry) { return entry->Name == name && entry->Value == value; });
}

bool CookieJar::Validate(
    const char16_t* name, const char16_t* value, const boost::shared_ptr<Address>& address)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& entry : m_entries) {
        if (entry->Name != name || entry->Value != value)
            continue;
        // A null address on either side is a mismatch, even when both are null.
        if (!address || !entry->Address || *address != *entry->Address)
            return false;
        // Zero means no deadline: CheckExpiry passes over the entry.
        entry->Expiry = 0;
        return true;
    }
    return false;
}

void CookieJar::SetExpiry(const char16_t* name, int seconds)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    Expire(name, nullptr, false, seconds);
}

void CookieJar::SetExpiry(const char16_t* name, const char16_t* value, int seconds)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    Expire(name, value, true, seconds);
}

// The caller must hold m_mutex, which is not recursive, so locking here would deadlock. The value
// counts only if byValue is set; otherwise all entries of that name match.
void CookieJar::Expire(const char16_t* name, const char16_t* value, bool byValue, int seconds)
{
    bool haveNow = false;
    std::time_t now = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& entry = **it;
        if (entry.Name != name || (byValue && entry.Value != value)) {
            ++it;
            continue;
        }
        if (seconds <= 0) {
            it = m_entries.erase(it);
            continue;
        }
        // The clock is read once, at the first match, so all matches get the same deadline.
        if (!haveNow) {
            now = Now();
            haveNow = true;
        }
        (*it)->Expiry = now + seconds;
        ++it;
    }
}

void CookieJar::CheckExpiry()
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    bool haveNow = false;
    std::time_t now = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if ((*it)->Expiry <= 0) {
            ++it;
            continue;
        }
        if (!haveNow) {
            now = Now();
            haveNow = true;
        }
        // An entry outlives its deadline second: set at 1000 with 30 seconds, it stays at 1030 and
        // goes at 1031.
        if ((*it)->Expiry < now)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace Voxtal
