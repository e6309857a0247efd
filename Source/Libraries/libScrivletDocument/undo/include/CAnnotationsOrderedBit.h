#pragma once

// The page's foreground order changed: objects moved forward or back, were
// grouped, or a command reshuffled the page. Both whole orders are kept and
// merged at replay with objects that came onto the page since; each replay
// keeps the whole order it found for the replay after it.

#include "CUndoBitOnOnePage.h"

class CAnnotationsOrderedBit : public CUndoBitOnOnePage {
public:
    // For a grouping the group objects it made are found in the document.
    CAnnotationsOrderedBit(CScrivletDocument* document,
        const boost::shared_ptr<IScrivPageController>& controller, const CAtlArray<ANNOTATION_ID>& before,
        const CAtlArray<ANNOTATION_ID>& after, const CAtlArray<ANNOTATION_ID>& moved, tagUNDOREDOTYPE type);
    ~CAnnotationsOrderedBit() override;

    // False without a page controller.
    bool Undo() override;
    // Nothing to put back, and success, when the order before was empty.
    bool Redo() override;

protected:
    CAtlArray<ANNOTATION_ID> m_before;
    CAtlArray<ANNOTATION_ID> m_after;

private:
    // Not owned: the lesson outlives its records.
    CScrivletDocument* m_document = nullptr;
    // What the change put on the page that was not on it (a group made).
    CAtlArray<ANNOTATION_ID> m_brought;

    void FindGroupObjects(CScrivletDocument* document, const CAtlArray<ANNOTATION_ID>& moved);
    // Objects only `from` holds leave every user's selection, then `target`
    // is merged with the page and becomes its order.
    void Reorder(const CAtlArray<ANNOTATION_ID>& from, const CAtlArray<ANNOTATION_ID>& target);
};
