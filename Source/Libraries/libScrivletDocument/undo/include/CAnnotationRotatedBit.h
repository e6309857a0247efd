#pragma once

// An object was turned, about a given centre or its own.

#include "CAnnotationGeometry.h"
#include "CUndoBitOnOnePage.h"

#include <memory>

class CAnnotationRotatedBit : public CUndoBitOnOnePage {
public:
    // The centre is copied; null turns about the object's own centre. With
    // the object's whole geometry before and after, undo and redo put it
    // back exactly (bounds, rotation point, group members); without, they
    // turn it to the angles. A redo after an undo keeps the geometry it
    // found for the next undo.
    CAnnotationRotatedBit(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id,
        float oldAngle, float newAngle, const POINTER_ID& pointer, PointF* centre,
        const CAnnotationGeometry& before = CAnnotationGeometry(),
        const CAnnotationGeometry& after = CAnnotationGeometry());
    ~CAnnotationRotatedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    ANNOTATION_ID m_id;
    float m_oldAngle;
    float m_newAngle;
    std::unique_ptr<PointF> m_centre;
    POINTER_ID m_pointer;

private:
    CAnnotationGeometry GeometryNow() const;
    void Put(float angle, const CAnnotationGeometry& geometry);

    CAnnotationGeometry m_before;
    CAnnotationGeometry m_after;
    bool m_undone = false;
};
