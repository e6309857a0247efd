/*
 * Builds small packages from metadata, page XML and pictures made here, and checks what
 * CGalleryItemFileHelper reads out of them: previews, ink, text, media files and sounds. Page
 * objects are real strokes and texts turned into XML in gallery item mode, so the ink and text
 * tests cover writing as well as reading. The format in the metadata decides which extractor
 * accepts a package, which is why most packages for extraction carry one. For pictures, Flash and
 * video a working set stands in that returns objects chosen by the test, so those packages need no
 * page.
 */
#include "CAnnotationArray.h"
#include "CFontInfo.h"
#include "CGalleryItemFileHelper.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationText.h"
#include "GXImage.h"
#include "GalleryItemsTestSupport.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"

#include <QBuffer>
#include <QImage>
#include <boost/make_shared.hpp>

using galleryitemstest::Hold;
using galleryitemstest::ItemsFolder;
using galleryitemstest::PropertyBox;
using galleryitemstest::Utf8;

namespace {

// Takes the part of the format after the first semicolon: "x-original-type=image/png" becomes
// "application/x-orvanco-galleryitem;x-original-type=image/png".
std::string ContentMetadata(const std::string& format)
{
    return "<?xml version=\"1.0\"?><lom:lom><lom:technical><lom:format>application/x-orvanco-galleryitem;"
        + format + "</lom:format></lom:technical></lom:lom>";
}

// A real PNG, because the preview tests measure the decoded image; the size is what tells a fitted
// preview from an untouched one.
std::string ContentPng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Without an open device the image would have nowhere to write and the bytes would stay empty.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string ContentXml(IAnnotation4Base* object)
{
    CAtlStringA xml;
    // EXPECT and not ASSERT, since an ASSERT can only leave a function that returns void.
    EXPECT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_GALLERYITEM), S_OK);
    return xml.GetString();
}

// The stroke spans x to x + 80, so strokes made with 0 and 100 lie beside each other without
// touching.
CComPtr<IAnnotation4Base> ContentStroke(float x)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen;
    // Attach takes over the reference of the new object without adding one, so the pointer's
    // release is the last.
    pen.Attach(new CoAnnotationPen(nullptr));
    CAtlArray<PointF> points;
    points.Add(PointF(x, 0));
    points.Add(PointF(x + 50, 20));
    points.Add(PointF(x + 80, 60));
    pen->InitializeAnnotationFromVectorList(points);
    return pen;
}

CComPtr<IAnnotation4Base> ContentText(const wchar_t* words)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> text = CoAnnotationText::CreateInstance(nullptr);
    CAtlString value(words);
    // The font name matters to the rich text test, which looks for it in the markup.
    CFontInfo font(CAtlString(L"Arial"), 0, 14, true, false, false, 0x0000FF);
    CTextHelper::SetText(text, value, &font, 0, 1000, false);
    return text;
}

// Objects are written in the order given, so a test can place a text between two strokes.
std::string ContentPage(const std::vector<CComPtr<IAnnotation4Base>>& objects)
{
    std::string page = "<?xml version=\"1.0\"?>\n<svg width=\"800\" height=\"600\">";
    for (const auto& object : objects)
        page += ContentXml(object);
    return page + "</svg>";
}

class GalleryItemContent : public ItemsFolder { };

// The expected size is (page size + 26) * scale with the fraction dropped. For a page of 100 by 50
// at scale 1 that is 126 by 76; at scale 0.5 a width of 100 gives 63, and a height of -5 gives 21
// * 0.5 = 10.5, so 10.
TEST_F(GalleryItemContent, PreviewIsFittedToThePageSize)
{
    // A size that is not found counts as 0, which leaves 26 * scale: 26 at scale 1 and 52 at scale
    // 2. That is expected for an svg element at the very first byte or too far into the text.
    // Where no width is found the height counts as 0 too, even if it is written properly. The
    // scaled row puts stroke-width ahead of width to show that the two are not mixed up.
    const struct {
        const char* what;
        std::string page;
        float scale;
        int width;
        int height;
    } cases[] = {
        { "declaration first", "<?xml version=\"1.0\"?>\n<svg width=\"100\" height=\"50\">", 1.0f, 126, 76 },
        { "scaled", "\n<svg  stroke-width=\"9\" width = \"100\"\theight=\"-5\">", 0.5f, 63, 10 },
        { "svg at the first byte", "<svg width=\"100\" height=\"50\">", 2.0f, 52, 52 },
        { "svg beyond 979", std::string(980, ' ') + "<svg width=\"100\" height=\"50\">", 1.0f, 26, 26 },
        { "width in single quotes", " <svg width='100' height=\"50\">", 1.0f, 26, 26 },
        { "no height", " <svg width=\"74\">", 1.0f, 100, 26 },
        { "width only as stroke width", " <svg stroke-width=\"4\" height=\"30\">", 1.0f, 26, 26 },
        // A size no page has leaves the preview as it is.
        { "huge width", " <svg width=\"99999999999\" height=\"5\">", 1.0f, 40, 30 },
        { "huge scale", " <svg width=\"100\" height=\"5\">", 1e30f, 40, 30 },
    };
    for (const auto& c : cases) {
        // The offset of the row in the table gives each package its own name.
        const COrvanFilePath item = package(QString("p%1.galleryitem").arg(&c - cases),
            { { "preview.png", ContentPng(40, 30) }, { "page0.svg", c.page } });
        const boost::shared_ptr<GXImage> image
            = CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(item, true, c.scale);
        // Stops here if there is no image, as the lines below would use a null pointer.
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->GetWidth(), UINT(c.width)) << c.what;
        EXPECT_EQ(image->GetHeight(), UINT(c.height)) << c.what;
    }
}

// The preview is 126 wide, which is the page width of 100 plus 26. With fitting on, that match is
// enough to keep it, although the scale is 3 and the height of 30 is far from the page's 200.
TEST_F(GalleryItemContent, PreviewAtThePageSizeOrUnfittedStaysAsItIs)
{
    const COrvanFilePath item = package("a.galleryitem",
        { { "preview.png", ContentPng(126, 30) }, { "page0.svg", " <svg width=\"100\" height=\"200\">" } });
    // With false the page size plays no part, so the same numbers are expected for another reason.
    for (bool fit : { true, false }) {
        const boost::shared_ptr<GXImage> image
            = CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(item, fit, 3.0f);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetWidth(), 126u);
        EXPECT_EQ(image->GetHeight(), 30u);
    }
    // Without a page the picture is the preview as it is.
    const COrvanFilePath bare = package("b.galleryitem", { { "preview.png", ContentPng(10, 20) } });
    const boost::shared_ptr<GXImage> image
        = CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(bare, true, 3.0f);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 10u);
}

// A page alone does not make up for a missing preview, and a package that does not exist gives a
// null image in the same way, with fitting off.
TEST_F(GalleryItemContent, NoPreviewGivesNoPathAndNoImage)
{
    const COrvanFilePath item = package("a.galleryitem", { { "page0.svg", " <svg width=\"10\">" } });
    EXPECT_TRUE(CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(item).IsEmptyPath());
    EXPECT_FALSE(CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(item, true, 1.0f));
    EXPECT_FALSE(CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(file("missing"), false, 1.0f));
}

// The package is made before the first listing, so only what reading the preview leaves behind can
// make the two listings differ. Both the fitted and the unfitted way are tried.
TEST_F(GalleryItemContent, PreviewLeavesNoTemporaryFile)
{
    const COrvanFilePath item = package("a.galleryitem",
        { { "preview.png", ContentPng(8, 8) }, { "page0.svg", " <svg width=\"10\" height=\"10\">" } });
    const QDir temporary(QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString()));
    const QStringList before = temporary.entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    for (bool fit : { true, false })
        EXPECT_TRUE(CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(item, fit, 1.0f));
    EXPECT_EQ(temporary.entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
}

TEST_F(GalleryItemContent, InkOfAnInkItem)
{
    const COrvanFilePath item = package("ink.galleryitem",
        { { "metadata.xml", ContentMetadata("x-original-type=image/xml+svg;x-orvanco-scrivlet-ink=yes") },
            { "page0.svg", ContentPage({ ContentStroke(0), ContentStroke(100) }) } });
    CAnnotationArray objects;
    EXPECT_EQ(CGalleryItemFileHelper::ExtractInkFromFile(item, objects), S_OK);
    // The count is asserted first because the next line takes element 0.
    ASSERT_EQ(objects.GetCount(), 2u);
    EXPECT_EQ(objects[0]->GetAnnotationType(), ANNOTATION_PEN);
}

// The refusal comes after the objects were read: all three are in the array although the result is
// E_INVALIDARG. Callers must go by the result and not by the count.
TEST_F(GalleryItemContent, InkWithATextAmongItsStrokesIsRefused)
{
    const COrvanFilePath item = package("ink.galleryitem",
        { { "metadata.xml", ContentMetadata("x-original-type=image/xml+svg;x-orvanco-scrivlet-ink=yes") },
            { "page0.svg", ContentPage({ ContentStroke(0), ContentText(L"Hi"), ContentStroke(100) }) } });
    CAnnotationArray objects;
    EXPECT_EQ(CGalleryItemFileHelper::ExtractInkFromFile(item, objects), E_INVALIDARG);
    EXPECT_EQ(objects.GetCount(), 3u);
}

// The page holds a stroke that an ink item could have, so it is the image/png format that makes
// the ink extractor refuse. The array and the import list stay empty, which shows that nothing was
// loaded first.
TEST_F(GalleryItemContent, ContentOfAnotherTypeIsRefused)
{
    const COrvanFilePath picture = package("pic.galleryitem",
        { { "metadata.xml", ContentMetadata("x-original-type=image/png") },
            { "page0.svg", ContentPage({ ContentStroke(0) }) } });
    CAnnotationArray objects;
    CAtlString text;
    COrvanFilePath path;
    mosaiq::test::TestWorkingSet workingSet;
    EXPECT_EQ(CGalleryItemFileHelper::ExtractInkFromFile(picture, objects), E_INVALIDARG);
    EXPECT_EQ(CGalleryItemFileHelper::ExtractTextFromFile(picture, text), E_INVALIDARG);
    EXPECT_EQ(CGalleryItemFileHelper::ExtractFontFromFile(picture, text), E_INVALIDARG);
    EXPECT_EQ(CGalleryItemFileHelper::ExtractFLVFromFile(picture, path, &workingSet), E_INVALIDARG);
    EXPECT_EQ(CGalleryItemFileHelper::ExtractSWFFromFile(picture, path, &workingSet), E_INVALIDARG);
    EXPECT_EQ(objects.GetCount(), 0u);
    EXPECT_TRUE(workingSet.ImportedTokens().empty());
}

// The angle brackets show the difference between the two extractors: plain text comes back as
// typed, while the rich text is markup and must have them escaped.
TEST_F(GalleryItemContent, TextAndRichTextOfATextItem)
{
    const std::string format = "x-original-type=image/xml+svg;x-orvanco-scrivlet-text=yes";
    const COrvanFilePath item = package("t.galleryitem",
        { { "metadata.xml", ContentMetadata(format) },
            { "page0.svg", ContentPage({ ContentText(L"Hello <there>") }) } });
    CAtlString text;
    EXPECT_EQ(CGalleryItemFileHelper::ExtractTextFromFile(item, text), S_OK);
    EXPECT_EQ(Utf8(text), "Hello <there>");
    CAtlString html;
    EXPECT_EQ(CGalleryItemFileHelper::ExtractFontFromFile(item, html), S_OK);
    const std::string markup = Utf8(html);
    EXPECT_NE(markup.find("Hello &lt;there&gt;"), std::string::npos) << markup;
    EXPECT_NE(markup.find("Arial"), std::string::npos) << markup;

    // The format is right here, but a text item must hold a single object.
    const COrvanFilePath two = package("two.galleryitem",
        { { "metadata.xml", ContentMetadata(format) },
            { "page0.svg", ContentPage({ ContentText(L"a"), ContentText(L"b") }) } });
    EXPECT_EQ(CGalleryItemFileHelper::ExtractTextFromFile(two, text), E_INVALIDARG);
    // The page breaks off inside a tag; unreadable XML gives the same result as a wrong type.
    const COrvanFilePath broken = package(
        "broken.galleryitem", { { "metadata.xml", ContentMetadata(format) }, { "page0.svg", "<svg><text" } });
    EXPECT_EQ(CGalleryItemFileHelper::ExtractTextFromFile(broken, text), E_INVALIDARG);
}

// Hands back, for every file, the objects the test chose.
class ContentWorkingSet : public mosaiq::test::TestWorkingSet {
public:
    // Set by the test before extraction; left empty, the override adds nothing.
    std::vector<CComPtr<IAnnotation4Base>> objects;
    void CreateAnnotationsOnFiles(const CAtlArray<COrvanFilePath>& files, CAnnotationArray& out) override
    {
        // The base class runs first and does its own work on the files; the chosen objects are
        // added after whatever it put in.
        TestWorkingSet::CreateAnnotationsOnFiles(files, out);
        for (const auto& object : objects)
            out.Add(object);
    }
};

// A null token leaves the property unset, which is the case of an object that names no file.
CComPtr<IAnnotation4Base> ContentMedia(ANNOTATION_TYPE type, const wchar_t* token)
{
    PropertyBox* box = new PropertyBox(type);
    if (token)
        box->texts[37] = CAtlString(token);
    return Hold(box);
}

// The metadata picks the extractor that may run, then the type and number of the objects decide.
// All tokens that work are "pic.png", even for Flash and video, so the file name's ending plays no
// part. An object without a token gives E_NOTIMPL, a token whose file is missing E_INVALIDARG.
TEST_F(GalleryItemContent, PictureFlashAndVideoFilesComeFromTheWorkingSet)
{
    const struct {
        const char* what;
        std::string format;
        std::vector<CComPtr<IAnnotation4Base>> objects;
        // The three extractors share this signature, so one loop can run them all.
        HRESULT (*extract)(const COrvanFilePath&, COrvanFilePath&, ITempFileManager*);
        HRESULT result;
    } cases[] = {
        { "picture", "x-original-type=image/png", { ContentMedia(ANNOTATION_RASTERIMAGE, L"pic.png") },
            &CGalleryItemFileHelper::ExtractImageFromFile, S_OK },
        { "Flash", "x-original-type=application/x-shockwave-flash",
            { ContentMedia(ANNOTATION_FLASH, L"pic.png") }, &CGalleryItemFileHelper::ExtractSWFFromFile,
            S_OK },
        { "video", "x-original-type=flv-application/octet-stream",
            { ContentMedia(ANNOTATION_VIDEO, L"pic.png") }, &CGalleryItemFileHelper::ExtractFLVFromFile,
            S_OK },
        { "object of another type", "x-original-type=image/png",
            { ContentMedia(ANNOTATION_FLASH, L"pic.png") }, &CGalleryItemFileHelper::ExtractImageFromFile,
            E_INVALIDARG },
        { "two objects", "x-original-type=image/png",
            { ContentMedia(ANNOTATION_RASTERIMAGE, L"pic.png"),
                ContentMedia(ANNOTATION_RASTERIMAGE, L"pic.png") },
            &CGalleryItemFileHelper::ExtractImageFromFile, E_INVALIDARG },
        { "no token", "x-original-type=image/png", { ContentMedia(ANNOTATION_RASTERIMAGE, nullptr) },
            &CGalleryItemFileHelper::ExtractImageFromFile, E_NOTIMPL },
        { "missing file", "x-original-type=image/png", { ContentMedia(ANNOTATION_RASTERIMAGE, L"gone.png") },
            &CGalleryItemFileHelper::ExtractImageFromFile, E_INVALIDARG },
    };
    for (const auto& c : cases) {
        // New for each row, so the count of imports at the end starts from nothing.
        ContentWorkingSet workingSet;
        ASSERT_TRUE(workingSet.AddFile(CAtlString(L"pic.png"), QByteArray("png")));
        workingSet.objects = c.objects;
        const COrvanFilePath item = package(
            QString("m%1.galleryitem").arg(&c - cases), { { "metadata.xml", ContentMetadata(c.format) } });
        COrvanFilePath path;
        EXPECT_EQ(c.extract(item, path, &workingSet), c.result) << c.what;
        if (c.result == S_OK) {
            // The path must be the working set's own file for the token.
            EXPECT_TRUE(path.IsEqualPath(workingSet.GetPathNameForToken(CAtlString(L"pic.png")))) << c.what;
        }
        // One import is expected in the refused rows as well: their format fits, so the package is
        // brought in before its objects are judged.
        EXPECT_EQ(workingSet.ImportedTokens().size(), 1u) << c.what;
    }
}

TEST_F(GalleryItemContent, FirstSoundGoesIntoTheWorkingSet)
{
    auto workingSet = boost::make_shared<mosaiq::test::TestWorkingSet>();
    // The doubled extension checks that the token still begins with the package's name, "bell.".
    const COrvanFilePath item = package("bell.galleryitem.galleryitem",
        { { "sounds/b.mp3", "second" }, { "sounds/a.mp3", "first" }, { "page0.svg", "<svg/>" } });
    CAtlString token(L"unchanged");
    EXPECT_EQ(CGalleryItemFileHelper::ExtractSoundFromFile(item, token, workingSet), S_OK);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(Utf8(token).rfind("bell.", 0), 0u) << Utf8(token);
    QFile copy(QString(workingSet->GetPathNameForToken(token).GetFilePathString()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    // Either sound will do, because the test does not fix which of the two is found first.
    EXPECT_TRUE(bytes == "first" || bytes == "second");

    // No sound is not an error: the result is S_OK and the token keeps its old value, so a caller
    // has to compare the token to notice.
    const COrvanFilePath silent = package("silent.galleryitem", { { "page0.svg", "<svg/>" } });
    CAtlString none(L"unchanged");
    EXPECT_EQ(CGalleryItemFileHelper::ExtractSoundFromFile(silent, none, workingSet), S_OK);
    EXPECT_EQ(Utf8(none), "unchanged");
}

} // namespace
