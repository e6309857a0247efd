/*
 * Gathers the helpers that build question and choice annotations, read and write the small XML
 * record each one carries, check answers and lay the parts out. The record is the link between
 * them: the creation functions store it as property 76, QuestionUtilitiesReadRecord parses it, and
 * the label number in a choice's record is what correct answers, sorting and lookup refer to. In a
 * question or choice, part 0 is the label and part 1 the text. The true, false, yes and no words
 * are shared by the whole process and set through SetTranslations. The creation functions hand
 * back an empty pointer when they cannot build the object.
 */
#include "CQuestionUtilities.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFontInfoProp.h"
#include "CJuniorQuestionChoiceDecorator.h"
#include "CMatchingDecorator.h"
#include "CMultipleChoiceDecorator.h"
#include "COrderingDecorator.h"
#include "CQuestionAttributes.h"
#include "CShortAnswerDecorator.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "CoAnnotationQuestion.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "GenUUID.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "PathNameFunctions.h"
#include "StringResources.h"
#include "Voxtal/SuiteFeatures.h"
#include "XmlEscape.h"
#include "tinyxml.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// These fonts are constructed while the program starts, so code that runs during another source
// file's static initialisation cannot count on them. Callers that need a pointer they may write
// through take a copy first.
const CFontInfo fiChoice(CAtlString(L"Arial"), 1, 24, false, false, false, 0);
const CFontInfo fiOrderingLeft(CAtlString(L"Arial"), 1, 24, true, false, false, 0x00FF8409u);
const CFontInfo fiHeader(CAtlString(L"Arial"), 1, 28, true, false, false, 0);

const float CQuestionUtilities::CHOICE_WIDTH = 644;
const float CQuestionUtilities::QUESTION_WIDTH = 740;
const float CQuestionUtilities::MIDDLE_MARGIN = 30;
const float CQuestionUtilities::CHOICE_TO_CHOICE_SPACING = 2;
const float CQuestionUtilities::QUESTION_TO_CHOICE_SPACING = 20;
const float CQuestionUtilities::CHOICE_INDENT = 26;
const float CQuestionUtilities::LEFT_MARGIN = 30;
const float CQuestionUtilities::TOP_MARGIN = 30;
// Unlike the layout figures above it this one is not const, so a change at run time holds for
// everything that reads it afterwards.
float CQuestionUtilities::DistanceBetweenLeftAndRight = 20;

namespace {

constexpr int kQuestionUtilitiesRecord = 76;
constexpr int kQuestionUtilitiesResponses = 77;
// Holds an id generated when a choice is created. GetChoiceValueFromRawLabel reads it back for a
// given label.
constexpr int kQuestionUtilitiesChoiceValue = 106;
constexpr int kQuestionUtilitiesDirection = 122;

// The English words serve until SetTranslations replaces them.
struct QuestionUtilitiesWords {
    CAtlString trueWord = L"True";
    CAtlString falseWord = L"False";
    CAtlString yesWord = L"Yes";
    CAtlString noWord = L"No";
};

QuestionUtilitiesWords& QuestionUtilitiesDisplayWords()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    // Returning a reference lets SetTranslations change the same object that MapLabelToDisplay
    // reads.
    static QuestionUtilitiesWords words;
    return words;
}

CAtlString QuestionUtilitiesFromUtf8(const char* text)
{
    // TinyXML returns a null pointer for a missing attribute; null is turned into an empty string
    // here.
    return CAtlString(QString::fromUtf8(text ? text : ""));
}

// A lone surrogate becomes U+FFFD, not the "?" of Qt's conversion.
CAtlStringA QuestionUtilitiesToUtf8(const CAtlString& text)
{
    return MakeUTF8StringWithReplacement(text);
}

// A new choice's record, written as the page reader gives a record back
// (double quotes), so that a choice reopened saves the same bytes.
CAtlStringA QuestionUtilitiesLabelRecord(int label)
{
    CAtlStringA record;
    record.Format("<choicetext label=\"%i\"/>", label);
    return record;
}

// The object's record (property 76) parsed; false, document untouched in
// meaning, when there is none or it does not parse.
bool QuestionUtilitiesReadRecord(IAnnotation4Base* object, TiXmlDocument& document)
{
    if (!object)
        return false;
    CStringAProp record { PROPERTYID(kQuestionUtilitiesRecord) };
    // Tests for S_OK itself and not for success in general. A choice without a record answers
    // E_NOTIMPL and ends here.
    if (object->GetProperty(&record) != S_OK || record.m_Value.IsEmpty())
        return false;
    CTiXmlParseGuard guard(false);
    // Success includes having a root element, so callers may use FirstChildElement() without a
    // null check, as GetRawChoiceLabel does.
    return guard.Parse(document, record.m_Value) && document.FirstChildElement();
}

// Gives an empty pointer when the object is not a list or has too few parts, so callers need just
// one test for both cases.
CComPtr<IAnnotation4Base> QuestionUtilitiesPart(IAnnotation4Base* object, unsigned index)
{
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
    if (!list || index >= list->GetCount())
        return CComPtr<IAnnotation4Base>();
    return list->GetSubAnnotationByIndex(index);
}

char QuestionUtilitiesSeparator()
{
    return CQuestionUtilities::UsesCommaDecimalSeparator() ? ',' : '.';
}

// A plain range test takes any char value, while the C library's isdigit is undefined for negative
// ones such as the bytes of UTF-8 text.
bool QuestionUtilitiesIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

CComPtr<IAnnotation4Base> QuestionUtilitiesFromXml(const char* xml)
{
    IAnnotation4Base* made = nullptr;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, nullptr, &made, false)) || !made)
        return CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4Base> owned;
    // Attach takes over the reference that came back in made without adding another, so the object
    // is released exactly once.
    owned.Attach(made);
    return owned;
}

bool QuestionUtilitiesIsChoice(IAnnotation4Base* object)
{
    return object && CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object);
}

} // namespace

CAtlStringA escapestring(const CAtlStringA& text)
{
    return XmlEscapeUtf8(text.GetString());
}

// Compares character codes and respects case, so "Banana" sorts before "apple". It must stay a
// strict less-than, as the sorting algorithms require.
bool sortByAlphabetic(const CAtlString& a, const CAtlString& b)
{
    return a.Compare(b) < 0;
}

// Records

void CQuestionUtilities::GetQuestionAttributes(
    IAnnotation4Base* question, const boost::shared_ptr<CQuestionAttributes>& out)
{
    // Attributes missing from the record leave the matching field of out as it was, so callers
    // pass a fresh object to get plain defaults. Without a readable record nothing is changed.
    TiXmlDocument document;
    if (!out || !QuestionUtilitiesReadRecord(question, document))
        return;
    const TiXmlElement* root = document.FirstChildElement();
    // Format, label style and points are kept as bytes, whereas the answer, tags, explanation and
    // grading option may hold any text and are converted from UTF-8.
    if (const char* v = root->Attribute("format"))
        out->m_strFormat = v;
    if (const char* v = root->Attribute("labelstyle"))
        out->m_strLabelStyle = v;
    if (const char* v = root->Attribute("points"))
        out->m_strPoints = v;
    if (const char* v = root->Attribute("correct"))
        out->m_strCorrect = QuestionUtilitiesFromUtf8(v);
    if (const char* v = root->Attribute("tags"))
        out->m_strTags = QuestionUtilitiesFromUtf8(v);
    if (const char* v = root->Attribute("explanation"))
        out->m_strExplanation = QuestionUtilitiesFromUtf8(v);
    if (const char* v = root->Attribute("mathgradingoption"))
        out->m_strMathGradingOption = QuestionUtilitiesFromUtf8(v);
}

// Answers 0 for a missing record, a missing label or one that is not a number. Valid labels start
// at 1, so 0 can serve as "no label".
int CQuestionUtilities::GetRawChoiceLabel(IAnnotation4Base* choice)
{
    TiXmlDocument document;
    if (!QuestionUtilitiesReadRecord(choice, document))
        return 0;
    int label = 0;
    if (document.FirstChildElement()->QueryIntAttribute("label", &label) != TIXML_SUCCESS)
        return 0;
    return label;
}

// Returns the new XML and leaves the choice as it is; storing it is up to the caller. Other
// attributes of an existing record are kept, because just these two are set on the parsed element.
CAtlStringA CQuestionUtilities::MakeRawChoiceLabel(IAnnotation4Base* choice, int label, CAtlStringA format)
{
    TiXmlDocument document;
    if (!QuestionUtilitiesReadRecord(choice, document)) {
        // A failed parse may have left nodes behind, so the document is emptied before the new
        // root goes in. The document then owns that element and deletes it.
        document.Clear();
        document.LinkEndChild(new TiXmlElement("choicetext"));
    }
    TiXmlElement* root = document.FirstChildElement();
    root->SetAttribute("label", label);
    root->SetAttribute("format", format.GetString());
    CAtlStringA xml;
    CXMLElementReader::GetNodeXML(root, xml);
    return xml;
}

// The loop does not stop at a match, so when several choices carry the same label the last one
// decides. Without a match the result is empty.
CAtlString CQuestionUtilities::GetChoiceValueFromRawLabel(CAnnotationArray& objects, int label)
{
    CAtlString value;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!QuestionUtilitiesIsChoice(object) || GetRawChoiceLabel(object) != label)
            continue;
        CStringAProp record { PROPERTYID(kQuestionUtilitiesChoiceValue) };
        object->GetProperty(&record);
        value = QuestionUtilitiesFromUtf8(record.m_Value);
    }
    return value;
}

bool CQuestionUtilities::HasResponses(IAnnotation4Base* question)
{
    if (!question)
        return false;
    CStringProp responses { PROPERTYID(kQuestionUtilitiesResponses) };
    question->GetProperty(&responses);
    // A plain text search and not a parse; it also matches a longer element name that begins the
    // same way.
    return responses.m_Value.Find(L"<response") >= 0;
}

// The properties pointer received through out belongs to the caller, who has to delete it, as
// DrawToNewWidth does.
HRESULT CQuestionUtilities::GetFormattedText(IAnnotation4Base* object, CTextPropertiesPtr* out)
{
    CComPtr<IAnnotation4Base> part = QuestionUtilitiesPart(object, 1);
    if (!part || !out)
        return E_INVALIDARG;
    return part->GetProperty(out);
}

HRESULT CQuestionUtilities::GetFormattedLabel(IAnnotation4Base* object, CTextPropertiesPtr* out)
{
    CComPtr<IAnnotation4Base> part = QuestionUtilitiesPart(object, 0);
    if (!part || !out)
        return E_INVALIDARG;
    return part->GetProperty(out);
}

// Appends to out without clearing it and skips choices that have no text part. The two arrays can
// therefore differ in length, and an index into one need not fit the other.
void CQuestionUtilities::GetTextFromChoices(CAnnotationArray& choices, CAtlArray<CAtlString>& out)
{
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> part = QuestionUtilitiesPart(choices[i], 1);
        if (!part)
            continue;
        CStringProp text { PROPERTYID(27) };
        part->GetProperty(&text);
        out.Add(text.m_Value);
    }
}

RectF CQuestionUtilities::GetLabelRect(IAnnotation4Base* object)
{
    RectF rect;
    if (CComPtr<IAnnotation4Base> part = QuestionUtilitiesPart(object, 0))
        part->get_RawPosition(&rect);
    return rect;
}

bool CQuestionUtilities::GetQuestionAnnotationLanguageDirection(IAnnotation4Base* object)
{
    // Starts as true, which the layout code takes as left to right, so a null object or one that
    // does not set the value counts as left to right.
    CBoolProp direction(PROPERTYID(kQuestionUtilitiesDirection), true);
    if (object)
        object->GetProperty(&direction);
    return direction.m_Value;
}

// Labels and display

CAtlString CQuestionUtilities::MapLabelToDisplay(int n, const CAtlStringA& labelstyle, ANNOTATION_TYPE)
{
    // The range 1 to 10 agrees with the limit of ten choices in IsValidQuestion and with the loop
    // in NormalizeSelectionAnswer, so the three have to change together.
    if (n < 1 || n > 10)
        return CAtlString(L"<invalid>");
    const QuestionUtilitiesWords& words = QuestionUtilitiesDisplayWords();
    // In the two-word styles label 1 is the positive word and every other valid label the negative
    // one.
    if (labelstyle == "true/false" || labelstyle == "true-false")
        return n == 1 ? words.trueWord : words.falseWord;
    if (labelstyle == "yes/no" || labelstyle == "yes-no")
        return n == 1 ? words.yesWord : words.noWord;
    // Letters count from A for 1: label 3 gives C and label 10 gives J.
    return CAtlString(wchar_t(L'A' + n - 1), 1);
}

CAtlString CQuestionUtilities::MapBodyToDisplay(int, const CAtlStringA&, const CAtlString& body)
{
    return body;
}

// Replaces the words for the whole process; texts that were already built keep the old ones.
void CQuestionUtilities::SetTranslations(const CAtlString& trueWord, const CAtlString& falseWord,
    const CAtlString& yesWord, const CAtlString& noWord)
{
    QuestionUtilitiesWords& words = QuestionUtilitiesDisplayWords();
    words.trueWord = trueWord;
    words.falseWord = falseWord;
    words.yesWord = yesWord;
    words.noWord = noWord;
}

// Accepts a letter or a translated word in any case. The words come from GetTranslatedString and
// not from SetTranslations, so both sources must agree for a displayed true/false or yes/no label
// to be recognised.
CAtlString CQuestionUtilities::GetJrSymbolFromLabel(const CAtlString& label)
{
    auto translated = [](const char* word) { return CAtlString(GetTranslatedString(word, "Voxtal")); };
    if (label.CompareNoCase(L"A") == 0 || label.CompareNoCase(translated("Yes")) == 0
        || label.CompareNoCase(translated("True")) == 0)
        return CAtlString(L"circle");
    if (label.CompareNoCase(L"B") == 0 || label.CompareNoCase(translated("No")) == 0
        || label.CompareNoCase(translated("False")) == 0)
        return CAtlString(L"triangle");
    if (label.CompareNoCase(L"C") == 0)
        return CAtlString(L"square");
    if (label.CompareNoCase(L"D") == 0)
        return CAtlString(L"star");
    // Everything that was not matched ends here, label E and an empty label included.
    return CAtlString(L"diamond");
}

bool CQuestionUtilities::UsesCommaDecimalSeparator()
{
    return bool(Voxtal::SuiteFeatures::SupportsFeature(Voxtal::SuiteFeatures::CommaDecimalSeparator, false));
}

// Works on its own copy of the string. With the comma setting on "3.5" becomes "3,5", and
// GetFormattedNumberStorage turns it back; with the setting off both return the text unchanged.
CAtlString CQuestionUtilities::GetFormattedNumberDisplay(CAtlString number)
{
    if (UsesCommaDecimalSeparator())
        number.Replace(L'.', L',');
    return number;
}

CAtlString CQuestionUtilities::GetFormattedNumberStorage(CAtlString number)
{
    if (UsesCommaDecimalSeparator())
        number.Replace(L',', L'.');
    return number;
}

// The format is looked at first and the label style after it, since the answer is a number or free
// text in some formats and a list of choice labels in the others.
CAtlString CQuestionAttributes::MakeDisplayableAnswer()
{
    if (m_strCorrect.IsEmpty())
        return CAtlString();
    if (m_strFormat == "numeric" || m_strFormat == "fraction" || m_strFormat == "decimal"
        || m_strFormat == "fractional")
        return CQuestionUtilities::GetFormattedNumberDisplay(m_strCorrect);
    if (m_strFormat == "short-answer") {
        // Several accepted answers are stored one per line. They are shown sorted and without
        // empty lines: "pear", an empty line and "apple" become "apple" and "pear".
        if (m_strCorrect.Find(L'\n') >= 0) {
            std::vector<CAtlString> lines;
            int start = 0;
            const int length = m_strCorrect.GetLength();
            // The test includes length itself, and setting start to end + 1 after the last piece
            // makes it length + 1, which ends the loop.
            while (start <= length) {
                int end = m_strCorrect.Find(L'\n', start);
                if (end < 0)
                    end = length;
                if (end > start)
                    lines.push_back(m_strCorrect.Mid(start, end - start));
                start = end + 1;
            }
            std::stable_sort(lines.begin(), lines.end(), sortByAlphabetic);
            CAtlString joined;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (i)
                    joined += L"\n";
                joined += lines[i];
            }
            // The sorted text is written back into the object, so this call changes m_strCorrect.
            // A second call gives the same result, as the lines are in order by then.
            m_strCorrect = joined;
        }
        return m_strCorrect;
    }
    if (m_strFormat == "math")
        return m_strCorrect;
    // These hold a single label number. Text that does not begin with a number is read as 0, which
    // MapLabelToDisplay shows as invalid.
    if (m_strLabelStyle == "true/false" || m_strLabelStyle == "yes/no" || m_strLabelStyle == "true-false"
        || m_strLabelStyle == "yes-no" || m_strFormat == "choice")
        return CQuestionUtilities::MapLabelToDisplay(int(std::wcstol(m_strCorrect.GetString(), nullptr, 10)),
            m_strLabelStyle, ANNOTATION_QUESTIONCHOICE);
    // Several answers: every piece between spaces, empty ones included.
    CAtlString shown;
    // With letter labels "1 3" is shown as "A,C". The comma depends on first and not on shown
    // being empty, so it is placed correctly whatever a piece turns into.
    int start = 0;
    const int length = m_strCorrect.GetLength();
    for (bool first = true; start <= length; first = false) {
        int end = m_strCorrect.Find(L' ', start);
        if (end < 0)
            end = length;
        const CAtlString piece = m_strCorrect.Mid(start, end - start);
        if (!first)
            shown += L",";
        shown += CQuestionUtilities::MapLabelToDisplay(
            int(std::wcstol(piece.GetString(), nullptr, 10)), m_strLabelStyle, ANNOTATION_QUESTIONCHOICE);
        start = end + 1;
    }
    return shown;
}

// Answers and validation

bool CQuestionUtilities::IsChoiceCorrect(int n, const CAtlStringA& answer)
{
    // Both sides are padded with spaces so that whole numbers are compared: " 1 " is not found in
    // " 10 3 " but is found in " 3 1 ".
    CAtlStringA number, padded;
    number.Format(" %i ", n);
    padded.Format(" %s ", answer.GetString());
    return padded.Find(number.GetString()) >= 0;
}

// Asks for each number from 1 to 10 in turn, which sorts the answer, removes duplicates and drops
// anything outside that range: "3 1 3 12" becomes "1 3".
CAtlStringA CQuestionUtilities::NormalizeSelectionAnswer(const CAtlStringA& answer)
{
    CAtlStringA out;
    for (int n = 1; n <= 10; ++n) {
        if (!IsChoiceCorrect(n, answer))
            continue;
        if (!out.IsEmpty())
            out += ' ';
        CAtlStringA number;
        number.Format("%i", n);
        out += number;
    }
    return out;
}

// Accepts whole numbers, decimals such as "-3.5", fractions such as "3/4" and mixed numbers such
// as "1 3/4", the decimal sign being the one in use. format is set in any case and may already say
// "fraction" when the answer is refused, so it is meaningful only after true.
bool CQuestionUtilities::IsValidNumericAnswer(const CAtlStringA& answer, CAtlStringA& format)
{
    format = "numeric";
    // An empty box and one that still shows the default prompt count as valid, because nothing has
    // been entered yet.
    if (answer.IsEmpty() || answer == GetDefaultShortAnswerAttribute().prompt)
        return true;
    const int length = answer.GetLength();
    if (length == 1 && !QuestionUtilitiesIsDigit(answer[0]))
        return false;
    const bool sign = answer[0] == '-' || answer[0] == '+';
    // The limit applies to all characters, so a sign, a separator or a slash uses up part of it.
    if (length > Voxtal::SuiteFeatures::SupportNumericQuestionLength(false))
        return false;
    const char separator = QuestionUtilitiesSeparator();
    int separatorAt = -1, slashAt = -1, spaceAt = -1;
    // One pass notes where the separator, the slash and the space stand and refuses a second one
    // of a kind. What depends on their final places is checked after the loop.
    for (int i = sign ? 1 : 0; i < length; ++i) {
        const char c = answer[i];
        if (c == ' ') {
            // The space may come only before the slash, between the whole part and the fraction.
            if (separatorAt >= 0 || slashAt >= 0 || spaceAt >= 0)
                return false;
            format = "fraction";
            spaceAt = i;
        } else if (c == '/') {
            if (separatorAt >= 0 || slashAt >= 0)
                return false;
            format = "fraction";
            slashAt = i;
        } else if (c == separator) {
            // A separator is refused once a space or slash was seen, and the branches above refuse
            // those after a separator, so "1.5/2" and "1/2.5" both fail.
            if (separatorAt >= 0 || spaceAt >= 0 || slashAt >= 0)
                return false;
            format = "numeric";
            separatorAt = i;
        } else if ((c == '-' || c == '+') && i > 0 && answer[i - 1] == '/' && i + 1 < length
            && QuestionUtilitiesIsDigit(answer[i + 1])) {
            // Lets a sign stand directly after the slash when a digit follows, as in "3/-4"; a
            // sign anywhere else after the first character is refused below.
            continue;
        } else if (!QuestionUtilitiesIsDigit(c)) {
            return false;
        }
    }
    const int afterSign = sign ? 1 : 0;
    // A digit is needed on both sides: with a point as separator ".5", "-.5" and "5." are refused.
    // The slash is treated in the same way next.
    if (separatorAt >= 0 && (separatorAt == afterSign || separatorAt == length - 1))
        return false;
    if (slashAt >= 0 && (slashAt == afterSign || slashAt == length - 1))
        return false;
    if (spaceAt >= 0 && spaceAt == afterSign)
        return false;
    // A space makes sense only in a mixed number, so "1 3" is refused here and "1 /4" by the next
    // test, while "1 3/4", with the space at 1 and the slash at 3, passes.
    if (spaceAt >= 0 && slashAt < 0)
        return false;
    if (spaceAt >= 0 && slashAt == spaceAt + 1)
        return false;
    return true;
}

// Points must be above zero, so "0" and "0.0" are refused and "0.5" passes when the point is the
// separator. No sign is allowed, but the separator may stand at either end.
bool CQuestionUtilities::IsValidPoints(const CAtlStringA& points)
{
    if (points.IsEmpty())
        return false;
    const char separator = QuestionUtilitiesSeparator();
    int separators = 0;
    bool nonZero = false;
    for (int i = 0; i < points.GetLength(); ++i) {
        const char c = points[i];
        if (c == separator)
            ++separators;
        else if (!QuestionUtilitiesIsDigit(c))
            return false;
        else if (c != '0')
            nonZero = true;
    }
    return nonZero && separators <= 1;
}

bool CQuestionUtilities::IsValidQuestion(IAnnotation4Base* question, CAnnotationArray& choices)
{
    if (!question)
        return false;
    boost::shared_ptr<CQuestionAttributes> attributes(new CQuestionAttributes);
    GetQuestionAttributes(question, attributes);
    const size_t count = choices.GetCount();
    // Numeric and fraction questions can do without choices; the other formats need at least two,
    // and so does a question whose record cannot be read.
    if (attributes->m_strFormat == "numeric" || attributes->m_strFormat == "fraction")
        return count <= 10;
    return count >= 2 && count <= 10;
}

// Creation

CComPtr<IAnnotation4Base> CQuestionUtilities::CreateQuestionAnnotation(const CAtlString& label,
    int labelWidth, const CAtlString& text, int textWidth, const CAtlStringA& format,
    const CAtlStringA& labelstyle, const CAtlStringA& correct, const CAtlStringA& points,
    const CAtlStringA& tags, const CAtlStringA& explanation, const CAtlString& mathgradingoption,
    const CFontInfo* font, ITempFileManager*)
{
    CComPtr<IAnnotation4Base> question = CoAnnotationQuestion::CreateInstance(nullptr);
    // The downcast is valid because the object has just been made by CoAnnotationQuestion's own
    // CreateInstance. question keeps the reference, so an early return releases it.
    CoAnnotationQuestion* object = static_cast<CoAnnotationQuestion*>(question.p);
    if (font)
        object->PutProperty(CFontInfoProp(*font));
    // The same font serves label and text, with fiHeader standing in when the caller gives none.
    const CFontInfo* partFont = font ? font : &fiHeader;
    if (FAILED(
            object->CreateNewChoice(label, partFont, labelWidth, text, partFont, textWidth, CAtlStringA())))
        return CComPtr<IAnnotation4Base>();
    // Every value is escaped: an apostrophe would end the attribute early.
    CAtlStringA record;
    // correct, tags and explanation are written as the bytes they are, so they must already be
    // UTF-8, which is what GetQuestionAttributes expects when it reads them. The grading option is
    // wide text and is converted first.
    record.Format("<questiontext format='%s' labelstyle='%s' correct='%s' points='%s' tags='%s' "
                  "explanation='%s' mathgradingoption='%s'/>",
        escapestring(format).GetString(), escapestring(labelstyle).GetString(),
        escapestring(correct).GetString(), escapestring(points).GetString(), escapestring(tags).GetString(),
        escapestring(explanation).GetString(),
        escapestring(QuestionUtilitiesToUtf8(mathgradingoption)).GetString());
    // A question without its record could not be read back by the other helpers, so it is given up
    // if the record is refused.
    if (object->PutProperty(CStringAProp(PROPERTYID(kQuestionUtilitiesRecord), record)) != S_OK)
        return CComPtr<IAnnotation4Base>();
    return question;
}

CComPtr<IAnnotation4Base> CQuestionUtilities::CreateQuestionChoiceAnnotation(int label,
    const CAtlString& labelText, const CAtlString& text, const CAtlStringA& format, const CFontInfo* font,
    ITempFileManager* manager, bool junior)
{
    CMultipleChoiceDecorator* choice = junior
        ? new CJuniorQuestionChoiceDecorator(ANNOTATION_JUNIORQUESTIONCHOICE, manager)
        : new CMultipleChoiceDecorator(ANNOTATION_MULTIPLECHOICE, manager);
    CComPtr<IAnnotation4Base> made;
    // Attach adds no reference of its own, so made owns the new object from here on and the early
    // return below destroys it.
    made.Attach(static_cast<IAnnotation4Base*>(choice));
    CFontInfo labelFont = fiChoice;
    CFontInfo textFont = fiChoice;
    if (font) {
        labelFont = *font;
        // The caller's font applies to both parts, but outside the junior form the label keeps the
        // size from fiChoice, so labels stay equally large whatever size the text has.
        if (!junior)
            labelFont.m_Size = fiChoice.m_Size;
        textFont = *font;
    }
    // A junior yes/no or true/false choice shows its label wording as the text too; in the other
    // cases text is used.
    const bool spoken = format.CompareNoCase("yesorno") == 0 || format.CompareNoCase("trueorfalse") == 0;
    const CAtlString& choiceText = junior && spoken ? labelText : text;
    if (FAILED(choice->CreateNewChoice(labelText, &labelFont, choiceText, &textFont, format)))
        return CComPtr<IAnnotation4Base>();
    choice->PutProperty(
        CStringAProp(PROPERTYID(kQuestionUtilitiesRecord), QuestionUtilitiesLabelRecord(label)));
    // The generated id stays with the choice when its label changes later, since the label lives
    // in the separate record set just before.
    choice->PutProperty(CStringAProp(
        PROPERTYID(kQuestionUtilitiesChoiceValue), QuestionUtilitiesToUtf8(GenUUID::NewId(CAtlString()))));
    return made;
}

// Chooses the decorator from the format, ignoring case: numeric, fraction and short-answer give an
// answer box, choice and selection a multiple-choice piece, matching a left piece and ordering a
// right one. Any other format gives an empty pointer.
CComPtr<IAnnotation4Base> CQuestionUtilities::CreateQuestionChoiceAnnotation(CComPtr<IAnnotation4Base> inner,
    const CAtlString& text, const CAtlStringA& format, const CFontInfo*, bool)
{
    const CAtlStringA kind = format;
    const bool numeric = kind.CompareNoCase("numeric") == 0 || kind.CompareNoCase("fraction") == 0;
    CComPtr<IAnnotation4Base> made;
    CQuestionChoiceDecorator* choice = nullptr;
    if (numeric || kind.CompareNoCase("short-answer") == 0) {
        // Without an object to surround, the answer box is created empty.
        const SHORTANSWERCREATESTYLE style
            = inner ? SHORTANSWERCREATE_AROUND_OBJECT : SHORTANSWERCREATE_EMPTY_BOX;
        made = CreateQuestionShortQuestionAnnotation(inner, numeric, style);
        // The helper creates nothing but CShortAnswerDecorator objects, which makes this downcast
        // valid.
        choice = static_cast<CShortAnswerDecorator*>(made.p);
    } else if (kind.CompareNoCase("choice") == 0 || kind.CompareNoCase("selection") == 0) {
        CMultipleChoiceDecorator* piece = new CMultipleChoiceDecorator(inner, text, format, nullptr);
        made.Attach(static_cast<IAnnotation4Base*>(piece));
        choice = piece;
    } else if (kind.CompareNoCase("matching") == 0 && inner) {
        // Matching and ordering pieces decorate an object; there is
        // nothing to decorate without one.
        CMatchingDecorator* piece = new CMatchingDecorator(inner, POSITION_LEFT);
        made.Attach(static_cast<IAnnotation4Base*>(piece));
        choice = piece;
    } else if (kind.CompareNoCase("ordering") == 0 && inner) {
        COrderingDecorator* piece = new COrderingDecorator(inner, POSITION_RIGHT);
        made.Attach(static_cast<IAnnotation4Base*>(piece));
        choice = piece;
    }
    if (!choice)
        return CComPtr<IAnnotation4Base>();
    // A provisional label, replaced when the choices are numbered.
    choice->PutProperty(
        CStringAProp(PROPERTYID(kQuestionUtilitiesRecord), QuestionUtilitiesLabelRecord(1981)));
    // Runs after the record is set, so the choice already carries a label while it completes
    // itself.
    choice->CreateNewChoice(inner);
    return made;
}

CComPtr<IAnnotation4Base> CQuestionUtilities::CreateQuestionShortQuestionAnnotation(
    CComPtr<IAnnotation4Base> inner, bool numeric, SHORTANSWERCREATESTYLE style)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CShortAnswerDecorator(inner, numeric, style)));
    return made;
}

// Describes a white card with a grey copy behind it, moved by 3 both ways. A card at 10,20 of 50
// by 30 gives a grey shape from 13,23 to 63,53 and a white one from 10,20 to 60,50. The arguments
// follow the corners of the grey path and then those of the white one, so their order must match
// the format text.
static CAtlStringA QuestionUtilitiesLeftOrderingCardXml(RectF card)
{
    const double x = card.X, y = card.Y, w = card.Width, h = card.Height;
    CAtlStringA xml;
    // Format writes numbers in the C locale whatever the process locale.
    xml.Format(
        "<g class=\"group\" zwk_transform=\"rotate(0.00,118.25,212.25)\"><path fill-rule=\"evenodd\" "
        "d=\"M%f %f L%f %f L%f %f L%f %f z\" fill=\"#808080\" stroke=\"#808080\" stroke-width=\"3\" "
        "transform=\"rotate(0.00,119.75,213.75)\"/><path fill-rule=\"evenodd\" d=\"M%f %f L%f %f L%f %f "
        "L%f %f z\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"3\" "
        "transform=\"rotate(0.00,116.75,210.75)\"/></g>",
        x + 3, y + 3, x + w + 3, y + 3, x + w + 3, y + h + 3, x + 3, y + h + 3, x, y, x + w, y, x + w, y + h,
        x, y + h);
    return xml;
}

// Builds a fixed left-hand slot: the text is created first because the card takes its size from
// it, then the text is centred on the card, both are grouped, and the group is wrapped in an
// ordering piece that carries the label. Failure at any step before the wrapping gives an empty
// pointer.
CComPtr<IAnnotation4Base> CQuestionUtilities::CreateLeftOrderingQuestionChoiceAnnotation(
    const CAtlString& text, int label)
{
    CAtlString words = text;
    CFontInfo font = fiOrderingLeft;
    CComPtr<IAnnotation4Base> number
        = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 800, 400, true);
    if (!number)
        return CComPtr<IAnnotation4Base>();
    RectF r;
    number->get_RawPosition(&r);
    // Adds 5 on every side, so text of 40 by 20 gets a card of 50 by 30.
    const RectF card(r.X - 5, r.Y - 5, r.Width + 10, r.Height + 10);
    CComPtr<IAnnotation4Base> cardGroup;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            QuestionUtilitiesLeftOrderingCardXml(card).GetString(), nullptr, &cardGroup.p, false))
        || !cardGroup)
        return CComPtr<IAnnotation4Base>();
    // The number centred on the card, then moved a little right.
    RectF around;
    // The position is read back from the finished group, whose extent need not be that of the card
    // rectangle, as the grey copy and the strokes reach further out.
    cardGroup->get_RawPosition(&around);
    // Text 40 wide on a group 56 wide starts 18 from the group's left: 8 to centre it and 10 more.
    const float x = around.X + (around.Width - r.Width) / 2 + 10;
    const float y = around.Y + (around.Height - r.Height) / 2;
    number->put_RawPosition(x, y, x + r.Width, y + r.Height, true);

    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list;
    if (!group || FAILED(group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)))
        || !list)
        return CComPtr<IAnnotation4Base>();
    // The card goes in before the number, so that the number comes after it in the list.
    list->InsertAnnotation(cardGroup, -1);
    list->InsertAnnotation(number, -1);

    COrderingDecorator* slot = new COrderingDecorator(group, POSITION_LEFT);
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(slot));
    slot->PutProperty(
        CStringAProp(PROPERTYID(kQuestionUtilitiesRecord), QuestionUtilitiesLabelRecord(label)));
    return made;
}

// Parses fixed XML on each call, so each caller gets an object of its own that it may move. The
// coordinates are just a starting place; CreateFeedbackGroup moves the mark beside or below the
// choice.
CComPtr<IAnnotation4Base> CQuestionUtilities::CreateCorrectnessAnnotation(E_CORRECTNESS mark)
{
    switch (mark) {
    case CORRECTNESS_CORRECT:
        return QuestionUtilitiesFromXml(
            "<path fill-rule=\"evenodd\" d=\"M291.25 226.49 L276.43 250.75 L270.50 241.05 L272.03 238.56 "
            "L276.43 245.77 L289.73 224.00 z\" fill=\"#32cd32\" stroke=\"#32cd32\" stroke-width=\"1\" "
            "transform=\"rotate(0.00,280.88,237.38)\"/>");
    case CORRECTNESS_INCORRECT:
        return QuestionUtilitiesFromXml(
            "<path fill-rule=\"evenodd\" d=\"M305.00 309.50 L313.50 301.00 L315.00 302.50 L306.50 311.00 "
            "L315.00 319.50 L313.50 321.00 L305.00 312.50 L296.50 321.00 L295.00 319.50 L303.50 311.00 "
            "L295.00 302.50 L296.50 301.00 z\" fill=\"#ff0000\" stroke=\"#ff0000\" stroke-width=\"1\" "
            "transform=\"rotate(0.00,305.00,311.00)\"/>");
    case CORRECTNESS_ARROW:
        return QuestionUtilitiesFromXml(
            "<line x1=\"333.50\" y1=\"186.00\" x2=\"352.50\" y2=\"186.00\" stroke-linecap=\"round\" "
            "stroke=\"#2289e3\" stroke-width=\"3\" marker-end=\"url(#ArrowEnd0)\" "
            "transform=\"rotate(0.00,343.00,186.00)\"/>");
    default:
        return CComPtr<IAnnotation4Base>();
    }
}

void CQuestionUtilities::ChangeQuestionChoicesToMatchFormat(CAnnotationArray& objects)
{
    // If the array holds several questions, the last one sets the format. Without a question the
    // format stays empty and no object is changed.
    CAtlStringA format;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (!objects[i] || objects[i]->GetAnnotationType() != ANNOTATION_QUESTION)
            continue;
        boost::shared_ptr<CQuestionAttributes> attributes(new CQuestionAttributes);
        GetQuestionAttributes(objects[i], attributes);
        format = attributes->m_strFormat;
    }
    // Both branches that go on set these two, and the third returns, so neither is read without a
    // value.
    ANNOTATION_TYPE from;
    int code;
    if (format == "selection") {
        from = ANNOTATION_MULTIPLECHOICE;
        code = 119;
    } else if (format == "choice") {
        from = ANNOTATION_MULTIPLESELECTION;
        code = 120;
    } else {
        return;
    }
    // Only objects of the opposite kind get the property, so choices that already fit the format
    // are left alone.
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i] && objects[i]->GetAnnotationType() == from)
            objects[i]->PutProperty(CStringAProp(PROPERTYID(code)));
}

// Defaults

ShortAnswerAttribute CQuestionUtilities::GetDefaultShortAnswerAttribute()
{
    ShortAnswerAttribute attribute;
    // IsValidNumericAnswer compares an answer with this same translated prompt to recognise an
    // untouched box, so the wording must have this one source.
    attribute.prompt = CAtlStringA(QObject::tr("Students type their answers here"));
    attribute.color = 0xFF808080u;
    attribute.face = "Arial";
    attribute.size = 16;
    return attribute;
}

// The type decides the text alone; the other fields are the same for all types. A type outside the
// three leaves the text at its default.
DownloadingPlaceHolderAttributes CQuestionUtilities::GetDefaultDownloadingPlaceHolderAttributes(
    DownloadingPlaceHolderType type)
{
    DownloadingPlaceHolderAttributes attributes;
    const char* text = nullptr;
    switch (type) {
    case DOWNLOADING_PLACEHOLDER_DOWNLOADING:
        text = "Content is still being downloaded.";
        break;
    case DOWNLOADING_PLACEHOLDER_NO_CONNECTION:
        text = "Unable to connect to the class. Some content wasn't downloaded for this page.";
        break;
    case DOWNLOADING_PLACEHOLDER_PARTLY:
        text = "Some content wasn't downloaded for this page.";
        break;
    }
    // The English sentence is what the translation lookup receives, so rewording one above also
    // needs a matching entry there.
    if (text)
        attributes.text = CAtlString(GetTranslatedString(text, "Response"));
    attributes.identifier = L"txqqwitss.KZQRB4BP1CNG8TYNBAE1YXEY4";
    attributes.value = 255;
    attributes.face = L"Arial";
    attributes.size = 18;
    return attributes;
}

// Layout and position

float CQuestionUtilities::GetQuestionAnnotationMargin(ANNOTATION_TYPE type)
{
    // The wider value equals LEFT_MARGIN plus CHOICE_INDENT, 30 + 26, but is written out here, so
    // a change to either constant does not reach it.
    return type == ANNOTATION_QUESTION || type == ANNOTATION_SHORTANSWERNUMERIC
            || type == ANNOTATION_SHORTANSWER
        ? 30.0f
        : 56.0f;
}

void CQuestionUtilities::AlignWholeQuestionAnnotation(
    IAnnotation4Base* object, bool leftToRight, float margin, float pageWidth)
{
    if (!object)
        return;
    RectF rect;
    object->get_RawPosition(&rect);
    // Left to right, an object at x 50 with margin 30 moves by -20. Right to left, on a page 800
    // wide, an object whose right edge is at 700 moves by 800 - 30 - 700 = 70. The vertical
    // position does not change.
    const float dx = leftToRight ? margin - rect.X : pageWidth - margin - rect.GetRight();
    object->OffsetBoundingRect(dx, 0);
}

// Measures the same distance that AlignWholeQuestionAnnotation would remove, but takes the
// direction from the object itself. Up to half a unit counts as unmoved, which absorbs rounding.
bool CQuestionUtilities::IfQuestionAnnotationPositionChanged(
    IAnnotation4Base* object, float margin, float pageWidth)
{
    if (!object)
        return false;
    RectF rect;
    object->get_RawPosition(&rect);
    const float distance = GetQuestionAnnotationLanguageDirection(object)
        ? rect.X - margin
        : rect.GetRight() - (pageWidth - margin);
    return std::fabs(distance) > 0.5f;
}

// Wraps the question's text to a new width and returns the height it then needs. With a null
// context it just measures. It returns 0 when a part or the text properties are missing; the label
// may already be drawn by then.
float CQuestionUtilities::DrawToNewWidth(
    const boost::shared_ptr<GXGraphicsContext>& context, IAnnotation4Base* question, float width)
{
    CComPtr<IAnnotation4Base> labelPart = QuestionUtilitiesPart(question, 0);
    CComPtr<IAnnotation4Base> textPart = QuestionUtilitiesPart(question, 1);
    if (!labelPart || !textPart)
        return 0;
    RectF label, text;
    labelPart->get_RawPosition(&label);
    textPart->get_RawPosition(&text);
    // The gap between the left edges of label and text is kept at the new width; the text is later
    // drawn d to the right of the context's origin.
    const float d = text.X - label.X;
    if (context) {
        CStringProp plain { PROPERTYID(27) };
        labelPart->GetProperty(&plain);
        const GXFont font(CAtlString(L"Arial"), 24, GXFontStyleRegular, GXUnitPixel);
        const GXSolidBrush brush(Color(0xFF000000u));
        const GXStringFormat format;
        // The label goes a quarter of that gap to the right and 5 down. The opposite shift after
        // drawing restores the context, so the text below starts from the caller's origin again.
        context->TranslateTransform(d * 0.25f, 5);
        context->DrawString(plain.m_Value, -1, &font, PointF(0, 0), &format, &brush);
        context->TranslateTransform(-d * 0.25f, -5);
    }
    CTextPropertiesPtr rich;
    if (GetFormattedText(question, &rich) != S_OK || !rich.m_pTextProperties)
        return 0;
    // The text part hands out a copy.
    const std::unique_ptr<CTextProperties> copy(rich.m_pTextProperties);
    // The text gets what the label leaves of the width: 740 with a label 60 wide leaves 680. The
    // result is a second object, owned apart from the copy.
    std::unique_ptr<CTextProperties> wrapped(CTextHelper::Rewrap(copy.get(), width - label.Width, false));
    if (!wrapped)
        return 0;
    wrapped->SetColorForPrinting(0);
    if (context) {
        context->TranslateTransform(d, 0);
        wrapped->Render(context, RectF(0, 0, 2000, 2000), 2000, 2000, 128, 0);
        context->TranslateTransform(-d, 0);
    }
    return wrapped->GetControlHeight();
}

// Arrays

void CQuestionUtilities::FilterAnnotationArrayToNumericOrShortAnswerTextBox(CAnnotationArray& objects)
{
    // The matches are gathered before objects is emptied, and they go back in their old order.
    CAnnotationArray kept;
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i] && CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(objects[i]))
            kept.Add(objects[i]);
    objects.RemoveAll();
    for (size_t i = 0; i < kept.GetCount(); ++i)
        objects.Add(kept[i]);
}

// Keeps the choices alone and orders them by label. Those without a readable label count as 0 and
// come first.
void CQuestionUtilities::FilterAnnotationArrayToSortedChoices(CAnnotationArray& objects)
{
    // Each label is read once and stored beside its choice, so the sort does not parse records
    // again at every comparison. The CComPtr keeps the object alive while objects is emptied.
    std::vector<std::pair<int, CComPtr<IAnnotation4Base>>> choices;
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (QuestionUtilitiesIsChoice(objects[i]))
            choices.emplace_back(GetRawChoiceLabel(objects[i]), objects[i]);
    // A stable sort, so that choices with equal labels keep the order they had in the array.
    std::stable_sort(
        choices.begin(), choices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    objects.RemoveAll();
    for (const auto& choice : choices)
        objects.Add(choice.second);
}
