#pragma once

// An object got new bounds.

#include "CUndoBitOnOnePage.h"

class CAnnotationMovedBit : public CUndoBitOnOnePage {
public:
    CAnnotationMovedBit(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id,
        RectF oldBounds, RectF newBounds);
    ~CAnnotationMovedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    ANNOTATION_ID m_id;
    RectF m_oldBounds;
    RectF m_newBounds;
};
