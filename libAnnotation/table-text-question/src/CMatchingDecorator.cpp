/*
 * Wraps one content annotation in a jigsaw piece built from XML, so that a left and a right choice
 * can be snapped together and matched. put_RawPosition is the hub: it builds a new piece for the
 * requested rectangle, sets the content inside a margin, then refreshes the snap rectangle and the
 * cached m_rcBounds. Positions are read back from the piece, or from the content and feedback mark
 * when there is no piece. The side must be set before a piece is built, since it picks the
 * outline, the joining edge and the offsets of the content.
 */
#include "CMatchingDecorator.h"

#include "CAnnotationDrawingHelper.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "GenUUID.h"
#include "IORVANXMLWriter.h"
#include "PairedChoicePiece.h"
#include "PairedChoiceProperties.h"

#include <algorithm>

namespace {

// Property under which a piece carries its identity. CreatePuzzlePiece copies it from the old
// piece to the new one, and SaveToXML sets it on the content.
constexpr int kMatchingDecoratorId = 71;
constexpr int kMatchingDecoratorFeedback = 103;
// The margin of the piece around the content.
constexpr float kMatchingDecoratorMargin = 35;
constexpr unsigned int kMatchingDecoratorHighlight = 0xC8A8D3FFu;
constexpr unsigned int kMatchingDecoratorAnimation = 0xFF00008Bu;

// Takes 32 doubles, eight points for the grey shadow and eight for the white outline. The argument
// list in PuzzlePieceXml must match in number, order and type, because a printf-style format
// checks none of this. The rotations are by zero degrees, so their fixed centres do not affect the
// points.
const char kMatchingDecoratorLeftPiece[]
    = "<g class=\"group\"> <path fill-rule=\"evenodd\" d=\"M%f %f L%f %f L%f %f L%f %f L%f %f L%f %f L%f %f "
      "L%f %f "
      "z\" fill=\"#808080\" stroke=\"#808080\" stroke-width=\"3\" transform=\"rotate(0.00,139.61,133.15)\"/> "
      "<path fill-rule=\"evenodd\" d=\"M%f %f L%f %f L%f %f L%f %f L%f %f L%f %f L%f %f L%f %f z\" "
      "style=\"fill:#ffffff\" stroke=\"#000000\" stroke-width=\"3\" "
      "transform=\"rotate(0.00,131.61,127.15)\"/> "
      "</g>";

// Takes 24 doubles: the shadow has four points here, as it follows the body of the piece without
// the tab, and the outline has eight.
const char kMatchingDecoratorRightPiece[]
    = "<g class=\"group\"> <path fill-rule=\"evenodd\" d=\"M%f %f L%f %f L%f %f L%f %fz\" fill=\"#808080\"  "
      "stroke=\"#808080\" stroke-width=\"3\" transform=\"rotate(0.00,304.57,216.25)\"/><path "
      "fill-rule=\"evenodd\" d=\"M%f %f L%f %f L%f %f L%f %f L%f %f L%f %f L%f %f L%f %f z\" "
      "style=\"fill:#ffffff\"  stroke=\"#000000\" stroke-width=\"3\" "
      "transform=\"rotate(0.00,296.57,210.25)\"/> "
      "</g>";

// Smallest rectangle around both. An empty rectangle is not skipped, so its corner still counts.
// For example (10, 10, 20, 20) and (25, 5, 10, 10) give (10, 5, 25, 25).
RectF MatchingDecoratorUnion(const RectF& a, const RectF& b)
{
    const float l = std::min(a.X, b.X);
    const float t = std::min(a.Y, b.Y);
    const float r = std::max(a.X + a.Width, b.X + b.Width);
    const float bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return RectF(l, t, r - l, bottom - t);
}

} // namespace

// The side argument is ignored. One counter serves the whole process, so the side depends on how
// many decorators were made before this one, whichever question they belong to.
CMatchingDecorator::CMatchingDecorator(CComPtr<IAnnotation4Base> content, E_POSITION)
    : CQuestionChoiceDecorator(content)
    , m_eSide(E_POSITION(0))
{
    // Pieces come alternately right and left: the first one made is a
    // right piece, whatever side the maker asks for.
    static unsigned int hack = 0;
    // The counter yields 2, 1, 2, 1 and so on. Unsigned wrap-around keeps the alternation, as the
    // parity carries on from the largest value to zero.
    m_eSide = E_POSITION(2 - int(hack % 2));
    ++hack;
    m_nType = ANNOTATION_MATCHING;
    // The mark goes on the piece's own side, which is the edge away from the joint: a left piece
    // joins at its right edge and carries its mark on the left.
    m_nFeedbackPlacement = m_eSide;
    CreatePuzzlePieceBasedOffMainAnn();
    m_strSnapHint = "MATCHING";
    m_SnapRect.SetSnapHints(m_strSnapHint);
    m_SnapRect.SetDistance(50);
    m_SnapRect.SetSide(m_eSide);
    // When no piece could be made, put_RawPosition has not run and the snap rectangle is still
    // unset, so it is computed here in either case.
    RecalculateSnapRect();
}

CMatchingDecorator::~CMatchingDecorator()
{
    // Detach lets go of the partner without a Release, whereas the foreign partner and the piece
    // are released. The two partner members therefore follow different ownership rules, and
    // swapping the calls would upset the reference counts.
    m_partner.Detach();
    m_pForeignPartner.Release();
    m_pPuzzle.Release();
}

HRESULT CMatchingDecorator::QueryInterface(const _GUID& iid, void** object)
{
    return PairedChoicePiece::QueryInterface<IAnnotationMatching>(
        this, UUID_IAnnotationMatching, iid, object);
}

// The piece

CAtlStringA CMatchingDecorator::PuzzlePieceXml(E_POSITION side, RectF rect)
{
    // h is half the height, so notch and tab are placed from the vertical middle and two pieces of
    // equal height and top line up.
    const double X = rect.X, Y = rect.Y, W = rect.Width, H = rect.Height, h = rect.Height / 2;
    CAtlStringA xml;
    // Format writes numbers in the C locale whatever the process locale.
    if (side == POSITION_LEFT) {
        // The notch is cut 25 deep into the right edge. For a rectangle (0, 0, 200, 100) the edge
        // leaves (200, 25), runs in to (175, 37.5) and (175, 62.5), and comes back out at (200,
        // 75). The shadow is the same outline moved by -8 and +6.
        xml.Format(kMatchingDecoratorLeftPiece, X - 8, Y + 6, X + W - 8, Y + 6, X + W - 8, Y + h - 19,
            X + W - 33, Y + h - 6.5, X + W - 33, Y + h + 18.5, X + W - 8, Y + h + 31, X + W - 8, Y + H + 6,
            X - 8, Y + H + 6, X, Y, X + W, Y, X + W, Y + h - 25, X + W - 25, Y + h - 12.5, X + W - 25,
            Y + h + 12.5, X + W, Y + h + 25, X + W, Y + H, X, Y + H);
    } else if (side == POSITION_RIGHT) {
        // The tab takes the first 25 units of the width, so the body starts at X + 25. For (0, 0,
        // 200, 100) it runs from (25, 25) out to (0, 37.5) and (0, 62.5) and back to (25, 75),
        // which is the shape of the left piece's notch.
        xml.Format(kMatchingDecoratorRightPiece, X + 33, Y + 6, X + W + 8, Y + 6, X + W + 8, Y + H + 6,
            X + 33, Y + H + 6, X, Y + h - 12.5, X + 25, Y + h - 25, X + 25, Y, X + W, Y, X + W, Y + H, X + 25,
            Y + H, X + 25, Y + h + 25, X, Y + h + 12.5);
    }
    // A side that is neither left nor right leaves the text empty, which CreatePuzzlePiece treats
    // as having no piece.
    return xml;
}

// Returns the new piece without storing it. Callers assign the result to m_pPuzzle, so a failed
// build also drops the former piece.
CComPtr<IAnnotation4Base> CMatchingDecorator::CreatePuzzlePiece(RectF rect)
{
    CComPtr<IAnnotation4Base> piece;
    const CAtlStringA xml = PuzzlePieceXml(m_eSide, rect);
    if (xml.IsEmpty()
        || FAILED(
            CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), nullptr, &piece.p, false)))
        return CComPtr<IAnnotation4Base>();
    // Relies on m_pPuzzle still holding the former piece at this point, so a caller must not clear
    // it before the call.
    if (piece && m_pPuzzle) {
        // A rebuilt piece keeps its identity.
        CStringProp id { PROPERTYID(kMatchingDecoratorId), CAtlString() };
        if (SUCCEEDED(m_pPuzzle->GetProperty(&id)))
            piece->PutProperty(id);
    }
    return piece;
}

void CMatchingDecorator::CreatePuzzlePieceBasedOffMainAnn()
{
    if (!m_pWrapped)
        return;
    RectF content;
    m_pWrapped->get_RawPosition(&content);
    // The piece reaches 35 beyond the content on each side: content at (100, 100, 50, 40) gives a
    // piece of (65, 65, 120, 110). put_RawPosition takes the same margin off again, so without a
    // feedback mark the content is asked to stay where it was.
    const RectF around(content.X - kMatchingDecoratorMargin, content.Y - kMatchingDecoratorMargin,
        content.Width + 2 * kMatchingDecoratorMargin, content.Height + 2 * kMatchingDecoratorMargin);
    // This first build shows whether a piece can be made at all. put_RawPosition then builds it
    // once more, and the id passes from the first to the second.
    m_pPuzzle = CreatePuzzlePiece(around);
    // Without a piece the content keeps its place rather than growing.
    if (m_pPuzzle)
        put_RawPosition(around);
    FollowPieceRectangle();
}

// Swaps the outline alone; the content and the snap rectangle stay as they are. The flag is
// ignored, and a failed build still answers S_OK.
HRESULT CMatchingDecorator::ReplacePuzzlePiece(RectF rect, bool)
{
    m_pPuzzle = CreatePuzzlePiece(rect);
    FollowPieceRectangle();
    return m_pPuzzle ? m_pPuzzle->put_RawPosition(rect) : S_OK;
}

void CMatchingDecorator::RecalculateSnapRect()
{
    RectF r;
    get_RawPosition(&r);
    // Grown by 2 on each side. A position of (0, 0, 192, 100) becomes (-2, -2, 196, 104), and the
    // snap point is the middle of the joining edge: (194, 50) for a left piece, (-2, 50) for a
    // right one.
    r = RectF(r.X - 2, r.Y - 2, r.Width + 4, r.Height + 4);
    if (m_eSide == POSITION_LEFT)
        m_SnapRect.SetPoint(PointF(r.X + r.Width, r.Y + r.Height / 2));
    else if (m_eSide == POSITION_RIGHT)
        m_SnapRect.SetPoint(PointF(r.X, r.Y + r.Height / 2));
    m_SnapRect.SetRect(r);
}

// Keeps m_rcBounds in step with the piece. Error exits call it too, since some parts may have
// moved before the failure. If no position can be read, the old bounds stay.
void CMatchingDecorator::FollowPieceRectangle()
{
    RectF r;
    if (SUCCEEDED(get_RawPosition(&r)))
        m_rcBounds = r;
}

RectF CMatchingDecorator::ContentAndMarkRectangle()
{
    RectF r;
    if (m_pWrapped)
        m_pWrapped->get_RawPosition(&r);
    if (m_pFeedback)
        r = MatchingDecoratorUnion(r, FeedbackSignRectangle());
    return r;
}

// The matching interface

HRESULT CMatchingDecorator::SetPuzzleHeight(RectF rect)
{
    if (!m_pPuzzle)
        return S_OK;
    RectF piece;
    m_pPuzzle->get_RawPosition(&piece);
    // Just the top and height of the argument are used, so the piece changes its vertical extent
    // without moving sideways.
    piece.Y = rect.Y;
    piece.Height = rect.Height;
    return ReplacePuzzlePiece(piece, true);
}

HRESULT CMatchingDecorator::RestorePuzzleHeight(RectF& rect)
{
    if (!m_pPuzzle || !m_pWrapped)
        return S_OK;
    RectF content;
    m_pWrapped->get_RawPosition(&content);
    // The argument is an output here: it receives the piece's rectangle with top and height worked
    // out afresh from the content. Content at Y 100 with height 40 gives Y 65 and height 110.
    // Without a piece or content it is left untouched.
    m_pPuzzle->get_RawPosition(&rect);
    rect.Y = content.Y - kMatchingDecoratorMargin;
    rect.Height = content.Height + 2 * kMatchingDecoratorMargin;
    return ReplacePuzzlePiece(rect, true);
}

void CMatchingDecorator::SetMatch(CComPtr<IAnnotationMatching> partner)
{
    // The pointer to member lets the shared helper reach the same field in another decorator, so
    // both ends of a match can be set from one call.
    PairedChoicePiece::SetMatch(m_partner, m_pForeignPartner, partner, &CMatchingDecorator::m_partner);
}

CComPtr<IAnnotationMatching> CMatchingDecorator::GetMatch()
{
    return PairedChoicePiece::GetMatch(m_partner, m_pForeignPartner);
}

// Properties

HRESULT CMatchingDecorator::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    // The connection point lies 25 inside the piece's inner side.
    const auto piece = [this]() {
        // Passed as a function, so the position is worked out when the helper asks for it.
        RectF r;
        get_RawPosition(&r);
        return r;
    };
    HRESULT answer = S_OK;
    // True means the helper has dealt with the property and left its result in answer; otherwise
    // the base class gets it. The 25 equals the depth of notch and tab in PuzzlePieceXml.
    if (PairedChoiceProperties::Get(
            property, L"MATCHING", m_strSnapHint, m_SnapRect, m_eSide, piece, 25, answer))
        return answer;
    return CQuestionChoiceDecorator::GetProperty(property);
}

HRESULT CMatchingDecorator::PutProperty(const CAnnProp& property)
{
    if (int(property.m_ID) == kMatchingDecoratorFeedback) {
        // The base widens the choice by the whole feedback group, whose
        // frame spans the choice too; the piece grows by the mark alone.
        RectF before;
        // Must be read before the base call, which widens the choice. The piece is asked directly
        // because get_RawPosition reports a narrower width and includes an existing mark.
        if (m_pPuzzle)
            m_pPuzzle->get_RawPosition(&before);
        else
            get_RawPosition(&before);
        const HRESULT put = CQuestionChoiceDecorator::PutProperty(property);
        if (FAILED(put) || !m_pFeedback)
            return put;
        // The 5 is the gap that put_RawPosition keeps beside the mark. With a mark 30 wide, a
        // piece from 100 to 300 is laid out again as 65 to 300 for a mark on the left, or 100 to
        // 335 for one on the right.
        const float grow = FeedbackSignRectangle().Width + 5;
        if (m_nFeedbackPlacement == POSITION_LEFT)
            put_RawPosition(
                before.X - grow, before.Y, before.X + before.Width, before.Y + before.Height, true);
        else if (m_nFeedbackPlacement == POSITION_RIGHT)
            put_RawPosition(
                before.X, before.Y, before.X + before.Width + grow, before.Y + before.Height, true);
        return put;
    }
    HRESULT answer = S_OK;
    if (PairedChoiceProperties::PutSide(property, m_eSide, answer))
        return answer;
    return CQuestionChoiceDecorator::PutProperty(property);
}

// Saved form

HRESULT CMatchingDecorator::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    if (!m_pWrapped)
        return E_FAIL;
    writer->startElement("g");
    writer->WriteTextAttribute("class", "group");
    writer->WriteTextAttributeW("xml:id", GetId().GetString());
    writer->WriteLongAttribute("locked", 30);
    // Saving alters the content: it is given an id from GenUUID just before it is written, so an
    // id read from this property earlier may no longer hold.
    m_pWrapped->PutProperty(
        CStringProp(PROPERTYID(kMatchingDecoratorId), GenUUID::NewId(L"decorator.match.")));
    HRESULT saved = m_pWrapped->SaveToXML(flavour, writer, index);
    if (SUCCEEDED(saved) && m_pPuzzle)
        saved = m_pPuzzle->SaveToXML(flavour, writer, index);
    // Closed either way, so that the page's next element stays outside.
    writer->endElement("g");
    return FAILED(saved) ? saved : S_OK;
}

// Geometry

HRESULT CMatchingDecorator::get_RawPosition(RectF* rect)
{
    if (!rect)
        return E_POINTER;
    if (!m_pPuzzle) {
        if (!m_pWrapped)
            return E_FAIL;
        *rect = ContentAndMarkRectangle();
        return S_OK;
    }
    RectF r;
    m_pPuzzle->get_RawPosition(&r);
    // The 8 is the sideways offset of the shadow in PuzzlePieceXml: a piece whose own rectangle is
    // 208 wide is reported as 200. PutProperty and SetPuzzleHeight read m_pPuzzle itself because
    // they hand the width back to a piece.
    r.Width -= 8;
    if (m_pFeedback)
        r = MatchingDecoratorUnion(r, FeedbackSignRectangle());
    *rect = r;
    return S_OK;
}

HRESULT CMatchingDecorator::get_RawPosition(float* left, float* top, float* right, float* bottom)
{
    RectF r;
    // Each output may be null and is then skipped. On failure none of them is written.
    const HRESULT got = get_RawPosition(&r);
    if (FAILED(got))
        return got;
    if (left)
        *left = r.X;
    if (top)
        *top = r.Y;
    if (right)
        *right = r.X + r.Width;
    if (bottom)
        *bottom = r.Y + r.Height;
    return S_OK;
}

HRESULT CMatchingDecorator::put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin)
{
    if (!m_pWrapped)
        return E_FAIL;
    float pieceLeft = left;
    float contentLeft = left + kMatchingDecoratorMargin;
    float contentRight = right - kMatchingDecoratorMargin;
    if (m_pFeedback) {
        const RectF mark = FeedbackSignRectangle();
        // On the left the mark pushes both piece and content along: a mark at X 10 with width 30
        // puts the piece at 45 and the content at 80. On the other side the content's right edge
        // gives way, so a mark at X 300 ends the content at 260.
        if (m_eSide == POSITION_LEFT) {
            pieceLeft = mark.X + mark.Width + 5;
            contentLeft = pieceLeft + kMatchingDecoratorMargin;
        } else {
            contentRight = mark.X - 5 - kMatchingDecoratorMargin;
        }
    }
    // Building the outline anew for the new size keeps notch and tab 25 deep, where stretching the
    // old outline would distort them.
    m_pPuzzle = CreatePuzzlePiece(RectF(pieceLeft, top, right - left, bottom - top));
    float contentTop = top + kMatchingDecoratorMargin;
    float contentBottom = bottom - kMatchingDecoratorMargin;
    if (m_pPuzzle) {
        const HRESULT placed
            = m_pPuzzle->put_RawPosition(pieceLeft, top, pieceLeft + (right - left), bottom, moveOrigin);
        if (FAILED(placed)) {
            FollowPieceRectangle();
            return placed;
        }
    } else {
        // Without a piece the content takes the place the piece would have.
        contentLeft -= kMatchingDecoratorMargin;
        // Takes the margin back out: for 0 to 200 the content was to span 35 to 165 and now spans
        // 0 to 200.
        contentRight += kMatchingDecoratorMargin;
        contentTop = top;
        contentBottom = bottom;
    }
    if (m_eSide == POSITION_LEFT || m_eSide == POSITION_RIGHT) {
        const HRESULT placed
            = m_pWrapped->put_RawPosition(contentLeft, contentTop, contentRight, contentBottom, true);
        if (FAILED(placed)) {
            FollowPieceRectangle();
            return placed;
        }
    }
    // Comes after both parts are placed, because the snap rectangle is derived from
    // get_RawPosition, which reads the piece.
    RecalculateSnapRect();
    FollowPieceRectangle();
    return S_OK;
}

HRESULT CMatchingDecorator::put_RawPosition(RectF rect)
{
    return put_RawPosition(rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, true);
}

HRESULT CMatchingDecorator::OffsetBoundingRect(float dx, float dy)
{
    // Moves the piece, then the mark, then the content. A failure stops the run without undoing
    // earlier moves, which is why the bounds are read again before returning.
    for (IAnnotation4Base* part : { m_pPuzzle.p, m_pFeedback.p }) {
        if (!part)
            continue;
        const HRESULT moved = part->OffsetBoundingRect(dx, dy);
        if (FAILED(moved)) {
            FollowPieceRectangle();
            return moved;
        }
    }
    if (!m_pWrapped)
        return E_FAIL;
    const HRESULT moved = m_pWrapped->OffsetBoundingRect(dx, dy);
    if (FAILED(moved)) {
        FollowPieceRectangle();
        return moved;
    }
    RecalculateSnapRect();
    FollowPieceRectangle();
    return S_OK;
}

tagRECT CMatchingDecorator::get_RedrawRect(bool extendAbove, float scale)
{
    if (m_pPuzzle)
        return m_pPuzzle->get_RedrawRect(extendAbove, scale);
    return CQuestionChoiceDecorator::get_RedrawRect(extendAbove, scale);
}

RectF CMatchingDecorator::get_RedrawRectF()
{
    if (m_pPuzzle)
        return m_pPuzzle->get_RedrawRectF(true);
    return CQuestionChoiceDecorator::get_RedrawRectF();
}

RectF CMatchingDecorator::get_RedrawRectF(bool)
{
    return get_RedrawRectF();
}

HRESULT CMatchingDecorator::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance)
{
    if (!m_pWrapped)
        return E_FAIL;
    if (!m_pPuzzle) {
        const HRESULT moved
            = m_pWrapped->PositionHandle(handle, scale, x, y, proportional, distance, nullptr);
        FollowPieceRectangle();
        return moved;
    }
    // The rotate handle skips the piece and goes to the content alone.
    if (handle != HITTEST_ROTATE) {
        const HRESULT moved = m_pPuzzle->PositionHandle(handle, scale, x, y, proportional, distance, nullptr);
        if (FAILED(moved)) {
            FollowPieceRectangle();
            return moved;
        }
    }
    // Turns the pointer position on the piece into one for the content inside it. For (300, 200)
    // the content is given (240, 165) in a left piece and (265, 165) in a right one. The 60 equals
    // the 35 margin plus the 25 of the notch.
    const int d = m_eSide == POSITION_LEFT ? 60 : 35;
    const HRESULT moved
        = m_pWrapped->PositionHandle(handle, scale, x - d, y - 35, proportional, distance, nullptr);
    FollowPieceRectangle();
    return moved;
}

HRESULT CMatchingDecorator::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF*)
{
    return PositionHandle(handle, scale, x, y, proportional, distance);
}

// Drawing

HRESULT CMatchingDecorator::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    // The piece is drawn first because its outline is filled white and would cover the content.
    // The content comes last and lies on top.
    for (IAnnotation4Base* part : { m_pPuzzle.p, m_pFeedback.p }) {
        if (!part)
            continue;
        const HRESULT drawn = part->DrawAnnotation(context, clip, flag, scale);
        if (FAILED(drawn))
            return drawn;
    }
    if (!m_pWrapped)
        return E_FAIL;
    const HRESULT drawn = m_pWrapped->DrawAnnotation(context, clip, flag, scale);
    return FAILED(drawn) ? drawn : S_OK;
}

HRESULT CMatchingDecorator::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color)
{
    if (!context)
        return E_INVALIDARG;
    // The frame goes around the piece if there is one, otherwise around the content, and stands 20
    // units off on each side.
    IAnnotation4Base* framed = m_pPuzzle ? m_pPuzzle.p : m_pWrapped.p;
    if (!framed)
        return E_FAIL;
    RectF r;
    framed->get_RawPosition(&r);
    r = RectF(r.X - 20, r.Y - 20, r.Width + 40, r.Height + 40);
    CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(r, framed->get_Rotation(), context, scale,
        HITTEST(mask), active, true, true, false, false, nullptr, nullptr);
    return S_OK;
}

HRESULT CMatchingDecorator::DrawAnnotationHighlight(const Context& context, float)
{
    if (!context)
        return E_INVALIDARG;
    const RectF r = get_RedrawRectF();
    const float X = r.X, Y = r.Y, W = r.Width, H = r.Height, h = r.Height / 2;
    PointF points[8];
    if (m_eSide == POSITION_LEFT) {
        // Follows the notched outline 5 units further out. With a rectangle of (0, 0, 200, 100)
        // the notch runs from (205, 30) in to (180, 42.5).
        const PointF left[8] = { PointF(X - 5, Y - 5), PointF(X + W + 5, Y - 5),
            PointF(X + W + 5, Y + h - 20), PointF(X + W - 20, Y + h - 7.5f), PointF(X + W - 20, Y + h + 7.5f),
            PointF(X + W + 5, Y + h + 20), PointF(X + W + 5, Y + H + 5), PointF(X - 5, Y + H + 5) };
        std::copy(left, left + 8, points);
    } else {
        const PointF right[8] = { PointF(X + 20, Y - 5), PointF(X + W + 5, Y - 5),
            PointF(X + W + 5, Y + H + 5), PointF(X + 20, Y + H + 5), PointF(X + 20, Y + h + 25),
            PointF(X - 5, Y + h + 12.5f), PointF(X - 5, Y + h - 17.5f), PointF(X + 20, Y + h - 30) };
        std::copy(right, right + 8, points);
    }
    const GXSolidBrush brush { Color(kMatchingDecoratorHighlight) };
    context->FillPolygon(&brush, points, 8, eGXFillMode(0));
    return S_OK;
}

HRESULT CMatchingDecorator::DrawAnnotationQuestionChoiceSelectedAnimation(
    const Context& context, float scale, unsigned int tick)
{
    // The smart pointer keeps the partner alive while its position is read. An unmatched piece
    // draws nothing and reports success.
    const CComPtr<IAnnotationMatching> partner = GetMatch();
    if (!partner)
        return S_OK;
    RectF area;
    get_RawPosition(&area);
    CComPtr<IAnnotation4Base> other;
    // The matching interface is exchanged for the general one to get a position. If that fails,
    // the animation covers this piece alone; otherwise it spans both.
    if (SUCCEEDED(partner->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&other.p)))
        && other) {
        RectF b;
        other->get_RawPosition(&b);
        area = MatchingDecoratorUnion(area, b);
    }
    return CAnnotationDrawingHelper::DrawAnimation(
        context, Color(kMatchingDecoratorAnimation), scale, tick, area);
}
