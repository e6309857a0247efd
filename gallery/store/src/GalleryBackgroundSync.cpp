#include "GalleryBackgroundSync.h"

#include "GalleryStagedCopy.h"

#include <chrono>
#include <system_error>

namespace {

// How long the early worker lets writes gather between two flushes.
constexpr std::chrono::milliseconds earlyFlushPause { 40 };

} // namespace

GalleryBackgroundSync::~GalleryBackgroundSync()
{
    Wait();
}

void GalleryBackgroundSync::StartEarly(const COrvanDirectoryPath& folder)
{
    if (m_worker.joinable() || folder.IsEmptyPath())
        return;
    Launch(std::string(folder.GetDirectoryPathStringA_UTF8().GetString()), false);
}

void GalleryBackgroundSync::Start(const COrvanDirectoryPath& folder)
{
    if (folder.IsEmptyPath()) {
        Wait();
        return;
    }
    const std::string path(folder.GetDirectoryPathStringA_UTF8().GetString());
    if (m_worker.joinable()) {
        // An early worker reads the flag before each sync: its next one
        // begins after this. One of another folder, or already on its
        // last sync (begun perhaps before), is waited for.
        bool handedOver = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            handedOver = !m_last && m_path == path;
            m_last = true;
            m_wake.notify_all();
        }
        if (handedOver)
            return;
    }
    Wait();
    if (!Launch(path, true))
        GalleryStagedCopy::SyncFileSystemAt(path);
}

void GalleryBackgroundSync::Wait()
{
    if (!m_worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = true;
        m_wake.notify_all();
    }
    m_worker.join();
}

bool GalleryBackgroundSync::Launch(const std::string& path, bool last)
{
    m_last = last;
    m_path = path;
    try {
        m_worker = std::thread([this, path] { Run(path); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void GalleryBackgroundSync::Run(const std::string& path)
{
    for (;;) {
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, earlyFlushPause, [this] { return m_last; });
            last = m_last;
        }
        GalleryStagedCopy::SyncFileSystemAt(path);
        if (last)
            return;
    }
}
