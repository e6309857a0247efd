#pragma once

// The face of the 2-D graph object, implemented by the graph library.
// Operations stand in the order of their virtual slots.

#include "CAtlString.h"
#include "CComPtr.h"
#include "IUnknown.h"
#include "PointF.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

class CAnnotationArray;
class IAnnotation4Base;
class IGraphEngine;

// {E718C054-4514-46B6-ACB0-D6DF8D822D73}
inline constexpr _GUID UUID_IAnnotation4Graph2D
    = { 0xE718C054, 0x4514, 0x46B6, { 0xAC, 0xB0, 0xD6, 0xDF, 0x8D, 0x82, 0x2D, 0x73 } };

class IAnnotation4Graph2D : public IUnknown {
public:
    // 0 title, 1 x-axis label, 2 y-axis label; other values name no label.
    struct LabelType_t {
        int32_t value = 0;
    };
    // 0 mirror x, 1 mirror y, 2 swap x and y, 3 reflect in y = -x.
    enum ReflectAxis : int32_t { MIRROR_X = 0, MIRROR_Y = 1, SWAP_XY = 2, REFLECT_MINUS_XY = 3 };

    ~IAnnotation4Graph2D() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual boost::shared_ptr<IGraphEngine> GetGraphObject() const = 0;
    // The label it replaces; an empty label clears the slot.
    virtual CComPtr<IAnnotation4Base> SetLabel(CComPtr<IAnnotation4Base> label, const LabelType_t& kind) = 0;
    virtual CComPtr<IAnnotation4Base> GetLabel(const LabelType_t& kind) = 0;
    virtual CAtlString GetLabelGuid(const LabelType_t& kind) = 0;
    // 0, 1 or 2 for a label, else -1.
    virtual int GetLabelType(CComPtr<IAnnotation4Base> object) = 0;
    virtual void Zoom(float steps) = 0;
    virtual void Scroll(float dx, float dy) = 0;
    virtual void ZoomOrScrollComplete() = 0;
    virtual void ReflectShapeAlongAxis(ReflectAxis axis, const CComPtr<IAnnotation4Base>& shape) = 0;
    // The page point in graph units, y growing upwards.
    virtual PointF convertPixelToGraphCoordinate(const PointF& point) = 0;
    virtual int NumberOfTableDataSets() = 0;
    virtual void GetAllSubAnnotations(CAnnotationArray& children) = 0;
    virtual void AssessOrphanDataSets() = 0;
    // The height of the button drawer below the graph's rectangle.
    virtual float GetDrawerHeight() = 0;
};
