#pragma once

#include "CSeperator.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class CHorizontalSeperator;

// A vertical grid line at x = m_Position, from its upper bound's y to its
// lower bound's y.
class CVerticalSeperator : public CSeperator {
public:
    CVerticalSeperator() = default;
    CVerticalSeperator(float x, const boost::shared_ptr<CHorizontalSeperator>& start,
        const boost::shared_ptr<CHorizontalSeperator>& end);

    bool PointOnLine(PointF point) const override;
    void GetPoints(PointF& first, PointF& second) const override;
    bool IsVertical() const override { return true; }
    void SaveToXML(IORVANXMLWriter* writer) const override;

    // Same position and bounds (shared), thickness 3, no extent.
    boost::shared_ptr<CVerticalSeperator> Clone() const;

    boost::shared_ptr<CHorizontalSeperator> GetStartBound() const { return m_StartBound.lock(); }
    boost::shared_ptr<CHorizontalSeperator> GetEndBound() const { return m_EndBound.lock(); }
    void SetStartBound(const boost::shared_ptr<CHorizontalSeperator>& bound) { m_StartBound = bound; }
    void SetEndBound(const boost::shared_ptr<CHorizontalSeperator>& bound) { m_EndBound = bound; }

private:
    boost::weak_ptr<CHorizontalSeperator> m_StartBound;
    boost::weak_ptr<CHorizontalSeperator> m_EndBound;
};
