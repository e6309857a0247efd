#pragma once

// A square or rectangle: no point lies in the inner box from 0.175 to
// 0.825 on both axes.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureSquare : public IShapeGesture {
public:
    explicit CGestureSquare(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;
    static bool ShrinkTest(const CAtlArray<PointF>& points);

private:
    [[maybe_unused]] CShapeRecognizer* m_pOwner;
};
