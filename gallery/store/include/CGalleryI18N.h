#pragma once

// A language overlay: for one language, the string version of each
// collection it covers and the title and keywords of every folder and item
// of that collection, by identifier. Language packs carry one per language,
// as a plain ".xml" file or as the member "i18n.xml" of a ".zip" archive.
// Update lays an overlay over an installed manifest; Add builds one from a
// manifest, for the tools that make language packs.
//
// The document (root "i18n2"; "i18n" is read the same way):
//
//     <i18n2 xmlns="http://orvan.example/2006-01/gallery" language="de">
//       <manifest id="..." languagestringversion="...">
//         <item id="..."><title>...</title><keyword>...</keyword></item>
//       </manifest>
//     </i18n2>
//
// An overlay belongs to one thread and takes no lock.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "ORVANSaxContentHandler.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class CGalleryActivity;
class CGalleryManifest;
class CGalleryMetadata;
class COrvanFilePath;

class CGalleryI18N : public ORVANSaxContentHandler {
public:
    // A folder or item of a collection.
    struct ItemMetadata {
        CAtlString id;
        CAtlString title;
        CAtlArray<CAtlString> keywords;
    };
    // One collection.
    struct ManifestMetadata {
        CAtlString id;
        CAtlString languageStringVersion;
        CAtlArray<boost::shared_ptr<ItemMetadata>> items;
    };
    using ManifestList = CAtlArray<boost::shared_ptr<ManifestMetadata>>;

    CGalleryI18N();
    ~CGalleryI18N() override;
    CGalleryI18N(const CGalleryI18N&) = delete;
    CGalleryI18N& operator=(const CGalleryI18N&) = delete;

    void SetLanguage(const CAtlString& language) { m_language = language; }
    CAtlString GetLanguage() const { return m_language; }
    // In file order, as read or added.
    const ManifestList& GetManifests() const { return m_manifests; }

    // Appends what the file holds: ".xml" as it is, ".zip" by its member
    // "i18n.xml" (case ignored in both). E_FAIL for another extension, a
    // missing member or a malformed document; what was read before a
    // failure stays.
    HRESULT Read(const COrvanFilePath& file);
    // Writes the overlay as ".xml", or as the member "i18n.xml" of a ".zip"
    // (other members kept). All or nothing: on failure the old file stays
    // as it was. E_FAIL for another extension.
    HRESULT Write(const COrvanFilePath& file) const;

    // Appends the manifest's entry for this overlay's language: its string
    // version for the language (else the manifest's version) and every
    // folder and item with a title or keyword in exactly that language.
    HRESULT Add(CGalleryManifest* manifest);
    // The steps of Add; a record without text in the language adds nothing
    // and gives S_FALSE.
    HRESULT Add(CGalleryActivity* folder, const boost::shared_ptr<ManifestMetadata>& entry);
    HRESULT Add(CGalleryMetadata* metadata, const boost::shared_ptr<ManifestMetadata>& entry);

    // Replaces the language's string version of the manifest and the
    // language's titles and keywords of its folders and items by the first
    // entry for the manifest's identifier. S_FALSE, nothing changed, when
    // there is no such entry.
    HRESULT Update(CGalleryManifest* manifest) const;
    HRESULT Update(CGalleryActivity* folder, const boost::shared_ptr<ManifestMetadata>& entry) const;
    HRESULT Update(CGalleryMetadata* metadata, const boost::shared_ptr<ManifestMetadata>& entry) const;

    int32_t startElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length) override;

private:
    ManifestList m_manifests;
    boost::shared_ptr<ManifestMetadata> m_currentManifest;
    boost::shared_ptr<ItemMetadata> m_currentItem;
    CAtlString m_language;
};
