#pragma once

#include "GallerySet.h"

#include <boost/function.hpp>

class IGalleryInstallationObserver;

// The windows `uninstallall` shows with the `ui` switch. The wizard library
// supplies them (CWorkFlow::SetUninstallWindows); the core draws none.
class UninstallWindows {
public:
    // The question before anything is removed; true for Yes.
    boost::function<bool()> confirmRemoveAll;
    // Shows the progress window of one set, in place of the one before,
    // and gives its observer.
    boost::function<IGalleryInstallationObserver*(const GallerySet& set)> showProgress;
    // The last progress window may go.
    boost::function<void()> closeProgress;

    bool IsComplete() const { return !confirmRemoveAll.empty() && !showProgress.empty(); }
};
