#pragma once

// Replaces a file only once its new content is complete: the bytes go to a
// temporary file in the target's folder, which is flushed, synced and renamed
// over the target. A failed write, a full disk or a crash leaves the old file
// whole. The new file keeps the replaced file's permissions, and its owner
// and group where the process may set them. Targets that are not regular
// files (devices, pipes) are written directly, since there is nothing to
// rename over.

#include <cstddef>
#include <cstdio>
#include <string>

class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file (readable and writable, like "w+b"). False
    // when the folder is missing or not writable, or the target is an
    // existing file that may not be written.
    bool Open(const std::string& target);
    bool IsOpen() const { return m_file != nullptr; }
    FILE* File() const { return m_file; }

    // Writes all bytes or records the failure.
    bool Write(const void* data, size_t count);
    void SetFailed() { m_failed = true; }
    bool HasFailed() const { return m_failed; }

    // Flushes, syncs, closes and renames over the target. False, with the
    // target untouched, when any write failed or any step fails.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Discard();

private:
    std::string m_target;
    std::string m_temp;
    FILE* m_file = nullptr;
    bool m_failed = false;
    bool m_direct = false;
};
