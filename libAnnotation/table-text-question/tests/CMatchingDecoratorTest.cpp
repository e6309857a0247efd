// The matching decorator: its alternating sides, the piece's geometry and
// templates, layout with a mark, properties, highlight, animation, the saved
// form, interface forwarding, partners' lifetimes and a refused piece.

#include "CMatchingDecorator.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CCorrectnessProp.h"
#include "CLongProp.h"
#include "CPointFProp.h"
#include "CPositionProp.h"
#include "CQuestionUtilities.h"
#include "CSnapRectPtrProp.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "FreshProcess.h"
#include "GXTestCanvas.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "QuestionPieceProbes.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "tinyxml.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks the matching decorator by wrapping a plain box of known size and comparing the resulting
// rectangles, drawings, XML and interface answers with worked numbers. Most cases start from this
// box at (100, 100), 200 by 50, and pass it to MatchingOnSide, which yields a decorator on the
// wanted side; AsMatching then opens the concrete class. The side sequence is shared by the whole
// process, so the test of its start runs in a process of its own. The annotation makers are shared
// too, and the test that replaces the collection maker has to put a working one back.
CComPtr<IAnnotation4Base> MatchingTestBox(RectF r = RectF(100, 100, 200, 50))
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_TEXT));
    box->put_RawPosition(r);
    return box;
}

// Pieces alternate sides: made until one of the wanted side comes.
CComPtr<IAnnotation4Base> MatchingOnSide(E_POSITION side, CComPtr<IAnnotation4Base> content)
{
    // The side asked for in the constructor does not decide the outcome, so the argument below is
    // arbitrary. An unwanted piece is released at the end of its pass, while the content survives
    // because this function holds its own reference. With strict alternation the second pass
    // succeeds at the latest.
    for (;;) {
        CMatchingDecorator* made = new CMatchingDecorator(content, POSITION_LEFT);
        CComPtr<IAnnotation4Base> piece;
        piece.Attach(static_cast<IAnnotation4Base*>(made));
        if (made->GetSide() == side)
            return piece;
    }
}

// Adds no reference: the result is good only while some pointer still holds the piece.
CMatchingDecorator* AsMatching(const CComPtr<IAnnotation4Base>& object)
{
    return dynamic_cast<CMatchingDecorator*>(object.p);
}

// Registered as the maker for ANNOTATION_COLLECTION, it yields no object, which leaves the
// decorator without the group it needs for its puzzle piece.
CComPtr<IAnnotation4Base> MatchingRefusedGroup(ITempFileManager*)
{
    return CComPtr<IAnnotation4Base>();
}

CComPtr<IAnnotation4Base> MatchingGroupMaker(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4List> list = CreateCollectionObject(workingSet);
    CComPtr<IAnnotation4Base> group;
    // QueryInterface writes an already counted reference straight into the empty pointer. The
    // group therefore outlives the list pointer, which is released on return. Without a list the
    // result is null.
    if (list)
        list->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&group.p));
    return group;
}

class CMatchingDecoratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
};

// Exits with a code naming the first piece of the wrong side.
void MatchingSidesFromTheStart()
{
    RegisterInkAnnotations();
    // The two rows show that the order of creation decides, not the argument: the first piece asks
    // for left and gets right, the second asks for left and gets left, the third asks for right
    // and gets right.
    const E_POSITION asked[] = { POSITION_LEFT, POSITION_LEFT, POSITION_RIGHT };
    const E_POSITION given[] = { POSITION_RIGHT, POSITION_LEFT, POSITION_RIGHT };
    for (int i = 0; i < 3; ++i) {
        CComPtr<IAnnotation4Base> piece;
        piece.Attach(static_cast<IAnnotation4Base*>(new CMatchingDecorator(MatchingTestBox(), asked[i])));
        // The exit code tells both the piece and the check: 11 is the second piece with a wrong
        // GetSide, 21 the same piece with a wrong position property.
        if (AsMatching(piece)->GetSide() != given[i])
            std::exit(10 + i);
        CPositionProp side;
        if (piece->GetProperty(&side) != S_OK || side.m_Value != given[i])
            std::exit(20 + i);
    }
}

// Any piece made earlier in the same process would shift the alternation, so the result would
// depend on which tests ran before. There is no fixture here, which is why the function registers
// its own makers.
TEST(CMatchingDecoratorSides, AlternateFromRightInAFreshProcess)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(MatchingSidesFromTheStart());
}

TEST_F(CMatchingDecoratorFixture, GeometryAroundTheContent)
{
    for (E_POSITION side : { POSITION_LEFT, POSITION_RIGHT }) {
        CComPtr<IAnnotation4Base> content = MatchingTestBox();
        CComPtr<IAnnotation4Base> piece = MatchingOnSide(side, content);
        CMatchingDecorator* matching = AsMatching(piece);
        ASSERT_TRUE(matching->GetPuzzlePiece());
        // The piece is the content grown by 35 on every side: 100 - 35 = 65 for the corner, 200 +
        // 70 = 270 for the width and 50 + 70 = 120 for the height. Both sides share these numbers.
        ExpectPieceRect(RectF(65, 65, 270, 120), PieceRect(matching->GetPuzzlePiece()));
        ExpectPieceRect(RectF(100, 100, 200, 50), PieceRect(content));
        // The shadow's 8 are not counted.
        ExpectPieceRect(RectF(65, 65, 262, 120), PieceRect(piece));
        // This overload returns edges, not a size: the right edge is 65 + 262 = 327 and the bottom
        // edge is 65 + 120 = 185.
        float l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(S_OK, piece->get_RawPosition(&l, &t, &r, &b));
        EXPECT_FLOAT_EQ(327, r);
        EXPECT_FLOAT_EQ(185, b);
        EXPECT_EQ(ANNOTATION_MATCHING, piece->GetAnnotationType());

        // Connection point 25 inside the edge that meets the partner.
        CPointFProp point(PROPERTYID(98));
        EXPECT_EQ(S_OK, piece->GetProperty(&point));
        // A left piece meets its partner at its right edge, so 327 - 25 = 302; a right piece meets
        // it at its left edge, so 65 + 25 = 90. The height is the middle, 65 + 60 = 125.
        EXPECT_FLOAT_EQ(side == POSITION_LEFT ? 302 : 90, point.m_Value.X);
        EXPECT_FLOAT_EQ(125, point.m_Value.Y);

        // Snap target: the decorator's rectangle grown by 2, the point on the
        // partner's side.
        CSnapRectPtrProp target;
        EXPECT_EQ(S_OK, piece->GetProperty(&target));
        // The property lends the address of the decorator's own snap rectangle instead of a copy,
        // so the pointer must not be used once the piece is gone.
        ASSERT_EQ(&matching->GetSnapRect(), target.m_pSnapRect);
        ExpectPieceRect(RectF(63, 63, 266, 124), target.m_pSnapRect->Rect());
        // The point lies on the edge of the grown rectangle: 63 + 266 = 329 for a left piece, 63
        // for a right one.
        EXPECT_FLOAT_EQ(side == POSITION_LEFT ? 329 : 63, target.m_pSnapRect->Point().X);
        EXPECT_FLOAT_EQ(125, target.m_pSnapRect->Point().Y);
        EXPECT_FLOAT_EQ(50, target.m_pSnapRect->Distance());
        EXPECT_EQ(side, target.m_pSnapRect->Side());
        CStringProp hint(PROPERTYID(23), CAtlString());
        EXPECT_EQ(S_OK, piece->GetProperty(&hint));
        EXPECT_STREQ(L"MATCHING", hint.m_Value.GetString());

        // Moving keeps everything together.
        EXPECT_EQ(S_OK, piece->OffsetBoundingRect(10, -5));
        ExpectPieceRect(RectF(110, 95, 200, 50), PieceRect(content));
        ExpectPieceRect(RectF(75, 60, 270, 120), PieceRect(matching->GetPuzzlePiece()));
        // The snap rectangle has to travel with the piece, 63 + 10 = 73 and 63 - 5 = 58; otherwise
        // a partner would snap to the old place.
        ExpectPieceRect(RectF(73, 58, 266, 124), matching->GetSnapRect().Rect());
    }
}

TEST_F(CMatchingDecoratorFixture, PieceTemplatesFilled)
{
    const RectF r(65, 65, 270, 120);
    // The second path is the face, the first its shadow, moved by -8 and 6. In the face the socket
    // is cut into the right edge around the middle height of 125: its mouth runs from 100 to 150,
    // and its floor lies 25 deep at 335 - 25 = 310, from 112.5 to 137.5.
    EXPECT_EQ(
        std::string("<g class=\"group\"> <path fill-rule=\"evenodd\" d=\"M57.000000 71.000000 L327.000000 "
                    "71.000000 L327.000000 106.000000 L302.000000 118.500000 L302.000000 143.500000 "
                    "L327.000000 156.000000 L327.000000 191.000000 L57.000000 191.000000 z\" "
                    "fill=\"#808080\" stroke=\"#808080\" stroke-width=\"3\" "
                    "transform=\"rotate(0.00,139.61,133.15)\"/> <path fill-rule=\"evenodd\" d=\"M65.000000 "
                    "65.000000 L335.000000 65.000000 L335.000000 100.000000 L310.000000 112.500000 "
                    "L310.000000 137.500000 L335.000000 150.000000 L335.000000 185.000000 L65.000000 "
                    "185.000000 z\" style=\"fill:#ffffff\" stroke=\"#000000\" stroke-width=\"3\" "
                    "transform=\"rotate(0.00,131.61,127.15)\"/> </g>"),
        CMatchingDecorator::PuzzlePieceXml(POSITION_LEFT, r).GetString());
    // The right piece carries the tab that fits that socket: the body starts at 65 + 25 = 90, and
    // the tab reaches back to 65 with its tip between 112.5 and 137.5. Its shadow moves by 8 and 6
    // instead and is a plain rectangle without a tab.
    EXPECT_EQ(
        std::string("<g class=\"group\"> <path fill-rule=\"evenodd\" d=\"M98.000000 71.000000 L343.000000 "
                    "71.000000 L343.000000 191.000000 L98.000000 191.000000z\" fill=\"#808080\"  "
                    "stroke=\"#808080\" stroke-width=\"3\" transform=\"rotate(0.00,304.57,216.25)\"/><path "
                    "fill-rule=\"evenodd\" d=\"M65.000000 112.500000 L90.000000 100.000000 L90.000000 "
                    "65.000000 L335.000000 65.000000 L335.000000 185.000000 L90.000000 185.000000 "
                    "L90.000000 150.000000 L65.000000 137.500000 z\" style=\"fill:#ffffff\"  "
                    "stroke=\"#000000\" stroke-width=\"3\" transform=\"rotate(0.00,296.57,210.25)\"/> </g>"),
        CMatchingDecorator::PuzzlePieceXml(POSITION_RIGHT, r).GetString());
    // A value that is neither side gives an empty string, so callers have to expect no template.
    EXPECT_TRUE(CMatchingDecorator::PuzzlePieceXml(E_POSITION(3), r).IsEmpty());

    // Numbers keep their full stop under a decimal-comma locale.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    // The check runs only where the locale can be had. A comma in path data separates numbers, so
    // 112,500000 would be read as two coordinates and bend the whole outline.
    if (german.available()) {
        EXPECT_NE(std::string::npos,
            std::string(CMatchingDecorator::PuzzlePieceXml(POSITION_RIGHT, r).GetString())
                .find("M65.000000 112.500000"));
    }
}

TEST_F(CMatchingDecoratorFixture, PuzzleHeightAndRestore)
{
    CComPtr<IAnnotation4Base> content = MatchingTestBox();
    CComPtr<IAnnotation4Base> piece = MatchingOnSide(POSITION_RIGHT, content);
    CMatchingDecorator* matching = AsMatching(piece);
    // The identifier is read before the height changes, since the piece object may be replaced by
    // that call.
    CStringProp oldId(PROPERTYID(71), CAtlString());
    matching->GetPuzzlePiece()->GetProperty(&oldId);

    // Only the top and the height are taken from the rectangle: X = 0 and the width of 10 are
    // ignored, and the piece stays at 65 with a width of 270. The content does not move either.
    EXPECT_EQ(S_OK, matching->SetPuzzleHeight(RectF(0, 40, 10, 200)));
    ExpectPieceRect(RectF(65, 40, 270, 200), PieceRect(matching->GetPuzzlePiece()));
    ExpectPieceRect(RectF(100, 100, 200, 50), PieceRect(content));
    // A rebuilt piece keeps its identity.
    CStringProp newId(PROPERTYID(71), CAtlString());
    matching->GetPuzzlePiece()->GetProperty(&newId);
    EXPECT_STREQ(oldId.m_Value.GetString(), newId.m_Value.GetString());

    RectF restored;
    // The argument is an output. It receives the rectangle of the restored piece, which again
    // leaves 35 above and below the content: 100 - 35 = 65 and 50 + 70 = 120.
    EXPECT_EQ(S_OK, matching->RestorePuzzleHeight(restored));
    ExpectPieceRect(RectF(65, 65, 270, 120), restored);
    ExpectPieceRect(RectF(65, 65, 270, 120), PieceRect(matching->GetPuzzlePiece()));
    ExpectPieceRect(RectF(100, 100, 200, 50), PieceRect(content));
}

TEST_F(CMatchingDecoratorFixture, LayoutBesideAMark)
{
    for (E_POSITION side : { POSITION_LEFT, POSITION_RIGHT }) {
        CComPtr<IAnnotation4Base> content = MatchingTestBox();
        CComPtr<IAnnotation4Base> piece = MatchingOnSide(side, content);
        CMatchingDecorator* matching = AsMatching(piece);
        CCorrectnessProp mark;
        mark.m_Correctness = CORRECTNESS_CORRECT;
        // The mark has to be there before the layout call, because the content gives up room for
        // it. The check for the feedback group is fatal, as the expectations below are measured
        // from the mark.
        ASSERT_EQ(S_OK, piece->PutProperty(mark));
        ASSERT_TRUE(matching->GetFeedbackGroup());

        // The numbers are edges: left 0, top 300, right 400, bottom 420. Vertically the content is
        // inset by 35 at both ends, so it starts at 335 and is 120 - 70 = 50 high.
        EXPECT_EQ(S_OK, piece->put_RawPosition(0, 300, 400, 420, true));
        const RectF m = matching->FeedbackSignRectangle();
        const RectF p = PieceRect(matching->GetPuzzlePiece());
        const RectF c = PieceRect(content);
        EXPECT_FLOAT_EQ(400, p.Width) << side;
        EXPECT_FLOAT_EQ(300, p.Y);
        EXPECT_FLOAT_EQ(120, p.Height);
        EXPECT_FLOAT_EQ(335, c.Y);
        EXPECT_FLOAT_EQ(50, c.Height);
        // On a left piece the mark stands before the piece, which starts 5 after it and still
        // keeps the full width of 400. The content pays for the mark: it starts 35 inside the
        // piece but ends at 400 - 35 = 365.
        if (side == POSITION_LEFT) {
            EXPECT_FLOAT_EQ(m.X + m.Width + 5, p.X);
            EXPECT_FLOAT_EQ(p.X + 35, c.X);
            EXPECT_FLOAT_EQ(365, c.X + c.Width);
        } else {
            // On a right piece the piece stays at 0 and the mark comes after the content. The
            // distance of 40 is the margin of 35 plus the gap of 5, so a mark starting at 360
            // would end the content at 320.
            EXPECT_FLOAT_EQ(0, p.X);
            EXPECT_FLOAT_EQ(35, c.X);
            EXPECT_FLOAT_EQ(m.X - 40, c.X + c.Width);
        }
        // The decorator's rectangle holds the mark.
        const RectF whole = PieceRect(piece);
        EXPECT_LE(whole.X, m.X);
        EXPECT_GE(whole.X + whole.Width, m.X + m.Width);
    }
}

TEST_F(CMatchingDecoratorFixture, SideProperty)
{
    CComPtr<IAnnotation4Base> piece = MatchingOnSide(POSITION_LEFT, MatchingTestBox());
    // Values other than left and right are refused on both ends of the range, and the side read
    // back afterwards is still the old one.
    EXPECT_EQ(E_INVALIDARG, piece->PutProperty(CPositionProp(E_POSITION(3))));
    EXPECT_EQ(E_INVALIDARG, piece->PutProperty(CPositionProp(E_POSITION(0))));
    CPositionProp side;
    piece->GetProperty(&side);
    EXPECT_EQ(POSITION_LEFT, side.m_Value);
    EXPECT_EQ(S_OK, piece->PutProperty(CPositionProp(POSITION_RIGHT)));
    piece->GetProperty(&side);
    EXPECT_EQ(POSITION_RIGHT, side.m_Value);
    // The snap target keeps its side.
    EXPECT_EQ(POSITION_LEFT, AsMatching(piece)->GetSnapRect().Side());
}

TEST_F(CMatchingDecoratorFixture, HighlightOutlines)
{
    for (E_POSITION side : { POSITION_LEFT, POSITION_RIGHT }) {
        CComPtr<IAnnotation4Base> piece = MatchingOnSide(side, MatchingTestBox());
        // The probe points below are relative to the redraw rectangle, so they follow the outline
        // wherever the piece lies.
        const RectF r = AsMatching(piece)->get_RedrawRectF();
        mosaiq::test::GXTestCanvas canvas(500, 300);
        EXPECT_EQ(S_OK, piece->DrawAnnotationHighlight(canvas.gc, 1));
        const QImage image = canvas.finish();
        // Every pixel that is not pure white counts as lit, so soft edges count too.
        const auto lit = [&](float x, float y) { return image.pixel(int(x), int(y)) != qRgb(255, 255, 255); };
        const float h = r.Height / 2, X = r.X, Y = r.Y, W = r.Width;
        EXPECT_TRUE(lit(X + W / 2, Y + 5)) << side;
        // The highlight has to be bluish, not merely present: blue must outweigh red at a point
        // inside the piece.
        const QRgb inside = image.pixel(int(X + W / 2), int(Y + 5));
        EXPECT_GT(qBlue(inside), qRed(inside));
        if (side == POSITION_LEFT) {
            // The outline reaches at least 3 beyond the left edge. The socket must stay open at
            // middle height, while 25 above the middle, at its mouth, the right edge is outlined
            // again.
            EXPECT_TRUE(lit(X - 3, Y + 5));
            EXPECT_FALSE(lit(X + W - 2, Y + h)); // inside the socket
            EXPECT_TRUE(lit(X + W + 2, Y + h - 25));
        } else {
            // The tab is lit at middle height, and the corners above and below it stay empty; 28
            // below the middle is just past its half height of 25. The body starts 25 in, so 22
            // falls on the 3 that the outline adds.
            EXPECT_TRUE(lit(X - 3, Y + h)); // the tab
            EXPECT_FALSE(lit(X + 5, Y + 5)); // above the tab
            EXPECT_FALSE(lit(X + 5, Y + h + 28)); // below it
            EXPECT_TRUE(lit(X + 22, Y + 5));
        }
    }
}

TEST_F(CMatchingDecoratorFixture, SavedAsALockedGroup)
{
    CAtlString words(L"Paris");
    CFontInfo font(L"Arial", 1, 20, false, false, false, 0);
    CComPtr<IAnnotation4Base> content
        = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 800, 400, true);
    ASSERT_TRUE(content);
    CComPtr<IAnnotation4Base> piece = MatchingOnSide(POSITION_LEFT, content);
    // Saving is not free of side effects: it gives the content a new identifier each time, so one
    // read before a save no longer matches afterwards. That is why the piece is saved twice and
    // the identifier read after each.
    const std::string first = PieceSaved(piece);
    CStringProp firstId(PROPERTYID(71), CAtlString());
    content->GetProperty(&firstId);
    const std::string second = PieceSaved(piece);
    CStringProp secondId(PROPERTYID(71), CAtlString());
    content->GetProperty(&secondId);
    // A search from position 0 that returns 0 means the text begins with the prefix. The prefix
    // has 16 characters, and 25 more follow it.
    EXPECT_EQ(0, std::wstring(firstId.m_Value.GetString()).rfind(L"decorator.match.", 0));
    EXPECT_EQ(16u + 25u, std::wstring(firstId.m_Value.GetString()).size());
    EXPECT_STRNE(firstId.m_Value.GetString(), secondId.m_Value.GetString());

    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    ASSERT_TRUE(guard.Parse(document, second.c_str())) << second;
    TiXmlElement* root = document.FirstChildElement();
    ASSERT_TRUE(root);
    EXPECT_STREQ("g", root->Value());
    EXPECT_STREQ("group", root->Attribute("class"));
    EXPECT_STREQ("30", root->Attribute("locked"));
    // The order of the children matters: the content comes first and the puzzle piece second, and
    // the reader below relies on that when it takes index 0 as the text.
    TiXmlElement* inner = root->FirstChildElement();
    ASSERT_TRUE(inner);
    EXPECT_STREQ("text", inner->Value());
    ASSERT_TRUE(inner->NextSiblingElement());
    EXPECT_STREQ("group", inner->NextSiblingElement()->Attribute("class"));
    EXPECT_FALSE(inner->NextSiblingElement()->NextSiblingElement());

    // The core reads it back as an ordinary locked group of two.
    CComPtr<IAnnotation4Base> read;
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(second.c_str(), nullptr, &read.p, false));
    EXPECT_EQ(ANNOTATION_COLLECTION, read->GetAnnotationType());
    CLongProp locks(PROPERTYID(5));
    EXPECT_EQ(S_OK, read->GetProperty(&locks));
    EXPECT_EQ(30, locks.m_Value);
    CComPtr<IAnnotation4List> list;
    ASSERT_EQ(S_OK, read->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)));
    EXPECT_EQ(2u, list->GetCount());
    EXPECT_EQ(ANNOTATION_TEXT, list->GetSubAnnotationByIndex(0)->GetAnnotationType());
    EXPECT_STREQ(L"Paris", list->GetSubAnnotationByIndex(0)->getPlainText().GetString());
}

TEST_F(CMatchingDecoratorFixture, FailedSaveClosesTheGroup)
{
    CComPtr<IAnnotation4Base> failing;
    failing.Attach(new PieceFailingBox);
    failing->put_RawPosition(RectF(100, 100, 200, 50));
    CComPtr<IAnnotation4Base> piece = MatchingOnSide(POSITION_RIGHT, failing);
    // The second argument is the result the save is expected to return; the error of the content
    // has to reach the caller and must not be swallowed.
    const std::string written = PieceSaved(piece, E_OUTOFMEMORY);
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    EXPECT_TRUE(guard.Parse(document, written.c_str())) << written;
    // The closing tag is 4 characters long, so its last occurrence has to start 4 before the end,
    // with nothing written after it.
    EXPECT_EQ(written.size() - 4, written.rfind("</g>")) << written;
}

TEST_F(CMatchingDecoratorFixture, InterfacesAndPartners)
{
    CComPtr<IAnnotation4Base> content = MatchingTestBox();
    CComPtr<IAnnotation4Base> piece = MatchingOnSide(POSITION_LEFT, content);
    // The page-object interface and IUnknown are the content's.
    for (const _GUID& iid : { UUID_IAnnotation4Base, IID_IUnknown }) {
        IUnknown* answer = nullptr;
        ASSERT_EQ(S_OK, piece->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
        EXPECT_EQ(static_cast<IUnknown*>(content.p), answer);
        // QueryInterface has added a reference to the raw pointer; without this call the content
        // would never be destroyed.
        answer->Release();
    }
    CComPtr<IAnnotationMatching> own;
    ASSERT_EQ(S_OK, piece->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&own.p)));
    EXPECT_EQ(static_cast<IAnnotationMatching*>(AsMatching(piece)), own.p);
    IUnknown* choice = nullptr;
    ASSERT_EQ(S_OK, piece->QueryInterface(UUID_IAnnotationQuestionChoice, reinterpret_cast<void**>(&choice)));
    choice->Release();

    // No partner: nothing to animate.
    EXPECT_FALSE(own->GetMatch());
    {
        mosaiq::test::GXTestCanvas canvas(500, 300);
        // Without a partner the call still succeeds but leaves the canvas blank, so callers need
        // not test for a partner first.
        EXPECT_EQ(S_OK, piece->DrawAnnotationQuestionChoiceSelectedAnimation(canvas.gc, 1, 0));
        EXPECT_EQ(0, mosaiq::test::countInk(canvas.finish(), 0xFFFFFFFF));
    }
    CComPtr<IAnnotation4Base> other
        = MatchingOnSide(POSITION_RIGHT, MatchingTestBox(RectF(400, 100, 100, 50)));
    CComPtr<IAnnotationMatching> otherFace;
    other->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&otherFace.p));
    // Sets one direction only; the other piece is not told about its partner here.
    own->SetMatch(otherFace);
    EXPECT_EQ(otherFace.p, own->GetMatch().p);
    {
        mosaiq::test::GXTestCanvas canvas(700, 300);
        EXPECT_EQ(S_OK, piece->DrawAnnotationQuestionChoiceSelectedAnimation(canvas.gc, 1, 0));
        const QRect drawn = mosaiq::test::inkBounds(canvas.finish(), 0xFFFFFFFF);
        // Around both: this piece and the partner's content.
        EXPECT_LE(drawn.left(), 65);
        // The partner's content lies at 400 with a width of 100, so its right edge is 500.
        EXPECT_GE(drawn.right(), 500);
    }
    // An empty pointer dissolves the pairing.
    own->SetMatch(CComPtr<IAnnotationMatching>());
    EXPECT_FALSE(own->GetMatch());
    EXPECT_EQ(S_OK, AsMatching(piece)->CreateNewChoice(content));
}

// Partners do not keep each other alive: a piece goes with the last
// reference to it, whoever points at it, and whoever pointed at it is left
// without a partner.
TEST_F(CMatchingDecoratorFixture, PartnersDoNotKeepEachOtherAlive)
{
    const struct {
        const char* name;
        bool aToB;
        bool bToA;
    } cases[] = {
        { "paired both ways", true, true },
        { "only the first points at the second", true, false },
        { "only the second points at the first", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> a = MatchingOnSide(POSITION_LEFT, MatchingTestBox());
        CComPtr<IAnnotationMatching> aFace;
        a->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&aFace.p));
        // Taken after the first piece exists and before the second one is built, so that the next
        // destroyed boxes belong to the second piece.
        const int before = TestBox::Destroyed();
        {
            CComPtr<IAnnotation4Base> b = MatchingOnSide(POSITION_RIGHT, MatchingTestBox());
            CComPtr<IAnnotationMatching> bFace;
            b->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&bFace.p));
            if (c.aToB)
                aFace->SetMatch(bFace);
            if (c.bToA)
                bFace->SetMatch(aFace);
            // In the last case the first piece was never given a partner, so null is expected even
            // while the second is alive.
            EXPECT_EQ(c.aToB ? bFace.p : nullptr, aFace->GetMatch().p);
        }
        // The second piece and its content are gone, and with them the
        // first one's partner.
        EXPECT_LT(before, TestBox::Destroyed());
        // The first piece must notice that its partner is gone and answer null; a plain stored
        // pointer would dangle here.
        EXPECT_FALSE(aFace->GetMatch());
        const int held = TestBox::Destroyed();
        // Both pointers hold the first piece, so both have to go before it is destroyed. Exactly
        // one more box then disappears, its content, which shows that nothing else kept it alive.
        a.Release();
        aFace.Release();
        EXPECT_EQ(held + 1, TestBox::Destroyed());
    }
}

TEST_F(CMatchingDecoratorFixture, RefusedPieceLeavesTheContent)
{
    // The maker has to be replaced before the piece is made, because the constructor already
    // builds the puzzle piece. The fixture has no TearDown, so this replacement lasts until the
    // test registers a working maker itself.
    RegisterAnnotationMaker(ANNOTATION_COLLECTION, &MatchingRefusedGroup);
    CComPtr<IAnnotation4Base> content = MatchingTestBox();
    CComPtr<IAnnotation4Base> piece = MatchingOnSide(POSITION_RIGHT, content);
    CMatchingDecorator* matching = AsMatching(piece);
    EXPECT_FALSE(matching->GetPuzzlePiece());
    ExpectPieceRect(RectF(100, 100, 200, 50), PieceRect(content));
    // Without a puzzle piece there is no margin: the decorator's rectangle is the content's own,
    // not the one grown by 35.
    ExpectPieceRect(RectF(100, 100, 200, 50), PieceRect(piece));
    {
        mosaiq::test::GXTestCanvas canvas(500, 300);
        EXPECT_EQ(S_OK, piece->DrawAnnotation(canvas.gc, RectF(0, 0, 500, 300), false, 1));
        const QImage image = canvas.finish();
        // The content is still drawn, in black at a point inside it; forcing alpha to full leaves
        // only the colour to compare.
        EXPECT_EQ(qRgb(0, 0, 0), image.pixel(150, 120) | 0xFF000000u);
    }
    // Saved: the content alone in the group.
    const std::string written = PieceSaved(piece);
    EXPECT_NE(std::string::npos, written.find("<testbox"));
    EXPECT_EQ(std::string::npos, written.find("path"));
    // Layout acts on the content alone: putting back what was read moves nothing.
    EXPECT_EQ(S_OK, piece->put_RawPosition(PieceRect(piece)));
    ExpectPieceRect(RectF(100, 100, 200, 50), PieceRect(content));
    EXPECT_FALSE(matching->GetPuzzlePiece());
    // Changing the height without a piece is accepted and does nothing harmful to the caller: it
    // gets S_OK, not an error.
    EXPECT_EQ(S_OK, matching->SetPuzzleHeight(RectF(0, 0, 10, 10)));
    // With the factory back, the next layout builds the piece.
    RegisterAnnotationMaker(ANNOTATION_COLLECTION, &MatchingGroupMaker);
    // The insets are back with the piece: 65 + 35 = 100 for the corner, 270 - 70 = 200 and 120 -
    // 70 = 50 for the size.
    EXPECT_EQ(S_OK, piece->put_RawPosition(RectF(65, 65, 270, 120)));
    EXPECT_TRUE(matching->GetPuzzlePiece());
    ExpectPieceRect(RectF(100, 100, 200, 50), PieceRect(content));
}

TEST_F(CMatchingDecoratorFixture, QuestionUtilitiesMakeMatchingChoices)
{
    CComPtr<IAnnotation4Base> made = CQuestionUtilities::CreateQuestionChoiceAnnotation(
        MatchingTestBox(), L"x", "Matching", nullptr, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_MATCHING, made->GetAnnotationType());
    CStringAProp record(PROPERTYID(76));
    EXPECT_EQ(S_OK, made->GetProperty(&record));
    EXPECT_STREQ("<choicetext label=\"1981\"/>", record.m_Value.GetString());
    // A null content yields no choice at all, so the result has to be tested before use.
    EXPECT_FALSE(CQuestionUtilities::CreateQuestionChoiceAnnotation(
        CComPtr<IAnnotation4Base>(), L"x", "matching", nullptr, false));
}

} // namespace

namespace {

// Records the handle moves it is given.
class MatchingHandleBox : public TestBox {
public:
    MatchingHandleBox()
        : TestBox(ANNOTATION_TEXT)
    {
    }
    HRESULT PositionHandle(HITTEST handle, float, int x, int y, bool, float*, PointF*) override
    {
        // The move is only noted and the box keeps its place, so the recorded coordinates are
        // exactly what the decorator passed on.
        moves.push_back({ handle, x, y });
        return S_OK;
    }
    struct Move {
        HITTEST handle;
        int x;
        int y;
    };
    std::vector<Move> moves;
};

TEST_F(CMatchingDecoratorFixture, HandlesMoveThePieceThenTheContent)
{
    for (E_POSITION side : { POSITION_LEFT, POSITION_RIGHT }) {
        // The raw pointer is kept for reading the moves; the smart pointer attached below owns the
        // box.
        MatchingHandleBox* box = new MatchingHandleBox;
        CComPtr<IAnnotation4Base> content;
        content.Attach(box);
        content->put_RawPosition(RectF(100, 100, 200, 50));
        CComPtr<IAnnotation4Base> piece = MatchingOnSide(side, content);
        const RectF before = PieceRect(AsMatching(piece)->GetPuzzlePiece());
        EXPECT_EQ(S_OK, piece->PositionHandle(HITTEST_RESIZE, 1, 400, 300, false, nullptr, nullptr));
        // The piece took the resize handle itself.
        EXPECT_NE(before.Width, PieceRect(AsMatching(piece)->GetPuzzlePiece()).Width);
        ASSERT_EQ(1u, box->moves.size());
        // The content gets the handle moved in by the piece's margin: 35 on a right piece, and 35
        // + 25 = 60 on a left one, whose socket takes the extra 25. The point (400, 300) thus
        // becomes (340, 265) or (365, 265).
        EXPECT_EQ(400 - (side == POSITION_LEFT ? 60 : 35), box->moves[0].x);
        EXPECT_EQ(300 - 35, box->moves[0].y);
        // The rotation handle is the content's alone.
        const RectF resized = PieceRect(AsMatching(piece)->GetPuzzlePiece());
        EXPECT_EQ(S_OK, piece->PositionHandle(HITTEST_ROTATE, 1, 10, 20, false, nullptr, nullptr));
        ExpectPieceRect(resized, PieceRect(AsMatching(piece)->GetPuzzlePiece()));
        ASSERT_EQ(2u, box->moves.size());
        EXPECT_EQ(HITTEST_ROTATE, box->moves[1].handle);
        // The margin is taken off for rotation as well: 20 - 35 = -15.
        EXPECT_EQ(-15, box->moves[1].y);
    }
}

TEST_F(CMatchingDecoratorFixture, SelectionFrameAndSnapping)
{
    CComPtr<IAnnotation4Base> left = MatchingOnSide(POSITION_LEFT, MatchingTestBox());
    CComPtr<IAnnotation4Base> right = MatchingOnSide(POSITION_RIGHT, MatchingTestBox());
    CComPtr<IAnnotation4Base> another = MatchingOnSide(POSITION_RIGHT, MatchingTestBox());
    // Only pieces of opposite sides fit: a left and a right one snap, two right ones do not.
    EXPECT_TRUE(CAnnotationManipulator::CanSnapTogether(left, right));
    EXPECT_FALSE(CAnnotationManipulator::CanSnapTogether(right, another));
    EXPECT_TRUE(CAnnotationManipulator::IsStudentMoveableAnnotation(left));

    // Frame 20 around the piece, with the resize and rotation handles.
    mosaiq::test::GXTestCanvas canvas(500, 300);
    EXPECT_EQ(S_OK, left->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ull, true, Color(0xFF00FF00)));
    const QRect drawn = mosaiq::test::inkBounds(canvas.finish(), 0xFFFFFFFF);
    // The piece spans 65 to 335, so the frame runs from 65 - 20 = 45 to 335 + 20 = 355. The
    // tolerance of 3 leaves room for the width of the line and the handles.
    EXPECT_NEAR(45, drawn.left(), 3);
    EXPECT_GE(drawn.right(), 355);
    EXPECT_LT(drawn.top(), 45); // the rotation handle above the frame
}

} // namespace
