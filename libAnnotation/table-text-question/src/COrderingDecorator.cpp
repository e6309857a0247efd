/*
 * Wraps a piece of content as one side of an ordering pair: a right item drawn on a card, or a
 * left slot with a snap area that items can be matched to. The wrapped content's rectangle is the
 * reference from which the card, the snap area and the selection frame are worked out, so code
 * that moves the content has to bring these up to date afterwards. The two sides know each other
 * through the match link, which is used to place the feedback mark beside the partner and to save
 * both contents in one group. The right side does that saving and the left side writes nothing.
 */
#include "COrderingDecorator.h"

#include "CAnnotationDrawingHelper.h"
#include "COrderingPartnerProp.h"
#include "CQuestionUtilities.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "GenUUID.h"
#include "IORVANXMLWriter.h"
#include "PairedChoicePiece.h"
#include "PairedChoiceProperties.h"

namespace {

// SaveToXML puts a newly generated id under this property on each part just before writing it.
constexpr int kOrderingDecoratorId = 71;
constexpr int kOrderingDecoratorPartner = 100;
constexpr int kOrderingDecoratorFeedback = 103;
constexpr unsigned int kOrderingDecoratorHighlight = 0xC8A8D3FFu;

// Takes sixteen numbers, four corners for the grey shape and then four for the white one. The
// white shape comes second and so covers the grey except where the grey sticks out.
const char kOrderingDecoratorCard[]
    = "<g class=\"group\" zwk_transform=\"rotate(0.00,285.50,238.50)\"><path fill-rule=\"evenodd\" d=\"M%f "
      "%f "
      "L%f %f L%f %f L%f %f z\" fill=\"#808080\" stroke=\"#808080\" stroke-width=\"3\" "
      "transform=\"rotate(0.00,287.00,240.00)\"/><path fill-rule=\"evenodd\" d=\"M%f %f L%f %f L%f %f L%f %f "
      "z\" "
      "fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"3\" transform=\"rotate(0.00,284.00,237.00)\"/></g>";

} // namespace

COrderingDecorator::COrderingDecorator(CComPtr<IAnnotation4Base> content, E_POSITION side)
    : CQuestionChoiceDecorator(content)
    , m_strSnapHint("ORDERING")
    , m_eSide(side)
{
    m_nType = ANNOTATION_ORDERING;
    // Only a right item gets a card. When the card is created, put_RawPosition uses just the
    // corner of r: content at x 20 ends at x 30 with its size unchanged, and a card 16 wider
    // starts at x 22.
    if (m_eSide == POSITION_RIGHT && m_pWrapped) {
        RectF r;
        m_pWrapped->get_RawPosition(&r);
        CreatePuzzlePiece(r);
        put_RawPosition(r);
    }
    m_SnapRect.SetSnapHints(m_strSnapHint);
    m_SnapRect.SetDistance(50);
    m_SnapRect.SetSide(m_eSide);
    RecalculateSnapRect();
    m_nFeedbackPlacement = m_eSide;
}

COrderingDecorator::~COrderingDecorator()
{
    // Detach clears this link without calling Release, while the foreign partner and the card give
    // up their references.
    m_partner.Detach();
    m_pForeignPartner.Release();
    m_pPuzzle.Release();
}

HRESULT COrderingDecorator::QueryInterface(const _GUID& iid, void** object)
{
    return PairedChoicePiece::QueryInterface<IAnnotationOrdering>(
        this, UUID_IAnnotationOrdering, iid, object);
}

void COrderingDecorator::SetMatch(CComPtr<IAnnotationOrdering> partner)
{
    // The pointer to member lets the helper reach the same field in another COrderingDecorator,
    // not just in this one.
    PairedChoicePiece::SetMatch(m_partner, m_pForeignPartner, partner, &COrderingDecorator::m_partner);
}

CComPtr<IAnnotationOrdering> COrderingDecorator::GetMatch()
{
    return PairedChoicePiece::GetMatch(m_partner, m_pForeignPartner);
}

// Gives null both when there is no partner and when the partner does not offer the content
// interface, so callers need a single null test.
CComPtr<IAnnotation4Base> COrderingDecorator::PartnerContent()
{
    CComPtr<IAnnotation4Base> content;
    const CComPtr<IAnnotationOrdering> partner = GetMatch();
    if (partner
        && FAILED(partner->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&content.p))))
        content.Release();
    return content;
}

// The card

CAtlStringA COrderingDecorator::CardXml(RectF rect)
{
    const double X = rect.X, Y = rect.Y, W = rect.Width, H = rect.Height;
    CAtlStringA xml;
    // Format writes numbers in the C locale whatever the process locale.
    xml.Format(kOrderingDecoratorCard, X - 5, Y - 5, X + W + 11, Y - 5, X + W + 11, Y + H + 11, X - 5,
        Y + H + 11, X - 8, Y - 8, X + W + 8, Y - 8, X + W + 8, Y + H + 8, X - 8, Y + H + 8);
    return xml;
}

void COrderingDecorator::CreatePuzzlePiece(RectF& rect)
{
    m_pPuzzle.Release();
    CXMLAnnotationHelper::CreateAnnotationFromXMLText(
        CardXml(rect).GetString(), nullptr, &m_pPuzzle.p, false);
    // The caller's rectangle grows too. The 16 is the 8 by which the white shape passes the
    // content on each side, so changing the margins in CardXml means changing this as well.
    rect = RectF(rect.X, rect.Y, rect.Width + 16, rect.Height + 16);
    if (m_pPuzzle)
        m_pPuzzle->put_RawPosition(rect);
}

void COrderingDecorator::CentrePuzzlePiece()
{
    if (!m_pPuzzle || !m_pWrapped)
        return;
    RectF content, card;
    m_pWrapped->get_RawPosition(&content);
    m_pPuzzle->get_RawPosition(&card);
    // Half the size difference goes on each side: a card 116 wide around content 100 wide at x 20
    // starts at x 12.
    const float x = content.X - (card.Width - content.Width) / 2;
    const float y = content.Y - (card.Height - content.Height) / 2;
    m_pPuzzle->put_RawPosition(x, y, x + card.Width, y + card.Height, true);
}

void COrderingDecorator::RecalculateSnapRect()
{
    // Only the left slot has a computed snap area; for a right item this does nothing.
    if (m_eSide != POSITION_LEFT || !m_pWrapped)
        return;
    RectF c;
    m_pWrapped->get_RawPosition(&c);
    m_SnapRect.SetPoint(
        PointF(c.X + c.Width + CQuestionUtilities::DistanceBetweenLeftAndRight, c.Y + c.Height / 2));
    // The area has a margin of 2 on the left, top and bottom but reaches 202 past the right edge,
    // towards the items. Content from x 20 to 120 gives an area from x 18 to 322.
    m_SnapRect.SetRect(RectF(c.X - 2, c.Y - 2, c.Width + 204, c.Height + 4));
}

// Properties

HRESULT COrderingDecorator::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    if (int(property->m_ID) == kOrderingDecoratorPartner) {
        COrderingPartnerProp* record = dynamic_cast<COrderingPartnerProp*>(property);
        if (!record)
            return E_INVALIDARG;
        // Having no partner is not an error: the record gets null and the call succeeds.
        record->m_pObject = PartnerContent();
        return S_OK;
    }
    // The connection point lies on the content's inner side.
    const auto content = [this]() {
        RectF c;
        if (m_pWrapped)
            m_pWrapped->get_RawPosition(&c);
        return c;
    };
    HRESULT answer = S_OK;
    if (PairedChoiceProperties::Get(
            property, L"ORDERING", m_strSnapHint, m_SnapRect, m_eSide, content, 0, answer))
        return answer;
    return CQuestionChoiceDecorator::GetProperty(property);
}

HRESULT COrderingDecorator::PutProperty(const CAnnProp& property)
{
    if (int(property.m_ID) == kOrderingDecoratorFeedback && m_pWrapped) {
        // The base widens the choice for the mark, but an item keeps its
        // size (the layout moves it 10 right each time) and a slot would be
        // stretched: the content stays, the mark goes beside the partner.
        RectF before;
        m_pWrapped->get_RawPosition(&before);
        const HRESULT put = CQuestionChoiceDecorator::PutProperty(property);
        // Set directly on the content, since this class's own put_RawPosition would add its shift
        // of 10. The card, frame, mark and snap area are then redone from the restored rectangle.
        m_pWrapped->put_RawPosition(before);
        CentrePuzzlePiece();
        FollowWrappedRectangle();
        PlaceMarkBesidePartner(true);
        RecalculateSnapRect();
        return put;
    }
    HRESULT answer = S_OK;
    if (PairedChoiceProperties::PutSide(property, m_eSide, answer))
        return answer;
    return CQuestionChoiceDecorator::PutProperty(property);
}

// Saved form

HRESULT COrderingDecorator::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // A left slot is written inside its right partner's group.
    if (m_eSide == POSITION_LEFT)
        return S_OK;
    if (!writer)
        return E_INVALIDARG;
    if (!m_pWrapped)
        return E_FAIL;
    writer->startElement("g");
    writer->WriteTextAttribute("class", "group");
    writer->WriteTextAttributeW("xml:id", GetId().GetString());
    writer->WriteLongAttribute("locked", 30);
    HRESULT saved = S_OK;
    // Held in a local so that the raw pointer in the loop below stays valid until both parts are
    // written. Without a partner the group holds the item alone.
    const CComPtr<IAnnotation4Base> other = PartnerContent();
    for (IAnnotation4Base* part : { m_pWrapped.p, other.p }) {
        if (!part)
            continue;
        part->PutProperty(
            CStringProp(PROPERTYID(kOrderingDecoratorId), GenUUID::NewId(L"decorator.ordering.")));
        saved = part->SaveToXML(flavour, writer, index);
        if (FAILED(saved))
            break;
    }
    // Closed either way, so that the page's next element stays outside.
    writer->endElement("g");
    return FAILED(saved) ? saved : S_OK;
}

// Geometry

HRESULT COrderingDecorator::put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin)
{
    if (!m_pWrapped)
        return E_FAIL;
    RectF content;
    m_pWrapped->get_RawPosition(&content);
    HRESULT placed;
    if (m_pPuzzle) {
        const float l = left + 10;
        RectF card;
        m_pPuzzle->get_RawPosition(&card);
        m_pPuzzle->put_RawPosition(RectF(l - (card.Width - content.Width) / 2,
            top - (card.Height - content.Height) / 2, card.Width, card.Height));
        placed = m_pWrapped->put_RawPosition(l, top, l + content.Width, top + content.Height, true);
    } else {
        placed = m_pWrapped->put_RawPosition(left, top, right, bottom, true);
    }
    // Done before the failure test, so the decorator's rectangle matches the content even when the
    // move was refused.
    FollowWrappedRectangle();
    if (FAILED(placed))
        return placed;
    PlaceMarkBesidePartner(moveOrigin);
    RecalculateSnapRect();
    return S_OK;
}

void COrderingDecorator::PlaceMarkBesidePartner(bool)
{
    // Without a partner the mark stays where it is.
    CComPtr<IAnnotation4Base> other = PartnerContent();
    if (!m_pFeedback || !other)
        return;
    RectF q;
    other->get_RawPosition(&q);
    // The group is moved, not resized: its frame spans more than the mark,
    // so the mark's own rectangle is the one placed.
    const RectF mark = FeedbackSignRectangle();
    // Puts the mark's right edge 5 left of the partner and its top at the partner's mid-height.
    // With a partner at (200, 40) of height 60 and a mark 20 wide at (50, 10), the offset is (125,
    // 60) and the mark lands at (175, 70).
    m_pFeedback->OffsetBoundingRect(q.X - 5 - mark.Width - mark.X, q.Y + q.Height / 2 - mark.Y);
}

HRESULT COrderingDecorator::put_RawPosition(RectF rect)
{
    return put_RawPosition(rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, true);
}

// A plain shift of mark, content and card by the same amount, so their relative places hold and
// the extra 10 of put_RawPosition is not added.
HRESULT COrderingDecorator::OffsetBoundingRect(float dx, float dy)
{
    HRESULT moved = S_OK;
    for (IAnnotation4Base* part : { m_pFeedback.p, m_pWrapped.p, m_pPuzzle.p }) {
        if (!part)
            continue;
        moved = part->OffsetBoundingRect(dx, dy);
        if (FAILED(moved))
            break;
    }
    FollowWrappedRectangle();
    if (FAILED(moved))
        return moved;
    if (!m_pWrapped)
        return E_FAIL;
    RecalculateSnapRect();
    return S_OK;
}

tagRECT COrderingDecorator::get_RedrawRect(bool extendAbove, float scale)
{
    // The card extends past the content on every side, so its area is the one to repaint when
    // there is a card.
    if (m_pPuzzle)
        return m_pPuzzle->get_RedrawRect(extendAbove, scale);
    return CQuestionChoiceDecorator::get_RedrawRect(extendAbove, scale);
}

RectF COrderingDecorator::get_RedrawRectF()
{
    if (m_pPuzzle)
        return m_pPuzzle->get_RedrawRectF(true);
    return CQuestionChoiceDecorator::get_RedrawRectF();
}

RectF COrderingDecorator::get_RedrawRectF(bool)
{
    return get_RedrawRectF();
}

// Drawing

HRESULT COrderingDecorator::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    // The card is filled, so it has to be drawn before the content or it would hide it.
    if (m_pPuzzle) {
        // The content may have been moved on its own: the card follows it.
        CentrePuzzlePiece();
        const HRESULT drawn = m_pPuzzle->DrawAnnotation(context, clip, flag, scale);
        if (FAILED(drawn))
            return drawn;
    }
    if (m_pFeedback) {
        const HRESULT drawn = m_pFeedback->DrawAnnotation(context, clip, flag, scale);
        if (FAILED(drawn))
            return drawn;
    }
    if (!m_pWrapped)
        return E_FAIL;
    const HRESULT drawn = m_pWrapped->DrawAnnotation(context, clip, flag, scale);
    return FAILED(drawn) ? drawn : S_OK;
}

HRESULT COrderingDecorator::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color)
{
    if (!context)
        return E_INVALIDARG;
    if (!m_pWrapped)
        return E_FAIL;
    RectF r;
    m_pWrapped->get_RawPosition(&r);
    // The frame is built on the content, not the card, with 20 to spare on each side: 100 by 50
    // becomes 140 by 90.
    r = RectF(r.X - 20, r.Y - 20, r.Width + 40, r.Height + 40);
    CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(r, m_pWrapped->get_Rotation(), context, scale,
        HITTEST(mask), active, false, false, false, false, nullptr, nullptr);
    return S_OK;
}

HRESULT COrderingDecorator::DrawAnnotationHighlight(const Context& context, float)
{
    // A left slot reports success without drawing, so callers need not check the side first.
    if (m_eSide != POSITION_RIGHT)
        return S_OK;
    if (!context)
        return E_INVALIDARG;
    const RectF r = get_RedrawRectF();
    const GXSolidBrush brush { Color(kOrderingDecoratorHighlight) };
    context->FillRectangle(&brush, RectF(r.X - 10, r.Y - 10, r.Width + 20, r.Height + 20));
    return S_OK;
}
