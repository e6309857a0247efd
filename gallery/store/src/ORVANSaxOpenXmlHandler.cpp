/*
 * Builds the manifest tree from start and end tag events, adding each organization, folder and
 * item to its parent as its start tag arrives. The open nodes are held in m_organization, m_folder
 * and m_item; m_metadata is the block that LOM elements write to, and m_list the string list that
 * lom:string fills. Start tags set these fields and end tags check and clear them. Items wait in
 * m_waiting, keyed by identifierref, until the matching resource gives them their path.
 */
#include "ORVANSaxOpenXmlHandler.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "GalleryManifestHref.h"
#include "IGalleryManifestOpenObserver.h"

namespace {

// The trimmed text, EmptyString when nothing is left.
CAtlString trimmed(const ORVANSaxString& text)
{
    return CGallery::Trim(text.value().GetString());
}

bool isEmpty(const wchar_t* text)
{
    return CGallery::IsEmptyString(text);
}

bool isSortList(const ORVANSaxString& name)
{
    return name == "orvangallery:sortoverride" || name == "gallery:sortkey";
}

} // namespace

ORVANSaxOpenXmlHandler::ORVANSaxOpenXmlHandler(
    CGalleryManifest* manifest, IGalleryManifestOpenObserver* observer)
    : m_manifest(manifest)
    , m_observer(observer)
{
}

ORVANSaxOpenXmlHandler::~ORVANSaxOpenXmlHandler()
{
    CloseTemporaryList();
}

int32_t ORVANSaxOpenXmlHandler::startElement(const ORVANSaxString&, const ORVANSaxString&,
    const ORVANSaxString& name, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
    unsigned long, unsigned long)
{
    if (!m_manifest)
        return E_FAIL;
    if (name == "item")
        return StartItem(attributes);
    if (name == "resource")
        return StartResource(attributes);
    if (name == "organization")
        return StartOrganization(attributes);
    if (name == "resources")
        return m_organization ? E_FAIL : S_OK;
    if (name == "metadata") {
        if (m_item)
            m_metadata = m_item->GetMetadata();
        else if (m_folder)
            m_metadata = m_folder->GetMetadata();
        else if (m_organization)
            m_metadata = m_organization->GetMetadata();
        else
            m_metadata = m_manifest->GetMetadata();
        return S_OK;
    }
    if (name == "title") {
        // Kept aside rather than stored, because a LOM title may follow. EndItem and EndLom use it
        // only when the title list has no entry.
        m_fallbackTitle = trimmed(text);
        return S_OK;
    }
    if (name == "orvangallery:stringversions") {
        if (m_list)
            return E_FAIL;
        m_list = m_manifest->GetStringVersions();
        return S_OK;
    }
    return StartLom(name, attributes, text);
}

HRESULT ORVANSaxOpenXmlHandler::StartOrganization(const ORVANSaxAttributes& attributes)
{
    if (m_organization || m_folder || m_item || !m_manifest->GetOrganizations())
        return E_FAIL;
    CGalleryOrganization* organization = nullptr;
    HRESULT hr = CGalleryOrganization::CreateInstance(&organization);
    if (FAILED(hr))
        return hr;
    organization->SetManifest(m_manifest);
    organization->SetReadOnly(attributes.GetValue("orvangallery:readonly") == "true");
    // The node belongs to this method until Add succeeds, so a failed Add must dispose and delete
    // it here. StartItem does the same for files and folders.
    if (FAILED(hr = m_manifest->GetOrganizations()->Add(organization))) {
        organization->Dispose();
        CGalleryOrganization::DeleteInstance(&organization);
        return hr;
    }
    m_organization = organization;
    m_metadata = organization->GetMetadata();
    return m_metadata->SetIdentifier(attributes.GetValue("identifier").value().GetString());
}

HRESULT ORVANSaxOpenXmlHandler::StartItem(const ORVANSaxAttributes& attributes)
{
    // Without this, an item that has no title would take the one left by an earlier item.
    m_fallbackTitle.Empty();
    const CAtlString reference = attributes.GetValue("identifierref").value();
    HRESULT hr = S_OK;
    // An identifierref makes the element a file, and its absence makes it a folder. A file needs
    // an enclosing folder and can hold no other item.
    if (!reference.IsEmpty()) {
        if (!m_folder || m_item)
            return E_FAIL;
        CGalleryFile* item = nullptr;
        if (FAILED(hr = CGalleryFile::CreateInstance(&item)))
            return hr;
        item->SetParent(m_folder);
        if (FAILED(hr = m_folder->GetFiles()->Add(item))) {
            item->Dispose();
            CGalleryFile::DeleteInstance(&item);
            return hr;
        }
        // The href holds the identifierref until StartResource replaces it. Several items may name
        // the same resource, so each key holds a list.
        if (FAILED(hr = item->SetHref(reference.GetString())))
            return hr;
        m_item = item;
        m_waiting[std::wstring(reference.GetString())].push_back(item);
    } else {
        // m_folders has one entry for each open folder, so its size is the current depth. Folders
        // nest at most MaxDepth deep.
        if (m_item || !m_organization || m_folders.size() >= CGalleryActivity::MaxDepth)
            return E_FAIL;
        CGalleryActivity* folder = nullptr;
        if (FAILED(hr = CGalleryActivity::CreateInstance(&folder)))
            return hr;
        folder->SetParent(m_folder);
        folder->SetOrganization(m_organization);
        CGalleryActivityCollection* siblings
            = m_folder ? m_folder->GetActivities() : m_organization->GetActivities();
        if (FAILED(hr = siblings->Add(folder))) {
            folder->Dispose();
            CGalleryActivity::DeleteInstance(&folder);
            return hr;
        }
        // The parent is pushed, not the new folder, so a top-level folder pushes null. With folder
        // B open inside A, m_folders is {null, A} and m_folder is B; closing B makes A current
        // again, and closing A leaves null.
        m_folders.push_back(m_folder);
        m_folder = folder;
    }
    m_metadata = m_item ? m_item->GetMetadata() : m_folder->GetMetadata();
    return m_metadata->SetIdentifier(attributes.GetValue("identifier").value().GetString());
}

HRESULT ORVANSaxOpenXmlHandler::StartResource(const ORVANSaxAttributes& attributes)
{
    // Checked whether or not an item waits for it: a document with a
    // resource that leaves the content folder, or that names the gallery's
    // own files (its manifest, their uninstall copies), is not trusted at
    // all.
    const CAtlString href = attributes.GetValue("href").value();
    if (!GalleryManifestHref::IsContained(href.GetString())
        || GalleryManifestHref::NamesGalleryFile(href.GetString()))
        return E_FAIL;
    const auto waiting = m_waiting.find(std::wstring(attributes.GetValue("identifier").value().GetString()));
    if (waiting == m_waiting.end())
        return S_OK;
    for (CGalleryFile* item : waiting->second) {
        const HRESULT hr = item->SetHref(href.GetString());
        if (FAILED(hr))
            return hr;
    }
    m_waiting.erase(waiting);
    return S_OK;
}

// Lends m_list a scratch list for elements that keep a single string, so lom:string needs no
// special case. EndLom picks the string out and closes the list.
HRESULT ORVANSaxOpenXmlHandler::OpenTemporaryList()
{
    if (m_list)
        return E_INVALIDARG;
    HRESULT hr = CGalleryLanguageStringCollection::CreateInstance(&m_temporaryList);
    if (SUCCEEDED(hr))
        m_list = m_temporaryList;
    return hr;
}

void ORVANSaxOpenXmlHandler::CloseTemporaryList()
{
    // If m_list points at the scratch list it must be dropped first, or it would dangle after the
    // delete.
    if (m_list == m_temporaryList)
        m_list = nullptr;
    CGalleryLanguageStringCollection::DeleteInstance(&m_temporaryList);
}

HRESULT ORVANSaxOpenXmlHandler::StartLom(
    const ORVANSaxString& name, const ORVANSaxAttributes& attributes, const ORVANSaxString& text)
{
    if (name == "lom:string") {
        if (!m_list)
            return S_OK;
        CAtlString language = attributes.GetValue("language").value();
        if (language.IsEmpty())
            language = CGallery::DefaultLanguage;
        return m_list->Add(language.GetString(), trimmed(text).GetString());
    }
    if (name == "lom:general") {
        m_general = true;
    } else if (name == "lom:identifier") {
        m_identifier = m_metadata != nullptr;
    } else if (name == "lom:entry") {
        // Only the first entry after each lom:identifier inside lom:general counts; clearing the
        // flag keeps later entries of the same identifier from overwriting it.
        if (m_general && m_identifier && m_metadata) {
            m_identifier = false;
            return m_metadata->SetIdentifier(text.value().GetString());
        }
    } else if (name == "lom:title" || name == "lom:keyword") {
        if (!m_metadata)
            return S_OK;
        if (m_list)
            return E_FAIL;
        m_list = name == "lom:title" ? m_metadata->GetTitle() : m_metadata->GetKeywords();
    } else if (name == "lom:version" || isSortList(name)) {
        return OpenTemporaryList();
    } else if (name == "orvangallery:originalid") {
        if (m_metadata)
            return m_metadata->SetOriginalId(text.value().GetString());
    } else if (name == "orvangallery:creationdatetime" || name == "gallery:creationdate") {
        if (m_metadata)
            m_metadata->SetCreationDateTime(CGalleryMetadata::ParseDateTime(text.value().GetString()));
    } else if (name == "lom:format") {
        if (m_item)
            return m_item->GetMetadata()->SetFormat(text.value().GetString());
    } else if (name == "lom:requirement") {
        // These flags nest: lom:orComposite counts only inside a requirement, and lom:type and
        // lom:name only inside a composite. They tell lom:value, which looks the same in both
        // places, what it belongs to.
        m_requirement = m_metadata != nullptr;
    } else if (name == "lom:orComposite") {
        m_composite = m_requirement;
    } else if (name == "lom:type") {
        m_type = m_composite;
    } else if (name == "lom:name") {
        m_name = m_composite;
    } else if (name == "lom:value") {
        if (m_type && text.value() == L"browser")
            m_browser = true;
        if (m_name)
            m_requirementName = text.value();
    } else if (name == "lom:minimumVersion" || name == "lom:maximumVersion") {
        // Type and name must come before the versions. For type value "browser", name value "abc"
        // and minimum version "5", the minimum list gets the pair ("abc", "5"); a composite of
        // another type adds nothing.
        if (m_composite && m_browser && !m_requirementName.IsEmpty() && m_metadata) {
            CGalleryKeyedStringCollection* list = name == "lom:minimumVersion"
                ? m_metadata->GetMinimumRequirements()
                : m_metadata->GetMaximumRequirements();
            return list->Add(m_requirementName.GetString(), text.value().GetString());
        }
    }
    return S_OK;
}

int32_t ORVANSaxOpenXmlHandler::endElement(const ORVANSaxString&, const ORVANSaxString&,
    const ORVANSaxString& name, unsigned long position, unsigned long length)
{
    HRESULT hr = S_OK;
    // By the end of the resources every file must have been given its path, so an item still
    // waiting fails the document.
    if (name == "item")
        hr = EndItem();
    else if (name == "organization")
        hr = EndOrganization();
    else if (name == "organizations")
        hr = m_organization ? E_FAIL : S_OK;
    else if (name == "resources")
        hr = m_waiting.empty() ? S_OK : E_FAIL;
    else if (name == "metadata") {
        if (!m_metadata || m_list)
            return E_FAIL;
        m_metadata = nullptr;
        // Keeps an identifier that had no entry from claiming one in the next metadata block.
        m_identifier = false;
    } else
        hr = EndLom(name);
    if (FAILED(hr))
        return hr;
    // The length test avoids dividing by zero. Position 50 of 200 reports 0.25, and zero or a
    // positive answer lets the reading go on.
    if (m_observer && length > 0) {
        const HRESULT answer
            = m_observer->NotifyOpenProgress(static_cast<float>(position) / static_cast<float>(length));
        if (answer < 0)
            return answer;
    }
    return S_OK;
}

HRESULT ORVANSaxOpenXmlHandler::EndItem()
{
    // StartItem sets m_metadata and only the metadata end tag clears it, so a file without a
    // closed metadata block fails here.
    if (m_metadata || m_folders.empty())
        return E_FAIL;
    if (m_item) {
        CGalleryLanguageStringCollection* title = m_item->GetMetadata()->GetTitle();
        // This covers a file with no lom:title at all, which EndLom never sees. The fallback is
        // added even when it is an empty string.
        if (title->GetCount() == 0) {
            const HRESULT hr = title->Add(CGallery::DefaultLanguage, m_fallbackTitle.GetString());
            if (FAILED(hr))
                return hr;
        }
        if (isEmpty(m_item->GetIdentifier()))
            return E_FAIL;
        m_item = nullptr;
        return S_OK;
    }
    if (isEmpty(m_folder->GetIdentifier()))
        return E_FAIL;
    m_folder = m_folders.back();
    m_folders.pop_back();
    return S_OK;
}

HRESULT ORVANSaxOpenXmlHandler::EndOrganization()
{
    if (m_metadata || !m_organization || m_folder || isEmpty(m_organization->GetIdentifier()))
        return E_FAIL;
    m_organization = nullptr;
    return S_OK;
}

HRESULT ORVANSaxOpenXmlHandler::EndLom(const ORVANSaxString& name)
{
    if (name == "lom:title" || name == "lom:keyword") {
        if (!m_list || m_list == m_temporaryList)
            return E_FAIL;
        if (name == "lom:title" && m_list->GetCount() == 0) {
            const HRESULT hr = m_list->Add(CGallery::DefaultLanguage, m_fallbackTitle.GetString());
            if (FAILED(hr))
                return hr;
        }
        m_list = nullptr;
    } else if (name == "orvangallery:stringversions") {
        // Fails only when the scratch list is the open one; without the second test two null
        // pointers would count as a match.
        if (m_list == m_temporaryList && m_list)
            return E_FAIL;
        m_list = nullptr;
    } else if (name == "lom:version" || isSortList(name)) {
        if (!m_list || m_list != m_temporaryList)
            return E_FAIL;
        HRESULT hr = S_OK;
        // The text is read from the list, so the list is closed only after the setter has used it,
        // and it is closed even if the setter fails. Without open metadata the string is dropped.
        if (m_metadata) {
            const wchar_t* text = m_list->GetString(CGallery::DefaultLanguage);
            hr = name == "lom:version" ? m_metadata->SetVersion(text) : m_metadata->SetSortOverride(text);
        }
        CloseTemporaryList();
        return hr;
    } else if (name == "lom:requirement") {
        m_requirement = false;
    } else if (name == "lom:orComposite") {
        // Reset here so that the browser type and name of one composite do not apply to the next.
        if (m_requirement) {
            m_composite = m_type = m_name = m_browser = false;
            m_requirementName.Empty();
        }
    } else if (name == "lom:type") {
        m_type = false;
    } else if (name == "lom:name") {
        m_name = false;
    } else if (name == "lom:general") {
        m_general = false;
    }
    return S_OK;
}

int32_t ORVANSaxOpenXmlHandler::endDocument()
{
    // The end of the resources already fails while items wait, so this finds items only when no
    // such end tag came after them. Their href is still the identifierref.
    for (const auto& waiting : m_waiting) {
        for (const CGalleryFile* item : waiting.second) {
            if (!GalleryManifestHref::IsContained(item->GetHref())
                || GalleryManifestHref::NamesGalleryFile(item->GetHref()))
                return E_FAIL;
        }
    }
    return S_OK;
}
