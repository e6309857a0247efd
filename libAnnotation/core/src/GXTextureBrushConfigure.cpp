/*
 * Keeps the settings of a picture brush, loads the picture from disk and makes brushes from it.
 * Flush turns the paths into m_pImage, and the copy operations and ReAttachTextureImage end with
 * it, so the picture follows the paths. GetBrushImageSize and GetImageBrush then work on m_pImage
 * and cope with there being none. HandleImageInternallySinceNoTempFileManager changes m_ImagePath
 * without a reload, so the old picture stays until the next Flush.
 */
#include "GXTextureBrushConfigure.h"

#include "CFileManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "GXTextureBrush.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"

// The picture is not shared with the source: Flush loads it again from the copied paths.
GXTextureBrushConfigure::GXTextureBrushConfigure(const GXTextureBrushConfigure& other)
    : m_Bounds(other.m_Bounds)
    , m_WrapMode(other.m_WrapMode)
    , m_ImagePath(other.m_ImagePath)
    , m_TempFileName(other.m_TempFileName)
    , m_pTempFileManager(other.m_pTempFileManager)
{
    Flush();
}

GXTextureBrushConfigure& GXTextureBrushConfigure::operator=(const GXTextureBrushConfigure& other)
{
    if (this == &other)
        return *this;
    m_WrapMode = other.m_WrapMode;
    m_ImagePath = other.m_ImagePath;
    m_TempFileName = other.m_TempFileName;
    // An object keeps its own manager when the source has none.
    if (other.m_pTempFileManager)
        m_pTempFileManager = other.m_pTempFileManager;
    Flush();
    return *this;
}

GXTextureBrushConfigure::~GXTextureBrushConfigure() = default;

// Uses just the file name part of m_TempFileName, so "images\a.png" gives a.png in the manager's
// images directory.
COrvanFilePath GXTextureBrushConfigure::GetPathToTempFile() const
{
    if (!m_pTempFileManager || m_TempFileName.IsEmpty())
        return COrvanFilePath(m_ImagePath);
    return m_pTempFileManager->GetImagesDirectoryPath().CreateFilePath(
        COrvanFilePath(m_TempFileName).GetFileName());
}

void GXTextureBrushConfigure::Flush()
{
    COrvanFilePath file(m_ImagePath);
    // m_ImagePath wins; the temporary file is the fallback.
    if (m_pTempFileManager && file.IsEmptyPath())
        file = GetPathToTempFile();
    if (file.IsEmptyPath()) {
        m_pImage.reset();
        return;
    }
    boost::shared_ptr<GXImage> image(new GXImage(file.GetFilePathString(), false));
    // A file that does not read as a picture leaves none: no brush, 32 x 32.
    if (image->GetWidth() == 0 || image->GetHeight() == 0)
        image.reset();
    m_pImage = image;
}

HRESULT GXTextureBrushConfigure::HandleImageInternallySinceNoTempFileManager(const COrvanFilePath& file)
{
    if (!file.FileExists() || file.IsDirectory())
        return E_INVALIDARG;
    const COrvanFilePath copy = COrvanFilePath::CreateTempFileName(file.GetFileExtension(), CAtlString());
    if (copy.IsEmptyPath())
        return E_FAIL;
    m_ImagePath = copy.GetFilePathString();
    return CFileManipulator::CopyFileTo(file, copy, false) ? S_OK : E_FAIL;
}

// With folder D:\w and m_ImagePath C:\p\a.png, m_TempFileName becomes images\a.png and m_ImagePath
// D:\w\a.png. When both names are set, neither branch runs.
void GXTextureBrushConfigure::ReAttachTextureImage(const COrvanDirectoryPath& folder)
{
    if (m_pTempFileManager)
        return;
    const CAtlString folderText = folder.GetDirectoryPathString();
    if (!m_TempFileName.IsEmpty() && m_ImagePath.IsEmpty()) {
        m_ImagePath = folderText + L"\\" + COrvanFilePath(m_TempFileName).GetFileName();
    } else if (!m_ImagePath.IsEmpty() && m_TempFileName.IsEmpty()) {
        const CAtlString name = COrvanFilePath(m_ImagePath).GetFileName();
        m_TempFileName.Format(L"images\\%ls", name.GetString());
        m_ImagePath = folderText + L"\\" + name;
    }
    m_ImagePath = COrvanFilePath(m_ImagePath).GetFilePathString();
    Flush();
}

void GXTextureBrushConfigure::GetBrushImageSize(
    float& width, float& height, bool forThumbnail, int pageWidth, int pageHeight) const
{
    if (!m_pImage) {
        width = height = 1;
        return;
    }
    float iw = float(m_pImage->GetWidth());
    float ih = float(m_pImage->GetHeight());
    const float bw = m_Bounds.Width;
    const float bh = m_Bounds.Height;
    if (bw != 0 && bh != 0) {
        // For an 800 x 400 picture, bounds of 100 x 50 and a page of 400 x 200, the thumbnail step
        // gives 200 x 100 and the width limit below then gives 100 x 50.
        if (forThumbnail && float(pageWidth) > bw && pageWidth > 0 && pageHeight > 0) {
            iw = iw * bw / float(pageWidth);
            ih = ih * bh / float(pageHeight);
        }
        if (iw > bw) {
            const float factor = bw / iw;
            iw *= factor;
            ih *= factor;
            if (iw < 1)
                iw = 1;
            if (ih < 1)
                ih = 1;
        }
    }
    width = iw > 0 ? iw : bw;
    height = ih > 0 ? ih : bh;
}

// Sizes are truncated to whole pixels, and a picture that already has that size is used unscaled.
// The caller owns the returned brush.
GXBrush* GXTextureBrushConfigure::GetImageBrush(unsigned char, bool, float width, float height) const
{
    if (!m_pImage)
        return nullptr;
    const int w = int(width);
    const int h = int(height);
    boost::shared_ptr<GXImage> picture = m_pImage;
    if (int(m_pImage->GetWidth()) != w || int(m_pImage->GetHeight()) != h)
        picture = OrvanDrawImageHelper::ScaleImage(w, h, m_pImage);
    if (!picture)
        return nullptr;
    return new GXTextureBrush(picture, eGXWrapMode(m_WrapMode));
}
