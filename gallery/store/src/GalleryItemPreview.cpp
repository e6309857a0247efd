#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CZipHelper.h"

COrvanFilePath CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(const COrvanFilePath& package)
{
    if (package.GetFilePathString().IsEmpty())
        return COrvanFilePath();
    const COrvanFilePath preview
        = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString(L"svkdroppreviewimage"));
    if (preview.GetFilePathString().IsEmpty())
        return COrvanFilePath();
    if (CZipHelper::GetSingleFileFromZip(package, CAtlString(L"preview.png"), preview, false))
        return preview;
    // A half-written file must not linger in the temporary folder.
    if (preview.FileExists())
        CFileManipulator::DeleteFile(preview);
    return COrvanFilePath();
}
