// Entry names of lesson containers that are not UTF-8: the code page is
// the one under which the name becomes a file the manifest lists, the
// lookup is given back when the helper ends, and many such names stay
// cheap.

#include "CScrivletZipArchiveOEMCPHelper.h"
#include "CZipHelper.h"
#include "IPageListModel.h"
#include "MakeTestLesson.h"
#include "ZipPlatform.h"
#include "tempfilemanager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

COrvanFilePath CodePagePath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

// A container whose entries named in names are stored as raw bytes of the
// code page (no UTF-8 flag); the manifest lists the names of listed, and
// holds one page. count > 0 adds that many generated names instead.
bool CodePageContainer(const QString& path, const QString& codePage, const QStringList& names,
    const QStringList& listed, int count = 0)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import sys, zipfile\n"
                "path, cp, count = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
                "names = [n for n in sys.argv[4].split('|') if n]\n"
                "listed = [n for n in sys.argv[5].split('|') if n]\n"
                "if count:\n"
                "    names = ['attachments/\\u0444\\u0430\\u0439\\u043b%d.txt' % i for i in range(count)]\n"
                "    listed = names\n"
                "class Raw(zipfile.ZipInfo):\n"
                "    def _encodeFilenameFlags(self):\n"
                "        return self.filename.encode(cp), self.flag_bits & ~0x800\n"
                "z = zipfile.ZipFile(path, 'w')\n"
                "files = ''.join('<file href=\"%s\"/>' % n for n in listed)\n"
                "z.writestr('imsmanifest.xml', ('<manifest "
                "xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\">'\n"
                "    '<resources><resource identifier=\"pages\"><file href=\"page1.svg\"/></resource>'\n"
                "    '<resource identifier=\"attachments\">' + files + "
                "'</resource></resources></manifest>').encode('utf-8'))\n"
                "z.writestr('page1.svg', '<svg width=\"800\" height=\"600\"/>')\n"
                "for n in names:\n"
                "    z.writestr(Raw(n), 'x')\n"),
            path, codePage, QString::number(count), names.join('|'), listed.join('|') });
    python.waitForFinished(300000);
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// The code page the installed lookup answers for the bytes.
int CodePageAsked(const QByteArray& bytes)
{
    ZipPlatform::OEMCPLookupProc proc = nullptr;
    void* context = nullptr;
    // Swap out to read it, then put it back.
    ZipPlatform::SetOEMCPLookupProc(proc, context);
    ZipPlatform::OEMCPLookupProc restore = proc;
    void* restoreContext = context;
    int codePage = 0;
    if (proc)
        proc(context, bytes.constData(), bytes.size(), &codePage);
    ZipPlatform::SetOEMCPLookupProc(restore, restoreContext);
    return codePage;
}

const QString kCodePageName = QStringLiteral("attachments/\u0444\u0430\u0439\u043b.txt"); // "файл"

QByteArray CodePageBytes(const char* codec, const QString& text)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys; sys.stdout.buffer.write(sys.argv[1].encode(sys.argv[2]))"), text,
            QString::fromLatin1(codec) });
    python.waitForFinished(60000);
    return python.readAllStandardOutput();
}

} // namespace

TEST(LessonEntryCodePageTest, StoredNamesDecodeUnderTheCodePageTheManifestSuggests)
{
    QTemporaryDir folder;
    const QString listed = folder.filePath(QStringLiteral("listed.scrivlet"));
    const QString unlisted = folder.filePath(QStringLiteral("unlisted.scrivlet"));
    const QString notZip = folder.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(CodePageContainer(listed, QStringLiteral("cp866"), { kCodePageName }, { kCodePageName }));
    ASSERT_TRUE(CodePageContainer(unlisted, QStringLiteral("cp866"), { kCodePageName }, {}));
    {
        QFile out(notZip);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a zip");
    }
    const QByteArray cp866 = CodePageBytes("cp866", kCodePageName);
    ASSERT_EQ(kCodePageName.size(), cp866.size());
    const struct {
        const char* name;
        QString container;
        int expected;
        int codePage;
    } cases[] = {
        { "listed", listed, 2, 866 },
        { "not listed", unlisted, 1, 850 },
        { "not a zip file", notZip, 0, 850 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CScrivletZipArchiveOEMCPHelper helper(CodePagePath(c.container));
        EXPECT_EQ(c.expected, helper.GetExpectedNameCount());
        int codePage = 0;
        CScrivletZipArchiveOEMCPHelper::LookupProc(
            const_cast<CScrivletZipArchiveOEMCPHelper*>(&helper), cp866.constData(), cp866.size(), &codePage);
        EXPECT_EQ(c.codePage, codePage);
        // The installed lookup is this helper's.
        EXPECT_EQ(c.codePage, CodePageAsked(cp866));
    }
    // A folder entry answers as its files do: the name without its file.
    {
        const CScrivletZipArchiveOEMCPHelper helper(CodePagePath(listed));
        const QByteArray folderName = CodePageBytes("cp866", QStringLiteral("attachments/\u0444\u0430"));
        EXPECT_EQ(866, CodePageAsked(folderName));
    }
    // Ended helpers give back what they replaced, nested ones in order;
    // with none before, the kit's default answers 850.
    {
        const CScrivletZipArchiveOEMCPHelper outer(CodePagePath(listed));
        {
            const CScrivletZipArchiveOEMCPHelper inner(CodePagePath(unlisted));
            EXPECT_EQ(850, CodePageAsked(cp866));
        }
        EXPECT_EQ(866, CodePageAsked(cp866));
    }
    EXPECT_EQ(850, CodePageAsked(cp866));

    // Unpacked under the helper, the listed name arrives as written.
    const COrvanDirectoryPath target = mosaiq::test::MakeTestLessonFolder();
    {
        const CScrivletZipArchiveOEMCPHelper helper(CodePagePath(listed));
        ASSERT_TRUE(CZipHelper::UnzipToFolder(CodePagePath(listed), target, { uint64_t(1) << 20, 100 }));
    }
    EXPECT_TRUE(QFileInfo::exists(
        QString::fromWCharArray(target.GetDirectoryPathString().GetString()) + "/" + kCodePageName));
}

TEST(LessonEntryCodePageTest, DefaultsAreTriedBeforeTheRestOfTheTable)
{
    QTemporaryDir folder;
    // One stored name that decodes to a listed name under 852 and, as
    // another listed name, under 866, but to none under 850: 852 comes
    // first in the kit's table.
    const QByteArray stored("\xa5\xa6\xa7.txt");
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys; b = bytes.fromhex(sys.argv[1]); print(b.decode('cp852') + '|' + "
                           "b.decode('cp866'))"),
            QString::fromLatin1(stored.toHex()) });
    python.waitForFinished(60000);
    const QStringList decoded = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('|');
    ASSERT_EQ(2, decoded.size());
    const QString container = folder.filePath(QStringLiteral("both.scrivlet"));
    ASSERT_TRUE(CodePageContainer(container, QStringLiteral("cp866"), { decoded[1] }, decoded));
    const struct {
        const char* name;
        int application;
        int codePage;
    } cases[] = {
        { "no defaults", 0, 852 },
        { "application default 866", 866, 866 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.application)
            CScrivletZipArchiveOEMCPHelper::SetApplicationDefaultOEMCP(c.application);
        const CScrivletZipArchiveOEMCPHelper helper(CodePagePath(container));
        EXPECT_EQ(c.codePage, CodePageAsked(stored));
        CScrivletZipArchiveOEMCPHelper::_appdefaultoemcp = 0;
        CScrivletZipArchiveOEMCPHelper::_sysdefaultoemcp = 0;
    }
}

TEST(LessonEntryCodePageTest, ManyNamesThatAreNotUtf8OpenWithTheirNames)
{
    QTemporaryDir folder;
    const QString container = folder.filePath(QStringLiteral("many.scrivlet"));
    ASSERT_TRUE(CodePageContainer(container, QStringLiteral("cp866"), {}, {}, 20000));
    const COrvanDirectoryPath target = mosaiq::test::MakeTestLessonFolder();
    {
        const CScrivletZipArchiveOEMCPHelper helper(CodePagePath(container));
        EXPECT_EQ(20001, helper.GetExpectedNameCount()); // and the page
        ASSERT_TRUE(CZipHelper::UnzipToFolder(CodePagePath(container), target, { uint64_t(1) << 30, 30000 }));
    }
    const QString root = QString::fromWCharArray(target.GetDirectoryPathString().GetString());
    EXPECT_EQ(20000u, QDir(root + "/attachments").entryList(QDir::Files).size());
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/attachments/\u0444\u0430\u0439\u043b19999.txt")));
}

TEST(LessonEntryCodePageTest, ContainersUnpackOnSeveralThreadsBesideAnImport)
{
    QTemporaryDir folder;
    const QString container = folder.filePath(QStringLiteral("cyrillic.scrivlet"));
    ASSERT_TRUE(CodePageContainer(container, QStringLiteral("cp866"), { kCodePageName }, { kCodePageName }));
    const QString unlisted = folder.filePath(QStringLiteral("unlisted.scrivlet"));
    ASSERT_TRUE(CodePageContainer(unlisted, QStringLiteral("cp866"), { kCodePageName }, {}));
    std::atomic<int> failures { 0 };
    // Each thread unpacks as an opening does: under the lesson zip lock,
    // with the helper of its own container. Whole documents stay on one
    // thread, as the host keeps them.
    const auto opener = [&](const QString& path, bool listed, int rounds) {
        for (int i = 0; i < rounds; ++i) {
            const COrvanDirectoryPath target = mosaiq::test::MakeTestLessonFolder();
            {
                const std::lock_guard<std::mutex> zipLock(fileAccess_mutex);
                const CScrivletZipArchiveOEMCPHelper helper(CodePagePath(path));
                CZipHelper::UnzipToFolder(CodePagePath(path), target, { uint64_t(1) << 20, 100 });
            }
            const QString root = QString::fromWCharArray(target.GetDirectoryPathString().GetString());
            // Each unpacking decodes under its own container's lookup.
            if (QFileInfo::exists(root + "/" + kCodePageName) != listed)
                ++failures;
            QDir(root).removeRecursively();
        }
    };
    // A lesson of this thread imports a container meanwhile.
    const boost::shared_ptr<CScrivletDocument> importer = mosaiq::test::MakeTestLesson();
    const boost::shared_ptr<CTempFileManager> workingSet
        = boost::dynamic_pointer_cast<CTempFileManager>(importer->GetTempFileManager());
    ASSERT_TRUE(workingSet);
    std::thread first(opener, container, true, 200);
    std::thread second(opener, unlisted, false, 200);
    for (int i = 0; i < 50; ++i) {
        CAtlMap<CAtlString, CAtlString> fixups;
        if (workingSet->UnzipAndMakeFixups(CodePagePath(container), fixups) != S_OK)
            ++failures;
    }
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load());
}
