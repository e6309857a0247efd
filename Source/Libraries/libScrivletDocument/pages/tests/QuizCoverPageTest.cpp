// Quiz cover pages and question numbering: the cover page's summary of its
// questions, finding the first cover page, numbering events, making a page
// a cover page and the anonymous-results switch.

#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CVoxtalPageAttr.h"
#include "FreshProcess.h"
#include "IDocumentUIState.h"
#include "IScrivPageModel.h"
#include "PageListTestLesson.h"
#include "RecordingSVManager.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "pagelistcontroller.h"

#include <boost/function.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using pagelisttest::ListLesson;
using pagelisttest::Text;
using Lines = std::vector<std::string>;

// Writes the kind straight into the page's attributes. In these tests 0 marks a cover page and 2 a
// question. An index past the lesson's pages throws from at().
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
    // The first entry's label alone becomes startnumber; the label "2" of a second entry appears
    // nowhere. An entry with an empty third field gets a bare responses element with its page ID,
    // while a filled one is inserted as it stands.
    const Case cases[] = {
        { {}, "<summary />" },
        { { { PAGE_ID(L"page3.svg"), CAtlString(L"1"), CAtlString() },
              { PAGE_ID(L"page4.svg"), CAtlString(L"2"), CAtlString() } },
            "<summary startnumber='1'><responses questionid='page3.svg' /><responses questionid='page4.svg' "
            "/></summary>" },
        { { { PAGE_ID(L"page3.svg"), CAtlString(L"-"),
              CAtlString(L"<responses questionid='page3.svg' count='2' />") } },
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
        // Parsing the text again proves that it is well formed and that the escaped label decodes
        // to exactly what was passed in.
        parsed.Parse(summary.c_str());
        ASSERT_FALSE(parsed.Error()) << summary;
        const TiXmlElement* root = parsed.RootElement();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->ValueStr(), "summary");
        if (!c.entries.empty()) {
            // Attribute returns null when the name is absent, and building a std::string from null
            // is undefined, so this must stop the test first.
            ASSERT_TRUE(root->Attribute("startnumber"));
            EXPECT_EQ(std::string(root->Attribute("startnumber")), Text(c.entries[0].label));
            // Unescaped, the label 1' x='2< would close startnumber early and add an attribute x
            // of its own.
            EXPECT_FALSE(root->Attribute("x"));
        }
    }
}

TEST(QuizCoverPageTest, FindQuizTitlePageAnswersTheFirstCoverInDisplayOrder)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    // Before any page is made a cover the answer is an empty ID, so freshly built pages do not
    // count as covers.
    EXPECT_TRUE(lesson.Pages().FindQuizTitlePage().IsEmpty());
    // The later cover is marked first, so that an answer of page 1 can only come from display
    // order and not from the order of marking.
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
    // No vote is running yet, so the answer is false although the questions are redrawn.
    EXPECT_FALSE(lesson.Pages().RenumberQuestions());
    // One line for each question, in display order across both groups. The cover at 1 and the
    // plain page at 3 are not redrawn.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PageThumbnailInvalidated " + lesson.P(0), "PageThumbnailInvalidated " + lesson.P(2),
            "PageThumbnailInvalidated " + lesson.P(4), "PageThumbnailInvalidated " + lesson.P(5) }));

    // A vote running on a renumbered page.
    mosaiq::test::RecordingSVManager manager;
    // The vote is set up on both sides: the manager answers that voting is running, and the
    // document's UI state holds a vote for page 2, one of the questions.
    manager.SetAnswer("IsVotingOnPage", 1);
    lesson.document->SetSVVoxtalManager(&manager);
    lesson.document->GetDocUIState()->AddVote(CAtlStringA("vote1"), lesson.pages[2]);
    EXPECT_TRUE(lesson.Pages().RenumberQuestions());
    // The manager is declared after the lesson and so is destroyed before it. Detaching it here
    // keeps the document from holding a pointer to a dead object.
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

    // Unlike the recalculation above, this call names its page, and the cover is redrawn without
    // any vote. The log was empty until now, so this must be its only line.
    lesson.Pages().UpdateQuizCoverPage(lesson.pages[0]);
    EXPECT_EQ(lesson.log.lines, Lines { "PageThumbnailInvalidated " + lesson.P(0) });
}

TEST(QuizCoverPageTest, AddQuizCoverPageMakesACoverAndLocksTheTemplate)
{
    ListLesson lesson;
    lesson.Build({ 2 });
    boost::shared_ptr<IScrivPageModel> model = lesson.PageList().GetPageModel(lesson.pages[1]);
    // These are plain pointers that hold no reference. They stay usable after each pass of the
    // loop only because the page keeps the objects added to it.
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
    // The call answers the ID of the page it converted. The first two texts end up as title and
    // subject, checked below.
    EXPECT_EQ(Text(lesson.Pages().AddQuizCoverPage(lesson.groups[0], lesson.pages[1],
                  CAtlString(L"Fractions"), CAtlString(L"Maths"), CAtlString(), CAtlString(), fill)),
        lesson.P(1));
    EXPECT_EQ(filled, 1);
    CVoxtalPageAttr* attributes = model->GetVoxtalPageAttr();
    EXPECT_EQ(attributes->m_kind, 0);
    ASSERT_TRUE(attributes->m_titlePage);
    EXPECT_EQ(Text(attributes->m_titlePage->title), "Fractions");
    EXPECT_EQ(Text(attributes->m_titlePage->subject), "Maths");
    ASSERT_EQ(boxes.size(), 2u);
    for (IAnnotation4Base* box : boxes) {
        // The property object is built with the ID of the value wanted, and GetProperty fills in
        // m_Value.
        CLongProp lock { PROPERTYID(5) };
        ASSERT_EQ(box->GetProperty(&lock), S_OK);
        // Ordinary objects that the template function adds end up with 30 here. Placeholders get 0
        // instead, as the placeholder tests check.
        EXPECT_EQ(lock.m_Value, 30);
    }
    EXPECT_EQ(lesson.log.lines, Lines { "PageThumbnailInvalidated " + lesson.P(1) });

    // An empty template function is the caller's bad call, after the page
    // became a cover page.
    boost::shared_ptr<IScrivPageModel> first = lesson.PageList().GetPageModel(lesson.pages[0]);
    // Calling an empty boost::function throws bad_function_call, and the exception must pass
    // through to the caller.
    EXPECT_THROW(lesson.Pages().AddQuizCoverPage(lesson.groups[0], lesson.pages[0], CAtlString(),
                     CAtlString(), CAtlString(), CAtlString(), boost::function<void()>()),
        boost::bad_function_call);
    // The kind was written before the throw and is not rolled back, so the page stays a cover
    // page.
    EXPECT_EQ(first->GetVoxtalPageAttr()->m_kind, 0);

    // An unknown page: nothing, the function is not called.
    EXPECT_TRUE(lesson.Pages()
                    .AddQuizCoverPage(lesson.groups[0], PAGE_ID(L"page99.svg"), CAtlString(), CAtlString(),
                        CAtlString(), CAtlString(), fill)
                    .IsEmpty());
    // Still 1 from the first, successful call: the unknown page was refused before the template
    // function could run.
    EXPECT_EQ(filled, 1);
    EXPECT_TRUE(lesson.Pages().AddQuizCoverPage(0, CAtlString(L"x")).IsEmpty());
}

struct QuizBox {
    float left, top, right, bottom;
};

QuizBox QuizBoxOf(IAnnotation4Base* object)
{
    // Zeroed first, because the result of get_RawPosition is not checked and the fields must not
    // be read unset.
    QuizBox box {};
    object->get_RawPosition(&box.left, &box.top, &box.right, &box.bottom);
    return box;
}

std::string QuizPlainText(IAnnotation4Base* object)
{
    CStringProp text { PROPERTYID(27) };
    object->GetProperty(&text);
    return Text(text.m_Value);
}

int64_t QuizLock(IAnnotation4Base* object)
{
    CLongProp lock { PROPERTYID(5) };
    object->GetProperty(&lock);
    return lock.m_Value;
}

// A plain void function and not a TEST body, because it is run in a process of its own by the last
// test. ASSERT_TRUE also needs a function that returns nothing.
void QuizPlaceholdersAreReplacedAndFitted()
{
    RegisterTextTableQuestionAnnotations();
    ListLesson lesson;
    lesson.Build({ 1 });
    boost::shared_ptr<IScrivPageModel> model = lesson.PageList().GetPageModel(lesson.pages[0]);
    CFontInfo font;
    font.m_Face = L"DejaVu Sans";
    font.m_Size = 20;
    CFontInfo empty = font;
    // A size of 0 tests the fitting at its edge: a ratio taken from a text without height would be
    // infinite or not a number.
    empty.m_Size = 0;
    struct Made {
        const wchar_t* text;
        CFontInfo* font;
        CComPtr<IAnnotation4Base> object;
    };
    // Covers a title, a date with spaces around it, a unit, an ordinary text that is no
    // placeholder, and a subject in the font of size 0. The later checks refer to these by index.
    std::vector<Made> made = { { L"\u00abTitle\u00bb", &font, {} }, { L"  \u00abdate\u00bb  ", &font, {} },
        { L"\u00abunit\u00bb", &font, {} }, { L"Class 4", &font, {} },
        { L"\u00absubject\u00bb", &empty, {} } };
    for (Made& m : made) {
        CAtlString text(m.text);
        m.object = CTextHelper::CreateTextAnnotation(text, m.font, nullptr, 800, 600, true);
        ASSERT_TRUE(m.object);
        m.object->put_RawPosition(50, 100, 250, 140, true);
    }
    // Read back from the object and not taken from the numbers above, because a text object may
    // settle on a height of its own.
    const QuizBox before = QuizBoxOf(made[0].object);
    auto fill = [&]() {
        for (Made& m : made)
            model->AddToForeground(model->AddToMasterList(m.object, false), 0xFFFFFFFFu);
    };
    // Long enough that the text would be wider than 700 at the placeholder's height, so the
    // shrinking branch is the one tested.
    const CAtlString title(L"A title far too long for one line of the cover page at this height, surely");
    lesson.Pages().AddQuizCoverPage(
        lesson.groups[0], lesson.pages[0], title, CAtlString(), CAtlString(), CAtlString(), fill);

    // The title: its text, as high as the placeholder unless wider than
    // 700, then shrunk to 700 keeping its shape, centred by the rule.
    EXPECT_EQ(QuizPlainText(made[0].object), Text(title));
    const QuizBox fitted = QuizBoxOf(made[0].object);
    const float width = fitted.right - fitted.left;
    const float height = fitted.bottom - fitted.top;
    EXPECT_NEAR(width, 700, 0.01);
    // Width and height shrink by the same factor, so a title cut down to 700 must end up lower
    // than its placeholder was.
    EXPECT_LT(height, before.bottom - before.top);
    // The left edge depends on the height too. At width 700 and a height of 30, for example, it
    // would be 400 - 335 = 65, where plain centring on 400 would give 50.
    EXPECT_NEAR(fitted.left, 400 - (width - height) * 0.5f, 0.01);
    EXPECT_EQ(fitted.top, before.top);
    // The date with spaces around is found and replaced; the unit stays.
    EXPECT_EQ(QuizPlainText(made[1].object), "\u00abdate\u00bb");
    EXPECT_EQ(QuizPlainText(made[2].object), "\u00abunit\u00bb");
    // All four placeholders get lock 0, even the unit, whose text did not change. Only the
    // ordinary text at index 3 is locked with 30.
    for (size_t i : { 0, 1, 2, 4 })
        EXPECT_EQ(QuizLock(made[i].object), 0) << i;
    EXPECT_EQ(QuizLock(made[3].object), 30);
    // Every position stays finite, whatever the font.
    for (const Made& m : made) {
        const QuizBox box = QuizBoxOf(m.object);
        EXPECT_TRUE(std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right)
            && std::isfinite(box.bottom));
    }
}

// A text object that lays out no height, as an empty text or a font of
// size 0 does: every box it is given keeps its top as its bottom.
class QuizFlatText : public TestBox {
public:
    // Passes the text type to the base, so the object presents itself as a text annotation without
    // needing the real text objects to be registered.
    explicit QuizFlatText(const wchar_t* text)
        : TestBox(ANNOTATION_TEXT)
        , m_text(text)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // Property 27 is the plain text, and the cast relies on that ID being carried by a
        // CStringProp. All other IDs, the lock among them, go to the base.
        if (property && property->m_ID == PROPERTYID(27)) {
            static_cast<CStringProp*>(property)->m_Value = m_text;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }
    HRESULT PutProperty(const CAnnProp& property) override
    {
        // The base stores what it can and its result is dropped, so each write reports success.
        // Writing the text does not change m_text, so reading it still gives the placeholder.
        TestBox::PutProperty(property);
        return S_OK;
    }
    using TestBox::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override
    {
        (void)bottom;
        // The top is passed twice: a box of 50, 100, 250, 140 reaches the base as 50, 100, 250,
        // 100, with height 0.
        return TestBox::put_RawPosition(left, top, right, top, moveOrigin);
    }

private:
    CAtlString m_text;
};

TEST(QuizCoverPageTest, PlaceholderWithoutHeightKeepsAFiniteBox)
{
    ListLesson lesson;
    lesson.Build({ 1 });
    boost::shared_ptr<IScrivPageModel> model = lesson.PageList().GetPageModel(lesson.pages[0]);
    CComPtr<IAnnotation4Base> flat;
    flat.Attach(static_cast<IAnnotation4Base*>(new QuizFlatText(L"\u00abTitle\u00bb")));
    flat->put_RawPosition(50, 100, 250, 140, true);
    lesson.Pages().AddQuizCoverPage(lesson.groups[0], lesson.pages[0], CAtlString(L"Quiz"), CAtlString(),
        CAtlString(), CAtlString(),
        [&]() { model->AddToForeground(model->AddToMasterList(flat, false), 0xFFFFFFFFu); });
    // The box is read after the fitting. With a height of 0, any division by it would show up here
    // as an infinite or undefined edge.
    const QuizBox box = QuizBoxOf(flat);
    EXPECT_TRUE(std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right)
        && std::isfinite(box.bottom))
        << box.left << " " << box.top << " " << box.right << " " << box.bottom;
    // Lock 0 shows that the object was recognised as a placeholder, so the finite box above was
    // not simply left alone as ordinary text would be.
    EXPECT_EQ(QuizLock(flat), 0);
}

TEST(QuizCoverPageTest, PlaceholdersAreReplacedAndFitted)
{
    // The text objects registered here would outlive this test.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(QuizPlaceholdersAreReplacedAndFitted());
}

} // namespace
