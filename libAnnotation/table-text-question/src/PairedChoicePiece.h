#pragma once

// What matching pieces and ordering items do alike as COM objects: the
// interfaces they answer and the partner they are matched with. A partner
// of the piece's own class is linked without a reference (PairedPieceLink);
// one of another class is held by a reference until it is replaced.

#include "IAnnotation4Base.h"
#include "IAnnotationQuestionChoice.h"
#include "PairedPieceLink.h"

namespace PairedChoicePiece {

// The piece's own face (own) and the choice interface; anything else, the
// page-object interface too, is the wrapped content's.
template <class Face, class Piece>
HRESULT QueryInterface(Piece* piece, const _GUID& own, const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == own) {
        *object = static_cast<Face*>(piece);
    } else if (iid == UUID_IAnnotationQuestionChoice) {
        *object = static_cast<IAnnotationQuestionChoice*>(piece);
    } else if (const CComPtr<IAnnotation4Base> wrapped = piece->GetWrappedAnnotation()) {
        return wrapped->QueryInterface(iid, object);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    piece->AddRef();
    return S_OK;
}

// linkOf names the link member of the piece's class.
template <class Piece, class Face>
void SetMatch(PairedPieceLink<Face>& link, CComPtr<Face>& foreign, const CComPtr<Face>& partner,
    PairedPieceLink<Face> Piece::*linkOf)
{
    Piece* piece = dynamic_cast<Piece*>(partner.p);
    link.Set(piece ? &(piece->*linkOf) : nullptr, piece ? partner.p : nullptr);
    foreign = piece ? CComPtr<Face>() : partner;
}

template <class Face> CComPtr<Face> GetMatch(const PairedPieceLink<Face>& link, const CComPtr<Face>& foreign)
{
    return foreign ? foreign : CComPtr<Face>(link.Get());
}

} // namespace PairedChoicePiece
