// The document: construction with every component, identifiers and
// counters, the tool manager's images folder, release of everything with
// the last pointer, names, the dirty and auto-export marks, the binder
// identifier, and the working folders a document makes and removes.

#include "CScrivletDocument.h"

#include "Assessment/IAssessmentManager.h"
#include "CCrashRecovery.h"
#include "CDirectoryManipulator.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CScrivletThemeController.h"
#include "IAttachmentsController.h"
#include "IAttachmentsModel.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivletThemeController.h"
#include "IUndoRedoManager.h"
#include "MakeTestLesson.h"
#include "PrivateDirectory.h"
#include "RecordingSVManager.h"
#include "RecordingToolManager.h"
#include "ScopedToolManager.h"
#include "pagelistcontroller.h"
#include "tempfilemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The factory call alone, with no Initialize after it, so a test can look at the document
// beforehand and make that call itself.
boost::shared_ptr<CScrivletDocument> MakeUninitialisedLesson()
{
    return CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
        CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
}

// Leaves an empty file at the path the document itself gives for the page. The ASSERT returns from
// this helper only, so after a failed open the failure is recorded but the calling test runs on.
void TouchPageFile(const boost::shared_ptr<CScrivletDocument>& document, const wchar_t* name)
{
    QFile file(QString(document->GetNameOfPageFile(PAGE_ID(name)).GetFilePathString()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << QString::fromWCharArray(name).toStdString();
}

// Each getter's answer as a plain pointer, asked twice.
struct Getter {
    // Names the table row in the failure trace.
    const char* name;
    // Plain const void* lets getters of unrelated types share one table. The smart pointer a
    // getter returns is gone once the lambda ends, so the result serves for comparing addresses
    // and must not be used to reach the object.
    std::function<const void*(CScrivletDocument&)> get;
};

// Smart pointers are unwrapped with get(), while GetNotifier and GetUndoRedoManager already hand
// out plain pointers. A new component getter needs a row here to be covered by the one-instance
// test.
std::vector<Getter> Getters()
{
    return {
        { "GetDocUIState", [](CScrivletDocument& d) -> const void* { return d.GetDocUIState().get(); } },
        { "GetNotifier", [](CScrivletDocument& d) -> const void* { return d.GetNotifier(); } },
        { "GetRdf", [](CScrivletDocument& d) -> const void* { return d.GetRdf().get(); } },
        { "GetXml", [](CScrivletDocument& d) -> const void* { return d.GetXml().get(); } },
        { "GetAssessmentManager",
            [](CScrivletDocument& d) -> const void* { return d.GetAssessmentManager().get(); } },
        { "GetPageListModel",
            [](CScrivletDocument& d) -> const void* { return d.GetPageListModel().get(); } },
        { "GetPageListController",
            [](CScrivletDocument& d) -> const void* { return d.GetPageListController().get(); } },
        { "GetGroupListModel",
            [](CScrivletDocument& d) -> const void* { return d.GetGroupListModel().get(); } },
        { "GetGroupListController",
            [](CScrivletDocument& d) -> const void* { return d.GetGroupListController().get(); } },
        { "GetThemeController",
            [](CScrivletDocument& d) -> const void* { return d.GetThemeController().get(); } },
        { "GetUndoRedoManager", [](CScrivletDocument& d) -> const void* { return d.GetUndoRedoManager(); } },
        { "GetTempFileManager",
            [](CScrivletDocument& d) -> const void* { return d.GetTempFileManager().get(); } },
        { "GetAttachmentsController",
            [](CScrivletDocument& d) -> const void* { return d.GetAttachmentsController().get(); } },
        { "GetAttachmentsModel",
            [](CScrivletDocument& d) -> const void* { return d.GetAttachmentsModel().get(); } },
    };
}

} // namespace

TEST(ScrivletDocumentFactoryTest, EveryGetterGivesOneInstance)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    for (const Getter& getter : Getters()) {
        SCOPED_TRACE(getter.name);
        const void* first = getter.get(*document);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(first, getter.get(*document));
    }
    // The raw page list controller is the interface's object.
    EXPECT_EQ(static_cast<IPageListController*>(document->GetRawPageListController().get()),
        document->GetPageListController().get());
}

TEST(ScrivletDocumentFactoryTest, WorkingSetAndAttachmentsComeWithInitialize)
{
    // The first checks fix what exists between construction and Initialize: the page list model is
    // there already, but the temp file manager and both attachment objects are still null.
    boost::shared_ptr<CScrivletDocument> document = MakeUninitialisedLesson();
    EXPECT_FALSE(document->GetTempFileManager());
    EXPECT_FALSE(document->GetAttachmentsController());
    EXPECT_FALSE(document->GetAttachmentsModel());
    EXPECT_TRUE(document->GetPageListModel());

    EXPECT_EQ(document->Initialize(), S_OK);
    EXPECT_TRUE(document->GetTempFileManager());
    EXPECT_TRUE(document->GetAttachmentsController());
    EXPECT_TRUE(document->GetAttachmentsModel());
}

TEST(ScrivletDocumentFactoryTest, DocumentIdIsPrefixAnd25Base32HexCharacters)
{
    boost::shared_ptr<CScrivletDocument> first = MakeUninitialisedLesson();
    boost::shared_ptr<CScrivletDocument> second = MakeUninitialisedLesson();
    // Digits and the letters A to V make 32 symbols, so W to Z and lower case must not appear. The
    // anchors and the count of 25 reject anything longer or shorter.
    const QRegularExpression form("^scrivletDocument\\.[0-9A-V]{25}$");
    EXPECT_TRUE(form.match(QString(first->GetDocumentId())).hasMatch())
        << QString(first->GetDocumentId()).toStdString();
    EXPECT_TRUE(form.match(QString(second->GetDocumentId())).hasMatch());
    EXPECT_NE(first->GetDocumentId(), second->GetDocumentId());
    // Asking again must return the identifier the document already has, not draw a new one.
    EXPECT_EQ(first->GetDocumentId(), first->GetDocumentId());
}

TEST(ScrivletDocumentFactoryTest, InitializeHandsTheToolManagerTheImagesFolderOnce)
{
    auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    boost::shared_ptr<CScrivletDocument> document = MakeUninitialisedLesson();
    {
        // The recorder is the global tool manager only inside this block, so Initialize has to run
        // here. The check after the block confirms that the global is empty again and nothing
        // leaks into later tests.
        mosaiq::test::ScopedToolManager host(tools);
        ASSERT_EQ(document->Initialize(), S_OK);
    }
    EXPECT_FALSE(pGlobalToolManager_G);
    // Has to be an ASSERT, because the lines below index the first call. Exactly one call also
    // rules out a second hand-over of the folder.
    ASSERT_EQ(tools->Calls().size(), 1u);
    EXPECT_EQ(tools->Calls()[0].operation, "SetImagesDirectory");
    const COrvanDirectoryPath images = document->GetTempFileManager()->GetImagesDirectoryPath();
    EXPECT_EQ(tools->Calls()[0].folder.GetDirectoryPathString(), images.GetDirectoryPathString());
}

TEST(ScrivletDocumentFactoryTest, InitializeWithoutToolManagerCallsNone)
{
    auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    // A manager left behind by an earlier test would make this case meaningless, so the test stops
    // here if the global is set.
    ASSERT_FALSE(pGlobalToolManager_G);
    boost::shared_ptr<CScrivletDocument> document = MakeUninitialisedLesson();
    EXPECT_EQ(document->Initialize(), S_OK);
    EXPECT_TRUE(tools->Calls().empty());
    EXPECT_FALSE(pGlobalToolManager_G);
}

TEST(ScrivletDocumentFactoryTest, LastPointerFreesEveryComponent)
{
    // Declared outside the inner block so that they outlive the lesson. A weak pointer to void can
    // watch a component of whatever type without keeping it alive.
    boost::weak_ptr<CScrivletDocument> document;
    std::vector<boost::weak_ptr<void>> components;
    {
        boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
        document = lesson;
        // GetNotifier and GetUndoRedoManager are left out because they give plain pointers, which
        // have no reference count to watch.
        components = { lesson->GetDocUIState(), lesson->GetRdf(), lesson->GetXml(),
            lesson->GetAssessmentManager(), lesson->GetPageListModel(), lesson->GetPageListController(),
            lesson->GetGroupListModel(), lesson->GetGroupListController(), lesson->GetThemeController(),
            lesson->GetTempFileManager(), lesson->GetAttachmentsController(), lesson->GetAttachmentsModel() };
        // Shows that each component is alive while the lesson is. Without this, a getter that
        // returned null would look expired below and pass as freed.
        for (const boost::weak_ptr<void>& component : components)
            EXPECT_FALSE(component.expired());
    }
    EXPECT_TRUE(document.expired());
    for (size_t i = 0; i < components.size(); ++i)
        EXPECT_TRUE(components[i].expired()) << "component " << i;
}

TEST(ScrivletDocumentCountersTest, ObjectAndGroupCountersStartAtZero)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    // The counters hand out the current number and then advance, so the first answer is 0. They
    // are also separate: two object identifiers have been taken by the time the first group is
    // still group0.
    EXPECT_EQ(document->GetNextUniqueObjectID(), 0u);
    EXPECT_EQ(document->GetNextUniqueObjectID(), 1u);
    EXPECT_EQ(document->GetNextUniqueGroupID(), tagGROUPID(L"group0"));
    EXPECT_EQ(document->GetNextUniqueGroupID(), tagGROUPID(L"group1"));
    // Each document counts for itself.
    EXPECT_EQ(mosaiq::test::MakeTestLesson()->GetNextUniqueGroupID(), tagGROUPID(L"group0"));
}

TEST(ScrivletDocumentCountersTest, PageIdentifiersSkipPageFilesOnDisk)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page0.svg"));

    // With page0 and page2 on disk the lowest free number is 1, so a gap is filled before the
    // numbering goes on. Once page1 exists too, 0 to 2 are taken and the answer becomes page3.
    TouchPageFile(document, L"page0.svg");
    TouchPageFile(document, L"page2.svg");
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page1.svg"));
    // Nothing is taken until its file exists.
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page1.svg"));
    TouchPageFile(document, L"page1.svg");
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page3.svg"));
}

TEST(ScrivletDocumentCountersTest, PageFileLiesInTheWorkingFolder)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    // The path is worked out from the identifier alone; no page4.svg has been created here.
    const COrvanFilePath file = document->GetNameOfPageFile(PAGE_ID(L"page4.svg"));
    EXPECT_EQ(file.GetFilePathString(),
        document->GetWorkingDirectory().CreateFilePath(L"page4.svg").GetFilePathString());
}

TEST(ScrivletDocumentFlagsTest, DirtyAndManifestDirtyAsStored)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->IsManifestDirty());
    // SetDirty(true) raises the manifest mark, which is a plain stored flag, although IsDirty goes
    // on answering false.
    document->SetDirty(true);
    // With nothing on the undo stack since the history was emptied the
    // lesson is in its saved state; the undo manager's clean mark decides.
    EXPECT_FALSE(document->IsDirty());
    EXPECT_TRUE(document->IsManifestDirty());
    document->SetManifestDirty(false);
    EXPECT_FALSE(document->IsManifestDirty());
    // Raised again so that the next call has something to clear: SetDirty(false) takes the
    // manifest mark down as well.
    document->SetManifestDirty(true);
    document->SetDirty(false);
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->IsManifestDirty());
}

TEST(ScrivletDocumentFlagsTest, ThemeDesignModeAndSessionManagerAsSet)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    EXPECT_FALSE(document->GetThemeDesignMode());
    document->SetThemeDesignMode(true);
    EXPECT_TRUE(document->GetThemeDesignMode());
    document->SetThemeDesignMode(false);
    EXPECT_FALSE(document->GetThemeDesignMode());

    EXPECT_EQ(document->GetSVVoxtalManager(), nullptr);
    // The document holds only the address of this local object. It is declared after the document
    // and so destroyed first, which is why the pointer is set back to null before the test ends.
    mosaiq::test::RecordingSVManager manager;
    document->SetSVVoxtalManager(&manager);
    EXPECT_EQ(document->GetSVVoxtalManager(), &manager);
    document->SetSVVoxtalManager(nullptr);
    EXPECT_EQ(document->GetSVVoxtalManager(), nullptr);
    // Kept, never asked: storing calls nothing.
    EXPECT_TRUE(manager.Calls().empty());

    COrvanFilePath backup;
    EXPECT_EQ(document->BackupInvalidDocWithNew(COrvanFilePath(), backup, false), E_NOTIMPL);
}

// A lesson's own state: names, the dirty and auto-export marks, the binder
// identifier, and the working folders a document makes and removes.

namespace {

// The caller chooses the working folder, so a test can name it, prepare it or hand over one that
// another document holds. Initialize is left to the caller.
boost::shared_ptr<CScrivletDocument> LifeLessonOn(const COrvanDirectoryPath& folder)
{
    return CreateScrivletDocument(folder, COrvanDirectoryPath(), CAtlString(L"Lesson"), nullptr,
        COrvanFilePath(), COrvanFilePath(), 100);
}

// This overload takes no working folder, so the document makes its own and removes it when
// destroyed. The result is null when no folder can be made, so check it before use.
boost::shared_ptr<CScrivletDocument> LifeLessonWithOwnFolder()
{
    return CreateScrivletDocument(
        CAtlString(L"Lesson"), nullptr, COrvanDirectoryPath(), COrvanFilePath(), COrvanFilePath(), 100);
}

QString LifeNative(const COrvanDirectoryPath& folder)
{
    return QString::fromUtf8(folder.GetDirectoryPathStringA_UTF8().GetString());
}

// Uses lstat so that a link would report its own mode and not its target's. The mask 07777 drops
// the file type and keeps the permission, set-id and sticky bits, so a private folder gives
// exactly 0700. The failure value has bits outside that mask and can never equal a real mode.
unsigned LifeModeOf(const QString& path)
{
    struct stat st;
    if (::lstat(path.toUtf8().constData(), &st) != 0)
        return 0xFFFFFFFFu;
    return st.st_mode & 07777;
}

// The mode is set by chmod after the file is created and closed, so the umask has no say in it and
// even a 0444 file can be made. The open is checked with EXPECT because a gtest ASSERT cannot be
// used in a function that returns a value.
COrvanFilePath LifeWriteFile(const COrvanDirectoryPath& folder, const wchar_t* name, unsigned mode)
{
    const COrvanFilePath file = folder.CreateFilePath(CAtlString(name));
    QFile out(QString::fromUtf8(file.GetFilePathStringA_UTF8().GetString()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    ::chmod(file.GetFilePathStringA_UTF8().GetString(), mode);
    return file;
}

// Restores TMPDIR and the system temporary folder a test took away.
class LifeScopedNoTemporaryFolder {
public:
    LifeScopedNoTemporaryFolder()
    {
        // The text is copied into m_tmpdir before the variable is removed, since the pointer from
        // getenv need not stay valid after the environment changes. The environment belongs to the
        // whole process, so keep the object's scope short.
        const char* tmp = std::getenv("TMPDIR");
        m_hadTmpdir = tmp != nullptr;
        if (tmp)
            m_tmpdir = tmp;
        ::unsetenv("TMPDIR");
        SetSystemTemporaryDirectory("/nonexistent-mosaiq-temporary");
    }
    // The constructor removed TMPDIR, so it is set again only if it was there before; otherwise it
    // is left unset.
    ~LifeScopedNoTemporaryFolder()
    {
        SetSystemTemporaryDirectory(std::string());
        if (m_hadTmpdir)
            ::setenv("TMPDIR", m_tmpdir.c_str(), 1);
    }

private:
    // Tells a TMPDIR that was not set from one that was set to an empty value, which m_tmpdir
    // alone could not do.
    bool m_hadTmpdir = false;
    std::string m_tmpdir;
};

} // namespace

TEST(ScrivletDocumentNamesTest, FileNamesAsTheLessonKeepsThem)
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const CAtlString base = folder.GetDirectoryPathString() + L"/";
    struct Case {
        const wchar_t* given;
        const wchar_t* stored; // file name part
    };
    // The endings .svk and .zwr become .zwk. The match is case-sensitive, so .SVK stays as given,
    // and .scrivlet and .zwk are kept too. In every row the lesson name is the part before the
    // ending.
    const Case cases[] = {
        { L"Fractions.svk", L"Fractions.zwk" },
        { L"Fractions.zwr", L"Fractions.zwk" },
        { L"Fractions.SVK", L"Fractions.SVK" },
        { L"Fractions.scrivlet", L"Fractions.scrivlet" },
        { L"Fractions.zwk", L"Fractions.zwk" },
    };
    boost::shared_ptr<CScrivletDocument> document = LifeLessonOn(mosaiq::test::MakeTestLessonFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.given).toStdString());
        // The whole path is stored with the folder unchanged, while the suggested name below is
        // the file name part alone.
        document->SetNewFileName(COrvanFilePath(base + c.given));
        EXPECT_EQ(document->GetFileName().GetFilePathString(), base + c.stored);
        EXPECT_EQ(document->GetSuggestedSaveAsName(), CAtlString(c.stored));
        EXPECT_EQ(document->GetScrivletName(), CAtlString(L"Fractions"));
        EXPECT_EQ(document->GetDisplayableScrivletName(), CAtlString(L"Fractions"));
        // A missing file can be written.
        EXPECT_FALSE(document->IsAccessReadOnly());
    }
}

TEST(ScrivletDocumentNamesTest, ReadOnlyFollowsTheFile)
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    boost::shared_ptr<CScrivletDocument> document = LifeLessonOn(mosaiq::test::MakeTestLessonFolder());
    // The answer is taken from the file's mode when the name is set, so the same document changes
    // from read-only to writable with its second name.
    document->SetNewFileName(LifeWriteFile(folder, L"Locked.zwk", 0444));
    EXPECT_TRUE(document->IsAccessReadOnly());
    document->SetNewFileName(LifeWriteFile(folder, L"Open.zwk", 0644));
    EXPECT_FALSE(document->IsAccessReadOnly());
}

TEST(ScrivletDocumentNamesTest, SetRecoveredAppliesTheNameAgainOnlyWhenAsked)
{
    struct Case {
        const wchar_t* name;
        bool recovered;
        // Whether SetRecovered is expected to apply the file name a second time.
        bool reapplied;
    };
    // The name is applied again when the flag is true or when the name itself carries the
    // recovered mark. Only the last row, a plain name with false, leaves things as they were.
    const Case cases[] = {
        { L"Lesson (Recovered).zwk", false, true },
        { L"Lesson (Recovered).zwk", true, true },
        { L"Lesson.zwk", true, true },
        { L"Lesson.zwk", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString() + (c.recovered ? " recovered" : ""));
        const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
        boost::shared_ptr<CScrivletDocument> document = LifeLessonOn(mosaiq::test::MakeTestLessonFolder());
        // The file is writable when the name is first set and turns 0444 before SetRecovered.
        // IsAccessReadOnly can therefore be true only if the file was looked at again, which is
        // why the reapplied column doubles as its expected value.
        const COrvanFilePath file = LifeWriteFile(folder, c.name, 0644);
        document->SetNewFileName(file);
        // Applying the name again reads the file's writability again.
        ::chmod(file.GetFilePathStringA_UTF8().GetString(), 0444);
        document->SetRecovered(c.recovered);
        // The flag is the argument as given: in the first row the name says recovered, yet the
        // answer is false.
        EXPECT_EQ(document->IsRecoveredFile(), c.recovered);
        EXPECT_EQ(document->GetFileName().GetFilePathString(), file.GetFilePathString());
        EXPECT_EQ(document->IsAccessReadOnly(), c.reapplied);
    }
}

TEST(ScrivletDocumentNamesTest, RecoveredNewLessonIsNamedAfterItsFolder)
{
    COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    folder.AddDirectoryToPath(L"Scrivlet4");
    // AddDirectoryToPath changes only the path object, so the folder still has to be made on disk.
    ASSERT_TRUE(QDir().mkpath(LifeNative(folder)));
    boost::shared_ptr<CScrivletDocument> document = LifeLessonOn(folder);
    EXPECT_EQ(document->GetScrivletName(), CAtlString(L"Lesson"));
    // No file name was ever set here, so the name comes from the working folder: the 4 of
    // Scrivlet4 gives Untitled4. The file name becomes that bare word, with no folder and no
    // ending.
    document->SetRecovered(true);
    EXPECT_TRUE(document->IsRecoveredFile());
    EXPECT_EQ(document->GetScrivletName(), CAtlString(L"Untitled4"));
    EXPECT_EQ(document->GetFileName().GetFilePathString(), CAtlString(L"Untitled4"));
    EXPECT_FALSE(document->IsAccessReadOnly());
}

TEST(ScrivletDocumentNamesTest, ResetCurrentLanguageRenamesAnUnsavedLesson)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    document->ResetCurrentLanguage(CAtlString(L"Sans titre"));
    EXPECT_EQ(document->GetScrivletName(), CAtlString(L"Sans titre"));
    // Once a save name has been suggested, the lesson name comes from it. The second language
    // reset must then leave Volcanoes alone instead of putting Untitled in its place.
    document->SetSuggestedSaveAsName(COrvanFilePath(L"/elsewhere/Volcanoes.zwk"));
    EXPECT_EQ(document->GetSuggestedSaveAsName(), CAtlString(L"Volcanoes.zwk"));
    document->ResetCurrentLanguage(CAtlString(L"Untitled"));
    EXPECT_EQ(document->GetScrivletName(), CAtlString(L"Volcanoes"));
}

TEST(ScrivletDocumentDirtyTest, DirtyAndAutoExportMarks)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    // A new document has an export due and nothing to save.
    EXPECT_TRUE(document->IsAutoExportDirty());
    EXPECT_FALSE(document->IsDirty());

    struct Step {
        const char* name;
        std::function<void(CScrivletDocument&)> run;
        bool autoExportDirty;
    };
    // Marking the lesson dirty, or changing the export width or path, does not make an export due.
    // Setting the type or the time does, even when the type is AEXP_NONE, and so does the explicit
    // reset.
    const Step steps[] = {
        { "SetDirty", [](CScrivletDocument& d) { d.SetDirty(true); }, false },
        { "SetAutoExportImageWidth", [](CScrivletDocument& d) { d.SetAutoExportImageWidth(640); }, false },
        { "SetAutoExportPath",
            [](CScrivletDocument& d) { d.SetAutoExportPath(COrvanFilePath(L"/elsewhere/export.pdf")); },
            false },
        { "SetAutoExportType", [](CScrivletDocument& d) { d.SetAutoExportType(AEXP_NONE); }, true },
        { "SetAutoExportTime", [](CScrivletDocument& d) { d.SetAutoExportTime(5); }, true },
        { "ResetAutoExportToDirty", [](CScrivletDocument& d) { d.ResetAutoExportToDirty(); }, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // All steps share one document, so the mark is cleared before each; otherwise one step's
        // result would carry into the next.
        document->ClearAutoExportDirty();
        ASSERT_FALSE(document->IsAutoExportDirty());
        step.run(*document);
        EXPECT_EQ(document->IsAutoExportDirty(), step.autoExportDirty);
    }
}

TEST(ScrivletDocumentBinderIdTest, WrittenAndReadBack)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    // With no identifier file in the working folder the answer is an empty string, not an error.
    EXPECT_EQ(document->GetCrashRecoveryBinderDocId(), CAtlString());
    document->SaveBinderDocId(CAtlString(L"binder-\u00e9t\u00e9-7"));
    EXPECT_EQ(document->GetCrashRecoveryBinderDocId(), CAtlString(L"binder-\u00e9t\u00e9-7"));
    // The bytes alone: no terminator, no line end.
    const COrvanFilePath file = document->GetWorkingDirectory().CreateFilePath(L"scrivlet_se_binder_id.txt");
    QFile stored(QString::fromUtf8(file.GetFilePathStringA_UTF8().GetString()));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The identifier is stored as UTF-8, where each accented letter takes two bytes, so its 12
    // characters make 14 bytes. The t and the hyphen are not hex digits, so the escapes before
    // them end where they should.
    EXPECT_EQ(stored.readAll(), QByteArray("binder-\xc3\xa9t\xc3\xa9-7"));
    // A shorter identifier must replace the longer one completely, with no tail of the old bytes
    // left in the file.
    document->SaveBinderDocId(CAtlString(L"2"));
    EXPECT_EQ(document->GetCrashRecoveryBinderDocId(), CAtlString(L"2"));
}

TEST(ScrivletDocumentBinderIdTest, OnlyARegularFileIsRead)
{
    const COrvanDirectoryPath elsewhere = mosaiq::test::MakeTestLessonFolder();
    const COrvanFilePath secret = LifeWriteFile(elsewhere, L"secret.txt", 0644);
    {
        // The target gets real content, so a reader that followed the link would return that text
        // and fail the check. The block closes the file, and so flushes it, before a document
        // reads.
        QFile out(QString::fromUtf8(secret.GetFilePathStringA_UTF8().GetString()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("secret");
    }
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
    };
    // Each row puts something other than a regular file where the identifier belongs. The fifo
    // also guards against hanging: a plain blocking open for reading would wait for a writer that
    // never comes.
    const Case cases[] = {
        { "link",
            [&](const std::string& p) {
                ASSERT_EQ(::symlink(secret.GetFilePathStringA_UTF8().GetString(), p.c_str()), 0);
            } },
        { "fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); } },
        { "folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each row gives a working folder where the identifier's name is still
        // free, as symlink, mkfifo and mkdir all fail on an existing name.
        boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
        const COrvanFilePath file
            = document->GetWorkingDirectory().CreateFilePath(L"scrivlet_se_binder_id.txt");
        c.plant(std::string(file.GetFilePathStringA_UTF8().GetString()));
        EXPECT_EQ(document->GetCrashRecoveryBinderDocId(), CAtlString());
    }
}

TEST(ScrivletDocumentFolderTest, OwnWorkingFoldersAreNumbered)
{
    boost::shared_ptr<CScrivletDocument> first = LifeLessonWithOwnFolder();
    // The first document is still alive and holds Scrivlet, so the second has to move on to
    // Scrivlet1. The exact names below rely on no such folder being there when the test starts.
    boost::shared_ptr<CScrivletDocument> second = LifeLessonWithOwnFolder();
    ASSERT_TRUE(first && second);
    const COrvanDirectoryPath base = GetCrashRecoveryBasePath();
    EXPECT_EQ(base.GetLastDirectoryName(), CAtlString(L"ScrivletCrashRecovery"));
    EXPECT_TRUE(base.ContainsRealPath(first->GetWorkingDirectory()));
    EXPECT_EQ(first->GetWorkingDirectory().GetLastDirectoryName(), CAtlString(L"Scrivlet"));
    EXPECT_EQ(second->GetWorkingDirectory().GetLastDirectoryName(), CAtlString(L"Scrivlet1"));
    EXPECT_EQ(LifeModeOf(LifeNative(first->GetWorkingDirectory())), 0700u);
    EXPECT_EQ(first->Initialize(), S_OK);
    EXPECT_EQ(second->Initialize(), S_OK);
}

TEST(ScrivletDocumentFolderTest, FoldersArePrivateUnderAnyUmask)
{
    // A umask of 0 removes no permission bits, so the 0700 seen below must come from the code that
    // makes the folders. The old value is put back before the ASSERT, because an early return
    // would leave the whole process with the changed one.
    const mode_t previous = ::umask(0);
    boost::shared_ptr<CScrivletDocument> document = LifeLessonWithOwnFolder();
    ::umask(previous);
    ASSERT_TRUE(document);
    // The working folder and every folder the chain made below the per-user
    // temporary folder.
    COrvanDirectoryPath folder = document->GetWorkingDirectory();
    // Starts at the working folder and steps up one parent at a time, so four folders are checked
    // in all.
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(QString(folder.GetLastDirectoryName()).toStdString());
        EXPECT_EQ(LifeModeOf(LifeNative(folder)), 0700u);
        folder.RemoveLastSubdirectoryFromPath();
    }
}

TEST(ScrivletDocumentFolderTest, DestroyingRemovesTheWorkingFolder)
{
    // Removal must not depend on Initialize, so both kinds of document are destroyed.
    for (bool initialise : { false, true }) {
        SCOPED_TRACE(initialise ? "initialised" : "never initialised");
        boost::shared_ptr<CScrivletDocument> document = LifeLessonWithOwnFolder();
        ASSERT_TRUE(document);
        if (initialise) {
            ASSERT_EQ(document->Initialize(), S_OK);
        }
        // Copied now, because the document cannot be asked for its folder once it is gone.
        const QString folder = LifeNative(document->GetWorkingDirectory());
        // A link inside goes as a link; its target stays.
        const COrvanDirectoryPath elsewhere = mosaiq::test::MakeTestLessonFolder();
        const COrvanFilePath kept = LifeWriteFile(elsewhere, L"kept.txt", 0644);
        ASSERT_EQ(
            ::symlink(kept.GetFilePathStringA_UTF8().GetString(), (folder + "/link").toUtf8().constData()),
            0);
        ASSERT_TRUE(QFileInfo(folder).isDir());
        // This is the only pointer to the document, so the reset destroys it and the folder must
        // be gone at once. A removal that followed the link would have deleted kept.txt too.
        document.reset();
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(kept.FileExists());
    }
}

TEST(ScrivletDocumentFolderTest, AFolderAnotherLessonHoldsIsNotRemoved)
{
    boost::shared_ptr<CScrivletDocument> holder = mosaiq::test::MakeTestLesson();
    const COrvanFilePath page = LifeWriteFile(holder->GetWorkingDirectory(), L"page0.svg", 0644);
    {
        // The holder is still alive, so Initialize on the same folder fails with E_FAIL. The
        // second document is destroyed at the end of the block, and that must not touch the page
        // file.
        boost::shared_ptr<CScrivletDocument> second = LifeLessonOn(holder->GetWorkingDirectory());
        EXPECT_EQ(second->Initialize(), E_FAIL);
    }
    EXPECT_TRUE(page.FileExists());
}

TEST(ScrivletDocumentFolderTest, NoTemporaryFolderGivesNoDocument)
{
    // An empty base path could turn the folder names into relative ones or put them under the
    // root. The checks after the block look in both places for such leftovers.
    const QString cwd = QDir::currentPath();
    {
        LifeScopedNoTemporaryFolder noTemporary;
        EXPECT_TRUE(GetCrashRecoveryBasePath().IsEmptyPath());
        EXPECT_FALSE(LifeLessonWithOwnFolder());
    }
    EXPECT_FALSE(QFileInfo::exists(cwd + "/ScrivletCrashRecovery"));
    EXPECT_FALSE(QFileInfo::exists(cwd + "/Scrivlet"));
    EXPECT_FALSE(QFileInfo::exists("/ScrivletCrashRecovery"));
    EXPECT_FALSE(QFileInfo::exists("/Orvan Technologies"));
    // And back once there is one again.
    EXPECT_TRUE(LifeLessonWithOwnFolder());
}

TEST(ScrivletDocumentFolderTest, TwoProcessesNeverShareAFolder)
{
    const int perProcess = 50;
    // Three pipes steer the children: start holds them back until both exist, results carries
    // their folder names to the parent, and finish keeps their documents alive until the parent
    // has looked.
    int start[2];
    int results[2];
    int finish[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(results), 0);
    ASSERT_EQ(::pipe(finish), 0);
    pid_t children[2];
    for (pid_t& child : children) {
        // A child leaves only through _exit, so it never runs on into the parent's test code or
        // its exit handlers. Each failure has its own code: 2 and 5 for the start and finish
        // waits, 3 for a missing document, 4 for a failed write.
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            ::close(results[0]);
            ::close(finish[1]);
            char go;
            // Nothing is ever written to this pipe. The read returns 0 only when every copy of the
            // write end is closed, which is why each child closes its own copy first.
            if (::read(start[0], &go, 1) != 0)
                ::_exit(2);
            // Holding every document keeps its folder on disk, so later ones cannot simply reuse a
            // name that was freed.
            std::vector<boost::shared_ptr<CScrivletDocument>> documents;
            std::string names;
            for (int i = 0; i < perProcess; ++i) {
                documents.push_back(LifeLessonWithOwnFolder());
                if (!documents.back())
                    ::_exit(3);
                names += documents.back()->GetWorkingDirectory().GetDirectoryPathStringA_UTF8().GetString();
                names += '\n';
            }
            // Whole lines: under PIPE_BUF each, so the two writers never mix.
            for (size_t at = 0; at < names.size();) {
                // Every name was stored with a newline, so find always succeeds. For "a\nbc\n" the
                // pieces are 0 to 2 and then 2 to 5.
                const size_t end = names.find('\n', at) + 1;
                // A short write counts as failure, since the rest of the line could land after the
                // other child's text.
                if (::write(results[1], names.data() + at, end - at) != ssize_t(end - at))
                    ::_exit(4);
                at = end;
            }
            ::close(results[1]);
            // Kept until the parent has looked at every folder.
            if (::read(finish[0], &go, 1) != 0)
                ::_exit(5);
            // _exit runs no destructors, so the documents must be released here for their folders
            // to be removed.
            documents.clear();
            ::_exit(0);
        }
    }
    ::close(start[0]);
    ::close(results[1]);
    ::close(finish[0]);
    ::close(start[1]); // both start together

    QByteArray all;
    char buffer[4096];
    // Reads until both children have closed their write ends, by which time all folders exist and
    // are still held. A line may be cut at the buffer's end, so the bytes are gathered first and
    // split afterwards.
    for (ssize_t got; (got = ::read(results[0], buffer, sizeof buffer)) > 0;)
        all.append(buffer, int(got));
    ::close(results[0]);
    const QList<QByteArray> lines = all.split('\n');
    std::set<QByteArray> folders;
    for (const QByteArray& line : lines) {
        // The newline after the last name leaves an empty piece at the end of the split.
        if (line.isEmpty())
            continue;
        // The set drops duplicates, so one folder given out twice would bring the count below the
        // 100 expected from two children with 50 each.
        folders.insert(line);
        EXPECT_EQ(LifeModeOf(QString::fromUtf8(line)), 0700u) << line.constData();
    }
    EXPECT_EQ(folders.size(), size_t(2 * perProcess));
    ::close(finish[1]);
    // Closing the finish pipe just above lets the children release their documents and exit.
    // Waiting for both makes sure the removal is over before the last loop looks for leftover
    // folders.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (const QByteArray& folder : folders)
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(folder))) << folder.constData();
}
