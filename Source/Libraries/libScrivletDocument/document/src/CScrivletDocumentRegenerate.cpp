/*
 * Rebuilds the assessment XML for pages that carry stored results, walking the whole document in
 * display order. For such a page it sets the front matter URN in m_rdf, has m_xml create and
 * append the assessment through one gradebook, and then translates the old result file of that
 * page from the given folder. The answer is S_OK if at least one page was handled and S_FALSE if
 * none was.
 */
#include "CScrivletDocument.h"

#include "Assessment/AssessmentVocabulary.h"
#include "CGroupListModel.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CVoxtalPageAttr.h"
#include "GroupHelper.h"
#include "ILoadSaveProgressNotify.h"
#include "IScrivPageModel.h"
#include "Voxtal/XmlDocument.h"
#include "pagelistmodel.h"

#include <algorithm>

HRESULT CScrivletDocument::ReGenAssessmentXml(
    const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress)
{
    bool regenerated = false;
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    // The page count is read again before each page: the regeneration may
    // add pages.
    for (unsigned index = 0; index < pages.GetCount();) {
        if (progress)
            progress->OnPagePostProgress(int(index + 1));
        const PAGE_ID id = CGroupHelper::GetIDFromIndex(this, tagGROUPID(), index);
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(id);
        // Advanced before the skip test, so a page without model, attributes or results cannot
        // hold the loop in place. From here on index names the page after the one being handled.
        ++index;
        CVoxtalPageAttr* attributes = model ? model->GetVoxtalPageAttr() : nullptr;
        if (!attributes || !attributes->m_results)
            continue;

        CAtlString urn = SCRIVLET_URN.get();
        urn += model->getPageGuid();
        m_rdf->m_frontMatterUrn = Voxtal::StringBuffer(urn);
        m_rdf->rdfForAssessmentActivation();

        const boost::shared_ptr<CScrivletDocument> self = shared_from_this();
        boost::shared_ptr<Voxtal::XmlDocument> gradebook;
        const PAGE_ID first = m_xml->CreateAssessmentXml(self, gradebook, id, false, u"");

        // Where the scan goes on: just after the assessment's first page,
        // but never back to or before the page just handled, or a results
        // page behind its quiz title page would be handled forever.
        const unsigned n = m_pageListModel->GetPageDisplayIndex(first);
        tagGROUPID group;
        m_groupListModel->PageBelongtoGroup(first, group);
        const int d = CGroupHelper::GetPageDisplayIndex(this, group, first);
        const int o = CGroupHelper::GetPageDisplayIndex(this, tagGROUPID(), first);
        long long next;
        // With n and o at 7 and d at 2, neither test holds and next is 8. With the handled page at
        // 3, index is already 4; a first page at 2 gives next 3, which the maximum with index
        // lifts to 4.
        if (std::max<long long>(d, o) < (long long)n)
            next = (long long)n + 1;
        else if (std::max<long long>(n, o) < d)
            next = (long long)d + 1;
        else
            next = (long long)o + 1;
        // The sums are made in long long so that a position past the largest unsigned is capped
        // here instead of wrapping to 0 and restarting the scan.
        index = unsigned(std::min<long long>(std::max<long long>(next, index), 0xFFFFFFFFll));

        m_xml->appendAssessment(self, gradebook, true, false);

        CAtlArray<COrvanFilePath> files;
        folder.FindFilesInDirectory(L"page*.svg", files);
        for (size_t i = 0; i < files.GetCount(); ++i) {
            if (files[i].GetFileName() == id.GetText()) {
                const Voxtal::StringBuffer path(files[i].GetFilePathString());
                m_xml->translateOldResult(self, m_rdf->getAssessmentGuid(), path, progress);
                break;
            }
        }
        regenerated = true;
        pages.RemoveAll();
        m_pageListModel->GetPageIDs(pages);
    }
    return regenerated ? S_OK : S_FALSE;
}
