#pragma once

// The table from a request path to its handler signal. Registering a handler
// is operator[] with the path, then connecting a slot. Takes no lock: the
// endpoint that owns it guards it.

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <map>

namespace Voxtal {

template <class Signature> class CallbackMapEntry : public boost::signals2::signal<Signature> {
};

template <class Key, class KeyArgument, class Signature> class CallbackMap {
public:
    using Entry = CallbackMapEntry<Signature>;

    // The entry's signal; a new entry without slots when the key is absent.
    Entry& operator[](KeyArgument key)
    {
        boost::shared_ptr<Entry>& entry = m_entries[Key(key)];
        if (!entry)
            entry.reset(new Entry);
        return *entry;
    }

    // Looks up without adding.
    bool Contains(KeyArgument key) const { return m_entries.count(Key(key)) != 0; }
    // The entry under key, or null; one look-up and no copy of the key.
    Entry* Find(const Key& key) const
    {
        const auto found = m_entries.find(key);
        return found == m_entries.end() ? nullptr : found->second.get();
    }
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    std::map<Key, boost::shared_ptr<Entry>> m_entries;
};

} // namespace Voxtal
