#pragma once

// Holds the host's widget hook for the widget objects. Without a hook no
// folder is accepted and no address is given, so widgets neither load nor
// draw. The hook is not owned.

#include "CAtlString.h"

class COrvanDirectoryPath;
class COrvanFilePath;
class IAnnotation4Base;
class IWidgetRedirectHandler;

class CWidgetRedirectHandler {
public:
    // Null removes the hook.
    void SetRedirectHandler(IWidgetRedirectHandler* handler) { m_pHandler = handler; }
    bool verifyWidget(const COrvanDirectoryPath& folder);
    CAtlString GetRedirectUrl(IAnnotation4Base* widget, const COrvanFilePath& file);

private:
    IWidgetRedirectHandler* m_pHandler = nullptr;
};
