#pragma once

// One extension record kept in the preferences: a team-content collection,
// or a program that a tools or shortcut menu starts for a gallery object.
// Records live under the gallery's preferences path, in a sub-key named
// after their type; personal team content in the user's store, all others
// in the system store.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "WinTypes.h"

#include <cstdint>

class CGalleryObject;
class COrvanFilePath;

class CGalleryExtensionInfo {
public:
    static const CAtlString TeamContentExtensionType; // "TeamContent"
    static const CAtlString PersonalTeamContentExtensionType; // "PersonalTeamContent"
    static const CAtlString ToolsMenuExtensionType; // "ToolsMenu"
    static const CAtlString RepositoryShortcutMenuExtensionType; // "RepositoryShortcutMenu"
    static const CAtlString ManifestShortcutMenuExtensionType; // "ManifestShortcutMenu"
    static const CAtlString OrganizationShortcutMenuExtensionType; // "OrganizationShortcutMenu"
    static const CAtlString ActivityShortcutMenuExtensionType; // "ActivityShortcutMenu"
    static const CAtlString FileShortcutMenuExtensionType; // "FileShortcutMenu"
    static const CAtlString SignOnProviderExtensionType; // "SignOnProviders"

    static const CAtlString ImsManifestXmlPreference; // "ImsManifestXml"
    static const CAtlString MetadataXmlPreference; // "MetadataXml"
    static const CAtlString AppPathPreference; // "AppPath"
    static const CAtlString ArgsPreference; // "Args"
    static const CAtlString EnabledPreference; // "Enabled"
    static const CAtlString LocalePreference; // "Locale"
    static const CAtlString UpdateCheckIntervalPreference; // "UpdateCheckIntervalSeconds"

    // First and second check delays used by change detection, then the
    // minimum and maximum a stored interval is kept within.
    static const int32_t UpdateCheckInterval_LocalFilesystem[4];
    static const int32_t UpdateCheckInterval_RemoteFilesystem[4];

    CGalleryExtensionInfo() = default;
    CGalleryExtensionInfo(const CGalleryExtensionInfo& other);
    CGalleryExtensionInfo& operator=(const CGalleryExtensionInfo& other);

    bool IsPersonal() const { return IsPersonal(m_type); }
    static bool IsPersonal(const CAtlString& type);

    // Fills the record from its key. False when the record is usable, true
    // when it must be skipped: it names no manifest and lacks a metadata
    // file or a program.
    bool GetPreferences(const CAtlString& type, const CAtlString& name);
    // An interval of 0 leaves a stored one in place.
    HRESULT SetPreferences();
    // Removes the record's key in its own scope and in the user's.
    HRESULT DeletePreferences();

    // Appends the usable records of the type; S_FALSE when records ends up
    // empty.
    static HRESULT GetExtensions(const CAtlString& type, CAtlArray<CGalleryExtensionInfo>& records);
    // The first record with exactly this manifest path, or -1.
    static int IndexOf(CAtlArray<CGalleryExtensionInfo>& records, const COrvanFilePath& manifest);
    // The first record of that name, any letter case, or -1.
    static int IndexOf(CAtlArray<CGalleryExtensionInfo>& records, const CAtlString& name);

    // The argument template with the placeholders filled from the object
    // (may be null) and the record. Only for showing: a value with quotes
    // or spaces would split apart; to start a program use GetArgumentList.
    CAtlString ReplaceArguments(CGalleryObject* object) const;
    // The template split into arguments first and each argument filled on
    // its own, so a value from content stays within its argument.
    void GetArgumentList(CGalleryObject* object, CAtlArray<CAtlString>& arguments) const;
    // Splits a command line as a shell would for quotes and backslashes;
    // appends to arguments.
    static void SplitArguments(const wchar_t* text, CAtlArray<CAtlString>& arguments);

    // The shortcut-menu type for the object's kind; empty for other kinds.
    static const CAtlString& GetExtensionType(CGalleryObject* object);
    // The host of an "http://host/..." identifier; E_FAIL without one or
    // on the host of locally made identifiers.
    static HRESULT GetDomainFromIdentifier(const wchar_t* identifier, CAtlString& domain);

    CAtlString m_type;
    CAtlString m_name;
    CAtlString m_manifestPath;
    CAtlString m_metadataPath;
    CAtlString m_appPath;
    CAtlString m_arguments;
    CAtlArray<CAtlString> m_locales;
    bool m_enabled = false;
    int32_t m_updateCheckInterval = 0;

private:
    int Scope() const;
    CAtlString KeyPath() const;
    CAtlString Fill(CAtlString text, CGalleryObject* object) const;
};
