#pragma once

// A table's cell layout changed; both snapshots are kept.

#include "CUndoBitOnOnePage.h"

class CUndoCellLayout : public CUndoBitOnOnePage {
public:
    CUndoCellLayout(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID table,
        IUnknown* before, IUnknown* after);
    ~CUndoCellLayout() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CComPtr<IUnknown> m_before;
    CComPtr<IUnknown> m_after;
    ANNOTATION_ID m_table;
};
