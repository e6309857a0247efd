#pragma once

// A lesson's host window for tests: records every call in order with its
// arguments as text and answers what the test sets for each operation
// (0 until set; the current page is empty until set).

#include "IDocumentParent.h"

#include <map>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingDocumentParent : public IDocumentParent {
public:
    struct Call {
        std::string operation;
        std::vector<CAtlString> arguments;
    };

    PAGE_ID GetCurrentPage() override;
    void SetCurrentPage(PAGE_ID page) override;
    void OnPageSizeChanged() override;
    bool ConvertForeignFile(COrvanFilePath source, COrvanFilePath destination) override;
    HRESULT HandleZWKFileDrop(const COrvanFilePath& file) override;
    HRESULT HandleZWIFileDrop(const CAtlArray<COrvanFilePath>& files) override;
    int MessageBoxAttachEXE(const CAtlString& name) override;
    void MessageBoxAttachBadShortcut() override;
    int MessageBoxDuplicateAttachment(const CAtlString& name, bool moreToCome) override;
    void MessageBoxAttachmentNameTooLong() override;
    void MessageBoxLostData() override;
    void MessageBoxFileInUse() override;
    void MessageBoxCantOpenDroppedFile(const CAtlString& name, int reason) override;
    void MessageBoxAttachmentFailed() override;
    void MessageBoxCantOpenWebLink(const CAtlString& link) override;
    int MessageBoxCantOpenFileLink() override;
    int MessageBoxCantOpenPageLink() override;
    int OpenSVFileLink(const CAtlString& link) override;

    // The answer of an operation returning int, HRESULT or bool (non-zero
    // is true), by its name.
    void SetAnswer(const std::string& operation, int answer) { m_answers[operation] = answer; }
    void SetCurrentPageAnswer(const PAGE_ID& page) { m_currentPage = page; }

    const std::vector<Call>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    int Record(const char* operation, std::vector<CAtlString> arguments = {});

    std::map<std::string, int> m_answers;
    PAGE_ID m_currentPage;
    std::vector<Call> m_calls;
};

} // namespace mosaiq::test
