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
    if (CGalleryInstallation::Download(url, target, L"", &observer, nullptr, 0, spare) != S_OK) {
        CFileManipulator::DeleteFile(target);
        return COrvanFilePath();
    }
    return target;
}

} // namespace NGallerySet
