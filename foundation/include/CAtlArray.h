#pragma once

// A growable array in one malloc block. Growth adds an eighth of the count
// (4 to 1024 elements) unless a growth step is set; elements move bytewise
// when their type allows it (CAtlIsRelocatable) and with their own move
// constructor otherwise.

#include "CElementTraits.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

template <typename E, class ETraits = CElementTraits<E>> class CAtlArray {
public:
    typedef typename ETraits::INARGTYPE INARGTYPE;
    typedef typename ETraits::OUTARGTYPE OUTARGTYPE;

    CAtlArray() noexcept = default;
    CAtlArray(const CAtlArray&) = delete;
    CAtlArray& operator=(const CAtlArray&) = delete;
    ~CAtlArray()
    {
        CallDestructors(m_pData, m_nSize);
        std::free(m_pData);
    }

    size_t GetCount() const { return m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }
    E* GetData() { return m_pData; }
    const E* GetData() const { return m_pData; }

    // An index at or beyond the count throws std::out_of_range.
    const E& GetAt(size_t index) const
    {
        CheckIndex(index);
        return m_pData[index];
    }
    E& GetAt(size_t index)
    {
        CheckIndex(index);
        return m_pData[index];
    }
    const E& operator[](size_t index) const { return GetAt(index); }
    E& operator[](size_t index) { return GetAt(index); }
    void SetAt(size_t index, INARGTYPE element) { GetAt(index) = element; }

    // The new element's index; 0 without adding when no room can be had.
    size_t Add(INARGTYPE element)
    {
        if (m_nSize == m_nMaxSize && IsInside(std::addressof(element)))
            return AddCopyOf(element);
        if (!GrowBuffer(m_nSize + 1))
            return 0;
        ::new (static_cast<void*>(m_pData + m_nSize)) E(element);
        return m_nSize++;
    }
    // The index of the first appended element.
    size_t Append(const CAtlArray& other)
    {
        const size_t oldCount = m_nSize;
        const size_t otherCount = other.m_nSize;
        if (!GrowBuffer(oldCount + otherCount))
            throw std::bad_alloc();
        // Indices, not pointers: other may be this array.
        for (size_t i = 0; i < otherCount; ++i) {
            ::new (static_cast<void*>(m_pData + oldCount + i)) E(other.m_pData[i]);
            ++m_nSize;
        }
        return oldCount;
    }
    void Copy(const CAtlArray& other)
    {
        if (&other == this)
            return;
        if (!SetCount(other.m_nSize, -1))
            throw std::bad_alloc();
        for (size_t i = 0; i < m_nSize; ++i)
            m_pData[i] = other.m_pData[i];
    }

    void InsertAt(size_t index, INARGTYPE element, size_t count = 1)
    {
        if (count == 0)
            return;
        if (IsInside(std::addressof(element))) {
            E copy(element);
            InsertAt(index, copy, count);
            return;
        }
        if (index < m_nSize) {
            const size_t oldCount = m_nSize;
            if (!GrowBuffer(oldCount + count))
                throw std::bad_alloc();
            RelocateElements(m_pData + index + count, m_pData + index, oldCount - index);
            for (size_t i = 0; i < count; ++i)
                ::new (static_cast<void*>(m_pData + index + i)) E(element);
            m_nSize = oldCount + count;
        } else {
            if (!SetCount(index + count, -1))
                throw std::bad_alloc();
            for (size_t i = index; i < index + count; ++i)
                m_pData[i] = element;
        }
    }

    // Nothing happens when the run reaches beyond the count.
    void RemoveAt(size_t index, size_t count = 1)
    {
        if (index > m_nSize || count > m_nSize - index)
            return;
        CallDestructors(m_pData + index, count);
        RelocateElements(m_pData + index, m_pData + index + count, m_nSize - index - count);
        m_nSize -= count;
    }
    void RemoveAll() { SetCount(0, -1); }

    // growBy -1 keeps the growth step. Returns false, with the array
    // unchanged, when the storage cannot be had.
    bool SetCount(size_t count, int growBy = -1)
    {
        if (growBy != -1)
            m_nGrowBy = growBy;
        if (count == 0) {
            CallDestructors(m_pData, m_nSize);
            std::free(m_pData);
            m_pData = nullptr;
            m_nSize = 0;
            m_nMaxSize = 0;
        } else if (count > m_nSize) {
            if (!GrowBuffer(count))
                return false;
            CallConstructors(m_pData + m_nSize, count - m_nSize);
            m_nSize = count;
        } else if (count < m_nSize) {
            CallDestructors(m_pData + count, m_nSize - count);
            m_nSize = count;
        }
        return true;
    }

    // Value-initialises (scalars become 0) and destroys runs of elements.
    static void CallConstructors(E* elements, size_t count)
    {
        size_t i = 0;
        try {
            for (; i < count; ++i)
                ::new (static_cast<void*>(elements + i)) E();
        } catch (...) {
            CallDestructors(elements, i);
            throw;
        }
    }
    static void CallDestructors(E* elements, size_t count) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            elements[i].~E();
    }

protected:
    // The element lives in the block that growth would free. Kept out of
    // Add so that only this rare call, not every Add, carries a copy of an
    // element on the stack (large elements overflow it in unoptimised builds).
    [[gnu::noinline]] size_t AddCopyOf(INARGTYPE element)
    {
        E copy(element);
        return Add(copy);
    }

    bool GrowBuffer(size_t needed)
    {
        if (needed <= m_nMaxSize)
            return true;
        size_t capacity;
        if (!m_pData) {
            capacity = needed > size_t(m_nGrowBy > 0 ? m_nGrowBy : 0) ? needed : size_t(m_nGrowBy);
        } else {
            size_t step = m_nGrowBy;
            if (m_nGrowBy <= 0) {
                step = m_nSize / 8;
                step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
            }
            capacity = m_nMaxSize + step > needed ? m_nMaxSize + step : needed;
        }
        if (capacity > SIZE_MAX / sizeof(E))
            return false;
        E* data;
        if constexpr (CAtlIsRelocatable<E>::value) {
            // A bytewise move: realloc may even spare the copy by remapping.
            data = static_cast<E*>(std::realloc(static_cast<void*>(m_pData), capacity * sizeof(E)));
            if (!data)
                return false;
        } else {
            data = static_cast<E*>(std::malloc(capacity * sizeof(E)));
            if (!data)
                return false;
            if (m_pData) {
                RelocateElements(data, m_pData, m_nSize);
                std::free(m_pData);
            }
        }
        m_pData = data;
        m_nMaxSize = capacity;
        return true;
    }

    // The number of elements the storage has room for.
    size_t GetMaxCount() const { return m_nMaxSize; }

    // Moves n elements from src to dst, which may overlap; src is left raw.
    // A move constructor that throws (out of memory) ends the process here.
    static void RelocateElements(E* dst, E* src, size_t n) noexcept
    {
        if (n == 0 || dst == src)
            return;
        if constexpr (CAtlIsRelocatable<E>::value) {
            std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), n * sizeof(E));
        } else {
            if (dst < src) {
                for (size_t i = 0; i < n; ++i) {
                    ::new (static_cast<void*>(dst + i)) E(std::move(src[i]));
                    src[i].~E();
                }
            } else {
                for (size_t i = n; i-- > 0;) {
                    ::new (static_cast<void*>(dst + i)) E(std::move(src[i]));
                    src[i].~E();
                }
            }
        }
    }

private:
    void CheckIndex(size_t index) const
    {
        if (index >= m_nSize)
            throw std::out_of_range("CAtlArray index out of range");
    }
    bool IsInside(const E* element) const
    {
        const std::less<const E*> before;
        return m_pData && !before(element, m_pData) && before(element, m_pData + m_nMaxSize);
    }

    E* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nMaxSize = 0;
    int m_nGrowBy = 0;
};
