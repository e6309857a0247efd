#pragma once

// A zip archive opened for reading, changing or creating, over libzip.
// Changes (added and removed entries) are collected and written in one go by
// Close(); closing after an exception drops them and leaves the file as it
// was. Entry names pass through ZipPlatform's name conversion.

#include "CZipException.h"
#include "CZipFileHeader.h"
#include "CZipMemFile.h"
#include "ZipTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct zip;

// What to add and how; filled in by the caller of CZipArchive::AddNewFile.
struct CZipAddNewFileInfo {
    CZipAddNewFileInfo(const wchar_t* filePath, bool fullPath = true);
    CZipAddNewFileInfo(const wchar_t* filePath, const wchar_t* nameInZip);

    // Buffer size 65536, no replace index, compression level -1 (libzip's
    // default), option flags 7.
    void Defaults();

    CZipString m_szFilePath;
    // The entry name; when empty it is made from the path (see AddNewFile).
    CZipString m_szFileNameInZip;
    bool m_bFullPath;
    int m_iComprLevel;
    // Kept for callers that set them; libzip streams every file itself, so
    // they change nothing here.
    int m_iOptionFlags;
    ZIP_INDEX_TYPE m_uReplaceIndex;
    unsigned long m_nBufSize;
};

class CZipArchive {
public:
    enum OpenMode { zipOpen = 0, zipOpenReadOnly = 1, zipCreate = 2 };
    enum CloseMode { afterNormal = 0, afterException = 1 };
    enum FindCase { ffDefault = 0, ffCaseSens = 1, ffNoCaseSens = 2 };

    CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;
    // Drops unwritten changes.
    ~CZipArchive();

    // Opens an archive; throws CZipException when it cannot be opened (or is
    // not an archive). Mode zipCreate replaces any file of that name when the
    // archive is closed; mode zipOpen reads the archive through a descriptor
    // taken now and, when it was changed, replaces it at Close. Either way the
    // new file is written through the atomic writer (CAtomicFile: the user's
    // own link followed, owner, group and mode kept, a temporary the next
    // save removes). The volume size is not supported and must be 0.
    bool Open(const wchar_t* path, int mode = zipOpen, unsigned long volumeSize = 0);
    // afterNormal writes the changes (throwing when that fails, the file then
    // left as it was); afterException drops them.
    void Close(int mode = afterNormal, bool updateTimeStamp = false);
    bool IsClosed() const { return m_zip == nullptr; }
    bool IsReadOnly() const { return m_mode == zipOpenReadOnly; }
    const CZipString& GetArchivePath() const { return m_path; }

    // Files added without their full path are named relative to this folder.
    void SetRootPath(const wchar_t* path = nullptr);
    const CZipString& GetRootPath() const { return m_rootPath; }

    // Entries added from now on are stored readable by all (files 0644,
    // directories 0755) instead of with the mode of their file: for archives
    // others unpack, made from private folders. Off by default, when the
    // file's type and permission bits are stored.
    void SetPortableModes(bool portable) { m_portableModes = portable; }

    // Entries extracted from now on go into a folder only this process
    // writes (a fresh folder of its own, mode 0700): a file whose name is
    // free is written under that name straight away rather than under a
    // temporary one renamed over it. A taken name goes the usual way; the
    // result, a failure included, is the same either way. Off by default.
    void SetPrivateExtraction(bool privateFolder) { m_privateExtraction = privateFolder; }

    ZIP_INDEX_TYPE GetCount() const { return static_cast<ZIP_INDEX_TYPE>(m_entries.size()); }

    // Adds a file (or a directory entry for a directory). The entry name is
    // the given one, or the path relative to the root path when full paths
    // are off (the file name alone when the file lies outside the root), or
    // the whole path without its leading "/". An entry of exactly the same
    // name is replaced: libzip cannot hold two entries of one name, and a
    // second entry would never be found by name anyway. A name holding bytes
    // of a file name that is not UTF-8 is stored as those bytes, without the
    // UTF-8 flag. False when the file cannot be read.
    bool AddNewFile(CZipAddNewFileInfo& info);
    // Adding is done in one step here, so there is never a half-added file.
    bool CloseNewFile(bool afterException = false);

    // The first entry with that name, or ZIP_FILE_INDEX_NOT_FOUND. The
    // default comparison is case-sensitive; with fileNameOnly the stored
    // names are reduced to their last component.
    ZIP_INDEX_TYPE FindFile(const wchar_t* name, int caseRule = ffDefault, bool fileNameOnly = false) const;
    // Removes an entry; later entries move down by one index.
    bool RemoveFile(ZIP_INDEX_TYPE index);

    bool GetFileInfo(CZipFileHeader& header, ZIP_INDEX_TYPE index) const;

    // Extracts an entry below the folder: with its stored path when fullPath
    // is set, else under its last component; newName replaces the stored
    // name ("\" counts as a separator in both). Entries that would land
    // outside the folder (absolute names, ".." components, a path through
    // any link below the folder) and symbolic links are refused with
    // CZipException::unsafeEntry. The folders are walked from a handle on the
    // target folder without following links, so a folder swapped for a link
    // while an archive is unpacked cannot lead anywhere. A file is written to
    // a temporary name first, so a failed extraction leaves no half file and
    // keeps any earlier file of that name. An entry that declares more than
    // maxSize bytes is refused with CZipException::tooLarge before anything
    // is written; one whose data inflates to more than it declares, with
    // CZipException::badZipFile.
    bool ExtractFile(ZIP_INDEX_TYPE index, const wchar_t* folder, bool fullPath = true,
        const wchar_t* newName = nullptr, unsigned long bufferSize = 65536,
        uint64_t maxSize = ZIP_MAX_ENTRY_SIZE_TO_FILE);
    // Extracts an entry's data into memory, appending at the file's position.
    // The caps are those of the extraction to a folder: an entry that
    // declares more than maxSize bytes throws CZipException::tooLarge before
    // anything is allocated for it, and one that inflates to more than it
    // declares throws CZipException::badZipFile, so the file never grows
    // beyond maxSize on its account.
    bool ExtractFile(ZIP_INDEX_TYPE index, CZipMemFile& file, bool rewind = true,
        unsigned long bufferSize = 65536, uint64_t maxSize = ZIP_MAX_ENTRY_SIZE_TO_MEMORY);
    // The path below the target folder that ExtractFile with its full path
    // would give the entry ("\" a separator, "." and empty parts dropped),
    // in the bytes that name it on disk; false for an entry it refuses
    // whatever the folder holds (a link, a name leaving the folder).
    bool GetExtractionPath(ZIP_INDEX_TYPE index, std::string& path) const;
    // Extracts a file entry as a new file at target, a path the caller has
    // checked: made there exclusively, never through a link, with the mode
    // and time any new file gets (the archive's are not taken), and removed
    // again when the extraction fails. With temporary it is instead written
    // under a temporary name of the atomic writer's kind beside target and
    // left for the caller to rename; *temporary receives its path. The caps
    // and errors are ExtractFile's; a file that cannot be made or written
    // throws with its errno.
    void ExtractFileAsNew(ZIP_INDEX_TYPE index, const std::string& target, std::string* temporary = nullptr,
        uint64_t maxSize = ZIP_MAX_ENTRY_SIZE_TO_FILE);
    // Reads an entry through with the checks of an extraction (its checksum
    // and declared size, the cap) and writes nothing; throws as
    // ExtractFile does for damaged data.
    void CheckFileData(ZIP_INDEX_TYPE index, uint64_t maxSize = ZIP_MAX_ENTRY_SIZE_TO_FILE);
    // Where ExtractFile would put an entry of that name (no checks made).
    CZipString PredictExtractedFileName(const wchar_t* nameInZip, const wchar_t* folder, bool fullPath,
        const wchar_t* newName = nullptr) const;
    // Extraction never leaves a file open or half written, so there is
    // nothing to close; kept for callers written against the kit.
    int CloseFile(const wchar_t* path = nullptr, bool afterException = false);

    // Reads an entry through and checks its checksum; for an entry added
    // since opening, checks that its file can still be read.
    bool TestFile(ZIP_INDEX_TYPE index, unsigned long bufferSize = 65536);

private:
    struct Entry {
        unsigned long long zipIndex; // libzip's index
        CZipString sourcePath; // set for entries added since opening
    };

    void CheckOpen() const;
    void CheckWritable() const;
    const Entry& EntryAt(ZIP_INDEX_TYPE index) const;
    CZipString EntryName(const Entry& entry) const;
    CZipString EntryNameFor(const CZipAddNewFileInfo& info) const;
    [[noreturn]] void ThrowZipError(int cause) const;

    struct zip* m_zip = nullptr;
    int m_mode = zipOpen;
    CZipString m_path;
    CZipString m_rootPath;
    bool m_portableModes = false;
    bool m_privateExtraction = false;
    std::vector<Entry> m_entries;
    std::vector<char> m_buffer; // for copying entry data

    // The folder entries were last extracted into, as given and as a handle
    // held until the archive is closed or another folder is asked for.
    int OpenExtractionRoot(const CZipString& root);
    void CloseExtractionRoot();
    std::string m_rootText;
    int m_rootFd = -1;
};
