#pragma once

// The RDF of a page was added. Undo takes it out again; redo puts it back.

#include "CPageRdfSnapshot.h"
#include "CUndoBitOnOnePage.h"

class CUndoAddRdf : public CUndoBitOnOnePage {
public:
    // Takes the page's statements as they stand now.
    CUndoAddRdf(CScrivletDocument* document, PAGE_ID page);
    ~CUndoAddRdf() override;

    // False, changing nothing, when the page had no model when the bit was
    // made.
    bool Undo() override;
    bool Redo() override;
    // Adds nothing: the page itself did not change.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages) override;

protected:
    CPageRdfSnapshot m_snapshot;
};
