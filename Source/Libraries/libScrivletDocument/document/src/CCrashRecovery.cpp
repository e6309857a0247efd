#include "CCrashRecovery.h"

#include "CScrivletDocument.h"
#include "IPageListModel.h"
#include "PrivateDirectory.h"

COrvanDirectoryPath GetCrashRecoveryBasePath()
{
    const COrvanDirectoryPath temporary = COrvanDirectoryPath::GetTempDirectoryPath();
    const COrvanDirectoryPath product = COrvanDirectoryPath::GetScrivletTempDirectoryPath();
    if (temporary.IsEmptyPath() || product.IsEmptyPath())
        return COrvanDirectoryPath();
    // Made one folder at a time, so that each is checked before anything
    // is put into it.
    std::string folder(temporary.GetDirectoryPathStringA_UTF8().GetString());
    const CAtlString names[] = { CAtlString(L"Orvan Technologies"), product.GetLastDirectoryName(),
        CAtlString(L"ScrivletCrashRecovery") };
    for (const CAtlString& name : names) {
        folder = EnsurePrivateDirectory(folder + "/" + std::string(CAtlStringA(name.GetString()).GetString()));
        if (folder.empty())
            return COrvanDirectoryPath();
    }
    return COrvanDirectoryPath(MakePathFromFileSystemString(folder.c_str()));
}

CCrashRecovery::CCrashRecovery(CScrivletDocument* document, const COrvanDirectoryPath& folder)
    : m_document(document)
    , m_folder(folder)
{
    // Listeners: not built yet.
}

CCrashRecovery::~CCrashRecovery() = default;

bool CCrashRecovery::removeCrashRecoveryFolder()
{
    // not built yet
    return false;
}

COrvanFilePath CCrashRecovery::GetNameOfPageFile(PAGE_ID page)
{
    return m_folder.CreateFilePath(page.GetText());
}

CAtlString CCrashRecovery::SuggestUniquePageID()
{
    // A page that was not written yet has no file, so the page list is asked
    // too: two new pages must never share an identifier and with it a file.
    boost::shared_ptr<IPageListModel> pages = m_document ? m_document->GetPageListModel() : nullptr;
    for (int i = 0; i <= 99999; ++i) {
        CAtlString id;
        id.Format(L"page%i.svg", i);
        if (GetNameOfPageFile(PAGE_ID(id)).FileExists())
            continue;
        if (pages && pages->GetPageModel(PAGE_ID(id)))
            continue;
        return id;
    }
    return CAtlString();
}

HRESULT CCrashRecovery::WriteOutPage(PAGE_ID page, bool reduceImages)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CCrashRecovery::WriteRecoveryPage(PAGE_ID page)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CCrashRecovery::WriteRecoveryPageWhenSave(PAGE_ID page, bool reduceImages)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CCrashRecovery::WriteOutDocumentFiles()
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CCrashRecovery::WriteOutFileManifest()
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CCrashRecovery::WriteOutFileMetadataRdf()
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CCrashRecovery::WriteOutFileAssessmentXml()
{
    // not built yet
    return E_NOTIMPL;
}

void CCrashRecovery::OnCurrentPageChanged(PAGE_ID previous, PAGE_ID current)
{
    // not built yet
}

void CCrashRecovery::OnPageAdded(PAGE_ID page, unsigned index)
{
    // not built yet
}

void CCrashRecovery::OnAttachmentAdded(tagATTACHMENT_ID id)
{
    // not built yet
}

void CCrashRecovery::OnAttachmentDeleted(tagATTACHMENT_ID id)
{
    // not built yet
}

HRESULT CCrashRecovery::OnAttachmentsChanged()
{
    // not built yet
    return E_NOTIMPL;
}
