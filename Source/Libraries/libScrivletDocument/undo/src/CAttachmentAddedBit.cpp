/*
 * Deletes an added attachment on undo and restores it on redo. Only the id is held here, so the
 * redo relies on the attachments controller to bring the deleted attachment back from that.
 */
#include "CAttachmentAddedBit.h"

#include "IAttachmentsController.h"

CAttachmentAddedBit::CAttachmentAddedBit(
    const boost::shared_ptr<IAttachmentsController>& attachments, tagATTACHMENT_ID attachment)
    : m_attachment(attachment)
    , m_attachments(attachments)
{
}

CAttachmentAddedBit::~CAttachmentAddedBit() = default;

bool CAttachmentAddedBit::Undo()
{
    if (!m_attachments)
        return false;
    m_attachments->DeleteAttachment(m_attachment);
    return true;
}

bool CAttachmentAddedBit::Redo()
{
    if (!m_attachments)
        return false;
    m_attachments->RestoreAttachmentID(m_attachment);
    return true;
}
