#pragma once

// One file of a working set as the working set registered it: its size and
// CRC-32 at that moment, and, for a picture, the decoded image (dropped and
// decoded again on demand), an 80 x 60 thumbnail kept for the file's
// lifetime and the frame data of an animation.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "Guid.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

class GXBitmap;
class GXImage;

class CManagedTempFile {
public:
    CManagedTempFile(const COrvanFilePath& path, const CAtlString& token);

    // The picture, decoded again when it was flushed; empty when the file
    // does not decode. Notes the access time.
    boost::shared_ptr<GXImage> GetImage();
    boost::shared_ptr<GXBitmap> GetThumbnail() const { return m_thumbnail; }
    // The number of frame delays, or 1 when there are none.
    long GetNumberOfFrames() const;
    // Throws std::out_of_range for an index outside the frame delays.
    long GetFrameDelay(long index) const;
    void FlushImage();

    bool HasImage() const { return static_cast<bool>(m_image); }
    int GetSize() const { return m_size; }
    int GetChecksum() const { return m_checksum; }
    uint32_t GetLastAccess() const { return m_lastAccess; }
    const COrvanFilePath& GetPath() const { return m_path; }
    const _GUID& GetFrameDimension() const { return m_frameDimension; }
    const CAtlString& GetToken() const { return m_token; }

    // The millisecond tick count that access times and the flush policy
    // read; GetTickCount unless a test sets another (null restores it).
    static uint32_t CurrentTick();
    static void SetTickSource(uint32_t (*source)());

private:
    boost::shared_ptr<GXImage> Decode() const;

    int m_size = 0;
    int m_checksum = 0;
    uint32_t m_lastAccess = 0;
    COrvanFilePath m_path;
    CAtlArray<long> m_frameDelays;
    _GUID m_frameDimension {};
    boost::shared_ptr<GXImage> m_image;
    boost::shared_ptr<GXBitmap> m_thumbnail;
    CAtlString m_token;
};
