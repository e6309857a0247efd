#pragma once

// A working set for tests backed by a folder of its own: a token is the name
// of a file or folder directly inside it. Files are created only inside that
// folder, which goes when the working set is released. Pictures are decoded
// with the drawing library. Operations that need the lesson library's
// importers (pages, staged files, clipboard, learning objects, assessments,
// 3-D sources, used files) answer as BlankWorkingSet does.

#include "BlankWorkingSet.h"

#include <QTemporaryDir>

#include <set>

namespace mosaiq::test {

class TestWorkingSet : public BlankWorkingSet {
public:
    TestWorkingSet();
    ~TestWorkingSet() override;

    // The working folder; empty when it could not be made.
    COrvanDirectoryPath Folder() const;
    // Writes a file under the token's name and manages it; false for a
    // token that is no plain file name.
    bool AddFile(const CAtlString& token, const QByteArray& contents);
    bool IsManaged(const CAtlString& token) const;

    COrvanFilePath GetPathNameForToken(const CAtlString& token) override;
    HRESULT CopyFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override;
    HRESULT MoveStagingAreaFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override;
    boost::shared_ptr<GXImage> GetImage(const CAtlString& token) override;
    boost::shared_ptr<GXBitmap> GetThumbnail(const CAtlString& token) override;
    unsigned GetNumberOfFrames(const CAtlString& token, _GUID* dimension) override;
    long GetFrameDelay(const CAtlString& token, long frame) override;
    uint32_t GetSizeOfWorkingSet() override;
    COrvanDirectoryPath GetStagingAreaPath() const override;
    COrvanDirectoryPath GetImagesDirectoryPath() const override;
    HRESULT CreateFlashPanel(const CAtlString& name, COrvanFilePath& path) override;
    bool hadRdf() override { return m_hadRdf; }
    void setHadRdf(bool value) override { m_hadRdf = value; }
    bool isFromCompactGalleryItem() override { return m_fromCompactGalleryItem; }
    void setIsFromCompactGalleryItem(bool value) override { m_fromCompactGalleryItem = value; }
    bool fromClone() override { return false; }
    COrvanFilePath UnManageFile(const CAtlString& token) override;
    void AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
        CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy) override;
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) override;
    bool Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path) override;
    bool isImageCompressible(const COrvanFilePath& path) override;

private:
    HRESULT TakeIn(const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token, bool move);

    QTemporaryDir m_folder;
    std::set<std::wstring> m_tokens;
    bool m_hadRdf = false;
    bool m_fromCompactGalleryItem = false;
};

} // namespace mosaiq::test
