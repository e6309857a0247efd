#pragma once

#include "COrvanFilePath.h"
#include "IInstallationObserver.h"

#include <boost/shared_ptr.hpp>

class ConfigurationWrapper;

namespace NGallerySet {

// Keeps "updateinfo.xml" in the destination's "Uninstall" folder in step
// with the gallery: after every read and every run end it lists the
// installed categories with their versions, or is deleted when none is. A
// category the run did not complete is listed as it was before the run.
class InstalledXmlWriter : public IInstallationObserver {
public:
    InstalledXmlWriter() = default;
    ~InstalledXmlWriter() override = default;

    void OnReadStarted(CGalleryInstallation*) override { }
    void OnReadFinished(CGalleryInstallation* engine) override { WriteInstalledXml(engine); }
    void OnReadFailed(CGalleryInstallation*) override { }
    void OnRunStarted(CGalleryInstallation*) override { }
    void OnRunFinished(CGalleryInstallation* engine) override { WriteInstalledXml(engine); }
    void OnRunCanceled(CGalleryInstallation* engine) override { WriteInstalledXml(engine); }
    void OnRunFailed(CGalleryInstallation* engine) override { WriteInstalledXml(engine); }

    void SetConfiguration(boost::shared_ptr<ConfigurationWrapper> configuration);
    void WriteInstalledXml(CGalleryInstallation* engine);

    // Whether a record that should have reached the disc did not since the
    // last ClearFailure(); the old record then stays whole.
    bool HasFailed() const { return m_failed; }
    void ClearFailure() { m_failed = false; }
    COrvanFilePath GetRecordPath() const;

private:
    boost::shared_ptr<ConfigurationWrapper> m_configuration;
    bool m_failed = false;
};

} // namespace NGallerySet
