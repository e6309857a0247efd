#pragma once

// Reference-holding interface pointers. CComPtr adds a reference to what it is
// given and releases it when it lets go; CComQIPtr also asks objects of other
// interfaces for its own interface.

#include "CAtlIsRelocatable.h"
#include "IUnknown.h"

#include <cstddef>
#include <type_traits>

// Adds a reference to object before releasing the old target, so that
// assigning a pointer to itself keeps the object alive. Returns object.
IUnknown* AtlComPtrAssign(IUnknown** target, IUnknown* object);
// Queries object for iid into the target, then releases the old target.
// Returns the new target (null when object does not know iid).
IUnknown* AtlComQIPtrAssign(IUnknown** target, IUnknown* object, const _GUID& iid);

template <class T> class CComPtr {
public:
    CComPtr() noexcept
        : p(nullptr)
    {
    }
    CComPtr(T* object)
        : p(object)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other)
        : CComPtr(other.p)
    {
    }
    virtual ~CComPtr()
    {
        if (p)
            p->Release();
    }

    // Lets go of the object; p is null before the object hears of it.
    virtual void Release()
    {
        T* old = p;
        if (old) {
            p = nullptr;
            old->Release();
        }
    }

    virtual operator T*() const { return p; }
    virtual T& operator*() const { return *p; }
    // The address of p, for functions that hand out a new reference.
    virtual T** operator&() { return &p; }
    virtual T* operator->() const { return p; }

    virtual T* operator=(T* object)
    {
        IUnknown* held = p;
        AtlComPtrAssign(&held, object);
        p = object;
        return p;
    }
    virtual T* operator=(const CComPtr& other) { return operator=(other.p); }

    virtual bool operator!() const { return p == nullptr; }
    virtual bool operator<(T* other) const { return p < other; }
    virtual bool operator==(T* other) const { return p == other; }
    bool operator!=(T* other) const { return p != other; }

    // True when both point at the same object, judged by their IUnknown.
    virtual bool IsEqualObject(IUnknown* other)
    {
        if (!p && !other)
            return true;
        if (!p || !other)
            return false;
        IUnknown* mine = nullptr;
        IUnknown* theirs = nullptr;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
        const bool same = mine == theirs;
        if (mine)
            mine->Release();
        if (theirs)
            theirs->Release();
        return same;
    }

    // Takes over a reference the caller owns.
    virtual void Attach(T* object)
    {
        if (p)
            p->Release();
        p = object;
    }
    // Hands the reference to the caller.
    virtual T* Detach()
    {
        T* object = p;
        p = nullptr;
        return object;
    }
    virtual HRESULT CopyTo(T** out)
    {
        if (!out)
            return E_POINTER;
        *out = p;
        if (p)
            p->AddRef();
        return S_OK;
    }

    T* p;
};

template <class T, const _GUID* piid> class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    // Objects of T itself are taken as they are.
    template <class U,
        typename = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<T, IUnknown>>>
    CComQIPtr(U* object)
        : CComPtr<T>(object)
    {
    }
    // Any other object is asked for iid.
    CComQIPtr(IUnknown* object)
    {
        if (object)
            object->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
    }
    CComQIPtr(const CComQIPtr& other)
        : CComPtr<T>(other.p)
    {
    }
    ~CComQIPtr() override = default;

    using CComPtr<T>::operator=;
    T* operator=(const CComQIPtr& other) { return CComPtr<T>::operator=(other.p); }
    // nullptr would fit T* and IUnknown* alike: clearing gets its own form.
    T* operator=(std::nullptr_t)
    {
        this->Release();
        return nullptr;
    }
    virtual T* operator=(IUnknown* object)
    {
        IUnknown* held = this->p;
        IUnknown* result = AtlComQIPtrAssign(&held, object, *piid);
        // The query stored T's own interface pointer in result.
        this->p = reinterpret_cast<T*>(result);
        return this->p;
    }
};

// Only the pointer and the class's own virtual table: safe to move bytewise.
template <class T> struct CAtlIsRelocatable<CComPtr<T>> : std::true_type {
};
template <class T, const _GUID* piid> struct CAtlIsRelocatable<CComQIPtr<T, piid>> : std::true_type {
};
