#pragma once

// Walks a CGalleryOrganizationCollection front to back. A snapshot of the
// list's array: invalid once the list changes.

class CGalleryOrganization;

#pragma pack(push, 4)
// One element of an organization list's array: a reference that may lie at
// a 4-byte cache offset.
struct CGalleryOrganizationSlot {
    CGalleryOrganization* m_pOrganization;
};
#pragma pack(pop)

class CGalleryOrganizationEnumerator {
public:
    CGalleryOrganizationEnumerator(
        const CGalleryOrganizationSlot* begin = nullptr, const CGalleryOrganizationSlot* end = nullptr);

    void Reset();
    // False after the last organization, and stays so until Reset.
    bool MoveNext();
    // Null when none is current.
    CGalleryOrganization* GetCurrent() const;

private:
    const CGalleryOrganizationSlot* m_pBegin;
    const CGalleryOrganizationSlot* m_pEnd;
    const CGalleryOrganizationSlot* m_pCurrent; // null before the first
    bool m_bFinished;
};
