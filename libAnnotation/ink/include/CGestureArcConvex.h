#pragma once

// An arc bulging upward (∩), drawn either way: the topmost point comes
// between the leftmost and the rightmost, near the middle, and both ends lie
// in the lower half.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureArcConvex : public IShapeGesture {
public:
    explicit CGestureArcConvex(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;

private:
    [[maybe_unused]] CShapeRecognizer* m_pOwner;
};
