/*
 * Plays the host of a document in tests: each callback turns its arguments into text and hands
 * them to Record under its own name. Record stores the call and looks up the test's answer for
 * that name, so no dialog appears and no file is touched. An answer belongs to the name, not to a
 * single call, and is given again each time.
 */
#include "RecordingDocumentParent.h"

namespace mosaiq::test {

// A name without a preset answer gives 0, which the callers pass on as false, as S_OK or as a
// plain 0 depending on their return type.
int RecordingDocumentParent::Record(const char* operation, std::vector<CAtlString> arguments)
{
    m_calls.push_back({ operation, std::move(arguments) });
    auto answer = m_answers.find(operation);
    return answer == m_answers.end() ? 0 : answer->second;
}

PAGE_ID RecordingDocumentParent::GetCurrentPage()
{
    Record("GetCurrentPage");
    return m_currentPage;
}

// Only recorded: m_currentPage stays as it is, so GetCurrentPage does not follow this call.
void RecordingDocumentParent::SetCurrentPage(PAGE_ID page)
{
    Record("SetCurrentPage", { page.GetText() });
}

void RecordingDocumentParent::OnPageSizeChanged()
{
    Record("OnPageSizeChanged");
}

// Any nonzero answer counts as success, but no destination file is written either way.
bool RecordingDocumentParent::ConvertForeignFile(COrvanFilePath source, COrvanFilePath destination)
{
    return Record("ConvertForeignFile", { source.GetFilePathString(), destination.GetFilePathString() }) != 0;
}

// The stored number becomes the HRESULT unchanged, so a test makes the drop fail by presetting a
// failure code.
HRESULT RecordingDocumentParent::HandleZWKFileDrop(const COrvanFilePath& file)
{
    return Record("HandleZWKFileDrop", { file.GetFilePathString() });
}

// Gives one argument per file in the order of the array; an empty array is recorded without
// arguments.
HRESULT RecordingDocumentParent::HandleZWIFileDrop(const CAtlArray<COrvanFilePath>& files)
{
    std::vector<CAtlString> paths;
    for (size_t i = 0; i < files.GetCount(); ++i)
        paths.push_back(files[i].GetFilePathString());
    return Record("HandleZWIFileDrop", paths);
}

int RecordingDocumentParent::MessageBoxAttachEXE(const CAtlString& name)
{
    return Record("MessageBoxAttachEXE", { name });
}

void RecordingDocumentParent::MessageBoxAttachBadShortcut()
{
    Record("MessageBoxAttachBadShortcut");
}

int RecordingDocumentParent::MessageBoxDuplicateAttachment(const CAtlString& name, bool moreToCome)
{
    return Record("MessageBoxDuplicateAttachment", { name, moreToCome ? L"true" : L"false" });
}

void RecordingDocumentParent::MessageBoxAttachmentNameTooLong()
{
    Record("MessageBoxAttachmentNameTooLong");
}

void RecordingDocumentParent::MessageBoxLostData()
{
    Record("MessageBoxLostData");
}

void RecordingDocumentParent::MessageBoxFileInUse()
{
    Record("MessageBoxFileInUse");
}

void RecordingDocumentParent::MessageBoxCantOpenDroppedFile(const CAtlString& name, int reason)
{
    // A record holds only strings, so the reason is stored as decimal text: 5 becomes "5".
    CAtlString code;
    code.Format(L"%d", reason);
    Record("MessageBoxCantOpenDroppedFile", { name, code });
}

void RecordingDocumentParent::MessageBoxAttachmentFailed()
{
    Record("MessageBoxAttachmentFailed");
}

void RecordingDocumentParent::MessageBoxCantOpenWebLink(const CAtlString& link)
{
    Record("MessageBoxCantOpenWebLink", { link });
}

int RecordingDocumentParent::MessageBoxCantOpenFileLink()
{
    return Record("MessageBoxCantOpenFileLink");
}

int RecordingDocumentParent::MessageBoxCantOpenPageLink()
{
    return Record("MessageBoxCantOpenPageLink");
}

int RecordingDocumentParent::OpenSVFileLink(const CAtlString& link)
{
    return Record("OpenSVFileLink", { link });
}

} // namespace mosaiq::test
