#pragma once

// An attachment was added to the lesson.

#include "CUndoBit.h"

class CAttachmentAddedBit : public CUndoBit {
public:
    CAttachmentAddedBit(
        const boost::shared_ptr<IAttachmentsController>& attachments, tagATTACHMENT_ID attachment);
    ~CAttachmentAddedBit() override;

    bool Undo() override;
    // The attachments folder keeps a backup of a deleted attachment, which
    // comes back.
    bool Redo() override;

protected:
    tagATTACHMENT_ID m_attachment;
    boost::shared_ptr<IAttachmentsController> m_attachments;
};
