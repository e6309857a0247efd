#pragma once

// The host's clipboard for tests: serves the formats the test sets and
// records every call by its operation's name, in order.

#include "ICrossPlatformClipboard.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingClipboard : public ICrossPlatformClipboard {
public:
    std::vector<std::string> calls;

    // Copied into the folder GetFiles is given; GetFiles answers filesAnswer.
    std::vector<COrvanFilePath> files;
    int filesAnswer = 0;
    std::optional<CAtlStringA> privateFormat;
    HRESULT privateAnswer = S_OK;
    std::optional<CAtlStringA> positionedFiles;
    std::optional<CAtlString> sourceFilePath;
    std::optional<CAtlString> sourcePageID;
    std::optional<std::map<CAtlString, CAtlString>> tags;
    std::optional<POINTER_ID> pointer;
    // The host formats: present when set, their objects appended.
    using Objects = std::vector<CComPtr<IAnnotation4Base>>;
    std::optional<Objects> hostA, hostB, hostC, hostD;
    // Format C present, but making no objects.
    bool hostCFails = false;

    bool HasFiles() override;
    int GetFiles(const COrvanDirectoryPath& folder, CAtlArray<COrvanFilePath>& files) override;
    bool HasPrivateFormat() override;
    HRESULT GetPrivateFormat(CAtlStringA& text) override;
    bool HasSourceFilePath() override;
    void GetSourceFilePath(CAtlString& path) override;
    bool HasSourcePageID() override;
    void GetSourcePageID(CAtlString& pageID) override;
    bool HasTagIDs() override;
    void GetTagIDs(std::map<CAtlString, CAtlString>& tags) override;
    bool HasPositionedFiles() override;
    HRESULT GetPositionedFiles(CAtlStringA& text) override;
    bool HasDownloadLink() override;
    CAtlString GetDownloadLink() override;
    void EndRead() override;
    void BeginRead(CExternalDataConverter* converter) override;
    bool HasHostObjectsC() override;
    bool GetHostObjectsC(CAnnotationArray& objects) override;
    bool GetHostObjectsA(CAnnotationArray& objects) override;
    bool GetHostObjectsB(CAnnotationArray& objects) override;
    bool GetHostObjectsD(CAnnotationArray& objects) override;
    bool HasPointerID() override;
    POINTER_ID GetPointerID() override;

    int Count(const std::string& operation) const;
};

} // namespace mosaiq::test
