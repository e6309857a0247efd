#pragma once

// Places and limits of OVAppInfo that tests replace. An empty path or a
// non-positive wait puts the real one back.

#include <QString>

namespace OVAppInfoTestHooks {

// Stands in for the folder of the running executable.
void setApplicationPath(const QString& path);
// Stands in for "/usr/bin/sensible-browser" in the browser search.
void setSensibleBrowserPath(const QString& path);
// Each of the converter probe's two waits, in milliseconds.
void setConverterWait(int msecs);

} // namespace OVAppInfoTestHooks
