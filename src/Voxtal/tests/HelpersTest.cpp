/*
 * Checks the helpers for splitting command lines, building the help address, naming students, and
 * packing and unpacking gzip files. The text helpers are run on small inputs and their results
 * turned into standard strings for comparison. The gzip tests work on real files in a folder made
 * by GzipTest for each test and removed afterwards. Besides the round trip, they check that a
 * failed run leaves no new target and does not touch an old one.
 */
#include "Voxtal/Helpers.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <zlib.h>

using Voxtal::StringBuffer;
namespace Helpers = Voxtal::Helpers;

namespace {

// Passes a null text on unchanged, which the last check of the table test relies on.
std::vector<std::u16string> Split(const char16_t* text)
{
    std::vector<StringBuffer> arguments;
    Helpers::CommandLineToArgv(text, arguments);
    std::vector<std::u16string> out;
    for (const StringBuffer& a : arguments)
        out.emplace_back(static_cast<const char16_t*>(a));
    return out;
}

TEST(HelpersTest, CommandLineToArgvTable)
{
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> expected;
    };
    // Blanks and tabs separate arguments, and either kind of quote holds them together, with the
    // other kind taken as plain text inside. A closing quote ends the argument, so "ab"cd gives
    // two. Text directly before an opening quote is dropped: ab"cd" gives just cd. A quote left
    // open runs to the end of the text, and gives an empty argument if nothing follows.
    const Case cases[] = {
        { u"a\tb", { u"a", u"b" } },
        { u"\"a b\" c", { u"a b", u"c" } },
        { u"'it\"s'", { u"it\"s" } },
        { u"ab\"cd\"", { u"cd" } },
        { u"\"ab\"cd", { u"ab", u"cd" } },
        { u"a \"\" b", { u"a", u"", u"b" } },
        { u"a \"", { u"a", u"" } },
        { u"  ", {} },
        { u"", {} },
        { u"  one   'two three", { u"one", u"two three" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_TRUE(Split(nullptr).empty());
}

std::u16string Text(const StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text));
}

TEST(HelpersTest, HelpUrlEncodesTheLanguage)
{
    EXPECT_EQ(Text(Helpers::HelpUrl(StringBuffer(u"fr"))),
        u"http://orvan.example/redirect/?lang=fr&project=scrivlet&version=10_8_0&system=linux&context=");
    // The language cannot add or change parameters.
    EXPECT_EQ(Text(Helpers::HelpUrl(StringBuffer(u"fr&x=1"))),
        u"http://orvan.example/redirect/"
        u"?lang=fr%26x%3D1&project=scrivlet&version=10_8_0&system=linux&context=");
    EXPECT_EQ(Text(Helpers::HelpUrl(StringBuffer(u"pt-BR \u00e9"))),
        u"http://orvan.example/redirect/"
        u"?lang=pt-BR%20%C3%A9&project=scrivlet&version=10_8_0&system=linux&context=");
}

TEST(HelpersTest, DisplayTextForStudent)
{
    struct Case {
        const char16_t* xml;
        const char16_t* expected;
    };
    // A plaintext that is not empty wins; next comes a number that is not empty, and last the
    // fixed word. An empty attribute counts the same as a missing one.
    const Case cases[] = {
        { u"<s plaintext='Ada' number='3'/>", u"Ada" },
        { u"<s plaintext='' number='7'/>", u"Student #7" },
        { u"<s number='12'/>", u"Student #12" },
        { u"<s number=''/>", u"Anonymous" },
        { u"<s/>", u"Anonymous" },
    };
    for (const Case& c : cases) {
        // The document owns its elements, so it is kept in a variable while the root element is in
        // use.
        const Voxtal::XmlSchema::Doc doc = Voxtal::XmlSchema::NewDoc(c.xml);
        ASSERT_TRUE(doc);
        EXPECT_EQ(
            Text(Helpers::GetDisplayTextForStudent(Voxtal::XmlSchema::DocumentElement(doc))), c.expected);
    }
    EXPECT_EQ(Text(Helpers::GetDisplayTextForStudent(nullptr)), u"(none)");
}

class GzipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        char pattern[4096];
        std::snprintf(pattern, sizeof pattern, "%s/gzXXXXXX", tmp && *tmp ? tmp : "/tmp");
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Widens byte by byte, which is right for ASCII paths such as the ones used here.
    std::u16string Path(const std::string& name) const
    {
        const std::string p = dir + "/" + name;
        return std::u16string(p.begin(), p.end());
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are in the file before a helper opens it.
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return Helpers::FileExists(Path(name).c_str()); }

    std::string dir;
};

TEST_F(GzipTest, RoundTripKeepsBytesAcrossBlocks)
{
    std::string data;
    // The pattern repeats after 251 bytes, a prime, so it does not line up with blocks whose size
    // is a power of two; a lost or repeated block would change the result.
    for (int i = 0; i < 50000; ++i)
        data += static_cast<char>(i * 7 % 251);
    Write("in", data);
    ASSERT_TRUE(Helpers::GzipFile(Path("in").c_str(), Path("in.gz").c_str()));
    // The two bytes that begin a gzip file, proof that the data was packed and not merely copied.
    EXPECT_EQ(Read("in.gz").substr(0, 2), std::string("\x1f\x8b"));
    ASSERT_TRUE(Helpers::GunzipFile(Path("in.gz").c_str(), Path("out").c_str()));
    EXPECT_EQ(Read("out"), data);
}

TEST_F(GzipTest, NonGzipDataIsCopied)
{
    Write("plain", "just text\n");
    ASSERT_TRUE(Helpers::GunzipFile(Path("plain").c_str(), Path("out").c_str()));
    EXPECT_EQ(Read("out"), "just text\n");
}

TEST_F(GzipTest, FailuresLeaveNoTarget)
{
    // Missing source.
    EXPECT_FALSE(Helpers::GzipFile(Path("missing").c_str(), Path("t1").c_str()));
    EXPECT_FALSE(Exists("t1"));
    EXPECT_FALSE(Helpers::GunzipFile(Path("missing").c_str(), Path("t2").c_str()));
    EXPECT_FALSE(Exists("t2"));

    // Truncated gzip stream: a read error, not the end of the data.
    std::string data(200000, '\0');
    // Scattered values pack badly, so the gzip file stays large and a cut at half its size falls
    // inside the packed data.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    Write("big", data);
    ASSERT_TRUE(Helpers::GzipFile(Path("big").c_str(), Path("big.gz").c_str()));
    const std::string gz = Read("big.gz");
    Write("cut.gz", gz.substr(0, gz.size() / 2));
    EXPECT_FALSE(Helpers::GunzipFile(Path("cut.gz").c_str(), Path("t3").c_str()));
    EXPECT_FALSE(Exists("t3"));

    // Inflating past the cap.
    Write("zeros", std::string(100000, '\0'));
    ASSERT_TRUE(Helpers::GzipFile(Path("zeros").c_str(), Path("zeros.gz").c_str()));
    // The 100000 zeros pack into a tiny file, so the limit has to apply to the unpacked size.
    EXPECT_FALSE(Helpers::GunzipFile(Path("zeros.gz").c_str(), Path("t4").c_str(), 50000));
    EXPECT_FALSE(Exists("t4"));
    // The limit is inclusive: exactly 100000 bytes still pass.
    EXPECT_TRUE(Helpers::GunzipFile(Path("zeros.gz").c_str(), Path("t5").c_str(), 100000));
    EXPECT_EQ(Read("t5").size(), 100000u);

    // Unwritable target.
    EXPECT_FALSE(Helpers::GzipFile(Path("big").c_str(), Path("nodir/x.gz").c_str()));
}

TEST_F(GzipTest, SameFileIsRefusedAndFailuresKeepTheOldTarget)
{
    std::string data(70000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 11);
    Write("data", data);
    // A symbolic and a hard link give the same file other names, so comparing paths would not be
    // enough. Opening such a target for writing would empty the source before it is read.
    ASSERT_EQ(::symlink((dir + "/data").c_str(), (dir + "/alias").c_str()), 0);
    ASSERT_EQ(::link((dir + "/data").c_str(), (dir + "/hard").c_str()), 0);
    for (const char* other : { "data", "alias", "hard" }) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(Helpers::GzipFile(Path("data").c_str(), Path(other).c_str()));
        EXPECT_EQ(Read("data"), data);
        // This data is not gzip and would be copied to a different target, so the refusal comes
        // from source and target being one file.
        EXPECT_FALSE(Helpers::GunzipFile(Path("data").c_str(), Path(other).c_str()));
        EXPECT_EQ(Read("data"), data);
    }

    ASSERT_TRUE(Helpers::GzipFile(Path("data").c_str(), Path("data.gz").c_str()));
    const std::string gz = Read("data.gz");
    Write("cut.gz", gz.substr(0, gz.size() / 2));
    Write("old", "old bytes");
    // Three failures at different points: a stream that breaks off midway, 70000 bytes against a
    // limit of 1000, and a source that does not exist. After each one the old target must still
    // hold its bytes.
    EXPECT_FALSE(Helpers::GunzipFile(Path("cut.gz").c_str(), Path("old").c_str()));
    EXPECT_EQ(Read("old"), "old bytes");
    EXPECT_FALSE(Helpers::GunzipFile(Path("data.gz").c_str(), Path("old").c_str(), 1000));
    EXPECT_EQ(Read("old"), "old bytes");
    EXPECT_FALSE(Helpers::GzipFile(Path("missing").c_str(), Path("old").c_str()));
    EXPECT_EQ(Read("old"), "old bytes");
    // Success replaces the old target; no temporary file stays.
    ASSERT_TRUE(Helpers::GunzipFile(Path("data.gz").c_str(), Path("old").c_str()));
    EXPECT_EQ(Read("old"), data);
    // Lists hidden names as well; the command returns 0 when no name ends in .tmp.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir + "' | grep '\\.tmp$')\"").c_str()), 0);
}

TEST_F(GzipTest, FileExists)
{
    // Null and empty paths are answered with false, like a file that is not there.
    EXPECT_FALSE(Helpers::FileExists(nullptr));
    EXPECT_FALSE(Helpers::FileExists(u""));
    EXPECT_FALSE(Exists("none"));
    Write("here", "x");
    EXPECT_TRUE(Exists("here"));
    // Succeeds here although the test has set up nothing for it.
    EXPECT_TRUE(Helpers::EnsureHardwareServiceIsRunning());
}

} // namespace
