#pragma once

// The 2-D graph's property record (code 139): its axes, grid and number
// switches and the texts of its title and axis labels, read and written in
// one go. The host fills it for a graph's settings dialog.

#include "CAnnProp.h"
#include "CAtlString.h"

class CGraphProperties : public CAnnProp {
public:
    static constexpr PROPERTYID ID = PROPERTYID(139);

    CGraphProperties()
        : CAnnProp(ID)
    {
    }

    CAnnProp* Clone() const override { return new CGraphProperties(*this); }
    bool IsEqual(const CAnnProp& other) const override
    {
        const CGraphProperties& o = static_cast<const CGraphProperties&>(other);
        return m_xMin == o.m_xMin && m_xMax == o.m_xMax && m_xStep == o.m_xStep && m_yMin == o.m_yMin
            && m_yMax == o.m_yMax && m_yStep == o.m_yStep && m_horizontalGridlines == o.m_horizontalGridlines
            && m_verticalGridlines == o.m_verticalGridlines && m_xLabel == o.m_xLabel
            && m_yLabel == o.m_yLabel && m_title == o.m_title && m_showNumbers == o.m_showNumbers
            && m_showPoints == o.m_showPoints;
    }
    // A record of mixed graphs: no common value, so every field is reset.
    void SetInvalidValue() override
    {
        const PROPERTYID id = m_ID;
        *this = CGraphProperties();
        m_ID = id;
    }
    void CopyFrom(const CAnnProp& other) override
    {
        const PROPERTYID id = m_ID;
        *this = static_cast<const CGraphProperties&>(other);
        m_ID = id;
    }

    float m_xMin = 0;
    float m_xMax = 0;
    float m_xStep = 0;
    float m_yMin = 0;
    float m_yMax = 0;
    float m_yStep = 0;
    bool m_horizontalGridlines = false;
    bool m_verticalGridlines = false;
    CAtlString m_xLabel;
    CAtlString m_yLabel;
    CAtlString m_title;
    bool m_showNumbers = false;
    bool m_showPoints = false;

protected:
    CGraphProperties(const CGraphProperties&) = default;
    CGraphProperties& operator=(const CGraphProperties&) = default;
};
