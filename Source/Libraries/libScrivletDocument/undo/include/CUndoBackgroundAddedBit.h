/*
 * Holds a counted reference to the pattern of each side, so the replaced object stays alive for
 * undo as long as this bit does.
 */
#pragma once

// The page's repeating background pattern was replaced.

#include "CUndoBitOnOnePage.h"

class CUndoBackgroundAddedBit : public CUndoBitOnOnePage {
public:
    CUndoBackgroundAddedBit(const boost::shared_ptr<IScrivPageController>& controller,
        CComPtr<IAnnotation4Base> before, CComPtr<IAnnotation4Base> after);
    ~CUndoBackgroundAddedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CComPtr<IAnnotation4Base> m_after;
    CComPtr<IAnnotation4Base> m_before;
};
