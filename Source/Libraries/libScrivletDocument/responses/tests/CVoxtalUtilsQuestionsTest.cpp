// Live feedback, the questions document and quick questions on a lesson
// whose pages are plain pages, cover pages and question pages.

#include "CVoxtalUtils.h"

#include "CQuestionAttributes.h"
#include "CScrivletDocument.h"
#include "CVoxtalPageAttr.h"
#include "IDocumentUIState.h"
#include "IFlashPanel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "pagelistmodel.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

const char* const QuestionsTestXml
    = "<question plaintext='Which planet?' format='choice' labelstyle='upper-alpha' correct='2' points='3'>"
      "<choice label='1' plaintext='Mars'/><choice label='2' plaintext='Venus'/><choice label='3' "
      "plaintext='Io'/>"
      "</question>";

// A lesson whose pages are named by letters; "p" plain, "c" cover page,
// "q" question page. The host answers the current page, as pages are
// added after the current one.
class QuestionsTestLesson {
public:
    explicit QuestionsTestLesson(const std::string& kinds)
        : document(mosaiq::test::MakeNewTestLesson(&host))
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        for (size_t i = 1; i < kinds.size(); ++i) {
            MakeCurrent(Pages()->GetIDFromIndex(unsigned(i - 1)));
            document->GetPageListController()->AddPage(unsigned(i));
        }
        EXPECT_EQ(kinds.size(), size_t(Pages()->GetNumberOfPages()));
        for (size_t i = 0; i < kinds.size(); ++i) {
            const PAGE_ID id = Pages()->GetIDFromIndex(unsigned(i));
            names[id.GetText()] = std::string(1, char('A' + i));
            Pages()->GetPageModel(id)->GetVoxtalPageAttr()->m_kind = kinds[i] == 'c' ? 0
                : kinds[i] == 'q'                                                    ? 2
                                                                                     : 1;
        }
    }

    void MakeCurrent(const PAGE_ID& page)
    {
        host.SetCurrentPageAnswer(page);
        document->GetDocUIState()->SetCurrentPage(page, false, false);
    }
    boost::shared_ptr<IPageListModel> Pages() { return document->GetPageListModel(); }
    PAGE_ID Page(char name) { return Pages()->GetIDFromIndex(unsigned(name - 'A')); }
    std::string Name(const PAGE_ID& id)
    {
        const auto found = names.find(id.GetText());
        return found == names.end() ? "N" : found->second;
    }
    std::string Order()
    {
        std::string order;
        for (unsigned i = 0; i < Pages()->GetNumberOfPages(); ++i)
            order += Name(Pages()->GetIDFromIndex(i));
        return order;
    }

    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document;
    std::map<CAtlString, std::string> names;
};

TEST(CVoxtalUtilsQuestionsTest, QuickQuestionLeavesQuestionSetsWhole)
{
    const struct {
        const char* kinds;
        char target;
        const char* order;
    } cases[] = {
        // The first page is never moved.
        { "p", 'A', "A" },
        { "cqqp", 'D', "DABC" },
        // In front of both sets, not of the plain page before them.
        { "pcqcqp", 'F', "AFBCDE" },
        // A question page gets a new page after it, moved in front of its set.
        { "pcq", 'C', "ANBC" },
        { "c", 'A', "NA" },
        { "cqpp", 'D', "DABC" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " " + c.target);
        QuestionsTestLesson lesson(c.kinds);
        const PAGE_ID target = lesson.Page(c.target);
        lesson.MakeCurrent(target);
        CVoxtalUtils::AddQuickQuestion(CAtlStringA(QuestionsTestXml), lesson.document, target, nullptr);
        EXPECT_EQ(c.order, lesson.Order());
        // The question lands on the page that is current: the new one when
        // one was added.
        const PAGE_ID current = lesson.document->GetDocUIState()->GetCurrentPage();
        EXPECT_EQ(std::string(c.order).find('N') != std::string::npos ? "N" : std::string(1, c.target),
            lesson.Name(current));
        EXPECT_TRUE(lesson.Pages()->GetPageModel(current)->HasQuestion());
    }
}

TEST(CVoxtalUtilsQuestionsTest, QuickQuestionStopsWhenThePageCannotMove)
{
    // A page outside every group cannot be moved: the walk in front of the
    // set before it must end rather than try again for ever.
    QuestionsTestLesson lesson("cq");
    const PAGE_ID loose = boost::dynamic_pointer_cast<CPageListModel>(lesson.Pages())->AddPage(0xFFFFFFFFu);
    ASSERT_FALSE(loose.IsEmpty());
    ASSERT_EQ(2u, lesson.Pages()->GetPageDisplayIndex(loose));
    CVoxtalUtils::AddQuickQuestion(CAtlStringA(QuestionsTestXml), lesson.document, loose, nullptr);
    EXPECT_EQ("ABN", lesson.Order());
}

TEST(CVoxtalUtilsQuestionsTest, FeedbackStateAndQuestionsDocument)
{
    QuestionsTestLesson lesson("pp");
    const PAGE_ID plain = lesson.Page('A');
    const PAGE_ID asked = lesson.Page('B');
    lesson.MakeCurrent(asked);
    ASSERT_EQ(S_OK,
        lesson.document->GetPageListController()->GetPageController(asked)->CreateQuestion(
            CAtlStringA(QuestionsTestXml), nullptr, false));

    unsigned int choices = 99;
    CComPtr<IFlashPanel> panel;
    const boost::shared_ptr<CQuestionAttributes> none
        = CVoxtalUtils::PutPageInFeedbackState(lesson.document, plain, choices, panel);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->m_strFormat.IsEmpty());
    EXPECT_EQ(99u, choices);
    const boost::shared_ptr<CQuestionAttributes> record
        = CVoxtalUtils::PutPageInFeedbackState(lesson.document, asked, choices, panel);
    EXPECT_EQ("choice", std::string(record->m_strFormat.GetString()));
    EXPECT_EQ(3u, choices);

    CAtlStringA feedback;
    bool anonymous = false;
    CVoxtalUtils::GetFeedbackAndAnonymousSettings(nullptr, feedback, anonymous);
    EXPECT_EQ("after-submission", std::string(feedback.GetString()));
    EXPECT_TRUE(anonymous);
    EXPECT_TRUE(CVoxtalUtils::PutCoverPageInFeedbackState(nullptr).IsEmpty());

    const std::string prefix = "<?xml version=\"1.0\" ?><questions labelstyle=\"numeric\" feedback=\"";
    CAtlArray<PAGE_ID> pages;
    EXPECT_EQ(prefix + "after-submission\" ></questions>",
        CVoxtalUtils::MakeQuestionXML(lesson.document, pages, feedback).GetString());
    // A setting with markup stays one attribute value.
    EXPECT_EQ(prefix + "a&quot;b&lt;c&amp;\" ></questions>",
        CVoxtalUtils::MakeQuestionXML(lesson.document, pages, CAtlStringA("a\"b<c&")).GetString());
    pages.Add(asked);
    pages.Add(asked);
    const std::string two = CVoxtalUtils::MakeQuestionXML(lesson.document, pages, feedback).GetString();
    const size_t first = two.find("<question");
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, two.find("<question", first + 1));
    EXPECT_EQ("</questions>", two.substr(two.size() - 12));
    // A page that cannot give its question empties the whole document.
    pages.Add(plain);
    EXPECT_TRUE(CVoxtalUtils::MakeQuestionXML(lesson.document, pages, feedback).IsEmpty());
}

} // namespace
