#pragma once

// The write lock on Linux: an open-file-description lock over the whole
// file. Unlike a classic record lock it is not lost when this process
// closes another descriptor of the file (reading or unpacking it), it
// keeps two documents of one process apart, and classic lock queries of
// other processes see it.

#include "IFileLock.h"

#include <QFile>

class CLinuxFileLock : public IFileLock {
public:
    CLinuxFileLock() = default;
    ~CLinuxFileLock() override;

    CLinuxFileLock(const CLinuxFileLock&) = delete;
    CLinuxFileLock& operator=(const CLinuxFileLock&) = delete;

    long long GetLength() override;
    bool Open(const COrvanFilePath& file, int mode) override;
    void Close() override;
    long long Read(char* buffer, long long maxLength) override;

    // Takes over descriptor (closed here in any case) of a file that is not
    // published yet and locks it; the lock then goes with the file when it
    // is renamed into place.
    bool Adopt(int descriptor, const COrvanFilePath& file);
    // Whether the lock is held and on the file path names now.
    bool HoldsLockOn(const COrvanFilePath& file) const;
    bool IsLocked() const { return m_locked; }

private:
    // Opens m_file on descriptor, which it takes whatever happens, and locks.
    bool TakeDescriptor(int descriptor);
    bool LockOpenFile();

    QFile m_file; // opened on our own descriptor: Qt would create missing files
    CAtlStringA m_name; // the bytes of the path on disk
    bool m_locked = false;
};
