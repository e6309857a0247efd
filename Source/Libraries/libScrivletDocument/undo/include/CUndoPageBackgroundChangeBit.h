/*
 * Needs only two colour numbers and the page's controller, held by the base class, to replay the
 * change either way.
 */
#pragma once

// The page's background colour was changed.

#include "CUndoBitOnOnePage.h"

class CUndoPageBackgroundChangeBit : public CUndoBitOnOnePage {
public:
    CUndoPageBackgroundChangeBit(
        const boost::shared_ptr<IScrivPageController>& controller, unsigned oldColour, unsigned newColour);
    ~CUndoPageBackgroundChangeBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    unsigned m_oldColour;
    unsigned m_newColour;

private:
    // Starts false because the bit is recorded for a change already made.
    bool m_undone = false;
};
