/*
 * Manages the RDF metadata of a lesson's question and title pages through an assessment manager,
 * which holds a master, a temporary, a clipboard and a kept-copy graph. Page lookups reduce a URN
 * to its bare id where needed and go through questionOf or titleOf, which ask the manager for the
 * assessment under the current m_assessmentGuid. Imported pages have new ids while the kept copy
 * knows the old ones, so the resource id maps must be filled before the kept copy is queried.
 * m_dirty marks unsaved changes and stays up until clearDirty.
 */
#include "CScrivletRdf.h"

#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/IAssessment.h"
#include "Assessment/IAssessmentManager.h"
#include "Assessment/IQuestion.h"
#include "CStringAProp.h"
#include "IAnnotation4Base.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "UnicodeConversion.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/TextUtilities.h"

// The choice value of a question choice, as narrow text.
static const PROPERTYID ScrivletRdfChoiceValueProperty = PROPERTYID(106);
// Page and choice references up to this length are taken as they are.
static const int ScrivletRdfBareIdLength = 30;

// A null manager is accepted: no graphs are made then, and the methods that need the manager test
// for it. The kept copy is not created here, because its absence tells
// getChoiceValueFromKeepACopyGraph to use the master graph.
CScrivletRdf::CScrivletRdf(CScrivletNotifier* notifier, boost::shared_ptr<IAssessmentManager>& manager)
    : m_notifier(notifier)
    , m_manager(manager)
{
    if (m_manager) {
        m_manager->SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph));
        m_manager->SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph));
        m_manager->SetClipboardRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph));
    }
    m_bindings.SetValue(Voxtal::Namespaces::Prefix::Voxtal, Voxtal::Namespaces::Uri::Voxtal);
    m_bindings.SetValue(Voxtal::Namespaces::Prefix::DC, Voxtal::Namespaces::Uri::DC);
    // Gives questionOf and titleOf an assessment id to ask for even before a lesson is loaded.
    resetAssessmentGuid();
}

CScrivletRdf::~CScrivletRdf() = default;

CScrivletRdf& CScrivletRdf::operator=(const CScrivletRdf& other)
{
    if (this != &other)
        CopyWorker(other);
    return *this;
}

// Notifier and manager are left alone, so the target takes over the ids, the maps and the dirty
// flag but goes on working with its own graphs.
void CScrivletRdf::CopyWorker(const CScrivletRdf& other)
{
    m_bindings = other.m_bindings;
    m_assessmentGuid = other.m_assessmentGuid;
    m_frontMatterUrn = other.m_frontMatterUrn;
    m_dirty = other.m_dirty;
    m_pageResourceIds = other.m_pageResourceIds;
    m_annotationResourceIds = other.m_annotationResourceIds;
    m_assessmentIds = other.m_assessmentIds;
}

// Returns 1 in every case, so the result does not tell whether the file could be read. An empty
// path skips the manager's loading and goes straight to the empty graphs.
int CScrivletRdf::loadGraphFromFile(CAtlString path)
{
    if (!m_manager)
        return 1;
    const Voxtal::StringBuffer file(path);
    if (file.length() > 0)
        m_manager->initialize(file);
    // A missing or broken file is a lesson without metadata, not a lesson
    // whose question pages can no longer be recorded.
    if (file.length() == 0 || !m_manager->GetRdfGraph()) {
        // All three graphs are replaced together, so temporary or clipboard statements from
        // earlier work do not stay beside an empty master graph.
        m_manager->SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph));
        m_manager->SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph));
        m_manager->SetClipboardRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph));
    }
    return 1;
}

// Gives 0 both without a manager and when writing fails. The dirty flag is not lowered here; a
// caller that counts this as a save has to call clearDirty itself.
int CScrivletRdf::serializeRdfToFile(CAtlString path)
{
    if (!m_manager)
        return 0;
    return m_manager->serializeGraphToFile(Voxtal::StringBuffer(path), false, false) ? 1 : 0;
}

Voxtal::StringBuffer CScrivletRdf::serializeMasterRdfToString()
{
    if (!m_manager)
        return Voxtal::StringBuffer();
    return m_manager->serializeGraphToString(false, false);
}

int CScrivletRdf::add(CAtlString path)
{
    if (m_manager)
        m_manager->addRdfData(Voxtal::BytesFromFile(Voxtal::StringBuffer(path)));
    m_dirty = true;
    return 1;
}

void CScrivletRdf::keepACopyOfThisRdf(CAtlString path, bool merge)
{
    if (!m_manager)
        return;
    const Voxtal::StringBuffer file(path);
    const boost::shared_ptr<Voxtal::RDF::Graph> kept = m_manager->GetKeepACopyRdfGraph();
    if (merge && kept) {
        kept->Add(Voxtal::BytesFromFile(file));
        return;
    }
    // Merging into no copy yet makes the copy from the file.
    m_manager->SetKeepACopyRdfGraph(
        Voxtal::RDF::Graph::FromFile(file, Voxtal::RDF::Graph::SerializationFormats::RdfXml));
}

// Unless mergeOnly is set, the assessments first get new ids and the changes are recorded. Both
// modes then merge the serialized statements. The renaming has to come first, or the statements
// would be merged under their old ids.
void CScrivletRdf::replaceAssessmentIdInTempGraph(bool mergeOnly)
{
    if (!m_manager)
        return;
    if (!mergeOnly) {
        Voxtal::StringList oldIds;
        Voxtal::StringList newIds;
        m_manager->replaceAssessment(oldIds, newIds);
        // The two lists run in parallel: entry i of one belongs to entry i of the other. This map
        // leads from old id to new id, the opposite direction to the page and annotation maps.
        for (int i = 0; i < *oldIds.Count; ++i)
            m_assessmentIds[Voxtal::StringBuffer(oldIds[i])] = Voxtal::StringBuffer(newIds[i]);
    }
    // The text is UTF-16 and is converted to UTF-8 bytes for merging; an empty text is not merged
    // at all.
    const Voxtal::StringBuffer statements = m_manager->serializeGraphToString(true, false);
    if (statements.length() > 0)
        m_manager->addRdfData(Voxtal::UTF16to8(statements));
}

void CScrivletRdf::resetTempGraph()
{
    if (m_manager)
        m_manager->SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph));
}

void CScrivletRdf::RemoveAnswers()
{
    if (!m_manager)
        return;
    if (const boost::shared_ptr<Voxtal::RDF::Graph> graph = m_manager->GetRdfGraph())
        graph->RemoveAnswers();
}

// Later calls of questionOf and titleOf look under the new id, so statements filed under the
// former one are no longer reached through them.
void CScrivletRdf::resetAssessmentGuid()
{
    m_assessmentGuid = Voxtal::NewId(u"assessment.");
}

Voxtal::StringBuffer CScrivletRdf::getAssessmentGuid()
{
    return m_assessmentGuid;
}

Voxtal::StringBuffer CScrivletRdf::getFrontMatterUrn()
{
    return m_frontMatterUrn;
}

const Voxtal::XPathVariables& CScrivletRdf::getNamespaceBindings() const
{
    return m_bindings;
}

bool CScrivletRdf::isDirty()
{
    return m_dirty;
}

void CScrivletRdf::setDirty()
{
    m_dirty = true;
}

void CScrivletRdf::clearDirty()
{
    m_dirty = false;
}

// The new id is the key although the old one comes first in the parameters: after a call with "p1"
// and "p7", looking up "p7" gives "p1". A second call with the same new id replaces the earlier
// entry.
void CScrivletRdf::fillMapWithPageResourceId(const CAtlString& oldId, const CAtlString& newId)
{
    m_pageResourceIds[Voxtal::StringBuffer(newId)] = Voxtal::StringBuffer(oldId);
}

void CScrivletRdf::fillMapWithAnnotationResourceId(const CAtlString& oldId, const CAtlString& newId)
{
    m_annotationResourceIds[Voxtal::StringBuffer(newId)] = Voxtal::StringBuffer(oldId);
}

Voxtal::StringBuffer CScrivletRdf::lookUpPageResourceId(const Voxtal::StringBuffer& newId)
{
    return m_pageResourceIds[newId];
}

const CScrivletRdf::ResourceIdMap& CScrivletRdf::getPageResourceIdMap() const
{
    return m_pageResourceIds;
}

const CScrivletRdf::ResourceIdMap& CScrivletRdf::getAnnotationResourceIdMap() const
{
    return m_annotationResourceIds;
}

const CScrivletRdf::ResourceIdMap& CScrivletRdf::getAssessmentIdMap() const
{
    return m_assessmentIds;
}

// Queries on the kept copy cannot translate page ids after this until the maps are filled again.
void CScrivletRdf::mapClean()
{
    m_pageResourceIds.clear();
    m_annotationResourceIds.clear();
    m_assessmentIds.clear();
}

// Returns how many pieces this call added, not the size of the list: a list of 2 entries that
// takes "a b" ends with 4 and the result is 2. Pieces of mere whitespace are dropped. The sort
// covers the whole list, so entries that were there before can move too.
int CScrivletRdf::splitString(const char16_t* text, Voxtal::StringList& list, const char16_t* delimiters)
{
    const int before = *list.Count;
    Voxtal::StringList pieces;
    Voxtal::Tokenize(text, pieces, delimiters);
    for (int i = 0; i < *pieces.Count; ++i) {
        const Voxtal::StringBuffer piece = Voxtal::Tags::NormalizeWhitespace(pieces[i]);
        if (piece.length() > 0)
            list.Add(piece);
    }
    list.Sort(0);
    return *list.Count - before;
}

// The null test comes first, so a null reference simply counts as no URN.
bool CScrivletRdf::beginsWithScrivletUrn(const char16_t* reference)
{
    return reference && Voxtal::StringBuffer(reference).startsWith(SCRIVLET_URN.get());
}

// Keeps what follows the last colon, so "a:b:42" becomes "42".
Voxtal::StringBuffer CScrivletRdf::reducedId(const char16_t* reference)
{
    const Voxtal::StringBuffer text(reference);
    return Voxtal::StringBuffer(text.tempSubString(text.lastIndexOf(u':') + 1));
}

// Lets callers pass either a page URN or a bare id; text without the prefix goes through
// unchanged.
Voxtal::StringBuffer CScrivletRdf::optionallyReduced(const char16_t* reference)
{
    return beginsWithScrivletUrn(reference) ? reducedId(reference) : Voxtal::StringBuffer(reference);
}

// Expects a bare id. The assessment is fetched anew on each call, so the handle follows the
// current guid. The result is null without a manager or an assessment, and callers have to test
// it.
boost::shared_ptr<IQuestion> CScrivletRdf::questionOf(const Voxtal::StringBuffer& page)
{
    if (!m_manager)
        return {};
    const boost::shared_ptr<IAssessment> assessment = m_manager->getAssessment(m_assessmentGuid);
    return assessment ? assessment->getQuestion(page) : boost::shared_ptr<IQuestion>();
}

// Works like questionOf, with the same null cases, for the title page of the assessment.
boost::shared_ptr<ITitle> CScrivletRdf::titleOf(const Voxtal::StringBuffer& page)
{
    if (!m_manager)
        return {};
    const boost::shared_ptr<IAssessment> assessment = m_manager->getAssessment(m_assessmentGuid);
    return assessment ? assessment->getTitle(page) : boost::shared_ptr<ITitle>();
}

// The kept copy knows an imported page under its old id, so the id is translated before that copy
// is asked. For the master graph it is used as given.
bool CScrivletRdf::isTitlePage(const CAtlString& pageGuid, bool inKeptCopy)
{
    Voxtal::StringBuffer page(pageGuid);
    if (inKeptCopy)
        page = lookUpPageResourceId(page);
    return m_manager && m_manager->isTitlePage(page, inKeptCopy);
}

bool CScrivletRdf::isQuestionPage(const CAtlString& pageGuid, bool inKeptCopy)
{
    Voxtal::StringBuffer page(pageGuid);
    if (inKeptCopy)
        page = lookUpPageResourceId(page);
    return m_manager && m_manager->isQuestionPage(page, inKeptCopy);
}

bool CScrivletRdf::isOpinionQuestion(const char16_t* page)
{
    const boost::shared_ptr<IQuestion> question = questionOf(Voxtal::StringBuffer(page));
    return question && question->isOpinionQuestion();
}

// notChoice asks for the value as given. updateAnswerChoiceValue sets it for numeric, short and
// math answers, whose values are the answer text and not references to choices.
Voxtal::StringList CScrivletRdf::fromChoiceValueToAnnotationList(const char16_t* answerValue, bool notChoice)
{
    if (!m_manager)
        return Voxtal::StringList();
    const bool asGiven = notChoice;
    return m_manager->fromChoiceValueToAnnotationList(answerValue, asGiven);
}

// Demands a full page URN; a bare id gives an empty format, whereas getQuestionConfiguration takes
// both forms.
Voxtal::StringBuffer CScrivletRdf::getQuestionFormat(const char16_t* pageUrn)
{
    if (!beginsWithScrivletUrn(pageUrn))
        return Voxtal::StringBuffer();
    const boost::shared_ptr<IQuestion> question = questionOf(reducedId(pageUrn));
    return question ? question->getQuestionFormat() : Voxtal::StringBuffer();
}

Voxtal::StringBuffer CScrivletRdf::getQuestionConfiguration(const char16_t* page, const bool& inKeptCopy)
{
    const boost::shared_ptr<IQuestion> question = questionOf(optionallyReduced(page));
    return question ? question->getKQ2Configuration(inKeptCopy) : Voxtal::StringBuffer();
}

Voxtal::StringBuffer CScrivletRdf::getQuestionGradingOption(const char16_t* page)
{
    const boost::shared_ptr<IQuestion> question = questionOf(optionallyReduced(page));
    return question ? question->getMathGradingOption() : Voxtal::StringBuffer();
}

// A bare id gives false even for a numeric question, so callers put the prefix on first, as
// updateAnswerChoiceValue does.
bool CScrivletRdf::isNumericQuestion(const char16_t* pageUrn)
{
    if (!beginsWithScrivletUrn(pageUrn))
        return false;
    const boost::shared_ptr<IQuestion> question = questionOf(reducedId(pageUrn));
    return question && question->isNumericQuestion();
}

bool CScrivletRdf::isShortAnswerQuestion(const char16_t* pageUrn)
{
    if (!beginsWithScrivletUrn(pageUrn))
        return false;
    const boost::shared_ptr<IQuestion> question = questionOf(reducedId(pageUrn));
    return question && question->isShortAnswerQuestion();
}

bool CScrivletRdf::isMathQuestion(const char16_t* pageUrn)
{
    if (!beginsWithScrivletUrn(pageUrn))
        return false;
    const boost::shared_ptr<IQuestion> question = questionOf(reducedId(pageUrn));
    return question && question->isMathQuestion();
}

// The default serves twice: it is the result when there is no question handle, and otherwise goes
// to the question as its own fallback.
Voxtal::StringBuffer CScrivletRdf::getPointsFromMasterGraph(
    const char16_t* page, const char16_t* defaultPoints)
{
    const boost::shared_ptr<IQuestion> question = questionOf(optionallyReduced(page));
    if (!question)
        return Voxtal::StringBuffer(defaultPoints);
    return question->getPoints(Voxtal::StringBuffer(defaultPoints));
}

Voxtal::StringBuffer CScrivletRdf::getAnswerValueFromMasterGraph(
    const char16_t* page, const char16_t* defaultValue)
{
    Voxtal::StringBuffer id(page);
    // A text of 30 characters is used as it is; from 31 on it has to carry the URN prefix and is
    // then reduced.
    if (id.length() > ScrivletRdfBareIdLength) {
        // A long text that is no page URN names no question.
        if (!beginsWithScrivletUrn(page))
            return Voxtal::StringBuffer(defaultValue);
        id = reducedId(page);
    }
    const boost::shared_ptr<IQuestion> question = questionOf(id);
    if (!question)
        return Voxtal::StringBuffer(defaultValue);
    return question->getAnswerValue(Voxtal::StringBuffer(defaultValue));
}

// The empty default makes a page without a stored answer count as 0, while "v1 v2" counts as 2.
int CScrivletRdf::getNumberOfAnswers(const char16_t* page)
{
    const Voxtal::StringBuffer answer = getAnswerValueFromMasterGraph(page, u"");
    Voxtal::StringList pieces;
    return splitString(answer, pieces, u" ");
}

Voxtal::StringBuffer CScrivletRdf::getChoiceValueFromMasterGraph(
    const char16_t* choiceUrn, CComPtr<IAnnotation4Base>& choice, const char16_t* proposedValue)
{
    if (!beginsWithScrivletUrn(choiceUrn))
        return Voxtal::StringBuffer();
    const Voxtal::StringBuffer id = reducedId(choiceUrn);
    const Voxtal::StringBuffer proposed(proposedValue);
    Voxtal::StringBuffer result = proposed;
    // A proposed value wins over a stored one and replaces it in the graph. With "y9" stored, the
    // proposal "x1" returns "x1" and requests the update, while an empty proposal returns "y9".
    // When nothing is stored, the proposal comes back and the graph is not written here.
    if (const boost::shared_ptr<IQuestion> question = questionOf(id)) {
        bool notFound = true;
        const Voxtal::StringBuffer stored = question->getChoiceValue(id, &notFound, false);
        if (!notFound) {
            if (proposed.length() > 0) {
                const char16_t* value = proposed;
                updateChoiceValue(choiceUrn, value);
            } else {
                result = stored;
            }
        }
    }
    // The annotation receives the same value that is returned, even an empty one, so the caller
    // need not store it again. The property holds narrow text, hence the conversion to UTF-8.
    if (choice) {
        const Voxtal::ByteBuffer utf8 = Voxtal::UTF16to8(result);
        const char* bytes = utf8;
        choice->PutProperty(CStringAProp(
            ScrivletRdfChoiceValueProperty, CAtlStringA(bytes ? bytes : "", static_cast<int>(*utf8.Length))));
    }
    return result;
}

Voxtal::StringBuffer CScrivletRdf::getChoiceValueFromKeepACopyGraph(
    CAtlString& choiceGuid, CComPtr<IAnnotation4Base>& choice)
{
    const Voxtal::StringBuffer id(choiceGuid);
    // Without a kept copy the master graph answers. The empty proposal keeps its stored value
    // unchanged, but the choice object is still given the result; with a kept copy the object is
    // not touched.
    if (!m_manager || !m_manager->GetKeepACopyRdfGraph()) {
        const Voxtal::StringBuffer urn = SCRIVLET_URN.get() + id;
        return getChoiceValueFromMasterGraph(urn, choice, u"");
    }
    const boost::shared_ptr<IQuestion> question = questionOf(id);
    if (!question)
        return Voxtal::StringBuffer();
    bool notFound = true;
    return question->getChoiceValue(id, &notFound, true);
}

// Returns true whether or not anything was written, so the dirty flag is the only sign of a
// change.
bool CScrivletRdf::updateChoiceValue(const char16_t* reference, const char16_t* const& value)
{
    const boost::shared_ptr<IQuestion> question = questionOf(Voxtal::StringBuffer(reference));
    // Only a write makes the metadata dirty: a call that finds nothing to
    // replace must not hide earlier unsaved changes from crash recovery.
    if (question && question->updateChoiceValue(optionallyReduced(reference), Voxtal::StringBuffer(value)))
        m_dirty = true;
    return true;
}

// Reads numbers separated by single spaces: "2 4" sets out[0] to 2 and out[1] to 4. At most
// capacity values are written, and slots beyond the last number keep their content, so the caller
// has to clear the array beforehand.
void getCorrectChoice(const CAtlString& numbers, int* out, int capacity)
{
    if (!out || capacity <= 0)
        return;
    // The added space ends the last number as well, so the loop needs no special case for it.
    CAtlString rest = numbers + CAtlString(L" ");
    int stored = 0;
    for (int space = rest.Find(L' '); space >= 0 && stored < capacity; space = rest.Find(L' ')) {
        out[stored++] = _wtoi(static_cast<const wchar_t*>(rest.Left(space)));
        rest = rest.Mid(space + 1);
    }
}

// The result is null without a manager, so callers have to test it.
boost::shared_ptr<Voxtal::RDF::Graph> CScrivletRdf::getMasterGraph() const
{
    return m_manager ? m_manager->GetRdfGraph() : boost::shared_ptr<Voxtal::RDF::Graph>();
}
