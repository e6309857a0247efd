#pragma once

// Saves a change to a settings file (Qt's native format) so that a failed
// save keeps the old file and says so. QSettings::sync() alone does not:
// a write that fails at its final flush (a full disc, a size limit) is not
// noticed, and the cut file replaces the old one with no error.
//
// Under the lock QSettings itself takes ("<file>.lock"), so writers through
// QSettings and through here never interleave, the current file is copied
// to a private staging folder in the per-user temporary folder, changed and
// synced there by QSettings (its own serialisation, merging and escaping),
// read back whole from a name Qt has not cached, and only then written
// over the file through the atomic writer (CAtomicFile: beside, synced,
// renamed; the user's own link followed, owner, group and mode kept, a
// temporary the next save removes). A process killed at any moment leaves
// the old file or the new one.

#include <QString>
#include <functional>

class QSettings;

class SettingsFileWriter {
public:
    // Applies change to the settings of fileName (a missing file, and its
    // folders, are made) and saves it; false, with the file as it was,
    // when the lock, the staging, the change's sync or the write fails,
    // and then why names the file and the reason in English, as one line
    // ("<file>: cannot be written: No space left on device").
    static bool Change(
        const QString& fileName, const std::function<void(QSettings&)>& change, QString* why = nullptr);
};
