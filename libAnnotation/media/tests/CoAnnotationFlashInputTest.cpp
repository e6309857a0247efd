// The Flash object's input: window messages, the coordinate conversions,
// pen strokes with and without smoothing, and drops of gallery items
// through the real drag-and-drop family.

#include "CoAnnotationFlash.h"
#include "FlashObjectTestObjects.h"

#include "CFontInfo.h"
#include "CGenPtr.h"
#include "CPointFilterChain.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CZipHelper.h"
#include "CoAnnotationText.h"
#include "IDragAndDropHostComponent.h"
#include "IDragAndDropLibComponent.h"
#include "PathNameFunctions.h"
#include "RecordingResource.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "ServiceBroker.h"
#include "TestWorkingSet.h"
#include "libEnhancedFlash.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using mosaiq::test::TestWorkingSet;

// Records the pen events the object sends in movie space.
class FlashInputContainer : public RecordingFlashContainer {
public:
    using RecordingFlashContainer::RecordingFlashContainer;
    // Keeps the kind and the point, drops the other arguments and does not call the base class, so
    // pen is where these events must be looked for.
    void OnPenDown(PointF point, CAtlString, CAtlString, CAtlString, CAtlString, long, long, long) override
    {
        pen.push_back({ 'd', point });
    }
    void OnPenMove(PointF point, long, long, long) override { pen.push_back({ 'm', point }); }
    void OnPenUp(PointF point, long, long, long) override { pen.push_back({ 'u', point }); }
    std::vector<std::pair<char, PointF>> pen;
};

class FlashInputObject : public TestFlashObject {
public:
    using TestFlashObject::TestFlashObject;
    void SetAngle(float angle) { PutAngle(angle); }
    // A chain without filters gives nothing back.
    void UseFilterWithoutFilters() { m_pFilterChain.reset(new CPointFilterChain); }
};

// What the content hears from the drag-and-drop family.
class FlashInputDropLog {
public:
    // The listeners capture this, so the log must stay where it was built until the destructor
    // removes them. The order of the four IDs, enter, drop, leave, over, is the order the
    // destructor relies on.
    FlashInputDropLog()
    {
        if (!family)
            return;
        ids.push_back(family->addDragDropEnterListener(
            [this](int, CAtlString data, CAtlString type) { events.push_back("enter " + Utf8(type)); }));
        ids.push_back(family->addDragDropDropListener([this](int, CAtlString data, CAtlString type) {
            events.push_back("drop " + Utf8(type));
            this->data.push_back(data);
        }));
        ids.push_back(family->addDragDropLeaveListener([this](int) { events.push_back("leave"); }));
        ids.push_back(family->addDragDropOverListener([this](int, int x, int y) {
            events.push_back("over " + std::to_string(x) + "," + std::to_string(y));
        }));
    }
    ~FlashInputDropLog()
    {
        // Without the family nothing was registered and ids is empty, so indexing it would go out
        // of range.
        if (!family)
            return;
        family->removeDragDropEnterListener(ids[0]);
        family->removeDragDropDropListener(ids[1]);
        family->removeDragDropLeaveListener(ids[2]);
        family->removeDragDropOverListener(ids[3]);
    }
    static std::string Utf8(const CAtlString& text)
    {
        return MakeUTF8StringFromUnicodeString(text).GetString();
    }
    // Events other than moves over the object.
    std::vector<std::string> Drops() const
    {
        std::vector<std::string> result;
        // rfind with position 0 tests for a prefix: it gives 0 just when the event begins with the
        // word over.
        for (const std::string& event : events)
            if (event.rfind("over", 0) != 0)
                result.push_back(event);
        return result;
    }

    // Set by its initialiser before the constructor's body runs, so the null check there already
    // sees the final value.
    IDragAndDropLibComponent* family = CGenPtr<IDragAndDropLibComponent>(UUID_IDragAndDropLibComponent).get();
    std::vector<int> ids;
    std::vector<std::string> events;
    std::vector<CAtlString> data;
};

// Each test starts with a movie file of 200 by 100 in a temporary folder and an object of the same
// size at the origin. At zoom 1, document points and movie points therefore agree, which the pen
// tests count on; tests that need a scale or an offset move the object first.
class CoAnnotationFlashInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnhancedFlash::Initialize(); }
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its folder or movie.
        ASSERT_TRUE(root.isValid());
        const QString movie = root.filePath(QStringLiteral("lesson/quiz.swf"));
        ASSERT_TRUE(FlashObjectTestWrite(movie, FlashObjectTestMovie(200, 100)));
        object = std::make_unique<FlashInputObject>(&workingSet);
        object->SetMovie(COrvanFilePath(FlashObjectTestText(movie)), CAtlString(L"quiz.swf"));
        object->SetMovieSize(CSize(200, 100));
        container = new FlashInputContainer(static_cast<IFlashAnnotation*>(object.get()));
        object->UseContainer(container);
        object->put_RawPosition(RectF(0, 0, 200, 100));
        // The ID and the container belong to this object. A test that replaces the object, as
        // Drops does, must not use them afterwards.
        id = object->GetEnhancedFlashID();
    }
    // Dropped files land next to the movie, and payloads name them relative to the movie's folder,
    // as in resources/droppedImage.png.
    QString Resources() const { return root.filePath(QStringLiteral("lesson/resources")); }
    // A package of the given entries.
    COrvanFilePath Package(const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries)
    {
        // The source folder is named after the package, so entries of one package do not slip into
        // another. Reusing a name would add to the earlier folder.
        const QString source = root.filePath(QStringLiteral("src-") + name);
        // The checks are EXPECT here, as the fatal ASSERT forms need a function that returns void.
        for (const auto& entry : entries)
            EXPECT_TRUE(FlashObjectTestWrite(source + QLatin1Char('/') + entry.first, entry.second));
        const COrvanFilePath package(FlashObjectTestText(root.filePath(name)));
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(COrvanDirectoryPath(FlashObjectTestText(source)), package));
        return package;
    }
    // An item with only a preview picture.
    COrvanFilePath PreviewItem(const QString& name)
    {
        // The size of 12 by 8 is what Drops looks for in the written droppedImage.png.
        QImage image(12, 8, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return Package(name, { { QStringLiteral("preview.png"), png } });
    }
    // A text item holding words.
    COrvanFilePath TextItem(const QString& name, const wchar_t* words)
    {
        RegisterTextTableQuestionAnnotations();
        CComPtr<IAnnotation4Base> text = CoAnnotationText::CreateInstance(nullptr);
        CAtlString value(words);
        CFontInfo font(CAtlString(L"Arial"), 0, 14, true, false, false, 0x0000FF);
        CTextHelper::SetText(text, value, &font, 0, 1000, false);
        CAtlStringA xml;
        EXPECT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(text, xml, XSAVE_GALLERYITEM), S_OK);
        const QByteArray metadata = "<?xml version=\"1.0\"?><lom:lom><lom:technical><lom:format>"
                                    "application/x-orvanco-galleryitem;x-original-type=image/xml+svg;"
                                    "x-orvanco-scrivlet-text=yes</lom:format></lom:technical></lom:lom>";
        // Unlike PreviewItem, this package has no preview picture: the annotation's XML, in its
        // gallery item form, is wrapped in a page and goes in beside the metadata.
        const QByteArray page = QByteArray("<?xml version=\"1.0\"?>\n<svg width=\"800\" height=\"600\">")
            + xml.GetString() + "</svg>";
        return Package(
            name, { { QStringLiteral("metadata.xml"), metadata }, { QStringLiteral("page0.svg"), page } });
    }
    // Returns the fixture's own list, so each call replaces the files of the call before.
    CAtlArray<COrvanFilePath>& Files(const COrvanFilePath& file)
    {
        dropped.RemoveAll();
        dropped.Add(file);
        return dropped;
    }
    // Tells the object what the content reports about drops. This can deliver a parked drop, so
    // listeners may fire during the call. The list handedBack is emptied first and afterwards
    // holds just what this report gave back.
    void Report(const wchar_t* state, bool* result = nullptr)
    {
        CAtlString text(state);
        handedBack.RemoveAll();
        const bool answer = object->isFlashAreaWaitingForDrop(text, handedBack);
        if (result)
            *result = answer;
    }

    boost::shared_ptr<RecordingResource> provider = boost::make_shared<RecordingResource>();
    FlashObjectTestScope scope { provider };
    TestWorkingSet workingSet;
    QTemporaryDir root;
    std::unique_ptr<FlashInputObject> object;
    FlashInputContainer* container = nullptr;
    int id = -1;
    CAtlArray<COrvanFilePath> dropped;
    CAtlArray<COrvanFilePath> handedBack;
    const tagPOINT point { 20, 10 };
};

TEST_F(CoAnnotationFlashInput, WindowMessages)
{
    object->SetDirtyToFalse();
    object->OnMouseMove(1, PointF(10.4f, 20.6f), 1.0f);
    EXPECT_FALSE(object->IsDirty());
    // Moved away from the origin so that document points and object points differ in the button
    // messages.
    object->put_RawPosition(RectF(100, 50, 200, 100));
    // The right button gives the document point itself.
    object->OnRButtonDown(2, PointF(150.2f, 60.7f), 2.0f);
    object->OnRButtonUp(0, PointF(-3.0f, 4.0f), 2.0f);
    // Object pixel space at zoom 2: (2 * 110 - 200, 2 * 55 - 100).
    object->OnLButtonDown(1, PointF(110, 55), 2.0f);
    EXPECT_TRUE(object->IsDirty());
    object->OnLButtonUp(0, PointF(110, 55), 2.0f);
    EXPECT_TRUE(object->OnKeyDown(0x41, 0x1e0001, 0, 0));
    EXPECT_TRUE(object->OnKeyUp(0x41, 0xc01e0001));
    EXPECT_TRUE(object->OnChar(tagPOINT { 7, 9 }, 'a'));
    // For the mouse messages and OnChar, the last number packs y in the upper 16 bits and x in the
    // lower: 0x15000a is y 21 and x 10, from 20.6 and 10.4. For x -3 the low word is 0xfffe, that
    // is -2, which fits adding a half and cutting off the fraction. The left button's 0xa0014 is y
    // 10 and x 20, the result of the sums above. Key messages pass their number on unchanged.
    const std::vector<std::string> expected = { "Message 0x200 1 0x15000a", "Message 0x204 2 0x3d0096",
        "Message 0x205 0 0x4fffe", "Message 0x201 1 0xa0014", "Message 0x202 0 0xa0014",
        "Message 0x100 65 0x1e0001", "Message 0x101 65 0xc01e0001", "Message 0x102 97 0x90007" };
    EXPECT_EQ(container->calls, expected);
}

TEST_F(CoAnnotationFlashInput, ActivationSelects)
{
    object->OnActivate(true, PointF(5, 5), 1.0f);
    object->OnActivate(false, PointF(5, 5), 1.0f);
    // In both directions the message goes out before the selection call. The number 0x50005 is the
    // point (5, 5), packed as in WindowMessages.
    const std::vector<std::string> expected
        = { "Message 0x6 2 0x50005", "OnSelected", "Message 0x6 0 0x50005", "OnUnselected" };
    EXPECT_EQ(container->calls, expected);
}

TEST_F(CoAnnotationFlashInput, ConversionsOnATurnedObjectRoundTrip)
{
    object->put_RawPosition(RectF(100, 50, 400, 200));
    object->SetAngle(30.0f);
    // The points are whole numbers, so the cast to LONG loses nothing and the round trip can be
    // held to 1e-3.
    for (const PointF& p : { PointF(150, 80), PointF(300, 150), PointF(480, 240) }) {
        // Movie space is half the object's size here.
        const PointF local
            = object->ConvertDocPointToFlashLocalCoordinate(tagPOINT { LONG(p.X), LONG(p.Y) }, 1.0f);
        const PointF back = object->ConvertFlashPointToDocPoint(local.X, local.Y, 1.0f, true, true);
        EXPECT_NEAR(back.X, p.X, 1e-3) << p.X;
        EXPECT_NEAR(back.Y, p.Y, 1e-3) << p.Y;
        // At zoom 1 the object is 400 wide and the movie 200, so pixel values are twice the
        // movie's.
        const PointF pixels = object->ConvertDocPointToFlashCoordinate(p, 1.0f);
        EXPECT_NEAR(pixels.X, local.X * 2, 1e-3);
        EXPECT_NEAR(pixels.Y, local.Y * 2, 1e-3);
    }
    // The centre stays put whatever the angle.
    const PointF centre = object->ConvertDocPointToFlashLocalCoordinate(tagPOINT { 300, 150 }, 1.0f);
    // The object's centre is 100 + 400 / 2 = 300 and 50 + 200 / 2 = 150; it maps to the movie's
    // centre, 100 and 50.
    EXPECT_NEAR(centre.X, 100, 1e-3);
    EXPECT_NEAR(centre.Y, 50, 1e-3);
}

TEST_F(CoAnnotationFlashInput, PenWithoutSmoothingSendsOneCallPerInput)
{
    object->SetDirtyToFalse();
    const CAtlString none;
    object->OnPenDown(tagPOINT { 1, 2 }, none, none, none, none, 0, 0, 0, 1.0f);
    EXPECT_TRUE(object->IsDirty());
    object->OnPenMove(tagPOINT { 3, 4 }, 0, 0, 0, 1.0f);
    object->OnPenMove(tagPOINT { 5, 6 }, 0, 0, 0, 1.0f);
    object->OnPenUp(tagPOINT { 7, 8 }, 0, 0, 0, 1.0f);
    ASSERT_EQ(container->pen.size(), 4u);
    const char kinds[] = { 'd', 'm', 'm', 'u' };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(container->pen[i].first, kinds[i]);
        // The inputs' x values are 1, 3, 5 and 7, which is 2 * i + 1. They arrive unchanged
        // because object and movie have the same size at the origin.
        EXPECT_FLOAT_EQ(container->pen[i].second.X, float(2 * i + 1));
    }
}

TEST_F(CoAnnotationFlashInput, PenWithSmoothingSendsFilteredMoves)
{
    object->OnSmoothInk(id, true);
    const CAtlString none;
    object->OnPenDown(tagPOINT { 0, 0 }, none, none, none, none, 0, 0, 0, 1.0f);
    // The raw stroke jumps between y 7 on odd steps and y 0 on even ones, while x grows by 5.
    for (int i = 1; i <= 20; ++i)
        object->OnPenMove(tagPOINT { 5 * i, (i % 2) * 7 }, 0, 0, 0, 1.0f);
    object->OnPenUp(tagPOINT { 105, 3 }, 0, 0, 0, 1.0f);
    // How many moves the filters let out is left open; only the down at the front and the up at
    // the end are fixed.
    ASSERT_GE(container->pen.size(), 2u);
    EXPECT_EQ(container->pen.front().first, 'd');
    EXPECT_EQ(container->pen.back().first, 'u');
    // The zig-zag comes out smoothed: no move reaches the raw extremes.
    for (size_t i = 1; i + 1 < container->pen.size(); ++i) {
        EXPECT_EQ(container->pen[i].first, 'm');
        EXPECT_LT(container->pen[i].second.Y, 7.0f);
    }
    // The lift has emptied the output buffer, so nothing of this stroke is left over for the next.
    EXPECT_TRUE(object->GetPointFilterChain()->GetOutputBuffer().empty());
}

TEST_F(CoAnnotationFlashInput, SmoothedLiftWithAnEmptyBufferSendsTheLiftedPoint)
{
    object->OnSmoothInk(id, true);
    // The move at (3, 4) goes into a chain that gives nothing back, so it is not sent. The lift
    // finds the buffer empty and falls back on its own point, which leaves just the down and the
    // up.
    object->UseFilterWithoutFilters();
    const CAtlString none;
    object->OnPenDown(tagPOINT { 1, 1 }, none, none, none, none, 0, 0, 0, 1.0f);
    object->OnPenMove(tagPOINT { 3, 4 }, 0, 0, 0, 1.0f);
    object->OnPenUp(tagPOINT { 7, 8 }, 0, 0, 0, 1.0f);
    ASSERT_EQ(container->pen.size(), 2u);
    EXPECT_EQ(container->pen[1].first, 'u');
    EXPECT_FLOAT_EQ(container->pen[1].second.X, 7);
    EXPECT_FLOAT_EQ(container->pen[1].second.Y, 8);
}

TEST_F(CoAnnotationFlashInput, PenToolsReachTheContainerAndMarkDirty)
{
    for (int step = 0; step < 3; ++step) {
        // Cleared in each round, so each of the three calls has to mark the object dirty itself.
        object->SetDirtyToFalse();
        const CAtlString value(L"1");
        if (step == 0)
            object->OnPenSelect(value, value, value, value, value, 1, 2, 3);
        else if (step == 1)
            object->OnFlashEraser(2, 3);
        else
            object->OnFlashNoTool(2, 3);
        EXPECT_TRUE(object->IsDirty()) << step;
    }
}

TEST_F(CoAnnotationFlashInput, TypeWords)
{
    // Neither 7 nor 0 has a word of its own; both come out as other.
    const std::pair<int, const wchar_t*> words[] = { { 2, L"text" }, { 3, L"path" }, { 4, L"image" },
        { 5, L"swf" }, { 6, L"video" }, { 8, L"sound" }, { 9, L"file" }, { 7, L"other" }, { 0, L"other" } };
    for (const auto& word : words)
        EXPECT_EQ(CoAnnotationFlash::GetFlashTypeFromSVKDragType(SVK_DRAG_TYPE(word.first)),
            CAtlString(word.second));
}

TEST_F(CoAnnotationFlashInput, DragEnterOverLeave)
{
    FlashInputDropLog log;
    ASSERT_TRUE(log.family);
    object->put_RawPosition(RectF(0, 0, 400, 200));
    EXPECT_EQ(object->OnDragEnter(SVK_DRAG_IMAGE, point, 1.0f), S_OK);
    // The object is twice the movie's size here, so 41 / 2 = 20.5 and 21 / 2 = 10.5. They reach
    // the content as 20 and 10: the half is not rounded up.
    EXPECT_EQ(object->OnDragOver(tagPOINT { 41, 21 }, 1.0f), S_OK);
    EXPECT_EQ(object->OnDragLeave(), S_OK);
    const std::vector<std::string> expected = { "enter image", "over 20,10", "leave" };
    EXPECT_EQ(log.events, expected);
}

// One drop of an item for a drop state.
struct FlashInputDropCase {
    const char* name;
    const wchar_t* state; // null: the content has reported nothing
    bool textItem;
    // HRESULT(-1) is a marker rather than an expected value: it asks for a failure other than
    // kDropPending.
    HRESULT dropResult;
    std::vector<std::string> events;
    // Left empty, it means that the payload is not compared, not that none was sent: the rich text
    // case does deliver one.
    std::string data; // the "dnddata" delivered, if any
};

TEST_F(CoAnnotationFlashInput, Drops)
{
    // What is delivered depends on the reported state as well as on the item. The picture item
    // under the state sound is still dropped, but with an empty type and an empty payload. The
    // states htmltext and text both give the type text. Angle brackets in the item's words arrive
    // escaped, since the payload is XML.
    const std::vector<FlashInputDropCase> cases = {
        { "image", L"image", false, S_OK, { "drop image" }, "<dnddata>resources/droppedImage.png</dnddata>" },
        { "capitalised image", L"Image", false, S_OK, { "drop image" },
            "<dnddata>resources/droppedImage.png</dnddata>" },
        { "sound", L"sound", false, S_OK, { "drop " }, "<dnddata/>" },
        { "rich text", L"htmltext", true, S_OK, { "drop text" }, "" },
        { "text", L"text", true, S_OK, { "drop text" }, "<dnddata>caf\xc3\xa9 &lt;b&gt;</dnddata>" },
        // A file that is no gallery item.
        { "not an item", L"text", false, HRESULT(-1), { "leave" }, "" },
        { "nothing reported", nullptr, false, CoAnnotationFlash::kDropPending, {}, "" },
        { "none", L"none", false, CoAnnotationFlash::kDropPending, {}, "" },
    };
    const COrvanFilePath picture = PreviewItem(QStringLiteral("blue.galleryitem"));
    const COrvanFilePath text = TextItem(QStringLiteral("words.galleryitem"), L"caf\u00e9 <b>");
    const COrvanFilePath rich = TextItem(QStringLiteral("rich.galleryitem"), L"\u00e4");
    const COrvanFilePath plain(FlashObjectTestText(root.filePath(QStringLiteral("plain.txt"))));
    ASSERT_TRUE(FlashObjectTestWrite(root.filePath(QStringLiteral("plain.txt")), "hello"));

    for (const FlashInputDropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the name droppedImage.png. Otherwise the second image case would get a numbered
        // name and miss its expected payload.
        QDir(Resources()).removeRecursively();
        // A new object has no reported state, which the case without a report needs; the state of
        // an earlier case would otherwise carry over.
        object = std::make_unique<FlashInputObject>(&workingSet);
        // Dropped files are written beside the movie, so the new object needs its path; without
        // one the drop fails, as WithoutAMoviePathNothingIsWritten shows.
        object->SetMovie(
            COrvanFilePath(FlashObjectTestText(root.filePath(QStringLiteral("lesson/quiz.swf")))));
        object->put_RawPosition(RectF(0, 0, 200, 100));
        if (c.state)
            Report(c.state);
        // Built inside the loop, so each case starts with empty lists and its listeners are gone
        // before the next case.
        FlashInputDropLog log;
        const std::string name = c.name;
        const COrvanFilePath& item = name == "not an item" ? plain
            : name == "rich text"                          ? rich
            : c.textItem                                   ? text
                                                           : picture;
        const HRESULT hr = object->OnDragDrop(SVK_DRAG_FILE, Files(item), point, 1.0f);
        if (c.dropResult == HRESULT(-1))
            EXPECT_TRUE(FAILED(hr) && hr != CoAnnotationFlash::kDropPending) << std::hex << hr;
        else
            EXPECT_EQ(hr, c.dropResult);
        EXPECT_EQ(log.Drops(), c.events);
        if (!c.data.empty()) {
            ASSERT_EQ(log.data.size(), 1u);
            EXPECT_EQ(FlashInputDropLog::Utf8(log.data[0]), c.data);
        }
        if (name == "rich text") {
            ASSERT_EQ(log.data.size(), 1u);
            const std::string markup = FlashInputDropLog::Utf8(log.data[0]);
            // The exact markup is left open; what counts is that the item's letter, bytes c3 a4 in
            // UTF-8, is in it.
            EXPECT_NE(markup.find("\xc3\xa4"), std::string::npos) << markup;
        }
        if (name == "image") {
            const QImage saved(Resources() + QStringLiteral("/droppedImage.png"));
            EXPECT_EQ(saved.size(), QSize(12, 8));
        }
    }
}

TEST_F(CoAnnotationFlashInput, ADropBeforeAnyStateIsParkedThenDelivered)
{
    const COrvanFilePath picture = PreviewItem(QStringLiteral("blue.galleryitem"));
    FlashInputDropLog log;
    // With no state reported yet, the object keeps the files and answers that the drop is pending;
    // the content hears nothing.
    EXPECT_EQ(
        object->OnDragDrop(SVK_DRAG_FILE, Files(picture), point, 1.0f), CoAnnotationFlash::kDropPending);
    EXPECT_TRUE(object->IsDropPending());
    ASSERT_EQ(object->GetPendingDropFiles().GetCount(), 1u);
    EXPECT_TRUE(object->GetPendingDropFiles()[0].FileExists());
    EXPECT_TRUE(log.Drops().empty());

    bool waiting = true;
    Report(L"image", &waiting);
    EXPECT_FALSE(waiting);
    // The paths are handed back even though the report itself has already delivered the drop,
    // which is why the answer is false.
    EXPECT_EQ(handedBack.GetCount(), 1u);
    const std::vector<std::string> expected = { "drop image" };
    EXPECT_EQ(log.Drops(), expected);
    // Nothing is parked any more: the next report changes nothing.
    Report(L"image", &waiting);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(handedBack.GetCount(), 0u);
}

TEST_F(CoAnnotationFlashInput, StartingContentGetsTheParkedPathsBack)
{
    const COrvanFilePath picture = PreviewItem(QStringLiteral("blue.galleryitem"));
    FlashInputDropLog log;
    // The state init does not settle the drop either, so the files are parked just as with no
    // report at all.
    Report(L"init");
    EXPECT_EQ(
        object->OnDragDrop(SVK_DRAG_FILE, Files(picture), point, 1.0f), CoAnnotationFlash::kDropPending);
    bool waiting = false;
    // Reporting init again answers true and hands over the parked paths, with no drop event. Each
    // path lies in the object's drop folder under the item's own file name.
    Report(L"init", &waiting);
    EXPECT_TRUE(waiting);
    ASSERT_EQ(handedBack.GetCount(), 1u);
    EXPECT_EQ(handedBack[0].GetFileName(), CAtlString(L"blue.galleryitem"));
    EXPECT_TRUE(handedBack[0].GetDirectoryPath().IsEqualPath(object->GetDropFolder()));
    EXPECT_TRUE(log.Drops().empty());
}

TEST_F(CoAnnotationFlashInput, TakenNamesGetANumber)
{
    const COrvanFilePath picture = PreviewItem(QStringLiteral("blue.galleryitem"));
    Report(L"image");
    FlashInputDropLog log;
    EXPECT_EQ(object->OnDragDrop(SVK_DRAG_FILE, Files(picture), point, 1.0f), S_OK);
    EXPECT_EQ(object->OnDragDrop(SVK_DRAG_FILE, Files(picture), point, 1.0f), S_OK);
    ASSERT_EQ(log.data.size(), 2u);
    const QString second = QString::fromStdString(FlashInputDropLog::Utf8(log.data[1]));
    // The first drop takes droppedImage.png. The pattern accepts any number in the brackets, as
    // only the form of the second name is fixed.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^<dnddata>resources/droppedImage\\(\\d+\\)\\.png</dnddata>$"))
            .match(second)
            .hasMatch())
        << second.toStdString();
}

TEST_F(CoAnnotationFlashInput, GalleryItemDropCarriesEscapedNames)
{
    const COrvanFilePath item = PreviewItem(QStringLiteral("x&<y>.galleryitem"));
    Report(L"galleryitem");
    FlashInputDropLog log;
    EXPECT_EQ(object->OnDragDrop(SVK_DRAG_FILE, Files(item), point, 1.0f), S_OK);
    ASSERT_EQ(log.data.size(), 1u);
    // The payload names the thumbnail first and the item after it. Escaping is for the XML only:
    // the file on disk, checked last, keeps the raw characters.
    EXPECT_EQ(FlashInputDropLog::Utf8(log.data[0]),
        "<dnddata><thumbnail>resources/thumbnail.png</thumbnail>resources/x&amp;&lt;y&gt;.galleryitem</"
        "dnddata>");
    EXPECT_EQ(log.Drops(), std::vector<std::string> { "drop galleryitem" });
    EXPECT_TRUE(QFileInfo::exists(Resources() + QStringLiteral("/x&<y>.galleryitem")));
}

TEST_F(CoAnnotationFlashInput, WithoutAMoviePathNothingIsWritten)
{
    const COrvanFilePath picture = PreviewItem(QStringLiteral("blue.galleryitem"));
    // With an empty movie path there is no folder to put resources in. The drop fails, and the
    // content hears a leave in place of the drop.
    object->SetMovie(COrvanFilePath());
    Report(L"image");
    FlashInputDropLog log;
    EXPECT_EQ(object->OnDragDrop(SVK_DRAG_FILE, Files(picture), point, 1.0f), E_FAIL);
    EXPECT_EQ(log.Drops(), std::vector<std::string> { "leave" });
    // An empty folder joined with /resources would point to the root of the file system; this
    // makes sure that nothing was put there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/resources")));
}

TEST_F(CoAnnotationFlashInput, WithoutTheFamilyDropsArePending)
{
    IServiceBroker* registry = ServiceBroker::GetInstance();
    IGeneric* family = registry->getComponent(CAtlString(UUID_IDragAndDropHostComponent));
    // Checked before anything is taken out of the registry, so a failure here leaves it as it was.
    ASSERT_TRUE(family);
    registry->unregisterComponent(family);
    // Results are only collected while the component is out. The registry is reached through a
    // shared instance that other tests use too, so the component is put back before the checks.
    const HRESULT enter = object->OnDragEnter(SVK_DRAG_IMAGE, point, 1.0f);
    const HRESULT over = object->OnDragOver(point, 1.0f);
    const HRESULT leave = object->OnDragLeave();
    CAtlArray<COrvanFilePath> none;
    // The list is empty, yet the answer is still pending: the absent family decides, not the
    // files.
    const HRESULT deliver = object->DropFilesOnTarget(none);
    registry->registerComponent(family);
    EXPECT_EQ(enter, CoAnnotationFlash::kDropPending);
    EXPECT_EQ(over, CoAnnotationFlash::kDropPending);
    EXPECT_EQ(leave, CoAnnotationFlash::kDropPending);
    EXPECT_EQ(deliver, CoAnnotationFlash::kDropPending);
}

} // namespace
