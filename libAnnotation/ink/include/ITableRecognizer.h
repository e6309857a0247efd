#pragma once

// Turns hand-drawn strokes into a table object.

#include "CAtlArray.h"
#include "CComPtr.h"
#include "PenPointF.h"

class IAnnotation4Base;

class ITableRecognizer {
public:
    virtual ~ITableRecognizer() = default;
    virtual void AddLine(const CAtlArray<tagPenPointF>& stroke) = 0;
    // Whether an object already on the page lies on the table's outline.
    virtual bool CanBeRecognizeAsOutline(CComPtr<IAnnotation4Base>& object) = 0;
    // The table, or an empty pointer.
    virtual CComPtr<IAnnotation4Base> Recognize() = 0;
};
