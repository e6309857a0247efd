#pragma once

// One-call zip operations. Each call opens its own archive, does its work and
// closes it again; every exception of the zip kit becomes a false result.
// Archives are written beside the old file and put in its place only when
// complete: a call that fails leaves an earlier archive as it was.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "ZipTypes.h"

class CZipArchive;

class CZipHelper {
public:
    // Adds the folder's files and, recursively, its subfolders to an archive
    // the caller has opened and given its root path. Names beginning with "."
    // are skipped; empty folders give no entry. Stops at the first failure: a
    // file that cannot be added, or a file or folder whose name holds "\"
    // (no path can hold it, and readers split entry names there). failed,
    // when given, then receives that file's or folder's path.
    static bool AddFolderToZip(
        CZipArchive* archive, const COrvanDirectoryPath& folder, CAtlString* failed = nullptr);

    // A new archive of the folder tree, names relative to the folder. False,
    // with no archive written, when any file cannot be added (see
    // AddFolderToZip, also for failed).
    static bool ZipFolderToFile(
        const COrvanDirectoryPath& folder, const COrvanFilePath& archive, CAtlString* failed = nullptr);
    // A new archive holding the one file under its file name.
    static bool ZipFileToFile(const COrvanFilePath& file, const COrvanFilePath& archive);
    // Adds the file to an existing archive under its file name; an entry of
    // exactly that name is replaced.
    static bool AddFiletoZip(const COrvanFilePath& file, const COrvanFilePath& archive);
    // Puts the file's content into the archive under the entry name (matched
    // case-sensitively), replacing an entry of that name. All or nothing: on
    // failure the archive is left as it was.
    static bool ReplaceFileInArchive(
        const COrvanFilePath& archive, const CAtlString& entryName, const COrvanFilePath& file);

    // What one unpacking may make at most. Archives come from outside, and
    // a cap on each entry alone lets many entries add up: every caller says
    // how much it expects.
    struct UnpackLimits {
        uint64_t maxTotalSize; // the declared sizes of the files together
        unsigned int maxEntries; // entries, folders included
    };

    // What UnzipToFolder refuses an opened archive for before it writes
    // anything: noError, tooManyEntries or tooLargeInTotal.
    static int CheckUnpackLimits(const CZipArchive& zip, const UnpackLimits& limits);

    // Extracts every entry with its path into the folder. An archive with
    // more entries than the limits allow, whose files together declare more
    // than they allow, or whose entries overlap, is refused before anything
    // is written. Entries that would land outside the folder or pass through
    // a link below it, links, and entries larger than
    // ZIP_MAX_ENTRY_SIZE_TO_FILE are refused (and do not count towards the
    // total). Goes on after a failed entry, but reports false when any entry
    // failed or the archive was refused; cause, when given, receives the
    // CZipException code of the first failure (noError on success). A write
    // the folder refuses (a full disc, a file-size limit, a read-only
    // folder) ends the unpacking: systemError, when given, receives its
    // errno, and 0 when there was none.
    //
    // With ownPrivate the caller promises that the folder is a fresh one of
    // its own that nobody else writes (see CZipArchive::SetPrivateExtraction):
    // files then take their names at once, with fewer calls per entry, and
    // the folder ends up exactly as it would otherwise.
    enum class UnpackFolder { shared, ownPrivate };
    static bool UnzipToFolder(const COrvanFilePath& archive, const COrvanDirectoryPath& folder,
        const UnpackLimits& limits, int* cause = nullptr, int* systemError = nullptr,
        UnpackFolder target = UnpackFolder::shared);

    // For tests: UnzipToFolder calls the hook after each entry with its
    // index, so that the folder can be changed between entries. Process-wide
    // and unguarded; null (the default) turns it off.
    using EntryHook = void (*)(void* context, unsigned int index);
    static void SetUnzipEntryHook(EntryHook hook, void* context);

    // The functions below take the first entry whose name equals the given
    // one, ignoring case; folder entries are passed over. Each refuses an
    // entry whose data inflates to more than its header declares.

    // Extracts it as the target file. With fileNameOnly the stored names are
    // reduced to their last component first. Entries larger than
    // ZIP_MAX_ENTRY_SIZE_TO_FILE are refused.
    static bool GetSingleFileFromZip(const COrvanFilePath& archive, const CAtlString& entryName,
        const COrvanFilePath& target, bool fileNameOnly);
    // Copies the start of the entry into the buffer, at most size bytes; true
    // when at least one byte was copied. Entries larger than
    // ZIP_MAX_ENTRY_SIZE_TO_MEMORY are refused.
    static bool GetSingleFileFromZipToBuffer(
        const COrvanFilePath& archive, const CAtlString& entryName, unsigned char* buffer, unsigned int size);
    // Extracts the entry into a new block that the caller frees with free();
    // an empty entry gives true, size 0 and no block. This is the way to read
    // an entry of an archive from outside into memory: an entry whose header
    // declares more than maxSize bytes, or whose data inflates to more than
    // its header declares, gives false with a null block and size 0, and no
    // more than maxSize bytes are ever allocated for it.
    static bool UnzipToMemory(const COrvanFilePath& archive, const CAtlString& entryName, void** block,
        unsigned long* size, uint64_t maxSize = ZIP_MAX_ENTRY_SIZE_TO_MEMORY);
    // Extracts the first file of the "sounds" folder as the target file.
    static bool GetFirstSoundFileFromZip(const COrvanFilePath& archive, const COrvanFilePath& target);
};
