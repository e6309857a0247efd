/*
 * Replays the deletion of a theme through the document's theme controller, handing it the info
 * stored at construction. Undo and Redo fetch the controller at each call and answer false when
 * there is none. The changed pages and the theme ID are read from that same info.
 */
#include "CScrivletThemeDeleted.h"

#include "CScrivletDocument.h"
#include "IScrivletThemeController.h"

CScrivletThemeDeleted::CScrivletThemeDeleted(CScrivletDocument* document, CUndoRedoThemeInfo& info)
    : m_info(info)
    , m_document(document)
{
}

CScrivletThemeDeleted::~CScrivletThemeDeleted() = default;

bool CScrivletThemeDeleted::Undo()
{
    const boost::shared_ptr<IScrivletThemeController> themes
        = m_document ? m_document->GetThemeController() : nullptr;
    if (!themes)
        return false;
    themes->UndoDeletedTheme(&m_info);
    return true;
}

bool CScrivletThemeDeleted::Redo()
{
    const boost::shared_ptr<IScrivletThemeController> themes
        = m_document ? m_document->GetThemeController() : nullptr;
    if (!themes)
        return false;
    themes->RedoDeletedTheme(&m_info);
    return true;
}

void CScrivletThemeDeleted::GetChangedPages(CAtlArray<PAGE_ID>& pages)
{
    // The map's keys are the page IDs; the loop ends when GetNext leaves the position null.
    for (POSITION at = m_info.m_pages.GetStartPosition(); at;)
        pages.Add(PAGE_ID(m_info.m_pages.GetNext(at)->m_key));
}

tagTHEMEID CScrivletThemeDeleted::GetThemeID()
{
    return m_info.m_theme;
}
