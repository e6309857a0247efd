/*
 * Checks the attributes that annotation objects have in common: which save flavour writes them,
 * how they are read, and what missing, malformed or out-of-range text does. ProbeBox opens the
 * protected fields of a test box, Save turns a box into text, Parsed parses that text, and
 * RoundTrip and LoadText load text into a fresh box whose fields are then compared. The last tests
 * cover files embedded as base64 text; decoding creates real temporary files, which the tests
 * delete themselves.
 */
#include "CAnnotationBase.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "CommaLocale.h"
#include "IORVANXMLWriter.h"
#include "TestBox.h"
#include "TiXmlHelper.h"

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

// A box whose protected state the tests set and read.
class ProbeBox : public TestBox {
public:
    using TestBox::m_bCloner;
    using TestBox::m_bFlippedHorizontally;
    using TestBox::m_bFlippedVertically;
    using TestBox::m_bVisible;
    using TestBox::m_fAnimationOriginX;
    using TestBox::m_fAnimationOriginY;
    using TestBox::m_fRotation;
    using TestBox::m_nAnimationOccurs;
    using TestBox::m_nAnimationOptions;
    using TestBox::m_nAnimationRepeats;
    using TestBox::m_nAnimationSpeed;
    using TestBox::m_nDownloadTag;
    using TestBox::m_nLinkLaunchMode;
    using TestBox::m_nLockFlags;
    using TestBox::m_nOpacity;
    using TestBox::m_ptRotation;
    using TestBox::m_rcBounds;
    using TestBox::m_strAnimationPath;
    using TestBox::m_strAnimationType;
    using TestBox::m_strComment;
    using TestBox::m_strId;
    using TestBox::m_strMetadataToken;
    using TestBox::m_strOnClick;
    using TestBox::m_strOnMouseDown;
    using TestBox::m_strShortcut;
    using TestBox::m_strSoundToken;
    using TestBox::TestBox;
};

// Boxes are reference counted, so the unique_ptr must call Release and not delete.
struct BoxReleaser {
    void operator()(IAnnotation4Base* box) const { box->Release(); }
};
using Box = std::unique_ptr<ProbeBox, BoxReleaser>;

Box MakeBox(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    // The reference a new box starts with becomes the one the unique_ptr holds, so no AddRef is
    // needed.
    return Box(new ProbeBox(type));
}

std::string Save(ProbeBox& box, XSAVE flavour)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    box.SaveToXML(flavour, writer, 0);
    // Copied into a std::string, since the writer goes away when this function returns.
    return writer->get_output().GetString();
}

// The saved element, parsed again.
struct Parsed {
    // Owns the element tree. The element pointer and the strings returned by Attr point into it,
    // so they are valid only as long as this object lives.
    boost::shared_ptr<TiXmlDocument> document { new TiXmlDocument };
    TiXmlElement* element = nullptr;
    explicit Parsed(const std::string& text)
    {
        // A parse failure is recorded but does not stop the test. Attr copes with an element that
        // is null by answering null.
        EXPECT_EQ(S_OK, TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.c_str())) << text;
        element = document->RootElement();
    }
    const char* Attr(const char* name) const { return element ? element->Attribute(name) : nullptr; }
    bool Has(const char* name) const { return Attr(name) != nullptr; }
};

// Loading into a fresh box means that nothing can be left over from the saved one. The type
// applies to the fresh box alone, so it must be passed when the saved box is not a raster image.
Box RoundTrip(ProbeBox& box, XSAVE flavour = XSAVE_DEFAULT, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    Parsed parsed(Save(box, flavour));
    Box fresh = MakeBox(type);
    EXPECT_EQ(S_OK, fresh->LoadFromXML(parsed.element));
    return fresh;
}

Box LoadText(const char* text, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    Parsed parsed(text);
    Box box = MakeBox(type);
    EXPECT_EQ(S_OK, box->LoadFromXML(parsed.element));
    return box;
}

TEST(CommonAttributesTest, DefaultBoxGoldenText)
{
    auto box = MakeBox();
    std::string text = Save(*box, XSAVE_DEFAULT);
    // The id differs from box to box, so it is swapped for a fixed word before the texts are
    // compared.
    const std::string id = MakeUTF8StringFromUnicodeString(box->m_strId).GetString();
    const size_t at = text.find(id);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, id.size(), "ID");
    // The default box is 640 by 480 at the origin, which puts both the rotation point and the
    // centre in the transform at (320, 240). Line breaks at the end of the text are cut off before
    // comparing.
    EXPECT_EQ("<testbox RotationPoint=\"(320.000000,240.000000)\" transform=\"rotate(0.00,320.00,240.00)\" "
              "xml:id=\"ID\" visible=\"1\"/>",
        text.substr(0, text.find_last_not_of("\r\n") + 1));
}

// Which flavour and type write which attributes.
TEST(CommonAttributesTest, AttributesByFlavourAndType)
{
    struct Row {
        XSAVE flavour;
        ANNOTATION_TYPE type;
        bool metadata, shortcut, sound;
        const char* transform; // null: none
    };
    // Gallery items drop the metadata, the web export drops the shortcut pair, and the two legacy
    // flavours drop the sound pair. A metafile uses zwk_transform except in the web export, and a
    // text has no transform under either name.
    const Row rows[] = {
        { XSAVE_DEFAULT, ANNOTATION_RASTERIMAGE, true, true, true, "transform" },
        { XSAVE_LEGACY1, ANNOTATION_RASTERIMAGE, true, true, false, "transform" },
        { XSAVE_LEGACY2, ANNOTATION_RASTERIMAGE, true, true, false, "transform" },
        { XSAVE_CACHEDFILES, ANNOTATION_RASTERIMAGE, true, true, true, "transform" },
        { XSAVE_WEBEXPORT, ANNOTATION_RASTERIMAGE, true, false, true, "transform" },
        { XSAVE_GALLERYITEM, ANNOTATION_RASTERIMAGE, false, true, true, "transform" },
        { XSAVE_RECOVERY, ANNOTATION_RASTERIMAGE, true, true, true, "transform" },
        { XSAVE_DEFAULT, ANNOTATION_METAFILE, true, true, true, "zwk_transform" },
        { XSAVE_GALLERYITEM, ANNOTATION_METAFILE, false, true, true, "zwk_transform" },
        { XSAVE_WEBEXPORT, ANNOTATION_METAFILE, true, false, true, "transform" },
        { XSAVE_DEFAULT, ANNOTATION_TEXT, true, true, true, nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "flavour " << row.flavour << " type " << row.type);
        auto box = MakeBox(row.type);
        // All three are filled in, so an absent attribute can be put down to the flavour or the
        // type and not to an empty value.
        box->m_strMetadataToken = L"meta";
        box->m_strShortcut = L"http://example.org/";
        box->m_strSoundToken = L"sound.mp3";
        Parsed p(Save(*box, row.flavour));
        EXPECT_EQ(row.metadata, p.Has("metadatatoken"));
        EXPECT_EQ(row.shortcut, p.Has("shortcut"));
        EXPECT_EQ(row.shortcut, p.Has("shortcutArea"));
        EXPECT_EQ(row.sound, p.Has("soundtoken"));
        EXPECT_EQ(row.sound, p.Has("soundlaunch"));
        // The null check has to come first, because a std::string cannot be made from a null
        // pointer.
        const bool zwk = row.transform && std::string(row.transform) == "zwk_transform";
        EXPECT_EQ(zwk, p.Has("zwk_transform"));
        // The two names exclude each other: a row that expects zwk_transform also requires that
        // transform is absent.
        EXPECT_EQ(row.transform && !zwk, p.Has("transform"));
        EXPECT_TRUE(p.Has("RotationPoint"));
        EXPECT_TRUE(p.Has("visible"));
    }
}

TEST(CommonAttributesTest, OpacityRoundTrips)
{
    struct Row {
        const wchar_t* animation;
        LONG opacity;
        const char* written; // null: no attribute
        LONG loaded;
    };
    // 128 / 255 is about 0.502 and is written as 0.50; 0.50 * 255 is 127.5, cut to 127, so one
    // step is lost on the way. Full opacity is not written and reads back as 255. A box that fades
    // in is saved as 0.02, for 200 as well as 255, which loads as 5, and the name is matched
    // whatever its case. Fading out writes nothing, so the 100 is not kept.
    const Row rows[] = {
        { L"", 128, "0.50", 127 },
        { L"", 255, nullptr, 255 },
        { L"", 0, "0.00", 0 },
        { L"Fade In", 200, "0.02", 5 },
        { L"fade in", 255, "0.02", 5 },
        { L"Fade Out", 100, nullptr, 255 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.opacity);
        auto box = MakeBox();
        box->m_strAnimationType = row.animation;
        box->m_nOpacity = row.opacity;
        Parsed p(Save(*box, XSAVE_DEFAULT));
        if (row.written)
            EXPECT_STREQ(row.written, p.Attr("opacity"));
        else
            EXPECT_FALSE(p.Has("opacity"));
        EXPECT_EQ(row.loaded, RoundTrip(*box)->m_nOpacity);
    }
}

// Opacity from a file is clamped; non-finite values count as absent.
TEST(CommonAttributesTest, OpacityFromFileIsBounded)
{
    struct Row {
        const char* xml;
        LONG opacity;
    };
    // Finite numbers are clamped, so 5 gives 255 and -2 gives 0, but inf counts as absent and does
    // not become 255. The stroke-opacity steps in when opacity is absent or not finite: 0.2 * 255
    // = 51. Text that is no number reads as 0, not as absent.
    const Row rows[] = {
        { "<testbox opacity=\"5\"/>", 255 },
        { "<testbox opacity=\"-2\"/>", 0 },
        { "<testbox opacity=\"0.5\"/>", 127 },
        { "<testbox opacity=\"1\"/>", 255 },
        { "<testbox opacity=\"nan\"/>", 42 },
        { "<testbox opacity=\"inf\"/>", 42 },
        { "<testbox opacity=\"nan\" stroke-opacity=\"0.2\"/>", 51 },
        { "<testbox stroke-opacity=\"0.2\"/>", 51 },
        { "<testbox opacity=\"abc\"/>", 0 },
        { "<testbox/>", 42 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        Parsed parsed(row.xml);
        auto box = MakeBox();
        // No usable opacity in any row works out to 42, so finding it afterwards shows that the
        // load left the field alone.
        box->m_nOpacity = 42;
        EXPECT_EQ(S_OK, box->LoadFromXML(parsed.element));
        EXPECT_EQ(row.opacity, box->m_nOpacity);
    }
}

TEST(CommonAttributesTest, LockedClonerAndIds)
{
    // A 1 is not kept as it stands but loads as 30, while 4 loads unchanged. Text that is no
    // number gives 0.
    EXPECT_EQ(30, LoadText("<testbox locked=\"1\"/>")->m_nLockFlags);
    EXPECT_EQ(4, LoadText("<testbox locked=\"4\"/>")->m_nLockFlags);
    EXPECT_EQ(0, LoadText("<testbox locked=\"x\"/>")->m_nLockFlags);
    EXPECT_TRUE(LoadText("<testbox cloner=\"1\"/>")->m_bCloner);
    EXPECT_FALSE(LoadText("<testbox/>")->m_bCloner);

    auto box = MakeBox();
    box->m_nLockFlags = 4;
    box->m_bCloner = true;
    // Letters outside ASCII show that the text survives the conversion between wide characters and
    // the saved form.
    box->m_strComment = L"Grüße";
    Parsed p(Save(*box, XSAVE_DEFAULT));
    EXPECT_STREQ("4", p.Attr("locked"));
    EXPECT_STREQ("1", p.Attr("cloner"));
    auto back = RoundTrip(*box);
    EXPECT_EQ(4, back->m_nLockFlags);
    EXPECT_TRUE(back->m_bCloner);
    EXPECT_EQ(CAtlString(L"Grüße"), back->m_strComment);
    // The id comes from the text, so the fresh box gives up the one it was made with.
    EXPECT_EQ(box->m_strId, back->m_strId);
}

TEST(CommonAttributesTest, TransformText)
{
    auto box = MakeBox();
    box->m_rcBounds = RectF(0.7f, 0, 200, 80); // centre (100.7, 40)
    box->m_bFlippedHorizontally = true;
    // Mirroring is a scale followed by a shift back into place. Twice the centre x would be 201.4,
    // but the shift is 200: the fraction is dropped before the doubling.
    EXPECT_STREQ("rotate(0.00,100.70,40.00)scale(-1,1)translate(-200,0)", box->FormatTransform().GetString());
    box->m_bFlippedHorizontally = false;
    box->m_bFlippedVertically = true;
    box->m_fRotation = 30;
    // The vertical shift is twice the centre y, 2 * 40 = 80. The rotation stays in front of the
    // scale.
    EXPECT_STREQ("rotate(30.00,100.70,40.00)scale(1,-1)translate(0,-80)", box->FormatTransform().GetString());

    auto back = RoundTrip(*box);
    EXPECT_FLOAT_EQ(30.0f, back->m_fRotation);
    EXPECT_FALSE(back->m_bFlippedHorizontally);
    EXPECT_TRUE(back->m_bFlippedVertically);

    // Both legacy flavours ask for the special save while the box is mirrored. At the last check
    // the rotation is still 30, so a rotation alone does not call for it.
    EXPECT_TRUE(box->NeedsLegacySave(XSAVE_LEGACY1));
    EXPECT_TRUE(box->NeedsLegacySave(XSAVE_LEGACY2));
    EXPECT_FALSE(box->NeedsLegacySave(XSAVE_DEFAULT));
    box->m_bFlippedVertically = false;
    EXPECT_FALSE(box->NeedsLegacySave(XSAVE_LEGACY2));
}

TEST(CommonAttributesTest, TransformReadingByElementAndBadNumbers)
{
    // A text element keeps its own rotation.
    {
        Parsed parsed("<text transform=\"rotate(45,0,0)\"/>");
        auto box = MakeBox(ANNOTATION_TEXT);
        box->m_fRotation = 10;
        EXPECT_EQ(S_OK, box->LoadFromXML(parsed.element));
        // The 10 set beforehand stays: a text neither takes the 45 from the transform nor falls
        // back to 0.
        EXPECT_FLOAT_EQ(10.0f, box->m_fRotation);
    }
    struct Row {
        const char* xml;
        float angle;
        bool mirrored;
    };
    // A missing transform resets the box to no rotation and no mirroring. An angle that is not
    // finite discards the whole transform, so the scale that follows nan has no effect either.
    const Row rows[] = {
        { "<testbox transform=\"rotate(45,0,0)scale(-1,1)\"/>", 45, true },
        { "<testbox/>", 0, false },
        { "<testbox transform=\"rotate(nan,0,0)scale(-1,1)\"/>", 0, false },
        { "<testbox transform=\"rotate(inf,0,0)\"/>", 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        Parsed parsed(row.xml);
        auto box = MakeBox();
        // The box starts with an angle that no row expects and with the opposite mirroring, so a
        // load that changes nothing fails in every row.
        box->m_fRotation = 10;
        box->m_bFlippedHorizontally = !row.mirrored;
        EXPECT_EQ(S_OK, box->LoadFromXML(parsed.element));
        EXPECT_FLOAT_EQ(row.angle, box->m_fRotation);
        EXPECT_EQ(row.mirrored, box->m_bFlippedHorizontally);
    }
}

TEST(CommonAttributesTest, RotationPoint)
{
    struct Row {
        const char* xml;
        float x, y;
    };
    // The parentheses are required. One number that is not finite rejects the whole point, so
    // (nan,30) does not set y to 30 but leaves (1, 2). Letters are read as 0, which makes (abc,7)
    // a valid point at (0, 7).
    const Row rows[] = {
        { "<testbox RotationPoint=\"(12.5,30)\"/>", 12.5f, 30 },
        { "<testbox RotationPoint=\"12.5,30\"/>", 1, 2 },
        { "<testbox RotationPoint=\"(nan,30)\"/>", 1, 2 },
        { "<testbox RotationPoint=\"(inf,inf)\"/>", 1, 2 },
        { "<testbox RotationPoint=\"(abc,7)\"/>", 0, 7 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        Parsed parsed(row.xml);
        auto box = MakeBox();
        box->m_ptRotation = PointF(1, 2);
        EXPECT_EQ(S_OK, box->LoadFromXML(parsed.element));
        EXPECT_FLOAT_EQ(row.x, box->m_ptRotation.X);
        EXPECT_FLOAT_EQ(row.y, box->m_ptRotation.Y);
    }
    auto box = MakeBox();
    box->m_ptRotation = PointF(-3.25f, 8);
    // Both -3.25 and 8 are exact as floats and fit into six decimals, so comparing for equality
    // works here.
    EXPECT_EQ(PointF(-3.25f, 8), RoundTrip(*box)->m_ptRotation);
}

TEST(CommonAttributesTest, AnimationOrigin)
{
    auto box = LoadText("<testbox animationOriginalPositionX=\"50\"/>");
    EXPECT_FLOAT_EQ(50.0f, box->m_fAnimationOriginX);
    // Giving one coordinate sets the other to 0; it does not stay unset.
    EXPECT_FLOAT_EQ(0.0f, box->m_fAnimationOriginY);
    // Loading an origin also moves the box there, while the size stays 640 by 480.
    EXPECT_EQ(RectF(50, 0, 640, 480), box->m_rcBounds);

    // Tables never keep an origin.
    auto table = LoadText(
        "<testbox animationOriginalPositionX=\"50\" animationOriginalPositionY=\"9\"/>", ANNOTATION_TABLE);
    EXPECT_EQ(CAnnotationBase::UnsetCoordinate, table->m_fAnimationOriginX);
    EXPECT_EQ(CAnnotationBase::UnsetCoordinate, table->m_fAnimationOriginY);
    // As the origin is dropped, the table is not moved either.
    EXPECT_EQ(RectF(0, 0, 640, 480), table->m_rcBounds);

    auto none = LoadText("<testbox/>");
    EXPECT_EQ(CAnnotationBase::UnsetCoordinate, none->m_fAnimationOriginX);

    Parsed p(Save(*box, XSAVE_DEFAULT));
    EXPECT_STREQ("50", p.Attr("animationOriginalPositionX"));
    // The coordinate that was missing from the text has become a real 0 and is now written out.
    EXPECT_STREQ("0", p.Attr("animationOriginalPositionY"));
}

TEST(CommonAttributesTest, DecimalPointsWhateverTheLocale)
{
    // Declared first and kept to the end of the test, so that saving and loading both run while it
    // is alive.
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale here";
    auto box = MakeBox();
    box->m_rcBounds = RectF(0.5f, 0, 200, 80);
    box->m_ptRotation = PointF(12.5f, 30);
    box->m_nOpacity = 128;
    Parsed p(Save(*box, XSAVE_DEFAULT));
    // Formatting that follows a decimal-comma locale would give 12,500000, and the comma between
    // the two numbers could no longer be told from the one inside them.
    EXPECT_STREQ("(12.500000,30.000000)", p.Attr("RotationPoint"));
    EXPECT_STREQ("rotate(0.00,100.50,40.00)", p.Attr("transform"));
    auto back = RoundTrip(*box);
    EXPECT_EQ(PointF(12.5f, 30), back->m_ptRotation);
    EXPECT_EQ(127, back->m_nOpacity);
}

// The web export wraps a linked object in a link element; other flavours and
// objects without a link write nothing around it.
TEST(CommonAttributesTest, LinkWrappersOnlyInWebExport)
{
    const struct {
        XSAVE flavour;
        const wchar_t* shortcut;
        bool wrapped;
    } rows[] = {
        { XSAVE_WEBEXPORT, L"http://example.org/", true },
        { XSAVE_DEFAULT, L"http://example.org/", false },
        { XSAVE_WEBEXPORT, L"", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flavour);
        auto box = MakeBox();
        box->m_strShortcut = row.shortcut;
        box->m_nLinkLaunchMode = 1;
        CComPtr<IORVANXMLWriter> writer;
        ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
        // The start tag, the object and the end tag go to the same writer in this order, so the
        // link encloses the object. Both link calls return S_OK even when there is nothing to
        // write.
        EXPECT_EQ(S_OK, box->WriteStartLinkTagIfNeeded(row.flavour, writer, 0));
        box->SaveToXML(row.flavour, writer, 0);
        EXPECT_EQ(S_OK, box->WriteEndLinkTagIfNeeded(row.flavour, writer, 0));
        const std::string text = writer->get_output().GetString();
        // With position 0, rfind can match only at the very start, so this asks whether the text
        // begins with the link.
        EXPECT_EQ(row.wrapped, text.rfind("<a", 0) == 0) << text;
        EXPECT_EQ(row.wrapped, text.find("</a>") != std::string::npos) << text;
    }
}

TEST(CommonAttributesTest, EventsAnimationAndVisibilityRoundTrip)
{
    auto box = MakeBox();
    Parsed plain(Save(*box, XSAVE_DEFAULT));
    // An untouched box leaves these out, so their absence in a file means the default.
    for (const char* absent : { "onclick", "animationSpeed", "animationOptions", "animationOccurs",
             "animationRepeats", "downloadtag", "locked", "cloner", "opacity", "comment" })
        EXPECT_FALSE(plain.Has(absent)) << absent;

    box->m_strOnClick = L"go()";
    box->m_strOnMouseDown = L"down()";
    box->m_strAnimationType = L"Spin";
    box->m_strAnimationPath = L"M0 0";
    // A speed of 0 is a real value and is written, whereas the untouched box above has no such
    // attribute. The unset state must therefore be told apart from 0.
    box->m_nAnimationSpeed = 0;
    box->m_nAnimationOptions = 2;
    box->m_nAnimationOccurs = 1;
    // Likewise, -1 is written and read back as a count of its own and is not taken as unset.
    box->m_nAnimationRepeats = -1;
    box->m_nDownloadTag = 7;
    box->m_bVisible = false;
    Parsed p(Save(*box, XSAVE_DEFAULT));
    EXPECT_STREQ("0", p.Attr("animationSpeed"));
    EXPECT_STREQ("-1", p.Attr("animationRepeats"));
    EXPECT_STREQ("0", p.Attr("visible"));
    auto back = RoundTrip(*box);
    EXPECT_EQ(CAtlString(L"go()"), back->m_strOnClick);
    EXPECT_EQ(CAtlString(L"down()"), back->m_strOnMouseDown);
    EXPECT_EQ(CAtlString(L"Spin"), back->m_strAnimationType);
    EXPECT_EQ(CAtlString(L"M0 0"), back->m_strAnimationPath);
    EXPECT_EQ(0, back->m_nAnimationSpeed);
    EXPECT_EQ(2, back->m_nAnimationOptions);
    EXPECT_EQ(1, back->m_nAnimationOccurs);
    EXPECT_EQ(-1, back->m_nAnimationRepeats);
    EXPECT_EQ(7, back->m_nDownloadTag);
    EXPECT_FALSE(back->m_bVisible);
}

// Objects that can be disguised write their disguise state.
// Every common attribute a page may carry is read, and written back as it
// was read.
TEST(CommonAttributesTest, EveryAttributeReadsBackAsWritten)
{
    class DisguisableBox : public ProbeBox {
    public:
        // Makes the box write and read the disguise attributes as well, so the text below can
        // include them.
        bool CanDisguise() const override { return true; }
    };
    // The numbers have to agree with each other for the text to come back unchanged. The origin
    // (100, 50) moves the 640 by 480 box, which puts its centre at (420, 290), and the mirror
    // shift is 2 * 420 = 840. Opacity 0.50 loads as 127, and 127 / 255 is about 0.498, written as
    // 0.50 again.
    const char* const text
        = "<testbox snaptohint=\"hint\" comment=\"c\" metadatatoken=\"m\" "
          "shortcut=\"page://p2\" shortcutArea=\"1\" RotationPoint=\"(12.500000,30.000000)\" "
          "transform=\"rotate(15.00,420.00,290.00)scale(-1,1)translate(-840,0)\" "
          "opacity=\"0.50\" locked=\"6\" cloner=\"1\" ExternalData=\"ext\" "
          "soundtoken=\"s.mp3\" soundlaunch=\"1\" onclick=\"a()\" onmouseup=\"b()\" "
          "onmousemove=\"c()\" onmousedown=\"d()\" animationType=\"Spin\" "
          "animationPath=\"M0 0\" animationSpeed=\"3\" animationOptions=\"2\" "
          "animationOccurs=\"1\" animationRepeats=\"4\" animationOriginalPositionX=\"100\" "
          "animationOriginalPositionY=\"50\" xml:id=\"annotation.X\" downloadtag=\"7\" "
          "visible=\"0\" disguised=\"1\" disguisetype=\"-1\"/>";
    Parsed in(text);
    std::unique_ptr<DisguisableBox, BoxReleaser> box(new DisguisableBox());
    ASSERT_EQ(S_OK, box->LoadFromXML(in.element));
    Parsed out(Save(*box, XSAVE_DEFAULT));
    // Goes by the names of the attributes that went in, so neither their order nor additional
    // attributes in the output matter. One that is lost comes back as null and fails the
    // comparison.
    for (const TiXmlAttribute* a = in.element->FirstAttribute(); a; a = a->Next())
        EXPECT_STREQ(a->Value(), out.Attr(a->Name())) << a->Name();
}

TEST(CommonAttributesTest, DisguiseAttributes)
{
    class DisguisableBox : public ProbeBox {
    public:
        using ProbeBox::ProbeBox;
        bool CanDisguise() const override { return true; }
    };
    std::unique_ptr<DisguisableBox, BoxReleaser> box(new DisguisableBox());
    std::string text = Save(*box, XSAVE_DEFAULT);
    Parsed p(text);
    // A box that was not disguised still writes its state, 0 with type -1, but no disguisecol. The
    // plain box at the end writes no disguised attribute at all, because it cannot be disguised.
    EXPECT_STREQ("0", p.Attr("disguised"));
    EXPECT_STREQ("-1", p.Attr("disguisetype"));
    EXPECT_FALSE(p.Has("disguisecol"));
    EXPECT_FALSE(Parsed(Save(*MakeBox(), XSAVE_DEFAULT)).Has("disguised"));
}

TEST(CommonAttributesTest, LoadingWithoutElementNameFails)
{
    // A null element is refused with an error code; the box is a temporary that lives until the
    // end of this statement.
    EXPECT_EQ(E_INVALIDARG, MakeBox()->LoadFromXML(nullptr));
}

// Embedded files: the kind comes from the first bytes that are there.
TEST(EmbeddedFileTest, KindFromFirstBytes)
{
    struct Row {
        const char* text;
        const wchar_t* extension;
        const char* expected;
    };
    // An extension that is passed in wins over the bytes, as the .bin row shows. Half of the first
    // text is still enough for .gif, while two characters from the start of the .png text are too
    // few and end as .jpeg.
    const Row rows[] = {
        { "data:;base64,R0lGODlh", L"", ".gif" },
        { "data:;base64,iVBORw0KGgo=", L"", ".png" },
        { "data:;base64,RldTCg==", L"", ".swf" },
        { "data:;base64,RkxWAQ==", L"", ".flv" },
        { "data:;base64,/9j/4AAQ", L"", ".jpeg" },
        { "data:;base64,R0lGODlh", L".bin", ".bin" },
        { "data:;base64,R0lG", L"", ".gif" },
        { "data:;base64,iV", L"", ".jpeg" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        COrvanFilePath path;
        // The length is passed separately and does not count the closing zero.
        CAnnotationBase::CreateTempFileFromBase64Bytes(
            row.text, long(strlen(row.text)), &path, row.extension);
        const std::string p = path.GetFilePathStringA_UTF8().GetString();
        // Stops the test on a path shorter than the extension; otherwise the subtraction below
        // would wrap round to a huge position and substr would throw.
        ASSERT_GE(p.size(), strlen(row.expected));
        EXPECT_EQ(row.expected, p.substr(p.size() - strlen(row.expected)));
        // The path names a real file that was created for this row, and nothing else in the test
        // removes it.
        CFileManipulator::DeleteFile(path);
    }
}

TEST(EmbeddedFileTest, ContentAndMissingPrefix)
{
    const char text[] = "data:;base64,R0lGODlh";
    COrvanFilePath path;
    ASSERT_EQ(S_OK, CAnnotationBase::CreateTempFileFromBase64Bytes(text, long(strlen(text)), &path, L""));
    unsigned char* bytes = nullptr;
    // The buffer is allocated for the caller, who frees it with delete[]. The size goes into the
    // std::string as well, because the bytes need not end in a zero.
    const uint32_t size = CFileManipulator::ReadFileIntoBuffer(path, &bytes);
    EXPECT_EQ(std::string("GIF89a"), std::string(reinterpret_cast<char*>(bytes), size));
    delete[] bytes;
    CFileManipulator::DeleteFile(path);

    COrvanFilePath none;
    // Without the prefix the text is refused and the path stays empty, so there is no file to
    // delete here.
    EXPECT_EQ(E_INVALIDARG, CAnnotationBase::CreateTempFileFromBase64Bytes("R0lGODlh", 8, &none, L""));
    EXPECT_TRUE(none.GetFilePathString().IsEmpty());
    // The comma belongs to the prefix, so the text without it does not count. A null text is
    // answered with false.
    EXPECT_FALSE(CAnnotationBase::HasBase64Prefix("data:;base64"));
    EXPECT_TRUE(CAnnotationBase::HasBase64Prefix("data:;base64,"));
    EXPECT_FALSE(CAnnotationBase::HasBase64Prefix(nullptr));
}

TEST(EmbeddedFileTest, HrefRoundTrip)
{
    const char text[] = "data:;base64,R0lGODlh";
    COrvanFilePath path;
    ASSERT_EQ(S_OK, CAnnotationBase::CreateTempFileFromBase64Bytes(text, long(strlen(text)), &path, L""));
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    // Attributes need an open element, so both are added before endElement.
    writer->startElement("image");
    EXPECT_EQ(S_OK, CAnnotationBase::AddBase64hrefToElement(path.GetFilePathString(), "xlink:href", writer));
    // A missing file writes an empty text and still succeeds.
    EXPECT_EQ(S_OK, CAnnotationBase::AddBase64hrefToElement(L"/nonexistent/file", "other", writer));
    writer->endElement("image");
    Parsed p(writer->get_output().GetString());
    // Encoding the decoded file again gives exactly the text it was made from.
    EXPECT_STREQ(text, p.Attr("xlink:href"));
    // Nothing follows the prefix for the file that does not exist. The S_OK above gives no hint of
    // that, so a caller who needs the content must check the file beforehand.
    EXPECT_STREQ("data:;base64,", p.Attr("other"));
    CFileManipulator::DeleteFile(path);
}

} // namespace
