/*
 * Loads, saves, scales and inspects images on top of GXImage and GXBitmap. Saving settles on a
 * MIME type, looks up its encoder identifier in a small table and passes that to the image's own
 * Save. Shrinking works out a size, lets ScaleImage draw the picture into a new bitmap and saves
 * the result. Nothing is kept between calls, and failure is told by the return value: an HRESULT,
 * -1, false, 0 or an empty pointer, depending on the method.
 */
#include "OrvanDrawImageHelper.h"

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "OrvanDraw.h"

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <vector>

namespace {

struct MimeEncoder {
    const wchar_t* mimeType;
    const GUID* encoder;
};

const MimeEncoder kEncoders[] = {
    { L"image/jpeg", &CLSID_ImageJPG },
    { L"image/gif", &CLSID_ImageGIF },
    { L"image/bmp", &CLSID_ImageBMP },
    { L"image/tiff", &CLSID_ImageTIF },
    { L"image/png", &CLSID_ImagePNG },
};

bool extensionIs(const CAtlString& extension, const wchar_t* wanted)
{
    return extension.CompareNoCase(wanted) == 0;
}

// Case is ignored, so ".JPG" gives image/jpeg. An extension outside the list, or none at all,
// falls back to PNG, so the result is never null.
const wchar_t* imageHelperMimeTypeOfExtension(const CAtlString& extension)
{
    if (extensionIs(extension, L".jpeg") || extensionIs(extension, L".jpg"))
        return L"image/jpeg";
    if (extensionIs(extension, L".gif"))
        return L"image/gif";
    if (extensionIs(extension, L".bmp"))
        return L"image/bmp";
    if (extensionIs(extension, L".tiff") || extensionIs(extension, L".tif"))
        return L"image/tiff";
    return L"image/png";
}

// The identifiers of the frame dimensions; zero bytes where the image
// names none.
std::vector<GUID> frameDimensions(GXImage& image)
{
    const UINT count = image.GetFrameDimensionsCount();
    std::vector<GUID> dimensions(count, GUID_NULL);
    // The vector is sized before the call because the image writes into its storage; an empty one
    // has no element to point at.
    if (count > 0)
        image.GetFrameDimensionsList(dimensions.data(), count);
    return dimensions;
}

} // namespace

// Returns 1 when found and -1 otherwise, not a position in the table. The comparison is exact,
// case included. On failure out keeps its old value, and it may be null when only the answer
// matters.
int OrvanDrawImageHelper::GetEncoderClsid(const wchar_t* mimeType, GUID* out)
{
    if (!mimeType)
        return -1;
    for (const MimeEncoder& entry : kEncoders) {
        if (std::wcscmp(mimeType, entry.mimeType) == 0) {
            if (out)
                *out = *entry.encoder;
            return 1;
        }
    }
    return -1;
}

HRESULT OrvanDrawImageHelper::OrvanDrawImageSave(
    const boost::shared_ptr<GXImage>& image, const CAtlString& path, const wchar_t* mimeType)
{
    if (!image)
        return E_INVALIDARG;
    // Only a null type is derived from the path; a type given by the caller wins over the
    // extension.
    if (!mimeType)
        mimeType = imageHelperMimeTypeOfExtension(COrvanFilePath(path).GetFileExtension());
    GUID encoder = GUID_NULL;
    // An unknown type must not hand over an identifier nobody set: without
    // one the file type follows the extension.
    const bool known = GetEncoderClsid(mimeType, &encoder) == 1;
    return image->Save(path, known ? &encoder : nullptr);
}

HRESULT OrvanDrawImageHelper::OrvanDrawImageSave(const boost::shared_ptr<GXImage>&, IStream*&, const wchar_t*)
{
    return E_NOTIMPL;
}

HRESULT OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(
    boost::shared_ptr<GXImage>& out, const COrvanFilePath& path)
{
    // A missing file leaves the caller's image as it was.
    if (!path.FileExists())
        return E_FAIL;
    out = GXImage::FromFile(path.GetFilePathString());
    return S_OK;
}

bool OrvanDrawImageHelper::CreatePNGFromImageFile(const COrvanFilePath& source, const COrvanFilePath& target)
{
    if (!source.FileExists() || target.IsEmptyPath())
        return false;
    GXImage image(source.GetFilePathString(), false);
    image.Save(target.GetFilePathString(), &CLSID_ImagePNG);
    return true;
}

// Counts the frames of the first dimension only and hands its identifier back. An image that names
// no dimension or reports no frames still counts as one, so 0 is left to mean a missing argument.
uint32_t OrvanDrawImageHelper::GetNumberOfFrames(const boost::shared_ptr<GXImage>& image, GUID* dimension)
{
    if (!dimension || !image)
        return 0;
    const std::vector<GUID> dimensions = frameDimensions(*image);
    if (dimensions.empty()) {
        *dimension = GUID_NULL;
        return 1;
    }
    *dimension = dimensions.front();
    const UINT count = image->GetFrameCount(&dimensions.front());
    return count == 0 ? 1 : count;
}

HRESULT OrvanDrawImageHelper::GetFrameDelays(const boost::shared_ptr<GXImage>& image, CAtlArray<long>& delays)
{
    if (!image)
        return E_FAIL;
    // Emptied before the checks below, so that a failure after this point leaves no delays of an
    // earlier image.
    delays.RemoveAll();
    const std::vector<GUID> dimensions = frameDimensions(*image);
    const UINT count = image->GetFrameCount(dimensions.empty() ? &GUID_NULL : &dimensions.front());
    // A single frame has nothing to wait for, so a still image is reported as a failure.
    if (count <= 1)
        return E_FAIL;

    const UINT size = image->GetPropertyItemSize(GXPropertyTagFrameDelay);
    GXPropertyItem record;
    if (FAILED(image->GetPropertyItem(GXPropertyTagFrameDelay, size, &record)) || !record.value)
        return E_FAIL;
    // One value per frame, in hundredths of a second.
    const std::unique_ptr<int64_t[]> values(static_cast<int64_t*>(record.value));
    for (UINT i = 0; i < count; ++i) {
        // Times 10 turns hundredths of a second into milliseconds, with 100 as the least: 25 gives
        // 250, while 5 gives 50 and is raised to 100.
        const long delay = static_cast<long>(values[i] * 10);
        delays.Add(delay < 100 ? 100 : delay);
    }
    return S_OK;
}

CSize OrvanDrawImageHelper::GetImageFileSize(const COrvanFilePath& path)
{
    CSize size(0, 0);
    const boost::shared_ptr<GXImage> image = GXImage::FromFile(path.GetFilePathString());
    const CAtlString extension = path.GetFileExtension();
    if (extensionIs(extension, L".wmf") || extensionIs(extension, L".emf")) {
        const float resolution = image->GetHorizontalResolution();
        // Metafile sizes are converted to 96 dots per inch: at a resolution of 192 the scale is
        // 0.5, and a width of 301 becomes 150 after truncation. A resolution near zero takes a
        // fixed factor instead of a huge quotient.
        const float scale = resolution > 0.05f ? 96.0f / resolution : 0.01f;
        size.cx = static_cast<int>(static_cast<float>(image->GetWidth()) * scale);
        size.cy = static_cast<int>(static_cast<float>(image->GetHeight()) * scale);
    } else {
        size.cx = static_cast<int>(image->GetWidth());
        size.cy = static_cast<int>(image->GetHeight());
    }
    return size;
}

// Turns the bitmap into a mask in place: pixels near the key become the opaque key colour, the
// others transparent white. Each channel is compared by itself with the limit included, so red 100
// with tolerance 10 accepts 90 to 110. Alpha plays no part in the match.
void OrvanDrawImageHelper::SetColorTransparency(GXBitmap* bitmap, Color key, Color tolerance)
{
    if (!bitmap)
        return;
    const int height = static_cast<int>(bitmap->GetHeight());
    const int width = static_cast<int>(bitmap->GetWidth());
    if (height <= 0)
        return;
    const Color opaqueKey(key.GetValue() | 0xFF000000u);
    const Color transparentWhite(0x00FFFFFFu);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color pixel;
            // A pixel that cannot be read keeps its value.
            if (FAILED(bitmap->GetPixel(x, y, &pixel)))
                continue;
            const bool matches = std::abs(int(pixel.GetR()) - int(key.GetR())) <= int(tolerance.GetR())
                && std::abs(int(pixel.GetG()) - int(key.GetG())) <= int(tolerance.GetG())
                && std::abs(int(pixel.GetB()) - int(key.GetB())) <= int(tolerance.GetB());
            bitmap->SetPixel(x, y, matches ? opaqueKey : transparentWhite);
        }
    }
}

// Stretches the picture to exactly the given size; keeping the proportions is up to the caller, as
// ShrinkToFile does.
boost::shared_ptr<GXBitmap> OrvanDrawImageHelper::ScaleImage(
    int width, int height, const boost::shared_ptr<GXImage>& image)
{
    if (width < 1 || height < 1)
        return NULL_GXBitmapPtr;
    const boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(width, height));
    HRESULT result;
    {
        // The context's painter must end before the bitmap is handed out.
        GXGraphicsContext context(bitmap);
        context.SetInterpolationMode(GXInterpolationModeHighQuality);
        result = context.DrawImage(image, 0, 0, width, height);
    }
    return FAILED(result) ? NULL_GXBitmapPtr : bitmap;
}

bool OrvanDrawImageHelper::ShrinkToFile(
    const boost::shared_ptr<GXImage>& image, const COrvanFilePath& path, int maxWidth, int maxHeight)
{
    if (!image)
        return false;
    const int w = static_cast<int>(image->GetWidth());
    const int h = static_cast<int>(image->GetHeight());
    if (w < 1 || h < 1)
        return false;
    // Divided as doubles, since integer division would make 3 to 2 a ratio of 1.
    const double ratio = double(w) / double(h);
    int newWidth;
    int newHeight;
    // The longer side takes its maximum and the other follows from the ratio, capped by its own
    // maximum: 400 x 200 in a box of 100 x 80 has ratio 2 and becomes 100 x 50. The picture's own
    // size counts only through the ratio, so a small one is enlarged.
    if (ratio >= 1) {
        newWidth = maxWidth < 1 ? 1 : maxWidth;
        const int t = static_cast<int>(maxWidth / ratio);
        // A very flat picture would truncate to no height: 1000 x 1 at width 100 gives 0, raised
        // to 1 because ScaleImage refuses less.
        newHeight = maxHeight >= t ? (t < 1 ? 1 : t) : maxHeight;
    } else {
        newHeight = maxHeight < 1 ? 1 : maxHeight;
        const int t = static_cast<int>(ratio * maxHeight);
        newWidth = t <= maxWidth ? (t < 1 ? 1 : t) : maxWidth;
    }
    const boost::shared_ptr<GXBitmap> scaled = ScaleImage(newWidth, newHeight, image);
    if (!scaled)
        return false;
    const CAtlString extension = path.GetFileExtension();
    const GUID& encoder = extensionIs(extension, L".jpg") || extensionIs(extension, L".jpeg")
        ? CLSID_ImageJPG
        : CLSID_ImagePNG;
    return SUCCEEDED(scaled->Save(path.GetFilePathString(), &encoder));
}
