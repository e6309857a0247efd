#include "GalleryDownloader.h"

#include "CAtlArray.h"
#include "CFileManipulator.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationMetaObserver.h"

namespace NGallerySet {

COrvanFilePath GalleryDownloader::DownloadFile(CAtlString url, unsigned long, unsigned long)
{
    COrvanFilePath target = COrvanFilePath::CreateTempFileName(COrvanFilePath(url).GetFileExtension(), CAtlString());
    if (target.IsEmptyPath())
        return COrvanFilePath();
    CGalleryInstallationMetaObserver observer;
    observer.SetProxyObserver(m_pProxyObserver);
    CAtlArray<CAtlString> spare;
    const HRESULT result = CGalleryInstallation::Download(url, target, L"", &observer, nullptr, 0, spare);
    // A fresh name is never resumed: the transport's side files only litter.
    for (const wchar_t* side : { L".part", L".st" }) {
        const COrvanFilePath file(target.GetFilePathString() + side);
        if (file.FileExists())
            CFileManipulator::DeleteFile(file);
    }
    if (result != S_OK) {
        CFileManipulator::DeleteFile(target);
        return COrvanFilePath();
    }
    return target;
}

} // namespace NGallerySet
