// The Flash object's page form: the elements written, reading them back,
// the state with "]]>" and white space, help and about, the movie size.

#include "CoAnnotationFlash.h"
#include "FlashObjectTestObjects.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "FreshProcess.h"
#include "GXBitmap.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"
#include "RecordingResource.h"
#include "RegisterFlashAnnotations.h"
#include "TestWorkingSet.h"
#include "libEnhancedFlash.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <locale>
#include <memory>
#include <string>

namespace {

using mosaiq::test::TestWorkingSet;

// A container with a picture to give, for the still-picture form.
class FlashXmlPictureContainer : public RecordingFlashContainer {
public:
    using RecordingFlashContainer::RecordingFlashContainer;
    // Whatever the argument, the caller shares ownership of the picture. While none is set the
    // result is a null pointer, which stands for a container that has no picture to give.
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool) override { return picture; }
    boost::shared_ptr<GXBitmap> picture;
};

// Save turns an object into page text and Load turns text into an object, so a test can check
// either direction alone or both in a row. Objects made here point at the fixture's working set,
// so they must not outlive the fixture.
class CoAnnotationFlashXml : public ::testing::Test {
protected:
    // Googletest calls this once for each suite, and the two parameterized suites below inherit
    // it. Both registrations therefore have to bear being repeated within one process.
    static void SetUpTestSuite()
    {
        EnhancedFlash::Initialize();
        RegisterFlashAnnotations();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test starts without its
        // directory or its movie.
        ASSERT_TRUE(root.isValid());
        // No plug-in anywhere: objects get the placeholder container.
        NSPluginHostCtrlImpl::SetCandidatePaths({ root.filePath(QStringLiteral("none/libflashplayer.so")) });
        ASSERT_TRUE(workingSet.AddFile(CAtlString(L"quiz.swf"), FlashObjectTestMovie(200, 100)));
    }
    // The position is given as left, top, right and bottom edges, so (10, 20, 210, 120) is a box
    // 200 wide and 100 high. Its centre is 10 + 200/2 = 110 and 20 + 100/2 = 70, the point that
    // appears in the rotate(...) of the expected text.
    std::unique_ptr<TestFlashObject> MakeObject(ANNOTATION_TYPE type = ANNOTATION_FLASH)
    {
        auto object = std::make_unique<TestFlashObject>(&workingSet, type);
        object->SetMovie(workingSet.GetPathNameForToken(CAtlString(L"quiz.swf")), CAtlString(L"quiz.swf"));
        object->put_RawPosition(10, 20, 210, 120, true);
        return object;
    }
    // Returns what the object wrote, with each xml:id value replaced by "*" so that whole strings
    // can be compared. The HRESULT goes out through the optional pointer and is not checked here,
    // so a test that cares must pass one.
    static std::string Save(
        IAnnotation4Base* object, XSAVE flavour = XSAVE_DEFAULT, HRESULT* result = nullptr)
    {
        CComPtr<IORVANXMLWriter> writer;
        EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p), S_OK);
        const HRESULT hr = object->SaveToXML(flavour, writer, -1);
        if (result)
            *result = hr;
        // Object ids are new in every run.
        std::string text = writer->get_output().GetString();
        const std::string key = "xml:id=\"";
        // The key itself stays in the text after a replacement, so the next search has to start
        // one character further on. Searching from the same place would find the same id forever.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            // The search starts behind the opening quote, which is the last character of the key,
            // and so finds the closing one. With a match at 40 and a closing quote at 54, the
            // value begins at 48 and its 6 characters are replaced.
            const size_t end = text.find('"', at + key.size());
            text.replace(at + key.size(), end - at - key.size(), "*");
        }
        return text;
    }
    // Reads text into a fresh object of the given type.
    std::unique_ptr<TestFlashObject> Load(
        const std::string& text, HRESULT* result = nullptr, ANNOTATION_TYPE type = ANNOTATION_FLASH)
    {
        // The document owns the parsed elements and goes away on return, so what the tests later
        // read from the object must have been taken over during LoadFromXML.
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << text;
        auto object = std::make_unique<TestFlashObject>(&workingSet, type);
        const HRESULT hr = object->LoadFromXML(document.RootElement());
        if (result)
            *result = hr;
        // The object is returned even when loading failed, because FailedLoads looks at its
        // container in that state.
        return object;
    }
    // RectF holds X, Y, Width and Height, not the edges that put_RawPosition takes.
    static RectF Bounds(IAnnotation4Base* object)
    {
        RectF rect;
        object->get_RawPosition(&rect);
        return rect;
    }

    // Members are built in the order of their declaration. The provider must stay above the scope,
    // which is constructed from it, and is destroyed after it.
    boost::shared_ptr<RecordingResource> provider = boost::make_shared<RecordingResource>();
    FlashObjectTestScope scope { provider };
    TestWorkingSet workingSet;
    QTemporaryDir root;
};

// The common attributes of an unturned object at (10, 20, 200 x 100).
#define FLASH_XML_COMMON                                                                                     \
    "RotationPoint=\"(320.000000,240.000000)\" transform=\"rotate(0.00,110.00,70.00)\" xml:id=\"*\" "        \
    "visible=\"1\" "

// The comparison is on the whole string, so the order of the attributes, the two decimals and the
// self-closing end are all part of what the tests fix.
const char kFlashXmlBare[] = "<flash xmlns:xlink=\"http://www.w3.org/1999/xlink\" " FLASH_XML_COMMON
                             "id=\"quiz\" x=\"10.00\" y=\"20.00\" width=\"200.00\" height=\"100.00\" "
                             "xlink:href=\"quiz.swf\"/>";

TEST_F(CoAnnotationFlashXml, BareMovie)
{
    auto object = MakeObject();
    object->PutProperty(CBoolProp(PROPERTYID(47), true));
    // Results start out as a failure, so S_OK can only have come from the call under test.
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Save(object.get(), XSAVE_DEFAULT, &hr), kFlashXmlBare);
    EXPECT_EQ(hr, S_OK);
    // The object was changed after its construction, by MakeObject and PutProperty, yet a
    // successful save must leave it not dirty.
    EXPECT_FALSE(object->IsDirty());
}

// German uses a decimal comma. Formatting that follows the locale would write "10,00", and parsing
// that follows it would stop at the point and read "1.5" as 1.
TEST_F(CoAnnotationFlashXml, NumbersInAGermanLocale)
{
    // The name is copied into a string because later calls to setlocale may overwrite the buffer
    // it returns.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // A default-constructed std::locale is a copy of the current global one, so this must come
    // before the global locale is changed.
    const std::locale savedCxx;
    // When the locale is missing, setlocale returns null and changes nothing, so the test can be
    // skipped here with nothing to put back.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    std::locale::global(std::locale("de_DE.UTF-8"));
    auto object = MakeObject();
    const std::string text = Save(object.get());
    HRESULT hr = E_FAIL;
    auto loaded
        = Load("<flash x=\"1.5\" y=\"2.25\" width=\"100.5\" height=\"50\" xlink:href=\"quiz.swf\"/>", &hr);
    // Setting a named global C++ locale also sets the C locale. The C locale is therefore restored
    // last, so that the saved name is what remains. Both are back before the checks, none of which
    // depends on the German settings.
    std::locale::global(savedCxx);
    std::setlocale(LC_ALL, savedC.c_str());
    EXPECT_EQ(text, kFlashXmlBare);
    EXPECT_EQ(hr, S_OK);
    EXPECT_FLOAT_EQ(Bounds(loaded.get()).X, 1.5f);
    EXPECT_FLOAT_EQ(Bounds(loaded.get()).Width, 100.5f);
}

// The movie is still quiz.swf, so the element name and the type attribute follow from the object's
// type and not from the file's extension.
TEST_F(CoAnnotationFlashXml, VideoCarriesItsTypeAfterTheHref)
{
    auto object = MakeObject(ANNOTATION_VIDEO);
    EXPECT_EQ(Save(object.get()),
        "<video xmlns:xlink=\"http://www.w3.org/1999/xlink\" " FLASH_XML_COMMON
        "id=\"quiz\" x=\"10.00\" y=\"20.00\" "
        "width=\"200.00\" height=\"100.00\" xlink:href=\"quiz.swf\" type=\"video/x-flv\"/>");
}

TEST_F(CoAnnotationFlashXml, PersistenceHelpAndAbout)
{
    auto object = MakeObject();
    auto* container = object->UseRecordingContainer();
    object->SetSavedState(CAtlString(L"score=3 \u00e4"));
    TiXmlDocument list;
    list.Parse("<resource id=\"r1\" type=\"image\" xlink:href=\"resources/a.png\"/>");
    object->SetResources(list.RootElement());
    // The about file is the first argument and the help file the second, while the page form
    // writes Help before About. The space in the help path is kept as it is.
    object->SetLocations("about.html", "help dir/help.html");
    // Inside persistence the state comes first, as CDATA, and the resource elements follow it.
    // Help and About come after persistence, as children of the flash element.
    EXPECT_EQ(Save(object.get()),
        "<flash xmlns:xlink=\"http://www.w3.org/1999/xlink\" " FLASH_XML_COMMON "id=\"quiz\" x=\"10.00\" "
        "y=\"20.00\" width=\"200.00\" height=\"100.00\" "
        "xlink:href=\"quiz.swf\"><persistence><![CDATA[score=3 \xc3\xa4]]>"
        "<resource id=\"r1\" type=\"image\" xlink:href=\"resources/a.png\"/></persistence>"
        "<Help xlink:href=\"help dir/help.html\"/><About xlink:href=\"about.html\"/></flash>");
    // The content was asked for its latest state first.
    EXPECT_EQ(container->Count("OnWriteState"), 1);
}

TEST_F(CoAnnotationFlashXml, StillPictureWithALinkForTheWebExport)
{
    auto object = MakeObject();
    auto* container = new FlashXmlPictureContainer(static_cast<IFlashAnnotation*>(object.get()));
    QPixmap pixmap(8, 6);
    pixmap.fill(Qt::red);
    container->picture = boost::make_shared<GXBitmap>(pixmap);
    object->UseContainer(container);
    object->SetShortcutValue(CAtlString(L"https://orvan.example/"));
    const QDir temporary(QString::fromStdWString(
        COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString().GetString()));
    // The list is taken just before saving and compared with a second one at the end, so a file
    // that the export left behind would show up by name. Hidden files are included.
    const QStringList before = temporary.entryList(QDir::Files | QDir::Hidden);

    HRESULT hr = E_FAIL;
    // The export writes two elements side by side, and an XML document has a single root, so the
    // text is wrapped in a page element before parsing.
    const std::string text = "<page>" + Save(object.get(), XSAVE_WEBEXPORT, &hr) + "</page>";
    EXPECT_EQ(hr, S_OK);
    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error()) << text;
    // One "image" of the object, then the web export's link element.
    TiXmlElement* image = document.RootElement()->FirstChildElement();
    ASSERT_TRUE(image);
    EXPECT_STREQ(image->Value(), "image");
    // The picture has no children: the link follows it as a sibling and does not sit inside it.
    EXPECT_FALSE(image->FirstChild());
    TiXmlElement* link = image->NextSiblingElement();
    ASSERT_TRUE(link) << text;
    EXPECT_STREQ(link->Value(), "a");
    EXPECT_STREQ(link->Attribute("xlink:href"), "https://orvan.example/");
    EXPECT_FALSE(link->NextSiblingElement());
    const std::string href = image->Attribute("xlink:href");
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(href.rfind("data:;base64,", 0), 0u);
    // The prefix "data:;base64," is 13 characters long, and the base64 text begins right after it.
    // Naming the format makes the decoding fail for anything but a PNG. The image is then null and
    // the size check below fails.
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(QByteArray(href.c_str() + 13)), "PNG");
    EXPECT_EQ(decoded.size(), QSize(8, 6));
    EXPECT_EQ(QColor(decoded.pixel(2, 2)), QColor(Qt::red));
    // The temporary PNG is gone.
    EXPECT_EQ(temporary.entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(CoAnnotationFlashXml, StillPictureWithoutAPictureWritesNothing)
{
    auto object = MakeObject();
    object->UseRecordingContainer();
    // In both flavours a missing picture counts as success with no output, not as an error and not
    // as an empty element.
    for (XSAVE flavour : { XSAVE_LEGACY2, XSAVE_WEBEXPORT }) {
        HRESULT hr = E_FAIL;
        EXPECT_EQ(Save(object.get(), flavour, &hr), "");
        EXPECT_EQ(hr, S_OK);
    }
}

TEST_F(CoAnnotationFlashXml, LegacyLink)
{
    auto object = MakeObject();
    object->SetLegacyLink(CAtlString(L"zwk/\u00e4.zwk"));
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p), S_OK);
    // The object writes only an attribute, so an element must already be open when SaveToZWKFormat
    // is called, and the caller closes it. As nothing is written inside, it ends in "/>".
    writer->startElement("link");
    EXPECT_EQ(object->SaveToZWKFormat(writer), S_OK);
    writer->endElement("link");
    EXPECT_STREQ(writer->get_output().GetString(), "<link xlink:href=\"zwk/\xc3\xa4.zwk\"/>");
}

TEST_F(CoAnnotationFlashXml, BareMovieRoundTripsThroughTheFactory)
{
    // The factory hands over a raw pointer with one reference, which this test must release
    // itself.
    IAnnotation4Base* object = nullptr;
    ASSERT_EQ(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(kFlashXmlBare, &workingSet, &object, false), S_OK);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_FLASH);
    auto* flash = dynamic_cast<CoAnnotationFlash*>(object);
    ASSERT_TRUE(flash);
    EXPECT_TRUE(flash->GetFlashContainer());
    EXPECT_EQ(Save(object), kFlashXmlBare);
    // The caller's reference is the only one.
    EXPECT_EQ(object->AddRef(), 2u);
    // AddRef was only a probe for the count: 1 held by the caller plus 1 gives 2. This undoes it,
    // and the Release at the end gives up the caller's own reference. GoingOutOfScope has to come
    // before that, while the object is sure to exist.
    object->Release();
    object->GoingOutOfScope();
    object->Release();
}

// Objects the host makes for a movie file go through the page form and
// take the movie's size (wide movies 800 across).
TEST_F(CoAnnotationFlashXml, ObjectsMadeForMovieFiles)
{
    // The wide movie shrinks in proportion: 1000 becomes 800, a factor of 0.8, so its height of
    // 100 becomes 80.
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"wide.swf"), FlashObjectTestMovie(1000, 100)));
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"broken.swf"), QByteArray("FWS\x0a", 4)));
    // Four bytes cannot hold a picture size, so the 300 x 225 expected for the video does not come
    // from the file.
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"clip.flv"), QByteArray("FLV\x01", 4)));
    const struct {
        const wchar_t* token;
        bool video;
        RectF bounds;
    } cases[] = {
        { L"quiz.swf", false, RectF(0, 0, 200, 100) },
        { L"wide.swf", false, RectF(0, 0, 800, 80) },
        // A header without a size: sides below 1 load as 64.
        { L"broken.swf", false, RectF(0, 0, 64, 64) },
        { L"clip.flv", true, RectF(0, 0, 300, 225) },
    };
    for (const auto& c : cases) {
        const CAtlString token(c.token);
        IAnnotation4Base* object = nullptr;
        // The video call takes just the token, while the movie call takes the file's path as well.
        const HRESULT hr = c.video
            ? CAnnotationManipulator::CreateAnnotationForFlashVideo(token, &workingSet, &object)
            : CAnnotationManipulator::CreateAnnotationForFlashFile(
                workingSet.GetPathNameForToken(token), token, &workingSet, &object);
        ASSERT_EQ(hr, S_OK) << token.GetString();
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetAnnotationType(), c.video ? ANNOTATION_VIDEO : ANNOTATION_FLASH);
        const RectF bounds = Bounds(object);
        EXPECT_FLOAT_EQ(bounds.Width, c.bounds.Width) << token.GetString();
        EXPECT_FLOAT_EQ(bounds.Height, c.bounds.Height) << token.GetString();
        object->GoingOutOfScope();
        object->Release();
    }
}

// The sides are kept as text because they are pasted into the attributes exactly as written. The
// floats are the bounds expected after loading.
struct FlashXmlSizeCase {
    const char* width;
    const char* height;
    float loadedWidth;
    float loadedHeight;
};

class CoAnnotationFlashXmlSizes : public CoAnnotationFlashXml,
                                  public ::testing::WithParamInterface<FlashXmlSizeCase> { };

TEST_P(CoAnnotationFlashXmlSizes, SidesBelowOneLoadAs64)
{
    const FlashXmlSizeCase& c = GetParam();
    HRESULT hr = E_FAIL;
    // The position is valid in each case and must survive unchanged, even when a side is replaced.
    auto object = Load(std::string("<flash x=\"5\" y=\"6\" width=\"") + c.width + "\" height=\"" + c.height
            + "\" xlink:href=\"quiz.swf\"/>",
        &hr);
    EXPECT_EQ(hr, S_OK);
    const RectF bounds = Bounds(object.get());
    EXPECT_FLOAT_EQ(bounds.X, 5);
    EXPECT_FLOAT_EQ(bounds.Y, 6);
    EXPECT_FLOAT_EQ(bounds.Width, c.loadedWidth);
    EXPECT_FLOAT_EQ(bounds.Height, c.loadedHeight);
}

// Each side is judged on its own: 0.5 becomes 64 while the 1 beside it stays 1. The value 1 is the
// smallest shown to be kept, and 0 is replaced like a fraction.
const FlashXmlSizeCase kFlashXmlSizeCases[] = {
    { "0.5", "1", 64, 1 },
    { "1", "0", 1, 64 },
    { "300", "200", 300, 200 },
};

// Test names may not contain characters such as the point in "0.5", so the cases are named by
// index: Case0, Case1 and so on.
INSTANTIATE_TEST_SUITE_P(Cases, CoAnnotationFlashXmlSizes, ::testing::ValuesIn(kFlashXmlSizeCases),
    [](const ::testing::TestParamInfo<FlashXmlSizeCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST_F(CoAnnotationFlashXml, MovieSizeFromTheHeader)
{
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"short.swf"), FlashObjectTestMovie(200, 100).left(12)));
    // One side of zero is enough to discard the whole size: the height of 100 is not kept either.
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"zero.swf"), FlashObjectTestMovie(0, 100)));
    const struct {
        const char* token;
        CSize size;
    } cases[] = {
        { "quiz.swf", CSize(200, 100) },
        // A header that gives no size keeps the start size.
        { "short.swf", CSize(64, 64) },
        { "zero.swf", CSize(64, 64) },
    };
    for (const auto& c : cases) {
        HRESULT hr = E_FAIL;
        // The element's box is 10 x 10, unlike any of the expected sizes, so the movie's size
        // cannot have been taken from the attributes.
        auto object = Load(
            std::string("<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"") + c.token + "\"/>",
            &hr);
        EXPECT_EQ(hr, S_OK) << c.token;
        EXPECT_EQ(object->MovieSize().cx, c.size.cx) << c.token;
        EXPECT_EQ(object->MovieSize().cy, c.size.cy) << c.token;
    }
}

TEST_F(CoAnnotationFlashXml, FailedLoads)
{
    // A missing attribute gives E_INVALIDARG. One that is there but holds no finite number, being
    // empty, "nan" or "inf", gives E_FAIL.
    const struct {
        const char* text;
        HRESULT result;
    } cases[] = {
        { "<flash y=\"0\" width=\"10\" height=\"10\" xlink:href=\"quiz.swf\"/>", E_INVALIDARG },
        { "<flash x=\"\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"quiz.swf\"/>", E_FAIL },
        { "<flash x=\"nan\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"quiz.swf\"/>", E_FAIL },
        { "<flash x=\"0\" y=\"0\" width=\"inf\" height=\"10\" xlink:href=\"quiz.swf\"/>", E_FAIL },
        // No href, or one the working set does not know: no movie.
        { "<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>", E_FAIL },
        { "<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"other.swf\"/>", E_FAIL },
    };
    for (const auto& c : cases) {
        // Here the result starts as success, so the expected failure must come from the load.
        HRESULT hr = S_OK;
        auto object = Load(c.text, &hr);
        EXPECT_EQ(hr, c.result) << c.text;
        // The container exists whatever the outcome.
        EXPECT_TRUE(object->GetFlashContainer()) << c.text;
    }
}

TEST_F(CoAnnotationFlashXml, VideoLoadsItsPlayerMovie)
{
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"clip.flv"), QByteArray("FLV\x01", 4)));
    HRESULT hr = E_FAIL;
    auto object = Load("<video x=\"0\" y=\"0\" width=\"300\" height=\"225\" xlink:href=\"clip.flv\" "
                       "type=\"video/x-flv\"><persistence><![CDATA[t=4]]></persistence></video>",
        &hr, ANNOTATION_VIDEO);
    EXPECT_EQ(hr, S_OK);
    // The object's file is still the clip itself, while the movie property read below names the
    // player. Find gives -1 when the text is absent, hence the comparison with 0.
    EXPECT_EQ(object->GetTempFilePath().GetFileName(), CAtlString(L"clip.flv"));
    CStringProp movie(PROPERTYID(39), CAtlString());
    ASSERT_EQ(object->GetProperty(&movie), S_OK);
    EXPECT_TRUE(movie.m_Value.Find(L"clip_player") >= 0) << movie.m_Value.GetString();
    EXPECT_EQ(object->MovieSize().cx, 300);
    EXPECT_EQ(object->MovieSize().cy, 225);
    // The player is given the saved state.
    CAtlString state, resources;
    ASSERT_TRUE(object->GetRestoreData(state, resources));
    // The saved "t=4" comes first, and the name of the clip is appended to it as a further
    // parameter.
    EXPECT_EQ(state, CAtlString(L"t=4&file=clip.flv"));
}

class CoAnnotationFlashXmlStates : public CoAnnotationFlashXml,
                                   public ::testing::WithParamInterface<const char*> { };

// States come back unchanged, and a state never makes elements of the page.
TEST_P(CoAnnotationFlashXmlStates, StateRoundTrips)
{
    const CAtlString state = MakeWideStringFromUTF8String(CAtlStringA(GetParam()));
    auto object = MakeObject();
    object->SetSavedState(state);
    // The page element gives a state that broke out of its flash element somewhere to land. It
    // would then show up as a sibling, which the checks below look for, rather than as a second
    // root.
    const std::string text = "<page>" + Save(object.get()) + "</page>";

    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error()) << text;
    TiXmlElement* flash = document.RootElement()->FirstChildElement();
    ASSERT_TRUE(flash);
    EXPECT_FALSE(flash->NextSiblingElement()) << text;
    TiXmlElement* persistence = flash->FirstChildElement("persistence");
    ASSERT_TRUE(persistence) << text;
    // The state must be read as character data only. Markup in it, such as the <b> of the last
    // case, must not turn into an element.
    EXPECT_FALSE(persistence->FirstChildElement()) << text;
    EXPECT_FALSE(flash->FirstChildElement("image"));

    auto loaded = std::make_unique<TestFlashObject>(&workingSet);
    // The element is loaded straight from this document, since Load takes the root of its text and
    // the root here is the page.
    ASSERT_EQ(loaded->LoadFromXML(flash), S_OK);
    CAtlString back, resources;
    ASSERT_TRUE(loaded->GetRestoreData(back, resources));
    EXPECT_EQ(back, state) << text;
    EXPECT_TRUE(resources.IsEmpty());
}

// A CDATA section ends at the first "]]>", so "a]]>b" written unchanged would be cut after the
// "a". The long state closes its elements and opens new ones, so pasted in as it is it would still
// parse without error and add an image to the page. Only the structure checks would notice.
INSTANTIATE_TEST_SUITE_P(Cases, CoAnnotationFlashXmlStates,
    ::testing::Values("a]]>b", "]]>", "x]]]]>>y",
        "s]]></persistence></flash><image xlink:href=\"x\"/><flash>"
        "<persistence><![CDATA[t",
        "  two  spaces\n\tand a tab  ", "<b>markup &amp; \xc3\xa4</b>"),
    [](const ::testing::TestParamInfo<const char*>& info) { return "State" + std::to_string(info.index); });

TEST_F(CoAnnotationFlashXml, LoadingLeavesWhiteSpaceCondensingAlone)
{
    // The setting is static in TinyXML and so shared by the whole process. It is saved here and
    // put back at the end so that other tests are not affected.
    const bool saved = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    auto object = Load("<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"quiz.swf\">"
                       "<persistence><![CDATA[a  b]]></persistence></flash>");
    EXPECT_FALSE(TiXmlBase::IsWhiteSpaceCondensed());
    // A parse after the load shows the effect as well as the flag: with condensing on, the three
    // spaces would come back as one.
    TiXmlDocument later;
    later.Parse("<t>a   b</t>");
    EXPECT_STREQ(later.RootElement()->GetText(), "a   b");
    TiXmlBase::SetCondenseWhiteSpace(saved);
}

TEST_F(CoAnnotationFlashXml, HelpAndAboutInEitherCase)
{
    for (const char* names : { "Help/About", "help/about" }) {
        // The first four characters are the help element's name, and starting at 5 skips the
        // slash.
        const std::string help(names, 4);
        const std::string about(names + 5);
        auto object = Load("<flash x=\"10\" y=\"20\" width=\"200\" height=\"100\" xlink:href=\"quiz.swf\"><"
            + help + " xlink:href=\"h.html\"/><" + about + " xlink:href=\"a.html\"/></flash>");
        const std::string text = Save(object.get());
        // Whichever spelling was read, saving writes the capitalised names, with Help first.
        EXPECT_NE(text.find("<Help xlink:href=\"h.html\"/><About xlink:href=\"a.html\"/>"), std::string::npos)
            << names << ": " << text;
    }
}

TEST_F(CoAnnotationFlashXml, ResourcesAloneGiveAnEmptyState)
{
    auto object
        = Load("<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"quiz.swf\"><persistence>"
               "<resource id=\"r1\" type=\"sound\" xlink:href=\"resources/s.mp3\"/>"
               "<resource id=\"r2\" type=\"image\" xlink:href=\"resources/p.png\"/></persistence></flash>");
    // The state starts with other text, so finding it empty proves that it was overwritten.
    // Resources alone are enough for GetRestoreData to return true.
    CAtlString state(L"old"), resources;
    ASSERT_TRUE(object->GetRestoreData(state, resources));
    EXPECT_TRUE(state.IsEmpty());
    // This has to be an ASSERT, because the next lines index into the lists and need both entries
    // to exist.
    ASSERT_EQ(object->GetResources().GetCount(), 2);
    EXPECT_EQ(object->GetResources().m_ids[1], CAtlString(L"r2"));
    EXPECT_EQ(object->GetResources().m_paths[0].GetFileName(), CAtlString(L"s.mp3"));
    const std::string text = Save(object.get());
    // The first resource follows the opening tag directly, so an empty state is not written as an
    // empty CDATA section.
    EXPECT_NE(text.find("<persistence><resource id=\"r1\" type=\"sound\" xlink:href=\"resources/s.mp3\"/>"),
        std::string::npos)
        << text;
}

} // namespace

#undef FLASH_XML_COMMON
