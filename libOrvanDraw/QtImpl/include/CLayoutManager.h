#pragma once

// Drawing for right-to-left interface languages: a mirroring matrix, points
// and rectangles mirrored about a vertical axis, and shared string formats
// for either direction. The direction is asked of the current interface
// language on every call and never kept.

#include "CRect.h"
#include "PointF.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>

class GXMatrix;
class GXStringFormat;

class CLayoutManager {
public:
    // Mirrors x about the rectangle's vertical centre line under a
    // right-to-left interface; else the identity.
    static boost::shared_ptr<GXMatrix> GetMirroringMatrixAccordingToCurrentGUILang(CRect rc);
    // x becomes 2 centerX - x under a right-to-left interface.
    static void AdjustPointsAccordingToCurrentGUILang(PointF* points, int count, float centerX);
    // The target mirrored about the reference's vertical centre line under a
    // right-to-left interface.
    static void AdjustTargetRecAccordingtoCurrentGUILang(CRect& target, CRect reference);
    static void AdjustTargetRecAccordingtoCurrentGUILang(RectF& target, CRect reference);

    // Creates whichever shared format is missing; both centre lines
    // vertically, the right-to-left one also reads right to left.
    static void InitStringFormat();
    // The format for the interface's direction, owned by the manager: valid
    // until ReleaseStringFormat or exit.
    static GXStringFormat* GetStringFormat();
    static void ReleaseStringFormat();

    static boost::shared_ptr<GXStringFormat> m_pStringFormatRtoL;
    static boost::shared_ptr<GXStringFormat> m_pStringFormatLtoR;
};
