#pragma once

// An arc bulging downward (U), drawn either way: the bottom-most point comes
// between the leftmost and the rightmost, near the middle, and both ends lie
// in the upper half.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureArcConcave : public IShapeGesture {
public:
    explicit CGestureArcConcave(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;

private:
    [[maybe_unused]] CShapeRecognizer* m_pOwner;
};
