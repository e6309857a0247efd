#include "GalleryBackgroundSync.h"

#include "GalleryStagedCopy.h"

#include <string>
#include <system_error>

GalleryBackgroundSync::~GalleryBackgroundSync()
{
    Wait();
}

void GalleryBackgroundSync::Start(const COrvanDirectoryPath& folder)
{
    Wait();
    if (folder.IsEmptyPath())
        return;
    // The worker gets the path as bytes: the folder object is not shared
    // between threads.
    std::string path(folder.GetDirectoryPathStringA_UTF8().GetString());
    try {
        m_worker = std::thread([path = std::move(path)] { GalleryStagedCopy::SyncFileSystemAt(path); });
    } catch (const std::system_error&) {
        GalleryStagedCopy::SyncFileSystem(folder);
    }
}

void GalleryBackgroundSync::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}
