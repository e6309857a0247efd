#pragma once

// A matching-question piece: an ordinary page object (the content) with a
// jigsaw piece drawn behind it. Left pieces (side 1) have a socket in their
// right edge, right pieces (side 2) a tab on their left edge. The piece is a
// group made from SVG text and kept outside the child list; the partner is
// the piece matched with this one. Pieces are made alternately right and
// left, whatever side is asked for. Saved as an ordinary locked group.
//
// A piece the factory cannot make is left empty: nothing is drawn or saved
// for it, and layout and handles act on the content alone. Matched partners
// do not keep each other alive: when one goes, the other has no partner. A
// partner of another class is held by a reference until it is replaced.

#include "CAtlStringA.h"
#include "CQuestionChoiceDecorator.h"
#include "CSnapRect.h"
#include "IAnnotationMatching.h"
#include "PairedPieceLink.h"
#include "QuestionTypes.h"

class CMatchingDecorator : public CQuestionChoiceDecorator, public IAnnotationMatching {
public:
    // The side argument is not used (see above).
    CMatchingDecorator(CComPtr<IAnnotation4Base> content, E_POSITION side);
    ~CMatchingDecorator() override;

    // Own interface and the choice interface; anything else is the content's.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }

    HRESULT SetPuzzleHeight(RectF rect) override;
    HRESULT RestorePuzzleHeight(RectF& rect) override;
    void SetMatch(CComPtr<IAnnotationMatching> partner) override;
    CComPtr<IAnnotationMatching> GetMatch() override;

    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_MATCHING; }
    // 23 snap hint, 97 snap target, 98 connection point, 99 side.
    HRESULT GetProperty(CAnnProp* property) override;
    // 99 takes sides 1 and 2 only (E_INVALIDARG otherwise, side kept); 103
    // widens the piece by the mark (and its text) on the mark's side.
    HRESULT PutProperty(const CAnnProp& property) override;
    // A locked group: the content (with a new identifier), then the piece.
    // A failure closes the group before it is returned.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    // The piece 8 narrower (its shadow), with the feedback mark.
    HRESULT get_RawPosition(RectF* rect) override;
    HRESULT get_RawPosition(float* left, float* top, float* right, float* bottom) override;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT put_RawPosition(RectF rect) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    RectF get_RedrawRectF() override;
    RectF get_RedrawRectF(bool extendAbove) override;
    HRESULT PositionHandle(
        HITTEST handle, float scale, int x, int y, bool proportional, float* distance) override;
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    using CQuestionChoiceDecorator::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    using CQuestionChoiceDecorator::DrawAnnotationSelectionStuff;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT DrawAnnotationHighlight(const Context& context, float scale) override;
    HRESULT DrawAnnotationQuestionChoiceSelectedAnimation(
        const Context& context, float scale, unsigned int tick) override;

    // A new piece for the rectangle on this side; empty when the factory
    // refuses it. A rebuilt piece keeps the old piece's identifier.
    CComPtr<IAnnotation4Base> CreatePuzzlePiece(RectF rect);
    void CreatePuzzlePieceBasedOffMainAnn();
    void RecalculateSnapRect();

    // The piece's SVG text for a rectangle; empty for a side without one.
    static CAtlStringA PuzzlePieceXml(E_POSITION side, RectF rect);

    CComPtr<IAnnotation4Base> GetPuzzlePiece() const { return m_pPuzzle; }
    E_POSITION GetSide() const { return m_eSide; }
    const CSnapRect& GetSnapRect() const { return m_SnapRect; }

private:
    // The page-object base's rectangle follows the decorator's, so that its
    // own hit test and frame cover the piece.
    void FollowPieceRectangle();
    // The piece replaced by one built for the rectangle and put there.
    HRESULT ReplacePuzzlePiece(RectF rect, bool moveOrigin);
    // The content's rectangle with the mark's, for layout without a piece.
    RectF ContentAndMarkRectangle();

    CAtlStringA m_strSnapHint;
    E_POSITION m_eSide;
    CComPtr<IAnnotation4Base> m_pPuzzle;
    CSnapRect m_SnapRect;
    PairedPieceLink<IAnnotationMatching> m_partner;
    CComPtr<IAnnotationMatching> m_pForeignPartner;
};
