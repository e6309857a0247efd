#pragma once

// The host's hook for widget objects: whether a widget folder is one it
// accepts, and the address a widget is shown from. No code here implements
// it; the host sets it on CWidgetRedirectHandler.

#include "CAtlString.h"

class COrvanDirectoryPath;
class COrvanFilePath;
class IAnnotation4Base;

class IWidgetRedirectHandler {
public:
    virtual ~IWidgetRedirectHandler() = default;

    virtual CAtlString GetWidgetUrl(IAnnotation4Base* widget, const COrvanFilePath& file) = 0;
    virtual bool IsWidgetFolderAccepted(const COrvanDirectoryPath& folder) = 0;
};
