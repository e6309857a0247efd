// Crash recovery: what the working folder holds as the lesson changes, and
// what stays there when a write fails.

#include "CCrashRecovery.h"
#include "CScrivletRdf.h"
#include "CWorkingFolderLock.h"
#include "CrashRecoveryTestLesson.h"
#include "IDocumentUIState.h"
#include "IScrivPageModel.h"

#include <QDir>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using crashrecoverytest::Lesson;
using crashrecoverytest::Page;

namespace {

// Recovery writes are started here in two ways: through the lesson, by calling the document or
// raising its notifier's events, and through a CCrashRecovery that a test builds over the lesson's
// folder or a scratch folder. The result is then read back from three places: the files on disk,
// the dirty flags of pages, manifest and metadata, and the save errors that notes() hands over. A
// successful write clears its flag and a failed one leaves it set, so that a later write tries
// again. Since notes() and the flags carry over from step to step, tests reset them before the
// step they measure.
class CrashRecovery : public Lesson { };

// A folder below the lesson's own, for a recovery object of its own.
COrvanDirectoryPath CrashRecoveryScratch(const QString& lessonFolder, const char* name)
{
    const QString made = lessonFolder + "/" + name;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand
    // in a function that returns one.
    EXPECT_TRUE(QDir().mkpath(made));
    return COrvanDirectoryPath(CAtlString(made.toStdWString().c_str()));
}

bool CrashRecoveryTouch(const QString& file)
{
    // Makes missing parent folders, so a name such as images/a.png works in an empty scratch
    // folder. The result can be ignored: without the folder the open below fails and the caller
    // gets false.
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write("x", 1) == 1;
}

TEST_F(CrashRecovery, SuggestedPageIdentifierIsTheFirstWithoutFile)
{
    struct Case {
        std::vector<int> present;
        const char* expected;
    };
    // The number is the lowest free one, not the count of files or the highest plus one: with
    // page0 and page2 present the answer is page1, and with 0, 1 and 2 present it is page3.
    const std::vector<Case> cases
        = { { {}, "page0.svg" }, { { 0, 2 }, "page1.svg" }, { { 0, 1, 2 }, "page3.svg" } };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A folder for each case (ids0, ids1, ids2) keeps the files of one case from counting in
        // the next.
        const COrvanDirectoryPath scratch = CrashRecoveryScratch(folder, ("ids" + std::to_string(i)).c_str());
        const QString where = QString::fromWCharArray(scratch.GetDirectoryPathString().GetString());
        for (int number : cases[i].present)
            ASSERT_TRUE(CrashRecoveryTouch(where + QString("/page%1.svg").arg(number)));
        CCrashRecovery recovery(nullptr, scratch);
        EXPECT_EQ(crashrecoverytest::Text(recovery.SuggestUniquePageID()), cases[i].expected) << i;
    }
}

TEST_F(CrashRecovery, PageWritesFollowTheDirtyFlag)
{
    const PAGE_ID first = Page(0);
    const PAGE_ID second = addPage();
    ASSERT_FALSE(second.IsEmpty());
    struct Case {
        const char* name;
        bool dirty;
        std::function<HRESULT(CScrivletDocument&, const PAGE_ID&)> write;
        bool written;
    };
    // The first two cases write just the second page, and the flag decides. The third goes through
    // WriteAllRecoveryPages, which writes the page although its flag is clean.
    const std::vector<Case> cases = {
        { "clean page", false,
            [](CScrivletDocument& d, const PAGE_ID& p) {
                // No result is taken from this call, so the S_OK below merely fits the common
                // signature. The files and flags checked in the loop are what judge these cases.
                d.WriteOutPage(p, false);
                return S_OK;
            },
            false },
        { "dirty page", true,
            [](CScrivletDocument& d, const PAGE_ID& p) {
                d.WriteOutPage(p, false);
                return S_OK;
            },
            true },
        { "clean page before a save", false,
            [](CScrivletDocument& d, const PAGE_ID&) { return d.WriteAllRecoveryPages(false); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const PAGE_ID& page : { first, second }) {
            // Flags and files are put back for both pages in every round, since the round before
            // may have cleaned the one and written the other.
            controller(page)->SetDirty(c.dirty);
            remove(QString::fromWCharArray(page.GetText().GetString()));
        }
        document->SetManifestDirty(false);
        remove("imsmanifest.xml");
        EXPECT_EQ(c.write(*document, second), S_OK);
        EXPECT_EQ(exists(QString::fromWCharArray(second.GetText().GetString())), c.written);
        // Clean after all three cases, for different reasons: the first never set the flag, the
        // second cleared it by writing, and the third wrote without it being set.
        EXPECT_FALSE(controller(second)->IsDirty());
        // A page written makes the manifest dirty, and the document files
        // written with it clean it again.
        EXPECT_EQ(exists("imsmanifest.xml"), c.written && std::string(c.name) != "clean page before a save");
        EXPECT_TRUE(notes().empty());
    }
}

TEST_F(CrashRecovery, ManifestFollowsItsDirtyFlag)
{
    remove("imsmanifest.xml");
    document->SetManifestDirty(false);
    // Shares the document and folder with the lesson, but its steps are called one at a time, so
    // the moment at which the manifest is written can be seen.
    CCrashRecovery own(document.get(), document->GetWorkingDirectory());
    EXPECT_EQ(own.WriteOutDocumentFiles(), S_OK);
    EXPECT_FALSE(exists("imsmanifest.xml"));
    controller(Page(0))->SetDirty(true);
    // Writing the page here just marks the manifest dirty. The file itself appears with the next
    // WriteOutDocumentFiles, which also clears the mark.
    EXPECT_EQ(own.WriteOutPage(Page(0), false), S_OK);
    EXPECT_TRUE(document->IsManifestDirty());
    EXPECT_EQ(own.WriteOutDocumentFiles(), S_OK);
    EXPECT_TRUE(exists("imsmanifest.xml"));
    EXPECT_TRUE(exists("metadata.xml"));
    EXPECT_TRUE(exists("preview.png"));
    EXPECT_FALSE(document->IsManifestDirty());
    EXPECT_TRUE(notes().empty());
}

TEST_F(CrashRecovery, ResponseMetadataIsWrittenWhenDirtyAndStaysDirtyWhenItFails)
{
    CCrashRecovery own(document.get(), document->GetWorkingDirectory());
    // The same object that the recovery reaches through the document, so setting its flag here
    // decides what the next write does.
    const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
    remove("metadata.rdf");
    // With a clean flag the missing file is not made again, and skipping it still counts as
    // success.
    EXPECT_EQ(own.WriteOutDocumentFiles(), S_OK);
    EXPECT_FALSE(exists("metadata.rdf"));
    rdf->setDirty();
    EXPECT_EQ(own.WriteOutDocumentFiles(), S_OK);
    EXPECT_TRUE(exists("metadata.rdf"));
    EXPECT_FALSE(rdf->isDirty());
    EXPECT_TRUE(notes().empty());

    // A folder that is gone: the step fails, is noted and is tried again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    rdf->setDirty();
    EXPECT_EQ(own.WriteOutDocumentFiles(), E_FAIL);
    EXPECT_TRUE(rdf->isDirty());
    // The whole text is compared, including the two spaces after "in", and a second note from the
    // same call would fail the test too.
    EXPECT_EQ(notes(),
        std::vector<std::string> {
            "WriteOutFileMetadataRdf() failed in  CCrashRecovery::WriteOutDocumentFiles" });
}

TEST_F(CrashRecovery, PageFileNamesInPageOrder)
{
    const PAGE_ID second = addPage();
    CAtlArray<COrvanFilePath> files;
    CAtlArray<PAGE_ID> pages;
    // An entry put in beforehand shows that names are appended and that the return value counts
    // just the new ones: 2 returned, 3 in the array. The page list starts empty, so pages[1]
    // belongs to files[2].
    files.Add(COrvanFilePath(CAtlString(L"/kept")));
    EXPECT_EQ(document->GetPageFileNames(files, pages), 2);
    ASSERT_EQ(files.GetCount(), 3u);
    ASSERT_EQ(pages.GetCount(), 2u);
    EXPECT_EQ(pages[1], second);
    EXPECT_EQ(files[0].GetFilePathString(), CAtlString(L"/kept"));
    EXPECT_TRUE(
        files[1].IsEqualPath(document->GetWorkingDirectory().CreateFilePath(CAtlString(L"page0.svg"))));
    EXPECT_TRUE(files[2].IsEqualPath(document->GetWorkingDirectory().CreateFilePath(second.GetText())));
}

TEST_F(CrashRecovery, SwitchingPagesWritesThePageLeft)
{
    const PAGE_ID a = Page(0);
    const PAGE_ID b = addPage();
    struct Case {
        const char* name;
        PAGE_ID previous;
        PAGE_ID current;
        bool writesA;
        bool writesB;
    };
    // The page left is written, and the page arrived at is written just when there was none
    // before. From B to A therefore writes B alone, while from an empty identifier to B writes B.
    const std::vector<Case> cases = {
        { "A to B", a, b, true, false },
        { "B to A", b, a, false, true },
        { "first page shown", PAGE_ID(), b, false, true },
        { "nothing to nothing", PAGE_ID(), PAGE_ID(), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const PAGE_ID& page : { a, b }) {
            // Both pages are dirty in every case, so a missing file means that the switch passed
            // the page over and not that it had nothing to write.
            controller(page)->SetDirty(true);
            remove(QString::fromWCharArray(page.GetText().GetString()));
        }
        document->GetNotifier()->CurrentPageChanged(c.previous, c.current);
        EXPECT_EQ(exists("page0.svg"), c.writesA);
        EXPECT_EQ(exists(QString::fromWCharArray(b.GetText().GetString())), c.writesB);
        EXPECT_TRUE(notes().empty());
    }
    // The view state's own switch is heard the same way.
    controller(a)->SetDirty(true);
    remove("page0.svg");
    // Brings page a into view first, so that the second call is the one that leaves it.
    document->GetDocUIState()->SetCurrentPage(a, true, false);
    document->GetDocUIState()->SetCurrentPage(b, true, false);
    EXPECT_TRUE(exists("page0.svg"));
}

TEST_F(CrashRecovery, AttachmentsComingAndGoingRewriteTheManifest)
{
    remove("imsmanifest.xml");
    // The test sets no dirty flag and makes no attachment file: the event alone has to bring the
    // manifest back.
    document->GetNotifier()->AttachmentAdded(
        tagATTACHMENT_ID(CAtlString(L"attachments/a.txt")), POINTER_ID());
    ASSERT_TRUE(exists("imsmanifest.xml"));
    // Removed again, so that the file found at the end can come from the deletion event alone.
    remove("imsmanifest.xml");
    document->GetNotifier()->AttachmentDeleted(
        tagATTACHMENT_ID(CAtlString(L"attachments/a.txt")), POINTER_ID());
    EXPECT_TRUE(exists("imsmanifest.xml"));
    EXPECT_TRUE(notes().empty());
}

TEST_F(CrashRecovery, DestructionEmptiesTheFolderAndRemovalDeletesIt)
{
    for (bool remove : { false, true }) {
        const COrvanDirectoryPath scratch = CrashRecoveryScratch(folder, remove ? "removed" : "emptied");
        const QString where = QString::fromWCharArray(scratch.GetDirectoryPathString().GetString());
        ASSERT_TRUE(CrashRecoveryTouch(where + "/page0.svg"));
        ASSERT_TRUE(CrashRecoveryTouch(where + "/images/a.png"));
        {
            // The inner block ends the recovery's life before the checks, because its destructor
            // is what empties the folder. A folder already removed must not come back at that
            // point.
            CCrashRecovery recovery(nullptr, scratch);
            if (remove) {
                EXPECT_TRUE(recovery.removeCrashRecoveryFolder());
            }
        }
        EXPECT_EQ(QFileInfo::exists(where), !remove);
        if (!remove) {
            // Without NoDotAndDotDot the list would hold "." and ".." and never be empty.
            // AllEntries also covers the images folder, so subfolders have to go as well.
            EXPECT_TRUE(QDir(where).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        }
    }
}

TEST_F(CrashRecovery, AFolderAnotherLessonHoldsIsNeverEmptied)
{
    const COrvanDirectoryPath scratch = CrashRecoveryScratch(folder, "held");
    const QString where = QString::fromWCharArray(scratch.GetDirectoryPathString().GetString());
    ASSERT_TRUE(CrashRecoveryTouch(where + "/page0.svg"));
    // Taken before the recovery is built and kept until the test ends, so the folder is held
    // elsewhere both when removal is asked for and when the destructor runs. The one check after
    // the block covers both.
    const CWorkingFolderLock other(scratch);
    ASSERT_TRUE(other.IsHeld());
    {
        CCrashRecovery recovery(nullptr, scratch);
        EXPECT_FALSE(recovery.removeCrashRecoveryFolder());
    }
    EXPECT_TRUE(QFileInfo::exists(where + "/page0.svg"));
}

TEST_F(CrashRecovery, DocumentRemovesItsOwnFolder)
{
    // Goes through the document, whose own hold on the folder does not stop the removal, unlike a
    // hold by another lesson.
    EXPECT_TRUE(document->cleanRecoveryFolder());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CrashRecovery, APageThatCannotBeWrittenKeepsItsFileAndStaysDirty)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    controller(Page(0))->SetDirty(true);
    ASSERT_EQ(document->WriteAllRecoveryPages(false), S_OK);
    const QByteArray old = read("page0.svg");
    ASSERT_FALSE(old.isEmpty());
    // Changes the page after the good write, so the old bytes and the ones now due differ and a
    // partial overwrite would show.
    addBox(Page(0));
    const QByteArray folderName = folder.toUtf8();
    // The file mode stops writing in place, and the folder mode stops making a new file there or
    // renaming one over the old. Both are needed to close either way of saving.
    ASSERT_EQ(::chmod(path("page0.svg").toUtf8().constData(), 0400), 0);
    ASSERT_EQ(::chmod(folderName.constData(), 0500), 0);
    notes();
    // The result is kept and checked after the modes are restored. An ASSERT that failed in
    // between would leave the test at once, with a folder that cannot be cleaned up.
    const HRESULT written = document->WriteAllRecoveryPages(false);
    ::chmod(folderName.constData(), 0700);
    ::chmod(path("page0.svg").toUtf8().constData(), 0600);
    // A failed HRESULT has its top bit set and is negative as a signed number, so this accepts
    // whichever error code the system gave.
    EXPECT_LT(written, 0);
    EXPECT_EQ(read("page0.svg"), old);
    EXPECT_TRUE(controller(Page(0))->IsDirty());
    const std::vector<std::string> noted = notes();
    ASSERT_FALSE(noted.empty());
    EXPECT_NE(noted.back().find("page0.svg"), std::string::npos) << noted.back();
}

TEST_F(CrashRecovery, AnObjectThatFailsToSaveKeepsTheOldPageAndIsNoted)
{
    controller(Page(0))->SetDirty(true);
    ASSERT_EQ(document->WriteAllRecoveryPages(false), S_OK);
    const QByteArray old = read("page0.svg");
    // The box still writes its XML and then answers with this code, so the page fails after part
    // of its content has been produced.
    addBox(Page(0))->saveResult = HRESULT(0x80070070); // no space
    notes();
    EXPECT_EQ(document->WriteAllRecoveryPages(false), HRESULT(0x80070070));
    EXPECT_EQ(read("page0.svg"), old);
    EXPECT_TRUE(controller(Page(0))->IsDirty());
    std::list<CGlobalFileSaveErrorInfo::Entry> entries;
    // Starts a fresh collection and fails the same write once more, to look at whole entries where
    // notes() gives just their texts. An entry nests as code, then text, then source file name.
    CGlobalFileSaveErrorInfo::beginFileSave();
    document->WriteAllRecoveryPages(false);
    ASSERT_TRUE(CGlobalFileSaveErrorInfo::endFileSave(entries));
    EXPECT_EQ(entries.front().first, int(0x80070070));
    EXPECT_STREQ(entries.front().second.second.first, "xmlpage.cpp");
}

TEST_F(CrashRecovery, BadInputIsNotedNotThrown)
{
    CCrashRecovery own(document.get(), document->GetWorkingDirectory());
    // The lesson has no page77.svg, so no controller is found and each of the two calls leaves its
    // own note.
    EXPECT_EQ(own.WriteOutPage(Page(77), false), E_POINTER);
    EXPECT_EQ(own.WriteRecoveryPageWhenSave(Page(77), false), E_POINTER);
    EXPECT_EQ(notes(),
        (std::vector<std::string> { "NULL pointer pController in CCrashRecovery::WriteOutPage() page77.svg",
            "WriteRecoveryPageWhenSavepController == NULL on page: page77.svg" }));
    // Without a document the error code depends on the call: E_POINTER or E_INVALIDARG. The four
    // failures leave two notes between them, counted from empty because notes() was read just
    // above.
    CCrashRecovery orphan(nullptr, document->GetWorkingDirectory());
    EXPECT_EQ(orphan.WriteOutPage(Page(0), false), E_POINTER);
    EXPECT_EQ(orphan.WriteRecoveryPage(Page(0)), E_INVALIDARG);
    EXPECT_EQ(orphan.OnAttachmentsChanged(), E_INVALIDARG);
    EXPECT_EQ(orphan.WriteOutDocumentFiles(), E_POINTER);
    EXPECT_EQ(notes().size(), 2u);
}

TEST_F(CrashRecovery, AFolderRemovedUnderTheLessonFailsItsWrites)
{
    ASSERT_TRUE(QDir(folder).removeRecursively());
    controller(Page(0))->SetDirty(true);
    document->SetManifestDirty(true);
    // The event returns nothing, so its failure shows in the flags, which must both stay set.
    EXPECT_NO_THROW(document->GetNotifier()->CurrentPageChanged(Page(0), PAGE_ID()));
    EXPECT_TRUE(controller(Page(0))->IsDirty());
    EXPECT_TRUE(document->IsManifestDirty());
    EXPECT_LT(document->WriteAllRecoveryPages(false), 0);
    EXPECT_FALSE(notes().empty());
    // A failed write must not make the folder again as a side effect.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
