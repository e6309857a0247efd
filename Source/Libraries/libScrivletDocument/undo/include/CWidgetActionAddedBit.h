#pragma once

// A widget recorded an action; the host that runs widgets replays it when
// told that the action was undone or redone.

#include "CUndoBit.h"

class CWidgetActionAddedBit : public CUndoBit {
public:
    CWidgetActionAddedBit(CScrivletDocument* document, const PAGE_ID& page, const ANNOTATION_ID& id,
        const CAtlString& action, int number);
    ~CWidgetActionAddedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CScrivletDocument* m_document;
    int m_number;
    CAtlString m_action;
};
