/*
 * Checks learning object annotations by reading a learningobject element from text and then asking
 * for properties, saving it back, resizing, hit testing or drawing it. What becomes of the package
 * named in the element depends on the working set handed to the object, so the tests build objects
 * both with one and with a null pointer. For the length of a test the fixture keeps a recording
 * resource in the global pAnnotationResource_G. Together with a graphics context that stores
 * rectangles, it lets the tile layout be checked as numbers instead of pixels.
 */
#include "CoAnnotationLearningObject.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CFileManipulator.h"
#include "CStringProp.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "IORVANXMLWriter.h"
#include "MediaTestObjects.h"
#include "RecordingResource.h"
#include "RegisterMediaAnnotations.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <vector>

namespace {

using mosaiq::test::TestWorkingSet;

// Re-exports two base members with using-declarations, so that a test can read the stored ratio
// and set a package target without going through a load.
class LearningObjectTestProbe : public CoAnnotationLearningObject {
public:
    using CoAnnotationLearningObject::CoAnnotationLearningObject;
    using CoAnnotationLearningObject::m_fAspectRatio;
    using CoAnnotationLearningObject::m_strLearningObjectTarget;
};

// The pointer gives its reference back through Release instead of calling delete, so an object
// that someone else still holds outlives the unique_ptr.
struct LearningObjectTestDeleter {
    void operator()(CoAnnotationLearningObject* object) const { object->Release(); }
};
typedef std::unique_ptr<CoAnnotationLearningObject, LearningObjectTestDeleter> LearningObjectTestPtr;

LearningObjectTestPtr LearningObjectTestMake(ITempFileManager* workingSet)
{
    return LearningObjectTestPtr(new CoAnnotationLearningObject(workingSet));
}

// E_FAIL stands both for text without a root element and for a load the object itself refuses. The
// text of a case that expects failure must therefore be well formed, or the result does not come
// from the object.
HRESULT LearningObjectTestLoad(IAnnotation4Base* object, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return document.RootElement() ? object->LoadFromXML(document.RootElement()) : E_FAIL;
}

// Requires S_OK for whichever flavour is asked for, even one that writes nothing. The value of
// xml:id is blanked so that the text can be compared whole, whatever id the object carries.
std::string LearningObjectTestSave(IAnnotation4Base* object, XSAVE flavour = XSAVE_DEFAULT)
{
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    EXPECT_EQ(object->SaveToXML(flavour, writer, -1), S_OK);
    // The pattern stops at the next quote, so just the id's own value is replaced. Going through
    // QString reads and writes UTF-8, which keeps accented titles intact.
    return QString::fromStdString(writer->get_output().GetString())
        .replace(QRegularExpression(QStringLiteral("xml:id=\"[^\"]*\"")), QStringLiteral("xml:id=\"\""))
        .toStdString();
}

// The value means something only when *result is a success; callers look at the HRESULT to learn
// whether the property is answered at all.
CAtlString LearningObjectTestProperty(IAnnotation4Base* object, int id, HRESULT* result)
{
    CStringProp property(static_cast<PROPERTYID>(id));
    *result = object->GetProperty(&property);
    return property.m_Value;
}

// Counts the files lying directly in the working set's folder; subfolders are neither counted nor
// searched. A load that takes a package in shows up here as one more file.
int LearningObjectTestFilesIn(TestWorkingSet& workingSet)
{
    return QDir(QFile::decodeName(workingSet.Folder().GetDirectoryPathStringA_UTF8().GetString()))
        .entryList(QDir::Files)
        .size();
}

// Records where the tile's rectangles and text go.
class LearningObjectTestContext : public GXGraphicsContext {
public:
    using GXGraphicsContext::GXGraphicsContext;
    // Stores the rectangle and then lets the base class paint it, so drawing goes on as usual. The
    // using-declaration after it brings back the base overloads that this override would otherwise
    // hide.
    HRESULT FillRectangle(const GXBrush* brush, const RectF& rect) override
    {
        fills.push_back(rect);
        return GXGraphicsContext::FillRectangle(brush, rect);
    }
    using GXGraphicsContext::FillRectangle;
    // Keeps the destination rectangle, not the image's own size, since the layout test is about
    // placement.
    HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, const RectF& dest) override
    {
        images.push_back(dest);
        return GXGraphicsContext::DrawImage(image, dest);
    }
    using GXGraphicsContext::DrawImage;
    // Stores the layout rectangle as passed in, before the format has any say in where the glyphs
    // land inside it.
    HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
        const GXStringFormat* format, const GXBrush* brush) override
    {
        texts.push_back(layout);
        return GXGraphicsContext::DrawString(text, length, font, layout, format, brush);
    }
    using GXGraphicsContext::DrawString;
    // The three lists grow in call order, and TileLayout relies on that when it picks the caption
    // box as fills[1].
    std::vector<RectF> fills;
    std::vector<RectF> images;
    std::vector<RectF> texts;
};

class CoAnnotationLearningObjectTest : public ::testing::Test {
protected:
    // The member and the global share one recorder, so what the drawing code reports through the
    // global can be read by the test through the member. A test that swaps the recorder must set
    // both.
    void SetUp() override
    {
        resource = boost::make_shared<RecordingResource>();
        pAnnotationResource_G = resource;
    }
    // Clears the global so that the next test in the program does not draw with this test's
    // recorder.
    void TearDown() override { pAnnotationResource_G.reset(); }
    boost::shared_ptr<RecordingResource> resource;
};

// A box from (20, 30) to (220, 130) with its centre at (120, 80). The expected transform and the
// tile rectangle T are worked out from these numbers and must change with them.
const std::string kLearningObjectPlace = "x=\"20\" y=\"30\" width=\"200\" height=\"100\"";

} // namespace

// Loads a package from a temporary file, looks up the token it was given, and compares the saved
// element character by character, including the attribute order.
TEST_F(CoAnnotationLearningObjectTest, GoldenTextAndOlderFormats)
{
    TestWorkingSet workingSet;
    // The name has to come from CreateTempFileName: a file at such a path is taken into the
    // working set, while one elsewhere is not, as the References cases show.
    const COrvanFilePath package = COrvanFilePath::CreateTempFileName(CAtlString(L".zip"), CAtlString());
    ASSERT_TRUE(MediaTestPictures::Write(package, "PK package"));
    LearningObjectTestPtr object = LearningObjectTestMake(&workingSet);
    // The title mixes escaped markup with a two-byte UTF-8 letter, so both escaping and encoding
    // have to survive the way in and out.
    ASSERT_EQ(LearningObjectTestLoad(object.get(),
                  "<learningobject title=\"Course &lt;b&gt;\xc3\xa9\" " + kLearningObjectPlace
                      + " xlink:href=\"" + package.GetFilePathStringA_UTF8().GetString() + "\"/>"),
        S_OK);
    HRESULT hr = S_OK;
    // The token is chosen during the load, so the test reads it back through property 37 and
    // builds the expected text from it.
    const CAtlString token = LearningObjectTestProperty(object.get(), 37, &hr);
    ASSERT_EQ(hr, S_OK);
    // Property 38 must agree with the path the working set itself gives for that token.
    EXPECT_EQ(LearningObjectTestProperty(object.get(), 38, &hr),
        workingSet.GetPathNameForToken(token).GetFilePathString());
    const std::string xml = LearningObjectTestSave(object.get());
    // The rotation centre follows from the box: 20 + 200 / 2 = 120 and 30 + 100 / 2 = 80. The
    // token is escaped here because it stands inside an attribute value.
    EXPECT_EQ(xml,
        "<learningobject xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "RotationPoint=\"(320.000000,240.000000)\" "
        "transform=\"rotate(0.00,120.00,80.00)\" xml:id=\"\" visible=\"1\" title=\"Course "
        "&lt;b&gt;\xc3\xa9\" "
        "x=\"20.00\" y=\"30.00\" width=\"200.00\" height=\"100.00\" xlink:href=\"learningobjects/"
            + QString::fromStdString(MakeUTF8StringFromUnicodeString(token).GetString())
                  .toHtmlEscaped()
                  .toStdString()
            + "\"/>");
    // These flavours leave the object out: the text is empty, yet SaveToXML still answers S_OK,
    // which the helper checks.
    for (XSAVE flavour : { XSAVE_LEGACY1, XSAVE_LEGACY2, XSAVE_WEBEXPORT })
        EXPECT_EQ(LearningObjectTestSave(object.get(), flavour), "") << int(flavour);
}

// Runs one load per kind of reference or faulty position and checks the result, the token, the
// number of files taken in and the title.
TEST_F(CoAnnotationLearningObjectTest, References)
{
    // The directory removes itself with its contents when the test ends, so the outside file needs
    // no clean-up.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideFile = outside.path() + QStringLiteral("/course.zip");
    ASSERT_TRUE(MediaTestPictures::Write(COrvanFilePath(MediaTestPictures::Wide(outsideFile)), "PK outside"));
    const COrvanFilePath privateFile = COrvanFilePath::CreateTempFileName(CAtlString(L".zip"), CAtlString());
    ASSERT_TRUE(MediaTestPictures::Write(privateFile, "PK private"));
    const struct {
        const char* name;
        std::string attributes;
        // A missing x gives E_INVALIDARG, while a coordinate that is present but not a number,
        // empty or a negative size gives E_FAIL.
        HRESULT result;
        const wchar_t* token; // null: none; empty: a new one
        // Files in the working set after the load: 1 for a private file or a data value, 0 for a
        // token, which is kept as it stands, and for an outside file, which loads with S_OK but
        // leaves no token.
        int copies;
    } cases[] = {
        { "token", kLearningObjectPlace + " xlink:href=\"LearningObjects/course.zip\"", S_OK,
            L"LearningObjects/course.zip", 0 },
        { "outside file", kLearningObjectPlace + " xlink:href=\"" + outsideFile.toStdString() + "\"", S_OK,
            nullptr, 0 },
        { "private file",
            kLearningObjectPlace + " xlink:href=\"" + privateFile.GetFilePathStringA_UTF8().GetString()
                + "\"",
            S_OK, L"", 1 },
        { "data value", kLearningObjectPlace + " xlink:href=\"data:;base64,UEsgZGF0YQ==\"", S_OK, L"", 1 },
        { "no reference", kLearningObjectPlace, S_OK, nullptr, 0 },
        { "data value that does not decode", kLearningObjectPlace + " xlink:href=\"data:;base64,@@@@\"",
            E_FAIL, nullptr, 0 },
        { "x missing", "y=\"1\" width=\"2\" height=\"3\" xlink:href=\"LearningObjects/a.zip\"", E_INVALIDARG,
            nullptr, 0 },
        { "x not a number", "x=\"nan\" y=\"1\" width=\"2\" height=\"3\"", E_FAIL, nullptr, 0 },
        { "height empty", "x=\"0\" y=\"1\" width=\"2\" height=\"\"", E_FAIL, nullptr, 0 },
        { "width negative", "x=\"0\" y=\"1\" width=\"-2\" height=\"3\"", E_FAIL, nullptr, 0 },
        { "height negative", "x=\"0\" y=\"1\" width=\"2\" height=\"-3\"", E_FAIL, nullptr, 0 },
    };
    // A fresh working set per case makes the file count start from nothing, so c.copies is an
    // absolute number.
    for (const auto& c : cases) {
        TestWorkingSet workingSet;
        LearningObjectTestPtr object = LearningObjectTestMake(&workingSet);
        EXPECT_EQ(LearningObjectTestLoad(object.get(), "<learningobject " + c.attributes + "/>"), c.result)
            << c.name;
        HRESULT hr = S_OK;
        const CAtlString token = LearningObjectTestProperty(object.get(), 37, &hr);
        // Without a package the property is not answered. This holds after failed loads too, even
        // for the case with x missing, whose reference would have been usable by itself.
        if (!c.token) {
            EXPECT_EQ(hr, E_NOTIMPL) << c.name;
        } else {
            EXPECT_EQ(hr, S_OK) << c.name;
            // A token made during the load has no name known beforehand, so for the empty string
            // success is enough.
            if (*c.token) {
                EXPECT_EQ(token, CAtlString(c.token)) << c.name;
            }
        }
        EXPECT_EQ(LearningObjectTestFilesIn(workingSet), c.copies) << c.name;
        // None of the cases has a title attribute, so the default title must be there, after a
        // failed load as well.
        EXPECT_EQ(object->Title(), CAtlString(L"Unknown")) << c.name;
    }
    // Reads the outside file after the loop to show that no load moved or changed it.
    EXPECT_EQ(MediaTestPictures::Read(COrvanFilePath(MediaTestPictures::Wide(outsideFile))), "PK outside");
}

// With no working set to hold the package, the object keeps its own temporary copy. The test
// follows that copy out into the saved text and back into a second object.
TEST_F(CoAnnotationLearningObjectTest, WithoutWorkingSetAPrivateCopy)
{
    const COrvanFilePath package = COrvanFilePath::CreateTempFileName(CAtlString(L".zip"), CAtlString());
    ASSERT_TRUE(MediaTestPictures::Write(package, "PK alone"));
    LearningObjectTestPtr object = LearningObjectTestMake(nullptr);
    ASSERT_EQ(LearningObjectTestLoad(object.get(),
                  "<learningobject title=\"A\" " + kLearningObjectPlace + " xlink:href=\""
                      + package.GetFilePathStringA_UTF8().GetString() + "\"/>"),
        S_OK);
    const COrvanFilePath copy = object->GetPathToTempFile(false);
    ASSERT_FALSE(copy.IsEmptyPath());
    EXPECT_NE(copy.GetFilePathString(), package.GetFilePathString());
    // The prefix is eleven characters long, which is the number passed to Left; the two have to
    // change together.
    EXPECT_EQ(copy.GetFileName().Left(11), CAtlString(L"SVKFileTemp"));
    EXPECT_EQ(MediaTestPictures::Read(copy), "PK alone");
    HRESULT hr = S_OK;
    LearningObjectTestProperty(object.get(), 38, &hr);
    // Property 38 stays unanswered although a copy exists on disk, so GetPathToTempFile is the way
    // to reach it here.
    EXPECT_EQ(hr, E_NOTIMPL);
    // The copy travels in the page as a data value.
    const std::string xml = LearningObjectTestSave(object.get());
    // The expected value is encoded with Qt, which makes it a check independent of the code that
    // saves.
    EXPECT_NE(xml.find("xlink:href=\"data:;base64," + QByteArray("PK alone").toBase64().toStdString() + "\""),
        std::string::npos)
        << xml;
    // Read back the data value becomes a private copy again.
    LearningObjectTestPtr again = LearningObjectTestMake(nullptr);
    ASSERT_EQ(LearningObjectTestLoad(again.get(), xml), S_OK);
    EXPECT_EQ(MediaTestPictures::Read(again->GetPathToTempFile(false)), "PK alone");
    // Both copies are deleted by path while their objects are still alive, because the second path
    // has to be asked from its object.
    CFileManipulator::DeleteFile(copy);
    CFileManipulator::DeleteFile(again->GetPathToTempFile(false));
}

TEST_F(CoAnnotationLearningObjectTest, Properties)
{
    LearningObjectTestPtr object = LearningObjectTestMake(nullptr);
    // Properties 37 and 38 belong in this list because the object has no package yet; the tests
    // above get answers to them once a token is set.
    for (int id : { 1, 2, 4, 37, 38 }) {
        HRESULT hr = S_OK;
        LearningObjectTestProperty(object.get(), id, &hr);
        EXPECT_EQ(hr, E_NOTIMPL) << id;
    }
    EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_LEARNINGOBJECT);
    // Without a package nothing names one.
    EXPECT_EQ(LearningObjectTestSave(object.get()).find("xlink:href"), std::string::npos);
}

// The element starts as 200 by 100 and is then forced to 50 by 200. The stored ratio must stay the
// loaded one, although the box itself takes the new shape.
TEST_F(CoAnnotationLearningObjectTest, ResizingKeepsTheRatio)
{
    std::unique_ptr<LearningObjectTestProbe, LearningObjectTestDeleter> object(
        new LearningObjectTestProbe(nullptr));
    ASSERT_EQ(LearningObjectTestLoad(object.get(), "<learningobject " + kLearningObjectPlace + "/>"), S_OK);
    const float before = object->m_fAspectRatio;
    // The four numbers are edges, not a size: left, top, right and bottom.
    object->put_RawPosition(0, 0, 50, 200, true);
    EXPECT_EQ(object->m_fAspectRatio, before);
    RectF rect;
    object->get_RawPosition(&rect);
    EXPECT_EQ(rect.Height, 200);
    // The right edge lies at x = 50 and does not belong to the body: 49.9 hits and 50 misses.
    EXPECT_EQ(object->HitTestBody(PointF(49.9f, 10), 1, ~0ULL), HITTEST_BODY);
    EXPECT_EQ(object->HitTestBody(PointF(50, 10), 1, ~0ULL), HITTEST_NONE);
}

TEST_F(CoAnnotationLearningObjectTest, TileLayout)
{
    resource->setLearningObjectImage(boost::make_shared<GXImage>(
        QPixmap::fromImage(QImage::fromData(MediaTestPictures::Png(16, 16, Qt::blue)))));
    // The flag tells whether the title is too long for the caption box, which decides how the text
    // rectangle is checked below.
    const struct {
        const char* title;
        bool wide;
    } cases[]
        = { { "Course", false }, { "A title far too long for the caption box of this tile, trimmed", true } };
    for (const auto& c : cases) {
        LearningObjectTestPtr object = LearningObjectTestMake(nullptr);
        ASSERT_EQ(
            LearningObjectTestLoad(object.get(),
                std::string("<learningobject title=\"") + c.title + "\" " + kLearningObjectPlace + "/>"),
            S_OK);
        // The canvas leaves a border around the tile, which ends at (220, 130), so nothing of it
        // is cut off.
        QImage image = mosaiq::test::makeCanvas(260, 160);
        boost::shared_ptr<LearningObjectTestContext> gc(new LearningObjectTestContext(&image));
        EXPECT_EQ(object->DrawAnnotation(gc, RectF(0, 0, 260, 160), false, 1.0f), S_OK);
        const RectF T(20, 30, 200, 100);
        ASSERT_EQ(gc->images.size(), 1u);
        // The image is centred across the tile: (200 - 60) / 2 = 70, so it starts at x = 90.
        EXPECT_FLOAT_EQ(gc->images[0].X, T.X + 70);
        EXPECT_FLOAT_EQ(gc->images[0].Y, T.Y + 10);
        EXPECT_FLOAT_EQ(gc->images[0].Width, 60);
        // The gradient, the caption box and the host's mark.
        ASSERT_EQ(gc->fills.size(), 3u);
        // The caption box keeps 20 free on both sides, 200 - 2 * 20 = 160, and starts at y = 30 +
        // 80 = 110.
        const RectF B = gc->fills[1];
        EXPECT_FLOAT_EQ(B.X, T.X + 20);
        EXPECT_FLOAT_EQ(B.Y, T.Y + 80);
        EXPECT_FLOAT_EQ(B.Width, 160);
        ASSERT_EQ(gc->texts.size(), 1u);
        // The text height depends on the font, so the box height is derived from it: text 14 high
        // needs a box of 16, text 8 high leaves it at 10.
        const RectF text = gc->texts[0];
        // A title higher than a tenth of the tile makes the box its height plus 2.
        EXPECT_FLOAT_EQ(B.Height, text.Height > 10 ? text.Height + 2 : 10);
        // A long title fills the box less one unit on either side, 158 wide from x = 41. A short
        // one is narrower and starts further right.
        if (c.wide) {
            EXPECT_FLOAT_EQ(text.X, B.X + 1);
            EXPECT_FLOAT_EQ(text.Width, B.Width - 2);
        } else {
            EXPECT_GT(text.X, B.X + 1);
            EXPECT_LT(text.Width, B.Width - 2);
        }
        EXPECT_EQ(resource->count("DrawLearningObjectMark"), 1);
        EXPECT_EQ(resource->calls().back().rect.Width, 18);
        // A new recorder starts the count at zero for the next title, and the global has to
        // follow, or drawing would go on reporting to the old one.
        resource = boost::make_shared<RecordingResource>();
        resource->setLearningObjectImage(boost::make_shared<GXImage>(
            QPixmap::fromImage(QImage::fromData(MediaTestPictures::Png(16, 16, Qt::blue)))));
        pAnnotationResource_G = resource;
    }
    // Outside the update rectangle nothing is drawn; no context is refused.
    LearningObjectTestPtr object = LearningObjectTestMake(nullptr);
    ASSERT_EQ(LearningObjectTestLoad(object.get(), "<learningobject " + kLearningObjectPlace + "/>"), S_OK);
    QImage image = mosaiq::test::makeCanvas(10, 10);
    boost::shared_ptr<LearningObjectTestContext> gc(new LearningObjectTestContext(&image));
    EXPECT_EQ(object->DrawAnnotation(gc, RectF(500, 500, 10, 10), false, 1.0f), S_OK);
    EXPECT_TRUE(gc->fills.empty());
    // The null context is refused even though this update rectangle misses the tile as well, so
    // the missing context takes precedence over the early success above.
    EXPECT_EQ(object->DrawAnnotation(boost::shared_ptr<GXGraphicsContext>(), RectF(0, 0, 9, 9), true, 1.0f),
        E_INVALIDARG);
}

TEST_F(CoAnnotationLearningObjectTest, MadeFromALinkByTheCore)
{
    // The makers have to be registered before the manipulator is asked to create an object by
    // type.
    RegisterMediaAnnotations();
    TestWorkingSet workingSet;
    // The title is passed as plain text, not as XML, so its angle brackets come back unchanged.
    // The token is likewise kept as given, though the working set holds no such file.
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::CreateLearningObjectAnnotation(
        &workingSet, L"learningobjects/course.zip", L"Course <1>", 1, 2, 300, 200);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_LEARNINGOBJECT);
    // The cast is unchecked and rests on the annotation type tested just before it.
    EXPECT_EQ(static_cast<CoAnnotationLearningObject*>(object.p)->Title(), CAtlString(L"Course <1>"));
    HRESULT hr = S_OK;
    EXPECT_EQ(LearningObjectTestProperty(object, 37, &hr), CAtlString(L"learningobjects/course.zip"));
    EXPECT_TRUE(CAnnotationManipulator::IsLearningObjectAnnotation(object));
}

TEST_F(CoAnnotationLearningObjectTest, PackageIsADependency)
{
    TestWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(L"course.zip", "PK"));
    // The probe is needed here to write the target directly; the element loaded below names no
    // package.
    std::unique_ptr<LearningObjectTestProbe, LearningObjectTestDeleter> object(
        new LearningObjectTestProbe(&workingSet));
    ASSERT_EQ(LearningObjectTestLoad(object.get(), "<learningobject " + kLearningObjectPlace + "/>"), S_OK);
    // The token as the test working set hands it out.
    object->m_strLearningObjectTarget = L"course.zip";
    COrvanFilePathArray images, sounds, flash, video, attachments, models, widgets, metadata;
    EXPECT_EQ(CAnnotationManipulator::GetDependenciesForAnnotation(object.get(), workingSet.Folder(), images,
                  sounds, flash, video, attachments, models, widgets, metadata),
        S_OK);
    // The package is reported among the images; there is no separate list for learning objects.
    ASSERT_EQ(images.GetCount(), 1u);
    EXPECT_EQ(
        images[0].GetFilePathString(), workingSet.GetPathNameForToken(L"course.zip").GetFilePathString());
}
