/*
 * Carries pen, selection, pointer and geometry events from host to content as plain calls without
 * a result; IsPixelTransparent is the one query. Every operation is pure virtual, so a container
 * must supply the whole set before it can be created.
 */
#pragma once

// The host's events for content that speaks the enhanced messages, and the
// content's transparency. Operations in the order of their virtual slots.

#include "CAtlString.h"
#include "PointF.h"
#include "RectF.h"

class IFlashInterfaceEnhanced {
public:
    virtual ~IFlashInterfaceEnhanced() = default;
    // Colour and thickness arrive as text, not numbers, so the implementer does any conversion.
    // Moves and releases carry no style, which leaves this call and OnPenSelect as its sources.
    virtual void OnPenDown(PointF point, CAtlString red, CAtlString green, CAtlString blue,
        CAtlString thickness, long tid, long pid, long bid)
        = 0;
    virtual void OnPenUp(PointF point, long tid, long pid, long bid) = 0;
    virtual void OnPenMove(PointF point, long tid, long pid, long bid) = 0;
    virtual void OnPenSelect(CAtlString red, CAtlString green, CAtlString blue, CAtlString thickness,
        CAtlString opacity, long tid, long pid, long bid)
        = 0;
    virtual void OnFlashEraser(long pid, long bid) = 0;
    virtual void OnFlashNoTool(long pid, long bid) = 0;
    virtual void OnSendDesktopBounds(int flashId, RectF desktop, RectF movie) = 0;
    virtual void OnWriteState() = 0;
    virtual void addFlashListeners() = 0;
    virtual void removeFlashListeners() = 0;
    virtual bool IsPixelTransparent(PointF point) = 0;
    virtual void OnSendZoomRatio(int flashId, float ratio) = 0;
    virtual void OnSendHostMessage(const CAtlString& message) = 0;
    virtual void OnEnter() = 0;
    virtual void OnLeave() = 0;
    virtual void OnSelected() = 0;
    virtual void OnUnselected() = 0;
};
