#pragma once

// Builds a new gallery-set configuration from given values and packs it as
// a ".gallerycollection" archive.

#include "CAtlString.h"

#include <boost/shared_ptr.hpp>
#include <map>

class CConfiguration;
class COrvanDirectoryPath;
class COrvanFilePath;

class ConfigurationWriter {
public:
    ConfigurationWriter();
    ~ConfigurationWriter();
    ConfigurationWriter(const ConfigurationWriter&) = delete;
    ConfigurationWriter& operator=(const ConfigurationWriter&) = delete;

    void SetApplicationTitle(const CAtlString& title);
    // Only "http://" followed by at least one character: the rest becomes
    // the gallery GUID and the metadata identifier; anything else is ignored.
    void SetGuid(const CAtlString& guid);
    void SetDefaultSource(const CAtlString& source);
    void SetRevision(int revision);
    void SetPathOverride(const CAtlString& path);
    void SetOrganizationName(const CAtlString& name);
    void SetLogo(const COrvanFilePath& logo, bool showText, int textOffsetX, int textOffsetY);
    void SetStyleSheetOverride(const COrvanFilePath& file);
    void SetAboutText(const COrvanFilePath& file);
    void SetShortDescription(const COrvanFilePath& file);
    // Also the only metadata title, for "en".
    void SetGalleryName(const CAtlString& name);
    // Short identifier to GUID.
    void SetCategories(const std::map<CAtlString, CAtlString>& categories);

    // A GUID and a gallery name are set, and both would be read back.
    bool Verify() const;
    // Writes "<gallery name>.gallerycollection" into the folder; an earlier
    // file of that name stays when writing fails.
    bool CreateConfiguration(const COrvanDirectoryPath& folder);

    const CConfiguration& GetConfiguration() const { return *m_configuration; }

private:
    boost::shared_ptr<CConfiguration> m_configuration;
};
