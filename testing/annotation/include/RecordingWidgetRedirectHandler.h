#pragma once

// A widget hook for tests: records the folders and files it is asked about
// and answers the address and the verdict the test sets.

#include "CAtlString.h"
#include "IWidgetRedirectHandler.h"

#include <vector>

namespace mosaiq::test {

class RecordingWidgetRedirectHandler : public IWidgetRedirectHandler {
public:
    struct UrlCall {
        IAnnotation4Base* widget;
        CAtlString file;
    };

    CAtlString GetWidgetUrl(IAnnotation4Base* widget, const COrvanFilePath& file) override;
    bool IsWidgetFolderAccepted(const COrvanDirectoryPath& folder) override;

    void SetUrl(const CAtlString& url) { m_url = url; }
    void SetAccepted(bool accepted) { m_accepted = accepted; }
    const std::vector<UrlCall>& UrlCalls() const { return m_urlCalls; }
    const std::vector<CAtlString>& FolderCalls() const { return m_folderCalls; }

private:
    CAtlString m_url;
    bool m_accepted = false;
    std::vector<UrlCall> m_urlCalls;
    std::vector<CAtlString> m_folderCalls;
};

} // namespace mosaiq::test
