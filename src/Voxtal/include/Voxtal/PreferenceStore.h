#pragma once

// Typed access to the preference store for the response system, and the
// settings derived from it. The bool first argument picks the scope: true
// the user's store, false the machine-wide one (reads always read it; writes
// go to the user's when it cannot be written). The file argument is passed through
// to the store. Text arguments are UTF-16; null is the empty text.

#include "Voxtal/StringBuffer.h"

class COrvanFilePath;

namespace Voxtal::Preferences {

// The stored value, or the default when there is none.
StringBuffer ReadStringValue(bool userScope, const char16_t* file, const char16_t* keyPath,
    const char16_t* valueName, const char16_t* defaultValue);
int ReadIntegerValue(bool userScope, const char16_t* file, const char16_t* keyPath, const char16_t* valueName,
    int defaultValue);
// True only when the store saved the value.
bool WriteStringValue(bool userScope, const char16_t* file, const char16_t* keyPath,
    const char16_t* valueName, const char16_t* value);
bool WriteIntegerValue(
    bool userScope, const char16_t* file, const char16_t* keyPath, const char16_t* valueName, int value);

namespace Settings {
// Read from the store once per process (thread-safe); 5 when absent.
int GetPoorSignalStrength();
} // namespace Settings

namespace HardwareService {
// 2 below the first threshold, 1 below the second, else 0; -1 for an empty
// value or unless the thresholds are two numbers split by one space.
int GetRfChEdRating(const char16_t* value, const char16_t* thresholds);
} // namespace HardwareService

namespace SoftwareService {
// The stored history file, else the default name in the response folder.
// Composes a path only; the file system is not touched.
COrvanFilePath GetLogFilePath();
// "name(YYYY-MM-DD).ext" beside path, with today's UTC date.
COrvanFilePath GetNewLogFilePath(const COrvanFilePath& path);
// The local service's address on the user's current base port.
StringBuffer GetUri();
} // namespace SoftwareService

} // namespace Voxtal::Preferences
