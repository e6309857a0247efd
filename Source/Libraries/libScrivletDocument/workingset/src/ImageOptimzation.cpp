/*
 * Supplies size limits for images by use and answers whether an image is larger than the limit
 * that applies. The three derived classes differ in the rectangle returned by getResizingRect()
 * and in whether they pass on the compressible flag. Their IsResolutionReductionRequired() methods
 * all lead to RectangleExceeded() in the base class, which does the comparison. The compression
 * factor is separate from this: it comes from a preference and is shared by all objects.
 */
#include "ImageOptimzation.h"

#include "CompressImageCommand.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"
#include "Preferences.h"

namespace OrvanOptimizeImage {

CImageOptimization::CImageOptimization(bool compressible, const COrvanFilePath& path)
    : m_compressible(compressible)
    , m_path(path)
{
}

RectF CImageOptimization::getResizingRect()
{
    return RectF(-1, -1, -1, -1);
}

int CImageOptimization::getCompressionFactor()
{
    // The value is read once and kept for the life of the process, so a preference changed later
    // is not picked up. The -1 marks "not read yet"; a stored preference of -1 would be read again
    // on each call.
    static int compressionFactor = -1;
    if (compressionFactor == -1)
        compressionFactor = GetPreferenceInt(1, OrvanCompressImage::kImageResolutionSettingsKey,
            L"ResolutionReductionFactor", 50, nullptr, OrvanCompressImage::kImageResolutionSettingsDomain);
    return compressionFactor;
}

bool CImageOptimization::RectangleExceeded(unsigned int width, unsigned int height)
{
    const RectF rect = getResizingRect();
    // Both sides must be strictly larger. Against 800 by 600, an image of 801 by 601 exceeds the
    // limit, while 800 by 600 and 1000 by 500 do not. Against -1 by -1 even an empty image exceeds
    // it.
    return static_cast<float>(width) > rect.Width && static_cast<float>(height) > rect.Height;
}

HRESULT CImageOptimization::DecodeAndFail()
{
    boost::shared_ptr<GXImage> image;
    OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, m_path);
    getResizingRect();
    return E_FAIL;
}

CDefaultImageOptimization::CDefaultImageOptimization(bool compressible, const COrvanFilePath& path)
    : CImageOptimization(compressible, path)
{
}

RectF CDefaultImageOptimization::getResizingRect()
{
    return RectF(-1, -1, -1, -1);
}

bool CDefaultImageOptimization::IsResolutionReductionRequired(unsigned int width, unsigned int height)
{
    return RectangleExceeded(width, height);
}

HRESULT CDefaultImageOptimization::OptimizeImage(const COrvanFilePath&)
{
    return DecodeAndFail();
}

// The caller's flag is ignored; the base class is given false whatever was passed in.
CFillToolImageOptimization::CFillToolImageOptimization(bool, const COrvanFilePath& path)
    : CImageOptimization(false, path)
{
}

RectF CFillToolImageOptimization::getResizingRect()
{
    return RectF(0, 0, 800, 600);
}

bool CFillToolImageOptimization::IsResolutionReductionRequired(unsigned int width, unsigned int height)
{
    return RectangleExceeded(width, height);
}

HRESULT CFillToolImageOptimization::OptimizeImage(const COrvanFilePath&)
{
    return DecodeAndFail();
}

CCustomCreativePenImageOptimization::CCustomCreativePenImageOptimization(const COrvanFilePath& path)
    : CImageOptimization(false, path)
{
}

RectF CCustomCreativePenImageOptimization::getResizingRect()
{
    return RectF(0, 0, 25, 25);
}

bool CCustomCreativePenImageOptimization::IsResolutionReductionRequired(
    unsigned int width, unsigned int height)
{
    return RectangleExceeded(width, height);
}

HRESULT CCustomCreativePenImageOptimization::OptimizeImage(const COrvanFilePath&)
{
    return DecodeAndFail();
}

} // namespace OrvanOptimizeImage
