#pragma once

// The point an object turns about was moved.

#include "CUndoBitOnOnePage.h"

class CAnnotationRotationPointMovedBit : public CUndoBitOnOnePage {
public:
    CAnnotationRotationPointMovedBit(CScrivletDocument* document,
        const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, PointF oldPoint,
        PointF newPoint);
    ~CAnnotationRotationPointMovedBit() override;

    // False when the document no longer finds the object.
    bool Undo() override;
    bool Redo() override;

protected:
    CScrivletDocument* m_document;
    ANNOTATION_ID m_id;
    PointF m_oldPoint;
    PointF m_newPoint;

private:
    bool Put(PointF point);

    bool m_undone = false;
};
