// The lesson side of a running question: live feedback on the question
// page's panel, the questions document for the response software, and
// quick questions added as pages of their own.

#include "CAnnotationArray.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CStringProp.h"
#include "CVoxtalUtils.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IFlashPanel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "XmlEscape.h"

#include <boost/make_shared.hpp>

namespace {

// The panel passes a new state on to its content.
constexpr int kQuestionsPanelStateProperty = 78;

boost::shared_ptr<IScrivPageModel> QuestionsPageModel(
    const boost::shared_ptr<IScrivletDocument>& document, PAGE_ID page)
{
    const boost::shared_ptr<IPageListModel> pages = document ? document->GetPageListModel() : nullptr;
    return pages ? pages->GetPageModel(page) : nullptr;
}

} // namespace

boost::shared_ptr<CQuestionAttributes> CVoxtalUtils::PutPageInFeedbackState(
    boost::shared_ptr<IScrivletDocument> document, PAGE_ID page, unsigned int& choiceCount,
    CComPtr<IFlashPanel>& panel)
{
    auto record = boost::make_shared<CQuestionAttributes>();
    const boost::shared_ptr<IScrivPageModel> model = QuestionsPageModel(document, page);
    if (!model)
        return record;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    model->GetQuestionParts(panel, question, choices);
    if (!question)
        return record;
    CQuestionUtilities::GetQuestionAttributes(question, record);
    if (panel) {
        CComPtr<IAnnotation4Base> object;
        if (SUCCEEDED(panel->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&object.p)))
            && object)
            object->PutProperty(
                CStringProp(PROPERTYID(kQuestionsPanelStateProperty), CAtlString(L"livefeedback")));
    }
    // The count does not depend on the panel: the choices are on the page.
    choiceCount = static_cast<unsigned int>(choices.GetCount());
    return record;
}

CAtlString CVoxtalUtils::PutCoverPageInFeedbackState(const boost::shared_ptr<IScrivPageModel>&)
{
    return CAtlString();
}

void CVoxtalUtils::GetFeedbackAndAnonymousSettings(
    const boost::shared_ptr<IScrivPageModel>&, CAtlStringA& feedback, bool& anonymous)
{
    feedback = "after-submission";
    anonymous = true;
}

CAtlStringA CVoxtalUtils::MakeQuestionXML(const boost::shared_ptr<IScrivletDocument>& document,
    CAtlArray<PAGE_ID>& pages, const CAtlStringA& feedback)
{
    // The setting comes from the caller: quoted as a value, never as markup.
    const CAtlStringA value(XmlEscape(CAtlString(feedback.GetString())).GetString());
    CAtlStringA xml = CAtlStringA("<?xml version=\"1.0\" ?><questions labelstyle=\"numeric\" feedback=\"")
        + value + CAtlStringA("\" >");
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        CAtlStringA question;
        const boost::shared_ptr<IScrivPageModel> model = QuestionsPageModel(document, pages[i]);
        if (model && model->GetQuestionXML(question) == E_UNEXPECTED)
            return CAtlStringA();
        xml += question;
    }
    xml += "</questions>";
    return xml;
}

void CVoxtalUtils::AddQuickQuestion(const CAtlStringA& questionXml,
    const boost::shared_ptr<IScrivletDocument>& document, PAGE_ID page, CFontInfo* font)
{
    if (!document)
        return;
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    const boost::shared_ptr<IPageListController> controller = document->GetPageListController();
    const boost::shared_ptr<IDocumentUIState> view = document->GetDocUIState();
    if (!pages || !controller || !view)
        return;

    if (const boost::shared_ptr<IScrivPageModel> model = pages->GetPageModel(page)) {
        if (model->HasQuestion() || model->HasQuestionCoverPage()) {
            const PAGE_ID added = controller->AddPage(pages->GetPageDisplayIndex(page) + 1);
            if (!added.IsEmpty()) {
                view->SetCurrentPage(added, true, false);
                page = added;
            }
        }
    }

    // In front of every question set before the page. A move that leaves
    // the page where it was would be repeated for ever, so it ends the walk.
    unsigned index = pages->GetPageDisplayIndex(page);
    while (index > 0 && index != 0xFFFFFFFFu) {
        const PAGE_ID previous = pages->GetIDFromIndex(index - 1);
        const boost::shared_ptr<IScrivPageModel> before = pages->GetPageModel(previous);
        const PAGE_ID cover
            = before && before->HasQuestionCoverPage() ? previous : pages->GetCoverPageForQuestion(previous);
        if (cover.IsEmpty())
            break;
        controller->MovePage(page, pages->GetPageDisplayIndex(cover), false);
        const unsigned moved = pages->GetPageDisplayIndex(page);
        if (moved >= index)
            break;
        index = moved;
    }

    if (const boost::shared_ptr<IScrivPageController> editor
        = controller->GetPageController(view->GetCurrentPage()))
        editor->CreateQuestion(questionXml, font, false);
}
