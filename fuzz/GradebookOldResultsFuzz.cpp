// An older lesson's page file through the gradebook keeper's conversion of
// result panels, against a small lesson: a cover page and two question
// pages, the first with four choices, entered into the gradebook. "{P1}" and
// "{P2}" in the input stand for the question pages' ids, so inputs reach
// the pages. Whatever the page holds, the conversion throws nothing and the
// gradebook keeps its assessment, prints and parses back.

#include "AnnotationFactory.h"
#include "CGroupListModel.h"
#include "CQuestionUtilities.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "FuzzSupport.h"
#include "IAnnotation4Base.h"
#include "IGroupModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"
#include "pagelistmodel.h"

#include <QApplication>
#include <QString>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace {

using Voxtal::XmlSchema;

// Built once and shared by all inputs. The ids stand in page order, cover first, and the gradebook
// is kept as printed text so that each run can load it afresh.
struct GradebookOldResultsLesson {
    boost::shared_ptr<CScrivletDocument> document;
    std::vector<std::string> pageIds;
    std::u16string assessmentId;
    std::u16string gradebook;
};

// The foreground takes what the master list returns for the object, so the object has to enter the
// master list first.
void GradebookOldResultsPlace(
    const boost::shared_ptr<IScrivPageModel>& page, const CComPtr<IAnnotation4Base>& object)
{
    FUZZ_CHECK(object);
    page->AddToForeground(page->AddToMasterList(object, false), 0xFFFFFFFFu);
}

// The order matters: pages and choices are in place before the assessment is created from the
// document, and the gradebook is printed only after that assessment has been appended.
GradebookOldResultsLesson GradebookOldResultsMake()
{
    GradebookOldResultsLesson lesson;
    lesson.document = mosaiq::test::MakeTestLesson();
    CPageListModel& pages = *boost::dynamic_pointer_cast<CPageListModel>(lesson.document->GetPageListModel());
    const tagGROUPID group = lesson.document->GetGroupListModel()->AddGroup(0xFFFFFFFFu);
    std::vector<PAGE_ID> ids;
    // Kind 0 gives the cover, which gets no question; the two pages of kind 1 get one each. They
    // end up at index 0, 1 and 2 of both id lists.
    for (int kind : { 0, 1, 1 }) {
        const PAGE_ID id = pages.AddPage(0xFFFFFFFFu);
        lesson.document->GetGroupListModel()->GetGroup(group)->AddPage(id, 0xFFFFFFFFu);
        const boost::shared_ptr<IScrivPageModel> page = pages.GetPageModel(id);
        FUZZ_CHECK(page);
        page->GetVoxtalPageAttr()->m_kind = kind;
        if (kind != 0)
            GradebookOldResultsPlace(page,
                CQuestionUtilities::CreateQuestionAnnotation(L"1", 60, L"Which?", 600, "choice",
                    "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr));
        ids.push_back(id);
        lesson.pageIds.push_back(QString::fromWCharArray(id.GetText()).toStdString());
    }
    lesson.document->GetGroupListModel()->RefreshAllGroups();
    // The four choices go to ids[1] alone, so the second question page keeps a choice question
    // without choice objects.
    for (int label = 1; label <= 4; ++label) {
        CComPtr<IAnnotation4Base> choice = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
        FUZZ_CHECK(choice);
        choice->PutProperty(CStringProp(PROPERTYID(71), CAtlString(std::to_wstring(label).c_str())));
        const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
        choice->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
        // The letter follows from the label: label 3 gives 'A' + 2, which is "C", beside a record
        // with label='3'.
        choice->PutProperty(
            CStringAProp(PROPERTYID(106), CAtlStringA(std::string(1, char('A' + label - 1)).c_str())));
        GradebookOldResultsPlace(pages.GetPageModel(ids[1]), choice);
    }
    CScrivletAssessmentXml& keeper = *lesson.document->GetXml();
    boost::shared_ptr<Voxtal::XmlDocument> out;
    keeper.CreateAssessmentXml(lesson.document, out, ids[0], false, nullptr);
    keeper.appendAssessment(lesson.document, out, true, false);
    lesson.assessmentId = static_cast<const char16_t*>(lesson.document->GetRdf()->getAssessmentGuid());
    const Voxtal::StringBuffer printed = XmlSchema::PrintDoc(keeper.getMultiAssessmentXmlDoc(), true);
    // Copied into the lesson's own string, as the printed buffer ends with this function.
    lesson.gradebook = static_cast<const char16_t*>(printed);
    FUZZ_CHECK(!lesson.gradebook.empty());
    return lesson;
}

// The search goes on behind the inserted id, so an id that held the mark itself could not cause an
// endless loop. With the id "XY", "a{P1}b" becomes "aXYb" and the next search starts at index 3.
std::string GradebookOldResultsSubstitute(std::string text, const std::string& mark, const std::string& id)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + id.size()))
        text.replace(at, mark.size(), id);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit counts the bytes before substitution; the page file can grow beyond it when ids
    // are longer than their marks.
    if (size > 65536)
        return 0;
    mosaiq::fuzz::EnsureWidgetApplication();
    // A static initializer runs the registration once, ahead of the lesson below, whose
    // construction creates question annotations.
    static const bool registered = [] {
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)registered;
    static const GradebookOldResultsLesson lesson = GradebookOldResultsMake();
    CScrivletAssessmentXml& keeper = *lesson.document->GetXml();
    // Every input starts from the gradebook without submissions.
    FUZZ_CHECK(keeper.loadXmlFromString(lesson.gradebook.c_str()));

    // Built with an explicit size, so NUL bytes in the input stay in the text and reach the page
    // file.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = GradebookOldResultsSubstitute(text, "{P1}", lesson.pageIds[1]);
    text = GradebookOldResultsSubstitute(text, "{P2}", lesson.pageIds[2]);
    const std::string path
        = mosaiq::fuzz::WriteFile("page1.svg", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const std::u16string path16 = QString::fromStdString(path).toStdU16String();
    // The result is not looked at, since a page may be converted or refused; the checks below have
    // to hold either way. An exception would leave this function and end the run.
    keeper.translateOldResult(lesson.document, lesson.assessmentId.c_str(), path16.c_str(), nullptr);
    mosaiq::fuzz::Remove(path);

    // Fetched again after the conversion, so the checks see the keeper's present document: it
    // needs a root with at least one child element, and its UTF-8 print must parse to a document
    // with a root.
    const boost::shared_ptr<Voxtal::XmlDocument> gradebook = keeper.getMultiAssessmentXmlDoc();
    FUZZ_CHECK(XmlSchema::DocumentElement(gradebook));
    FUZZ_CHECK(XmlSchema::FirstChildElement(XmlSchema::DocumentElement(gradebook)));
    const boost::shared_ptr<Voxtal::XmlDocument> again
        = XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(gradebook, true));
    FUZZ_CHECK(XmlSchema::DocumentElement(again));
    return 0;
}
