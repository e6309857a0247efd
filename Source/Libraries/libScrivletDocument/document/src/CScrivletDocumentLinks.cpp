#include "CScrivletDocument.h"

#include "COrvanFilePath.h"
#include "IDocumentUIState.h"
#include "LinkType.h"
#include "SplitAttachmentLink.h"
#include "pagelistmodel.h"

namespace {

// Whether the name after "file://" of an attachment link stays in the
// lesson's attachments folder: the host opens it relative to the
// lesson, so a ".." that climbs out would open any file of the user's.
bool ScrivletLinkStaysInAttachments(const CAtlString& name)
{
    int depth = 0;
    bool first = true;
    CAtlString component;
    for (int i = 0; i <= name.GetLength(); ++i) {
        const wchar_t c = i < name.GetLength() ? name[i] : L'/';
        if (c != L'/' && c != L'\\') {
            component += c;
            continue;
        }
        if (component == L"..")
            --depth;
        else if (!component.IsEmpty() && component != L".")
            ++depth;
        if (!first && depth < 1)
            return false;
        first = false;
        component.Empty();
    }
    return true;
}

} // namespace

bool CScrivletDocument::ActivateLink(const CAtlString& link, bool& tryAgain)
{
    tryAgain = false;
    tagLINK_TYPE kind = LINK_TYPE_WEB;
    if (link.IsEmpty() || FindSVLinkType(link, kind) != S_OK)
        return false;
    switch (kind) {
    case LINK_TYPE_WEB:
        if (OpenSVFileLink(link) != 1)
            return false;
        MessageBoxCantOpenWebLink(link);
        return true;
    case LINK_TYPE_FILE: {
        CAtlString file = link.Mid(7);
        if (SplitAttachmentLink(link)) {
            if (!ScrivletLinkStaysInAttachments(file))
                return false;
        } else if (link.Left(18).CompareNoCase(L"file://attachments") == 0) {
            // "attachments_x/..." or "attachments../...": a name beside the
            // attachments folder, never an attachment.
            return false;
        } else {
            file = COrvanFilePath(file).GetFilePathString();
        }
        if (OpenSVFileLink(file) == 0)
            return false;
        if (MessageBoxCantOpenFileLink() == 6) {
            tryAgain = true;
            return false;
        }
        return true;
    }
    case LINK_TYPE_PAGE: {
        // Page names are 8-bit text in a link; what does not fit is lost.
        const PAGE_ID page(CAtlString(CAtlStringA(link.Mid(7))));
        if (m_pageListModel && m_pageListModel->IsValidPageID(page)) {
            m_docUIState->SetCurrentPage(page, true, false);
            return false;
        }
        if (MessageBoxCantOpenPageLink() == 6) {
            tryAgain = true;
            return false;
        }
        return true;
    }
    case LINK_TYPE_FIRSTPAGE:
        m_docUIState->ViewFirstPage();
        return false;
    case LINK_TYPE_LASTPAGE:
        m_docUIState->ViewLastPage();
        return false;
    case LINK_TYPE_PREVIOUSPAGE:
        m_docUIState->ViewPreviousPage();
        return false;
    case LINK_TYPE_NEXTPAGE:
        m_docUIState->ViewNextPage();
        return false;
    }
    return false;
}
