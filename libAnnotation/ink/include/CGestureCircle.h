#pragma once

// A circle or ellipse: every point lies within 0.15 of the circle of radius
// 0.5 about the unit square's centre.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureCircle : public IShapeGesture {
public:
    explicit CGestureCircle(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;
    static bool RadiusTest(const CAtlArray<PointF>& points);

private:
    [[maybe_unused]] CShapeRecognizer* m_pOwner;
};
