/*
 * Holds the object's id with its complete orientation before and after the turn, as narrow
 * strings, so neither direction has to be computed from a difference.
 */
#pragma once

// A 3-D object was turned to a new orientation.

#include "CUndoBitOnOnePage.h"

class CAnnotation3DRotateBit : public CUndoBitOnOnePage {
public:
    CAnnotation3DRotateBit(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id,
        const CAtlStringA& oldOrientation, const CAtlStringA& newOrientation);
    ~CAnnotation3DRotateBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    ANNOTATION_ID m_id;
    CAtlStringA m_oldOrientation;
    CAtlStringA m_newOrientation;
};
