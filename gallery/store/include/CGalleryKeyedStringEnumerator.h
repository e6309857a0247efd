#pragma once

// Walks the entries of a keyed string collection in block order. A value
// over the collection's block: it is invalid once the collection changes.

class CGalleryKeyedStringEnumerator {
public:
    explicit CGalleryKeyedStringEnumerator(const wchar_t* block = nullptr);

    // Back before the first entry.
    void Reset();
    // To the next entry; false after the last, and at once on an empty block.
    bool MoveNext();
    // EmptyString when there is no current entry.
    wchar_t* GetCurrentKey() const;
    wchar_t* GetCurrentString() const;

protected:
    const wchar_t* m_pBlock;
    // The current entry's key; null before the first and after the last.
    const wchar_t* m_pCurrent = nullptr;
    bool m_bStarted = false;
};
