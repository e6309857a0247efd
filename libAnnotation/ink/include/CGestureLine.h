#pragma once

// A straight line, along one of the unit square's diagonals: the falling one
// (from (0, 0) to (1, 1)) when the first point's x and y are equal, as for
// a stroke from the top-left corner, else the rising one (from (0, 1) to
// (1, 0)). Every point must lie within 0.3 of it, measured along y.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureLine : public IShapeGesture {
public:
    explicit CGestureLine(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;
    static bool LineTest(const CAtlArray<PointF>& points);

private:
    [[maybe_unused]] CShapeRecognizer* m_pOwner;
};
