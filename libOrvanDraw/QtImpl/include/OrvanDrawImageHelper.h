#pragma once

// Picture files for callers outside the drawing library: encoders by MIME
// type, saving and loading by name, conversion to PNG, frames and frame
// delays of animations, the pixel size of a file, scaling into a new bitmap,
// shrinking into a file and colour masks. No state.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "CSize.h"
#include "Color.h"
#include "Guid.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

class GXBitmap;
class GXImage;
class IStream;

class OrvanDrawImageHelper {
public:
    // 1 and the encoder written to out for "image/jpeg", "image/gif",
    // "image/bmp", "image/tiff" and "image/png", exactly so; -1 and out
    // untouched for anything else.
    static int GetEncoderClsid(const wchar_t* mimeType, GUID* out);
    // Without a MIME type it follows the path's extension. A MIME type
    // without an encoder saves without one, so the extension decides the
    // format. E_INVALIDARG for an empty image; else the image's Save.
    static HRESULT OrvanDrawImageSave(
        const boost::shared_ptr<GXImage>& image, const CAtlString& path, const wchar_t* mimeType = nullptr);
    // Streams are not supported: E_NOTIMPL.
    static HRESULT OrvanDrawImageSave(
        const boost::shared_ptr<GXImage>& image, IStream*& stream, const wchar_t* mimeType);
    // E_FAIL with out unchanged for a missing file. A file that cannot be
    // read still gives S_OK and a picture of no size.
    static HRESULT OrvanDrawImageLoadfromFile(boost::shared_ptr<GXImage>& out, const COrvanFilePath& path);
    // False without a source file or a target name; true once an attempt to
    // write was made, whether or not it worked.
    static bool CreatePNGFromImageFile(const COrvanFilePath& source, const COrvanFilePath& target);
    // The frame count along the first frame dimension, written to dimension
    // (zero bytes when the image names none); 0 for a null dimension or an
    // empty image.
    static uint32_t GetNumberOfFrames(const boost::shared_ptr<GXImage>& image, GUID* dimension);
    // Each frame's delay in milliseconds, at least 100. E_FAIL with the
    // array empty for an empty image or a picture of one frame.
    static HRESULT GetFrameDelays(const boost::shared_ptr<GXImage>& image, CAtlArray<long>& delays);
    // The size in pixels; metafiles scaled to 96 dots per inch. (0, 0) for a
    // file that cannot be read.
    static CSize GetImageFileSize(const COrvanFilePath& path);
    // Turns the bitmap into a mask: pixels within tolerance of key (red,
    // green and blue apart, alpha ignored) become key, opaque; all others
    // transparent white.
    static void SetColorTransparency(GXBitmap* bitmap, Color key, Color tolerance);
    // The whole picture scaled into a new width x height bitmap, without
    // smoothing; empty for a size below 1 or an empty image.
    static boost::shared_ptr<GXBitmap> ScaleImage(
        int width, int height, const boost::shared_ptr<GXImage>& image);
    // Scales the picture to fit maxWidth x maxHeight, stretching it to both
    // maxima when the aspect ratio would push the other side past its
    // maximum, and writes it as JPEG for ".jpg" and ".jpeg", else PNG.
    static bool ShrinkToFile(
        const boost::shared_ptr<GXImage>& image, const COrvanFilePath& path, int maxWidth, int maxHeight);
};
