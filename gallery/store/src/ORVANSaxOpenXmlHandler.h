#pragma once

// Reads a manifest document into a manifest tree, through ORVANSax: the
// organizations, folders and items with their LOM blocks, the resources that
// give the items their hrefs, and the string versions. The document comes
// from outside: an href that is absolute or climbs out with ".." (with "\"
// read as "/") fails the whole document with E_FAIL, as does any element
// out of its place. Nodes read before a failure stay in the manifest; the
// caller disposes it.
//
// One handler reads one document:
//
//     ORVANSaxOpenXmlHandler handler(manifest, observer);
//     HRESULT hr = ORVANSax::ReadXmlFile(path, &handler);

#include "CAtlString.h"
#include "ORVANSaxContentHandler.h"
#include "WinTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

class CGalleryActivity;
class CGalleryFile;
class CGalleryLanguageStringCollection;
class CGalleryManifest;
class CGalleryMetadata;
class CGalleryOrganization;
class IGalleryManifestOpenObserver;

class ORVANSaxOpenXmlHandler : public ORVANSaxContentHandler {
public:
    // The observer (may be null) hears the progress after every end tag; a
    // negative answer ends the reading with that answer.
    ORVANSaxOpenXmlHandler(CGalleryManifest* manifest, IGalleryManifestOpenObserver* observer);
    ~ORVANSaxOpenXmlHandler() override;

    int32_t startElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length) override;
    int32_t endElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, unsigned long position, unsigned long length) override;
    // Items whose identifierref named no resource keep it as their href,
    // which must then pass the same check as a resource's.
    int32_t endDocument() override;

    ORVANSaxOpenXmlHandler(const ORVANSaxOpenXmlHandler&) = delete;
    ORVANSaxOpenXmlHandler& operator=(const ORVANSaxOpenXmlHandler&) = delete;

private:
    HRESULT StartOrganization(const ORVANSaxAttributes& attributes);
    HRESULT StartItem(const ORVANSaxAttributes& attributes);
    HRESULT StartResource(const ORVANSaxAttributes& attributes);
    HRESULT StartLom(
        const ORVANSaxString& name, const ORVANSaxAttributes& attributes, const ORVANSaxString& text);
    HRESULT EndItem();
    HRESULT EndOrganization();
    HRESULT EndLom(const ORVANSaxString& name);
    HRESULT OpenTemporaryList();
    void CloseTemporaryList();

    CGalleryManifest* m_manifest;
    IGalleryManifestOpenObserver* m_observer;

    CGalleryOrganization* m_organization = nullptr;
    CGalleryActivity* m_folder = nullptr;
    CGalleryFile* m_item = nullptr;
    std::vector<CGalleryActivity*> m_folders; // the enclosing folder of each open folder
    // Items waiting for their resource, by the identifierref they hold.
    std::unordered_map<std::wstring, std::vector<CGalleryFile*>> m_waiting;

    CGalleryMetadata* m_metadata = nullptr;
    CGalleryLanguageStringCollection* m_list = nullptr;
    CGalleryLanguageStringCollection* m_temporaryList = nullptr;
    CAtlString m_fallbackTitle;

    bool m_general = false;
    bool m_identifier = false;
    bool m_requirement = false;
    bool m_composite = false;
    bool m_browser = false;
    bool m_type = false;
    bool m_name = false;
    CAtlString m_requirementName;
};
