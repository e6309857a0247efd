// Questions built on a page from a description, repaired against the
// response metadata, locked, and their answer boxes and matching heights.

#include "CScrivPageController.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBasicLayoutManager.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CMatchingDecorator.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CVoxtalPageAttr.h"
#include "CXMLAnnotationHelper.h"
#include "EditingTestPage.h"
#include "IAnnotation4List.h"
#include "IAnnotationMatching.h"
#include "RecordingSVManager.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Passes the stored length on, so an embedded null character does not cut the text short. The
// result is UTF-8, the form the expected strings are compared in.
std::string QuestionBuildText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// A choice element; empty fields are left out.
std::string QuestionBuildChoice(
    int label, const std::string& text, const std::string& guid = "", const std::string& value = "")
{
    // The fields go into single-quoted attributes without escaping, so callers must pass text that
    // is already valid XML: an apostrophe would end the attribute early. Label 2 with text Mars
    // and nothing else gives <choice label='2' plaintext='Mars'/>.
    std::string xml = "<choice label='" + std::to_string(label) + "' plaintext='" + text + "'";
    if (!guid.empty())
        xml += " guid='" + guid + "'";
    if (!value.empty())
        xml += " choicevalue='" + value + "'";
    return xml + "/>";
}

// Labels run from 1 to count and the texts from "Answer 1" upwards, with neither GUID nor value. A
// count of 0 gives an empty string.
std::string QuestionBuildChoices(int count)
{
    std::string xml;
    for (int i = 1; i <= count; ++i)
        xml += QuestionBuildChoice(i, "Answer " + std::to_string(i));
    return xml;
}

// Interface language stub that reports a right-to-left user interface in Hebrew. It takes effect
// only while CBasicLayoutManager::m_pGUILang points at it, and whoever installs it must put the
// former pointer back before the stub goes out of scope.
class QuestionBuildRightToLeft : public IGUILang {
public:
    bool IsUIRightToLeft() const override { return true; }
    void RefreshCurrentUILanguageCache() override { }
    bool IsCJKLanguage() const override { return false; }
    int GetCurrentUserLanguageID() override { return 0x040D; }
    CAtlString GetCurrentUserLanguageLocaleCode() override { return L"he_IL"; }
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return L"he_IL"; }
};

// Gives each test a fresh page named Questions and a log of what the document's notifier
// announces. The log is filled by handlers attached in the constructor, so it also holds the
// events of a test's own setup; tests clear it just before the step they want to watch.
class PageQuestionBuildTest : public ::testing::Test, public editingtest::Tools, public editingtest::Page<> {
protected:
    PageQuestionBuildTest()
        : Page(L"Questions")
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        // The handlers capture this and write to the fixture's event list, so they may run only
        // while the fixture is alive. Order in the list is the order of announcement.
        notifier->AnnotationAdded += [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool, const POINTER_ID&,
                                         bool) { events.push_back("added " + Name(id)); };
        notifier->AnnotationDeleted += [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool, const POINTER_ID&,
                                           bool) { events.push_back("deleted " + Name(id)); };
        notifier->AnnotationMoved +=
            [this](PAGE_ID, ANNOTATION_ID id, RectF before, RectF after, const POINTER_ID& pointer) {
                // The line holds the old height, then the new top, the new height and the pointer
                // as a signed number. A piece 50 high moved to top 90 and height 300 by pointer -1
                // reads "moved piece 50 -> 90 300 -1". Left edge, width and old top are not
                // logged, so a change in those alone cannot be seen here.
                events.push_back("moved " + Name(id) + " " + editingtest::Number(before.Height) + " -> "
                    + editingtest::Number(after.Y) + " " + editingtest::Number(after.Height) + " "
                    + std::to_string(int(pointer.GetValue())));
            };
    }
    // A test may hand the document the address of a manager that lives on its own stack. That
    // object is gone by the time the fixture is torn down, so the pointer is cleared here before
    // the base classes are destroyed.
    ~PageQuestionBuildTest() override { document->SetSVVoxtalManager(nullptr); }

    HRESULT Create(const std::string& description, bool junior = false)
    {
        // The bytes go over as they are, without any conversion, which lets a test pass text that
        // is not valid UTF-8. The copy ends at the first null byte.
        return controller->CreateQuestion(CAtlStringA(description.c_str()), nullptr, junior);
    }
    // The objects on the page, bottom first.
    std::vector<CComPtr<IAnnotation4Base>> Objects() const
    {
        // Order matters to the callers: with an answer box question the question comes at index 0
        // and its box at index 1.
        std::vector<CComPtr<IAnnotation4Base>> objects;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i)
            objects.push_back(model->GetForegroundAnnotationByIndex(i));
        return objects;
    }
    // Null when the page has no question object, even if choices or an answer box are still there.
    // Check the result before using it.
    CComPtr<IAnnotation4Base> Question() const
    {
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray parts;
        model->GetQuestionParts(question, parts);
        return question;
    }
    // Returns the parts that GetQuestionParts reports beside the question itself. For the answer
    // box formats the list is empty, because the box is not reported as a choice; use Objects to
    // reach it.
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
    // Asks the document's metadata, not the objects on the page, under the URN of this page. The
    // two can disagree, which is what the repair tests make use of. An empty string stands for a
    // page whose question the metadata does not know.
    std::string RdfFormat()
    {
        return QString::fromUtf16(
            document->GetRdf()->getQuestionFormat(Voxtal::StringBuffer(model->GetPageUrn())))
            .toStdString();
    }
    // The tests read 2 as a question page and 1 as a page without a question.
    int Kind() const { return model->GetVoxtalPageAttr()->m_kind; }
};

// This and the next two helpers call straight through the pointer, so the object must not be null.
// Tests therefore assert the object or the number of objects first.
RectF QuestionBuildRect(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

std::string QuestionBuildGuid(IAnnotation4Base* object)
{
    return QuestionBuildText(editingtest::Guid(object));
}

// Property 106 carries the choice's value: a choice described with choicevalue='v1' reads back
// "v1".
std::string QuestionBuildValue(IAnnotation4Base* object)
{
    CStringAProp value { PROPERTYID(106) };
    object->GetProperty(&value);
    return value.m_Value.GetString();
}

// Every object has a GUID of its own from the start.
bool QuestionBuildOwnGuid(IAnnotation4Base* object)
{
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The prefix tells a GUID the object made for itself from one taken out of a
    // description, such as "c.1".
    return QuestionBuildGuid(object).rfind("annotation.", 0) == 0;
}

// Follows one full description into the places it ends up in: page kind, dirty flag, metadata, the
// question's attributes, and the position, label, GUID and value of its choices. The first choice
// has all optional fields and the second has none, so given and default values are checked side by
// side.
TEST_F(PageQuestionBuildTest, AChoiceQuestionStandsOnThePageWithItsAttributes)
{
    ASSERT_EQ(S_OK,
        Create("<question plaintext='Which planet?' format='choice' labelstyle='upper-alpha' correct='2' "
               "points='3' "
               "tags='space' explanation='Red' mathgradingoption='exact'>"
            + QuestionBuildChoice(1, "Venus", "urn:orvan.example:c.1", "v1") + QuestionBuildChoice(2, "Mars")
            + "</question>"));
    EXPECT_EQ(2, Kind());
    EXPECT_TRUE(controller->IsDirty());
    EXPECT_EQ("choice", RdfFormat());
    CComPtr<IAnnotation4Base> question = Question();
    ASSERT_TRUE(question);
    auto attributes = boost::make_shared<CQuestionAttributes>();
    // The attributes are read back from the question object, so this shows that they are stored
    // with it and not just used while building.
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    EXPECT_STREQ("choice", attributes->m_strFormat.GetString());
    EXPECT_STREQ("upper-alpha", attributes->m_strLabelStyle.GetString());
    EXPECT_EQ("2", QuestionBuildText(attributes->m_strCorrect));
    EXPECT_STREQ("3", attributes->m_strPoints.GetString());
    EXPECT_EQ("space", QuestionBuildText(attributes->m_strTags));
    EXPECT_EQ("Red", QuestionBuildText(attributes->m_strExplanation));
    EXPECT_EQ("exact", QuestionBuildText(attributes->m_strMathGradingOption));

    const RectF q = QuestionBuildRect(question);
    EXPECT_EQ(30, q.X);
    EXPECT_EQ(30, q.Y);
    const std::vector<CComPtr<IAnnotation4Base>> choices = Choices();
    ASSERT_EQ(2u, choices.size());
    const RectF first = QuestionBuildRect(choices[0]);
    const RectF second = QuestionBuildRect(choices[1]);
    // Choices are indented 26 from the question's left edge at 30. The first starts 20 below the
    // question and each next one 2 below the one before. With a question ending at 80 and a first
    // choice 40 high, the choices start at 100 and 142.
    EXPECT_EQ(56, first.X);
    EXPECT_FLOAT_EQ(q.GetBottom() + 20, first.Y);
    EXPECT_EQ(56, second.X);
    EXPECT_FLOAT_EQ(first.GetBottom() + 2, second.Y);
    EXPECT_EQ(1, CQuestionUtilities::GetRawChoiceLabel(choices[0]));
    EXPECT_EQ(2, CQuestionUtilities::GetRawChoiceLabel(choices[1]));
    // Only what the description gave: the reduced GUID and the value.
    EXPECT_EQ("c.1", QuestionBuildGuid(choices[0]));
    EXPECT_EQ("v1", QuestionBuildValue(choices[0]));
    EXPECT_TRUE(QuestionBuildOwnGuid(choices[1]));
    // The value the choice was made with.
    EXPECT_NE("v1", QuestionBuildValue(choices[1]));
    EXPECT_NE("", QuestionBuildValue(choices[1]));
}

// For a GUID with two colons the part after the second one is taken, so "urn:orvan.example:q.17"
// becomes "q.17"; without colons it is taken as it stands. A result holding a colon, a space or a
// less-than sign is refused. Refusal is not an error: the question is still built and the page
// keeps its own GUID.
TEST_F(PageQuestionBuildTest, TheDescriptionGuidBecomesThePageGuidOnlyWhenPlain)
{
    struct Case {
        const char* guid; // null: no attribute
        const char* page; // null: the page keeps its own
    };
    const Case cases[] = {
        { "urn:orvan.example:q.17", "q.17" },
        { "q-17_a", "q-17_a" },
        { "urn:a:b:c", nullptr }, // what follows the second colon holds a colon
        { "urn:page.1:", nullptr }, // used whole, colons and all
        { "urn:x:a b", nullptr },
        { "urn:x:a&lt;b", nullptr },
        { "", nullptr },
        { nullptr, nullptr },
    };
    for (const Case& c : cases) {
        // A fresh page for each case is needed because a page takes just one question. Its own
        // GUID must be read after this and before the question is built, as it is the expected
        // value when the description's GUID is refused.
        NewPage();
        const std::string own = QuestionBuildText(model->getPageGuid());
        std::string xml = "<question plaintext='Q' format='numeric'";
        if (c.guid)
            xml += std::string(" guid='") + c.guid + "'";
        EXPECT_EQ(S_OK, Create(xml + "/>")) << (c.guid ? c.guid : "none");
        EXPECT_EQ(c.page ? std::string(c.page) : own, QuestionBuildText(model->getPageGuid()))
            << (c.guid ? c.guid : "none");
        EXPECT_TRUE(Question());
    }
}

// The second GUID reduces to "c 2" and is refused for its space, so that choice keeps the GUID it
// made itself. Its neighbours keep theirs: one bad GUID affects neither the other choices nor the
// result of the build.
TEST_F(PageQuestionBuildTest, AChoiceGuidIsReducedAndRefusedLikeThePageGuid)
{
    ASSERT_EQ(S_OK,
        Create("<question plaintext='Q' format='choice' labelstyle='upper-alpha'>"
            + QuestionBuildChoice(1, "A", "urn:x:c-1") + QuestionBuildChoice(2, "B", "urn:x:c 2")
            + QuestionBuildChoice(3, "C", "c_3") + "</question>"));
    const std::vector<CComPtr<IAnnotation4Base>> choices = Choices();
    ASSERT_EQ(3u, choices.size());
    EXPECT_EQ("c-1", QuestionBuildGuid(choices[0]));
    EXPECT_TRUE(QuestionBuildOwnGuid(choices[1]));
    EXPECT_EQ("c_3", QuestionBuildGuid(choices[2]));
}

TEST_F(PageQuestionBuildTest, RefusedDescriptionsLeaveThePageAsItWas)
{
    struct Case {
        const char* name;
        std::string xml;
        HRESULT expected; // S_OK: any failure
    };
    // S_OK can serve as the mark for "any failure" since no refused description may return it. In
    // the last case the byte E9 opens a three-byte UTF-8 sequence, but a quote follows it, so the
    // text cannot be decoded.
    const Case cases[] = {
        { "not XML", "<question format='numeric'", S_OK },
        { "empty", "", S_OK },
        { "other root", "<quiz plaintext='Q' format='numeric'/>", E_INVALIDARG },
        { "no format", "<question plaintext='Q' labelstyle='upper-alpha'/>", S_OK },
        { "no labelstyle",
            "<question plaintext='Q' format='choice'>" + QuestionBuildChoices(2) + "</question>", S_OK },
        { "eleven choices",
            "<question plaintext='Q' format='choice' labelstyle='upper-alpha'>" + QuestionBuildChoices(11)
                + "</question>",
            E_INVALIDARG },
        { "not UTF-8", "<question plaintext='caf\xe9' format='numeric'/>", E_INVALIDARG },
    };
    // A bystander that is not part of any question. It shows that a refused description leaves
    // existing content alone, and it gives the foreground check something to lose.
    CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(ANNOTATION_PEN));
    box->put_RawPosition(10, 10, 50, 50, true);
    const ANNOTATION_ID boxId = Place(box, "box");
    const std::string guid = QuestionBuildText(model->getPageGuid());
    for (const Case& c : cases) {
        // Placing the box, or a case before, may have left events or the dirty flag behind. Both
        // are reset so that what is seen below comes from this call alone.
        controller->ClearDirty();
        events.clear();
        const HRESULT answer = Create(c.xml);
        if (c.expected == S_OK)
            EXPECT_TRUE(FAILED(answer)) << c.name;
        else
            EXPECT_EQ(c.expected, answer) << c.name;
        // A refusal must come before anything is changed: page kind, dirty flag, objects,
        // metadata, GUID and events are each compared with the state before the call.
        EXPECT_EQ(1, Kind()) << c.name;
        EXPECT_FALSE(controller->IsDirty()) << c.name;
        EXPECT_EQ(std::vector<ANNOTATION_ID> { boxId }, Foreground()) << c.name;
        EXPECT_EQ("", RdfFormat()) << c.name;
        EXPECT_EQ(guid, QuestionBuildText(model->getPageGuid())) << c.name;
        EXPECT_TRUE(events.empty()) << c.name;
    }
    // Ten choices and the formats that need no label style are taken.
    NewPage();
    // Ten is the upper limit, tested from both sides: ten choices pass here and eleven were
    // refused above. The matching question passes without the label style that a choice question
    // cannot do without.
    EXPECT_EQ(S_OK,
        Create("<question plaintext='Q' format='choice' labelstyle='upper-alpha'>" + QuestionBuildChoices(10)
            + "</question>"));
    EXPECT_EQ(10u, Choices().size());
    NewPage();
    EXPECT_EQ(S_OK, Create("<question plaintext='Q' format='matching'/>"));
}

// One question to a page: a page that holds a question, or the parts of
// one, takes no second; cleared, it takes one again.
TEST_F(PageQuestionBuildTest, APageWithAQuestionTakesNoSecond)
{
    // The refusal is tried with the same description, with another choice question and with an
    // answer box question, so it depends on neither the text nor the format.
    const std::string first = "<question plaintext='First?' format='choice' labelstyle='upper-alpha'>"
        + QuestionBuildChoices(3) + "</question>";
    const std::string second = "<question plaintext='Second?' guid='second.page' format='choice' "
                               "labelstyle='upper-alpha'>"
        + QuestionBuildChoices(2) + "</question>";
    const std::string box = "<question plaintext='How many?' format='numeric'/>";
    ASSERT_EQ(S_OK, Create(first));
    const std::vector<ANNOTATION_ID> shown = Foreground();
    const std::string guid = QuestionBuildText(model->getPageGuid());
    for (const std::string& again : { first, second, box }) {
        controller->ClearDirty();
        events.clear();
        EXPECT_EQ(E_UNEXPECTED, Create(again));
        EXPECT_EQ(shown, Foreground());
        EXPECT_EQ(3u, Choices().size());
        // The second description brings a GUID of its own, "second.page". The page still having
        // the old one shows that the refusal comes before the GUID is applied.
        EXPECT_EQ(guid, QuestionBuildText(model->getPageGuid()));
        EXPECT_EQ("choice", RdfFormat());
        EXPECT_FALSE(controller->IsDirty());
        EXPECT_TRUE(events.empty());
    }
    // The question text gone, its choices left: still refused.
    controller->RemoveFromForeground(GetAnnotationIDForAnn(Question()), POINTER_ID(0xFFFFFFFFu));
    // From here the page has three choices and no question object, so a check that looked for the
    // question object alone would wrongly accept the next one.
    ASSERT_FALSE(Question());
    EXPECT_EQ(E_UNEXPECTED, Create(second));
    EXPECT_EQ(3u, Choices().size());

    // Removal also works with the question object already gone: it takes off the three choices
    // left behind. Only then is the page free for another question.
    controller->FixQuestion(true);
    ASSERT_TRUE(Foreground().empty());
    ASSERT_EQ(S_OK, Create(second));
    EXPECT_EQ(2u, Choices().size());
    // Property 95 holds the question's text. Reading it proves that the new question stands on the
    // page and not a remnant of the first.
    CStringProp text(PROPERTYID(95));
    ASSERT_EQ(S_OK, Question()->GetProperty(&text));
    EXPECT_EQ("Second?", QuestionBuildText(text.m_Value));

    // An answer box alone is a part too.
    NewPage();
    ASSERT_EQ(S_OK, Create(box));
    controller->RemoveFromForeground(GetAnnotationIDForAnn(Question()), POINTER_ID(0xFFFFFFFFu));
    ASSERT_EQ(1u, Foreground().size());
    EXPECT_EQ(E_UNEXPECTED, Create(first));
    EXPECT_EQ(1u, Foreground().size());
}

// A copy of the question object taken off the page again leaves the page a
// question page, with its metadata.
TEST_F(PageQuestionBuildTest, TakingACopyOfTheQuestionOffLeavesAQuestionPage)
{
    ASSERT_EQ(S_OK,
        Create("<question plaintext='Which?' format='choice' labelstyle='upper-alpha'>"
            + QuestionBuildChoices(2) + "</question>"));
    const ANNOTATION_ID original = GetAnnotationIDForAnn(Question());
    CComPtr<IAnnotation4Base> copy
        = CAnnotationManipulator::CloneAnnotation(Question(), document->GetTempFileManager().get());
    ASSERT_TRUE(copy);
    // The copy gets an ID of its own, so it can be taken off without touching the original. For a
    // moment the page holds two question objects.
    const ANNOTATION_ID copyId = controller->AddToMasterList(copy, true);
    ASSERT_EQ(S_OK, controller->AddToForeground(copyId, 0xFFFFFFFFu, nullptr, POINTER_ID(0)));
    controller->RemoveFromForeground(copyId, POINTER_ID(0));
    // Taking off a question object may end the question page only if no other one remains. If the
    // kind were reset on the copy's removal, the original would stand on a page that no longer
    // counts as a question page.
    EXPECT_EQ(original, GetAnnotationIDForAnn(Question()));
    EXPECT_EQ(2, Kind());
    EXPECT_EQ("choice", RdfFormat());
    // The question itself taken off: no longer a question page.
    controller->RemoveFromForeground(original, POINTER_ID(0));
    EXPECT_EQ(1, Kind());
}

// The description offers two choices with each of the three formats, yet just a question and one
// answer box are made. Only short-answer gives a box that is not numeric; numeric and fraction
// both give a numeric one.
TEST_F(PageQuestionBuildTest, AnAnswerBoxQuestionIgnoresItsChoices)
{
    struct Case {
        const char* format;
        bool numeric;
    };
    for (const Case& c :
        { Case { "short-answer", false }, Case { "numeric", true }, Case { "fraction", true } }) {
        NewPage();
        ASSERT_EQ(S_OK,
            Create(std::string("<question plaintext='How many?' correct='42' format='") + c.format + "'>"
                + QuestionBuildChoices(2) + "</question>"))
            << c.format;
        EXPECT_TRUE(Choices().empty()) << c.format;
        const std::vector<CComPtr<IAnnotation4Base>> objects = Objects();
        ASSERT_EQ(2u, objects.size()) << c.format;
        IAnnotation4Base* box = objects[1];
        EXPECT_TRUE(CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(box)) << c.format;
        EXPECT_EQ(c.numeric, CAnnotationManipulator::IsNumericInputAnnotation(box)) << c.format;
        const RectF r = QuestionBuildRect(box);
        EXPECT_EQ(30, r.X) << c.format;
        // The box starts exactly at the question's lower edge, without the gap of 20 that choices
        // get. Its height of 37 differs from the 100 of a box added later through addShortAnswer.
        EXPECT_FLOAT_EQ(QuestionBuildRect(Question()).GetBottom(), r.Y) << c.format;
        EXPECT_FLOAT_EQ(37, r.Height) << c.format;
    }
}

TEST_F(PageQuestionBuildTest, WideChoicesNarrowByOneCommonFactor)
{
    // What the factory makes for each text, before the page narrows them.
    const CFontInfo font(CAtlString(L"Arial"), 1, 28, true, false, false, 0);
    // Makes a choice off the page, so its width is the one before any narrowing. Font, label style
    // and format must match what the controller uses for its choices, or the expected widths below
    // no longer hold.
    auto natural = [&](int label, const wchar_t* text) {
        CComPtr<IAnnotation4Base> made = CQuestionUtilities::CreateQuestionChoiceAnnotation(label,
            CQuestionUtilities::MapLabelToDisplay(label, "upper-alpha", ANNOTATION_TYPE(13)),
            CQuestionUtilities::MapBodyToDisplay(label, "upper-alpha", CAtlString(text)), "choice", &font,
            document->GetTempFileManager().get(), false);
        return QuestionBuildRect(made).Width;
    };
    const std::string wide = "Wwwwwwwwww wwwwwwwwww wwwwwwwwww wwwwwwwwww wwwwwwwwww";
    struct Case {
        std::vector<std::string> texts;
    };
    const Case cases[] = { { { wide, "Mid width answer", "No" } }, { { "Short", "Shorter" } } };
    for (const Case& c : cases) {
        NewPage();
        std::string xml = "<question plaintext='Q' format='choice' labelstyle='upper-alpha'>";
        std::vector<float> widths;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            xml += QuestionBuildChoice(int(i + 1), c.texts[i]);
            widths.push_back(natural(int(i + 1), CAtlString(QString::fromStdString(c.texts[i])).GetString()));
        }
        ASSERT_EQ(S_OK, Create(xml + "</question>"));
        const float widest = *std::max_element(widths.begin(), widths.end());
        // One factor, set by the widest choice, applies to all of them, so choices that would have
        // fitted shrink as well. With a widest choice of 966 the factor is 644 / 966, about 0.667,
        // and a choice 300 wide comes out at 200. At 644 or less nothing changes.
        const float scale = widest > 644 ? 644 / widest : 1;
        const std::vector<CComPtr<IAnnotation4Base>> choices = Choices();
        ASSERT_EQ(widths.size(), choices.size());
        // A narrowed choice rewraps its text, which may round its width up a little.
        const float slack = scale < 1 ? 3.5f : 0.01f;
        for (size_t i = 0; i < choices.size(); ++i)
            EXPECT_NEAR(widths[i] * scale, QuestionBuildRect(choices[i]).Width, slack) << i;
        // The loop variable is a reference, so comparing addresses picks out the first case. If
        // its text were to measure within the limit, the factor would be 1 and the narrowing would
        // go untested without anyone noticing.
        if (&c == &cases[0]) {
            ASSERT_GT(widest, 700); // the case must pass the limit well
        }
    }
}

// The calculation is called directly, without a page. Widths 700, 300 and 100 give 644 / 700 =
// 0.92, so they would become 644, 276 and 92. Exactly 644 still counts as fitting.
TEST_F(PageQuestionBuildTest, TheCommonScaleTakesOnlyPositiveWidths)
{
    struct Case {
        std::vector<float> widths;
        float scale;
    };
    const Case cases[] = {
        { { 700, 300, 100 }, 644.0f / 700 },
        { { 644, 300 }, 1 },
        { { 0, 300 }, 1 },
        { { 0, 700 }, 644.0f / 700 },
        { { -50, 200 }, 1 },
        { {}, 1 },
    };
    for (const Case& c : cases) {
        const float scale = CScrivPageController::CommonQuestionChoiceScale(c.widths);
        EXPECT_TRUE(std::isfinite(scale));
        EXPECT_FLOAT_EQ(c.scale, scale) << c.widths.size();
    }
}

TEST_F(PageQuestionBuildTest, AnObjectInTheDescriptionBecomesTheQuestionTextUnlessItHasNoPlace)
{
    CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
    struct Made {
        std::string xml;
        std::string guid;
    };
    // Serialises a text object at the given place and keeps its GUID. The GUID is what later tells
    // whether this very object became part of the question or a different one was put there.
    auto object = [&](float left, float top, float right, float bottom) {
        CAtlString words(L"Extra");
        CComPtr<IAnnotation4Base> text
            = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 400, 0, false);
        text->put_RawPosition(left, top, right, bottom, true);
        CAtlStringA xml;
        EXPECT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(text, xml, XSAVE_DEFAULT));
        return Made { "<annotation>" + std::string(xml.GetString()) + "</annotation>",
            QuestionBuildGuid(text) };
    };
    // The GUID of the question's text part.
    auto textPart = [&](const std::string& inner) {
        NewPage();
        EXPECT_EQ(S_OK, Create("<question plaintext='Q' format='numeric'>" + inner + "</question>"));
        // The question is a list whose item at index 1 is the text. An empty string means that
        // there is no list or no second item, so a non-empty result shows that the question has a
        // text part.
        CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(Question());
        return list && list->GetCount() > 1 ? QuestionBuildGuid(list->GetSubAnnotationByIndex(1))
                                            : std::string();
    };
    const Made placed = object(10, 10, 110, 40);
    // A line along the top edge reads back at left 0, top 0, bottom 0.
    EXPECT_EQ(placed.guid, textPart(placed.xml));
    Made unplaced;
    {
        CComPtr<IAnnotation4Base> line = CreateAnnotationObject(ANNOTATION_STRAIGHTLINE, nullptr);
        ASSERT_TRUE(line);
        line->put_RawPosition(0, 0, 300, 0, true);
        CAtlStringA xml;
        ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(line, xml, XSAVE_DEFAULT));
        unplaced = Made { "<annotation>" + std::string(xml.GetString()) + "</annotation>",
            QuestionBuildGuid(line) };
    }
    const std::string kept = textPart(unplaced.xml);
    // The line was not taken over, but the question still has a text part with another GUID. An
    // object without a usable place thus costs the question nothing.
    EXPECT_NE(unplaced.guid, kept);
    EXPECT_FALSE(kept.empty());
    // An object that does not read is left out; the question still stands.
    EXPECT_FALSE(textPart("<annotation><nothing/></annotation>").empty());
}

TEST_F(PageQuestionBuildTest, ARightToLeftInterfaceMirrorsEveryPart)
{
    QuestionBuildRightToLeft language;
    IGUILang* saved = CBasicLayoutManager::m_pGUILang;
    CBasicLayoutManager::m_pGUILang = &language;
    // The language pointer is static and outlives this test, so it is put back before the result
    // is asserted. A failing ASSERT returns at once and would otherwise leave the pointer aimed at
    // a destroyed local.
    const HRESULT made = Create("<question plaintext='Q' format='choice' labelstyle='upper-alpha'>"
        + QuestionBuildChoices(2) + "</question>");
    CBasicLayoutManager::m_pGUILang = saved;
    ASSERT_EQ(S_OK, made);
    for (IAnnotation4Base* object : Objects()) {
        // Starts as true, so the false expected below must have come from the object and cannot be
        // the initial value.
        CBoolProp flag(PROPERTYID(122), true);
        EXPECT_GE(object->GetProperty(&flag), 0);
        EXPECT_FALSE(flag.m_Value);
        // Right-aligned against the page's right margin.
        EXPECT_GT(QuestionBuildRect(object).GetRight(), 700);
    }
}

TEST_F(PageQuestionBuildTest, RepairBringsObjectsAndMetadataIntoStep)
{
    ASSERT_EQ(S_OK,
        Create("<question plaintext='Q' format='choice' labelstyle='upper-alpha'>" + QuestionBuildChoices(2)
            + "</question>"));
    CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(ANNOTATION_PEN));
    box->put_RawPosition(10, 400, 50, 450, true);
    const ANNOTATION_ID boxId = Place(box, "box");
    const std::vector<ANNOTATION_ID> shown = Foreground();

    // A consistent question page stays as it is.
    events.clear();
    // Repair without removal must change nothing on a consistent page: no events, the same objects
    // in the same order, and the same kind and format.
    controller->FixQuestion(false);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(shown, Foreground());
    EXPECT_EQ(2, Kind());
    EXPECT_EQ("choice", RdfFormat());

    // Removing takes every question part off and leaves the rest.
    controller->FixQuestion(true);
    EXPECT_EQ(1, Kind());
    EXPECT_EQ(std::vector<ANNOTATION_ID> { boxId }, Foreground());
    // One event for the question and one for each of its two choices. The box causes none, which
    // shows that it was not taken off and put back.
    EXPECT_EQ(3u, events.size());
}

// Covers both directions of repair: an object without metadata gets its metadata written, and a
// question page without a question object loses its kind.
TEST_F(PageQuestionBuildTest, RepairWritesMissingMetadataAndDropsAnOrphanKind)
{
    // A question object the metadata does not know yet.
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
        L"1", 60, L"Which?", 600, "selection", "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
    const ANNOTATION_ID id = Register(question, "question");
    // Goes through the model and not the controller, so the metadata is not updated along with the
    // page. That is how the mismatch for the repair arises; the format is then read from the
    // object's own "selection".
    ASSERT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
    ASSERT_EQ("", RdfFormat());
    controller->FixQuestion(false);
    EXPECT_EQ("selection", RdfFormat());
    EXPECT_EQ(2, Kind());

    // The object gone behind the controller's back: the page kind follows.
    model->RemoveFromForeground(id);
    controller->FixQuestion(false);
    EXPECT_EQ(1, Kind());
}

// Both documents end up with the page GUID "q.5". Removing the question in one must not reach the
// other, so neither objects nor metadata may be looked up by that GUID across documents.
TEST_F(PageQuestionBuildTest, TwoLessonsWithOneQuestionGuidKeepTheirOwnQuestions)
{
    editingtest::Page<> other(L"Other");
    const std::string xml = "<question guid='urn:orvan.example:q.5' plaintext='Q' format='choice' "
                            "labelstyle='upper-alpha'>"
        + QuestionBuildChoices(2) + "</question>";
    ASSERT_EQ(S_OK, Create(xml));
    ASSERT_EQ(S_OK, other.controller->CreateQuestion(CAtlStringA(xml.c_str()), nullptr, false));
    EXPECT_EQ("q.5", QuestionBuildText(model->getPageGuid()));
    EXPECT_EQ("q.5", QuestionBuildText(other.model->getPageGuid()));

    other.controller->FixQuestion(true);
    EXPECT_EQ(0u, other.model->GetForegroundAnnotationCount());
    EXPECT_EQ(2, Kind());
    EXPECT_EQ(3u, Foreground().size());
    EXPECT_EQ("choice", RdfFormat());
}

// The boxes are plain objects, not question parts, on a page that never had a question. Locking
// therefore goes by what is on the page and not by membership in a question.
TEST_F(PageQuestionBuildTest, LockingAnAssessmentPageLocksEveryObject)
{
    for (int i = 0; i < 3; ++i) {
        CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(ANNOTATION_PEN));
        box->put_RawPosition(10, 10 + 60 * i, 50, 50 + 60 * i, true);
        Place(box, "box" + std::to_string(i));
    }
    controller->LockAssessmentPageAnnotations();
    for (IAnnotation4Base* object : Objects()) {
        // Starts at 0, so the 30 must have been read from the object.
        CLongProp lock(PROPERTYID(5), 0);
        ASSERT_GE(object->GetProperty(&lock), 0);
        EXPECT_EQ(30, lock.m_Value);
    }
}

// Without a manager the three clearing calls fail with E_FAIL and the installed check says false.
// With one, its answers come back unchanged, which is why each operation is given a different
// number.
TEST_F(PageQuestionBuildTest, ResultClearingGoesToTheSessionManager)
{
    const PAGE_ID page(L"page7.svg");
    EXPECT_EQ(E_FAIL, controller->InvokeClearResultsDialog(false));
    EXPECT_EQ(E_FAIL, controller->ClearResults(L"quiz"));
    EXPECT_EQ(E_FAIL, controller->ClearPageResults(page));
    EXPECT_FALSE(controller->IsResponseInstalled());

    mosaiq::test::RecordingSVManager manager;
    document->SetSVVoxtalManager(&manager);
    manager.SetAnswer("InvokeClearResultsDialog", 3);
    manager.SetAnswer("ClearResults", 4);
    manager.SetAnswer("ClearPageResults", 5);
    // No answer has been set for this operation yet, and the check still says false. The call is
    // recorded all the same, which accounts for the two IsResponseInstalled entries below.
    EXPECT_FALSE(controller->IsResponseInstalled());
    manager.SetAnswer("IsResponseInstalled", 1);
    EXPECT_TRUE(controller->IsResponseInstalled());
    EXPECT_EQ(3, controller->InvokeClearResultsDialog(false));
    EXPECT_EQ(4, controller->ClearResults(L"quiz"));
    EXPECT_EQ(5, controller->ClearPageResults(page));
    Lines calls;
    for (const auto& call : manager.Calls()) {
        std::string line = call.operation;
        for (const CAtlString& argument : call.arguments)
            line += " " + QuestionBuildText(argument);
        calls.push_back(line);
    }
    // The calls made before the manager was set do not appear. Some entries hold one argument more
    // than the test passes: the dialog call with false is recorded as "0 1", and the clearing of
    // "quiz" is followed by a 0.
    EXPECT_EQ(Lines({ "IsResponseInstalled", "IsResponseInstalled", "InvokeClearResultsDialog 0 1",
                  "ClearResults quiz 0", "ClearPageResults page7.svg" }),
        calls);
}

TEST_F(PageQuestionBuildTest, AnswerBoxesComeAndGoWithTheQuestion)
{
    // Without a question there is nothing to put a box under.
    controller->addShortAnswer();
    EXPECT_TRUE(Foreground().empty());

    ASSERT_EQ(S_OK, Create("<question plaintext='How many?' format='short-answer'/>"));
    ASSERT_EQ(2u, Foreground().size());
    // Takes off the box alone; the question stays and can be given a new box.
    controller->removeShortAnswerDecorator();
    ASSERT_EQ(1u, Foreground().size());
    EXPECT_TRUE(Question());

    controller->addShortAnswer();
    const std::vector<CComPtr<IAnnotation4Base>> objects = Objects();
    ASSERT_EQ(2u, objects.size());
    // The new box is numeric although the description asked for short-answer: addShortAnswer does
    // not go back to the format of the question.
    EXPECT_TRUE(CAnnotationManipulator::IsNumericInputAnnotation(objects[1]));
    const RectF r = QuestionBuildRect(objects[1]);
    EXPECT_EQ(30, r.X);
    EXPECT_FLOAT_EQ(QuestionBuildRect(Question()).GetBottom(), r.Y);
    EXPECT_FLOAT_EQ(100, r.Height);
}

// Wraps a text box in a matching decorator, which is what the puzzle height calls act on. The
// content is given its place before it is wrapped.
CComPtr<IAnnotation4Base> QuestionBuildPiece(RectF r)
{
    CComPtr<IAnnotation4Base> content = editingtest::Own(new TestBox(ANNOTATION_TEXT));
    content->put_RawPosition(r);
    return editingtest::Own(static_cast<IAnnotation4Base*>(new CMatchingDecorator(content, POSITION_LEFT)));
}

TEST_F(PageQuestionBuildTest, PuzzleHeightsChangeOnlyMatchingPiecesAndAreAnnounced)
{
    const ANNOTATION_ID piece = Place(QuestionBuildPiece(RectF(100, 100, 200, 50)), "piece");
    CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(ANNOTATION_PEN));
    box->put_RawPosition(10, 10, 50, 50, true);
    const ANNOTATION_ID boxId = Place(box, "box");
    events.clear();
    controller->ClearDirty();

    // A box that is no matching piece, an ID that belongs to no placed object and a restore
    // without an earlier change are all passed over quietly, with no event and no dirty flag.
    controller->SetPuzzleHeight(boxId, RectF(0, 0, 10, 10));
    controller->SetPuzzleHeight(boxId + 100, RectF(0, 0, 10, 10));
    controller->RestorePuzzleHeight(boxId);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(controller->IsDirty());

    // Taken from the decorated piece and not from the 50 given to its content, since the decorator
    // may report a height of its own. Restoring is measured against this value.
    const float before = QuestionBuildRect(model->FindInMasterList(piece)).Height;
    controller->SetPuzzleHeight(piece, RectF(100, 90, 200, 300));
    EXPECT_TRUE(controller->IsDirty());
    EXPECT_GT(QuestionBuildRect(model->FindInMasterList(piece)).Height, before);
    controller->RestorePuzzleHeight(piece);
    EXPECT_NEAR(before, QuestionBuildRect(model->FindInMasterList(piece)).Height, 0.5);
    ASSERT_EQ(2u, Changes().size());
    // The event carries the top and height that were asked for, 90 and 300, and the pointer value
    // -1. For the restore just the start of the line is compared, as its exact numbers depend on
    // the decorator.
    EXPECT_EQ("moved piece " + editingtest::Number(before) + " -> 90 300 -1", Changes()[0]);
    EXPECT_EQ(0u, Changes()[1].find("moved piece "));
}

} // namespace
