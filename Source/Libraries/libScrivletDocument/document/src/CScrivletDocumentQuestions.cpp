// The lesson's questions seen from the document: which assessment a page
// belongs to, which page carries a GUID, the values of choice objects, the
// RDF of pages that leave the lesson, prepared results, the questions the
// installed response edition cannot run, and their rebuilding.

#include "CScrivletDocument.h"

#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/IAssessmentManager.h"
#include "CAnnotationArray.h"
#include "CAnnotationArrayPtrProp.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFontInfo.h"
#include "CGroupListModel.h"
#include "CResourceManagerFactory.h"
#include "CScrivPageController.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "CVoxtalUtils.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IFlashPanel.h"
#include "IOrvanResourceManager.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "SELECTION_ID.h"
#include "TiXmlHelper.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/SuiteFeatures.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// DocumentQuestionsKind returns the raw number, so a page of another kind, 1 for instance, matches
// neither of these values and is passed over by the checks below.
enum DocumentQuestionsPageKind { DocumentQuestionsTitlePage = 0, DocumentQuestionsQuestionPage = 2 };

// A null page or one without attributes gives -1, which equals neither enumerator, so callers can
// compare the result without testing the page first.
int DocumentQuestionsKind(IScrivPageModel* page)
{
    CVoxtalPageAttr* attr = page ? page->GetVoxtalPageAttr() : nullptr;
    return attr ? attr->m_kind : -1;
}

// Reads a string property by number: 71 is the GUID by which objects are matched here, 118 the one
// an object had in its source file. A null object and a failed read both give an empty string, so
// a caller cannot tell them from an empty value.
CAtlString DocumentQuestionsGuid(IAnnotation4Base* object, int property)
{
    CStringProp guid { PROPERTYID(property) };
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

// A second call with the same old id replaces the earlier value. The first call after a clear also
// changes how getAssessmentGuid answers, since that method treats an empty map as a case of its
// own.
void CScrivletDocument::updateMapAssessmentId(const char16_t* oldId, const char16_t* newId)
{
    m_assessmentIdMap[Voxtal::StringBuffer(oldId)] = Voxtal::StringBuffer(newId);
}

// Emptying the map is more than tidying: until an entry is added again, getAssessmentGuid answers
// for each page of the lesson with the one GUID kept by m_rdf.
void CScrivletDocument::clearMapAssessmentId()
{
    m_assessmentIdMap.clear();
}

// With a filled map, the key is the GUID of the nearest title page at or before the page in its
// group, or the page's own GUID if there is none. In a group of title A followed by questions B
// and C, all three look up A and so share one assessment.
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
    // The subscript adds a missing key with an empty value, so a miss returns an empty string but
    // the lookup is not read-only. The map already has entries at this point, so a miss cannot end
    // its empty state.
    return m_assessmentIdMap[key];
}

// Searches backwards from the page's place in its group, the page itself included, so a title page
// finds itself. With titles at 0 and 3 and the page at 5, the indexes tried are 5, 4 and 3, and
// the title at 3 is returned. A page without a group or without a title before it gives an empty
// id.
PAGE_ID CScrivletDocument::isTitleFoundInFront(PAGE_ID page)
{
    tagGROUPID group;
    if (!m_groupListModel || !m_groupListModel->PageBelongtoGroup(page, group))
        return PAGE_ID();
    // The index is signed so that the loop can end at -1 after trying 0; a negative start skips
    // the loop altogether. It is cast to unsigned only inside, where it is known to be at least 0.
    for (int index = CGroupHelper::GetPageDisplayIndex(this, group, page); index >= 0; --index) {
        const PAGE_ID id = CGroupHelper::GetIDFromIndex(this, group, unsigned(index));
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(id);
        if (model && DocumentQuestionsKind(model.get()) == DocumentQuestionsTitlePage)
            return id;
    }
    return PAGE_ID();
}

// Goes through the pages in list order and returns the first match, so with duplicate GUIDs the
// earlier page wins. No match gives an empty id, which callers must test with IsEmpty.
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

// Returns a null pointer if no page carries the GUID. Each call repeats the linear search of
// getPageID, so a caller with many GUIDs pays for one pass over the pages per GUID.
boost::shared_ptr<IScrivPageModel> CScrivletDocument::getPageModelPtr(const char16_t* guid)
{
    const PAGE_ID page = getPageID(guid);
    if (page.IsEmpty())
        return boost::shared_ptr<IScrivPageModel>();
    return m_pageListModel->GetPageModel(page);
}

// Covers the question pages of the whole lesson and identifies a choice by property 71, its
// present GUID. The overload for one page uses property 118 instead, because there the objects
// came from another file.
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
            // The parts of a question may include objects that are not choices; those are left out
            // before the metadata is asked.
            if (!choice || !CAnnotationManipulator::IsChoiceOrSelectionAnnotation(choice))
                continue;
            // The master graph is asked by full subject, so the scrivlet URN prefix is joined to
            // the bare GUID.
            const Voxtal::StringBuffer subject
                = SCRIVLET_URN.get() + Voxtal::StringBuffer(DocumentQuestionsGuid(choice, 71));
            // The returned value is dropped here, while the overload for one page writes it to
            // property 106 of the choice.
            m_rdf->getChoiceValueFromMasterGraph(subject, choice, u"");
        }
    }
}

// Serves a single page whose objects may carry the GUIDs of their source file. A page that is null
// or not a question page has no effect, because its kind then differs from the question kind.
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
        // The keep-a-copy graph is read only when fromKeepACopy is set and flag is not; the other
        // three combinations go to the master graph. The two calls differ in their key: the first
        // takes the bare GUID, the second the GUID with the URN prefix.
        if (fromKeepACopy && !flag)
            value = m_rdf->getChoiceValueFromKeepACopyGraph(source, choice);
        else
            value = m_rdf->getChoiceValueFromMasterGraph(
                SCRIVLET_URN.get() + Voxtal::StringBuffer(source), choice, u"");
        // An empty value is not written, so property 106 keeps what it held when the graph has
        // nothing to say about the choice.
        if (value.length() > 0)
            choice->PutProperty(CStringAProp(PROPERTYID(106), DocumentQuestionsUtf8(value)));
    }
}

// Appends to out those response objects of the page whose GUID is found on no other page. The
// array is not emptied first, so a caller who wants this page's objects alone must pass an empty
// one.
void CScrivletDocument::GetUniqueQuestionAnnotationsForPage(
    CAnnotationArray& out, boost::shared_ptr<IScrivPageModel> page)
{
    if (!page)
        return;
    // Only objects response statements can name matter, and the page keeps
    // them apart: a walk over all of them ran at every object added.
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    page->GetResponseAnnotations(objects);
    if (objects.IsEmpty())
        return;
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    // The page is told from the others by its GUID, not by its PAGE_ID or pointer, so the result
    // does not depend on the page still being in the list.
    const Voxtal::StringBuffer pageGuid(page->getPageGuid());
    // The other pages are looked up once, not per object: this runs at every
    // object added or removed, and a case-folded compare per object and page
    // made clearing a large page slow.
    std::vector<boost::shared_ptr<IScrivPageModel>> others;
    for (size_t p = 0; p < pages.GetCount(); ++p) {
        const boost::shared_ptr<IScrivPageModel> other = m_pageListModel->GetPageModel(pages[p]);
        if (other
            && !Voxtal::CompareStringLiterals(Voxtal::StringBuffer(other->getPageGuid()), pageGuid, true))
            others.push_back(other);
    }
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        // In a lesson with no other page, the GUID is not even read and each object counts as
        // unique. Otherwise the search for an object stops at the first page that holds its GUID.
        bool shared = false;
        if (!others.empty()) {
            const CAtlString guid = DocumentQuestionsGuid(object, 71);
            for (size_t p = 0; p < others.size() && !shared; ++p)
                shared = others[p]->AnnotationForGUID(guid) != nullptr;
        }
        if (!shared)
            out.Add(CComPtr<IAnnotation4Base>(object));
    }
}

// Only objects found on no other page are handed on with the page, so that an object still used
// elsewhere is not named for deletion. The document itself is not changed here; the page list and
// the id map stay as they are.
void CScrivletDocument::DeletePageRdf(boost::shared_ptr<IScrivPageModel> page)
{
    if (!page || !m_rdf)
        return;
    CAnnotationArray unique;
    GetUniqueQuestionAnnotationsForPage(unique, page);
    m_rdf->deletePageRdf(unique, page);
}

// Returns a copy, so changes a caller makes to it do not reach the document; updateMapAssessmentId
// is the way to change an entry.
std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> CScrivletDocument::GetAssessmentToPageMap()
{
    return m_assessmentIdMap;
}

// Fills the two result maps that GetPrepopulatedResults reads. Both are emptied before any early
// return, so a lesson without a gradebook or metadata ends with no results instead of those of an
// earlier run. Those early returns give S_OK as well, so the return value does not show whether
// anything was found.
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
        // The xml:id serves twice: it is the key in both result maps and, behind a fixed prefix,
        // the key of the submissions. An assessment with id a1 looks for submissions.a1.
        const Voxtal::StringBuffer id(
            Voxtal::XmlSchema::GetAttribute(assessment, u"xml:id", Voxtal::Namespaces::Defaults, u""));
        boost::shared_ptr<Voxtal::XmlDocument> submissions;
        CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* known = m_xml->GetSubmissionsMap();
        if (known && known->Lookup(CAtlString(Voxtal::StringBuffer(u"submissions.") + id), submissions)) {
            xercesc::DOMElement* submitted
                = submissions ? Voxtal::XmlSchema::DocumentElement(submissions) : nullptr;
            // The table is also made when the submissions entry exists but has no document, with
            // submitted then null. The labels are needed for the call only and are not kept.
            CVoxtalUtils::MakeResultsTable(
                assessment, graph, submitted, *students, *questions, labels, Voxtal::StringBuffer());
        }
        // An assessment without submissions still gets its entries, holding empty arrays. If two
        // assessments had the same id, the later one would replace the earlier.
        m_studentResults[id] = std::move(students);
        m_questionResults[id] = std::move(questions);
    }
    return S_OK;
}

// Appends to the caller's arrays without clearing them, so a second call with the same arrays
// doubles the rows. The elements are shared pointers: the caller gets the same student and
// question objects that the document keeps, not copies. An unknown assessment adds nothing and
// still gives S_OK.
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

namespace {

// What the lesson's metadata says about the question of a page (or of a
// gradebook question, by its resource id).
struct DocumentQuestionsDescription {
    // An empty format means that the metadata knows no question for this URN; the loops over pages
    // use it to skip the page.
    Voxtal::StringBuffer format;
    Voxtal::StringBuffer configuration;
    // This count comes from the metadata. The number of choice objects on the page is counted
    // separately and passed beside it where conversion is judged.
    int answers = 0;
    Voxtal::StringBuffer answer;
};

// Without metadata the description keeps its defaults, and its empty format makes the page loops
// skip each page instead of judging it.
DocumentQuestionsDescription DocumentQuestionsDescribe(CScrivletRdf* rdf, const Voxtal::StringBuffer& urn)
{
    DocumentQuestionsDescription description;
    if (!rdf)
        return description;
    description.format = rdf->getQuestionFormat(urn);
    description.configuration = rdf->getQuestionConfiguration(urn, false);
    description.answers = rdf->getNumberOfAnswers(urn);
    description.answer = rdf->getAnswerValueFromMasterGraph(urn, u"");
    return description;
}

// Edition bits in the order their lines are written, with their keys.
struct DocumentQuestionsEdition {
    // A single bit, tested against the mask that ScanUnsupportedQuestions gathers with a bitwise
    // or.
    int bit;
    const char* key;
};

// The order is that of the output, not of the bits: 0x20 stands before 0x10, so sorting the table
// by value would change the text returned.
const DocumentQuestionsEdition kDocumentQuestionsEditions[] = {
    { 1, "Orvan Response" },
    { 2, "Orvan Response KQ1" },
    { 4, "Orvan Response KQ2" },
    { 8, "Orvan Response KQ3" },
    { 0x20, "Orvan Response KQ5" },
    { 0x10, "Orvan Response KQ4" },
};

// Without a resource manager the key itself is returned, so the report still has a readable line.
CAtlString DocumentQuestionsTranslated(const char* key)
{
    IOrvanResourceManager* strings = CResourceManagerFactory::GetResourceManager();
    return strings ? strings->GetTranslatedString(key, nullptr) : CAtlString(key);
}

const char16_t* const kDocumentQuestionsGradebookQuestions
    = u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question";

} // namespace

// Stops at the first question that cannot run. Unlike ScanUnsupportedQuestions it does not ask
// whether the question could be converted, so a convertible one gives true here but no line there.
// Nothing is marked or changed.
bool CScrivletDocument::HasUnsupportedQuestions()
{
    const unsigned count = m_pageListModel->GetNumberOfPages();
    for (unsigned index = 0; index < count; ++index) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(index);
        if (!model)
            continue;
        const DocumentQuestionsDescription question
            = DocumentQuestionsDescribe(m_rdf.get(), Voxtal::StringBuffer(model->GetPageUrn()));
        if (question.format.length() == 0)
            continue;
        // The metadata describes a question but the page has no object for it, which counts as
        // unsupported whatever its format.
        if (!model->GetQuestionAnnotation())
            return true;
        if (!Voxtal::SuiteFeatures::SupportsQuestion(
                question.format, question.configuration, question.answers, question.answer))
            return true;
    }
    return false;
}

CAtlString CScrivletDocument::ScanUnsupportedQuestions()
{
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    return ScanUnsupportedQuestions(pages);
}

// Does three things in one pass: marks the gradebook questions, stores on each question object of
// the given pages whether it is supported, and returns the names of the editions still needed, one
// per line. Calling it for the text alone therefore still changes the document.
CAtlString CScrivletDocument::ScanUnsupportedQuestions(const CAtlArray<PAGE_ID>& pages)
{
    // Every question of the gradebook is marked, whatever pages are asked.
    const boost::shared_ptr<Voxtal::XmlDocument> gradebook
        = m_xml ? m_xml->getMultiAssessmentXmlDoc() : boost::shared_ptr<Voxtal::XmlDocument>();
    if (gradebook && Voxtal::XmlSchema::DocumentElement(gradebook)) {
        const Voxtal::XPathExpression found(gradebook, kDocumentQuestionsGradebookQuestions,
            Voxtal::XPathVariables(), Voxtal::Namespaces::Defaults);
        for (int i = 0; i < *found.Count; ++i) {
            // Evaluating the path "." on the match gives it as an element; a match that is no
            // element comes out null and is skipped.
            xercesc::DOMElement* element = Voxtal::XPathExpression(
                found[i], u".", Voxtal::XPathVariables(), Voxtal::Namespaces::Defaults);
            if (!element)
                continue;
            const Voxtal::StringBuffer resource(Voxtal::XmlSchema::GetAttribute(
                element, u"voxtal:resourceid", Voxtal::Namespaces::Defaults, u""));
            const DocumentQuestionsDescription question = DocumentQuestionsDescribe(m_rdf.get(), resource);
            const bool supported = Voxtal::SuiteFeatures::SupportsQuestion(
                question.format, question.configuration, question.answers, question.answer);
            // A supported question is given an empty value and an unsupported one "false"; "true"
            // is not written, so a reader of this attribute should test for "false".
            Voxtal::XmlSchema::SetAttribute(
                element, u"voxtal:supported", supported ? u"" : u"false", Voxtal::Namespaces::Defaults);
        }
    }

    // Two results are gathered: needed holds the edition bits, report says that something must be
    // told. They are separate because a page can call for a report without any bit being known.
    int needed = 0;
    bool report = false;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(pages[i]);
        if (!model)
            continue;
        const DocumentQuestionsDescription question
            = DocumentQuestionsDescribe(m_rdf.get(), Voxtal::StringBuffer(model->GetPageUrn()));
        if (question.format.length() == 0)
            continue;
        CComPtr<IAnnotation4Base> questionObject = model->GetQuestionAnnotation();
        // No object means nothing to map to an edition. If such pages are the only finding, needed
        // stays 0 and the line for an unknown edition is returned below.
        if (!questionObject) {
            report = true;
            continue;
        }
        const bool supported = Voxtal::SuiteFeatures::SupportsQuestion(
            question.format, question.configuration, question.answers, question.answer);
        CComPtr<IAnnotation4Base> parts;
        CAnnotationArray choices;
        model->GetQuestionParts(parts, choices);
        const int choiceCount = int(choices.GetCount());
        const bool convertible = Voxtal::SuiteFeatures::SupportsQuestionConversion(
            question.format, question.configuration, question.answers, choiceCount, question.answer);
        // A convertible question is not reported, since ConvertResponseQuestions can rebuild it in
        // a form the installed edition runs.
        if (!supported && !convertible) {
            needed |= Voxtal::SuiteFeatures::MapQuestionToSupportingFeatures(
                question.format, question.configuration, question.answers, choiceCount, question.answer);
            report = true;
        }
        // Property 150 receives supported alone, so a question that is convertible but not yet
        // converted is marked false although it is missing from the report.
        questionObject->PutProperty(CBoolProp(PROPERTYID(150), supported));
    }

    CAtlString editions;
    if (!report)
        return editions;
    if (needed == 0)
        return DocumentQuestionsTranslated("Unknown Orvan Response") + L"\n";
    // Editions that are already supported are left out. With needed at 6, bits 2 and 4, and bit 2
    // supported, only the KQ2 line is written. If every needed bit is supported, the text is
    // empty.
    for (const DocumentQuestionsEdition& edition : kDocumentQuestionsEditions) {
        if ((needed & edition.bit) && !Voxtal::SuiteFeatures::Supports(edition.bit, false, false))
            editions += DocumentQuestionsTranslated(edition.key) + L"\n";
    }
    return editions;
}

// Tells whether any of the given objects is the page's question or a part that its assessment
// names. The assessment XML is built afresh for the page, its resource ids are reduced to GUIDs,
// and these are compared with the GUIDs of the objects. A page without a question entry in that
// XML gives false.
bool CScrivletDocument::HasQuestionRelatedAnnotation(CAtlArray<ANNOTATION_ID>& ids, PAGE_ID page)
{
    boost::shared_ptr<Voxtal::XmlDocument> built;
    // shared_from_this needs the document to be owned by a shared pointer already, so this method
    // must not be called from the constructor.
    const boost::shared_ptr<IScrivletDocument> self = shared_from_this();
    if (!m_xml)
        return false;
    m_xml->CreateAssessmentXml(self, built, page, true, u"");
    const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(page);
    if (!model || !built || !Voxtal::XmlSchema::DocumentElement(built))
        return false;
    const Voxtal::StringBuffer urn(model->GetPageUrn());
    // The URN is passed as an XPath variable instead of being joined into the expression, so a
    // quote character in it cannot break the path.
    xercesc::DOMElement* question = Voxtal::XPathExpression(built,
        u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question[@voxtal:resourceid = "
        u"$resourceid]",
        Voxtal::XPathVariables(u"resourceid", static_cast<const char16_t*>(urn)),
        Voxtal::Namespaces::Defaults);
    if (!question)
        return false;

    std::vector<Voxtal::StringBuffer> guids;
    // The children of the entry name the parts of the question, so the question's own GUID is
    // added separately.
    if (CComPtr<IAnnotation4Base> questionObject = model->GetQuestionAnnotation())
        guids.push_back(Voxtal::StringBuffer(DocumentQuestionsGuid(questionObject, 71)));
    for (xercesc::DOMElement* child = question->getFirstElementChild(); child;
         child = child->getNextElementSibling()) {
        Voxtal::StringBuffer middle;
        Voxtal::StringBuffer rest;
        const char16_t* resource
            = Voxtal::XmlSchema::GetAttribute(child, u"voxtal:resourceid", Voxtal::Namespaces::Defaults, u"");
        // Only the last part of the URN is kept, because property 71 holds a bare GUID. A child
        // whose resource id cannot be split, such as one without the attribute, is skipped.
        if (Voxtal::SplitUrn(resource, middle, rest))
            guids.push_back(rest);
    }
    for (const Voxtal::StringBuffer& guid : guids) {
        for (size_t i = 0; i < ids.GetCount(); ++i) {
            // An id that the page's master list does not know is passed over, so the caller may
            // include objects that are not on this page.
            CComPtr<IAnnotation4Base> object = model->FindInMasterList(ids[i]);
            if (!object)
                continue;
            const Voxtal::StringBuffer own(DocumentQuestionsGuid(object, 71));
            if (Voxtal::CompareStringLiterals(own, guid, false))
                return true;
        }
    }
    return false;
}

namespace {

// The limit is inclusive: DocumentQuestionsCreatable accepts 10 choices and refuses 11.
const size_t kDocumentQuestionsMostChoices = 10;

// Escaped for a single-quoted attribute, from UTF-8.
std::string DocumentQuestionsAttribute(const char* utf8)
{
    const Voxtal::StringBuffer safe = Voxtal::SafeForXml(Voxtal::StringBuffer(utf8 ? utf8 : ""));
    std::string out;
    safe.toUTF8String(out);
    return out;
}

std::string DocumentQuestionsAttribute(const CAtlString& text)
{
    const Voxtal::StringBuffer safe = Voxtal::SafeForXml(Voxtal::StringBuffer(text));
    std::string out;
    safe.toUTF8String(out);
    return out;
}

// A missing record and a missing attribute both give an empty string, which lets
// MakeRecreatedQuestionXml run without a parsed record.
std::string DocumentQuestionsRecordAttribute(TiXmlElement* record, const char* name)
{
    const char* value = record ? record->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

// A null object gives an empty text instead of an error, so a list of texts keeps one entry per
// choice.
CAtlString DocumentQuestionsPlainText(IAnnotation4Base* object)
{
    CStringProp text(PROPERTYID(95));
    if (!object || FAILED(object->GetProperty(&text)))
        return CAtlString();
    return text.m_Value;
}

// Child index of an object's parts, or null.
CComPtr<IAnnotation4Base> DocumentQuestionsChild(IAnnotation4Base* object, size_t index)
{
    // The index is checked against the count, so asking for child 1 of an object with a single
    // child gives null instead of reading past the array.
    CAnnotationArrayPtrProp children(PROPERTYID(60));
    if (!object || FAILED(object->GetProperty(&children)) || !children.m_pArray
        || index >= children.m_pArray->GetCount())
        return CComPtr<IAnnotation4Base>();
    return (*children.m_pArray)[index];
}

// These formats may come without a label style in DocumentQuestionsCreatable. The comparison is
// exact, case included.
bool DocumentQuestionsIsAnswerBox(const std::string& format)
{
    for (const char* box : { "short-answer", "numeric", "fraction", "matching", "math" }) {
        if (format == box)
            return true;
    }
    return false;
}

// The description a question is created from must be one the page
// controller takes: the old question is gone before it is read.
bool DocumentQuestionsCreatable(const std::string& xml)
{
    const boost::shared_ptr<TiXmlDocument> parsed = boost::make_shared<TiXmlDocument>();
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(parsed, xml.c_str())))
        return false;
    TiXmlElement* root = parsed->FirstChildElement();
    if (!root || std::string(root->Value()) != "question")
        return false;
    const std::string format = DocumentQuestionsRecordAttribute(root, "format");
    if (format.empty())
        return false;
    if (!DocumentQuestionsIsAnswerBox(format) && DocumentQuestionsRecordAttribute(root, "labelstyle").empty())
        return false;
    size_t choices = 0;
    // Counts the choice elements themselves and does not rely on the number in the choices
    // attribute.
    for (TiXmlElement* choice = root->FirstChildElement("choice"); choice;
         choice = choice->NextSiblingElement("choice"))
        ++choices;
    return choices <= kDocumentQuestionsMostChoices;
}

// The query writes straight into the smart pointer's member, so list must be empty on entry or its
// old reference would leak. The returned raw pointer is owned by list and is valid only while list
// holds it.
IAnnotation4List* DocumentQuestionsList(IAnnotation4Base* object, CComPtr<IAnnotation4List>& list)
{
    if (!object || FAILED(object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))))
        list.Release();
    return list;
}

} // namespace

// Takes the attributes from the question's old record and the texts from the objects on the page.
// A null, empty or unreadable record still gives a well-formed question element, but with an empty
// format, which DocumentQuestionsCreatable then refuses.
std::string CScrivletDocument::MakeRecreatedQuestionXml(
    const char* record, const CAtlString& plainText, const CAtlArray<CAtlString>& choiceTexts)
{
    const boost::shared_ptr<TiXmlDocument> parsed = boost::make_shared<TiXmlDocument>();
    TiXmlElement* element = nullptr;
    if (record && *record && SUCCEEDED(TiXmlHelper::InitializeTiXmlDocumentFromText(parsed, record)))
        element = parsed->FirstChildElement();
    std::string format = DocumentQuestionsRecordAttribute(element, "format");
    const std::string labelStyle = DocumentQuestionsRecordAttribute(element, "labelstyle");
    // The label style overrides the recorded format: a multiple-choice record with the style
    // yes/no is created as yesorno. The labelstyle attribute itself is passed on unchanged.
    if (labelStyle == "yes/no")
        format = "yesorno";
    else if (labelStyle == "true/false")
        format = "trueorfalse";
    // Must be worked out after the override above, since it is the final format that decides
    // whether choices carry text.
    const bool bareChoices = format == "yesorno" || format == "trueorfalse";

    // Every value comes from the lesson file: all of them are escaped.
    std::string xml = "<question points='"
        + DocumentQuestionsAttribute(DocumentQuestionsRecordAttribute(element, "points").c_str())
        + "' plaintext='" + DocumentQuestionsAttribute(plainText) + "' format='"
        + DocumentQuestionsAttribute(format.c_str()) + "' choices='" + std::to_string(choiceTexts.GetCount())
        + "' labelstyle='" + DocumentQuestionsAttribute(labelStyle.c_str()) + "' correct='"
        + DocumentQuestionsAttribute(DocumentQuestionsRecordAttribute(element, "correct").c_str())
        + "' tags='" + DocumentQuestionsAttribute(DocumentQuestionsRecordAttribute(element, "tags").c_str())
        + "' explanation='"
        + DocumentQuestionsAttribute(DocumentQuestionsRecordAttribute(element, "explanation").c_str())
        + "' >";
    // Labels count from 1, so the choice at index 0 gets label 1. Choices of the two bare formats
    // get the label alone.
    for (size_t j = 0; j < choiceTexts.GetCount(); ++j) {
        xml += "<choice label='" + std::to_string(j + 1) + "'";
        if (!bareChoices)
            xml += " plaintext='" + DocumentQuestionsAttribute(choiceTexts[j]) + "'";
        xml += " />";
    }
    return xml + "</question>";
}

// Replaces the page's question by a newly created one that keeps the old number, text and choice
// positions. S_FALSE means that the page was left as it was, a failure code that creation failed
// and the old parts were put back, S_OK that the new question stands. Every check that can refuse
// comes before DoDelete, and whatever is needed from the old parts is read before it too.
HRESULT CScrivletDocument::RecreateQuestion(const PAGE_ID& page)
{
    const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(page);
    if (!model || !m_rdf)
        return S_FALSE;
    if (m_rdf->getQuestionFormat(Voxtal::StringBuffer(model->GetPageUrn())).length() == 0)
        return S_FALSE;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    CAnnotationArray others;
    model->GetQuestionParts(question, choices, others);
    const boost::shared_ptr<IScrivPageController> controller = m_pageListController->GetPageController(page);
    if (!question || !controller)
        return S_FALSE;

    // If the record cannot be read it is emptied, which leads to an empty format and so to S_FALSE
    // further down, with the old question untouched.
    CStringAProp record(PROPERTYID(76));
    if (FAILED(question->GetProperty(&record)))
        record.m_Value.Empty();
    CAtlArray<CAtlString> choiceTexts;
    // One text is added for each choice, null ones included, so that index j means the same choice
    // in the texts, places and text objects.
    for (size_t j = 0; j < choices.GetCount(); ++j)
        choiceTexts.Add(DocumentQuestionsPlainText(choices[j]));
    const std::string xml = MakeRecreatedQuestionXml(
        record.m_Value.GetString(), DocumentQuestionsPlainText(question), choiceTexts);
    // Checked before the old question goes, so a record the page controller
    // would refuse leaves the page as it was.
    if (!DocumentQuestionsCreatable(xml))
        return S_FALSE;
    // Read back from the XML because the label style may have replaced the recorded format. The
    // search depends on the exact attribute name and single quotes that MakeRecreatedQuestionXml
    // writes, so a change there must be made here as well.
    const bool bareChoices = xml.find("format='yesorno'") != std::string::npos
        || xml.find("format='trueorfalse'") != std::string::npos;

    // The smart pointers hold references to the old number and text, so both outlive the deletion
    // and can be put into the new question.
    const CComPtr<IAnnotation4Base> number = DocumentQuestionsChild(question, 0);
    const CComPtr<IAnnotation4Base> text = DocumentQuestionsChild(question, 1);
    const boost::shared_ptr<IScrivPageSelection> selection = controller->GetAllUsersPageSelection();
    if (!selection)
        return S_FALSE;
    // Selecting alone removes nothing; the old parts stay on the page until DoDelete.
    selection->AddSelection(question, SELECTION_ID(-1));
    std::vector<RectF> places;
    CAnnotationArray choiceTextObjects;
    for (size_t j = 0; j < choices.GetCount(); ++j) {
        // A null choice still adds a zero rectangle, which keeps the later entries at their own
        // index.
        RectF place {};
        if (choices[j])
            choices[j]->get_RawPosition(&place);
        places.push_back(place);
        choiceTextObjects.Add(DocumentQuestionsChild(choices[j], 1));
        selection->AddSelection(choices[j], SELECTION_ID(-1));
    }
    // The answer box goes too: the rebuilt question brings its own, and a
    // page takes one question with its parts.
    for (size_t j = 0; j < others.GetCount(); ++j)
        selection->AddSelection(others[j], SELECTION_ID(-1));
    // Where the old parts stand, lowest first, to put them back as an undo
    // of their deletion would when no new question can be made.
    std::vector<std::pair<unsigned, ANNOTATION_ID>> oldParts;
    // The foreground index is taken now because the deletion would lose it.
    oldParts.emplace_back(model->GetForegroundAnnotationIndex(question.p), GetAnnotationIDForAnn(question.p));
    for (const CAnnotationArray* parts : { &choices, &others }) {
        for (size_t j = 0; j < parts->GetCount(); ++j) {
            if ((*parts)[j])
                oldParts.emplace_back(
                    model->GetForegroundAnnotationIndex((*parts)[j]), GetAnnotationIDForAnn((*parts)[j]));
        }
    }
    // Pairs sort by index first. Parts at 7, 3 and 5 are restored as 3, 5, 7, so that each finds
    // the lower ones already in place when it returns to its old index.
    std::sort(oldParts.begin(), oldParts.end());
    selection->DoDelete();

    CFontInfo font(CAtlString(L"Arial"), 1, 28, false, false, false, 0);
    // The last argument tells the controller whether edition bit 4, listed above as KQ2, is
    // supported.
    const HRESULT made = controller->CreateQuestion(
        CAtlStringA(xml.c_str()), &font, Voxtal::SuiteFeatures::Supports(4, false, false));

    CComPtr<IAnnotation4Base> created;
    CAnnotationArray newChoices;
    CAnnotationArray newOthers;
    // The controller returns only a status, so the page is asked again for the new parts. A
    // success code without a question on the page is treated as a failure and reported as E_FAIL.
    model->GetQuestionParts(created, newChoices, newOthers);
    if (FAILED(made) || !created) {
        for (const auto& part : oldParts) {
            // A part that is still in the foreground is not added a second time.
            if (!model->IsInForegroundList(part.second))
                controller->AddToForeground(part.second, part.first, nullptr, POINTER_ID(0xFFFFFFFFu));
        }
        return FAILED(made) ? made : E_FAIL;
    }
    CComPtr<IAnnotation4List> createdList;
    if (DocumentQuestionsList(created, createdList)) {
        // The number goes in before the text, so that index 1 counts the number as already in
        // place at 0.
        if (number)
            createdList->InsertAnnotation(number, 0);
        if (text)
            createdList->InsertAnnotation(text, 1);
    }
    // Only choices that had an old one take its place and text.
    for (size_t j = 0; j < newChoices.GetCount() && j < places.size(); ++j) {
        IAnnotation4Base* choice = newChoices[j];
        if (!choice)
            continue;
        // Only X and Y are taken from the old choice; the size stays that of the new one. An old
        // choice at 40, 120 and a new one 180 wide and 24 high give a choice at 40, 120 that is
        // still 180 by 24.
        RectF place {};
        choice->get_RawPosition(&place);
        place.X = places[j].X;
        place.Y = places[j].Y;
        choice->put_RawPosition(place);
        CComPtr<IAnnotation4List> choiceList;
        // Choices of the bare formats keep the text they were created with, since the old text was
        // not passed on for them either.
        if (!bareChoices && choiceTextObjects[j] && DocumentQuestionsList(choice, choiceList))
            choiceList->InsertAnnotation(choiceTextObjects[j], 1);
    }
    return S_OK;
}

// Works in two passes: the first rebuilds each question that the installed edition can take only
// in converted form, the second makes the assessments of the lesson anew. An empty lesson, or one
// where Response is not installed, is left untouched.
HRESULT CScrivletDocument::ConvertResponseQuestions()
{
    if (m_pageListModel->GetNumberOfPages() == 0)
        return S_OK;
    // The installation is the same for every page, so the controller of the first page is asked
    // for all of them.
    const boost::shared_ptr<IScrivPageController> first
        = m_pageListController->GetPageController(m_pageListModel->GetIDFromIndex(0));
    if (!first || !first->IsResponseInstalled())
        return S_OK;

    bool converted = false;
    for (unsigned index = 0; index < m_pageListModel->GetNumberOfPages(); ++index) {
        const PAGE_ID page = m_pageListModel->GetIDFromIndex(index);
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(page);
        if (!model)
            continue;
        const DocumentQuestionsDescription question
            = DocumentQuestionsDescribe(m_rdf.get(), Voxtal::StringBuffer(model->GetPageUrn()));
        if (question.format.length() == 0)
            continue;
        CComPtr<IAnnotation4Base> questionObject;
        CAnnotationArray choices;
        model->GetQuestionParts(questionObject, choices);
        if (Voxtal::SuiteFeatures::SupportsQuestionConversion(question.format, question.configuration,
                question.answers, int(choices.GetCount()), question.answer)) {
            // Cleared before the rebuild, so that during it getAssessmentGuid answers from m_rdf
            // and not from the old entries.
            clearMapAssessmentId();
            RecreateQuestion(page);
            // Records that a rebuild was tried; the result of RecreateQuestion is not examined, so
            // the second pass also runs when the page was left as it was.
            converted = true;
        }
    }

    if (converted && m_xml) {
        const boost::shared_ptr<IScrivletDocument> self = shared_from_this();
        // Clearing the map dropped the entries of the whole lesson, so the pass covers each page
        // that has a model, not just the converted ones.
        for (unsigned index = 0; index < m_pageListModel->GetNumberOfPages(); ++index) {
            const PAGE_ID page = m_pageListModel->GetIDFromIndex(index);
            const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(page);
            if (!model)
                continue;
            // Read before the XML is built and appended, and entered in the map only afterwards.
            const Voxtal::StringBuffer assessment = getAssessmentGuid(page);
            boost::shared_ptr<Voxtal::XmlDocument> built;
            m_xml->CreateAssessmentXml(self, built, page, false, u"");
            m_xml->appendAssessment(self, built, false, false);
            updateMapAssessmentId(Voxtal::StringBuffer(model->GetXmlId()), assessment);
        }
    }
    // Runs even if nothing was converted, as long as the lesson has pages and Response is
    // installed.
    m_pageListController->RenumberQuestions();
    return S_OK;
}
