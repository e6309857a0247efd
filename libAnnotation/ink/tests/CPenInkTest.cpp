/*
 * Exercises an ink read from an XML element that carries a style number and the objects to draw
 * with: the pen, tile or stamps it derives from them, the XML and web export it writes, and how it
 * copies itself. Style 1 draws with a plain pen, style 2 with a textured one, and style 3 repeats
 * its objects as stamps and has no pen. The tests load an ink from text, ask it for a pen or save
 * it, and compare the result as text or after parsing it again. Objects are created through makers
 * registered for the whole process, so registration comes before loading, and a test that replaces
 * a maker takes it out again.
 */
#include "CPenInk.h"

#include "AnnotationFactory.h"
#include "CLongProp.h"
#include "GXBitmap.h"
#include "GXPen.h"
#include "ICachableAnnotation.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"

#include <QPen>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

// A test box that cannot write itself, read from an "image" element while
// registered for that type.
class PenInkFailingBox : public TestBox {
public:
    PenInkFailingBox()
        : TestBox(ANNOTATION_RASTERIMAGE)
    {
    }
    // Writes nothing and always fails, so an ink that holds this box has to deal with an error in
    // the middle of its own output.
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return E_FAIL; }
    static CComPtr<IAnnotation4Base> Make(ITempFileManager*)
    {
        CComPtr<IAnnotation4Base> made;
        // Attach takes over the reference the new object starts with; assigning the pointer would
        // add a second one that nobody releases.
        made.Attach(new PenInkFailingBox);
        return made;
    }
};

// The ink read from its element's text.
struct PenInkRead {
    explicit PenInkRead(const std::string& xml)
    {
        // Loading creates the child objects through the registered makers, so this has to come
        // first. It runs again for each ink read.
        RegisterInkAnnotations();
        document.Parse(xml.c_str());
        // Text without a root element passes null here, which the ink answers with E_INVALIDARG.
        result = ink->LoadFromXML(document.RootElement());
    }
    // The ink is reference counted; this gives back the reference that came with new.
    ~PenInkRead() { ink->Release(); }
    TiXmlDocument document;
    CPenInk* ink = new CPenInk;
    HRESULT result = E_FAIL;
};

std::string PenInkSaved(
    CPenInk* ink, XSAVE mode, CAtlArray<PointF>* points, int width, HRESULT* result = nullptr)
{
    // The writer arrives as a raw pointer that already holds a reference, and Attach below takes
    // it over without adding another.
    IORVANXMLWriter* raw = nullptr;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&raw);
    CComPtr<IORVANXMLWriter> writer;
    writer.Attach(raw);
    // The 7 turns up in the ids of the web export, as in GXImage7_0.
    const HRESULT hr = ink->SaveToXML(mode, writer, 7, points, width);
    if (result)
        *result = hr;
    // The output is read even when the save failed, so a test can look at what was written up to
    // then.
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

int PenInkCount(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search goes on one character after each hit, so overlapping matches would count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The opacity is a fraction: 0.502 * 255 is about 128, the alpha expected of the pen.
const char* const kPenInkSolid = "<g class=\"penink\" inkstyle=\"1\" order=\"0\">"
                                 "<polyline points=\"0,0 10,10 \" stroke=\"#ff0000\" stroke-width=\"4\" "
                                 "opacity=\"0.502\"/></g>";
const char* const kPenInkTiled = "<g class=\"penink\" inkstyle=\"2\" order=\"0\">"
                                 "<polyline points=\"0,0 20,20 \" hilighter=\"1\" stroke=\"#00ff00\" "
                                 "stroke-width=\"8\"/></g>";
const char* const kPenInkStamp = "<g class=\"penink\" inkstyle=\"3\" order=\"0\"><g class=\"imageink\" "
                                 "anno_num=\"0\"><polyline points=\"5,5 \" stroke=\"#0000ff\" "
                                 "stroke-width=\"6\"/></g></g>";

// A red pen 4 wide at alpha 128, used for a stroke 6 wide.
TEST(CPenInkTest, ASolidInkTakesThePenOfItsObject)
{
    PenInkRead read(kPenInkSolid);
    ASSERT_EQ(S_OK, read.result);
    ASSERT_EQ(1u, read.ink->GetObjectCount());
    EXPECT_EQ(ANNOTATION_PEN, read.ink->GetAnnotation()->GetAnnotationType());
    GXPen* pen = read.ink->GetPen(6);
    ASSERT_TRUE(pen);
    const QPen* q = pen->GetRawPen();
    // The width of the object's own line is added to that of the stroke: 4 + 6 = 10.
    EXPECT_DOUBLE_EQ(10, q->widthF());
    EXPECT_EQ(128, q->color().alpha());
    EXPECT_EQ(QColor(255, 0, 0).rgb(), q->color().rgb());
    EXPECT_EQ(Qt::RoundCap, q->capStyle());
    EXPECT_EQ(Qt::RoundJoin, q->joinStyle());
    // The pen is kept until asked for another width.
    EXPECT_EQ(pen, read.ink->GetPen(20));
    // Builds the pen anew for the given width, now 4 + 20 = 24. GetPen alone keeps handing out the
    // first pen, whatever width it is asked for.
    read.ink->UpdatePen(20, false);
    EXPECT_DOUBLE_EQ(24, read.ink->GetPen(20)->GetRawPen()->widthF());
}

TEST(CPenInkTest, TiledInks)
{
    // The side is that of the tile actually made, while "written" is the attribute found after
    // saving, with null for none.
    struct Case {
        const char* name;
        const char* tiled;
        int side;
        const char* written;
    };
    // The limits apply to the tile and not to the stored number: -5 draws at 20 and 100000 at
    // 1024, yet both are saved as they were read. A size of 0 is treated like a missing one and is
    // not written.
    const Case cases[] = {
        { "no size", "", 20, nullptr },
        { "size 0", " tiled_size=\"0\"", 20, nullptr },
        { "size 64", " tiled_size=\"64\"", 64, "64" },
        { "negative", " tiled_size=\"-5\"", 20, "-5" },
        // A page cannot ask for a picture of gigabytes.
        { "huge", " tiled_size=\"100000\"", 1024, "100000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = kPenInkTiled;
        // Puts the attribute, which brings its own leading space, into the opening tag just before
        // "order".
        xml.insert(xml.find(" order"), c.tiled);
        PenInkRead read(xml);
        ASSERT_EQ(S_OK, read.result);
        // A stroke 3 wide: a textured pen 0 wide.
        GXPen* pen = read.ink->GetPen(3);
        ASSERT_TRUE(pen);
        // A textured pen is 3 narrower than the stroke, so 3 leaves 0. The 8 of the object's own
        // line is not added, unlike with a solid ink.
        EXPECT_DOUBLE_EQ(0, pen->GetRawPen()->widthF());
        EXPECT_EQ(Qt::TexturePattern, pen->GetRawPen()->brush().style());
        ASSERT_TRUE(read.ink->GetTile());
        EXPECT_EQ(c.side, read.ink->GetTile()->GetWidth());
        EXPECT_EQ(c.side, read.ink->GetTile()->GetHeight());
        inktest::ParsedElements saved(PenInkSaved(read.ink, XSAVE_DEFAULT, nullptr, 3));
        EXPECT_EQ(c.written ? c.written : "<absent>", inktest::AttributeOf(saved.First(), "tiled_size"));
    }
}

TEST(CPenInkTest, StampsAndOthersHaveNoPen)
{
    PenInkRead stamp(kPenInkStamp);
    ASSERT_EQ(S_OK, stamp.result);
    EXPECT_EQ(3, stamp.ink->GetKind());
    ASSERT_EQ(1u, stamp.ink->GetObjectCount());
    EXPECT_EQ(nullptr, stamp.ink->GetPen(5));
    // The first argument is the index of an object and the second its new size.
    stamp.ink->SizeInk(0, 12);
    EXPECT_FLOAT_EQ(12, stamp.ink->GetStampSize());
    // The ink has a single object, so index 3 is out of range and the size stays 12.
    stamp.ink->SizeInk(3, 40);
    EXPECT_FLOAT_EQ(12, stamp.ink->GetStampSize());
    // A solid ink without an object has no pen either.
    PenInkRead empty("<g class=\"penink\" inkstyle=\"1\"/>");
    ASSERT_EQ(S_OK, empty.result);
    EXPECT_EQ(nullptr, empty.ink->GetPen(5));
}

TEST(CPenInkTest, BadElements)
{
    CPenInk* ink = new CPenInk;
    EXPECT_EQ(E_INVALIDARG, ink->LoadFromXML(nullptr));
    ink->Release();
    // The line inside is well formed, but without a style the load fails and keeps no object.
    PenInkRead noStyle("<g class=\"penink\"><polyline points=\"0,0 1,1\" stroke-width=\"2\"/></g>");
    EXPECT_TRUE(FAILED(noStyle.result));
    EXPECT_EQ(0u, noStyle.ink->GetObjectCount());
}

TEST(CPenInkTest, WebExportTable)
{
    // The expected text is the beginning of the output, and "uses" is the number of stamps placed,
    // one for each point of the stroke.
    struct Case {
        const char* name;
        const char* xml;
        int points;
        const char* expected;
        int uses;
    };
    const Case cases[] = {
        { "solid, one point", kPenInkSolid, 1, "", 0 },
        { "solid", kPenInkSolid, 3,
            "<polyline fill=\"none\" points=\"10.000000,10.000000 20.000000,15.000000 "
            "30.000000,10.000000 \"",
            0 },
        { "stamps", kPenInkStamp, 3, "<defs><g class=\"group\" id=\"GXImage7_0\"><ellipse", 3 },
        { "tiled", kPenInkTiled, 3,
            "<defs><pattern id=\"GXImage7_0\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"20\" "
            "height=\"20\">",
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenInkRead read(c.xml);
        CAtlArray<PointF> points;
        const PointF all[3] = { { 10, 10 }, { 20, 15 }, { 30, 10 } };
        for (int i = 0; i < c.points; ++i)
            points.Add(all[i]);
        const std::string web = PenInkSaved(read.ink, XSAVE_WEBEXPORT, &points, 6);
        // Finding the text at position 0 means that the output starts with it.
        EXPECT_EQ(0u, web.find(c.expected)) << web;
        // An empty text is found at 0 in any output, so the case that must write nothing needs a
        // check of its own. It is the solid stroke with one point, which makes no line.
        if (!*c.expected) {
            EXPECT_TRUE(web.empty()) << web;
        }
        EXPECT_EQ(c.uses, PenInkCount(web, "<use "));
        // The second point is (20, 15) and half of the width 6 is 3, which gives (17, 12): the
        // stamp is centred on the point.
        if (c.uses) {
            // Each stamp moved by half the width.
            EXPECT_NE(std::string::npos,
                web.find("<use xlink:href=\"#GXImage7_0\" transform=\"translate(17.00,12.00)\""))
                << web;
        }
        inktest::ParsedElements parsed(web);
        if (!web.empty()) {
            EXPECT_TRUE(parsed.First()) << web;
        }
    }
    // The tiled stroke goes through the pattern, 3 narrower.
    PenInkRead tiled(kPenInkTiled);
    CAtlArray<PointF> points;
    points.Add(PointF(1, 2));
    points.Add(PointF(3, 4));
    inktest::ParsedElements web(PenInkSaved(tiled.ink, XSAVE_WEBEXPORT, &points, 9));
    // Element 0 is the definition of the pattern and element 1 the line drawn with it; 9 - 3 = 6.
    ASSERT_TRUE(web.Nth(1));
    EXPECT_EQ("url(#GXImage7_0)", inktest::AttributeOf(web.Nth(1), "stroke"));
    EXPECT_EQ("6", inktest::AttributeOf(web.Nth(1), "stroke-width"));
    // The next definition of the same ink gets the next number.
    const std::string again = PenInkSaved(tiled.ink, XSAVE_WEBEXPORT, &points, 2);
    // The number is counted by each ink for itself: the stamp and the tiled ink in the table both
    // began at 0, although they were exported one after the other.
    EXPECT_NE(std::string::npos, again.find("GXImage7_1")) << again;
    // 2 - 3 would be negative; the exported width does not go below 1.
    EXPECT_NE(std::string::npos, again.find("stroke-width=\"1\"")) << again;
}

TEST(CPenInkTest, ACopyOwnsNewClones)
{
    std::string xml = kPenInkStamp;
    xml.insert(xml.find(" order"), " tiled_size=\"30\"");
    PenInkRead read(xml);
    read.ink->SizeInk(0, 9);
    CPenInk* copy = new CPenInk(read.ink, 4);
    EXPECT_EQ(3, copy->GetKind());
    EXPECT_FLOAT_EQ(9, copy->GetStampSize());
    EXPECT_EQ(30, copy->GetTiledSize());
    ASSERT_EQ(1u, copy->GetObjectCount());
    // The copy holds clones and does not share the objects, so either ink can be resized or
    // released without touching the other.
    EXPECT_NE(read.ink->GetObject(0), copy->GetObject(0));
    // Sizing the copy leaves the source alone.
    copy->SizeInk(0, 50);
    RectF source;
    read.ink->GetObject(0)->get_RawPosition(&source);
    EXPECT_FLOAT_EQ(9, source.Width);
    copy->Release();
    // Releasing the copy freed its clones only.
    EXPECT_EQ(1u, read.ink->GetObjectCount());

    // Without a source the copy starts as a style 1 ink with no objects.
    CPenInk* blank = new CPenInk(nullptr, 4);
    EXPECT_EQ(1, blank->GetKind());
    EXPECT_EQ(0u, blank->GetObjectCount());
    blank->Release();
}

// An object whose save fails: the ink reports it and closes what it opened.
TEST(CPenInkTest, AFailedObjectSaveIsReported)
{
    // Has to be in place before the inks are read, because that is when the boxes are made.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &PenInkFailingBox::Make);
    // In the first ink a good line follows the failing image, so the error must not be lost behind
    // it. In the second the failure happens inside a nested group, with more than one element
    // open.
    for (const char* xml :
        { "<g class=\"penink\" inkstyle=\"1\"><image x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>"
          "<polyline points=\"0,0 1,1\" stroke-width=\"2\"/></g>",
            "<g class=\"penink\" inkstyle=\"3\"><g class=\"imageink\" anno_num=\"0\"><image x=\"0\" y=\"0\" "
            "width=\"5\" height=\"5\"/></g></g>" }) {
        PenInkRead read(xml);
        ASSERT_EQ(S_OK, read.result) << xml;
        ASSERT_GE(read.ink->GetObjectCount(), 1u);
        // Starts as success, so the E_FAIL below can only come from the save.
        HRESULT hr = S_OK;
        const std::string saved = PenInkSaved(read.ink, XSAVE_DEFAULT, nullptr, 3, &hr);
        EXPECT_EQ(E_FAIL, hr);
        TiXmlDocument parsed;
        // Inside one root element, any tag left open no longer matches the closing root and shows
        // up as a parse error.
        parsed.Parse(("<root>" + saved + "</root>").c_str());
        EXPECT_FALSE(parsed.Error()) << saved;
    }
    // The registration holds for the whole process; left in place, later tests that read an image
    // would get the failing box.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);
}

} // namespace
