// The attachments of a lesson: adding copies, shortcuts and links with the
// questions put to the host, delete and restore, the manifest loaders and
// the saved items.

#include "AttachmentFileManager.h"
#include "CFileManipulator.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "IORVANXMLWriter.h"
#include "IPublicAttachmentInfo.h"
#include "IStream.h"
#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"
#include "RecordingToolManager.h"
#include "SaveAttachment.h"
#include "ScopedToolManager.h"
#include "attachmentscontroller.h"
#include "attachmentsmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <boost/make_shared.hpp>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the attachments controller and model of a fresh test lesson against real files on disc. A
// test writes its sources into a private folder, sets the host's answers, calls the controller,
// and then compares four views of the outcome: the identifier returned, the files in the
// attachments folder, the questions the host recorded, and the add and delete events of the
// notifier. An answer has to be set before the call that asks for it, and recorded calls and
// events pile up until a test clears them. The small helpers turn each view into plain strings, so
// that whole lists can be compared, order included.
class CAttachmentsControllerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = mosaiq::test::MakeTestLesson(&host);
        ASSERT_TRUE(document);
        // A controller or model of another class makes the cast give null, which the assertion
        // below turns into a failure of the test before its body runs.
        controller
            = boost::dynamic_pointer_cast<CAttachmentsController>(document->GetAttachmentsController());
        model = boost::dynamic_pointer_cast<CAttachmentsModel>(document->GetAttachmentsModel());
        ASSERT_TRUE(controller && model);
        // The fresh UUID gives each test its own source folder, so equal names such as a.txt
        // cannot meet files left by another run.
        sources = QDir::temp().filePath("attach-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        ASSERT_TRUE(QDir().mkpath(sources));
        // Both handlers write into vectors of this fixture through the captured pointer, so no
        // event may fire once the fixture is gone. Identifier and pointer are kept as plain copies
        // and can be compared after the attachment has been deleted.
        document->GetNotifier()->AttachmentAdded += [this](tagATTACHMENT_ID id, const POINTER_ID& pointer) {
            added.push_back({ QString(id), pointer.GetValue() });
        };
        document->GetNotifier()->AttachmentDeleted += [this](tagATTACHMENT_ID id, const POINTER_ID& pointer) {
            deleted.push_back({ QString(id), pointer.GetValue() });
        };
    }
    void TearDown() override
    {
        // The fixture's references go before the source folder is removed, because entries loaded
        // from a manifest may point at files inside that folder.
        controller.reset();
        model.reset();
        document.reset();
        QDir(sources).removeRecursively();
    }

    // A relative name may contain folders: "one/a.txt" and "two/a.txt" give two different sources
    // with the same file name. An existing file is overwritten.
    QString Write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = sources + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // An EXPECT and not an ASSERT, since the fatal form returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    // A missing file reads as empty, so comparing with non-empty content proves the file's
    // existence too. For an empty file the two cases look alike, and QFile::exists is needed.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Folder() const { return QString(model->GetAttachmentsFolder()); }
    QString InFolder(const QString& name) const { return Folder() + "/" + name; }
    static COrvanFilePath PathOf(const QString& path) { return COrvanFilePath(CAtlString(path)); }
    // Gives the names of the host calls in the order they were made since the last ClearCalls.
    // Comparing the whole vector also shows that nothing else was asked.
    std::vector<std::string> Asked() const
    {
        std::vector<std::string> operations;
        for (const auto& call : host.Calls())
            operations.push_back(call.operation);
        return operations;
    }
    // Keeps the model's own order, which the restore and manifest tests depend on.
    std::vector<QString> Listed() const
    {
        CAtlArray<tagATTACHMENT_ID> ids;
        model->GetAttachmentIDs(ids);
        std::vector<QString> list;
        for (size_t i = 0; i < ids.GetCount(); ++i)
            list.push_back(QString(ids[i]));
        return list;
    }
    boost::shared_ptr<IPublicAttachmentInfo> Entry(const QString& id) const
    {
        // Starts as null and stays so unless the model fills it, so a test can check the result
        // for an unknown identifier.
        boost::shared_ptr<IPublicAttachmentInfo> info;
        model->GetAttachmentInfo(CAtlString(id), &info);
        return info;
    }
    // Returns the saved items as one string, so the tests can look for the presence and absence of
    // single attributes in each flavour.
    QString Saved(XSAVE flavour) const
    {
        CComPtr<IORVANXMLWriter> writer;
        EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
        EXPECT_EQ(0, controller->SaveToXML(writer, flavour));
        return QString::fromUtf8(writer->get_output().GetString());
    }

    // One add or delete as the notifier reported it. The id can be empty: a link whose file could
    // not be written still fires an add.
    struct Event {
        QString id;
        uint32_t pointer;
    };

    // Declared before the document, which was given its address. Members are destroyed in reverse
    // order, so the host outlives the document even if TearDown was not reached.
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CAttachmentsController> controller;
    boost::shared_ptr<CAttachmentsModel> model;
    QString sources;
    std::vector<Event> added;
    std::vector<Event> deleted;
};

TEST_F(CAttachmentsControllerFixture, AnotherFileOfTheSameNameAnsweredYesReplacesTheFirst)
{
    const tagATTACHMENT_ID first = controller->AddThisPath(PathOf(Write("one/a.txt", "first")), false);
    EXPECT_EQ(QString(first), "attachments/a.txt");
    // 6 is the answer yes. It is set after the first add, which has no namesake and asks nothing.
    host.SetAnswer("MessageBoxDuplicateAttachment", 6);
    const tagATTACHMENT_ID second = controller->AddThisPath(PathOf(Write("two/a.txt", "second")), false);

    EXPECT_EQ(QString(second), "attachments/a.txt");
    EXPECT_EQ(Asked(), std::vector<std::string>({ "MessageBoxDuplicateAttachment" }));
    // The second argument tells the host whether more files follow in the batch. A single add has
    // none to come.
    EXPECT_EQ(host.Calls()[0].arguments[1], CAtlString(L"false"));
    EXPECT_EQ(Read(InFolder("a.txt")), "second");
    // The replaced file is not lost: its bytes move to a.txt.backup beside the new a.txt, under
    // the name that a later restore reads.
    EXPECT_EQ(Read(InFolder("a.txt.backup")), "first");
    // Replacing counts as a deletion of the old attachment, reported once, although the new one
    // takes the same identifier and the list ends with a single entry.
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].id, "attachments/a.txt");
    EXPECT_EQ(Listed(), std::vector<QString>({ "attachments/a.txt" }));
}

TEST_F(CAttachmentsControllerFixture, TheSameFileTwiceGivesTheFirstIdentifierAndDoesNothing)
{
    const QString path = Write("a.txt", "same");
    const tagATTACHMENT_ID first = controller->AddThisPath(PathOf(path), false);
    // Here the source path is the same, not just the name, so the existing identifier comes back
    // with no question and no second event.
    const tagATTACHMENT_ID again = controller->AddThisPath(PathOf(path), false);
    EXPECT_EQ(QString(again), QString(first));
    EXPECT_TRUE(host.Calls().empty());
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(model->GetNumberOfAttachments(), 1u);
    // Had the name been treated as merely taken, the second add would have produced this numbered
    // copy.
    EXPECT_FALSE(QFile::exists(InFolder("a(2).txt")));
}

TEST_F(CAttachmentsControllerFixture, ATakenNameGivesANumberedOneAndNoFileChanges)
{
    // Files kept from an earlier session, not listed.
    const QString old = Write("stray/a.txt", "old");
    // Copied behind the controller's back: the name is taken on disc but no entry exists, so there
    // is no attachment to ask about and a new name is chosen instead.
    ASSERT_TRUE(QFile::copy(old, InFolder("a.txt")));
    // The counter grows at every add: the first numbered name carries 2.
    EXPECT_EQ(QString(controller->AddThisPath(PathOf(Write("a.txt", "new")), false)), "attachments/a(2).txt");

    ASSERT_TRUE(QFile::copy(old, InFolder("c.txt")));
    // This is the second add, so the number to try is 3. With c(3).txt taken it moves on to 4. The
    // free c(2).txt is not used, as the counter does not start again for each name.
    ASSERT_TRUE(QFile::copy(old, InFolder("c(3).txt")));
    EXPECT_EQ(QString(controller->AddThisPath(PathOf(Write("c.txt", "sea")), false)), "attachments/c(4).txt");

    // The unlisted files must keep their bytes, since they may be all that is left of an earlier
    // session.
    for (const char* kept : { "a.txt", "c.txt", "c(3).txt" })
        EXPECT_EQ(Read(InFolder(kept)), "old") << kept;
    EXPECT_EQ(Read(InFolder("a(2).txt")), "new");
    EXPECT_EQ(Read(InFolder("c(4).txt")), "sea");
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(CAttachmentsControllerFixture, AFileOfTheAttachmentsFolderIsRefused)
{
    QFile file(InFolder("inside.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The source already lies where its copy would go. The host is asked with no answer set by the
    // test, and the result is an empty identifier, no entry and no event.
    EXPECT_TRUE(controller->AddThisPath(PathOf(InFolder("inside.txt")), false).IsEmpty());
    ASSERT_EQ(Asked(), std::vector<std::string>({ "MessageBoxDuplicateAttachment" }));
    EXPECT_EQ(host.Calls()[0].arguments[1], CAtlString(L"false"));
    EXPECT_EQ(model->GetNumberOfAttachments(), 0u);
    EXPECT_TRUE(added.empty());
}

TEST_F(CAttachmentsControllerFixture, NamesUpTo100CharactersAreAccepted)
{
    // The limit counts the extension: 96 + 4 = 100 characters pass, 97 + 4 = 101 are refused with
    // a message.
    const QString hundred = QString(96, 'n') + ".txt";
    const QString longer = QString(97, 'n') + ".txt";
    EXPECT_EQ(QString(controller->AddThisPath(PathOf(Write(hundred, "x")), false)), "attachments/" + hundred);
    EXPECT_TRUE(host.Calls().empty());
    EXPECT_TRUE(controller->AddThisPath(PathOf(Write(longer, "x")), false).IsEmpty());
    EXPECT_EQ(Asked(), std::vector<std::string>({ "MessageBoxAttachmentNameTooLong" }));
    EXPECT_EQ(model->GetNumberOfAttachments(), 1u);
}

TEST_F(CAttachmentsControllerFixture, ALinkWhoseFileCannotBeWrittenFailsAndFiresAnEmptyAdd)
{
    // 100 characters but 300 bytes: more than a file name may hold.
    const CAtlString name(QString(100, QChar(0x3042)));
    // The name passes the limit of 100 characters, so the failure comes only when the file is
    // created, and the message differs from the one for a long name.
    EXPECT_TRUE(controller->AddURL(name, L"http://orvan.example/").IsEmpty());
    EXPECT_EQ(Asked(), std::vector<std::string>({ "MessageBoxAttachmentFailed" }));
    // The failed add is still announced, once and with an empty identifier, so a listener has to
    // cope with an id that names no attachment.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].id.isEmpty());
    EXPECT_EQ(model->GetNumberOfAttachments(), 0u);
    // No partly written file may stay behind, as it would occupy the name for later adds.
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(CAttachmentsControllerFixture, AShortcutWhoseFileCannotBeWrittenFails)
{
    // The target's name fits; with ".lnk" it does not.
    const QString target = Write(QString(84, QChar(0x3042)), "x");
    EXPECT_TRUE(controller->AddShortcutToFile(PathOf(target)).IsEmpty());
    EXPECT_EQ(Asked(), std::vector<std::string>({ "MessageBoxAttachmentFailed" }));
    EXPECT_EQ(model->GetNumberOfAttachments(), 0u);
}

TEST_F(CAttachmentsControllerFixture, AUrlNameOf300CharactersAddsNothing)
{
    // The controller refuses by length before any file is tried, which is why the message is about
    // the name and not about a failed attachment.
    EXPECT_TRUE(controller->AddURL(CAtlString(QString(300, 'u')), L"http://orvan.example/").IsEmpty());
    EXPECT_EQ(Asked(), std::vector<std::string>({ "MessageBoxAttachmentNameTooLong" }));
    EXPECT_EQ(model->GetNumberOfAttachments(), 0u);
    // The file manager alone: no file, no entry.
    CAttachmentFileManager files(COrvanDirectoryPath(CAtlString(sources + "/own")));
    // Called directly, the manager meets the 300 characters without the controller's check in
    // front of it, and must itself return an empty identifier.
    EXPECT_TRUE(files.AddUrl(CAtlString(QString(300, 'u')), L"http://orvan.example/").IsEmpty());
    EXPECT_FALSE(files.GetAt(CAtlString("attachments/" + QString(300, 'u') + ".url")));
}

TEST_F(CAttachmentsControllerFixture, AUrlFileGivenAsShortcutBecomesALink)
{
    // The [InternetShortcut] marker and the URL line make this a link, so no shortcut to the .url
    // file is created even though one was requested.
    const QString file = Write("site.url", "[InternetShortcut]\nURL=http://orvan.example/lesson\n");
    const tagATTACHMENT_ID id = controller->AddShortcutToFile(PathOf(file));
    const auto entry = Entry(QString(id));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetAttachmentType(), ATTACHMENT_URL);
    // The display name keeps the extension of the source file, unlike a link added by AddURL with
    // a name of its own.
    EXPECT_EQ(QString(entry->GetDisplayName()), "site.url");
    EXPECT_EQ(QString(entry->GetHREF()), "http://orvan.example/lesson");
    // A link does not count as a shortcut here, so one link is enough to make the answer false.
    EXPECT_FALSE(model->HasOnlyShortcutAttachments());
}

TEST_F(CAttachmentsControllerFixture, ShortcutsAndNameQueries)
{
    // An empty list counts as holding only shortcuts. Callers that need at least one have to check
    // the number as well.
    EXPECT_TRUE(model->HasOnlyShortcutAttachments());
    const QString target = Write("report.pdf", "%PDF");
    const tagATTACHMENT_ID id = controller->AddShortcutToFile(PathOf(target));
    // The suffix is added to the full name, so the target's own extension stays visible.
    EXPECT_EQ(QString(id), "attachments/report.pdf.lnk");
    // The shortcut file holds the target's path as UTF-8 text and nothing else.
    EXPECT_EQ(Read(InFolder("report.pdf.lnk")), target.toUtf8());
    EXPECT_TRUE(model->HasOnlyShortcutAttachments());
    // The search ignores case and takes the target's name without ".lnk". The optional type
    // narrows it: the same name asked for as a plain file finds nothing.
    EXPECT_EQ(QString(model->FindFile(L"REPORT.PDF")), QString(id));
    EXPECT_EQ(QString(model->FindFile(L"REPORT.PDF", ATTACHMENT_SHORTCUT)), QString(id));
    EXPECT_TRUE(model->FindFile(L"REPORT.PDF", ATTACHMENT_FILE).IsEmpty());
    EXPECT_EQ(QString(Entry(QString(id))->GetHREF()), target);
    // The size is 0 although the target holds four bytes and the shortcut file holds a path.
    EXPECT_EQ(Entry(QString(id))->GetSize(), 0u);
}

TEST_F(CAttachmentsControllerFixture, DeleteThenRestoreKeepsTheBytes)
{
    // The length is explicit because the first byte is zero and would end a C string. The literal
    // has 15 bytes, and its terminating zero makes the sixteenth.
    const QByteArray bytes("\x00\x01 attachment \xff", 16);
    const tagATTACHMENT_ID a = controller->AddThisPath(PathOf(Write("a.bin", bytes)), false);
    const tagATTACHMENT_ID b = controller->AddThisPath(PathOf(Write("b.bin", "b")), false);
    EXPECT_EQ(controller->DeleteAttachment(a), S_OK);
    EXPECT_FALSE(QFile::exists(InFolder("a.bin")));
    // Deleting moves the file to its backup name, and that backup is what the restore below works
    // from.
    EXPECT_EQ(Read(InFolder("a.bin.backup")), bytes);
    // A second delete of the same identifier is an error and must not fire another event.
    EXPECT_EQ(controller->DeleteAttachment(a), E_INVALIDARG);
    EXPECT_EQ(deleted.size(), 1u);

    auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    tools->SetActivePointer(POINTER_ID(7));
    // The scope has to be alive while the attachment is restored, because the add event takes its
    // pointer, 7 here, from the active tool manager.
    mosaiq::test::ScopedToolManager scope(tools);
    controller->RestoreAttachmentID(a);
    // A restored attachment goes to the end of the list and not back to its old place, so b now
    // comes before a.
    EXPECT_EQ(Listed(), std::vector<QString>({ QString(b), QString(a) }));
    EXPECT_EQ(Read(InFolder("a.bin")), bytes);
    // The backup is used up by the restore. Left in place it would make a restored attachment look
    // deleted.
    EXPECT_FALSE(QFile::exists(InFolder("a.bin.backup")));
    EXPECT_EQ(added.back().pointer, 7u);
}

// Deleting keeps the file by renaming it, which needs no room: on a full
// disc (a file-size limit, SIGXFSZ ignored) an attachment of 1 MiB is
// deleted and comes back whole on undo.
TEST_F(CAttachmentsControllerFixture, DeleteAndRestoreNeedNoRoomOnTheDisc)
{
    QByteArray bytes(1 << 20, '\0');
    // The first term alone repeats every 256 bytes. The shift adds one more for each block of 512,
    // so lost or exchanged neighbouring blocks change the comparison.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 131 + (i >> 9));
    const tagATTACHMENT_ID id = controller->AddThisPath(PathOf(Write("big.bin", bytes)), false);
    ASSERT_FALSE(id.IsEmpty());
    // The file-size limit applies to the whole process and would break later tests, so only a
    // child process takes it on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 64 KiB against a file of 1 MiB: a copy would stop after a sixteenth of the bytes, while
        // a rename writes no file data. With the signal ignored an oversized write returns an
        // error and does not kill the child.
        const rlimit limit { 64 * 1024, RLIM_INFINITY };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child leaves by _exit, so it runs neither TearDown nor the test framework's
        // reporting. Its exit code names the step that failed: 1 for the deletion, 2 for the
        // restore.
        if (controller->DeleteAttachment(id) != S_OK || QFile::exists(InFolder("big.bin")))
            ::_exit(1);
        controller->RestoreAttachmentID(id);
        ::_exit(Read(InFolder("big.bin")) == bytes && !QFile::exists(InFolder("big.bin.backup")) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CAttachmentsControllerFixture, ADeletedAttachmentCanBeAddedAgainFromItsBackup)
{
    const tagATTACHMENT_ID id = controller->AddThisPath(PathOf(Write("a.txt", "kept")), false);
    ASSERT_EQ(controller->DeleteAttachment(id), S_OK);
    // The path given no longer exists, only a.txt.backup does. Unlike a file that is present in
    // the attachments folder, it is accepted without a question and gets its old identifier back.
    EXPECT_EQ(QString(controller->AddThisPath(PathOf(InFolder("a.txt")), false)), "attachments/a.txt");
    EXPECT_EQ(Read(InFolder("a.txt")), "kept");
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(CAttachmentsControllerFixture, SavedItemsByMode)
{
    controller->AddThisPath(PathOf(Write("a.txt", "hello")), false);
    controller->AddURL(L"Site <b>", L"http://orvan.example/");
    const QString cached = Saved(XSAVE_CACHEDFILES);
    EXPECT_TRUE(cached.startsWith("<files><att Name=\"a.txt\" Description=\"a.txt\" cachedfile=\""))
        << cached.toStdString();
    // This flavour points to the file by path, so neither the content nor a date is written.
    EXPECT_FALSE(cached.contains("data=")) << cached.toStdString();
    EXPECT_FALSE(cached.contains("date=")) << cached.toStdString();
    // A link has no file: its address goes into Name behind "URL:", and the display name goes into
    // Description with its angle brackets escaped.
    EXPECT_TRUE(cached.contains("<att Name=\"URL:http://orvan.example/\" Description=\"Site &lt;b&gt;\"/>"))
        << cached.toStdString();

    const QString legacy = Saved(XSAVE_LEGACY2);
    // The legacy flavour carries the content itself: the five bytes of "hello" become eight base64
    // characters, the last one padding.
    EXPECT_TRUE(legacy.contains("data=\"data:;base64,aGVsbG8=\"")) << legacy.toStdString();
    // Only the shape of the date is checked, as its value depends on when the test runs.
    EXPECT_TRUE(legacy.contains(QRegularExpression("date=\"\\d+-\\d+-\\d+T\\d+:\\d+:\\d+\"")))
        << legacy.toStdString();
    EXPECT_FALSE(legacy.contains("cachedfile")) << legacy.toStdString();
    EXPECT_TRUE(legacy.endsWith("</files>")) << legacy.toStdString();
}

TEST_F(CAttachmentsControllerFixture, BatchOfDuplicates)
{
    CAtlArray<COrvanFilePath> batch;
    // The old files are listed first, and the batch brings the same names from another folder, so
    // each of its three files is a duplicate.
    for (const char* name : { "a.txt", "b.txt", "c.txt" }) {
        controller->AddThisPath(PathOf(Write(QString("old/") + name, "old")), false);
        batch.Add(PathOf(Write(QString("new/") + name, "new")));
    }
    struct Case {
        int answer;
        // One flag for each expected question, so the length of the list is also the number of
        // times the host is asked.
        std::vector<CAtlString> moreToCome;
        const char* content;
        size_t deletions;
    };
    const Case cases[] = {
        { 2, { L"true", L"true", L"false" }, "old", 0 }, // skip each
        { 3, { L"true" }, "old", 0 }, // stop the batch
        { 7, { L"true" }, "new", 3 }, // replace all
    };
    // The cases share one lesson and their order matters: skipping and stopping leave the old
    // files in place, so replacing all has to come last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        host.ClearCalls();
        deleted.clear();
        host.SetAnswer("MessageBoxDuplicateAttachment", c.answer);
        controller->AddThesePaths(batch, false);
        std::vector<CAtlString> flags;
        for (const auto& call : host.Calls())
            flags.push_back(call.arguments.at(1));
        EXPECT_EQ(flags, c.moreToCome);
        // c.txt is the last of the batch, so its content shows whether the answer was carried
        // through to the end.
        EXPECT_EQ(Read(InFolder("c.txt")), c.content);
        EXPECT_EQ(deleted.size(), c.deletions);
    }
    // The flags are cleared: a single add asks again, offering no more files.
    host.ClearCalls();
    host.SetAnswer("MessageBoxDuplicateAttachment", 2);
    // "Replace all" was the last answer in the batch. If it were still in force, this duplicate
    // would be replaced without a question.
    controller->AddThisPath(PathOf(Write("third/a.txt", "third")), false);
    ASSERT_EQ(host.Calls().size(), 1u);
    EXPECT_EQ(host.Calls()[0].arguments[1], CAtlString(L"false"));
}

TEST_F(CAttachmentsControllerFixture, ManifestRecordsStayInsideTheAttachmentsFolder)
{
    const QString unpacked = sources + "/unpacked";
    Write("unpacked/a.txt", "a");
    Write("x", "outside");
    // Makes sub a real folder, so that the record going down and up can be resolved: with both
    // kinds of slash read as separators, unpacked/sub/../../x is the outside file x.
    Write("unpacked/sub/x", "deeper");
    // A link out of the folder under an innocent name.
    QFile::link(sources + "/x", unpacked + "/link.txt");
    // Each record is a reference and a display name. The reference decides the kind: a path under
    // attachments/, a file address or a web address.
    const std::pair<const wchar_t*, const wchar_t*> records[] = {
        { L"attachments/a.txt", L"Notes" },
        { L"attachments/../x", L"up" },
        { L"attachments/..\\..\\x", L"up by backslash" },
        { L"attachments/sub/..\\..\\x", L"down and up" },
        { L"attachments/link.txt", L"through a link" },
        { L"attachments/missing.txt", L"missing" },
        { L"file:///srv/t.pdf", L"ignored name" },
        { L"http://orvan.example/", L"Site" },
    };
    CAtlArray<SaveAttachment> manifest;
    for (const auto& record : records)
        manifest.Add(SaveAttachment { record.first, record.second });
    controller->LoadFromManifest(COrvanDirectoryPath(CAtlString(unpacked)), manifest);

    // Three of the eight records remain. The four that lead out of the folder and the missing file
    // are dropped, without stopping the records behind them.
    EXPECT_EQ(Listed(),
        std::vector<QString>({ "attachments/a.txt", "attachments/t.pdf.lnk", "attachments/Site.url" }));
    EXPECT_EQ(QString(Entry("attachments/a.txt")->GetDisplayName()), "Notes");
    // A loaded file stays where it was unpacked and is not copied into the attachments folder.
    EXPECT_EQ(QString(Entry("attachments/a.txt")->GetRawFilePath().GetFilePathString()), unpacked + "/a.txt");
    // For a file address the name comes from the target, and the name in the record is not used.
    EXPECT_EQ(QString(Entry("attachments/t.pdf.lnk")->GetDisplayName()), "t.pdf");
    EXPECT_EQ(Read(InFolder("t.pdf.lnk")), "/srv/t.pdf");
    EXPECT_EQ(QString(Entry("attachments/Site.url")->GetHREF()), "http://orvan.example/");
    // Loading is not adding: listeners are told nothing.
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(Read(sources + "/x"), "outside");
}

TEST_F(CAttachmentsControllerFixture, MergedLinksFireWithTheActivePointer)
{
    Write("unpacked/a.txt", "a");
    CAtlArray<SaveAttachment> manifest;
    manifest.Add(SaveAttachment { L"attachments/a.txt", L"a" });
    manifest.Add(SaveAttachment { L"file:///srv/t.pdf", L"t" });
    manifest.Add(SaveAttachment { L"http://orvan.example/", L"Site" });

    controller->MergeLinksOnlyFromManifest(manifest);
    // Two events for three records: the plain file is passed over and only the shortcut and the
    // link are merged.
    ASSERT_EQ(added.size(), 2u);
    // With no tool manager in scope, this value stands for the absent pointer.
    EXPECT_EQ(added[0].pointer, 0xFFFFFFFFu);

    added.clear();
    auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    tools->SetActivePointer(POINTER_ID(3));
    mosaiq::test::ScopedToolManager scope(tools);
    controller->MergeLinksOnlyFromManifest(manifest);
    ASSERT_EQ(added.size(), 2u);
    // The counter went up with both adds of the first merge, so the third add gets 4 and the
    // fourth gets 5. The number goes before ".pdf.lnk", not between the two extensions.
    EXPECT_EQ(added[0].id, "attachments/t(4).pdf.lnk");
    EXPECT_EQ(added[1].id, "attachments/Site(5).url");
    for (const Event& event : added)
        EXPECT_EQ(event.pointer, 3u);
    EXPECT_EQ(model->FindFile(L"a.txt").IsEmpty(), true);
}

TEST_F(CAttachmentsControllerFixture, BadShortcutsAndLinks)
{
    const QString folder = sources + "/folder";
    QDir().mkpath(folder);
    const QString missing = sources + "/gone.pdf.lnk";
    // The target gone.pdf is never written, so the shortcut is well formed but leads nowhere.
    ASSERT_EQ(S_OK, CFileManipulator::CreateShortcut(PathOf(missing), PathOf(sources + "/gone.pdf")));
    const QString toFolder = sources + "/folder.lnk";
    ASSERT_EQ(S_OK, CFileManipulator::CreateShortcut(PathOf(toFolder), PathOf(folder)));

    EXPECT_TRUE(controller->AddShortcutToFile(PathOf(missing)).IsEmpty());
    EXPECT_EQ(Asked(), std::vector<std::string>({ "MessageBoxAttachBadShortcut" }));
    host.ClearCalls();
    // A shortcut to a folder is treated like the folder itself: both are refused without a
    // message, unlike the shortcut with a missing target.
    EXPECT_TRUE(controller->AddThisPath(PathOf(toFolder), false).IsEmpty());
    EXPECT_TRUE(controller->AddThisPath(PathOf(folder), false).IsEmpty());
    EXPECT_TRUE(host.Calls().empty());

    // Without its marker the link reads back empty, as it was written.
    const tagATTACHMENT_ID id
        = controller->AddThisPath(PathOf(Write("plain.url", "http://orvan.example/")), false);
    ASSERT_FALSE(id.IsEmpty());
    // The extension alone makes it a link. The missing marker only leaves the address empty and
    // does not cause a refusal.
    EXPECT_EQ(Entry(QString(id))->GetAttachmentType(), ATTACHMENT_URL);
    EXPECT_TRUE(Entry(QString(id))->GetHREF().IsEmpty());
    EXPECT_EQ(model->GetNumberOfAttachments(), 1u);
}

TEST_F(CAttachmentsControllerFixture, ExecutablesAreAskedAbout)
{
    const QString tool = Write("tool.sh", "#!/bin/sh\n");
    // The execute permission is set explicitly, since a newly written file does not have it.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With no answer set the file is refused. The same call with the answer 6, yes, below adds it.
    EXPECT_TRUE(controller->AddThisPath(PathOf(tool), false).IsEmpty());
    EXPECT_EQ(Asked(), std::vector<std::string>({ "MessageBoxAttachEXE" }));
    host.SetAnswer("MessageBoxAttachEXE", 6);
    EXPECT_EQ(QString(controller->AddThisPath(PathOf(tool), false)), "attachments/tool.sh");
    // A listed identifier gives a stream and an unknown one gives null, so callers have to test
    // the result.
    EXPECT_NE(model->GetFileStream(L"attachments/tool.sh").p, nullptr);
    EXPECT_EQ(model->GetFileStream(L"attachments/none").p, nullptr);
}

} // namespace
