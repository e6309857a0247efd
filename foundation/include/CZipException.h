#pragma once

// The one exception type the zip kit throws.

#include "ZipTypes.h"

#include <exception>
#include <string>

class CZipException : public std::exception {
public:
    enum ErrorCode {
        noError = 0,
        genericError = 100,
        badZipFile = 101, // not an archive, or a damaged one
        badCrc = 102, // entry data does not match its checksum
        badIndex = 103, // no entry with that index
        cannotOpen = 104, // the archive or a file could not be opened or created
        readError = 105,
        writeError = 106,
        unsafeEntry = 107, // an entry that would land outside the target folder, or a link
        notOpen = 108, // the archive is not open
        readOnly = 109, // a change asked of an archive opened read-only
        badName = 110, // an entry name that cannot be converted
        encrypted = 111, // encrypted entries are not supported
        tooLarge = 112, // an entry larger than the caller allows
        overlappingEntries = 113, // entries that share bytes with each other or the central directory
        tooManyEntries = 114, // more entries than the caller allows
        notRemoved = 115, // a file could not be deleted
        notRenamed = 116, // a file could not be renamed
        tooLargeInTotal = 117, // entries that together are larger than the caller allows
    };

    explicit CZipException(
        int cause = genericError, const wchar_t* fileName = nullptr, const CZipString& detail = CZipString());

    // The error code and the file (or entry) it concerns.
    int m_iCause;
    CZipString m_szFileName;
    // The errno of the file-system call that failed, 0 when the failure is
    // not one (a damaged archive, a refused entry).
    int m_iSystemError = 0;

    // A readable text of the error, with the underlying library's detail when known.
    CZipString GetErrorDescription() const;

    const char* what() const noexcept override;

    [[noreturn]] static void Throw(
        int cause = genericError, const wchar_t* fileName = nullptr, const CZipString& detail = CZipString());
    // The same for a failed file-system call, with its errno (its text as
    // the detail).
    [[noreturn]] static void ThrowSystem(int cause, int systemError, const wchar_t* fileName);

private:
    CZipString m_detail;
    std::string m_what;
};
