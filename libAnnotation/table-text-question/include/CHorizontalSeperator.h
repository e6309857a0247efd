#pragma once

#include "CSeperator.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class CVerticalSeperator;

// A horizontal grid line at y = m_Position, from its left bound's x to its
// right bound's x.
class CHorizontalSeperator : public CSeperator {
public:
    CHorizontalSeperator() = default;
    CHorizontalSeperator(float y, const boost::shared_ptr<CVerticalSeperator>& start,
        const boost::shared_ptr<CVerticalSeperator>& end);

    bool PointOnLine(PointF point) const override;
    void GetPoints(PointF& first, PointF& second) const override;
    bool IsVertical() const override { return false; }
    void SaveToXML(IORVANXMLWriter* writer) const override;

    // Same position and bounds (shared), thickness 3, no extent.
    boost::shared_ptr<CHorizontalSeperator> Clone() const;

    boost::shared_ptr<CVerticalSeperator> GetStartBound() const { return m_StartBound.lock(); }
    boost::shared_ptr<CVerticalSeperator> GetEndBound() const { return m_EndBound.lock(); }
    void SetStartBound(const boost::shared_ptr<CVerticalSeperator>& bound) { m_StartBound = bound; }
    void SetEndBound(const boost::shared_ptr<CVerticalSeperator>& bound) { m_EndBound = bound; }

private:
    boost::weak_ptr<CVerticalSeperator> m_StartBound;
    boost::weak_ptr<CVerticalSeperator> m_EndBound;
};
