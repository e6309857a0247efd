#pragma once

// Replaces a file only once its new content is complete: the bytes go to a
// temporary file in the target's folder, which is flushed, synced and renamed
// over the target by Commit(). Nothing else publishes: a failed write, a full
// disk, a crash or a Discard() (the destructor's too) leaves the old file
// byte for byte and no temporary file behind. The new file keeps the replaced
// file's permissions, and its owner and group where the process may set them
// (at least the group in a shared folder). A link of this process's user,
// dangling or not, is followed: the file it points to is written, the link
// stays. A link of any other user is never followed (in a folder others may
// write it may have been planted for root to write through): the new file
// replaces the link itself.
//
// Where the target may be written but its folder may not (a shared file in
// a read-only folder), there is nothing to rename into: the bytes are staged
// in memory and written over the file in place at Commit(), every write
// checked. The same is done where the folder refuses the rename (a sticky
// folder and a colleague's file). Before any old byte is overwritten, the
// old content is copied to a private backup in the user's own state folder
// ("$XDG_STATE_HOME/orvan/save-backups", mode 0600, written as ".partial",
// synced and then renamed to ".backup") and removed once
// the new content is synced; a save that cannot make the backup (no state
// folder, an unreadable file) fails with the file untouched. A backup left
// by a crash or a failed write stays for the user, and each later in-place
// save of the same file names it on standard error. Targets that are not regular files
// (devices, pipes) are written directly, since there is nothing to rename
// over either.
//
// Temporary files. The one for target "<folder>/<name>" is the hidden
// "<folder>/.<name>.XXXXXXXX.tmp" (<name> cut to its first 200 bytes,
// XXXXXXXX eight lower-case hex digits), created with O_EXCL and locked
// (flock) by its writer for as long as it is open. A process killed between
// Open() and Commit() leaves its temporary file behind; the next Open() of
// the same target removes those left files of its own pattern (see
// RemoveStaleTemporaryFiles), so litter never outlives the next save by more
// than the age limit. Nothing else in the folder is ever touched.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

struct stat;

class CAtomicFile {
public:
    // A temporary file this long untouched, and unlocked, is taken for left
    // behind by a save that will never finish.
    static constexpr std::chrono::seconds StaleTemporaryAge { 3600 };

    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file (readable and writable, like "w+b"), after
    // removing the stale temporary files of the same target. False when the
    // folder is missing, the target is a folder or an existing file that may
    // not be written, or neither the folder nor the file can be written.
    bool Open(const std::string& target);
    bool IsOpen() const { return m_file != nullptr; }
    FILE* File() const { return m_file; }

    // Writes all bytes or records the failure.
    bool Write(const void* data, size_t count);
    void SetFailed() { m_failed = true; }
    bool HasFailed() const { return m_failed; }

    // Flushes, syncs, closes and puts the new content in place. False, with
    // the target untouched, when any write failed or any step before the
    // target is changed fails.
    bool Commit();
    // Without sync, Commit still renames, so a killed process leaves the old
    // file or the new one; only a power loss may leave neither. For files
    // that are rebuilt from memory and whose durable copy is made elsewhere.
    void SetSynced(bool synced) { m_synced = synced; }
    // What SetSynced starts as for every file made from now on (true): a
    // program whose saves need no durability (a fuzz target saving a file
    // per input) turns the sync off once for all its writers.
    static void SetSyncedByDefault(bool synced);
    // Without the clean-up, Open leaves the target's stale temporary files
    // for a later Open of the same target, and lists no folder: for a writer
    // of many new files in one large folder, where a listing per file would
    // cost as much as all the writes. Set before Open.
    void SetRemovesStaleTemporaries(bool removes) { m_removesStale = removes; }
    // The permission bits a new file is made with, less the umask (0666
    // unless set); a file replaced keeps its own. Set before Open.
    void SetNewFileMode(int mode) { m_newFileMode = mode & 0777; }
    // Drops what was written; the target stays as it was.
    void Discard();

    // Removes the temporary files an interrupted save of target left in its
    // folder: entries named exactly as Open() names the target's temporary
    // files, regular files (never a link), owned by this process's user,
    // last modified at least olderThan ago and not locked by a live writer.
    // A final link is followed as Open() follows it.
    // Returns how many were removed; 0 when the folder cannot be listed.
    static int RemoveStaleTemporaryFiles(
        const std::string& target, std::chrono::seconds olderThan = StaleTemporaryAge);
    // The same for the temporary files of every target in one folder (not
    // followed when it is a link). With a short age, the lock alone tells a
    // live writer: for a caller that owns the folder's content, such as an
    // installation that just found its own run's leftovers.
    static int RemoveStaleTemporaryFilesIn(
        const std::string& folder, std::chrono::seconds olderThan = StaleTemporaryAge);

private:
    enum class Mode { Replace, InPlace, Direct };

    bool CommitInPlace();
    bool BackUpBeforeInPlace(const struct stat& current, std::string& backup);
    bool WriteInPlace(int source, const struct stat& staged, const struct stat& current, bool& touched);
    void CloseHandles();

    Mode m_mode = Mode::Replace;
    std::string m_target; // the final name, links followed
    std::string m_name; // its last component, inside m_folderFd
    std::string m_temp; // the temporary name inside m_folderFd
    int m_folderFd = -1;
    int m_targetFd = -1; // the existing file, for writing it in place
    FILE* m_file = nullptr;
    bool m_failed = false;
    bool m_synced = SyncedByDefault();
    bool m_removesStale = true;
    int m_newFileMode = 0666;

    static bool SyncedByDefault();
};
