/*
 * Answers widget queries with a preset URL and a preset verdict, and records each call's arguments
 * so a test can check what was asked.
 */
#include "RecordingWidgetRedirectHandler.h"

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

namespace mosaiq::test {

CAtlString RecordingWidgetRedirectHandler::GetWidgetUrl(IAnnotation4Base* widget, const COrvanFilePath& file)
{
    m_urlCalls.push_back(UrlCall { widget, file.GetFilePathString() });
    return m_url;
}

bool RecordingWidgetRedirectHandler::IsWidgetFolderAccepted(const COrvanDirectoryPath& folder)
{
    m_folderCalls.push_back(folder.GetDirectoryPathString());
    return m_accepted;
}

} // namespace mosaiq::test
