/*
 * Reads and writes string and integer preferences, turning UTF-16 arguments into CAtlString for
 * the underlying preference calls. On top of these sit a signal strength read once per process, a
 * rating of a value against two thresholds, and the log path and local address of the software
 * service. Each read carries a default for when nothing is stored.
 */
#include "Voxtal/PreferenceStore.h"

#include "Voxtal/Formatting.h"
#include "Voxtal/Preferences.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "Preferences.h"

#include <mutex>

namespace Voxtal::Preferences {

namespace {

int scopeOf(bool userScope)
{
    return userScope ? 1 : 0;
}

CAtlString wide(const char16_t* text)
{
    return StringBuffer(text).CreateCAtlString();
}

StringBuffer subKey(const char16_t* key, const char16_t* name)
{
    return StringBuffer(key) + StringBuffer(u"\\") + StringBuffer(name);
}

} // namespace

StringBuffer ReadStringValue(bool userScope, const char16_t* file, const char16_t* keyPath,
    const char16_t* valueName, const char16_t* defaultValue)
{
    return StringBuffer(GetPreferenceString(
        scopeOf(userScope), wide(keyPath), wide(valueName), wide(defaultValue), nullptr, wide(file)));
}

int ReadIntegerValue(bool userScope, const char16_t* file, const char16_t* keyPath, const char16_t* valueName,
    int defaultValue)
{
    return GetPreferenceInt(
        scopeOf(userScope), wide(keyPath), wide(valueName), defaultValue, nullptr, wide(file));
}

bool WriteStringValue(bool userScope, const char16_t* file, const char16_t* keyPath,
    const char16_t* valueName, const char16_t* value)
{
    // The write calls answer 0 for success, which becomes true here.
    return WritePreferenceString(scopeOf(userScope), wide(keyPath), wide(valueName), wide(value), wide(file))
        == 0;
}

bool WriteIntegerValue(
    bool userScope, const char16_t* file, const char16_t* keyPath, const char16_t* valueName, int value)
{
    return WritePreferenceInt(scopeOf(userScope), wide(keyPath), wide(valueName), value, wide(file)) == 0;
}

namespace Settings {

namespace {
std::once_flag poorSignalOnce;
int poorSignalStrength = 5;
} // namespace

int GetPoorSignalStrength()
{
    // Once per process; the first callers wait for the one read.
    std::call_once(poorSignalOnce, [] {
        // -1 marks a missing value, so a stored -1 also keeps the built-in 5.
        const int stored = ReadIntegerValue(false, File, subKey(Path, Key), PoorSignalStrength, -1);
        if (stored != -1)
            poorSignalStrength = stored;
    });
    return poorSignalStrength;
}

} // namespace Settings

namespace HardwareService {

// Rates value against thresholds given as "low high": 2 below low, 1 from low up to but not
// including high, 0 from high on, and -1 for an empty value or a threshold text without exactly
// two tokens. With "10 20", a value of 5 gives 2, 10 gives 1 and 20 gives 0.
int GetRfChEdRating(const char16_t* value, const char16_t* thresholds)
{
    if (IsEmptyString(value))
        return -1;
    StringList tokens;
    if (Tokenize(thresholds, tokens, u" ") != 2 || *tokens.Count != 2)
        return -1;
    const int v = ParseInteger(value);
    const int low = ParseInteger(tokens[0]);
    const int high = ParseInteger(tokens[1]);
    if (v < low)
        return 2;
    if (v < high)
        return 1;
    return 0;
}

} // namespace HardwareService

namespace SoftwareService {

// A stored history file path wins; the default file name in the install folder is only the
// fallback handed to that read.
COrvanFilePath GetLogFilePath()
{
    const StringBuffer folder
        = ReadStringValue(false, File, subKey(Path, Install::Key), Install::VoxtalPath, u"");
    const COrvanFilePath fallback
        = COrvanDirectoryPath(folder.CreateCAtlString()).CreateFilePath(wide(DefaultHistoryFileName));
    const StringBuffer fallbackText(fallback.GetFilePathString());
    return COrvanFilePath(ReadStringValue(false, File, Path, HistoryFile, fallbackText).CreateCAtlString());
}

COrvanFilePath GetNewLogFilePath(const COrvanFilePath& path)
{
    // The first ten characters of an ISO 8601 timestamp are YYYY-MM-DD. They go in parentheses
    // between base name and extension, and the file stays in the same folder.
    const StringBuffer date(icu::UnicodeString(CurrentTimestamp(0, TimestampFlags::Iso8601), 0, 10));
    CAtlString name = path.GetBaseFileName();
    name += L"(";
    name += date.CreateCAtlString();
    name += L")";
    name += path.GetFileExtension();
    return path.GetDirectoryPath().CreateFilePath(name);
}

StringBuffer GetUri()
{
    // The port is read from the user scope, unlike the paths above.
    const int port = ReadIntegerValue(true, File, SoftwareServicePath, CurrentBasePort, DefaultHttpPort);
    // The loopback host as the default address spells it.
    return StringBuffer(u"http://localhost:") + FormatInteger(port, FormattingStyles::Standard);
}

} // namespace SoftwareService

} // namespace Voxtal::Preferences
