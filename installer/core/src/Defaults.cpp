/*
 * Holds the fixed names and folders of the installer and places most of the folders under an
 * optional system root. The path getters call GetSystemRoot each time and put its result before
 * the constant, so a change of the environment variable takes effect at the next call. The temp
 * folder is not moved by it.
 */
#include "Defaults.h"

#include "PathNameFunctions.h"

#include <cstdlib>

// Built in this order: CONFIGURATION_PATH is made from GALLERY_PATH.
const CAtlString Defaults::TEMP_KEY(L"Software/Orvan Technologies/Mosaiq/Temp");
const CAtlString Defaults::GALLERY_COLLECTION_EXTENTION(L".gallerycollection");
const CAtlString Defaults::KNOWN_LANGUAGES_FILE(L"knownlanguages.xml");
const CAtlString Defaults::GALLERY_PATH(L"/opt/Orvan Technologies/Scrivlet Galleries");
const CAtlString Defaults::CONFIGURATION_PATH(Defaults::GALLERY_PATH + L"/Configurations");
const CAtlString Defaults::ORVAN_PATH(L"/opt/Orvan Technologies");
const CAtlString Defaults::SYSTEM_SETTINGS_PATH(L"/etc/xdg");

const char* const Defaults::SYSTEM_ROOT_VARIABLE = "MOSAIQ_SYSTEM_ROOT";

COrvanDirectoryPath Defaults::GetTempDirectoryPath()
{
    return COrvanDirectoryPath(CAtlString(L"/tmp"));
}

// A value that is unset or not absolute gives an empty root, which leaves the constants as they
// are. Trailing slashes go because the constants begin with one: "/mnt/test/" becomes "/mnt/test",
// and "/" becomes empty.
CAtlString Defaults::GetSystemRoot()
{
    const char* value = std::getenv(SYSTEM_ROOT_VARIABLE);
    if (!value || value[0] != '/')
        return CAtlString();
    CAtlString root = MakePathFromFileSystemString(value);
    while (!root.IsEmpty() && root[root.GetLength() - 1] == L'/')
        root.Truncate(root.GetLength() - 1);
    return root;
}

CAtlString Defaults::GetGalleryPath()
{
    return GetSystemRoot() + GALLERY_PATH;
}

CAtlString Defaults::GetConfigurationPath()
{
    return GetSystemRoot() + CONFIGURATION_PATH;
}

CAtlString Defaults::GetOrvanPath()
{
    return GetSystemRoot() + ORVAN_PATH;
}

CAtlString Defaults::GetSystemSettingsPath()
{
    return GetSystemRoot() + SYSTEM_SETTINGS_PATH;
}
