// The multiple-choice decorator: kinds and looks, parts, properties, the
// row layout, drawing behind the edition's gate and the saved form.

#include "CMultipleChoiceDecorator.h"
#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CCorrectnessProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "GXTestCanvas.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "Voxtal/SuiteFeatures.h"
#include "Win32Time.h"
#include "tinyxml.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Common ground for the tests: the helpers build choices as empty, from text or from counted test
// boxes, and read back their rectangles and saved XML. A choice keeps three parts by index: label
// at 0, body at 1 and button at 2.
class CMultipleChoiceDecoratorFixture : public ::testing::Test {
protected:
    // Registration comes first because several tests create annotations through the factory or
    // from XML. The edition is one that draws the button; ASSERT ends the setup if it cannot be
    // set, since drawing tests would then fail for the wrong reason.
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::ResponseKQ1));
    }
    // The edition is process-wide state, and a test may switch it, so the plain response edition
    // is put back whatever the test left behind.
    void TearDown() override { Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::Response); }

    // Gives null for a null object or one of another class. Most callers use the result unchecked,
    // so a test that doubts the class must assert on it first.
    static CMultipleChoiceDecorator* D(IAnnotation4Base* object)
    {
        return dynamic_cast<CMultipleChoiceDecorator*>(object);
    }
    // A choice before any part exists, with a part count of 0. Attach takes over the reference
    // that comes with new and adds none; assigning the raw pointer instead would add one and leak
    // the object.
    static CComPtr<IAnnotation4Base> Empty()
    {
        CComPtr<IAnnotation4Base> made;
        made.Attach(
            static_cast<IAnnotation4Base*>(new CMultipleChoiceDecorator(ANNOTATION_MULTIPLECHOICE, nullptr)));
        return made;
    }
    // Builds a choice with the label "A" through the text form of CreateNewChoice. The check is
    // EXPECT because googletest's ASSERT returns without a value and cannot be used in a function
    // that returns one.
    static CComPtr<IAnnotation4Base> Made(const CAtlStringA& format, const CAtlString& body = L"Mars")
    {
        CComPtr<IAnnotation4Base> made = Empty();
        EXPECT_EQ(S_OK, D(made)->CreateNewChoice(L"A", nullptr, body, nullptr, format));
        return made;
    }
    // A box with a set rectangle stands in for real content, so layout results depend on the
    // numbers given and not on font metrics. It also counts its draws.
    static CComPtr<IAnnotation4Base> Box(RectF r)
    {
        CComPtr<IAnnotation4Base> box;
        box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
        box->put_RawPosition(r);
        return box;
    }
    // A row of test boxes: label (may be absent), body and button.
    static CComPtr<IAnnotation4Base> Row(const RectF* label, RectF body, RectF button)
    {
        // CreateNewChoice has to come before the inserts: InsertAnnotation fails with E_FAIL on a
        // choice without parts. It takes the body, and the inserts then fill label, body and
        // button by index.
        CComPtr<IAnnotation4Base> made = Empty();
        CMultipleChoiceDecorator* d = D(made);
        EXPECT_EQ(S_OK, d->CreateNewChoice(Box(body)));
        // A null label leaves index 0 without a part. The temporary box lives until the end of the
        // full statement, so the raw pointer is valid during the call, and the choice must take
        // its own reference.
        EXPECT_EQ(S_OK, d->InsertAnnotation(label ? Box(*label).p : nullptr, 0));
        EXPECT_EQ(S_OK, d->InsertAnnotation(d->GetSubAnnotationByIndex(1), 1));
        EXPECT_EQ(S_OK, d->InsertAnnotation(Box(button), 2));
        return made;
    }
    // A null object yields a default rectangle instead of a crash, so a missing part shows up as a
    // failed comparison.
    static RectF Raw(IAnnotation4Base* object)
    {
        RectF r;
        if (object)
            object->get_RawPosition(&r);
        return r;
    }
    static std::string Saved(IAnnotation4Base* object)
    {
        CAtlStringA xml;
        EXPECT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT));
        return xml.GetString();
    }
    // Loads the text into a fresh choice directly, bypassing the factory. Text that does not parse
    // gives a null pointer and leaves the result untouched; a refused load still returns the
    // object, so callers must look at the result as well.
    static CComPtr<IAnnotation4Base> Read(const std::string& xml, HRESULT* result = nullptr)
    {
        CComPtr<IAnnotation4Base> made = Empty();
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, CAtlStringA(xml.c_str())))
            return CComPtr<IAnnotation4Base>();
        const HRESULT loaded = made->LoadFromXML(document.RootElement());
        if (result)
            *result = loaded;
        return made;
    }
};

// Compares within 0.01 because positions are floats that have been scaled and shifted. The trace
// names the part, as a failure would otherwise point at these shared lines.
void MultipleChoiceExpectRect(RectF expected, RectF actual, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(expected.X, actual.X, 0.01);
    EXPECT_NEAR(expected.Y, actual.Y, 0.01);
    EXPECT_NEAR(expected.Width, actual.Width, 0.01);
    EXPECT_NEAR(expected.Height, actual.Height, 0.01);
}

// Each look must survive a round trip: it is read by the factory, saved again, and its shapes are
// counted in the saved text. The selected round look has one ellipse more than the plain one,
// while both square looks have two paths.
TEST_F(CMultipleChoiceDecoratorFixture, LooksReadAsGroupsOfTheirShapes)
{
    struct Case {
        const char* xml;
        const char* shape;
        int shapes;
    };
    const Case cases[] = {
        { CMultipleChoiceDecorator::RoundLookXml(false), "<ellipse", 2 },
        { CMultipleChoiceDecorator::RoundLookXml(true), "<ellipse", 3 },
        { CMultipleChoiceDecorator::SquareLookXml(false), "<path", 2 },
        { CMultipleChoiceDecorator::SquareLookXml(true), "<path", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        CComPtr<IAnnotation4Base> look;
        ASSERT_EQ(S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(c.xml, nullptr, &look.p, false));
        ASSERT_TRUE(look);
        const std::string saved = Saved(look);
        size_t count = 0;
        // Stepping on by one character is enough, since a shape's opening text cannot overlap
        // itself.
        for (size_t at = saved.find(c.shape); at != std::string::npos; at = saved.find(c.shape, at + 1))
            ++count;
        EXPECT_EQ(size_t(c.shapes), count) << saved;
        // The width limits catch a look that was read but came out empty or at a wrong scale.
        const RectF r = Raw(look);
        EXPECT_GT(r.Width, 15);
        EXPECT_LT(r.Width, 30);
    }
}

// The format text picks the kind, and the upper or lower case of "selection" does not matter. An
// unknown format such as "essay" falls back to multiple choice and gets neither look.
TEST_F(CMultipleChoiceDecoratorFixture, FormatsGiveKindsAndLooks)
{
    struct Case {
        const char* format;
        ANNOTATION_TYPE type;
        bool looks;
    };
    const Case cases[] = {
        { "choice", ANNOTATION_MULTIPLECHOICE, true },
        { "YesOrNo", ANNOTATION_MULTIPLECHOICE, true },
        { "trueorfalse", ANNOTATION_MULTIPLECHOICE, true },
        { "selection", ANNOTATION_MULTIPLESELECTION, true },
        { "Selection", ANNOTATION_MULTIPLESELECTION, true },
        { "SELECTION", ANNOTATION_MULTIPLESELECTION, true },
        { "essay", ANNOTATION_MULTIPLECHOICE, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CComPtr<IAnnotation4Base> made = Made(c.format);
        CMultipleChoiceDecorator* d = D(made);
        EXPECT_EQ(c.type, made->GetAnnotationType());
        EXPECT_EQ(c.looks, bool(d->GetSelectedLook()));
        EXPECT_EQ(c.looks, bool(d->GetUnselectedLook()));
        // For "essay" both sides are null, so the comparison still holds. The count is 3 there
        // too, because it includes the empty button part.
        EXPECT_EQ(d->GetUnselectedLook(), d->GetSubAnnotationByIndex(2));
        EXPECT_EQ(3u, d->GetCount());
        // The row: button, then label, then body.
        if (c.looks) {
            // With looks present, the button starts left of the label and the label ends before
            // the body, give or take half a unit.
            EXPECT_LT(Raw(d->GetCurrentButton()).X, Raw(d->GetLabel()).X);
            EXPECT_LE(
                Raw(d->GetLabel()).X + Raw(d->GetLabel()).Width, Raw(d->GetWrappedAnnotation()).X + 0.5);
        }
    }
    CComPtr<IAnnotation4Base> factory = CreateAnnotationObject(ANNOTATION_MULTIPLESELECTION, nullptr);
    CComPtr<IAnnotation4Base> plain;
    plain.Attach(
        static_cast<IAnnotation4Base*>(new CMultipleChoiceDecorator(ANNOTATION_MULTIPLESELECTION, nullptr)));
    // The type handed to the constructor does not decide the kind: a new choice reports multiple
    // choice until a format, a change of kind or loaded XML makes it a multiple selection.
    EXPECT_EQ(ANNOTATION_MULTIPLECHOICE, plain->GetAnnotationType());
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_MULTIPLECHOICE, nullptr);
    ASSERT_TRUE(D(made));
    EXPECT_EQ(0u, D(made)->GetCount());
}

// An empty body text is stored as one space, so reading property 95 back gives L" " and not an
// empty string. Property 94 answers the label's text.
TEST_F(CMultipleChoiceDecoratorFixture, EmptyBodyIsOneSpaceAndTextsAnswer)
{
    CComPtr<IAnnotation4Base> made = Made("choice", L"");
    CStringProp body(PROPERTYID(95));
    ASSERT_EQ(S_OK, made->GetProperty(&body));
    EXPECT_EQ(CAtlString(L" "), body.m_Value);
    CStringProp label(PROPERTYID(94));
    ASSERT_EQ(S_OK, made->GetProperty(&label));
    EXPECT_EQ(CAtlString(L"A"), label.m_Value);
}

// Property 93 is the selected flag. Setting it puts the other look at index 2, and that look must
// take over the rectangle of the one it replaces, or the button would jump on a click.
TEST_F(CMultipleChoiceDecoratorFixture, SelectedSwapsLooksInPlace)
{
    CComPtr<IAnnotation4Base> made = Made("selection");
    CMultipleChoiceDecorator* d = D(made);
    const RectF before = Raw(d->GetCurrentButton());
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(93), true)));
    EXPECT_EQ(d->GetSelectedLook(), d->GetSubAnnotationByIndex(2));
    MultipleChoiceExpectRect(before, Raw(d->GetSelectedLook()), "selected");
    // Measured afresh, so the way back is compared with where the selected look really stands and
    // not with the first rectangle.
    const RectF selected = Raw(d->GetSelectedLook());
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(93), false)));
    EXPECT_EQ(d->GetUnselectedLook(), d->GetSubAnnotationByIndex(2));
    MultipleChoiceExpectRect(selected, Raw(d->GetUnselectedLook()), "not selected");

    // A change of kind keeps the selected flag but shows the plain look.
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(93), true)));
    // Property 120 turns the choice into multiple choice, as 119 turns it into multiple selection.
    // The looks are remade, so the flag and the look shown can differ afterwards: the flag stays
    // true while index 2 holds the unselected look.
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(120), true)));
    EXPECT_EQ(ANNOTATION_MULTIPLECHOICE, made->GetAnnotationType());
    EXPECT_EQ(d->GetUnselectedLook(), d->GetSubAnnotationByIndex(2));
    CBoolProp flag(PROPERTYID(93));
    ASSERT_EQ(S_OK, made->GetProperty(&flag));
    EXPECT_TRUE(flag.m_Value);
    // An ellipse in the saved text shows that the square looks of the selection were really
    // replaced by round ones.
    EXPECT_NE(std::string::npos, Saved(made).find("<ellipse"));
}

// Operations on parts the choice lacks fail and change nothing.
TEST_F(CMultipleChoiceDecoratorFixture, MissingPartsFailQuietly)
{
    // Two kinds of failure are kept apart: an index from 0 to 2 on a choice without parts gives
    // E_FAIL, an index outside that range gives E_INVALIDARG. Reading a part by index has no error
    // code and gives null in both cases.
    CComPtr<IAnnotation4Base> made = Empty();
    CMultipleChoiceDecorator* d = D(made);
    CComPtr<IAnnotation4Base> box = Box(RectF(0, 0, 10, 10));
    EXPECT_EQ(E_FAIL, d->InsertAnnotation(box, 0));
    EXPECT_EQ(E_FAIL, d->InsertAnnotation(box, 2));
    EXPECT_EQ(E_INVALIDARG, d->InsertAnnotation(box, 3));
    EXPECT_EQ(E_INVALIDARG, d->InsertAnnotation(box, -1));
    EXPECT_FALSE(d->GetSubAnnotationByIndex(0));
    EXPECT_FALSE(d->GetSubAnnotationByIndex(7));
    // The failed put must not leave the flag set, which the next check confirms.
    EXPECT_EQ(E_FAIL, made->PutProperty(CBoolProp(PROPERTYID(93), true)));
    EXPECT_FALSE(d->IsSelected());
    EXPECT_EQ(E_FAIL, made->PutProperty(CBoolProp(PROPERTYID(119), true)));
    EXPECT_EQ(E_FAIL, made->PutProperty(CBoolProp(PROPERTYID(120), true)));
    CStringProp text(PROPERTYID(94));
    EXPECT_EQ(E_FAIL, made->GetProperty(&text));
    EXPECT_EQ(0u, d->GetCount());

    // The placeholder choice of an object has an empty button part: it is
    // drawn, hit and saved without it.
    CComPtr<IAnnotation4Base> other = Empty();
    // The raw pointer is kept for the draw count; it stays valid as long as held keeps its
    // reference.
    TestBox* inner = new TestBox(ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> held;
    held.Attach(inner);
    held->put_RawPosition(RectF(10, 10, 50, 20));
    ASSERT_EQ(S_OK, D(other)->CreateNewChoice(held));
    // The count is 3 although the button is null, so code that walks the parts by count must check
    // each one for null.
    EXPECT_EQ(3u, D(other)->GetCount());
    EXPECT_FALSE(D(other)->GetSubAnnotationByIndex(2));
    mosaiq::test::GXTestCanvas canvas(200, 100);
    EXPECT_EQ(S_OK, other->DrawAnnotation(canvas.gc, RectF(0, 0, 200, 100), false, 1));
    EXPECT_EQ(1, inner->DrawCount());
    HITTEST hit = HITTEST_NONE;
    // The body covers x 10 to 60 and y 10 to 30, so the point (190, 90) misses it. The search then
    // has to get past the empty button part and end with nothing found.
    CComPtr<IAnnotation4Base> found
        = D(other)->GetSubAnnotationByPoint(PointF(190, 90), 1, ~0ull, &hit, ANNOTATION_TYPE(0));
    EXPECT_FALSE(found);
    const std::string saved = Saved(other);
    EXPECT_NE(std::string::npos, saved.find("questionchoice")) << saved;
}

// The same row is drawn under two editions. The edition is set before drawing, and the draw counts
// show that it gates the button alone: the body is drawn once in both cases.
TEST_F(CMultipleChoiceDecoratorFixture, ButtonDrawnOnlyWithTheDecision)
{
    struct Case {
        Voxtal::SuiteFeatures::Enumeration mode;
        int buttonDraws;
    };
    // KQ1 holds decision 28, the plain response edition does not.
    const Case cases[]
        = { { Voxtal::SuiteFeatures::ResponseKQ1, 1 }, { Voxtal::SuiteFeatures::Response, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(c.mode));
        const RectF label(30, 0, 20, 30);
        CComPtr<IAnnotation4Base> made = Row(&label, RectF(50, 0, 100, 40), RectF(0, 0, 20, 20));
        // Both raw pointers belong to boxes held by the choice and are valid while made lives,
        // which is to the end of this pass.
        TestBox* button = dynamic_cast<TestBox*>(D(made)->GetCurrentButton().p);
        TestBox* body = dynamic_cast<TestBox*>(D(made)->GetWrappedAnnotation().p);
        mosaiq::test::GXTestCanvas canvas(300, 100);
        EXPECT_EQ(S_OK, made->DrawAnnotation(canvas.gc, RectF(0, 0, 300, 100), false, 1));
        EXPECT_EQ(c.buttonDraws, button->DrawCount());
        EXPECT_EQ(1, body->DrawCount());
    }
    // By pixels: the real round look adds its grey and blue ink.
    long inked[2] = { 0, 0 };
    // The plain edition comes first so that inked[0] is the count without the button and inked[1]
    // the count with it.
    const Voxtal::SuiteFeatures::Enumeration modes[2]
        = { Voxtal::SuiteFeatures::Response, Voxtal::SuiteFeatures::ResponseKQ1 };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(modes[i]));
        CComPtr<IAnnotation4Base> made = Made("choice");
        made->PutProperty(CBoolProp(PROPERTYID(93), true));
        // Moves the choice's upper left corner to (10, 10), so that all its ink falls on the
        // canvas wherever the text layout had put it.
        made->OffsetBoundingRect(-Raw(made).X + 10, -Raw(made).Y + 10);
        mosaiq::test::GXTestCanvas canvas(400, 100);
        made->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 100), false, 1);
        inked[i] = mosaiq::test::countInk(canvas.finish(), 0xFFFFFFFF);
    }
    // The margin of 100 pixels asks for a visible button and not merely a few pixels of difference
    // in the text edges.
    EXPECT_GT(inked[1], inked[0] + 100);
}

// A choice whose base holds a label font, as a reader of older pages could.
class CMultipleChoiceDecoratorLabelFont : public CMultipleChoiceDecorator {
public:
    CMultipleChoiceDecoratorLabelFont()
        : CMultipleChoiceDecorator(ANNOTATION_MULTIPLECHOICE, nullptr)
    {
    }
    // Keeps the caller's pointer, so the font must outlive its use here or be taken away again
    // with null.
    void UseLabelFont(CFontInfo* font) { m_pLabelFont = font; }
};

// Property 108 has three answers: E_NOTIMPL while no label font is held, the font once there is
// one, and E_INVALIDARG for a property object of the wrong type.
TEST_F(CMultipleChoiceDecoratorFixture, LabelFontAnsweredOnlyWhenSet)
{
    CComPtr<IAnnotation4Base> made = Row(nullptr, RectF(60, 50, 100, 40), RectF(35, 60, 20, 20));
    CFontInfoProp font;
    font.m_ID = PROPERTYID(108);
    EXPECT_EQ(E_NOTIMPL, made->GetProperty(&font));
    // Putting it is accepted and changes nothing.
    CFontInfoProp put(CFontInfo(L"Times New Roman", 1, 30, true, false, false, 0));
    put.m_ID = PROPERTYID(108);
    EXPECT_EQ(S_OK, made->PutProperty(put));
    EXPECT_EQ(E_NOTIMPL, made->GetProperty(&font));
    // The wrong type is refused with and without a font, so the type is checked before the font is
    // looked for.
    CLongProp wrong { PROPERTYID(108) };
    EXPECT_EQ(E_INVALIDARG, made->GetProperty(&wrong));

    const CFontInfo set(L"Arial", 1, 18, false, true, false, 0);
    CComPtr<IAnnotation4Base> held;
    CMultipleChoiceDecoratorLabelFont* withFont = new CMultipleChoiceDecoratorLabelFont;
    held.Attach(static_cast<IAnnotation4Base*>(withFont));
    CFontInfo label = set;
    withFont->UseLabelFont(&label);
    ASSERT_EQ(S_OK, held->GetProperty(&font));
    EXPECT_TRUE(font.m_Value == set);
    EXPECT_STREQ(L"Arial", font.m_Value.m_Face.GetString());
    EXPECT_EQ(E_INVALIDARG, held->GetProperty(&wrong));
    // The local font is declared after held and is therefore destroyed before it. Clearing the
    // pointer keeps the choice from holding a dead address while it is being released.
    withFont->UseLabelFont(nullptr);
}

// The row's body spans x 60 to 160 and its button 35 to 55, so the highlight has to cover the gap
// between them as well, in one filled rectangle.
TEST_F(CMultipleChoiceDecoratorFixture, HighlightFillsTheRedrawRectangle)
{
    CComPtr<IAnnotation4Base> made = Row(nullptr, RectF(60, 50, 100, 40), RectF(35, 60, 20, 20));
    TestBox* body = dynamic_cast<TestBox*>(D(made)->GetWrappedAnnotation().p);
    const RectF r = D(made)->get_RedrawRectF();
    ASSERT_GT(r.Width, 100);
    mosaiq::test::GXTestCanvas canvas(300, 200);
    EXPECT_EQ(S_OK, made->DrawAnnotationHighlight(canvas.gc, 1));
    const QImage image = canvas.finish();
    EXPECT_EQ(qRgb(0xA8, 0xD3, 0xFF), image.pixel(int(r.X + r.Width / 2), int(r.Y + r.Height / 2)));
    // QRect's right and bottom name the last pixel inside, one less than left plus width; hence
    // the + 1 in the checks of the far edges.
    const QRect lit = mosaiq::test::inkBounds(image, 0xFFFFFFFF);
    EXPECT_NEAR(r.X, lit.left(), 1);
    EXPECT_NEAR(r.Y, lit.top(), 1);
    EXPECT_NEAR(r.X + r.Width, lit.right() + 1, 1);
    EXPECT_NEAR(r.Y + r.Height, lit.bottom() + 1, 1);
    // Behind the parts: they are not drawn by it.
    EXPECT_EQ(0, body->DrawCount());
    // A null graphics context is answered with E_FAIL and not dereferenced.
    EXPECT_EQ(E_FAIL, made->DrawAnnotationHighlight(boost::shared_ptr<GXGraphicsContext>(), 1));
}

// Draws the frame without its parts' help and checks it by pixels: first where its outer edges
// lie, then the colours of the outline and of the area inside.
TEST_F(CMultipleChoiceDecoratorFixture, SelectedAnimationFramesTheChoice)
{
    CComPtr<IAnnotation4Base> made = Row(nullptr, RectF(60, 50, 100, 40), RectF(35, 60, 20, 20));
    const RectF r = Raw(made);
    // A start still to come draws the frame at rest, not grown.
    const unsigned start = unsigned(GetTickCount()) + 1000000u;
    mosaiq::test::GXTestCanvas canvas(300, 200);
    EXPECT_EQ(S_OK, made->DrawAnnotationQuestionChoiceSelectedAnimation(canvas.gc, 1, start));
    const QImage image = canvas.finish();
    const QRect lit = mosaiq::test::inkBounds(image, 0xFFFFFFFF);
    // The outline lies about one pixel outside the choice. The row covers x 35 to 160 and y 50 to
    // 90, so ink is expected from near (34, 49) to near (160, 90).
    EXPECT_NEAR(r.X - 1, lit.left(), 1);
    EXPECT_NEAR(r.Y - 1, lit.top(), 1);
    EXPECT_NEAR(r.X + r.Width, lit.right(), 1);
    EXPECT_NEAR(r.Y + r.Height, lit.bottom(), 1);
    // Dark orange outline, a faint orange wash inside.
    const QRgb edge = image.pixel(int(r.X + r.Width / 2), lit.top());
    EXPECT_GT(qRed(edge), 200);
    EXPECT_LT(qBlue(edge), 100);
    const QRgb inside = image.pixel(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
    // The wash is too faint for a fixed colour: it is enough that the pixel is not white and has
    // more red than blue.
    EXPECT_NE(qRgb(255, 255, 255), inside);
    EXPECT_GT(qRed(inside), qBlue(inside));
}

// The mask chooses the handles, 0 for none and all bits for every one. The active flag chooses the
// colours: blue appears only when active, green only when active with handles, and the inactive
// forms show neither.
TEST_F(CMultipleChoiceDecoratorFixture, SelectionFrameOnTheBoundsWithHandles)
{
    CComPtr<IAnnotation4Base> made = Row(nullptr, RectF(60, 50, 100, 40), RectF(35, 60, 20, 20));
    const RectF r = Raw(made);
    struct Case {
        const char* what;
        unsigned long long mask;
        bool active;
        int blue, green;
        bool beyond;
    };
    const Case cases[] = {
        { "frame only, inactive", 0, false, 0, 0, false },
        { "frame only, active", 0, true, 1, 0, false },
        { "handles, active", ~0ull, true, 1, 1, true },
        { "handles, inactive", ~0ull, false, 0, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mosaiq::test::GXTestCanvas canvas(300, 200);
        EXPECT_EQ(
            S_OK, made->DrawAnnotationSelectionStuff(canvas.gc, 1, c.mask, c.active, Color(0xFFFF0000)));
        const QImage image = canvas.finish();
        const QRect lit = mosaiq::test::inkBounds(image, 0xFFFFFFFF);
        // The dashed frame lies on the choice's rectangle; the handles
        // (resize at the lower right, rotation above) reach beyond it.
        EXPECT_NEAR(r.X, lit.left(), 1);
        // With handles the ink reaches more than 10 above the choice and more than 3 to its right,
        // so the frame's own top, right and bottom edges can be measured only in the cases without
        // them.
        if (c.beyond) {
            EXPECT_LT(lit.top(), r.Y - 10);
            EXPECT_GT(lit.right(), r.X + r.Width + 3);
        } else {
            EXPECT_NEAR(r.Y, lit.top(), 1);
            EXPECT_NEAR(r.X + r.Width, lit.right(), 1);
            EXPECT_NEAR(r.Y + r.Height, lit.bottom(), 1);
        }
        // Compares presence and not amount; the table's numbers count only as zero or not zero.
        EXPECT_EQ(c.blue > 0, mosaiq::test::countPixels(image, qRgb(0, 0, 255)) > 0);
        EXPECT_EQ(c.green > 0, mosaiq::test::countPixels(image, qRgb(0, 0x80, 0)) > 0);
        // The colour handed in is not the frame's.
        EXPECT_EQ(0, mosaiq::test::countPixels(image, qRgb(255, 0, 0)));
    }
}

// Input rectangle to part rectangles, for rows of test boxes.
TEST_F(CMultipleChoiceDecoratorFixture, RowLayoutTable)
{
    const RectF label(30, 0, 20, 30);
    // Rectangles are x, y, width and height. The first three describe the row as built, input is
    // the new position, and the last three are the expected places; wantLabel is checked only for
    // rows with a label.
    struct Case {
        const char* what;
        bool withLabel;
        bool leftToRight;
        RectF body, button, input;
        RectF wantButton, wantLabel, wantBody;
    };
    // Left to right with a label, the button starts 4 inside the edge, the label follows at 4 + 20
    // + 5 = 29 and the body at 29 + 20 = 49. Without a label the body touches the button at 4 + 20
    // = 24. Right to left mirrors this in the width: 150 - 4 - 20 = 126 for the button, 150 - 29 -
    // 20 = 101 for the label and 150 - 49 - 100 = 1 for the body.
    const Case cases[] = {
        { "too narrow: bounds only", true, true, RectF(50, 0, 100, 40), RectF(0, 0, 20, 20),
            RectF(0, 0, 10, 40), RectF(0, 0, 20, 20), label, RectF(50, 0, 100, 40) },
        { "same rectangle, label", true, true, RectF(50, 0, 100, 40), RectF(0, 0, 20, 20),
            RectF(0, 0, 150, 40), RectF(4, 7.5f, 20, 20), RectF(29, 5, 20, 30), RectF(49, 0, 100, 40) },
        { "tall body centres the button", false, true, RectF(30, 0, 100, 60), RectF(0, 0, 20, 20),
            RectF(0, 0, 130, 60), RectF(4, 20, 20, 20), RectF(), RectF(24, 0, 100, 60) },
        { "tall button, row moved up", false, true, RectF(30, 0, 100, 8), RectF(0, 0, 20, 20),
            RectF(0, 0, 130, 20), RectF(4, 0, 20, 20), RectF(), RectF(24, 5, 100, 8) },
        { "right to left, label", true, false, RectF(50, 0, 100, 40), RectF(0, 0, 20, 20),
            RectF(0, 0, 150, 40), RectF(126, 7.5f, 20, 20), RectF(101, 5, 20, 30), RectF(1, 0, 100, 40) },
        { "right to left, no label", false, false, RectF(30, 0, 100, 60), RectF(0, 0, 20, 20),
            RectF(0, 0, 130, 60), RectF(106, 20, 20, 20), RectF(), RectF(6, 0, 100, 60) },
        // Scaled by 2 once; a second pass would narrow the body again.
        { "negative left edge: one pass", false, true, RectF(30, 0, 100, 60), RectF(0, 0, 20, 20),
            RectF(-10, 0, 260, 120), RectF(-6, 40, 40, 40), RectF(), RectF(34, 0, 200, 120) },
    };
    // The last case doubles a row of 130 by 60 to 260 by 120: the button becomes 40 wide at -10 +
    // 4 = -6, centred at (120 - 40) / 2 = 40, and the body follows at -6 + 40 = 34. In the first
    // case a width of 10 cannot hold the row, so the parts stay where they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IAnnotation4Base> made = Row(c.withLabel ? &label : nullptr, c.body, c.button);
        CMultipleChoiceDecorator* d = D(made);
        if (!c.leftToRight) {
            // Straight to the direction, without the mirroring step.
            CBoolProp ltr(PROPERTYID(122), false);
            // Naming the base class skips the decorator's own override, which would move the parts
            // as RightToLeftMirroring shows and so change the starting row.
            d->CQuestionChoiceDecorator::PutProperty(ltr);
        }
        const RectF in = c.input;
        // This form takes the left, top, right and bottom edges, not a size, so width and height
        // are added to the origin first.
        ASSERT_EQ(S_OK, made->put_RawPosition(in.X, in.Y, in.X + in.Width, in.Y + in.Height, true));
        MultipleChoiceExpectRect(c.wantButton, Raw(d->GetCurrentButton()), "button");
        if (c.withLabel)
            MultipleChoiceExpectRect(c.wantLabel, Raw(d->GetLabel()), "label");
        MultipleChoiceExpectRect(c.wantBody, Raw(d->GetWrappedAnnotation()), "body");
    }
}

// The row spans 130 by 60 and is put into 260 by 120, a factor of 2, so the button of 20 should
// come out near 40. It must also stay level with the body's middle.
TEST_F(CMultipleChoiceDecoratorFixture, ScaledRowWithoutLabelScalesAndCentresTheButton)
{
    CComPtr<IAnnotation4Base> made = Row(nullptr, RectF(30, 0, 100, 60), RectF(0, 0, 20, 20));
    CMultipleChoiceDecorator* d = D(made);
    ASSERT_EQ(S_OK, made->put_RawPosition(0, 0, 260, 120, true));
    const RectF button = Raw(d->GetCurrentButton());
    const RectF body = Raw(d->GetWrappedAnnotation());
    EXPECT_GT(button.Width, 39);
    EXPECT_NEAR(body.Y + body.Height / 2, button.Y + button.Height / 2, 0.5);
    EXPECT_NEAR(260, Raw(made).Width, 1);
}

TEST_F(CMultipleChoiceDecoratorFixture, FeedbackGroupMovesTheButton)
{
    const RectF label(30, 0, 20, 30);
    CComPtr<IAnnotation4Base> made = Row(&label, RectF(50, 0, 100, 40), RectF(0, 0, 20, 20));
    CMultipleChoiceDecorator* d = D(made);
    // The placement is set before the mark, because putting the mark in property 103 is what makes
    // the feedback group appear.
    d->SetFeedbackPlacement(1);
    CCorrectnessProp mark;
    mark.m_ID = PROPERTYID(103);
    mark.m_nValue2 = 1;
    ASSERT_EQ(S_OK, made->PutProperty(mark));
    ASSERT_TRUE(d->GetFeedbackGroup());
    const RectF box = Raw(made);
    // Putting the choice at its own rectangle runs the row layout again without scaling, so the
    // new place of the button comes from the group alone: it starts 5 to the right of the group's
    // end.
    ASSERT_EQ(S_OK, made->put_RawPosition(box.X, box.Y, box.X + box.Width, box.Y + box.Height, true));
    const RectF group = Raw(d->GetFeedbackGroup());
    EXPECT_NEAR(group.X + group.Width + 5, Raw(d->GetCurrentButton()).X, 0.01);
}

// Property 122 is the direction, true for left to right. Changing it swaps the ends of the row
// inside the same outer rectangle; putting the value it already has must not mirror anything.
TEST_F(CMultipleChoiceDecoratorFixture, RightToLeftMirroring)
{
    for (bool withLabel : { true, false }) {
        SCOPED_TRACE(withLabel);
        const RectF label(30, 0, 20, 30);
        CComPtr<IAnnotation4Base> made
            = Row(withLabel ? &label : nullptr, RectF(50, 0, 100, 40), RectF(0, 0, 20, 20));
        CMultipleChoiceDecorator* d = D(made);
        // Looks to move along with the boxed button.
        d->createRoundButtons();
        const RectF before = Raw(made);
        // Switching to left-to-right, which it already is, changes nothing.
        ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(122), true)));
        MultipleChoiceExpectRect(before, Raw(made), "unchanged");
        ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(122), false)));
        // The row spans x 0 to 150, with or without the label. After the switch the button of 20
        // ends at 150 and so starts at 130, the body starts at 0, and a label ends 5 before the
        // button, at 125.
        const RectF button = Raw(d->GetCurrentButton());
        EXPECT_NEAR(before.X + before.Width, button.X + button.Width, 0.01);
        EXPECT_NEAR(before.X, Raw(d->GetWrappedAnnotation()).X, 0.01);
        if (withLabel) {
            const RectF l = Raw(d->GetLabel());
            EXPECT_NEAR(button.X - 5, l.X + l.Width, 0.01);
            // A new label width moves the label against the button.
            ASSERT_EQ(S_OK, made->PutProperty(CLongProp(PROPERTYID(107), 40)));
            EXPECT_NEAR(before.X + before.Width - 20 - 40 + 5, Raw(d->GetLabel()).X, 0.01);
        }
    }
}

// Changing the kind replaces the round looks by square ones. In a right-to-left row the new button
// must land on the old one's rectangle at the right end, and not where a left-to-right row would
// have it.
TEST_F(CMultipleChoiceDecoratorFixture, ChangeOfKindRightToLeftKeepsTheButtonsPlace)
{
    CComPtr<IAnnotation4Base> made = Made("choice");
    CMultipleChoiceDecorator* d = D(made);
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(122), false)));
    const RectF button = Raw(d->GetCurrentButton());
    const RectF label = Raw(d->GetLabel());
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(119), true)));
    EXPECT_EQ(ANNOTATION_MULTIPLESELECTION, made->GetAnnotationType());
    MultipleChoiceExpectRect(button, Raw(d->GetCurrentButton()), "button");
    // The text fits its own height; its place is what must stay.
    EXPECT_NEAR(label.X, Raw(d->GetLabel()).X, 0.01);
    EXPECT_NEAR(label.Y, Raw(d->GetLabel()).Y, 0.01);
}

// Saves a choice, reads it back and compares. The vote data in property 76 is written only once it
// has been set, so the plain form is checked first.
TEST_F(CMultipleChoiceDecoratorFixture, SavedFormBothWays)
{
    CComPtr<IAnnotation4Base> made = Made("selection");
    const std::string plain = Saved(made);
    EXPECT_EQ(std::string::npos, plain.find("votemetadata")) << plain;
    EXPECT_NE(std::string::npos, plain.find("class=\"questionchoice\"")) << plain;
    EXPECT_NE(std::string::npos, plain.find("language_direction=\"1\"")) << plain;
    ASSERT_EQ(S_OK, made->PutProperty(CStringAProp(PROPERTYID(76), "<vote id='7'/>")));
    ASSERT_EQ(S_OK, made->PutProperty(CStringAProp(PROPERTYID(106), "v-1")));
    const std::string saved = Saved(made);
    // The vote text must appear as a real child element; escaped text would not contain this
    // sequence.
    EXPECT_NE(std::string::npos, saved.find("<votemetadata><vote")) << saved;

    // Starts as a failure, so the check below cannot pass if the load never ran.
    HRESULT loaded = E_FAIL;
    CComPtr<IAnnotation4Base> back = Read(saved, &loaded);
    ASSERT_TRUE(back);
    EXPECT_EQ(S_OK, loaded);
    CMultipleChoiceDecorator* d = D(back);
    // Read starts from an empty choice, which reports multiple choice, so this kind can only have
    // come from the saved text.
    EXPECT_EQ(ANNOTATION_MULTIPLESELECTION, back->GetAnnotationType());
    EXPECT_EQ(3u, d->GetCount());
    EXPECT_TRUE(d->GetSelectedLook());
    CStringProp label(PROPERTYID(94));
    ASSERT_EQ(S_OK, back->GetProperty(&label));
    EXPECT_EQ(CAtlString(L"A"), label.m_Value);
    CStringAProp vote(PROPERTYID(76));
    ASSERT_EQ(S_OK, back->GetProperty(&vote));
    EXPECT_NE(-1, vote.m_Value.Find("vote"));
    MultipleChoiceExpectRect(Raw(D(made)->GetCurrentButton()), Raw(d->GetCurrentButton()), "button kept");
    // Through the factory as well.
    CComPtr<IAnnotation4Base> read;
    // Here the reader gets no object to fill and has to pick the class from the XML alone.
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.c_str(), nullptr, &read.p, false));
    ASSERT_TRUE(D(read));
}

TEST_F(CMultipleChoiceDecoratorFixture, LoadingOlderAndOddForms)
{
    CComPtr<IAnnotation4Base> made = Made("choice");
    std::string saved = Saved(made);
    // No direction: left to right.
    const std::string direction = "language_direction=\"1\"";
    std::string noDirection = saved;
    // The attribute must be present: if find came back with npos, erase would throw.
    // SavedFormBothWays checks that this text is written.
    noDirection.erase(noDirection.find(direction), direction.size());
    CComPtr<IAnnotation4Base> back = Read(noDirection);
    ASSERT_TRUE(back);
    EXPECT_TRUE(D(back)->GetLanguageDirection());

    // A button group with neither ellipses nor paths at its top: no looks,
    // the loaded button stays.
    CComPtr<IAnnotation4Base> square = Made("selection");
    // Being selected makes the difference: SavedFormBothWays saves an unselected selection, and
    // there the looks come back.
    square->PutProperty(CBoolProp(PROPERTYID(93), true));
    back = Read(Saved(square));
    ASSERT_TRUE(back);
    EXPECT_FALSE(D(back)->GetSelectedLook());
    EXPECT_FALSE(D(back)->GetUnselectedLook());
    EXPECT_TRUE(D(back)->GetCurrentButton());
    EXPECT_EQ(3u, D(back)->GetCount());

    // Label and body only, no button group: a round button is added; with
    // two parts the choice is refused.
    TiXmlDocument document;
    {
        // The guard lives in its own block and is gone before Read sets up another one, while the
        // document outlives it to be edited below.
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(document, CAtlStringA(saved.c_str())));
    }
    TiXmlElement* root = document.RootElement();
    TiXmlElement* last = nullptr;
    // The parts are saved in the order label, body, button, so the last child element is the
    // button's group.
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
        last = e;
    ASSERT_TRUE(last && std::string(last->Value()) == "g");
    // RemoveChild also deletes the element, so last must not be used after this.
    root->RemoveChild(last);
    TiXmlPrinter printer;
    document.Accept(&printer);
    HRESULT loaded = S_OK;
    back = Read(printer.CStr(), &loaded);
    ASSERT_TRUE(back);
    EXPECT_EQ(S_OK, loaded);
    EXPECT_EQ(3u, D(back)->GetCount());
    EXPECT_EQ(D(back)->GetUnselectedLook(), D(back)->GetSubAnnotationByIndex(2));
    // Drop the body too and put a button group back: two parts.
    TiXmlElement* body = nullptr;
    // With the group gone, the last child is now the body, found by the same walk.
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
        body = e;
    root->RemoveChild(body);
    TiXmlDocument look;
    {
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(look, CAtlStringA(CMultipleChoiceDecorator::RoundLookXml(false))));
    }
    // InsertEndChild puts in a copy, so the look's document keeps its own element. The root now
    // has a label and a button group but no body.
    root->InsertEndChild(*look.RootElement());
    // A new printer is needed, since a printer adds to the text it already holds.
    TiXmlPrinter again;
    document.Accept(&again);
    back = Read(again.CStr(), &loaded);
    EXPECT_EQ(E_INVALIDARG, loaded);
}

// Covers both ways the utilities make a choice: from texts with a format, and around an annotation
// that already exists.
TEST_F(CMultipleChoiceDecoratorFixture, UtilitiesMakeChoices)
{
    CComPtr<IAnnotation4Base> made = CQuestionUtilities::CreateQuestionChoiceAnnotation(
        2, L"B", L"Venus", "selection", nullptr, nullptr, false);
    ASSERT_TRUE(D(made));
    EXPECT_EQ(ANNOTATION_MULTIPLESELECTION, made->GetAnnotationType());
    // The number passed as the first argument is read back as the raw label.
    EXPECT_EQ(2, CQuestionUtilities::GetRawChoiceLabel(made));
    CStringAProp value(PROPERTYID(106));
    ASSERT_EQ(S_OK, made->GetProperty(&value));
    // The test never puts property 106, so a value here shows that the choice comes from the
    // utility already filled in.
    EXPECT_FALSE(value.m_Value.IsEmpty());

    CComPtr<IAnnotation4Base> around = CQuestionUtilities::CreateQuestionChoiceAnnotation(
        Box(RectF(100, 100, 80, 30)), L"C", "choice", nullptr, false);
    ASSERT_TRUE(D(around));
    EXPECT_EQ(3u, D(around)->GetCount());
    // Unlike CreateNewChoice with an object, which leaves the button part empty, the utility also
    // supplies the button, and it is the one at index 2.
    EXPECT_TRUE(D(around)->GetCurrentButton());
    EXPECT_EQ(D(around)->GetCurrentButton(), D(around)->GetSubAnnotationByIndex(2));
}

} // namespace
