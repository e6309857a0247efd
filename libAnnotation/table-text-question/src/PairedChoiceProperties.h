#pragma once

// The properties that matching pieces and ordering items answer alike: the
// snap hint (23), the snap target (97), the connection point (98) and the
// side (99).

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CPointFProp.h"
#include "CPositionProp.h"
#include "CSnapRect.h"
#include "CSnapRectPtrProp.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "QuestionTypes.h"
#include "RectF.h"

class PairedChoiceProperties {
public:
    // Answers one of the four codes in answer and returns true; false for
    // any other code, which the caller passes on. The wide snap hint is
    // the kind's fixed name, the narrow one the hint the item snaps by.
    // The connection point lies on the frame's inner side (the right one
    // on the left side), inset from it; frame is asked only for code 98.
    template <typename Frame>
    static bool Get(CAnnProp* property, const wchar_t* kind, const CAtlStringA& hint, CSnapRect& snap,
        E_POSITION side, Frame frame, float inset, HRESULT& answer)
    {
        switch (int(property->m_ID)) {
        case SnapHint:
            if (CStringProp* wide = dynamic_cast<CStringProp*>(property)) {
                wide->m_Value = CAtlString(kind);
                answer = S_OK;
            } else if (CStringAProp* narrow = dynamic_cast<CStringAProp*>(property)) {
                narrow->m_Value = hint;
                answer = S_OK;
            } else {
                answer = E_INVALIDARG;
            }
            return true;
        case SnapTarget:
            if (CSnapRectPtrProp* record = dynamic_cast<CSnapRectPtrProp*>(property)) {
                record->m_pSnapRect = &snap;
                answer = S_OK;
            } else {
                answer = E_INVALIDARG;
            }
            return true;
        case Connection:
            if (CPointFProp* record = dynamic_cast<CPointFProp*>(property)) {
                const RectF r = frame();
                if (side == POSITION_LEFT)
                    record->m_Value = PointF(r.X + r.Width - inset, r.Y + r.Height / 2);
                else if (side == POSITION_RIGHT)
                    record->m_Value = PointF(r.X + inset, r.Y + r.Height / 2);
                answer = S_OK;
            } else {
                answer = E_INVALIDARG;
            }
            return true;
        case Side:
            if (CPositionProp* record = dynamic_cast<CPositionProp*>(property)) {
                record->m_Value = side;
                answer = S_OK;
            } else {
                answer = E_INVALIDARG;
            }
            return true;
        default:
            return false;
        }
    }

    // Puts the side (code 99) and returns true; false for any other code.
    // Only the two sides have a piece to draw and a meaning when saved and
    // snapped: anything else is E_INVALIDARG and the side stays.
    static bool PutSide(const CAnnProp& property, E_POSITION& side, HRESULT& answer)
    {
        if (int(property.m_ID) != Side)
            return false;
        const CPositionProp* record = dynamic_cast<const CPositionProp*>(&property);
        if (!record || (record->m_Value != POSITION_LEFT && record->m_Value != POSITION_RIGHT)) {
            answer = E_INVALIDARG;
        } else {
            side = record->m_Value;
            answer = S_OK;
        }
        return true;
    }

    static constexpr int SnapHint = 23;
    static constexpr int SnapTarget = 97;
    static constexpr int Connection = 98;
    static constexpr int Side = 99;
};
