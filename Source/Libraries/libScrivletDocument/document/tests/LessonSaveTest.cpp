// Saving a lesson into its container: what the container holds, that the
// old file survives every failed or killed save, and where the write lock
// ends up.

#include "CAtomicFile.h"
#include "CGlobalFileSaveErrorInfo.h"
#include "CGroupListModel.h"
#include "IAttachmentsController.h"
#include "IScrivPageController.h"
#include "MakeTestLesson.h"
#include "PathNameFunctions.h"
#include "PeakResident.h"
#include "RecordingProgressSink.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Saves lessons into temporary folders and judges the result mostly from outside, through unzip,
// python's zipfile and a second process that tries the lock. The usual path is to make a document,
// alter its pages, attachments or working folder, call SaveToScrivletFile, then read the target,
// the folder around it and the working folder. Tests of failed saves put known bytes at the target
// first and compare them afterwards. The reading helpers answer a marker or an empty list on
// failure instead of stopping the test. Forked children leave through _exit or a kill, so they
// never run the parent's clean-up.
COrvanFilePath LessonSavePath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

// Tests use this folder to alter the lesson's files behind the document's back and to see what a
// save leaves there.
QString LessonSaveFolderOf(CScrivletDocument& document)
{
    return QString::fromWCharArray(document.GetWorkingDirectory().GetDirectoryPathString().GetString());
}

// The ASSERT macros return from this helper only: a failed write marks the test as failed, but the
// caller goes on with its next line.
void LessonSaveWrite(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(bytes.size(), out.write(bytes));
}

// A file that cannot be opened gives the marker text, which keeps it apart from an existing empty
// file, whose answer is an empty array.
QByteArray LessonSaveRead(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
}

// The entry names of a container in stored order, read by python's zipfile;
// empty when it is no zip file.
QStringList LessonSaveEntries(const QString& path)
{
    // testzip reads every entry and checks its CRC, so a container with one damaged entry makes
    // the script's assert fail and gives the empty list too.
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "print('\\n'.join(z.namelist()))"),
            path });
    python.waitForFinished(60000);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Answers the program's exit code, or -1 when it crashed, so a caller that compares with 0 treats
// a crash like any other failure.
int LessonSaveRun(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Whether another process can take a classic write lock on the file.
bool LessonSavePeerCanLock(const QString& path)
{
    // A classic lock never conflicts with locks held by its own process, and closing any
    // descriptor of the file would drop those. The question therefore has to be asked from a
    // child.
    const pid_t child = ::fork();
    if (child == 0) {
        // A write lock needs a descriptor open for writing, hence O_RDWR. A file that cannot be
        // opened counts as one that cannot be locked, so a missing file answers false.
        const int fd = ::open(path.toUtf8().constData(), O_RDWR | O_CLOEXEC);
        // l_start and l_len stay zero, which together with SEEK_SET covers the file from its first
        // byte to its end, however far it grows.
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

// The same asked by python's lockf.
bool LessonSavePythonCanLock(const QString& path)
{
    // LOCK_NB makes a lock held elsewhere raise an exception at once, so python ends with an error
    // code instead of waiting. The mode 'r+b' gives the write access that an exclusive lock needs
    // without cutting the file; the lock goes when the process ends.
    return LessonSaveRun(QStringLiteral("python3"),
               { QStringLiteral("-c"),
                   QStringLiteral("import fcntl, sys\n"
                                  "f = open(sys.argv[1], 'r+b')\n"
                                  "fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)"),
                   path })
        == 0;
}

// Prefix and suffix alone decide: "page0.svg" adds 1, while "settings.xml" and "preview.png" add
// 0.
int LessonSavePageEntries(const QStringList& entries)
{
    int pages = 0;
    for (const QString& name : entries)
        pages += name.startsWith(QLatin1String("page")) && name.endsWith(QLatin1String(".svg")) ? 1 : 0;
    return pages;
}

// The pages go into the first group, so the document must already have one, as lessons from
// MakeNewTestLesson do. These add to the page such a lesson starts with.
void LessonSaveAddPages(CScrivletDocument& document, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_FALSE(
            document.GetPageListController()
                ->AddPageWithGroup(document.GetGroupListModel()->GetGroupFromIndex(0), 0xFFFFFFFFu, false)
                .IsEmpty());
}

// The stored name bytes of every entry, read by python's zipfile (a name
// without the UTF-8 flag comes back through code page 437, which maps every
// byte); empty when it is no zip file or an entry does not read back.
QList<QByteArray> LessonSaveRawNames(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "for i in z.infolist():\n"
                           "    raw = i.orig_filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')\n"
                           "    print(raw.hex())"),
            path });
    python.waitForFinished(60000);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {};
    // Each name crosses the pipe as a line of hex digits, so bytes that are not UTF-8 survive
    // python's text output. The line break after the last name leaves an empty piece in the split,
    // which is skipped.
    QList<QByteArray> names;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            names << QByteArray::fromHex(line);
    return names;
}

// One entry's bytes as unzip reads them; "<missing>" when there is none.
QByteArray LessonSaveEntry(const QString& container, const QString& name)
{
    QProcess unzip;
    // With -p, unzip sends the entry's data alone to standard output, without names or messages,
    // so callers can compare the bytes directly. It ends with a code other than 0 when no entry
    // has the name.
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), container, name });
    unzip.waitForFinished(60000);
    if (unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return QByteArray("<missing>");
    return unzip.readAllStandardOutput();
}

} // namespace

// Fixes the stored order: settings.xml, imsmanifest.xml, metadata.xml, then everything whose name
// starts with "page". The positions are compared in a chain, and indexOf gives -1 for a missing
// name, so a missing manifest fails as well: with settings at 0, the check -1 > 0 does not hold.
TEST(LessonSaveTest, ContainerHoldsTheLessonInItsOrder)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    LessonSaveAddPages(*document, 2);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    mosaiq::test::RecordingProgressSink progress;
    ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), &progress, true, false, false), S_OK);
    EXPECT_TRUE(document->HasFileBeenSaved());
    EXPECT_FALSE(document->IsRecoveredFile());
    EXPECT_FALSE(progress.Calls().empty());

    EXPECT_EQ(LessonSaveRun(QStringLiteral("unzip"), { QStringLiteral("-tq"), target }), 0);
    const QStringList entries = LessonSaveEntries(target);
    ASSERT_FALSE(entries.isEmpty());
    // Zip readers look for the directory at the end of the file and may accept foreign bytes in
    // front, so the start is checked apart: the first entry's header begins with the letters PK.
    EXPECT_EQ(LessonSaveRead(target).left(2), QByteArray("PK"));
    const int settings = entries.indexOf(QStringLiteral("settings.xml"));
    const int manifest = entries.indexOf(QStringLiteral("imsmanifest.xml"));
    const int metadata = entries.indexOf(QStringLiteral("metadata.xml"));
    ASSERT_GE(settings, 0);
    EXPECT_GT(manifest, settings);
    EXPECT_GT(metadata, manifest);
    // One page comes from MakeNewTestLesson and two were added above.
    EXPECT_EQ(LessonSavePageEntries(entries), 3);
    // Names have to be relative and free of "..", so that unpacking stays inside the chosen
    // folder; the test is strict and would refuse "a..b" too. The container under construction
    // must not have packed itself either, which the .~svksav check would show.
    for (const QString& name : entries) {
        EXPECT_FALSE(name.startsWith('/') || name.contains(QLatin1String(".."))) << name.toStdString();
        EXPECT_FALSE(name.contains(QLatin1String(".~svksav"))) << name.toStdString();
        if (name.startsWith(QLatin1String("page"))) {
            EXPECT_GT(entries.indexOf(name), metadata) << name.toStdString();
        }
    }
    // Only the lesson is left beside the target, and the working folder
    // keeps no container.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("lesson.scrivlet") });
    EXPECT_TRUE(QDir(LessonSaveFolderOf(*document)).entryList({ QStringLiteral("*.~svksav") }).isEmpty());
}

// Attachments kept with the lesson are packed under their names, a name
// that is not UTF-8 under its bytes.
TEST(LessonSaveTest, AttachmentsArePackedUnderTheirNames)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    QTemporaryDir folder;
    // Three kinds of name: plain ASCII, valid UTF-8 with the two bytes C3 A9, and one that is not
    // UTF-8, since its E9 is followed by a space and FF cannot occur in UTF-8 at all.
    const QByteArray names[] = { QByteArray("notes.txt"), QByteArray("caf\xc3\xa9 menu.txt"),
        QByteArray("caf\xe9 latin \xff.txt") };
    for (const QByteArray& name : names) {
        // Made by its bytes: Qt would not keep a name that is not UTF-8.
        const QByteArray path = QFile::encodeName(folder.path()) + '/' + name;
        const QByteArray content = "attached " + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name.toStdString();
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(fd);
        // LessonSavePath would take the name through a QString, which cannot hold the third name's
        // bytes. MakePathFromFileSystemString is given the bytes themselves.
        ASSERT_FALSE(document->GetAttachmentsController()
                         ->AddThisPath(COrvanFilePath(MakePathFromFileSystemString(path.constData())), false)
                         .IsEmpty())
            << name.toStdString();
    }
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
    QProcess listing;
    listing.start(QStringLiteral("unzip"), { QStringLiteral("-Z1"), target });
    ASSERT_TRUE(listing.waitForFinished(60000));
    const QList<QByteArray> entries = listing.readAllStandardOutput().split('\n');
    for (const QByteArray& name : names) {
        // A name comes back unchanged from fromUtf8 and toUtf8 only when it is valid UTF-8: the
        // lone E9 would return as EF BF BD. unzip's listing is therefore asked for the first two
        // names only.
        if (QString::fromUtf8(name).toUtf8() == name) {
            EXPECT_TRUE(entries.contains("attachments/" + name)) << name.toStdString();
        }
    }
    // The raw bytes read through python cover all three names, the one that is not UTF-8 included.
    const QList<QByteArray> raw = LessonSaveRawNames(target);
    for (const QByteArray& name : names)
        EXPECT_TRUE(raw.contains("attachments/" + name)) << name.toHex().toStdString();
    EXPECT_EQ(LessonSaveRun(QStringLiteral("unzip"), { QStringLiteral("-tq"), target }), 0);
    // Qt's clean-up could not name these.
    for (const QByteArray& name : names)
        ::unlink((QFile::encodeName(folder.path()) + '/' + name).constData());
}

// A container is read by others: every entry is packed readable by all
// (files 0644, folders 0755), whatever mode its file has in the private
// working folder, the preview made under a private temporary name included.
TEST(LessonSaveTest, EveryEntryIsPackedReadableByAll)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    LessonSaveAddPages(*document, 1);
    QTemporaryDir folder;
    // One mode is tighter than the packed 0644 and one is wider, so both directions are tried:
    // 0600 and 0755 must each come out as 644.
    for (const auto& attached : { std::make_pair("private.txt", 0600), std::make_pair("tool.sh", 0755) }) {
        const QString path = folder.filePath(QString::fromLatin1(attached.first));
        LessonSaveWrite(path, "attached");
        // The mode a new file gets depends on the umask of whoever runs the test. chmod sets it
        // exactly, and does so before AddThisPath takes the file.
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path).constData(), mode_t(attached.second)));
        ASSERT_FALSE(
            document->GetAttachmentsController()->AddThisPath(LessonSavePath(path), false).IsEmpty());
    }
    const QString work = LessonSaveFolderOf(*document);
    // A gradebook kept as a lesson brought it, private to its user.
    LessonSaveWrite(work + QStringLiteral("/assessment.xml"), "<gradebook/>");
    ASSERT_EQ(0, ::chmod(QFile::encodeName(work + QStringLiteral("/assessment.xml")).constData(), 0600));
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);

    QProcess python;
    // For entries made in the Unix manner the upper 16 bits of external_attr hold the file mode.
    // The mask 0o7777 drops the file type bits, so a mode of 0o100644 prints as 644.
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile\n"
                           "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                           "    print('%s %o' % (i.filename, (i.external_attr >> 16) & 0o7777))"),
            target });
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines
        = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList names;
    for (const QString& line : lines) {
        // The mode is the last field and a name may hold spaces, so the line is cut at its last
        // space: "a b.txt 644" gives "a b.txt" and "644".
        const QString name = line.section(' ', 0, -2);
        names << name;
        EXPECT_EQ(name.endsWith('/') ? "755" : "644", line.section(' ', -1).toStdString())
            << line.toStdString();
    }
    // The loop above says nothing of an entry that is absent, so the files whose modes were set on
    // purpose, and the preview, must be shown to be in the container.
    for (const char* wanted :
        { "preview.png", "assessment.xml", "attachments/private.txt", "attachments/tool.sh" })
        EXPECT_TRUE(names.contains(QString::fromLatin1(wanted)))
            << wanted << " not in " << lines.join(' ').toStdString();
}

// A page that could not be read when the lesson was opened is shown empty;
// its file is saved as it was read until the user changes the page.
TEST(LessonSaveTest, UnreadPageKeepsItsFileUntilChanged)
{
    static const char kUnread[] = "<svg broken \x00\xff";
    // The length is passed because the text holds a zero byte, where a constructor that looks for
    // the end would stop. sizeof counts 15 bytes with the closing zero, so 14 are kept, and 30
    // repeats make 420 bytes.
    const QByteArray unread = QByteArray(kUnread, int(sizeof kUnread) - 1).repeated(30);
    const struct {
        const char* name;
        bool fileThere;
    } cases[] = { { "file as read", true }, { "file gone", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
        LessonSaveAddPages(*document, 1);
        const PAGE_ID page = document->GetPageListModel()->GetIDFromIndex(1);
        // The text of a page's ID is both its file name in the working folder and its entry name
        // in the container.
        const QString name = QString::fromWCharArray(page.GetText().GetString());
        const QString pageFile = LessonSaveFolderOf(*document) + '/' + name;
        // The file written when the lesson was made goes in both cases; only "file as read" puts
        // other bytes in its place.
        QFile::remove(pageFile);
        if (c.fileThere) {
            QFile out(pageFile);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(unread);
        }
        // What opening does with a page it cannot read.
        auto* pages = dynamic_cast<CPageListModel*>(document->GetPageListModel().get());
        // ReplacePage is called on the concrete model, so the interface pointer is cast down
        // first. A model of another type would give null, and the test stops here before using it.
        ASSERT_NE(pages, nullptr);
        pages->ReplacePage(page);

        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
        const QString elsewhere = folder.filePath(QStringLiteral("copy.scrivlet"));
        ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
        // Saving a second time, to another path, shows that the first save did not swap the kept
        // bytes for the empty page.
        ASSERT_EQ(
            document->SaveToScrivletFile(LessonSavePath(elsewhere), nullptr, false, false, false), S_OK);
        for (const QString& container : { target, elsewhere }) {
            const QByteArray saved = LessonSaveEntry(container, name);
            // With no file there are no bytes to keep, so the save has to write the page as it is
            // shown.
            if (c.fileThere)
                EXPECT_EQ(saved, unread);
            else
                EXPECT_TRUE(saved.contains("<svg")) << saved.left(80).toStdString();
        }

        // Changed by the user: the page shown is the page saved.
        ASSERT_EQ(document->GetPageListController()->GetPageController(page)->SetBackgroundColor(0x0000FF00u),
            S_OK);
        ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
        ASSERT_EQ(
            document->SaveToScrivletFile(LessonSavePath(elsewhere), nullptr, false, false, false), S_OK);
        for (const QString& container : { target, elsewhere }) {
            const QByteArray saved = LessonSaveEntry(container, name);
            // The unread bytes contain "<svg" themselves, so only this inequality proves that the
            // changed page took their place.
            EXPECT_NE(saved, unread);
            EXPECT_TRUE(saved.contains("<svg")) << saved.left(80).toStdString();
        }
    }
}

// Only what lies inside the working folder as the file system sees it is
// packed: an attachment whose file became a link leading out, or whose
// folder is a link to a folder elsewhere, is noted and left out, and the
// save goes on.
TEST(LessonSaveTest, FilesOutsideTheLessonAreLeftOut)
{
    const QByteArray secret("not part of the lesson");
    // The folder stands apart from the lesson's working folder, so whatever is reached through a
    // link into it lies outside the lesson.
    QTemporaryDir away;
    const QString outside = away.filePath(QStringLiteral("secret.txt"));
    {
        QFile out(outside);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(secret);
    }
    const struct {
        const char* name;
        // Moves the attachment (kept as "attachments/secret.txt") out.
        std::function<void(const QString& attachments)> moveOut;
    } cases[] = {
        { "file replaced by a link leading out",
            [&](const QString& attachments) {
                // The attachment's own copy is swapped for a link of the same name, so the path
                // the document knows still opens, but leads to the file outside.
                const QString copy = attachments + QStringLiteral("/secret.txt");
                ASSERT_TRUE(QFile::remove(copy));
                ASSERT_EQ(::symlink(outside.toUtf8().constData(), copy.toUtf8().constData()), 0);
            } },
        { "folder that is a link to a folder outside",
            [&](const QString& attachments) {
                // The whole folder moves out and a link takes its place. The last part of
                // attachments/secret.txt is then still an ordinary file, so looking at that part
                // alone would not show that the path leaves the working folder.
                const QString moved = away.filePath(QStringLiteral("attachments"));
                ASSERT_TRUE(QDir().rename(attachments, moved));
                ASSERT_EQ(::symlink(moved.toUtf8().constData(), attachments.toUtf8().constData()), 0);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
        ASSERT_FALSE(
            document->GetAttachmentsController()->AddThisPath(LessonSavePath(outside), false).IsEmpty());
        const QString attachments = LessonSaveFolderOf(*document) + QStringLiteral("/attachments");
        // Shows that the copy exists under the expected name before it is moved out; without that,
        // its absence from the container would prove nothing.
        ASSERT_EQ(LessonSaveRead(attachments + QStringLiteral("/secret.txt")), secret);
        c.moveOut(attachments);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
        // The notes are collected between beginFileSave and endFileSave, so the save has to run
        // between the two. The save answers S_OK here, and the omission shows only in the notes.
        CGlobalFileSaveErrorInfo::beginFileSave();
        ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
        std::list<CGlobalFileSaveErrorInfo::Entry> notes;
        EXPECT_TRUE(CGlobalFileSaveErrorInfo::endFileSave(notes));
        const QStringList entries = LessonSaveEntries(target);
        ASSERT_FALSE(entries.isEmpty());
        for (const QString& name : entries) {
            // Both names and contents are searched, so the secret would also be found if it were
            // packed under another name.
            EXPECT_FALSE(name.contains(QLatin1String("secret"))) << name.toStdString();
            EXPECT_FALSE(LessonSaveEntry(target, name).contains(secret)) << name.toStdString();
        }
        // In the folder case this removes the link itself, and the next line deletes the folder it
        // led to. In the file case attachments is a real folder, which QFile::remove does not
        // take, and there is nothing of that name in the outside folder.
        QFile::remove(attachments);
        QDir(away.filePath(QStringLiteral("attachments"))).removeRecursively();
    }
}

// A container holding no file at all is no lesson: the save fails and the
// old lesson stays.
TEST(LessonSaveTest, ContainerWithoutFilesFailsTheSave)
{
    // MakeTestLesson gives a lesson without pages, unlike MakeNewTestLesson, so the second save
    // has no page of its own to write back into the working folder.
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    ASSERT_EQ(document->GetPageListModel()->GetNumberOfPages(), 0u);
    document->SetManifestDirty(true);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    // This save has to succeed: it makes the old container that the failing save below must leave
    // as it is.
    ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
    const QByteArray old = LessonSaveRead(target);
    // Every file of the working folder becomes a folder of that name, which
    // packs as a folder entry only.
    const QString workingFolder = LessonSaveFolderOf(*document);
    // The list is taken once, before the first file is replaced, and names files only, so folders
    // that are already there stay as they are.
    for (const QString& name : QDir(workingFolder).entryList(QDir::Files | QDir::Hidden)) {
        ASSERT_TRUE(QFile::remove(workingFolder + '/' + name));
        ASSERT_TRUE(QDir(workingFolder).mkdir(name));
    }
    CGlobalFileSaveErrorInfo::beginFileSave();
    EXPECT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), E_FAIL);
    std::list<CGlobalFileSaveErrorInfo::Entry> notes;
    CGlobalFileSaveErrorInfo::endFileSave(notes);
    bool noted = false;
    // One note with the number 4306 is enough; others may stand beside it in any order.
    for (const CGlobalFileSaveErrorInfo::Entry& note : notes)
        noted = noted || note.first == 4306;
    EXPECT_TRUE(noted);
    EXPECT_EQ(LessonSaveRead(target), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("lesson.scrivlet") });
}

// A save leaves a page file alone only when it holds the page's bytes
// already; any other content is written over, so the container always
// holds the pages as they are.
TEST(LessonSaveTest, PageFilesAreRewrittenOnlyWhenTheyDiffer)
{
    // The changed byte keeps the length, so comparing sizes alone would miss it. The other altered
    // cases are one byte shorter, one byte longer, and empty.
    const struct {
        const char* name;
        // Changes the page file on disk behind the lesson's back.
        std::function<void(QByteArray& bytes)> alter;
        // Whether the page file is expected to have another inode after the second save.
        bool rewritten;
    } cases[] = {
        { "as written", [](QByteArray&) {}, false },
        { "one byte changed",
            [](QByteArray& bytes) { bytes[bytes.size() / 2] = bytes[bytes.size() / 2] ^ 1; }, true },
        { "cut short", [](QByteArray& bytes) { bytes.chop(1); }, true },
        { "grown", [](QByteArray& bytes) { bytes.append(' '); }, true },
        { "emptied", [](QByteArray& bytes) { bytes.clear(); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
        ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
        const QString name
            = QString::fromWCharArray(document->GetPageListModel()->GetIDFromIndex(0).GetText().GetString());
        const QString pageFile = LessonSaveFolderOf(*document) + '/' + name;
        const QByteArray page = LessonSaveRead(pageFile);
        // Ties the two together: the container holds exactly the bytes that lie in the working
        // folder, so later checks can use this one copy for both.
        ASSERT_EQ(LessonSaveEntry(target, name), page);
        QByteArray altered = page;
        c.alter(altered);
        if (altered != page) {
            // Truncating and writing goes into the same inode, so a different inode number after
            // the next save can only come from the save. The number is read after this change.
            QFile out(pageFile);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(altered);
        }
        struct stat before { };
        ASSERT_EQ(::stat(pageFile.toUtf8().constData(), &before), 0);
        ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
        struct stat after { };
        ASSERT_EQ(::stat(pageFile.toUtf8().constData(), &after), 0);
        // The inode tells a new file from one left alone, which the contents cannot do, since both
        // cases end with the same bytes.
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
        EXPECT_EQ(LessonSaveRead(pageFile), page);
        EXPECT_EQ(LessonSaveEntry(target, name), page);
    }
}

// The document was never given a file name, so an empty target leaves nowhere to save. The call
// answers E_INVALIDARG, adds or removes no entry in the working folder, and does not mark the
// lesson as saved.
TEST(LessonSaveTest, NoTargetAndNoNameIsInvalid)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    const QStringList before = QDir(LessonSaveFolderOf(*document)).entryList(QDir::AllEntries | QDir::Hidden);
    EXPECT_EQ(document->SaveToScrivletFile(COrvanFilePath(), nullptr, false, false, false), E_INVALIDARG);
    EXPECT_EQ(QDir(LessonSaveFolderOf(*document)).entryList(QDir::AllEntries | QDir::Hidden), before);
    EXPECT_FALSE(document->HasFileBeenSaved());
}

// Every way a save can fail leaves the old lesson byte for byte and nothing
// new beside it.
TEST(LessonSaveTest, FailedSaveKeepsTheOldLesson)
{
    // Each case answers the result of the save, or S_OK when its own set-up or extra condition did
    // not hold. The loop below demands a failure, so S_OK from a case fails the test.
    struct Case {
        const char* name;
        // Runs the save as the case needs; answers its result.
        std::function<HRESULT(CScrivletDocument&, const QString& target)> save;
    };
    const auto plain = [](CScrivletDocument& document, const QString& target, ILoadSaveProgressNotify* sink) {
        return document.SaveToScrivletFile(LessonSavePath(target), sink, false, false, false);
    };
    const Case cases[] = {
        { "progress sink stops at once",
            [&](CScrivletDocument& document, const QString& target) {
                mosaiq::test::RecordingProgressSink sink;
                sink.SetAnswer(1, HRESULT(-1));
                const HRESULT result = plain(document, target, &sink);
                // The sink's own value must come back unchanged: a save that failed with some
                // other code is turned into S_OK and so fails the test.
                return result == HRESULT(-1) ? result : S_OK;
            } },
        { "progress sink stops late",
            [&](CScrivletDocument& document, const QString& target) {
                mosaiq::test::RecordingProgressSink sink;
                sink.SetAnswer(4, E_ABORT);
                const HRESULT result = plain(document, target, &sink);
                // Four calls in all means that the save stopped at the answer to the fourth and
                // reported no further step.
                return result == E_ABORT && sink.Calls().size() == 4 ? result : S_OK;
            } },
        { "working folder gone",
            [&](CScrivletDocument& document, const QString& target) {
                const QString folder = LessonSaveFolderOf(document);
                // The folder is renamed, not deleted, so that it can be put back after the save
                // and the document finds its files again when it goes.
                const QString away = folder + QStringLiteral(".away");
                if (!QDir().rename(folder, away))
                    return S_OK;
                const HRESULT result = plain(document, target, nullptr);
                QDir().rename(away, folder);
                return result;
            } },
        { "writes cut by the file size limit",
            [&](CScrivletDocument& document, const QString& target) {
                // The size limit holds for the whole process and could hamper the tests that
                // follow, so it is set in a child.
                const pid_t child = ::fork();
                if (child == 0) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    // With SIGXFSZ ignored, a write past 600 bytes fails with EFBIG instead of
                    // ending the child, so the save meets an ordinary write error. The limit
                    // applies to each file by itself.
                    const rlimit limit { 600, 600 };
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                    ::_exit(FAILED(plain(document, target, nullptr)) ? 0 : 1);
                }
                int status = 0;
                if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
                    return S_OK;
                // The exit code tells only whether the save failed, 0 meaning that it did, so the
                // parent answers E_FAIL in place of the real result.
                return WEXITSTATUS(status) == 0 ? E_FAIL : S_OK;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
        LessonSaveAddPages(*document, 1);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
        // Large enough that the new container could not hide in its size.
        const QByteArray old = QByteArray("old lesson ").repeated(40);
        {
            QFile out(target);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(old);
        }
        EXPECT_TRUE(FAILED(c.save(*document, target)));
        EXPECT_EQ(LessonSaveRead(target), old);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("lesson.scrivlet") });
        EXPECT_FALSE(document->HasFileBeenSaved());
    }
}

// The new lesson is renamed in beside the target; a folder that takes no
// new names is refused rather than the old lesson written over in place.
TEST(LessonSaveTest, UnwritableFolderIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes any folder";
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    {
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("old lesson");
    }
    // Without write permission on the folder no name can be made or renamed in it, while the old
    // file itself can still be written. Writing over it in place would therefore work, and the
    // test shows that this is not done.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    const HRESULT saved = document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false);
    const HRESULT exported = document->SaveToScrivletFileExportFormat(LessonSavePath(target), nullptr);
    // The rights come back before the checks, which is why both results are kept in variables: the
    // temporary folder can then be listed and removed whatever the checks find.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(saved, E_ACCESSDENIED);
    EXPECT_EQ(exported, E_ACCESSDENIED);
    EXPECT_EQ(LessonSaveRead(target), QByteArray("old lesson"));
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// Follows one lock through replacing the lesson's own file, saving under another name, exporting,
// and a second lesson saving over it. The steps build on each other: each expects the lock where
// the step before left it, so they cannot be reordered.
TEST(LessonSaveTest, LockFollowsTheFileJustSaved)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    const QString other = folder.filePath(QStringLiteral("copy.scrivlet"));
    const QString exported = folder.filePath(QStringLiteral("export.scrivlet"));
    {
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("old");
    }
    document->SetNewFileName(LessonSavePath(target));
    ASSERT_TRUE(document->CreateWriteLockOnFile(LessonSavePath(target)));
    // Proves that another process is refused from the start, so that the same answers after each
    // save say something about the lock.
    ASSERT_FALSE(LessonSavePeerCanLock(target));

    // Replacing the own file: the new file is locked; the old inode's lock
    // is gone with it.
    ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false), S_OK);
    EXPECT_FALSE(LessonSavePeerCanLock(target));
    EXPECT_FALSE(LessonSavePythonCanLock(target));
    EXPECT_EQ(LessonSaveRun(QStringLiteral("unzip"), { QStringLiteral("-tq"), target }), 0);

    // Saved under another name, the lesson is that file from now on: the
    // lock moves to it at once, before the host names it, and a second
    // document opens it read-only.
    ASSERT_EQ(document->SaveToScrivletFile(LessonSavePath(other), nullptr, false, false, false), S_OK);
    EXPECT_FALSE(LessonSavePeerCanLock(other));
    // The file the lesson came from must be free again, since the lock moved and was not merely
    // added to.
    EXPECT_TRUE(LessonSavePeerCanLock(target));
    // This document lives in the same process as the one holding the lock, where classic locks do
    // not conflict. Opening read-only shows that the lock also counts between two documents of one
    // process.
    const boost::shared_ptr<CScrivletDocument> opener
        = CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
            CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
    ASSERT_EQ(opener->OpenFile(LessonSavePath(other), nullptr, false), S_OK);
    EXPECT_TRUE(opener->IsAccessReadOnly());
    document->SetNewFileName(LessonSavePath(other));
    // Naming the file after the save must not drop the lock that the save already moved there.
    EXPECT_FALSE(LessonSavePeerCanLock(other));

    // An export elsewhere leaves the lock on the lesson; a name that differs
    // only in case is elsewhere too.
    for (const QString& elsewhere : { exported, folder.filePath(QStringLiteral("Copy.scrivlet")) }) {
        SCOPED_TRACE(elsewhere.toStdString());
        ASSERT_EQ(document->SaveToScrivletFileExportFormat(LessonSavePath(elsewhere), nullptr), S_OK);
        EXPECT_FALSE(LessonSavePeerCanLock(other));
        EXPECT_TRUE(LessonSavePeerCanLock(elsewhere));
        EXPECT_FALSE(LessonSaveEntries(elsewhere).isEmpty());
    }

    // Another lesson of this process may not save over the locked file.
    const boost::shared_ptr<CScrivletDocument> second = mosaiq::test::MakeNewTestLesson();
    const QByteArray before = LessonSaveRead(other);
    // As with the opener, both lessons are in one process, so the refusal cannot rest on a classic
    // lock alone.
    EXPECT_EQ(
        second->SaveToScrivletFile(LessonSavePath(other), nullptr, false, false, false), E_ACCESSDENIED);
    EXPECT_EQ(LessonSaveRead(other), before);
}

// Saves killed at random moments: the target is always one whole version,
// and what is left beside it is hidden temporaries the next save clears.
TEST(LessonSaveTest, KilledSavesLeaveAWholeLesson)
{
    constexpr int kChildren = 4;
    constexpr int kRounds = 25;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    // Version A has one page, version B three.
    std::vector<boost::shared_ptr<CScrivletDocument>> versions;
    // The lessons are built before any fork, so the children inherit them ready to save. Each
    // child gets a pair of its own, versions[2c] and versions[2c + 1], because working folders lie
    // on disk and are shared across a fork: two children saving the same document would write into
    // the same folder.
    for (int c = 0; c < kChildren; ++c) {
        versions.push_back(mosaiq::test::MakeNewTestLesson());
        versions.push_back(mosaiq::test::MakeNewTestLesson());
        LessonSaveAddPages(*versions.back(), 2);
    }
    // The target must exist before the first round, since every child may be killed before one
    // save finishes. Only the second save is timed.
    ASSERT_EQ(versions[0]->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, true), S_OK);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(versions[1]->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, true), S_OK);
    const long long perSave
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
              .count();

    // The fixed seed gives the same sequence of draws on every run, though the length of a save
    // still scales the moments.
    std::mt19937 random(18122026);
    // The range covers about four saves: with 5000 microseconds for one, kills fall between 0 and
    // 20000, so some children die in their first save and others after several.
    std::uniform_int_distribution<long long> moment(0, 4 * perSave);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t children[kChildren];
        for (int c = 0; c < kChildren; ++c) {
            children[c] = ::fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                // The loop has no end and alternates between the pair: child 1 saves versions[2],
                // versions[3], versions[2] and so on, so the target keeps changing between one
                // page and three.
                for (int k = 0;; ++k)
                    versions[size_t(2 * c + k % 2)]->SaveToScrivletFile(
                        LessonSavePath(target), nullptr, false, false, true);
            }
        }
        std::vector<long long> kills;
        for (int c = 0; c < kChildren; ++c)
            kills.push_back(moment(random));
        const auto forked = std::chrono::steady_clock::now();
        for (int c = 0; c < kChildren; ++c) {
            // The moments count from one common start but are taken in the children's order. A
            // moment already past does not wait: with 9000 and 2000, the second child is killed
            // right after the first.
            std::this_thread::sleep_until(forked + std::chrono::microseconds(kills[size_t(c)]));
            ::kill(children[c], SIGKILL);
        }
        for (pid_t child : children) {
            // All children are reaped before the folder is looked at, so no writer is left to
            // change it during the checks. An end by signal confirms that none left its loop by
            // itself.
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
        }
        ASSERT_EQ(LessonSaveRun(QStringLiteral("unzip"), { QStringLiteral("-tq"), target }), 0);
        QProcess names;
        names.start(QStringLiteral("unzip"), { QStringLiteral("-Z1"), target });
        ASSERT_TRUE(names.waitForFinished(60000));
        const int pages = LessonSavePageEntries(
            QString::fromUtf8(names.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));
        // Any other count would mean a container mixed from both versions or one that lost pages.
        ASSERT_TRUE(pages == 1 || pages == 3) << pages;
        const QStringList left
            = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : left)
            ASSERT_TRUE(name == QLatin1String("lesson.scrivlet") || name.startsWith('.'))
                << name.toStdString();
        // An age of zero makes every temporary count as stale, which is possible here because no
        // save is running any more. The number removed must be all names but the lesson: with four
        // names in the folder, three.
        EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFiles(target.toStdString(), std::chrono::seconds(0)),
            left.size() - 1)
            << left.join(QLatin1Char(' ')).toStdString();
        // Every survivor opens as the version it holds.
        const boost::shared_ptr<CScrivletDocument> reopened
            = CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
                CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        ASSERT_EQ(S_OK, reopened->OpenFile(LessonSavePath(target), nullptr, false));
        EXPECT_EQ(unsigned(pages), reopened->GetPageListModel()->GetNumberOfPages());
    }
}

namespace {

// bytes of data that deflate cannot shrink, written in blocks.
bool LessonSaveWriteIncompressible(const QString& path, qint64 bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The fixed seed makes the same bytes on every run.
    std::mt19937_64 random(300);
    // 131072 words of 8 bytes make blocks of 1 MiB, so even a very large file needs little memory
    // here.
    std::vector<quint64> block(1 << 17);
    for (qint64 written = 0; written < bytes;) {
        for (quint64& word : block)
            word = random();
        // The last block may be cut short: for 1.5 MiB the loop writes 1 MiB and then half of one.
        const qint64 chunk = std::min<qint64>(bytes - written, qint64(block.size() * sizeof(quint64)));
        if (out.write(reinterpret_cast<const char*>(block.data()), chunk) != chunk)
            return false;
        written += chunk;
    }
    // QFile buffers its writes, so the last ones may fail only when flushed. The destructor could
    // not report that to the caller.
    return out.flush();
}

} // namespace

// The finished container is copied beside the target in blocks, never held
// whole: a 300 MB attachment costs a save no more memory than a small one.
// Measured in a child, whose peak is set back to its size at the start.
TEST(LessonSaveMemoryTest, LargeAttachmentSavesInBoundedMemory)
{
    constexpr qint64 kAttachmentBytes = qint64(300) << 20;
    // 64 MiB is about a fifth of the attachment, and random data does not shrink, so a save that
    // held the container whole would go well past the limit. The check below widens it by a factor
    // for sanitized builds.
    constexpr long kMaxGrowthKiB = 64 * 1024;
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    QTemporaryDir folder;
    const QString film = folder.filePath(QStringLiteral("film.bin"));
    ASSERT_TRUE(LessonSaveWriteIncompressible(film, kAttachmentBytes));
    ASSERT_FALSE(document->GetAttachmentsController()->AddThisPath(LessonSavePath(film), false).IsEmpty());
    // The document has its own copy by now, so the original can go. It must, since the last check
    // expects the lesson alone in the folder.
    ASSERT_TRUE(QFile::remove(film));
    const QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));

    // An exit code carries only eight bits, too few for a result and a size, so the child sends
    // both through a pipe.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        mosaiq::test::resetPeakResident();
        const long before = mosaiq::test::peakResidentKiB();
        const HRESULT saved
            = document->SaveToScrivletFile(LessonSavePath(target), nullptr, false, false, false);
        // The growth is the peak after the save less the peak at its start, so the memory
        // inherited from the parent does not count.
        const long figures[2] = { long(saved), mosaiq::test::peakResidentKiB() - before };
        const bool sent = ::write(report[1], figures, sizeof figures) == ssize_t(sizeof figures);
        ::_exit(sent && before >= 0 ? 0 : 1);
    }
    ::close(report[1]);
    long figures[2] = { -1, -1 };
    // The parent's own write end is closed before this, so a child that dies without writing gives
    // end of file here instead of an endless wait. The two figures are far smaller than a pipe's
    // atomic write size and arrive in one piece.
    const bool received = ::read(report[0], figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && received);
    EXPECT_EQ(HRESULT(figures[0]), S_OK);
    EXPECT_LT(figures[1], kMaxGrowthKiB * mosaiq::test::kSanitizedMemoryFactor) << "peak growth in KiB";

    // The attachment is in the container whole.
    QProcess listing;
    // The long listing shows sizes in decimal, so the full length, 300 times 1048576 or 314572800,
    // must appear in the line for this entry.
    listing.start(
        QStringLiteral("unzip"), { QStringLiteral("-Zl"), target, QStringLiteral("attachments/film.bin") });
    ASSERT_TRUE(listing.waitForFinished(60000));
    EXPECT_TRUE(listing.readAllStandardOutput().contains(QByteArray::number(kAttachmentBytes)));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("lesson.scrivlet") });
}
