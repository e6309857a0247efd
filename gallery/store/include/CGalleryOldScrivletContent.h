#pragma once

// The background job that converts gallery content made for earlier
// versions: the older folder's index ("galleryindex.xml") is read into one
// organization, whose folders are then gathered under one new folder
// "Earlier Scrivlet Content", saved as "imsmanifest.xml" in the older folder,
// loaded and recorded as team content; the older thumbnails are deleted.
// The facade never starts it on this platform, which has no older content.
//
// The CGalleryObject prefix (type 6) follows the job base.

#include "CGalleryObject.h"
#include "CGalleryThreadBase.h"
#include "COrvanDirectoryPath.h"
#include "IGalleryManifestOpenObserver.h"

#include <atomic>

class CGalleryManifest;

class CGalleryOldScrivletContent : public CGalleryThreadBase, public IGalleryManifestOpenObserver {
public:
    static const wchar_t* const FolderTitle; // "Earlier Scrivlet Content"

    // E_INVALIDARG when out is null or already set. The older content is
    // CGallery::GetOldPhysicalContentPath.
    static HRESULT CreateInstance(CGalleryOldScrivletContent** out);
    static void DeleteInstance(CGalleryOldScrivletContent** p);

    HRESULT Initialize();
    void Finalize() { }

    CGalleryObject* GetGalleryObject() { return &m_object; }
    // Where the older content lies; for a host that keeps it elsewhere.
    void SetContentFolder(const COrvanDirectoryPath& folder) { m_contentFolder = folder; }
    const COrvanDirectoryPath& GetContentFolder() const { return m_contentFolder; }

    // Stores the fraction; E_FAIL once cancelled, which stops the open.
    HRESULT NotifyOpenProgress(float progress) override;
    float GetProgress() const { return m_progress.load(); }
    bool IsFinished() const { return m_finished.load(); }

    // Gathers the filled manifest's folders (at least one organization, else
    // E_FAIL with nothing written) and saves, loads and records it. Takes
    // the manifest: on success it belongs to the team content, on failure
    // it is released.
    HRESULT Convert(CGalleryManifest* manifest);

protected:
    HRESULT ThreadProc() override;

private:
    CGalleryOldScrivletContent() = default;

    CGalleryObject m_object;
    COrvanDirectoryPath m_contentFolder;
    std::atomic<float> m_progress { 0.0f };
    std::atomic<bool> m_finished { false };
};
