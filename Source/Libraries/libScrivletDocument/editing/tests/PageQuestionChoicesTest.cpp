// The parts of a question on a page: choices added, numbers and the correct
// list renumbered, labels shown, ordering and matching pairs.

#include "CScrivPageController.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CMatchingDecorator.h"
#include "COrderingDecorator.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletNotifier.h"
#include "CStringAProp.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CVoxtalPageAttr.h"
#include "EditingTestPage.h"
#include "GermanProcessLocale.h"
#include "IAnnotationMatching.h"
#include "IAnnotationOrdering.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IScrivPageSelection.h"
#include "RecordingSVManager.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoTestLesson.h"
#include "Voxtal/SuiteFeatures.h"

#include <QString>
#include <clocale>
#include <gtest/gtest.h>
#include <locale>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Trims surrounding white space, so comparisons made through this helper do not notice leading or
// trailing blanks. The length is passed along with the buffer, so the conversion does not stop at
// an embedded terminator, and std::string lets a failed expectation print the text.
std::string ChoicesText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).trimmed().toStdString();
}

// Builds the XML that CreateQuestion takes. The labels may have gaps, repeat or be out of order,
// while the answer texts count by position: { 1, 4 } gives "Answer 1" with label 1 and "Answer 2"
// with label 4. The arguments are inserted without escaping, so they must not contain an
// apostrophe or markup characters.
std::string ChoicesDescription(const std::string& format, const std::string& labelStyle,
    const std::string& correct, const std::vector<int>& labels)
{
    std::string xml = "<question plaintext='Q' format='" + format + "'";
    // An empty style leaves the attribute out altogether, which is different from writing it with
    // an empty value.
    if (!labelStyle.empty())
        xml += " labelstyle='" + labelStyle + "'";
    xml += " correct='" + correct + "'>";
    for (size_t i = 0; i < labels.size(); ++i)
        xml += "<choice label='" + std::to_string(labels[i]) + "' plaintext='Answer " + std::to_string(i + 1)
            + "'/>";
    return xml + "</question>";
}

// The text a question part shows as its label.
std::string ChoicesLabel(IAnnotation4Base* part)
{
    CTextPropertiesPtr text;
    // A failed call and a call that hands out no text both end as "(none)", so a missing label
    // shows up as a failed comparison instead of a null access.
    if (FAILED(CQuestionUtilities::GetFormattedLabel(part, &text)) || !text.m_pTextProperties)
        return "(none)";
    const std::string label = ChoicesText(text.m_pTextProperties->GetPlainText());
    // The text has been copied into a std::string by now, so the label outlives the properties
    // released here.
    delete text.m_pTextProperties;
    return label;
}

RectF ChoicesRect(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

// The mode of the response edition for one test; the capability table
// gives each mode its range of choices.
class ChoicesEdition {
public:
    // The initializer list runs before the body, so m_saved holds the mode that was in force
    // before SetMode changes it.
    explicit ChoicesEdition(int mode)
        : m_saved(Voxtal::SuiteFeatures::Get(false))
    {
        // ASSERT_TRUE contains a return statement that a constructor cannot use, so a refused mode
        // is reported with EXPECT_TRUE and the test carries on.
        EXPECT_TRUE(Voxtal::SuiteFeatures::SetMode(mode));
    }
    // Runs however the test body is left, also through the early return of a failed ASSERT, so the
    // mode does not carry over into the next test.
    ~ChoicesEdition() { Voxtal::SuiteFeatures::SetMode(m_saved); }

private:
    int m_saved;
};

// A question page of a fresh lesson with a session manager.
class PageQuestionChoicesTest : public ::testing::Test,
                                public editingtest::Tools,
                                public editingtest::Page<> {
protected:
    // Registers the annotation kinds, attaches the recording manager and turns three notifier
    // signals into lines of text in events. Tests compare those lines, so changing their wording
    // here means changing the expected strings too.
    PageQuestionChoicesTest()
        : Page(L"Choices")
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        document->SetSVVoxtalManager(&manager);
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->ResponseQuestionPropertyChanged +=
            [this](PAGE_ID, ANNOTATION_ID, const boost::shared_ptr<const CQuestionAttributes>& before,
                const boost::shared_ptr<const CQuestionAttributes>& after) {
                // Only the format before and after goes into the line, so a change of another
                // attribute reads as "question choice -> choice".
                events.push_back("question " + std::string(before->m_strFormat.GetString()) + " -> "
                    + after->m_strFormat.GetString());
            };
        notifier->AnnotationMoved += [this](PAGE_ID, ANNOTATION_ID id, RectF, RectF, const POINTER_ID&) {
            events.push_back("moved " + Name(id));
        };
        notifier->PropertyChanged +=
            [this](PAGE_ID, ANNOTATION_ID id, const CAnnProp*, const CAnnProp* after, const POINTER_ID&) {
                events.push_back("property " + Name(id) + " " + std::to_string(int(after->m_ID)));
            };
    }
    // The manager is a member of this class while the document is inherited, and members are
    // destroyed before base classes. Without this line the document would hold a dangling pointer
    // during the rest of the destruction.
    ~PageQuestionChoicesTest() override { document->SetSVVoxtalManager(nullptr); }

    void Create(const std::string& description)
    {
        // A failed ASSERT returns from Create alone, not from the test that called it, so the
        // description is printed to show which question could not be made.
        ASSERT_EQ(S_OK, controller->CreateQuestion(CAtlStringA(description.c_str()), nullptr, false))
            << description;
        // Creation may raise notifications of its own. Dropping them lets a test claim that events
        // holds just what its own steps caused.
        events.clear();
    }
    // Looks the question up in the model on each call, so the result follows NewPage and
    // conversions instead of caching an object from an earlier page.
    CComPtr<IAnnotation4Base> Question() const
    {
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray parts;
        model->GetQuestionParts(question, parts);
        return question;
    }
    // Copies the parts into a vector of counted pointers, which can be indexed and used in a
    // range-for. The order is the one the model reports, and RawLabels, ShownLabels and the
    // position checks all depend on it.
    std::vector<CComPtr<IAnnotation4Base>> Choices() const
    {
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray parts;
        model->GetQuestionParts(question, parts);
        std::vector<CComPtr<IAnnotation4Base>> choices;
        for (size_t i = 0; i < parts.GetCount(); ++i)
            choices.push_back(parts[i]);
        return choices;
    }
    // Fills a new object on each call, so the result is a snapshot: call it again after a change
    // to see the new values.
    boost::shared_ptr<CQuestionAttributes> Attributes() const
    {
        auto attributes = boost::make_shared<CQuestionAttributes>();
        CQuestionUtilities::GetQuestionAttributes(Question(), attributes);
        return attributes;
    }
    // Reads the number stored in each choice, whereas ShownLabels reads the text made from it by
    // the label style. Under upper-alpha a stored 1 shows as "A".
    std::vector<int> RawLabels() const
    {
        std::vector<int> labels;
        // The vector returned by Choices() lives until the loop ends, which keeps the plain
        // pointers valid inside it.
        for (IAnnotation4Base* choice : Choices())
            labels.push_back(CQuestionUtilities::GetRawChoiceLabel(choice));
        return labels;
    }
    Lines ShownLabels() const
    {
        Lines labels;
        for (IAnnotation4Base* choice : Choices())
            labels.push_back(ChoicesLabel(choice));
        return labels;
    }
    std::string Correct() const { return ChoicesText(Attributes()->m_strCorrect); }
    // Returns the question's property 76 as one string. The range test compares it before and
    // after a refused call to show that the question was left as it was.
    std::string QuestionRecord() const
    {
        CStringAProp record(PROPERTYID(76));
        Question()->GetProperty(&record);
        return record.m_Value.GetString();
    }

    mosaiq::test::RecordingSVManager manager;
};

TEST_F(PageQuestionChoicesTest, RenumberingClosesGapsAndFollowsTheCorrectChoices)
{
    // One row: the numbers and correct list a question starts with, and what they must be
    // afterwards. The flag relabelled concerns the numbers of the choices, not the correct list:
    // the row "2 5" loses its 5 and still expects false.
    struct Case {
        std::vector<int> labels;
        const char* correct;
        std::vector<int> after;
        const char* correctAfter;
        bool relabelled;
    };
    // New numbers go by position. With { 1, 2, 4 } the third choice turns from 4 into 3, so "2 4"
    // becomes "2 3". With { 3, 1 } the first choice turns from 3 into 1 and the second from 1 into
    // 2; both were correct, and the list comes out as "1 2".
    const Case cases[] = {
        { { 1, 2, 4 }, "2 4", { 1, 2, 3 }, "2 3", true },
        { { 3, 1 }, "1 3", { 1, 2 }, "1 2", true },
        { { 1, 2 }, "2", { 1, 2 }, "2", false },
        // A number no choice carries leaves the list.
        { { 1, 2 }, "2 5", { 1, 2 }, "2", false },
        // Two choices with one number are both correct under their new ones.
        { { 1, 1 }, "1", { 1, 2 }, "1 2", true },
    };
    for (const Case& c : cases) {
        // Gives each row a page of its own, so the question of the row before cannot be picked up
        // by the lookups.
        NewPage();
        Create(ChoicesDescription("choice", "upper-alpha", c.correct, c.labels));
        // Starts as the opposite of the expected value, so the later comparison passes only if the
        // call really wrote the flag.
        bool relabelled = !c.relabelled;
        // Starts as true and must still be true afterwards: a successful call leaves this argument
        // untouched, so callers have to initialise it themselves.
        bool tooMany = true;
        EXPECT_TRUE(controller->RenumberQuestionLabels(relabelled, tooMany)) << c.correct;
        EXPECT_EQ(c.after, RawLabels()) << c.correct;
        EXPECT_EQ(c.correctAfter, Correct()) << c.correct;
        EXPECT_EQ(c.relabelled, relabelled) << c.correct;
        EXPECT_TRUE(tooMany) << "written only when out of range";
        Lines shown;
        // Letters follow from the position, 'A' for index 0 and 'B' for index 1, which matches
        // because the new numbers run from 1 without gaps.
        for (size_t i = 0; i < c.after.size(); ++i)
            shown.push_back(std::string(1, char('A' + i)));
        EXPECT_EQ(shown, ShownLabels()) << c.correct;
        // The lesson numbering test further down sets this same field to 0 for its cover page.
        EXPECT_EQ(2, model->GetVoxtalPageAttr()->m_kind);
    }
}

TEST_F(PageQuestionChoicesTest, NumbersAndPlacesHoldUnderADecimalComma)
{
    // Has to stand before Create, so that the description is parsed and the page laid out with the
    // decimal comma in force. Its scope is the whole test, so the renumbering and the reads below
    // run under it as well.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    // Without the German locale the test would pass while proving nothing, so a missing locale
    // counts as a failure.
    ASSERT_TRUE(german.available());
    Create(
        "<question plaintext='Q' format='choice' labelstyle='upper-alpha' correct='2 4' points='2.5'>"
        "<choice label='1' plaintext='a'/><choice label='2' plaintext='b'/><choice label='4' plaintext='c'/>"
        "</question>");
    bool relabelled = false;
    bool tooMany = false;
    EXPECT_TRUE(controller->RenumberQuestionLabels(relabelled, tooMany));
    EXPECT_EQ(std::vector<int>({ 1, 2, 3 }), RawLabels());
    EXPECT_EQ("2 3", Correct());
    // A conversion that follows the locale would stop reading at the point and give 2, or write
    // the value back as "2,5".
    EXPECT_STREQ("2.5", Attributes()->m_strPoints.GetString());
    // The layout is checked as well: the question starts at x 30 and the first choice 20 below its
    // bottom edge.
    const RectF question = ChoicesRect(Question());
    EXPECT_EQ(30, question.X);
    EXPECT_FLOAT_EQ(question.GetBottom() + 20, ChoicesRect(Choices()[0]).Y);
}

TEST_F(PageQuestionChoicesTest, RenumberingOutsideTheEditionsRangeChangesNothing)
{
    // Lives to the end of the test, so the part without a manager runs under this mode too.
    ChoicesEdition edition(4); // two to five choices
    struct Case {
        std::vector<int> labels;
        bool tooMany;
    };
    // Six choices are above the limit of five and must set tooMany; a single choice is below the
    // minimum of two and must clear it. The numbers 1 2 4 5 6 9 have gaps on purpose, so an
    // unwanted renumbering would show.
    for (const Case& c : { Case { { 1, 2, 4, 5, 6, 9 }, true }, Case { { 3 }, false } }) {
        NewPage();
        Create(ChoicesDescription("choice", "upper-alpha", "3", c.labels));
        // Taken before the call as the reference for the comparison below.
        const std::string record = QuestionRecord();
        bool relabelled = false;
        // Preset to the opposite of what is expected, since a refused call has to write the flag
        // in both directions, unlike a successful one.
        bool tooMany = !c.tooMany;
        controller->ClearDirty();
        EXPECT_FALSE(controller->RenumberQuestionLabels(relabelled, tooMany));
        EXPECT_EQ(c.tooMany, tooMany);
        EXPECT_EQ(c.labels, RawLabels());
        EXPECT_EQ(record, QuestionRecord());
        // A refusal must also be silent: none of the three signals recorded by the fixture may
        // fire.
        EXPECT_TRUE(events.empty());
    }
    // Without a session manager nothing is asked and nothing renumbered.
    NewPage();
    Create(ChoicesDescription("choice", "upper-alpha", "4", { 1, 4 }));
    // Detached after creation, so just the renumbering runs without a manager.
    document->SetSVVoxtalManager(nullptr);
    bool relabelled = false;
    bool tooMany = false;
    // The result is true although 1 and 4 keep their gap. A true result therefore means that
    // nothing was refused, not that the labels are consecutive.
    EXPECT_TRUE(controller->RenumberQuestionLabels(relabelled, tooMany));
    EXPECT_EQ(std::vector<int>({ 1, 4 }), RawLabels());
}

TEST_F(PageQuestionChoicesTest, RenumberingMovesTheFormatToTheChoicesThereAre)
{
    // The number of choices decides whether a format still fits. The label style is replaced only
    // where it belongs to the old format: three choices turn "yes/no" into "upper-alpha", but
    // "lower-alpha" survives the same change of format.
    struct Case {
        const char* format;
        const char* labelStyle;
        std::vector<int> labels;
        const char* formatAfter;
        const char* labelStyleAfter;
        // The number of answer boxes expected after the call. It is 1 in the rows without choices
        // and 0 in the others.
        size_t answerBoxes;
    };
    const Case cases[] = {
        { "yesorno", "yes/no", { 1, 2, 3 }, "choice", "upper-alpha", 0 },
        { "yesorno", "lower-alpha", { 1, 2, 3 }, "choice", "lower-alpha", 0 },
        { "selection", "upper-alpha", { 1, 2, 3 }, "selection", "upper-alpha", 0 },
        { "trueorfalse", "true/false", { 1, 2 }, "trueorfalse", "true/false", 0 },
        // A choice question without choices asks for a number instead.
        { "choice", "upper-alpha", {}, "numeric", "upper-alpha", 1 },
        // The metadata keeps answer-box questions as they are.
        { "fraction", "", {}, "fraction", "", 1 },
        { "short-answer", "", {}, "short-answer", "", 1 },
    };
    for (const Case& c : cases) {
        NewPage();
        Create(ChoicesDescription(c.format, c.labelStyle, "1", c.labels));
        bool relabelled = false;
        bool tooMany = false;
        EXPECT_TRUE(controller->RenumberQuestionLabels(relabelled, tooMany)) << c.format;
        const auto attributes = Attributes();
        EXPECT_STREQ(c.formatAfter, attributes->m_strFormat.GetString()) << c.format;
        EXPECT_STREQ(c.labelStyleAfter, attributes->m_strLabelStyle.GetString()) << c.format;
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray parts;
        CAnnotationArray boxes;
        // The overload with a third array reports answer boxes apart from choices, so the two can
        // be counted separately.
        model->GetQuestionParts(question, parts, boxes);
        EXPECT_EQ(c.answerBoxes, boxes.GetCount()) << c.format;
    }
}

TEST_F(PageQuestionChoicesTest, AChoiceAddedToAYesNoQuestionMakesItALetteredChoiceQuestion)
{
    // Two choices are what the yes/no format holds; the third one added below forces the change of
    // format and style.
    Create(ChoicesDescription("yesorno", "yes/no", "1", { 1, 2 }));
    CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
    const ANNOTATION_ID id = controller->AddQuestionChoice(&font, L"Maybe", false);
    // AddQuestionChoice reports failure with this value, so it has to be ruled out before the id
    // is used.
    ASSERT_NE(0xFFFFFFFFu, id);
    const std::vector<CComPtr<IAnnotation4Base>> choices = Choices();
    ASSERT_EQ(3u, choices.size());
    // The new choice comes last in the model's order, which is why it receives number 3 and the
    // letter C.
    EXPECT_EQ(id, GetAnnotationIDForAnn(choices[2].p));
    for (size_t i = 0; i < 2; ++i) {
        // Starts at 0, so reading 40 shows that the value came from the choice. The loop covers
        // the two choices that were there before the addition.
        CLongProp offset(PROPERTYID(107), 0);
        choices[i]->GetProperty(&offset);
        EXPECT_EQ(40, offset.m_Value) << i;
    }
    const auto attributes = Attributes();
    EXPECT_STREQ("choice", attributes->m_strFormat.GetString());
    EXPECT_STREQ("upper-alpha", attributes->m_strLabelStyle.GetString());
    EXPECT_EQ(std::vector<int>({ 1, 2, 3 }), RawLabels());
    EXPECT_EQ(Lines({ "A", "B", "C" }), ShownLabels());
    // Placed under the last choice.
    EXPECT_FLOAT_EQ(ChoicesRect(choices[1]).GetBottom() + 2, ChoicesRect(choices[2]).Y);
    // The change of format is the last event recorded for the whole addition.
    EXPECT_EQ("question yesorno -> choice", events.back());
}

TEST_F(PageQuestionChoicesTest, AChoiceAddedToAShortAnswerQuestionKeepsTheAnswerAsFirstChoice)
{
    // There are no choice elements here: the answer 42 exists just as the correct value, and the
    // addition has to turn it into a choice.
    Create("<question plaintext='How many?' correct='42' format='short-answer'/>");
    CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
    ASSERT_NE(0xFFFFFFFFu, controller->AddQuestionChoice(&font, L"Forty", false));
    CAnnotationArray choices;
    CAnnotationArray boxes;
    CComPtr<IAnnotation4Base> question;
    model->GetQuestionParts(question, choices, boxes);
    // The answer box must be gone once the question has choices, otherwise the answer would be on
    // the page twice.
    EXPECT_EQ(0u, boxes.GetCount());
    CAtlArray<CAtlString> texts;
    CQuestionUtilities::GetTextFromChoices(choices, texts);
    ASSERT_EQ(2u, texts.GetCount());
    // The old answer takes the first place and the added text follows, so they are numbered 1 and
    // 2.
    EXPECT_EQ("42", ChoicesText(texts[0]));
    EXPECT_EQ("Forty", ChoicesText(texts[1]));
    EXPECT_STREQ("choice", Attributes()->m_strFormat.GetString());
    EXPECT_EQ(std::vector<int>({ 1, 2 }), RawLabels());
    // Without a question there is nothing to add to.
    NewPage();
    // On a page without a question the call fails and must not create anything, which the empty
    // foreground confirms.
    EXPECT_EQ(0xFFFFFFFFu, controller->AddQuestionChoice(&font, L"x", false));
    EXPECT_TRUE(Foreground().empty());
}

TEST_F(PageQuestionChoicesTest, UndoAndRedoRenumberTheShownPage)
{
    undotest::UndoLesson lesson(1);
    // The lesson has a document separate from the fixture's, so the manager is attached to it here
    // and detached from it at the end.
    lesson.document->SetSVVoxtalManager(&manager);
    const boost::shared_ptr<IScrivPageController> page = lesson.Controller(0);
    ASSERT_EQ(S_OK,
        page->CreateQuestion(
            CAtlStringA(ChoicesDescription("choice", "upper-alpha", "2 4", { 1, 2, 4 }).c_str()), nullptr,
            false));
    // Puts one command on the undo stack that does not touch the question. Undoing it is what has
    // to bring the renumbering about: the test does not call RenumberQuestionLabels itself.
    lesson.Command({ lesson.Bit("a", 0, "old", "new") });
    lesson.Manager().Undo();
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    lesson.Model(0)->GetQuestionParts(question, choices);
    ASSERT_EQ(3u, choices.GetCount());
    // The third choice was created with 4. It now carries 3, and the correct list follows from "2
    // 4" to "2 3".
    EXPECT_EQ(3, CQuestionUtilities::GetRawChoiceLabel(choices[2]));
    auto attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    EXPECT_EQ("2 3", ChoicesText(attributes->m_strCorrect));
    lesson.document->SetSVVoxtalManager(nullptr);
}

TEST_F(PageQuestionChoicesTest, QuestionNumbersShowOnTheQuestionAndInKq2OnItsChoices)
{
    Create(ChoicesDescription("choice", "upper-alpha", "1", { 1, 2 }));
    // Takes the number as text for the question as a whole. The labels of the choices are separate
    // and stay "A" and "B".
    controller->RenumberQuestions(L"7");
    EXPECT_EQ("7", ChoicesLabel(Question()));
    EXPECT_EQ(Lines({ "A", "B" }), ShownLabels());
    EXPECT_TRUE(controller->IsDirty());
    // A page without a question stays empty.
    NewPage();
    controller->RenumberQuestions(L"3");
    EXPECT_TRUE(Foreground().empty());
}

TEST_F(PageQuestionChoicesTest, LessonNumberingRestartsAfterACoverAndSkipsUnsupportedQuestions)
{
    undotest::UndoLesson lesson(5);
    IGroupListModel& groups = *lesson.document->GetGroupListModel();
    const tagGROUPID group = groups.AddGroup(0xFFFFFFFFu);
    // The pages join one group in lesson order, which is the order the expected numbers below are
    // worked out in.
    for (const PAGE_ID& page : lesson.pages)
        groups.GetGroup(group)->AddPage(page, 0xFFFFFFFFu);
    groups.RefreshAllGroups();
    // Question, cover, question, unsupported question, question.
    for (size_t page : { 0, 2, 3, 4 }) {
        ASSERT_EQ(S_OK,
            lesson.Controller(page)->CreateQuestion(
                CAtlStringA(ChoicesDescription("choice", "upper-alpha", "1", { 1, 2 }).c_str()), nullptr,
                false));
    }
    // Makes page 1 the cover. It has no question and so no label to check, but the count starts
    // again after it.
    lesson.Model(1)->GetVoxtalPageAttr()->m_kind = 0;
    CComPtr<IAnnotation4Base> unsupported;
    CAnnotationArray choices;
    lesson.Model(3)->GetQuestionParts(unsupported, choices);
    ASSERT_TRUE(unsupported);
    // Turns this one question into an unsupported one. The assertion after it confirms that the
    // model sees it that way, since the expected "-" depends on it.
    unsupported->PutProperty(CBoolProp(PROPERTYID(150), false));
    ASSERT_FALSE(lesson.Model(3)->IsQuestionSupported());

    // Goes through the page list controller and numbers the whole lesson at once, unlike the page
    // controller's call, which is given a number for its own page.
    lesson.document->GetPageListController()->RenumberQuestions();
    Lines labels;
    for (size_t page : { 0, 2, 3, 4 }) {
        CComPtr<IAnnotation4Base> question;
        lesson.Model(page)->GetQuestionParts(question, choices);
        labels.push_back(ChoicesLabel(question));
    }
    // Page 0 gets 1. The cover on page 1 restarts the count, so page 2 gets 1 again. Page 3 shows
    // "-" and uses up no number, so page 4 gets 2.
    EXPECT_EQ(Lines({ "1", "1", "-", "2" }), labels);
}

TEST_F(PageQuestionChoicesTest, ASavedGroupBecomesAChoiceUnderANewIdInItsPlace)
{
    Create(ChoicesDescription("choice", "upper-alpha", "1", { 1, 2 }));
    CComPtr<IAnnotation4Base> first = editingtest::Own(new TestBox(ANNOTATION_PEN));
    first->put_RawPosition(10, 400, 50, 450, true);
    CComPtr<IAnnotation4Base> second = editingtest::Own(new TestBox(ANNOTATION_PEN));
    second->put_RawPosition(60, 400, 100, 450, true);
    CComPtr<IAnnotation4Base> group = editingtest::Group({ first, second });
    const ANNOTATION_ID id = Place(group, "group");
    // A single box without parts, used to show that the conversion turns such an object down.
    CComPtr<IAnnotation4Base> lone = editingtest::Own(new TestBox(ANNOTATION_PEN));
    lone->put_RawPosition(10, 500, 50, 550, true);
    Place(lone, "lone");
    // Index and GUID are read before the conversion, because the old id can no longer be looked up
    // in the foreground afterwards.
    const unsigned index = model->GetForegroundAnnotationIndex(id);
    const CAtlString guid = editingtest::Guid(group);

    // Only an object with parts of its own, found by its GUID.
    EXPECT_EQ(0xFFFFFFFFu,
        controller->DoConvertSavedAnnotationToQuestionChoice(
            editingtest::Guid(lone), nullptr, true, CORRECTNESS_CORRECT, L"x", 1));
    // A GUID that matches no object gives the same failure value as an object without parts.
    EXPECT_EQ(0xFFFFFFFFu,
        controller->DoConvertSavedAnnotationToQuestionChoice(
            L"annotation.none", nullptr, true, CORRECTNESS_CORRECT, L"x", 1));

    const ANNOTATION_ID converted = controller->DoConvertSavedAnnotationToQuestionChoice(
        guid, nullptr, true, CORRECTNESS_INCORRECT, L"almost", 5);
    ASSERT_NE(0xFFFFFFFFu, converted);
    // The object stays the same and its id changes: the group keeps its GUID and its index, is
    // found under the new id, and the old id leaves the foreground list. Code that holds an id
    // across this call must take the returned one.
    EXPECT_NE(id, converted);
    EXPECT_EQ(index, model->GetForegroundAnnotationIndex(converted));
    EXPECT_EQ(0xFFFFFFFFu, model->GetForegroundAnnotationIndex(id));
    EXPECT_EQ(guid, editingtest::Guid(group));
    EXPECT_EQ(group.p, model->FindInMasterList(converted).p);
}

// Ordering items: right items given by the test, their left partners made
// as they become choices.
class PageQuestionOrderingTest : public PageQuestionChoicesTest {
protected:
    // Builds three pairs that the ordering tests start from. The boxes are 40, 50 and 60 high, so
    // aligning top edges instead of centres would be noticed in Pairs.
    void SetUp() override
    {
        Create("<question plaintext='Order them' format='ordering' labelstyle='decimal'/>");
        for (int i = 0; i < 3; ++i) {
            CComPtr<IAnnotation4Base> content = editingtest::Own(new TestBox(ANNOTATION_TEXT));
            content->put_RawPosition(RectF(300, 200 + 100 * i, 200, 40 + 10 * i));
            const ANNOTATION_ID id = Place(editingtest::Own(static_cast<IAnnotation4Base*>(
                                               new COrderingDecorator(content, POSITION_RIGHT))),
                "R" + std::to_string(i + 1));
            // Conversion hands out a new id, so the name is entered again under it and rights
            // stores the converted id, not the one from Place.
            const ANNOTATION_ID converted = controller->DoConvertToQuestionChoice(id);
            ASSERT_NE(0xFFFFFFFFu, converted);
            names[converted] = "R" + std::to_string(i + 1);
            rights.push_back(converted);
        }
        CAtlArray<ANNOTATION_ID> lefts;
        // The left partners were not created by the test. They are fetched from the model, and
        // their order in this array gives them the names L1 to L3.
        model->GetOrderingNumberArray(lefts);
        ASSERT_EQ(3u, lefts.GetCount());
        for (size_t i = 0; i < lefts.GetCount(); ++i) {
            names[lefts[i]] = "L" + std::to_string(i + 1);
            // The local array hides the member of the same name, hence the explicit this.
            this->lefts.push_back(lefts[i]);
        }
        events.clear();
    }
    // Partners hold each other: the pairs are let go for the objects to go.
    void TearDown() override
    {
        // Asks the model again instead of using the member lefts, so the fourth left item made by
        // the selection test is let go as well.
        CAtlArray<ANNOTATION_ID> all;
        model->GetOrderingNumberArray(all);
        for (size_t i = 0; i < all.GetCount(); ++i)
            Unpair(all[i]);
        for (ANNOTATION_ID right : rights)
            Unpair(right);
    }
    // An id that is unknown, or whose object is no ordering item, gives an empty face and is
    // skipped.
    void Unpair(ANNOTATION_ID id) const
    {
        if (CComPtr<IAnnotationOrdering> face = Face(id))
            face->SetMatch(CComPtr<IAnnotationOrdering>());
    }
    // Returns an empty pointer when the id is not in the master list or the object lacks the
    // interface. QueryInterface writes straight into face.p, so the smart pointer takes over the
    // reference it adds and releases it later.
    CComPtr<IAnnotationOrdering> Face(ANNOTATION_ID id) const
    {
        CComPtr<IAnnotationOrdering> face;
        if (CComPtr<IAnnotation4Base> object = model->FindInMasterList(id))
            object->QueryInterface(UUID_IAnnotationOrdering, reinterpret_cast<void**>(&face.p));
        return face;
    }
    // "L1-R1 ..." by the left items' order; the right items stand beside them.
    std::string Pairs() const
    {
        std::string pairs;
        for (ANNOTATION_ID left : lefts) {
            CComPtr<IAnnotationOrdering> partner = Face(left)->GetMatch();
            // The items hand out their content as page object: found by face.
            ANNOTATION_ID right = 0xFFFFFFFFu;
            for (ANNOTATION_ID item : rights) {
                if (partner && Face(item).p == partner.p)
                    right = item;
            }
            pairs += (pairs.empty() ? "" : " ") + Name(left) + "-" + Name(right);
            // Without a known partner there is no rectangle to compare. The missing item still
            // appears in the text, so the caller's comparison fails.
            if (right == 0xFFFFFFFFu)
                continue;
            EXPECT_EQ(Face(right)->GetMatch().p, Face(left).p);
            const RectF l = ChoicesRect(model->FindInMasterList(left));
            const RectF r = ChoicesRect(model->FindInMasterList(right));
            // The item draws its card a little outside what it is placed at:
            // the same gap beside every left item.
            const float gap = r.X - l.GetRight();
            // A negative value means that nothing was measured yet. The first pair sets the gap,
            // and it is kept across calls, so pairs rearranged later must stand at the same
            // distance.
            if (m_gap < 0)
                m_gap = gap;
            EXPECT_FLOAT_EQ(m_gap, gap) << Name(right);
            EXPECT_GE(gap, CQuestionUtilities::DistanceBetweenLeftAndRight) << Name(right);
            EXPECT_FLOAT_EQ(l.Y + l.Height / 2, r.Y + r.Height / 2) << Name(right);
        }
        return pairs;
    }

    std::vector<ANNOTATION_ID> rights;
    std::vector<ANNOTATION_ID> lefts;
    mutable float m_gap = -1;
};

// The work under test happens in SetUp; here just its result is examined.
TEST_F(PageQuestionOrderingTest, ConvertedRightItemsGetNumberedLeftPartners)
{
    EXPECT_EQ("L1-R1 L2-R2 L3-R3", Pairs());
    // The left items line up under the first.
    const float x = ChoicesRect(model->FindInMasterList(lefts[0])).X;
    for (ANNOTATION_ID left : lefts)
        EXPECT_EQ(x, ChoicesRect(model->FindInMasterList(left)).X);
}

TEST_F(PageQuestionOrderingTest, PairingRotatesThePartnersBetween)
{
    struct Case {
        int left;
        int right;
        const char* pairs;
    };
    // The items between shift by one place, they are not swapped. Giving R3 to L1 pushes R1 to L2
    // and R2 to L3, where a swap would have left L2-R2 alone. Giving R1 to L3 shifts R2 and R3 the
    // other way.
    const Case cases[] = {
        { 0, 2, "L1-R3 L2-R1 L3-R2" },
        { 2, 0, "L1-R2 L2-R3 L3-R1" },
        { 1, 1, "L1-R1 L2-R2 L3-R3" },
    };
    for (const Case& c : cases) {
        // Back to the first pairs through the pairing itself.
        for (size_t i = 0; i < 3; ++i)
            controller->SetOrderingPair(lefts[i], rights[i]);
        ASSERT_EQ("L1-R1 L2-R2 L3-R3", Pairs());
        controller->SetOrderingPair(lefts[size_t(c.left)], rights[size_t(c.right)]);
        EXPECT_EQ(c.pairs, Pairs()) << c.left << " " << c.right;
    }
    // Already paired: nothing moves.
    events.clear();
    // The last row ended with the first pairs, so L1 and R1 belong together already.
    controller->SetOrderingPair(lefts[0], rights[0]);
    EXPECT_TRUE(events.empty());
    // Objects that are no ordering items are left alone.
    controller->SetOrderingPair(Register(editingtest::Own(new TestBox(ANNOTATION_PEN)), "box"), rights[0]);
    EXPECT_TRUE(events.empty());
}

TEST_F(PageQuestionOrderingTest, AnItemConvertedThroughItsSelectionStaysSelectedUnderItsNewId)
{
    // Makes changes of the foreground order appear in events, which the "shuffled" check below
    // needs.
    RecordShuffles();
    CComPtr<IAnnotation4Base> content = editingtest::Own(new TestBox(ANNOTATION_TEXT));
    content->put_RawPosition(RectF(300, 500, 200, 40));
    // Placed like the items of SetUp but not converted, as the conversion has to come from the
    // selection.
    const ANNOTATION_ID id = Place(
        editingtest::Own(static_cast<IAnnotation4Base*>(new COrderingDecorator(content, POSITION_RIGHT))),
        "R4");
    const unsigned index = model->GetForegroundAnnotationIndex(id);
    const POINTER_ID pen(3);
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(id);
    const SELECTION_ID set = controller->MarqueeSelectBegin();
    controller->AddSelection(ids, pen, set, false);
    controller->MarqueeSelectEnd(set);
    ASSERT_EQ(1u, controller->GetPageSelection(pen)->GetCount());
    // Drops what placing and selecting recorded, so the events looked at below come from the
    // conversion.
    events.clear();

    EXPECT_EQ(S_OK, controller->GetPageSelection(pen)->DoConvertToQuestionChoice());
    // Fetched again after the conversion, to read what the controller now holds for this pen.
    const boost::shared_ptr<IScrivPageSelection> selection = controller->GetPageSelection(pen);
    ASSERT_EQ(1u, selection->GetCount());
    const ANNOTATION_ID converted = selection->GetIDAt(0);
    EXPECT_NE(id, converted);
    // The new id stands where the old one stood, the partner below it.
    EXPECT_EQ(index, model->GetForegroundAnnotationIndex(converted));
    EXPECT_EQ(0xFFFFFFFFu, model->GetForegroundAnnotationIndex(id));
    CAtlArray<ANNOTATION_ID> lefts;
    model->GetOrderingNumberArray(lefts);
    ASSERT_EQ(4u, lefts.GetCount());
    EXPECT_EQ(Face(converted).p, Face(lefts[3])->GetMatch().p);
    // The order before and after the swap, and the old id as the one given.
    const std::string l4 = std::to_string(int(lefts[3]));
    // The new left item already stands behind R4 in the first list, so the swap of ids is a step
    // after its insertion. Neither it nor the converted id was given a name, which is why both are
    // expected as plain numbers.
    const std::string shuffle = "shuffled [0 R1 L1 R2 L2 R3 L3 R4 " + l4 + "] [0 R1 L1 R2 L2 R3 L3 "
        + std::to_string(int(converted)) + " " + l4 + "] ";
    bool shuffled = false;
    for (const std::string& event : events) {
        if (event.rfind("shuffled", 0) == 0) {
            shuffled = true;
            // Finding the text at position 0 means that the event starts with it.
            EXPECT_EQ(0u, event.find(shuffle)) << event;
            // "[R4] -1" is 7 characters long, so a last match at size - 7 means that the event
            // ends with it.
            EXPECT_EQ(event.size() - 7, event.rfind("[R4] -1")) << event;
        }
    }
    // The checks in the loop are skipped if no such event exists, so its presence is required
    // separately.
    EXPECT_TRUE(shuffled);
}

// Wraps a text box as a matching piece. The test gives all three pieces the same side, so which of
// them moves or goes to the back cannot come from a difference in side.
CComPtr<IAnnotation4Base> ChoicesPiece(RectF r)
{
    CComPtr<IAnnotation4Base> content = editingtest::Own(new TestBox(ANNOTATION_TEXT));
    content->put_RawPosition(r);
    return editingtest::Own(static_cast<IAnnotation4Base*>(new CMatchingDecorator(content, POSITION_LEFT)));
}

CComPtr<IAnnotationMatching> ChoicesMatching(IAnnotation4Base* object)
{
    CComPtr<IAnnotationMatching> face;
    object->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&face.p));
    return face;
}

TEST_F(PageQuestionChoicesTest, AMatchingPiecePairedAwayIsPushedAside)
{
    // The heights 60 and 90 differ so that the equal heights expected at the end are a result of
    // the pairing.
    CComPtr<IAnnotation4Base> a = ChoicesPiece(RectF(100, 100, 150, 60));
    CComPtr<IAnnotation4Base> b = ChoicesPiece(RectF(400, 100, 150, 90));
    CComPtr<IAnnotation4Base> c = ChoicesPiece(RectF(100, 300, 150, 60));
    const ANNOTATION_ID ia = Place(a, "a");
    const ANNOTATION_ID ib = Place(b, "b");
    const ANNOTATION_ID ic = Place(c, "c");
    // Gives c the partner that a is going to take, so that there is a pair to break.
    controller->SetMatchingPair(ic, ib);
    EXPECT_EQ(ChoicesMatching(b).p, ChoicesMatching(c)->GetMatch().p);
    // Measured after the first pairing, which may itself move c; the difference below then belongs
    // to the second pairing alone.
    const RectF before = ChoicesRect(c);

    controller->SetMatchingPair(ia, ib);
    EXPECT_EQ(ChoicesMatching(b).p, ChoicesMatching(a)->GetMatch().p);
    EXPECT_EQ(ChoicesMatching(a).p, ChoicesMatching(b)->GetMatch().p);
    // A piece has one partner at most, so c must have lost its link when b went to a.
    EXPECT_FALSE(ChoicesMatching(c)->GetMatch());
    const RectF after = ChoicesRect(c);
    // The piece is moved right by at least 150, the width it was made with, but by less than 250,
    // and down by less than 150. The bounds leave the exact offset open.
    EXPECT_GE(after.X - before.X, 150);
    EXPECT_LT(after.X - before.X, 250);
    EXPECT_GE(after.Y - before.Y, 0);
    EXPECT_LT(after.Y - before.Y, 150);
    // Equal heights, the piece further left at the back.
    EXPECT_FLOAT_EQ(ChoicesRect(a).Height, ChoicesRect(b).Height);
    EXPECT_EQ(ia, Foreground().front());
    // Matched pieces refer to each other, and this fixture has no TearDown that parts them as the
    // ordering tests do, so the links are cleared here to let the objects go.
    for (IAnnotation4Base* piece : { a.p, b.p, c.p })
        ChoicesMatching(piece)->SetMatch(CComPtr<IAnnotationMatching>());
}

} // namespace
