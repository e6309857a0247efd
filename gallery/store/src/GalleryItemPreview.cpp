#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CZipHelper.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

bool CGalleryItemFileHelper::GetPreviewDataFromGalleryItemFile(
    const COrvanFilePath& package, std::string& data)
{
    data.clear();
    if (package.GetFilePathString().IsEmpty())
        return false;
    // The cap holds for the size the entry declares and for what it
    // inflates to: a small package cannot become a huge preview.
    void* block = nullptr;
    unsigned long size = 0;
    if (!CZipHelper::UnzipToMemory(package, CAtlString(L"preview.png"), &block, &size, MaxPreviewSize))
        return false;
    if (block) {
        data.assign(static_cast<const char*>(block), size);
        std::free(block);
    }
    return true;
}

COrvanFilePath CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(const COrvanFilePath& package)
{
    std::string data;
    if (!GetPreviewDataFromGalleryItemFile(package, data))
        return COrvanFilePath();
    const COrvanFilePath preview
        = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString(L"svkdroppreviewimage"));
    if (preview.GetFilePathString().IsEmpty())
        return COrvanFilePath();
    // A fresh name of the private folder, created here and nowhere else.
    const int fd = ::open(preview.GetFilePathStringA_UTF8().GetString(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return COrvanFilePath();
    bool written = true;
    for (size_t done = 0; written && done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (written)
        return preview;
    // A half-written file must not linger in the temporary folder.
    if (preview.FileExists())
        CFileManipulator::DeleteFile(preview);
    return COrvanFilePath();
}
