// Questions of a lesson that the installed response edition cannot run:
// whether there are any, the editions that would run them, and the marks
// left on the gradebook and the question objects.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CStringProp.h"
#include "IAnnotation4Base.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/SuiteFeatures.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// UTF-8 text for comparing with the expected literals; line breaks in the report are kept as they
// are.
std::string UnsupportedText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// The response edition for one test.
class UnsupportedEdition {
public:
    // The old mode is read in the initializer, before the body changes it. A mode that is refused
    // fails the test but does not stop it.
    explicit UnsupportedEdition(int mode)
        : m_saved(Voxtal::SuiteFeatures::GetCurrentMode())
    {
        EXPECT_TRUE(Voxtal::SuiteFeatures::SetMode(mode));
    }
    // The mode is set through static calls and is shared by the whole process, so it is put back
    // even when an ASSERT leaves the test early. Otherwise later tests would run in the wrong
    // edition.
    ~UnsupportedEdition() { Voxtal::SuiteFeatures::SetMode(m_saved); }

private:
    int m_saved;
};

// Labels count from 1: a count of 2 gives the labels 1 and 2 with the texts "Answer 1" and "Answer
// 2". A count of 0 gives an empty string.
std::string UnsupportedChoices(int count)
{
    std::string xml;
    for (int i = 1; i <= count; ++i)
        xml += "<choice label='" + std::to_string(i) + "' plaintext='Answer " + std::to_string(i) + "'/>";
    return xml;
}

// Question descriptions by kind.
std::string UnsupportedQuestion(const std::string& format)
{
    // These two formats share one shape: four choices, the first of them correct.
    if (format == "choice" || format == "selection")
        return "<question plaintext='Q' format='" + format
            + "' labelstyle='upper-alpha' correct='1' points='1'>" + UnsupportedChoices(4) + "</question>";
    if (format == "trueorfalse")
        return "<question plaintext='Q' format='trueorfalse' labelstyle='true/false' correct='1'>"
            + UnsupportedChoices(2) + "</question>";
    // Whatever is not a choice format ends here, such as math, fraction and short-answer: a
    // question without choices whose answer is 42. A misspelled format would also come here and
    // not be noticed.
    return "<question plaintext='Q' format='" + format + "' correct='42'/>";
}

// Gives each test a lesson of three pages. The tests put their questions on pages 1 and 2 and
// leave page 0 as an ordinary page.
class DocumentUnsupportedQuestionsTest : public ::testing::Test {
protected:
    DocumentUnsupportedQuestionsTest()
        : document(mosaiq::test::MakeNewTestLesson())
    {
        // The makers have to be registered before the first question is created.
        RegisterTextTableQuestionAnnotations();
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        // The new lesson starts with one page, so two more make three and the indexes 0 to 2 are
        // usable. The count is checked with EXPECT because ASSERT cannot be used in a constructor.
        for (int i = 0; i < 2; ++i)
            document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListModel()->GetPageIDs(pages);
        EXPECT_EQ(3u, pages.GetCount());
    }
    boost::shared_ptr<IScrivPageModel> Page(unsigned index)
    {
        return document->GetPageListModel()->GetPageModel(pages[index]);
    }
    // Creates the question through the page controller and then checks that the page model shows
    // its object. A failed ASSERT leaves this helper only; the description is printed when
    // creating fails.
    void Ask(unsigned page, const std::string& xml)
    {
        ASSERT_EQ(S_OK,
            document->GetPageListController()
                ->GetPageController(pages[page])
                ->CreateQuestion(CAtlStringA(xml.c_str()), nullptr, false))
            << xml;
        ASSERT_TRUE(Page(page)->GetQuestionAnnotation());
    }
    // Property 150 of the page's question object: "true", "false" or "unset".
    std::string SupportedMark(unsigned page)
    {
        // A page without a question object and a property that cannot be read both give "unset",
        // so neither is mistaken for a stored false.
        CComPtr<IAnnotation4Base> question = Page(page)->GetQuestionAnnotation();
        CBoolProp mark(PROPERTYID(150), false);
        if (!question || FAILED(question->GetProperty(&mark)))
            return "unset";
        return mark.m_Value ? "true" : "false";
    }

    boost::shared_ptr<CScrivletDocument> document;
    CAtlArray<PAGE_ID> pages;
};

// The id is read as a signed number from property 7 and cut to its low 32 bits. A null object
// keeps the default -1, which becomes 0xFFFFFFFF.
ANNOTATION_ID UnsupportedObjectId(IAnnotation4Base* object)
{
    CLongProp id(PROPERTYID(7), -1);
    if (object)
        object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

// Walks a table of format and mode. For each row it checks the yes-or-no answer, the list of
// editions and the mark that the scan leaves on the question object.
TEST_F(DocumentUnsupportedQuestionsTest, EachEditionReportsTheEditionsItLacks)
{
    struct Case {
        const char* format;
        int mode;
        // Kept apart from the list below, because a question can be unsupported with no edition to
        // name: "choice" in mode 4 is true here and has an empty list.
        bool unsupported;
        // One name to a line, each ended by a line break, in the order in which the scan gives
        // them. The comparison is exact, so a changed order fails.
        const char* editions;
        const char* mark; // property 150 after the scan
    };
    const Case cases[] = {
        { "choice", 1, false, "", "true" },
        // Not run by this edition but convertible: marked, not reported.
        { "choice", 4, true, "", "false" },
        { "trueorfalse", 4, true, "", "false" },
        // KQ5 comes before KQ4.
        { "selection", 4, true,
            "Orvan Response\nOrvan Response KQ1\nOrvan Response KQ3\nOrvan Response KQ5\nOrvan Response "
            "KQ4\n",
            "false" },
        { "short-answer", 1, true, "Orvan Response KQ1\nOrvan Response KQ3\nOrvan Response KQ4\n", "false" },
        { "short-answer", 2, false, "", "true" },
        { "fraction", 8, false, "", "true" },
        { "math", 1, true, "Orvan Response KQ4\n", "false" },
        { "math", 2, true, "Orvan Response KQ4\n", "false" },
        { "math", 4, true, "Orvan Response KQ4\n", "false" },
        { "math", 8, true, "Orvan Response KQ4\n", "false" },
        { "math", 0x10, false, "", "true" },
        { "math", 0x20, true, "Orvan Response KQ4\n", "false" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " in mode " + std::to_string(c.mode));
        // A new lesson for each row, so that a mark left by the row before cannot pass for this
        // one's.
        boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
        CAtlArray<PAGE_ID> ids;
        lesson->GetPageListModel()->GetPageIDs(ids);
        // The question is created before the edition is switched. The mark read below therefore
        // has to come from the scan under the new edition, not from creating the question.
        ASSERT_EQ(S_OK,
            lesson->GetPageListController()->GetPageController(ids[0])->CreateQuestion(
                CAtlStringA(UnsupportedQuestion(c.format).c_str()), nullptr, false));
        // Lives until the end of the loop body, so the former mode is back before the next row
        // creates its lesson.
        UnsupportedEdition edition(c.mode);
        EXPECT_EQ(c.unsupported, lesson->HasUnsupportedQuestions());
        EXPECT_EQ(c.editions, UnsupportedText(lesson->ScanUnsupportedQuestions()));
        CComPtr<IAnnotation4Base> question
            = lesson->GetPageListModel()->GetPageModel(ids[0])->GetQuestionAnnotation();
        // The default is the opposite of the expected mark: for "false", compare gives 0 and the
        // negation makes it true. A GetProperty that succeeded without filling in the value would
        // then fail the row.
        CBoolProp mark(PROPERTYID(150), !std::string(c.mark).compare("false"));
        ASSERT_TRUE(question);
        ASSERT_EQ(S_OK, question->GetProperty(&mark));
        EXPECT_EQ(c.mark, std::string(mark.m_Value ? "true" : "false"));
    }
}

// Covers two kinds of lesson: one with no pages at all, and the fixture's, whose three pages hold
// no question. Mode 4 is used because it rejects choice questions, so a page wrongly taken for one
// would show.
TEST_F(DocumentUnsupportedQuestionsTest, LessonsWithoutQuestionsReportNothing)
{
    boost::shared_ptr<CScrivletDocument> empty = mosaiq::test::MakeTestLesson();
    UnsupportedEdition edition(4);
    EXPECT_EQ(0u, empty->GetPageListModel()->GetNumberOfPages());
    EXPECT_FALSE(empty->HasUnsupportedQuestions());
    EXPECT_EQ("", UnsupportedText(empty->ScanUnsupportedQuestions()));
    // Ordinary pages only.
    EXPECT_FALSE(document->HasUnsupportedQuestions());
    EXPECT_EQ("", UnsupportedText(document->ScanUnsupportedQuestions()));
}

TEST_F(DocumentUnsupportedQuestionsTest, QuestionPageWithoutItsQuestionObject)
{
    // Mode 1 runs choice questions, so what is reported below comes from the missing object and
    // not from the format.
    UnsupportedEdition edition(1);
    Ask(1, UnsupportedQuestion("choice"));
    // Takes the object off the page while the page goes on counting as a question page. With no
    // object to ask, the scan cannot tell which edition is needed.
    Page(1)->RemoveFromForeground(Page(1)->GetQuestionAnnotation());
    ASSERT_FALSE(Page(1)->GetQuestionAnnotation());
    EXPECT_TRUE(document->HasUnsupportedQuestions());
    EXPECT_EQ("Unknown Orvan Response\n", UnsupportedText(document->ScanUnsupportedQuestions()));
    // Another page that names an edition takes the unknown line's place.
    Ask(2, UnsupportedQuestion("math"));
    EXPECT_EQ("Orvan Response KQ4\n", UnsupportedText(document->ScanUnsupportedQuestions()));
    // Only the pages asked about count.
    CAtlArray<PAGE_ID> some;
    // Page 0 has no question, so the result is empty although pages 1 and 2 would both have
    // something to report.
    some.Add(pages[0]);
    EXPECT_EQ("", UnsupportedText(document->ScanUnsupportedQuestions(some)));
}

// The list of pages limits the report and the marks on question objects, but not the marks in the
// gradebook. Gradebook questions are tied to pages by the page URN in their resource id.
TEST_F(DocumentUnsupportedQuestionsTest, GradebookQuestionsAreMarkedWhateverPagesAreScanned)
{
    UnsupportedEdition edition(1);
    Ask(1, UnsupportedQuestion("math"));
    Ask(2, UnsupportedQuestion("fraction"));
    const std::string math = UnsupportedText(Page(1)->GetPageUrn());
    const std::string fraction = UnsupportedText(Page(2)->GetPageUrn());
    // The first two questions start with the opposite of the mark they should end with: math goes
    // from empty to "false", fraction from "false" to empty. The third has no such attribute and
    // names a page that does not exist.
    const std::string gradebook = "<voxtal:gradebook xmlns:voxtal='http://orvan.example/2008/voxtal/'>"
                                  "<voxtal:assessment xml:id='a1'><voxtal:questions>"
                                  "<voxtal:question voxtal:resourceid='"
        + math + "' voxtal:supported=''/><voxtal:question voxtal:resourceid='" + fraction
        + "' voxtal:supported='false'/><voxtal:question voxtal:resourceid='urn:com.orvanco.scrivlet:gone'/>"
          "</voxtal:questions></voxtal:assessment></voxtal:gradebook>";
    // Read before the scan, to be compared with the mark after it.
    const std::string before = SupportedMark(1);
    const QString text = QString::fromStdString(gradebook);
    ASSERT_TRUE(document->GetXml()->loadXmlFromString(reinterpret_cast<const char16_t*>(text.utf16())));

    // An empty list means no pages, not all pages: nothing is reported, but the gradebook is still
    // gone through.
    EXPECT_EQ("", UnsupportedText(document->ScanUnsupportedQuestions(CAtlArray<PAGE_ID>())));
    const Voxtal::XPathExpression marked(document->GetXml()->getMultiAssessmentXmlDoc(),
        u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question", Voxtal::XPathVariables(),
        Voxtal::Namespaces::Defaults);
    // Stops here if the count is wrong, since the loop below reads three results.
    ASSERT_EQ(3, *marked.Count);
    std::vector<std::string> marks;
    for (int i = 0; i < 3; ++i) {
        xercesc::DOMElement* element = static_cast<xercesc::DOMElement*>(marked[i]);
        // The fallback "missing" tells an absent attribute from an empty one, which is the mark of
        // a supported question.
        marks.push_back(QString::fromUtf16(Voxtal::XmlSchema::GetAttribute(element, u"voxtal:supported",
                                               Voxtal::Namespaces::Defaults, u"missing"))
                            .toStdString());
    }
    // A question whose page is gone has no format: not supported.
    EXPECT_EQ((std::vector<std::string> { "false", "", "false" }), marks);
    // The question objects of pages not scanned are left alone (a scan of
    // the page would mark the question unsupported in this edition).
    EXPECT_EQ("true", before);
    EXPECT_EQ(before, SupportedMark(1));
}

// Asks whether a selection contains the question object or one of its choices. Ids are looked up
// on the page that is passed in.
TEST_F(DocumentUnsupportedQuestionsTest, SelectedObjectsThatArePartsOfTheQuestion)
{
    Ask(1, UnsupportedQuestion("choice"));
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    Page(1)->GetQuestionParts(question, choices);
    ASSERT_TRUE(question);
    ASSERT_FALSE(choices.IsEmpty());
    const ANNOTATION_ID questionId = UnsupportedObjectId(question);
    const ANNOTATION_ID choiceId = UnsupportedObjectId(choices[0]);

    struct Case {
        const char* name;
        std::vector<ANNOTATION_ID> ids;
        bool related;
    };
    // One related id is enough, wherever it stands: the last row puts it behind an unknown one, so
    // the search may not give up at the first id it does not know.
    const Case cases[] = {
        { "nothing selected", {}, false },
        { "the question", { questionId }, true },
        { "a choice", { choiceId }, true },
        { "ids of no object here", { 0x7FFFFFF0u, 0x7FFFFFF1u }, false },
        { "unknown, then the choice", { 0x7FFFFFF0u, choiceId }, true },
    };
    for (const Case& c : cases) {
        CAtlArray<ANNOTATION_ID> ids;
        for (ANNOTATION_ID id : c.ids)
            ids.Add(id);
        EXPECT_EQ(c.related, document->HasQuestionRelatedAnnotation(ids, pages[1])) << c.name;
    }
    // The question page's objects asked about on another page.
    CAtlArray<ANNOTATION_ID> ids;
    // The same id that gives true for page 1 above. Page 2 has no question, so the page passed in
    // decides the answer.
    ids.Add(questionId);
    EXPECT_FALSE(document->HasQuestionRelatedAnnotation(ids, pages[2]));
}

// Puts a second choice object on the question page whose GUID, property 71, differs from a real
// choice's only in upper and lower case. It must not count as part of the question.
TEST_F(DocumentUnsupportedQuestionsTest, GuidsDifferingInCaseAreOtherObjects)
{
    Ask(1, UnsupportedQuestion("choice"));
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    Page(1)->GetQuestionParts(question, choices);
    ASSERT_FALSE(choices.IsEmpty());
    CStringProp guid(PROPERTYID(71));
    ASSERT_EQ(S_OK, choices[0]->GetProperty(&guid));
    CComPtr<IAnnotation4Base> look = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
    ASSERT_TRUE(look);
    CAtlString upper = guid.m_Value;
    upper.MakeUpper();
    // Makes sure that upper case changed something. A GUID of digits alone, or one already in
    // upper case, would give two equal strings, and the test would prove nothing.
    ASSERT_NE(UnsupportedText(guid.m_Value), UnsupportedText(upper));
    look->PutProperty(CStringProp(PROPERTYID(71), upper));
    // The object gets a valid id on the very page that is asked about, so a false answer comes
    // from the GUID and not from an unknown id.
    const ANNOTATION_ID id = Page(1)->AddToMasterList(look, false);
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(id);
    EXPECT_FALSE(document->HasQuestionRelatedAnnotation(ids, pages[1]));
}

} // namespace
