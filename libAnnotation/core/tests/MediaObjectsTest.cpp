#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "COrvanFilePath.h"
#include "GermanProcessLocale.h"
#include "TestBox.h"
#include "TestWorkingSet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// The element the last made object was read from.
std::string g_mediaElement;

class MediaElementBox : public TestBox {
public:
    explicit MediaElementBox(ANNOTATION_TYPE type)
        : TestBox(type)
    {
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        element->Accept(&printer);
        g_mediaElement = printer.CStr();
        return TestBox::LoadFromXML(element);
    }
};

template <ANNOTATION_TYPE Type> CComPtr<IAnnotation4Base> MediaMake(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> object;
    object.Attach(new MediaElementBox(Type));
    return object;
}

class MediaObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_mediaElement.clear();
        RegisterAnnotationMaker(ANNOTATION_FLASH, &MediaMake<ANNOTATION_FLASH>);
        RegisterAnnotationMaker(ANNOTATION_VIDEO, &MediaMake<ANNOTATION_VIDEO>);
        RegisterAnnotationMaker(ANNOTATION_HTML, &MediaMake<ANNOTATION_HTML>);
        RegisterAnnotationMaker(ANNOTATION_FLASHPANEL, &MediaMake<ANNOTATION_FLASHPANEL>);
        RegisterAnnotationMaker(ANNOTATION_LEARNINGOBJECT, &MediaMake<ANNOTATION_LEARNINGOBJECT>);
    }
    void TearDown() override
    {
        for (ANNOTATION_TYPE type : { ANNOTATION_FLASH, ANNOTATION_VIDEO, ANNOTATION_HTML, ANNOTATION_FLASHPANEL,
                 ANNOTATION_LEARNINGOBJECT })
            RegisterAnnotationMaker(type, nullptr);
    }
    std::string made(HRESULT expected, HRESULT got, IAnnotation4Base* object)
    {
        EXPECT_EQ(got, expected);
        if (object)
            object->Release();
        return g_mediaElement;
    }
    mosaiq::test::TestWorkingSet workingSet;
};

TEST(MediaSplitTest, PiecesAreCutAsLines)
{
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        { "a;;b;", { "a", "", "b" } },
        { ";a", { "", "a" } },
        { "a;", { "a" } },
        { ";", { "" } },
        { "", {} },
        { "abc", { "abc" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split(c.text, ';'), c.pieces);
    }
    std::vector<std::string> kept { "x" };
    EXPECT_EQ(&split("a;b", ';', kept), &kept);
    EXPECT_EQ(kept, (std::vector<std::string> { "x", "a", "b" }));
}

TEST(MediaSizeTest, WideMoviesAreScaledTo800)
{
    const struct {
        int64_t width, height, newWidth, newHeight;
    } cases[] = {
        { 780, 500, 780, 500 },
        { 781, 500, 800, 512 },
        { 1600, 1200, 800, 600 },
        { 802, 601, 800, 599 },
        { 1000, 3000000, 800, 2400000 },
        { 801, 2147483647, 800, 2144802643 },
        { 0, 0, 0, 0 },
        { -5, 100, 0, 100 },
        { 1000, -40, 800, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        int64_t w = -1, h = -1;
        CAnnotationManipulator::SizeMovie(c.width, c.height, w, h);
        EXPECT_EQ(w, c.newWidth);
        EXPECT_EQ(h, c.newHeight);
    }
}

TEST_F(MediaObjectsTest, FlashFileIsSizedFromItsHeader)
{
    // An unreadable header measures 0 x 0.
    IAnnotation4Base* object = nullptr;
    const std::string xml = made(S_OK,
        CAnnotationManipulator::CreateAnnotationForFlashFile(
            COrvanFilePath(L"/nonexistent/movie.swf"), L"movie.swf", &workingSet, &object),
        object);
    EXPECT_EQ(xml, "<flash x=\"0\" y=\"0\" width=\"0\" height=\"0\" xlink:href=\"movie.swf\" />");
}

TEST_F(MediaObjectsTest, VideoIsMadeFromItsToken)
{
    ASSERT_TRUE(workingSet.AddFile(L"clip.flv", "FLV"));
    IAnnotation4Base* object = nullptr;
    const std::string xml = made(
        S_OK, CAnnotationManipulator::CreateAnnotationForFlashVideo(L"clip.flv", &workingSet, &object), object);
    EXPECT_EQ(xml, "<video x=\"0\" y=\"0\" width=\"300\" height=\"225\" xlink:href=\"clip.flv\" />");
}

TEST_F(MediaObjectsTest, HtmlObjectFollowsTheViewportOfTheOnePage)
{
    const QByteArray hint = "<html><head><meta name=\"orvan-sv-viewport\" content=\"width:1024;height: 768\">";
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> pages;
        const char* size;
    } cases[] = {
        { "one page", { { "page.html", hint } }, "width=\"1036\" height=\"780\"" },
        { "two pages, one default", { { "a.htm", "" }, { "default.html", hint } }, "width=\"1036\" height=\"780\"" },
        { "no hint", { { "page.html", "<html>" } }, "width=\"312\" height=\"252\"" },
        { "no page", {}, "width=\"312\" height=\"252\"" },
        { "two pages", { { "a.htm", hint }, { "b.htm", hint } }, "width=\"312\" height=\"252\"" },
        { "items without one colon",
            { { "page.html", "<meta name=\"orvan-sv-viewport\" content=\"width=1024;height:1:2;width:abc\">" } },
            "width=\"312\" height=\"252\"" },
        { "no closing quote",
            { { "page.html", "<meta name=\"orvan-sv-viewport\" content=\"width:1024" } },
            "width=\"312\" height=\"252\"" },
        { "hint beyond the head",
            { { "page.html", QByteArray(CAnnotationManipulator::MaxHtmlHintBytes, ' ') + hint } },
            "width=\"312\" height=\"252\"" },
        { "huge numbers", { { "page.html", "<meta name=\"orvan-sv-viewport\" content=\"width:99999999999\">" } },
            "width=\"2147483659\" height=\"252\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromWCharArray(workingSet.Folder().GetDirectoryPathString().GetString())
            + QStringLiteral("/site");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const auto& page : c.pages) {
            QFile file(folder + QLatin1Char('/') + page.first);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(page.second);
        }
        class SiteWorkingSet : public mosaiq::test::BlankWorkingSet {
        public:
            explicit SiteWorkingSet(const QString& f)
                : folder(f.toStdWString().c_str())
            {
            }
            COrvanFilePath GetPathNameForToken(const CAtlString&) override { return folder; }
            COrvanFilePath folder;
        } site(folder);
        IAnnotation4Base* object = nullptr;
        const std::string xml
            = made(S_OK, CAnnotationManipulator::CreateAnnotationForHtmlFile(L"site", &site, &object), object);
        EXPECT_EQ(xml, std::string("<g class=\"html\" x=\"0\" y=\"0\" ") + c.size + " xlink:href=\"site\" />");
    }
}

TEST_F(MediaObjectsTest, AnUnreadablePageGivesTheStartSize)
{
    class NoFolder : public mosaiq::test::BlankWorkingSet {
    } none;
    IAnnotation4Base* object = nullptr;
    const std::string xml
        = made(S_OK, CAnnotationManipulator::CreateAnnotationForHtmlFile(L"gone", &none, &object), object);
    EXPECT_EQ(xml, "<g class=\"html\" x=\"0\" y=\"0\" width=\"312\" height=\"252\" xlink:href=\"gone\" />");
}

TEST_F(MediaObjectsTest, VoteFeedbackPanel)
{
    IAnnotation4Base* object = nullptr;
    const std::string xml = made(S_OK,
        CAnnotationManipulator::CreateVoteFeedbackAnnotation(boost::shared_ptr<ITempFileManager>(), &object),
        object);
    EXPECT_EQ(xml,
        "<flashpanel x=\"0\" y=\"0\" width=\"200\" height=\"200\" paneltype=\"votefeedback\"><variables>"
        "<variable name=\"anonymous\" value=\"no\" /></variables></flashpanel>");
}

TEST_F(MediaObjectsTest, LearningObjectKeepsItsTitleAsGiven)
{
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::CreateLearningObjectAnnotation(
        &workingSet, L"lo/index.xml", L"Say \"hi\" & <go>", 1.5f, 2, 300, 200.25f);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_LEARNINGOBJECT);
    TiXmlDocument document;
    document.Parse(g_mediaElement.c_str());
    ASSERT_TRUE(document.RootElement()) << g_mediaElement;
    EXPECT_STREQ(document.RootElement()->Attribute("title"), "Say \"hi\" & <go>");
    EXPECT_STREQ(document.RootElement()->Attribute("x"), "1.500000");
    EXPECT_STREQ(document.RootElement()->Attribute("height"), "200.250000");
    EXPECT_STREQ(document.RootElement()->Attribute("xlink:href"), "lo/index.xml");
}

TEST_F(MediaObjectsTest, WithoutAMakerNothingIsMade)
{
    RegisterAnnotationMaker(ANNOTATION_FLASH, nullptr);
    IAnnotation4Base* object = reinterpret_cast<IAnnotation4Base*>(1);
    EXPECT_TRUE(FAILED(CAnnotationManipulator::CreateAnnotationForFlashFile(
        COrvanFilePath(L"/nonexistent/movie.swf"), L"m", &workingSet, &object)));
    EXPECT_EQ(object, nullptr);
}

} // namespace
