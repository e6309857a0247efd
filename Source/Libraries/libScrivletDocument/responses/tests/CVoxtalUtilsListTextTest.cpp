// The waiting-on list and the bins as text: for a table of student and
// response lists (markup, control and non-ASCII characters, values cut at a
// NUL, repeated students, students who answered twice, empty lists, long
// lists) and of vote documents read in either mode, each text is the one
// the XML writer writes for the same elements.

#include "CVoxtalUtils.h"

#include "CComPtr.h"
#include "CQuestionAttributes.h"
#include "IORVANXMLWriter.h"
#include "XmlEscape.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const PAGE_ID ListTextPage(L"p.svg");

// Both the expected and the produced text go through this before they are compared. The conversion
// starts from a bare pointer, so it stops at the first NUL in the wide text.
std::string ListTextUtf8(const CAtlString& text)
{
    const CAtlStringA utf8(text.GetString());
    return std::string(utf8.GetString(), size_t(utf8.GetLength()));
}

// Identifiers compare over their whole length.
std::wstring_view ListTextWhole(const CAtlString& text)
{
    // GetString alone would end at a NUL. With the length passed too, "before" and "before\0after"
    // stay two different identifiers.
    return std::wstring_view(text.GetString(), size_t(text.GetLength()));
}

// Empty elements through the XML writer, as wide text.
class ListTextWriter {
public:
    ListTextWriter() { EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer.p)); }
    void Element(const char* name, std::initializer_list<std::pair<const char*, CAtlString>> attributes)
    {
        m_writer->startElement(name);
        // Values are handed over as pointers without a length, so ListTextCut reaches the writer
        // as "before" even though the string holds twelve characters.
        for (const auto& attribute : attributes)
            m_writer->WriteTextAttributeW(attribute.first, attribute.second.GetString());
        m_writer->endElement(name);
    }
    // The elements stand side by side without a root, which is why the tests put the waitingOn or
    // bin tags around this text themselves.
    CAtlString Text() { return CAtlString(m_writer->get_output().GetString()); }

private:
    CComPtr<IORVANXMLWriter> m_writer;
};

// One table row feeds all three parameterized tests: first is the class list, second holds the
// student records it is matched with, and responses fills the bins.
struct ListTextCase {
    const char* name;
    std::vector<CStudentInfo> first;
    std::vector<CStudentInfo> second;
    std::vector<RESPONSE> responses;
};

// Only the exact text "true" in the last field makes a student count as submitted; the default
// leaves the student waiting.
CStudentInfo ListTextStudent(const CAtlString& id, const CAtlString& number = CAtlString(),
    const CAtlString& plaintext = CAtlString(), const wchar_t* submitted = L"")
{
    return CStudentInfo { id, number, plaintext, L"", submitted };
}

// Number and plaintext are built from the id, so an id with markup or control characters puts them
// into three attributes at once.
RESPONSE ListTextResponse(const CAtlString& id, const CAtlString& value, const wchar_t* page = L"p.svg")
{
    return RESPONSE { id, L"n" + id, L"N" + id, page, value };
}

// Texts the writer escapes, replaces or cuts.
const CAtlString ListTextMarkup(L"<a href=\"x\">&amp;'b'</a>");
// The space before "end" is needed: a hex escape takes every hex digit that follows, so without it
// the "e" would become part of \x7f.
const CAtlString ListTextControls(L"tab\tline\ncr\r\x01\x1f\x7f end");
// The length is explicit because the pointer constructor would stop at the NUL: 6 characters, the
// NUL and 5 more make 12.
const CAtlString ListTextCut(L"before\0after", 12);
const CAtlString ListTextWide(L"\u00e9l\u00e8ve \u5b66\u751f \U0001F600");
// Noncharacters, lone surrogates, a surrogate pair as two units, and a value one past the last
// code point, 0x10FFFF. That last one needs a wchar_t wider than 16 bits. Each bar ends the hex
// escape before it.
const CAtlString ListTextBadCodes(L"\xfffe|\xffff|\xd800|\xdfff|\x110000|\xd83d\xde00|\xd83d");

// A new case must keep its distinct non-empty answers to the test page, together with "3", at
// eleven or fewer, or the histogram test stops at its assertion.
std::vector<ListTextCase> ListTextCases()
{
    std::vector<ListTextCase> cases;
    cases.push_back({ "Empty", {}, {}, {} });
    // The expected list is empty for two reasons: "a" has submitted, and "b" is still waiting but
    // is not in the class list.
    cases.push_back({ "NobodyWaiting", { ListTextStudent(L"a") },
        { ListTextStudent(L"a", L"1", L"Ann", L"true"), ListTextStudent(L"b", L"2", L"Bo") },
        { ListTextResponse(L"a", L"1") } });
    cases.push_back({ "Markup",
        { ListTextStudent(ListTextMarkup), ListTextStudent(L"c"), ListTextStudent(L"e") },
        { ListTextStudent(ListTextMarkup, L"<1>", ListTextMarkup),
            ListTextStudent(L"c", ListTextControls, ListTextControls), ListTextStudent(L"e", L"\"'", L"&&") },
        { ListTextResponse(ListTextMarkup, L""), ListTextResponse(L"c", L"2 <3>"),
            ListTextResponse(L"e", L""), ListTextResponse(ListTextControls, L"") } });
    // The cut id and plain "before" come out of the writer with the same id text, yet each must
    // match only its own record. A comparison that stopped at the NUL would pair them crosswise
    // and write extra elements.
    cases.push_back({ "CutAndReplaced",
        { ListTextStudent(ListTextCut), ListTextStudent(ListTextBadCodes), ListTextStudent(L"before") },
        { ListTextStudent(ListTextCut, ListTextCut, ListTextBadCodes),
            ListTextStudent(ListTextBadCodes, ListTextBadCodes, ListTextCut),
            ListTextStudent(L"before", L"1", L"not the cut one") },
        { ListTextResponse(ListTextCut, L""), ListTextResponse(ListTextBadCodes, L""),
            ListTextResponse(L"x", ListTextCut), ListTextResponse(L"y", L"4" + ListTextBadCodes) } });
    // The two accented letters differ only in case and stand in the opposite order in the second
    // list, so folding case or following the second list's order would change the text.
    cases.push_back({ "NonAsciiIds",
        { ListTextStudent(ListTextWide), ListTextStudent(L"\u00c9"), ListTextStudent(L"\u00e9") },
        { ListTextStudent(L"\u00e9", L"3", L"lower"), ListTextStudent(ListTextWide, L"\u4e00", ListTextWide),
            ListTextStudent(L"\u00c9", L"4", L"upper") },
        { ListTextResponse(ListTextWide, L""), ListTextResponse(L"\u00e9", L"7"),
            ListTextResponse(L"\u00c9", L"") } });
    // Repeats in either list repeat the record; a submitted twin is passed over.
    cases.push_back({ "RepeatedStudents",
        { ListTextStudent(L"a"), ListTextStudent(L"b"), ListTextStudent(L"a"), ListTextStudent(L"") },
        { ListTextStudent(L"a", L"1", L"first a"), ListTextStudent(L"b", L"2", L"b", L"true"),
            ListTextStudent(L"a", L"3", L"second a"), ListTextStudent(L"b", L"4", L"b again"),
            ListTextStudent(L"", L"5", L"no id") },
        {} });
    // The unanswered bin expects "a" twice, from its two empty answers, but not "b", whose empty
    // answer belongs to q.svg. Bin "1" expects "b" twice.
    cases.push_back({ "AnsweredTwice", { ListTextStudent(L"a"), ListTextStudent(L"b") },
        { ListTextStudent(L"a", L"1", L"Ann"), ListTextStudent(L"b", L"2", L"Bo") },
        { ListTextResponse(L"a", L""), ListTextResponse(L"a", L"2"), ListTextResponse(L"b", L"1"),
            ListTextResponse(L"b", L"1"), ListTextResponse(L"a", L""), ListTextResponse(L"b", L"", L"q.svg"),
            ListTextResponse(L"c", L"3", L"P.SVG") } });
    // Elements whose every value is empty, first in their lists.
    cases.push_back({ "EmptyValues", { ListTextStudent(L""), ListTextStudent(L"a") },
        { ListTextStudent(L""), ListTextStudent(L"a", L"1", L"Ann") },
        { RESPONSE { L"", L"", L"", L"p.svg", L"" }, ListTextResponse(L"a", L"") } });
    // Long enough to cross every internal piece and table size.
    ListTextCase longLists { "LongLists", {}, {}, {} };
    const CAtlString specials[]
        = { ListTextMarkup, ListTextControls, ListTextCut, ListTextWide, ListTextBadCodes };
    for (int i = 0; i < 3000; ++i) {
        CAtlString id;
        id.Format(L"s%d", i);
        // Every seventh id gets a special text appended. For example, i = 7 gives "s7" followed by
        // specials[2], the text with the NUL.
        if (i % 7 == 0)
            id += specials[i % 5];
        longLists.first.push_back(ListTextStudent(id));
        CAtlString other;
        // 1319 shares no factor with 3000, so the product runs through every number below 3000
        // exactly once, in a shuffled order: 0, 1319, 2638, 957 and so on.
        other.Format(L"s%d", (i * 1319) % 3000);
        // The suffix must follow from the shuffled number by the same rule as above; otherwise the
        // ids of the two lists would not match.
        if ((i * 1319) % 3000 % 7 == 0)
            other += specials[(i * 1319) % 3000 % 5];
        longLists.second.push_back(
            ListTextStudent(other, specials[i % 5], L"Student " + other, i % 3 ? L"" : L"true"));
        CAtlString value;
        value.Format(L"%d", i % 9);
        // Every fourth answer is empty. The others are "0" to "8", nine distinct answers that
        // already include the correct "3", which stays within the eleven bins.
        longLists.responses.push_back(ListTextResponse(id, i % 4 ? value : CAtlString()));
    }
    cases.push_back(longLists);
    return cases;
}

class CVoxtalUtilsListTextTest : public ::testing::TestWithParam<ListTextCase> {
protected:
    // GoogleTest builds a new fixture for each test, so the arrays start empty. Adding in table
    // order matters because the expected texts depend on it.
    void SetUp() override
    {
        for (const CStudentInfo& student : GetParam().first)
            first.Add(student);
        for (const CStudentInfo& student : GetParam().second)
            second.Add(student);
        for (const RESPONSE& response : GetParam().responses)
            responses.Add(response);
    }

    // The responses to the page with that answer (any non-empty answer
    // when null), written as the bins write them.
    CAtlString WrittenResponses(const CAtlString* value, bool selection)
    {
        ListTextWriter writer;
        for (size_t j = 0; j < responses.GetCount(); ++j) {
            const RESPONSE& r = responses[j];
            if (r.question != ListTextPage.GetText() || (value ? r.value != *value : r.value.IsEmpty()))
                continue;
            // An empty answer still gets both answer attributes, written empty, and its value is
            // not passed through FormatSelectionLabel.
            if (value && value->IsEmpty())
                writer.Element("response",
                    { { "id", r.id }, { "number", r.number }, { "plaintext", r.plaintext },
                        { "fullanswer", CAtlString() }, { "rawanswer", CAtlString() } });
            else
                writer.Element("response",
                    { { "id", r.id }, { "number", r.number }, { "plaintext", r.plaintext },
                        { "fullanswer", selection ? FormatSelectionLabel(r.value) : r.value },
                        { "rawanswer", r.value } });
        }
        return writer.Text();
    }

    CAtlArray<CStudentInfo> first, second;
    CAtlArray<RESPONSE> responses;
};

TEST_P(CVoxtalUtilsListTextTest, WaitingOnListIsTheWritersText)
{
    ListTextWriter writer;
    // The class list is the outer loop, so its order and repeats decide the output. In
    // "RepeatedStudents" the ids a, b, a and "" give 2 + 1 + 2 + 1 = 6 elements, the submitted "b"
    // being left out.
    for (size_t i = 0; i < first.GetCount(); ++i) {
        for (size_t j = 0; j < second.GetCount(); ++j) {
            const CStudentInfo& s = second[j];
            if (ListTextWhole(s.id) == ListTextWhole(first[i].id) && s.submitted != L"true")
                writer.Element(
                    "student", { { "id", s.id }, { "number", s.number }, { "plaintext", s.plaintext } });
        }
    }
    EXPECT_EQ(ListTextUtf8(L"<waitingOn>" + writer.Text() + L"</waitingOn>"),
        ListTextUtf8(CVoxtalUtils::MakeWaitingOnList(ListTextPage, first, second)));
}

TEST_P(CVoxtalUtilsListTextTest, UnansweredBinIsTheWritersText)
{
    CQuestionAttributes question;
    question.m_strFormat = "choice";
    const CAtlString empty;
    // The attributes of this bin are in double quotes, while the histogram bins below use single
    // quotes; the texts are compared exactly, so the difference counts.
    EXPECT_EQ(ListTextUtf8(L"<bin label=\"\" rawlabel=\"\">" + WrittenResponses(&empty, false) + L"</bin>"),
        ListTextUtf8(MakeBin(ListTextPage, question, -1, responses)));
}

// Fewer distinct answers than the eleven bins: one bin per answer (and the
// correct one), by leading number for numbers and as text for selections.
TEST_P(CVoxtalUtilsListTextTest, HistogramBinsAreTheWritersText)
{
    for (const bool selection : { false, true }) {
        const CAtlString correct(L"3");
        // Starting with the correct answer gives it a bin even when nobody chose it, so the
        // "Empty" case still expects one bin, for "3".
        std::vector<CAtlString> keys { correct };
        for (size_t j = 0; j < responses.GetCount(); ++j) {
            const RESPONSE& r = responses[j];
            if (r.question == ListTextPage.GetText() && !r.value.IsEmpty()
                && std::find(keys.begin(), keys.end(), r.value) == keys.end())
                keys.push_back(r.value);
        }
        // Above eleven keys, answers would be merged into "other", which the expected text built
        // here does not model.
        ASSERT_LE(keys.size(), 11u);
        // The comparison functions take pointers and return a negative number for "before".
        // Answers in a case should not compare equal, since std::sort promises no order among
        // equals.
        std::sort(keys.begin(), keys.end(), [&](const CAtlString& a, const CAtlString& b) {
            return (selection ? compareNonNumericBinName : compareNumericBinName)(&a, &b) < 0;
        });
        CAtlString expected;
        for (const CAtlString& key : keys) {
            expected += L"<bin label='" + XmlEscape(selection ? FormatSelectionLabel(key) : key)
                + L"' rawlabel='" + XmlEscape(key) + L"'>" + WrittenResponses(&key, selection) + L"</bin>";
        }
        CQuestionAttributes question;
        question.m_strFormat = selection ? "selection" : "numeric";
        question.m_strCorrect = correct;
        EXPECT_EQ(ListTextUtf8(expected),
            ListTextUtf8(CVoxtalUtils::MakeResponseHistogram(ListTextPage, 0, question, responses)))
            << (selection ? "selection" : "numeric");
    }
}

// The name becomes part of the test name, so it must be unique in the table and use only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Lists, CVoxtalUtilsListTextTest, ::testing::ValuesIn(ListTextCases()),
    [](const ::testing::TestParamInfo<ListTextCase>& info) { return std::string(info.param.name); });

// A class list against the students read from a vote document.
struct ListTextVote {
    const char* name;
    bool anonymous;
    std::string document;
    std::vector<CAtlString> classIds;
    // Elements in the list.
    int waiting;
};

// The students carry no id here; only the responses name ids, and only even ones. With 20000
// students, the expected 6666 equals the 10000 even numbers less the 3334 that are also multiples
// of three.
std::string ListTextLongVote(int count)
{
    std::string text = "<vote state=\"running\"><students>";
    for (int i = 0; i < count; ++i)
        text += "<student number=\"" + std::to_string(i) + "\" plaintext=\"Student &lt;" + std::to_string(i)
            + "&gt;\"" + (i % 3 ? "" : " submitted=\"true\"") + "/>";
    text += "</students><responses>";
    for (int i = 0; i < count; i += 2)
        text += "<response student=\"s" + std::to_string(i) + "\" question=\"p.svg\" value=\""
            + std::to_string(i % 9) + "\"/>";
    return text + "</responses></vote>";
}

std::vector<ListTextVote> ListTextVotes()
{
    const std::string named
        = "<vote><devices><device student=\"s1\"/><device student=\"s2\"/>"
          "<device student=\"s3\"/><device student=\"s5\"/></devices><students>"
          "<student number=\"1\" plaintext=\"Ann\"/>"
          "<student number=\"2\" plaintext=\"Bo\" submitted=\"true\"/>"
          "<student id=\"s3\" number=\"3\" plaintext=\"Cy &amp; &lt;D&gt; &quot;\u00e9&quot;\"/>"
          "<student id=\"s5\" number=\"5\"/></students>"
          "<responses><response student=\"s2\" question=\"p.svg\" value=\"1\"/>"
          "<response student=\"s1\" question=\"p.svg\" value=\"\"/></responses></vote>";
    std::vector<CAtlString> longIds;
    for (int i = 0; i < 20000; ++i) {
        CAtlString id;
        // 7919 shares no factor with 20000, so each id occurs exactly once, in shuffled order.
        id.Format(L"s%d", (i * 7919) % 20000);
        longIds.push_back(id);
    }
    // The class naming every student twice over, and only every fifth.
    std::vector<CAtlString> twiceIds(longIds);
    // Appending the list reversed names each id exactly twice, which doubles the expected count
    // from 6666 to 13332.
    twiceIds.insert(twiceIds.end(), longIds.rbegin(), longIds.rend());
    std::vector<CAtlString> fifthIds;
    for (size_t i = 0; i < longIds.size(); i += 5)
        fifthIds.push_back(longIds[i]);
    // In "RepeatedInClass" the count 3 is "s3" twice and "s1" once; "S3" and "s3 " must match
    // nothing. The "Refused" document never closes its vote element and must give an empty list.
    return {
        { "Named", false, named, { L"s1", L"s2", L"s3", L"s4", L"s5" }, 3 },
        { "Anonymous", true, named, { L"s5", L"s3", L"s2", L"s1" }, 3 },
        { "RepeatedInClass", false, named, { L"s3", L"s1", L"s3", L"S3", L"s3 " }, 3 },
        { "Refused", false, "<vote><students><student number=\"1\"/></students>", { L"s1" }, 0 },
        { "Empty", false, "<vote/>", { L"s1" }, 0 },
        { "LongVote", false, ListTextLongVote(20000), longIds, 6666 },
        { "LongVoteAnonymous", true, ListTextLongVote(20000), longIds, 6666 },
        { "LongVoteClassTwice", false, ListTextLongVote(20000), twiceIds, 13332 },
        { "LongVoteFifthOfClass", false, ListTextLongVote(20000), fifthIds, 1333 },
    };
}

TEST(CVoxtalUtilsListTextVoteTest, WaitingOnListOfAVoteIsTheWritersText)
{
    for (const ListTextVote& vote : ListTextVotes()) {
        CAtlArray<RESPONSE> responses;
        CAtlArray<CStudentInfo> students;
        CVoxtalUtils::ParseVoteResults(
            vote.anonymous, CAtlStringA(vote.document.c_str()), responses, students, false);
        CAtlArray<CStudentInfo> classList;
        for (const CAtlString& id : vote.classIds)
            classList.Add(CStudentInfo { id, L"", L"", L"", L"" });

        // The positions under each id stay in student order, so the result equals that of a nested
        // loop, with one lookup per class entry instead of a pass over up to 20000 students.
        std::unordered_map<std::wstring, std::vector<size_t>> waiting;
        for (size_t j = 0; j < students.GetCount(); ++j) {
            if (students[j].submitted != L"true")
                waiting[std::wstring(ListTextWhole(students[j].id))].push_back(j);
        }
        ListTextWriter writer;
        int written = 0;
        for (size_t i = 0; i < classList.GetCount(); ++i) {
            const auto found = waiting.find(std::wstring(ListTextWhole(classList[i].id)));
            if (found == waiting.end())
                continue;
            for (const size_t j : found->second) {
                ++written;
                writer.Element("student",
                    { { "id", students[j].id }, { "number", students[j].number },
                        { "plaintext", students[j].plaintext } });
            }
        }
        // The count comes from the table, not from the parsed students. Without it, a parse that
        // returned nobody would make both texts empty and the comparison below would still pass.
        EXPECT_EQ(vote.waiting, written) << vote.name;
        EXPECT_EQ(ListTextUtf8(L"<waitingOn>" + writer.Text() + L"</waitingOn>"),
            ListTextUtf8(CVoxtalUtils::MakeWaitingOnList(ListTextPage, classList, students)))
            << vote.name;
    }
}

} // namespace
