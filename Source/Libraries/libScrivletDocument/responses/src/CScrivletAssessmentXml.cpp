/*
 * Links a lesson's pages to the gradebook XML held by the assessment manager. A typical call
 * checks that the manager and the lesson's models exist, gets an assessment handle from the
 * manager and passes it ids and texts read from pages and their objects; when something is missing
 * it gives an empty result or does nothing. The gradebook document and the submissions map live in
 * the manager, the dirty flag here. CreateAssessmentXml walks the pages of a question set and
 * feeds them through addPageXml, while translateOldResult turns results stored in an older page
 * file into student responses.
 */
#include "CScrivletAssessmentXml.h"

#include "Assessment/IAssessment.h"
#include "Assessment/IAssessmentManager.h"
#include "Assessment/IQuestion.h"
#include "Assessment/Results.h"
#include "Assessment/Student.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletRdf.h"
#include "CStringProp.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CVoxtalPageAttr.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "ILoadSaveProgressNotify.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "ITempFileManager.h"
#include "PrivateDirectory.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/StringList.h"
#include "Voxtal/SuiteFeatures.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"

#include <boost/make_shared.hpp>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

namespace {

// Names the handle for calls that do not depend on one assessment.
const char16_t* const kAssessmentXmlPlaceholderId = u"assessment.543";
// Stands in for a page id where appendAssessment appends and no title page is looked up.
const char16_t* const kAssessmentXmlPlaceholderPage = u"page.543";
const char16_t* const kAssessmentXmlSubmissionsPrefix = u"submissions.";
const char16_t* const kAssessmentXmlUrnPrefix = u"urn:com.orvanco.scrivlet:";

// Builds a key of the submissions map: the id "a1" gives "submissions.a1". Both appendAssessment
// and getSubmissions go through it, so the key removed and the key looked up agree.
StringBuffer AssessmentXmlSubmissionsKey(const char16_t* assessmentId)
{
    StringBuffer key(kAssessmentXmlSubmissionsPrefix);
    key += assessmentId;
    return key;
}

// Puts the URN prefix before a bare id, the form in which addPageXml asks CScrivletRdf for a
// question's format, configuration and answers.
StringBuffer AssessmentXmlUrn(const char16_t* id)
{
    StringBuffer urn(kAssessmentXmlUrnPrefix);
    urn += id;
    return urn;
}

// Looks at direct children and returns the first whose local name and namespace both match, so the
// prefix written in the document does not matter. Null when none matches.
xercesc::DOMElement* AssessmentXmlChild(xercesc::DOMElement* parent, const char16_t* name)
{
    for (xercesc::DOMElement* child = XmlSchema::FirstChildElement(parent); child;
         child = XmlSchema::NextElement(child)) {
        if (StringBuffer(child->getLocalName()) == StringBuffer(name)
            && StringBuffer(child->getNamespaceURI()) == StringBuffer(Voxtal::Namespaces::Uri::Voxtal))
            return child;
    }
    return nullptr;
}

// The object's id (property 71); empty when it has none.
StringBuffer AssessmentXmlObjectGuid(IAnnotation4Base* object)
{
    // The property object names the property to read and also receives its value.
    CStringProp value(PROPERTYID(71));
    if (!object || FAILED(object->GetProperty(&value)))
        return {};
    return StringBuffer(value.m_Value);
}

// The plain text of the object's formatted text; empty when it has none.
CAtlString AssessmentXmlPlainText(IAnnotation4Base* object)
{
    CTextPropertiesPtr rich;
    if (!object || FAILED(CQuestionUtilities::GetFormattedText(object, &rich)))
        return {};
    // The copy handed out is the caller's.
    const std::unique_ptr<CTextProperties> text(rich.m_pTextProperties);
    return text ? text->GetPlainText() : CAtlString();
}

// The page's kind; -1 without a page. Kind 0 is a question set's cover.
int AssessmentXmlPageKind(const boost::shared_ptr<IScrivPageModel>& page)
{
    CVoxtalPageAttr* attributes = page ? page->GetVoxtalPageAttr() : nullptr;
    return attributes ? attributes->m_kind : -1;
}

// A plain attribute of an element read from an older page; empty when absent.
StringBuffer AssessmentXmlPlainAttribute(xercesc::DOMElement* element, const char16_t* name)
{
    // Read without a namespace, unlike the voxtal attribute that hasQuestionBeenRun compares.
    return StringBuffer(XmlSchema::GetAttribute(element, name, nullptr, u""));
}

} // namespace

CScrivletAssessmentXml::CScrivletAssessmentXml(boost::shared_ptr<IAssessmentManager>& manager)
    : m_manager(manager)
{
}

CScrivletAssessmentXml::~CScrivletAssessmentXml() = default;

void CScrivletAssessmentXml::keepACopyOfThisAssessment(boost::shared_ptr<Voxtal::XmlDocument>& gradebook)
{
    if (m_manager)
        m_manager->keepACopyOfThisAssessment(gradebook);
}

// Hands the manager the lesson's page, object and assessment id maps and returns the kept
// gradebook it gives back. appendAssessment uses this when its caller brings no gradebook of its
// own.
boost::shared_ptr<Voxtal::XmlDocument> CScrivletAssessmentXml::replaceGuidInKeepACopyOfThisAssessment(
    const boost::shared_ptr<IScrivletDocument>& document)
{
    // The maps stay empty when there is no lesson or no RDF object; the manager is asked all the
    // same.
    std::map<StringBuffer, StringBuffer> pages;
    std::map<StringBuffer, StringBuffer> objects;
    std::map<StringBuffer, StringBuffer> assessments;
    if (document) {
        if (const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf()) {
            pages = rdf->getPageResourceIdMap();
            objects = rdf->getAnnotationResourceIdMap();
            assessments = rdf->getAssessmentIdMap();
        }
    }
    if (!m_manager)
        return {};
    return m_manager->replaceGuidsInKeepACopyOfThisAssessment(pages, objects, assessments);
}

// Brings a gradebook into the lesson through a placeholder handle. The flag first chooses
// appending over replacing, and second turns the whole call off. Replacing is tied to the page
// guid of the title that the current page belongs to, so it needs the lesson's UI state and page
// list; appending needs neither. After a replacement the submissions of the assessment that went
// away are dropped from the map.
void CScrivletAssessmentXml::appendAssessment(const boost::shared_ptr<IScrivletDocument>& document,
    boost::shared_ptr<Voxtal::XmlDocument>& gradebook, bool first, bool second)
{
    const bool append = first;
    const bool skip = second;
    if (skip || !m_manager)
        return;
    // The fallback goes into a local pointer, so the caller's gradebook argument stays as it was
    // even when the kept copy is used.
    boost::shared_ptr<Voxtal::XmlDocument> source = gradebook;
    if (!source)
        source = replaceGuidInKeepACopyOfThisAssessment(document);
    if (!source)
        return;
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(kAssessmentXmlPlaceholderId);
    if (!handle)
        return;
    StringBuffer replaced;
    if (append) {
        handle->appendAssessment(source, true, kAssessmentXmlPlaceholderPage, replaced);
        return;
    }
    if (!document)
        return;
    const boost::shared_ptr<IDocumentUIState> state = document->GetDocUIState();
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    if (!state || !pages)
        return;
    tagGROUPID group;
    const PAGE_ID current = state->GetCurrentPage(group);
    // An empty id means no title was found in front of the current page; the current page then
    // serves as its own title.
    PAGE_ID title = document->isTitleFoundInFront(current);
    if (title.IsEmpty())
        title = current;
    const boost::shared_ptr<IScrivPageModel> titleModel = pages->GetPageModel(title);
    if (!titleModel)
        return;
    // The handle reports in replaced the id of the assessment that made way. If it comes back
    // empty, the submissions map is left alone.
    handle->appendAssessment(source, false, StringBuffer(titleModel->getPageGuid()), replaced);
    // The map is keyed by the submissions element's id, not the bare one.
    if (!Voxtal::IsEmptyString(replaced))
        m_manager->GetSubmissionsMap().RemoveKey(CAtlString(AssessmentXmlSubmissionsKey(replaced)));
}

void CScrivletAssessmentXml::loadXmlFromFile(CAtlString path)
{
    // An empty path leaves the manager untouched, so a gradebook loaded earlier stays.
    if (m_manager && !path.IsEmpty())
        m_manager->initializePreviouslyRunAssessmentData(StringBuffer(path));
}

bool CScrivletAssessmentXml::loadXmlFromString(const char16_t* gradebook)
{
    if (!m_manager)
        return false;
    return m_manager->initializePreviouslyRunAssessmentDataFromString(StringBuffer(gradebook));
}

HRESULT CScrivletAssessmentXml::serializeXmlToFile(CAtlString path)
{
    // The unpacked gradebook is packed again as it is; nothing to write.
    (void)path;
    return S_OK;
}

bool CScrivletAssessmentXml::isDirty()
{
    return m_dirty;
}

// The methods here that edit the gradebook leave the flag alone, so a caller that changes response
// data sets it itself, as CResponseDataSnapshot::Restore does.
void CScrivletAssessmentXml::setDirty()
{
    m_dirty = true;
}

void CScrivletAssessmentXml::clearDirty()
{
    m_dirty = false;
}

boost::shared_ptr<Voxtal::XmlDocument> CScrivletAssessmentXml::getMultiAssessmentXmlDoc()
{
    return m_manager ? m_manager->GetMultiAssessmentXmlDocument() : boost::shared_ptr<Voxtal::XmlDocument>();
}

// Hands out the manager's own map, not a copy: changes go straight into the lesson's submissions,
// and the pointer must not be kept longer than the manager lives. Null without a manager.
CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* CScrivletAssessmentXml::GetSubmissionsMap()
{
    return m_manager ? &m_manager->GetSubmissionsMap() : nullptr;
}

void CScrivletAssessmentXml::clearSubmissionsMap()
{
    if (m_manager)
        m_manager->GetSubmissionsMap().RemoveAll();
}

boost::shared_ptr<Voxtal::XmlDocument> CScrivletAssessmentXml::getSubmissions(const char16_t* assessmentId)
{
    // This new document is the answer when nothing is stored: Lookup writes to found only on a
    // hit, so a miss gives the caller a document rather than null.
    boost::shared_ptr<Voxtal::XmlDocument> found = XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
    if (!m_manager)
        return found;
    // The default key is the empty text.
    const CAtlString key = Voxtal::IsEmptyString(assessmentId)
        ? CAtlString()
        : CAtlString(AssessmentXmlSubmissionsKey(assessmentId));
    m_manager->GetSubmissionsMap().Lookup(key, found);
    return found;
}

boost::shared_ptr<Voxtal::XmlDocument> CScrivletAssessmentXml::getSubmissionsNode(
    const char16_t* assessmentId)
{
    if (!m_manager)
        return {};
    // Unlike getSubmissions, which reads the map by key, this asks the assessment itself, and
    // gives null rather than a new document when there is no handle.
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(StringBuffer(assessmentId));
    return handle ? handle->getSubmissionsNode() : boost::shared_ptr<Voxtal::XmlDocument>();
}

boost::shared_ptr<Voxtal::XmlDocument> CScrivletAssessmentXml::getDummySubmissionNode()
{
    if (!m_manager)
        return {};
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(kAssessmentXmlPlaceholderId);
    return handle ? handle->getDummySubmissionNode() : boost::shared_ptr<Voxtal::XmlDocument>();
}

bool CScrivletAssessmentXml::isQuestionXmlIdFound(const char16_t* assessmentId, const char16_t* questionId)
{
    if (!m_manager)
        return false;
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(StringBuffer(assessmentId));
    return handle && handle->isQuestionGuidFound(StringBuffer(questionId));
}

// Turns a page id into the id its question has within the assessment. translateOldResult takes an
// empty result to mean that the question is not there and stops.
StringBuffer CScrivletAssessmentXml::getQuestionId(const char16_t* pageId, const char16_t* assessmentId)
{
    if (!m_manager)
        return {};
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(StringBuffer(assessmentId));
    return handle ? handle->getQuestionId(StringBuffer(pageId)) : StringBuffer();
}

// Reads the points from the attributes of one object on the page, not from the gradebook. The
// index is a place in the page's annotation array, not a question number.
StringBuffer CScrivletAssessmentXml::getQuestionPoints(
    const boost::shared_ptr<IScrivPageModel>& page, int index)
{
    if (!page)
        return {};
    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    // A stale index from a caller must not throw out of the library.
    if (index < 0 || static_cast<size_t>(index) >= objects.GetCount())
        return {};
    const boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(objects[static_cast<size_t>(index)], attributes);
    return StringBuffer(attributes->m_strPoints);
}

// Builds a new gradebook around the assessment that the page belongs to. The root element is made
// before any check, so with no lesson, an empty assessment id or an assessment without XML the
// caller still gets a gradebook document, just one with no assessment in it.
boost::shared_ptr<Voxtal::XmlDocument> CScrivletAssessmentXml::getAssessmentXml(
    const boost::shared_ptr<IScrivletDocument>& document, const PAGE_ID& page)
{
    boost::shared_ptr<Voxtal::XmlDocument> result = XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
    xercesc::DOMElement* root
        = XmlSchema::CreateElement(result, u"voxtal:gradebook", Voxtal::Namespaces::Uri::Voxtal, true);
    XmlSchema::SetAttribute(root, u"xml:id", Voxtal::Namespaces::Uri::Xml, u"gradebook");
    if (!document || !m_manager)
        return result;
    const StringBuffer assessmentId = document->getAssessmentGuid(page);
    if (Voxtal::IsEmptyString(assessmentId))
        return result;
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(assessmentId);
    const boost::shared_ptr<Voxtal::XmlDocument> assessment = handle ? handle->getAssessmentXml() : nullptr;
    // The element belongs to the assessment's own document, and a DOM node cannot be attached
    // directly to another document, so it is imported under the new root.
    if (xercesc::DOMElement* element = XmlSchema::DocumentElement(assessment))
        XmlSchema::Import(root, element);
    return result;
}

// correctAnswers is a list separated by spaces, and answer must equal one whole piece: "1" is
// found in "1 3" but not in "10 3". With no correct answers the result is false, even for an empty
// answer.
bool CScrivletAssessmentXml::isCorrect(const char16_t* answer, const char16_t* correctAnswers)
{
    if (Voxtal::IsEmptyString(correctAnswers))
        return false;
    Voxtal::StringList pieces;
    Voxtal::Tokenize(correctAnswers, pieces, u" ");
    const StringBuffer wanted(answer);
    for (int i = 0; i < *pieces.Count; ++i) {
        if (StringBuffer(pieces[i]) == wanted)
            return true;
    }
    return false;
}

// True when resourceId is the page's URN, or when one of the elements carries that URN in its
// voxtal resourceid attribute. A caller can thus test a single known id, a list of elements or
// both at once.
bool CScrivletAssessmentXml::hasQuestionBeenRun(const boost::shared_ptr<IScrivletDocument>& document,
    const Voxtal::XmlElementList& elements, PAGE_ID page, const char16_t* resourceId)
{
    if (!document)
        return false;
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model = pages ? pages->GetPageModel(page) : nullptr;
    // An id that names no page was never run.
    if (!model)
        return false;
    const StringBuffer urn(model->GetPageUrn());
    if (urn == StringBuffer(resourceId))
        return true;
    // The loop has no count and relies on the list giving null past its last element.
    for (int i = 0; elements[i]; ++i) {
        if (StringBuffer(
                XmlSchema::GetAttribute(elements[i], u"resourceid", Voxtal::Namespaces::Uri::Voxtal, u""))
            == urn)
            return true;
    }
    return false;
}

// Makes the header with an empty size text, where the overload that takes a document fills in the
// size of the working set. The document comes back in out, and the returned root is what
// AppendPageXmlBody extends. The root is null when there is no manager or no handle.
xercesc::DOMElement* CScrivletAssessmentXml::CreatePageXmlHeader(boost::shared_ptr<Voxtal::XmlDocument>& out)
{
    xercesc::DOMElement* root = nullptr;
    if (!m_manager)
        return root;
    if (const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(kAssessmentXmlPlaceholderId))
        handle->createPresentationsXmlHeader(out, root, StringBuffer());
    return root;
}

xercesc::DOMElement* CScrivletAssessmentXml::CreatePageXmlHeader(
    const boost::shared_ptr<IScrivletDocument>& document, boost::shared_ptr<Voxtal::XmlDocument>& out)
{
    xercesc::DOMElement* root = nullptr;
    if (!m_manager || !document)
        return root;
    const boost::shared_ptr<ITempFileManager> files = document->GetTempFileManager();
    // The size is passed as decimal text, "0" when the lesson has no temporary file manager.
    const StringBuffer size(std::to_string(files ? files->GetSizeOfWorkingSet() : 0u).c_str());
    if (const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(kAssessmentXmlPlaceholderId))
        handle->createPresentationsXmlHeader(out, root, size);
    return root;
}

// Call this after CreatePageXmlHeader, with the root that gave. A null root, its result on
// failure, is ignored here, so a caller can go on without checking in between.
void CScrivletAssessmentXml::AppendPageXmlBody(xercesc::DOMElement*& root, CAtlString link, CAtlString pageId)
{
    if (!m_manager || !root)
        return;
    if (const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(kAssessmentXmlPlaceholderId))
        handle->addPresentationElement(root, StringBuffer(link), StringBuffer(pageId));
}

bool CScrivletAssessmentXml::RemoveUnsupportedQuestionsFromXml(boost::shared_ptr<Voxtal::XmlDocument>& target)
{
    if (!m_manager)
        return true;
    if (const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(kAssessmentXmlPlaceholderId))
        handle->removeUnsupportedQuestionsFromXml(target);
    return true;
}

// Adds count empty question elements and as many empty presentation elements, so both lists grow
// by the same number: a count of 2 adds two of each. Both parents are looked up before anything is
// created, so if either is missing the document stays unchanged.
void CScrivletAssessmentXml::mergeAssessmentXmls(
    const boost::shared_ptr<Voxtal::XmlDocument>& target, int count)
{
    if (count <= 0)
        return;
    xercesc::DOMElement* root = XmlSchema::DocumentElement(target);
    if (!root || StringBuffer(root->getLocalName()) != StringBuffer(u"gradebook")
        || StringBuffer(root->getNamespaceURI()) != StringBuffer(Voxtal::Namespaces::Uri::Voxtal))
        return;
    // The first assessment that has the element, as a path search finds it.
    xercesc::DOMElement* questions = nullptr;
    xercesc::DOMElement* presentations = nullptr;
    // AssessmentXmlChild finds the first assessment, but NextElement then steps to siblings of any
    // name, hence the repeated name check. The two parents are searched separately: if the first
    // assessment has questions but no presentations, the latter come from a later one.
    for (xercesc::DOMElement* a = AssessmentXmlChild(root, u"assessment"); a; a = XmlSchema::NextElement(a)) {
        if (StringBuffer(a->getLocalName()) != StringBuffer(u"assessment")
            || StringBuffer(a->getNamespaceURI()) != StringBuffer(Voxtal::Namespaces::Uri::Voxtal))
            continue;
        if (!questions)
            questions = AssessmentXmlChild(a, u"questions");
        if (!presentations)
            presentations = AssessmentXmlChild(a, u"presentations");
    }
    if (!questions || !presentations)
        return;
    for (int i = 0; i < count; ++i) {
        XmlSchema::CreateElement(questions, u"question", Voxtal::Namespaces::Uri::Voxtal, true);
        XmlSchema::CreateElement(presentations, u"presentation", Voxtal::Namespaces::Uri::Voxtal, true);
    }
}

// Adds a choice or selection object to its question's XML. The page model yields the object, the
// lesson gives the assessment id for that page, and the page guid leads to the question. If any
// link in this chain is missing, or the object is of another type, nothing is changed.
void CScrivletAssessmentXml::addAnnotation(
    ANNOTATION_ID id, PAGE_ID page, const boost::shared_ptr<IScrivletDocument>& document)
{
    if (!document || !m_manager)
        return;
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model = pages ? pages->GetPageModel(page) : nullptr;
    if (!model)
        return;
    const CComPtr<IAnnotation4Base> object = model->FindInMasterList(id);
    if (!object || !CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object.p))
        return;
    const StringBuffer assessmentId = document->getAssessmentGuid(model->GetUniquePageID());
    if (Voxtal::IsEmptyString(assessmentId))
        return;
    // addAnnotationXml is given the text as UTF-8, while object texts are UTF-16; plain owns the
    // converted bytes until the call is over.
    const Voxtal::ByteBuffer plain = Voxtal::UTF16to8(StringBuffer(AssessmentXmlPlainText(object.p)));
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(assessmentId);
    const boost::shared_ptr<IQuestion> question
        = handle ? handle->getQuestion(StringBuffer(model->getPageGuid())) : nullptr;
    if (question)
        question->addAnnotationXml(assessmentId, AssessmentXmlObjectGuid(object.p), plain);
}

// The object must still be in the page's master list when this runs, since its type and the id to
// remove are both read from it. Call it before the object is taken off the page.
void CScrivletAssessmentXml::deleteAnnotation(
    ANNOTATION_ID id, const boost::shared_ptr<IScrivPageModel>& page, IScrivletDocument* document)
{
    // Without a gradebook document there is no entry to remove, so the page is not even searched.
    if (!m_manager || !m_manager->GetMultiAssessmentXmlDocument() || !document || !page)
        return;
    const CComPtr<IAnnotation4Base> object = page->FindInMasterList(id);
    if (!object || !CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object.p))
        return;
    const StringBuffer assessmentId = document->getAssessmentGuid(page->GetUniquePageID());
    if (Voxtal::IsEmptyString(assessmentId))
        return;
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(assessmentId);
    const boost::shared_ptr<IQuestion> question
        = handle ? handle->getQuestion(StringBuffer(page->getPageGuid())) : nullptr;
    if (question)
        question->deleteAnnotationXml(assessmentId, AssessmentXmlObjectGuid(object.p));
}

// Renews the gradebook document from its own serialized form: the manager writes it to a temporary
// file, the file is parsed, and the parsed document takes the old one's place. When any step
// before that last one fails, the old document stays in use.
void CScrivletAssessmentXml::resetGradebookXML()
{
    if (!m_manager || !m_manager->GetMultiAssessmentXmlDocument())
        return;
    // A file of its own in the private folder: two lessons of one user must
    // never read back each other's gradebook.
    const std::string folder = PrivateTemporaryDirectory();
    if (folder.empty())
        return;
    std::string name = folder + "/Gradebook-XXXXXX.xml";
    // mkstemps replaces the six X characters in place, so it needs a writable buffer that ends in
    // a null character. Its second argument, 4, is the length of ".xml", the suffix it must leave
    // alone.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int descriptor = mkstemps(buffer.data(), 4);
    if (descriptor < 0)
        return;
    ::close(descriptor);
    // The real file name exists only in the buffer; name still holds the X pattern. The descriptor
    // was needed just to create the file, because the manager writes it by path.
    name.assign(buffer.data());
    const StringBuffer path(name.c_str());
    // A failed write or parse falls through to the unlink below, so the temporary file is removed
    // in those cases too.
    if (m_manager->serializeXmlToFile(path)) {
        const boost::shared_ptr<Voxtal::XmlDocument> parsed = XmlSchema::DocFromFile(path);
        // A cut-short file must not cost the lesson its gradebook.
        if (XmlSchema::DocumentElement(parsed))
            m_manager->SetMultiAssessmentXmlDocument(parsed);
    }
    ::unlink(name.c_str());
}

bool CScrivletAssessmentXml::serializeXmlElement(xercesc::DOMElement* element, CAtlString path)
{
    // The length written is that of the converted bytes, which is larger than the number of
    // characters when the text goes beyond ASCII.
    const Voxtal::ByteBuffer utf8 = Voxtal::UTF16to8(XmlSchema::PrintElement(element, false));
    // Published only once complete, so a failed write keeps the old file.
    return Voxtal::BytesToFile(
        static_cast<const unsigned char*>(utf8), static_cast<size_t>(*utf8.Length), StringBuffer(path));
}

// Builds the gradebook for the question set around page. It goes back to the nearest cover, has
// the owning assessment create the document structure, adds the pages from that cover up to the
// next one and then totals the points. The result is the page where the walk stopped: the next
// cover, or the group's last page if there is none. Without any cover, page alone is added and
// returned. A missing lesson, manager, page list or page gives a default PAGE_ID.
PAGE_ID CScrivletAssessmentXml::CreateAssessmentXml(const boost::shared_ptr<IScrivletDocument>& document,
    boost::shared_ptr<Voxtal::XmlDocument>& gradebook, PAGE_ID page, bool flag, const char16_t* text)
{
    (void)flag;
    (void)text;
    PAGE_ID result;
    gradebook = XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
    if (!document || !m_manager)
        return result;
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    const boost::shared_ptr<IGroupListModel> groups = document->GetGroupListModel();
    if (!pages)
        return result;
    tagGROUPID group;
    // An empty id stands for the page currently shown.
    if (page.IsEmpty()) {
        if (const boost::shared_ptr<IDocumentUIState> state = document->GetDocUIState())
            page = state->GetCurrentPage(group);
    }
    // A page id that names no page adds nothing.
    if (!pages->GetPageModel(page))
        return result;
    // A page passed in by the caller has left group at its default, so its group is looked up
    // before the calls below, which count pages within a group.
    if (groups)
        groups->PageBelongtoGroup(page, group);

    IScrivletDocument* lesson = document.get();
    const int count = CGroupHelper::GetNumberOfPages(lesson, group);
    const int at = CGroupHelper::GetPageDisplayIndex(lesson, group, page);
    int cover = -1;
    // The search starts at the page itself, so a cover belongs to its own set. With page kinds 1,
    // 0, 1, 1 and the page at index 3, it tests 3, 2 and 1 and stops with cover at 1. If no cover
    // is met, or at is negative, cover stays -1.
    for (int i = at; i >= 0; --i) {
        if (AssessmentXmlPageKind(
                pages->GetPageModel(CGroupHelper::GetIDFromIndex(lesson, group, unsigned(i))))
            == 0) {
            cover = i;
            break;
        }
    }

    // The handed-back document holds the question set's assessment: its
    // structure designates where the entries go.
    const PAGE_ID title = cover >= 0 ? CGroupHelper::GetIDFromIndex(lesson, group, unsigned(cover)) : page;
    const boost::shared_ptr<IScrivPageModel> titleModel = pages->GetPageModel(title);
    StringBuffer assessmentId;
    if (const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf())
        assessmentId = rdf->getAssessmentGuid();
    if (const boost::shared_ptr<IAssessment> owner = m_manager->getAssessment(assessmentId)) {
        StringBuffer submissionsId;
        owner->createXmlDocStructure(gradebook,
            StringBuffer(titleModel ? titleModel->getPageGuid() : CAtlString()), StringBuffer(),
            StringBuffer(), false, false, submissionsId);
    }

    // The same empty id serves addPageXml and the totals, so both ask the manager for the same
    // assessment.
    const StringBuffer noAssessment;
    if (cover < 0) {
        addPageXml(document, pages->GetPageModel(page), noAssessment);
        result = page;
    } else {
        // With five pages, covers at 0 and 3 and the page at 1, this adds pages 0, 1 and 2, then
        // sets result to page 3 and stops. With no second cover it adds all five and result ends
        // as page 4.
        for (unsigned j = unsigned(cover); j < unsigned(count); ++j) {
            const PAGE_ID id = CGroupHelper::GetIDFromIndex(lesson, group, j);
            const boost::shared_ptr<IScrivPageModel> model = pages->GetPageModel(id);
            result = id;
            // The walk begins on a cover, so that one is exempt; without the second test the loop
            // would end before adding anything.
            if (AssessmentXmlPageKind(model) == 0 && j != unsigned(cover))
                break;
            addPageXml(document, model, noAssessment);
        }
    }

    // Totalled after the pages have gone in, so that their points can count.
    if (const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(noAssessment)) {
        if (const boost::shared_ptr<Results> results = handle->getResults())
            results->calculateTotalPoints(gradebook);
    }
    return result;
}

// Gathers what the gradebook needs to know about one page and passes it on in a single call. The
// question object leads to the number, points, support mark and text; the objects students respond
// with supply the ids and presentation texts. A page without a question, or a missing manager or
// handle, returns true with nothing added, so false can come only from the assessment's own
// addPageXml.
bool CScrivletAssessmentXml::addPageXml(const boost::shared_ptr<IScrivletDocument>& document,
    const boost::shared_ptr<IScrivPageModel>& page, const StringBuffer& assessmentId)
{
    if (!page || !m_manager)
        return true;
    const CAtlString pageId = page->getPageGuid();
    const StringBuffer pageUrn = AssessmentXmlUrn(StringBuffer(pageId));
    const boost::shared_ptr<CScrivletRdf> rdf = document ? document->GetRdf() : nullptr;

    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    bool question = false;
    StringBuffer points;
    StringBuffer number;
    StringBuffer supported;
    StringBuffer questionText;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        // Type 14 is the question object; its presence decides whether the page gets an entry at
        // all.
        if (!object || int(object->GetAnnotationType()) != 14)
            continue;
        question = true;
        number = StringBuffer(page->GetQuestionDisplayName());
        StringBuffer format;
        StringBuffer configuration;
        StringBuffer answer;
        int answers = 0;
        // Without an RDF object the points stay empty, and the support check below runs on empty
        // texts and an answer count of zero.
        if (rdf) {
            points = rdf->getPointsFromMasterGraph(StringBuffer(page->GetPageUrn()), u"");
            format = rdf->getQuestionFormat(pageUrn);
            configuration = rdf->getQuestionConfiguration(pageUrn, false);
            answers = rdf->getNumberOfAnswers(pageUrn);
            answer = rdf->getAnswerValueFromMasterGraph(pageUrn, u"");
        }
        // Just the unsupported case carries a text, "false"; a supported question leaves this
        // empty.
        supported = Voxtal::SuiteFeatures::SupportsQuestion(format, configuration, answers, answer)
            ? StringBuffer()
            : StringBuffer(u"false");
        questionText = StringBuffer(AssessmentXmlPlainText(object));
    }
    if (!question)
        return true;

    // The list starts with the page's objects and is filtered in place down to the choices. If
    // none are left it has to be filled again before the second filter, because the first one has
    // already thrown out the input boxes.
    CAnnotationArray responders;
    page->GetAnnotationArray(responders);
    CQuestionUtilities::FilterAnnotationArrayToSortedChoices(responders);
    if (responders.GetCount() == 0) {
        page->GetAnnotationArray(responders);
        CQuestionUtilities::FilterAnnotationArrayToNumericOrShortAnswerTextBox(responders);
    }
    Voxtal::StringList inputs;
    Voxtal::StringList choices;
    Voxtal::StringList presentationIds;
    Voxtal::StringList presentationTexts;
    for (size_t i = 0; i < responders.GetCount(); ++i) {
        IAnnotation4Base* object = responders[i];
        // Input boxes are tested first, and the else keeps an object that meets both tests out of
        // choices, so an id lands in at most one of these two lists.
        if (CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(object))
            inputs.Add(AssessmentXmlObjectGuid(object));
        else if (CAnnotationManipulator::IsAnnotationStudentsUseToRespond(object))
            choices.Add(AssessmentXmlObjectGuid(object));
    }
    for (size_t i = 0; i < responders.GetCount(); ++i) {
        IAnnotation4Base* object = responders[i];
        if (!CAnnotationManipulator::IsAnnotationStudentsUseToRespond(object))
            continue;
        // Id and text are added together, so entry i of one list belongs to entry i of the other.
        // An object skipped here must be skipped in both.
        presentationIds.Add(AssessmentXmlObjectGuid(object));
        presentationTexts.Add(StringBuffer(AssessmentXmlPlainText(object)));
    }
    const boost::shared_ptr<IAssessment> handle = m_manager->getAssessment(assessmentId);
    if (!handle)
        return true;
    return handle->addPageXml(StringBuffer(pageId), points, number, supported, questionText, inputs, choices,
        presentationIds, presentationTexts);
}

// Converts the results stored in an older page file into students and responses of the given
// assessment. It finds the results panel, then works down from question group to answer to pupil,
// looks up or creates the student and adds one response for each pupil element. A file that cannot
// be parsed, or whose panel is not in the results state, adds nothing.
void CScrivletAssessmentXml::translateOldResult(const boost::shared_ptr<IScrivletDocument>& document,
    const char16_t* assessmentGuid, const char16_t* pageFilePath, ILoadSaveProgressNotify* progress)
{
    if (!document || !m_manager || Voxtal::IsEmptyString(pageFilePath))
        return;
    const boost::shared_ptr<Voxtal::XmlDocument> svg = XmlSchema::DocFromFile(pageFilePath);
    if (!XmlSchema::DocumentElement(svg))
        return;
    const StringBuffer assessmentId(assessmentGuid);
    const boost::shared_ptr<IAssessment> assessment = m_manager->getAssessment(assessmentId);
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
    if (!assessment || !pages)
        return;

    xercesc::DOMElement* panel = Voxtal::XPathExpression(
        svg, u"/svg/g/flashpanel", Voxtal::XPathVariables(), Voxtal::Namespaces::Defaults);
    if (!panel || AssessmentXmlPlainAttribute(panel, u"panelstate") != StringBuffer(u"results"))
        return;
    xercesc::DOMElement* data = XmlSchema::GetElementsByTagName(panel, u"paneldata", nullptr)[0];
    // A panel of this type has its groups inside a summary element, so data moves down to it. If
    // there is no summary, data becomes null and the call ends below.
    if (data && AssessmentXmlPlainAttribute(panel, u"paneltype") == StringBuffer(u"votetitleblock"))
        data = XmlSchema::GetElementsByTagName(data, u"summary", nullptr)[0];
    if (!data)
        return;
    const Voxtal::XmlElementList groups = XmlSchema::GetElementsByTagName(data, u"responses", nullptr);

    // Shared by the whole file: a student met again under a later question gets the same Student
    // object, so the responses gather there and addStudent is not called a second time.
    std::map<StringBuffer, boost::shared_ptr<Student>> students;
    // n counts from 1 because it is also the item number given to OnItemProgress; the list is read
    // at n - 1 and ends with null.
    for (int n = 1; groups[n - 1]; ++n) {
        xercesc::DOMElement* group = groups[n - 1];
        const StringBuffer questionId = AssessmentXmlPlainAttribute(group, u"questionid");
        if (Voxtal::IsEmptyString(questionId))
            continue;
        const boost::shared_ptr<IScrivPageModel> page = pages->GetPageModel(PAGE_ID(CAtlString(questionId)));
        if (!page)
            return;
        const StringBuffer pageUrn(page->GetPageUrn());
        // Without an RDF object this is false, and the raw labels are then read as choice numbers.
        const bool numeric = rdf && rdf->isNumericQuestion(pageUrn);
        // The old file names a question by its page, while a response needs the question's id
        // within the assessment. It is looked up once for the group and reused for each response
        // in it.
        const StringBuffer questionXmlId = getQuestionId(StringBuffer(page->getPageGuid()), assessmentId);
        if (Voxtal::IsEmptyString(questionXmlId))
            return;
        const StringBuffer rawCorrect = AssessmentXmlPlainAttribute(group, u"rawcorrect");
        if (progress)
            progress->OnStepProgress(0);

        for (xercesc::DOMElement* answer = XmlSchema::FirstChildElement(group); answer;
             answer = XmlSchema::NextElement(answer)) {
            const StringBuffer rawLabel = AssessmentXmlPlainAttribute(answer, u"rawlabel");
            // An element called missing is passed over only if it has no raw label; with one, it
            // is handled like any other answer.
            if (Voxtal::IsEmptyString(rawLabel)
                && StringBuffer(answer->getNodeName()) == StringBuffer(u"missing"))
                continue;
            const StringBuffer value = numeric ? rawLabel : getChoiceValueFromRaw(page, rawLabel);
            for (xercesc::DOMElement* pupil = XmlSchema::FirstChildElement(answer); pupil;
                 pupil = XmlSchema::NextElement(pupil)) {
                const StringBuffer id = AssessmentXmlPlainAttribute(pupil, u"id");
                const StringBuffer number = AssessmentXmlPlainAttribute(pupil, u"number");
                StringBuffer key(u"student.");
                // The id is preferred and the number is the fallback: a pupil with the id "42" and
                // the number "7" gets the key "student.42".
                key += Voxtal::IsEmptyString(id) ? number : id;

                Voxtal::StringList names;
                Voxtal::Tokenize(AssessmentXmlPlainAttribute(pupil, u"plaintext"), names, u" ");
                StringBuffer given(names[0]);
                StringBuffer family(names[1]);
                if (*names.Count == 1) {
                    if (given == StringBuffer(u"anonymous"))
                        given = StringBuffer();
                    family = given;
                }

                // This is a reference into the map, so the assignment below also stores the
                // student for later groups. If addStudent gives null the entry stays null, and the
                // next pupil element with this key tries again.
                boost::shared_ptr<Student>& student = students[key];
                if (!student)
                    student = assessment->addStudent(key, number, family, given, false);
                // Without the answers a converted lesson would keep its
                // students and lose what they answered.
                if (student) {
                    Student::QResponse response;
                    response.questionId = questionXmlId;
                    // The mark compares the raw labels as whole texts: with a rawcorrect of "1 3",
                    // an answer labelled "1 3" gets "1" and one labelled "1" gets "0".
                    response.computerMarks = rawCorrect == rawLabel ? StringBuffer(u"1") : StringBuffer(u"0");
                    response.responseText = numeric ? rawLabel : value;
                    student->addOldResponseToSubmission(response, false);
                }
            }
        }
        if (progress)
            progress->OnItemProgress(n);
    }
}

// Turns a list of raw labels into the choice values shown on the page, in the same order and again
// separated by spaces, so "1 3" gives the values for 1 and 3 with one space between. No page or an
// empty raw text gives an empty result.
StringBuffer CScrivletAssessmentXml::getChoiceValueFromRaw(
    const boost::shared_ptr<IScrivPageModel>& page, const char16_t* raw)
{
    StringBuffer values;
    if (!page || Voxtal::IsEmptyString(raw))
        return values;
    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    Voxtal::StringList labels;
    Voxtal::Tokenize(raw, labels, u" ");
    for (int i = 0; i < *labels.Count; ++i) {
        if (i > 0)
            values += u" ";
        // Each label is parsed as a number and looked up among the page's objects, which were
        // fetched once before the loop.
        values += StringBuffer(
            CQuestionUtilities::GetChoiceValueFromRawLabel(objects, Voxtal::ParseInteger(labels[i])));
    }
    return values;
}

bool CScrivletAssessmentXml::createAssessmentXmlDocStructure(const boost::shared_ptr<IScrivletDocument>&,
    boost::shared_ptr<Voxtal::XmlDocument>&, StringBuffer&, bool, const char16_t*)
{
    return false;
}

void CScrivletAssessmentXml::importSubmissions(const boost::shared_ptr<Voxtal::XmlDocument>&, const char16_t*)
{
}

double CScrivletAssessmentXml::totalVoxtalPoints(const char16_t*)
{
    return 0.0;
}
