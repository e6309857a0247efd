#pragma once

// The list of repositories (the gallery's registered ones, a repository's
// sub-repositories). Unlike the other node lists it grows in steps (16, 64,
// 256, 4096, 16384, then by 4096), as a gallery holds few repositories but a
// deep tree can hold many. It owns nothing, except that Dispose releases
// them.

#include "CGalleryRepositoryEnumerator.h"
#include "WinTypes.h"

#include <cstdint>

class COrvanDirectoryPath;

class CGalleryRepositoryCollection {
public:
    // E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryRepositoryCollection** out);
    // Frees the array (the repositories untouched) and the list.
    static void DeleteInstance(CGalleryRepositoryCollection** p);

    HRESULT Initialize();
    void Finalize();
    // Frees the array; count and capacity 0.
    void RemoveAll();
    // Disposes and deletes every repository, then empties the list.
    void Dispose();

    unsigned long GetCount() const { return static_cast<unsigned long>(m_nCount); }
    uint64_t GetCapacity() const { return m_nCapacity; }
    // Null out of range.
    CGalleryRepository* GetAt(unsigned long index) const;
    // E_INVALIDARG for null.
    HRESULT Add(CGalleryRepository* repository);
    // Out of range changes nothing. The repository is not released.
    void RemoveAt(unsigned long index);

    // -1 when none: by address, by the folder's exact path text.
    long IndexOf(const CGalleryRepository* repository) const;
    long IndexOf(const COrvanDirectoryPath& folder) const;
    bool Contains(const CGalleryRepository* repository) const;
    bool Contains(const COrvanDirectoryPath& folder) const;
    CGalleryRepository* GetByDirectory(const COrvanDirectoryPath& folder) const;

    CGalleryRepositoryEnumerator GetEnumerator() const;
    // With deep, every repository's deep check.
    bool PerformSanityChecks(bool deep) const;

private:
    CGalleryRepositoryCollection() = default;

    CGalleryRepositorySlot* m_pRepositories = nullptr;
    uint64_t m_nCapacity = 0;
    uint64_t m_nCount = 0;
};
