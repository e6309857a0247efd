#pragma once

// The summary of one installed collection's uninstall copy: the copy's
// path, the manifest's identifier and version, and its string version per
// language. Read with ORVANSax, which is stopped as soon as the identifier
// and the version are known; only the first LOM block of the document (the
// manifest's own) is looked at, so the organizations are never read.
//
// A copyable value.

#include "CAtlMap.h"
#include "CAtlString.h"
#include "ORVANSaxContentHandler.h"
#include "WinTypes.h"

class COrvanFilePath;

class CGalleryInstalledManifest : public ORVANSaxContentHandler {
public:
    CGalleryInstalledManifest();
    CGalleryInstalledManifest(const CGalleryInstalledManifest& other);
    CGalleryInstalledManifest& operator=(const CGalleryInstalledManifest& other);
    ~CGalleryInstalledManifest() override;
    void Clone(const CGalleryInstalledManifest& other);

    // S_OK when both the identifier and the version were found, else
    // E_FAIL. A ".gz" path is unpacked first.
    HRESULT Open(const COrvanFilePath& path);

    CAtlString GetFilePath() const { return m_filePath; }
    CAtlString GetIdentifier() const { return m_identifier; }
    CAtlString GetVersion() const { return m_version; }
    // Language to version text; a "lom:string" without a language is kept
    // under the empty key.
    CAtlMap<CAtlString, CAtlString>& GetStringVersions() { return m_stringVersions; }
    const CAtlMap<CAtlString, CAtlString>& GetStringVersions() const { return m_stringVersions; }

    int32_t startElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length) override;
    int32_t endElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, unsigned long position, unsigned long length) override;

private:
    int32_t FoundOne();

    int32_t m_state;
    HRESULT m_result;
    CAtlString m_filePath;
    CAtlString m_identifier;
    bool m_identifierFound;
    CAtlString m_version;
    bool m_versionFound;
    CAtlMap<CAtlString, CAtlString> m_stringVersions;
};
