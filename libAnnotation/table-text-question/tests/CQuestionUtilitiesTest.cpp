// The question utilities: validation, display, records and marks.

#include "CQuestionUtilities.h"
#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CQuestionAttributes.h"
#include "CStringAProp.h"
#include "IAnnotation4Base.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/SuiteFeatures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The edition of a test: mode 8, with or without the decimal comma.
class QuestionUtilitiesEdition : public ::testing::Test {
protected:
    // The asserts return from this helper only, not from the calling test, so after a failed
    // switch the test body still runs, with a failure on record. The last assert ties the language
    // id to the separator: 1036 must turn the decimal comma on and 1033 must turn it off.
    void UseEdition(bool comma)
    {
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(8));
        Voxtal::SuiteFeatures::UpdateKQ3Language(comma ? 1036 : 1033);
        ASSERT_EQ(comma, CQuestionUtilities::UsesCommaDecimalSeparator());
    }
    // Language and display words are set through static functions and outlive the test object.
    // Without this reset, a test that chose the comma or the French words would change what a
    // later test sees.
    void TearDown() override
    {
        Voxtal::SuiteFeatures::UpdateKQ3Language(1033);
        CQuestionUtilities::SetTranslations(L"True", L"False", L"Yes", L"No");
    }
};

// Both strings are borrowed pointers. A row may point into a temporary std::string, which lives
// until the end of the full expression, so the table has to be built inside the call that uses it.
struct QuestionUtilitiesNumericCase {
    const char* answer;
    bool valid;
    const char* format; // checked for valid answers
};

// Runs each row through IsValidNumericAnswer and checks the reported format for accepted answers
// alone. What a refused answer leaves in the output is not pinned down, so the "" in those rows is
// a filler.
void QuestionUtilitiesCheckNumeric(const std::vector<QuestionUtilitiesNumericCase>& cases)
{
    for (const QuestionUtilitiesNumericCase& c : cases) {
        SCOPED_TRACE(std::string("answer '") + c.answer + "'");
        // Starting from a text that is no format name shows that an accepted answer really writes
        // the output: a validator that forgot to would leave "untouched" behind.
        CAtlStringA format("untouched");
        EXPECT_EQ(c.valid, CQuestionUtilities::IsValidNumericAnswer(CAtlStringA(c.answer), format));
        if (c.valid) {
            EXPECT_STREQ(c.format, format.GetString());
        }
    }
}

// A number needs digits on both sides of its separator, so "1." and ".5" fail. A fraction may have
// a whole part before it and a sign on its denominator: "1 1/2" and "3/-4" pass, but "1 2" has no
// slash and "3/-" has no digits after the sign.
TEST_F(QuestionUtilitiesEdition, NumericAnswersWithFullStop)
{
    UseEdition(false);
    // Kept in a local because the table stores only a pointer into its buffer. The prompt counts
    // as a valid numeric answer, just as the empty string does.
    const CAtlStringA prompt = CQuestionUtilities::GetDefaultShortAnswerAttribute().prompt;
    QuestionUtilitiesCheckNumeric({
        { "12", true, "numeric" },
        { "-3.5", true, "numeric" },
        { "+7", true, "numeric" },
        { "1 1/2", true, "fraction" },
        { "3/-4", true, "fraction" },
        { "", true, "numeric" },
        { prompt.GetString(), true, "numeric" },
        { "1.", false, "" },
        { ".5", false, "" },
        { "1 2", false, "" },
        { "1 /2", false, "" },
        { "1.5/2", false, "" },
        { "-", false, "" },
        { "+", false, "" },
        { "-.5", false, "" },
        { "3/", false, "" },
        { "/3", false, "" },
        { "3/-", false, "" },
        { "2,5", false, "" },
        { "1a", false, "" },
    });
    // The limit comes from the edition and is not written into the test. It must exceed 1 for the
    // length rows to mean anything.
    const int limit = Voxtal::SuiteFeatures::SupportNumericQuestionLength(false);
    ASSERT_GT(limit, 1);
    // The limit counts characters, not digits. If it were 10, ten sevens would pass, eleven would
    // fail, and a minus with ten sevens would fail too, being eleven characters long.
    QuestionUtilitiesCheckNumeric({
        { std::string(size_t(limit), '7').c_str(), true, "numeric" },
        { std::string(size_t(limit + 1), '7').c_str(), false, "" },
        // The sign counts.
        { ("-" + std::string(size_t(limit), '7')).c_str(), false, "" },
    });
}

// With the comma edition the roles swap: "2,5" is a number and "2.5" is refused, while fractions
// are unaffected. The rule of digits on both sides still holds, so "2," and ",5" fail.
TEST_F(QuestionUtilitiesEdition, NumericAnswersWithComma)
{
    UseEdition(true);
    QuestionUtilitiesCheckNumeric({
        { "2,5", true, "numeric" },
        { "-3,5", true, "numeric" },
        { "1 1/2", true, "fraction" },
        { "2.5", false, "" },
        { "2,", false, "" },
        { ",5", false, "" },
    });
    // Numbers are stored with a full stop whatever the edition; the comma exists only on the
    // display side. These two calls are inverses, and text from the user has to go through the
    // storage form before it is kept.
    EXPECT_EQ(CAtlString(L"2,5"), CQuestionUtilities::GetFormattedNumberDisplay(L"2.5"));
    EXPECT_EQ(CAtlString(L"2.5"), CQuestionUtilities::GetFormattedNumberStorage(L"2,5"));
}

// Points must be a positive number: every spelling of zero fails ("0", "00", "0.0"), and so do a
// sign, a second separator and an empty string. Unlike the numeric answers above, an empty value
// is not accepted here.
TEST_F(QuestionUtilitiesEdition, Points)
{
    UseEdition(false);
    const struct {
        const char* points;
        bool valid;
    } cases[] = { { "0", false }, { "00", false }, { "0.0", false }, { ".", false }, { "1.2.3", false },
        { "", false }, { "-1", false }, { "1,5", false }, { "0.5", true }, { "10", true }, { "7", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(c.valid, CQuestionUtilities::IsValidPoints(CAtlStringA(c.points)));
    }
    // Switching the edition in mid-test shows that the separator is looked up at the time of the
    // call: "0.5" passed a moment ago and is now refused.
    UseEdition(true);
    EXPECT_TRUE(CQuestionUtilities::IsValidPoints("0,5"));
    EXPECT_FALSE(CQuestionUtilities::IsValidPoints("0.5"));
}

// Normalizing sorts by number, drops duplicates and empty pieces, and leaves out labels beyond the
// range. "3 1 1" becomes "1 3"; "10 2" becomes "2 10", where a sort by text would keep 10 first;
// "11" leaves nothing.
TEST(QuestionUtilitiesSelection, NormalizeAndCorrect)
{
    const struct {
        const char* answer;
        const char* normal;
    } cases[] = { { "3 1 1", "1 3" }, { "10 2", "2 10" }, { "11", "" }, { "", "" }, { "1  2", "1 2" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_STREQ(c.normal, CQuestionUtilities::NormalizeSelectionAnswer(c.answer).GetString());
    }
    // Labels are compared as whole numbers. "10 1" holds the label 1, while "10 11" holds only the
    // digit, so a plain substring search would wrongly succeed on the second.
    EXPECT_TRUE(CQuestionUtilities::IsChoiceCorrect(1, "10 1"));
    EXPECT_FALSE(CQuestionUtilities::IsChoiceCorrect(1, "10 11"));
}

// Covers the mapping from label numbers to shown text, the effect of new translations, and the
// symbol chosen for a label.
TEST_F(QuestionUtilitiesEdition, Display)
{
    UseEdition(false);
    // Labels 1 to 10 map to A to J, also for a style name that is not known; 0 and 11 fall outside
    // and give "<invalid>". The two-word styles are accepted with a slash or a hyphen, with 1 as
    // the positive word.
    const struct {
        int n;
        const char* style;
        const wchar_t* shown;
    } labels[] = { { 1, "upper-alpha", L"A" }, { 10, "anything", L"J" }, { 0, "upper-alpha", L"<invalid>" },
        { 11, "upper-alpha", L"<invalid>" }, { 1, "true/false", L"True" }, { 2, "true-false", L"False" },
        { 1, "yes/no", L"Yes" }, { 2, "yes-no", L"No" } };
    for (const auto& c : labels) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(
            CAtlString(c.shown), CQuestionUtilities::MapLabelToDisplay(c.n, c.style, ANNOTATION_QUESTION));
    }
    // The words are looked up at each call, so a change of translation shows at once. The order of
    // the arguments is true, false, yes, no; mixing them up would swap the pairs.
    CQuestionUtilities::SetTranslations(L"Vrai", L"Faux", L"Oui", L"Non");
    EXPECT_EQ(CAtlString(L"Non"), CQuestionUtilities::MapLabelToDisplay(2, "yes-no", ANNOTATION_QUESTION));
    EXPECT_EQ(
        CAtlString(L"Vrai"), CQuestionUtilities::MapLabelToDisplay(1, "true/false", ANNOTATION_QUESTION));

    // The comparison ignores case, and the positive word shares the symbol of A, the negative one
    // that of B. An empty label gets the same diamond as E.
    const struct {
        const wchar_t* label;
        const wchar_t* symbol;
    } symbols[] = { { L"A", L"circle" }, { L"yes", L"circle" }, { L"TRUE", L"circle" }, { L"b", L"triangle" },
        { L"No", L"triangle" }, { L"false", L"triangle" }, { L"C", L"square" }, { L"d", L"star" },
        { L"E", L"diamond" }, { L"", L"diamond" } };
    for (const auto& c : symbols)
        EXPECT_EQ(CAtlString(c.symbol), CQuestionUtilities::GetJrSymbolFromLabel(c.label))
            << QString::fromWCharArray(c.label).toStdString();
}

// The displayable answer depends on the format first and on the label style second. The rows cover
// an empty answer, numbers, free text, single labels and lists of labels.
TEST_F(QuestionUtilitiesEdition, DisplayableAnswer)
{
    // The comma edition makes the numeric row visible: stored "2.5" must come out as "2,5". With
    // the full stop both texts would be equal and prove nothing.
    UseEdition(true);
    // In the selection row with two spaces, the empty piece between them shows as "<invalid>", so
    // "1  3" gives three entries. NormalizeSelectionAnswer drops such a piece; this path does not
    // normalize first.
    const struct {
        const char* format;
        const char* style;
        const wchar_t* correct;
        const wchar_t* shown;
    } cases[] = {
        { "choice", "upper-alpha", L"", L"" },
        { "numeric", "", L"2.5", L"2,5" },
        { "fraction", "", L"1 1/2", L"1 1/2" },
        { "math", "", L"x<2 & y", L"x<2 & y" },
        { "choice", "upper-alpha", L"3", L"C" },
        { "choice", "yes/no", L"1", L"Yes" },
        { "trueorfalse", "true/false", L"2", L"False" },
        { "selection", "upper-alpha", L"1 3", L"A,C" },
        { "selection", "upper-alpha", L"1  3", L"A,<invalid>,C" },
        // Plain text stays plain: markup in an answer is not interpreted.
        { "short-answer", "", L"<b>pear</b>", L"<b>pear</b>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        CQuestionAttributes attributes;
        attributes.m_strFormat = c.format;
        attributes.m_strLabelStyle = c.style;
        attributes.m_strCorrect = c.correct;
        EXPECT_EQ(CAtlString(c.shown), attributes.MakeDisplayableAnswer());
    }
    // Several accepted short answers are kept one to a line. The call drops the empty line and
    // sorts the rest, so pear, nothing, apple becomes apple, pear.
    CQuestionAttributes shortAnswer;
    shortAnswer.m_strFormat = "short-answer";
    shortAnswer.m_strCorrect = L"pear\n\napple";
    EXPECT_EQ(CAtlString(L"apple\npear"), shortAnswer.MakeDisplayableAnswer());
    // The call also rewrites m_strCorrect with the sorted text. It is not a pure read, so code
    // that needs the order as entered must copy the field beforehand.
    EXPECT_EQ(CAtlString(L"apple\npear"), shortAnswer.m_strCorrect);

    // The translated words reach the displayable answer as well; label 1 in the yes-no style must
    // now read "Oui".
    CQuestionUtilities::SetTranslations(L"Vrai", L"Faux", L"Oui", L"Non");
    CQuestionAttributes yes;
    yes.m_strFormat = "yesorno";
    yes.m_strLabelStyle = "yes-no";
    yes.m_strCorrect = L"1";
    EXPECT_EQ(CAtlString(L"Oui"), yes.MakeDisplayableAnswer());
}

// The escaped text goes into XML attributes, so both kinds of quote have to be replaced, not just
// the angle brackets and the ampersand. The two bytes of the accented letter pass through
// unchanged. In the second check the control character 1 and the code point U+FFFE each turn into
// the replacement character U+FFFD, so the output can still be parsed.
TEST(QuestionUtilitiesEscape, FiveCharacters)
{
    EXPECT_STREQ("&quot;&amp;&apos;&lt;&gt;plain é", escapestring("\"&'<>plain \xc3\xa9").GetString());
    // Line breaks, tabs and what XML cannot carry, as the XML writer escapes them.
    EXPECT_STREQ(
        "a&#10;b&#9;c&#13;\xEF\xBF\xBD\xEF\xBF\xBD", escapestring("a\nb\tc\r\x01\xEF\xBF\xBE").GetString());
    // The function answers whether the first text sorts before the second, the form a sort
    // predicate needs.
    EXPECT_TRUE(sortByAlphabetic(L"apple", L"pear"));
    EXPECT_FALSE(sortByAlphabetic(L"pear", L"apple"));
}

// Fixture for tests on real annotation objects. The makers are registered before each test, so
// registering the same types many times in one process has to work.
class QuestionUtilitiesObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
    // Builds a question with harmless defaults so that a test names only the fields it is about.
    // The grading option is a wide string, unlike its neighbours, so that text outside ASCII can
    // be passed in directly.
    static CComPtr<IAnnotation4Base> Question(const char* format, const char* style = "upper-alpha",
        const char* correct = "1", const char* points = "1", const char* tags = "",
        const char* explanation = "", const wchar_t* option = L"")
    {
        return CQuestionUtilities::CreateQuestionAnnotation(L"1.", 60, L"Which is red?", 600, format, style,
            correct, points, tags, explanation, option, nullptr, nullptr);
    }
    // Property 76 carries the question or choice record as XML text. The result code is dropped
    // here, so a test that cares whether the read succeeded must call GetProperty itself.
    static CAtlStringA Record(IAnnotation4Base* object)
    {
        CStringAProp record { PROPERTYID(76) };
        object->GetProperty(&record);
        return record.m_Value;
    }
};

// All seven attributes are written even when empty, in a fixed order and in single quotes. The
// exact text is compared, so a change of order or quoting counts as a change of the saved format.
TEST_F(QuestionUtilitiesObjects, RecordWithDefaults)
{
    CComPtr<IAnnotation4Base> question = Question("choice");
    ASSERT_TRUE(question);
    EXPECT_EQ(ANNOTATION_QUESTION, question->GetAnnotationType());
    EXPECT_STREQ("<questiontext format='choice' labelstyle='upper-alpha' correct='1' points='1' tags='' "
                 "explanation='' mathgradingoption=''/>",
        Record(question).GetString());
}

TEST_F(QuestionUtilitiesObjects, EveryFieldReadBackExactly)
{
    // Holds an apostrophe, double quotes, an ampersand, angle brackets and a letter outside ASCII.
    // Attributes are written in single quotes, so an apostrophe left unescaped would end the value
    // after "it".
    const char* odd = "it's \"R&D\" <caf\xc3\xa9>";
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
        L"1.", 60, L"Q", 600, odd, odd, odd, odd, odd, odd, QString::fromUtf8(odd), nullptr, nullptr);
    ASSERT_TRUE(question);
    boost::shared_ptr<CQuestionAttributes> attributes(new CQuestionAttributes);
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    // Format, label style and points are read back as narrow UTF-8, the other four fields as wide
    // text. The same input therefore needs a decoded copy to compare against.
    const CAtlString wide(QString::fromUtf8(odd));
    EXPECT_STREQ(odd, attributes->m_strFormat.GetString());
    EXPECT_STREQ(odd, attributes->m_strLabelStyle.GetString());
    EXPECT_STREQ(odd, attributes->m_strPoints.GetString());
    EXPECT_EQ(wide, attributes->m_strCorrect);
    EXPECT_EQ(wide, attributes->m_strTags);
    EXPECT_EQ(wide, attributes->m_strExplanation);
    // Non-ASCII grading options survive (written as UTF-8).
    EXPECT_EQ(wide, attributes->m_strMathGradingOption);
    // An accented Latin letter followed by two Japanese characters: a one-byte code page might
    // keep the first but would lose the others.
    const CAtlString option(L"\x00e9quivalent \x65e5\x672c");
    CComPtr<IAnnotation4Base> math = Question("math", "", "x", "1", "", "", option.GetString());
    boost::shared_ptr<CQuestionAttributes> read(new CQuestionAttributes);
    CQuestionUtilities::GetQuestionAttributes(math, read);
    EXPECT_EQ(option, read->m_strMathGradingOption);
}

// Property 76 accepts exactly one well-formed element or the empty string. Anything else is
// answered with E_INVALIDARG and the old record stays.
TEST_F(QuestionUtilitiesObjects, RecordPutIsOneElementOrNothing)
{
    CComPtr<IAnnotation4Base> question = Question("choice");
    const CAtlStringA kept = Record(question);
    // The rows break the rule in different ways: an open tag, two elements, text after the
    // element, crossed tags, and extras such as CDATA, a comment or an XML declaration. The last
    // two would balance if they were simply placed inside an outer w element, so a check that
    // wraps the text and parses it has to look further.
    const char* refused[] = { "<questiontext format='choice'", "<questiontext/><questiontext/>",
        "<questiontext/>trailing", "plain text", "<a><b></a>", "<q/>&amp/>", "<q/><![CDATA[x]]>",
        "<q/><!-- c -->", "<?xml version='1.0'?><q/>", "</w><q/><w>", "<q/></w><w>" };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(E_INVALIDARG, question->PutProperty(CStringAProp(PROPERTYID(76), text)));
        // Comparing after each refusal shows that the old record is not cleared or half replaced
        // before the new text has been checked.
        EXPECT_EQ(kept, Record(question));
    }
    EXPECT_EQ(S_OK, question->PutProperty(CStringAProp(PROPERTYID(76), "<questiontext format='numeric'/>")));
    // An empty string is valid and removes the record. A later read then answers E_NOTIMPL instead
    // of succeeding with an empty text, so callers can tell that there is no record.
    EXPECT_EQ(S_OK, question->PutProperty(CStringAProp(PROPERTYID(76), "")));
    CStringAProp empty { PROPERTYID(76) };
    EXPECT_EQ(E_NOTIMPL, question->GetProperty(&empty));
}

// With a null object or no record, the helpers give a neutral answer and do not touch their
// outputs. Callers must therefore initialize the attributes, since nothing signals that they were
// not filled.
TEST_F(QuestionUtilitiesObjects, BadRecordsLeaveOutputs)
{
    CComPtr<IAnnotation4Base> question = Question("choice");
    boost::shared_ptr<CQuestionAttributes> attributes(new CQuestionAttributes);
    // A marker value: it must survive both the null object and the question whose record has been
    // cleared.
    attributes->m_strFormat = "before";
    CQuestionUtilities::GetQuestionAttributes(nullptr, attributes);
    question->PutProperty(CStringAProp(PROPERTYID(76), ""));
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    EXPECT_STREQ("before", attributes->m_strFormat.GetString());
    EXPECT_EQ(0, CQuestionUtilities::GetRawChoiceLabel(nullptr));
    EXPECT_EQ(0, CQuestionUtilities::GetRawChoiceLabel(question));
    EXPECT_FALSE(CQuestionUtilities::HasResponses(nullptr));
    EXPECT_FALSE(CQuestionUtilities::HasResponses(question));
    CAnnotationArray none;
    EXPECT_FALSE(CQuestionUtilities::IsValidQuestion(nullptr, none));
    EXPECT_EQ(0, CQuestionUtilities::GetLabelRect(nullptr).Width);
    // The one null case here whose answer is true: without a question the language direction falls
    // back to its default.
    EXPECT_TRUE(CQuestionUtilities::GetQuestionAnnotationLanguageDirection(nullptr));
    EXPECT_EQ(0, CQuestionUtilities::DrawToNewWidth(nullptr, nullptr, 400));
}

// The label is taken from the record and not from the type of the object, which is why a question
// object can stand in for a choice here.
TEST_F(QuestionUtilitiesObjects, ChoiceLabels)
{
    CComPtr<IAnnotation4Base> question = Question("choice");
    question->PutProperty(CStringAProp(PROPERTYID(76), "<choicetext label='4'/>"));
    EXPECT_EQ(4, CQuestionUtilities::GetRawChoiceLabel(question));
    // The label passed in wins over the stored 4, and the format is escaped. This text uses double
    // quotes, unlike the question record, and both spellings are valid XML.
    EXPECT_STREQ("<choicetext label=\"2\" format=\"it&apos;s\"/>",
        CQuestionUtilities::MakeRawChoiceLabel(question, 2, "it's").GetString());
    // A record without a label gives 0, the same as no record at all, so 0 cannot be used as a
    // real label.
    question->PutProperty(CStringAProp(PROPERTYID(76), "<choicetext format='x'/>"));
    EXPECT_EQ(0, CQuestionUtilities::GetRawChoiceLabel(question));
}

// A choice question needs at least two entries in the array: none or one fails, two pass. A
// numeric question has nothing to choose from and is valid with an empty array.
TEST_F(QuestionUtilitiesObjects, IsValidQuestion)
{
    CComPtr<IAnnotation4Base> choice = Question("choice");
    CComPtr<IAnnotation4Base> numeric = Question("numeric", "");
    CAnnotationArray one, two, none;
    one.Add(Question("choice"));
    two.Add(Question("choice"));
    two.Add(Question("choice"));
    EXPECT_TRUE(CQuestionUtilities::IsValidQuestion(choice, two));
    EXPECT_FALSE(CQuestionUtilities::IsValidQuestion(choice, one));
    EXPECT_TRUE(CQuestionUtilities::IsValidQuestion(numeric, none));
    EXPECT_FALSE(CQuestionUtilities::IsValidQuestion(choice, none));
}

// With the format "choice" the label style alone decides: "yes/no" and "true/false" are recognized
// and "upper-alpha" is neither. The hyphenated styles are tried with their own formats.
TEST_F(QuestionUtilitiesObjects, CoreFormatTestsOnRealQuestions)
{
    const struct {
        const char* format;
        const char* style;
        bool yesNo;
        bool trueFalse;
    } cases[] = { { "choice", "yes/no", true, false }, { "yesorno", "yes-no", true, false },
        { "choice", "true/false", false, true }, { "trueorfalse", "true-false", false, true },
        { "choice", "upper-alpha", false, false }, { "numeric", "", false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.style);
        CComPtr<IAnnotation4Base> question = Question(c.format, c.style);
        EXPECT_EQ(c.yesNo, CAnnotationManipulator::IsYesNoQuestion(question));
        EXPECT_EQ(c.trueFalse, CAnnotationManipulator::IsTrueFalseQuestion(question));
    }
}

// Each mark is an ordinary drawing object at a fixed place: the first two are shapes, and the
// arrow is a level straight line and so has no height. Positions may differ by half a unit.
TEST_F(QuestionUtilitiesObjects, CorrectnessMarks)
{
    const struct {
        E_CORRECTNESS mark;
        ANNOTATION_TYPE type;
        RectF rect;
    } cases[] = {
        { CORRECTNESS_CORRECT, ANNOTATION_SHAPE, RectF(270.5f, 224.0f, 20.75f, 26.75f) },
        { CORRECTNESS_INCORRECT, ANNOTATION_SHAPE, RectF(295.0f, 301.0f, 20.0f, 20.0f) },
        { CORRECTNESS_ARROW, ANNOTATION_STRAIGHTLINE, RectF(333.5f, 186.0f, 19.0f, 0.0f) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mark));
        CComPtr<IAnnotation4Base> mark = CQuestionUtilities::CreateCorrectnessAnnotation(c.mark);
        ASSERT_TRUE(mark);
        EXPECT_EQ(c.type, mark->GetAnnotationType());
        RectF r;
        mark->get_RawPosition(&r);
        EXPECT_NEAR(c.rect.X, r.X, 0.5);
        EXPECT_NEAR(c.rect.Y, r.Y, 0.5);
        EXPECT_NEAR(c.rect.Width, r.Width, 0.5);
        EXPECT_NEAR(c.rect.Height, r.Height, 0.5);
    }
    // 3 is none of the marks in the table and yields a null object, not some default mark.
    EXPECT_FALSE(CQuestionUtilities::CreateCorrectnessAnnotation(E_CORRECTNESS(3)));
}

TEST_F(QuestionUtilitiesObjects, LayoutAndFilters)
{
    EXPECT_EQ(30, CQuestionUtilities::GetQuestionAnnotationMargin(ANNOTATION_QUESTION));
    EXPECT_EQ(30, CQuestionUtilities::GetQuestionAnnotationMargin(ANNOTATION_SHORTANSWER));
    EXPECT_EQ(56, CQuestionUtilities::GetQuestionAnnotationMargin(ANNOTATION_MULTIPLECHOICE));
    CComPtr<IAnnotation4Base> question = Question("choice");
    // True aligns to the left edge and false to the right. With margin 30 and width 800, the left
    // edge lands on 30 and later the right edge on 800 - 30 = 770.
    CQuestionUtilities::AlignWholeQuestionAnnotation(question, true, 30, 800);
    RectF r;
    question->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(30, r.X);
    // The question still sits where the call above put it, so the same margin reports no change. A
    // margin of 31 is one unit off and is enough to report one.
    EXPECT_FALSE(CQuestionUtilities::IfQuestionAnnotationPositionChanged(question, 30, 800));
    EXPECT_TRUE(CQuestionUtilities::IfQuestionAnnotationPositionChanged(question, 31, 800));
    CQuestionUtilities::AlignWholeQuestionAnnotation(question, false, 30, 800);
    question->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(770, r.GetRight());

    // Questions of type 13 count as choices; sorted by their raw labels.
    CAnnotationArray objects;
    // The labels are out of order on purpose: 3, 1, 2. The lookup must go by label and not by
    // position, and the sort has real work to do.
    const char* records[]
        = { "<choicetext label='3'/>", "<choicetext label='1'/>", "<choicetext label='2'/>" };
    const char* values[] = { "three", "\xc3\xa9n", "two" };
    for (int i = 0; i < 3; ++i) {
        CComPtr<IAnnotation4Base> choice = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
        choice->PutProperty(CStringAProp(PROPERTYID(76), records[i]));
        choice->PutProperty(CStringAProp(PROPERTYID(106), values[i]));
        objects.Add(choice);
    }
    // The question goes in last as an object that the choice filter has to drop, taking the count
    // from four to three.
    objects.Add(question);
    // Label 1 belongs to the second object, whose value was put in as UTF-8 and must come back as
    // wide text. A label that nobody has, such as 9, gives an empty string.
    EXPECT_EQ(CAtlString(L"\x00e9n"), CQuestionUtilities::GetChoiceValueFromRawLabel(objects, 1));
    EXPECT_EQ(CAtlString(), CQuestionUtilities::GetChoiceValueFromRawLabel(objects, 9));
    // The filters change the array they are given, so the sorted check works on a copy and leaves
    // the full list for the last filter.
    CAnnotationArray sorted;
    for (size_t i = 0; i < objects.GetCount(); ++i)
        sorted.Add(objects[i]);
    CQuestionUtilities::FilterAnnotationArrayToSortedChoices(sorted);
    ASSERT_EQ(3u, sorted.GetCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, CQuestionUtilities::GetRawChoiceLabel(sorted[size_t(i)]));
    // Neither the three choices nor the question is a numeric or short-answer box, so nothing
    // remains.
    CQuestionUtilities::FilterAnnotationArrayToNumericOrShortAnswerTextBox(objects);
    EXPECT_EQ(0u, objects.GetCount());
}

// Fixes the default look of the answer box and the placeholder texts. The prompt is repeated
// literally in the decorator tests, including as the lookup key of their translator, so a change
// of wording has to be made there too.
TEST(QuestionUtilitiesDefaults, Values)
{
    const ShortAnswerAttribute box = CQuestionUtilities::GetDefaultShortAnswerAttribute();
    EXPECT_STREQ("Students type their answers here", box.prompt.GetString());
    EXPECT_EQ(0xFF808080u, box.color);
    EXPECT_EQ(16, box.size);
    const DownloadingPlaceHolderAttributes partly
        = CQuestionUtilities::GetDefaultDownloadingPlaceHolderAttributes(DOWNLOADING_PLACEHOLDER_PARTLY);
    EXPECT_EQ(CAtlString(L"Some content wasn't downloaded for this page."), partly.text);
    EXPECT_EQ(CAtlString(L"txqqwitss.KZQRB4BP1CNG8TYNBAE1YXEY4"), partly.identifier);
    EXPECT_EQ(255, partly.value);
    EXPECT_EQ(18, partly.size);
    // A type outside the known ones gives attributes with an empty text, which a caller can test
    // for.
    EXPECT_TRUE(CQuestionUtilities::GetDefaultDownloadingPlaceHolderAttributes(DownloadingPlaceHolderType(7))
                    .text.IsEmpty());
}

} // namespace
