/*
 * Restores a deleted attachment on undo and deletes it again on redo. Both steps pass the same id,
 * and without an attachments controller both change nothing and return false.
 */
#include "CAttachmentDeletedBit.h"

#include "IAttachmentsController.h"

CAttachmentDeletedBit::CAttachmentDeletedBit(
    const boost::shared_ptr<IAttachmentsController>& attachments, tagATTACHMENT_ID attachment)
    : m_attachment(attachment)
    , m_attachments(attachments)
{
}

CAttachmentDeletedBit::~CAttachmentDeletedBit() = default;

bool CAttachmentDeletedBit::Undo()
{
    if (!m_attachments)
        return false;
    m_attachments->RestoreAttachmentID(m_attachment);
    return true;
}

bool CAttachmentDeletedBit::Redo()
{
    if (!m_attachments)
        return false;
    m_attachments->DeleteAttachment(m_attachment);
    return true;
}
