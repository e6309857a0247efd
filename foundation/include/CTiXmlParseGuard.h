#pragma once

// TinyXML's white-space condensing is one switch for the whole process, read
// while a document parses. Every parse in the system sets the switch it needs
// and parses while holding this one lock, so two threads cannot change it
// under each other:
//
//     CTiXmlParseGuard guard(false);
//     document.Parse(text);

#include <mutex>

class CTiXmlParseGuard {
public:
    // Takes the lock, then sets the switch; both last until destruction.
    explicit CTiXmlParseGuard(bool condenseWhiteSpace);
    ~CTiXmlParseGuard() = default;
    CTiXmlParseGuard(const CTiXmlParseGuard&) = delete;
    CTiXmlParseGuard& operator=(const CTiXmlParseGuard&) = delete;

    // The lock itself, for code that must set the switch in other ways.
    // Recursive, so a guarded parse may call code that guards its own.
    static std::recursive_mutex& Mutex();

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};
