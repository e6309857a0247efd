#pragma once

// An object was taken off a page: the mirror image of an added object. Undo
// puts it back where it stood when it was last taken off.

#include "CUndoBitOnOnePage.h"

class CAnnotationDeletedBit : public CUndoBitOnOnePage {
public:
    CAnnotationDeletedBit(CScrivletDocument* document,
        const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, unsigned zIndex);
    ~CAnnotationDeletedBit() override;

    bool Undo() override;
    bool Redo() override;
    bool IsDownloadInBit(long download) override;

protected:
    uint32_t m_zIndex;
    ANNOTATION_ID m_id;
    CScrivletDocument* m_document;
    CComPtr<IAnnotation4Base> m_parent;
};
