// A pen or highlighter stroke copied directly must be the copy that writing
// it and reading it back gives, in every attribute, point and side file.

#include "AnnotationFactory.h"
#include "CAnnotationBase.h"
#include "CAnnotationInkbased.h"
#include "CAnnotationManipulator.h"
#include "CCustomPropertyFilesScope.h"
#include "CLineCapProp.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "GermanProcessLocale.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {

using mosaiq::test::TestWorkingSet;

// Checks two ways of copying a stroke against each other: CopyAnnotationObject, and writing the
// source as XML and reading that back. A case supplies an element and perhaps a change in memory;
// both copies then get new ids, and their text, points, position, type and one custom property are
// compared, before and after a move. The fixture's working set holds one side file, found through
// the id below. The comparison runs in the default locale and in a German one, and a last test
// goes through CloneAnnotation instead.
const char kSideFileId[] = "annotation.withproperties";

// A case whose change is null is copied just as it was read.
struct StrokeCase {
    const char* name;
    // The source's element, read into the working set.
    std::string element;
    // Then changed in memory, as editing leaves a stroke.
    std::function<void(IAnnotation4Base*)> change;
};

// The attributes go into the element as raw XML, so callers escape their values themselves and
// must not repeat fill, points, stroke or stroke-width: a doubled attribute is not well-formed.
std::string Polyline(const std::string& points, const std::string& attributes = std::string())
{
    return "<polyline fill=\"none\" points=\"" + points + "\" stroke=\"#102030\" stroke-width=\"3\" "
        + attributes + "/>";
}

// These coordinates are multiples of 1/8, which a float holds exactly, so cases built on them
// start without rounding error.
const std::string kPoints = "100,100 150.5,120.25 200.125,180 260,140.75 ";

// Several cases aim at rounding to six decimals. Between 8 and 16 neighbouring floats lie about
// 0.00000095 apart, less than a millionth, so two different values can be written alike; from 16
// on the gap is about 0.0000019. The value 0.0078125 is exact in a float and lies midway between
// 0.007812 and 0.007813, so the direction of rounding shows.
std::vector<StrokeCase> Cases()
{
    // Captured by value below, because the change runs after this function has returned.
    const float inf = std::numeric_limits<float>::infinity();
    return {
        { "plain", Polyline(kPoints), nullptr },
        { "drawn at another width", Polyline(kPoints, "OrigWidth=\"4\" thicknessMultiplier=\"2.37\""),
            nullptr },
        { "resized after drawing", Polyline(kPoints),
            [](IAnnotation4Base* s) { s->put_RawPosition(90.3f, 95.7f, 411.1f, 233.9f, false); } },
        { "highlighter", Polyline(kPoints, "hilighter=\"1\" OrigWidth=\"20\" thicknessMultiplier=\"0.5\""),
            nullptr },
        { "comment and side file",
            Polyline(kPoints,
                "comment=\"a &lt;b&gt; &amp; &quot;c&quot; \xC3\xA4\xE2\x82\xAC\" xml:id=\""
                    + std::string(kSideFileId) + "\""),
            nullptr },
        { "locked", Polyline(kPoints, "locked=\"1\" cloner=\"1\""), nullptr },
        { "rotated and flipped",
            Polyline(kPoints,
                "transform=\"rotate(33.37,180,140)scale(-1,1)translate(-360,0)\" "
                "RotationPoint=\"(12.5,-7.25)\""),
            nullptr },
        { "turned in memory", Polyline(kPoints),
            [](IAnnotation4Base* s) { s->put_Rotation(-117.123456f, nullptr); } },
        { "dashed with line ends", Polyline(kPoints, "stroke-dasharray=\"9,9\" opacity=\"0.4\""),
            [](IAnnotation4Base* s) {
                s->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapArrowAnchor));
                s->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapRoundAnchor));
            } },
        { "link and animation",
            Polyline(kPoints,
                "shortcut=\"http://orvan.example/a\" shortcutArea=\"1\" animationType=\"Fade In\" "
                "animationOriginalPositionX=\"40\" animationOriginalPositionY=\"50\""),
            nullptr },
        { "below 16", Polyline("3.3333333,7.1234567 15.9999999,12.345678 8.0000001,9.9999999 "), nullptr },
        { "halfway between millionths", Polyline("0.0078125,0.0234375 1.0078125,-3.5000005 -0.0000001,2 "),
            nullptr },
        { "near the origin", Polyline("0.1,0.2 3.3333333,7.5 15.9999,1 -2.0000004,0 0,15.99 "), nullptr },
        { "one point", Polyline("300,200 "), nullptr },
        { "no points", Polyline(""), nullptr },
        { "huge, held at the page range", Polyline(kPoints),
            [](IAnnotation4Base* s) { s->put_RawPosition(-3e38f, -1e30f, 3e38f, 2e30f, false); } },
        { "not finite", Polyline(kPoints),
            [inf](IAnnotation4Base* s) { s->put_RawPosition(0, 0, inf, inf, false); } },
        { "erased in the middle", Polyline("100,100 120,100 140,100 160,100 180,100 200,100 "),
            [](IAnnotation4Base* s) {
                // The circle's centre lies between the points at x = 140 and x = 160, each 10
                // away, so with a size of 8 it meets the line but none of its points.
                CRect changed;
                s->EraseCircle(tagPOINT { 150, 100 }, 8, &changed);
            } },
    };
}

CComPtr<IAnnotation4Base> Read(const std::string& element, ITempFileManager* workingSet)
{
    IAnnotation4Base* made = nullptr;
    // Stays null when reading fails; the tests assert on that before using the source.
    CComPtr<IAnnotation4Base> object;
    if (SUCCEEDED(
            CXMLAnnotationHelper::CreateAnnotationFromXMLText(element.c_str(), workingSet, &made, false)))
        object.Attach(made);
    return object;
}

// What the copy must equal: written, read back, new ids.
CComPtr<IAnnotation4Base> RoundTripCopy(IAnnotation4Base* source, ITempFileManager* workingSet)
{
    CAtlStringA text;
    if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(source, text, XSAVE_DEFAULT)))
        return {};
    CComPtr<IAnnotation4Base> copy = Read(text.GetString(), workingSet);
    // Replaced after the read, so that reading sees the text exactly as it was written.
    CAnnotationManipulator::GenerateGUIDs(copy);
    return copy;
}

// The direct copy alone, as the cloning makes it.
CComPtr<IAnnotation4Base> DirectCopy(IAnnotation4Base* source, ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> copy = CopyAnnotationObject(source, workingSet);
    // The same call as in RoundTripCopy, so the two ways differ only in how the object is copied.
    CAnnotationManipulator::GenerateGUIDs(copy);
    return copy;
}

CAtlString IdOf(IAnnotation4Base* object)
{
    // The property object carries the number in and the value out.
    CStringProp id(PROPERTYID(71));
    object->GetProperty(&id);
    return id.m_Value;
}

// The written element with its id and the numbers of its line-end markers
// blanked: every copy gets an id of its own, every save new numbers.
std::string WrittenWithoutId(IAnnotation4Base* object)
{
    const std::string text
        = std::regex_replace(inktest::SavedText(object), std::regex("xml:id=\"[^\"]*\""), "xml:id=\"\"");
    // Turns url(#Arrow17) into url(#Arrow): the letters stay, so a different kind of marker still
    // counts as a difference.
    return std::regex_replace(text, std::regex("url\\(#([A-Za-z]+)[0-9]+\\)"), "url(#$1)");
}

// The points as held, in point space, and the point space.
std::vector<float> PointsOf(IAnnotation4Base* object)
{
    std::vector<float> values;
    CAnnotationInkbased* stroke = dynamic_cast<CAnnotationInkbased*>(object);
    if (!stroke)
        return values;
    for (int i = 0; i < stroke->GetNumberOfPoints(); ++i) {
        const PointF p = stroke->GetPoint(i, false, true);
        values.push_back(p.X);
        values.push_back(p.Y);
    }
    // Appended after the points: four points give 8 + 4 = 12 values, a stroke without points just
    // these 4.
    const RectF space = stroke->GetPointSpace();
    values.insert(values.end(), { space.X, space.Y, space.Width, space.Height });
    // The lists are compared with ==, so a NaN in them would fail the test even if both copies
    // held it.
    return values;
}

std::string Property(IAnnotation4Base* object, const wchar_t* name)
{
    CAtlString value;
    // The cast is unchecked: the object must derive from CAnnotationBase. A failed lookup gives a
    // marker text, which keeps a missing property apart from an empty one.
    if (FAILED(static_cast<CAnnotationBase*>(object)->GetCustomProperty(CAtlString(name), value)))
        return "<none>";
    return std::string(MakeUTF8StringWithReplacement(value).GetString());
}

class StrokeCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        // Must hold before the path is built: with an empty folder it would become
        // /annotationmetadata at the root. A fatal failure here also keeps the test body from
        // running.
        ASSERT_FALSE(workingSet.Folder().IsEmptyPath());
        // The side file the source with that id was read with.
        const QString folder
            = QString::fromStdWString(workingSet.Folder().GetDirectoryPathString().GetString())
            + "/annotationmetadata";
        ASSERT_TRUE(QDir().mkpath(folder));
        // Named after the id plus .xml. The file is closed, and its data written out, when this
        // local goes at the end of SetUp.
        QFile file(folder + "/" + kSideFileId + ".xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><customProperties><property name=\"level\">3 &amp; up</property>"
                   "</customProperties>");
    }

    // Every case, copied both ways, written alike before and after the move
    // a duplicate makes.
    void ExpectEveryCaseCopiedAsWrittenAndRead()
    {
        for (const StrokeCase& c : Cases()) {
            SCOPED_TRACE(c.name);
            CComPtr<IAnnotation4Base> source = Read(c.element, &workingSet);
            // ASSERT leaves the function, so the remaining cases are not run; the EXPECT checks
            // below let them go on.
            ASSERT_TRUE(source);
            if (c.change)
                c.change(source);
            // Taken after the change and before both copies, so the later check shows that copying
            // left the source as it was.
            const std::string before = WrittenWithoutId(source);
            CComPtr<IAnnotation4Base> direct = DirectCopy(source, &workingSet);
            CComPtr<IAnnotation4Base> reference = RoundTripCopy(source, &workingSet);
            ASSERT_TRUE(direct);
            ASSERT_TRUE(reference);
            EXPECT_EQ(WrittenWithoutId(source), before);
            EXPECT_EQ(direct->GetAnnotationType(), reference->GetAnnotationType());
            EXPECT_NE(IdOf(direct), IdOf(source));
            // An empty id would also differ from the source's, so it is checked by itself.
            EXPECT_FALSE(IdOf(direct).IsEmpty());
            EXPECT_EQ(WrittenWithoutId(direct), WrittenWithoutId(reference));
            // Compares the copies with each other only; the expected text itself is checked in
            // SideFileIsReadInsideOneListingOfTheFolder.
            EXPECT_EQ(Property(direct, L"level"), Property(reference, L"level"));
            // In memory too, to the bit: the text's six decimals hide a point
            // that was not rounded as reading it rounds.
            EXPECT_EQ(PointsOf(direct), PointsOf(reference));
            RectF a, b;
            direct->get_RawPosition(&a);
            reference->get_RawPosition(&b);
            EXPECT_EQ(a, b);
            // The same move on both brings out state that differs without showing in the first
            // text.
            direct->OffsetBoundingRect(20, 20);
            reference->OffsetBoundingRect(20, 20);
            EXPECT_EQ(WrittenWithoutId(direct), WrittenWithoutId(reference));
        }
    }

    TestWorkingSet workingSet;
};

TEST_F(StrokeCopyTest, DirectCopyEqualsTheWrittenAndReadCopy)
{
    ExpectEveryCaseCopiedAsWrittenAndRead();
}

TEST_F(StrokeCopyTest, DirectCopyEqualsTheWrittenAndReadCopyUnderADecimalComma)
{
    // Lives to the end of the test, so reading, copying and writing happen under it. A number
    // written by this locale would turn 150.5 into 150,5, and the comma already separates x from y
    // in the points.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ExpectEveryCaseCopiedAsWrittenAndRead();
}

TEST_F(StrokeCopyTest, SideFileIsReadInsideOneListingOfTheFolder)
{
    CComPtr<IAnnotation4Base> source
        = Read(Polyline(kPoints, "xml:id=\"" + std::string(kSideFileId) + "\""), &workingSet);
    ASSERT_TRUE(source);
    // Opened after the source is read and kept to the end, so both clones below are made inside
    // it.
    const CCustomPropertyFilesScope scope;
    CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(source, &workingSet);
    ASSERT_TRUE(copy);
    // The side file holds the ampersand as an XML entity; the property has it decoded.
    EXPECT_EQ(Property(copy, L"level"), "3 & up");
    // A stroke with no side file has no properties.
    CComPtr<IAnnotation4Base> plain = Read(Polyline(kPoints), &workingSet);
    CComPtr<IAnnotation4Base> plainCopy = CAnnotationManipulator::CloneAnnotation(plain, &workingSet);
    ASSERT_TRUE(plainCopy);
    EXPECT_EQ(Property(plainCopy, L"level"), "<none>");
}

} // namespace
