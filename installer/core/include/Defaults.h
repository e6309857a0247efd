#pragma once

// The installer's fixed places and keys on this platform. The places under
// /opt and /etc are read through the functions, which put the system root
// (the environment variable MOSAIQ_SYSTEM_ROOT, unset in normal use) in
// front of them, so that tests and staged installs never reach the real
// folders. The constants hold the texts without that root.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"

class Defaults {
public:
    Defaults() = delete;

    static const CAtlString TEMP_KEY; // "Software/Orvan Technologies/Mosaiq/Temp"
    static const CAtlString GALLERY_COLLECTION_EXTENTION; // ".gallerycollection"
    static const CAtlString KNOWN_LANGUAGES_FILE; // "knownlanguages.xml"
    static const CAtlString GALLERY_PATH; // "/opt/Orvan Technologies/Scrivlet Galleries"
    static const CAtlString CONFIGURATION_PATH; // GALLERY_PATH + "/Configurations"
    static const CAtlString ORVAN_PATH; // "/opt/Orvan Technologies", the installer's top folder
    static const CAtlString SYSTEM_SETTINGS_PATH; // "/etc/xdg"

    // The name of the variable that moves every fixed place below a folder.
    static const char* const SYSTEM_ROOT_VARIABLE; // "MOSAIQ_SYSTEM_ROOT"

    // Always "/tmp", for every user.
    static COrvanDirectoryPath GetTempDirectoryPath();
    static CAtlString GetGalleryPath();
    static CAtlString GetConfigurationPath();
    static CAtlString GetOrvanPath();
    static CAtlString GetSystemSettingsPath();

    // The folder MOSAIQ_SYSTEM_ROOT names, without a trailing "/"; empty
    // when it is unset, empty, "/" or not an absolute path. Read at every
    // call, so a test main may set it after static initialisation.
    static CAtlString GetSystemRoot();
};
