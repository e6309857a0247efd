// Assessment questions on a page: building one from a description, keeping
// its objects and response metadata in step, its choices, pairs and labels.

#include "CAnnotationManipulator.h"
#include "CBasicLayoutManager.h"
#include "CBoolProp.h"
#include "CCorrectnessProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CPageGeometry.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivPageSelection.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CToolManager.h"
#include "CVoxtalPageAttr.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IAnnotationMatching.h"
#include "IAnnotationOrdering.h"
#include "IFlashPanel.h"
#include "IScrivPageSelection.h"
#include "IVoxtalSVManager.h"
#include "StringResources.h"
#include "TiXmlHelper.h"
#include "Voxtal/SuiteFeatures.h"

#include <QString>
#include <QTextCodec>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <chrono>
#include <random>
#include <tinyxml.h>
#include <vector>

namespace {

// The response software asks at most this many choices.
const size_t kQuestionsMaxChoices = 10;
// Handed to AlignWholeQuestionAnnotation whenever a part is laid out from the right side, so it
// has to agree with the width the other raw positions on the page are measured in.
const float kQuestionsPageWidth = 800;
// Height CreateQuestion gives the answer box. addShortAnswer uses the taller value below instead.
const float kQuestionsAnswerBoxHeight = 37;
const float kQuestionsAddedAnswerBoxHeight = 100;
const ANNOTATION_TYPE kQuestionsLabelType = ANNOTATION_TYPE(13);
// Stands for the user in changes that belong to no particular pointer, and is the fallback when
// there is no tool manager to ask.
const POINTER_ID kQuestionsAllUsers(0xFFFFFFFFu);
// The result of the ID-returning methods here when they could not do their work, so callers
// compare against it instead of testing for zero.
const ANNOTATION_ID kQuestionsNoId = 0xFFFFFFFFu;

// Relabelling choices and converting an object are credited to the pointer in use. The global tool
// manager may be null, and then the change counts as one for all users.
POINTER_ID QuestionsActingPointer()
{
    return pGlobalToolManager_G ? pGlobalToolManager_G->GetCurrentPointerId() : kQuestionsAllUsers;
}

// The comparison is exact and case-sensitive: "Choice" does not match "choice". The checks for
// "ordering" further down use CompareNoCase instead, so the two are not interchangeable.
bool QuestionsIsOneOf(const CAtlStringA& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text == word)
            return true;
    }
    return false;
}

// These formats are answered in a box and have no choices of their own. When choices do turn up on
// such a question, AddQuestionChoice and RenumberQuestionLabels change its format to "choice".
bool QuestionsIsAnswerBoxFormat(const CAtlStringA& format)
{
    return QuestionsIsOneOf(format, { "short-answer", "fraction", "numeric" });
}

// The GUID a description names: what follows the second colon, else all of it.
CAtlString QuestionsReducedGuid(const CAtlString& text)
{
    const int length = text.GetLength();
    int colons = 0;
    for (int i = 0; i < length; ++i) {
        // For "urn:guid:abc" the second colon is at index 8, and Mid(9) gives "abc". With nothing
        // after the second colon, as in "a:b:", the whole text comes back, and its colons then
        // make QuestionsIsSafeGuid refuse it.
        if (text[i] == L':' && ++colons == 2)
            return i + 1 < length ? text.Mid(i + 1) : text;
    }
    return text;
}

// Page and choice GUIDs name RDF resources and gradebook URNs: only plain
// identifier characters may go there.
bool QuestionsIsSafeGuid(const CAtlString& guid)
{
    if (guid.IsEmpty())
        return false;
    // Spelled-out ASCII ranges keep the answer independent of the locale, so an accented letter is
    // refused everywhere. CreateQuestion does not fail on a refused GUID; it just leaves that GUID
    // unset.
    for (int i = 0; i < guid.GetLength(); ++i) {
        const wchar_t c = guid[i];
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')
            || c == L'.' || c == L'-' || c == L'_';
        if (!plain)
            return false;
    }
    return true;
}

// Decodes the text just for the converter's counters. invalidChars reports malformed bytes;
// remainingChars reports a sequence cut off at the end, such as a lone lead byte, which would not
// count as invalid.
bool QuestionsIsUtf8(const CAtlStringA& text)
{
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    if (!codec)
        return false;
    QTextCodec::ConverterState state;
    codec->toUnicode(text.GetString(), text.GetLength(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

CAtlStringA QuestionsUtf8(const CAtlString& text)
{
    // Goes through QString because building a CAtlStringA straight from wide text converts to the
    // ANSI code page and can lose characters. The result ends at the first embedded null.
    return CAtlStringA(QString::fromWCharArray(text.GetString(), text.GetLength()).toUtf8().constData());
}

// Position and size in raw page units. A null object gives the default rectangle, so callers can
// measure without checking first.
RectF QuestionsRaw(IAnnotation4Base* object)
{
    RectF r;
    if (object)
        object->get_RawPosition(&r);
    return r;
}

// Uses the overload that returns four edges, unlike QuestionsRaw, which returns a rectangle with
// width and height. A null object gives 0.
float QuestionsBottom(IAnnotation4Base* object)
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    if (object)
        object->get_RawPosition(&left, &top, &right, &bottom);
    return bottom;
}

// Parts of a right-to-left interface are mirrored to the page's right side.
void QuestionsAlignForInterface(IAnnotation4Base* object, float margin)
{
    // The interface language decides here. AddQuestionChoice makes the same two changes but goes
    // by the direction of the question itself, so a part added later follows its question.
    if (!CBasicLayoutManager::GUILang()->IsUIRightToLeft())
        return;
    CQuestionUtilities::AlignWholeQuestionAnnotation(object, false, margin, kQuestionsPageWidth);
    object->PutProperty(CBoolProp(PROPERTYID(122), false));
}

// QueryInterface writes an owned reference straight into the smart pointer, which releases it
// later. A null object or an unsupported interface both give an empty pointer, so one null test at
// the caller covers both.
template <class Face> CComPtr<Face> QuestionsFace(IUnknown* object, const _GUID& iid)
{
    CComPtr<Face> face;
    if (object)
        object->QueryInterface(iid, reinterpret_cast<void**>(&face.p));
    return face;
}

// The page object behind a pairing face. The pieces hand out their
// content for the page-object interface, so the page's objects are asked.
template <class Face>
CComPtr<IAnnotation4Base> QuestionsOwnerOf(
    const boost::shared_ptr<CScrivPageModel>& model, Face* face, const _GUID& iid)
{
    // The search compares interface pointers, asking each page object for the same face. A piece
    // that is no longer among the page's objects therefore has no owner, and the result is empty,
    // as it is for a null face.
    if (!face)
        return {};
    CAnnotationArray objects;
    model->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (QuestionsFace<Face>(objects[i], iid).p == face)
            return objects[i];
    }
    return {};
}

// One choice of a description, read before anything on the page changes.
struct QuestionsChoiceText {
    // The two flags tell a missing attribute from an empty one: a value that is present but empty
    // is still stored on the choice, while a missing one leaves the property alone.
    bool hasGuid = false;
    CAtlString guid;
    bool hasValue = false;
    CAtlString value;
    CAtlString text;
    int label = 0;
};

// A label that is there and starts with a number.
bool QuestionsReadLabel(TiXmlElement* element, int& label)
{
    // Leaves label untouched unless it returns true, so the caller can fill in its own number
    // after a failure.
    const char* raw = element->Attribute("label");
    if (!raw)
        return false;
    // Skips one sign before looking for a digit, so "-3" passes while "", "-", "abc" and " 3"
    // fail. For an empty string digits points at the terminator, which is no digit either.
    const char* digits = (*raw == '-' || *raw == '+') ? raw + 1 : raw;
    if (*digits < '0' || *digits > '9')
        return false;
    long value = 0;
    if (FAILED(CXMLElementReader::GetLongAttributeFromNode(
            element, "label", &value, CAtlString(kQuestionChoiceLabelDescription))))
        return false;
    label = int(value);
    return true;
}

} // namespace

// Gives the factor that makes the widest choice fit CHOICE_WIDTH, never above 1, so narrow choices
// are not stretched. Widths of half and twice CHOICE_WIDTH give min(1, 2, 0.5) = 0.5. An empty
// list gives 1.
float CScrivPageController::CommonQuestionChoiceScale(const std::vector<float>& widths)
{
    // Widths of zero or less would make the factor infinite or flip it.
    float scale = 1.0f;
    for (float width : widths) {
        if (width > 0)
            scale = std::min(scale, CQuestionUtilities::CHOICE_WIDTH / width);
    }
    return scale;
}

// Works in two halves. Up to the creation of the question object a failure returns an error with
// the page unchanged; after that the method returns S_OK, and a box or choice that cannot be made
// is simply left out.
HRESULT CScrivPageController::CreateQuestion(const CAtlStringA& questionXml, CFontInfo* font, bool junior)
{
    // Declared at method level because font may point to it until the last choice is made; inside
    // the if block it would be gone too early.
    CFontInfo fallback(CAtlString(L"Arial"), 1, 28, true, false, false, 0);
    if (!font)
        font = &fallback;

    // One question to a page: a second would lay its choices over the
    // first one's, and results would name either. A page that holds a
    // question, or parts of one, is refused as it is; the host puts a new
    // question on a page of its own, and FixQuestion(true) clears a page.
    {
        // The three results are tested separately, since leftovers of a question can be on the
        // page without the question text itself. FixQuestion clears the same three groups.
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray parts;
        CAnnotationArray others;
        if (m_model->GetQuestionParts(question, parts, others) || !parts.IsEmpty() || !others.IsEmpty())
            return E_UNEXPECTED;
    }

    // The whole description is read and checked before the page changes, so
    // a refused one leaves no question page without a question.
    if (!QuestionsIsUtf8(questionXml))
        return E_INVALIDARG;
    // The document owns its nodes, and root and the choice elements are raw pointers into it, so
    // it has to live until the nested annotation has been read further down.
    const boost::shared_ptr<TiXmlDocument> description = boost::make_shared<TiXmlDocument>();
    const HRESULT parsed = TiXmlHelper::InitializeTiXmlDocumentFromText(description, questionXml.GetString());
    if (FAILED(parsed))
        return parsed;
    // FirstChildElement passes over an XML declaration and comments, so root is the first real
    // element. Its name must match in exact case.
    TiXmlElement* root = description->FirstChildElement();
    if (!root || CAtlStringA(root->Value()) != "question")
        return E_INVALIDARG;

    CAtlString guid;
    const bool hasGuid = SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(
        root, "guid", guid, CAtlString(kQuestionGuidDescription)));
    // From here on an attribute whose result is not checked is optional, and its string stays as
    // it was, empty. The format is required, and so is the label style for formats that show
    // labels.
    CAtlString plainText;
    CXMLElementReader::GetTextAttributeFromNodeW(
        root, "plaintext", plainText, CAtlString(kQuestionPlainTextDescription));
    CAtlStringA tags;
    CXMLElementReader::GetTextAttributeFromNode(root, "tags", tags, CAtlString(kQuestionTagsDescription));
    CAtlStringA correct;
    CXMLElementReader::GetTextAttributeFromNode(
        root, "correct", correct, CAtlString(kQuestionCorrectDescription));
    CAtlStringA points;
    CXMLElementReader::GetTextAttributeFromNode(
        root, "points", points, CAtlString(kQuestionPointsDescription));
    CAtlStringA explanation;
    CXMLElementReader::GetTextAttributeFromNode(
        root, "explanation", explanation, CAtlString(kQuestionExplanationDescription));
    CAtlStringA format;
    const HRESULT formatRead = CXMLElementReader::GetTextAttributeFromNode(
        root, "format", format, CAtlString(kQuestionFormatDescription));
    if (FAILED(formatRead))
        return formatRead;
    CAtlStringA labelStyle;
    // These formats may come without a label style. "matching" and "math" are not answer-box
    // formats, so their choices are still read and are laid out with an empty style.
    if (!QuestionsIsOneOf(format, { "short-answer", "numeric", "fraction", "matching", "math" })) {
        const HRESULT styleRead = CXMLElementReader::GetTextAttributeFromNode(
            root, "labelstyle", labelStyle, CAtlString(kQuestionLabelStyleDescription));
        if (FAILED(styleRead))
            return styleRead;
    }
    CAtlString mathGrading;
    CXMLElementReader::GetTextAttributeFromNodeW(
        root, "mathgradingoption", mathGrading, CAtlString(kQuestionMathGradingDescription));

    const bool answerBox = QuestionsIsAnswerBoxFormat(format);
    std::vector<QuestionsChoiceText> choices;
    // Choice elements under an answer-box format are skipped unread, so they cannot make the
    // description fail.
    if (!answerBox) {
        for (TiXmlElement* element = root->FirstChildElement("choice"); element;
             element = element->NextSiblingElement("choice")) {
            // An eleventh choice refuses the whole description instead of being dropped. This is
            // possible because nothing on the page has changed yet.
            if (choices.size() == kQuestionsMaxChoices)
                return E_INVALIDARG;
            QuestionsChoiceText choice;
            choice.hasGuid = SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(
                element, "guid", choice.guid, CAtlString(kQuestionChoiceGuidDescription)));
            choice.hasValue = SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(
                element, "choicevalue", choice.value, CAtlString(kQuestionChoiceValueDescription)));
            CXMLElementReader::GetTextAttributeFromNodeW(
                element, "plaintext", choice.text, CAtlString(kQuestionChoicePlainTextDescription));
            // A choice without a number takes its place in the description.
            if (!QuestionsReadLabel(element, choice.label))
                choice.label = int(choices.size() + 1);
            // The display text is worked out later from this number and the label style, so only
            // the plain number is kept here.
            choices.push_back(choice);
        }
    }

    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    const float size = font->m_Size;
    // The question is labelled "1" because a page holds just one. The two sizes passed add up to
    // QUESTION_WIDTH: for a font size of 28 they are 56 and QUESTION_WIDTH - 56.
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(CAtlString(L"1"),
        int(2 * size), plainText, int(CQuestionUtilities::QUESTION_WIDTH - 2 * size), format, labelStyle,
        correct, points, tags, explanation, mathGrading, font, workingSet.get());
    if (!question)
        return E_FAIL;

    // Set only once the question object exists, so a failed creation leaves neither the page kind
    // nor the dirty flag changed. FixQuestion writes the same kind for a page that holds a
    // question.
    m_model->GetVoxtalPageAttr()->m_kind = 2;
    m_dirty = true;

    // A GUID that fails the check is ignored and the page keeps the one it has, since a bad name
    // is no reason to refuse the question.
    if (hasGuid) {
        const CAtlString pageGuid = QuestionsReducedGuid(guid);
        if (QuestionsIsSafeGuid(pageGuid))
            m_model->setNewPageGuid(pageGuid.GetString());
    }

    // An optional object nested in the question. The surrounding tags are taken off because the
    // reader is given the content alone. This comes before the question is measured and placed, so
    // the question is positioned with the object already in it.
    if (TiXmlElement* inner = root->FirstChildElement("annotation")) {
        CAtlStringA xml;
        CXMLElementReader::GetNodeXML(inner, xml);
        xml.Replace("<annotation>", "");
        xml.Replace("</annotation>", "");
        CComPtr<IAnnotation4Base> object;
        if (SUCCEEDED(
                CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), nullptr, &object.p, false))
            && object) {
            float left = 0;
            float top = 0;
            float right = 0;
            float bottom = 0;
            object->get_RawPosition(&left, &top, &right, &bottom);
            // An object the reader left without a place is not shown.
            CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(question);
            // The right edge is not part of the test: left, top and bottom at zero are enough to
            // count as unplaced. The object goes in at index 1, and question is then taken from
            // the list that holds it.
            if (list && !(left == 0 && top == 0 && bottom == 0)) {
                list->InsertAnnotation(object, 1);
                question = QuestionsFace<IAnnotation4Base>(list, UUID_IAnnotation4Base);
            }
        }
    }

    const RectF questionRect = QuestionsRaw(question);
    // This overload takes edges, not a size, so width and height are added to the margins. The
    // question moves to the top left of the page and keeps its size.
    question->put_RawPosition(CQuestionUtilities::LEFT_MARGIN, CQuestionUtilities::TOP_MARGIN,
        CQuestionUtilities::LEFT_MARGIN + questionRect.Width,
        CQuestionUtilities::TOP_MARGIN + questionRect.Height, true);
    QuestionsAlignForInterface(question, CQuestionUtilities::LEFT_MARGIN);
    AddToForeground(AddToMasterList(question, true), 0xFFFFFFFFu, nullptr, kQuestionsAllUsers);
    // Read after the question has been placed, since the answer box or the first choice is
    // positioned from this edge.
    const float questionBottom = QuestionsBottom(question);

    if (answerBox) {
        // The second argument is true for "fraction" and "numeric" and false for "short-answer".
        CComPtr<IAnnotation4Base> box = CQuestionUtilities::CreateQuestionShortQuestionAnnotation(
            nullptr, format != "short-answer", SHORTANSWERCREATE_EMPTY_BOX);
        if (box) {
            float left = 0;
            float top = 0;
            float right = 0;
            float bottom = 0;
            box->get_RawPosition(&left, &top, &right, &bottom);
            // The box keeps the right edge it was made with, while its left edge goes to the
            // margin and its top to the question's lower edge. Its height is set to 37 whatever it
            // was before.
            box->put_RawPosition(CQuestionUtilities::LEFT_MARGIN, questionBottom, right,
                questionBottom + kQuestionsAnswerBoxHeight, true);
            QuestionsAlignForInterface(box, CQuestionUtilities::LEFT_MARGIN);
            AddToForeground(AddToMasterList(box, true), 0xFFFFFFFFu, nullptr, kQuestionsAllUsers);
        }
        return S_OK;
    }

    const float choiceLeft = CQuestionUtilities::LEFT_MARGIN + CQuestionUtilities::CHOICE_INDENT;
    float y = questionBottom + CQuestionUtilities::QUESTION_TO_CHOICE_SPACING;
    // made and widths run in parallel: entry i of both belongs to the same placed choice. A choice
    // that could not be created is skipped before either is filled, so both must be extended in
    // the same pass.
    std::vector<ANNOTATION_ID> made;
    std::vector<float> widths;
    for (const QuestionsChoiceText& text : choices) {
        const CAtlString body = CQuestionUtilities::MapBodyToDisplay(text.label, labelStyle, text.text);
        const CAtlString shown
            = CQuestionUtilities::MapLabelToDisplay(text.label, labelStyle, kQuestionsLabelType);
        CComPtr<IAnnotation4Base> choice = CQuestionUtilities::CreateQuestionChoiceAnnotation(
            text.label, shown, body, format, font, workingSet.get(), junior);
        if (!choice)
            continue;
        // Set before the choice goes into the master list, so the object is registered with its
        // GUID and value already on it.
        if (text.hasGuid) {
            const CAtlString choiceGuid = QuestionsReducedGuid(text.guid);
            if (QuestionsIsSafeGuid(choiceGuid))
                choice->PutProperty(CStringProp(PROPERTYID(71), choiceGuid));
        }
        if (text.hasValue)
            choice->PutProperty(CStringAProp(PROPERTYID(106), QuestionsUtf8(text.value)));
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        choice->get_RawPosition(&left, &top, &right, &bottom);
        // Width is taken from the edges, but the lower edge alone serves as the height, which
        // holds as long as a new choice is made with its top at 0.
        const float width = right - left;
        widths.push_back(width);
        choice->put_RawPosition(choiceLeft, y, choiceLeft + width, y + bottom, true);
        // Advances only for a choice that was placed, so a skipped one leaves no gap. With y at
        // 200 and a choice 40 high, the next one starts at 240 plus the spacing.
        y += bottom + CQuestionUtilities::CHOICE_TO_CHOICE_SPACING;
        QuestionsAlignForInterface(choice, choiceLeft);
        const ANNOTATION_ID id = AddToMasterList(choice, true);
        AddToForeground(id, 0xFFFFFFFFu, nullptr, kQuestionsAllUsers);
        made.push_back(id);
    }

    // One factor for all, so the choices keep their proportions.
    const float scale = CommonQuestionChoiceScale(widths);
    // A second pass is needed because the factor depends on the widest choice, known only after
    // all are made. Left, top and bottom are put back as read; just the right edge moves, so the
    // stacking stays valid.
    for (size_t i = 0; i < made.size(); ++i) {
        CComPtr<IAnnotation4Base> choice = m_model->FindInMasterList(made[i]);
        if (!choice || widths[i] <= 0)
            continue;
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        choice->get_RawPosition(&left, &top, &right, &bottom);
        choice->put_RawPosition(left, top, left + widths[i] * scale, bottom, true);
    }
    return S_OK;
}

// Brings three things into agreement: the question on the page, the page kind and the response
// metadata. Without remove, a question lacking metadata gets it, and metadata without a question
// is deleted. If both are there or both are missing, nothing changes.
long CScrivPageController::FixQuestion(bool remove)
{
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray parts;
    CAnnotationArray others;
    m_model->GetQuestionParts(question, parts, others);
    const CAtlString guid = m_model->getPageGuid();
    const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    // Without an RDF store this is false, so a page that has a question goes on to AddPageRdf and
    // is not taken for finished.
    const bool questionPage = rdf && rdf->isQuestionPage(guid, false);
    if (question && questionPage && !remove)
        return S_OK;

    CVoxtalPageAttr* kind = m_model->GetVoxtalPageAttr();
    if (remove) {
        kind->m_kind = 1;
        // A title page also has metadata in the store, so removal deletes it for that kind of page
        // too.
        if (questionPage || (rdf && rdf->isTitlePage(guid, false)))
            DeletePageRdf();
        RemoveFromForeground(
            question ? GetAnnotationIDForAnn(question.p) : kQuestionsNoId, kQuestionsAllUsers);
        // The arrays were filled before anything was removed and hold their own entries, so taking
        // objects off the foreground does not shift the indexes of this loop.
        for (CAnnotationArray* list : { &parts, &others }) {
            for (size_t i = 0; i < list->GetCount(); ++i) {
                IAnnotation4Base* object = (*list)[i];
                RemoveFromForeground(
                    object ? GetAnnotationIDForAnn(object) : kQuestionsNoId, kQuestionsAllUsers);
            }
        }
    } else if (question) {
        // The metadata writer goes by the page kind: it must say question first.
        kind->m_kind = 2;
        AddPageRdf();
    } else if (questionPage) {
        DeletePageRdf();
        kind->m_kind = 1;
    }
    return S_OK;
}

void CScrivPageController::LockAssessmentPageAnnotations()
{
    // The count is read again each time: a property change may replace objects.
    for (unsigned i = 0; i < m_model->GetForegroundAnnotationCount(); ++i) {
        // The reference held here keeps the object alive through the call, even if the property
        // change takes it off the page.
        if (CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i))
            object->PutProperty(CLongProp(PROPERTYID(5), 30));
    }
}

// This and the next three methods pass the request on to the response manager. The document may
// have none: the requests to clear results then return E_FAIL, and IsResponseInstalled answers
// false.
long CScrivPageController::InvokeClearResultsDialog(bool flag)
{
    IVoxtalSVManager* manager = m_document->GetSVVoxtalManager();
    return manager ? manager->InvokeClearResultsDialog(flag, true) : E_FAIL;
}

long CScrivPageController::ClearPageResults(const PAGE_ID& page)
{
    IVoxtalSVManager* manager = m_document->GetSVVoxtalManager();
    return manager ? manager->ClearPageResults(page) : E_FAIL;
}

long CScrivPageController::ClearResults(const CAtlString& key)
{
    IVoxtalSVManager* manager = m_document->GetSVVoxtalManager();
    return manager ? manager->ClearResults(key, false) : E_FAIL;
}

bool CScrivPageController::IsResponseInstalled() const
{
    IVoxtalSVManager* manager = m_document->GetSVVoxtalManager();
    return manager && manager->IsResponseInstalled();
}

// Bounds and piece are both checked before the page is marked dirty, so a refused call leaves no
// trace. SetMatchingPair uses this to bring two joined pieces to the same height.
long CScrivPageController::SetPuzzleHeight(ANNOTATION_ID id, RectF bounds)
{
    if (!CPageGeometry::Accepts(bounds))
        return E_INVALIDARG;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    CComPtr<IAnnotationMatching> piece = QuestionsFace<IAnnotationMatching>(object, UUID_IAnnotationMatching);
    if (!piece)
        return E_INVALIDARG;
    m_dirty = true;
    // Redrawn once before and once after the change, so that both the area the piece leaves and
    // the area it takes are painted.
    RedrawAnnotation(id);
    // Read before the piece changes, because the notification reports the old and the new
    // rectangle together.
    const RectF before = QuestionsRaw(object);
    piece->SetPuzzleHeight(bounds);
    m_document->GetNotifier()->AnnotationMoved(
        m_model->GetUniquePageID(), id, before, bounds, kQuestionsAllUsers);
    RedrawAnnotation(id);
    return S_OK;
}

long CScrivPageController::RestorePuzzleHeight(ANNOTATION_ID id)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    CComPtr<IAnnotationMatching> piece = QuestionsFace<IAnnotationMatching>(object, UUID_IAnnotationMatching);
    if (!piece)
        return E_INVALIDARG;
    m_dirty = true;
    RedrawAnnotation(id);
    const RectF before = QuestionsRaw(object);
    // An output argument: the piece fills in the rectangle it went back to, and the notification
    // passes that on as the new position.
    RectF restored(0, 0, 0, 0);
    piece->RestorePuzzleHeight(restored);
    m_document->GetNotifier()->AnnotationMoved(
        m_model->GetUniquePageID(), id, before, restored, kQuestionsAllUsers);
    RedrawAnnotation(id);
    return S_OK;
}

// Puts an empty box under the question text. RenumberQuestionLabels calls it when the last choice
// is gone. Without question text on the page there is nothing to place it under, and nothing
// happens.
void CScrivPageController::addShortAnswer()
{
    CAnnotationArray objects;
    m_model->GetAnnotationArray(objects);
    CComPtr<IAnnotation4Base> question;
    for (size_t i = 0; i < objects.GetCount() && !question; ++i) {
        if (CAnnotationManipulator::IsQuestionTextAnnotation(objects[i]))
            question = objects[i];
    }
    if (!question)
        return;
    // Asks for the same kind of box CreateQuestion makes for "numeric", which matches the format
    // RenumberQuestionLabels sets right after calling this.
    CComPtr<IAnnotation4Base> box = CQuestionUtilities::CreateQuestionShortQuestionAnnotation(
        nullptr, true, SHORTANSWERCREATE_EMPTY_BOX);
    if (!box)
        return;
    const float top = QuestionsBottom(question);
    float left = 0;
    float ignored = 0;
    float right = 0;
    // Top and bottom both land in ignored, as the box gets new ones: its top is the question's
    // lower edge and its height is fixed.
    box->get_RawPosition(&left, &ignored, &right, &ignored);
    box->put_RawPosition(
        CQuestionUtilities::LEFT_MARGIN, top, right, top + kQuestionsAddedAnswerBoxHeight, true);
    AddToForeground(AddToMasterList(box, true), 0xFFFFFFFFu, nullptr, kQuestionsAllUsers);
}

void CScrivPageController::removeShortAnswerDecorator()
{
    CAnnotationArray objects;
    m_model->GetAnnotationArray(objects);
    // Walks a copy of the page's object list, so removing a box does not make the loop step over
    // the next object.
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (CAnnotationManipulator::IsNumericInputAnnotation(object)
            || CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(object))
            RemoveFromForeground(GetAnnotationIDForAnn(object), kQuestionsAllUsers);
    }
}

// Adds one choice below the existing ones and returns its ID, or the no-ID value if the page has
// no question or the choice cannot be made. The steps depend on their order: settle format and
// label style, save them, create and place the choice, renumber, then notify.
ANNOTATION_ID CScrivPageController::AddQuestionChoice(
    const CFontInfo* font, const CAtlString& text, bool junior)
{
    m_dirty = true;
    CFontInfo fallback(CAtlString(L"Arial"), 1, 28, true, false, false, 0);
    if (!font)
        font = &fallback;
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    m_model->GetQuestionParts(panel, question, choices);
    if (!question)
        return kQuestionsNoId;
    const ANNOTATION_ID questionId = GetAnnotationIDForAnn(question.p);
    // Read twice into separate objects on purpose: attributes is edited below, while old must stay
    // as it was for the change notification and for the former answer.
    const boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    const boost::shared_ptr<CQuestionAttributes> old = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    CQuestionUtilities::GetQuestionAttributes(question, old);
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    const RectF questionRect = QuestionsRaw(question);

    // The master list hands out the ID that the foreground needs, so it comes first. Alignment
    // follows the question's language direction and uses the margin for this object's type.
    auto place = [&](IAnnotation4Base* choice) {
        const ANNOTATION_ID id = AddToMasterList(choice, true);
        AddToForeground(id, 0xFFFFFFFFu, nullptr, kQuestionsAllUsers);
        if (!CQuestionUtilities::GetQuestionAnnotationLanguageDirection(question)) {
            CQuestionUtilities::AlignWholeQuestionAnnotation(choice, false,
                CQuestionUtilities::GetQuestionAnnotationMargin(choice->GetAnnotationType()),
                kQuestionsPageWidth);
            choice->PutProperty(CBoolProp(PROPERTYID(122), false));
        }
        return id;
    };

    if (QuestionsIsAnswerBoxFormat(attributes->m_strFormat)) {
        // An answer-box question turns into a choice question; its answer
        // becomes the first choice.
        removeShortAnswerDecorator();
        attributes->m_strFormat = "choice";
        attributes->m_strLabelStyle = "upper-alpha";
        attributes->m_strTags.Empty();
        // The former answer becomes a choice only if there are none yet. If choices are already
        // there, just the format and the label style change.
        if (choices.IsEmpty()) {
            SetQuestionAttributes(questionId, attributes);
            // Taken from old, the untouched copy. A question without a correct answer gets a
            // translated prompt, so the first choice is not blank.
            CAtlString body = old->m_strCorrect;
            if (body.IsEmpty())
                body = CAtlString(GetTranslatedString("<<double-click to edit>>", "Voxtal"));
            CComPtr<IAnnotation4Base> first = CQuestionUtilities::CreateQuestionChoiceAnnotation(1,
                CQuestionUtilities::MapLabelToDisplay(1, attributes->m_strLabelStyle, kQuestionsLabelType),
                body, attributes->m_strFormat, font, workingSet.get(), junior);
            if (first) {
                first->OffsetBoundingRect(questionRect.GetLeft() + 4 + CQuestionUtilities::LEFT_MARGIN,
                    questionRect.GetBottom() + 4 + CQuestionUtilities::QUESTION_TO_CHOICE_SPACING);
                place(first);
                // Appended so the count below includes it: an answer-box question without choices
                // ends up with two, the former answer as number 1 and the new choice as number 2
                // beneath it.
                choices.Add(first);
            }
        }
    }

    // The one-based position of the choice being added, which also serves as its label number.
    const int n = int(choices.GetCount()) + 1;
    const bool twoWay = QuestionsIsOneOf(attributes->m_strLabelStyle, { "true/false", "yes/no" });
    // True/false and yes/no have names for two choices only, so a third turns the question into a
    // lettered one. n > 2 guarantees that choices[0] and choices[1] exist. For a font size of 28
    // the offset is 56.
    if (twoWay && n > 2) {
        const CLongProp offset(PROPERTYID(107), long(int(2 * font->m_Size)));
        choices[0]->PutProperty(offset);
        choices[1]->PutProperty(offset);
        attributes->m_strLabelStyle = "upper-alpha";
        attributes->m_strFormat = "choice";
    }
    // Saved before the choice is created and the labels are renumbered, since
    // RenumberQuestionLabels reads the attributes from the question again.
    SetQuestionAttributes(questionId, attributes);

    // Tested anew because the block above may have changed the style. In a question that is still
    // two-way the text passed in is not used and the body stays empty.
    const bool stillTwoWay = QuestionsIsOneOf(attributes->m_strLabelStyle, { "true/false", "yes/no" });
    CComPtr<IAnnotation4Base> choice = CQuestionUtilities::CreateQuestionChoiceAnnotation(n,
        CQuestionUtilities::MapLabelToDisplay(n, attributes->m_strLabelStyle, kQuestionsLabelType),
        stillTwoWay ? CAtlString() : text, attributes->m_strFormat, font, workingSet.get(), junior);
    if (!choice)
        return kQuestionsNoId;
    // Takes the left edge of the last choice and starts one spacing below it. With the last choice
    // ending at 300, the new top is 300 plus CHOICE_TO_CHOICE_SPACING.
    if (!choices.IsEmpty()) {
        const RectF last = QuestionsRaw(choices[choices.GetCount() - 1]);
        const RectF own = QuestionsRaw(choice);
        const float top = last.GetBottom() + CQuestionUtilities::CHOICE_TO_CHOICE_SPACING;
        choice->put_RawPosition(last.GetLeft(), top, last.GetLeft() + own.Width, top + own.Height, true);
    } else if (junior) {
        // The first choice has no neighbour to line up with, so it is offset from the question's
        // lower left corner, closer in for the junior layout.
        choice->OffsetBoundingRect(questionRect.GetLeft() + 5, questionRect.GetBottom() + 4);
    } else {
        choice->OffsetBoundingRect(questionRect.GetLeft() + 34, questionRect.GetBottom() + 24);
    }
    const ANNOTATION_ID id = place(choice);

    bool relabelled = false;
    bool tooMany = false;
    // Has to follow placing, because it collects the choices from the page and would otherwise
    // miss the new one. Both flags are initialised above since the method does not set them on
    // every path.
    RenumberQuestionLabels(relabelled, tooMany);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    // Renumbering may have changed the label of any choice, so one area covering the whole page
    // width is reported instead of single objects.
    notifier->PageAreaChanged(page, CRect(0, 0, 800, 6000));
    if (const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf())
        rdf->updateQuestionFromMasterGraph(m_model);
    notifier->ResponseQuestionPropertyChanged(page, questionId, old, attributes);
    return id;
}

// Returns the same object that was found under the ID. Additional work is done for ordering
// questions, which need a numbered left item next to each right one. The result is empty if the ID
// is unknown or the page has no question.
CComPtr<IAnnotation4Base> CScrivPageController::ConvertToQuestionChoice(
    ANNOTATION_ID id, boost::shared_ptr<CQuestionChoice> choice)
{
    (void)choice;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return {};
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    m_model->GetQuestionParts(panel, question, choices);
    if (!question)
        return {};
    const boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    if (attributes->m_strFormat.CompareNoCase("ordering") == 0) {
        // The number is the count of existing choices plus one, so with three choices the new left
        // item is number 4.
        const ANNOTATION_ID left
            = AddCorrespondingLeftOrderingAnnotation(object, attributes, int(choices.GetCount()) + 1);
        // If no left item could be made its face is empty, and MoveAndSetOrderingPair then returns
        // without moving or pairing anything.
        MoveAndSetOrderingPair(
            QuestionsFace<IAnnotationOrdering>(m_model->FindInMasterList(left), UUID_IAnnotationOrdering),
            QuestionsFace<IAnnotationOrdering>(object, UUID_IAnnotationOrdering));
    }
    return object;
}

// Swaps the object for its converted form in the same place of the stacking order and returns the
// new ID, or the no-ID value if the conversion gave nothing.
ANNOTATION_ID CScrivPageController::DoConvertToQuestionChoice(ANNOTATION_ID id)
{
    CComPtr<IAnnotation4Base> object = ConvertToQuestionChoice(id, nullptr);
    if (!object)
        return kQuestionsNoId;
    const ANNOTATION_ID newId = AddToMasterList(object, true);
    CAtlArray<ANNOTATION_ID> before;
    // The order of IDs is recorded before the swap, because the shuffle event is fired with the
    // earlier arrangement.
    m_model->GetAnnotationIDArray(before);
    // The new entry goes in while the old one is still there, since the old one's index is what
    // gives the position. Removing first would lose it.
    m_model->AddToForeground(newId, m_model->GetForegroundAnnotationIndex(id));
    m_model->RemoveFromForeground(id);
    RedrawAnnotation(id);
    CAtlArray<ANNOTATION_ID> given;
    given.Add(id);
    FireShuffled(before, given, QuestionsActingPointer());
    return newId;
}

// Like DoConvertToQuestionChoice, but finds the object by its stored GUID, accepts only a list
// object, and fires no shuffle event. The GUID is written to the choice so it can be recognised
// later.
ANNOTATION_ID CScrivPageController::DoConvertSavedAnnotationToQuestionChoice(const CAtlString& guid,
    boost::shared_ptr<CQuestionChoice> choice, bool flag, E_CORRECTNESS correctness, CAtlString label,
    int index)
{
    CComPtr<IAnnotation4Base> saved = m_model->AnnotationForGUID(guid);
    if (!saved || !CAnnotationManipulator::MakeList(saved))
        return kQuestionsNoId;
    const ANNOTATION_ID id = GetAnnotationIDForAnn(saved.p);
    CComPtr<IAnnotation4Base> object = ConvertToQuestionChoice(id, choice);
    if (!object)
        return kQuestionsNoId;
    object->PutProperty(CStringProp(PROPERTYID(71), guid));
    // The correctness mark is written only on request; otherwise correctness, label and index are
    // ignored.
    if (flag) {
        CCorrectnessProp mark;
        mark.m_Correctness = correctness;
        mark.m_Text = label;
        mark.m_nValue = index;
        object->PutProperty(mark);
    }
    const ANNOTATION_ID newId = AddToMasterList(object, true);
    m_model->AddToForeground(newId, m_model->GetForegroundAnnotationIndex(id));
    m_model->RemoveFromForeground(id);
    return newId;
}

// Makes the numbered left item for a right one and returns its ID. The format is checked again
// here, so a call for another kind of question does nothing and returns the no-ID value.
ANNOTATION_ID CScrivPageController::AddCorrespondingLeftOrderingAnnotation(
    CComPtr<IAnnotation4Base> right, boost::shared_ptr<CQuestionAttributes> attributes, int label)
{
    if (!right || !attributes || attributes->m_strFormat.CompareNoCase("ordering") != 0)
        return kQuestionsNoId;
    CComPtr<IAnnotation4Base> left = CQuestionUtilities::CreateLeftOrderingQuestionChoiceAnnotation(
        CQuestionUtilities::MapLabelToDisplay(label, attributes->m_strLabelStyle, kQuestionsLabelType),
        label);
    if (!left)
        return kQuestionsNoId;
    const RectF rightRect = QuestionsRaw(right);
    const RectF leftRect = QuestionsRaw(left);
    // New left items line up under the existing ones.
    CAtlArray<ANNOTATION_ID> lefts;
    m_model->GetOrderingNumberArray(lefts);
    CComPtr<IAnnotation4Base> first = lefts.IsEmpty() ? nullptr : m_model->FindInMasterList(lefts[0]);
    // The first left item sets the column for the others. Only when there is none does the right
    // item decide, at the fixed distance to its left.
    const float x
        = first ? QuestionsRaw(first).X : rightRect.X - CQuestionUtilities::DistanceBetweenLeftAndRight;
    // Lines up the vertical centres: a right item at Y 100 with height 60 and a left item of
    // height 20 give 100 + 30 - 10 = 120.
    const float y = rightRect.Y + rightRect.Height * 0.5f - leftRect.Height * 0.5f;
    left->put_RawPosition(RectF(x, y, leftRect.Width, leftRect.Height));
    const ANNOTATION_ID id = AddToMasterList(left, true);
    AddToForeground(id, 0xFFFFFFFFu, nullptr, kQuestionsAllUsers);
    // Registers the item in the numbered list. SetOrderingPair looks up positions there and could
    // not rotate an item that is missing from it.
    m_model->AddToLeftOrdering(id, 0xFFFFFFFFu);
    RedrawAnnotation(id);
    return id;
}

// The left item stays where it is and the right one moves next to it, centred on its height: a
// left item at Y 100 with height 20 puts a right one of height 60 at Y 80. Unless both are on the
// page, neither position nor match changes.
void CScrivPageController::MoveAndSetOrderingPair(
    CComPtr<IAnnotationOrdering> left, CComPtr<IAnnotationOrdering> right)
{
    CComPtr<IAnnotation4Base> leftObject = QuestionsOwnerOf(m_model, left.p, UUID_IAnnotationOrdering);
    CComPtr<IAnnotation4Base> rightObject = QuestionsOwnerOf(m_model, right.p, UUID_IAnnotationOrdering);
    if (!leftObject || !rightObject)
        return;
    const RectF l = QuestionsRaw(leftObject);
    const RectF r = QuestionsRaw(rightObject);
    PutPosition(GetAnnotationIDForAnn(rightObject.p),
        RectF(l.X + l.Width + CQuestionUtilities::DistanceBetweenLeftAndRight,
            l.Y + l.Height * 0.5f - r.Height * 0.5f, r.Width, r.Height),
        kQuestionsAllUsers);
    // The match is stored on both sides, because SetOrderingPair follows it from left to right and
    // from right to left.
    left->SetMatch(right);
    right->SetMatch(left);
}

// Moves a right item to another left one and shifts the right items in between by one place, as
// when dragging an entry in a list. No right item is left without a partner when both left items
// are in the numbered list.
long CScrivPageController::SetOrderingPair(ANNOTATION_ID leftId, ANNOTATION_ID rightId)
{
    CComPtr<IAnnotationOrdering> left
        = QuestionsFace<IAnnotationOrdering>(m_model->FindInMasterList(leftId), UUID_IAnnotationOrdering);
    CComPtr<IAnnotationOrdering> right
        = QuestionsFace<IAnnotationOrdering>(m_model->FindInMasterList(rightId), UUID_IAnnotationOrdering);
    if (!left || !right)
        return E_INVALIDARG;
    if (left->GetMatch() == right)
        return S_OK;
    CComPtr<IAnnotationOrdering> partner = right->GetMatch();
    CAtlArray<ANNOTATION_ID> lefts;
    m_model->GetOrderingNumberArray(lefts);
    // If the right item has no partner yet, no object and no ID are found, n stays -1 and the
    // rotation is skipped.
    CComPtr<IAnnotation4Base> partnerObject = QuestionsOwnerOf(m_model, partner.p, UUID_IAnnotationOrdering);
    const ANNOTATION_ID partnerId = partnerObject ? GetAnnotationIDForAnn(partnerObject.p) : kQuestionsNoId;
    long m = -1;
    long n = -1;
    for (size_t i = 0; i < lefts.GetCount(); ++i) {
        if (lefts[i] == leftId)
            m = long(i);
        if (lefts[i] == partnerId)
            n = long(i);
    }
    // The index must be in range. The loops below keep to the span between m and n, including the
    // neighbour they read from.
    auto leftAt = [&](long j) {
        return QuestionsFace<IAnnotationOrdering>(
            m_model->FindInMasterList(lefts[size_t(j)]), UUID_IAnnotationOrdering);
    };
    auto partnerOf = [&](long j) {
        CComPtr<IAnnotationOrdering> item = leftAt(j);
        return item ? item->GetMatch() : CComPtr<IAnnotationOrdering>();
    };
    // Without both in the numbered list there is nothing to rotate: only
    // the two are paired.
    if (m >= 0 && n >= 0) {
        // With pairs L0-R0 to L3-R3, giving R1 to L3 means m = 3 and n = 1: L1 takes R2, L2 takes
        // R3, and the last step gives L3 its R1. Each step reads a neighbour whose match has not
        // been overwritten yet, so the direction of the loop matters.
        if (n < m) {
            for (long j = n; j < m; ++j)
                MoveAndSetOrderingPair(leftAt(j), partnerOf(j + 1));
        } else {
            // The same shift the other way: giving R2 to L0 lets L2 take R1 and L1 take R0 before
            // L0 gets R2.
            for (long j = n; j > m; --j)
                MoveAndSetOrderingPair(leftAt(j), partnerOf(j - 1));
        }
    }
    MoveAndSetOrderingPair(left, right);
    return S_OK;
}

// Joins two matching pieces. A piece that was joined to b is pushed aside first, then the match is
// stored on both sides, the heights are made equal and one piece is sent to the back.
long CScrivPageController::SetMatchingPair(ANNOTATION_ID a, ANNOTATION_ID b)
{
    CComPtr<IAnnotation4Base> first = m_model->FindInMasterList(a);
    CComPtr<IAnnotation4Base> second = m_model->FindInMasterList(b);
    CComPtr<IAnnotationMatching> firstPiece
        = QuestionsFace<IAnnotationMatching>(first, UUID_IAnnotationMatching);
    CComPtr<IAnnotationMatching> secondPiece
        = QuestionsFace<IAnnotationMatching>(second, UUID_IAnnotationMatching);
    if (!firstPiece || !secondPiece)
        return E_INVALIDARG;
    CComPtr<IAnnotationMatching> displaced = secondPiece->GetMatch();
    // If the two are already joined, nothing is pushed away, and the steps below just restore the
    // match, heights and stacking.
    if (displaced && displaced != firstPiece) {
        // A generator of its own: the process-wide one belongs to others.
        std::mt19937 generator(
            static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
        // Moves the displaced piece 150 to 249 units across and 0 to 149 down, so it visibly
        // leaves its place and several pushed pieces do not tend to pile up on one spot.
        const float dx = float(generator() % 100 + 150);
        const float dy = float(generator() % 150);
        const float zoom = GetAllUsersPageSelection()->GetCurrentZoom();
        CComPtr<IAnnotation4Base> pushed = QuestionsOwnerOf(m_model, displaced.p, UUID_IAnnotationMatching);
        if (pushed)
            OffsetAnnotation(GetAnnotationIDForAnn(pushed.p), dx, dy, zoom, kQuestionsAllUsers);
        displaced->SetMatch(nullptr);
        // b may still be stretched to the height of its former partner, so it goes back to its own
        // height before the heights are compared below.
        RestorePuzzleHeight(b);
    }
    firstPiece->SetMatch(secondPiece);
    secondPiece->SetMatch(firstPiece);
    const RectF ra = QuestionsRaw(first);
    const RectF rb = QuestionsRaw(second);
    // The lower piece takes the top and height of the taller one: heights of 80 for a and 50 for b
    // make b 80 high, starting at the top of a. Equal heights need no change.
    if (ra.Height > rb.Height)
        SetPuzzleHeight(b, RectF(rb.X, ra.Y, rb.Width, ra.Height));
    else if (rb.Height > ra.Height)
        SetPuzzleHeight(a, RectF(ra.X, rb.Y, ra.Width, rb.Height));
    CAtlArray<ANNOTATION_ID> back;
    // The piece further to the left goes to the back; with equal X it is b.
    back.Add(rb.X > ra.X ? a : b);
    DoMoveToBack(back);
    return S_OK;
}

// Replaces the visible label of a question or choice without touching its stored number.
// RenumberQuestionLabels updates the number separately before calling this.
void CScrivPageController::SetDisplayLabel(IAnnotation4Base* part, const CAtlString& label)
{
    m_dirty = true;
    if (!part)
        return;
    // A junior choice builds its label from a property, so there is no text object to swap. Its
    // child at index 2 is registered after the property is set, so it is the one the choice holds
    // with the new label.
    if (int(part->GetAnnotationType()) == ANNOTATION_JUNIORQUESTIONCHOICE) {
        part->PutProperty(CStringProp(PROPERTYID(151), label));
        CComPtr<IAnnotation4List> children = CAnnotationManipulator::MakeList(part);
        if (children && children->GetCount() > 2)
            AddToMasterList(children->GetSubAnnotationByIndex(2), true);
        return;
    }
    // Index 0 is the label and index 1 the body. A table hands out these two through its own
    // helper. With fewer than two children there is nothing to relabel.
    CComPtr<IAnnotation4List> children;
    if (int(part->GetAnnotationType()) == ANNOTATION_TABLE)
        CAnnotationManipulator::GetSubAnnotationInTable(part, children);
    else
        children = CAnnotationManipulator::MakeList(part);
    if (!children || children->GetCount() < 2)
        return;
    CComPtr<IAnnotation4Base> oldLabel = children->GetSubAnnotationByIndex(0);
    CComPtr<IAnnotation4Base> body = children->GetSubAnnotationByIndex(1);
    if (!oldLabel || !body)
        return;
    // The new label takes the font of the old one, so changing a number does not change its look.
    CFontInfoProp font;
    oldLabel->GetProperty(&font);
    CAtlString text = label;
    CComPtr<IAnnotation4Base> newLabel
        = CTextHelper::CreateTextAnnotation(text, &font.m_Value, nullptr, 800, 600, false);
    if (!newLabel)
        return;
    const int width = int(newLabel->get_RedrawRectF(false).Width);
    const RectF was = QuestionsRaw(oldLabel);
    const RectF made = QuestionsRaw(newLabel);
    // The new text fills the old label's height; its width follows.
    const float scale = made.Height > 0 ? was.Height / made.Height : 1.0f;
    newLabel->put_RawPosition(was.X, was.Y, was.X + made.Width * scale, was.GetBottom(), true);
    // ReplaceAnnotation works with IDs, so the new label has to be in the master list before it
    // can take the old one's place.
    const ANNOTATION_ID newId = AddToMasterList(newLabel, true);
    ReplaceAnnotation(
        GetAnnotationIDForAnn(oldLabel.p), newId, GetAnnotationIDForAnn(part), true, kQuestionsAllUsers);
    const RectF bodyRect = QuestionsRaw(body);
    // The body follows the label, whose width may have changed. With X 100, width 40 and factor
    // 1.5, the body starts at 160 when reading left to right; otherwise its right edge goes to 40.
    if (CQuestionUtilities::GetQuestionAnnotationLanguageDirection(part)) {
        const float left = was.X + width * scale;
        body->put_RawPosition(left, bodyRect.Y, left + bodyRect.Width, bodyRect.GetBottom(), true);
    } else {
        const float right = was.X - width * scale;
        body->put_RawPosition(right - bodyRect.Width, bodyRect.Y, right, bodyRect.GetBottom(), true);
        newLabel->PutProperty(CBoolProp(PROPERTYID(122), false));
    }
    // The children were moved one by one, so the list has to work out its own bounds again.
    children->RecalculateBoundingRect(false);
}

// Numbers the choices 1 to n in page order and adapts format, label style and correct list to the
// count. The result is a truth value, not an HRESULT: 0 means the count is out of bounds, and
// tooMany says on which side. Some paths leave the two outputs untouched, so the caller must
// initialise them.
long CScrivPageController::RenumberQuestionLabels(bool& relabelled, bool& tooMany)
{
    m_dirty = true;
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    m_model->GetQuestionParts(panel, question, choices);
    if (!m_document->GetSVVoxtalManager())
        return true;
    int maximum = 0;
    int minimum = 0;
    Voxtal::SuiteFeatures::SupportQuestionChoiceNumbers(maximum, minimum, false);
    const size_t n = choices.GetCount();
    // Clamped at 0 because a negative limit cast to size_t would become a huge number and the
    // comparison would come out wrong.
    if (n > size_t(std::max(maximum, 0))) {
        tooMany = true;
        return false;
    }
    if (n < size_t(std::max(minimum, 0))) {
        // A page without a question may have too few choices, as there is nothing to number.
        if (!question)
            return true;
        tooMany = false;
        return false;
    }
    if (!question)
        return true;

    const boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    // References into attributes: changing format or labelStyle below changes what
    // SetQuestionAttributes saves at the end.
    CAtlStringA& format = attributes->m_strFormat;
    CAtlStringA& labelStyle = attributes->m_strLabelStyle;
    // Any non-zero value forces the attributes to be saved and the metadata rebuilt; its lowest
    // bit also forces each label to be redrawn. So 17 does both, while 16 saves the new format and
    // leaves labels that are already in order.
    int flag = 0;
    // The fixed names cover two choices, so a larger question goes over to letters. "selection"
    // keeps its format because only its labels need to change.
    if (QuestionsIsOneOf(labelStyle, { "true/false", "yes/no", "upper-alpha" }) && n > 2) {
        labelStyle = "upper-alpha";
        if (format != "selection")
            format = "choice";
        flag = 17;
    }
    if (QuestionsIsAnswerBoxFormat(format) && n == 0) {
        // The response metadata may know an answer-box question the object does not.
        const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
        const QString known = rdf
            ? QString::fromUtf16(rdf->getQuestionFormat(Voxtal::StringBuffer(m_model->GetPageUrn())))
            : QString();
        if (known == QLatin1String("fraction") || known == QLatin1String("decimal")
            || known == QLatin1String("short-answer"))
            return true;
        flag = 17;
    }
    if (QuestionsIsAnswerBoxFormat(format) && n > 0) {
        labelStyle = "upper-alpha";
        format = "choice";
        flag = 17;
    }
    if (format == "yesorno" && n > 2) {
        format = "choice";
        flag = 16;
    }
    // The last choice has been removed, so the question becomes one with an answer box. The box is
    // added first, then format and style are set to match it.
    if (QuestionsIsOneOf(format, { "choice", "yesorno", "trueorfalse", "selection" }) && n == 0
        && m_model->IsQuestionSupported()) {
        addShortAnswer();
        labelStyle = "upper-alpha";
        format = "numeric";
        flag = 17;
    }

    // Blanks around the list and around each number make the search match whole numbers: looking
    // for " 1 " does not hit 10. Whatever is left at the end belongs to no choice.
    CAtlString work = n > 0 ? L" " + attributes->m_strCorrect + L" " : CAtlString();
    std::vector<int> raws;
    bool relabel = false;
    const POINTER_ID acting = QuestionsActingPointer();
    for (size_t i = 0; i < n; ++i) {
        IAnnotation4Base* choice = choices[i];
        const int position = int(i + 1);
        const int raw = CQuestionUtilities::GetRawChoiceLabel(choice);
        // Kept before the label is overwritten, because the correct list still uses the old
        // numbers and is translated from them below.
        raws.push_back(raw);
        if (raw != position || (flag & 1)) {
            CStringAProp record(PROPERTYID(76));
            record.m_Value = CQuestionUtilities::MakeRawChoiceLabel(choice, position, format);
            PutAnnotationProperty(GetAnnotationIDForAnn(choice), record, nullptr, acting);
            SetDisplayLabel(
                choice, CQuestionUtilities::MapLabelToDisplay(position, labelStyle, kQuestionsLabelType));
            relabel = true;
        }
        // With choices 1 and 2 and a correct list of "2 5", removing 2 leaves 5, which sets off
        // the rebuild even if all labels are in order.
        work.Replace(L" " + CAtlString(std::to_wstring(raw).c_str()) + L" ", L" ");
    }
    work.Trim();
    // A number in the correct list that no choice carries also needs the rebuild.
    if (flag != 0 || relabel || !work.IsEmpty()) {
        const CAtlString before = L" " + attributes->m_strCorrect + L" ";
        CAtlString rebuilt = L" ";
        // Translates old numbers to new positions. After choice 2 of three is deleted, the labels
        // are 1 and 3; a correct list of "3" matches the second choice and becomes "2". Numbers
        // without a choice drop out.
        for (size_t i = 0; i < n; ++i) {
            if (before.Find(L" " + CAtlString(std::to_wstring(raws[i]).c_str()) + L" ") >= 0)
                rebuilt += CAtlString(std::to_wstring(i + 1).c_str()) + L" ";
        }
        rebuilt.Trim();
        attributes->m_strCorrect = rebuilt;
        // The old metadata is deleted before the attributes change and written again afterwards,
        // so it is built from the new format, style and correct list.
        DeletePageRdf();
        SetQuestionAttributes(GetAnnotationIDForAnn(question.p), attributes);
        AddPageRdf();
    }
    // Tells whether choice labels were redrawn. A change of format or of the correct list alone
    // does not show here.
    relabelled = relabel;
    return true;
}

// Gives the question a new number on display and, where the edition supports it, redraws the
// choice labels from their order on the page. Stored choice numbers and the correct list stay as
// they are; those are the job of RenumberQuestionLabels.
void CScrivPageController::RenumberQuestions(const CAtlString& label)
{
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    m_model->GetQuestionParts(panel, question, choices);
    if (!question)
        return;
    SetDisplayLabel(question, label);
    // Only the KQ2 edition shows choice labels that follow the numbering.
    if (!Voxtal::SuiteFeatures::Supports(4, false, false))
        return;
    const boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        SetDisplayLabel(choices[i],
            CQuestionUtilities::MapLabelToDisplay(
                int(i + 1), attributes->m_strLabelStyle, kQuestionsLabelType));
    }
}
