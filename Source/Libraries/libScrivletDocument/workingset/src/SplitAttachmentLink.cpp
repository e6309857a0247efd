/*
 * Recognises links into the attachments folder, ignoring letter case, and extracts the name after
 * the separator.
 */
#include "SplitAttachmentLink.h"

bool SplitAttachmentLink(const CAtlString& link, CAtlString* name)
{
    const CAtlString prefix(L"file://attachments");
    const int length = prefix.GetLength();
    if (link.GetLength() < length || link.Left(length).CompareNoCase(prefix) != 0)
        return false;
    if (link.GetLength() > length && link[length] != L'/' && link[length] != L'\\')
        return false;
    if (name)
        *name = link.GetLength() > length ? link.Mid(length + 1) : CAtlString();
    return true;
}
