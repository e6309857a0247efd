#pragma once

// The page's screen shade was moved, resized, shown or hidden.

#include "CUndoBitOnOnePage.h"

class CScreenShadeUndoBit : public CUndoBitOnOnePage {
public:
    CScreenShadeUndoBit(const boost::shared_ptr<IScrivPageController>& controller, CRect oldRect,
        unsigned oldState, CRect newRect, unsigned newState);
    ~CScreenShadeUndoBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CRect m_oldRect;
    unsigned m_oldState;
    CRect m_newRect;
    unsigned m_newState;

private:
    bool m_undone = false;
};
