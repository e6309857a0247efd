/*
 * Holds an image file's decoded picture together with data that outlives it: thumbnail, frame
 * delays, size and checksum. The constructor decodes at once; FlushImage() can then drop the
 * picture, and GetImage() decodes it again from the path when it is next wanted. Each GetImage()
 * call also renews the last access tick, which comes from a replaceable clock.
 */
#include "ManagedImage.h"

#include "CFileManipulator.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"
#include "Win32Time.h"

#include <atomic>
#include <sys/stat.h>

namespace {

// Null means the system tick count is used. The pointer is atomic because it is shared by all
// objects and may be swapped while another thread reads it.
std::atomic<uint32_t (*)()> managedTempFileTickSource { nullptr };

} // namespace

uint32_t CManagedTempFile::CurrentTick()
{
    uint32_t (*source)() = managedTempFileTickSource.load();
    return source ? source() : static_cast<uint32_t>(GetTickCount());
}

void CManagedTempFile::SetTickSource(uint32_t (*source)())
{
    managedTempFileTickSource.store(source);
}

CManagedTempFile::CManagedTempFile(const COrvanFilePath& path, const CAtlString& token)
    : m_lastAccess(CurrentTick())
    , m_path(path)
{
    m_size = static_cast<int>(path.GetFileSize());
    m_checksum = static_cast<int>(path.GetFileChecksum());
    m_image = Decode();
    // A file that cannot be decoded still gives an object with path, size, checksum and token, but
    // without a thumbnail or frame data.
    if (m_image) {
        m_thumbnail = OrvanDrawImageHelper::ScaleImage(80, 60, m_image);
        OrvanDrawImageHelper::GetNumberOfFrames(m_image, &m_frameDimension);
        OrvanDrawImageHelper::GetFrameDelays(m_image, m_frameDelays);
    }
    m_token = token;
}

boost::shared_ptr<GXImage> CManagedTempFile::Decode() const
{
    // Only a regular file is read: a FIFO put in the file's place would
    // block the decoder for good.
    struct stat status { };
    if (CFileManipulator::StatFile(m_path, &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    boost::shared_ptr<GXImage> image;
    if (OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, m_path) != S_OK || !image)
        return {};
    // The loader answers a picture of no size for a file it cannot read.
    if (image->GetWidth() == 0 || image->GetHeight() == 0)
        return {};
    return image;
}

boost::shared_ptr<GXImage> CManagedTempFile::GetImage()
{
    if (!m_image)
        m_image = Decode();
    // The tick is renewed even when decoding failed and the result is null.
    m_lastAccess = CurrentTick();
    return m_image;
}

long CManagedTempFile::GetNumberOfFrames() const
{
    // No recorded delays counts as one frame, which also covers a file that could not be decoded.
    return m_frameDelays.IsEmpty() ? 1 : static_cast<long>(m_frameDelays.GetCount());
}

long CManagedTempFile::GetFrameDelay(long index) const
{
    // The index must lie within m_frameDelays. GetNumberOfFrames() is no bound for an empty list,
    // since it answers 1 there.
    return m_frameDelays.GetAt(static_cast<size_t>(index));
}

void CManagedTempFile::FlushImage()
{
    // Only this object's reference goes; a caller still holding the pointer from GetImage() keeps
    // the picture alive.
    m_image.reset();
}
