#pragma once

// The slot and enumerator shared by the gallery's node lists (folders,
// items, manifests).

#pragma pack(push, 4)
// One element of a node list's array: a reference that may lie at a 4-byte
// cache offset, where a plain T* array element would be misaligned.
template <class T> struct CGalleryNodeSlot {
    T* m_pNode;
};
#pragma pack(pop)

// Walks a node list front to back. A snapshot of the list's array: invalid
// once the list changes. The cursor starts before the first element; past
// the last one it parks, and MoveNext stays false until Reset.
template <class T> class CGalleryNodeEnumerator {
public:
    CGalleryNodeEnumerator(
        const CGalleryNodeSlot<T>* begin = nullptr, const CGalleryNodeSlot<T>* end = nullptr)
        : m_pBegin(begin)
        , m_pEnd(begin ? end : nullptr)
    {
    }

    void Reset()
    {
        m_pCurrent = nullptr;
        m_bFinished = false;
    }
    bool MoveNext()
    {
        if (m_bFinished)
            return false;
        m_pCurrent = m_pCurrent ? m_pCurrent + 1 : m_pBegin;
        m_bFinished = m_pCurrent == m_pEnd;
        if (m_bFinished)
            m_pCurrent = nullptr;
        return !m_bFinished;
    }
    // Null when none is current.
    T* GetCurrent() const { return m_pCurrent ? m_pCurrent->m_pNode : nullptr; }

private:
    const CGalleryNodeSlot<T>* m_pBegin;
    const CGalleryNodeSlot<T>* m_pEnd;
    const CGalleryNodeSlot<T>* m_pCurrent = nullptr; // null before the first and after the last
    bool m_bFinished = false;
};
