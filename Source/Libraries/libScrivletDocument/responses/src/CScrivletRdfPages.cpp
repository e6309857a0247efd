// The statements of single pages (question pages, title pages, the
// assessment) and the updates of single question and title-page attributes.
//
// The dirty flag is only ever raised here: an operation that changed no graph
// leaves it as it was, so a refused or empty update cannot hide earlier
// unsaved changes from crash recovery. Only clearDirty lowers it.

#include "CScrivPageController.h"
#include "CScrivletRdf.h"

#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/IAssessment.h"
#include "Assessment/IAssessmentManager.h"
#include "Assessment/IQuestion.h"
#include "Assessment/ITitle.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CPageObjectMap.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletNotifier.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "IAnnotation4Base.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "UnicodeConversion.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/TextUtilities.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <string>

namespace {

// Bounds both the array of correct numbers and the count of its filled slots in addQuestionRdf;
// the two have to share this limit, or the search there would run past the array.
const int ScrivletRdfPagesCorrectSlots = 10;
// Longer references are taken as full URNs, shorter ones get the prefix added in
// updateAnswerChoiceValue. It matches the limit that getAnswerValueFromMasterGraph uses, so both
// read a reference the same way.
const int ScrivletRdfPagesBareIdLength = 30;

// Compared with the m_kind value of the page attributes, so the numbers must not be reassigned.
enum ScrivletRdfPagesKind { ScrivletRdfPagesTitle = 0, ScrivletRdfPagesQuestion = 2 };

// Groups the question formats by the way their answer is written to the graph; several formats can
// share one entry.
enum ScrivletRdfPagesAnswerKind {
    ScrivletRdfPagesNoAnswer,
    ScrivletRdfPagesChoiceAnswer,
    ScrivletRdfPagesRangeAnswer,
    ScrivletRdfPagesTextAnswer,
    ScrivletRdfPagesEquationAnswer,
};

// The comparison is exact and case-sensitive. An unknown or empty format ends as
// ScrivletRdfPagesNoAnswer, for which addQuestionRdf writes the question but no answer.
ScrivletRdfPagesAnswerKind ScrivletRdfPagesAnswerKindOf(const CAtlStringA& format)
{
    if (format == "choice" || format == "yesorno" || format == "trueorfalse" || format == "selection")
        return ScrivletRdfPagesChoiceAnswer;
    if (format == "numeric" || format == "fraction")
        return ScrivletRdfPagesRangeAnswer;
    if (format == "short-answer")
        return ScrivletRdfPagesTextAnswer;
    if (format == "math")
        return ScrivletRdfPagesEquationAnswer;
    return ScrivletRdfPagesNoAnswer;
}

// A null object is tolerated and leaves the property at its initial value.
Voxtal::StringBuffer ScrivletRdfPagesObjectGuid(IAnnotation4Base* object)
{
    CStringProp guid(PROPERTYID(71));
    if (object)
        object->GetProperty(&guid);
    return Voxtal::StringBuffer(guid.m_Value);
}

// The byte pointer can be null when there is no text. Pointer and length are replaced together
// then, so the string is never built from a null pointer or with a length that does not fit.
CAtlStringA ScrivletRdfPagesNarrow(const Voxtal::StringBuffer& text)
{
    const Voxtal::ByteBuffer utf8 = Voxtal::UTF16to8(text);
    const char* bytes = utf8;
    return CAtlStringA(bytes ? bytes : "", bytes ? static_cast<int>(*utf8.Length) : 0);
}

// A page that is null or has no attributes counts as kind 1, which is neither a title nor a
// question page, so callers pass over it.
int ScrivletRdfPagesKindOf(const boost::shared_ptr<IScrivPageModel>& page)
{
    const CVoxtalPageAttr* attributes = page ? page->GetVoxtalPageAttr() : nullptr;
    return attributes ? attributes->m_kind : 1;
}

// Puts a space between items but none before the first: "a" and then "b" give "a b". Space is also
// the separator by which getNumberOfAnswers splits an answer, so the two have to agree.
void ScrivletRdfPagesAppend(Voxtal::StringBuffer& list, const Voxtal::StringBuffer& item)
{
    if (list.length() > 0)
        list = list + Voxtal::StringBuffer(u" ");
    list = list + item;
}

// Does nothing if either side is null, so callers can pass on optional controllers and attributes
// without testing them.
void ScrivletRdfPagesHandOver(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID question, const boost::shared_ptr<CQuestionAttributes>& attributes)
{
    if (controller && attributes)
        controller->SetQuestionAttributes(question, attributes);
}

} // namespace

// Looks for triples with the URN as subject, leaving predicate and object value open. The delete
// methods ask this first, so that the dirty flag rises only when there was something to remove.
bool CScrivletRdf::masterHasStatementsAbout(const Voxtal::StringBuffer& urn)
{
    const boost::shared_ptr<Voxtal::RDF::Graph> graph = m_manager ? m_manager->GetRdfGraph() : nullptr;
    if (!graph || urn.length() == 0)
        return false;
    Voxtal::RDF::Graph::TripleList found;
    return graph->FindTriples(found, urn, Voxtal::RDF::Node::Types::Uri, nullptr, nullptr,
               Voxtal::RDF::Node::Types::Literal, nullptr)
        > 0;
}

// ---- Pages ----

int CScrivletRdf::addPageRdf(const boost::shared_ptr<IScrivPageModel>& page,
    boost::shared_ptr<IScrivPageController> controller, bool toTemporary, bool fromKeptCopy)
{
    // Pages of other kinds are passed over, and the result is 1 in every case. fromKeptCopy
    // matters for title pages alone; question pages look for their kept configuration themselves.
    switch (ScrivletRdfPagesKindOf(page)) {
    case ScrivletRdfPagesTitle:
        addTitleRdf(page, fromKeptCopy, toTemporary, false);
        break;
    case ScrivletRdfPagesQuestion:
        addQuestionRdf(page, controller, toTemporary, false);
        break;
    default:
        break;
    }
    return 1;
}

// Collects the question, its choices and inputs from the page and writes them to one target: the
// temporary graph, the graph for serializing, or the master graph if both flags are false. The
// result is 1 even when nothing was written. The attributes gathered on the way go to the
// controller at the end.
int CScrivletRdf::addQuestionRdf(const boost::shared_ptr<IScrivPageModel>& page,
    boost::shared_ptr<IScrivPageController> controller, bool toTemporary, bool toSerialize)
{
    if (!page || !m_manager)
        return 1;
    // Only a write to the master graph replaces old statements and raises the dirty flag in this
    // method's own steps; the other two targets are copies.
    const bool toMaster = !toTemporary && !toSerialize;
    auto attributes = boost::make_shared<CQuestionAttributes>();
    // Old statements go first, so that they do not stay beside the new ones. The empty object list
    // makes deletePageRdf skip the walk over single annotations. This runs before the question
    // object is looked for, so a page that no longer has one still loses its statements.
    if (toMaster && !m_manager->isEmpty())
        deletePageRdf(CAnnotationArray(), page);

    CComPtr<IAnnotation4Base> questionObject;
    CAnnotationArray choices;
    CAnnotationArray inputs;
    page->GetQuestionParts(questionObject, choices, inputs);
    if (!questionObject)
        return 1;

    const Voxtal::StringBuffer pageUrn(page->GetPageUrn());
    const Voxtal::StringBuffer pageId(page->getPageGuid());
    const ANNOTATION_ID objectId = GetAnnotationIDForAnn(questionObject);
    CQuestionUtilities::GetQuestionAttributes(questionObject, attributes);

    // The points read from the question object are only the default here; points the graph gives
    // for the page take precedence.
    attributes->m_strPoints = ScrivletRdfPagesNarrow(
        getPointsFromMasterGraph(pageUrn, Voxtal::StringBuffer(attributes->m_strPoints)));

    const boost::shared_ptr<IAssessment> assessment = m_manager->getAssessment(m_assessmentGuid);
    const boost::shared_ptr<IQuestion> question = assessment ? assessment->getQuestion(pageId) : nullptr;
    if (!assessment || !question)
        return 1;
    const bool added = assessment->addQuestion(pageId, Voxtal::StringBuffer(attributes->m_strPoints),
        Voxtal::StringBuffer(attributes->m_strTags), Voxtal::StringBuffer(attributes->m_strExplanation),
        Voxtal::StringBuffer(attributes->m_strFormat),
        Voxtal::StringBuffer(attributes->m_strMathGradingOption),
        Voxtal::StringBuffer(attributes->m_strLabelStyle), toTemporary, toSerialize);
    // Filling a copy leaves the lesson unchanged, so it does not count as an unsaved change.
    if (added && toMaster)
        m_dirty = true;

    // The response system's own configuration, or the one an imported page
    // carried in its lesson.
    bool junior = false;
    // One junior choice is enough to mark the whole question; null entries are skipped.
    for (size_t i = 0; i < choices.GetCount(); ++i)
        junior = junior || (choices[i] && choices[i]->GetAnnotationType() == ANNOTATION_JUNIORQUESTIONCHOICE);
    if (junior) {
        question->writeKQ2Configuration(true, Voxtal::StringBuffer(), toTemporary, toSerialize);
    } else {
        // The kept copy knows an imported page under its old id, so the configuration is looked up
        // there by that id while it is written to the question under the new one.
        const Voxtal::StringBuffer oldId = lookUpPageResourceId(pageId);
        if (m_manager->GetKeepACopyRdfGraph()) {
            const bool inKeptCopy = true;
            const Voxtal::StringBuffer configuration = getQuestionConfiguration(oldId, inKeptCopy);
            // Only a page the kept copy configures: the copy stays after its
            // import, and every question page written again would take an
            // empty configuration it never had (one undo cannot take back).
            if (configuration.length() > 0)
                question->writeKQ2Configuration(false, configuration, toTemporary, toSerialize);
        }
    }

    const ScrivletRdfPagesAnswerKind kind = ScrivletRdfPagesAnswerKindOf(attributes->m_strFormat);
    // Only the numbers the correct text holds count: a label 0 never
    // matches a slot that no number filled.
    int correct[ScrivletRdfPagesCorrectSlots] = {};
    // Counts how many slots hold a number from the correct text. The search further down ends at
    // this count, not at the full array, whose remaining slots are all 0.
    int filled = 0;
    if (kind == ScrivletRdfPagesChoiceAnswer) {
        if (attributes->m_strFormat == "selection") {
            // A selection question can have several correct numbers: "1 3" gives the slots 1 and 3
            // and a count of 2.
            getCorrectChoice(attributes->m_strCorrect, correct, ScrivletRdfPagesCorrectSlots);
            const CAtlString numbers = attributes->m_strCorrect + CAtlString(L" ");
            // Each space ends one number, exactly as in getCorrectChoice, which also appends a
            // space. In "1 3 " the spaces at 1 and 3 give the count 2. Both loops stop at the same
            // limit, so the count never exceeds the slots.
            for (int at = numbers.Find(L' '); at >= 0 && filled < ScrivletRdfPagesCorrectSlots;
                 at = numbers.Find(L' ', at + 1))
                ++filled;
        } else {
            // The other choice formats have a single correct number. Text that is no number
            // becomes 0, which the label test below excludes.
            correct[0] = _wtoi(static_cast<const wchar_t*>(attributes->m_strCorrect));
            filled = 1;
        }
    }

    Voxtal::StringBuffer correctValues;
    Voxtal::StringBuffer correctLabels;
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> choice = choices[i];
        // Other annotations can be among the choices; they get neither a value nor a label.
        if (!CAnnotationManipulator::IsChoiceOrSelectionAnnotation(choice))
            continue;
        const Voxtal::StringBuffer choiceId = ScrivletRdfPagesObjectGuid(choice);
        const Voxtal::StringBuffer choiceUrn = SCRIVLET_URN.get() + choiceId;
        CStringAProp stored(PROPERTYID(106));
        choice->GetProperty(&stored);
        Voxtal::StringBuffer proposed(stored.m_Value);
        // A choice without a value gets a new one, stored on the object at once, so that the next
        // write of the page finds the same value and references to it stay valid.
        if (proposed.length() == 0) {
            proposed = Voxtal::NewId(u"");
            choice->PutProperty(CStringAProp(PROPERTYID(106), ScrivletRdfPagesNarrow(proposed)));
        }
        // Since a proposal wins over a stored value, this call also brings an older value in the
        // master graph into line with the object and writes the result back to the object.
        const Voxtal::StringBuffer value = getChoiceValueFromMasterGraph(choiceUrn, choice, proposed);
        question->addChoiceValue(choiceId, u"#choice", value, toTemporary, toSerialize);

        // Collects the values and labels of the correct choices side by side. With the correct
        // text "1 3" and choices labelled 1, 2, 3 that hold a, b, c, correctValues becomes "a c"
        // and correctLabels "1 3". Label 0 means no match, since unreadable correct text also
        // yields 0.
        const int label = CQuestionUtilities::GetRawChoiceLabel(choice);
        if (label != 0 && std::find(correct, correct + filled, label) != correct + filled) {
            ScrivletRdfPagesAppend(correctValues, value);
            ScrivletRdfPagesAppend(
                correctLabels, Voxtal::StringBuffer(CAtlString(std::to_wstring(label).c_str())));
        }
    }
    for (size_t i = 0; i < inputs.GetCount(); ++i) {
        // A null entry gets -1 so that the type test below can run without touching the object.
        const int type = inputs[i] ? int(inputs[i]->GetAnnotationType()) : -1;
        // Input fields are recorded under their guid with an empty value, since their answer is
        // written for the question as a whole below.
        if (type == ANNOTATION_SHORTANSWERNUMERIC || type == ANNOTATION_SHORTANSWER)
            question->addChoiceValue(ScrivletRdfPagesObjectGuid(inputs[i]), u"#input", Voxtal::StringBuffer(),
                toTemporary, toSerialize);
    }

    // Copies take the answer the master graph already knows for the page.
    const Voxtal::StringBuffer answer(attributes->m_strCorrect);
    switch (kind) {
    case ScrivletRdfPagesChoiceAnswer:
        // The page itself is the source for the master graph, so the values just collected are
        // written without asking what the graph held before.
        if (toMaster) {
            question->addChoiceAnswer(correctValues, toTemporary, toSerialize);
        } else {
            // The values collected from the page serve as the default if the master graph has no
            // answer.
            const Voxtal::StringBuffer value = getAnswerValueFromMasterGraph(pageUrn, correctValues);
            if (value != correctValues)
                attributes->m_strCorrect = CAtlString(correctLabels);
            question->addChoiceAnswer(value, toTemporary, toSerialize);
        }
        break;
    // The three kinds share the lookup of the value and differ only in the method that writes it.
    case ScrivletRdfPagesRangeAnswer:
    case ScrivletRdfPagesTextAnswer:
    case ScrivletRdfPagesEquationAnswer: {
        Voxtal::StringBuffer value = answer;
        if (!toMaster) {
            value = getAnswerValueFromMasterGraph(pageUrn, answer);
            // The attributes take over the graph's answer, so that the controller later receives
            // the same text as the copy.
            if (value != answer)
                attributes->m_strCorrect = CAtlString(value);
        }
        // Numeric and fraction questions take two values; the same text goes into both, as
        // updateAnswerChoiceValue also does.
        if (kind == ScrivletRdfPagesRangeAnswer)
            question->addNumericOrFractionAnswer(value, value, toTemporary, toSerialize);
        else if (kind == ScrivletRdfPagesTextAnswer)
            question->addTextAnswer(value, toTemporary, toSerialize);
        else
            question->addMathAnswer(value, toTemporary, toSerialize);
        break;
    }
    case ScrivletRdfPagesNoAnswer:
        break;
    }

    // A question without a correct answer is worth 0 points. updatePoints changes the attributes
    // only if the question accepts the new points.
    if (attributes->m_strCorrect.IsEmpty())
        updatePoints(pageUrn, controller, attributes, objectId, u"0");
    // Comes last, so that the controller receives the points and the correct answer as adjusted
    // above. It is needed even after updatePoints, which hands nothing over when its update is
    // refused.
    ScrivletRdfPagesHandOver(controller, objectId, attributes);
    return 1;
}

// Builds the page's statements in a separate graph and turns that into text. The order matters:
// the graph must be initialized before the page is added and reset only after the text was taken.
// For a page of another kind the graph is serialized with nothing added.
Voxtal::StringBuffer CScrivletRdf::serializePageRdfToString(
    const boost::shared_ptr<IScrivPageModel>& page, boost::shared_ptr<IScrivPageController>& controller)
{
    if (!m_manager)
        return Voxtal::StringBuffer();
    m_manager->initializeSerializeGraph();
    const int kind = ScrivletRdfPagesKindOf(page);
    if (page && kind == ScrivletRdfPagesQuestion)
        addQuestionRdf(page, controller, false, true);
    else if (page && kind == ScrivletRdfPagesTitle)
        addTitleRdf(page, false, false, true);
    Voxtal::StringBuffer text = m_manager->serializeGraphToString(false, true);
    m_manager->resetSerializeGraph();
    return text;
}

// Runs the same sequence as serializePageRdfToString, with a file as target. The result is 0
// without a manager or when writing fails.
int CScrivletRdf::serializePageRdfToFile(const boost::shared_ptr<IScrivPageModel>& page,
    boost::shared_ptr<IScrivPageController>& controller, CAtlString path)
{
    if (!m_manager)
        return 0;
    m_manager->initializeSerializeGraph();
    const int kind = ScrivletRdfPagesKindOf(page);
    if (page && kind == ScrivletRdfPagesQuestion)
        addQuestionRdf(page, controller, false, true);
    else if (page && kind == ScrivletRdfPagesTitle)
        addTitleRdf(page, false, false, true);
    // The outcome is stored first, because the graph has to be reset whether or not the file was
    // written.
    const bool written = m_manager->serializeGraphToFile(Voxtal::StringBuffer(path), false, true);
    m_manager->resetSerializeGraph();
    return written ? 1 : 0;
}

// Removes the statements of the page and then those of the given objects. The second part runs
// even if the page itself had no statements, since the objects are checked one by one. The result
// is 1 in every case.
int CScrivletRdf::deletePageRdf(
    const CAnnotationArray& objects, const boost::shared_ptr<IScrivPageModel>& page)
{
    if (!page || !m_manager)
        return 1;
    const Voxtal::StringBuffer pageId(page->getPageGuid());
    const boost::shared_ptr<IAssessment> assessment = m_manager->getAssessment(m_assessmentGuid);
    // A title page has no answer, yet removing its statements is a change.
    if (assessment && masterHasStatementsAbout(SCRIVLET_URN.get() + pageId)) {
        // The deletion gives no result that is used here, so the search before it decides whether
        // this counts as a change.
        assessment->deleteQuestionOrTitle(pageId);
        m_dirty = true;
    }
    deleteAnnotationRdfFromPage(objects, page);
    return 1;
}

// Deletes the answer for a question object and the choice statements for objects that students
// respond with; other objects are left out. An empty list ends the method early, which
// addQuestionRdf relies on to remove page statements alone.
int CScrivletRdf::deleteAnnotationRdfFromPage(
    const CAnnotationArray& objects, const boost::shared_ptr<IScrivPageModel>& page)
{
    if (!page || objects.IsEmpty())
        return 1;
    const boost::shared_ptr<IQuestion> question = questionOf(Voxtal::StringBuffer(page->getPageGuid()));
    if (!question)
        return 1;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        // The page model keeps these kinds apart for this walk.
        if (!CPageObjectMap::CarriesResponses(object))
            continue;
        if (object->GetAnnotationType() == ANNOTATION_QUESTION) {
            // deleteAnswer reports whether it removed something, so no search is needed beforehand
            // as it is for choices.
            if (question->deleteAnswer())
                m_dirty = true;
        } else if (CAnnotationManipulator::IsAnnotationStudentsUseToRespond(object)) {
            const Voxtal::StringBuffer guid = ScrivletRdfPagesObjectGuid(object);
            // An object without a guid cannot be addressed in the graph. For the rest the search
            // shows whether there is anything to delete, and only then does the dirty flag rise.
            if (guid.length() > 0 && masterHasStatementsAbout(SCRIVLET_URN.get() + guid)) {
                question->deleteChoice(guid);
                m_dirty = true;
            }
        }
    }
    return 1;
}

// ---- Title page and assessment ----

Voxtal::StringBuffer CScrivletRdf::getAssessmentInfoFromMasterGraph(
    enumAssessmentAttr attribute, const char16_t* pageUrn, const char16_t* defaultValue, bool copied)
{
    // The fallback is returned when the page reference is no URN or there is no title handle, and
    // it is handed to the title for its own use. An attribute outside the known range gives an
    // empty text instead.
    const Voxtal::StringBuffer fallback(defaultValue);
    if (!beginsWithScrivletUrn(pageUrn))
        return fallback;
    Voxtal::StringBuffer id = reducedId(pageUrn);
    // With copied set, the title is looked up under the page's old id, since the kept copy does
    // not know the new one.
    if (copied)
        id = lookUpPageResourceId(id);
    // Relies on eAttrTitle being the first and eAttrRememberNames the last value of the
    // enumeration. A new attribute has to be placed between them and needs its own case below.
    if (attribute < eAttrTitle || attribute > eAttrRememberNames)
        return Voxtal::StringBuffer();
    const boost::shared_ptr<ITitle> title = titleOf(id);
    if (!title)
        return fallback;
    switch (attribute) {
    case eAttrTitle:
        return title->getAssessmentTitle(fallback, copied);
    case eAttrTopic:
        return title->getAssessmentTopic(fallback, copied);
    case eAttrType:
        return title->getAssessmentType(fallback, copied);
    case eAttrTimeLimit:
        return title->getAssessmentTimeLimit(fallback, copied);
    case eAttrSubject:
        return title->getAssessmentSubject(fallback, copied);
    case eAttrFeedback:
        return title->getAssessmentFeedback(fallback, copied);
    case eAttrDisplayAverage:
        return title->getAssessmentDisplayAverage(fallback, copied);
    case eAttrDisplayCorrect:
        return title->getAssessmentDisplayCorrect(fallback, copied);
    case eAttrRememberNames:
        return title->getRememberNames(fallback, copied);
    }
    // Reached only by a value within the range that has no case above.
    return Voxtal::StringBuffer();
}

// Gathers the title page values and writes them to the graph the flags choose. It returns false if
// the page has no URN, no record or no assessment, or if the write was refused.
bool CScrivletRdf::addTitleRdf(
    const boost::shared_ptr<IScrivPageModel>& page, bool fromKeptCopy, bool toTemporary, bool toSerialize)
{
    if (!page || !m_manager)
        return false;
    const Voxtal::StringBuffer pageUrn(page->GetPageUrn());
    if (!beginsWithScrivletUrn(pageUrn))
        return false;
    // A cover page always has its record; without one there are no values
    // to write, and the page is not taken for the lesson's front matter.
    const CVoxtalPageAttr* attributes = page->GetVoxtalPageAttr();
    const boost::shared_ptr<CVoxtalPageAttr::STitlePage> record
        = attributes ? attributes->m_titlePage : boost::shared_ptr<CVoxtalPageAttr::STitlePage>();
    if (!record)
        return false;
    const Voxtal::StringBuffer id = reducedId(pageUrn);
    // addAssessmentRdf needs this URN, so a title page has to be added before the assessment is.
    // It is set even when only a copy is being written.
    m_frontMatterUrn = pageUrn;
    // Reads each value from the graph, or from the kept copy under the old id, and uses the second
    // argument if there is none. Stored values thus win over those of the page record.
    auto read = [&](enumAssessmentAttr attribute, const Voxtal::StringBuffer& fallback) {
        return getAssessmentInfoFromMasterGraph(attribute, pageUrn, fallback, fromKeptCopy);
    };
    const Voxtal::StringBuffer title = read(eAttrTitle, Voxtal::StringBuffer(record->title));
    const Voxtal::StringBuffer subject = read(eAttrSubject, Voxtal::StringBuffer(record->subject));
    const Voxtal::StringBuffer type = read(eAttrType, Voxtal::StringBuffer(record->typeTitle));
    const Voxtal::StringBuffer topic = read(eAttrTopic, Voxtal::StringBuffer(record->topic));
    // These four settings are not taken from the page record, so their fallbacks are fixed:
    // feedback after the assessment, no average, no correct answers, and names remembered.
    const Voxtal::StringBuffer feedback = read(eAttrFeedback, FB_AFTERASSESSMENT.get());
    const Voxtal::StringBuffer average = read(eAttrDisplayAverage, CAFB_NEVER.get());
    const Voxtal::StringBuffer shown = read(eAttrDisplayCorrect, DC_NEVER.get());
    const Voxtal::StringBuffer names = read(eAttrRememberNames, u"true");

    const boost::shared_ptr<IAssessment> assessment = m_manager->getAssessment(m_assessmentGuid);
    // The display of correct answers is passed before the average, the reverse of the order in
    // which they are read above. Both have the same type, so the compiler would not notice a swap.
    const bool added = assessment
        && assessment->addTitlePage(id, title, subject, topic, type, feedback, shown, average, names,
            fromKeptCopy, toTemporary, toSerialize);
    if (added && !toTemporary && !toSerialize)
        m_dirty = true;
    return added;
}

// Writes a title page from the given title and type with fixed settings instead of page or graph
// values. It goes to the temporary graph, so the dirty flag stays as it is.
bool CScrivletRdf::addAccumulationAssessmentTitlePage(
    const boost::shared_ptr<IScrivPageModel>& page, const char16_t* title, const char16_t* typeTitle)
{
    if (!page || !m_manager)
        return false;
    const Voxtal::StringBuffer pageUrn(page->GetPageUrn());
    if (!beginsWithScrivletUrn(pageUrn))
        return false;
    // Set here as well, so that addAssessmentRdf can follow without a call of addTitleRdf.
    m_frontMatterUrn = pageUrn;
    const boost::shared_ptr<IAssessment> assessment = m_manager->getAssessment(m_assessmentGuid);
    return assessment
        && assessment->addTitlePage(reducedId(pageUrn), Voxtal::StringBuffer(title), Voxtal::StringBuffer(),
            Voxtal::StringBuffer(), Voxtal::StringBuffer(typeTitle), FB_AFTERASSESSMENT.get(), DC_NEVER.get(),
            CAFB_NEVER.get(), Voxtal::StringBuffer(u"true"), false, true, false);
}

// Needs the front matter URN that adding a title page sets; without it nothing is written and the
// result is false.
bool CScrivletRdf::addAssessmentRdf()
{
    if (!m_manager || !beginsWithScrivletUrn(m_frontMatterUrn))
        return false;
    if (!m_manager->addAssessment(m_assessmentGuid, reducedId(m_frontMatterUrn)))
        return false;
    m_dirty = true;
    return true;
}

Voxtal::StringBuffer CScrivletRdf::rdfForAssessmentActivation()
{
    // The new id has to be in place before addAssessmentRdf, which registers the assessment under
    // it. If that registration is refused, the text is still produced, from whatever the graph
    // holds.
    resetAssessmentGuid();
    addAssessmentRdf();
    return m_manager ? m_manager->serializeGraphToString(true, false) : Voxtal::StringBuffer();
}

// Picks the title's update method by attribute. The result is 1 even if nothing was written; the
// dirty flag is the only sign of a change. The range test relies on the same order of the
// enumeration as getAssessmentInfoFromMasterGraph.
int CScrivletRdf::updateAssessmentTitlePage(
    enumAssessmentAttr attribute, const char16_t* page, const char16_t* value)
{
    if (attribute < eAttrTitle || attribute > eAttrRememberNames || Voxtal::IsEmptyString(page))
        return 1;
    const boost::shared_ptr<ITitle> title = titleOf(Voxtal::StringBuffer(page));
    if (!title)
        return 1;
    const Voxtal::StringBuffer text(value);
    bool written = false;
    switch (attribute) {
    case eAttrTitle:
        written = title->updateAssessmentTitle(text);
        break;
    case eAttrTopic:
        written = title->updateAssessmentTopic(text);
        break;
    case eAttrType:
        written = title->updateAssessmentType(text);
        break;
    case eAttrTimeLimit:
        written = title->updateAssessmentTimeLimit(text);
        break;
    case eAttrSubject:
        written = title->updateAssessmentSubject(text);
        break;
    case eAttrFeedback:
        written = title->updateAssessmentFeedback(text);
        break;
    case eAttrDisplayAverage:
        written = title->updateAssessmentAverageFeedback(text);
        break;
    case eAttrDisplayCorrect:
        written = title->updateAssessmentDisplayCorrectAnswer(text);
        break;
    case eAttrRememberNames:
        written = title->updateRememberNames(text);
        break;
    }
    if (written)
        m_dirty = true;
    return 1;
}

// Shares the checks and the dirty flag handling of updateAssessmentTitlePage, and so returns 1 in
// every case too.
int CScrivletRdf::updateAssessmentFeedback(const char16_t* page, const char16_t* value)
{
    return updateAssessmentTitlePage(eAttrFeedback, page, value);
}

int CScrivletRdf::updateRememberNames(const char16_t* page, const char16_t* value)
{
    return updateAssessmentTitlePage(eAttrRememberNames, page, value);
}

// Unlike updateAssessmentTitlePage, this reports whether something was written.
bool CScrivletRdf::updateCorrectAnswerFeedback(const char16_t* page, const char16_t* value)
{
    const Voxtal::StringBuffer reference(page);
    // A reference can arrive as the word "null"; it names no page and is refused like an empty
    // one.
    if (reference.length() == 0 || reference == u"null")
        return false;
    const boost::shared_ptr<ITitle> title = titleOf(reference);
    const bool written = title && title->updateAssessmentDisplayCorrectAnswer(Voxtal::StringBuffer(value));
    if (written)
        m_dirty = true;
    return written;
}

bool CScrivletRdf::updateAverageFeedback(const char16_t* page, const char16_t* value)
{
    const Voxtal::StringBuffer reference(page);
    if (reference.length() == 0 || reference == u"null")
        return false;
    // Takes a page URN as well as a bare id.
    const boost::shared_ptr<ITitle> title = titleOf(optionallyReduced(page));
    const Voxtal::StringBuffer text(value);
    const bool written = title && title->updateAssessmentAverageFeedback(text);
    if (written)
        m_dirty = true;
    return written;
}

// Empty without a manager or a resource; the resource can be given as a URN or as a bare id.
Voxtal::StringBuffer CScrivletRdf::getAssessmentRole(const char16_t* resource)
{
    if (!m_manager || Voxtal::IsEmptyString(resource))
        return Voxtal::StringBuffer();
    return m_manager->getAssessmentRole(optionallyReduced(resource));
}

// ---- Question attributes ----

bool CScrivletRdf::updatePoints(const char16_t* page, boost::shared_ptr<IScrivPageController> controller,
    boost::shared_ptr<CQuestionAttributes> attributes, ANNOTATION_ID question, const char16_t* points)
{
    if (Voxtal::IsEmptyString(page))
        return false;
    const boost::shared_ptr<IQuestion> handle = questionOf(optionallyReduced(page));
    const Voxtal::StringBuffer text(points);
    // A refused update ends here, before the attributes are touched, so the record never shows
    // points the graph did not take. Callers that want the record changed regardless set it
    // themselves, as updateAnswerChoiceValue does.
    if (!handle || !handle->updatePoints(text))
        return false;
    if (attributes)
        attributes->m_strPoints = ScrivletRdfPagesNarrow(text);
    // The controller gets the attributes only after they hold the new points.
    ScrivletRdfPagesHandOver(controller, question, attributes);
    m_dirty = true;
    return true;
}

bool CScrivletRdf::updateMathGradingOption(const char16_t* page,
    boost::shared_ptr<IScrivPageController>& controller, boost::shared_ptr<CQuestionAttributes>& attributes,
    ANNOTATION_ID question, const char16_t* option)
{
    if (Voxtal::IsEmptyString(page))
        return false;
    const boost::shared_ptr<IQuestion> handle = questionOf(Voxtal::StringBuffer(page));
    const Voxtal::StringBuffer text(option);
    // As in updatePoints, a refusal leaves the attributes, the controller and the dirty flag as
    // they were.
    if (!handle || !handle->updateMathGradingOption(text))
        return false;
    if (attributes)
        attributes->m_strMathGradingOption = CAtlString(text);
    ScrivletRdfPagesHandOver(controller, question, attributes);
    m_dirty = true;
    return true;
}

// Returns true even if the graph was not changed, because the note still reaches the attributes.
bool CScrivletRdf::updateNote(const char16_t* page, boost::shared_ptr<IScrivPageController>& controller,
    boost::shared_ptr<CQuestionAttributes>& attributes, ANNOTATION_ID question, const char16_t* note)
{
    const Voxtal::StringBuffer text(note);
    if (!Voxtal::IsEmptyString(page)) {
        const boost::shared_ptr<IQuestion> handle = questionOf(Voxtal::StringBuffer(page));
        if (handle && handle->updateNote(text))
            m_dirty = true;
    }
    // The record follows the edit even when the graph could not.
    if (attributes)
        attributes->m_strExplanation = CAtlString(text);
    ScrivletRdfPagesHandOver(controller, question, attributes);
    return true;
}

// Follows updateNote: the graph is updated if there is a page and a question, while the attributes
// and the controller take the tags in either case.
bool CScrivletRdf::updateTag(const char16_t* page, boost::shared_ptr<IScrivPageController>& controller,
    boost::shared_ptr<CQuestionAttributes>& attributes, ANNOTATION_ID question, const char16_t* tags)
{
    const Voxtal::StringBuffer text(tags);
    if (!Voxtal::IsEmptyString(page)) {
        const boost::shared_ptr<IQuestion> handle = questionOf(Voxtal::StringBuffer(page));
        if (handle && handle->updateTag(text))
            m_dirty = true;
    }
    if (attributes)
        attributes->m_strTags = CAtlString(text);
    ScrivletRdfPagesHandOver(controller, question, attributes);
    return true;
}

// Brings format and label style in the graph into line with the page's question object. The result
// is 1 in every case.
int CScrivletRdf::updateQuestionFromMasterGraph(const boost::shared_ptr<IScrivPageModel>& page)
{
    if (!page)
        return 1;
    auto attributes = boost::make_shared<CQuestionAttributes>();
    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        // The first question object decides; the attributes stay empty if there is none.
        if (objects[i] && objects[i]->GetAnnotationType() == ANNOTATION_QUESTION) {
            CQuestionUtilities::GetQuestionAttributes(objects[i], attributes);
            break;
        }
    }
    // An empty format means that no question object supplied one, and writing it would replace the
    // stored format with nothing.
    if (attributes->m_strFormat.IsEmpty())
        return 1;
    const boost::shared_ptr<IQuestion> question = questionOf(Voxtal::StringBuffer(page->getPageGuid()));
    if (question
        && question->updateQuestion(
            Voxtal::StringBuffer(attributes->m_strFormat), Voxtal::StringBuffer(attributes->m_strLabelStyle)))
        m_dirty = true;
    return 1;
}

// Replaces the correct answer of a question in the graph and in the attributes, adjusts the points
// and tells the notifier. values holds the answer text for numeric, short and math questions, of
// which the first entry counts, and choice guids for the others. An empty list clears the answer.
int CScrivletRdf::updateAnswerChoiceValue(const char16_t* page, boost::shared_ptr<IScrivPageModel> model,
    boost::shared_ptr<IScrivPageController> controller, boost::shared_ptr<CQuestionAttributes> attributes,
    ANNOTATION_ID question, const Voxtal::StringList& values, bool flag)
{
    (void)flag;
    // A call without page, model or attributes ends before anything is written, and the notifier
    // is not told either.
    if (Voxtal::IsEmptyString(page) || !model || !attributes)
        return 1;
    const Voxtal::StringBuffer reference(page);
    // Has to be read before the updates below, since the notifier is given the former answers next
    // to the new ones.
    const Voxtal::StringBuffer oldValue = getAnswerValueFromMasterGraph(page, u"");
    // The three type tests below accept only full URNs, so a bare id of up to 30 characters gets
    // the prefix; from 31 on the reference is taken as a URN already.
    const Voxtal::StringBuffer pageUrn
        = reference.length() > ScrivletRdfPagesBareIdLength ? reference : SCRIVLET_URN.get() + reference;
    const bool numeric = isNumericQuestion(pageUrn);
    const bool shortAnswer = isShortAnswerQuestion(pageUrn);
    const bool math = isMathQuestion(pageUrn);
    const Voxtal::StringList oldAnswers
        = fromChoiceValueToAnnotationList(oldValue, numeric || shortAnswer || math);

    const bool clearing = *values.Count == 0;
    // Starts as true if the question had no answer so far, which later leads to a first point. The
    // list of old answers decides, not the raw text.
    bool added = *oldAnswers.Count == 0;
    const Voxtal::StringBuffer newValue = clearing ? Voxtal::StringBuffer() : Voxtal::StringBuffer(values[0]);
    const Voxtal::StringBuffer pageId(model->getPageGuid());
    bool written = false;
    if (numeric) {
        // An earlier lack of an answer does not by itself give a numeric question the one point
        // below.
        added = false;
        if (const boost::shared_ptr<IQuestion> handle = questionOf(pageId))
            written = handle->updateNumericOrFractionAnswer(newValue, newValue, added);
        // The type test does not tell fraction from decimal, so the format in the attributes
        // decides which one is stored.
        const Voxtal::StringBuffer format
            = attributes->m_strFormat == "fraction" ? QF_FRACTION.get() : QF_DECIMAL.get();
        // The call stands to the left of the "or" so that it runs in any case; the other way
        // round, a written answer would keep the format from being updated.
        if (const boost::shared_ptr<IQuestion> handle = questionOf(pageId))
            written = handle->updateQuestionFormat(format) || written;
        // The attributes take the new text even if the graph refused it.
        attributes->m_strCorrect = CAtlString(newValue);
    } else if (shortAnswer && !math) {
        if (const boost::shared_ptr<IQuestion> handle = questionOf(pageId))
            written = handle->updateTextAnswer(newValue, added);
        attributes->m_strCorrect = CAtlString(newValue);
    } else if (math) {
        added = false;
        if (const boost::shared_ptr<IQuestion> handle = questionOf(pageId))
            written = handle->updateMathAnswer(newValue, added);
        // As with numeric questions, the format update stands first so that it is not skipped
        // after a written answer.
        if (const boost::shared_ptr<IQuestion> handle = questionOf(pageId))
            written = handle->updateQuestionFormat(QF_MATH.get()) || written;
        attributes->m_strCorrect = CAtlString(newValue);
    } else {
        CComPtr<IAnnotation4Base> questionObject;
        CAnnotationArray choices;
        model->GetQuestionParts(questionObject, choices);
        Voxtal::StringBuffer valueText;
        Voxtal::StringBuffer labels;
        // Turns choice guids into the stored values for the graph and into position numbers for
        // the attributes. Guids whose choice value is not found are left out of both.
        for (int i = 0; i < *values.Count; ++i) {
            const Voxtal::StringBuffer answer(values[i]);
            const boost::shared_ptr<IQuestion> handle = questionOf(pageId);
            bool notFound = true;
            const Voxtal::StringBuffer value
                = handle ? handle->getChoiceValue(answer, &notFound, false) : Voxtal::StringBuffer();
            if (notFound)
                continue;
            ScrivletRdfPagesAppend(valueText, value);
            // Labels count from 1 by position: if values names the first and third of three
            // choices, labels becomes "1 3", the form getCorrectChoice reads.
            for (size_t j = 0; j < choices.GetCount(); ++j) {
                if (ScrivletRdfPagesObjectGuid(choices[j]) == answer)
                    ScrivletRdfPagesAppend(
                        labels, Voxtal::StringBuffer(CAtlString(std::to_wstring(j + 1).c_str())));
            }
        }
        attributes->m_strCorrect = clearing ? CAtlString() : CAtlString(labels);
        if (const boost::shared_ptr<IQuestion> handle = questionOf(pageId))
            written = handle->updateChoiceAnswer(valueText, clearing, added);
    }

    // Clearing is tested first, so clearing a question that had no answer sets 0 points and not 1.
    if (clearing) {
        // Set directly, because updatePoints leaves the attributes alone if the graph refuses the
        // points.
        attributes->m_strPoints = "0";
        updatePoints(page, controller, attributes, question, u"0");
    } else if (added) {
        attributes->m_strPoints = "1";
        updatePoints(page, controller, attributes, question, u"1");
    }
    // Repeated here since updatePoints may not have run or may have been refused, and the
    // controller still needs the new correct answer.
    ScrivletRdfPagesHandOver(controller, question, attributes);
    if (written)
        m_dirty = true;
    // The notifier is told even if the graph was not changed, and it comes last so that the graph
    // and the attributes are up to date when it acts.
    if (m_notifier) {
        const char16_t* text = page;
        m_notifier->SVRdfUpdated(1, text, oldAnswers, values);
    }
    return 1;
}
