#pragma once

// Appending to the arrays of owned children (spans, lines, paragraphs).
// CAtlArray::Add reports no room only by leaving the count as it was; the
// child then stays with its unique_ptr and is freed there.

#include "CAtlArray.h"

#include <memory>
#include <new>

template <typename T> bool AppendOwned(CAtlArray<T*>& array, std::unique_ptr<T>& child)
{
    const size_t before = array.GetCount();
    array.Add(child.get());
    if (array.GetCount() == before)
        return false;
    child.release();
    return true;
}

// For copies, which have no result code: no room is reported as new does.
template <typename T> void AppendOwnedOrThrow(CAtlArray<T*>& array, std::unique_ptr<T>& child)
{
    if (!AppendOwned(array, child))
        throw std::bad_alloc();
}
