/*
 * Sets a question's attributes to what they were before or after an edit. Undo and Redo differ
 * only in the attributes they hand to Put, which finds the page's controller by page ID at each
 * call, sets them and then tells the notifier.
 */
#include "CResponseQuestionPropertyChanged.h"

#include "CScrivletDocument.h"
#include "IPageListController.h"
#include "IScrivPageController.h"

// The base reads page before it is moved into m_page, as bases are initialised ahead of members.
CResponseQuestionPropertyChanged::CResponseQuestionPropertyChanged(CScrivletDocument* document, PAGE_ID page,
    ANNOTATION_ID id, boost::shared_ptr<const CQuestionAttributes> before,
    boost::shared_ptr<const CQuestionAttributes> after)
    : CUndoBit(document, page, id)
    , m_page(std::move(page))
    , m_id(id)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_document(document)
{
}

CResponseQuestionPropertyChanged::~CResponseQuestionPropertyChanged() = default;

bool CResponseQuestionPropertyChanged::Undo()
{
    return Put(m_before);
}

bool CResponseQuestionPropertyChanged::Redo()
{
    return Put(m_after);
}

bool CResponseQuestionPropertyChanged::Put(const boost::shared_ptr<const CQuestionAttributes>& attributes)
{
    if (!m_document)
        return false;
    const boost::shared_ptr<IPageListController> pages = m_document->GetPageListController();
    const boost::shared_ptr<IScrivPageController> controller
        = pages ? pages->GetPageController(m_page) : nullptr;
    if (!controller)
        return false;
    controller->SetQuestionAttributes(m_id, attributes);
    m_document->GetNotifier()->ResponseUndoRedoApplied(UNDOREDO_EDITANSWER);
    return true;
}
