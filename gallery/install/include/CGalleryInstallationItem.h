#pragma once

// One category of an installation source, as "gallery_categories.xml"
// describes it, compared with what the destination has installed.

#include "CAtlArray.h"
#include "CAtlMap.h"
#include "CAtlString.h"
#include "CGalleryInstallationItemFile.h"
#include "WinTypes.h"
#include "eGalleryInstallationAction.h"

#include <boost/function.hpp>
#include <cstdint>

class CGalleryLanguageStringCollection;
class TiXmlElement;

class CGalleryInstallationItem {
public:
    // What the destination knows of one installed collection.
    struct Installed {
        COrvanFilePath filePath; // its uninstall copy
        CAtlString version;
        CGalleryInstallationItemFile::StringVersions stringVersions;
        // False when the gallery lacks some of what the copy claims: the
        // file then counts as having an update, whatever its version.
        bool whole = true;
    };
    // Fills the summary of an installed identifier; false when not installed.
    typedef boost::function<bool(const CAtlString& identifier, Installed& out)> InstalledLookup;

    static HRESULT CreateInstance(CGalleryInstallationItem** out);
    static void DeleteInstance(CGalleryInstallationItem** p);

    // Reads one category element. E_INVALIDARG for a null element or a
    // missing required attribute, E_FAIL for an empty one or a missing
    // "title" or "files".
    HRESULT Load(const TiXmlElement* element, const InstalledLookup& installed);

    const CAtlString& GetIdentifier() const { return m_identifier; }
    // The title with the collection's language fall-back; null: the default
    // language.
    CAtlString GetTitle(const wchar_t* language) const;
    const CAtlString& GetUpdateVersion() const { return m_updateVersion; }
    const CAtlString& GetInstalledVersion() const { return m_installedVersion; }
    uint64_t GetDownloadSize() const { return m_downloadSize; }
    uint64_t GetItemCount() const { return m_itemCount; }
    uint64_t GetInstalledSize() const { return m_installedSize; }
    size_t GetFileCount() const { return m_files.GetCount(); }
    CGalleryInstallationItemFile* GetFile(size_t index);
    bool GetIsInstalled() const { return m_installed; }
    bool GetIsUpdateAvailable() const { return m_updateAvailable; }
    eGalleryInstallationAction GetAction() const { return m_action; }
    void SetAction(eGalleryInstallationAction action) { m_action = action; }
    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    bool GetFinished() const { return m_finished; }
    void SetFinished(bool finished) { m_finished = finished; }
    // Why its last failed step failed, naming the file; empty when the step
    // that failed could not say. Set before the failure is reported, so an
    // observer of that report reads it.
    const CAtlString& GetFailure() const { return m_failure; }
    void SetFailure(const CAtlString& failure) { m_failure = failure; }
    const CAtlMap<CAtlString, CAtlString>& GetLanguagePackMap() const { return m_languagePacks; }

    // The languages the user wants installed, shared by every category.
    static const CAtlArray<CAtlString>& GetTargetLanguageList();
    static void SetTargetLanguageList(const CAtlArray<CAtlString>& languages);

    void GetLanguageList(CAtlArray<CAtlString>& out, bool updatesOnly) const;
    void GetUpdatedLanguageList(CAtlArray<CAtlString>& out, bool stripToTarget) const;
    // The pointers live as long as this category.
    void GetLanguagePacks(CAtlArray<const wchar_t*>& out, bool updatesOnly);
    // What a run for these target languages fetches of this category's
    // packs: their file names, and each pack's "size" attribute (0 unknown).
    void GetLanguagePackFiles(
        const CAtlArray<CAtlString>& target, CAtlArray<CAtlString>& files, CAtlArray<uint64_t>& sizes) const;
    // Keeps the entries that some target matches at least on the language
    // with one side regional; an empty target list removes all.
    static void StripToTarget(const CAtlArray<CAtlString>& target, CAtlArray<CAtlString>& list);

    void GetFileNames(CAtlArray<const wchar_t*>& out, bool updatesOnly) const;
    void GetFilePaths(CAtlArray<COrvanFilePath>& out) const;

    // Installed categories with an update first, then by default-language
    // title in the locale's collation.
    static void Sort(CAtlArray<CGalleryInstallationItem*>& categories);

    // Reads a size attribute: leading decimal digits as a 64-bit number, 0
    // when there are none.
    static uint64_t ParseSize(const char* text);
    // The "strings" attribute: language and version alternating, split at
    // runs of ':' and ';'; only complete pairs.
    static void ParseStringVersions(
        const CAtlString& text, CGalleryInstallationItemFile::StringVersions& out);

private:
    CGalleryInstallationItem() = default;
    ~CGalleryInstallationItem() = default;
    HRESULT Initialize();
    void Finalize();

    CAtlArray<CGalleryInstallationItemFile> m_files;
    CAtlArray<CAtlString> m_updatedStringLanguages;
    CAtlMap<CAtlString, CAtlString> m_languagePacks;
    CAtlMap<CAtlString, uint64_t> m_languagePackSizes; // by language
    CAtlString m_identifier;
    CGalleryLanguageStringCollection* m_titles = nullptr;
    CAtlString m_updateVersion;
    CAtlString m_installedVersion;
    bool m_installed = false;
    bool m_updateAvailable = false;
    int m_status = 1;
    bool m_finished = false;
    CAtlString m_failure;
    eGalleryInstallationAction m_action = eGalleryInstallationActionNone;
    uint64_t m_itemCount = 0;
    uint64_t m_downloadSize = 0;
    uint64_t m_installedSize = 0;
};
