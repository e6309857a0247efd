// The auto-export settings and their "settings.xml": what is written,
// what is read back, which export paths count, damaged files, and the
// export name chosen when the stored one is held by another process.

#include "CAutoExportData.h"
#include "CLinuxFileLock.h"
#include "IORVANXMLWriter.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

namespace {

// Saves through a writer that keeps its output in memory. The checks are EXPECT because a fatal
// gtest assertion can't be used in a function that returns a value.
CAtlStringA AutoExportSettingsWritten(CAutoExportData& data)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer), S_OK);
    EXPECT_EQ(data.SaveToXML(writer), S_OK);
    return writer->get_output();
}

// Hands the parsed root element to LoadFromXML. The document is local, so the element is valid
// only during the call.
HRESULT AutoExportSettingsRead(CAutoExportData& data, const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    return data.LoadFromXML(document.RootElement());
}

COrvanFilePath AutoExportSettingsPath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

} // namespace

TEST(AutoExportSettingsTest, WritesWhatIsSet)
{
    struct Case {
        AEXP_TYPE type;
        int time;
        const char* path;
        long width;
        const char* written;
    };
    // Time 0 is written as Off, -1 as OnPageChange, 5 and 7 as digits. A width appears for JPEG
    // and GIF but not for PDF, an empty path leaves the attribute out, and the bare type value 5
    // comes out as None.
    const Case cases[] = {
        { AEXP_NONE, 0, "", 800, "<AutoExport time=\"Off\" type=\"None\"/>" },
        { AEXP_JPEG, -1, "/x/a.jpg", 1024,
            "<AutoExport time=\"OnPageChange\" type=\"JPEG\" path=\"/x/a.jpg\" imagewidth=\"1024\"/>" },
        { AEXP_PDF, 5, "/x/a.pdf", 1024, "<AutoExport time=\"5\" type=\"PDF\" path=\"/x/a.pdf\"/>" },
        { AEXP_GIF, 7, "", 640, "<AutoExport time=\"7\" type=\"GIF\" imagewidth=\"640\"/>" },
        { AEXP_TYPE(5), 0, "", 800, "<AutoExport time=\"Off\" type=\"None\"/>" },
    };
    for (const Case& c : cases) {
        CAutoExportData data;
        data.SetAutoExportType(c.type);
        data.SetAutoExportTime(c.time);
        data.SetAutoExportPath(COrvanFilePath(CAtlString(c.path)));
        data.SetAutoExportImageWidth(c.width);
        CAtlStringA text = AutoExportSettingsWritten(data);
        text.Trim();
        EXPECT_STREQ(text.GetString(), c.written) << c.written;
    }
}

TEST(AutoExportSettingsTest, ReadsElement)
{
    struct Case {
        const char* xml;
        HRESULT result;
        // An element with the wrong name leaves the old 9 in place, while a missing or empty time,
        // or a missing type, gives 0 along with the error: the export ends switched off.
        int time;
        // Off ends at AEXP_NONE even though the element says JPEG; the lower-case off goes on to
        // the type attribute and gets PDF.
        AEXP_TYPE type;
        // 800 is what a missing imagewidth gives once time and type have been accepted; 300 means
        // the old width was not touched.
        long width;
    };
    // Each starts from time 9, PNG, width 300 and the path "/old/a.png".
    const Case cases[] = {
        { "<AutoExport time=\"Off\" type=\"JPEG\" path=\"/x/a.jpg\"/>", S_OK, 0, AEXP_NONE, 300 },
        { "<autoexport time=\"OnPageChange\" type=\"jpeg\" path=\"/x/a.jpg\"/>", S_OK, -1, AEXP_JPEG, 800 },
        { "<AutoExport time=\"5\" type=\"PNG\" path=\"/x/a.png\" imagewidth=\"1024\"/>", S_OK, 5, AEXP_PNG,
            1024 },
        // Case matters for the words: "off" is the number 0.
        { "<AutoExport time=\"off\" type=\"PDF\" path=\"/x/a.pdf\"/>", S_OK, 0, AEXP_PDF, 800 },
        { "<AutoExport time=\"12abc\" type=\"ZWK\" path=\"/x/a.zwk\"/>", S_OK, 12, AEXP_ZWK, 800 },
        { "<AutoExport time=\"OnPageChange\" type=\"None\" path=\"/x/a.pdf\"/>", E_FAIL, 0, AEXP_PNG, 300 },
        { "<AutoExport time=\"OnPageChange\" path=\"/x/a.pdf\"/>", E_FAIL, 0, AEXP_PNG, 300 },
        { "<AutoExport type=\"PDF\"/>", E_FAIL, 0, AEXP_PNG, 300 },
        { "<AutoExport time=\"\" type=\"PDF\"/>", E_FAIL, 0, AEXP_PNG, 300 },
        // No path: off, no error.
        { "<AutoExport time=\"OnPageChange\" type=\"PDF\"/>", S_OK, 0, AEXP_PDF, 800 },
        { "<Settings time=\"OnPageChange\" type=\"PDF\"/>", E_INVALIDARG, 9, AEXP_PNG, 300 },
    };
    // Unusual starting values tell a field that was reset from one that was left alone.
    for (const Case& c : cases) {
        CAutoExportData data;
        data.SetAutoExportTime(9);
        data.SetAutoExportType(AEXP_PNG);
        data.SetAutoExportImageWidth(300);
        EXPECT_EQ(AutoExportSettingsRead(data, c.xml), c.result) << c.xml;
        EXPECT_EQ(data.GetAutoExportTime(), c.time) << c.xml;
        EXPECT_EQ(data.GetAutoExportType(), c.type) << c.xml;
        EXPECT_EQ(data.GetAutoExportImageWidth(), c.width) << c.xml;
    }
}

TEST(AutoExportSettingsTest, PathRule)
{
    struct Case {
        const char* path;
        AEXP_TYPE type;
        // A path counts when it is absolute, has no ".." component and ends in an extension of the
        // given type, in upper or lower case. "/home/u/..pdf" passes since its dots are only part
        // of the name; "~/out.pdf" is not absolute and fails.
        bool counts;
    };
    const Case cases[] = {
        { "/home/u/out.html", AEXP_HTML, true },
        { "/home/u/out.HTM", AEXP_HTML, true },
        { "/home/u/out.bmp", AEXP_BMP, true },
        { "/home/u/out.jpeg", AEXP_JPEG, true },
        { "/home/u/out.jpg", AEXP_JPEG, true },
        { "/home/u/out.pdf", AEXP_PDF, true },
        { "/home/u/out.png", AEXP_PNG, true },
        { "/home/u/out.gif", AEXP_GIF, true },
        { "/home/u/out.ppt", AEXP_PPT, true },
        { "/home/u/out.zwk", AEXP_ZWK, true },
        { "/home/u/..pdf", AEXP_PDF, true },
        { "out.pdf", AEXP_PDF, false },
        { "~/out.pdf", AEXP_PDF, false },
        { "/home/u/../../etc/out.pdf", AEXP_PDF, false },
        { "/home/u/..", AEXP_PDF, false },
        { "/home/u/out.pdf", AEXP_HTML, false },
        { "/home/u/.bashrc", AEXP_PDF, false },
        { "/home/u/out", AEXP_PDF, false },
        { "/home/u/out.sh", AEXP_ZWK, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAutoExportData::IsAcceptableExportPath(CAtlString(c.path), c.type), c.counts) << c.path;
        // Read from a file, a path that does not count leaves the export off
        // and the old path in place.
        CAutoExportData data;
        data.SetAutoExportPath(COrvanFilePath(CAtlString(L"/old/keep.pdf")));
        // The chain falls through to ZWK, so a type added to the table needs its own branch here.
        const CAtlStringA xml = CAtlStringA("<AutoExport time=\"OnPageChange\" type=\"")
            + (c.type == AEXP_HTML        ? "HTML"
                    : c.type == AEXP_BMP  ? "BMP"
                    : c.type == AEXP_JPEG ? "JPEG"
                    : c.type == AEXP_PDF  ? "PDF"
                    : c.type == AEXP_PNG  ? "PNG"
                    : c.type == AEXP_GIF  ? "GIF"
                    : c.type == AEXP_PPT  ? "PPT"
                                          : "ZWK")
            + "\" path=\"" + c.path + "\"/>";
        // A refused path is no error: loading succeeds, and only the time and path show the
        // refusal.
        EXPECT_EQ(AutoExportSettingsRead(data, xml.GetString()), S_OK);
        EXPECT_EQ(data.GetAutoExportTime(), c.counts ? -1 : 0) << c.path;
        EXPECT_STREQ(CAtlStringA(data.GetAutoExportPathAsStored().GetFilePathString()).GetString(),
            c.counts ? c.path : "/old/keep.pdf");
    }
}

TEST(AutoExportSettingsTest, FileRoundTripAndDamagedFiles)
{
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("settings.xml"));
    CAutoExportData written;
    written.SetAutoExportType(AEXP_PNG);
    written.SetAutoExportTime(-1);
    written.SetAutoExportImageWidth(1280);
    // The umlaut, the emoji beyond the 16-bit range, the spaces and the parentheses each have to
    // come back unchanged.
    written.SetAutoExportPath(COrvanFilePath(CAtlString(L"/srv/Übung \U0001F600 (1).png")));
    ASSERT_EQ(written.SaveToFile(AutoExportSettingsPath(settings)), S_OK);
    CAutoExportData read;
    EXPECT_EQ(read.LoadFromFile(AutoExportSettingsPath(settings)), S_OK);
    EXPECT_EQ(read.GetAutoExportType(), AEXP_PNG);
    EXPECT_EQ(read.GetAutoExportTime(), -1);
    EXPECT_EQ(read.GetAutoExportImageWidth(), 1280);
    EXPECT_TRUE(
        read.GetAutoExportPathAsStored().GetFilePathString() == CAtlString(L"/srv/Übung \U0001F600 (1).png"));

    // A folder that is not there: failure, nothing written.
    EXPECT_TRUE(FAILED(
        written.SaveToFile(AutoExportSettingsPath(folder.filePath(QStringLiteral("no/settings.xml"))))));

    // 5000 open tags inside an otherwise valid element: loading has to fail and not run out of
    // stack.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // Four kinds of damage: no root element, a root of another name, binary data and unclosed
    // nesting. The binary case gives its length because it starts with a zero byte, where a C
    // string would end.
    const QByteArray damaged[] = {
        QByteArray("<?xml version=\"1.0\"?>"),
        QByteArray("<?xml version=\"1.0\"?><Other time=\"OnPageChange\" type=\"PDF\" path=\"/a.pdf\"/>"),
        QByteArray("\x00\x01\xff\xfePK\x03\x04garbage", 14),
        QByteArray("<AutoExport time=\"OnPageChange\" type=\"PDF\" path=\"/a.pdf\">") + deep,
    };
    for (const QByteArray& bytes : damaged) {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        CAutoExportData data;
        EXPECT_TRUE(FAILED(data.LoadFromFile(AutoExportSettingsPath(settings))));
        // The export stays off even for the last case, whose opening tag carries usable settings.
        EXPECT_EQ(data.GetAutoExportTime(), 0);
        EXPECT_EQ(data.GetAutoExportType(), AEXP_NONE);
    }
    // Over 64 MiB is refused unread (the file is sparse).
    {
        // The file begins with an element that would load, so its size is the reason for the
        // refusal: 64 * 1024 * 1024 + 1 is 67108865 bytes, one over. The block closes the file
        // before it is read.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<AutoExport time=\"OnPageChange\" type=\"PDF\" path=\"/a.pdf\"/>");
        ASSERT_TRUE(file.resize(64LL * 1024 * 1024 + 1));
    }
    CAutoExportData big;
    EXPECT_EQ(big.LoadFromFile(AutoExportSettingsPath(settings)), E_INVALIDARG);
    EXPECT_EQ(big.GetAutoExportTime(), 0);

    // A pipe in its place is not waited on.
    const QString pipe = folder.filePath(QStringLiteral("pipe.xml"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
    ASSERT_EQ(mkfifo(pipe.toUtf8().constData(), 0600), 0);
    EXPECT_EQ(big.LoadFromFile(AutoExportSettingsPath(pipe)), E_INVALIDARG);
}

TEST(AutoExportSettingsTest, WritableExportPathSkipsNamesLockedElsewhere)
{
    QTemporaryDir folder;
    const QString names[]
        = { QStringLiteral("out.pdf"), QStringLiteral("out(1).pdf"), QStringLiteral("out(2).pdf") };
    // All three names exist on disk, so it is the lock and not mere existence that makes a name
    // unavailable.
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CAutoExportData data;
    data.SetAutoExportPath(AutoExportSettingsPath(folder.filePath(names[0])));
    // Unlocked, the stored name itself.
    EXPECT_TRUE(data.GetWritableAutoExportPath()
        == AutoExportSettingsPath(folder.filePath(names[0])).GetFilePathString());

    // ready carries the child's report on its locks; release carries no data, and closing it tells
    // the child to finish.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // Its own copy of the write end would keep the read below waiting.
        ::close(release[1]);
        CLinuxFileLock first;
        CLinuxFileLock second;
        const bool held = first.Open(AutoExportSettingsPath(folder.filePath(names[0])), 32)
            && second.Open(AutoExportSettingsPath(folder.filePath(names[1])), 32);
        char byte = held ? 'y' : 'n';
        // The read returns 0 once the parent closes its end, which is the normal way out. Leaving
        // by _exit keeps the child from running the destructor of folder, which would delete the
        // files the parent still uses.
        if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) < 0)
            ::_exit(2);
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has tried both locks; probing earlier would be a race.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_TRUE(data.GetWritableAutoExportPath()
        == AutoExportSettingsPath(folder.filePath(names[2])).GetFilePathString());
    // The probe leaves no file and no lock behind.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out(3).pdf"))));
    CLinuxFileLock after;
    EXPECT_TRUE(after.Open(AutoExportSettingsPath(folder.filePath(names[2])), 32));
    ::close(release[1]);
    int status = 0;
    // Has to follow the close above, without which the child would stay in its read and this call
    // would wait with it.
    waitpid(holder, &status, 0);
    for (int end : { ready[0], ready[1], release[0] })
        ::close(end);
}
