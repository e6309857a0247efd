#pragma once

// The answer values of a question were rewritten in the lesson's RDF.

#include "CUndoBitOnOnePage.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"

class CUndoSVRdf : public CUndoBitOnOnePage {
public:
    // The subject is the GUID of the question's page; kind 1 is the only
    // update that is replayed.
    CUndoSVRdf(int kind, CScrivletDocument* document, const char16_t* const& subject,
        const Voxtal::StringList& before, const Voxtal::StringList& after);
    ~CUndoSVRdf() override;

    // True without acting for another kind; false, changing nothing, when
    // the page or its question object is gone.
    bool Undo() override;
    bool Redo() override;
    // Adds nothing: the keeper redraws what it rewrites.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages) override;

protected:
    int m_kind;
    CScrivletDocument* m_document;
    Voxtal::StringBuffer m_subject;
    Voxtal::StringList m_before;
    Voxtal::StringList m_after;

private:
    bool Put(const Voxtal::StringList& values);
};
