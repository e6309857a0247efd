// The page's part of the lesson's gradebook: its results, whether a
// student's answer is wrong, and the objects listed under its question.

#include "CScrivPageModel.h"

#include "CQuestionAttributes.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "IPageListModel.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"
#include "tagSTUDENT.h"

#include <map>
#include <xercesc/dom/DOM.hpp>

namespace {

// Gives an empty pointer for a null document or a missing keeper. Both callers pass the result
// straight on to their search, so the search has to accept an empty one.
boost::shared_ptr<Voxtal::XmlDocument> PageResultsGradebook(CScrivletDocument* document)
{
    if (!document)
        return {};
    const boost::shared_ptr<CScrivletAssessmentXml> keeper = document->GetXml();
    return keeper ? keeper->getMultiAssessmentXmlDoc() : boost::shared_ptr<Voxtal::XmlDocument>();
}

} // namespace

// Fills questions for the whole assessment, and questionIndex tells which of them belongs to this
// page. An empty studentFilter asks for the assessment's students as a whole; otherwise at most
// one student is added, and none if no id matches.
void CScrivPageModel::AddPageToResultsTable(const CAtlString& studentFilter,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int& questionIndex)
{
    // -1 stands for no question found, since 0 is a valid position. IsWrongAnswer tests for it
    // before using the index.
    questionIndex = -1;
    const CAtlString assessment
        = FindLatestAssessment(PageResultsGradebook(m_document), GetPageUrn(), questionIndex);
    if (!m_document)
        return;
    const Voxtal::StringBuffer id(assessment);
    if (studentFilter.IsEmpty()) {
        m_document->GetPrepopulatedResults(id, students, questions);
        return;
    }
    // One student, matched on the id as the gradebook writes it.
    CAtlArray<boost::shared_ptr<tagSTUDENT>> everyone;
    m_document->GetPrepopulatedResults(id, everyone, questions);
    for (size_t i = 0; i < everyone.GetCount(); ++i) {
        if (everyone[i] && everyone[i]->csStudentID == studentFilter) {
            students.Add(everyone[i]);
            break;
        }
    }
}

// Goes from the page to its quiz's cover page, from that page's GUID to an assessment id, and from
// the id to a submissions document. The result is true only if that document's root has at least
// one child element.
bool CScrivPageModel::HasResults()
{
    if (!m_document)
        return false;
    // Results are kept per quiz, under the quiz's cover page.
    CAtlString guid = getPageGuid();
    // If no cover is found, or its model cannot be had, the page's own GUID stays in use for the
    // lookup.
    const PAGE_ID cover = m_document->isTitleFoundInFront(GetUniquePageID());
    if (!cover.IsEmpty()) {
        const boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel();
        const boost::shared_ptr<IScrivPageModel> coverModel = pages ? pages->GetPageModel(cover) : nullptr;
        if (coverModel)
            guid = coverModel->getPageGuid();
    }
    const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> assessments
        = m_document->GetAssessmentToPageMap();
    const auto found = assessments.find(Voxtal::StringBuffer(guid));
    const CAtlString assessment = found != assessments.end() ? CAtlString(found->second) : CAtlString();

    const boost::shared_ptr<CScrivletAssessmentXml> keeper = m_document->GetXml();
    CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* submissions
        = keeper ? keeper->GetSubmissionsMap() : nullptr;
    boost::shared_ptr<Voxtal::XmlDocument> document;
    if (!submissions || !submissions->Lookup(CAtlString(L"submissions.") + assessment, document) || !document)
        return false;
    xercesc::DOMElement* root = Voxtal::XmlSchema::DocumentElement(document);
    return root && Voxtal::XmlSchema::FirstChildElement(root);
}

// Compares the raw answer with the correct one exactly, case included: where "B" is correct, "b"
// is wrong. With an empty studentFilter only the first student returned is judged.
bool CScrivPageModel::IsWrongAnswer(const CAtlString& studentFilter)
{
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    int index = -1;
    AddPageToResultsTable(studentFilter, students, questions, index);
    // Without a question for this page the result is true, unlike a missing correct answer or a
    // missing student below, which give false.
    if (index < 0 || size_t(index) >= questions.GetCount())
        return true;
    const boost::shared_ptr<CQuestionAttributes>& question = questions[size_t(index)];
    if (!question || question->m_strCorrect.IsEmpty())
        return false;
    if (students.IsEmpty() || !students[0])
        return false;
    // An entry the student's arrays do not reach counts as no answer.
    const CAtlArray<CAtlString>& raw = students[0]->aRawAnswers;
    // With index 2 and only two raw answers, answer stays empty and so differs from the correct
    // answer, which is known not to be empty here.
    const CAtlString answer = size_t(index) < raw.GetCount() ? raw[size_t(index)] : CAtlString();
    return answer != question->m_strCorrect;
}

void CScrivPageModel::GetQuestionAnnotaionGUIDs(CAtlArray<CAtlString>& guids)
{
    FindQuestionObjectGuids(PageResultsGradebook(m_document), GetPageUrn(), guids);
}
