#pragma once

// An arc bulging to the left ((), drawn from top to bottom only: the
// leftmost point comes between the top and the bottom, near the middle, and
// both lie in the right half.

#include "IShapeGesture.h"

class CShapeRecognizer;

class CGestureArcLeft : public IShapeGesture {
public:
    explicit CGestureArcLeft(CShapeRecognizer* owner);
    bool Recognize(const CAtlArray<PointF>& points) override;

private:
    [[maybe_unused]] CShapeRecognizer* m_pOwner;
};
