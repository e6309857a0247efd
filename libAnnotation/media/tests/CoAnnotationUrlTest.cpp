/*
 * Checks CoAnnotationUrl, the annotation that shows a web address, from outside: through its XML,
 * its properties and the files it leaves behind. The usual path is to make an object, load it from
 * an XML string or set its box and home address, save it, and then look at the written text, the
 * preview token or the working set's folder. The object takes its working set at construction, and
 * a null one is allowed, which changes how the preview picture is saved. Page openings are
 * observed through a recording delegate that is handed over before the load.
 */
#include "CoAnnotationUrl.h"

#include "AnnotationFactory.h"
#include "CStringProp.h"
#include "GXBitmap.h"
#include "IORVANXMLWriter.h"
#include "MediaTestObjects.h"
#include "RecordingBrowserDelegate.h"
#include "RegisterMediaAnnotations.h"
#include "SetHomeBrowserButton.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <locale>
#include <memory>
#include <stdexcept>

namespace {

using mosaiq::test::RecordingBrowserDelegate;
using mosaiq::test::TestWorkingSet;

// The object is reference counted, so the smart pointer gives up its reference with Release
// instead of delete. A test must not release the raw pointer itself.
struct UrlTestDeleter {
    void operator()(CoAnnotationUrl* object) const { object->Release(); }
};
typedef std::unique_ptr<CoAnnotationUrl, UrlTestDeleter> UrlTestPtr;

UrlTestPtr UrlTestMake(ITempFileManager* workingSet)
{
    return UrlTestPtr(new CoAnnotationUrl(workingSet));
}

// The document lives only as long as this call, so the object may keep no pointer into the
// element. Text without a root element gives E_FAIL, the same code the object uses for a refusal,
// so a typo in a test's XML can look like an expected failure.
HRESULT UrlTestLoad(IAnnotation4Base* object, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return document.RootElement() ? object->LoadFromXML(document.RootElement()) : E_FAIL;
}

std::string UrlTestSave(IAnnotation4Base* object, XSAVE flavour = XSAVE_DEFAULT)
{
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    object->SaveToXML(flavour, writer, -1);
    return writer->get_output().GetString();
}

// The value of one attribute of the first element of that name.
std::string UrlTestAttribute(const std::string& xml, const char* element, const char* name)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    TiXmlElement* found = document.RootElement();
    if (found && found->ValueStr() != element)
        found = found->FirstChildElement(element);
    const char* value = found ? found->Attribute(name) : nullptr;
    return value ? value : "<none>";
}

// The text with the object's generated id left out.
std::string UrlTestWithoutId(const std::string& xml)
{
    // The id is not predictable, so its value is blanked, while the attribute stays in place and
    // its position is still compared.
    return QString::fromStdString(xml)
        .replace(QRegularExpression(QStringLiteral("xml:id=\"[^\"]*\"")), QStringLiteral("xml:id=\"\""))
        .toStdString();
}

// The value comes back even when the call fails, so callers have to look at the result as well.
CAtlString UrlTestProperty(IAnnotation4Base* object, int id, HRESULT* result)
{
    CStringProp property(static_cast<PROPERTYID>(id));
    *result = object->GetProperty(&property);
    return property.m_Value;
}

// Answers one token with a fixed file, as a lesson's working set answers
// "images/..." tokens.
class UrlTestWorkingSet : public TestWorkingSet {
public:
    COrvanFilePath GetPathNameForToken(const CAtlString& token) override
    {
        // The comparison is case sensitive and covers the whole reference, prefix included. The
        // picture is found only if the loader passes the text on exactly as the XML spells it.
        if (token == L"IMAGES/p.png")
            return mapped;
        return TestWorkingSet::GetPathNameForToken(token);
    }
    COrvanFilePath mapped;
};

// Counts the files directly in the working set's folder, which shows whether a load copied
// something into it.
int UrlTestFilesIn(TestWorkingSet& workingSet)
{
    return QDir(QFile::decodeName(workingSet.Folder().GetDirectoryPathStringA_UTF8().GetString()))
        .entryList(QDir::Files)
        .size();
}

const std::string kUrlTestPlace = "x=\"10\" y=\"20\" width=\"200\" height=\"100\"";

} // namespace

TEST(CoAnnotationUrlTest, GoldenTextCarriesTheHomeAddressAsUtf8Twice)
{
    TestWorkingSet workingSet;
    UrlTestPtr url = UrlTestMake(&workingSet);
    // The arguments are left, top, right and bottom, so this box is 200 wide and 100 high. Its
    // centre, 10 + 200/2 = 110 and 20 + 100/2 = 70, is what the expected rotate() contains.
    url->put_RawPosition(10, 20, 210, 120, true);
    const CAtlString home(L"https://orvan.example/\u00e9");
    url->SetHomeUrl(home);
    const std::string xml = UrlTestSave(url.get());
    // Read after the save, because the save is what stores the picture and creates its token.
    const std::string token = MakeUTF8StringFromUnicodeString(url->PreviewToken()).GetString();
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(UrlTestWithoutId(xml),
        "<g class=\"url\" homeurl=\"https://orvan.example/\xc3\xa9\" "
        "RotationPoint=\"(320.000000,240.000000)\" "
        "transform=\"rotate(0.00,110.00,70.00)\" xml:id=\"\" visible=\"1\" x=\"10.00\" y=\"20.00\" "
        "width=\"200.00\" height=\"100.00\"><image xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"10.00\" "
        "y=\"20.00\" width=\"200.00\" height=\"100.00\" xlink:href=\"images/"
            + token + "\" shortcut=\"https://orvan.example/\xc3\xa9\" shortcutArea=\"0\"/></g>");
    // Read back, the address is the same text.
    UrlTestPtr again = UrlTestMake(&workingSet);
    ASSERT_EQ(UrlTestLoad(again.get(), xml), S_OK);
    EXPECT_EQ(again->GetHomeUrl(), home);
}

TEST(CoAnnotationUrlTest, PlaceholderPictureOfTheObjectsSize)
{
    TestWorkingSet workingSet;
    UrlTestPtr url = UrlTestMake(&workingSet);
    // The fractions tell cutting off from rounding: 120.7 by 60.2 must give 120 by 60 pixels,
    // where rounding would give a width of 121.
    url->put_RawPosition(0, 0, 120.7f, 60.2f, true);
    url->SetHomeUrl(L"https://orvan.example/");
    UrlTestSave(url.get());
    const COrvanFilePath stored = workingSet.GetPathNameForToken(url->PreviewToken());
    ASSERT_TRUE(stored.FileExists());
    const QImage picture(QFile::decodeName(stored.GetFilePathStringA_UTF8().GetString()));
    ASSERT_EQ(picture.size(), QSize(120, 60));
    // Opposite corners are transparent and the middle is opaque light grey. Just inside the top
    // edge the pixel must be opaque and clearly darker, which is the frame.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(119, 59)), 0);
    EXPECT_EQ(picture.pixel(60, 30), 0xFFF0F0F0u);
    const QColor edge(picture.pixel(60, 1));
    EXPECT_LT(edge.red(), 0x90);
    EXPECT_EQ(edge.alpha(), 255);
    // Only the picture went into the working set: no temporary file stays.
    EXPECT_EQ(
        QDir(QFile::decodeName(
                 COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathStringA_UTF8().GetString()))
            .entryList({ "*.png" }, QDir::Files)
            .size(),
        0);
}

TEST(CoAnnotationUrlTest, EverySaveStoresThePictureAgain)
{
    TestWorkingSet workingSet;
    UrlTestPtr url = UrlTestMake(&workingSet);
    url->put_RawPosition(0, 0, 50, 40, true);
    url->SetHomeUrl(L"https://orvan.example/");
    ASSERT_EQ(
        UrlTestLoad(url.get(), "<g class=\"url\" homeurl=\"https://orvan.example/\" " + kUrlTestPlace + "/>"),
        S_OK);
    // Starts as S_OK so that the E_NOTIMPL below can only come from the call. Property 37 is the
    // preview token, and it is not available until a save has made one.
    HRESULT hr = S_OK;
    UrlTestProperty(url.get(), 37, &hr);
    EXPECT_EQ(hr, E_NOTIMPL);
    UrlTestSave(url.get());
    const CAtlString first = url->PreviewToken();
    const std::string xml = UrlTestSave(url.get());
    const CAtlString second = UrlTestProperty(url.get(), 37, &hr);
    EXPECT_EQ(hr, S_OK);
    // A second save must not reuse the first token, and both the property and the written href
    // must name the newer one.
    EXPECT_NE(second, first);
    EXPECT_EQ(second, url->PreviewToken());
    EXPECT_EQ(UrlTestAttribute(xml, "image", "xlink:href"),
        "images/" + std::string(MakeUTF8StringFromUnicodeString(second).GetString()));
}

TEST(CoAnnotationUrlTest, WithoutWorkingSetThePictureTravelsAsData)
{
    UrlTestPtr url = UrlTestMake(nullptr);
    url->put_RawPosition(0, 0, 30, 20, true);
    url->SetHomeUrl(L"https://orvan.example/");
    const std::string xml = UrlTestSave(url.get());
    const std::string href = UrlTestAttribute(xml, "image", "xlink:href");
    ASSERT_EQ(href.rfind("data:;base64,", 0), 0u) << href;
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(href.substr(13)))));
    EXPECT_EQ(picture.size(), QSize(30, 20));
    EXPECT_TRUE(url->PreviewToken().IsEmpty());
    // Read back without a working set, the picture is the preview.
    UrlTestPtr again = UrlTestMake(nullptr);
    ASSERT_EQ(UrlTestLoad(again.get(), xml), S_OK);
    ASSERT_TRUE(again->PreviewImage());
    EXPECT_EQ(again->PreviewImage()->GetWidth(), 30u);
}

TEST(CoAnnotationUrlTest, ImageChildReferences)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QByteArray png = MediaTestPictures::Png(8, 6, Qt::red);
    const QString outsideFile = outside.path() + QStringLiteral("/p.png");
    ASSERT_TRUE(MediaTestPictures::Write(COrvanFilePath(MediaTestPictures::Wide(outsideFile)), png));
    const COrvanFilePath privateFile = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString());
    ASSERT_TRUE(MediaTestPictures::Write(privateFile, png));
    const std::string privatePath = privateFile.GetFilePathStringA_UTF8().GetString();

    // "picture" says whether a preview must exist after the load, "copies" how many files the load
    // adds to the working set. A token is resolved in place, a file named by CreateTempFileName is
    // taken in as a copy, and a path elsewhere on the disk is neither shown nor copied.
    const struct {
        const char* name;
        std::string child;
        bool picture;
        int copies;
    } cases[] = {
        { "token", "<image xlink:href=\"IMAGES/p.png\"/>", true, 0 },
        { "outside file", "<image xlink:href=\"" + outsideFile.toStdString() + "\"/>", false, 0 },
        { "private file", "<image xlink:href=\"" + privatePath + "\"/>", true, 1 },
        { "no href", "<image/>", false, 0 },
        { "no child", "", false, 0 },
        { "undecodable data", "<image xlink:href=\"data:;base64,@@@\"/>", false, 0 },
    };
    for (const auto& c : cases) {
        UrlTestWorkingSet workingSet;
        // The mapped file lies outside the working set's folder, so it does not count as a copy.
        workingSet.mapped
            = COrvanFilePath(MediaTestPictures::Wide(outside.path() + QStringLiteral("/mapped.png")));
        ASSERT_TRUE(MediaTestPictures::Write(workingSet.mapped, png));
        UrlTestPtr url = UrlTestMake(&workingSet);
        const std::string xml
            = "<g class=\"url\" homeurl=\"https://orvan.example/\" " + kUrlTestPlace + ">" + c.child + "</g>";
        // A missing or unusable picture costs only the preview; the object itself still loads.
        ASSERT_EQ(UrlTestLoad(url.get(), xml), S_OK) << c.name;
        EXPECT_EQ(bool(url->PreviewImage()), c.picture) << c.name;
        EXPECT_EQ(UrlTestFilesIn(workingSet), c.copies) << c.name;
        // A load names no picture of its own until the next save.
        EXPECT_TRUE(url->PreviewToken().IsEmpty()) << c.name;
    }
    // The load must leave the file it refused as it was, byte for byte.
    EXPECT_EQ(MediaTestPictures::Read(COrvanFilePath(MediaTestPictures::Wide(outsideFile))), png);
}

TEST(CoAnnotationUrlTest, PositionAttributes)
{
    // The two failures differ: a missing attribute gives E_INVALIDARG, while one that is present
    // but empty, negative or not a number gives E_FAIL.
    const struct {
        const char* place;
        HRESULT result;
    } cases[] = {
        { "x=\"1\" y=\"2\" width=\"3\" height=\"4\"", S_OK },
        { "y=\"2\" width=\"3\" height=\"4\"", E_INVALIDARG },
        { "x=\"nan\" y=\"2\" width=\"3\" height=\"4\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"\" height=\"4\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"-3\" height=\"4\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"3\" height=\"-4\"", E_FAIL },
    };
    for (const auto& c : cases) {
        UrlTestPtr url = UrlTestMake(nullptr);
        url->put_RawPosition(5, 5, 15, 15, true);
        TiXmlDocument document;
        document.Parse((std::string("<g class=\"url\" ") + c.place + "/>").c_str());
        EXPECT_EQ(url->LoadBrowserFromXML(document.RootElement()), c.result) << c.place;
        RectF rect;
        url->get_RawPosition(&rect);
        if (c.result != S_OK) {
            // A refused box must not be applied in part. In the width and height cases x="1" is
            // valid by itself, yet the left edge has to stay at the 5 set above.
            EXPECT_EQ(rect.X, 5) << c.place;
        }
    }
}

// A box the reader refuses (negative, not a number) refuses the object, as
// for every kind; one that is missing keeps the object where it was made.
TEST(CoAnnotationUrlTest, ARefusedBoxRefusesTheObject)
{
    for (const char* place : { "x=\"1\" y=\"2\" width=\"-3\" height=\"4\"",
             "x=\"1\" y=\"2\" width=\"3\" height=\"-4\"", "x=\"nan\" y=\"2\" width=\"3\" height=\"4\"" }) {
        UrlTestPtr url = UrlTestMake(nullptr);
        EXPECT_EQ(E_FAIL,
            UrlTestLoad(url.get(),
                std::string("<g class=\"url\" homeurl=\"https://orvan.example/\" ") + place + "/>"))
            << place;
    }
}

TEST(CoAnnotationUrlTest, LoadingNeedsAHomeAddress)
{
    boost::shared_ptr<RecordingBrowserDelegate> view(new RecordingBrowserDelegate);
    UrlTestPtr url = UrlTestMake(nullptr);
    ASSERT_TRUE(url->SetBrowserDelegate(view));
    EXPECT_EQ(UrlTestLoad(url.get(), "<g class=\"url\" " + kUrlTestPlace + "/>"), E_FAIL);
    EXPECT_EQ(UrlTestLoad(url.get(), "<g class=\"url\" homeurl=\"\" " + kUrlTestPlace + "/>"), E_FAIL);
    EXPECT_TRUE(view->Addresses().empty());
    // Without a position it still loads and opens the address.
    EXPECT_EQ(UrlTestLoad(url.get(), "<g class=\"url\" homeurl=\"https://orvan.example/a\"/>"), S_OK);
    // The two refused loads came first on the same object, so a count of one also proves that they
    // opened nothing.
    ASSERT_EQ(view->Addresses().size(), 1u);
    EXPECT_EQ(view->Addresses()[0], "https://orvan.example/a");
}

// A refused scheme does not fail the load. The address is withheld from the browser, so GetUrl
// stays empty, but a save writes it back unchanged in both places and the document loses nothing.
TEST(CoAnnotationUrlTest, RefusedAddressIsKeptButNotOpened)
{
    TestWorkingSet workingSet;
    boost::shared_ptr<RecordingBrowserDelegate> view(new RecordingBrowserDelegate);
    UrlTestPtr url = UrlTestMake(&workingSet);
    ASSERT_TRUE(url->SetBrowserDelegate(view));
    ASSERT_EQ(
        UrlTestLoad(url.get(), "<g class=\"url\" homeurl=\"javascript:x\" " + kUrlTestPlace + "/>"), S_OK);
    EXPECT_TRUE(view->Addresses().empty());
    EXPECT_TRUE(url->GetUrl().empty());
    const std::string xml = UrlTestSave(url.get());
    EXPECT_EQ(UrlTestAttribute(xml, "g", "homeurl"), "javascript:x");
    EXPECT_EQ(UrlTestAttribute(xml, "image", "shortcut"), "javascript:x");
}

TEST(CoAnnotationUrlTest, HomeAddressProperty)
{
    UrlTestPtr url = UrlTestMake(nullptr);
    ASSERT_EQ(UrlTestLoad(url.get(), "<g class=\"url\" homeurl=\"https://orvan.example/a\"/>"), S_OK);
    // Fetched once and checked again at the end, so the change of address must update this same
    // button object.
    const auto setHome = boost::dynamic_pointer_cast<SetHomeBrowserButton>(url->Button(L"setBrowserHome"));
    ASSERT_TRUE(setHome);
    EXPECT_FALSE(setHome->enabled);

    // 157 is the home address. Putting an empty one is rejected, and the read that follows shows
    // that the old address survives.
    CStringProp empty(static_cast<PROPERTYID>(157));
    EXPECT_EQ(url->PutProperty(empty), E_FAIL);
    HRESULT hr = S_OK;
    EXPECT_EQ(UrlTestProperty(url.get(), 157, &hr), CAtlString(L"https://orvan.example/a"));
    EXPECT_EQ(hr, S_OK);

    CStringProp other(static_cast<PROPERTYID>(157));
    other.m_Value = L"https://orvan.example/b";
    EXPECT_EQ(url->PutProperty(other), S_OK);
    EXPECT_EQ(url->GetHomeUrl(), CAtlString(L"https://orvan.example/b"));
    EXPECT_TRUE(setHome->enabled);
}

TEST(CoAnnotationUrlTest, FactoryAndTableCells)
{
    RegisterMediaAnnotations();
    TestWorkingSet workingSet;
    // The working set lives on the stack, so the shared pointer gets a deleter that does nothing.
    // It is declared before the annotation and is therefore destroyed after it.
    CComPtr<IAnnotation4Base> url
        = CreateUrlAnnotation(boost::shared_ptr<ITempFileManager>(&workingSet, [](auto*) {}));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->GetAnnotationType(), ANNOTATION_URL);
    EXPECT_FALSE(url->CanBeDroppedIntoTable());
    EXPECT_TRUE(url->AllowRotate());
}

TEST(CoAnnotationUrlTest, GermanProcessLocaleKeepsDecimalPoints)
{
    const std::locale oldGlobal;
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    try {
        // Naming a locale that is not installed throws before the global one is replaced, so the
        // skip has nothing to restore.
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no de_DE.UTF-8";
    }
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    UrlTestPtr url = UrlTestMake(nullptr);
    // German uses a decimal comma, so locale-dependent parsing would stop at the point and read
    // 10.5 as 10, and printing would give "10,50".
    const HRESULT loaded = UrlTestLoad(url.get(),
        "<g class=\"url\" homeurl=\"https://orvan.example/\" x=\"10.5\" y=\"2\" width=\"3.25\" "
        "height=\"4\"/>");
    RectF rect;
    url->get_RawPosition(&rect);
    const std::string xml = UrlTestSave(url.get());
    // Both locales are process wide, so they are put back before the first check, and a failure
    // cannot carry German formatting into later tests.
    std::locale::global(oldGlobal);
    std::setlocale(LC_ALL, oldC.c_str());
    EXPECT_EQ(loaded, S_OK);
    EXPECT_FLOAT_EQ(rect.X, 10.5f);
    EXPECT_FLOAT_EQ(rect.Width, 3.25f);
    EXPECT_EQ(UrlTestAttribute(xml, "g", "x"), "10.50");
    EXPECT_EQ(UrlTestAttribute(xml, "image", "width"), "3.25");
}
