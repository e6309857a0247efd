// Vote documents read into responses and students, selection answers put
// in one form, and the waiting-on and missing lists; hostile vote text is
// refused whole and changes nothing.

#include "CVoxtalUtils.h"

#include "CQuestionAttributes.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

std::string VoteTestUtf8(const CAtlString& text)
{
    const CAtlStringA utf8(text.GetString());
    return std::string(utf8.GetString(), size_t(utf8.GetLength()));
}

// id|number|plaintext|team|submitted
std::string VoteTestStudent(const CStudentInfo& s)
{
    // Fields are joined without escaping, so test values should not contain the bar character.
    return VoteTestUtf8(s.id + L"|" + s.number + L"|" + s.plaintext + L"|" + s.team + L"|" + s.submitted);
}

// id|number|plaintext|question|value
std::string VoteTestResponse(const RESPONSE& r)
{
    return VoteTestUtf8(r.id + L"|" + r.number + L"|" + r.plaintext + L"|" + r.question + L"|" + r.value);
}

// List order is kept, so the comparisons also check the order in which students were added.
std::vector<std::string> VoteTestStudents(const CAtlArray<CStudentInfo>& students)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < students.GetCount(); ++i)
        out.push_back(VoteTestStudent(students[i]));
    return out;
}

std::vector<std::string> VoteTestResponses(const CAtlArray<RESPONSE>& responses)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < responses.GetCount(); ++i)
        out.push_back(VoteTestResponse(responses[i]));
    return out;
}

// Each entry covers one kind of match. Bo has no id and is reached from a device as s12, that is
// "s" and his number; the empty device and ghost match nobody. nn has neither name nor number, and
// c3 has a number only. Among the responses are one without a student and one from zz, who is not
// in the list.
const char* const VoteTestDocument = R"(<vote state="running">
  <devices><device student="s12"/><device student=""/><device student="ghost"/></devices>
  <students>
    <student id="a1" number="1" plaintext="Ann" team="Red" submitted="true"/>
    <student number="12" plaintext="Bo"/>
    <student id="nn"/>
    <student id="c3" number="3"/>
  </students>
  <responses>
    <response student="a1" question="page1.svg" value="2 1"/>
    <response student="" question="page1.svg" value="3"/>
    <response student="zz" question="page1.svg" value="4"/>
    <response student="nn" question="page1.svg" value="1"/>
    <response student="c3" question="page2.svg" value="x"/>
  </responses>
</vote>)";

// One way of reading the same document, with the rows it must give. The name becomes part of the
// test's name, where GoogleTest allows only letters, digits and underscores.
struct VoteTestMode {
    const char* name;
    bool anonymous;
    bool numberRequired;
    std::vector<std::string> students;
    std::vector<std::string> responses;
};

class CVoxtalUtilsVoteModeTest : public ::testing::TestWithParam<VoteTestMode> { };

TEST_P(CVoxtalUtilsVoteModeTest, ReadsStudentsAndResponses)
{
    const VoteTestMode& mode = GetParam();
    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students;
    CAtlStringA state;
    // The expected order shows that students named by devices come first: s12 leads the list
    // although Bo is second among the student elements.
    EXPECT_EQ(S_OK,
        CVoxtalUtils::ParseVoteResults(
            mode.anonymous, VoteTestDocument, responses, students, mode.numberRequired, state));
    EXPECT_STREQ("running", state.GetString());
    EXPECT_EQ(mode.students, VoteTestStudents(students));
    EXPECT_EQ(mode.responses, VoteTestResponses(responses));

    // A second vote on the same lists adds no student again; its responses
    // are appended again.
    EXPECT_EQ(S_OK,
        CVoxtalUtils::ParseVoteResults(
            mode.anonymous, VoteTestDocument, responses, students, mode.numberRequired));
    // The state argument may be left out, as in the second call. Students are recognised by
    // identifier and stay single, while responses have no such check, so a caller who wants only
    // the latest vote must empty that list first.
    EXPECT_EQ(mode.students, VoteTestStudents(students));
    std::vector<std::string> twice = mode.responses;
    twice.insert(twice.end(), mode.responses.begin(), mode.responses.end());
    EXPECT_EQ(twice, VoteTestResponses(responses));
}

// Anonymous mode replaces number and name but keeps identifier and team, and it labels responses
// from unknown students too. Requiring a number affects only the student list: in the last mode nn
// is no student, yet the response from nn is still delivered.
INSTANTIATE_TEST_SUITE_P(Modes, CVoxtalUtilsVoteModeTest,
    ::testing::Values(
        // Named: s12 found by its number from a device, "nn" without name
        // or number never added, c3 shown by its number; an empty or
        // unknown student keeps empty fields.
        VoteTestMode { "named", false, false, { "s12|12|Bo||", "a1|1|Ann|Red|true", "c3|3|3||" },
            { "a1|1|Ann|page1.svg|2 1", "|||page1.svg|3", "zz|||page1.svg|4", "nn|||page1.svg|1",
                "c3|3|3|page2.svg|x" } },
        VoteTestMode { "anonymous", true, false,
            { "s12|anonymous|anonymous||", "a1|anonymous|anonymous|Red|true", "nn|anonymous|anonymous||",
                "c3|anonymous|anonymous||" },
            { "a1|anonymous|anonymous|page1.svg|2 1", "|anonymous|anonymous|page1.svg|3",
                "zz|anonymous|anonymous|page1.svg|4", "nn|anonymous|anonymous|page1.svg|1",
                "c3|anonymous|anonymous|page2.svg|x" } },
        // The number-required flag keeps "nn" (no number) out.
        VoteTestMode { "anonymousNumbered", true, true,
            { "s12|anonymous|anonymous||", "a1|anonymous|anonymous|Red|true", "c3|anonymous|anonymous||" },
            { "a1|anonymous|anonymous|page1.svg|2 1", "|anonymous|anonymous|page1.svg|3",
                "zz|anonymous|anonymous|page1.svg|4", "nn|anonymous|anonymous|page1.svg|1",
                "c3|anonymous|anonymous|page2.svg|x" } }),
    [](const ::testing::TestParamInfo<VoteTestMode>& info) { return std::string(info.param.name); });

// The result is S_FALSE when there are neither responses nor a submitted student, although the
// students have been read by then. The same two lists go through all three calls, and the last
// call depends on that: its document holds nothing, and b from the second vote makes it S_OK.
TEST(CVoxtalUtilsVoteTest, ResultWithoutResponsesFollowsSubmittedStudents)
{
    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students;
    EXPECT_EQ(S_FALSE,
        CVoxtalUtils::ParseVoteResults(false,
            R"(<vote><devices><device student="a"/></devices><students><student id="a" number="1"/></students></vote>)",
            responses, students, false));
    // S_FALSE is no refusal: the student was added all the same.
    EXPECT_EQ(1u, students.GetCount());
    EXPECT_EQ(S_OK,
        CVoxtalUtils::ParseVoteResults(false,
            R"(<vote><devices><device student="b"/></devices><students><student id="b" number="2" submitted="true"/></students></vote>)",
            responses, students, false));
    // Students from an earlier vote count too.
    EXPECT_EQ(S_OK, CVoxtalUtils::ParseVoteResults(false, "<other/>", responses, students, false));
    // No call found a response, so each S_OK came from a submitted student alone.
    EXPECT_EQ(0u, responses.GetCount());
}

// Numbers are carried as text and never converted, so their size or sign does not matter. The
// student without an id gets "s" and the number as identifier, and the first response finds the
// name through it.
TEST(CVoxtalUtilsVoteTest, HostileValuesArriveAsText)
{
    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students;
    CAtlStringA state;
    // The accented letter is given as its two UTF-8 bytes. The reference to character 1 is
    // accepted and arrives as that character, whereas a reference to character 0 makes the whole
    // text refused.
    const char* vote = "<vote state=\"caf\xc3\xa9 &amp; co\"><students>"
                       "<student number=\"99999999999999999999999\" plaintext=\"&lt;b&gt;Bo&lt;/b&gt;\"/>"
                       "<student id=\"n\" number=\"-5\" plaintext=\"x&#1;y\"/></students><responses>"
                       "<response student=\"s99999999999999999999999\" question=\"p\" value=\"-2,5e999\"/>"
                       "<response student=\"n\" question=\"p\" value=\"&quot;'&lt;&amp;\"/>"
                       "</responses></vote>";
    EXPECT_EQ(S_OK, CVoxtalUtils::ParseVoteResults(false, vote, responses, students, false, state));
    // Entities are resolved in the state as well, and the UTF-8 bytes pass through unchanged.
    EXPECT_STREQ("caf\xc3\xa9 & co", state.GetString());
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ((std::vector<std::string> {
                  "s99999999999999999999999|99999999999999999999999|<b>Bo</b>||", "n|-5|x\x01y||" }),
        VoteTestStudents(students));
    EXPECT_EQ(
        (std::vector<std::string> {
            "s99999999999999999999999|99999999999999999999999|<b>Bo</b>|p|-2,5e999", "n|-5|x\x01y|p|\"'<&" }),
        VoteTestResponses(responses));
}

// Refusal covers text that is no complete document, bytes that are not UTF-8, and references to
// characters that cannot be carried. The check spans the whole text: in the last case the first
// response is fine, but the second spoils the vote and neither is added.
TEST(CVoxtalUtilsVoteTest, RefusedTextChangesNothing)
{
    // These are std::string values because one case holds a zero byte. Its length is given as 12:
    // seven characters for the first element, one zero and four for the second. Without the length
    // the text would end at the zero and look like a valid vote.
    const std::string cases[] = {
        "",
        "not xml",
        "<vote>",
        "<!-- only a comment -->",
        std::string("<vote/>\0<x/>", 12),
        "<vote><responses><response student=\"a\" value=\"\xff\"/></responses></vote>",
        "<vote><responses><response student=\"a\" value=\"\xed\xa0\x80\"/></responses></vote>",
        "<vote><responses><response student=\"a\" value=\"a&#0;b\"/></responses></vote>",
        "<vote><responses><response student=\"a\" value=\"&#xD800;\"/></responses></vote>",
        "<vote state=\"&#0;\"><responses><response student=\"a\" value=\"1\"/></responses></vote>",
        "<vote><students><student id=\"a\" plaintext=\"&#x110000;\"/></students></vote>",
        // A question like the one before it but for what cannot be carried.
        "<vote><responses><response student=\"a\" question=\"p\" value=\"1\"/>"
        "<response student=\"b\" question=\"p&#0;\" value=\"1\"/></responses></vote>",
    };
    for (const std::string& text : cases) {
        CAtlArray<RESPONSE> responses;
        CAtlArray<CStudentInfo> students;
        // Each list starts with one entry, so that a list emptied on refusal would show as well as
        // one that had grown.
        responses.Add(RESPONSE { L"r", L"1", L"R", L"p", L"2" });
        students.Add(CStudentInfo { L"s", L"1", L"S", L"", L"true" });
        CAtlStringA state("old");
        // Data and length are passed together so that the zero byte reaches the parser.
        EXPECT_EQ(E_INVALIDARG,
            CVoxtalUtils::ParseVoteResults(
                false, CAtlStringA(text.data(), int(text.size())), responses, students, false, state))
            << text;
        // The state is the exception: its old value is cleared on refusal, so a caller cannot
        // mistake it for the state of the refused vote.
        EXPECT_TRUE(state.IsEmpty());
        EXPECT_EQ(std::vector<std::string> { "r|1|R|p|2" }, VoteTestResponses(responses));
        EXPECT_EQ(std::vector<std::string> { "s|1|S||true" }, VoteTestStudents(students));
    }
}

// Each response keeps its own question, however the questions repeat.
TEST(CVoxtalUtilsVoteTest, QuestionsArriveInTurn)
{
    // The order mixes direct repeats, returns to an earlier question and gaps, so a question
    // remembered from the previous response would show up in the wrong place. A null pointer
    // stands for no attribute at all and "" for an empty one; both arrive as empty text.
    const char* const questions[] = { "p1", "p1", "p2", nullptr, "p2", "", "p1", "p&amp;1", "p&amp;1", "p1" };
    const char* const expected[] = { "p1", "p1", "p2", "", "p2", "", "p1", "p&1", "p&1", "p1" };
    // The questions are pasted in as markup, which is why the ampersand is already escaped in the
    // input list and plain in the expected one.
    std::string text = "<vote><responses>";
    for (const char* question : questions)
        text += std::string("<response student=\"a\" value=\"1\"")
            + (question ? std::string(" question=\"") + question + "\"" : "") + "/>";
    text += "</responses></vote>";
    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students;
    ASSERT_EQ(
        S_OK, CVoxtalUtils::ParseVoteResults(false, CAtlStringA(text.c_str()), responses, students, false));
    // Fatal, because the loop below runs to the number of responses and would read past the
    // expected list if there were more.
    ASSERT_EQ(std::size(expected), responses.GetCount());
    for (size_t i = 0; i < responses.GetCount(); ++i)
        EXPECT_EQ(expected[i], VoteTestUtf8(responses[i].question)) << i;
    // A question changed through one response leaves the others as read.
    responses[0].question += L"x";
    // The first two responses have the same question, so a text shared between them would show the
    // added x in both.
    EXPECT_EQ("p1x", VoteTestUtf8(responses[0].question));
    EXPECT_EQ("p1", VoteTestUtf8(responses[1].question));
}

// The call returns S_FALSE for a document that ParseVoteResults reads in full, and it does not
// even clear the state.
TEST(CVoxtalUtilsVoteTest, OldParserDoesNothing)
{
    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students;
    CAtlStringA state("kept");
    EXPECT_EQ(S_FALSE,
        CVoxtalUtils::U2ParseSutdentAnswer(false, VoteTestDocument, responses, students, false, state));
    EXPECT_STREQ("kept", state.GetString());
    EXPECT_EQ(0u, responses.GetCount());
}

// An element qualifies only with a name or number: the first x has neither and is passed over, the
// second is taken, and the third is not used although it has a number. The second call, with null
// in place of the root element, adds no further entry for x.
TEST(CVoxtalUtilsVoteTest, AddStudentTakesTheFirstQualifyingElement)
{
    TiXmlDocument document;
    document.Parse(
        R"(<v><student id="x"/><student id="x" number="7" plaintext="Xa"/><student id="x" number="8"/></v>)");
    // The list holds bare pointers into the document, which must outlive it.
    CAtlArray<TiXmlElement*> elements;
    for (TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        elements.Add(e);
    CAtlArray<CStudentInfo> students;
    CAtlString wanted(L"x");
    AddStudent(elements, false, wanted, document.RootElement(), students, false);
    AddStudent(elements, false, wanted, nullptr, students, false);
    EXPECT_EQ(std::vector<std::string> { "x|7|Xa||" }, VoteTestStudents(students));
}

// Pages and attribute records belong together by index: sel.svg is a selection and choice.svg a
// choice. Only answers to selection pages are rewritten.
TEST(CVoxtalUtilsVoteTest, NormalizesSelectionAnswersOnly)
{
    CAtlArray<PAGE_ID> pages;
    pages.Add(PAGE_ID(L"sel.svg"));
    pages.Add(PAGE_ID(L"choice.svg"));
    pages.Add(PAGE_ID(L"unlisted.svg"));
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> attributes;
    attributes.Add(boost::shared_ptr<CQuestionAttributes>(new CQuestionAttributes));
    attributes[0]->m_strFormat = "selection";
    attributes.Add(boost::shared_ptr<CQuestionAttributes>(new CQuestionAttributes));
    attributes[1]->m_strFormat = "choice";
    CAtlArray<RESPONSE> responses;
    // An answer becomes its choice numbers in rising order, each once: "2 1" turns into "1 2", and
    // "3 1 3 x 11" into "1 3", which loses the repeated 3 and the parts x and 11.
    responses.Add(RESPONSE { L"a", L"", L"", L"sel.svg", L"2 1" });
    responses.Add(RESPONSE { L"b", L"", L"", L"SEL.svg", L"2 1" });
    responses.Add(RESPONSE { L"c", L"", L"", L"sel.svg", L"3 1 3 x 11" });
    responses.Add(RESPONSE { L"d", L"", L"", L"choice.svg", L"2 1" });
    responses.Add(RESPONSE { L"e", L"", L"", L"unlisted.svg", L"2 1" });
    // The third page has no attribute record: it is left alone.
    CVoxtalUtils::NormalizeResults(pages, attributes, responses);
    // The answer under SEL.svg is untouched because pages are compared with case here, unlike in
    // MakeMissingList.
    EXPECT_EQ((std::vector<std::string> { "a|||sel.svg|1 2", "b|||SEL.svg|2 1", "c|||sel.svg|1 3",
                  "d|||choice.svg|2 1", "e|||unlisted.svg|2 1" }),
        VoteTestResponses(responses));
}

// The first list says who is awaited, and the second supplies number, name and whether the student
// has submitted. Here a has submitted and drops out, b remains, and z is not awaited because the
// first list does not name z.
TEST(CVoxtalUtilsVoteTest, WaitingOnList)
{
    CAtlArray<CStudentInfo> first, second;
    EXPECT_EQ(
        "<waitingOn></waitingOn>", VoteTestUtf8(CVoxtalUtils::MakeWaitingOnList(PAGE_ID(), first, second)));
    // Only the identifiers are filled in, so the number and name in the result must come from the
    // second list.
    first.Add(CStudentInfo { L"a", L"", L"", L"", L"" });
    first.Add(CStudentInfo { L"b", L"", L"", L"", L"" });
    second.Add(CStudentInfo { L"a", L"1", L"Ann", L"", L"true" });
    second.Add(CStudentInfo { L"b", L"2", L"B\"<&>'", L"", L"false" });
    second.Add(CStudentInfo { L"z", L"9", L"Zed", L"", L"" });
    const std::string list = VoteTestUtf8(CVoxtalUtils::MakeWaitingOnList(PAGE_ID(L"p"), first, second));
    EXPECT_EQ(
        "<waitingOn><student id=\"b\" number=\"2\" plaintext=\"B&quot;&lt;&amp;&gt;&apos;\"/></waitingOn>",
        list);
    // Reading the list back shows that the escaped name returns exactly as it was.
    TiXmlDocument parsed;
    parsed.Parse(list.c_str());
    // Fatal, because the next line follows pointers that a failed parse may leave null.
    ASSERT_FALSE(parsed.Error());
    EXPECT_STREQ("B\"<&>'", parsed.RootElement()->FirstChildElement()->Attribute("plaintext"));
}

// Every student of the first list, in its order, with each record of the
// second list under the same identifier (case counts) that has not
// submitted; repeats in either list repeat the record.
TEST(CVoxtalUtilsVoteTest, WaitingOnListOrderAndRepeats)
{
    CAtlArray<CStudentInfo> first, second;
    // The first c gives record 2, since record 4 has submitted; a gives records 1 and 3 in the
    // order of the second list; the second c gives record 2 again. A and x match nothing.
    for (const wchar_t* id : { L"c", L"a", L"c", L"A", L"x" })
        first.Add(CStudentInfo { id, L"", L"", L"", L"" });
    second.Add(CStudentInfo { L"a", L"1", L"", L"", L"" });
    second.Add(CStudentInfo { L"c", L"2", L"", L"", L"false" });
    second.Add(CStudentInfo { L"a", L"3", L"", L"", L"" });
    second.Add(CStudentInfo { L"c", L"4", L"", L"", L"true" });
    EXPECT_EQ("<waitingOn><student id=\"c\" number=\"2\" plaintext=\"\"/><student id=\"a\" number=\"1\" "
              "plaintext=\"\"/><student id=\"a\" number=\"3\" plaintext=\"\"/><student id=\"c\" number=\"2\" "
              "plaintext=\"\"/></waitingOn>",
        VoteTestUtf8(CVoxtalUtils::MakeWaitingOnList(PAGE_ID(L"p"), first, second)));
}

// A student is missing when no response under the same identifier has a value for the page. The
// result comes back twice, as XML and as records added to the list passed last.
TEST(CVoxtalUtilsVoteTest, MissingList)
{
    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students, missing;
    EXPECT_EQ("<missing></missing>",
        VoteTestUtf8(
            CVoxtalUtils::MakeMissingList(PAGE_ID(L"page1.svg"), responses, students, false, missing)));
    students.Add(CStudentInfo { L"a", L"1", L"Ann", L"Red", L"true" });
    students.Add(CStudentInfo { L"b", L"2", L"Bo", L"", L"" });
    students.Add(CStudentInfo { L"c", L"3", L"Cy", L"", L"" });
    // The page compares ignoring case; an empty answer is no answer.
    responses.Add(RESPONSE { L"a", L"1", L"Ann", L"PAGE1.svg", L"1" });
    responses.Add(RESPONSE { L"b", L"2", L"Bo", L"page1.svg", L"" });
    responses.Add(RESPONSE { L"c", L"3", L"Cy", L"page2.svg", L"1" });
    EXPECT_EQ("<missing><student id=\"b\" number=\"2\" plaintext=\"Bo\"/><student id=\"c\" number=\"3\" "
              "plaintext=\"Cy\"/></missing>",
        VoteTestUtf8(
            CVoxtalUtils::MakeMissingList(PAGE_ID(L"page1.svg"), responses, students, false, missing)));
    // The records are taken over whole from the student list and keep its order.
    EXPECT_EQ((std::vector<std::string> { "b|2|Bo||", "c|3|Cy||" }), VoteTestStudents(missing));

    // The student list itself as the missing list ends.
    CVoxtalUtils::MakeMissingList(PAGE_ID(L"page1.svg"), responses, students, false, students);
    // Three students plus b and c, added again at the end. The added records must not be examined
    // in the same run, since each would count as missing once more and the list would grow without
    // end.
    EXPECT_EQ(5u, students.GetCount());
}

// The labels are shared by the whole program, so the test first checks the defaults and must put
// them back for the tests that run after it.
TEST(CVoxtalUtilsVoteTest, LabelsAreReplacedTogether)
{
    EXPECT_EQ("anonymous", VoteTestUtf8(g_csAnonymousString));
    EXPECT_EQ("other", VoteTestUtf8(g_csOtherString));
    EXPECT_EQ("Question set %i", VoteTestUtf8(g_csQuestionSetFormat));
    CVoxtalUtils__SetTranslations(L"anonym", L"andere", L"Fragensatz %i");
    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students;
    CVoxtalUtils::ParseVoteResults(true, R"(<v><responses><response student="" value="1"/></responses></v>)",
        responses, students, false);
    // What was seen is copied before the defaults return, because the checks come after that and
    // would otherwise read the restored labels.
    const std::string seen = VoteTestResponse(responses[0]);
    const std::string other = VoteTestUtf8(g_csOtherString), set = VoteTestUtf8(g_csQuestionSetFormat);
    CVoxtalUtils__SetTranslations(L"anonymous", L"other", L"Question set %i");
    // Only the name field takes the translated label; the number field holds "anonymous" whatever
    // the labels are.
    EXPECT_EQ("|anonymous|anonym||1", seen);
    EXPECT_EQ("andere", other);
    EXPECT_EQ("Fragensatz %i", set);
}

// The constants are full URIs, the namespace followed by questionformat# and the format's name,
// while the question records hold only the part after the #. Wrapping both sides in StringBuffer
// compares the texts rather than the pointers.
TEST(CVoxtalUtilsVoteTest, FormatConstantsNameTheResponseNamespace)
{
    EXPECT_EQ(
        Voxtal::StringBuffer(Voxtal::Namespaces::Uri::Voxtal) + Voxtal::StringBuffer(u"questionformat#math"),
        Voxtal::StringBuffer(CVoxtalUtils::QF_MATH));
    EXPECT_EQ(Voxtal::StringBuffer(Voxtal::Namespaces::Uri::Voxtal)
            + Voxtal::StringBuffer(u"questionformat#short-answer"),
        Voxtal::StringBuffer(CVoxtalUtils::QF_SHORTANSWER));
}

} // namespace
