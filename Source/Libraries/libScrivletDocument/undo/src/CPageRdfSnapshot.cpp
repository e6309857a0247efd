#include "CPageRdfSnapshot.h"

#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CVoxtalPageAttr.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IVoxtalSVManager.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/RDFGraph.h"
#include "pagelistcontroller.h"

namespace {

// The response-page kinds of a page model.
constexpr int32_t kPageRdfSnapshotTitlePage = 0;
constexpr int32_t kPageRdfSnapshotQuestionRemoved = 1;

} // namespace

CPageRdfSnapshot::CPageRdfSnapshot(CScrivletDocument* document, const PAGE_ID& page)
    : m_document(document)
{
    if (!document)
        return;
    const boost::shared_ptr<IPageListModel> list = document->GetPageListModel();
    m_model = list ? list->GetPageModel(page) : nullptr;
    const boost::shared_ptr<CPageListController> controllers = document->GetRawPageListController();
    m_controller = controllers ? controllers->GetPageController(page) : nullptr;
    Take();
}

void CPageRdfSnapshot::Take()
{
    if (!m_model || !m_document)
        return;
    if (const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf())
        m_text = rdf->serializePageRdfToString(m_model, m_controller);
    if (const CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr())
        m_pageKind = attributes->m_kind;
    m_pageGuid = Voxtal::StringBuffer(m_model->GetXmlId());
}

bool CPageRdfSnapshot::Restore()
{
    if (!m_model || !m_document)
        return false;
    const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    const boost::shared_ptr<Voxtal::RDF::Graph> graph = rdf ? rdf->getMasterGraph() : nullptr;
    if (!graph)
        return false;
    if (CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr())
        attributes->m_kind = m_pageKind;
    // The page may have been given a new GUID since the text was taken; the
    // statements follow it. An empty GUID on either side would blank or
    // scatter the subjects, so the text then stays as taken.
    const Voxtal::StringBuffer current(m_model->GetXmlId());
    if (current.length() > 0 && m_pageGuid.length() > 0 && m_text.indexOf(current) < 0) {
        m_text.findAndReplace(m_pageGuid, current);
        m_pageGuid = current;
    }
    // A text that does not parse adds nothing; there is no more to tell.
    graph->Add(Voxtal::UTF16to8(m_text));
    if (m_pageKind == kPageRdfSnapshotTitlePage)
        rdf->m_titlePageUrn = Voxtal::StringBuffer(m_model->GetPageUrn());
    if (IVoxtalSVManager* manager = m_document->GetSVVoxtalManager())
        manager->RdfChanged();
    return true;
}

bool CPageRdfSnapshot::Remove()
{
    if (!m_model || !m_document)
        return false;
    if (CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr())
        attributes->m_kind = kPageRdfSnapshotQuestionRemoved;
    m_document->DeletePageRdf(m_model);
    if (IVoxtalSVManager* manager = m_document->GetSVVoxtalManager())
        manager->RdfChanged();
    return true;
}
