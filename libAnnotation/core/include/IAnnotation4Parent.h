#pragma once

// Page objects that adopt other page objects as their children on the page.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "IAnnotation4List.h"

// {EA48F9FB-F55F-4727-A47D-DD68BF7FA4FF}
inline constexpr _GUID UUID_IAnnotation4Parent
    = { 0xEA48F9FB, 0xF55F, 0x4727, { 0xA4, 0x7D, 0xDD, 0x68, 0xBF, 0x7F, 0xA4, 0xFF } };

class IAnnotation4Parent : public IAnnotation4List {
public:
    ~IAnnotation4Parent() override = default;

    // Whether the object's area holds the given object.
    virtual bool EnclosesAnnotation(IAnnotation4Base* annotation) = 0;
    virtual bool CanActAsParentForAnnotationType(ANNOTATION_TYPE type) = 0;
    virtual void GetSnapPointsForPoint(const PointF& point, CAtlArray<PointF>& snapPoints, bool flag) = 0;
    virtual bool SupportsSnapTo() const = 0;
    virtual void highlightSnapLine(bool on) = 0;
    virtual void setHighlightSnapPoint(const PointF& point) = 0;
    virtual void GetChildGUIDList(CAtlArray<CAtlString>& ids) = 0;
};
