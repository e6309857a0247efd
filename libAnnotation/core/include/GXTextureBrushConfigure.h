#pragma once

// A tiled picture fill. The picture lives in a file: the full path, or a
// name "images/<file>" inside the document's working set. Every copy and
// assignment loads the picture afresh, so two fills never share one; copying
// takes the bounds too, assignment keeps its own.

#include "CAtlString.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class COrvanDirectoryPath;
class COrvanFilePath;
class GXBrush;
class GXImage;
class ITempFileManager;

class GXTextureBrushConfigure {
public:
    GXTextureBrushConfigure() = default;
    GXTextureBrushConfigure(const GXTextureBrushConfigure& other);
    GXTextureBrushConfigure& operator=(const GXTextureBrushConfigure& other);
    ~GXTextureBrushConfigure();

    // The picture's file: inside the working set when a service is attached
    // and a working-set name is set, else the picture path.
    COrvanFilePath GetPathToTempFile() const;
    // Loads the picture from its file; no file, or one that does not read
    // as a picture, leaves none.
    void Flush();
    // Without a working set: copies the file to a fresh temporary file that
    // becomes the picture path. E_INVALIDARG for a missing file, E_FAIL when
    // the copy fails. Does not load the picture.
    HRESULT HandleImageInternallySinceNoTempFileManager(const COrvanFilePath& file);
    // Without a working-set service: completes path or name from the other,
    // the file taken to lie in folder, and loads the picture.
    void ReAttachTextureImage(const COrvanDirectoryPath& folder);

    // The size the picture is brushed at (see GXBrushConfigure::GetBrush).
    void GetBrushImageSize(
        float& width, float& height, bool forThumbnail, int pageWidth, int pageHeight) const;
    // A texture brush of the picture at width x height; null without one.
    GXBrush* GetImageBrush(unsigned char alpha, bool flag, float width, float height) const;

    RectF m_Bounds;
    int m_WrapMode = 0;
    CAtlString m_ImagePath;
    CAtlString m_TempFileName;
    ITempFileManager* m_pTempFileManager = nullptr;
    boost::shared_ptr<GXImage> m_pImage;
};
