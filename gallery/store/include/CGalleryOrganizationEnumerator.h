#pragma once

// Walks a CGalleryOrganizationCollection front to back. A snapshot of the
// list's array: invalid once the list changes.

class CGalleryOrganization;

class CGalleryOrganizationEnumerator {
public:
    CGalleryOrganizationEnumerator(
        CGalleryOrganization* const* begin = nullptr, CGalleryOrganization* const* end = nullptr);

    void Reset();
    // False after the last organization, and stays so until Reset.
    bool MoveNext();
    // Null when none is current.
    CGalleryOrganization* GetCurrent() const;

private:
    CGalleryOrganization* const* m_pBegin;
    CGalleryOrganization* const* m_pEnd;
    CGalleryOrganization* const* m_pCurrent; // null before the first
    bool m_bFinished;
};
