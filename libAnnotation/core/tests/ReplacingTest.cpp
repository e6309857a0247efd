/*
 * Checks how CAnnotationManipulator copies properties between two objects and saves one object as
 * an SVG file. Both run on AnsweringBox, which can refuse chosen property reads, fail during a
 * save, and record where it stood at that moment. The copy test fills source and destination, sets
 * the refusals, copies, then reads the destination back. The SVG tests look at the result code,
 * the file on disk and the object's position afterwards.
 */
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "COrvanFilePath.h"
#include "CStringProp.h"
#include "IORVANXMLWriter.h"
#include "TestBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A box whose answers to some properties a test overrides: the value is
// read as usual, then the given result is returned instead.
class AnsweringBox : public TestBox {
public:
    // The base call runs even for an overridden property, so the value arrives filled in together
    // with a failing or S_FALSE result. A copy that trusted the value and ignored the result would
    // show up in the table below.
    HRESULT GetProperty(CAnnProp* property) override
    {
        const auto found = results.find(int(property->m_ID));
        const HRESULT result = TestBox::GetProperty(property);
        return found == results.end() ? result : found->second;
    }
    // Notes the position at the moment of the call, because the object is moved for the save and
    // put back later. With failSave an element is opened first, so the failure comes after output
    // has begun.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        float left = 0, top = 0, right = 0, bottom = 0;
        get_RawPosition(&left, &top, &right, &bottom);
        savedAt = RectF(left, top, right - left, bottom - top);
        if (failSave) {
            writer->startElement("half");
            return E_OUTOFMEMORY;
        }
        return TestBox::SaveToXML(flavour, writer, index);
    }
    std::map<int, HRESULT> results;
    bool failSave = false;
    RectF savedAt;
};

// The box is reference counted, so the owner gives up its reference with Release instead of
// deleting it.
struct BoxRelease {
    void operator()(AnsweringBox* box) const { box->Release(); }
};
using Box = std::unique_ptr<AnsweringBox, BoxRelease>;

Box makeBox()
{
    return Box(new AnsweringBox);
}

CAtlString textOf(IAnnotation4Base* object, int code)
{
    CStringProp value { PROPERTYID(code) };
    object->GetProperty(&value);
    return value.m_Value;
}

int64_t longOf(IAnnotation4Base* object, int code)
{
    CLongProp value { PROPERTYID(code) };
    object->GetProperty(&value);
    return value.m_Value;
}

bool boolOf(IAnnotation4Base* object, int code)
{
    CBoolProp value { PROPERTYID(code) };
    object->GetProperty(&value);
    return value.m_Value;
}

// Source and destination with every copied property set to different values.
void fill(IAnnotation4Base* source, IAnnotation4Base* destination)
{
    source->PutProperty(CStringProp(PROPERTYID(9), L"http://orvan.example/a"));
    source->PutProperty(CStringProp(PROPERTYID(12), L"/s/source.wav"));
    source->PutProperty(CLongProp(PROPERTYID(13), 1));
    source->PutProperty(CBoolProp(PROPERTYID(90), true));
    source->PutProperty(CLongProp(PROPERTYID(4), 100));
    source->put_Rotation(30, nullptr);
    source->PutProperty(CBoolProp(PROPERTYID(50), true));
    source->PutProperty(CBoolProp(PROPERTYID(51), true));
    source->put_RawPosition(10, 20, 110, 220, true);
    source->PutProperty(CBoolProp(PROPERTYID(6), true));
    source->PutProperty(CLongProp(PROPERTYID(5), 3));
    source->PutProperty(CLongProp(PROPERTYID(11), 1));

    destination->PutProperty(CStringProp(PROPERTYID(9), L"http://orvan.example/old"));
    destination->PutProperty(CStringProp(PROPERTYID(12), L"/s/old.wav"));
    // Source and destination both hold 1 here, so kept and copied look the same and a cleared
    // value shows as 0.
    destination->PutProperty(CLongProp(PROPERTYID(13), 1));
    destination->PutProperty(CLongProp(PROPERTYID(4), 200));
    destination->put_RawPosition(0, 0, 5, 5, true);
}

TEST(ReplacingPropertyCopyTest, CopiesWhatTheFlagsAndAnswersAllow)
{
    struct Case {
        const char* name;
        bool position, lock, linkSound;
        std::map<int, HRESULT> sourceResults;
        const wchar_t* link;
        const wchar_t* sound;
        int64_t launch;
        int64_t opacity;
        bool cloner;
        int64_t lockFlags;
        float left;
    };
    // Property 4 shows how strict the answer must be: S_FALSE passes SUCCEEDED, yet the
    // destination keeps 200, so S_OK itself is required. A refused link leaves the old one in
    // place, while a refused sound is cleared and its property 13 falls to 0.
    const Case cases[] = {
        { "all flags false", false, false, false, {}, L"http://orvan.example/old", L"/s/old.wav", 1, 100,
            false, 0, 0 },
        { "all flags true", true, true, true, {}, L"http://orvan.example/a", L"/s/source.wav", 1, 100, true,
            3, 10 },
        { "sound unanswered is cleared", false, false, true, { { 12, E_NOTIMPL }, { 13, E_NOTIMPL } },
            L"http://orvan.example/a", L"", 0, 100, false, 0, 0 },
        { "link unanswered is kept", false, false, true, { { 9, E_NOTIMPL } }, L"http://orvan.example/old",
            L"/s/source.wav", 1, 100, false, 0, 0 },
        { "opacity answered with S_FALSE", false, false, false, { { 4, S_FALSE } },
            L"http://orvan.example/old", L"/s/old.wav", 1, 200, false, 0, 0 },
        { "lock unanswered", false, true, false, { { 5, E_NOTIMPL }, { 6, E_NOTIMPL } },
            L"http://orvan.example/old", L"/s/old.wav", 1, 100, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box source = makeBox();
        Box destination = makeBox();
        fill(source.get(), destination.get());
        source->results = c.sourceResults;
        CAnnotationManipulator::CopyAnnotationProperties(
            source.get(), destination.get(), c.position, c.lock, c.linkSound);
        EXPECT_EQ(textOf(destination.get(), 9), CAtlString(c.link));
        EXPECT_EQ(textOf(destination.get(), 12), CAtlString(c.sound));
        EXPECT_EQ(longOf(destination.get(), 13), c.launch);
        EXPECT_EQ(longOf(destination.get(), 4), c.opacity);
        EXPECT_EQ(boolOf(destination.get(), 6), c.cloner);
        EXPECT_EQ(longOf(destination.get(), 5), c.lockFlags);
        // Follows the lock flag by itself: in the "lock unanswered" case properties 5 and 6 are
        // refused, but this one still arrives as 1.
        EXPECT_EQ(longOf(destination.get(), 11), c.lock ? 1 : 0);
        // Always copied.
        EXPECT_TRUE(boolOf(destination.get(), 90));
        EXPECT_FLOAT_EQ(destination->get_Rotation(), 30);
        EXPECT_TRUE(boolOf(destination.get(), 50));
        EXPECT_TRUE(boolOf(destination.get(), 51));
        // Starts at -1, which no case expects, so a read that set nothing could not pass for 0.
        float left = -1, top, right, bottom;
        destination->get_RawPosition(&left, &top, &right, &bottom);
        EXPECT_FLOAT_EQ(left, c.left);
    }
}

TEST(ReplacingPropertyCopyTest, NullObjectsAreLeftAlone)
{
    Box box = makeBox();
    CAnnotationManipulator::CopyAnnotationProperties(nullptr, box.get(), true, true, true);
    CAnnotationManipulator::CopyAnnotationProperties(box.get(), nullptr, true, true, true);
    EXPECT_EQ(textOf(box.get(), 12), CAtlString());
}

// gtest builds a new fixture for each test, so each starts with an empty folder that is removed
// afterwards. A file that cannot be opened reads as an empty array.
class ReplacingSvgTest : public ::testing::Test {
protected:
    QTemporaryDir folder { QDir::tempPath() + QStringLiteral("/svg-XXXXXX") };
    QString path() const { return folder.path() + QStringLiteral("/object.svg"); }
    COrvanFilePath file() const { return COrvanFilePath(CAtlString(path().toStdWString().c_str())); }
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Edges 100, 50, 300, 150 make an object of 200 by 100. The save must see it at (0, 0), the header
// must carry that size with two decimals, and the old position must be back when the call returns.
TEST_F(ReplacingSvgTest, WritesTheObjectAtTheOriginAndPutsItBack)
{
    Box box = makeBox();
    box->put_RawPosition(100, 50, 300, 150, true);
    ASSERT_EQ(CAnnotationManipulator::SaveAnnotationToSVGFile(box.get(), file(), XSAVE_DEFAULT), S_OK);
    const QByteArray svg = contents();
    EXPECT_TRUE(svg.startsWith("<?xml")) << svg.constData();
    EXPECT_TRUE(svg.contains("<svg width=\"200.00\" height=\"100.00\"><testbox")) << svg.constData();
    EXPECT_TRUE(svg.endsWith("</svg>")) << svg.constData();
    EXPECT_EQ(box->savedAt, RectF(0, 0, 200, 100));
    float left, top, right, bottom;
    box->get_RawPosition(&left, &top, &right, &bottom);
    EXPECT_EQ(RectF(left, top, right - left, bottom - top), RectF(100, 50, 200, 100));
}

TEST_F(ReplacingSvgTest, AFailedSaveLeavesNoFileAndAnEarlierFileUntouched)
{
    Box box = makeBox();
    box->put_RawPosition(100, 50, 300, 150, true);
    box->failSave = true;
    EXPECT_EQ(
        CAnnotationManipulator::SaveAnnotationToSVGFile(box.get(), file(), XSAVE_DEFAULT), E_OUTOFMEMORY);
    EXPECT_FALSE(QFile::exists(path()));
    // Hidden entries are listed too, so a temporary file left behind by the failed save would be
    // found.
    EXPECT_TRUE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    {
        // The inner block closes the file, which flushes its text to disk before the next save
        // runs.
        QFile earlier(path());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    EXPECT_EQ(
        CAnnotationManipulator::SaveAnnotationToSVGFile(box.get(), file(), XSAVE_DEFAULT), E_OUTOFMEMORY);
    EXPECT_EQ(contents(), "earlier");
    float left, top, right, bottom;
    box->get_RawPosition(&left, &top, &right, &bottom);
    EXPECT_EQ(RectF(left, top, right - left, bottom - top), RectF(100, 50, 200, 100));
}

// S_FALSE still passes SUCCEEDED, so a caller that must know whether a file was written has to
// compare with S_OK.
TEST_F(ReplacingSvgTest, NullObjectWritesNothing)
{
    EXPECT_EQ(CAnnotationManipulator::SaveAnnotationToSVGFile(nullptr, file(), XSAVE_DEFAULT), S_FALSE);
    EXPECT_FALSE(QFile::exists(path()));
}

// The parent folders do not exist. A failure of some kind is required, not a particular code.
TEST_F(ReplacingSvgTest, AFolderThatCannotBeWrittenIsReported)
{
    Box box = makeBox();
    const COrvanFilePath missing(
        CAtlString((folder.path() + QStringLiteral("/no/such/x.svg")).toStdWString().c_str()));
    EXPECT_TRUE(FAILED(CAnnotationManipulator::SaveAnnotationToSVGFile(box.get(), missing, XSAVE_DEFAULT)));
}

} // namespace
