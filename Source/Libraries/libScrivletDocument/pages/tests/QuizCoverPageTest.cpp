// Quiz cover pages and question numbering: the cover page's summary of its
// questions, finding the first cover page, numbering events, making a page
// a cover page and the anonymous-results switch.

#include "CLongProp.h"
#include "CVoxtalPageAttr.h"
#include "IDocumentUIState.h"
#include "IScrivPageModel.h"
#include "PageListTestLesson.h"
#include "RecordingSVManager.h"
#include "TestBox.h"
#include "pagelistcontroller.h"

#include <boost/function.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using pagelisttest::ListLesson;
using pagelisttest::Text;
using Lines = std::vector<std::string>;

void QuizSetKind(ListLesson& lesson, size_t page, int kind)
{
    lesson.PageList().GetPageModel(lesson.pages.at(page))->GetVoxtalPageAttr()->m_kind = kind;
}

TEST(QuizCoverPageTest, SummaryListsTheQuestionsWithLabelAndIdsAsAttributeText)
{
    using Entry = CPageListController::QuizSummaryEntry;
    struct Case {
        std::vector<Entry> entries;
        std::string expected;
    };
    const Case cases[] = {
        { {}, "<summary />" },
        { { { PAGE_ID(L"page3.svg"), CAtlString(L"1"), CAtlString() },
              { PAGE_ID(L"page4.svg"), CAtlString(L"2"), CAtlString() } },
            "<summary startnumber='1'><responses questionid='page3.svg' /><responses questionid='page4.svg' "
            "/></summary>" },
        { { { PAGE_ID(L"page3.svg"), CAtlString(L"-"), CAtlString(L"<responses questionid='page3.svg' count='2' />") } },
            "<summary startnumber='-'><responses questionid='page3.svg' count='2' /></summary>" },
        // A label the teacher typed stays inside its attribute.
        { { { PAGE_ID(L"pa'ge<1.svg"), CAtlString(L"1' x='2<"), CAtlString() } },
            "<summary startnumber='1&apos; x=&apos;2&lt;'><responses questionid='pa&apos;ge&lt;1.svg' "
            "/></summary>" },
    };
    for (const Case& c : cases) {
        const std::string summary = Text(CPageListController::QuizCoverSummary(c.entries));
        EXPECT_EQ(summary, c.expected);
        TiXmlDocument parsed;
        parsed.Parse(summary.c_str());
        ASSERT_FALSE(parsed.Error()) << summary;
        const TiXmlElement* root = parsed.RootElement();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->ValueStr(), "summary");
        if (!c.entries.empty()) {
            ASSERT_TRUE(root->Attribute("startnumber"));
            EXPECT_EQ(std::string(root->Attribute("startnumber")), Text(c.entries[0].label));
            EXPECT_FALSE(root->Attribute("x"));
        }
    }
}

TEST(QuizCoverPageTest, FindQuizTitlePageAnswersTheFirstCoverInDisplayOrder)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    EXPECT_TRUE(lesson.Pages().FindQuizTitlePage().IsEmpty());
    QuizSetKind(lesson, 3, 0);
    QuizSetKind(lesson, 1, 0);
    QuizSetKind(lesson, 2, 2);
    EXPECT_EQ(Text(lesson.Pages().FindQuizTitlePage()), lesson.P(1));
}

TEST(QuizCoverPageTest, RenumberQuestionsRedrawsEveryQuestionAndReportsAVote)
{
    ListLesson lesson;
    lesson.Build({ 4, 2 });
    // Question, cover, question, plain page; then question, question.
    for (size_t page : { 0, 2, 4, 5 })
        QuizSetKind(lesson, page, 2);
    QuizSetKind(lesson, 1, 0);
    EXPECT_FALSE(lesson.Pages().RenumberQuestions());
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PageThumbnailInvalidated " + lesson.P(0), "PageThumbnailInvalidated " + lesson.P(2),
            "PageThumbnailInvalidated " + lesson.P(4), "PageThumbnailInvalidated " + lesson.P(5) }));

    // A vote running on a renumbered page.
    mosaiq::test::RecordingSVManager manager;
    manager.SetAnswer("IsVotingOnPage", 1);
    lesson.document->SetSVVoxtalManager(&manager);
    lesson.document->GetDocUIState()->AddVote(CAtlStringA("vote1"), lesson.pages[2]);
    EXPECT_TRUE(lesson.Pages().RenumberQuestions());
    lesson.document->SetSVVoxtalManager(nullptr);
}

TEST(QuizCoverPageTest, RecalculateWithoutAVoteOrPanelsChangesNothing)
{
    ListLesson lesson;
    lesson.Build({ 3 });
    QuizSetKind(lesson, 0, 0);
    QuizSetKind(lesson, 1, 2);
    EXPECT_FALSE(lesson.Pages().RecalculateQuizCoverPages());
    EXPECT_TRUE(lesson.log.lines.empty());

    lesson.Pages().UpdateQuizCoverPage(lesson.pages[0]);
    EXPECT_EQ(lesson.log.lines, Lines { "PageThumbnailInvalidated " + lesson.P(0) });
}

TEST(QuizCoverPageTest, AddQuizCoverPageMakesACoverAndLocksTheTemplate)
{
    ListLesson lesson;
    lesson.Build({ 2 });
    boost::shared_ptr<IScrivPageModel> model = lesson.PageList().GetPageModel(lesson.pages[1]);
    std::vector<IAnnotation4Base*> boxes;
    int filled = 0;
    // The template function puts two plain objects on the page.
    auto fill = [&]() {
        ++filled;
        for (int i = 0; i < 2; ++i) {
            CComPtr<IAnnotation4Base> box;
            box.Attach(static_cast<IAnnotation4Base*>(new TestBox));
            box->put_RawPosition(10, 10, 50, 50, true);
            boxes.push_back(box.p);
            model->AddToForeground(model->AddToMasterList(box, false), 0xFFFFFFFFu);
        }
    };
    EXPECT_EQ(Text(lesson.Pages().AddQuizCoverPage(lesson.groups[0], lesson.pages[1], CAtlString(L"Fractions"),
                  CAtlString(L"Maths"), CAtlString(), CAtlString(), fill)),
        lesson.P(1));
    EXPECT_EQ(filled, 1);
    CVoxtalPageAttr* attributes = model->GetVoxtalPageAttr();
    EXPECT_EQ(attributes->m_kind, 0);
    ASSERT_TRUE(attributes->m_titlePage);
    EXPECT_EQ(Text(attributes->m_titlePage->title), "Fractions");
    EXPECT_EQ(Text(attributes->m_titlePage->subject), "Maths");
    ASSERT_EQ(boxes.size(), 2u);
    for (IAnnotation4Base* box : boxes) {
        CLongProp lock { PROPERTYID(5) };
        ASSERT_EQ(box->GetProperty(&lock), S_OK);
        EXPECT_EQ(lock.m_Value, 30);
    }
    EXPECT_EQ(lesson.log.lines, Lines { "PageThumbnailInvalidated " + lesson.P(1) });

    // An empty template function is the caller's bad call, after the page
    // became a cover page.
    boost::shared_ptr<IScrivPageModel> first = lesson.PageList().GetPageModel(lesson.pages[0]);
    EXPECT_THROW(lesson.Pages().AddQuizCoverPage(lesson.groups[0], lesson.pages[0], CAtlString(), CAtlString(),
                     CAtlString(), CAtlString(), boost::function<void()>()),
        boost::bad_function_call);
    EXPECT_EQ(first->GetVoxtalPageAttr()->m_kind, 0);

    // An unknown page: nothing, the function is not called.
    EXPECT_TRUE(lesson.Pages()
                    .AddQuizCoverPage(lesson.groups[0], PAGE_ID(L"page99.svg"), CAtlString(), CAtlString(),
                        CAtlString(), CAtlString(), fill)
                    .IsEmpty());
    EXPECT_EQ(filled, 1);
    EXPECT_TRUE(lesson.Pages().AddQuizCoverPage(0, CAtlString(L"x")).IsEmpty());
}

} // namespace
