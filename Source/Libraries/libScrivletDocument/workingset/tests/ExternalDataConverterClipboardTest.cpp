// Pastes and drops read from the host's clipboard by the external data
// converter: which format wins, where its objects go, and that every read
// the converter begins it also ends.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CFontInfo.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CZipHelper.h"
#include "GraphAnnotations.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4Parent.h"
#include "RecordingClipboard.h"
#include "RecordingGraphFactory.h"
#include "RecordingToolManager.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "ScopedToolManager.h"
#include "TestBox.h"
#include "WorkingSetTestLesson.h"
#include "externaldataconverter.h"

#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using mosaiq::test::RecordingClipboard;

// A test fills a RecordingClipboard, passes it to a converter through Read, and then checks the
// converter's getters, the positions of the objects it hands out and the calls the clipboard
// recorded. The lesson and the picture token are made anew for each test, since the test framework
// builds a fresh fixture object every time, so no staged file or token carries over.
class ExternalDataConverterClipboardTest : public testing::Test {
protected:
    // Runs once before the first test of the suite. The text and graph types are not registered
    // here; PositionedGraphKeepsItsLabels registers them itself.
    static void SetUpTestSuite()
    {
        RegisterMediaAnnotations();
        RegisterInkAnnotations();
    }

    // An image element of a picture the lesson holds, at the rectangle.
    CAtlStringA Image(float x, float y, float width, float height, const char* extra = "")
    {
        // The picture is copied into the working set on the first call of a test. Later calls find
        // the token filled and reuse it, so all images of one test refer to the same file and
        // differ in their rectangles alone.
        if (token.IsEmpty()) {
            EXPECT_EQ(S_OK,
                lesson.set->CopyFileToWorkingSet(
                    WorkingSetTestLesson::PathOf(lesson.WritePicture("p.png", qRgb(9, 9, 9))), L"p", token));
        }
        CAtlStringA text;
        // Image(120, 40, 16, 12) gives x="120" y="40" width="16" height="12". The narrow copy of
        // the token is a temporary that lives until the whole statement ends, so its character
        // pointer stays valid during Format.
        text.Format("<image x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" xlink:href=\"%s\" %s/>", x, y, width,
            height, CAtlStringA(token).GetString(), extra);
        return text;
    }
    // The raw position is two corners, which become a corner and a size here: 130, 70 to 150, 80
    // reads as 130, 70 with width 20 and height 10.
    static RectF Position(IAnnotation4Base* object)
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        object->get_RawPosition(&x1, &y1, &x2, &y2);
        return RectF(x1, y1, x2 - x1, y2 - y1);
    }
    CComPtr<IAnnotation4Base> Box(float x, float y, float width, float height)
    {
        CComPtr<IAnnotation4Base> box;
        // Attach takes over the reference that the new object starts with. A plain assignment
        // would add a second one, and the box would never be released.
        box.Attach(new TestBox(ANNOTATION_RASTERIMAGE, lesson.set.get()));
        // The far corner is computed from the size: Box(100, 50, 20, 10) spans 100, 50 to 120, 60.
        box->put_RawPosition(x, y, x + width, y + height, true);
        return box;
    }
    // Reads the clipboard by one of two routes and returns the converter's result code. With
    // workingSet false the data goes to a plain folder, with no working set passed, which is how
    // FormatOrder shows that own objects need one.
    int Read(CExternalDataConverter& converter, RecordingClipboard& clipboard, bool workingSet = true)
    {
        if (workingSet)
            return converter.InitializeToTempFileManager(
                lesson.set, &clipboard, nullptr, nullptr, noPictures);
        const QString folder = lesson.Source("drop");
        return converter.InitializeToFolder(
            COrvanDirectoryPath(CAtlString(folder)), &clipboard, nullptr, {}, nullptr, noPictures);
    }
    // Fills the caller's array and hands the same array back, so that a test can assert the count
    // in one expression and go on reading the objects afterwards.
    static CAnnotationArray& Objects(CExternalDataConverter& converter, CAnnotationArray& objects)
    {
        converter.GetAnnotations(objects);
        return objects;
    }

    WorkingSetTestLesson lesson;
    // Empty until the first call of Image, which uses that as the sign that the picture still has
    // to be copied.
    CAtlString token;
    CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
};

TEST_F(ExternalDataConverterClipboardTest, OwnObjectsComeFirstAndMoveToTheOrigin)
{
    RecordingClipboard clipboard;
    // The two images span 120, 40 to 216, 102. Moving both by -120, -40 puts the first at 0, 0 and
    // the second at 80, 50, which is what the checks below expect.
    clipboard.privateFormat = "<objects>" + Image(120, 40, 16, 12) + Image(200, 90, 16, 12) + "</objects>";
    // A file is offered next to the own objects so that the test can tell which format wins: the
    // list of staged files must stay empty.
    clipboard.files.push_back(
        WorkingSetTestLesson::PathOf(lesson.WritePicture("dropped.png", qRgb(1, 2, 3))));
    // Copied from this lesson, named by its working folder: its pictures are
    // the lesson's own.
    const CAtlString here = lesson.set->GetWorkingDirectory().GetDirectoryPathString();
    clipboard.sourceFilePath = here;
    clipboard.sourcePageID = CAtlString(L"page3.svg");
    clipboard.pointer = POINTER_ID(7);
    clipboard.tags = std::map<CAtlString, CAtlString> { { L"t1", L"v1" } };
    CExternalDataConverter converter(false, 0, 0);
    EXPECT_EQ(S_OK, Read(converter, clipboard));
    EXPECT_TRUE(converter.GetStagedFiles().IsEmpty()) << "files are not read";
    EXPECT_TRUE(converter.ArePositionsKept());
    EXPECT_EQ(POINTER_ID(7), converter.GetPointer());
    CAtlString path, page;
    converter.GetSrcFilePathOfOwnAnns(path);
    converter.GetSrcPageIDOfOwnAnns(page);
    EXPECT_EQ(QString(here), QString(path));
    EXPECT_EQ(QString("page3.svg"), QString(page));
    std::map<CAtlString, CAtlString> tags;
    converter.GetTagIDsOfAnns(tags);
    EXPECT_EQ(1u, tags.size());

    // The objects' common rectangle starts at the origin; they keep their
    // places to each other.
    CAnnotationArray objects;
    ASSERT_EQ(2u, Objects(converter, objects).GetCount());
    EXPECT_EQ(0, objects.GetArrayBoundingRect().left);
    EXPECT_EQ(0, objects.GetArrayBoundingRect().top);
    // 200 - 120 is 80 and, for the next line, 90 - 40 is 50: the distances of the source survive
    // the move to the origin.
    EXPECT_FLOAT_EQ(80, Position(objects[1]).X - Position(objects[0]).X);
    EXPECT_FLOAT_EQ(50, Position(objects[1]).Y - Position(objects[0]).Y);
    // Kept positions: placed at a point without cascading.
    CExternalDataConverter placed(false, 0, 0);
    RecordingClipboard again;
    // Both images share one rectangle, so any cascading offset between them would show as a
    // difference in X.
    again.privateFormat = "<objects>" + Image(0, 0, 16, 12) + Image(0, 0, 16, 12) + "</objects>";
    Read(placed, again);
    CAnnotationArray atPoint;
    ASSERT_EQ(S_OK, placed.GetAnnotations(PointF(10, 10), false, nullptr, atPoint, 1));
    ASSERT_EQ(2u, atPoint.GetCount());
    EXPECT_FLOAT_EQ(Position(atPoint[0]).X, Position(atPoint[1]).X);
    // All the getters above have run by now and the first clipboard still counts a single begin
    // and a single end, so they answer from what that one read took.
    EXPECT_EQ(1, clipboard.Count("BeginRead"));
    EXPECT_EQ(1, clipboard.Count("EndRead"));
}

// A compass is written to XML and pasted while tool 1 holds a known colour. The pasted object must
// report that colour.
TEST_F(ExternalDataConverterClipboardTest, PastedCompassTakesToolOnesColour)
{
    auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    // The colour is set before the converter reads; the paste takes what the tool holds at that
    // moment.
    tools->SetToolProperty(1, CColorProp(PROPERTYID(1), 0x00336699u));
    mosaiq::test::ScopedToolManager scope(tools);
    CComPtr<IAnnotation4Base> compass = CreateAnnotationObject(ANNOTATION_COMPASS, lesson.set.get());
    ASSERT_TRUE(compass);
    CAtlStringA xml;
    CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(compass, xml, XSAVE_DEFAULT);
    RecordingClipboard clipboard;
    // The compass comes first in the XML so that it is objects[0] below. The image next to it
    // shows that other objects of the same paste still arrive.
    clipboard.privateFormat = "<objects>" + xml + Image(0, 0, 16, 12) + "</objects>";
    CExternalDataConverter converter(false, 0, 0);
    Read(converter, clipboard);
    CAnnotationArray objects;
    ASSERT_EQ(2u, Objects(converter, objects).GetCount());
    // Built with the property's identifier alone; GetProperty uses it to choose the property and
    // fills in m_Value.
    CColorProp colour(PROPERTYID(1));
    ASSERT_EQ(S_OK, objects[0]->GetProperty(&colour));
    EXPECT_EQ(0x00336699u, colour.m_Value);
}

// Each case prepares its own clipboard, reads it with a fresh converter and compares the result
// code and the number of staged files. The call counts then show which formats were asked for, and
// that a read which fails is ended as well.
TEST_F(ExternalDataConverterClipboardTest, FormatOrder)
{
    struct Case {
        const char* label;
        std::function<void(RecordingClipboard&)> setUp;
        bool workingSet;
        int result;
        size_t objects;
        size_t staged;
    };
    const QString dropped = lesson.WritePicture("d.png", qRgb(4, 5, 6));
    // Makes two boxes 50 apart in x and 30 in y; host(5) gives them at 5, 30 and 55, 60.
    const auto host = [this](float x) {
        return RecordingClipboard::Objects { Box(x, 30, 20, 10), Box(x + 50, 60, 20, 10) };
    };
    const std::vector<Case> cases = {
        { "C present but failing: files are read",
            [&](RecordingClipboard& c) {
                // The failing format has three others behind it: host objects D, positioned files
                // and plain files. The one staged file together with the zero counts below shows
                // that the first two are passed over and the plain files are read.
                c.hostCFails = true;
                c.hostD = host(5);
                c.positionedFiles = "<files/>";
                c.files.push_back(WorkingSetTestLesson::PathOf(dropped));
            },
            true, S_OK, 0, 1 },
        { "GetFiles answering 1 reads as 0",
            [&](RecordingClipboard& c) {
                c.files.push_back(WorkingSetTestLesson::PathOf(dropped));
                // An answer of 1 from the host must not be passed on as the result: Read still
                // returns S_OK and the file is staged.
                c.filesAnswer = 1;
            },
            true, S_OK, 0, 1 },
        { "own objects without a working set", [&](RecordingClipboard& c) { c.privateFormat = "<objects/>"; },
            false, E_INVALIDARG, 0, 0 },
        { "nothing at all", [](RecordingClipboard&) {}, true, E_INVALIDARG, 0, 0 },
        { "own objects that do not parse",
            [](RecordingClipboard& c) {
                c.privateFormat = "<objects><image";
                // Set so that the last check of the loop runs for this case. The parse fails here,
                // so a recorded call shows that the page's identifier was fetched all the same.
                c.sourcePageID = CAtlString(L"page1.svg");
            },
            true, E_INVALIDARG, 0, 0 },
        { "own objects nested beyond the parse guard",
            [](RecordingClipboard& c) {
                CAtlStringA deep;
                // Makes 5000 opening tags, 15000 characters, with none closed. The read must come
                // back with an error code however deep the nesting goes.
                for (int i = 0; i < 5000; ++i)
                    deep += "<g>";
                c.privateFormat = deep;
            },
            true, E_INVALIDARG, 0, 0 },
        { "positioned files that do not parse", [](RecordingClipboard& c) { c.positionedFiles = "<files"; },
            true, E_INVALIDARG, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingClipboard clipboard;
        c.setUp(clipboard);
        CExternalDataConverter converter(false, 0, 0);
        EXPECT_EQ(c.result, Read(converter, clipboard, c.workingSet));
        EXPECT_EQ(c.staged, converter.GetStagedFiles().GetCount());
        // Holds for the failing cases too: a read that ends in E_INVALIDARG must still be closed
        // exactly once.
        EXPECT_EQ(1, clipboard.Count("EndRead"));
        // The factor limits the check to the case whose format C fails. There the count is
        // multiplied by 1 and must be 0; in the other cases it is multiplied by 0, so any count
        // passes.
        EXPECT_EQ(0, clipboard.Count("GetHostObjectsD") * (clipboard.hostCFails ? 1 : 0));
        EXPECT_EQ(0, clipboard.Count("HasPositionedFiles") * (clipboard.hostCFails ? 1 : 0));
        if (clipboard.sourcePageID) {
            EXPECT_EQ(1, clipboard.Count("GetSourcePageID")) << "side information is taken before the parse";
        }
    }
}

TEST_F(ExternalDataConverterClipboardTest, HostObjectsAllMove)
{
    RecordingClipboard clipboard;
    // The boxes span 100, 50 to 150, 80. Moved by -100, -50 they start at 0, 0 and 30, 20, so
    // their distances stay 30 and 20.
    clipboard.hostB = RecordingClipboard::Objects { Box(100, 50, 20, 10), Box(130, 70, 20, 10) };
    CExternalDataConverter converter(false, 0, 0);
    EXPECT_EQ(S_OK, Read(converter, clipboard));
    // Host objects are moved to the origin as own objects are, but their positions do not count as
    // kept, unlike those of own objects and positioned files.
    EXPECT_FALSE(converter.ArePositionsKept());
    // The difference is 0 when the private format was asked for exactly once: it is tried, found
    // absent, and not tried again.
    EXPECT_EQ(0, clipboard.Count("HasPrivateFormat") - 1);
    CAnnotationArray objects;
    ASSERT_EQ(2u, Objects(converter, objects).GetCount());
    EXPECT_EQ(0, objects.GetArrayBoundingRect().left);
    EXPECT_EQ(0, objects.GetArrayBoundingRect().top);
    EXPECT_FLOAT_EQ(30, Position(objects[1]).X - Position(objects[0]).X);
    EXPECT_FLOAT_EQ(20, Position(objects[1]).Y - Position(objects[0]).Y);
}

TEST_F(ExternalDataConverterClipboardTest, PositionedFiles)
{
    // The size matters: the elements below name no width or height, so the expected 200 by 100 has
    // to come from the picture itself.
    const QString picture = lesson.WritePicture("placed.png", qRgb(7, 8, 9), 200, 100);
    const CAtlStringA href = CAtlStringA(CAtlString(picture));
    struct Case {
        const char* label;
        CAtlStringA element;
        RectF expected;
    };
    const Case cases[] = {
        { "at 300, 150", "<file xlink:href=\"" + href + "\" x=\"300\" y=\"150\"/>",
            RectF(300, 150, 200, 100) },
        // Decisions: a missing or non-finite coordinate goes to 0.
        { "without y, x not finite", "<file xlink:href=\"" + href + "\" x=\"nan\"/>", RectF(0, 0, 200, 100) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingClipboard clipboard;
        // A file element without a link stands before the real one. It must be skipped without
        // failing the read, hence S_OK and one object.
        clipboard.positionedFiles = "<files><file/>" + c.element + "</files>";
        CExternalDataConverter converter(false, 0, 0);
        EXPECT_EQ(S_OK, Read(converter, clipboard));
        EXPECT_TRUE(converter.ArePositionsKept());
        CAnnotationArray objects;
        ASSERT_EQ(1u, Objects(converter, objects).GetCount());
        const RectF at = Position(objects[0]);
        EXPECT_FLOAT_EQ(c.expected.X, at.X);
        EXPECT_FLOAT_EQ(c.expected.Y, at.Y);
        EXPECT_FLOAT_EQ(c.expected.Width, at.Width);
        EXPECT_FLOAT_EQ(c.expected.Height, at.Height);
        EXPECT_TRUE(QFileInfo::exists(picture)) << "the dropped file itself stays";
    }
}

// The read for several tabs takes files but no own objects. Whether it finds nothing, fails to
// parse or stages a file, it must begin and end the clipboard's read once.
TEST_F(ExternalDataConverterClipboardTest, MultiTabReadsEndTheirRead)
{
    struct Case {
        const char* label;
        std::function<void(RecordingClipboard&)> setUp;
        HRESULT result;
        size_t staged;
    };
    const QString picture = lesson.WritePicture("tab.png", qRgb(3, 3, 3));
    const std::vector<Case> cases = {
        { "own objects only: nothing", [&](RecordingClipboard& c) { c.privateFormat = "<objects/>"; }, S_OK,
            0 },
        { "positioned files that do not parse", [](RecordingClipboard& c) { c.positionedFiles = "<files><"; },
            E_INVALIDARG, 0 },
        { "files", [&](RecordingClipboard& c) { c.files.push_back(WorkingSetTestLesson::PathOf(picture)); },
            S_OK, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingClipboard clipboard;
        c.setUp(clipboard);
        CExternalDataConverter converter(false, 0, 0);
        EXPECT_EQ(
            c.result, converter.InitializeToTempFileManagerForMultiTabs(lesson.set, &clipboard, nullptr));
        EXPECT_EQ(c.staged, converter.GetStagedFiles().GetCount());
        EXPECT_EQ(1, clipboard.Count("BeginRead"));
        EXPECT_EQ(1, clipboard.Count("EndRead"));
        EXPECT_EQ(0, clipboard.Count("GetPrivateFormat"));
    }
}

TEST_F(ExternalDataConverterClipboardTest, PositionedGraphKeepsItsLabels)
{
    RegisterTextTableQuestionAnnotations();
    RegisterGraphAnnotations();
    // The factory is held by a static registration and so outlasts this test's objects unless it
    // is released, which happens right after the converted objects are fetched.
    CAnnotationManipulator::RegisterGraphFactory(
        boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
    const auto text = [](const wchar_t* words) {
        CAtlString value(words);
        CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
        return CTextHelper::CreateTextAnnotation(value, &font, nullptr, 250, 50, true);
    };
    // A graph with a title label and a child, written as a gallery item's
    // page: the three objects are siblings tied by their identifiers.
    CComPtr<IAnnotation4Base> graphObject = CreateAnnotationObject(ANNOTATION_2DGRAPH, lesson.set.get());
    ASSERT_TRUE(graphObject);
    CComPtr<IAnnotation4Graph2D> graph;
    // QueryInterface writes straight into the smart pointer's raw member and adds a reference for
    // it, which the smart pointer releases later.
    graphObject->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&graph.p));
    CComPtr<IAnnotation4Parent> children;
    graphObject->QueryInterface(UUID_IAnnotation4Parent, reinterpret_cast<void**>(&children.p));
    ASSERT_TRUE(graph && children);
    CComPtr<IAnnotation4Base> title = text(L"Title");
    CComPtr<IAnnotation4Base> note = text(L"Note");
    // The title is tied to the graph as a label and the note as an ordinary child. The graph
    // handles the two differently when it moves, so the test needs one of each.
    graph->SetLabel(title, IAnnotation4Graph2D::LabelType_t { 0 });
    ASSERT_EQ(S_OK, children->InsertAnnotation(note, -1));
    // Measured after both texts are tied to the graph and before anything is written out, so these
    // are the places the page holds. The final checks add 100 and 50 to them.
    const RectF titleBefore = Position(title);
    const RectF noteBefore = Position(note);
    CAtlStringA page = "<svg>";
    // The order of writing fixes the order of the result: objects[0] is the graph, objects[1] the
    // title and objects[2] the note.
    for (IAnnotation4Base* object : { graphObject.p, title.p, note.p }) {
        CAtlStringA xml;
        CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT);
        page += xml;
    }
    page += "</svg>";
    const QString content = lesson.Source("graph");
    // The folder has to exist before the page is written into it, and the page has to be there
    // before the folder is zipped into the gallery item.
    QDir().mkpath(content);
    lesson.WriteBytes(content + "/page0.svg", QByteArray(page.GetString()));
    const QString item = lesson.Source("graph.galleryitem");
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(
        COrvanDirectoryPath(CAtlString(content)), WorkingSetTestLesson::PathOf(item)));

    RecordingClipboard clipboard;
    clipboard.positionedFiles
        = "<files><file xlink:href=\"" + CAtlStringA(CAtlString(item)) + "\" x=\"100\" y=\"50\"/></files>";
    CExternalDataConverter converter(false, 0, 0);
    EXPECT_EQ(S_OK, Read(converter, clipboard));
    CAnnotationArray objects;
    Objects(converter, objects);
    // Released before the count is asserted, because a failed ASSERT leaves the test at once and
    // would skip the release.
    CAnnotationManipulator::ReleaseGraphFactory();
    ASSERT_EQ(3u, objects.GetCount());
    EXPECT_EQ(ANNOTATION_2DGRAPH, objects[0]->GetAnnotationType());
    EXPECT_FLOAT_EQ(100, Position(objects[0]).X);
    EXPECT_FLOAT_EQ(50, Position(objects[0]).Y);
    // The graph places its label itself; the other child is moved by the
    // graph's corner. Both keep their places beside the graph: a label
    // moved by the corner as well would be 100, 50 further.
    EXPECT_FLOAT_EQ(titleBefore.X + 100, Position(objects[1]).X);
    EXPECT_FLOAT_EQ(titleBefore.Y + 50, Position(objects[1]).Y);
    EXPECT_FLOAT_EQ(noteBefore.X + 100, Position(objects[2]).X);
    EXPECT_FLOAT_EQ(noteBefore.Y + 50, Position(objects[2]).Y);
}

} // namespace
