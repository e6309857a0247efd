#pragma once

// An attachment was deleted; the attachments folder keeps a backup of it.

#include "CUndoBit.h"

class CAttachmentDeletedBit : public CUndoBit {
public:
    CAttachmentDeletedBit(
        const boost::shared_ptr<IAttachmentsController>& attachments, tagATTACHMENT_ID attachment);
    ~CAttachmentDeletedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    tagATTACHMENT_ID m_attachment;
    boost::shared_ptr<IAttachmentsController> m_attachments;
};
