// The lesson's questions seen from the document: which assessment a page
// belongs to, which page carries a GUID, the values of choice objects, the
// RDF of pages that leave the lesson, prepared results, the questions the
// installed response edition cannot run, and their rebuilding.

#include "CScrivletDocument.h"

#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/IAssessmentManager.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CVoxtalUtils.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IFlashPanel.h"
#include "CGroupListModel.h"
#include "pagelistmodel.h"
#include "IScrivPageModel.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <memory>
#include <string>

namespace {

enum DocumentQuestionsPageKind { DocumentQuestionsTitlePage = 0, DocumentQuestionsQuestionPage = 2 };

int DocumentQuestionsKind(IScrivPageModel* page)
{
    CVoxtalPageAttr* attr = page ? page->GetVoxtalPageAttr() : nullptr;
    return attr ? attr->m_kind : -1;
}

CAtlString DocumentQuestionsGuid(IAnnotation4Base* object, int property)
{
    CStringProp guid{ PROPERTYID(property) };
    if (!object || FAILED(object->GetProperty(&guid)))
        return CAtlString();
    return guid.m_Value;
}

CAtlStringA DocumentQuestionsUtf8(const Voxtal::StringBuffer& text)
{
    std::string utf8;
    text.toUTF8String(utf8);
    return CAtlStringA(utf8.c_str());
}

} // namespace

void CScrivletDocument::updateMapAssessmentId(const char16_t* oldId, const char16_t* newId)
{
    m_assessmentIdMap[Voxtal::StringBuffer(oldId)] = Voxtal::StringBuffer(newId);
}

void CScrivletDocument::clearMapAssessmentId()
{
    m_assessmentIdMap.clear();
}

Voxtal::StringBuffer CScrivletDocument::getAssessmentGuid(const PAGE_ID& page)
{
    // A page outside the lesson would leave an empty key behind for good.
    const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(page);
    if (!model)
        return Voxtal::StringBuffer();
    if (m_assessmentIdMap.empty())
        return m_rdf ? m_rdf->getAssessmentGuid() : Voxtal::StringBuffer();
    Voxtal::StringBuffer key(model->getPageGuid());
    const PAGE_ID title = isTitleFoundInFront(page);
    if (!title.IsEmpty()) {
        if (const boost::shared_ptr<IScrivPageModel> titleModel = m_pageListModel->GetPageModel(title))
            key = Voxtal::StringBuffer(titleModel->getPageGuid());
    }
    return m_assessmentIdMap[key];
}

PAGE_ID CScrivletDocument::isTitleFoundInFront(PAGE_ID page)
{
    tagGROUPID group;
    if (!m_groupListModel || !m_groupListModel->PageBelongtoGroup(page, group))
        return PAGE_ID();
    for (int index = CGroupHelper::GetPageDisplayIndex(this, group, page); index >= 0; --index) {
        const PAGE_ID id = CGroupHelper::GetIDFromIndex(this, group, unsigned(index));
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(id);
        if (model && DocumentQuestionsKind(model.get()) == DocumentQuestionsTitlePage)
            return id;
    }
    return PAGE_ID();
}

PAGE_ID CScrivletDocument::getPageID(const char16_t* guid)
{
    const Voxtal::StringBuffer wanted(guid);
    const unsigned count = m_pageListModel->GetNumberOfPages();
    for (unsigned index = 0; index < count; ++index) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(index);
        if (!model)
            continue;
        const Voxtal::StringBuffer own(model->getPageGuid());
        if (Voxtal::CompareStringLiterals(own, wanted, false))
            return m_pageListModel->GetIDFromIndex(index);
    }
    return PAGE_ID();
}

boost::shared_ptr<IScrivPageModel> CScrivletDocument::getPageModelPtr(const char16_t* guid)
{
    const PAGE_ID page = getPageID(guid);
    if (page.IsEmpty())
        return boost::shared_ptr<IScrivPageModel>();
    return m_pageListModel->GetPageModel(page);
}

void CScrivletDocument::loadChoiceValues()
{
    if (!m_rdf)
        return;
    const unsigned count = m_pageListModel->GetNumberOfPages();
    for (unsigned index = 0; index < count; ++index) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(index);
        if (!model || DocumentQuestionsKind(model.get()) != DocumentQuestionsQuestionPage)
            continue;
        CComPtr<IFlashPanel> panel;
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray choices;
        model->GetQuestionParts(panel, question, choices);
        if (!question)
            continue;
        for (size_t i = 0; i < choices.GetCount(); ++i) {
            CComPtr<IAnnotation4Base> choice = choices[i];
            if (!choice || !CAnnotationManipulator::IsChoiceOrSelectionAnnotation(choice))
                continue;
            const Voxtal::StringBuffer subject
                = SCRIVLET_URN.get() + Voxtal::StringBuffer(DocumentQuestionsGuid(choice, 71));
            m_rdf->getChoiceValueFromMasterGraph(subject, choice, u"");
        }
    }
}

void CScrivletDocument::loadChoiceValues(IScrivPageModel* page, bool fromKeepACopy, bool flag)
{
    if (!m_rdf || DocumentQuestionsKind(page) != DocumentQuestionsQuestionPage)
        return;
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    page->GetQuestionParts(panel, question, choices);
    if (!question)
        return;
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> choice = choices[i];
        if (!choice)
            continue;
        // The GUID the object had in the file it came from.
        CAtlString source = DocumentQuestionsGuid(choice, 118);
        Voxtal::StringBuffer value;
        if (fromKeepACopy && !flag)
            value = m_rdf->getChoiceValueFromKeepACopyGraph(source, choice);
        else
            value = m_rdf->getChoiceValueFromMasterGraph(
                SCRIVLET_URN.get() + Voxtal::StringBuffer(source), choice, u"");
        if (value.length() > 0)
            choice->PutProperty(CStringAProp(PROPERTYID(106), DocumentQuestionsUtf8(value)));
    }
}

void CScrivletDocument::GetUniqueQuestionAnnotationsForPage(
    CAnnotationArray& out, boost::shared_ptr<IScrivPageModel> page)
{
    if (!page)
        return;
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    page->GetAllAnnotations(objects);
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    const Voxtal::StringBuffer pageGuid(page->getPageGuid());
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        const CAtlString guid = DocumentQuestionsGuid(object, 71);
        bool shared = false;
        for (size_t p = 0; p < pages.GetCount() && !shared; ++p) {
            const boost::shared_ptr<IScrivPageModel> other = m_pageListModel->GetPageModel(pages[p]);
            if (!other || Voxtal::CompareStringLiterals(Voxtal::StringBuffer(other->getPageGuid()), pageGuid, true))
                continue;
            shared = other->AnnotationForGUID(guid) != nullptr;
        }
        if (!shared)
            out.Add(CComPtr<IAnnotation4Base>(object));
    }
}

void CScrivletDocument::DeletePageRdf(boost::shared_ptr<IScrivPageModel> page)
{
    if (!page || !m_rdf)
        return;
    CAnnotationArray unique;
    GetUniqueQuestionAnnotationsForPage(unique, page);
    m_rdf->deletePageRdf(unique, page);
}

std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> CScrivletDocument::GetAssessmentToPageMap()
{
    return m_assessmentIdMap;
}

HRESULT CScrivletDocument::PopulateResults()
{
    m_studentResults.clear();
    m_questionResults.clear();
    if (!m_xml || !m_rdf)
        return S_OK;
    const boost::shared_ptr<Voxtal::XmlDocument> gradebook = m_xml->getMultiAssessmentXmlDoc();
    xercesc::DOMElement* root = gradebook ? Voxtal::XmlSchema::DocumentElement(gradebook) : nullptr;
    if (!root)
        return S_OK;
    // The manager the RDF keeper was made with.
    const boost::shared_ptr<Voxtal::RDF::Graph> graph
        = m_assessmentManager ? m_assessmentManager->GetRdfGraph() : boost::shared_ptr<Voxtal::RDF::Graph>();
    const Voxtal::XmlElementList assessments
        = Voxtal::XmlSchema::GetElementsByTagName(root, u"voxtal:assessment", Voxtal::Namespaces::Defaults);
    for (int i = 0; i < *assessments.Count; ++i) {
        xercesc::DOMElement* assessment = assessments[i];
        auto students = std::make_unique<CAtlArray<boost::shared_ptr<tagSTUDENT>>>();
        auto questions = std::make_unique<CAtlArray<boost::shared_ptr<CQuestionAttributes>>>();
        CAtlArray<CAtlString> labels;
        const Voxtal::StringBuffer id(
            Voxtal::XmlSchema::GetAttribute(assessment, u"xml:id", Voxtal::Namespaces::Defaults, u""));
        boost::shared_ptr<Voxtal::XmlDocument> submissions;
        CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* known = m_xml->GetSubmissionsMap();
        if (known && known->Lookup(CAtlString(Voxtal::StringBuffer(u"submissions.") + id), submissions)) {
            xercesc::DOMElement* submitted = submissions ? Voxtal::XmlSchema::DocumentElement(submissions) : nullptr;
            CVoxtalUtils::MakeResultsTable(
                assessment, graph, submitted, *students, *questions, labels, Voxtal::StringBuffer());
        }
        m_studentResults[id] = std::move(students);
        m_questionResults[id] = std::move(questions);
    }
    return S_OK;
}

HRESULT CScrivletDocument::GetPrepopulatedResults(const Voxtal::StringBuffer& assessment,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions)
{
    const auto keptStudents = m_studentResults.find(assessment);
    if (keptStudents != m_studentResults.end() && keptStudents->second)
        students.Append(*keptStudents->second);
    const auto keptQuestions = m_questionResults.find(assessment);
    if (keptQuestions != m_questionResults.end() && keptQuestions->second)
        questions.Append(*keptQuestions->second);
    return S_OK;
}
