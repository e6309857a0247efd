// The brush registry: identifiers, reading "defs" elements, stop colours,
// picture references from pages with and without a working set, and the
// drawing library's cache clean-up.

#include "GXBrushHelper.h"
#include "BlankWorkingSet.h"
#include "CComPtr.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GXBrush.h"
#include "GXBrushConfigure.h"
#include "GXImage.h"
#include "HeapInUse.h"
#include "IORVANXMLWriter.h"
#include "OrvanDrawCacheCleanup.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// A folder-backed working set: tokens "images/<name>" name files of its
// images folder.
class FolderWorkingSet : public mosaiq::test::BlankWorkingSet {
public:
    // The images folder is created here, because QFile::copy does not make missing folders.
    explicit FolderWorkingSet(const QString& root)
        : m_root(root)
    {
        QDir().mkpath(root + "/images");
    }
    COrvanFilePath GetPathNameForToken(const CAtlString& token) override
    {
        // The token is joined as it stands, ".." included, so the escaping references tested below
        // have to be turned away by GXBrushHelper before this class can matter.
        return COrvanFilePath(CAtlString(m_root + "/" + QString(token)));
    }
    HRESULT CopyFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override
    {
        // Counted on entry, so a failed attempt shows as well. A count of 0 means that no copy was
        // even tried.
        ++copies;
        const QString name = QString(baseName) + QString(source.GetFileExtension());
        // QFile::copy does not overwrite, so a file left under that name by an earlier run would
        // make the copy fail.
        QFile::remove(m_root + "/images/" + name);
        if (!QFile::copy(QString(source.GetFilePathString()), m_root + "/images/" + name))
            return E_FAIL;
        // The token is set only after the copy succeeded; on E_FAIL the caller's string stays
        // unchanged.
        token = CAtlString("images/" + name);
        return S_OK;
    }
    COrvanDirectoryPath GetImagesDirectoryPath() const override
    {
        return COrvanDirectoryPath(CAtlString(m_root + "/images"));
    }
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) override
    {
        return COrvanFilePath(CAtlString(m_root + "/" + QString(token)));
    }
    QString root() const { return m_root; }
    int copies = 0;

private:
    QString m_root;
};

QString SavePicture(const QString& path, int width = 8, int height = 6)
{
    // QImage::save does not create missing folders, so the parent is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

QString PrivateFolder()
{
    // Pictures in this folder may be named by a page even when no working set is attached; the
    // picture tests build both accepted and refused paths around it.
    return QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString());
}

class GXBrushHelperTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The registry is static and shared by all tests in the process, so each test begins with
        // fresh counters, an empty table and no working set.
        GXBrushHelper::BeginDocument();
        GXBrushHelper::AttachTempFileManager(nullptr);
    }
    void TearDown() override
    {
        // A test's working set is a local object that is already gone here. Detaching it keeps the
        // registry from holding its address into the next test.
        GXBrushHelper::AttachTempFileManager(nullptr);
        // Ends a save that a test left open or that a failed assertion cut short, so its saved
        // list does not reach the next test.
        GXBrushHelper::EndSaveSVG();
    }

    // Loading adds to the table and does not clear it. Definitions from an earlier call stay
    // unless the same key comes again, and tests that load twice rely on that.
    HRESULT Load(const std::string& xml)
    {
        m_document = std::make_unique<TiXmlDocument>();
        m_document->Parse(xml.c_str());
        EXPECT_FALSE(m_document->Error()) << xml;
        return GXBrushHelper::LoadFromXML(m_document->RootElement());
    }

    // A missing key fails the test but does not stop it; the caller then goes on with a new,
    // transparent style.
    GXBrushConfigure Query(const wchar_t* key)
    {
        GXBrushConfigure out;
        EXPECT_TRUE(GXBrushHelper::QueryBrush(CAtlString(key), out))
            << QString::fromWCharArray(key).toStdString();
        return out;
    }

    // Held as a member so the parsed elements stay alive after Load returns, until the next Load
    // replaces them.
    std::unique_ptr<TiXmlDocument> m_document;
};

// The wrap mode is 1, not the default 0, so a test can tell that the attribute was read.
std::string Texture(const std::string& id, const std::string& href)
{
    return "<defs class=\"st_brush\"><pattern class=\"st_texture\" id=\"" + id
        + "\" st_tbmode=\"1\"><image xlink:href=\"" + href + "\"/></pattern></defs>";
}

TEST_F(GXBrushHelperTest, CountersAndSavedList)
{
    // There are two separate ranges: ordinary identifiers begin at 2 and temporary ones at
    // 4000002. Taking one from the second range does not move the first, which goes on with 3.
    // BeginDocument starts again at 2.
    EXPECT_EQ(2, GXBrushHelper::GetNextAvailableID(false));
    EXPECT_EQ(4000002, GXBrushHelper::GetNextAvailableID(true));
    EXPECT_EQ(3, GXBrushHelper::GetNextAvailableID(false));
    GXBrushHelper::BeginDocument();
    EXPECT_EQ(2, GXBrushHelper::GetNextAvailableID(false));

    // Outside a save the call is ignored. Only between BeginSaveSVG and EndSaveSVG are identifiers
    // remembered, each once, and ending the save forgets them.
    GXBrushHelper::AddSavedBrush(5);
    EXPECT_FALSE(GXBrushHelper::IsBrushSaved(5));
    GXBrushHelper::BeginSaveSVG();
    GXBrushHelper::AddSavedBrush(5);
    GXBrushHelper::AddSavedBrush(5);
    EXPECT_TRUE(GXBrushHelper::IsBrushSaved(5));
    EXPECT_FALSE(GXBrushHelper::IsBrushSaved(6));
    EXPECT_EQ(1u, GXBrushHelper::BrushIDList().size());
    GXBrushHelper::EndSaveSVG();
    EXPECT_FALSE(GXBrushHelper::IsBrushSaved(5));
}

// Lessons read and save on threads of their own: identifiers handed out
// at once on two threads, or read from pages there, are never the same.
TEST_F(GXBrushHelperTest, TwoThreadsNeverGetTheSameIdentifier)
{
    constexpr int kEach = 20000;
    std::vector<int> first, second;
    std::promise<void> go;
    // Both threads wait on this future and are let go together. Without it the first could be
    // nearly done before the second is created, and the two would hardly compete.
    const std::shared_future<void> start = go.get_future().share();
    // The second thread also asks through TakeIDFromFile(-1) at every eighth step. A page number
    // that cannot be used gets a fresh identifier, so this way in has to share its bookkeeping
    // with GetNextAvailableID.
    const auto handOut = [&start](std::vector<int>& out, bool fromPage) {
        start.wait();
        for (int i = 0; i < kEach; ++i)
            out.push_back(fromPage && i % 8 == 0 ? GXBrushHelper::TakeIDFromFile(-1)
                                                 : GXBrushHelper::GetNextAvailableID(i % 2 == 0));
    };
    std::thread one(handOut, std::ref(first), false);
    std::thread two(handOut, std::ref(second), true);
    go.set_value();
    // The vectors are read only after both joins, so they need no lock.
    one.join();
    two.join();
    // A set drops duplicates, so finding all 2 x 20000 = 40000 values in it proves that no number
    // came twice, within one thread or across both.
    std::set<int> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(size_t(2 * kEach), all.size());
}

// Two pages saved at once on two threads: each remembers only the
// definitions it wrote itself, and one save ending leaves the other's list.
TEST_F(GXBrushHelperTest, SavedDefinitionsBelongToTheSavingThread)
{
    // The promises fix the order: the first thread saves 7, then this thread runs a whole save
    // with 8, and only then does the first look at its list. So the two saves are sure to overlap.
    std::promise<void> firstStarted, secondEnded;
    // The flags start at the opposite of what is expected, so checks that never ran would fail the
    // test.
    bool keptOwn = false, sawOther = true;
    std::thread first([&] {
        GXBrushHelper::BeginSaveSVG();
        GXBrushHelper::AddSavedBrush(7);
        firstStarted.set_value();
        secondEnded.get_future().wait();
        keptOwn = GXBrushHelper::IsBrushSaved(7);
        sawOther = GXBrushHelper::IsBrushSaved(8);
        GXBrushHelper::EndSaveSVG();
    });
    firstStarted.get_future().wait();
    GXBrushHelper::BeginSaveSVG();
    // The first thread's save is still open at this point, yet its 7 is not seen here.
    EXPECT_FALSE(GXBrushHelper::IsBrushSaved(7));
    GXBrushHelper::AddSavedBrush(8);
    EXPECT_TRUE(GXBrushHelper::IsBrushSaved(8));
    GXBrushHelper::EndSaveSVG();
    secondEnded.set_value();
    // The join comes before the flags are read, since they are plain variables written by the
    // other thread.
    first.join();
    EXPECT_TRUE(keptOwn);
    EXPECT_FALSE(sawOther);
}

// While one lesson stays open the identifiers of every lesson read and
// closed meanwhile are kept, so none is handed out twice: in runs, they
// take no more room as lessons come and go.
TEST_F(GXBrushHelperTest, IdentifiersKeptWhileALessonIsOpenTakeLittleRoom)
{
    // This outer document stays open through the loop, so closing the inner ones may not release
    // their identifiers for reuse.
    GXBrushHelper::OpenDocument();
    const size_t before = mosaiq::test::heapInUse();
    // The loop hands out 200 x 60 = 12000 new identifiers. Kept one by one as four-byte numbers
    // they would take 48000 bytes, well above the 16 KB allowed below.
    for (int lesson = 0; lesson < 200; ++lesson) {
        GXBrushHelper::OpenDocument();
        // Identifiers its pages name, and new ones for what was added.
        for (int id = 2; id < 60; ++id)
            GXBrushHelper::TakeIDFromFile(id);
        for (int added = 0; added < 60; ++added)
            GXBrushHelper::GetNextAvailableID(false);
        GXBrushHelper::CloseDocument();
    }
    // Counting starts at 2, so after 12000 distinct numbers the next cannot be below 12002. A
    // smaller one would have been handed out before.
    EXPECT_GE(GXBrushHelper::GetNextAvailableID(false), 2 + 200 * 60);
    EXPECT_LT(mosaiq::test::heapInUse(), before + 16 * 1024);
    // Pairs with the outer OpenDocument, so the count of open documents is even again for the next
    // test.
    GXBrushHelper::CloseDocument();
}

TEST_F(GXBrushHelperTest, ReadingDefinitions)
{
    // An older hatch under 40 that a refused definition of the same number removes.
    ASSERT_EQ(S_OK,
        Load("<defs class=\"st_brush\"><pattern id=\"40\" st_hbfgcolor=\"#000000\" st_hbbkcolor=\"#ffffff\" "
             "st_hbstyle=\"1\"/></defs>"));
    // Makes sure the older entry is there first; otherwise its absence after the second load would
    // prove nothing.
    ASSERT_EQ(1u, GXBrushHelper::Lut().count(L"40"));

    ASSERT_EQ(S_OK,
        Load("<defs class=\"st_brush\">"
             "<linearGradient id=\"57\" st_lgmode=\"2\" st_lgcolors=\"2\">"
             "<stop style=\"stop-color:rgb(255,0,0);stop-opacity:1.000000\"/>"
             "<stop style=\"stop-color:rgb(0,0,255);stop-opacity:0.5\"/></linearGradient>"
             "<linearGradient id=\"3\" st_lgmode=\"0\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"grad1\" st_lgmode=\"1\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"0\" st_lgmode=\"1\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"-4\" st_lgmode=\"1\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"8\" st_lgmode=\"1\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"8\" st_lgmode=\"3\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"9\" st_lgcolors=\"2\"/>"
             "<linearGradient st_lgmode=\"1\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"10\" st_lgmode=\"1\" st_lgcolors=\"2\"><stop "
             "offset=\"0%\"/></linearGradient>"
             "<pattern id=\"20\" st_hbfgcolor=\"none\" st_hbbkcolor=\"#102030\" st_hbstyle=\"53\" "
             "width=\"6\"/>"
             "<pattern class=\"other\" id=\"21\" st_hbfgcolor=\"#000000\" st_hbbkcolor=\"#000000\" "
             "st_hbstyle=\"1\"/>"
             "<pattern class=\"st_pattern\" id=\"40\" st_hbfgcolor=\"#000000\" st_hbbkcolor=\"#000000\"/>"
             "<pattern class=\"st_pattern\" id=\"22\" st_hbbkcolor=\"#000000\" st_hbstyle=\"1\"/>"
             "<pattern id=\"23\" st_hbfgcolor=\"#000000\" st_hbbkcolor=\"#000000\" st_hbstyle=\"2\" "
             "height=\"4\" width=\"wide\"/>"
             "<pattern class=\"st_texture\" id=\"24\"/>"
             "<pattern class=\"st_texture\" st_tbmode=\"1\"/>"
             "</defs>"));

    struct Case {
        const wchar_t* key;
        bool stored;
        int kind;
    };
    // The key is the id text as the page has it, even for "grad1", "0" and "-4". A definition is
    // refused when an attribute it needs is missing, and refusing one does not stop those after
    // it: 20 and later follow several that fail.
    const Case cases[] = {
        { L"57", true, GXBrushConfigure::LinearGradient }, { L"3", true, GXBrushConfigure::LinearGradient },
        { L"grad1", true, GXBrushConfigure::LinearGradient },
        { L"0", true, GXBrushConfigure::LinearGradient }, { L"-4", true, GXBrushConfigure::LinearGradient },
        { L"8", true, GXBrushConfigure::LinearGradient }, { L"9", false, 0 }, // no st_lgmode
        { L"10", false, 0 }, // first stop without style
        { L"20", true, GXBrushConfigure::Hatch }, // pattern without class
        { L"21", false, 0 }, // class "other"
        { L"40", false, 0 }, // refused, and the older entry is gone
        { L"22", false, 0 }, // no foreground
        { L"23", true, GXBrushConfigure::Hatch },
        { L"24", true, GXBrushConfigure::Texture }, // no picture, no wrap mode
    };
    for (const Case& c : cases) {
        GXBrushConfigure out;
        // A marker the registry would not give to these entries: if the key is missing, QueryBrush
        // must leave the caller's style as it was.
        out.m_ID = 1234;
        const std::string key = QString::fromWCharArray(c.key).toStdString();
        ASSERT_EQ(c.stored, GXBrushHelper::QueryBrush(CAtlString(c.key), out)) << key;
        if (c.stored)
            EXPECT_EQ(c.kind, out.GetActiveBrushType()) << key;
        else
            EXPECT_EQ(1234, out.m_ID) << key;
    }
    // The nine are 57, 3, grad1, 0, -4, 8, 20, 23 and 24. The count also catches the definitions
    // without an id, which have no key to look up and must not be stored.
    EXPECT_EQ(9u, GXBrushHelper::Lut().size());

    const GXBrushConfigure first = Query(L"57");
    EXPECT_EQ(57, first.m_ID);
    EXPECT_EQ(2, first.m_LinearGradientBrush.m_Mode);
    EXPECT_EQ(2, first.m_LinearGradientBrush.m_ColorCount);
    EXPECT_EQ(0xFFFF0000u, first.m_LinearGradientBrush.m_Color1.GetValue());
    // An opacity of 0.5 gives 127.5 of 255, which is rounded up to 128, or 0x80.
    EXPECT_EQ(0x800000FFu, first.m_LinearGradientBrush.m_Color2.GetValue());
    // The identifier 8 comes twice, with modes 1 and 3, and the later definition replaces the
    // earlier.
    EXPECT_EQ(3, Query(L"8").m_LinearGradientBrush.m_Mode);
    // A gradient without stops is accepted and keeps opaque black.
    EXPECT_EQ(0xFF000000u, Query(L"3").m_LinearGradientBrush.m_Color1.GetValue());
    // These texts are no usable positive numbers, so the styles get identifiers from the temporary
    // range, while the table still finds them by their original text.
    for (const wchar_t* text : { L"grad1", L"0", L"-4" })
        EXPECT_GT(Query(text).m_ID, 4000001);
    const GXBrushConfigure hatch = Query(L"20");
    // A foreground of "none" reads as opaque white, not as transparent.
    EXPECT_EQ(0xFFFFFFFFu, hatch.m_HatchBrush.m_ForeColor.GetValue());
    EXPECT_EQ(0xFF102030u, hatch.m_HatchBrush.m_BackColor.GetValue());
    EXPECT_EQ(6.0f, hatch.m_HatchBrush.m_Width);
    // The height was not given and becomes 0. Further down a width of "wide" cannot be read as a
    // number and becomes 0 too; neither makes the hatch invalid.
    EXPECT_EQ(0.0f, hatch.m_HatchBrush.m_Height);
    EXPECT_EQ(53, hatch.m_HatchBrush.m_Style);
    const GXBrushConfigure tall = Query(L"23");
    EXPECT_EQ(0.0f, tall.m_HatchBrush.m_Width);
    EXPECT_EQ(4.0f, tall.m_HatchBrush.m_Height);
    EXPECT_EQ(2, tall.m_HatchBrush.m_Style);
    const GXBrushConfigure bare = Query(L"24");
    EXPECT_EQ(24, bare.m_ID);
    // With neither a wrap mode nor a picture the texture is still stored, with mode 0 and an empty
    // name.
    EXPECT_EQ(0, bare.m_TextureBrush.m_WrapMode);
    EXPECT_TRUE(bare.m_TextureBrush.m_TempFileName.IsEmpty());

    // The ordinary counter follows the highest number read from the page, here 57, so that new
    // styles start at 58. Temporary identifiers given to text keys do not raise it.
    EXPECT_EQ(57, GXBrushHelper::m_IDCounter);
    EXPECT_EQ(58, GXBrushHelper::GetNextAvailableID(false));

    // A wrong class on the defs element refuses everything inside it, while defs with no class at
    // all is read.
    EXPECT_EQ(E_FAIL,
        Load("<defs class=\"other\"><linearGradient id=\"70\" st_lgmode=\"1\" st_lgcolors=\"2\"/></defs>"));
    EXPECT_EQ(0u, GXBrushHelper::Lut().count(L"70"));
    EXPECT_EQ(S_OK, Load("<defs><linearGradient id=\"71\" st_lgmode=\"1\" st_lgcolors=\"2\"/></defs>"));
    EXPECT_EQ(1u, GXBrushHelper::Lut().count(L"71"));
    EXPECT_EQ(E_FAIL, GXBrushHelper::LoadFromXML(nullptr));
    EXPECT_EQ(E_FAIL, GXBrushHelper::ParseHatchBrush(nullptr));

    // Starting a page empties the table, so a key from one page cannot be found while the next is
    // read.
    GXBrushHelper::BeginPage();
    EXPECT_TRUE(GXBrushHelper::Lut().empty());
}

TEST_F(GXBrushHelperTest, StopStyles)
{
    // Every alpha survives being written and read, whatever the locale.
    for (int alpha = 0; alpha < 256; ++alpha) {
        // Opacity has six decimals while neighbouring alpha values lie about 0.0039 apart, so each
        // can be told from the next: 1 is written as 0.003922, and times 255 that rounds back to
        // 1.
        const Color colour(uint8_t(alpha), 12, 200, 255);
        const CAtlStringA text = GXBrushHelper::GetSVGLinearGradientStyle(colour);
        ASSERT_EQ(colour.GetValue(), GXBrushHelper::GetColorFromSVGLinearGradient(text).GetValue())
            << text.GetString();
    }
    EXPECT_STREQ("stop-color:rgb(255,0,0);stop-opacity:1.000000",
        GXBrushHelper::GetSVGLinearGradientStyle(Color(0xFFFF0000u)).GetString());

    struct Case {
        const char* style;
        uint32_t expected;
    };
    // Opacity is held between 0 and 1: -0.5 gives alpha 0, 7 and inf give 255, and missing text,
    // "abc" and "nan" give 0. Channels follow C number prefixes and keep the low byte: 0x10 is 16,
    // 010 is octal 8, and 300 is 0x12C, so 0x2C. Reading stops at the first thing that is no
    // number, which leaves the remaining channels 0, as in "5,x,6".
    const Case cases[] = {
        { "stop-color:rgb(255,0,0);stop-opacity:1.000000", 0xFFFF0000u },
        { "stop-color:rgb(255,0,0)", 0x00FF0000u },
        { "stop-color:rgb(1,2,3);stop-opacity:", 0x00010203u },
        { "stop-color:rgb(1,2,3);stop-opacity:-0.5", 0x00010203u },
        { "stop-color:rgb(1,2,3);stop-opacity:7", 0xFF010203u },
        { "stop-color:rgb(1,2,3);stop-opacity:abc", 0x00010203u },
        { "stop-color:rgb(1,2,3);stop-opacity:nan", 0x00010203u },
        { "stop-color:rgb(1,2,3);stop-opacity:inf", 0xFF010203u },
        { "stop-color:rgb(0x10,010,300);stop-opacity:0.5", 0x8010082Cu },
        { "stop-color:rgb();stop-opacity:1", 0xFF000000u },
        { "stop-color:rgb(5,x,6);stop-opacity:1", 0xFF050000u },
        { "stop-color:rgb(99999999999999999999,-1,7);stop-opacity:1", 0xFFFFFF07u },
        { "stop-color:rgb(1 2 3);stop-opacity:1", 0xFF010000u },
        { "", 0x00000000u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GXBrushHelper::GetColorFromSVGLinearGradient(c.style).GetValue()) << c.style;
}

TEST_F(GXBrushHelperTest, FillStyleKeys)
{
    struct Case {
        const wchar_t* style;
        const wchar_t* key;
    };
    // For a style that begins with the reference, the key is the text after "fill:url(#" up to the
    // closing bracket, so a trailing ";stroke:none" is dropped. That text is what QueryBrush
    // expects. A plain colour or a reference without "#" gives an empty key.
    const Case cases[] = {
        { L"fill:url(#12)", L"12" },
        { L"fill:url(#grad1);stroke:none", L"grad1" },
        { L"fill:url(12)", L"" },
        { L"fill:#ff0000", L"" },
        // Not a usable key: the style must begin with the reference.
        { L"stroke:none;fill:url(#12)", L"stroke:none;fill:url(#12" },
        { L"", L"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            QString::fromWCharArray(c.key), QString(GXBrushHelper::GetSVGFillStyleID(CAtlString(c.style))))
            << QString::fromWCharArray(c.style).toStdString();
}

TEST_F(GXBrushHelperTest, SecondGradientColour)
{
    // The result is opaque even where the first colour is not: alpha 0x80 becomes 0xFF. White
    // cannot get lighter and stays white.
    EXPECT_EQ(0xFFFFFFFFu,
        GXBrushHelper::GetSecondGradientColorFromFirstGradientColor(Color(0x80FFFFFFu)).GetValue());
    // Dark red becomes lighter but keeps its hue: green rises from 0 to above 100, and red stays
    // the stronger channel.
    const Color lighter = GXBrushHelper::GetSecondGradientColorFromFirstGradientColor(Color(0xFF800000u));
    EXPECT_EQ(255, lighter.GetA());
    EXPECT_GT(lighter.GetG(), 100);
    EXPECT_GT(lighter.GetR(), lighter.GetG());
    // The overload for plain numbers has red in the low byte, so 0x00000080 is the same dark red
    // as 0xFF800000 above. It must give the same channels in swapped places, with the top byte 0.
    const unsigned int colourRef = 0x00000080u; // dark red
    const unsigned int second = GXBrushHelper::GetSecondGradientColorFromFirstGradientColor(colourRef);
    EXPECT_EQ(0u, second >> 24);
    EXPECT_EQ(unsigned(lighter.GetR()), second & 0xFF);
    EXPECT_EQ(unsigned(lighter.GetB()), second >> 16);
}

TEST_F(GXBrushHelperTest, LargeIdentifiersAreTextKeys)
{
    ASSERT_EQ(S_OK,
        Load("<defs class=\"st_brush\">"
             "<linearGradient id=\"2147483646\" st_lgmode=\"1\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"2147483647\" st_lgmode=\"1\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"99999999999\" st_lgmode=\"1\" st_lgcolors=\"2\"/></defs>"));
    // This is one below the largest int and still counts as an ordinary number. The largest int
    // itself and anything beyond it are treated as text.
    EXPECT_EQ(2147483646, Query(L"2147483646").m_ID);
    const int a = Query(L"2147483647").m_ID;
    const int b = Query(L"99999999999").m_ID;
    EXPECT_GT(a, 4000001);
    EXPECT_GT(b, 4000001);
    // Both oversized texts need identifiers of their own. If they were squeezed into the int range
    // they could end up as the same number, and one style would replace the other on saving.
    EXPECT_NE(a, b);
    // The counter stands at the last number it can take, with no room to add one, so the next
    // request must be met from the unused numbers below.
    EXPECT_EQ(2147483646, GXBrushHelper::m_IDCounter);
    // The counter never overflows: the search goes on from the bottom.
    EXPECT_EQ(2, GXBrushHelper::GetNextAvailableID(false));
}

TEST_F(GXBrushHelperTest, FormerTemporaryIdentifierIsNotHandedOutAgain)
{
    ASSERT_EQ(S_OK,
        Load("<defs class=\"st_brush\">"
             "<linearGradient id=\"4000002\" st_lgmode=\"0\" st_lgcolors=\"2\"/>"
             "<linearGradient id=\"gradA\" st_lgmode=\"1\" st_lgcolors=\"2\"/></defs>"));
    // The page itself uses 4000002, the first temporary number. The text key "gradA" read after it
    // must therefore get another one, and so must the style added below.
    GXBrushConfigure fromFile = Query(L"4000002");
    GXBrushConfigure textKeyed = Query(L"gradA");
    GXBrushConfigure added;
    added.m_BrushType = GXBrushConfigure::Hatch;
    // ResetID gives the style a new identifier in place of the -1 it was created with.
    added.ResetID();
    EXPECT_NE(fromFile.m_ID, textKeyed.m_ID);
    EXPECT_NE(fromFile.m_ID, added.m_ID);
    EXPECT_NE(textKeyed.m_ID, added.m_ID);

    // A page save as the owners of the styles write it: each once.
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    // A single root element around the definitions, so the output can be parsed again as one
    // document.
    writer->startElement("svg");
    GXBrushHelper::BeginSaveSVG();
    // The first style is in the list twice, as when two shapes share a fill; the saved list must
    // let it through once.
    for (const GXBrushConfigure* style : { &fromFile, &textKeyed, &added, &fromFile }) {
        if (GXBrushHelper::IsBrushSaved(style->m_ID))
            continue;
        // The order is to ask, write and then record, all inside one save. Without the record the
        // repeated style would be written a second time.
        style->GenerateSVG(writer);
        GXBrushHelper::AddSavedBrush(style->m_ID);
    }
    GXBrushHelper::EndSaveSVG();
    writer->endElement("svg");
    const CAtlStringA page = writer->get_output();

    // Forgets the styles of the first load. The key "gradA" would otherwise still be in the table
    // and spoil the count at the end.
    GXBrushHelper::BeginDocument();
    TiXmlDocument document;
    document.Parse(page.GetString());
    ASSERT_FALSE(document.Error());
    int definitions = 0;
    // Each style writes a defs element of its own, so the loop walks the siblings instead of
    // reading only the first.
    for (TiXmlElement* defs = document.RootElement()->FirstChildElement("defs"); defs;
         defs = defs->NextSiblingElement("defs")) {
        ++definitions;
        EXPECT_EQ(S_OK, GXBrushHelper::LoadFromXML(defs));
    }
    // Had two of the styles shared an identifier, the second would have been skipped as already
    // saved, and only two definitions would be left.
    EXPECT_EQ(3, definitions);
    EXPECT_EQ(3u, GXBrushHelper::Lut().size());
}

// A reference that was not used keeps its text and no working set takes it.
void GXBrushHelperTest_RelocationLeavesRejectedReference(GXBrushConfigure style)
{
    // The style comes in by value, so the caller's copy is not changed by the relocation tried
    // here.
    FolderWorkingSet set(mosaiq::test::rootDir() + "/rejected");
    const CAtlString before = style.m_TextureBrush.m_TempFileName;
    GXBrushHelper::RelocateBrushImageResource(&set, style);
    EXPECT_EQ(nullptr, style.m_TextureBrush.m_pTempFileManager);
    EXPECT_TRUE(before == style.m_TextureBrush.m_TempFileName);
    // The folder is looked at as well as the style, so a file that was copied without being
    // recorded in the style would still be found.
    EXPECT_TRUE(QDir(set.root() + "/images").entryList(QDir::Files).isEmpty());
}

TEST_F(GXBrushHelperTest, PicturesWithoutWorkingSet)
{
    // This file exists and is a readable picture, so its refusal can only come from where it lies.
    const QString outside = SavePicture(mosaiq::test::homeDir() + "/outside.png");
    const QString inside = SavePicture(PrivateFolder() + "/inside.png");
    ASSERT_EQ(S_OK, Load(Texture("30", outside.toStdString())));
    // A refused reference loads no picture and sets no path, but its text is kept and written out
    // again. Saving the page therefore does not lose the link it came with.
    GXBrushConfigure rejected = Query(L"30");
    EXPECT_FALSE(rejected.m_TextureBrush.m_pImage);
    EXPECT_EQ(nullptr, rejected.GetBrush(true));
    EXPECT_TRUE(rejected.m_TextureBrush.m_ImagePath.IsEmpty());
    EXPECT_NE(-1, rejected.GetSVGString().Find(("xlink:href=\"" + outside.toStdString() + "\"").c_str()));

    GXBrushHelperTest_RelocationLeavesRejectedReference(rejected);

    // Relative references have no folder to start from without a working set, so they load no
    // picture. Their text is kept in the same way.
    for (const std::string& href : { std::string("images/a.png"), std::string("../x.png") }) {
        ASSERT_EQ(S_OK, Load(Texture("32", href)));
        const GXBrushConfigure style = Query(L"32");
        EXPECT_FALSE(style.m_TextureBrush.m_pImage) << href;
        EXPECT_NE(-1, style.GetSVGString().Find(("xlink:href=\"" + href + "\"").c_str())) << href;
    }

    // The same kind of absolute path is accepted once it lies in the private folder.
    ASSERT_EQ(S_OK, Load(Texture("31", inside.toStdString())));
    const GXBrushConfigure accepted = Query(L"31");
    ASSERT_TRUE(accepted.m_TextureBrush.m_pImage);
    EXPECT_EQ(1, accepted.m_TextureBrush.m_WrapMode);
    std::unique_ptr<GXBrush> brush(accepted.GetBrush(true));
    EXPECT_TRUE(brush);
}

TEST_F(GXBrushHelperTest, PicturesWithWorkingSet)
{
    FolderWorkingSet set(mosaiq::test::rootDir() + "/work");
    // The set must be attached before loading, because references are resolved while the
    // definitions are read.
    GXBrushHelper::AttachTempFileManager(&set);
    SavePicture(set.root() + "/images/a.png", 5, 7);
    const QString outside = SavePicture(mosaiq::test::homeDir() + "/x.png");
    const QString chosen = SavePicture(PrivateFolder() + "/chosen.png", 3, 3);

    ASSERT_EQ(S_OK, Load(Texture("2", "images/a.png")));
    GXBrushConfigure loaded = Query(L"2");
    ASSERT_TRUE(loaded.m_TextureBrush.m_pImage);
    EXPECT_EQ(5u, loaded.m_TextureBrush.m_pImage->GetWidth());
    EXPECT_EQ(CAtlString(L"images/a.png"), loaded.m_TextureBrush.m_TempFileName);
    // The loaded style carries the working set with it, so it can find the file behind its token
    // later without asking the registry.
    EXPECT_EQ(&set, loaded.m_TextureBrush.m_pTempFileManager);

    // Nothing outside the working folder is read or copied, even where a
    // file of that name exists.
    QFile::copy(outside, set.root() + "/x.png");
    // The first is absolute. The others climb out of the root with "..", two of them after a
    // harmless looking "images/" start, so a check of the first folder name alone would not be
    // enough.
    const std::string escapes[]
        = { outside.toStdString(), "../x.png", "images/../../x.png", "images/../../home/x.png" };
    for (const std::string& href : escapes) {
        ASSERT_EQ(S_OK, Load(Texture("3", href)));
        const GXBrushConfigure style = Query(L"3");
        EXPECT_TRUE(style.m_TextureBrush.m_ImagePath.IsEmpty()) << href;
        // As without a working set, the refused text is written back unchanged.
        EXPECT_NE(-1, style.GetSVGString().Find(("xlink:href=\"" + href + "\"").c_str())) << href;
    }
    // Checked before the permitted copy below, which raises the count to 1.
    EXPECT_EQ(0, set.copies);
    EXPECT_FALSE(QFile::exists(set.root() + "/images/x.png"));

    // A picture chosen without a working set lies in the private folder:
    // it is copied in.
    ASSERT_EQ(S_OK, Load(Texture("4", chosen.toStdString())));
    const GXBrushConfigure copied = Query(L"4");
    EXPECT_EQ(1, set.copies);
    // After the copy the style names the picture by its new token instead of the private path it
    // was read with, so a later save refers to the working set.
    EXPECT_EQ(CAtlString(L"images/chosen.png"), copied.m_TextureBrush.m_TempFileName);
    ASSERT_TRUE(copied.m_TextureBrush.m_pImage);
    EXPECT_EQ(3u, copied.m_TextureBrush.m_pImage->GetWidth());
}

TEST_F(GXBrushHelperTest, PictureSetWithoutWorkingSetSurvivesCloneAndRelocation)
{
    const QString source = SavePicture(mosaiq::test::homeDir() + "/pick.png", 9, 4);
    GXBrushConfigure style(3, CAtlString());
    style.m_BrushType = GXBrushConfigure::Texture;
    // The chosen picture is kept in the private folder and its path is recorded; the Flush that
    // follows loads it, which the clone below depends on.
    ASSERT_EQ(S_OK,
        style.m_TextureBrush.HandleImageInternallySinceNoTempFileManager(COrvanFilePath(CAtlString(source))));
    style.m_TextureBrush.Flush();
    const GXBrushConfigure clone = style;
    ASSERT_TRUE(clone.m_TextureBrush.m_pImage);
    EXPECT_EQ(9u, clone.m_TextureBrush.m_pImage->GetWidth());

    FolderWorkingSet set(mosaiq::test::rootDir() + "/relocate");
    // A further copy is moved, so the names in the first style stay as they were and can be used
    // to work out the expected token.
    GXBrushConfigure moved = clone;
    // Relocation copies the file into the set under the same file name, stores the token and leads
    // the style's path to the new place. Token, file and path are each checked, as any one of them
    // could be left behind.
    GXBrushHelper::RelocateBrushImageResource(&set, moved);
    const CAtlString fileName = COrvanFilePath(style.m_TextureBrush.m_ImagePath).GetFileName();
    EXPECT_EQ(CAtlString(L"images/") + fileName, moved.m_TextureBrush.m_TempFileName);
    EXPECT_TRUE(QFile::exists(set.root() + "/images/" + QString(fileName)));
    EXPECT_TRUE(moved.m_TextureBrush.GetPathToTempFile().IsEqualPath(
        set.GetImagesDirectoryPath().CreateFilePath(fileName)));

    // A style already in a working set is left alone.
    FolderWorkingSet other(mosaiq::test::rootDir() + "/other");
    GXBrushConfigure named = moved;
    // Only the pointer is cleared and the token stays. A missing service alone must therefore not
    // be taken as a sign that the picture still has to be moved.
    named.m_TextureBrush.m_pTempFileManager = nullptr;
    GXBrushHelper::RelocateBrushImageResource(&other, named);
    EXPECT_EQ(nullptr, named.m_TextureBrush.m_pTempFileManager);
    EXPECT_FALSE(QFile::exists(other.root() + "/images/" + QString(fileName)));
}

TEST_F(GXBrushHelperTest, CacheCleanupEmptiesBothMaps)
{
    ASSERT_EQ(S_OK, Load("<defs><linearGradient id=\"5\" st_lgmode=\"1\" st_lgcolors=\"2\"/></defs>"));
    // The save has to be open, or AddSavedBrush would be ignored and the saved list would be empty
    // even without the clean-up.
    GXBrushHelper::BeginSaveSVG();
    GXBrushHelper::AddSavedBrush(5);
    // Clears the table and the saved list even while a save is open. Code that calls it during a
    // save would lose track of which definitions are already written.
    PerformOrvanDrawCacheCleanup();
    EXPECT_TRUE(GXBrushHelper::Lut().empty());
    EXPECT_TRUE(GXBrushHelper::BrushIDList().empty());
}

} // namespace
