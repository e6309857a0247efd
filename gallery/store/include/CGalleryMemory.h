#pragma once

// A block of bytes whose contents are managed memory: gallery nodes,
// strings and arrays inside a registered block are released with the block
// and skipped by every free operation of the gallery. A block is a zeroed
// heap block or a private read-only mapping of a whole file.
//
// Every live block is in one process-wide registry with a lock of its own,
// so blocks may be made and released on any thread while other threads ask
// IsManagedMemory.

#include "WinTypes.h"

class COrvanFilePath;

class CGalleryMemory {
public:
    // Each factory answers E_INVALIDARG for a null out pointer or one that
    // already holds a block, and registers the block only on success.
    // An empty heap block.
    static HRESULT CreateInstance(CGalleryMemory** out);
    // A zero-filled block of size bytes (no allocation for 0): from the
    // heap, or mapped when large.
    static HRESULT CreateInstance(unsigned long size, CGalleryMemory** out);
    // The whole file mapped privately and read-only; the descriptor stays
    // open while the block lives. E_FAIL for a file that cannot be opened,
    // examined or mapped, and for anything but a regular file.
    static HRESULT CreateInstance(const COrvanFilePath& path, CGalleryMemory** out);
    // Unregisters and releases the block; *p becomes null.
    static void DeleteInstance(CGalleryMemory** p);

    char* GetBase() const { return m_pBase; }
    unsigned long GetLength() const { return m_nLength; }
    // base <= p < base + length; false for null.
    bool Contains(const void* p) const;

    // True for null, for CGallery::EmptyString and for any address inside a
    // registered block.
    static bool IsManagedMemory(const void* p);

    CGalleryMemory(const CGalleryMemory&) = delete;
    CGalleryMemory& operator=(const CGalleryMemory&) = delete;

private:
    CGalleryMemory() = default;
    ~CGalleryMemory();
    static HRESULT Register(CGalleryMemory* block, CGalleryMemory** out);

    int m_fd = -1; // the mapped file, -1 for a heap block
    bool m_mapped = false; // a large zero-filled block, mapped
    char* m_pBase = nullptr;
    unsigned long m_nLength = 0;
};
