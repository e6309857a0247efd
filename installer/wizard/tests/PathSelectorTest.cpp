/*
 * Runs PathSelector against real scratch folders, covering both the interactive choice and the
 * static write check. For the choice, the fixture swaps the folder dialog and the message box for
 * lambdas that take prepared answers and record what was asked, so no user is needed. The write
 * check is called directly, and the folder contents are examined afterwards to show that probing
 * leaves nothing behind.
 */
#include "PathSelector.h"

#include "AfxMessageBox.h"
#include "DialogTestSupport.h"
#include "FileChooser.h"
#include "PathNameFunctions.h"

#include <QDirIterator>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using dialogtest::fresh;
using dialogtest::put;

namespace {

QStringList everything(const QString& folder)
{
    QStringList names;
    // QDir::System makes dangling symbolic links appear in the listing; without it a broken link
    // could vanish unnoticed. Links to folders are not followed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    // QDirIterator promises no order, so sorting is what makes two listings comparable.
    names.sort();
    return names;
}

// Answers the folder dialog from a list, and records the boxes shown.
class PathSelectorChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both lambdas capture this, so TearDown has to put the previous hooks back before the
        // fixture is destroyed.
        previousChooser = FileChooser::SetExistingDirectory(
            [this](QWidget*, const QString& caption, const QString& folder) {
                captions << caption;
                startFolders << folder;
                // An empty string is what a cancelled folder dialog returns, so running out of
                // answers ends the selection instead of asking forever.
                return answers.isEmpty() ? QString() : answers.takeFirst();
            });
        previousPresenter = SetAfxMessageBoxPresenter([this](const AfxMessageBoxRequest& box) {
            boxes << box.text;
            return 0;
        });
    }
    void TearDown() override
    {
        FileChooser::SetExistingDirectory(previousChooser);
        SetAfxMessageBoxPresenter(previousPresenter);
    }

    QStringList answers, captions, startFolders, boxes;
    FileChooser::ExistingDirectory previousChooser;
    AfxMessageBoxPresenter previousPresenter;
};

} // namespace

TEST_F(PathSelectorChoiceTest, FolderThatCannotBeWrittenIsRefusedUntilCancelled)
{
    // Below a regular file no one, not even root, can create anything.
    const QString root = fresh("refused");
    put(root + "/plain", "x");
    const QString refused = root + "/plain/sub";
    // The first answer is refused, which brings up the dialog again; the empty second one cancels
    // it.
    answers << refused << QString();
    PathSelector selector;
    selector.SetPath(CAtlString(root));
    EXPECT_FALSE(selector.SelectNewPath(CAtlString("Pick a folder"), nullptr));
    EXPECT_EQ(boxes, QStringList { "You must have write permissions for this directory." });
    // Two entries show that the dialog opened twice, the second time at the refused folder rather
    // than at root.
    EXPECT_EQ(startFolders, (QStringList { root, refused }));
    EXPECT_EQ(captions.value(0), "Pick a folder");
    // Cancelling leaves the path empty, even though SetPath had given it root.
    EXPECT_TRUE(QString(selector.GetPath()).isEmpty());
}

TEST_F(PathSelectorChoiceTest, MissingFolderIsCreatedAndTaken)
{
    const QString root = fresh("missing");
    const QString wanted = root + "/new/deeper";
    answers << wanted;
    PathSelector selector;
    EXPECT_TRUE(selector.SelectNewPath(CAtlString("Pick"), nullptr));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(QString(selector.GetPath()), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    // Nothing but the folders themselves.
    EXPECT_EQ(everything(root), (QStringList { root + "/new", wanted }));
}

TEST(PathSelectorTest, ProbeLeavesLinksAndTheirTargetsAlone)
{
    const QString root = fresh("links");
    const QString folder = root + "/dest";
    QDir().mkpath(folder);
    const QString target = root + "/target.txt";
    put(target, "original");
    // Both names are taken by links, one to an existing file and one to nothing. A probe that
    // opened either for writing would follow it, altering target.txt or creating nowhere.
    ASSERT_EQ(::symlink(target.toUtf8().constData(), (folder + "/test.tmp").toUtf8().constData()), 0);
    ASSERT_EQ(
        ::symlink((root + "/nowhere").toUtf8().constData(), (folder + "/test(1).tmp").toUtf8().constData()),
        0);
    const QStringList before = everything(root);

    EXPECT_TRUE(PathSelector::CheckWritePermissions(CAtlString(folder)));
    // This compares names only, so the target's content is checked separately below.
    EXPECT_EQ(everything(root), before);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "original");
    EXPECT_FALSE(QFileInfo::exists(root + "/nowhere"));
}

TEST(PathSelectorTest, AnswersForOddFolders)
{
    const QString root = fresh("odd");
    put(root + "/file", "x");
    EXPECT_FALSE(PathSelector::CheckWritePermissions(CAtlString()));
    EXPECT_FALSE(PathSelector::CheckWritePermissions(CAtlString(root + "/file")));
    EXPECT_FALSE(PathSelector::CheckWritePermissions(CAtlString(root + "/file/below")));

    // A name that is not UTF-8 is created as its bytes.
    const QByteArray bytes = QFile::encodeName(root) + "/caf\xe9";
    // The folder does not exist yet: a true result includes creating it, which stat confirms on
    // the raw bytes.
    EXPECT_TRUE(PathSelector::CheckWritePermissions(MakePathFromFileSystemString(bytes.constData())));
    struct stat st;
    EXPECT_EQ(::stat(bytes.constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Qt's file names cannot name it, so the run's clean-up could not
    // remove it (nor the run's folder around it).
    EXPECT_EQ(::rmdir(bytes.constData()), 0);

    // A read-only folder refuses everyone but root.
    const QString readOnly = root + "/read-only";
    QDir().mkpath(readOnly);
    ::chmod(readOnly.toUtf8().constData(), 0555);
    // Root bypasses the mode bits, so the expected result is true for effective user 0 and false
    // otherwise.
    EXPECT_EQ(PathSelector::CheckWritePermissions(CAtlString(readOnly)), ::geteuid() == 0);
    EXPECT_TRUE(everything(readOnly).isEmpty());
    ::chmod(readOnly.toUtf8().constData(), 0755);
}
