/*
 * Passes widget folder checks and URL lookups on to m_pHandler; without one, folders are refused
 * and the URL is empty.
 */
#include "CWidgetRedirectHandler.h"

#include "IWidgetRedirectHandler.h"

bool CWidgetRedirectHandler::verifyWidget(const COrvanDirectoryPath& folder)
{
    return m_pHandler && m_pHandler->IsWidgetFolderAccepted(folder);
}

CAtlString CWidgetRedirectHandler::GetRedirectUrl(IAnnotation4Base* widget, const COrvanFilePath& file)
{
    return m_pHandler ? m_pHandler->GetWidgetUrl(widget, file) : CAtlString();
}
