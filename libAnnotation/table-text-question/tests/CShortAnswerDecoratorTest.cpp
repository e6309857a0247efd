// The short-answer decorator: its children, properties, layout, the
// edition's gates, the saved form both ways and hostile input.

#include "CShortAnswerDecorator.h"
#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CCorrectnessProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "GXTestCanvas.h"
#include "GermanProcessLocale.h"
#include "IAnnotationConnection.h"
#include "IORVANXMLWriter.h"
#include "IRedrawAdvise.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "Voxtal/SuiteFeatures.h"
#include "tinyxml.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// No picture object lives below this library: the tests stand one in.
CComPtr<IAnnotation4Base> ShortAnswerPictureMaker(ITempFileManager*)
{
    // Attach takes over the reference the new object starts with. Assigning the raw pointer would
    // add a second one that nobody releases.
    CComPtr<IAnnotation4Base> made;
    made.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    return made;
}

// Stands in for the host page. It keeps the ids in order with repeats, so a test can tell which
// object asked and how often; requests for a rectangle are merely counted.
class ShortAnswerRedraws : public IRedrawAdvise {
public:
    void RequestRedraw(unsigned int id) override { ids.push_back(id); }
    void RequestRedraw(tagRECT) override { ++rects; }
    std::vector<unsigned int> ids;
    int rects = 0;
};

// Saves what it is told to, or fails, or writes nothing.
class ShortAnswerSavingBox : public TestBox {
public:
    // The result and the writing are independent, so a box can succeed, fail after writing, or
    // report success without having written anything.
    explicit ShortAnswerSavingBox(HRESULT answer, bool write = true)
        : TestBox(ANNOTATION_TEXT)
        , m_answer(answer)
        , m_write(write)
    {
    }
    // On failure the markup is written first and the error returned afterwards. The writer then
    // already holds part of the output, which is the hard case for the caller.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        if (m_write)
            TestBox::SaveToXML(flavour, writer, index);
        return m_answer;
    }

private:
    HRESULT m_answer;
    bool m_write;
};

// Translates the prompt alone. For other texts the null string tells Qt that this translator has
// no entry.
class ShortAnswerTranslator : public QTranslator {
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QString::fromUtf8(source) == "Students type their answers here"
            ? QStringLiteral("Type & <send>")
            : QString();
    }
    // A translator that has loaded no file reports itself as empty, and installTranslator answers
    // false for an empty one. Without this override the installation check in the test would fail.
    bool isEmpty() const override { return false; }
};

// Sets up what the decorator needs to build itself: the registered types, a maker for its picture
// and an edition in which the box is drawn and can be hit.
class CShortAnswerDecoratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        // Has to be in place before the first Made(), because the decorator holds a picture object
        // as its first child.
        RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &ShortAnswerPictureMaker);
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::ResponseKQ1));
    }
    void TearDown() override
    {
        RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);
        Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::Response);
    }
    static CComPtr<IAnnotation4Base> Made(ANNOTATION_TYPE type = ANNOTATION_SHORTANSWERNUMERIC)
    {
        return CreateAnnotationObject(type, nullptr);
    }
    // Gives null for a null object or another class, so a test that reads objects from XML should
    // assert the result before using it.
    static CShortAnswerDecorator* D(IAnnotation4Base* object)
    {
        return dynamic_cast<CShortAnswerDecorator*>(object);
    }
    static RectF Raw(IAnnotation4Base* object)
    {
        RectF r;
        object->get_RawPosition(&r);
        return r;
    }
    // Uses EXPECT because the fatal ASSERT macros work only in functions that return void. After a
    // failure the test goes on with whatever text was produced.
    static std::string Saved(IAnnotation4Base* object)
    {
        CAtlStringA xml;
        EXPECT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT));
        return xml.GetString();
    }
    // A failed read shows only as a null pointer, since the result code is dropped.
    static CComPtr<IAnnotation4Base> Read(const std::string& xml)
    {
        CComPtr<IAnnotation4Base> made;
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.c_str(), nullptr, &made.p, false);
        return made;
    }
    static CAtlString Text(IAnnotation4Base* object)
    {
        return object ? object->getPlainText() : CAtlString();
    }
};

// A decorator from the factory has two children: the picture at index 0 and the answer box at
// index 1, which is also the wrapped annotation.
TEST_F(CShortAnswerDecoratorFixture, FactoryMadeBox)
{
    CComPtr<IAnnotation4Base> made = Made();
    CShortAnswerDecorator* d = D(made);
    ASSERT_TRUE(d);
    EXPECT_EQ(ANNOTATION_SHORTANSWERNUMERIC, made->GetAnnotationType());
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, d->GetSubAnnotationByIndex(0)->GetAnnotationType());
    CComPtr<IAnnotation4Base> box = d->GetSubAnnotationByIndex(1);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.p, d->GetWrappedAnnotation().p);
    EXPECT_EQ(ANNOTATION_TEXT, box->GetAnnotationType());
    const RectF border = Raw(box);
    // The size follows from the path in the default markup: 448.38 - 102.00 = 346.38 wide and
    // 233.38 - 164.00 = 69.38 high.
    EXPECT_NEAR(346.38, border.Width, 0.01);
    EXPECT_NEAR(69.38, border.Height, 0.01);
    // The decorator reports the rectangle of its box; the picture does not widen it.
    EXPECT_EQ(border, Raw(made));
    EXPECT_STREQ(L"Students type their answers here", Text(box).GetString());
    CFontInfoProp font;
    ASSERT_EQ(S_OK, box->GetProperty(&font));
    EXPECT_STREQ(L"Arial", font.m_Value.m_Face.GetString());
    const std::string saved = Saved(box);
    EXPECT_NE(std::string::npos, saved.find("font-family=\"Arial\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("font-size=\"16")) << saved;
    EXPECT_NE(std::string::npos, saved.find("fill=\"#808080\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("stroke=\"#808080\"")) << saved;
    EXPECT_EQ(ANNOTATION_SHORTANSWER, Made(ANNOTATION_SHORTANSWER)->GetAnnotationType());
}

TEST_F(CShortAnswerDecoratorFixture, Children)
{
    CComPtr<IAnnotation4Base> made = Made();
    CShortAnswerDecorator* d = D(made);
    // The count is 0 although two children can be reached by index. Code that loops up to
    // GetCount() therefore does not visit them.
    EXPECT_EQ(0u, d->GetCount());
    EXPECT_TRUE(d->GetSubAnnotationByIndex(1));
    // An index past the box throws and does not return null, so callers cannot probe for the end
    // of the list.
    EXPECT_THROW(d->GetSubAnnotationByIndex(2), std::exception);
    CComPtr<IAnnotation4Base> stranger;
    stranger.Attach(new TestBox);
    // A stranger gets index 0, the same answer as the picture. A result of 0 therefore does not
    // prove that the object is a child.
    EXPECT_EQ(0, d->GetIndexForAnnotation(stranger));
    EXPECT_EQ(0, d->GetIndexForAnnotation(d->GetSubAnnotationByIndex(0)));
    EXPECT_EQ(1, d->GetIndexForAnnotation(d->GetSubAnnotationByIndex(1)));
    EXPECT_FALSE(d->HasAnnotation(ANNOTATION_ID()));
    // Only the box can be replaced.
    EXPECT_EQ(E_INVALIDARG, d->InsertAnnotation(stranger, 0));
    EXPECT_EQ(E_INVALIDARG, d->InsertAnnotation(nullptr, 1));
    // Inserting at 1 replaces the box and shifts nothing. The child list and the wrapped
    // annotation must both point to the new object, or drawing and saving could use different
    // boxes.
    EXPECT_EQ(S_OK, d->InsertAnnotation(stranger, 1));
    EXPECT_EQ(stranger.p, d->GetSubAnnotationByIndex(1).p);
    EXPECT_EQ(stranger.p, d->GetWrappedAnnotation().p);
    // The box cannot be taken away, even when it is the current child, so a decorator that has a
    // box keeps one.
    EXPECT_EQ(E_FAIL, d->RemoveAnnotation(stranger));
}

// The decorator answers for several interfaces, including the list and the active content, but it
// is no connection.
TEST_F(CShortAnswerDecoratorFixture, Interfaces)
{
    CComPtr<IAnnotation4Base> made = Made();
    struct Case {
        const _GUID* iid;
        bool answered;
    };
    const Case cases[] = {
        { &UUID_IAnnotationQuestionChoice, true },
        { &UUID_IAnnotation4ActiveContent, true },
        { &IID_IUnknown, true },
        { &UUID_IAnnotation4Base, true },
        { &UUID_IAnnotation4List, true },
        { &UUID_IAnnotationConnection, false },
    };
    for (const Case& c : cases) {
        // Starts as a non-null pattern so that a refusal is seen to clear the output, as COM
        // requires.
        void* out = reinterpret_cast<void*>(1);
        const HRESULT answer = made->QueryInterface(*c.iid, &out);
        EXPECT_EQ(c.answered ? S_OK : E_NOINTERFACE, answer);
        EXPECT_EQ(c.answered, out != nullptr);
        // A successful QueryInterface adds a reference, which has to be given back here or the
        // object would outlive the test.
        if (out && c.answered)
            static_cast<IUnknown*>(out)->Release();
    }
}

// Property 101 decides which class name is saved, while the annotation type stays as constructed.
// The two can therefore disagree in a live object, and the type follows the class only when the
// saved form is read again.
TEST_F(CShortAnswerDecoratorFixture, NumericFlagChangesTheClassOnly)
{
    CComPtr<IAnnotation4Base> made = Made();
    EXPECT_NE(std::string::npos, Saved(made).find("class=\"shortanswernumeric\""));
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(101), false)));
    EXPECT_NE(std::string::npos, Saved(made).find("<g class=\"shortanswer\""));
    EXPECT_EQ(ANNOTATION_SHORTANSWERNUMERIC, made->GetAnnotationType());
    // Seeded with true, so the false that is expected must come from the getter.
    CBoolProp numeric(PROPERTYID(101), true);
    EXPECT_EQ(S_OK, made->GetProperty(&numeric));
    EXPECT_FALSE(numeric.m_Value);
}

// Follows an answer through property 106: it becomes the text of the box, can be read back, and
// asks the host for a redraw only when it changes.
TEST_F(CShortAnswerDecoratorFixture, AnswerValue)
{
    CComPtr<IAnnotation4Base> made = Made();
    CShortAnswerDecorator* d = D(made);
    ShortAnswerRedraws redraws;
    d->RegisterAppRequest(&redraws);
    // Property 7 supplies the id carried by the redraw request; it is put before the answer so
    // that 42 arrives at the host.
    made->PutProperty(CLongProp(PROPERTYID(7), 42));
    const RectF before = Raw(d->GetWrappedAnnotation());
    ASSERT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(106), L"3.25")));
    ASSERT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(106), L"3.25")));
    // The same answer was put twice, yet there is one request: the second put finds nothing
    // changed.
    EXPECT_EQ(std::vector<unsigned int> { 42 }, redraws.ids);
    // A new answer changes the text and leaves the box where it was, at the same size.
    EXPECT_EQ(before, Raw(d->GetWrappedAnnotation()));
    EXPECT_STREQ(L"3.25", Text(d->GetWrappedAnnotation()).GetString());
    CStringProp value(PROPERTYID(106));
    EXPECT_EQ(S_OK, made->GetProperty(&value));
    EXPECT_STREQ(L"3.25", value.m_Value.GetString());
    // The response text asks a redraw when it changes, not otherwise.
    made->PutProperty(CStringProp(PROPERTYID(121), L"ready"));
    // The second identical put adds nothing: the count goes from 1 to 2 and not to 3.
    made->PutProperty(CStringProp(PROPERTYID(121), L"ready"));
    EXPECT_EQ(2u, redraws.ids.size());
    // Leaving the page forgets the host.
    made->GoingOutOfScope();
    // The host is forgotten but the object still works: the answer is stored and shown in the box
    // while the number of requests stays at 2.
    made->PutProperty(CStringProp(PROPERTYID(106), L"4"));
    EXPECT_EQ(2u, redraws.ids.size());
    EXPECT_STREQ(L"4", Text(d->GetWrappedAnnotation()).GetString());
}

// No host is registered here, so the request for a redraw has nobody to go to and the put must
// still succeed.
TEST_F(CShortAnswerDecoratorFixture, AnswerValueWithoutHost)
{
    CComPtr<IAnnotation4Base> made = Made(ANNOTATION_SHORTANSWER);
    CShortAnswerDecorator* d = D(made);
    ASSERT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(106), L"Paris")));
    EXPECT_STREQ(L"Paris", Text(d->GetWrappedAnnotation()).GetString());
    // Locks reach the box too.
    ASSERT_EQ(S_OK, made->PutProperty(CLongProp(PROPERTYID(5), 4)));
    CLongProp locks(PROPERTYID(5));
    // Reads from the box and not from the decorator, which shows that the value was passed down.
    d->GetWrappedAnnotation()->GetProperty(&locks);
    EXPECT_EQ(4, locks.m_Value);
}

// Setting the text lays it out again within the size of the box. At 1e30 a conversion to whole
// pixels would overflow, so the size has to be limited for the layout while the stored rectangle
// stays as it was.
TEST_F(CShortAnswerDecoratorFixture, HugeBoxTakesAnAnswer)
{
    CComPtr<IAnnotation4Base> made = Made();
    CShortAnswerDecorator* d = D(made);
    // A page may say anything; the edit control's limits hold.
    d->GetWrappedAnnotation()->put_RawPosition(0, 0, 1e30f, 1e30f, true);
    const RectF before = Raw(made);
    EXPECT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(106), L"7")));
    EXPECT_EQ(before, Raw(made));
    EXPECT_STREQ(L"7", Text(d->GetWrappedAnnotation()).GetString());
}

// Shows how the space is shared once a correctness mark is present: the mark stands on the left
// and the box moves to the right of it.
TEST_F(CShortAnswerDecoratorFixture, LayoutWithMark)
{
    CComPtr<IAnnotation4Base> made = Made();
    CShortAnswerDecorator* d = D(made);
    CCorrectnessProp feedback;
    // Putting the correctness property is what creates the mark; the group is read back only after
    // that.
    ASSERT_EQ(S_OK, made->PutProperty(feedback));
    CComPtr<IAnnotation4Base> mark = d->GetFeedbackGroup();
    ASSERT_TRUE(mark);
    // The mark is given a round size of 20 by 20 so that the positions below can be worked out by
    // hand.
    mark->put_RawPosition(0, 0, 20, 20, true);
    ASSERT_EQ(S_OK, made->put_RawPosition(100, 50, 400, 110, true));
    const RectF box = Raw(d->GetWrappedAnnotation());
    // The outer left edge is 100 and the mark takes 100 to 120, so the box starts at 125, leaving
    // 5 units between them. The decorator then reports the box alone, without the mark.
    EXPECT_NEAR(125, box.X, 0.01);
    EXPECT_EQ(box, Raw(made));
    const RectF at = Raw(mark);
    EXPECT_NEAR(100, at.X, 0.01);
    // The top of the mark sits at 80, halfway between 50 and 110, and its bottom at 100. Its size
    // is not stretched to the new height.
    EXPECT_NEAR(80, at.Y, 0.01);
    EXPECT_NEAR(120, at.GetRight(), 0.01);
    EXPECT_NEAR(100, at.GetBottom(), 0.01);
}

TEST_F(CShortAnswerDecoratorFixture, PuttingBackWhatWasReadMovesNothing)
{
    CComPtr<IAnnotation4Base> made = Made();
    const RectF before = Raw(made);
    // Repeated three times and compared exactly, so even a small shift on each round trip would
    // add up and show.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(S_OK, made->put_RawPosition(Raw(made)));
    EXPECT_EQ(before, Raw(made));
}

// The edition decides whether the box is drawn and whether it reacts to the pointer. The same
// object is used for all modes, so the decision has to be taken at each call and not once at
// construction.
TEST_F(CShortAnswerDecoratorFixture, GatesByEdition)
{
    CComPtr<IAnnotation4Base> made = Made();
    const RectF box = Raw(made);
    // Moves the corner of the box to (10, 10). With its default size it then ends near (356, 79),
    // so (50, 40) lies inside, (390, 95) outside, and all of it fits on the 400 by 100 canvas.
    made->OffsetBoundingRect(-box.X + 10, -box.Y + 10);
    const PointF inside(50, 40);
    struct Case {
        Voxtal::SuiteFeatures::Enumeration mode;
        bool drawn, passive;
    };
    // Response and KQ2 hold decision 19 and not 28; KQ1 the other way.
    const Case cases[] = {
        { Voxtal::SuiteFeatures::Response, false, true },
        { Voxtal::SuiteFeatures::ResponseKQ1, true, false },
        { Voxtal::SuiteFeatures::ResponseKQ2, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(c.mode));
        {
            mosaiq::test::GXTestCanvas canvas(400, 100);
            EXPECT_EQ(S_OK, made->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 100), false, 1));
            // Drawing answers S_OK even when the edition suppresses it, so the pixels that differ
            // from white are counted instead. The threshold of 50 asks for a real drawing and not
            // a stray pixel.
            EXPECT_EQ(c.drawn, mosaiq::test::countInk(canvas.finish(), 0xFFFFFFFF) > 50);
        }
        CAtlString target;
        // In a passive edition a point well inside the box hits nothing, so a click goes past it.
        // The outside point must miss in all three editions.
        EXPECT_EQ(c.passive, made->HitTestAnnotationAgainstPoint(inside, 1, ~0ull, target) == HITTEST_NONE);
        EXPECT_EQ(HITTEST_NONE, made->HitTestAnnotationAgainstPoint(PointF(390, 95), 1, ~0ull, target));
        {
            // A new canvas, so that ink from the first drawing is not counted again. Selection and
            // highlight must stay invisible whenever the box cannot be hit.
            mosaiq::test::GXTestCanvas canvas(400, 100);
            EXPECT_EQ(S_OK, made->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ull, true, Color(0xFF0000FF)));
            EXPECT_EQ(S_OK, made->DrawAnnotationHighlight(canvas.gc, 1));
            EXPECT_EQ(!c.passive, mosaiq::test::countInk(canvas.finish(), 0xFFFFFFFF) > 50);
        }
    }
}

// Saves an object, checks the markup, and builds a second object from it that must match the
// first.
TEST_F(CShortAnswerDecoratorFixture, SavedFormBothWays)
{
    CComPtr<IAnnotation4Base> made = Made(ANNOTATION_SHORTANSWER);
    // False is put because the direction defaults to true when the attribute cannot be read; a
    // lost attribute would otherwise go unnoticed.
    made->PutProperty(CBoolProp(PROPERTYID(122), false));
    made->PutProperty(CStringProp(PROPERTYID(106), L"Mars"));
    const std::string saved = Saved(made);
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(document, CAtlStringA(saved.c_str()))) << saved;
    }
    TiXmlElement* root = document.RootElement();
    EXPECT_STREQ("g", root->Value());
    EXPECT_STREQ("shortanswer", root->Attribute("class"));
    EXPECT_STREQ("0", root->Attribute("language_direction"));
    EXPECT_TRUE(root->Attribute("xml:id"));
    ASSERT_TRUE(root->FirstChildElement());
    // The box is the one child in the markup. The picture is left out, and the reader has to make
    // it anew, which the check on index 0 of the second object confirms.
    EXPECT_FALSE(root->FirstChildElement()->NextSiblingElement());
    EXPECT_STREQ("textshape", root->FirstChildElement()->Attribute("class"));
    EXPECT_EQ(std::string::npos, saved.find("DefaultImage"));

    CComPtr<IAnnotation4Base> again = Read(saved);
    CShortAnswerDecorator* d = D(again);
    ASSERT_TRUE(d);
    EXPECT_EQ(ANNOTATION_SHORTANSWER, again->GetAnnotationType());
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, d->GetSubAnnotationByIndex(0)->GetAnnotationType());
    EXPECT_STREQ(L"Mars", Text(d->GetSubAnnotationByIndex(1)).GetString());
    EXPECT_EQ(d->GetSubAnnotationByIndex(1).p, d->GetWrappedAnnotation().p);
    // The box read from the markup must replace the default one and not be added after it, so
    // there is still no index 2.
    EXPECT_THROW(d->GetSubAnnotationByIndex(2), std::exception);
    CBoolProp direction(PROPERTYID(122), true);
    again->GetProperty(&direction);
    EXPECT_FALSE(direction.m_Value);
    EXPECT_EQ(Raw(made), Raw(again));
    // Upper-case classes read too.
    std::string upper
        = std::regex_replace(saved, std::regex("class=\"shortanswer\""), "class=\"ShortAnswerNumeric\"");
    // The class name is compared without regard to case, and it alone decides the type: the same
    // body now yields the numeric object.
    CComPtr<IAnnotation4Base> numeric = Read(upper);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(ANNOTATION_SHORTANSWERNUMERIC, numeric->GetAnnotationType());
}

// A German locale writes 346.38 as 346,38 and may stop reading a number at the full stop. The
// default box is built from markup and the saved form is read back, so both directions would show
// a wrong size if the locale leaked in.
TEST_F(CShortAnswerDecoratorFixture, GermanLocale)
{
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    ASSERT_TRUE(german.available());
    CComPtr<IAnnotation4Base> made = Made();
    const RectF border = Raw(made);
    EXPECT_NEAR(346.38, border.Width, 0.01);
    EXPECT_NEAR(69.38, border.Height, 0.01);
    made->put_RawPosition(100.5f, 50.25f, 400.75f, 120.5f, true);
    CComPtr<IAnnotation4Base> again = Read(Saved(made));
    ASSERT_TRUE(again);
    // The tolerance of 1 covers rounding in the saved numbers; a lost decimal separator would be
    // off by far more.
    EXPECT_NEAR(Raw(made).X, Raw(again).X, 1);
    EXPECT_NEAR(Raw(made).Width, Raw(again).Width, 1);
}

// Saved forms with bad attributes, markup inside the text or no box at all must still give a
// usable object, never a null one.
TEST_F(CShortAnswerDecoratorFixture, HostileSavedForms)
{
    struct Case {
        const char* xml;
        bool direction;
        const wchar_t* text;
    };
    const std::string box = Saved(D(Made())->GetWrappedAnnotation());
    // The prompt is swapped for an escaped script element. After reading, it must appear as plain
    // characters in the box and not as an element of its own.
    const std::string markup = std::regex_replace(
        box, std::regex("Students type their answers here"), "&lt;script&gt;alert(1)&lt;/script&gt;");
    // A direction that is no number, too large or empty falls back to true. " -0" does parse, as
    // zero, despite the space and the sign, and so gives false. An element without a child gives
    // an object whose box has no text.
    const std::vector<std::pair<std::string, Case>> cases = {
        { "<g class=\"shortanswer\" language_direction=\"banana\">" + box + "</g>",
            { nullptr, true, L"Students type their answers here" } },
        { "<g class=\"shortanswer\" language_direction=\"99999999999999999999\">" + box + "</g>",
            { nullptr, true, L"Students type their answers here" } },
        { "<g class=\"shortanswer\" language_direction=\"0\">" + markup + "</g>",
            { nullptr, false, L"<script>alert(1)</script>" } },
        { "<g class=\"shortanswer\" language_direction=\"\"/>", { nullptr, true, L"" } },
        { "<g class=\"shortanswer\" language_direction=\" -0\"/>", { nullptr, false, L"" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CComPtr<IAnnotation4Base> read = Read(c.first);
        ASSERT_TRUE(read);
        CBoolProp direction(PROPERTYID(122));
        read->GetProperty(&direction);
        EXPECT_EQ(c.second.direction, direction.m_Value);
        EXPECT_STREQ(c.second.text, Text(D(read)->GetWrappedAnnotation()).GetString());
        // Whatever was read saves and reads again.
        CAtlStringA xml;
        // Saving is allowed to fail for some of these objects, so the second read is required only
        // where there is something to read.
        if (SUCCEEDED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(read, xml, XSAVE_DEFAULT))) {
            EXPECT_TRUE(Read(xml.GetString()));
        }
    }
}

// Walks through the creation styles: taking the given object, building around it, and falling back
// to the default box when the source or the style is of no use.
TEST_F(CShortAnswerDecoratorFixture, Styles)
{
    // Style 0 takes the object as it is.
    CComPtr<IAnnotation4Base> own;
    own.Attach(new TestBox(ANNOTATION_TEXT));
    CShortAnswerDecorator taken(own, false, SHORTANSWERCREATE_USE_OBJECT);
    // Pointer identity is the point: style 0 wraps the very object it was given, with no copy, so
    // later changes to it show through the decorator.
    EXPECT_EQ(own.p, taken.GetWrappedAnnotation().p);
    EXPECT_EQ(ANNOTATION_SHORTANSWER, taken.GetAnnotationType());

    // Style 1: a source that saves nothing is taken over.
    CComPtr<IAnnotation4Base> silent;
    // This source reports success but writes no markup. A copy is made by way of the saved form,
    // so with nothing to read back the source itself is wrapped.
    silent.Attach(new ShortAnswerSavingBox(S_OK, false));
    CShortAnswerDecorator over(silent, true, SHORTANSWERCREATE_AROUND_OBJECT);
    EXPECT_EQ(silent.p, over.GetWrappedAnnotation().p);

    // Style 1 from a short-answer object copies its box.
    CComPtr<IAnnotation4Base> source = Made();
    source->PutProperty(CStringProp(PROPERTYID(106), L"12"));
    CShortAnswerDecorator copied(source, true, SHORTANSWERCREATE_AROUND_OBJECT);
    ASSERT_TRUE(copied.GetWrappedAnnotation());
    // A different pointer with the same text: the box of the source was copied, so the two
    // decorators do not share one and can be changed apart.
    EXPECT_NE(D(source)->GetWrappedAnnotation().p, copied.GetWrappedAnnotation().p);
    EXPECT_STREQ(L"12", Text(copied.GetWrappedAnnotation()).GetString());

    // A source that is no short-answer object, and an unknown style, get
    // the default box.
    CComPtr<IAnnotation4Base> stranger;
    stranger.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    CShortAnswerDecorator fallback(stranger, true, SHORTANSWERCREATE_AROUND_OBJECT);
    EXPECT_STREQ(L"Students type their answers here", Text(fallback.GetWrappedAnnotation()).GetString());
    // 7 is no known style. It leads to the default box, like an unsuitable source, and not to a
    // decorator without a box.
    CShortAnswerDecorator unknown(stranger, true, SHORTANSWERCREATESTYLE(7));
    EXPECT_STREQ(L"Students type their answers here", Text(unknown.GetWrappedAnnotation()).GetString());
    // Even the style that takes the object as it is must end up with a box when the object is
    // null.
    CShortAnswerDecorator empty(CComPtr<IAnnotation4Base>(), true, SHORTANSWERCREATE_USE_OBJECT);
    EXPECT_TRUE(empty.GetWrappedAnnotation());
}

TEST_F(CShortAnswerDecoratorFixture, PlainTextBoxSurvivesSaving)
{
    // The words contain tags and an entity that are meant literally. In the saved form "&amp;" has
    // to become "&amp;amp;"; escaping once too little or too often would change the text on the
    // way back.
    CAtlString words = L"Paris <b>&amp;</b> Lyon";
    CFontInfo font(L"Arial", 1, 18, false, false, false, 0);
    CComPtr<IAnnotation4Base> text = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 300, 400, true);
    CComPtr<IAnnotation4Base> made;
    // The class has several interface bases, so the cast names the one whose pointer is to be held
    // before Attach takes over the reference.
    made.Attach(
        static_cast<IAnnotation4Base*>(new CShortAnswerDecorator(text, false, SHORTANSWERCREATE_USE_OBJECT)));
    CComPtr<IAnnotation4Base> again = Read(Saved(made));
    ASSERT_TRUE(D(again));
    EXPECT_STREQ(L"Paris <b>&amp;</b> Lyon", Text(D(again)->GetWrappedAnnotation()).GetString());
    EXPECT_EQ(Raw(made), Raw(again));
}

// When saving the box fails, the decorator must still close its own element; otherwise whatever is
// written next would end up inside it.
TEST_F(CShortAnswerDecoratorFixture, FailedBoxSaveClosesTheElement)
{
    CComPtr<IAnnotation4Base> failing;
    failing.Attach(new ShortAnswerSavingBox(E_OUTOFMEMORY));
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(
        new CShortAnswerDecorator(failing, true, SHORTANSWERCREATE_USE_OBJECT)));
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    // The error of the box is passed on unchanged and not replaced by a general one, so the caller
    // learns the cause.
    EXPECT_EQ(E_OUTOFMEMORY, made->SaveToXML(XSAVE_DEFAULT, writer, 0));
    const CAtlStringA written = writer->get_output();
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    EXPECT_TRUE(guard.Parse(document, written)) << written.GetString();
}

TEST_F(CShortAnswerDecoratorFixture, DefaultBoxText)
{
    // The template with the default look, byte for byte.
    const std::string expected
        = "<g class=\"textshape\" layoutx=\"0.00\" layouty=\"0.00\" layoutwidth=\"1.00\" "
          "layoutheight=\"1.00\"><path fill-rule=\"evenodd\" d=\"M102.00 164.00 L448.38 "
          "164.00 L448.38 233.38 L102.00 233.38 z\" fill=\"none\" st_id=\"3\" "
          "stroke=\"#808080\" stroke-width=\"1\" stroke-dasharray=\"3,1\" "
          "transform=\"rotate(0.00,275.19,198.69)\" /><text transform=\"translate(102,164) "
          "rotate(0,173,35) scale(1.000,1.000)\" fill=\"#ff0000\" theme_anno_style=\"0\" "
          "editwidth=\"251.38\" editheight=\"23.00\" forcewidth=\"1\" textdirection=\"0\">"
          "<tspan justification=\"center\" bullet=\"0\"><tspan> <tspan x=\"66.00\" "
          "y=\"15.00\" font-family=\"Arial\" font-size=\"16\" fill=\"#808080\" "
          "xml:id=\"DefaultText\">Students type their answers here</tspan> </tspan> "
          "</tspan> </text> </g>";
    const ShortAnswerAttribute look = CQuestionUtilities::GetDefaultShortAnswerAttribute();
    EXPECT_EQ(expected,
        std::string(CShortAnswerDecorator::DefaultAnswerBoxXml(look.prompt, look.color, look.face, look.size)
                        .GetString()));
    // "%" stays a plain character; outside text is escaped.
    const std::string odd
        = CShortAnswerDecorator::DefaultAnswerBoxXml("50% \"sure\"", 0xFF123456u, "A&B <Sans>", 9)
              .GetString();
    EXPECT_NE(std::string::npos, odd.find("font-family=\"A&amp;B &lt;Sans&gt;\""));
    EXPECT_NE(std::string::npos, odd.find(">50% &quot;sure&quot;</tspan>"));
    // The colour is given with its alpha byte in front; the markup keeps only the last six digits,
    // so 0xFF123456 becomes #123456.
    EXPECT_NE(std::string::npos, odd.find("stroke=\"#123456\""));
    const std::string image = CShortAnswerDecorator::DefaultImageXml().GetString();
    // Position 0 means the markup starts with this text. Only the beginning of the picture data is
    // compared.
    EXPECT_EQ(0u,
        image.find("<image transform=\"rotate(0.00,421.00,98.00)\" xml:id=\"DefaultImage\" x=\"430.00\" "
                   "y=\"81.00\" width=\"13.00\" height=\"13.00\" xlink:href=\"data:;base64,iVBORw0KGgo"));
    // The closing three characters must be the very last ones, so nothing follows the element.
    EXPECT_EQ(image.size() - 3, image.rfind("\"/>"));
}

// The translated prompt goes through the XML template on its way into the box. It therefore has to
// be escaped there, or the ampersand and "<send>" would break the markup.
TEST_F(CShortAnswerDecoratorFixture, TranslatedPlaceholderIsText)
{
    ShortAnswerTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    CComPtr<IAnnotation4Base> made = Made(ANNOTATION_SHORTANSWER);
    // Removed right after the object is made and before the first assert, so that a failure cannot
    // leave the translator installed for other tests. The text must have been fetched during
    // construction.
    QCoreApplication::removeTranslator(&translator);
    ASSERT_TRUE(made);
    CComPtr<IAnnotation4Base> box = D(made)->GetWrappedAnnotation();
    ASSERT_TRUE(box);
    EXPECT_STREQ(L"Type & <send>", Text(box).GetString());
    // The box still takes an answer, so it is a working text box and not just a readable one.
    EXPECT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(106), L"x")));
}

// The default constructor makes no children. Calls that need the box must answer E_FAIL, and those
// that need the child list throw.
TEST_F(CShortAnswerDecoratorFixture, DefaultConstructorFailsSafely)
{
    CShortAnswerDecorator* bare = new CShortAnswerDecorator;
    CComPtr<IAnnotation4Base> owner;
    // Takes over the first reference, so the object is released at the end of the test; the raw
    // pointer stays valid only as long as this owner does.
    owner.Attach(static_cast<IAnnotation4Base*>(bare));
    EXPECT_EQ(ANNOTATION_SHORTANSWERNUMERIC, bare->GetAnnotationType());
    mosaiq::test::GXTestCanvas canvas(20, 20);
    RectF r;
    EXPECT_EQ(E_FAIL, bare->get_RawPosition(&r));
    EXPECT_EQ(E_FAIL, bare->put_RawPosition(0, 0, 10, 10, true));
    EXPECT_EQ(E_FAIL, bare->DrawAnnotation(canvas.gc, RectF(0, 0, 20, 20), false, 1));
    EXPECT_EQ(E_FAIL, bare->DrawAnnotationHighlight(canvas.gc, 1));
    EXPECT_EQ(E_FAIL, bare->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ull, true, Color(0)));
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_EQ(E_FAIL, bare->SaveToXML(XSAVE_DEFAULT, writer, 0));
    // An answer has to be written into the box, so without one the put fails. The lock property in
    // the next check is kept by the object itself and succeeds.
    EXPECT_EQ(E_FAIL, bare->PutProperty(CStringProp(PROPERTYID(106), L"1")));
    EXPECT_EQ(S_OK, bare->PutProperty(CLongProp(PROPERTYID(5), 1)));
    EXPECT_EQ(0, bare->get_RedrawRect(true, 1).right);
    bare->GoingOutOfScope();
    // Even index 0 throws here, whereas a decorator from the factory returns its picture for it.
    EXPECT_THROW(bare->GetSubAnnotationByIndex(0), std::exception);
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_TEXT));
    // Index 1 is valid only once the children exist. The box cannot be added afterwards in this
    // way, so such an object stays without one.
    EXPECT_THROW(bare->InsertAnnotation(box, 1), std::exception);
}

// The question format chooses the decorator type: numbers and fractions give the numeric one,
// "short-answer" the plain one. The format is compared without regard to case.
TEST_F(CShortAnswerDecoratorFixture, MadeForQuestionFormats)
{
    struct Case {
        const char* format;
        ANNOTATION_TYPE type;
    };
    const Case cases[] = {
        { "numeric", ANNOTATION_SHORTANSWERNUMERIC },
        { "FRACTION", ANNOTATION_SHORTANSWERNUMERIC },
        { "short-answer", ANNOTATION_SHORTANSWER },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CComPtr<IAnnotation4Base> made = CQuestionUtilities::CreateQuestionChoiceAnnotation(
            CComPtr<IAnnotation4Base>(), L"", c.format, nullptr, false);
        ASSERT_TRUE(made);
        EXPECT_EQ(c.type, made->GetAnnotationType());
        CStringAProp record(PROPERTYID(76));
        EXPECT_EQ(S_OK, made->GetProperty(&record));
        // The same label is expected for all three formats; an answer box has no position in a
        // list of choices.
        EXPECT_STREQ("<choicetext label=\"1981\"/>", record.m_Value.GetString());
    }
    // A format that has no answer object yields null, so callers must check the result before
    // using it.
    EXPECT_FALSE(CQuestionUtilities::CreateQuestionChoiceAnnotation(
        CComPtr<IAnnotation4Base>(), L"", "essay", nullptr, false));
    // The source is a numeric object but the flag says false, and the result is the plain type:
    // the flag decides and not the object that is being copied.
    CComPtr<IAnnotation4Base> around = CQuestionUtilities::CreateQuestionShortQuestionAnnotation(
        Made(), false, SHORTANSWERCREATE_AROUND_OBJECT);
    ASSERT_TRUE(around);
    EXPECT_EQ(ANNOTATION_SHORTANSWER, around->GetAnnotationType());
}

} // namespace
