// The ordering decorator: the right item's card and layout, the left slot's
// snap target, drawing, highlight, the saved pair, properties, the left slot
// made by the question utilities and the core's rules on real pieces.

#include "COrderingDecorator.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CCorrectnessProp.h"
#include "COrderingPartnerProp.h"
#include "CPointFProp.h"
#include "CPositionProp.h"
#include "CQuestionUtilities.h"
#include "CSnapRectPtrProp.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "GXTestCanvas.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "QuestionPieceProbes.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "tinyxml.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Drives pieces of the ordering question, a left slot or a right item wrapped around a content,
// and compares the rectangles, pixels, properties and saved XML they answer with fixed numbers.
// The builders below give a content its place, wrap it for one side and hand out the piece as a
// base pointer, from which AsOrdering and OrderingFace reach the decorator and its matching
// interface. Tests then link pieces with SetMatch, which later decides what an item saves and
// where its mark goes. A piece takes its layout from its content, so the content is placed before
// it is wrapped.
CComPtr<IAnnotation4Base> OrderingTestBox(RectF r = RectF(100, 100, 200, 50))
{
    CComPtr<IAnnotation4Base> box;
    // Attach takes over the reference that new created. Plain assignment would add a second one,
    // the box would outlive its piece, and the destruction counts in
    // PartnersDoNotKeepEachOtherAlive would be wrong.
    box.Attach(new TestBox(ANNOTATION_TEXT));
    box->put_RawPosition(r);
    return box;
}

// Gives a text object whose top left corner is at (x, y). The factory chooses the position and
// size from the words, so the text is moved by the difference and keeps its measured size: made at
// (5, 5) and wanted at (30, 100), it moves by (25, 95).
CComPtr<IAnnotation4Base> OrderingText(const wchar_t* text, float x, float y)
{
    CAtlString words(text);
    CFontInfo font(L"Arial", 1, 20, false, false, false, 0);
    CComPtr<IAnnotation4Base> made = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 800, 400, true);
    RectF r;
    made->get_RawPosition(&r);
    made->OffsetBoundingRect(x - r.X, y - r.Y);
    return made;
}

// Wrapping for the right side moves the content itself, 10 to the right, while the left side
// leaves it in place. Callers that keep the content pointer therefore see the shifted rectangle.
CComPtr<IAnnotation4Base> OrderingPiece(CComPtr<IAnnotation4Base> content, E_POSITION side)
{
    CComPtr<IAnnotation4Base> piece;
    piece.Attach(static_cast<IAnnotation4Base*>(new COrderingDecorator(content, side)));
    return piece;
}

// Goes through dynamic_cast because asking the piece for UUID_IAnnotation4Base answers the wrapped
// content, not the decorator, as InterfacesAndProperties checks. The result borrows the piece's
// reference, so it is valid while the piece lives.
COrderingDecorator* AsOrdering(const CComPtr<IAnnotation4Base>& object)
{
    return dynamic_cast<COrderingDecorator*>(object.p);
}

// QueryInterface returns a pointer that already carries a reference. Writing it straight into
// face.p lets the smart pointer own that reference and release it once.
CComPtr<IAnnotationOrdering> OrderingFace(const CComPtr<IAnnotation4Base>& object)
{
    CComPtr<IAnnotationOrdering> face;
    object->QueryInterface(UUID_IAnnotationOrdering, reinterpret_cast<void**>(&face.p));
    return face;
}

class COrderingDecoratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
};

TEST_F(COrderingDecoratorFixture, RightItemCardAndLayout)
{
    CComPtr<IAnnotation4Base> content = OrderingTestBox();
    CComPtr<IAnnotation4Base> item = OrderingPiece(content, POSITION_RIGHT);
    COrderingDecorator* ordering = AsOrdering(item);
    EXPECT_EQ(ANNOTATION_ORDERING, item->GetAnnotationType());
    ASSERT_TRUE(ordering->GetPuzzlePiece());
    // The content was made at x 100 and the constructor moved it to 110. The card surrounds it by
    // 8 on each side: 110 - 8 = 102, 100 - 8 = 92, 200 + 16 = 216 and 50 + 16 = 66.
    ExpectPieceRect(RectF(110, 100, 200, 50), PieceRect(content));
    ExpectPieceRect(RectF(102, 92, 216, 66), PieceRect(ordering->GetPuzzlePiece()));
    // Both rectangle forms are the content's.
    ExpectPieceRect(RectF(110, 100, 200, 50), PieceRect(item));

    // The far corner is not used: the content keeps its size.
    EXPECT_EQ(S_OK, item->put_RawPosition(300, 400, 999, 999, true));
    // The given left edge 300 gets the same shift of 10 as in the constructor, while the top is
    // taken as it is. Width and height stay 200 and 50 although the far corner asked for 699 by
    // 599.
    ExpectPieceRect(RectF(310, 400, 200, 50), PieceRect(content));
    ExpectPieceRect(RectF(302, 392, 216, 66), PieceRect(ordering->GetPuzzlePiece()));

    // Moved on its own, the content takes the card along when drawn.
    content->OffsetBoundingRect(-200, -300);
    mosaiq::test::GXTestCanvas canvas(400, 300);
    // Drawing is what brings the card up to date here. The content went back to (110, 100) behind
    // the decorator's back, and the card is expected at (102, 92) after this call.
    EXPECT_EQ(S_OK, item->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 300), false, 1));
    ExpectPieceRect(RectF(102, 92, 216, 66), PieceRect(ordering->GetPuzzlePiece()));
    const QImage image = canvas.finish();
    // The alpha byte is forced to 255 before comparing, so the colours alone decide. Row 92 is the
    // card's top edge, row 96 lies between that edge and the content's top at 100, and row 120 is
    // inside the content.
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(200, 120) | 0xFF000000u); // the content
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(200, 92) | 0xFF000000u); // the card's outline
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(200, 96) | 0xFF000000u); // the card

    // An offset moves content and card by the same amount and does not add the shift of 10 again:
    // 110 + 10 = 120 for the content and 102 + 10 = 112 for the card.
    EXPECT_EQ(S_OK, item->OffsetBoundingRect(10, 10));
    ExpectPieceRect(RectF(120, 110, 200, 50), PieceRect(content));
    ExpectPieceRect(RectF(112, 102, 216, 66), PieceRect(ordering->GetPuzzlePiece()));
    ExpectPieceRect(ordering->GetPuzzlePiece()->get_RedrawRectF(true), item->get_RedrawRectF(true));

    // For a right item this point is the middle of the content's left edge: x 120, and y 110 + 50
    // / 2 = 135. A left slot answers the middle of its right edge instead, so the two points face
    // each other.
    CPointFProp point(PROPERTYID(98));
    EXPECT_EQ(S_OK, item->GetProperty(&point));
    EXPECT_FLOAT_EQ(120, point.m_Value.X);
    EXPECT_FLOAT_EQ(135, point.m_Value.Y);
    CStringProp hint(PROPERTYID(23), CAtlString());
    EXPECT_EQ(S_OK, item->GetProperty(&hint));
    EXPECT_STREQ(L"ORDERING", hint.m_Value.GetString());
}

TEST_F(COrderingDecoratorFixture, LeftSlotSnapTarget)
{
    CComPtr<IAnnotation4Base> content = OrderingTestBox();
    CComPtr<IAnnotation4Base> slot = OrderingPiece(content, POSITION_LEFT);
    EXPECT_FALSE(AsOrdering(slot)->GetPuzzlePiece());
    CSnapRectPtrProp target;
    EXPECT_EQ(S_OK, slot->GetProperty(&target));
    ASSERT_TRUE(target.m_pSnapRect);
    // The point lies 20 right of the content's right edge, 100 + 200 + 20 = 320, at half its
    // height, 100 + 25 = 125.
    EXPECT_FLOAT_EQ(320, target.m_pSnapRect->Point().X);
    EXPECT_FLOAT_EQ(125, target.m_pSnapRect->Point().Y);
    // The reach begins 2 outside the content on each side and goes 200 further to the right. Its
    // width is 200 + 200 + 4 = 404 and its height 50 + 4 = 54. The first 200 is the content's own
    // width, the second is fixed, as the narrower slot below shows.
    ExpectPieceRect(RectF(98, 98, 404, 54), target.m_pSnapRect->Rect());
    EXPECT_FLOAT_EQ(50, target.m_pSnapRect->Distance());
    EXPECT_EQ(POSITION_LEFT, target.m_pSnapRect->Side());
    // An item overlapping the slot's reach snaps to the point beside it.
    float d2 = 0;
    PointF snapped;
    // The item's rectangle from x 350 to 400 lies inside the reach from 98 to 502, so the hint is
    // taken and x becomes 320. With the same rectangle but another hint text the target refuses,
    // so the text has to match as well as the place.
    EXPECT_TRUE(target.m_pSnapRect->DoesHandleSnapHint(
        "ORDERING", RectF(350, 110, 50, 20), PointF(350, 110), &d2, snapped));
    EXPECT_FLOAT_EQ(320, snapped.X);
    EXPECT_FALSE(target.m_pSnapRect->DoesHandleSnapHint(
        "MATCHING", RectF(350, 110, 50, 20), PointF(350, 110), &d2, snapped));

    // Moving the slot moves its target.
    EXPECT_EQ(S_OK, slot->put_RawPosition(0, 0, 100, 40, true));
    // With a content 100 wide the reach is 100 + 200 + 4 = 304, not twice the width plus 4. The
    // left edge is 0 - 2, since slots are not shifted by 10.
    ExpectPieceRect(RectF(-2, -2, 304, 44), AsOrdering(slot)->GetSnapRect().Rect());
    EXPECT_EQ(S_OK, slot->OffsetBoundingRect(5, 5));
    // After the offset the content spans x 5 to 105, so the target point is at 105 + 20 = 125. The
    // target is worked out anew on each kind of move, otherwise items would snap to the old place.
    EXPECT_FLOAT_EQ(125, AsOrdering(slot)->GetSnapRect().Point().X);

    CPointFProp point(PROPERTYID(98));
    EXPECT_EQ(S_OK, slot->GetProperty(&point));
    EXPECT_FLOAT_EQ(105, point.m_Value.X);
    EXPECT_FLOAT_EQ(25, point.m_Value.Y);

    // A right item's target stays empty.
    CComPtr<IAnnotation4Base> item = OrderingPiece(OrderingTestBox(), POSITION_RIGHT);
    ExpectPieceRect(RectF(), AsOrdering(item)->GetSnapRect().Rect());
}

TEST_F(COrderingDecoratorFixture, HighlightOfRightItemsOnly)
{
    CComPtr<IAnnotation4Base> slot = OrderingPiece(OrderingTestBox(), POSITION_LEFT);
    CComPtr<IAnnotation4Base> item = OrderingPiece(OrderingTestBox(), POSITION_RIGHT);
    {
        mosaiq::test::GXTestCanvas canvas(400, 300);
        // The call succeeds for a slot but leaves the canvas blank, so a caller can ask both sides
        // for a highlight without treating slots as an error.
        EXPECT_EQ(S_OK, slot->DrawAnnotationHighlight(canvas.gc, 1));
        EXPECT_EQ(0, mosaiq::test::countInk(canvas.finish(), 0xFFFFFFFF));
    }
    mosaiq::test::GXTestCanvas canvas(400, 300);
    EXPECT_EQ(S_OK, item->DrawAnnotationHighlight(canvas.gc, 1));
    const QImage image = canvas.finish();
    const RectF r = AsOrdering(item)->get_RedrawRectF();
    // The highlight reaches past the redraw rectangle: 8 outside the corner is tinted blue, 12
    // outside is still untouched. A wider glow would need a larger repaint area around the item.
    const QRgb lit = image.pixel(int(r.X - 8), int(r.Y - 8));
    EXPECT_NE(qRgb(255, 255, 255), lit);
    EXPECT_GT(qBlue(lit), qRed(lit));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(int(r.X - 12), int(r.Y - 12)) | 0xFF000000u);
}

TEST_F(COrderingDecoratorFixture, SavingThePair)
{
    CComPtr<IAnnotation4Base> slotContent = OrderingText(L"1", 30, 100);
    CComPtr<IAnnotation4Base> itemContent = OrderingText(L"Breakfast", 200, 100);
    CComPtr<IAnnotation4Base> slot = OrderingPiece(slotContent, POSITION_LEFT);
    CComPtr<IAnnotation4Base> item = OrderingPiece(itemContent, POSITION_RIGHT);

    // Unmatched: the partner's content is empty and the item saves alone.
    COrderingPartnerProp partner;
    // Being unmatched is not an error: the property answers S_OK with an empty object, so callers
    // have to test the pointer and not the result.
    EXPECT_EQ(S_OK, item->GetProperty(&partner));
    EXPECT_FALSE(partner.m_pObject);
    const std::string alone = PieceSaved(item);
    EXPECT_NE(std::string::npos, alone.find("Breakfast"));
    EXPECT_EQ(std::string::npos, alone.find(">1<"));

    // The link is set from both sides here, because the item is asked for its partner when it
    // saves and the slot must know that it has one to stay silent.
    OrderingFace(item)->SetMatch(OrderingFace(slot));
    OrderingFace(slot)->SetMatch(OrderingFace(item));
    EXPECT_EQ(S_OK, item->GetProperty(&partner));
    EXPECT_EQ(slotContent.p, partner.m_pObject.p);

    // A matched slot writes nothing, since its item writes the content of both. If the slot wrote
    // as well, its number would be on the page twice.
    EXPECT_EQ("", PieceSaved(slot));
    const std::string first = PieceSaved(item);
    // The id is read between the two saves because saving puts a new one on the content. Reading
    // both afterwards would compare the second id with itself.
    CStringProp firstId(PROPERTYID(71), CAtlString());
    itemContent->GetProperty(&firstId);
    const std::string second = PieceSaved(item);
    CStringProp secondId(PROPERTYID(71), CAtlString());
    itemContent->GetProperty(&secondId);
    // rfind with start position 0 can match at the very beginning only, which makes it a test for
    // the prefix. The rest of the id differs from save to save.
    EXPECT_EQ(0, std::wstring(firstId.m_Value.GetString()).rfind(L"decorator.ordering.", 0));
    EXPECT_STRNE(firstId.m_Value.GetString(), secondId.m_Value.GetString());
    CStringProp slotId(PROPERTYID(71), CAtlString());
    slotContent->GetProperty(&slotId);
    EXPECT_EQ(0, std::wstring(slotId.m_Value.GetString()).rfind(L"decorator.ordering.", 0));

    // Item, then slot, in one locked group without the card.
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    ASSERT_TRUE(guard.Parse(document, second.c_str())) << second;
    TiXmlElement* root = document.FirstChildElement();
    EXPECT_STREQ("group", root->Attribute("class"));
    EXPECT_STREQ("30", root->Attribute("locked"));
    // The card is made again from the content's rectangle when a piece is built, so no path
    // element may reach the saved text.
    EXPECT_EQ(std::string::npos, second.find("path"));
    CComPtr<IAnnotation4Base> read;
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(second.c_str(), nullptr, &read.p, false));
    EXPECT_EQ(ANNOTATION_COLLECTION, read->GetAnnotationType());
    CComPtr<IAnnotation4List> list;
    ASSERT_EQ(S_OK, read->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)));
    // The position in the list is what tells the halves apart after reading, since the pair comes
    // back as a plain collection: index 0 is the item and index 1 the slot.
    ASSERT_EQ(2u, list->GetCount());
    EXPECT_STREQ(L"Breakfast", list->GetSubAnnotationByIndex(0)->getPlainText().GetString());
    EXPECT_STREQ(L"1", list->GetSubAnnotationByIndex(1)->getPlainText().GetString());

    OrderingFace(slot)->SetMatch(CComPtr<IAnnotationOrdering>());
}

// A slot and its item do not keep each other alive: either goes with the
// last reference to it, and the other is left without a partner.
TEST_F(COrderingDecoratorFixture, PartnersDoNotKeepEachOtherAlive)
{
    for (const bool slotGoesFirst : { true, false }) {
        SCOPED_TRACE(slotGoesFirst ? "the slot goes first" : "the item goes first");
        // The contents are temporaries, so the piece holds the last reference to its box. A
        // destroyed box therefore proves that the piece around it is gone too.
        CComPtr<IAnnotation4Base> slot = OrderingPiece(OrderingTestBox(), POSITION_LEFT);
        CComPtr<IAnnotation4Base> item
            = OrderingPiece(OrderingTestBox(RectF(400, 100, 100, 50)), POSITION_RIGHT);
        OrderingFace(item)->SetMatch(OrderingFace(slot));
        OrderingFace(slot)->SetMatch(OrderingFace(item));
        CComPtr<IAnnotation4Base>& first = slotGoesFirst ? slot : item;
        CComPtr<IAnnotation4Base>& second = slotGoesFirst ? item : slot;
        // Destroyed is a running total over the tests, so only the difference counts. If partners
        // held references to each other, releasing the first would leave the total at its old
        // value.
        const int before = TestBox::Destroyed();
        first.Release();
        EXPECT_EQ(before + 1, TestBox::Destroyed());
        // The surviving piece must answer an empty partner and not a dangling pointer, because
        // saving and placing the mark both use it.
        EXPECT_FALSE(OrderingFace(second)->GetMatch());
        second.Release();
        EXPECT_EQ(before + 2, TestBox::Destroyed());
    }
}

TEST_F(COrderingDecoratorFixture, FailedSaveClosesTheGroup)
{
    CComPtr<IAnnotation4Base> failing;
    failing.Attach(new PieceFailingBox);
    CComPtr<IAnnotation4Base> slot = OrderingPiece(failing, POSITION_LEFT);
    CComPtr<IAnnotation4Base> item = OrderingPiece(OrderingTestBox(), POSITION_RIGHT);
    // Linking the item alone is enough here, because the item is the one that writes the group.
    // Its own content goes out first, then the slot's content fails in the middle of the open
    // group.
    OrderingFace(item)->SetMatch(OrderingFace(slot));
    const std::string written = PieceSaved(item, E_OUTOFMEMORY);
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    EXPECT_TRUE(guard.Parse(document, written.c_str())) << written;
    // The closing tag has 4 characters, so finding its last occurrence at size - 4 means that the
    // text ends with it. The error is still returned to the caller, but the page around the group
    // stays readable.
    EXPECT_EQ(written.size() - 4, written.rfind("</g>")) << written;
}

TEST_F(COrderingDecoratorFixture, MarkBesideThePartner)
{
    CComPtr<IAnnotation4Base> slot = OrderingPiece(OrderingTestBox(RectF(20, 100, 60, 40)), POSITION_LEFT);
    CComPtr<IAnnotation4Base> item = OrderingPiece(OrderingTestBox(RectF(200, 100, 200, 50)), POSITION_RIGHT);
    CCorrectnessProp mark;
    mark.m_Correctness = CORRECTNESS_INCORRECT;
    ASSERT_EQ(S_OK, item->PutProperty(mark));
    CComPtr<IAnnotation4Base> feedback = AsOrdering(item)->GetFeedbackGroup();
    ASSERT_TRUE(feedback);
    // A mark moves nothing and stretches nothing: slots and items alike.
    ExpectPieceRect(RectF(210, 100, 200, 50), PieceRect(item));
    ASSERT_EQ(S_OK, slot->PutProperty(mark));
    ExpectPieceRect(RectF(20, 100, 60, 40), PieceRect(slot));
    // Without a partner the mark stays where it is.
    const RectF before = AsOrdering(item)->FeedbackSignRectangle();
    EXPECT_EQ(S_OK, item->put_RawPosition(300, 100, 500, 150, true));
    // The item moved from 210 to 310 and its mark did not follow, because the mark's place is
    // taken from the partner and there is none yet.
    ExpectPieceRect(before, AsOrdering(item)->FeedbackSignRectangle());

    OrderingFace(item)->SetMatch(OrderingFace(slot));
    // The same rectangle is put again, so a changed mark position can come from the new partner
    // alone. The mark ends 5 left of the slot, 20 - 5 = 15, and its top is at the slot's middle,
    // 100 + 40 / 2 = 120.
    EXPECT_EQ(S_OK, item->put_RawPosition(300, 100, 500, 150, true));
    const RectF m = AsOrdering(item)->FeedbackSignRectangle();
    EXPECT_FLOAT_EQ(15, m.X + m.Width);
    EXPECT_FLOAT_EQ(120, m.Y);
    OrderingFace(item)->SetMatch(CComPtr<IAnnotationOrdering>());
}

TEST_F(COrderingDecoratorFixture, InterfacesAndProperties)
{
    CComPtr<IAnnotation4Base> content = OrderingTestBox();
    CComPtr<IAnnotation4Base> item = OrderingPiece(content, POSITION_RIGHT);
    IUnknown* answer = nullptr;
    // The base interface is answered by the wrapped content, so comparing pointers obtained this
    // way compares contents and not decorators. The reference that comes with the answer is given
    // back by hand, since answer is a raw pointer.
    ASSERT_EQ(S_OK, item->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&answer)));
    EXPECT_EQ(static_cast<IUnknown*>(content.p), answer);
    answer->Release();
    CComPtr<IAnnotationOrdering> face = CAnnotationManipulator::MakeOrdering(item);
    EXPECT_EQ(static_cast<IAnnotationOrdering*>(AsOrdering(item)), face.p);
    EXPECT_FALSE(face->GetMatch());
    face->SetMatch(CComPtr<IAnnotationOrdering>());
    EXPECT_FALSE(face->GetMatch());

    // A side outside the known values is refused before it is stored, so the piece still answers
    // POSITION_RIGHT afterwards.
    EXPECT_EQ(E_INVALIDARG, item->PutProperty(CPositionProp(E_POSITION(3))));
    CPositionProp side;
    EXPECT_EQ(S_OK, item->GetProperty(&side));
    EXPECT_EQ(POSITION_RIGHT, side.m_Value);
    EXPECT_EQ(S_OK, AsOrdering(item)->CreateNewChoice(content));
}

TEST_F(COrderingDecoratorFixture, CoreRulesOnRealPieces)
{
    CComPtr<IAnnotation4Base> slot = OrderingPiece(OrderingTestBox(), POSITION_LEFT);
    CComPtr<IAnnotation4Base> item = OrderingPiece(OrderingTestBox(), POSITION_RIGHT);
    CComPtr<IAnnotation4Base> other = OrderingPiece(OrderingTestBox(), POSITION_RIGHT);
    // Students move items, not the numbered slots.
    EXPECT_FALSE(CAnnotationManipulator::IsStudentMoveableAnnotation(slot));
    EXPECT_TRUE(CAnnotationManipulator::IsStudentMoveableAnnotation(item));
    // The rule does not depend on which piece is named first, but the sides must differ: item and
    // slot fit in both orders, two right items do not.
    EXPECT_TRUE(CAnnotationManipulator::CanSnapTogether(item, slot));
    EXPECT_TRUE(CAnnotationManipulator::CanSnapTogether(slot, item));
    EXPECT_FALSE(CAnnotationManipulator::CanSnapTogether(item, other));
}

TEST_F(COrderingDecoratorFixture, LeftSlotFromTheQuestionUtilities)
{
    CComPtr<IAnnotation4Base> slot = CQuestionUtilities::CreateLeftOrderingQuestionChoiceAnnotation(L"3", 3);
    ASSERT_TRUE(slot);
    EXPECT_EQ(ANNOTATION_ORDERING, slot->GetAnnotationType());
    CPositionProp side;
    EXPECT_EQ(S_OK, slot->GetProperty(&side));
    EXPECT_EQ(POSITION_LEFT, side.m_Value);
    CStringAProp record(PROPERTYID(76));
    EXPECT_EQ(S_OK, slot->GetProperty(&record));
    // The slot carries its label as one XML element in property 76, next to the drawn number, so
    // the label can be read without looking into the group.
    EXPECT_STREQ("<choicetext label=\"3\"/>", record.m_Value.GetString());

    CComPtr<IAnnotation4List> group;
    ASSERT_EQ(S_OK,
        AsOrdering(slot)->GetWrappedAnnotation()->QueryInterface(
            UUID_IAnnotation4List, reinterpret_cast<void**>(&group.p)));
    // The wrapped content is itself a group with the card first and the number second, and the
    // checks below rely on that order.
    ASSERT_EQ(2u, group->GetCount());
    CComPtr<IAnnotation4Base> card = group->GetSubAnnotationByIndex(0);
    CComPtr<IAnnotation4Base> number = group->GetSubAnnotationByIndex(1);
    EXPECT_STREQ(L"3", number->getPlainText().GetString());
    CAtlStringA cardXml;
    CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(card, cardXml, XSAVE_DEFAULT);
    // Shadow 3 down and right of the card.
    std::string text = cardXml.GetString();
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    ASSERT_TRUE(guard.Parse(document, text.c_str())) << text;
    const RectF c = PieceRect(card);
    const RectF n = PieceRect(number);
    // The number sits 10 right of the card's middle, centred vertically.
    EXPECT_NEAR(c.X + c.Width / 2 + 10, n.X + n.Width / 2, 0.01);
    EXPECT_NEAR(c.Y + c.Height / 2, n.Y + n.Height / 2, 0.01);

    // The card's two paths: the shadow is the card moved by (3, 3).
    CComPtr<IAnnotation4List> paths;
    ASSERT_EQ(S_OK, card->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&paths.p)));
    ASSERT_EQ(2u, paths->GetCount());
    // The shadow is the first path, so the card's face drawn after it covers all but the strip at
    // the right and bottom.
    const RectF shadow = PieceRect(paths->GetSubAnnotationByIndex(0));
    const RectF face = PieceRect(paths->GetSubAnnotationByIndex(1));
    EXPECT_NEAR(face.X + 3, shadow.X, 0.01);
    EXPECT_NEAR(face.Y + 3, shadow.Y, 0.01);
    EXPECT_NEAR(face.Width, shadow.Width, 0.01);

    CComPtr<IAnnotation4Base> item = CQuestionUtilities::CreateQuestionChoiceAnnotation(
        OrderingTestBox(), L"x", "ORDERING", nullptr, false);
    ASSERT_TRUE(item);
    EXPECT_EQ(ANNOTATION_ORDERING, item->GetAnnotationType());
    // The general factory makes the right side for the ordering format, and left slots come from
    // their own function above.
    EXPECT_EQ(S_OK, item->GetProperty(&side));
    EXPECT_EQ(POSITION_RIGHT, side.m_Value);
}

} // namespace

namespace {

// Contents read from a hostile page may sit anywhere: the pieces built
// from their rectangles still save well-formed groups and draw.
TEST_F(COrderingDecoratorFixture, HostileContentRectangles)
{
    // NaN fails each ordered comparison and an infinite edge turns into NaN when a width is taken
    // from it (-inf minus -inf), so range checks written as plain comparisons can let both
    // through.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last two are finite but awkward: 1e30 is far beyond the range of an int when converted
    // to pixels, and a size of -500 puts the right edge left of the left one.
    const RectF rects[] = { RectF(nan, nan, nan, nan), RectF(0, 0, inf, inf), RectF(-inf, 0, 10, 10),
        RectF(1e30f, 1e30f, 1e30f, 1e30f), RectF(0, 0, -500, -500) };
    for (const RectF& r : rects) {
        for (const char* format : { "matching", "matching", "ordering" }) {
            CComPtr<IAnnotation4Base> piece = CQuestionUtilities::CreateQuestionChoiceAnnotation(
                OrderingTestBox(r), L"", format, nullptr, false);
            ASSERT_TRUE(piece);
            // Saving has to succeed and give XML that parses, whatever the coordinates. The
            // drawing results below are not checked: it is enough that the calls come back.
            const std::string written = PieceSaved(piece);
            TiXmlDocument document;
            CTiXmlParseGuard guard(false);
            EXPECT_TRUE(guard.Parse(document, written.c_str())) << written;
            mosaiq::test::GXTestCanvas canvas(64, 64);
            piece->DrawAnnotation(canvas.gc, RectF(0, 0, 64, 64), false, 1);
            piece->DrawAnnotationHighlight(canvas.gc, 1);
            piece->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ull, true, Color(0xFF0000FF));
            piece->OffsetBoundingRect(1, 1);
        }
    }
}

} // namespace
