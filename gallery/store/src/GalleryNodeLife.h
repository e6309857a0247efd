#pragma once

// Creation and deletion shared by the gallery's nodes: each lives in gallery
// memory (never constructed; Initialize sets its fields), and a node whose
// Initialize fails is finalized and freed before the error goes back.

#include "CGallery.h"

namespace GalleryNodeLife {

template <class T> HRESULT Create(T** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    T* created = nullptr;
    HRESULT hr = CGallery::AllocateMemory(1, sizeof(T), &created);
    if (FAILED(hr))
        return hr;
    hr = created->Initialize();
    if (FAILED(hr)) {
        created->Finalize();
        CGallery::FreeMemory(&created);
        return hr;
    }
    *out = created;
    return S_OK;
}

template <class T> void Delete(T** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    CGallery::FreeMemory(p);
    *p = nullptr;
}

// The child nodes and texts of a record are set through these, by value: a
// record may lie at a 4-byte offset, too loose for a pointer to its 8-byte
// fields. A child is made only into an empty field (else E_INVALIDARG and
// the field as it was); a deleted child and a freed text come back as the
// field's new value.
template <class T> T* Created(T* current, HRESULT& hr)
{
    T* object = current;
    hr = T::CreateInstance(&object);
    return object;
}

template <class T> T* Deleted(T* object)
{
    T::DeleteInstance(&object);
    return object;
}

inline wchar_t* Freed(wchar_t* text)
{
    CGallery::FreeString(&text);
    return text;
}

} // namespace GalleryNodeLife
