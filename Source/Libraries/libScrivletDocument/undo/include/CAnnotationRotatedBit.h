#pragma once

// An object was turned, about a given centre or its own.

#include "CUndoBitOnOnePage.h"

#include <memory>

class CAnnotationRotatedBit : public CUndoBitOnOnePage {
public:
    // The centre is copied; null turns about the object's own centre.
    CAnnotationRotatedBit(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id,
        float oldAngle, float newAngle, const POINTER_ID& pointer, PointF* centre);
    ~CAnnotationRotatedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    ANNOTATION_ID m_id;
    float m_oldAngle;
    float m_newAngle;
    std::unique_ptr<PointF> m_centre;
    POINTER_ID m_pointer;
};
