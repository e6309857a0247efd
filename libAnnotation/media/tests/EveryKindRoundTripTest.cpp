// Every kind the page-object factory makes, written, read back by the
// factory and written again: the second text equals the first, for objects
// as they are made and for objects whose properties were changed, with a
// decimal point and with a decimal comma. Objects that hold nothing the
// reader could take back refuse to be saved rather than write what no read
// accepts.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CFontInfo.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CWidgetRedirectHandler.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotation3D.h"
#include "GXBrushHelper.h"
#include "GermanProcessLocale.h"
#include "GraphAnnotations.h"
#include "IAnnotation4Base.h"
#include "IAnnotationResource.h"
#include "RecordingGraphFactory.h"
#include "RecordingObject3DPool.h"
#include "RecordingResource.h"
#include "RecordingWidgetRedirectHandler.h"
#include "RegisterFlashAnnotations.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"
#include "Voxtal/SuiteFeatures.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using mosaiq::test::TestWorkingSet;

// A solid red picture of 4 by 3 pixels, encoded in memory. It serves both as a file of the working
// set and, in base64, as a picture carried inside the page.
QByteArray EveryKindPng()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The test working set as the lesson's names its files where it matters
// here: pictures as "images/<file>", and one player per video, named as
// before at every read.
class EveryKindWorkingSet : public TestWorkingSet {
public:
    COrvanFilePath GetPathNameForToken(const CAtlString& token) override
    {
        // The prefix has seven characters, so "images/red.png" is looked up as "red.png". The name
        // "imagesred.png" begins with "imagesr", does not match and is looked up unchanged.
        const CAtlString images(L"images/");
        return TestWorkingSet::GetPathNameForToken(
            token.Left(images.GetLength()) == images ? token.Mid(images.GetLength()) : token);
    }
    HRESULT CreateSWFToWrapFLVVideo(const CAtlString& video, COrvanFilePath& player, CAtlString& properties,
        const CAtlString& given) override
    {
        // A video the working set does not know has an empty path, and no player is made for it.
        const COrvanFilePath movie = GetPathNameForToken(video);
        if (movie.IsEmptyPath())
            return E_INVALIDARG;
        const CAtlString name = movie.GetBaseFileName() + L"_player.swf";
        // The player is added once and found again at later reads. A new name at each read would
        // make the second text differ from the first.
        if (!IsManaged(name) && !AddFile(name, QByteArray("FWS")))
            return E_FAIL;
        player = GetPathNameForToken(name);
        // Properties that come with the call are handed back as they are. Without them they are
        // built from the video's token, as in "file=clip.flv".
        properties = given.IsEmpty() ? L"file=" + video : given;
        return S_OK;
    }
};

// The members are public because the case functions reach them through a reference to this class,
// which protected access would not allow from a derived test.
class EveryKindRoundTripTest : public ::testing::Test {
public:
    // The kinds are registered once for the whole suite, before any test asks the factory for an
    // object.
    static void SetUpTestSuite()
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterMediaAnnotations();
        RegisterFlashAnnotations();
        RegisterAnnotation3D();
        RegisterGraphAnnotations();
    }

    void SetUp() override
    {
        // The pool and the widget hook are members handed out by address, so each attachment made
        // here has its counterpart in TearDown.
        AttachObject3DFactoryToAnnotation3D(&m_pool);
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        CAnnotationManipulator::GetWidgetRedirectHandler()->SetRedirectHandler(&m_widgets);
        // Widgets load only when the hook accepts their folder. The test of bare factory objects
        // turns this off again for itself.
        m_widgets.SetAccepted(true);
        m_resource = boost::make_shared<::RecordingResource>();
        m_resource->paintImages(24);
        pAnnotationResource_G = m_resource;
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::ResponseKQ1));
        // The name has no slash after "images", and the raster image case refers to exactly this
        // token.
        ASSERT_TRUE(m_working.AddFile(L"imagesred.png", EveryKindPng()));
        ASSERT_TRUE(m_working.AddFile(L"quiz.swf", QByteArray("FWS\x0a", 4)));
        ASSERT_TRUE(m_working.AddFile(L"clip.flv", QByteArray("FLV\x01", 4)));
        ASSERT_TRUE(m_working.AddFile(L"site", QByteArray("folder")));
        // The model is known by its full path, built from the working set's folder, because
        // Model() hands over a path and not a token.
        m_model = m_working.Folder().GetDirectoryPathString() + L"/globe.dae";
        ASSERT_TRUE(m_working.AddFile(L"globe.dae", QByteArray("<COLLADA/>")));
    }
    // Shared state goes back to neutral: the Response mode, no resource, no hook, no graph factory
    // and no pool. What is left installed would carry over into the next test or point at
    // destroyed members.
    void TearDown() override
    {
        Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::Response);
        pAnnotationResource_G.reset();
        CAnnotationManipulator::GetWidgetRedirectHandler()->SetRedirectHandler(nullptr);
        CAnnotationManipulator::ReleaseGraphFactory();
        AttachObject3DFactoryToAnnotation3D(nullptr);
    }

    // The outcome of the save goes to result, and the text is returned whatever that outcome is,
    // so callers must look at both. The factory test relies on this to check that a refused save
    // leaves no text.
    static std::string Write(IAnnotation4Base* object, HRESULT* result)
    {
        CAtlStringA xml;
        *result = CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT);
        return std::string(xml.GetString(), size_t(xml.GetLength()));
    }

    // The returned pointer may be null, and result has to be checked as well. With alone set the
    // reader gets no working set, so a file reference has nothing to resolve against.
    CComPtr<IAnnotation4Base> Read(const std::string& xml, HRESULT* result, bool alone = false)
    {
        CComPtr<IAnnotation4Base> object;
        *result = CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            xml.c_str(), alone ? nullptr : &m_working, &object.p, false);
        return object;
    }

    CComPtr<IAnnotation4Base> FromPage(const std::string& xml, bool alone = false)
    {
        HRESULT result = E_FAIL;
        CComPtr<IAnnotation4Base> object = Read(xml, &result, alone);
        // A failed read is reported with its XML but does not stop here; a null object is caught
        // by the assertion in the calling test.
        EXPECT_EQ(S_OK, result) << xml;
        return object;
    }

    CComPtr<IAnnotation4Base> Made(ANNOTATION_TYPE type) { return CreateAnnotationObject(type, &m_working); }

    CComPtr<IAnnotation4Base> Text()
    {
        CComPtr<IAnnotation4Base> text = Made(ANNOTATION_TEXT);
        // The words mix umlauts, a character beyond the 16-bit range, right-to-left script, a line
        // break and a tab, so that both encoding and white space have to survive the round trip.
        CAtlString words(L"Gr\u00FC\u00DFe \U0001F600 \u0645\u0631\u062D\u0628\u0627\nzweite\tZeile");
        CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
        EXPECT_EQ(S_OK, CTextHelper::SetText(text, words, &font, 400, 300, true));
        return text;
    }

    CComPtr<IAnnotation4Base> Model()
    {
        CComPtr<IAnnotation4Base> model = Made(ANNOTATION_3D);
        // The pool's next model is described before the property is set, so the description is in
        // place when the object asks for a model. Its file list holds the same path as the
        // property.
        mosaiq::test::RecordingObject3DPool::ModelSetup& next = m_pool.NextModel();
        next.folders = { CAtlString() };
        next.files = { m_model };
        EXPECT_EQ(S_OK, model->PutProperty(CStringProp(PROPERTYID(159), m_model)));
        return model;
    }

    mosaiq::test::RecordingObject3DPool m_pool;
    mosaiq::test::RecordingWidgetRedirectHandler m_widgets;
    boost::shared_ptr<::RecordingResource> m_resource;
    EveryKindWorkingSet m_working;
    CAtlString m_model;
};

// Properties every object keeps, put on the object: what a teacher's edits
// leave behind (a move, a turn, a flip, colour, width, opacity, lock, a
// comment in several scripts).
void EveryKindDress(IAnnotation4Base* object)
{
    // Halves and quarters are exact in binary and fit in two decimals, so this move adds no
    // rounding of its own. The results of all these calls are left unchecked: a kind that refuses
    // a property still goes through the round trip with the rest.
    object->OffsetBoundingRect(110.5f, 60.25f);
    object->PutProperty(CColorProp(PROPERTYID(1), 0x00336699u));
    object->PutProperty(CLongProp(PROPERTYID(3), 5));
    object->PutProperty(CLongProp(PROPERTYID(4), 77));
    object->PutProperty(CLongProp(PROPERTYID(5), 2));
    object->PutProperty(
        CStringProp(PROPERTYID(8), CAtlString(L"Notiz \U0001F600 \u0645\u0631\u062D\u0628\u0627\n\tEnde")));
    object->PutProperty(CBoolProp(PROPERTYID(50), true));
    object->put_Rotation(37, nullptr);
}

// "ok", or what went wrong, with the texts where they part.
std::string EveryKindDifference(const std::string& first, const std::string& second)
{
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    // Up to 80 characters before the first difference are kept as context. If the texts part at
    // 100, both excerpts start at 20 and show 80 common characters and up to 120 from there on. If
    // one text is the start of the other, at stops at the shorter length, so substr stays within
    // both.
    const size_t from = at > 80 ? at - 80 : 0;
    return "written again differs:\n  first:  ..." + first.substr(from, 200) + "\n  second: ..."
        + second.substr(from, 200);
}

// Address, widget and graph objects store their picture afresh at every
// save, under a new name.
std::string EveryKindSamePicture(const std::string& xml)
{
    // Everything after the captured word is replaced: "images/graph17.png" becomes
    // "images/graph.png". The word itself stays, so a change in the sort of picture would still
    // show as a difference.
    return QString::fromStdString(xml)
        .replace(QRegularExpression(QStringLiteral("images/(internetBrowser|graph)[^\"]*\"")),
            QStringLiteral("images/\\1.png\""))
        .toStdString();
}

// One row of the round trip: how an object is made and which type it must have after being read.
// The maker receives the running test, since it needs that test's working set and pool.
struct EveryKindCase {
    const char* name;
    ANNOTATION_TYPE type;
    std::function<CComPtr<IAnnotation4Base>(EveryKindRoundTripTest&)> make;
    // Read without a working set (the picture travels in the page).
    bool alone;
    // Turned, its button's centre falls on half a hundredth once written:
    // the first read settles it, the next gives the same text.
    bool settles = false;
};

} // namespace

TEST_F(EveryKindRoundTripTest, WhatIsWrittenReadsBackAndWritesTheSame)
{
    using T = EveryKindRoundTripTest;
    // Kinds that hold nothing until given content (strokes, members, a
    // picture, a movie) start from the least element a page holds of them.
    const auto page = [](const std::string& xml, bool alone = false) {
        // The XML is captured by value, because the reference parameter is gone by the time the
        // case is run.
        return [xml, alone](T& t) { return t.FromPage(xml, alone); };
    };
    // For kinds that can be saved just as the factory makes them, with no starting element.
    const auto made = [](ANNOTATION_TYPE type) { return [type](T& t) { return t.Made(type); }; };
    // Not here: the question-choice question (13), written with the class
    // "questionchoice" that the page form gives to the multiple choice, so
    // it reads back as one.
    const EveryKindCase cases[] = {
        { "text", ANNOTATION_TEXT, [](T& t) { return t.Text(); }, false },
        { "pen", ANNOTATION_PEN, page("<polyline points=\"10,10 40,50 80,20\" stroke=\"#000000\"/>"), false },
        { "shape", ANNOTATION_SHAPE,
            page("<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" fill=\"#ff0000\"/>"), false },
        { "ellipse without fill", ANNOTATION_SHAPE,
            page("<ellipse cx=\"60\" cy=\"45\" rx=\"50\" ry=\"25\" fill=\"none\"/>"), false },
        { "straight line", ANNOTATION_STRAIGHTLINE, page("<line x1=\"10\" y1=\"10\" x2=\"90\" y2=\"60\"/>"),
            false },
        { "group", ANNOTATION_COLLECTION,
            page("<g class=\"group\"><line x1=\"10\" y1=\"10\" x2=\"90\" y2=\"60\"/>"
                 "<line x1=\"20\" y1=\"70\" x2=\"50\" y2=\"90\"/></g>"),
            false },
        { "raster image", ANNOTATION_RASTERIMAGE,
            page("<image x=\"10\" y=\"20\" width=\"40\" height=\"30\" xlink:href=\"imagesred.png\"/>"),
            false },
        { "raster image without a working set", ANNOTATION_RASTERIMAGE,
            page("<image x=\"10\" y=\"20\" width=\"40\" height=\"30\" xlink:href=\"data:;base64,"
                    + EveryKindPng().toBase64().toStdString() + "\"/>",
                true),
            true },
        { "metafile", ANNOTATION_METAFILE,
            page("<g class=\"metafile\"><rect x=\"0\" y=\"0\" width=\"20\" height=\"20\"/></g>"), false },
        { "flash", ANNOTATION_FLASH,
            page("<flash x=\"10\" y=\"20\" width=\"200\" height=\"100\" xlink:href=\"quiz.swf\"/>"), false },
        { "highlighter", ANNOTATION_HILIGHTER,
            page("<polyline points=\"10,10 40,50 80,20\" hilighter=\"1\"/>"), false },
        { "fancy pen", ANNOTATION_FANCYPEN,
            page("<g class=\"fancypen\" pentype=\"1\" stroke=\"#000000\" stroke-width=\"6\" "
                 "points=\"10,10 60,40 110,10 \"><g class=\"penink\" inkstyle=\"1\" order=\"0\">"
                 "<polyline fill=\"none\" points=\"0,0 10,10 \" stroke=\"#ff0000\" "
                 "stroke-width=\"4\"/></g></g>"),
            false },
        { "video", ANNOTATION_VIDEO,
            page("<video x=\"0\" y=\"0\" width=\"300\" height=\"225\" xlink:href=\"clip.flv\" "
                 "type=\"video/x-flv\"/>"),
            false },
        { "flash panel", ANNOTATION_FLASHPANEL, made(ANNOTATION_FLASHPANEL), false },
        { "question", ANNOTATION_QUESTION,
            [](T& t) {
                return CQuestionUtilities::CreateQuestionAnnotation(L"1.", 60, L"Welcher Planet ist rot?",
                    500, "choice", "upper-alpha", "2", "1", "", "", L"", nullptr, &t.m_working);
            },
            false },
        { "table", ANNOTATION_TABLE, made(ANNOTATION_TABLE), false },
        { "download image", ANNOTATION_DOWNLOADIMAGE, made(ANNOTATION_DOWNLOADIMAGE), false },
        { "learning object", ANNOTATION_LEARNINGOBJECT, made(ANNOTATION_LEARNINGOBJECT), false },
        { "document camera", ANNOTATION_DOCUMENTSCANNER, made(ANNOTATION_DOCUMENTSCANNER), false },
        { "multiple choice", ANNOTATION_MULTIPLECHOICE,
            [](T& t) {
                // Multiple choice and junior choice come from the same function; the last
                // argument, false here and true there, makes the difference.
                return CQuestionUtilities::CreateQuestionChoiceAnnotation(
                    2, L"B", L"Venus", "choice", nullptr, &t.m_working, false);
            },
            false, true },
        { "short answer numeric", ANNOTATION_SHORTANSWERNUMERIC, made(ANNOTATION_SHORTANSWERNUMERIC), false },
        { "short answer", ANNOTATION_SHORTANSWER, made(ANNOTATION_SHORTANSWER), false },
        { "junior choice", ANNOTATION_JUNIORQUESTIONCHOICE,
            [](T& t) {
                return CQuestionUtilities::CreateQuestionChoiceAnnotation(
                    1, L"A", L"Mars", "choice", nullptr, &t.m_working, true);
            },
            false },
        { "2-D graph", ANNOTATION_2DGRAPH, made(ANNOTATION_2DGRAPH), false },
        { "protractor", ANNOTATION_PROTRACTOR, made(ANNOTATION_PROTRACTOR), false },
        { "ruler", ANNOTATION_RULER, made(ANNOTATION_RULER), false },
        { "compass", ANNOTATION_COMPASS, made(ANNOTATION_COMPASS), false },
        { "connection", ANNOTATION_CONNECTION, made(ANNOTATION_CONNECTION), false },
        { "curve line", ANNOTATION_CURVELINE,
            page("<path d=\"M100.00,90.00 A100.00,40.00 0.00 1,1 300.00,90.00\" lineType=\"curve\"/>"),
            false },
        { "set square", ANNOTATION_GEODREIECK, made(ANNOTATION_GEODREIECK), false },
        { "3-D model", ANNOTATION_3D, [](T& t) { return t.Model(); }, false },
        { "calligraphic", ANNOTATION_CALLIGRAPHIC,
            page("<polyline points=\"0,0 10,10 20,0\" stroke-width=\"2\" class=\"calligraphicink\"/>"),
            false },
        { "address", ANNOTATION_URL,
            [](T& t) {
                // The address holds an ampersand, which XML must escape, and a letter outside
                // ASCII, so both have to come back unchanged.
                CComPtr<IAnnotation4Base> address = t.Made(ANNOTATION_URL);
                EXPECT_EQ(S_OK,
                    address->PutProperty(
                        CStringProp(PROPERTYID(157), L"https://orvan.example/kurs?a=1&b=\u00E4")));
                return address;
            },
            false },
        { "widget", ANNOTATION_HTML,
            page("<g class=\"html\" x=\"0\" y=\"0\" width=\"200\" height=\"150\" xlink:href=\"site\"/>"),
            false },
    };
    // The plain locale comes first. A decimal comma that found its way into the numbers would
    // damage coordinates and point lists, where commas separate values.
    for (const bool german : { false, true }) {
        // The locale object belongs to one turn of this loop and is destroyed at its end, after
        // all cases of that turn have run.
        std::unique_ptr<GermanProcessLocale> locale;
        if (german)
            locale = std::make_unique<GermanProcessLocale>(GermanProcessLocale::CppGlobal);
        // Every case makes its object anew, so the properties put on in the second pass do not
        // build on the first.
        for (const bool dressed : { false, true }) {
            for (const EveryKindCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (dressed ? ", with properties" : ", as made")
                    + (german ? ", decimal comma" : ""));
                GXBrushHelper::BeginDocument();
                CComPtr<IAnnotation4Base> object = c.make(*this);
                ASSERT_TRUE(object);
                if (dressed)
                    EveryKindDress(object);
                HRESULT result = E_FAIL;
                // The text is normalised before it is read, so the reader sees the shortened
                // picture name too. Both sides of the comparison have then been through the same
                // replacement.
                const std::string first = EveryKindSamePicture(Write(object, &result));
                // Later failures are gathered in a string instead of asserted, so the document is
                // still ended and the remaining cases run.
                std::string outcome = "ok";
                CComPtr<IAnnotation4Base> read;
                std::string second;
                // The checks run in order and the first failure names the step: write, read, type,
                // then text. Each call overwrites result, so it is tested before the next one.
                if (result != S_OK) {
                    outcome = "write failed " + std::to_string(result);
                } else if (!(read = Read(first, &result, c.alone)) || result != S_OK) {
                    outcome = "read failed " + std::to_string(result) + ": " + first.substr(0, 300);
                } else if (read->GetAnnotationType() != c.type) {
                    // Equal texts alone would not show that an element came back as another kind
                    // of object, so the type is compared first.
                    outcome = "read as type " + std::to_string(read->GetAnnotationType());
                } else {
                    second = EveryKindSamePicture(Write(read, &result));
                    std::string expected = first;
                    if (c.settles && dressed && result == S_OK) {
                        // For a settling case the comparison moves on by one round: the second
                        // text becomes the expected one, and the third, written after another
                        // read, must equal it. Undressed, the same kind must already match at the
                        // first round.
                        expected = second;
                        CComPtr<IAnnotation4Base> again = Read(second, &result, c.alone);
                        // If the extra read yields no object, the empty text differs from the
                        // expected one and the case fails.
                        second = again ? EveryKindSamePicture(Write(again, &result)) : std::string();
                    }
                    if (second != expected || result != S_OK)
                        outcome = EveryKindDifference(expected, second);
                }
                // Comparing strings makes the test print the outcome itself, with both excerpts,
                // when it is not "ok".
                EXPECT_EQ("ok", outcome);
                GXBrushHelper::EndDocument();
            }
        }
    }
}

// A table made with its cells: its box is rebuilt from the cells at a read
// and gives the same centre.
TEST_F(EveryKindRoundTripTest, ATableMadeWithCellsWritesTheSameAfterARead)
{
    // The shared pointer gets a deleter that does nothing, because the working set is a member of
    // the fixture and must not be deleted when the last copy goes.
    CComPtr<IAnnotation4Base> table
        = CreateTableAnnotation(boost::shared_ptr<ITempFileManager>(&m_working, [](void*) {}), 2, 3);
    ASSERT_TRUE(table);
    HRESULT result = E_FAIL;
    // The texts are compared exactly as written, without the picture replacement used for the
    // other kinds.
    const std::string first = Write(table, &result);
    ASSERT_EQ(S_OK, result);
    CComPtr<IAnnotation4Base> read = Read(first, &result);
    ASSERT_TRUE(read);
    EXPECT_EQ(first, Write(read, &result));
}

// Straight from the factory, an object either refuses to be saved or reads
// back what it wrote: none writes a text that no read accepts.
TEST_F(EveryKindRoundTripTest, WhatTheFactoryMakesSavesOnlyWhatReadsBack)
{
    // As the host's hook answers for a folder that holds no widget.
    m_widgets.SetAccepted(false);
    for (int code = 1; code <= 42; ++code) {
        const ANNOTATION_TYPE type = ANNOTATION_TYPE(code);
        // A grouping of nothing goes on the page; a read skips it as any
        // element that is no object.
        if (type == ANNOTATION_COLLECTION)
            continue;
        GXBrushHelper::BeginDocument();
        CComPtr<IAnnotation4Base> made = Made(type);
        // Codes for which the factory has no maker give null and are passed over.
        if (!made)
            continue;
        SCOPED_TRACE("type " + std::to_string(code));
        HRESULT result = E_FAIL;
        const std::string first = Write(made, &result);
        if (FAILED(result)) {
            // A refused save must also leave the text empty, so that no half-written element can
            // reach a page.
            EXPECT_TRUE(first.empty()) << first;
            GXBrushHelper::EndDocument();
            continue;
        }
        // The object read is dropped at once; what counts here is that the reader accepts the
        // text. The type and a second save are checked by the round trip of all kinds.
        Read(first, &result);
        EXPECT_EQ(S_OK, result) << first;
        GXBrushHelper::EndDocument();
    }
}
