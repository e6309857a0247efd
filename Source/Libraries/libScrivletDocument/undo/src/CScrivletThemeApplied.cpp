/*
 * Replays the application of a theme through the document's theme controller, which gets the
 * stored theme info in both directions. The same info answers which theme and which pages the step
 * concerns. Without a document or a theme controller, Undo and Redo answer false.
 */
#include "CScrivletThemeApplied.h"

#include "CScrivletDocument.h"
#include "IScrivletThemeController.h"

CScrivletThemeApplied::CScrivletThemeApplied(CScrivletDocument* document, CUndoRedoThemeInfo& info)
    : m_info(info)
    , m_document(document)
{
}

CScrivletThemeApplied::~CScrivletThemeApplied() = default;

bool CScrivletThemeApplied::Undo()
{
    const boost::shared_ptr<IScrivletThemeController> themes
        = m_document ? m_document->GetThemeController() : nullptr;
    if (!themes)
        return false;
    themes->UndoTheme(&m_info);
    return true;
}

bool CScrivletThemeApplied::Redo()
{
    const boost::shared_ptr<IScrivletThemeController> themes
        = m_document ? m_document->GetThemeController() : nullptr;
    if (!themes)
        return false;
    themes->RedoTheme(&m_info);
    return true;
}

void CScrivletThemeApplied::GetChangedPages(CAtlArray<PAGE_ID>& pages)
{
    // The page IDs are the keys of the map; GetNext moves the position on.
    for (POSITION at = m_info.m_pages.GetStartPosition(); at;)
        pages.Add(PAGE_ID(m_info.m_pages.GetNext(at)->m_key));
}

tagTHEMEID CScrivletThemeApplied::GetThemeID()
{
    return m_info.m_theme;
}
