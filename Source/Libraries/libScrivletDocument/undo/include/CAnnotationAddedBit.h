#pragma once

// An object was added to a page: undo takes it off again (it stays in the
// page's master list), redo puts it back where it stood when undo took it
// off (the z-index it was added at until then).

#include "CUndoBitOnOnePage.h"

class CAnnotationAddedBit : public CUndoBitOnOnePage {
public:
    CAnnotationAddedBit(CScrivletDocument* document,
        const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, unsigned zIndex);
    ~CAnnotationAddedBit() override;

    // False when a running download may not be cancelled or redone, or
    // when there is no page to act on; the object then stays where it is.
    bool Undo() override;
    bool Redo() override;
    bool IsDownloadInBit(long download) override;

    // Whether the document's object is the placeholder of the download.
    static bool IsDownloadOf(CScrivletDocument* document, ANNOTATION_ID id, long download);
    // Where the object stands on the controller's page, as the index that
    // puts it back there; `otherwise` when it is not shown.
    static unsigned PlaceOnPage(CScrivletDocument* document,
        const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, unsigned otherwise);

protected:
    uint32_t m_zIndex;
    ANNOTATION_ID m_id;
    CScrivletDocument* m_document;
    CComPtr<IAnnotation4Base> m_parent;
};
