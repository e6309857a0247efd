/*
 * Checks the XML reader on data in memory and on plain and gzip files, mostly by comparing a log
 * of the handler calls with an expected one. Recorder writes that log and can stop the reading at
 * a chosen call. The file tests share a fixture that writes inputs to its own folder and lists the
 * temporary folder beforehand, so that a second listing shows whether an unpacked copy was left
 * behind.
 */
#include "ORVANSax.h"
#include "CGallery.h"
#include "COrvanFilePath.h"
#include "ORVANSaxContentHandler.h"
#include "PathNameFunctions.h"
#include "ZlibFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

std::string B(const CAtlStringA& s)
{
    return std::string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

std::wstring W(const CAtlString& s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// Writes every call as text: "<name a=v|'text'@position" for a start tag
// (a value-less attribute shows "-"), "</name@position" for an end tag and
// "." for the end of the document. It also decodes every span, as real
// handlers do, so that a span reaching outside the data is caught by the
// sanitizer builds.
class Recorder : public ORVANSaxContentHandler {
public:
    int32_t endDocument() override
    {
        log += ".";
        return 0;
    }
    int32_t startElement(const ORVANSaxString& ns, const ORVANSaxString& local,
        const ORVANSaxString& qualified, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length) override
    {
        // Names arrive unsplit: a prefix stays part of the local name, as "lom:title" does in
        // kManifestLog.
        EXPECT_FALSE(ns);
        EXPECT_EQ(local, qualified);
        EXPECT_LE(position, length);
        log += "<" + B(local.text());
        for (unsigned long i = 0; i < attributes.GetCount(); ++i) {
            const ORVANSaxString& value = attributes.GetValueAt(i);
            // Tests the pointer and not the length: a null pointer stands for an attribute without
            // a value, while an empty span that has a pointer is logged as "w=".
            log += " " + B(attributes.GetNameAt(i).text()) + "=" + (value.data() ? B(value.text()) : "-");
            values.push_back(W(value.value()));
        }
        log += "|'" + B(text.text()) + "'@" + std::to_string(position);
        values.push_back(W(text.value()));
        return stopAt == ++calls ? 1 : 0;
    }
    int32_t endElement(const ORVANSaxString& ns, const ORVANSaxString& local, const ORVANSaxString& qualified,
        unsigned long position, unsigned long length) override
    {
        EXPECT_LE(position, length);
        log += "</" + B(local.text()) + "@" + std::to_string(position);
        return stopAt == ++calls ? 1 : 0;
    }

    std::string log;
    std::vector<std::wstring> values;
    int calls = 0;
    int stopAt = 0; // the call that answers 1; 0 for none
};

std::string attributesXml(int count)
{
    std::string xml = "<e";
    for (int i = 0; i < count; ++i)
        xml += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return xml + "/>";
}

// One text with the result and the log it must give. Both are checked, since a failed reading may
// already have reported tags: "<a>x" logs its start tag and then returns E_FAIL.
struct ReadCase {
    const char* name;
    std::string xml;
    HRESULT result;
    std::string log;
};

TEST(OrvanSax, ReadsByTheScanningRules)
{
    const std::string nineteen = attributesXml(19);
    std::string nineteenLog = "<e";
    for (int i = 0; i < 19; ++i)
        nineteenLog += " a" + std::to_string(i) + "=" + std::to_string(i);
    nineteenLog += "|''@" + std::to_string(nineteen.size()) + "</e@" + std::to_string(nineteen.size()) + ".";

    // A start tag's position is where its text ends, and an end tag's is its own '>': in "<r> a
    // </r>" these are 6 and 9. Both calls of an empty-element tag report two past the '/', held to
    // the length of the data, so "<a/>" gives 4 and "<a/" gives 3. The final "." comes only with
    // S_OK.
    const ReadCase cases[] = {
        { "empty-element tag", "<a/>", S_OK, "<a|''@4</a@4." },
        { "whitespace then a tag is empty text", "<r>\n\t <c/></r>", S_OK, "<r|''@6<c|''@10</c@10</r@13." },
        { "text keeps its spaces", "<r> a </r>", S_OK, "<r|' a '@6</r@9." },
        { "19 attributes", nineteen, S_OK, nineteenLog },
        { "20 attributes fail", attributesXml(20), E_FAIL, "" },
        { "quoted, single-quoted, bare and value-less", "<a x=\"1 2\" y='3' z=4 w/>", S_OK,
            "<a x=1 2 y='3' z=4 w=-|''@24</a@24." },
        { "a bare value takes '>' with it", "<a z=4> </a>", S_OK, "<a z=4> <=-|''@11</a@11." },
        { "comment and CDATA hide < > and quotes", "<a x=\"p<!--\">\"-->q\">t<![CDATA[<>\"]]>u</a>", S_OK,
            "<a x=p<!--\">\"-->q|'t<![CDATA[<>\"]]>u'@37</a@40." },
        { "comment inside a tag name", "<a<!-- > -->b/>", S_OK, "<a<!-- > -->b|''@15</a<!-- > -->b@15." },
        { "text after a child is never reported", "<r><c>1</c>tail</r>", S_OK,
            "<r|''@3<c|'1'@7</c@10</r@18." },
        { "end tag names are not compared", "<a></b >", S_OK, "<a|''@3</b@6." },
        { "declaration, document type and instruction",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \">\">]>\n<r><?pi ?></r>", S_OK,
            "<r|''@56</r@66." },
        { "declaration and whitespace only", "<?xml version=\"1.0\"?>  ", S_OK, "." },
        { "plain text only", "just text", S_OK, "." },
        { "lone start tag", "<a>x", E_FAIL, "<a|'x'@4" },
        { "lone end tag", "</a>", E_FAIL, "</a@3" },
        { "start tag then only whitespace", "<a>  \n", E_FAIL, "" },
        { "empty data", "", E_FAIL, "" },
        { "whitespace and a comment only", " <!-- c --> \n", E_FAIL, "" },
        { "unclosed declaration", "<?xml version=\"1.0\" <a/>", E_FAIL, "" },
        { "nothing after the declaration", "<?xml ?>", E_FAIL, "" },
        { "unclosed document type", "<?xml?><!DOCTYPE r [ > ] <r/>", E_FAIL, "" },
        { "document type closed by the last byte", "<!DOCTYPE r>", E_FAIL, "" },
        { "data ends in a tag name", "<abc", E_FAIL, "" },
        { "data ends in an attribute list", "<a x=\"1\"", E_FAIL, "" },
        { "data ends in a quoted value", "<a x=\"1/>", E_FAIL, "" },
        { "'/' as the last byte reports no position past the data", "<a/", S_OK, "<a|''@3</a@3." },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        EXPECT_EQ(ORVANSax::ReadXml(c.xml.data(), c.xml.size(), &recorder), c.result);
        EXPECT_EQ(recorder.log, c.log);
    }
}

TEST(OrvanSax, HandlerResultStopsTheReading)
{
    const std::string xml = "<r><a/><b/></r>";
    // The calls run: start r, start a, end a, start b. The four rounds thus stop in both kinds of
    // tag call, the handler's 1 must come back as the result, and no later call, not even
    // endDocument, may follow.
    for (int stopAt = 1; stopAt <= 4; ++stopAt) {
        Recorder recorder;
        recorder.stopAt = stopAt;
        EXPECT_EQ(ORVANSax::ReadXml(xml.data(), xml.size(), &recorder), 1);
        EXPECT_EQ(recorder.calls, stopAt);
        EXPECT_EQ(recorder.log.find('.'), std::string::npos);
    }

    class StartFails : public ORVANSaxContentHandler {
        int32_t startDocument() override { return E_ABORT; }
        int32_t endDocument() override { return 7; }
    };
    StartFails startFails;
    // Empty data alone would give E_FAIL, so E_ABORT shows that startDocument's answer comes
    // first. A 7 would mean that endDocument was still called.
    EXPECT_EQ(ORVANSax::ReadXml("", 0, &startFails), E_ABORT);
    class EndAnswers : public ORVANSaxContentHandler {
        int32_t endDocument() override { return 7; }
    };
    EndAnswers endAnswers;
    EXPECT_EQ(ORVANSax::ReadXml("<a/>", 4, &endAnswers), 7);
    EXPECT_EQ(ORVANSax::ReadXml("<a/>", 4, nullptr), E_INVALIDARG);
}

TEST(OrvanSax, ReadsOnlyItsData)
{
    // The bytes after each cut are poisoned: a reader that looks past the
    // length would find a closing quote, tag or comment end there.
    const std::string xml = "<r a=\"v\"><!-- c --><![CDATA[x]]><e/></r>";
    for (size_t cut = 0; cut <= xml.size(); ++cut) {
        // Each cut gets a buffer of its own that ends at the cut; a shorter length over xml would
        // leave the following bytes readable. At cut 0 the vector is empty and its data pointer
        // may be null.
        std::vector<char> data(xml.begin(), xml.begin() + static_cast<long>(cut));
        Recorder recorder;
        const HRESULT hr = ORVANSax::ReadXml(data.data(), data.size(), &recorder);
        EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << cut;
    }
}

struct ValueCase {
    const char* raw;
    std::wstring decoded;
};

TEST(OrvanSax, ValueDecodesReferencesCommentsAndCdata)
{
    // A reference that can't be decoded empties the whole value: "x&nbsp;y" gives neither "xy" nor
    // "x". Hex references become bytes before the text is widened, so C3 and A9 together form the
    // one UTF-8 character U+00E9.
    const ValueCase cases[] = {
        { "a &amp; b", L"a & b" },
        { "&lt;&gt;&quot;&apos;", L"<>\"'" },
        { "&#x41;&#x62;", L"Ab" },
        { "caf&#xC3;&#xA9;", L"caf\u00E9" }, // each reference is one byte
        { "&#x141;", L"A" }, // the low 8 bits
        { "x&#65;y", L"" }, // decimal references are not decoded
        { "x&nbsp;y", L"" },
        { "&#x;", L"" },
        { "a &#x41", L"a A" }, // no ';': the decoding ends
        { "a &amp b", L"" }, // an entity needs its ';'
        { "x<!-- &bad; -->y", L"xy" },
        { "<![CDATA[&amp;<b>]]>", L"&amp;<b>" },
        { "", L"" },
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(W(ORVANSaxString(c.raw).value()), c.decoded);
    }
    EXPECT_EQ(W(ORVANSaxString().value()), L"");
}

TEST(OrvanSax, SpansCompareByBytes)
{
    // The two-byte span below isn't null-terminated, as 'c' follows it, so a comparison has to go
    // by the span's length as well as its bytes.
    const char data[] = "abcab";
    const ORVANSaxString ab(data, 2);
    EXPECT_TRUE(ab == "ab");
    EXPECT_TRUE(ab != "abc");
    EXPECT_TRUE(ab != "a");
    EXPECT_TRUE(ab == ORVANSaxString(data + 3, 2));
    EXPECT_TRUE(ab != ORVANSaxString(data, 3));
    EXPECT_TRUE(EmptyORVANSaxString == "");
    EXPECT_TRUE(!EmptyORVANSaxString);
    EXPECT_FALSE(!ab);
    EXPECT_TRUE(!ORVANSaxString(data, 0));
    EXPECT_EQ(B(ab.text()), "ab");

    ORVANSaxAttributes attributes(3);
    // A name that isn't found gives the count, 0 while the list is empty and 3 for "y" below, so
    // an index must be compared with the count before use.
    EXPECT_EQ(attributes.IndexOf("x"), 0u);
    attributes.Add(ORVANSaxString("x"), ORVANSaxString("1"));
    attributes.Add(ORVANSaxString("X"), ORVANSaxString("2"));
    attributes.Add(ORVANSaxString("x"), ORVANSaxString("3"));
    // The list was made for three entries and is full, so Add answers 0 and stores nothing, which
    // the search for "y" confirms.
    EXPECT_EQ(attributes.Add(ORVANSaxString("y"), ORVANSaxString("4")), 0u);
    EXPECT_EQ(attributes.IndexOf("X"), 1u);
    EXPECT_EQ(attributes.IndexOf("y"), 3u);
    EXPECT_TRUE(attributes.GetValue("x") == "1");
    EXPECT_TRUE(attributes.GetValue("xx") == EmptyORVANSaxString);
}

// Files.

class OrvanSaxFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_temp = QString::fromStdWString(
            COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString().GetString());
        ASSERT_FALSE(m_temp.isEmpty());
        // m_dir is made with the fixture, before this list, so its folder can't show up as a
        // difference later.
        m_tempBefore = tempEntries();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QStringList tempEntries() const
    {
        return QDir(m_temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    static void writePlain(const QString& file, const std::string& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(
            out.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    // The head, then count bytes of the repeated filler, gzip-compressed.
    static void writeGzip(
        const QString& file, const std::string& head, const std::string& filler = {}, uint64_t count = 0)
    {
        gzFile gz = gzopen(QFile::encodeName(file).constData(), "wb1");
        ASSERT_NE(gz, nullptr);
        ASSERT_EQ(
            gzwrite(gz, head.data(), static_cast<unsigned>(head.size())), static_cast<int>(head.size()));
        const std::string& text = filler;
        // Without a filler, count is 0 and nothing more is written. A count above 0 needs a filler
        // that isn't empty, as done grows by the piece written.
        for (uint64_t done = 0; done < count;) {
            const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(text.size(), count - done));
            ASSERT_EQ(gzwrite(gz, text.data(), piece), static_cast<int>(piece));
            done += piece;
        }
        // gzclose writes the remaining data and the trailer with the CRC and length, so the file
        // is complete only after it.
        ASSERT_EQ(gzclose(gz), Z_OK);
    }

    HRESULT read(const QString& file, Recorder& recorder) const
    {
        return ORVANSax::ReadXmlFile(COrvanFilePath(CAtlString(file)), &recorder);
    }

    QTemporaryDir m_dir;
    QString m_temp;
    QStringList m_tempBefore;
};

const std::string kManifest = "<?xml version=\"1.0\"?>\n<manifest identifier=\"m\">"
                              "<lom:title>A &amp; B</lom:title></manifest>\n";
// The text shows &amp; as it stands because the log takes raw spans, not decoded values. Positions
// count the declaration and its newline: 22 bytes, then 25 for the manifest tag, give 47, where
// the title tag begins.
const std::string kManifestLog
    = "<manifest identifier=m|''@47<lom:title|'A &amp; B'@67</lom:title@78</manifest@89.";

TEST_F(OrvanSaxFile, GzipReadsLikeItsPlainCopy)
{
    writePlain(path("plain.xml"), kManifest);
    writeGzip(path("packed.xml.gz"), kManifest);

    Recorder plain;
    EXPECT_EQ(read(path("plain.xml"), plain), S_OK);
    EXPECT_EQ(plain.log, kManifestLog);

    // While the handler runs, the unpacked copy is a private file of ours in
    // the temporary folder.
    class Inspector : public Recorder {
    public:
        int32_t endDocument() override
        {
            const QFileInfoList files = QDir(temp).entryInfoList({ "*.xml" }, QDir::Files);
            EXPECT_EQ(files.size(), 1);
            for (const QFileInfo& file : files) {
                struct stat info;
                // lstat doesn't follow links, so a symbolic link in place of the copy would fail
                // the S_ISREG check.
                EXPECT_EQ(::lstat(QFile::encodeName(file.filePath()).constData(), &info), 0);
                EXPECT_TRUE(S_ISREG(info.st_mode));
                EXPECT_EQ(info.st_mode & 0777, 0600u);
            }
            return Recorder::endDocument();
        }
        QString temp;
    } packed;
    packed.temp = m_temp;
    EXPECT_EQ(read(path("packed.xml.gz"), packed), S_OK);
    EXPECT_EQ(packed.log, plain.log);
    EXPECT_EQ(tempEntries(), m_tempBefore);

    // Only ".gz" exactly: in capitals the compressed bytes are read as they
    // are and hold no element.
    writeGzip(path("x.GZ"), kManifest);
    Recorder capitals;
    read(path("x.GZ"), capitals);
    EXPECT_EQ(capitals.log.find("<manifest"), std::string::npos);
}

TEST_F(OrvanSaxFile, GzipUnderANameThatIsNotUtf8AndThroughALink)
{
    // In UTF-8 the byte E9 opens a three-byte sequence, so at the end of a name it is invalid.
    const std::string folder = QFile::encodeName(m_dir.path()).toStdString() + "/caf\xE9";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/imsmanifest.xml.gz";
    writeGzip(
        QFile::decodeName(QByteArray::fromStdString(m_dir.path().toStdString() + "/tmp.gz")), kManifest);
    // writeGzip takes a QString, so the file is made under a plain name and then renamed with the
    // raw bytes of the target name.
    ASSERT_EQ(std::rename((m_dir.path().toStdString() + "/tmp.gz").c_str(), file.c_str()), 0);
    const std::string link = QFile::encodeName(m_dir.path()).toStdString() + "/link.gz";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    for (const std::string& name : { file, link }) {
        Recorder recorder;
        EXPECT_EQ(
            ORVANSax::ReadXmlFile(COrvanFilePath(MakePathFromFileSystemString(name.c_str())), &recorder),
            S_OK);
        EXPECT_EQ(recorder.log, kManifestLog);
    }
    EXPECT_EQ(tempEntries(), m_tempBefore);
}

TEST_F(OrvanSaxFile, BadGzipFailsAndLeavesNoTemporaryFile)
{
    writeGzip(path("whole.gz"), kManifest);
    QFile whole(path("whole.gz"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // A gzip file ends in eight bytes, the CRC and then the length, four each. Dropping six leaves
    // half the CRC, with the compressed data whole.
    writePlain(path("cut.gz"), bytes.left(bytes.size() - 6).toStdString());
    QByteArray badCrc = bytes;
    // Index size - 6 is the third byte of the CRC, which starts at size - 8, and XOR with a
    // nonzero value always changes it.
    badCrc[badCrc.size() - 6] = static_cast<char>(badCrc[badCrc.size() - 6] ^ 0x55);
    writePlain(path("crc.gz"), badCrc.toStdString());

    for (const char* name : { "cut.gz", "crc.gz" }) {
        SCOPED_TRACE(name);
        Recorder recorder;
        EXPECT_EQ(read(path(name), recorder), E_FAIL);
        // The log must be empty although the compressed data is whole in both files, so the
        // trailer has to be checked before the handler hears of a tag.
        EXPECT_EQ(recorder.log, "");
        EXPECT_EQ(tempEntries(), m_tempBefore);
    }
    // Neither a FIFO nor a folder under the name stalls or passes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.gz")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.gz"));
    Recorder missing;
    // Opening a FIFO to read normally waits for a writer, and none comes here, so a plain blocking
    // open would hang the test.
    EXPECT_EQ(read(path("fifo.gz"), missing), E_FAIL);
    EXPECT_EQ(read(path("folder.gz"), missing), E_FAIL);
    EXPECT_EQ(read(path("missing.gz"), missing), E_FAIL);
    EXPECT_EQ(read(path("missing.xml"), missing), E_FAIL);
    EXPECT_EQ(tempEntries(), m_tempBefore);
}

TEST_F(OrvanSaxFile, GzipBombStopsAtTheInflateCap)
{
    // One byte past the cap, squeezed to a few hundred kilobytes.
    // Read whole, it would report the element.
    const std::string head = "<r/>";
    // The head is 4 bytes, so cap + 1 - 4 filler bytes bring the total to cap + 1. The filler goes
    // out in pieces of 1 MiB, so the test never holds the whole text in memory.
    writeGzip(path("bomb.xml.gz"), head, std::string(1 << 20, ' '), kMaxInflatedFileSize + 1 - head.size());
    Recorder recorder;
    EXPECT_EQ(read(path("bomb.xml.gz"), recorder), E_FAIL);
    EXPECT_EQ(recorder.log, "");
    EXPECT_EQ(tempEntries(), m_tempBefore);
}

} // namespace
