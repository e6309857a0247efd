#pragma once

// An arc bulging to the right ()), drawn from top to bottom only: the
// rightmost point comes between the top and the bottom, near the middle, and
// both lie in the left half.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureArcRight : public IShapeGesture {
public:
    explicit CGestureArcRight(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;

private:
    [[maybe_unused]] CShapeRecognizer* m_pOwner;
};
