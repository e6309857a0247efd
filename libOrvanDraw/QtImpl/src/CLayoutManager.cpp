/*
 * Mirrors coordinates for a right-to-left interface and picks the string format for the reading
 * direction. The mirroring calls ask for the language first; for left to right they return an
 * identity matrix or leave their target untouched. The two string formats are shared statics,
 * built when first asked for and kept until ReleaseStringFormat.
 */
#include "CLayoutManager.h"

#include "CBasicLayoutManager.h"
#include "GXMatrix.h"
#include "GXStringFormat.h"
#include "GXTruncate.h"

#include <climits>

boost::shared_ptr<GXStringFormat> CLayoutManager::m_pStringFormatRtoL;
boost::shared_ptr<GXStringFormat> CLayoutManager::m_pStringFormatLtoR;

namespace {

// Asked afresh every time: the interface language can change while the
// program runs.
bool rightToLeft()
{
    return CBasicLayoutManager::GUILang()->IsUIRightToLeft();
}

// The reference's centre, the integer sum halved in single precision.
float centreOf(const CRect& reference)
{
    return static_cast<float>(reference.left + reference.right) * 0.5f;
}

} // namespace

boost::shared_ptr<GXMatrix> CLayoutManager::GetMirroringMatrixAccordingToCurrentGUILang(CRect rc)
{
    if (!rightToLeft())
        return boost::shared_ptr<GXMatrix>(new GXMatrix());
    // Maps x to left + right - x and keeps y: in a rectangle from 10 to 110, x = 30 lands on 90.
    return boost::shared_ptr<GXMatrix>(
        new GXMatrix(-1, 0, 0, 1, static_cast<float>(rc.left) + static_cast<float>(rc.right), 0));
}

void CLayoutManager::AdjustPointsAccordingToCurrentGUILang(PointF* points, int count, float centerX)
{
    if (!points || count <= 0 || !rightToLeft())
        return;
    const float twice = 2 * centerX;
    for (int i = 0; i < count; ++i)
        points[i].X = twice - points[i].X;
}

void CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(CRect& target, CRect reference)
{
    if (!rightToLeft())
        return;
    const float twice = 2 * centreOf(reference);
    // The edges swap roles so that left stays below right: in a reference from 0 to 100, a target
    // from 10 to 30 becomes 70 to 90. Both are computed before either is written, as each needs
    // the other's old value.
    const int left = GXTruncateToInt(twice - static_cast<float>(target.right));
    const int right = GXTruncateToInt(twice - static_cast<float>(target.left));
    target.left = left;
    target.right = right;
}

void CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(RectF& target, CRect reference)
{
    if (!rightToLeft())
        return;
    // The mirrored right edge becomes the new X; the width stays.
    target.X = 2 * centreOf(reference) - (target.X + target.Width);
}

void CLayoutManager::InitStringFormat()
{
    if (!m_pStringFormatRtoL) {
        m_pStringFormatRtoL.reset(new GXStringFormat(GXSFTypeDefault));
        m_pStringFormatRtoL->SetFormatFlags(GXStringFormatFlagsDirectionRightToLeft);
        m_pStringFormatRtoL->SetLineAlignment(GXStringAlignmentCenter);
    }
    if (!m_pStringFormatLtoR) {
        m_pStringFormatLtoR.reset(new GXStringFormat(GXSFTypeDefault));
        m_pStringFormatLtoR->SetLineAlignment(GXStringAlignmentCenter);
    }
}

// The pointer is borrowed and ends with ReleaseStringFormat.
GXStringFormat* CLayoutManager::GetStringFormat()
{
    if (!m_pStringFormatRtoL || !m_pStringFormatLtoR)
        InitStringFormat();
    return rightToLeft() ? m_pStringFormatRtoL.get() : m_pStringFormatLtoR.get();
}

void CLayoutManager::ReleaseStringFormat()
{
    m_pStringFormatRtoL.reset();
    m_pStringFormatLtoR.reset();
}
