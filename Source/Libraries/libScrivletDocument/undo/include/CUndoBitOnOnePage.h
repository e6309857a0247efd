#pragma once

// A recorded change that lies on one page; a record whose bits are all of
// this kind changed single pages only.

#include "CUndoBit.h"

class CUndoBitOnOnePage : public CUndoBit {
public:
    explicit CUndoBitOnOnePage(const boost::shared_ptr<IScrivPageController>& controller);
    CUndoBitOnOnePage(const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& id);
    CUndoBitOnOnePage(
        const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID first, ANNOTATION_ID second);
    CUndoBitOnOnePage(
        const boost::shared_ptr<IScrivPageController>& controller, const CAtlArray<ANNOTATION_ID>& ids);
    // No controller is kept: the subclass names its changed pages itself.
    CUndoBitOnOnePage(CScrivletDocument* document, const PAGE_ID& page);
    CUndoBitOnOnePage(
        CScrivletDocument* document, const char16_t* const& subject, const Voxtal::StringList& guids);

    // The controller's page; a bit without a controller names none.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages) override;

protected:
    // Takes the object off the page as a replay does: alone, with its own
    // connections; what else left with it then was recorded itself.
    void RemoveRecordedObject(ANNOTATION_ID id);

    boost::shared_ptr<IScrivPageController> m_controller;
};
