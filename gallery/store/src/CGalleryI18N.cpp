/*
 * Moves translated titles and keywords between the gallery tree and an i18n.xml overlay, which
 * stands alone or inside a zip archive. To export, Add walks a manifest and collects its strings
 * for m_language, and Write puts out the collected entries. To import, Read parses an overlay
 * through startElement into the same list, and Update finds the entry with the manifest's
 * identifier and replaces the strings in the tree. The language has to be set before Add, since no
 * strings are collected without one.
 */
#include "CGalleryI18N.h"

#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryXmlNamespaces.h"
#include "COrvanFilePath.h"
#include "CZipHelper.h"
#include "GalleryScratchFolder.h"
#include "IORVANXMLWriter.h"
#include "ORVANSax.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <unordered_map>

namespace {

// Shared by Read and Write, so that an archive written here can be read back.
const wchar_t* const MemberName = L"i18n.xml";

using ItemPtr = boost::shared_ptr<CGalleryI18N::ItemMetadata>;
using ManifestPtr = boost::shared_ptr<CGalleryI18N::ManifestMetadata>;

// The first entry of each identifier: an overlay read twice keeps its first
// reading in force, and a walk over thousands of items stays linear.
class ItemIndex {
public:
    explicit ItemIndex(const ManifestPtr& entry)
    {
        if (!entry)
            return;
        for (size_t i = 0; i < entry->items.GetCount(); ++i) {
            const ItemPtr& item = entry->items[i];
            // emplace leaves an existing key alone, which is what lets the first entry win. Null
            // items are left out of the index.
            if (item)
                m_items.emplace(std::wstring(item->id.GetString()), item.get());
        }
    }
    const CGalleryI18N::ItemMetadata* Find(const wchar_t* id) const
    {
        // A null identifier is looked up as an empty one, because a wstring cannot be built from
        // null.
        const auto it = m_items.find(std::wstring(id ? id : L""));
        return it == m_items.end() ? nullptr : it->second;
    }

private:
    // The pointers are borrowed: the manifest entry must outlive the index and keep its items.
    std::unordered_map<std::wstring, const CGalleryI18N::ItemMetadata*> m_items;
};

HRESULT updateRecord(CGalleryMetadata* metadata, const CAtlString& language, const ItemIndex& index)
{
    if (!metadata)
        return S_OK;
    const CGalleryI18N::ItemMetadata* item = index.Find(metadata->GetIdentifier());
    // A record the overlay does not mention keeps its strings, and S_OK lets the walk go on.
    if (!item)
        return S_OK;
    if (CGalleryLanguageStringCollection* titles = metadata->GetTitle())
        titles->ReplaceString(language.GetString(), item->title);
    if (CGalleryLanguageStringCollection* keywords = metadata->GetKeywords())
        keywords->ReplaceStrings(language.GetString(), item->keywords);
    return S_OK;
}

// Updates the folder's own record, then its files, then each subfolder by recursion. A null folder
// counts as success, so gaps in a collection are passed over. The first failure ends the walk,
// with earlier changes left in place.
HRESULT updateFolder(CGalleryActivity* folder, const CAtlString& language, const ItemIndex& index)
{
    if (!folder)
        return S_OK;
    HRESULT hr = updateRecord(folder->GetMetadata(), language, index);
    if (FAILED(hr))
        return hr;
    if (const CGalleryFileCollection* items = folder->GetFiles()) {
        for (unsigned long i = 0; i < items->GetCount(); ++i) {
            if (CGalleryFile* item = items->GetAt(i)) {
                if (FAILED(hr = updateRecord(item->GetMetadata(), language, index)))
                    return hr;
            }
        }
    }
    if (const CGalleryActivityCollection* folders = folder->GetActivities()) {
        for (unsigned long i = 0; i < folders->GetCount(); ++i) {
            if (FAILED(hr = updateFolder(folders->GetAt(i), language, index)))
                return hr;
        }
    }
    return S_OK;
}

bool hasExtension(const COrvanFilePath& file, const wchar_t* extension)
{
    // Case is ignored, so I18N.XML is accepted as well.
    return file.GetFileExtension().CompareNoCase(extension) == 0;
}

} // namespace

CGalleryI18N::CGalleryI18N() = default;

CGalleryI18N::~CGalleryI18N() = default;

// Manifests are appended to those already held, while the language is overwritten by each root
// element read. Since Update takes the first entry with a matching identifier, a manifest read
// earlier wins over a later one with the same identifier.
HRESULT CGalleryI18N::Read(const COrvanFilePath& file)
{
    // Each file starts outside any manifest.
    m_currentManifest.reset();
    m_currentItem.reset();
    if (hasExtension(file, L".xml"))
        return ORVANSax::ReadXmlFile(file, this);
    if (!hasExtension(file, L".zip"))
        return E_FAIL;
    void* block = nullptr;
    unsigned long size = 0;
    if (!CZipHelper::UnzipToMemory(file, CAtlString(MemberName), &block, &size))
        return E_FAIL;
    // The result is kept rather than returned at once, so the block is freed whether or not the
    // parse succeeds.
    const HRESULT hr = ORVANSax::ReadXml(static_cast<const char*>(block), size, this);
    std::free(block);
    return hr;
}

namespace {

// The document; the first failing call ends it with its result.
HRESULT writeDocument(
    IORVANXMLWriter* writer, const CAtlString& language, const CGalleryI18N::ManifestList& manifests)
{
    // The element and attribute names written here are those startElement looks for, so both must
    // change together. Attributes follow their startElement directly, because XML allows them
    // nowhere but in the start tag.
    HRESULT hr = S_OK;
    if (FAILED(hr = writer->OutputXMLHeader()) || FAILED(hr = writer->startElement("i18n2"))
        || FAILED(hr = writer->WriteTextAttribute("xmlns", CGalleryXmlNamespaces::Gallery))
        || FAILED(hr = writer->WriteTextAttribute("language", CGallery::ConvertUTF8(language).GetString())))
        return hr;
    for (size_t m = 0; m < manifests.GetCount(); ++m) {
        const ManifestPtr& manifest = manifests[m];
        if (!manifest)
            continue;
        if (FAILED(hr = writer->startElement("manifest"))
            || FAILED(hr = writer->WriteTextAttribute("id", CGallery::ConvertUTF8(manifest->id).GetString()))
            || FAILED(hr = writer->WriteTextAttribute("languagestringversion",
                          CGallery::ConvertUTF8(manifest->languageStringVersion).GetString())))
            return hr;
        for (size_t i = 0; i < manifest->items.GetCount(); ++i) {
            const ItemPtr& item = manifest->items[i];
            if (!item)
                continue;
            // Titles and keywords are free text, so they go through the escaping call; a title
            // such as A & B would otherwise break the document.
            if (FAILED(hr = writer->startElement("item"))
                || FAILED(hr = writer->WriteTextAttribute("id", CGallery::ConvertUTF8(item->id).GetString()))
                || FAILED(hr = writer->WriteEscapedSimpleTextElement(
                              "title", CGallery::ConvertUTF8(item->title).GetString())))
                return hr;
            for (size_t k = 0; k < item->keywords.GetCount(); ++k) {
                if (FAILED(hr = writer->WriteEscapedSimpleTextElement(
                               "keyword", CGallery::ConvertUTF8(item->keywords[k]).GetString())))
                    return hr;
            }
            if (FAILED(hr = writer->endElement("item")))
                return hr;
        }
        if (FAILED(hr = writer->endElement("manifest")))
            return hr;
    }
    return writer->endElement("i18n2");
}

// Written beside the target and put in its place only when complete.
HRESULT writeXmlFile(
    const COrvanFilePath& file, const CAtlString& language, const CGalleryI18N::ManifestList& manifests)
{
    IORVANXMLWriter* writer = nullptr;
    HRESULT hr = IORVANXMLWriter::CreateORVANXMLWriter(&writer, file);
    if (FAILED(hr))
        return hr;
    // Guards against a creation that reports success without giving a writer.
    if (!writer)
        return E_FAIL;
    hr = writeDocument(writer, language, manifests);
    // Commit's own result is kept, since the document is not in place until it succeeds. Either
    // way the writer is released afterwards.
    if (SUCCEEDED(hr))
        hr = writer->Commit();
    else
        writer->Discard();
    writer->Release();
    // Other success codes are flattened to S_OK.
    return FAILED(hr) ? hr : S_OK;
}

} // namespace

HRESULT CGalleryI18N::Write(const COrvanFilePath& file) const
{
    if (hasExtension(file, L".xml"))
        return writeXmlFile(file, m_language, m_manifests);
    if (!hasExtension(file, L".zip"))
        return E_FAIL;
    // Named exactly as the member, in a folder of this process's own: a
    // new archive takes the file's own name for its member.
    GalleryScratchFolder scratch("i18n");
    if (!scratch.IsValid())
        return E_FAIL;
    const COrvanFilePath member = scratch.GetPath().CreateFilePath(CAtlString(MemberName));
    HRESULT hr = writeXmlFile(member, m_language, m_manifests);
    if (FAILED(hr))
        return hr;
    // An existing archive has its member replaced; otherwise a new archive is made from the member
    // file.
    const bool zipped = file.FileExists()
        ? CZipHelper::ReplaceFileInArchive(file, CAtlString(MemberName), member)
        : CZipHelper::ZipFileToFile(member, file);
    return zipped ? S_OK : E_FAIL;
}

HRESULT CGalleryI18N::Add(CGalleryManifest* manifest)
{
    if (!manifest)
        return E_INVALIDARG;
    boost::shared_ptr<ManifestMetadata> entry(new ManifestMetadata);
    bool versionFound = false;
    if (const CGalleryLanguageStringCollection* versions = manifest->GetStringVersions()) {
        // An empty language would filter by the current gallery language.
        if (!m_language.IsEmpty()) {
            // The version string in exactly this language is preferred, and the metadata's version
            // is the fallback. With en at 2 and fr at 3, the language fr records 3; with en alone,
            // the metadata's version is recorded.
            CGalleryLanguageStringEnumerator e
                = versions->GetEnumerator(m_language.GetString(), eGalleryLanguageMatchExact);
            if (e.MoveNext()) {
                entry->languageStringVersion = e.GetCurrentString();
                versionFound = true;
            }
        }
    }
    if (!versionFound && manifest->GetMetadata())
        entry->languageStringVersion = manifest->GetMetadata()->GetVersion();

    if (const CGalleryOrganizationCollection* organizations = manifest->GetOrganizations()) {
        for (unsigned long o = 0; o < organizations->GetCount(); ++o) {
            const CGalleryOrganization* organization = organizations->GetAt(o);
            const CGalleryActivityCollection* folders
                = organization ? organization->GetActivities() : nullptr;
            if (!folders)
                continue;
            for (unsigned long f = 0; f < folders->GetCount(); ++f) {
                const HRESULT hr = Add(folders->GetAt(f), entry);
                // S_FALSE is not a failure, so folders without strings in this language do not end
                // the walk.
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    entry->id = manifest->GetIdentifier();
    // The entry joins the list only after the whole walk, so a failure leaves m_manifests as it
    // was.
    m_manifests.Add(entry);
    return S_OK;
}

HRESULT CGalleryI18N::Add(CGalleryActivity* folder, const boost::shared_ptr<ManifestMetadata>& entry)
{
    if (!folder || !entry)
        return E_INVALIDARG;
    // Metadata is required here: null gives E_INVALIDARG and ends the walk, whereas updateRecord
    // passes over it.
    HRESULT hr = Add(folder->GetMetadata(), entry);
    if (FAILED(hr))
        return hr;
    if (const CGalleryFileCollection* items = folder->GetFiles()) {
        for (unsigned long i = 0; i < items->GetCount(); ++i) {
            const CGalleryFile* item = items->GetAt(i);
            if (item && FAILED(hr = Add(item->GetMetadata(), entry)))
                return hr;
        }
    }
    if (const CGalleryActivityCollection* folders = folder->GetActivities()) {
        for (unsigned long i = 0; i < folders->GetCount(); ++i) {
            // Recursion brings in subfolders, but their items go into the same flat entry. Update
            // needs no nesting because it matches by identifier.
            if (FAILED(hr = Add(folders->GetAt(i), entry)))
                return hr;
        }
    }
    return S_OK;
}

HRESULT CGalleryI18N::Add(CGalleryMetadata* metadata, const boost::shared_ptr<ManifestMetadata>& entry)
{
    if (!metadata || !entry)
        return E_INVALIDARG;
    // Add for the manifest still records an entry in this case, with identifier and version but no
    // items.
    if (m_language.IsEmpty())
        return S_FALSE;
    boost::shared_ptr<ItemMetadata> item(new ItemMetadata);
    bool found = false;
    if (const CGalleryLanguageStringCollection* titles = metadata->GetTitle()) {
        CGalleryLanguageStringEnumerator e
            = titles->GetEnumerator(m_language.GetString(), eGalleryLanguageMatchExact);
        // Runs through all matches, so the last title in this language is the one kept.
        while (e.MoveNext()) {
            item->title = e.GetCurrentString();
            found = true;
        }
    }
    if (const CGalleryLanguageStringCollection* keywords = metadata->GetKeywords()) {
        CGalleryLanguageStringEnumerator e
            = keywords->GetEnumerator(m_language.GetString(), eGalleryLanguageMatchExact);
        while (e.MoveNext()) {
            const wchar_t* keyword = e.GetCurrentString();
            // Empty keywords are dropped and do not count as found, whereas an empty title does
            // count.
            if (!CGallery::IsEmptyString(keyword)) {
                item->keywords.Add(CAtlString(keyword));
                found = true;
            }
        }
    }
    // Records with nothing in this language are kept out of the overlay. S_FALSE tells the caller
    // so without stopping the walk.
    if (!found)
        return S_FALSE;
    item->id = metadata->GetIdentifier();
    entry->items.Add(item);
    return S_OK;
}

HRESULT CGalleryI18N::Update(CGalleryManifest* manifest) const
{
    if (!manifest)
        return E_INVALIDARG;
    const wchar_t* id = manifest->GetIdentifier();
    boost::shared_ptr<ManifestMetadata> entry;
    // The loop ends at the first match. Identifiers are compared case-sensitively, and a null one
    // is treated as empty.
    for (size_t i = 0; i < m_manifests.GetCount() && !entry; ++i) {
        if (m_manifests[i] && std::wcscmp(m_manifests[i]->id.GetString(), id ? id : L"") == 0)
            entry = m_manifests[i];
    }
    // The overlay has nothing for this manifest, so the tree stays untouched.
    if (!entry)
        return S_FALSE;
    // Stored under the overlay's language, which is where Add looks first for the version.
    if (CGalleryLanguageStringCollection* versions = manifest->GetStringVersions())
        versions->ReplaceString(m_language.GetString(), entry->languageStringVersion);

    // Built once and shared by the whole walk, so each record costs one hash lookup instead of a
    // scan of the items.
    const ItemIndex index(entry);
    if (const CGalleryOrganizationCollection* organizations = manifest->GetOrganizations()) {
        for (unsigned long o = 0; o < organizations->GetCount(); ++o) {
            const CGalleryOrganization* organization = organizations->GetAt(o);
            const CGalleryActivityCollection* folders
                = organization ? organization->GetActivities() : nullptr;
            if (!folders)
                continue;
            for (unsigned long f = 0; f < folders->GetCount(); ++f) {
                const HRESULT hr = updateFolder(folders->GetAt(f), m_language, index);
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    return S_OK;
}

HRESULT CGalleryI18N::Update(CGalleryActivity* folder, const boost::shared_ptr<ManifestMetadata>& entry) const
{
    if (!folder || !entry)
        return E_INVALIDARG;
    return updateFolder(folder, m_language, ItemIndex(entry));
}

HRESULT CGalleryI18N::Update(
    CGalleryMetadata* metadata, const boost::shared_ptr<ManifestMetadata>& entry) const
{
    if (!metadata || !entry)
        return E_INVALIDARG;
    // The temporary index lives until the call returns. It is rebuilt on each call, so updating
    // many records is cheaper through the manifest overload.
    return updateRecord(metadata, m_language, ItemIndex(entry));
}

// Handles start tags alone and remembers the last manifest and item opened; closing tags reset
// nothing. For manifest M with items A and B, a title after A goes to A, and once B opens, titles
// and keywords go to B.
int32_t CGalleryI18N::startElement(const ORVANSaxString&, const ORVANSaxString&,
    const ORVANSaxString& qualifiedName, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
    unsigned long, unsigned long)
{
    // Both root names are accepted on reading, though writeDocument writes i18n2.
    if (qualifiedName == "i18n2" || qualifiedName == "i18n") {
        m_language = attributes.GetValue("language").value();
    } else if (qualifiedName == "manifest") {
        m_currentManifest.reset(new ManifestMetadata);
        m_currentManifest->id = attributes.GetValue("id").value();
        m_currentManifest->languageStringVersion = attributes.GetValue("languagestringversion").value();
        // Added while still empty; the list and m_currentManifest share the entry, so items parsed
        // later show up in it. A parse that fails midway therefore leaves a partly filled entry.
        m_manifests.Add(m_currentManifest);
        // An item belongs to the manifest it stands in.
        m_currentItem.reset();
    } else if (qualifiedName == "item") {
        // An item ahead of any manifest is dropped, along with its title and keywords, because
        // m_currentItem is still null.
        if (m_currentManifest) {
            m_currentItem.reset(new ItemMetadata);
            m_currentItem->id = attributes.GetValue("id").value();
            m_currentManifest->items.Add(m_currentItem);
        }
    } else if (qualifiedName == "title") {
        // A repeated title replaces the earlier one, while keywords accumulate.
        if (m_currentItem)
            m_currentItem->title = text.value();
    } else if (qualifiedName == "keyword") {
        if (m_currentItem)
            m_currentItem->keywords.Add(text.value());
    }
    // Zero lets the parse run on, as one file may hold several manifests.
    return 0;
}
