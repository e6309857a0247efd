#pragma once

// Registry-style preferences kept in the Qt settings store (native format).
// Key paths use "\" (or "/") between components; scope 0 is the system-wide
// store, any other scope is the user's store. Reads at scope 0 always read
// the system-wide store; writes and deletes at scope 0 fall back to the
// user's store when the system-wide one cannot be written. The domain
// argument is accepted for the callers' sake and takes no part on this
// platform.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "WinTypes.h"

#include <QString>

class QSettings;

// Status written by the read functions.
enum : DWORD {
    PREFERENCE_PRESENT = 0,
    PREFERENCE_ABSENT = 2,
};

CAtlString GetPreferenceString(int scope, CAtlString keyPath, CAtlString valueName, CAtlString defaultValue,
    DWORD* status, CAtlString domain);
int GetPreferenceInt(
    int scope, CAtlString keyPath, CAtlString valueName, int defaultValue, DWORD* status, CAtlString domain);

// Writes and deletes save the file before they return: 0 when it was saved,
// 2 when it could not be.
LONG WritePreferenceString(
    int scope, CAtlString keyPath, CAtlString valueName, CAtlString value, CAtlString domain);
LONG WritePreferenceInt(int scope, CAtlString keyPath, CAtlString valueName, int value, CAtlString domain);

// Why the calling thread's most recent write or delete that answered 2
// failed: the settings file and the reason in English, as one line. A
// later save that succeeds leaves it as it is.
QString LastPreferenceSaveFailure();

// Removes the value and any sub-key of the same name.
LONG DeletePreference(int scope, CAtlString keyPath, CAtlString valueName, CAtlString domain);
// Removes the key with everything under it; an empty path empties the store.
LONG RecursivePreferenceDelete(int scope, CAtlString keyPath, CAtlString domain);

// Appends the names of the key's sub-keys, then of its values.
void ListPreferences(int scope, CAtlString keyPath, CAtlArray<CAtlString>& names, CAtlString domain);

// A new settings object for the scope; the caller owns it.
QSettings* CreateQSettingsObject(int scope);
// The key path with "/" separators and no leading or trailing separator.
QString ConvertSeparators(CAtlString keyPath);
// Whether the settings object's file (or, without one, the system-wide file
// of organisation and application) can be written by this process.
bool CanWriteToDefaultSettingsPath(QSettings* settings, QString organisation, QString application);
