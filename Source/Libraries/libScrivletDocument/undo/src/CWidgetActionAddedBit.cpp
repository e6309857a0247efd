/*
 * Passes the undo or redo of a widget action to the document's notifier, giving the action and its
 * number; the bit itself changes no content, and without a document both directions return false.
 */
#include "CWidgetActionAddedBit.h"

#include "CScrivletDocument.h"

CWidgetActionAddedBit::CWidgetActionAddedBit(CScrivletDocument* document, const PAGE_ID& page,
    const ANNOTATION_ID& id, const CAtlString& action, int number)
    : CUndoBit(id)
    , m_document(document)
    , m_number(number)
    , m_action(action)
{
}

CWidgetActionAddedBit::~CWidgetActionAddedBit() = default;

bool CWidgetActionAddedBit::Undo()
{
    if (!m_document)
        return false;
    m_document->GetNotifier()->WidgetActionUndone(m_action, m_number);
    return true;
}

bool CWidgetActionAddedBit::Redo()
{
    if (!m_document)
        return false;
    m_document->GetNotifier()->WidgetActionRedone(m_action, m_number);
    return true;
}
