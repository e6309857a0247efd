#pragma once

// An object got new bounds.

#include "CAnnotationGeometry.h"
#include "CUndoBitOnOnePage.h"

class CAnnotationMovedBit : public CUndoBitOnOnePage {
public:
    // With the object's whole geometry before and after, undo and redo put
    // it back exactly (rotation point and group members included); without,
    // they put back the bounds. A redo after an undo keeps the geometry it
    // found for the next undo.
    CAnnotationMovedBit(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id,
        RectF oldBounds, RectF newBounds, const CAnnotationGeometry& before = CAnnotationGeometry(),
        const CAnnotationGeometry& after = CAnnotationGeometry());
    ~CAnnotationMovedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    ANNOTATION_ID m_id;
    RectF m_oldBounds;
    RectF m_newBounds;

private:
    CAnnotationGeometry GeometryNow() const;
    void Put(const RectF& bounds, const CAnnotationGeometry& geometry);

    CAnnotationGeometry m_before;
    CAnnotationGeometry m_after;
    bool m_undone = false;
};
