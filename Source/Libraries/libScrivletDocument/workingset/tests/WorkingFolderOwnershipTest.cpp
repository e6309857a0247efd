// One working folder, one owner: the working set deletes its folder with
// everything in it when it goes, so no second document or working set may
// take a folder that another holds, nor a folder someone else can change.

#include "WorkingSetTestLesson.h"

#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

boost::shared_ptr<CScrivletDocument> OwnershipTestDocument(const COrvanDirectoryPath& folder)
{
    return CreateScrivletDocument(folder, COrvanDirectoryPath(), CAtlString(L"Lesson"), nullptr,
        COrvanFilePath(), COrvanFilePath(), 100);
}

QString OwnershipTestPath(const COrvanDirectoryPath& folder, const char* relative)
{
    return QString(folder.GetDirectoryPathString()) + "/" + relative;
}

// A file of the lesson's own, that a second owner would delete.
void OwnershipTestKeep(const COrvanDirectoryPath& folder)
{
    WorkingSetTestLesson::WriteBytes(OwnershipTestPath(folder, "images/keep.png"), "kept");
}

} // namespace

TEST(WorkingFolderOwnershipTest, ASecondDocumentOnTheFolderIsRefused)
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    boost::shared_ptr<CScrivletDocument> first = OwnershipTestDocument(folder);
    ASSERT_EQ(first->Initialize(), S_OK);
    OwnershipTestKeep(folder);

    boost::shared_ptr<CScrivletDocument> second = OwnershipTestDocument(folder);
    EXPECT_EQ(second->Initialize(), E_FAIL);
    EXPECT_FALSE(second->GetTempFileManager());
    EXPECT_FALSE(second->GetAttachmentsController());
    second.reset();
    EXPECT_EQ(WorkingSetTestLesson::ReadBytes(OwnershipTestPath(folder, "images/keep.png")), "kept");

    // A working set made directly is refused the same way and leaves the
    // folder as it was.
    {
        CTempFileManager set(nullptr, {}, folder, COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
        EXPECT_EQ(set.GetWorkingFolderState(), CWorkingFolderLock::Busy);
    }
    EXPECT_EQ(WorkingSetTestLesson::ReadBytes(OwnershipTestPath(folder, "images/keep.png")), "kept");

    // The folder goes with its owner, and is free again afterwards.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(QString(folder.GetDirectoryPathString())));
    boost::shared_ptr<CScrivletDocument> third = OwnershipTestDocument(folder);
    EXPECT_EQ(third->Initialize(), S_OK);
}

// The hold is the process's: another process is refused while it lives, and
// a process killed mid-work leaves its folder free to be taken again.
TEST(WorkingFolderOwnershipTest, AKilledHolderFreesTheFolder)
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only the hold, as little as possible in a forked test program.
        CWorkingFolderLock lock(folder);
        const char held = lock.IsHeld() ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y');
    {
        CTempFileManager set(nullptr, {}, folder, COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
        EXPECT_EQ(set.GetWorkingFolderState(), CWorkingFolderLock::Busy);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    boost::shared_ptr<CScrivletDocument> document = OwnershipTestDocument(folder);
    EXPECT_EQ(document->Initialize(), S_OK);
}

TEST(WorkingFolderOwnershipTest, ASecondInitializeKeepsTheWorkingSet)
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    boost::shared_ptr<CScrivletDocument> document = OwnershipTestDocument(folder);
    ASSERT_EQ(document->Initialize(), S_OK);
    const boost::shared_ptr<ITempFileManager> set = document->GetTempFileManager();
    OwnershipTestKeep(folder);

    EXPECT_EQ(document->Initialize(), E_UNEXPECTED);
    EXPECT_EQ(document->GetTempFileManager(), set);
    EXPECT_EQ(WorkingSetTestLesson::ReadBytes(OwnershipTestPath(folder, "images/keep.png")), "kept");
}

TEST(WorkingFolderOwnershipTest, TheFolderIsPrivate)
{
    const COrvanDirectoryPath made = mosaiq::test::MakeTestLessonFolder();
    COrvanDirectoryPath missing = made;
    missing.AddDirectoryToPath(L"new");
    for (const COrvanDirectoryPath& folder : { made, missing }) {
        SCOPED_TRACE(QString(folder.GetDirectoryPathString()).toStdString());
        boost::shared_ptr<CScrivletDocument> document = OwnershipTestDocument(folder);
        ASSERT_EQ(document->Initialize(), S_OK);
        struct stat st;
        ASSERT_EQ(::stat(folder.GetDirectoryPathStringA_UTF8().GetString(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

// A folder another user owns or can write to may hold what that user put
// there (links to the lesson's owner's files among them): it is refused, and
// nothing in it or behind it is touched.
TEST(WorkingFolderOwnershipTest, FoldersOthersCanChangeAreRefused)
{
    struct Case {
        const char* label;
        bool needsRoot;
        std::function<COrvanDirectoryPath(const COrvanDirectoryPath&)> prepare;
    };
    const Case cases[] = {
        { "writable by others", false,
            [](const COrvanDirectoryPath& folder) {
                ::chmod(folder.GetDirectoryPathStringA_UTF8().GetString(), 0777);
                return folder;
            } },
        { "another user's", true,
            [](const COrvanDirectoryPath& folder) {
                // Any user but this one: root's tests hand it to the first
                // ordinary user.
                EXPECT_EQ(::chown(folder.GetDirectoryPathStringA_UTF8().GetString(), 1000, 1000), 0);
                return folder;
            } },
        { "a link to a folder of ours", false,
            [](const COrvanDirectoryPath& folder) {
                COrvanDirectoryPath link = folder;
                link.RemoveLastSubdirectoryFromPath();
                link.AddDirectoryToPath(CAtlString(L"link-") + folder.GetLastDirectoryName());
                EXPECT_EQ(::symlink(folder.GetDirectoryPathStringA_UTF8().GetString(),
                              link.GetDirectoryPathStringA_UTF8().GetString()),
                    0);
                return link;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("skipped as a normal user: %s\n", c.label);
            continue;
        }
        const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
        WorkingSetTestLesson::WriteBytes(OwnershipTestPath(folder, "theirs.txt"), "theirs");
        const COrvanDirectoryPath given = c.prepare(folder);

        boost::shared_ptr<CScrivletDocument> document = OwnershipTestDocument(given);
        EXPECT_EQ(document->Initialize(), E_INVALIDARG);
        EXPECT_FALSE(document->GetTempFileManager());
        document.reset();
        EXPECT_EQ(WorkingSetTestLesson::ReadBytes(OwnershipTestPath(folder, "theirs.txt")), "theirs");
        EXPECT_FALSE(QFileInfo::exists(OwnershipTestPath(folder, "images")));
        EXPECT_EQ(QFileInfo(QString(given.GetDirectoryPathString())).isSymLink(), !given.IsEqualPath(folder));
    }
}
