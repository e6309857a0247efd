#pragma once

// The stroke-guiding interface of the measuring tools: a pen stroke that
// starts on a tool is moved onto the tool's edge point by point, or the tool
// hands the host an object to insert instead. The host calls it; nothing in
// the page-object libraries does.

#include "CComPtr.h"
#include "IUnknown.h"
#include "InteractionTypes.h"
#include "PointF.h"
#include "WinGeometry.h"

class IAnnotation4Base;

// {3C62F12F-3E4D-48D1-A44F-7A8A4E86338F}
inline constexpr _GUID UUID_IAnnotation4Constraining
    = { 0x3C62F12F, 0x3E4D, 0x48D1, { 0xA4, 0x4F, 0x7A, 0x8A, 0x4E, 0x86, 0x33, 0x8F } };

class IAnnotation4Constraining : public IUnknown {
public:
    ~IAnnotation4Constraining() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // First point of a stroke: 1 when it lies in a guiding band (moved onto
    // the edge in place, guiding armed), else 0 and unchanged.
    virtual BOOL StartConstrainPoint(PointF& point) = 0;
    // Onto the tool's main edge when within its extent (1), else 0.
    virtual BOOL ConstrainPoint(tagPOINT& point) = 0;
    // A further point: onto the armed edge, or the tool's own pointer move
    // when guiding is not armed. 1.
    virtual BOOL ConstrainPoint(PointF& point) = 0;
    // The last point: guided once more and guiding disarmed, or the tool's
    // own pointer-up. 1.
    virtual BOOL ConstrainPointEnd(PointF& point) = 0;
    // A drawing tool starting on the tool: null when guiding takes over or
    // without a drawing tool, else a new object for the host to insert.
    virtual CComPtr<IAnnotation4Base> CreateAnnotation(PointF& point, IAnnotation4Base* drawingTool,
        tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction)
        = 0;
};
