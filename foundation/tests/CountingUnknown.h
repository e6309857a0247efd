/*
 * The tallies sit in a struct that the test owns, so they can still be read after the last Release
 * has deleted the object. The object's own count starts at one, and a successful QueryInterface
 * raises it through AddRef, so it shows up in addRefs too.
 */
#pragma once

// A COM object that counts what is done to it, for the pointer and variant tests.

#include "IUnknown.h"

#include <functional>

inline constexpr _GUID IID_ITestOther = { 0x12345678, 0x9ABC, 0xDEF0, { 1, 2, 3, 4, 5, 6, 7, 8 } };

class ITestOther : public IUnknown {
public:
    virtual int Value() const = 0;
};

class CountingUnknown : public ITestOther {
public:
    struct Counters {
        int addRefs = 0;
        int releases = 0;
        bool destroyed = false;
    };

    // Starts with one reference, owned by the creator.
    explicit CountingUnknown(Counters* counters, bool knowsOther = true)
        : m_counters(counters)
        , m_knowsOther(knowsOther)
    {
    }
    ~CountingUnknown() override
    {
        // Set before the callback runs, so onDestroy already sees destroyed as true.
        m_counters->destroyed = true;
        if (onDestroy)
            onDestroy();
    }

    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        // With knowsOther false, only the IUnknown query succeeds.
        if (iid == IID_IUnknown || (m_knowsOther && iid == IID_ITestOther)) {
            *object = static_cast<ITestOther*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override
    {
        ++m_counters->addRefs;
        return ++m_refs;
    }
    ULONG Release() override
    {
        ++m_counters->releases;
        // Kept in a local because m_refs is gone once the object has deleted itself.
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    int Value() const override { return 42; }
    ULONG refs() const { return m_refs; }

    std::function<void()> onDestroy;

private:
    Counters* m_counters;
    bool m_knowsOther;
    ULONG m_refs = 1;
};
