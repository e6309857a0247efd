/*
 * Carries both names of one page; which page changed is answered by the base class from the
 * controller, so GetChangedPages is not overridden.
 */
#pragma once

// The page was given a new name.

#include "CUndoBitOnOnePage.h"

class CPageNameUndoBit : public CUndoBitOnOnePage {
public:
    CPageNameUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const CAtlString& oldName,
        const CAtlString& newName);
    ~CPageNameUndoBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CAtlString m_oldName;
    CAtlString m_newName;

private:
    bool m_undone = false;
};
