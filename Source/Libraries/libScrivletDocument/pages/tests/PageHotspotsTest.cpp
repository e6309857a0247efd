// The 3-D hotspots of a page: values, the list, both XML directions and the
// overlay image through the host's utility.

#include "GXBitmap.h"
#include "IGraphics3DUtil.h"
#include "IORVANXMLWriter.h"
#include "MixedRealityHotspot.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

// Writes the list to an in-memory writer and returns the text as a std::string, so that tests can
// compare the whole output or feed it back to the parser.
std::string PageHotspotsWritten(const CMixedRealityHotspot& list)
{
    CComPtr<IORVANXMLWriter> writer;
    // The creator fills the raw pointer inside the smart pointer, so the writer is released when
    // the helper returns. The check is EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    // SaveToXML reports success as 1, unlike the S_OK of the creator, so the two results must not
    // be tested alike.
    EXPECT_EQ(1, list.SaveToXML(writer));
    const CAtlStringA text = writer->get_output();
    // The length is passed along, so the comparison covers the whole output and does not stop at a
    // zero byte.
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// The same for one hotspot, without the enclosing list element and its enable flag.
std::string PageHotspotWritten(const CHotspot& hotspot)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_EQ(1, hotspot.SaveToXML(writer));
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// Lets the list tests make hotspots that share a place and differ in the comment, which tells the
// two ways of removing apart.
CHotspot PageHotspotsMake(float x, float y, float z, const wchar_t* comment)
{
    CHotspot hotspot(x, y, z);
    hotspot.m_strComment = comment;
    return hotspot;
}

// Stands in for the host's utility: it hands out one fixed image and counts the requests, so a
// test can tell a fresh request from none.
class PageHotspotsUtility : public IGraphics3DUtil {
public:
    boost::shared_ptr<GXImage> GetOverlayImage() override
    {
        ++calls;
        return image;
    }
    // The overlay test compares this pointer and not the pixels, so the size has no bearing on the
    // result.
    boost::shared_ptr<GXImage> image { new GXBitmap(4, 3) };
    int calls = 0;
};

} // namespace

TEST(PageHotspotsValueTest, ConstructorsCopiesAndExactComparison)
{
    const CHotspot none;
    EXPECT_TRUE(none.IsEqual(0, 0, 0));
    EXPECT_TRUE(none.m_strComment.IsEmpty() && none.m_strSoundLink.IsEmpty() && none.m_strLink.IsEmpty());

    const float xyz[3] = { 1.5f, -2, 3 };
    CHotspot fromArray(xyz);
    EXPECT_TRUE(fromArray.IsEqual(xyz));
    // 3.0001f and 3 are different floats, so a comparison with a tolerance of that size would fail
    // here.
    EXPECT_FALSE(fromArray.IsEqual(1.5f, -2, 3.0001f));
    fromArray.m_strLink = L"https://orvan.example/a";
    CHotspot copy(fromArray);
    EXPECT_TRUE(copy == fromArray);
    copy.m_strLink = L"https://orvan.example/A";
    EXPECT_TRUE(copy != fromArray) << "texts compare case-sensitively";
    copy = fromArray;
    EXPECT_TRUE(copy == fromArray);

    // NaN is unequal to itself, so a hotspot holding one does not even equal the same object:
    // operator== must not take a shortcut by comparing addresses.
    const CHotspot notANumber(std::nanf(""), 0, 0);
    EXPECT_FALSE(notANumber.IsEqual(std::nanf(""), 0, 0));
    EXPECT_FALSE(notANumber == notANumber);
}

TEST(PageHotspotsListTest, AddRemoveAndGet)
{
    CMixedRealityHotspot list;
    EXPECT_FALSE(list.IsEnable());
    // Three hotspots at one place, told apart by their comments, show which entry each kind of
    // removal picks.
    list.AddHotspot(PageHotspotsMake(1, 2, 3, L"first"));
    list.AddHotspot(PageHotspotsMake(1, 2, 3, L"second"));
    list.AddHotspot(PageHotspotsMake(1, 2, 3, L"third"));
    const float other[3] = { 4, 5, 6 };
    list.AddHotspot(other);
    ASSERT_EQ(4, list.GetHotspotNumber());

    // One entry goes, not every entry at that place: 4 become 3, and "second" moves up to index 0.
    list.RemoveHotspot(1, 2, 3);
    ASSERT_EQ(3, list.GetHotspotNumber());
    EXPECT_EQ(CAtlString(L"second"), list.GetHotspot(0).m_strComment) << "coordinates remove the first";

    // "second" stands earlier at the same place but has another comment, so it is passed over and
    // "third" goes.
    list.RemoveHotspot(PageHotspotsMake(1, 2, 3, L"third"));
    ASSERT_EQ(2, list.GetHotspotNumber());
    EXPECT_EQ(CAtlString(L"second"), list.GetHotspot(0).m_strComment) << "a hotspot removes the matching one";
    EXPECT_TRUE(list.GetHotspot(1).IsEqual(other));

    // Neither call finds a match: nothing stands at 9,9,9, and the hotspot at 4,5,6 has no
    // comment.
    list.RemoveHotspot(9, 9, 9);
    list.RemoveHotspot(PageHotspotsMake(4, 5, 6, L"no such comment"));
    EXPECT_EQ(2, list.GetHotspotNumber());

    // With two hotspots left, 2 is the first index past the end. Such an index yields a default
    // hotspot, not a failure.
    for (int index : { -1, 2, 1000 }) {
        const CHotspot outside = list.GetHotspot(index);
        EXPECT_TRUE(outside.IsEqual(0, 0, 0) && outside.m_strComment.IsEmpty()) << index;
    }

    // Copies are independent, and assignment replaces every hotspot.
    CMixedRealityHotspot copy(list);
    copy.SetEnable(true);
    copy.AddHotspot(7, 8, 9);
    EXPECT_EQ(2, list.GetHotspotNumber());
    EXPECT_FALSE(list.IsEnable());
    // Appending would give 2 + 3 = 5 hotspots. The count of 3 shows replacement, and the enable
    // flag comes along.
    list = copy;
    EXPECT_EQ(3, list.GetHotspotNumber());
    EXPECT_TRUE(list.IsEnable());
}

TEST(PageHotspotsXmlTest, WritesCoordinatesAndOnlyTheTextsGiven)
{
    // Coordinates are written with six decimals, and a text that is empty gets no attribute.
    EXPECT_EQ("<hotspot>1.500000,2.000000,0.000000</hotspot>", PageHotspotWritten(CHotspot(1.5f, 2, 0)));

    CHotspot full(-1, 0.25f, 3);
    full.m_strComment = L"Gr\u00fc\u00dfe <b>";
    full.m_strLink = L"https://orvan.example/?a=1&b=2";
    // The literal is split after \x9f because a hex escape swallows every hex digit that follows,
    // and the "e" of the word would be one.
    EXPECT_EQ(
        "<hotspot comment=\"Gr\xc3\xbc\xc3\x9f"
        "e &lt;b&gt;\" link=\"https://orvan.example/?a=1&amp;b=2\">-1.000000,0.250000,3.000000</hotspot>",
        PageHotspotWritten(full));

    // The flag is written even for a list that was never enabled, as 0.
    CMixedRealityHotspot list;
    list.AddHotspot(1, 2, 3);
    EXPECT_EQ("<mixedreality_hotspot hotspot_enable=\"0\"><hotspot>1.000000,2.000000,3.000000</hotspot>"
              "</mixedreality_hotspot>",
        PageHotspotsWritten(list));
}

TEST(PageHotspotsXmlTest, ReadsBackAndAppends)
{
    CMixedRealityHotspot source;
    source.SetEnable(true);
    CHotspot full(-1, 0.25f, 3);
    full.m_strComment = L"Gr\u00fc\u00dfe";
    full.m_strSoundLink = L"sounds/a.mp3";
    full.m_strLink = L"https://orvan.example/";
    source.AddHotspot(full);
    source.AddHotspot(4, 5, 6);

    TiXmlDocument document;
    document.Parse(PageHotspotsWritten(source).c_str());
    CMixedRealityHotspot read;
    read.AddHotspot(9, 9, 9);
    ASSERT_TRUE(read.LoadFromXML(document.RootElement()));
    EXPECT_TRUE(read.IsEnable());
    ASSERT_EQ(3, read.GetHotspotNumber());
    EXPECT_TRUE(read.GetHotspot(0).IsEqual(9, 9, 9)) << "loading appends";
    // Equality covers the texts as well as the place. The coordinates survive exactly because -1,
    // 0.25 and 3 fit into six decimals without rounding.
    EXPECT_TRUE(read.GetHotspot(1) == full);
    EXPECT_TRUE(read.GetHotspot(2).IsEqual(4, 5, 6));
}

TEST(PageHotspotsXmlTest, BadHotspotsAreSkippedAndTheFlagKept)
{
    TiXmlDocument document;
    // Just the last entry is a good one: the others lack a number, have no text, hold a value that
    // is not finite, or carry another element name. 1e39 belongs here because it is beyond the
    // largest float, about 3.4e38.
    document.Parse("<mixedreality_hotspot>"
                   "<hotspot>1,2</hotspot>"
                   "<hotspot comment=\"empty\"/>"
                   // No place: written back as "nan" and "inf", drawn nowhere.
                   "<hotspot>nan,inf,1e39</hotspot>"
                   "<hotspot>1,2,1e39</hotspot>"
                   "<hotspot>-inf,0,0</hotspot>"
                   "<hotspot>0,nan,0</hotspot>"
                   "<spot>7,8,9</spot>"
                   "<hotspot>4,5,6</hotspot>"
                   "</mixedreality_hotspot>");
    CMixedRealityHotspot list;
    list.SetEnable(true);
    ASSERT_TRUE(list.LoadFromXML(document.RootElement()));
    EXPECT_TRUE(list.IsEnable()) << "no hotspot_enable keeps the flag";
    ASSERT_EQ(1, list.GetHotspotNumber());
    EXPECT_TRUE(list.GetHotspot(0).IsEqual(4, 5, 6));

    TiXmlDocument off;
    off.Parse("<mixedreality_hotspot hotspot_enable=\"0\"><hotspot>1,2</hotspot></mixedreality_hotspot>");
    // The flag is taken over although the load returns false for want of a good hotspot, so false
    // does not mean that the list is unchanged.
    EXPECT_FALSE(list.LoadFromXML(off.RootElement()));
    EXPECT_FALSE(list.IsEnable());
    EXPECT_FALSE(list.LoadFromXML(nullptr));
}

TEST(PageHotspotsXmlTest, OneHotspotOfAnotherNameOrWithoutTextIsFalse)
{
    TiXmlDocument document;
    document.Parse("<r><spot comment=\"c\">1,2,3</spot><hotspot comment=\"kept\" link=\"l\"/></r>");
    // Coordinates other than zero show whether a failed load resets them.
    CHotspot hotspot(7, 8, 9);
    EXPECT_FALSE(hotspot.LoadFromXML(document.RootElement()->FirstChildElement("spot")));
    EXPECT_TRUE(hotspot.m_strComment.IsEmpty()) << "another name changes nothing";
    // The right name without text: the attributes are taken over before the missing coordinates
    // make the load fail, while the old place stays.
    EXPECT_FALSE(hotspot.LoadFromXML(document.RootElement()->FirstChildElement("hotspot")));
    EXPECT_EQ(CAtlString(L"kept"), hotspot.m_strComment);
    EXPECT_EQ(CAtlString(L"l"), hotspot.m_strLink);
    EXPECT_TRUE(hotspot.IsEqual(7, 8, 9));
    EXPECT_FALSE(hotspot.LoadFromXML(nullptr));
}

TEST(PageHotspotsOverlayTest, ComesFromTheAttachedUtility)
{
    const CMixedRealityHotspot list;
    // The attachment belongs to no single list, so the test first clears whatever an earlier one
    // may have left.
    AttachGraphics3DUtilToMixedRealityHotspot(nullptr);
    EXPECT_FALSE(list.GetOverlayImage());

    // The utility lives on the stack and must be detached before the test ends, or later calls
    // would reach a destroyed object.
    PageHotspotsUtility utility;
    AttachGraphics3DUtilToMixedRealityHotspot(&utility);
    EXPECT_EQ(utility.image, list.GetOverlayImage());
    EXPECT_EQ(1, utility.calls);
    AttachGraphics3DUtilToMixedRealityHotspot(nullptr);
    // With the utility detached the list does not fall back on an image it got before, and the
    // call count stays at 1.
    EXPECT_FALSE(list.GetOverlayImage());
    EXPECT_EQ(1, utility.calls);
}
