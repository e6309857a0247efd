#pragma once

// The RDF of a page was deleted. Undo puts it back; redo takes it out again.

#include "CPageRdfSnapshot.h"
#include "CUndoBitOnOnePage.h"

class CUndoDeleteRdf : public CUndoBitOnOnePage {
public:
    // Takes the page's statements as they stand now.
    CUndoDeleteRdf(CScrivletDocument* document, PAGE_ID page);
    ~CUndoDeleteRdf() override;

    // False, changing nothing, when the page had no model when the bit was
    // made.
    bool Undo() override;
    bool Redo() override;
    // Adds nothing: the page itself did not change.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages) override;

protected:
    CPageRdfSnapshot m_snapshot;
};
