#pragma once

#include "CVersionStringRange.h"
#include "ProductElement.h"

#include <map>

// The offers of a remote update description: one per range of installed
// versions, and a default for versions no range holds.
class CompatibilityElement {
public:
    bool ReadRemote(const TiXmlElement* product);

    const ProductElement& GetProductForCurrentVersion() const;
    CVersionString GetNewVersion() const { return GetProductForCurrentVersion().m_updateVersion; }
    CAtlString GetNewFileName() const { return GetProductForCurrentVersion().m_fileName; }
    CAtlString GetNewUrl() const { return GetProductForCurrentVersion().m_url; }
    CAtlString GetSize() const { return GetProductForCurrentVersion().m_size; }
    CAtlString GetWebPage() const { return GetProductForCurrentVersion().m_webPage; }
    CAtlString GetArguments() const { return GetProductForCurrentVersion().m_arguments; }
    bool IsUpdateAvailable() const { return m_currentVersion < GetNewVersion(); }

    // Ordered by the ranges' lower ends; an equal lower end is not added twice.
    std::map<CVersionStringRange, const ProductElement> m_ranges;
    ProductElement m_default;
    CVersionString m_currentVersion;
};
