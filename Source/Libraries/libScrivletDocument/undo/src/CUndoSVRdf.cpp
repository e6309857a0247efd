/*
 * Undoes and redoes a change to the answer-choice values of a question page by writing the list
 * from before or after the change to the document's RDF data. Undo and Redo differ only in the
 * list they hand to Put, which looks up the page, its controller and its question afresh on each
 * call.
 */
#include "CUndoSVRdf.h"

#include "CLongProp.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivPageController.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "IFlashPanel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"

#include <boost/make_shared.hpp>

namespace {

// The only update the keeper can replay: the answer-choice values.
constexpr int kUndoSVRdfAnswerValues = 1;

} // namespace

CUndoSVRdf::CUndoSVRdf(int kind, CScrivletDocument* document, const char16_t* const& subject,
    const Voxtal::StringList& before, const Voxtal::StringList& after)
    : CUndoBitOnOnePage(document, subject, after)
    , m_kind(kind)
    , m_document(document)
    , m_subject(subject)
    , m_before(before)
    , m_after(after)
{
}

CUndoSVRdf::~CUndoSVRdf() = default;

bool CUndoSVRdf::Undo()
{
    return Put(m_before);
}

bool CUndoSVRdf::Redo()
{
    return Put(m_after);
}

// No page is reported, so the owning record notes no page height for this bit, and
// SplitUndoRecordForPage keeps it with the page being split off.
void CUndoSVRdf::GetChangedPages(CAtlArray<PAGE_ID>& pages) { }

bool CUndoSVRdf::Put(const Voxtal::StringList& values)
{
    // Other kinds change nothing yet return true, so the record counts them as done.
    if (m_kind != kUndoSVRdfAnswerValues)
        return true;
    if (!m_document)
        return false;
    const boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    const boost::shared_ptr<IPageListModel> list = m_document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model
        = list ? list->GetPageFromGuid(CAtlString(m_subject)) : nullptr;
    const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    // The page model and the RDF data are both required, while a missing controller is passed on
    // as null.
    if (!model || !rdf)
        return false;
    const boost::shared_ptr<IPageListController> controllers = m_document->GetPageListController();
    const boost::shared_ptr<IScrivPageController> controller
        = controllers ? controllers->GetPageController(m_document->getPageID(m_subject)) : nullptr;
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray parts;
    model->GetQuestionParts(panel, question, parts);
    // The attributes are read from the question, so a page that no longer has one cannot be
    // updated.
    if (!question)
        return false;
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    rdf->updateAnswerChoiceValue(
        m_subject, model, controller, attributes, GetAnnotationIDForAnn(question.p), values, false);
    return true;
}
