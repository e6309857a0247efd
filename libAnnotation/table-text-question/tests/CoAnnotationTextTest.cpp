// The text object on its own: box and scaling rules, creation by dragging,
// properties, hit tests and its "text" element.

#include "CoAnnotationText.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CFloatProp.h"
#include "CFontInfoProp.h"
#include "CParagraph.h"
#include "CSpanLines.h"
#include "CStringProp.h"
#include "CTSpan.h"
#include "CTextHelper.h"
#include "CTextPropertiesPtr.h"
#include "CXMLAnnotationHelper.h"
#include "CharFormat2.h"
#include "CommaLocale.h"
#include "ITextAnnotation.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "RichTextBuilder.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <locale>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace ttqtest;

namespace {

// An unchecked cast: the object must be a text. The result holds no reference, so the CComPtr has
// to outlive it.
CoAnnotationText* AsText(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationText*>(object.p);
}

// A free text holding "Label" in Arial 12, trimmed (48 x 26 here).
CComPtr<IAnnotation4Base> LabelText()
{
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString words(L"Label");
    CFontInfo font = Arial(12);
    CTextHelper::SetText(object, words, &font, 0, 1000, false);
    return object;
}

RectF Box(const CComPtr<IAnnotation4Base>& object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

// Removes the blank before the attribute too, so that the rest of the element matches a golden
// string exactly.
std::string WithoutIds(std::string xml)
{
    return std::regex_replace(xml, std::regex(" xml:id=\"[^\"]*\""), "");
}

// The object is null when reading failed. Tests that expect a failure pass result and look at the
// code instead.
CComPtr<IAnnotation4Base> FromXml(const std::string& xml, HRESULT* result = nullptr)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object;
    const HRESULT hr
        = CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.c_str(), nullptr, &object, false);
    if (result)
        *result = hr;
    return object;
}

// One row of a table test. The name appears in the failure message, and the check builds its own
// objects, so the order of rows does not matter.
struct TextCase {
    const char* name;
    std::function<void()> check;
};

// An ASSERT inside a check returns from that lambda only, so the cases after it still run. The
// trace adds the name of the case to its failures.
void RunTextCases(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(CoAnnotationTextBox, CreationAndScaling)
{
    RunTextCases({
        { "a click at (100, 100) spans 100 to 500 with the model's height",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                // Read before the click, because creating the text changes the model's width. The
                // box must end up with this same height.
                const float ch = AsText(object)->GetTextProperties()->GetControlHeight();
                object->OnCreateButtonDown(nullptr, 100, 100, 0, 1);
                EXPECT_TRUE(AsText(object)->IsCreating());
                object->OnCreateButtonUp(nullptr, 100, 100, 1);
                EXPECT_FALSE(AsText(object)->IsCreating());
                const RectF r = Box(object);
                EXPECT_FLOAT_EQ(100, r.X);
                EXPECT_FLOAT_EQ(500, r.GetRight());
                // The box is 400 wide as well, so the click leaves the text at scale 1 instead of
                // stretching it.
                EXPECT_FLOAT_EQ(400, AsText(object)->GetTextProperties()->GetControlWidth());
                EXPECT_FLOAT_EQ(ch, r.Height);
            } },
        { "a click at x 700 ends at 800",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                object->OnCreateButtonDown(nullptr, 700, 100, 0, 1);
                object->OnCreateButtonUp(nullptr, 700, 100, 1);
                // The usual 400 would end at 1100. The box is cut at 800 instead, which leaves it
                // 100 wide, and the start stays where the click was.
                EXPECT_FLOAT_EQ(800, Box(object).GetRight());
                EXPECT_FLOAT_EQ(700, Box(object).X);
            } },
        { "a click left of the start goes 60 left",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                object->OnCreateButtonDown(nullptr, 300, 100, 0, 1);
                object->OnCreateButtonUp(nullptr, 280, 100, 1);
                // The 20 units dragged to the left do not set the width: the box runs from 300 -
                // 60 = 240 to the start at 300.
                EXPECT_FLOAT_EQ(240, Box(object).X);
                EXPECT_FLOAT_EQ(300, Box(object).GetRight());
            } },
        { "drags below 16 keep 16, anchored at the larger coordinate",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                object->OnCreateButtonDown(nullptr, 100, 100, 0, 1);
                tagRECT invalid {};
                object->OnCreateMouseMove(nullptr, 105, 103, 0, 1, &invalid);
                RectF r = Box(object);
                // The drag covers 5 by 3 units. The larger coordinates, 105 and 103, stay put and
                // the box grows back from them: 105 - 16 = 89 and 103 - 16 = 87.
                EXPECT_FLOAT_EQ(89, r.X);
                EXPECT_FLOAT_EQ(16, r.Width);
                EXPECT_FLOAT_EQ(87, r.Y);
                EXPECT_FLOAT_EQ(16, r.Height);
                // The area to redraw follows the pointer, 100 to 105, and not the box widened to
                // 16.
                EXPECT_EQ(100, invalid.left);
                EXPECT_EQ(105, invalid.right);
                // The caller may pass no rectangle. The box starts at 100 again, not at 89, so the
                // start of the drag has to be kept apart from the box that was shown.
                object->OnCreateMouseMove(nullptr, 300, 250, 0, 1, nullptr);
                r = Box(object);
                EXPECT_FLOAT_EQ(100, r.X);
                EXPECT_FLOAT_EQ(200, r.Width);
                EXPECT_FLOAT_EQ(150, r.Height);
            } },
        { "a free resize doubles height and scale",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                const RectF before = Box(object);
                const float s = AsText(object)->GetScaling();
                // Bottom equals top, so the height given is zero and plays no part: a free text
                // keeps its proportions and takes its height from the width.
                object->put_RawPosition(10, 10, 10 + 2 * before.Width, 10, true);
                EXPECT_FLOAT_EQ(2 * before.Height, Box(object).Height);
                EXPECT_FLOAT_EQ(2 * s, AsText(object)->GetScaling());
            } },
        { "a sized font resets the scale, a colour keeps it",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                object->PutProperty(CFloatProp(PROPERTYID(31), 2));
                EXPECT_FLOAT_EQ(2, AsText(object)->GetScaling());
                EXPECT_EQ(S_OK, object->PutProperty(CColorProp(PROPERTYID(1), 0x0000FF)));
                // Compared with a tolerance, as the scale may be worked out again when the text is
                // formatted, whereas setting it directly above must give exactly 2.
                EXPECT_NEAR(2, AsText(object)->GetScaling(), 0.001);
                CColorProp colour { PROPERTYID(1) };
                object->GetProperty(&colour);
                EXPECT_EQ(0x0000FFu, colour.m_Value);
                CFontInfo sized;
                // The mask names the size as the only field to apply. A size asked for is the size
                // seen on the page, so the scale of 2 has to go back to 1, or 20 would show as 40.
                sized.m_Mask = FIM_SIZE;
                sized.m_Size = 20;
                EXPECT_EQ(S_OK, object->PutProperty(CFontInfoProp(sized)));
                EXPECT_NEAR(1, AsText(object)->GetScaling(), 0.001);
                CFontInfoProp font;
                object->GetProperty(&font);
                EXPECT_FLOAT_EQ(20, font.m_Value.m_Size);
            } },
        { "property 25 without rich text is refused and changes nothing",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                const RectF before = Box(object);
                // Null is refused before anything is touched, so both the words and the width are
                // checked afterwards.
                EXPECT_EQ(E_INVALIDARG, object->PutProperty(CTextPropertiesPtr(nullptr)));
                EXPECT_EQ(std::wstring(L"Label"), object->getPlainText().GetString());
                EXPECT_FLOAT_EQ(before.Width, Box(object).Width);
            } },
        { "language direction right-aligns and keeps the box",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                const RectF before = Box(object);
                EXPECT_EQ(S_OK, object->PutProperty(CBoolProp(PROPERTYID(122), false)));
                CBoolProp direction { PROPERTYID(122) };
                object->GetProperty(&direction);
                EXPECT_FALSE(direction.m_Value);
                // The direction brings the alignment with it: false, for right to left, also
                // right-justifies the paragraph.
                EXPECT_TRUE(AsText(object)->GetTextProperties()->IsRightJustified());
                EXPECT_FLOAT_EQ(before.Width, Box(object).Width);
            } },
        { "language direction keeps a one-line text's width and scale both ways",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                const float width = AsText(object)->GetTextProperties()->GetControlWidth();
                const float scale = AsText(object)->GetScaling();
                // The same object goes through both directions, so the second pass is the way
                // back. Width and scale were read before the loop, so a small change in each pass
                // would add up and show.
                for (bool leftToRight : { false, true }) {
                    SCOPED_TRACE(leftToRight);
                    EXPECT_EQ(S_OK, object->PutProperty(CBoolProp(PROPERTYID(122), leftToRight)));
                    // Fetched anew in each pass, since setting the direction may replace the
                    // model.
                    const CTextProperties* text = AsText(object)->GetTextProperties();
                    EXPECT_FLOAT_EQ(width, text->GetControlWidth());
                    EXPECT_FLOAT_EQ(scale, AsText(object)->GetScaling());
                    // Right-aligned, the text ends near the right edge.
                    const CTSpan& span = *text->m_Paragraphs[0]->m_Lines[0]->m_Spans[0];
                    EXPECT_GT(span.m_X, 0);
                    EXPECT_LE(span.m_X + span.m_Width, width);
                    if (!leftToRight) {
                        // With the label's width of 48, the span has to end between 40 and 48. The
                        // gap of up to 8 leaves room for the margin of the edit control.
                        EXPECT_GT(span.m_X + span.m_Width, width - 8);
                    }
                }
            } },
        { "shape-only properties answer E_NOTIMPL on a free text",
            [] {
                CComPtr<IAnnotation4Base> object = LabelText();
                CColorProp fill { PROPERTYID(2) };
                // Reading and writing must agree: a free text has no shape to fill, so neither
                // call may pretend to have worked.
                EXPECT_EQ(E_NOTIMPL, object->GetProperty(&fill));
                EXPECT_EQ(E_NOTIMPL, object->PutProperty(fill));
                // Unlike the fill, this one answers S_OK although it has no effect, so the words
                // are compared to show that they were not replaced.
                EXPECT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(27), L"ignored")));
                EXPECT_EQ(std::wstring(L"Label"), object->getPlainText().GetString());
            } },
    });
}

TEST(CoAnnotationTextBox, InterfacesAndFacet)
{
    CComPtr<IAnnotation4Base> object = LabelText();
    ITextAnnotation* text = nullptr;
    // QueryInterface hands out a counted reference, so each successful call here is paired with a
    // Release. The object itself stays alive through its CComPtr.
    ASSERT_EQ(S_OK, object->QueryInterface(UUID_ITextAnnotation, reinterpret_cast<void**>(&text)));
    EXPECT_FALSE(text->IsEmpty());
    text->Release();
    IAnnotation4ActiveContent* facet = nullptr;
    ASSERT_EQ(S_OK, object->QueryInterface(UUID_IAnnotation4ActiveContent, reinterpret_cast<void**>(&facet)));
    EXPECT_FALSE(facet->CanInteractiveEdit());
    EXPECT_FALSE(facet->OnChar(tagPOINT {}, 'a'));
    // A made-up address that must not be called through. The object may only store it, and
    // GoingOutOfScope has to forget it without using it.
    facet->RegisterAppRequest(reinterpret_cast<IRedrawAdvise*>(0x10));
    object->GoingOutOfScope();
    EXPECT_EQ(nullptr, AsText(object)->GetActiveContent()->GetRedrawAdvise());
    facet->Release();
    // Starts as a non-null value so that the check below proves that a failed query writes null,
    // as COM requires.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(_GUID {}, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(ANNOTATION_TEXT, object->GetAnnotationType());
    EXPECT_FLOAT_EQ(5, object->GetMinimumSize().Width);
}

TEST(CoAnnotationTextBox, LegacySaveMarginsAndHitMask)
{
    CComPtr<IAnnotation4Base> object = LabelText();
    EXPECT_TRUE(object->NeedsLegacySave(XSAVE_LEGACY1));
    EXPECT_TRUE(object->NeedsLegacySave(XSAVE_LEGACY2));
    EXPECT_FALSE(object->NeedsLegacySave(XSAVE_DEFAULT));

    RectF r(10, 10, 100, 50);
    object->AdjustBoundingRectToSelectionRect(r, 3);
    // The margin is 16 on each side: 10 - 16 = -6, and 100 + 2 * 16 = 132. The reverse call gets
    // the same second argument and must restore the rectangle.
    EXPECT_FLOAT_EQ(-6, r.X);
    EXPECT_FLOAT_EQ(132, r.Width);
    object->AdjustSelectionRectToBoundingRect(r, 3);
    EXPECT_FLOAT_EQ(10, r.X);
    EXPECT_FLOAT_EQ(100, r.Width);

    // Bottom equals top, so the height follows from the width. The test points are therefore
    // worked out from the box read back, not from the numbers given here.
    object->put_RawPosition(100, 100, 300, 100, true);
    const RectF box = Box(object);
    // In the model's 48 by 26 units this is (12, 13), on the word. The other point is (45.6,
    // 24.7), in the bottom right corner, below the y of 20 at which the word is written.
    const PointF onText(box.X + 0.25f * box.Width, box.Y + 0.5f * box.Height);
    const PointF empty(box.X + 0.95f * box.Width, box.Y + 0.95f * box.Height);
    EXPECT_EQ(HITTEST_BODY, object->HitTestBody(onText, 1, 0));
    EXPECT_EQ(HITTEST_BODY, object->HitTestBody(onText, 1, 1ULL << 38));
    // This bit narrows the test to the words themselves: the empty corner misses, while the point
    // on the word still hits. With HITTEST_BODY_MASK the whole box counts, the corner included.
    EXPECT_EQ(HITTEST_NONE, object->HitTestBody(empty, 1, 1ULL << 38));
    EXPECT_EQ(HITTEST_BODY, object->HitTestBody(empty, 1, HITTEST_BODY_MASK));
    object->SetVisibility(false);
    // The same point and mask as the first hit above, so only the visibility can make the
    // difference.
    EXPECT_EQ(HITTEST_NONE, object->HitTestBody(onText, 1, 0));
}

// The label is 48 by 26 and the box 100 wide, so the scale is 100 / 48 = 2.083. Mirroring makes
// the x scale negative: the translate then names the right edge, 200, and the centre lies 50 to
// its left. Its y is half the height, 26 * 2.083 / 2 = 27.08.
const char* const kFlippedText
    = "<text transform=\"translate(200,100) rotate(0,-50,27.08) scale(-2.083,2.083)\" "
      "theme_anno_style=\"0\" language_direction=\"1\" RotationPoint=\"(320.000000,240.000000)\" "
      "visible=\"1\" editwidth=\"48.00\" editheight=\"26.00\" forcewidth=\"0\" "
      "textdirection=\"0\"><tspan justification=\"left\" bullet=\"0\"><tspan><tspan x=\"5.00\" "
      "y=\"20.00\" textLength=\"41.58\" font-family=\"Arial\" font-size=\"16.00\" "
      "fill=\"#000000\">Label</tspan></tspan></tspan></text>";

TEST(CoAnnotationTextXml, FlippedGoldenAndRoundTrip)
{
    CComPtr<IAnnotation4Base> object = LabelText();
    // Sets only corner and width, with the height following at the same scale, which is why both
    // scale factors in the golden have the same size.
    object->put_RawPosition(100, 100, 200, 100, true);
    object->PutProperty(CBoolProp(PROPERTYID(50), true));
    const std::string saved = WithoutIds(AsText(object)->SaveToXMLString().GetString());
    EXPECT_EQ(kFlippedText, saved);

    HRESULT hr = E_FAIL;
    CComPtr<IAnnotation4Base> back = FromXml(saved, &hr);
    ASSERT_EQ(S_OK, hr);
    ASSERT_TRUE(back);
    const RectF a = Box(object);
    const RectF b = Box(back);
    // The tolerance covers the rounding of the written numbers. The comparison of the two strings
    // at the end is the strict one.
    EXPECT_NEAR(a.X, b.X, 0.5);
    EXPECT_NEAR(a.Y, b.Y, 0.5);
    EXPECT_NEAR(a.Width, b.Width, 0.5);
    EXPECT_NEAR(a.Height, b.Height, 0.5);
    CBoolProp flipped { PROPERTYID(50) };
    back->GetProperty(&flipped);
    EXPECT_TRUE(flipped.m_Value);
    EXPECT_EQ(std::wstring(L"Label"), back->getPlainText().GetString());
    EXPECT_EQ(saved, WithoutIds(AsText(back)->SaveToXMLString().GetString()));
}

TEST(CoAnnotationTextXml, GermanLocaleLoadsTheSameBox)
{
    CComPtr<IAnnotation4Base> object = LabelText();
    // Whole-unit halves: the file keeps translate and centre to units.
    object->put_RawPosition(102, 164, 198, 164, true);
    object->PutProperty(CBoolProp(PROPERTYID(51), true));
    // Written before the locale changes, so it is the reference for the save made under the comma
    // locale.
    const std::string saved = AsText(object)->SaveToXMLString().GetString();
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    // The German locale also as the C++ global locale, where installed.
    struct GlobalLocale {
        std::locale old;
        GlobalLocale()
        {
            try {
                // An unknown name throws before the global locale is touched. The member then
                // still holds a copy of the current one, so the destructor puts back what was
                // there already.
                old = std::locale::global(std::locale("de_DE.UTF-8"));
            } catch (const std::exception&) {
            }
        }
        ~GlobalLocale() { std::locale::global(old); }
    } global;
    EXPECT_EQ(saved, std::string(AsText(object)->SaveToXMLString().GetString()));
    // Parsing is at risk as well as writing: a reader that follows the locale stops at the point
    // and loses the decimals, turning 2.083 into 2.
    CComPtr<IAnnotation4Base> back = FromXml(saved);
    ASSERT_TRUE(back);
    EXPECT_NEAR(102, Box(back).X, 0.5);
    EXPECT_NEAR(164, Box(back).Y, 0.5);
    EXPECT_NEAR(96, Box(back).Width, 0.5);
    EXPECT_NEAR(Box(object).Height, Box(back).Height, 0.5);
    EXPECT_NEAR(AsText(object)->GetScaling(), AsText(back)->GetScaling(), 0.01);
    CBoolProp flipped { PROPERTYID(51) };
    back->GetProperty(&flipped);
    EXPECT_TRUE(flipped.m_Value);
}

// Whatever box a text is given, reading its element back and saving again
// writes the same bytes: a centre of half units or a place between units
// must not move or rescale the text on its first reopening.
TEST(CoAnnotationTextXml, AReopenedTextSavesTheSameBytes)
{
    // Each row strains another rounding. A box of 49 by 27 has its centre at 24.5 and 13.5, for
    // instance, while 96 by 52 is exactly twice the label and needs no rounding.
    const struct {
        const char* name;
        RectF box;
        float angle;
        int flip; // 0, or property 50 or 51
    } cases[] = {
        { "whole units", RectF(100, 100, 96, 52), 0, 0 },
        { "an odd width and height", RectF(100, 100, 49, 27), 0, 0 },
        { "a place between units", RectF(10.25f, 20.75f, 48, 26), 0, 0 },
        { "fractions everywhere", RectF(-3.4f, 7.6f, 51.3f, 26.9f), 0, 0 },
        { "turned by half a degree", RectF(100, 100, 49, 27), 12.5f, 0 },
        { "mirrored across", RectF(100.5f, 100, 49, 27), 0, 50 },
        { "mirrored upside down", RectF(100, 100.5f, 49, 27), 0, 51 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> object = LabelText();
        // This overload takes left, top, width and height, not the four edges used elsewhere in
        // these tests.
        object->put_RawPosition(c.box);
        // Rows with zero skip the call, so that they test a text on which neither rotation nor
        // mirroring was ever set.
        if (c.angle != 0)
            object->put_Rotation(c.angle, nullptr);
        if (c.flip != 0)
            object->PutProperty(CBoolProp(PROPERTYID(c.flip), true));
        const std::string saved = AsText(object)->SaveToXMLString().GetString();
        CComPtr<IAnnotation4Base> back = FromXml(saved);
        ASSERT_TRUE(back);
        // Ids are not stripped here, so a written id has to come back unchanged too.
        EXPECT_EQ(saved, std::string(AsText(back)->SaveToXMLString().GetString()));
        EXPECT_NEAR(c.box.X, Box(back).X, 0.01);
        EXPECT_NEAR(c.box.Width, Box(back).Width, 0.01);
    }
}

// A text resized to any width, mirrored or not, reads back the box that was
// written: the centre carries width and height to two places, the scale to
// three, and neither may move the other on reopening.
TEST(CoAnnotationTextXml, AResizedTextReadsBackAsWritten)
{
    int differing = 0;
    std::string first;
    for (int step = 0; step < 3000; ++step) {
        // Runs from 30 to 30 + 2999 * 0.0371, about 141.26. The odd step makes the widths fall on
        // many different fractions, where rounding of centre and scale could disagree.
        const float width = 30 + step * 0.0371f;
        // Unmirrored, mirrored across and upside down.
        const int flip = step % 3 == 0 ? 0 : 49 + step % 3;
        CComPtr<IAnnotation4Base> object = LabelText();
        // The left edge moves by 0.013 a step as well, so that the place is not rounded the same
        // way each time.
        object->put_RawPosition(RectF(150.25f + step * 0.013f, 250, width, 10));
        if (flip != 0)
            object->PutProperty(CBoolProp(PROPERTYID(flip), true));
        const std::string saved = AsText(object)->SaveToXMLString().GetString();
        CComPtr<IAnnotation4Base> back = FromXml(saved);
        ASSERT_TRUE(back);
        const std::string again = AsText(back)->SaveToXMLString().GetString();
        // The && keeps the counter from rising unless the strings differ, and the postfix ++ makes
        // the test true for the first difference only. One example is kept instead of thousands of
        // messages.
        if (again != saved && differing++ == 0)
            first = "width " + std::to_string(width) + ":\n" + saved + "\n" + again;
    }
    EXPECT_EQ(differing, 0) << first;
}

TEST(CoAnnotationTextXml, ReadingEdges)
{
    RunTextCases({
        { "no editwidth: position and flags, no text",
            [] {
                CComPtr<IAnnotation4Base> object
                    = FromXml("<text transform=\"translate(40,50) rotate(30,60,10) "
                              "scale(1.000,1.000)\" language_direction=\"0\"><tspan>"
                              "<tspan><tspan>Lost</tspan></tspan></tspan></text>");
                ASSERT_TRUE(object);
                EXPECT_FLOAT_EQ(40, Box(object).X);
                EXPECT_FLOAT_EQ(50, Box(object).Y);
                // Without an edit width the size comes from the rotate centre: 2 * 60 = 120.
                EXPECT_FLOAT_EQ(120, Box(object).Width);
                EXPECT_FLOAT_EQ(30, object->get_Rotation());
                EXPECT_FALSE(AsText(object)->GetLanguageDirection());
                EXPECT_TRUE(object->getPlainText().IsEmpty());
            } },
        { "an empty editwidth fails with the reader's code",
            [] {
                // Starts as success, so the check passes only if the reader really reports a
                // failure.
                HRESULT hr = S_OK;
                FromXml("<text transform=\"translate(1,2) rotate(0,5,5) scale(1,1)\" editwidth=\"\"/>", &hr);
                EXPECT_TRUE(FAILED(hr));
            } },
        { "an editwidth of 1e30 or NaN reaches no edit control unclamped",
            [] {
                for (const char* width : { "1e30", "nan", "-1e30" }) {
                    SCOPED_TRACE(width);
                    CComPtr<IAnnotation4Base> object = FromXml(
                        std::string("<text transform=\"translate(5,6) "
                                    "rotate(0,50,10) scale(1,1)\" editwidth=\"")
                        + width
                        + "\" editheight=\"1e30\"><tspan><tspan><tspan>Wide</tspan></tspan></tspan></text>");
                    // Refusing the element is as good as clamping its width. What must not happen
                    // is a loaded text with an unusable number in it, so only a loaded one is
                    // checked further.
                    if (!object)
                        continue;
                    // Both changes work on the loaded text again, so a bad width kept from the
                    // file would reach the edit control here even if loading had got by without
                    // it.
                    EXPECT_EQ(S_OK, object->PutProperty(CColorProp(PROPERTYID(1), 0x00FF00)));
                    EXPECT_EQ(S_OK, object->PutProperty(CBoolProp(PROPERTYID(122), false)));
                    EXPECT_EQ(std::wstring(L"Wide"), object->getPlainText().GetString());
                    EXPECT_TRUE(std::isfinite(AsText(object)->GetTextProperties()->GetControlWidth()));
                }
            } },
        { "huge coordinates are held to the page range and read back as written",
            [] {
                const std::string element
                    = "<text transform=\"translate(1e38,-1e38) rotate(1e38,1e38,5) "
                      "scale(1,1)\" width=\"1e38\" editwidth=\"1e38\" editheight=\"-1e38\">"
                      "<tspan><tspan><tspan x=\"1e38\" y=\"-1e38\" textLength=\"1e38\">"
                      "Weit</tspan></tspan></tspan></text>";
                CComPtr<IAnnotation4Base> object = FromXml(element);
                ASSERT_TRUE(object);
                const float limit = CXMLAnnotationHelper::MaxCoordinate;
                EXPECT_LE(std::fabs(Box(object).X), limit);
                EXPECT_LE(std::fabs(Box(object).Y), limit);
                EXPECT_LE(std::fabs(Box(object).Width), limit);
                EXPECT_LE(std::fabs(AsText(object)->GetTextProperties()->GetControlWidth()), limit);
                // The angle has a limit of its own, one full turn, and not the coordinate limit.
                EXPECT_LE(std::fabs(object->get_Rotation()), 360);
                const std::string saved = AsText(object)->SaveToXMLString().GetString();
                // No number of more than eight digits before the point.
                EXPECT_FALSE(std::regex_search(saved, std::regex("[0-9]{9}"))) << saved;
                CComPtr<IAnnotation4Base> back = FromXml(saved);
                ASSERT_TRUE(back);
                // The first reading brings the numbers into range, so the second has nothing left
                // to change. Limits that shifted a value already in range would show here.
                EXPECT_EQ(saved, std::string(AsText(back)->SaveToXMLString().GetString()));
            } },
        { "values not found or not finite keep their defaults",
            [] {
                CComPtr<IAnnotation4Base> object
                    = FromXml("<text transform=\"translate(nan,7) rotate(inf,20,5)\" width=\"80\"/>");
                ASSERT_TRUE(object);
                // Each value falls back on its own: the x that is not a number leaves -1, while
                // the 7 beside it is still read.
                EXPECT_FLOAT_EQ(-1, Box(object).X);
                EXPECT_FLOAT_EQ(7, Box(object).Y);
                EXPECT_FLOAT_EQ(80, Box(object).Width);
                // An infinite angle counts as missing, so the text stays unturned.
                EXPECT_FLOAT_EQ(0, object->get_Rotation());
            } },
    });
}

TEST(CoAnnotationTextCharFormat, Bytes)
{
    // The first and third flags are set, which gives effects 1 + 4 = 5. The low 7 in the mask
    // marks all three as given, so the second is switched off and not just left as it was.
    const CHARFORMAT2 arial = CreateCharFormat2Font(true, false, true, 240, "Arial", 0, 0x00112233);
    unsigned char bytes[sizeof(CHARFORMAT2)];
    std::memcpy(bytes, &arial, sizeof(bytes));
    // 28 bytes before the face, 32 characters of 4 bytes and 24 bytes after it: 28 + 128 + 24 =
    // 180. A compiler with 2-byte wide characters would give another size.
    EXPECT_EQ(180u, arial.cbSize);
    EXPECT_EQ(0xE8000007u, arial.dwMask);
    EXPECT_EQ(5u, arial.dwEffects);
    EXPECT_EQ(240, arial.yHeight);
    EXPECT_EQ(0x00112233u, arial.crTextColor);
    EXPECT_EQ(std::wstring(L"Arial"), std::wstring(arial.szFaceName));
    // Face at byte 28, 4 bytes a character; everything after it zero.
    EXPECT_EQ('A', bytes[28]);
    // The fifth letter, at index 4: 4 * 4 = 16 bytes into the face.
    EXPECT_EQ('l', bytes[28 + 16]);
    // Starts behind the five letters, at byte 48, so it covers the terminator, the unused part of
    // the name and the fields after it. Stray stack contents there would fail the test.
    for (size_t i = 28 + 5 * 4; i < sizeof(bytes); ++i)
        ASSERT_EQ(0, bytes[i]) << i;

    const char* forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    const CHARFORMAT2 longFace = CreateCharFormat2Font(false, false, false, 200, forty, 2, 0);
    // The field holds 32 characters with the terminator, so 31 of the 40 are kept: the 26 capitals
    // and "abcde".
    EXPECT_EQ(std::wstring(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"), std::wstring(longFace.szFaceName));
    EXPECT_EQ(L'\0', longFace.szFaceName[31]);
    EXPECT_EQ(0, longFace.wWeight);
    EXPECT_EQ(2, longFace.bCharSet);
}

} // namespace
