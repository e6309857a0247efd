/*
 * Packs files and folders into zip archives and gets entries out again, into a folder, a single
 * file, a caller's buffer or a newly allocated block. Each operation that is given an archive path
 * opens its own local CZipArchive, so calls share no state except the unzip hook. Writers decide
 * at Close() whether the changes count: afterNormal when the addition succeeded, afterException
 * when it did not. Readers first find an entry's index and then extract by that index. A
 * CZipException caught on the way is traced and turned into a false result, so callers learn of a
 * failure from the return value.
 */
#include "CZipHelper.h"

#include "AfxSupport.h"
#include "CAtlArray.h"
#include "CZipArchive.h"

namespace {

// Working buffer handed to ExtractFile, 64 KiB. It sets the size of the pieces, not a limit on the
// size of an entry.
constexpr unsigned long kBufferSize = 65536;

// One hook for the whole process, not one per archive: UnzipToFolder calls it after each entry it
// has tried. Null means no hook. The context pointer is handed back as it was given and is not
// owned here.
CZipHelper::EntryHook g_entryHook = nullptr;
void* g_entryHookContext = nullptr;

// Every file is deflated at level 6, streamed without a temporary file.
void setAddOptions(CZipAddNewFileInfo& info)
{
    // Defaults() has to come first, as it would overwrite the level and flags set below.
    info.Defaults();
    info.m_iComprLevel = 6;
    info.m_iOptionFlags = 1;
}

// The folder to extract a single entry into so that it lands as target.
CAtlString targetFolder(const COrvanFilePath& target)
{
    CAtlString folder = target.GetDirectoryPath().GetDirectoryPathString();
    // A file directly under the root has an empty directory string, just like a bare relative
    // name. The leading slash tells them apart: "/a.wav" gives "/", while "a.wav" keeps the empty
    // folder.
    if (folder.IsEmpty() && target.GetFilePathString().Left(1) == L"/")
        folder = L"/";
    return folder;
}

// The first file entry whose stored name (or its last component) equals
// name, ignoring case; ZIP_FILE_INDEX_NOT_FOUND when there is none.
ZIP_INDEX_TYPE findEntryNoCase(CZipArchive& zip, const CAtlString& name, bool fileNameOnly)
{
    // A linear scan in directory order, so of several matching entries the lowest index wins. With
    // fileNameOnly, "a/x.png" at index 2 hides "b/X.png" at index 5 when "x.png" is asked for.
    for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i) {
        CZipFileHeader header;
        zip.GetFileInfo(header, i);
        if (header.IsDirectory())
            continue;
        CAtlString stored = header.GetFileName(true);
        // Without fileNameOnly the whole stored path must match, including the kind of separator,
        // as only case is ignored.
        if (fileNameOnly)
            stored = COrvanFilePath(stored).GetFileName();
        if (stored.CompareNoCase(name) == 0)
            return i;
    }
    return ZIP_FILE_INDEX_NOT_FOUND;
}

} // namespace

// Read from the directory before anything is written. Entries the per-entry
// cap refuses anyway do not count towards the total.
int CZipHelper::CheckUnpackLimits(const CZipArchive& zip, const UnpackLimits& limits)
{
    // Directories and symbolic links count here, although they are left out of the size total
    // below. An archive with exactly maxEntries entries still passes.
    if (zip.GetCount() > limits.maxEntries)
        return CZipException::tooManyEntries;
    uint64_t total = 0;
    for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i) {
        CZipFileHeader header;
        zip.GetFileInfo(header, i);
        // GetSize() is the size the archive's directory declares, so this adds up what extraction
        // would be expected to write, not what it has written.
        if (header.IsDirectory() || header.IsSymbolicLink() || header.GetSize() > ZIP_MAX_ENTRY_SIZE_TO_FILE)
            continue;
        total += header.GetSize();
        // Checked after each addition, so the scan stops at the first entry that goes over. With a
        // limit of 100, sizes 60 and 40 pass, while 60 and 50 make 110 and are refused.
        if (total > limits.maxTotalSize)
            return CZipException::tooLargeInTotal;
    }
    return CZipException::noError;
}

// Adds the files of this folder first and then calls itself for each subfolder, all into the one
// open archive. It neither opens nor closes the archive: the caller must set the root path before
// and, on false, discard what was already added. failed may be null; otherwise it receives the
// path that stopped the work. A folder without files adds no entry of its own.
bool CZipHelper::AddFolderToZip(CZipArchive* archive, const COrvanDirectoryPath& folder, CAtlString* failed)
{
    // A narrow string in a wide format, hence %S for it in the traces and %s for the wide
    // arguments.
    static const char* const operation = "CZipHelper::AddFolderToZip";
    if (!archive)
        return false;
    // The listings below pass over what no path can hold; left out, it
    // would be missing from an archive that reports success.
    const CAtlString unlisted = folder.FindUnlistableEntry();
    if (!unlisted.IsEmpty()) {
        if (failed)
            *failed = unlisted;
        return false;
    }
    CAtlArray<COrvanFilePath> files;
    folder.FindFilesInDirectory(L"*", files);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        CAtlString path = files[i].GetFilePathString();
        bool added = false;
        // A throw and a plain false from AddNewFile both leave added at false, so the two kinds of
        // failure share the exit below.
        try {
            CZipAddNewFileInfo info(path, false);
            setAddOptions(info);
            added = archive->AddNewFile(info);
        } catch (CZipException& e) {
            ATLTRACE(L"%S : CZipException caught: %s while processing file <%s>\n", operation,
                e.GetErrorDescription().GetString(), path.GetString());
        } catch (...) {
            ATLTRACE(L"%S : unspecific exception caught while processing file <%s>\n", operation,
                path.GetString());
        }
        // The first file that fails ends the whole run; later files and all subfolders are then
        // not tried.
        if (!added) {
            if (failed)
                *failed = path;
            return false;
        }
    }

    CAtlArray<COrvanDirectoryPath> folders;
    folder.ListSubDirectories(L"*", folders, false);
    for (size_t i = 0; i < folders.GetCount(); ++i) {
        CAtlString path = folders[i].GetDirectoryPathString();
        // The nested call handles exceptions from adding its files itself. What arrives here comes
        // from its other steps, such as listing the folder.
        try {
            if (AddFolderToZip(archive, folders[i], failed))
                continue;
            // The nested call has already put the exact path in failed. Setting it here would
            // replace that file with the name of its folder.
            return false;
        } catch (CZipException& e) {
            ATLTRACE(L"%S : CZipException caught: %s while processing folder <%s>\n", operation,
                e.GetErrorDescription().GetString(), path.GetString());
        } catch (...) {
            ATLTRACE(L"%S : unspecific exception caught while processing folder <%s>\n", operation,
                path.GetString());
        }
        // Reached only after an exception, when no deeper level has named a culprit, so the
        // subfolder itself is reported.
        if (failed)
            *failed = path;
        return false;
    }
    return true;
}

// Creates the archive and fills it through AddFolderToZip. failed is only set by that call, so
// after an error in Open() or Close() it may be untouched although the result is false.
bool CZipHelper::ZipFolderToFile(
    const COrvanDirectoryPath& folder, const COrvanFilePath& archive, CAtlString* failed)
{
    static const char* const operation = "CZipHelper::ZipFolderToFile";
    CZipArchive zip;
    try {
        zip.Open(archive.GetFilePathString(), CZipArchive::zipCreate, 0);
        // Must be set before the first file is added, because stored names are formed relative to
        // it. For the root /data, the file /data/img/a.png is stored under img.
        zip.SetRootPath(folder.GetDirectoryPathString());
        bool result = AddFolderToZip(&zip, folder, failed);
        // A partial archive must not take the place of the one already there.
        zip.Close(result ? CZipArchive::afterNormal : CZipArchive::afterException, false);
        // Reached only when Close() did not throw, so true means the archive has been finished as
        // well as filled.
        return result;
    } catch (CZipException& e) {
        ATLTRACE(L"%S : CZipException caught: %s while adding folder <%s> to archive <%s>\n", operation,
            e.GetErrorDescription().GetString(), folder.GetDirectoryPathString().GetString(),
            archive.GetFilePathString().GetString());
    } catch (...) {
        ATLTRACE(L"%S : unspecific exception caught while adding folder <%s> to archive <%s>\n", operation,
            folder.GetDirectoryPathString().GetString(), archive.GetFilePathString().GetString());
    }
    return false;
}

// Makes a new archive holding this one file. The file's own folder serves as root path, so the
// entry is stored under the bare file name.
bool CZipHelper::ZipFileToFile(const COrvanFilePath& file, const COrvanFilePath& archive)
{
    static const char* const operation = "CZipHelper::ZipFileToFile";
    CZipArchive zip;
    try {
        zip.Open(archive.GetFilePathString(), CZipArchive::zipCreate, 0);
        zip.SetRootPath(file.GetDirectoryPath().GetDirectoryPathString());
        CZipAddNewFileInfo info(file.GetFilePathString(), false);
        setAddOptions(info);
        bool result = zip.AddNewFile(info);
        // A file that cannot be added must not cost the archive already there.
        zip.Close(result ? CZipArchive::afterNormal : CZipArchive::afterException, false);
        return result;
    } catch (CZipException& e) {
        ATLTRACE(L"%S : CZipException caught: %s while zipping file <%s> to archive <%s>\n", operation,
            e.GetErrorDescription().GetString(), file.GetFilePathString().GetString(),
            archive.GetFilePathString().GetString());
    } catch (...) {
        ATLTRACE(L"%S : unspecific exception caught while zipping file <%s> to archive <%s>\n", operation,
            file.GetFilePathString().GetString(), archive.GetFilePathString().GetString());
    }
    return false;
}

// Like ZipFileToFile, but opens an existing archive with zipOpen and keeps its entries. It does
// not look for an entry of the same name; ReplaceFileInArchive is the method that takes the old
// one out first.
bool CZipHelper::AddFiletoZip(const COrvanFilePath& file, const COrvanFilePath& archive)
{
    static const char* const operation = "CZipHelper::AddFiletoZip";
    CZipArchive zip;
    try {
        zip.Open(archive.GetFilePathString(), CZipArchive::zipOpen, 0);
        zip.SetRootPath(file.GetDirectoryPath().GetDirectoryPathString());
        CZipAddNewFileInfo info(file.GetFilePathString(), false);
        setAddOptions(info);
        bool result = zip.AddNewFile(info);
        // After a failed addition the archive is closed as after an exception, so the attempt is
        // not completed as a normal change.
        zip.Close(result ? CZipArchive::afterNormal : CZipArchive::afterException, false);
        return result;
    } catch (CZipException& e) {
        ATLTRACE(L"%S : CZipException caught: %s while adding file <%s> to archive <%s>\n", operation,
            e.GetErrorDescription().GetString(), file.GetFilePathString().GetString(),
            archive.GetFilePathString().GetString());
    } catch (...) {
        ATLTRACE(L"%S : unspecific exception caught: %s while adding file <%s> to archive <%s>\n", operation,
            L"", file.GetFilePathString().GetString(), archive.GetFilePathString().GetString());
    }
    return false;
}

// Removes the entry, if there is one, and adds the file under the same name within one open
// archive. An entry that does not exist is no error: the file is then simply added. Each failure
// path after opening closes with afterException, and only the last step closes with afterNormal.
bool CZipHelper::ReplaceFileInArchive(
    const COrvanFilePath& archive, const CAtlString& entryName, const COrvanFilePath& file)
{
    static const char* const operation = "CZipHelper::ReplaceFileInArchive";
    const CAtlString archivePath = archive.GetFilePathString();
    const CAtlString filePath = file.GetFilePathString();
    CZipArchive zip;
    ZIP_INDEX_TYPE index = ZIP_FILE_INDEX_NOT_FOUND;
    try {
        zip.Open(archivePath, CZipArchive::zipOpen, 0);
        // This lookup uses the archive's own FindFile, not findEntryNoCase, so whether case
        // matters follows from ffDefault.
        index = zip.FindFile(entryName, CZipArchive::ffDefault, false);
    } catch (CZipException& e) {
        ATLTRACE(L"%S : CZipException caught: %s while opening archive <%s> to replace entry <%s> with "
                 L"contents of "
                 L"file <%s>\n",
            operation, e.GetErrorDescription().GetString(), archivePath.GetString(), entryName.GetString(),
            filePath.GetString());
        return false;
    }

    if (index != ZIP_FILE_INDEX_NOT_FOUND) {
        try {
            // The index is good only until this call, since removing an entry can shift those
            // after it. The addition below therefore goes by name.
            zip.RemoveFile(index);
        } catch (CZipException& e) {
            ATLTRACE(
                L"%S : CZipException caught: %s while removing entry <%s> with index <%d> in archive <%s> "
                L"with contents of file <%s>\n",
                operation, e.GetErrorDescription().GetString(), entryName.GetString(), int(index),
                archivePath.GetString(), filePath.GetString());
            zip.Close(CZipArchive::afterException, false);
            return false;
        }
    }

    bool added = false;
    try {
        // The entry is stored as entryName, whatever the file on disk is called, which is why no
        // root path is set here.
        CZipAddNewFileInfo info(filePath, entryName);
        setAddOptions(info);
        added = zip.AddNewFile(info);
    } catch (CZipException& e) {
        ATLTRACE(
            L"%S : CZipException caught: %s while adding entry <%s> in archive <%s> with contents of file "
            L"<%s>\n",
            operation, e.GetErrorDescription().GetString(), entryName.GetString(), archivePath.GetString(),
            filePath.GetString());
        // The throw may have left the new entry open, so it is closed first, in its
        // after-exception form, and the archive after it.
        zip.CloseNewFile(true);
        zip.Close(CZipArchive::afterException, false);
        return false;
    }
    // The removal and the addition are written together or not at all: a
    // file that cannot be added must not cost the entry it was to replace.
    if (!added) {
        zip.Close(CZipArchive::afterException, false);
        return false;
    }

    // Closing is what completes the change, so an error here means the replacement has failed even
    // though both steps before it went well.
    try {
        zip.Close(CZipArchive::afterNormal, false);
    } catch (CZipException& e) {
        ATLTRACE(L"%S : CZipException caught: %s while closing archive <%s> after replacing entry <%s> with "
                 L"contents of file <%s>\n",
            operation, e.GetErrorDescription().GetString(), archivePath.GetString(), entryName.GetString(),
            filePath.GetString());
        return false;
    }
    return true;
}

// Extracts entry by entry and goes on after a failed one, so false can mean that part of the
// archive has been unpacked. cause receives the first failure, and systemError the system error
// that stopped the loop, or 0. Both may be null. An archive over the limits is refused before the
// first entry is written.
bool CZipHelper::UnzipToFolder(const COrvanFilePath& archive, const COrvanDirectoryPath& folder,
    const UnpackLimits& limits, int* cause, int* systemError, UnpackFolder target)
{
    static const char* const operation = "CZipHelper::UnzipToFolder";
    const CAtlString archivePath = archive.GetFilePathString();
    const CAtlString folderPath = folder.GetDirectoryPathString();
    int firstCause = CZipException::noError;
    int folderError = 0;
    // Keeps the first cause only. If entry 3 fails with genericError and entry 7 with another
    // code, the caller sees genericError.
    const auto fail = [&firstCause](int code) {
        if (firstCause == CZipException::noError)
            firstCause = code;
    };
    CZipArchive zip;
    try {
        zip.Open(archivePath, CZipArchive::zipOpenReadOnly, 0);
        // Must be set before the loop, as it governs how the entries are extracted.
        zip.SetPrivateExtraction(target == UnpackFolder::ownPrivate);
        const int refused = CheckUnpackLimits(zip, limits);
        // The throw lands in the CZipException handler at the end of this method, which records
        // the refusal as the cause. The archive is closed before that.
        if (refused != CZipException::noError) {
            zip.Close(CZipArchive::afterException, false);
            CZipException::Throw(refused, archivePath);
        }
        // Besides the end of the archive, two things stop the loop: the archive no longer being
        // open, and a system error from the entry before.
        for (ZIP_INDEX_TYPE i = 0; !zip.IsClosed() && folderError == 0 && i < zip.GetCount(); ++i) {
            bool failed = false;
            try {
                // ExtractFile can fail by returning false as well as by throwing. A plain false
                // carries no cause of its own, so genericError stands in for it.
                failed = !zip.ExtractFile(i, folderPath, true, nullptr, kBufferSize);
                if (failed)
                    fail(CZipException::genericError);
            } catch (CZipException& e) {
                ATLTRACE(
                    L"%S : CZipException caught: %s while extracting file index <%d> from archive <%s> to "
                    L"folder <%s>\n",
                    operation, e.GetErrorDescription().GetString(), int(i), archivePath.GetString(),
                    folderPath.GetString());
                failed = true;
                // The cause alone does not stop the loop. With m_iSystemError at 0, as for an
                // entry that is itself damaged, the next entry is still tried; a nonzero value
                // ends the loop after the hook has run.
                fail(e.m_iCause);
                // A folder that takes nothing more takes none of the rest.
                folderError = e.m_iSystemError;
            } catch (...) {
                ATLTRACE(
                    L"%S : unspecific exception caught while extracting file index <%d> from archive <%s> to "
                    L"folder <%s>\n",
                    operation, int(i), archivePath.GetString(), folderPath.GetString());
                failed = true;
                fail(CZipException::genericError);
            }
            if (failed) {
                // Go on with the next entry, but the call as a whole has failed.
                try {
                    // A failed extraction can leave the entry open, and the next one needs it
                    // closed. Errors in this cleanup are swallowed because the failure is already
                    // recorded.
                    CZipFileHeader header;
                    zip.GetFileInfo(header, i);
                    zip.CloseFile(
                        zip.PredictExtractedFileName(header.GetFileName(true), folderPath, true), true);
                } catch (...) {
                }
            }
            // Called for failed entries too, so a caller counting calls sees each index that was
            // tried. It runs on the unzipping thread, before the next entry starts.
            if (g_entryHook)
                g_entryHook(g_entryHookContext, i);
        }
        zip.Close(CZipArchive::afterNormal, false);
    } catch (CZipException& e) {
        ATLTRACE(L"%S : CZipException caught: %s while unzipping archive <%s> to folder <%s>\n", operation,
            e.GetErrorDescription().GetString(), archivePath.GetString(), folderPath.GetString());
        // Comes after any entry failure, so fail() leaves an earlier cause in place. folderError
        // is not touched: an archive that cannot be opened reports a cause with system error 0.
        fail(e.m_iCause);
    } catch (...) {
        ATLTRACE(L"%S : unspecific exception caught while unzipping archive <%s> to folder <%s>\n", operation,
            archivePath.GetString(), folderPath.GetString());
        fail(CZipException::genericError);
    }
    if (cause)
        *cause = firstCause;
    if (systemError)
        *systemError = folderError;
    return firstCause == CZipException::noError;
}

// Replaces the previous hook and context; a null hook turns the calls off. The context must stay
// valid for as long as the hook is set.
void CZipHelper::SetUnzipEntryHook(EntryHook hook, void* context)
{
    g_entryHook = hook;
    g_entryHookContext = context;
}

// Finds the entry ignoring case and writes it under the name of target, which need not resemble
// the stored name. With fileNameOnly the entry may lie in any folder of the archive.
bool CZipHelper::GetSingleFileFromZip(const COrvanFilePath& archive, const CAtlString& entryName,
    const COrvanFilePath& target, bool fileNameOnly)
{
    static const char* const operation = "CZipHelper::GetSingleFileFromZip";
    CZipArchive zip;
    try {
        zip.Open(archive.GetFilePathString(), CZipArchive::zipOpenReadOnly, 0);
        ZIP_INDEX_TYPE index = findEntryNoCase(zip, entryName, fileNameOnly);
        // The index test comes first so that ExtractFile is never given ZIP_FILE_INDEX_NOT_FOUND.
        bool extracted = index != ZIP_FILE_INDEX_NOT_FOUND
            && zip.ExtractFile(index, targetFolder(target), false, target.GetFileName(), kBufferSize);
        zip.Close(CZipArchive::afterNormal, false);
        // A target left from earlier must not pass for this extraction.
        return extracted && target.FileExists();
    } catch (CZipException& e) {
        ATLTRACE(
            L"%S : CZipException caught: %s while extracting entry <%s> from archive <%s> to file <%s>\n",
            operation, e.GetErrorDescription().GetString(), entryName.GetString(),
            archive.GetFilePathString().GetString(), target.GetFilePathString().GetString());
    } catch (...) {
        ATLTRACE(L"%S : unspecific caught while extracting entry <%s> from archive <%s> to file <%s>\n",
            operation, entryName.GetString(), archive.GetFilePathString().GetString(),
            target.GetFilePathString().GetString());
    }
    return false;
}

// Copies at most size bytes. A longer entry is cut off and still counts as success: with size 16,
// an entry of 100 bytes fills the 16 and returns true. A shorter one leaves the rest of the buffer
// as it was, and the number of bytes copied is not reported.
bool CZipHelper::GetSingleFileFromZipToBuffer(
    const COrvanFilePath& archive, const CAtlString& entryName, unsigned char* buffer, unsigned int size)
{
    static const char* const operation = "CZipHelper::GetSingleFileFromZipToBuffer";
    const CAtlString archivePath = archive.GetFilePathString();
    if (!buffer)
        return false;
    CZipArchive zip;
    ZIP_INDEX_TYPE index = ZIP_FILE_INDEX_NOT_FOUND;
    try {
        zip.Open(archivePath, CZipArchive::zipOpenReadOnly, 0);
        index = findEntryNoCase(zip, entryName, false);
    } catch (CZipException& e) {
        ATLTRACE(L"%S : CZipException caught: %s while extracting entry <%s> from archive <%s> to <0x%p+%u "
                 L"bytes>\n",
            operation, e.GetErrorDescription().GetString(), entryName.GetString(), archivePath.GetString(),
            buffer, size);
        return false;
    } catch (...) {
        ATLTRACE(
            L"%S : unspecific exception caught while extracting entry <%s> from archive <%s> to <0x%p+%u "
            L"bytes>\n",
            operation, entryName.GetString(), archivePath.GetString(), buffer, size);
        return false;
    }
    if (index == ZIP_FILE_INDEX_NOT_FOUND) {
        zip.Close(CZipArchive::afterNormal, false);
        return false;
    }

    // Stays 0 when extraction returns false, when the entry is empty or when size is 0, and all
    // three make the result false.
    size_t copied = 0;
    try {
        CZipMemFile memory;
        if (zip.ExtractFile(index, memory, true, kBufferSize)) {
            // Extraction leaves the position at the end of the data, where Read() would return 0,
            // so it has to go back to the start.
            memory.Seek(0, CZipMemFile::begin);
            copied = memory.Read(buffer, size);
        }
        zip.Close(CZipArchive::afterNormal, false);
    } catch (CZipException& e) {
        ATLTRACE(
            L"%S : CZipException caught: %s while extracting entry <%s> with index <%d> from archive <%s> to "
            L"<0x%p+%u bytes>\n",
            operation, e.GetErrorDescription().GetString(), entryName.GetString(), int(index),
            archivePath.GetString(), buffer, size);
        return false;
    } catch (...) {
        ATLTRACE(
            L"%S : unspecific exception caught while extracting entry <%s> with index <%d> from archive <%s> "
            L"to <0x%p+%u bytes>\n",
            operation, entryName.GetString(), int(index), archivePath.GetString(), buffer, size);
        return false;
    }
    return copied > 0;
}

// Hands over the extracted bytes without a further copy. On success the caller owns the block and
// must release it with free(), since CZipMemFile gets its memory from realloc. Both outputs are
// cleared up front, so a failure leaves a null block and size 0.
bool CZipHelper::UnzipToMemory(const COrvanFilePath& archive, const CAtlString& entryName, void** block,
    unsigned long* size, uint64_t maxSize)
{
    static const char* const operation = "CZipHelper::UnzipToMemory";
    if (!block || !size)
        return false;
    *block = nullptr;
    *size = 0;
    const CAtlString archivePath = archive.GetFilePathString();
    CZipArchive zip;
    ZIP_INDEX_TYPE index = ZIP_FILE_INDEX_NOT_FOUND;
    try {
        zip.Open(archivePath, CZipArchive::zipOpenReadOnly, 0);
        index = findEntryNoCase(zip, entryName, false);
    } catch (CZipException& e) {
        ATLTRACE(
            L"%S : CZipException caught: %s while unzipping entry <%s> from archive <%s> to memory <0x%p+%u "
            L"bytes>\n",
            operation, e.GetErrorDescription().GetString(), entryName.GetString(), archivePath.GetString(),
            *block, unsigned(*size));
        return false;
    } catch (...) {
        ATLTRACE(L"%S : unspecific caught while unzipping entry <%s> from archive <%s> to memory <0x%p+%u "
                 L"bytes>\n",
            operation, entryName.GetString(), archivePath.GetString(), *block, unsigned(*size));
        return false;
    }
    if (index == ZIP_FILE_INDEX_NOT_FOUND) {
        zip.Close(CZipArchive::afterNormal, false);
        return false;
    }

    try {
        CZipMemFile memory;
        zip.ExtractFile(index, memory, true, kBufferSize, maxSize);
        // Closed before the outputs are set: if Close() throws, memory still owns the bytes and
        // frees them. The length must be read before Detach(), which resets it to 0.
        zip.Close(CZipArchive::afterNormal, false);
        *size = static_cast<unsigned long>(memory.GetLength());
        *block = memory.Detach();
        return true;
    } catch (CZipException& e) {
        ATLTRACE(
            L"%S : CZipException caught: %s while unzipping entry <%s> with index <%d> from archive <%s> to "
            L"memory <0x%p+%u bytes>\n",
            operation, e.GetErrorDescription().GetString(), entryName.GetString(), int(index),
            archivePath.GetString(), *block, unsigned(*size));
    } catch (...) {
        ATLTRACE(
            L"%S : unspecific caught while unzipping entry <%s> with index <%d> from archive <%s> to memory "
            L"<0x%p+%u bytes>\n",
            operation, entryName.GetString(), int(index), archivePath.GetString(), *block, unsigned(*size));
    }
    return false;
}

// Extracts the first entry below the top-level sounds folder that can be written to target. The
// file type is not checked, only the place in the archive.
bool CZipHelper::GetFirstSoundFileFromZip(const COrvanFilePath& archive, const COrvanFilePath& target)
{
    try {
        CZipArchive zip;
        zip.Open(archive.GetFilePathString(), CZipArchive::zipOpenReadOnly, 0);
        for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i) {
            CZipFileHeader header;
            zip.GetFileInfo(header, i);
            const CAtlString name = header.GetFileName(true);
            // Seven characters are "sounds" and one separator of either kind. "sounds/a.wav" and
            // "sounds/x/b.mp3" match; "Sounds/a.wav" does not, as case counts here, nor does
            // "media/sounds/a.wav". The bare "sounds/" has length 7 and is skipped for having no
            // file name.
            const CAtlString folder = name.Left(7);
            if (header.IsDirectory() || name.GetLength() <= 7
                || (folder != L"sounds\\" && folder != L"sounds/"))
                continue;
            bool extracted
                = zip.ExtractFile(i, targetFolder(target), false, target.GetFileName(), kBufferSize);
            // An entry that returns false here only moves the search to the next one, whereas an
            // exception ends the search with false.
            if (extracted && target.FileExists()) {
                zip.Close(CZipArchive::afterNormal, false);
                return true;
            }
        }
        zip.Close(CZipArchive::afterNormal, false);
    } catch (...) {
    }
    return false;
}
