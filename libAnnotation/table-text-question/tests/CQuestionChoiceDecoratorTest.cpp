// The choice decorator base, through a decorator of the tests around a
// TestBox: properties, passing on, the feedback group and its frame.

#include "CQuestionChoiceDecorator.h"
#include "CBoolProp.h"
#include "CCorrectnessProp.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "GXTestCanvas.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4List.h"
#include "QuestionFonts.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Remembers the flag its rectangle was last put with.
class ChoiceDecoratorFlagBox : public TestBox {
public:
    using TestBox::put_RawPosition;
    // Notes the flag, then lets TestBox do the real move, so tests can check the flag and the
    // resulting rectangle together. The using line above keeps the other overloads visible, which
    // this override would hide.
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override
    {
        lastFlag = moveOrigin;
        return TestBox::put_RawPosition(left, top, right, bottom, moveOrigin);
    }
    // The fixture's first put leaves this true, so a test has to pass false to the decorator to
    // see whether the flag is replaced or merely handed on.
    bool lastFlag = false;
};

// The smallest concrete decorator: the body and any extra parts.
class ChoiceDecoratorOfTests : public CQuestionChoiceDecorator {
public:
    // The body is set after the base constructor ran without one, so the rectangle has to be taken
    // over explicitly. A null body is allowed and gives the empty decorator of the last test.
    explicit ChoiceDecoratorOfTests(IAnnotation4Base* body)
        : CQuestionChoiceDecorator(nullptr)
    {
        m_pWrapped = body;
        FollowWrappedRectangle();
    }
    // Answers the two interfaces that the decorator adds and leaves the rest to the base. The base
    // call returns at once because it does its own counting; reaching the AddRef below as well
    // would leak one reference.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (iid == UUID_IAnnotationQuestionChoice)
            *object = static_cast<IAnnotationQuestionChoice*>(this);
        else if (iid == UUID_IAnnotation4List)
            *object = static_cast<IAnnotation4List*>(this);
        else
            return CAnnotationBase::QueryInterface(iid, object);
        AddRef();
        return S_OK;
    }
    // Several interfaces bring their own AddRef and Release, so both are sent to the one counter
    // in CAnnotationBase. With separate counters the object could go while an interface pointer is
    // still in use.
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    // Counts the calls and moves nothing, so a test can tell whether a change of property 122
    // really led to a switch.
    void SwitchQuestionChoiceAnnotationSubPos(bool) override { ++switches; }
    // Writes to the list of parts directly, because InsertAnnotation answers E_FAIL on this
    // decorator.
    void AddPart(IAnnotation4Base* part) { m_Annotations.Add(CComPtr<IAnnotation4Base>(part)); }

    int switches = 0;
};

// The result code is dropped: if the call fails without writing, the answer is an empty rectangle
// at the origin.
RectF ChoiceDecoratorRaw(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

long ChoiceDecoratorOpacity(IAnnotation4Base* object)
{
    CLongProp opacity(PROPERTYID(4));
    object->GetProperty(&opacity);
    return long(opacity.m_Value);
}

class CQuestionChoiceDecoratorFixture : public ::testing::Test {
public:
    // Called by the framework and again for each row of the tables below, so it must bring back
    // the full starting state. The old decorator is released before its body, and the
    // registrations have to bear being repeated.
    void SetUp() override
    {
        owner.Release();
        body.Release();
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        box = new ChoiceDecoratorFlagBox;
        // Given as edges, so the body is 200 wide and 40 high. It has to be in place before the
        // decorator is made, because the constructor copies the rectangle.
        box->put_RawPosition(100, 50, 300, 90, true);
        body.Attach(box);
        choice = new ChoiceDecoratorOfTests(box);
        owner.Attach(static_cast<IAnnotation4Base*>(choice));
    }
    // Needs an existing feedback group, so callers check GetFeedbackGroup first. Index 0 is the
    // frame; the mark and the text follow as far as they were made.
    CComPtr<IAnnotation4Base> Part(int index)
    {
        CComPtr<IAnnotation4List> list;
        choice->GetFeedbackGroup()->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
        return list ? list->GetSubAnnotationByIndex(unsigned(index)) : CComPtr<IAnnotation4Base>();
    }
    unsigned PartCount()
    {
        CComPtr<IAnnotation4List> list;
        choice->GetFeedbackGroup()->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
        return list ? list->GetCount() : 0;
    }

    // Borrowed pointer for reaching the test class's own members; body holds the reference. The
    // same goes for choice, which owner keeps alive.
    ChoiceDecoratorFlagBox* box = nullptr;
    CComPtr<IAnnotation4Base> body;
    ChoiceDecoratorOfTests* choice = nullptr;
    CComPtr<IAnnotation4Base> owner;
};

TEST_F(CQuestionChoiceDecoratorFixture, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(CQuestionChoiceDecoratorFixture&)> check;
    };
    const std::vector<Case> cases = {
        { "76 empty answers E_NOTIMPL and leaves the record",
            [](CQuestionChoiceDecoratorFixture& f) {
                CStringAProp record(PROPERTYID(76), "kept");
                EXPECT_EQ(E_NOTIMPL, f.choice->GetProperty(&record));
                EXPECT_STREQ("kept", record.m_Value.GetString());
            } },
        { "122 with the current value switches nothing",
            [](CQuestionChoiceDecoratorFixture& f) {
                // The property starts as true, so putting true is no change and the parts stay
                // where they are. Putting false is a change and switches exactly once; switching
                // on each put would swap the parts back and forth.
                EXPECT_EQ(S_OK, f.choice->PutProperty(CBoolProp(PROPERTYID(122), true)));
                EXPECT_EQ(0, f.choice->switches);
                EXPECT_EQ(S_OK, f.choice->PutProperty(CBoolProp(PROPERTYID(122), false)));
                EXPECT_EQ(1, f.choice->switches);
                CBoolProp direction(PROPERTYID(122), true);
                f.choice->GetProperty(&direction);
                EXPECT_FALSE(direction.m_Value);
            } },
        { "103 with an empty text gives frame and mark only",
            [](CQuestionChoiceDecoratorFixture& f) {
                CCorrectnessProp feedback;
                feedback.m_Correctness = CORRECTNESS_INCORRECT;
                EXPECT_EQ(S_OK, f.choice->PutProperty(feedback));
                ASSERT_TRUE(f.choice->GetFeedbackGroup());
                // The text was left empty, so the group holds the frame and the mark. An empty
                // text object would have made it three.
                EXPECT_EQ(2u, f.PartCount());
                EXPECT_EQ(ANNOTATION_SHAPE, f.Part(0)->GetAnnotationType());
                CBoolProp has(PROPERTYID(103));
                EXPECT_EQ(S_OK, f.choice->GetProperty(&has));
                EXPECT_TRUE(has.m_Value);
            } },
        { "placement 0 leaves the rectangle",
            [](CQuestionChoiceDecoratorFixture& f) {
                CCorrectnessProp feedback;
                feedback.m_Text = L"Well done";
                EXPECT_EQ(S_OK, f.choice->PutProperty(feedback));
                const RectF r = ChoiceDecoratorRaw(f.choice);
                // Adding feedback at placement 0 keeps the choice at 200 by 40. Placement 2
                // stretches the body to make room, as FeedbackResizesBySide shows.
                EXPECT_EQ(RectF(100, 50, 200, 40), r);
                EXPECT_EQ(3u, f.PartCount());
            } },
        { "opacity with one part reaches the decorator only",
            [](CQuestionChoiceDecoratorFixture& f) {
                CComPtr<IAnnotation4Base> part;
                part.Attach(new TestBox);
                f.choice->AddPart(part);
                EXPECT_EQ(S_OK, f.choice->PutProperty(CLongProp(PROPERTYID(4), 40)));
                // The first part is passed over when opacity is handed on, so it keeps 255 in both
                // rounds. After the second part is added, the value 90 reaches that one while the
                // first stays as it was.
                EXPECT_EQ(255, ChoiceDecoratorOpacity(part));
                EXPECT_EQ(40, ChoiceDecoratorOpacity(f.choice));
                CComPtr<IAnnotation4Base> second;
                second.Attach(new TestBox);
                f.choice->AddPart(second);
                EXPECT_EQ(S_OK, f.choice->PutProperty(CLongProp(PROPERTYID(4), 90)));
                EXPECT_EQ(255, ChoiceDecoratorOpacity(part));
                EXPECT_EQ(90, ChoiceDecoratorOpacity(second));
            } },
        { "a null integer rectangle draws the whole page area",
            [](CQuestionChoiceDecoratorFixture& f) {
                mosaiq::test::GXTestCanvas canvas(40, 40);
                EXPECT_EQ(
                    S_OK, f.choice->DrawAnnotation(canvas.gc, static_cast<tagRECT*>(nullptr), false, 1));
                // A missing clip stands for a fixed area of 10000 by 10000 from the origin, so the
                // body is handed a real rectangle in either case.
                EXPECT_EQ(RectF(0, 0, 10000, 10000), f.box->LastClip());
                tagRECT clip { 10, 20, 30, 60 };
                f.choice->DrawAnnotation(canvas.gc, &clip, false, 1);
                // The integer form holds edges and the float form holds sizes: 30 - 10 = 20 wide
                // and 60 - 20 = 40 high. Copying the four numbers straight across would give 30 by
                // 60.
                EXPECT_EQ(RectF(10, 20, 20, 40), f.box->LastClip());
            } },
        { "put_RawPosition tells the body to move its origin",
            [](CQuestionChoiceDecoratorFixture& f) {
                EXPECT_EQ(S_OK, f.choice->put_RawPosition(10, 20, 110, 60, false));
                // The caller passed false, yet the body received true: the decorator replaces the
                // flag and does not forward it.
                EXPECT_TRUE(f.box->lastFlag);
                EXPECT_EQ(RectF(10, 20, 100, 40), ChoiceDecoratorRaw(f.box));
            } },
        { "71 and 107 are the decorator's own",
            [](CQuestionChoiceDecoratorFixture& f) {
                EXPECT_EQ(S_OK, f.choice->PutProperty(CStringProp(PROPERTYID(71), L"choice.one")));
                CStringProp id(PROPERTYID(71));
                EXPECT_EQ(S_OK, f.choice->GetProperty(&id));
                EXPECT_STREQ(L"choice.one", id.m_Value.GetString());
                CStringProp bodyId(PROPERTYID(71));
                f.box->GetProperty(&bodyId);
                // The id must not leak into the body, otherwise decorator and body would answer to
                // the same id.
                EXPECT_STRNE(L"choice.one", bodyId.m_Value.GetString());
                EXPECT_EQ(S_OK, f.choice->PutProperty(CLongProp(PROPERTYID(107), 64)));
                CLongProp width(PROPERTYID(107));
                EXPECT_EQ(S_OK, f.choice->GetProperty(&width));
                EXPECT_EQ(64, width.m_Value);
            } },
        { "the list operations change nothing",
            [](CQuestionChoiceDecoratorFixture& f) {
                // The body is not counted as a list entry, so a choice without parts has none, and
                // the failing calls leave it attached.
                EXPECT_EQ(0u, f.choice->GetCount());
                EXPECT_EQ(E_FAIL, f.choice->InsertAnnotation(f.body, -1));
                EXPECT_EQ(E_FAIL, f.choice->RemoveAnnotation(f.body));
                EXPECT_EQ(E_FAIL, f.choice->RecalculateBoundingRect(true));
                EXPECT_FALSE(f.choice->GetSubAnnotationByIndex(0));
            } },
        { "76 takes one element or nothing",
            [](CQuestionChoiceDecoratorFixture& f) {
                EXPECT_EQ(
                    S_OK, f.choice->PutProperty(CStringAProp(PROPERTYID(76), "<choicetext label='3'/>")));
                // Refused are a second root, bare text, an unclosed tag, text after the element
                // and a comment before it. A refused value must leave the stored record alone,
                // which the read after the loop confirms.
                for (const char* hostile : { "<a/><script/>", "text", "<a>", "<a/>tail", "<!-- x --><a/>" })
                    EXPECT_EQ(E_INVALIDARG, f.choice->PutProperty(CStringAProp(PROPERTYID(76), hostile)))
                        << hostile;
                CStringAProp record(PROPERTYID(76));
                EXPECT_EQ(S_OK, f.choice->GetProperty(&record));
                EXPECT_STREQ("<choicetext label='3'/>", record.m_Value.GetString());
                // An empty text is the way to remove the record. Afterwards the property answers
                // E_NOTIMPL again, as if it had never been set.
                EXPECT_EQ(S_OK, f.choice->PutProperty(CStringAProp(PROPERTYID(76))));
                EXPECT_EQ(E_NOTIMPL, f.choice->GetProperty(&record));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // An ASSERT that fails inside a case returns from that lambda and not from the test, so
        // the remaining cases still run.
        c.check(*this);
    }
}

// Rectangles as left, top, right, bottom.
struct ChoiceDecoratorEdges {
    // Edges instead of sizes let the table state where things touch. A NaN bottom means that it is
    // not compared, and an empty entry belongs to a part that the case does not have.
    float l, t, r, b;
};

void ExpectChoiceDecoratorEdges(const ChoiceDecoratorEdges& want, const RectF& got, const char* what)
{
    // The tolerance leaves room for coordinates written with two decimals, as FeedbackFrameXml
    // does, where rounding can shift a value by up to 0.005.
    EXPECT_NEAR(want.l, got.X, 0.01) << what;
    EXPECT_NEAR(want.t, got.Y, 0.01) << what;
    EXPECT_NEAR(want.r, got.GetRight(), 0.01) << what;
    // Text objects keep the height their text needs.
    if (!std::isnan(want.b)) {
        EXPECT_NEAR(want.b, got.GetBottom(), 0.01) << what;
    }
}

TEST_F(CQuestionChoiceDecoratorFixture, FeedbackGeometry)
{
    // The choice spans (100, 50)-(300, 90); mark and text as made.
    const RectF mark0
        = ChoiceDecoratorRaw(CQuestionUtilities::CreateCorrectnessAnnotation(CORRECTNESS_CORRECT));
    CAtlString words = L"Well done";
    CFontInfo font = fiText;
    const RectF text0
        = ChoiceDecoratorRaw(CTextHelper::CreateTextAnnotation(words, &font, nullptr, 800, 400, true));
    // Both widths depend on the fonts of the machine, so the table is written in terms of them.
    // The two asserts that follow stop the test if measuring gave nothing, since rows that differ
    // by a width would then look alike.
    const float mw = mark0.Width, tw = text0.Width;
    ASSERT_GT(mw, 5);
    ASSERT_GT(tw, 20);
    const ChoiceDecoratorEdges markStays { mark0.X, mark0.Y, mark0.GetRight(), mark0.GetBottom() };
    const ChoiceDecoratorEdges textStays { text0.X, text0.Y, text0.GetRight(), text0.GetBottom() };
    const float free = NAN;

    struct Case {
        int placement;
        bool mark, text;
        ChoiceDecoratorEdges markAt, textAt, frame;
    };
    // Placement 1 works at the left edge, 2 at the right and 3 below; 0 moves nothing. The mark's
    // top is 5.5 under the edge it hangs from: 50 + 5.5 = 55.5 beside the choice, 90 + 5.5 = 95.5
    // below it. With a mark the frame's height follows the mark plus 2 on each side, 53.5 to 77.5;
    // with text alone it follows the choice, 48 to 92. Text alone at placement 3 is laid out as at
    // placement 2.
    const Case cases[] = {
        { 0, true, false, markStays, {}, { 98, 53.5f, 305, 77.5f } },
        { 0, false, true, {}, textStays, { 98, 48, 305, 92 } },
        { 0, true, true, markStays, textStays, { 98, 53.5f, 305, 77.5f } },
        { 1, true, false, { 100 - mw, 55.5f, 100, 75.5f }, {}, { 93, 53.5f, 300, 77.5f } },
        { 1, false, true, {}, { 90 - tw, 50, 90, free }, { 93, 48, 300, 92 } },
        { 1, true, true, { 100 - mw, 55.5f, 100, 75.5f }, { 90 - tw, 55.5f, 90, free },
            { 93, 53.5f, 300, 77.5f } },
        { 2, true, false, { 305, 55.5f, 305 + mw, 75.5f }, {}, { 98, 53.5f, 305 + mw, 77.5f } },
        { 2, false, true, {}, { 305, 50, 305 + tw, free }, { 98, 48, 305 + tw, 92 } },
        { 2, true, true, { 305, 55.5f, 305 + mw, 75.5f }, { 305 + mw, 55.5f, 305 + mw + tw, free },
            { 98, 53.5f, 305 + mw + tw, 77.5f } },
        { 3, true, false, { 80, 95.5f, 80 + mw, 115.5f }, {}, { 78, 93.5f, 90 + mw, 117.5f } },
        { 3, false, true, {}, { 305, 50, 305 + tw, free }, { 98, 48, 305 + tw, 92 } },
        { 3, true, true, { 80, 95.5f, 80 + mw, 115.5f }, { 90 + mw, 95.5f, 90 + mw + tw, free },
            { 78, 93.5f, 90 + mw + tw, 117.5f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "placement " << c.placement << " mark " << c.mark << " text " << c.text);
        // The rows count on the choice spanning 100 to 300, so each one starts from a new choice
        // and nothing done to the last one carries over.
        SetUp();
        choice->SetFeedbackPlacement(c.placement);
        CComPtr<IAnnotation4Base> mark;
        if (c.mark)
            mark = CQuestionUtilities::CreateCorrectnessAnnotation(CORRECTNESS_CORRECT);
        CComPtr<IAnnotation4Base> text;
        if (c.text) {
            CAtlString again = words;
            text = CTextHelper::CreateTextAnnotation(again, &font, nullptr, 800, 400, true);
        }
        // The group moves the very objects passed in, which is why mark and text are made anew in
        // each round and can be measured through the test's own pointers afterwards.
        CComPtr<IAnnotation4Base> group = choice->CreateFeedbackGroup(mark, text);
        ASSERT_TRUE(group);
        CComPtr<IAnnotation4List> list;
        group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
        ASSERT_TRUE(list);
        // Each flag adds one to the frame, which is there in all cases: a mark with text gives 3.
        ASSERT_EQ(1u + c.mark + c.text, list->GetCount());
        ExpectChoiceDecoratorEdges(c.frame, ChoiceDecoratorRaw(list->GetSubAnnotationByIndex(0)), "frame");
        if (c.mark)
            ExpectChoiceDecoratorEdges(c.markAt, ChoiceDecoratorRaw(mark), "mark");
        if (c.text)
            ExpectChoiceDecoratorEdges(c.textAt, ChoiceDecoratorRaw(text), "text");
    }
}

TEST_F(CQuestionChoiceDecoratorFixture, FeedbackResizesBySide)
{
    CCorrectnessProp feedback;
    feedback.m_Text = L"Try again";
    // The placement is set first because putting the feedback builds the group and makes room for
    // it straight away.
    choice->SetFeedbackPlacement(2);
    ASSERT_EQ(S_OK, choice->PutProperty(feedback));
    const RectF group = ChoiceDecoratorRaw(choice->GetFeedbackGroup());
    // The body's right edge moves out by the group's width plus a gap of 5: a group 120 wide would
    // take it from 300 to 425. Ordering pieces differ here, as their marks stretch nothing.
    EXPECT_NEAR(300 + group.Width + 5, ChoiceDecoratorRaw(box).GetRight(), 0.01);
    // Moving the choice takes the feedback along.
    EXPECT_EQ(S_OK, choice->OffsetBoundingRect(10, 0));
    EXPECT_NEAR(group.X + 10, ChoiceDecoratorRaw(choice->GetFeedbackGroup()).X, 0.01);
}

TEST(CQuestionChoiceDecoratorFrame, GoldenElement)
{
    // The same under a German desktop's locale.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    // If the locale is not installed the test fails here; otherwise it would pass without having
    // tried the comma.
    EXPECT_TRUE(german.available());
    // The outline starts at the bottom left, goes round by the bottom right, top right and top
    // left, and repeats the first point to close itself. The arguments come as left, top, right,
    // bottom.
    EXPECT_STREQ("<polygon fill=\"none\" points=\"93.00,77.50 300.00,77.50 300.00,53.50 93.00,53.50 "
                 "93.00,77.50\" stroke=\"#FFFFFF\" stroke-width=\"0\"/>",
        CQuestionChoiceDecorator::FeedbackFrameXml(93, 53.5f, 300, 77.5f).GetString());
}

TEST(CQuestionChoiceDecoratorEmpty, PassedOnOperationsFail)
{
    // Without a body there is nothing to pass a call on to, so calls with a result code report
    // E_FAIL instead of following a null pointer.
    ChoiceDecoratorOfTests* empty = new ChoiceDecoratorOfTests(nullptr);
    CComPtr<IAnnotation4Base> owner;
    owner.Attach(static_cast<IAnnotation4Base*>(empty));
    mosaiq::test::GXTestCanvas canvas(20, 20);
    RectF r(1, 2, 3, 4);
    EXPECT_EQ(E_FAIL, empty->get_RawPosition(&r));
    EXPECT_EQ(E_FAIL, empty->put_RawPosition(0, 0, 10, 10, true));
    EXPECT_EQ(E_FAIL, empty->OffsetBoundingRect(1, 1));
    EXPECT_EQ(E_FAIL, empty->DrawAnnotation(canvas.gc, RectF(0, 0, 20, 20), false, 1));
    EXPECT_EQ(E_FAIL, empty->SaveToXML(XSAVE_DEFAULT, nullptr, 0));
    EXPECT_EQ(E_FAIL, empty->PositionHandle(HITTEST_RESIZE, 1, 0, 0, false, nullptr));
    // Calls that cannot report an error answer a neutral value: an empty rectangle or a rotation
    // of 0. Those that return nothing simply have to come back.
    const tagRECT redraw = empty->get_RedrawRect(true, 1);
    EXPECT_EQ(0, redraw.right - redraw.left);
    EXPECT_EQ(RectF(), empty->get_RedrawRectF());
    EXPECT_EQ(0.0f, empty->get_Rotation());
    empty->GoingOutOfScope();
    empty->GenerateGUID();
    PointF out;
    empty->moveResizeHandleByDistance(out, PointF(1, 1), 1);
    // Property 121 is accepted even without a body, and the type is still answered, so neither of
    // them depends on the wrapped object.
    EXPECT_EQ(S_OK, empty->PutProperty(CStringAProp(PROPERTYID(121), "x")));
    EXPECT_EQ(ANNOTATION_MULTIPLECHOICE, empty->GetAnnotationType());
}

} // namespace
