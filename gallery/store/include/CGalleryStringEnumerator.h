#pragma once

// Walks a CGalleryStringCollection front to back. A snapshot of the list's
// array: invalid once the list changes.

struct CGalleryStringItem;

class CGalleryStringEnumerator {
public:
    CGalleryStringEnumerator(
        const CGalleryStringItem* begin = nullptr, const CGalleryStringItem* end = nullptr);

    // Back before the first string.
    void Reset();
    // False after the last string, and stays so until Reset.
    bool MoveNext();
    // The current string; EmptyString when none is current.
    const wchar_t* GetCurrent() const;

private:
    const CGalleryStringItem* m_pBegin;
    const CGalleryStringItem* m_pEnd;
    const CGalleryStringItem* m_pCurrent; // null before the first string
    bool m_bFinished;
};
