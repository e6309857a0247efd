#pragma once

#include "GSItem.h"
#include "eGalleryInstallationAction.h"

class CGalleryInstallationItem;

// A row of one engine category; a click becomes a request to the
// installation controller.
class InstallationItem : public GSItem {
public:
    // The category belongs to the engine and may be null.
    InstallationItem(boost::shared_ptr<ApplicationState> state, CGalleryInstallationItem* category);

    bool SetNewAction(eGalleryInstallationAction action);
    CGalleryInstallationItem* GetCategory() const { return m_pCategory; }

protected:
    CGalleryInstallationItem* m_pCategory;
};
