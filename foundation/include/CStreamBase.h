/*
 * Supplies the reference counting and the default answers on which concrete streams are built. A
 * stream class derives from it, overrides the operations it supports and inherits a refusal for
 * the others.
 */
#pragma once

// What every stream class shares: a plain reference count that starts at 1,
// QueryInterface for IUnknown and IStream only, and E_NOTIMPL for every
// operation a class does not provide.

#include "IStream.h"

// Interface must be IStream or derive from it, or the cast in QueryInterface does not compile.
// Objects must come from new, since the last Release deletes them.
template <class Interface> class CStreamBase : public Interface {
public:
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, IID_IStream)) {
            *object = static_cast<IStream*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        // The out pointer has been cleared by now, so a refused caller holds no stale pointer.
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_refCount); }
    ULONG Release() override
    {
        // Kept in a local because m_refCount is gone after the delete, yet the count is still
        // returned.
        const int32_t count = --m_refCount;
        if (count == 0)
            delete this;
        return static_cast<ULONG>(count);
    }

    // These defaults leave their out parameters untouched, so check the result before reading any
    // count.
    HRESULT Read(void*, unsigned int, unsigned int*) override { return E_NOTIMPL; }
    HRESULT Write(const void*, unsigned int, unsigned int*) override { return E_NOTIMPL; }
    HRESULT Seek(_LARGE_INTEGER, unsigned int, _ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(_ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, _ULARGE_INTEGER, _ULARGE_INTEGER*, _ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Commit(unsigned int) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(_ULARGE_INTEGER, _ULARGE_INTEGER, unsigned int) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(_ULARGE_INTEGER, _ULARGE_INTEGER, unsigned int) override { return E_NOTIMPL; }
    HRESULT Stat(tagSTATSTG*, unsigned int) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

protected:
    CStreamBase() = default;
    // A copy would take over a count that does not match its own references.
    CStreamBase(const CStreamBase&) = delete;
    CStreamBase& operator=(const CStreamBase&) = delete;

    int32_t m_refCount = 1;
};
