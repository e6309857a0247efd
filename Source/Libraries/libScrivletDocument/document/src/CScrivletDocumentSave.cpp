/*
 * Saves or exports a lesson in stages, so that the target is replaced only by a finished
 * container. The container is first built under a temporary name in the working folder; for the
 * zip format this means writing out the document's files, collecting them, packing them and
 * reading the result back. FinishSave then decides whether the write lock moves along, and
 * PublishSavedFile copies the container into an atomic file for the target and commits it. A
 * failing HRESULT from an earlier stage keeps the later ones from touching the target. The stages
 * share m_workingDirectory and m_writeLock, and the archive work is done under fileAccess_mutex.
 */
#include "CScrivletDocument.h"

#include "CAtomicFile.h"
#include "CAutoExportData.h"
#include "CCrashRecovery.h"
#include "CDirectoryManipulator.h"
#include "CGlobalFileSaveErrorInfo.h"
#include "CLinuxFileLock.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CScrivletThemeController.h"
#include "CZipArchive.h"
#include "CZipException.h"
#include "CZipHelper.h"
#include "CompressImageCommand.h"
#include "ILoadSaveProgressNotify.h"
#include "IPublicAttachmentInfo.h"
#include "attachmentsmodel.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"

#include <boost/make_shared.hpp>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Callers pass their own __LINE__, so the recorded position is that of the step that failed and
// not of this helper. It only records: the caller still has to return or remember the failure
// itself.
void saveNote(int line, int code, const CAtlString& text, const COrvanFilePath& zipPath)
{
    CGlobalFileSaveErrorInfo::noteErrorOccurred(
        __FILE__, line, code, text + L" (" + zipPath.GetFilePathString() + L")");
}

// Copies the finished container into out block by block: a save takes the
// same memory whatever the size of the lesson. Only a regular file is
// copied, without following a final link.
HRESULT saveCopyInto(const COrvanFilePath& saved, CAtomicFile& out)
{
    const int fd = ::open(saved.GetFilePathStringA_UTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return E_FAIL;
    struct stat st;
    // The check is made on the open descriptor, so the file examined is the very one that is read
    // below.
    bool copied = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char block[65536];
    off_t total = 0;
    while (copied) {
        const ssize_t got = ::read(fd, block, sizeof block);
        // A read interrupted by a signal has delivered nothing and is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // End of file counts as success only if the bytes read match the size taken at the
            // start, so a file that shrank or grew meanwhile fails the copy. A file of 150000
            // bytes arrives, with full reads, as 65536, 65536 and 18928 bytes before the read of
            // 0. An empty file passes, since 0 equals 0.
            copied = got == 0 && total == st.st_size;
            break;
        }
        total += got;
        // A failed write clears the flag and ends the loop; the descriptor is still closed below.
        copied = out.Write(block, size_t(got));
    }
    ::close(fd);
    return copied ? S_OK : E_FAIL;
}

// What a save answers for the exception it caught: the host gets a failure
// and a save error to show, never the exception. Called inside the handler.
HRESULT saveFailureOfException(int line, const COrvanFilePath& target) noexcept
{
    HRESULT code = E_FAIL;
    try {
        // Rethrows the exception being handled so that its type can be told here. Without an
        // active exception this would end the program, hence the rule that only a handler may call
        // it.
        throw;
    } catch (const std::bad_alloc&) {
        code = E_OUTOFMEMORY;
    } catch (...) {
    }
    // The function is noexcept, so an exception escaping from the note would terminate the
    // process; it is swallowed and the code found above is kept.
    try {
        saveNote(
            line, code, code == E_OUTOFMEMORY ? L"Out of memory while saving: " : L"Save stopped: ", target);
    } catch (...) {
        // The note needs memory too; the failure is answered either way.
    }
    return code;
}

// Removes the container built in the working folder on every way out.
class SaveTemporaryRemover {
public:
    // The path is converted and copied now, so the destructor needs no memory and does not depend
    // on the caller's object.
    explicit SaveTemporaryRemover(const COrvanFilePath& path)
        : m_path(path.GetFilePathStringA_UTF8().GetString())
    {
    }
    // After a normal run FinishSave has already removed the file, and this second unlink just
    // fails unnoticed. It matters when an exception leaves the save before FinishSave is done.
    ~SaveTemporaryRemover() { ::unlink(m_path.c_str()); }
    // A copy would delete the container at the end of its own life, while the original still needs
    // it.
    SaveTemporaryRemover(const SaveTemporaryRemover&) = delete;
    SaveTemporaryRemover& operator=(const SaveTemporaryRemover&) = delete;

private:
    std::string m_path;
};

// Whether new names can be made in the target's folder. Asked of the
// kernel rather than by making a probe file: a save killed meanwhile must
// leave nothing beside the lesson but its own hidden temporary.
bool saveFolderTakesNewNames(const COrvanFilePath& target)
{
    const CAtlStringA folder = target.GetDirectoryPath().GetDirectoryPathStringA_UTF8();
    // Making a name in a folder takes both write and search permission. AT_EACCESS asks for the
    // effective user, the one file creation is judged by. A target without a folder part, such as
    // "a.scrivlet", is checked against the current folder.
    return ::faccessat(AT_FDCWD, folder.IsEmpty() ? "." : folder.GetString(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

// Saves the lesson to the given file, or to m_fileName when none is given. All checks come before
// the container is built, so a refused save has written nothing. In the handler of this function
// try block the locals are already gone: the temporary has been removed by then, and the note can
// name only the parameter file, not chosen.
HRESULT CScrivletDocument::SaveToScrivletFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress,
    bool trimUndoHistory, bool reduceImages, bool skipLockTest)
try {
    COrvanFilePath chosen = file;
    if (chosen.GetFilePathString().IsEmpty())
        chosen = m_fileName;
    if (chosen.GetFilePathString().IsEmpty())
        return E_INVALIDARG;
    // Skipping concerns this test alone; PublishSavedFile still puts a lock on the new file.
    if (!skipLockTest) {
        const HRESULT locked = TestFileLock(chosen);
        if (FAILED(locked))
            return locked;
    }
    // The new file is renamed in beside the target: a folder that cannot
    // take it would mean writing over the old lesson in place.
    if (!saveFolderTakesNewNames(chosen))
        return E_ACCESSDENIED;
    if (m_workingDirectory.IsEmptyPath() || !m_workingDirectory.DirectoryExists())
        return E_FAIL;
    const COrvanFilePath temporary
        = m_workingDirectory.CreateTempFileNameInDirectory(chosen.GetBaseFileName(), L".~svksav");
    if (temporary.GetFilePathString().IsEmpty())
        return E_FAIL;
    const SaveTemporaryRemover removeTemporary(temporary);

    // An unknown format leaves this failure standing, and FinishSave then publishes nothing. Of
    // the three writers only the one for format 0 receives reduceImages.
    HRESULT result = E_UNEXPECTED;
    switch (int(m_saveFormat)) {
    case 0:
        result = Save95ZipFileWorker(temporary, progress, 0, reduceImages);
        break;
    case 1:
        result = Save90File(temporary, progress);
        break;
    case 2:
        result = Save8xFile(temporary, progress);
        break;
    default:
        break;
    }
    result = FinishSave(temporary, chosen, result, true);
    if (FAILED(result))
        return result;
    // Undo history is cut only once the new file is in place, so a failed save leaves it as it
    // was.
    if (trimUndoHistory)
        m_undoRedoManager.EmptyUndoRedoHistory(20);
    m_hasBeenSaved = true;
    return S_OK;
} catch (...) {
    return saveFailureOfException(__LINE__, file);
}

// Writes an export in the zip format whatever m_saveFormat says. Unlike a save it has no fallback
// name, always tests the lock, passes filter 1 without image reduction, and leaves the undo
// history and m_hasBeenSaved alone.
HRESULT CScrivletDocument::SaveToScrivletFileExportFormat(
    const COrvanFilePath& file, ILoadSaveProgressNotify* progress)
try {
    if (file.GetFilePathString().IsEmpty())
        return E_INVALIDARG;
    const HRESULT locked = TestFileLock(file);
    if (FAILED(locked))
        return locked;
    if (!saveFolderTakesNewNames(file))
        return E_ACCESSDENIED;
    if (m_workingDirectory.IsEmptyPath() || !m_workingDirectory.DirectoryExists())
        return E_FAIL;
    const COrvanFilePath temporary
        = m_workingDirectory.CreateTempFileNameInDirectory(file.GetBaseFileName(), L".~svksav");
    if (temporary.GetFilePathString().IsEmpty())
        return E_FAIL;
    const SaveTemporaryRemover removeTemporary(temporary);
    // The worker runs first, as an argument, so FinishSave receives a container that is complete
    // or a result that says otherwise.
    return FinishSave(temporary, file, Save95ZipFileWorker(temporary, progress, 1, false), false);
} catch (...) {
    return saveFailureOfException(__LINE__, file);
}

HRESULT CScrivletDocument::FinishSave(
    const COrvanFilePath& temporary, const COrvanFilePath& target, HRESULT written, bool lessonFile)
{
    // S_FALSE means nothing was written.
    HRESULT result = written == S_FALSE ? E_FAIL : written;
    // S_FALSE had to be turned into a failure above because SUCCEEDED accepts it, and a container
    // that was not written would have gone on to be published.
    if (SUCCEEDED(result)) {
        // A save's file is the lesson's from now on, whatever its name (the
        // host names it afterwards): the lock goes with it. An export takes
        // the lock only when it replaces the lesson's own file;
        // "Lesson.scrivlet" beside "lesson.scrivlet" is another file.
        const CLinuxFileLock* own = dynamic_cast<const CLinuxFileLock*>(m_writeLock.get());
        // The target is the lesson's own file if our lock is held on it or, failing that, if its
        // path equals m_fileName exactly. The empty name is excluded because an unnamed lesson has
        // no file of its own.
        const bool ownFile = (own && own->HoldsLockOn(target))
            || (!m_fileName.GetFilePathString().IsEmpty()
                && m_fileName.GetFilePathString() == target.GetFilePathString());
        result = PublishSavedFile(temporary, target, lessonFile || (ownFile && !IsRecoveredFile()));
    }
    ::unlink(temporary.GetFilePathStringA_UTF8());
    // Other success codes are folded into S_OK, so callers see either S_OK or a failure.
    return FAILED(result) ? result : S_OK;
}

// Puts the finished container in the target's place. Up to Commit every failure leaves m_writeLock
// untouched, so the document goes on holding whatever lock it had.
HRESULT CScrivletDocument::PublishSavedFile(
    const COrvanFilePath& saved, const COrvanFilePath& target, bool moveLock)
{
    CAtomicFile out;
    if (!out.Open(std::string(target.GetFilePathStringA_UTF8()))) {
        saveNote(__LINE__, E_ACCESSDENIED, L"Failed to create the lesson file: ", target);
        return E_ACCESSDENIED;
    }
    if (FAILED(saveCopyInto(saved, out))) {
        out.Discard();
        saveNote(__LINE__, E_FAIL, L"Failed to write the lesson file: ", target);
        return E_FAIL;
    }
    boost::shared_ptr<CLinuxFileLock> lock;
    if (moveLock) {
        // Locked while still hidden, so no other writer can take the lesson
        // between its appearance and our lock.
        if (fflush(out.File()) != 0) {
            out.Discard();
            return E_FAIL;
        }
        lock = boost::make_shared<CLinuxFileLock>();
        // The lock gets a descriptor of its own, since the stream's belongs to out. Both refer to
        // the same open file, so the lock's descriptor still denotes the lesson after the file has
        // received its final name.
        const int descriptor = ::fcntl(fileno(out.File()), F_DUPFD_CLOEXEC, 0);
        if (!lock->Adopt(descriptor, target)) {
            out.Discard();
            return E_ACCESSDENIED;
        }
    }
    if (!out.Commit()) {
        saveNote(__LINE__, E_FAIL, L"Failed to put the lesson file in place: ", target);
        return E_FAIL;
    }
    // The old lock is given up only after the commit succeeded; until then the previous file stays
    // in place and locked.
    if (moveLock) {
        ReleaseWriteLockOnFile();
        m_writeLock = lock;
    }
    return S_OK;
}

// Brings the working folder up to date, lists what belongs in the container and hands the list to
// Zip95FileCollectionSaver. The order matters: pages and document files must be on disk before
// they are collected and packed.
HRESULT CScrivletDocument::Save95ZipFileWorker(
    const COrvanFilePath& zipPath, ILoadSaveProgressNotify* progress, int filter, bool reduceImages)
{
    if (!m_tempFileManager || !m_pageListModel || !m_crashRecovery)
        return E_UNEXPECTED;
    HRESULT result = WriteAllRecoveryPages(reduceImages);
    if (FAILED(result))
        return result;
    result = m_crashRecovery->WriteOutDocumentFiles();
    if (FAILED(result))
        return result;
    m_recovered = false;
    m_autoExportData.SaveToFile(m_workingDirectory.CreateFilePath(L"settings.xml"));

    CAtlArray<COrvanFilePath> files;
    CAtlArray<COrvanDirectoryPath> flashFolders;
    CAtlArray<COrvanDirectoryPath> modelFolders;
    m_tempFileManager->CalculateUsedFiles(m_pageListModel, files, flashFolders, modelFolders);
    // These three are listed without asking whether they exist. The packer treats them as
    // essential, so one that cannot be added fails the save, whereas the preview is listed only
    // when present.
    files.Add(m_workingDirectory.CreateFilePath(L"settings.xml"));
    files.Add(m_workingDirectory.CreateFilePath(L"imsmanifest.xml"));
    files.Add(m_workingDirectory.CreateFilePath(L"metadata.xml"));
    const COrvanFilePath preview = m_workingDirectory.CreateFilePath(L"preview.png");
    if (preview.FileExists())
        files.Add(preview);
    const COrvanFilePath rdf = m_workingDirectory.CreateFilePath(L"metadata.rdf");
    const COrvanFilePath assessment = m_workingDirectory.CreateFilePath(L"assessment.xml");
    // With filter 1 the RDF is not written anew, but a metadata.rdf already in the folder is still
    // picked up below.
    if (filter != 1 && m_rdf)
        m_rdf->serializeRdfToFile(rdf.GetFilePathString());
    if (m_xml)
        m_xml->serializeXmlToFile(assessment.GetFilePathString());
    const COrvanFilePath submission = m_workingDirectory.CreateFilePath(L"submission.xml");
    // Existence is tested after the two serializers have run, so files they have just created are
    // included.
    for (const COrvanFilePath& optional : { assessment, submission, rdf }) {
        if (optional.FileExists())
            files.Add(optional);
    }
    CAtlArray<PAGE_ID> pages;
    unsigned long progressTotal = (unsigned long)GetPageFileNames(files, pages);
    // Runs before the attachments are listed, so attached files are not handed to the compressor.
    if (reduceImages) {
        CAtlArray<CComPtr<IAnnotation4Base>> objects;
        objects.Add(CComPtr<IAnnotation4Base>());
        OrvanCompressImage::CCompressImageCommand::CompressAllImages(files, objects);
    }
    if (m_attachmentsModel) {
        CAtlArray<tagATTACHMENT_ID> ids;
        m_attachmentsModel->GetAttachmentIDs(ids);
        for (size_t i = 0; i < ids.GetCount(); ++i) {
            // Counted before the attachment is looked up, so entries that add no file still weigh
            // in the total. The packer spreads this total over the items it really has.
            ++progressTotal;
            boost::shared_ptr<IPublicAttachmentInfo> info;
            if (FAILED(m_attachmentsModel->GetAttachmentInfo(ids[i], &info)) || !info)
                continue;
            if (int(info->GetAttachmentType()) == 0)
                files.Add(COrvanFilePath(info->GetHREF()));
        }
    }
    return Zip95FileCollectionSaver(
        zipPath, progress, files, progressTotal, flashFolders, modelFolders, pages);
}

// Packs the collected files, folders and themes into zipPath and then tests the result. Most
// problems with single items are noted and packing goes on; a failure of an essential file is kept
// in failed and returned at the end, so one run records all such problems. A missing target folder
// gives S_FALSE, which FinishSave treats as a failure.
HRESULT CScrivletDocument::Zip95FileCollectionSaver(const COrvanFilePath& zipPath,
    ILoadSaveProgressNotify* progress, CAtlArray<COrvanFilePath>& files, unsigned long progressTotal,
    CAtlArray<COrvanDirectoryPath>& flashFolders, CAtlArray<COrvanDirectoryPath>& modelFolders,
    CAtlArray<PAGE_ID>& pages)
{
    if (!zipPath.GetDirectoryPath().DirectoryExists())
        return S_FALSE;
    const CAtlString wd = m_workingDirectory.GetDirectoryPathString();
    CZipArchive zip;
    try {
        // The mutex is taken for each archive step and released before progress is reported. It is
        // not recursive, so a callback that needed it would otherwise block forever.
        std::lock_guard<std::mutex> guard(fileAccess_mutex);
        if (!zip.Open(zipPath.GetFilePathString().GetString(), CZipArchive::zipCreate, 0)) {
            saveNote(__LINE__, E_FAIL, L"Failed to create repository: ", zipPath);
            return E_FAIL;
        }
    } catch (CZipException&) {
        saveNote(__LINE__, E_FAIL, L"Failed to create repository: ", zipPath);
        return E_FAIL;
    }
    zip.SetRootPath(wd.GetString());
    // The working folder is private, its files often 0600: others who
    // unpack the lesson must be able to read every entry.
    zip.SetPortableModes(true);

    CAtlString reductionFolderText;
    OrvanCompressImage::CCompressImageCommand::getTempImageDirectoryPath(reductionFolderText);
    const COrvanDirectoryPath reductionFolder(reductionFolderText);
    const size_t items = files.GetCount() + flashFolders.GetCount() + modelFolders.GetCount();
    // Scales items to the announced total. With a total of 12, 24 items and 10 pages, each item
    // adds 0.5: after three items the sum 1.5 rounds to page 2, and after twenty it is 10,
    // reported as item 0. No items gives a step of 0 instead of a division by zero.
    const float step = items ? float(progressTotal) / float(items) : 0.0f;
    float sum = 0.0f;
    const int pageCount = int(pages.GetCount());
    auto report = [&]() -> HRESULT {
        if (!progress)
            return S_OK;
        sum += step;
        const int index = int(sum + 0.5f);
        return index < pageCount ? progress->OnPageProgress(index)
                                 : progress->OnItemProgress(index - pageCount);
    };
    // A failure of these files leaves a lesson that cannot be opened.
    auto essential = [&](const COrvanFilePath& file) {
        const CAtlString name = file.GetFileName();
        if (name == L"imsmanifest.xml" || name == L"metadata.xml" || name == L"settings.xml")
            return true;
        // Only pages directly in the working folder count: "page3.svg" there is essential, the
        // same name in a subfolder is not.
        return name.Left(4) == L"page" && name.Right(4) == L".svg"
            && file.GetDirectoryPath().IsEqualPath(m_workingDirectory);
    };
    HRESULT failed = S_OK;
    // Used when progress answers with a failure. The archive is closed as broken off rather than
    // completed, and the failure returned keeps FinishSave from publishing it.
    auto abandon = [&](HRESULT why) {
        zip.Close(CZipArchive::afterException);
        return why;
    };

    for (size_t i = 0; i < files.GetCount(); ++i) {
        const COrvanFilePath& file = files[i];
        const bool image = OrvanCompressImage::CCompressImageCommand::IsCompressibleImageType(file)
            && file.GetBaseFileName() != L"preview";
        // Files must lie in the working folder. Images may also come from the compressor's
        // temporary folder, but only if that path is known.
        const bool inside = m_workingDirectory.ContainsRealPath(file)
            || (image && !reductionFolderText.IsEmpty() && reductionFolder.ContainsRealPath(file));
        if (!inside) {
            saveNote(
                __LINE__, E_FAIL, L"File outside the lesson left out: " + file.GetFilePathString(), zipPath);
            // A stray file, such as an attachment stored elsewhere, is merely left out; only an
            // essential one makes the save fail.
            if (essential(file))
                failed = E_FAIL;
        } else if (file.IsDirectory()) {
            std::lock_guard<std::mutex> guard(fileAccess_mutex);
            if (!CZipHelper::AddFolderToZip(&zip, COrvanDirectoryPath(file.GetFilePathString())))
                saveNote(__LINE__, E_FAIL, L"Failed to add folder: " + file.GetFilePathString(), zipPath);
        } else {
            COrvanDirectoryPath root = m_workingDirectory;
            if (image) {
                // The root becomes the parent of the image's folder, so the entry keeps just that
                // folder's name. A reduced image at "/tmp/r/images/a.png" gets the root "/tmp/r"
                // and is stored as "images/a.png", the same entry as one from "images" in the
                // working folder.
                root = file.GetDirectoryPath();
                root.RemoveLastSubdirectoryFromPath();
            }
            bool added = false;
            {
                std::lock_guard<std::mutex> guard(fileAccess_mutex);
                zip.SetRootPath(root.GetDirectoryPathString().GetString());
                CZipAddNewFileInfo info(file.GetFilePathString().GetString(), false);
                info.m_iComprLevel = 6;
                info.m_iOptionFlags = 1;
                try {
                    added = zip.AddNewFile(info);
                } catch (CZipException&) {
                    added = false;
                }
                // Put back even after an exception, which is caught just above, because the root
                // is archive state and the next item expects the working folder.
                zip.SetRootPath(wd.GetString());
            }
            if (!added) {
                saveNote(__LINE__, E_FAIL, L"Failed to add file: " + file.GetFilePathString(), zipPath);
                if (essential(file))
                    failed = E_FAIL;
            }
        }
        // Reported for items left out as well, so the sum still reaches the total. A negative
        // answer stops the packing.
        const HRESULT step = report();
        if (step < 0)
            return abandon(step);
    }
    // Flash and 3D folders are treated alike; the list pointer serves later to choose the wording
    // of the note. A folder left out or not added does not fail the save.
    for (CAtlArray<COrvanDirectoryPath>* list : { &flashFolders, &modelFolders }) {
        for (size_t i = 0; i < list->GetCount(); ++i) {
            const COrvanDirectoryPath& folder = (*list)[i];
            if (!m_workingDirectory.ContainsRealPath(folder)) {
                saveNote(__LINE__, E_FAIL,
                    L"Folder outside the lesson left out: " + folder.GetDirectoryPathString(), zipPath);
            } else {
                std::lock_guard<std::mutex> guard(fileAccess_mutex);
                if (!CZipHelper::AddFolderToZip(&zip, folder))
                    saveNote(__LINE__, E_FAIL,
                        CAtlString(list == &flashFolders ? L"Failed to add flash folder: "
                                                         : L"Failed to add 3D file folder: ")
                            + folder.GetDirectoryPathString(),
                        zipPath);
            }
            const HRESULT step = report();
            if (step < 0)
                return abandon(step);
        }
    }

    COrvanDirectoryPath themes = m_workingDirectory;
    themes.AddDirectoryToPath(L"themes");
    // The folder is emptied and made anew so that themes from an earlier save do not get into the
    // container. Without a theme controller it stays empty.
    if (themes.DirectoryExists())
        CDirectoryManipulator::RemoveDirectoryAndContents(themes);
    CDirectoryManipulator::CreateDirectory(themes);
    if (m_themeController)
        m_themeController->SaveThemes(themes);

    // This guard lasts to the end of the function and covers closing and testing too, so nothing
    // below may take the mutex again.
    std::lock_guard<std::mutex> guard(fileAccess_mutex);
    if (!CZipHelper::AddFolderToZip(&zip, themes))
        saveNote(
            __LINE__, E_FAIL, L"Failed to add theme folder: " + themes.GetDirectoryPathString(), zipPath);
    try {
        // Closing writes the zip's central directory, without which the entries cannot be found;
        // an exception here therefore fails the save at once.
        zip.Close();
    } catch (CZipException&) {
        saveNote(__LINE__, E_FAIL, L"Failed to write repository: ", zipPath);
        return E_FAIL;
    }
    // What was written is read back whole before it may replace anything.
    CZipArchive check;
    try {
        if (!check.Open(zipPath.GetFilePathString().GetString(), CZipArchive::zipOpenReadOnly, 0)) {
            saveNote(__LINE__, E_FAIL, L"Failed to open created repository: ", zipPath);
            return E_FAIL;
        }
        // Only files are counted. A container holding nothing but folder entries is as much a
        // failure as an empty one.
        ZIP_INDEX_TYPE entries = 0;
        for (ZIP_INDEX_TYPE i = 0; i < check.GetCount(); ++i) {
            CZipFileHeader header;
            if (check.GetFileInfo(header, i) && !header.IsDirectory())
                ++entries;
        }
        if (entries == 0) {
            saveNote(__LINE__, 4306, L"Repository contains no files.", zipPath);
            failed = E_FAIL;
        }
        for (ZIP_INDEX_TYPE i = 0; i < check.GetCount(); ++i) {
            CZipFileHeader header;
            if (!check.GetFileInfo(header, i) || header.IsDirectory())
                continue;
            // Unpacks the entry in blocks of 65536 bytes and checks it against the stored
            // checksum. The loop goes on after a bad entry, so each one is noted.
            if (!check.TestFile(i, 65536)) {
                saveNote(__LINE__, E_FAIL,
                    L"Repository testFile returned false. File index: "
                        + CAtlString(std::to_wstring(i).c_str()),
                    zipPath);
                failed = E_FAIL;
            }
        }
        check.Close();
    } catch (CZipException&) {
        saveNote(__LINE__, E_FAIL, L"Exception thrown when repository open: ", zipPath);
        return E_FAIL;
    }
    // S_OK only if no essential file failed and the test found nothing wrong; FinishSave publishes
    // on that answer.
    return failed;
}
