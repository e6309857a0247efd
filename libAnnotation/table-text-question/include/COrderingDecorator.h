#pragma once

// An ordering-question piece. A left slot (side 1) wraps the grey numbered
// card made by the question utilities and offers the snap target that pulls
// an item beside it; a right item (side 2) wraps one item to be ordered and
// draws a framed card behind it. A right item saves the pair (its content,
// then its partner slot's) as an ordinary locked group; a left slot writes
// nothing. A right item without a partner saves its content alone.
// Partners do not keep each other alive: when one goes, the other has no
// partner. A partner of another class is held by a reference until replaced.

#include "CAtlStringA.h"
#include "CQuestionChoiceDecorator.h"
#include "CSnapRect.h"
#include "IAnnotationOrdering.h"
#include "PairedPieceLink.h"
#include "QuestionTypes.h"

class COrderingDecorator : public CQuestionChoiceDecorator, public IAnnotationOrdering {
public:
    COrderingDecorator(CComPtr<IAnnotation4Base> content, E_POSITION side);
    ~COrderingDecorator() override;

    // Own interface and the choice interface; anything else is the content's.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }

    void SetMatch(CComPtr<IAnnotationOrdering> partner) override;
    CComPtr<IAnnotationOrdering> GetMatch() override;

    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_ORDERING; }
    // 23 snap hint, 97 snap target, 98 connection point, 99 side, 100 the
    // partner's content (COrderingPartnerProp).
    HRESULT GetProperty(CAnnProp* property) override;
    // 99 takes sides 1 and 2 only (E_INVALIDARG otherwise, side kept); 103
    // keeps the content's place and size.
    HRESULT PutProperty(const CAnnProp& property) override;
    // A failure closes the group before it is returned.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    // A right item keeps its content's size and centres its card on it.
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT put_RawPosition(RectF rect) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    RectF get_RedrawRectF() override;
    RectF get_RedrawRectF(bool extendAbove) override;
    using CQuestionChoiceDecorator::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    using CQuestionChoiceDecorator::DrawAnnotationSelectionStuff;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    // Right items only; S_OK on every side.
    HRESULT DrawAnnotationHighlight(const Context& context, float scale) override;

    // Makes the card for the rectangle into the piece, then grows the
    // rectangle by 16 and puts the card there.
    void CreatePuzzlePiece(RectF& rect);
    void RecalculateSnapRect();

    // The card's SVG text for a rectangle.
    static CAtlStringA CardXml(RectF rect);

    CComPtr<IAnnotation4Base> GetPuzzlePiece() const { return m_pPuzzle; }
    E_POSITION GetSide() const { return m_eSide; }
    const CSnapRect& GetSnapRect() const { return m_SnapRect; }

private:
    // The partner's content, or empty.
    CComPtr<IAnnotation4Base> PartnerContent();
    // The card centred on the content, its size kept.
    void CentrePuzzlePiece();
    // The mark left of the partner's content, its top at the content's
    // middle; nothing without a partner.
    void PlaceMarkBesidePartner(bool moveOrigin);

    CComPtr<IAnnotation4Base> m_pPuzzle;
    CAtlStringA m_strSnapHint;
    E_POSITION m_eSide;
    PairedPieceLink<IAnnotationOrdering> m_partner;
    CComPtr<IAnnotationOrdering> m_pForeignPartner;
    CSnapRect m_SnapRect;
};
