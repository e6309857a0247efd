// Response histograms: one golden text per kind, the merge down to eleven
// bins, and answers holding markup that both XML readers get back whole.

#include "CVoxtalUtils.h"

#include "CQuestionAttributes.h"
#include "GermanProcessLocale.h"
#include "Voxtal/Globals.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tinyxml.h>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// The same page as the default in BinsTestResponses::Add, so answers added without a page count,
// and those naming another page must be left out.
const PAGE_ID BinsTestPage(L"p.svg");

// Reads up to the first NUL, so a raw NUL inside a histogram would cut the text short here and
// show up as a wrong length or as broken XML.
std::string BinsTestUtf8(const CAtlString& text)
{
    const CAtlStringA utf8(text.GetString());
    return std::string(utf8.GetString(), size_t(utf8.GetLength()));
}

// Collects the answers a test hands to the bin functions. The tests then compare the resulting
// text either literally or after reading it back with BinsTestReadTiny or BinsTestReadXerces.
class BinsTestResponses {
public:
    // Student "<id>" with number "n<id>" and name "N<id>".
    BinsTestResponses& Add(const wchar_t* id, const wchar_t* value, const wchar_t* page = L"p.svg")
    {
        // Number and name are derived from the id, so a mix-up of the three shows in the golden
        // texts: student a must appear as "a", "na" and "Na".
        const CAtlString student(id);
        // The values are assigned by position, so their order has to match the order of the fields
        // in RESPONSE.
        list.Add(RESPONSE { student, L"n" + student, L"N" + student, page, value });
        return *this;
    }
    // Keeps the order of the Add calls, which is also the order of the responses within a bin in
    // the golden texts.
    CAtlArray<RESPONSE> list;
};

// The correct answer is given in the raw form of the answers: "1 3" for a selection, and one
// answer per line for short answers.
CQuestionAttributes BinsTestQuestion(const char* format, const wchar_t* correct, const char* labelStyle = "")
{
    CQuestionAttributes question;
    question.m_strFormat = format;
    question.m_strCorrect = correct;
    question.m_strLabelStyle = labelStyle;
    return question;
}

// label is the text shown and rawlabel the key behind it; a selection answered with "1 3" has the
// label "A,C" and the rawlabel "1 3".
struct BinsTestBin {
    std::string label;
    std::string rawlabel;
    // id=fullanswer=rawanswer of each response.
    std::vector<std::string> responses;
};

// The bins as TinyXML reads them, wrapped the way the page model wraps them.
std::vector<BinsTestBin> BinsTestReadTiny(const CAtlString& text)
{
    TiXmlDocument document;
    // A histogram is a row of bin elements without a common root, which is not a document by
    // itself, hence the wrapper. The encoding is passed explicitly because the text has no XML
    // declaration to tell it.
    document.Parse(("<xml>" + BinsTestUtf8(text) + "</xml>").c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(document.Error()) << BinsTestUtf8(text);
    std::vector<BinsTestBin> bins;
    // The expectation above records the failure but does not leave the function, and ASSERT cannot
    // be used in a function that returns a value. Without this return the loop would go on with a
    // broken tree.
    if (document.Error())
        return bins;
    for (TiXmlElement* bin = document.RootElement()->FirstChildElement(); bin;
         bin = bin->NextSiblingElement()) {
        // TinyXML returns a null pointer for a missing attribute, which std::string cannot take.
        // The bins read here therefore need both labels, and the responses below need their three
        // attributes.
        BinsTestBin read { bin->Attribute("label"), bin->Attribute("rawlabel"), {} };
        for (TiXmlElement* r = bin->FirstChildElement(); r; r = r->NextSiblingElement())
            read.responses.push_back(std::string(r->Attribute("id")) + "=" + r->Attribute("fullanswer") + "="
                + r->Attribute("rawanswer"));
        bins.push_back(read);
    }
    return bins;
}

// The attributes of bins and responses have no prefix, so a null pointer stands in the place of
// the namespaces.
std::string BinsTestXerces(xercesc::DOMElement* element, const char16_t* name)
{
    return BinsTestUtf8(CAtlString(Voxtal::StringBuffer(
        Voxtal::XmlSchema::GetAttribute(element, name, static_cast<const char16_t*>(nullptr), u""))));
}

// The same through the response-system library's reader.
std::vector<BinsTestBin> BinsTestReadXerces(const CAtlString& text)
{
    // Declared before the document so that it outlives it.
    Voxtal::Globals globals;
    const auto document = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(L"<xml>" + text + L"</xml>"));
    std::vector<BinsTestBin> bins;
    EXPECT_TRUE(document);
    // As in the TinyXML reader, a failed parse is recorded and yields no bins, so the callers'
    // size checks fail as well.
    if (!document)
        return bins;
    const Voxtal::XmlElementList all
        = Voxtal::XmlSchema::GetAllChildElements(Voxtal::XmlSchema::DocumentElement(document));
    for (int i = 0; i < *all.Count; ++i) {
        // Labels and answers are copied into strings, so the result stays usable after the
        // document is gone on return.
        BinsTestBin read { BinsTestXerces(all[i], u"label"), BinsTestXerces(all[i], u"rawlabel"), {} };
        const Voxtal::XmlElementList responses = Voxtal::XmlSchema::GetAllChildElements(all[i]);
        for (int j = 0; j < *responses.Count; ++j)
            read.responses.push_back(BinsTestXerces(responses[j], u"id") + "="
                + BinsTestXerces(responses[j], u"fullanswer") + "="
                + BinsTestXerces(responses[j], u"rawanswer"));
        bins.push_back(read);
    }
    return bins;
}

// Keeps the order of the bins, so comparing the labels also checks how the bins were sorted.
std::vector<std::string> BinsTestLabels(const std::vector<BinsTestBin>& bins)
{
    std::vector<std::string> labels;
    for (const BinsTestBin& bin : bins)
        labels.push_back(bin.label);
    return labels;
}

TEST(CVoxtalUtilsBinsTest, GoldenNumeric)
{
    BinsTestResponses r;
    // Answer e is empty and f belongs to another page, so neither appears. The rest gives 3, 4 and
    // 10 in numeric order, where text order would put 10 first; a and c share the bin for 4.
    r.Add(L"a", L"4")
        .Add(L"b", L"10")
        .Add(L"c", L"4")
        .Add(L"d", L"3")
        .Add(L"e", L"")
        .Add(L"f", L"4", L"q.svg");
    // The quotes are part of the pinned text: bins of this kind use single quotes and their
    // responses double quotes, while the choice bins use double quotes throughout.
    EXPECT_EQ(
        "<bin label='3' rawlabel='3'><response id=\"d\" number=\"nd\" plaintext=\"Nd\" fullanswer=\"3\" "
        "rawanswer=\"3\"/></bin>"
        "<bin label='4' rawlabel='4'><response id=\"a\" number=\"na\" plaintext=\"Na\" fullanswer=\"4\" "
        "rawanswer=\"4\"/><response id=\"c\" number=\"nc\" plaintext=\"Nc\" fullanswer=\"4\" "
        "rawanswer=\"4\"/></bin>"
        "<bin label='10' rawlabel='10'><response id=\"b\" number=\"nb\" plaintext=\"Nb\" fullanswer=\"10\" "
        "rawanswer=\"10\"/></bin>",
        BinsTestUtf8(
            CVoxtalUtils::MakeResponseHistogram(BinsTestPage, 0, BinsTestQuestion("numeric", L"4"), r.list)));
}

TEST(CVoxtalUtilsBinsTest, GoldenSelection)
{
    BinsTestResponses r;
    r.Add(L"a", L"1 3").Add(L"b", L"2").Add(L"c", L"1 3");
    // Answers are grouped by their raw text; the letters appear only in label and fullanswer. "1
    // 3" sorts before "2" as text.
    EXPECT_EQ(
        "<bin label='A,C' rawlabel='1 3'><response id=\"a\" number=\"na\" plaintext=\"Na\" "
        "fullanswer=\"A,C\" "
        "rawanswer=\"1 3\"/><response id=\"c\" number=\"nc\" plaintext=\"Nc\" fullanswer=\"A,C\" "
        "rawanswer=\"1 3\"/></bin>"
        "<bin label='B' rawlabel='2'><response id=\"b\" number=\"nb\" plaintext=\"Nb\" fullanswer=\"B\" "
        "rawanswer=\"2\"/></bin>",
        BinsTestUtf8(CVoxtalUtils::MakeResponseHistogram(
            BinsTestPage, 0, BinsTestQuestion("selection", L"1 3"), r.list)));
}

TEST(CVoxtalUtilsBinsTest, GoldenShortAnswer)
{
    // Correct keys first, then the map's order: "paris" hashes before "Lyon".
    BinsTestResponses r;
    // Case counts: "paris" gets its own bin and is not treated as the correct "Paris".
    r.Add(L"a", L"Lyon").Add(L"b", L"paris").Add(L"c", L"Paris");
    // The order of the last two bins follows the map's hashing and not the alphabet, so a change
    // to the hash may change this text without any answer being lost.
    EXPECT_EQ("<bin label='Paris' rawlabel='Paris'><response id=\"c\" number=\"nc\" plaintext=\"Nc\" "
              "fullanswer=\"Paris\" rawanswer=\"Paris\"/></bin>"
              "<bin label='paris' rawlabel='paris'><response id=\"b\" number=\"nb\" plaintext=\"Nb\" "
              "fullanswer=\"paris\" rawanswer=\"paris\"/></bin>"
              "<bin label='Lyon' rawlabel='Lyon'><response id=\"a\" number=\"na\" plaintext=\"Na\" "
              "fullanswer=\"Lyon\" rawanswer=\"Lyon\"/></bin>",
        BinsTestUtf8(CVoxtalUtils::MakeResponseHistogram(
            BinsTestPage, 0, BinsTestQuestion("short-answer", L"Paris"), r.list)));
}

TEST(CVoxtalUtilsBinsTest, GoldenChoice)
{
    BinsTestResponses r;
    r.Add(L"a", L"1 3").Add(L"b", L"2").Add(L"c", L"");
    // An answer with several choices is split up, so student a is in bins A and C, each time with
    // the single choice as the raw answer. The argument 3 sets the number of bins, and the empty
    // answer of c goes into none of them.
    EXPECT_EQ(
        "<bin label=\"A\" rawlabel=\"1\"><response id=\"a\" number=\"na\" plaintext=\"Na\" fullanswer=\"A\" "
        "rawanswer=\"1\"/></bin>"
        "<bin label=\"B\" rawlabel=\"2\"><response id=\"b\" number=\"nb\" plaintext=\"Nb\" fullanswer=\"B\" "
        "rawanswer=\"2\"/></bin>"
        "<bin label=\"C\" rawlabel=\"3\"><response id=\"a\" number=\"na\" plaintext=\"Na\" fullanswer=\"C\" "
        "rawanswer=\"3\"/></bin>",
        BinsTestUtf8(CVoxtalUtils::MakeResponseHistogram(
            BinsTestPage, 3, BinsTestQuestion("choice", L"1", "upper-alpha"), r.list)));
    // MakeBin counts choices from 0, so index 0 is choice 1. The index -1 stands apart and gathers
    // the empty answers under an empty label.
    EXPECT_EQ(
        "<bin label=\"\" rawlabel=\"\"><response id=\"c\" number=\"nc\" plaintext=\"Nc\" fullanswer=\"\" "
        "rawanswer=\"\"/></bin>",
        BinsTestUtf8(MakeBin(BinsTestPage, BinsTestQuestion("choice", L""), -1, r.list)));
    // Yes/no labels; a choice past ten has no label.
    EXPECT_EQ("<bin label=\"Yes\" rawlabel=\"1\"><response id=\"a\" number=\"na\" plaintext=\"Na\" "
              "fullanswer=\"Yes\" "
              "rawanswer=\"1\"/></bin>",
        BinsTestUtf8(MakeBin(BinsTestPage, BinsTestQuestion("choice", L"", "yes-no"), 0, r.list)));
    // Index 10 is choice 11. Its placeholder label contains angle brackets and has to be escaped
    // like an answer; the bin is written even though nobody gave this choice.
    EXPECT_EQ("<bin label=\"&lt;invalid&gt;\" rawlabel=\"11\"></bin>",
        BinsTestUtf8(MakeBin(BinsTestPage, BinsTestQuestion("choice", L""), 10, r.list)));
}

TEST(CVoxtalUtilsBinsTest, NothingToBin)
{
    BinsTestResponses r;
    // One answer is on another page and one is empty, so no key is left. The result must be empty
    // text rather than an empty bin; for "choice" this also needs the bin count of 0.
    r.Add(L"a", L"4", L"other.svg").Add(L"b", L"");
    for (const char* format : { "numeric", "decimal", "fraction", "selection", "short-answer", "choice" })
        EXPECT_EQ("",
            BinsTestUtf8(
                CVoxtalUtils::MakeResponseHistogram(BinsTestPage, 0, BinsTestQuestion(format, L""), r.list)))
            << format;
}

TEST(CVoxtalUtilsBinsTest, CorrectAnswerNobodyGaveKeepsItsBin)
{
    BinsTestResponses r;
    r.Add(L"a", L"3");
    // The correct 7 is sorted among the given answers and keeps an empty bin.
    EXPECT_EQ(
        "<bin label='3' rawlabel='3'><response id=\"a\" number=\"na\" plaintext=\"Na\" fullanswer=\"3\" "
        "rawanswer=\"3\"/></bin><bin label='7' rawlabel='7'></bin>",
        BinsTestUtf8(MakeNumericBins(BinsTestPage, r.list, L"7", false)));
    // A trailing newline makes an empty correct key with its own bin.
    const std::vector<BinsTestBin> bins
        = BinsTestReadTiny(MakeShortAnswerBins(BinsTestPage, r.list, L"Paris\n", 0));
    ASSERT_EQ(3u, bins.size());
    std::vector<std::string> labels = BinsTestLabels(bins);
    // The two correct keys come in the order of the map, so just these are sorted before
    // comparing. The given answer "3" is left in third place to show that correct keys precede the
    // others.
    std::sort(labels.begin(), labels.begin() + 2);
    EXPECT_EQ((std::vector<std::string> { "", "Paris", "3" }), labels);
    EXPECT_TRUE(bins[0].responses.empty() && bins[1].responses.empty());
}

TEST(CVoxtalUtilsBinsTest, TwelveDistinctAnswersMergeTheRarest)
{
    // Answers 10 to 18 twice each, 19 to 21 once: with the correct 4 that is
    // thirteen keys; the three rarest go into "other".
    BinsTestResponses r;
    for (int value = 10; value <= 21; ++value) {
        CAtlString text, id;
        text.Format(L"%i", value);
        // Nine values given twice and three given once make 21 responses. The copy number keeps
        // the student ids distinct.
        for (int copy = 0; copy < (value <= 18 ? 2 : 1); ++copy) {
            id.Format(L"s%i_%i", value, copy);
            r.Add(id, text);
        }
    }
    // A translation with markup tells the shown label from the fixed key "other" and shows that
    // the label is escaped.
    CVoxtalUtils__SetTranslations(L"anonymous", L"Andere & <mehr>", L"Question set %i");
    const CAtlString text
        = CVoxtalUtils::MakeResponseHistogram(BinsTestPage, 0, BinsTestQuestion("numeric", L"4"), r.list);
    // The texts are shared by the whole process, so they are set back before the first ASSERT,
    // which could leave the test early and let later tests run with the German label.
    CVoxtalUtils__SetTranslations(L"anonymous", L"other", L"Question set %i");
    const std::vector<BinsTestBin> bins = BinsTestReadTiny(text);
    // Thirteen keys less the three merged ones plus "other" make eleven.
    ASSERT_EQ(11u, bins.size());
    // "other" reads as 0 and sorts first; the correct bin stays though empty.
    EXPECT_EQ("Andere & <mehr>", bins[0].label);
    EXPECT_EQ("other", bins[0].rawlabel);
    std::vector<std::string> merged = bins[0].responses;
    // The order in which the rare bins are merged is left open, so the responses are sorted first.
    std::sort(merged.begin(), merged.end());
    EXPECT_EQ((std::vector<std::string> { "s19_0=19=19", "s20_0=20=20", "s21_0=21=21" }), merged);
    EXPECT_EQ((std::vector<std::string> {
                  "Andere & <mehr>", "4", "10", "11", "12", "13", "14", "15", "16", "17", "18" }),
        BinsTestLabels(bins));
    // With no responses the correct 4 is the rarest key of all, but a correct answer is exempt
    // from merging.
    EXPECT_TRUE(bins[1].responses.empty());
}

TEST(CVoxtalUtilsBinsTest, ShortAnswerReadingOtherJoinsTheMergedBin)
{
    BinsTestResponses r;
    r.Add(L"o", L"other");
    // Together with "other" this makes 13 keys. As the answer "other" already has the bin that
    // receives the merged ones, joining two more is enough to get down to 11, where the numeric
    // test above needed three. The empty correct text adds no key.
    for (int value = 0; value < 12; ++value) {
        CAtlString text;
        text.Format(L"w%i", value);
        r.Add(text, text);
    }
    r.Add(L"w0b", L"w0");
    const std::vector<BinsTestBin> bins = BinsTestReadTiny(MakeShortAnswerBins(BinsTestPage, r.list, L"", 0));
    ASSERT_EQ(11u, bins.size());
    // Searched by key, because the position depends on the map's order.
    const auto other
        = std::find_if(bins.begin(), bins.end(), [](const BinsTestBin& b) { return b.rawlabel == "other"; });
    ASSERT_NE(bins.end(), other);
    // Its own answer first, then two rarest merged in; the twice-given w0 stays.
    ASSERT_EQ(3u, other->responses.size());
    // The bin existed before the merge, so its own answer stays in front of those appended; which
    // two follow is left open.
    EXPECT_EQ("o=other=other", other->responses[0]);
    EXPECT_NE(bins.end(),
        std::find_if(bins.begin(), bins.end(), [](const BinsTestBin& b) { return b.label == "w0"; }));
}

TEST(CVoxtalUtilsBinsTest, DistinctKeysStayApart)
{
    BinsTestResponses r;
    r.Add(L"a", L"5")
        .Add(L"b", L"5.0")
        .Add(L"c", L"1 3")
        .Add(L"d", L"3 1")
        .Add(L"e", L"Paris")
        .Add(L"f", L"paris");
    // Bins are formed by the exact text and merely sorted by number, so "5" and "5.0", "1 3" and
    // "3 1", and both spellings of Paris give six bins.
    std::vector<std::string> numeric
        = BinsTestLabels(BinsTestReadTiny(MakeNumericBins(BinsTestPage, r.list, L"", false)));
    // 5 and 5.0 both read as 5: two bins, order between them free.
    ASSERT_EQ(6u, numeric.size());
    EXPECT_EQ(2, std::count_if(numeric.begin(), numeric.end(), [](const std::string& l) {
        // rfind with position 0 tests for a prefix and so counts both "5" and "5.0".
        return l.rfind("5", 0) == 0;
    }));
    // The raw keys decide the order: "1 3", "3 1", "5", "5.0", "Paris", "paris". Labels need not
    // be unique, since two different keys can both show as E.
    const std::vector<std::string> selection
        = BinsTestLabels(BinsTestReadTiny(MakeNumericBins(BinsTestPage, r.list, L"", true)));
    // Code-point order; "5.0" shows as E like "5".
    EXPECT_EQ((std::vector<std::string> { "A,C", "C,A", "E", "E", "Paris", "paris" }), selection);
}

TEST(CVoxtalUtilsBinsTest, DecimalCommaAnswersSortByLeadingInteger)
{
    // Numbers are read here under a German locale, where the comma is the decimal sign. The order
    // must still come from the integers 2, 3 and 10, and the labels must keep the comma as typed.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    BinsTestResponses r;
    r.Add(L"a", L"3,5").Add(L"b", L"2,5").Add(L"c", L"10");
    EXPECT_EQ((std::vector<std::string> { "2,5", "3,5", "10" }),
        BinsTestLabels(BinsTestReadTiny(MakeNumericBins(BinsTestPage, r.list, L"", false))));
}

TEST(CVoxtalUtilsBinsTest, MarkupInAnswersReadsBackWhole)
{
    // Holds the five characters that XML reserves, including both quotes, as bins are delimited by
    // single and responses by double quotes. The student id carries them too.
    const wchar_t* hostile = L"a'b\"c&d<e>f";
    BinsTestResponses r;
    r.Add(L"x'\"&<>", hostile).Add(L"y", L"1 3");
    const std::string fullHostile = "a'b\"c&d<e>f";
    const std::string hostileResponse = "x'\"&<>=" + fullHostile + "=" + fullHostile;
    struct Case {
        const char* name;
        CAtlString text;
    };
    // In the numeric and short-answer cases the text is also the correct answer, so it passes
    // through that path as well; in the selection case it is just an answer.
    const Case cases[] = {
        { "numeric", MakeNumericBins(BinsTestPage, r.list, hostile, false) },
        { "selection", MakeNumericBins(BinsTestPage, r.list, L"", true) },
        { "short", MakeShortAnswerBins(BinsTestPage, r.list, hostile, 0) },
    };
    for (const Case& c : cases) {
        const std::vector<BinsTestBin> tiny = BinsTestReadTiny(c.text);
        const std::vector<BinsTestBin> xerces = BinsTestReadXerces(c.text);
        // Checked first because the loop indexes both lists with the same counter.
        ASSERT_EQ(tiny.size(), xerces.size()) << c.name;
        bool found = false;
        for (size_t i = 0; i < tiny.size(); ++i) {
            EXPECT_EQ(tiny[i].label, xerces[i].label) << c.name;
            EXPECT_EQ(tiny[i].rawlabel, xerces[i].rawlabel) << c.name;
            EXPECT_EQ(tiny[i].responses, xerces[i].responses) << c.name;
            // Both readers could agree on the same damaged text, so the original must also turn up
            // as a key in one of the bins.
            found = found || tiny[i].rawlabel == fullHostile;
        }
        EXPECT_TRUE(found) << c.name;
    }
    // No answer is empty, so the bin for empty answers has no responses, but it must still be
    // there and parse.
    const std::vector<BinsTestBin> choice
        = BinsTestReadXerces(MakeBin(BinsTestPage, BinsTestQuestion("choice", L""), -1, r.list));
    EXPECT_TRUE(choice.size() == 1 && choice[0].responses.empty());
    const std::vector<BinsTestBin> numeric
        = BinsTestReadXerces(MakeNumericBins(BinsTestPage, r.list, hostile, false));
    const auto bin = std::find_if(
        numeric.begin(), numeric.end(), [&](const BinsTestBin& b) { return b.label == fullHostile; });
    // Has to stop the test, since bin is dereferenced next and the end iterator must not be.
    ASSERT_NE(numeric.end(), bin);
    EXPECT_EQ(std::vector<std::string> { hostileResponse }, bin->responses);
}

TEST(CVoxtalUtilsBinsTest, Comparators)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int numeric;
        int code;
    };
    // The numeric comparison uses the leading integer: 2.5 and 2.7 are both 2, "3/4" is 3, and
    // text without a number is 0. The row with the int limits needs a real comparison, as their
    // difference does not fit an int. The other comparison goes by characters, so "10" comes
    // before "9" and "Paris" before "paris".
    const Case cases[] = {
        { L"2.5", L"2.7", 0, -1 },
        { L"other", L"0", 0, 1 },
        { L"3/4", L"3", 0, 1 },
        { L"10", L"9", 1, -1 },
        { L"-2147483648", L"2147483647", -1, -1 },
        { L"Paris", L"paris", 0, -1 },
    };
    for (const Case& c : cases) {
        const CAtlString a(c.a), b(c.b);
        const int numeric = compareNumericBinName(&a, &b);
        const int code = compareNonNumericBinName(&a, &b);
        // Just the sign of a comparison result has a meaning, so both values are reduced to -1, 0
        // or 1 before they are compared.
        EXPECT_EQ(c.numeric, (numeric > 0) - (numeric < 0)) << BinsTestUtf8(a);
        EXPECT_EQ(c.code, (code > 0) - (code < 0)) << BinsTestUtf8(a);
    }
}

// Long answer lists pinned by length and digest of their text: answers
// spread over many keys merged into "other", markup, empty answers, other
// pages and NUL inside answers, each kind of question.
TEST(CVoxtalUtilsBinsTest, LongListsKeepTheirText)
{
    BinsTestResponses r;
    // The answers depend on the index alone, so each run builds the same list and the digests can
    // be pinned.
    for (int i = 0; i < 20000; ++i) {
        CAtlString id, value;
        id.Format(L"s%d", i);
        switch (i % 7) {
        case 0:
            // Here i is a multiple of 7, and the formula runs through all 40 values from 0 to 39,
            // far more keys than the eleven bins that remain.
            value.Format(L"%d", i * 7 % 40);
            break;
        case 1:
            value.Format(L"%d <&\"'>", i % 13);
            break;
        case 2:
            value = (i % 3) ? L"2 1" : L"3 1 3";
            break;
        case 3:
            value = L"";
            break;
        case 4:
            value.Format(L"%d,5", i % 5);
            break;
        case 5:
            // The length is given explicitly, because otherwise the string would end at the NUL
            // and hold just "a".
            value = CAtlString(L"a\0b", 3);
            break;
        default:
            value.Format(L"%d", i % 9);
        }
        // Puts each eleventh answer on another page. As 11 and 7 share no factor, this takes some
        // answers from each of the seven cases.
        r.Add(id, value, i % 11 ? L"p.svg" : L"q.svg");
    }
    // Three rows have the same length, so the length alone cannot tell their texts apart; the
    // digest does. A wanted change to the histogram text means new values for both columns.
    const struct {
        const char* format;
        const wchar_t* correct;
        size_t length;
        uint64_t digest;
    } cases[] = {
        { "numeric", L"3", 1525718, 16278896867766822119ull },
        { "selection", L"1 2", 1521292, 3616466694482047881ull },
        { "short-answer", L"2 1\n7", 1525718, 6801128686417787329ull },
        { "numeric", L"", 1525718, 12456464634035126525ull },
    };
    for (const auto& c : cases) {
        const std::string text = BinsTestUtf8(CVoxtalUtils::MakeResponseHistogram(
            BinsTestPage, 0, BinsTestQuestion(c.format, c.correct), r.list));
        uint64_t digest = 0xcbf29ce484222325ull;
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would change the upper bits. The product wraps at 64 bits, which is well defined for
        // unsigned types, and makes the digest depend on the order of the bytes.
        for (const char byte : text)
            digest = (digest ^ uint8_t(byte)) * 0x100000001b3ull;
        EXPECT_EQ(c.length, text.size()) << c.format;
        EXPECT_EQ(c.digest, digest) << c.format;
    }
}

} // namespace
