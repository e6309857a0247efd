#pragma once

// A triangle: the simplified stroke turns at exactly three corners. The
// corners found are handed to the owner's m_Corners, whatever their number.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureTriangle : public IShapeGesture {
public:
    explicit CGestureTriangle(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;

    // The first simplified point, then each later one (but the last) where
    // the direction to the next point differs by 5 degrees or more from
    // that at the previous corner and which lies farther than 0.2 from
    // every corner found so far.
    void DetectCorners(const CAtlArray<PointF>& points);
    const CAtlArray<PointF>& GetCorners() const { return m_Corners; }
    static float CalculateDistance(const PointF& a, const PointF& b);

private:
    CShapeRecognizer* m_pOwner;
    CAtlArray<PointF> m_Corners;
};
