#pragma once

// Creation and deletion shared by the gallery's nodes: each lives in gallery
// memory (never constructed; Initialize sets its fields), and a node whose
// Initialize fails is finalized and freed before the error goes back.

#include "CGallery.h"

namespace GalleryNodeLife {

template <class T>
HRESULT Create(T** out)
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

template <class T>
void Delete(T** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    CGallery::FreeMemory(p);
    *p = nullptr;
}

} // namespace GalleryNodeLife
