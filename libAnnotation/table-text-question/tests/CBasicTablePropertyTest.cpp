// The look records of a table: outline, cell fill and font, the table-wide
// pair, and the two property records a table exchanges.

#include "CBasicTableProperty.h"

#include "CComPtr.h"
#include "CTableBasicProperties.h"
#include "CTableCellProperties.h"
#include "CTableShadeProp.h"
#include "CommaLocale.h"
#include "GXBrushHelper.h"
#include "IORVANXMLWriter.h"
#include "TableDefaultFont.h"
#include "TiXmlHelper.h"

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

// The brush registry behind GXBrushHelper is static state shared by all records, so each test runs
// inside its own document. Brush ids come from that registry, which is why the tests compare ids
// with each other or set the counter first instead of expecting fixed numbers.
class CBasicTablePropertyFixture : public ::testing::Test {
protected:
    void SetUp() override { GXBrushHelper::BeginDocument(); }
    void TearDown() override
    {
        // Ends a save as well as the document, so that the state of a save does not carry over
        // into the next test.
        GXBrushHelper::EndSaveSVG();
        GXBrushHelper::EndDocument();
    }

    // Wraps the record's attributes in a single st_tableset element. The result is a complete
    // document, so it can be compared as text or handed to Parse for a round trip.
    template <class Record> static std::string Attributes(const Record& record)
    {
        CComPtr<IORVANXMLWriter> writer;
        EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
        writer->startElement("st_tableset");
        record.SavePropertyToXML(writer);
        writer->endElement("st_tableset");
        return writer->get_output().GetString();
    }

    // The element of the text (kept alive by the fixture).
    TiXmlElement* Parse(const std::string& xml)
    {
        // Replacing the document destroys the previous tree. An element from an earlier Parse must
        // not be used after the next call.
        m_document.reset(new TiXmlDocument);
        EXPECT_EQ(S_OK, TiXmlHelper::InitializeTiXmlDocumentFromText(m_document, xml.c_str())) << xml;
        return m_document->RootElement();
    }

    // A missing attribute gives "<absent>", which keeps it apart from one written with an empty
    // value. A null element gives the same answer, so a failed parse shows up as a mismatch and
    // not as a crash.
    static std::string Attribute(TiXmlElement* element, const char* name)
    {
        const char* value = element ? element->Attribute(name) : nullptr;
        return value ? value : "<absent>";
    }

    boost::shared_ptr<TiXmlDocument> m_document;
};

TEST_F(CBasicTablePropertyFixture, DefaultsAsGoldenText)
{
    CBasicTableProperty table;
    // The brush id is drawn at run time, so the expected text is built around the id the table
    // really has. The default font size is in pixels: 20 points * 96 / 72 = 26.67.
    const GXBrushConfigure* brush = nullptr;
    table.QueryBrushProperty(&brush);
    ASSERT_TRUE(brush);
    const std::string expected = "<st_tableset stroke=\"#000000\" stroke-width=\"3\" stroke-linecap=\"butt\" "
                                 "st_cellfill=\"none\" st_id=\""
        + std::to_string(brush->m_ID)
        + "\" font-family=\"Times New Roman\" font-size=\"26.67\" fill=\"#000000\"/>";
    EXPECT_EQ(expected, Attributes(table));

    // The numbers must keep their decimal point whatever the C locale: "26,67" would not be read
    // back as the same size. The check is skipped where the system has no such locale.
    CommaLocale comma;
    if (comma.available()) {
        EXPECT_EQ(expected, Attributes(table)) << "under a decimal-comma locale";
    }
}

struct CBasicTablePropertyFillCase {
    const char* name;
    int kind;
    unsigned int argb;
    unsigned char alpha;
    const char* cellfill;
    const char* opacity;
};

// Opaque white and a transparent brush are both written as "none", so the file does not tell them
// apart. Opacity is written with two decimals and only below 255: 128 / 255 gives "0.50".
TEST_F(CBasicTablePropertyFixture, FillAttributes)
{
    const CBasicTablePropertyFillCase cases[] = {
        { "white", GXBrushConfigure::Solid, 0xFFFFFFFFu, 255, "none", "<absent>" },
        { "transparent", GXBrushConfigure::Transparent, 0xFF000000u, 255, "none", "<absent>" },
        { "red half", GXBrushConfigure::Solid, 0xFFFF0000u, 128, "#ff0000", "0.50" },
        { "blue", GXBrushConfigure::Solid, 0xFF0000FFu, 255, "#0000ff", "<absent>" },
    };
    for (const CBasicTablePropertyFillCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBasicCellProperty cell;
        // Starts from the cell's own brush so that its id is kept; only type, colour and alpha
        // vary between the rows.
        GXBrushConfigure brush = cell.GetBkBrush();
        brush.m_BrushType = c.kind;
        brush.m_SolidBrush.m_Color = Color(c.argb);
        // The written opacity follows this byte and not the alpha inside the colour: the "red
        // half" row has a colour alpha of 0xFF and still writes 0.50.
        brush.m_Transparency = c.alpha;
        cell.SetBkBrush(brush);
        TiXmlElement* element = Parse(Attributes(cell));
        EXPECT_EQ(c.cellfill, Attribute(element, "st_cellfill"));
        EXPECT_EQ(std::to_string(brush.m_ID), Attribute(element, "st_id"));
        EXPECT_EQ(c.opacity, Attribute(element, "opacity"));
        EXPECT_EQ("<absent>", Attribute(element, "style"));
    }
}

// The cell first gets a red fill with alpha 10, so the white and the 255 can only come from the
// load. An absent opacity attribute means fully opaque, not "keep the old value".
TEST_F(CBasicTablePropertyFixture, NoneLoadsOpaqueWhite)
{
    CBasicCellProperty cell;
    cell.SetSolidFillBackground(0x000000FFu);
    cell.SetTransparency(10);
    cell.LoadFromXML(Parse("<st_tableset st_cellfill=\"none\" st_id=\"4\"/>"));
    const GXBrushConfigure brush = cell.GetBkBrush();
    EXPECT_EQ(GXBrushConfigure::Solid, brush.m_BrushType);
    EXPECT_EQ(0xFFFFFFFFu, brush.m_SolidBrush.m_Color.GetValue());
    EXPECT_EQ(255, brush.m_Transparency);
    EXPECT_EQ(4, brush.m_ID);
}

// A gradient is referred to by id through the style attribute, in place of st_id and st_cellfill.
// Its definition goes separately into defs, where brushes sharing an id must produce a single
// definition.
TEST_F(CBasicTablePropertyFixture, GradientDefinitionOncePerSave)
{
    GXBrushConfigure gradient;
    gradient.m_BrushType = GXBrushConfigure::LinearGradient;
    gradient.m_LinearGradientBrush.m_Color1 = Color(0xFFFF0000u);
    gradient.m_LinearGradientBrush.m_Color2 = Color(0xFF0000FFu);
    gradient.m_ID = 7;
    CBasicCellProperty first;
    first.SetBkBrush(gradient);
    // The copy constructor keeps brush id 7, so both cells refer to the same definition.
    CBasicCellProperty second(first);

    TiXmlElement* element = Parse(Attributes(first));
    EXPECT_EQ("fill:url(#7)", Attribute(element, "style"));
    EXPECT_EQ("<absent>", Attribute(element, "st_id"));
    EXPECT_EQ("<absent>", Attribute(element, "st_cellfill"));

    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    // The once-only rule holds within one save, so both SaveBrushToXML calls must lie between
    // BeginSaveSVG and EndSaveSVG.
    GXBrushHelper::BeginSaveSVG();
    writer->startElement("defs");
    first.SaveBrushToXML(writer);
    second.SaveBrushToXML(writer);
    writer->endElement("defs");
    GXBrushHelper::EndSaveSVG();
    const std::string defs = writer->get_output().GetString();
    const std::string single = gradient.GetSVGString().GetString();
    // An empty definition would be found in any text, and the searches below would prove nothing.
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(defs.find(single), defs.rfind(single)) << defs;
    // Needed beside the comparison above: with no definition at all, find and rfind both return
    // npos and would count as equal.
    EXPECT_NE(std::string::npos, defs.find(single)) << defs;
}

struct CBasicTablePropertyIdCase {
    const char* attribute;
    int counterBefore;
    bool keepsId; // the id is the file's
    // The counter expected after the load. Where the file's id is refused, it is also the new id
    // of the brush: with the counter at 5, both become 6.
    int idOrCounterAfter;
};

// The registry's counter follows a file's id; ids out of range get a new one
// and never set the counter to the file's number.
TEST_F(CBasicTablePropertyFixture, FileIdsAndTheCounter)
{
    const CBasicTablePropertyIdCase cases[] = {
        { "12", 5, true, 12 },
        { "3", 5, true, 5 },
        { "99999999999", 5, false, 6 },
        { "2147483647", 5, false, 6 },
        { "0", 5, false, 6 },
        { "-3", 5, false, 6 },
    };
    for (const CBasicTablePropertyIdCase& c : cases) {
        SCOPED_TRACE(c.attribute);
        GXBrushHelper::BeginDocument();
        CBasicCellProperty cell;
        // Set after the cell is built, so that an id taken for its default brush cannot shift the
        // expected numbers. From 5, a file id of 12 raises the counter to 12, while 3 is kept by
        // the brush and leaves the counter at 5.
        GXBrushHelper::m_IDCounter = c.counterBefore;
        cell.LoadFromXML(
            Parse(std::string("<st_tableset st_cellfill=\"#00ff00\" st_id=\"") + c.attribute + "\"/>"));
        const GXBrushConfigure brush = cell.GetBkBrush();
        EXPECT_EQ(0xFF00FF00u, brush.m_SolidBrush.m_Color.GetValue());
        if (c.keepsId)
            EXPECT_EQ(std::atoi(c.attribute), brush.m_ID);
        else
            EXPECT_EQ(c.idOrCounterAfter, brush.m_ID);
        // The counter never moves back, since a lower value would hand out ids already in use. The
        // largest int is refused as a file id because counting on from it would overflow.
        EXPECT_EQ(c.idOrCounterAfter, GXBrushHelper::m_IDCounter);
    }
}

struct CBasicTablePropertyOpacityCase {
    const char* attributes;
    int alpha;
};

// The fraction is scaled by 255 and cut, not rounded: 0.50 * 255 = 127.5 gives 127. An alpha of
// 128 therefore comes back as 127 after a save and load. Values outside 0 to 1 are held to the
// ends, and "nan" counts as absent.
TEST_F(CBasicTablePropertyFixture, OpacityHeldToAnAlphaByte)
{
    const CBasicTablePropertyOpacityCase cases[] = {
        { "opacity=\"0.50\"", 127 },
        { "opacity=\"1\"", 255 },
        { "opacity=\"5\"", 255 },
        { "opacity=\"-1\"", 0 },
        { "opacity=\"nan\"", 255 },
        { "", 255 },
    };
    // Stays in force for the whole loop, so "0.50" must be read with a decimal point even where
    // the locale uses a comma. The expected values are the same if the locale is not available.
    CommaLocale comma;
    for (const CBasicTablePropertyOpacityCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        CBasicCellProperty cell;
        // Starts from 40, a value no row expects, so that a load which left the alpha alone would
        // be noticed.
        cell.SetTransparency(40);
        cell.LoadFromXML(Parse(std::string("<st_tableset st_cellfill=\"none\" ") + c.attributes + "/>"));
        EXPECT_EQ(c.alpha, cell.GetTransparency());
    }
}

TEST_F(CBasicTablePropertyFixture, StyleFillLoadsAKnownBrushOnly)
{
    GXBrushConfigure gradient;
    gradient.m_BrushType = GXBrushConfigure::LinearGradient;
    gradient.m_ID = 21;
    // The table of known brushes is keyed by the id as decimal text. A gradient must be entered
    // here before a style that names it is loaded.
    GXBrushHelper::Lut()[CAtlString(L"21")] = gradient;
    CBasicCellProperty known;
    known.LoadFromXML(Parse("<st_tableset style=\"fill:url(#21)\"/>"));
    EXPECT_EQ(GXBrushConfigure::LinearGradient, known.GetBkBrush().m_BrushType);
    EXPECT_EQ(21, known.GetBkBrush().m_ID);

    // An unknown id, a style that is not a url reference and an empty style all fall back to solid
    // opaque white. The red fill set before the load must not survive.
    for (const char* style : { "fill:url(#22)", "fill:red", "" }) {
        SCOPED_TRACE(style);
        CBasicCellProperty cell;
        cell.SetSolidFillBackground(0x0000FFu);
        cell.LoadFromXML(Parse(std::string("<st_tableset style=\"") + style + "\"/>"));
        EXPECT_EQ(GXBrushConfigure::Solid, cell.GetBkBrush().m_BrushType);
        EXPECT_EQ(0xFFFFFFFFu, cell.GetBkBrush().m_SolidBrush.m_Color.GetValue());
    }
}

TEST_F(CBasicTablePropertyFixture, OutlineAttributes)
{
    CBasicLineProperty dashed;
    dashed.SetDashStyle(GXDashStyleDash);
    dashed.SetLineThickness(5);
    // Colours passed to the setters hold red in the lowest byte, so 0x0000FF is written as
    // "#ff0000".
    dashed.SetColor(0x0000FFu);
    TiXmlElement* element = Parse(Attributes(dashed));
    EXPECT_EQ("round", Attribute(element, "stroke-linecap"));
    EXPECT_EQ("5", Attribute(element, "stroke-width"));
    EXPECT_EQ("#ff0000", Attribute(element, "stroke"));
    EXPECT_NE("<absent>", Attribute(element, "stroke-dasharray"));
    EXPECT_EQ("<absent>", Attribute(element, "marker-start"));

    CBasicLineProperty loaded;
    // The loading record starts with an arrow cap. The dashed outline has no marker-start, and
    // that absence must reset the cap to no anchor instead of leaving the arrow.
    loaded.SetLineCap(GXLineCapArrowAnchor);
    loaded.LoadFromXML(element);
    EXPECT_EQ(dashed, loaded);
    EXPECT_EQ(GXLineCapNoAnchor, loaded.GetLineCap());

    CBasicLineProperty arrow;
    arrow.SetLineCap(GXLineCapArrowAnchor);
    // The stroke-linecap of an arrow outline is plain "butt"; the load has to recover the anchor
    // from the other attributes and build the custom caps again.
    element = Parse(Attributes(arrow));
    EXPECT_EQ("butt", Attribute(element, "stroke-linecap"));
    CBasicLineProperty arrowBack;
    arrowBack.LoadFromXML(element);
    EXPECT_EQ(GXLineCapArrowAnchor, arrowBack.GetLineCap());
    EXPECT_TRUE(arrowBack.GetCustomeStartCap());
}

// A thickness whose dash pattern would not fit the writer's numbers is
// refused from a file and held when written.
TEST_F(CBasicTablePropertyFixture, OutlineThicknessOutOfRange)
{
    // The dash pattern uses three times the thickness. 715827883 * 3 = 2147483649 is above the int
    // limit of 2147483647, while 715827882 * 3 = 2147483646 just fits. A refused width leaves the
    // default of 3.
    for (const char* width : { "333333333333336", "715827883", "-715827883" }) {
        SCOPED_TRACE(width);
        CBasicLineProperty line;
        line.LoadFromXML(Parse(std::string("<st_tableset stroke-width=\"") + width + "\"/>"));
        EXPECT_EQ(3, line.GetLineThickness());
    }
    CBasicLineProperty line;
    line.LoadFromXML(Parse("<st_tableset stroke-width=\"715827882\"/>"));
    EXPECT_EQ(715827882, line.GetLineThickness());
    // The setter takes a thickness beyond the file limit; the limit is applied only when the
    // pattern is written. The dash is then 715827882 * 3 and the gap 715827882.
    line.SetLineThickness(2000000000);
    line.SetDashStyle(GXDashStyleDash);
    EXPECT_EQ("2147483646,715827882", Attribute(Parse(Attributes(line)), "stroke-dasharray"));
}

// Both ends of a line, and each copied or assigned record, have custom cap objects of their own.
// Sharing one would tie the lifetime and changes of one outline to another.
TEST_F(CBasicTablePropertyFixture, CustomCapsAreNeverShared)
{
    CBasicLineProperty line;
    line.SetLineCap(GXLineCapDiamondAnchor);
    ASSERT_TRUE(line.GetCustomeStartCap());
    ASSERT_TRUE(line.GetCustomeEndCap());
    EXPECT_NE(line.GetCustomeStartCap(), line.GetCustomeEndCap());
    const CBasicLineProperty copy(line);
    EXPECT_TRUE(copy.GetCustomeStartCap());
    EXPECT_NE(line.GetCustomeStartCap(), copy.GetCustomeStartCap());
    CBasicLineProperty assigned;
    assigned = line;
    EXPECT_NE(line.GetCustomeEndCap(), assigned.GetCustomeEndCap());
    // Equality does not depend on which cap objects the records hold: these two are equal although
    // their caps differ in address.
    EXPECT_EQ(line, assigned);
    line.SetLineCap(GXLineCapRound);
    // Changing to a cap that is not an anchor must also drop the custom cap, or the line would
    // keep its diamond.
    EXPECT_FALSE(line.GetCustomeStartCap());
}

// The ways of copying treat the font mask differently. Building from a font, copy construction and
// Clone clear it, while assignment keeps it. SetFont adds bits to those already there: 0x1 then
// 0x2 gives 0x3.
TEST_F(CBasicTablePropertyFixture, FontMasks)
{
    CFontInfo one;
    one.m_Mask = 0x1;
    CFontInfo two;
    two.m_Mask = 0x2;
    GXBrushConfigure brush;
    CBasicCellProperty cell(one, brush);
    EXPECT_EQ(0u, cell.GetFont().m_Mask);
    cell.SetFont(one);
    cell.SetFont(two);
    EXPECT_EQ(0x3u, cell.GetFont().m_Mask);
    EXPECT_EQ(0u, CBasicCellProperty(cell).GetFont().m_Mask);
    CBasicCellProperty assigned;
    assigned = cell;
    EXPECT_EQ(0x3u, assigned.GetFont().m_Mask);
    std::unique_ptr<CBasicCellProperty> clone(cell.Clone());
    EXPECT_EQ(0u, clone->GetFont().m_Mask);
}

// A new id marks a changed fill. Setting the colour the cell already has keeps the id; another
// colour draws a new one, and the cell's alpha of 100 goes into the new colour.
TEST_F(CBasicTablePropertyFixture, SolidFillAndSetDecideTheBrushId)
{
    CBasicCellProperty cell;
    const int id = cell.GetBkBrush().m_ID;
    cell.SetSolidFillBackground(0xFFFFFFu);
    EXPECT_EQ(id, cell.GetBkBrush().m_ID) << "same colour keeps the id";
    cell.SetTransparency(100);
    cell.SetSolidFillBackground(0x0000FFu);
    EXPECT_NE(id, cell.GetBkBrush().m_ID);
    EXPECT_EQ(Color(100, 255, 0, 0), cell.GetBkBrush().m_SolidBrush.m_Color);

    // Different settings: copied with the other's id.
    CBasicCellProperty other;
    // Set has three outcomes, checked in turn. The cell is red here and the other is default
    // white, so settings and id are both taken over.
    cell.Set(other);
    EXPECT_EQ(other.GetBkBrush().m_ID, cell.GetBkBrush().m_ID);
    EXPECT_EQ(other.GetBkBrush(), cell.GetBkBrush());
    // Same settings, other id: a new id.
    CBasicCellProperty same;
    // The cell now has default settings too, but with the id of the previous record. It takes
    // neither record's id and draws a fresh one.
    cell.Set(same);
    EXPECT_NE(same.GetBkBrush().m_ID, cell.GetBkBrush().m_ID);
    EXPECT_NE(other.GetBkBrush().m_ID, cell.GetBkBrush().m_ID);
    // Same settings and id: nothing.
    const int kept = cell.GetBkBrush().m_ID;
    CBasicCellProperty copy;
    // Assignment keeps the id, unlike Set with equal settings, so the Set that follows finds
    // nothing to change.
    copy = cell;
    cell.Set(copy);
    EXPECT_EQ(kept, cell.GetBkBrush().m_ID);
    EXPECT_EQ(copy, cell);
}

struct CBasicTablePropertyFontCase {
    const char* attributes;
    float size;
    bool bold;
    bool superscript;
    // Compared only in rows that expect a superscript; the 0 elsewhere is a filler.
    float scriptSize;
};

// Sizes in the file are pixels: 16 * 72 / 96 = 12 points. 26.67 gives 20.0025, and the expected 20
// shows that the load rounds the result. For a superscript, supersuboriginalfont carries the full
// size (32 gives 24) and font-size the reduced one (16 gives 12).
TEST_F(CBasicTablePropertyFixture, FontAttributesLoad)
{
    const CBasicTablePropertyFontCase cases[] = {
        { "font-size=\"16.00\"", 12, false, false, 0 },
        { "font-size=\"26.67\" font-weight=\"BOLD\"", 20, true, false, 0 },
        { "", 14, false, false, 0 },
        { "font-size=\"nan\"", 14, false, false, 0 },
        { "font-size=\"abc\"", 14, false, false, 0 },
        { "font-size=\"16.00\" supersuboriginalfont=\"32.00\" baseline-shift=\"5\"", 24, false, true, 12 },
    };
    CommaLocale comma;
    for (const CBasicTablePropertyFontCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        CBasicCellProperty cell;
        CFontInfo font = cell.GetFont();
        // A size no row produces by conversion, so the rows with a missing, "nan" or unreadable
        // font-size show that the old size is kept.
        font.m_Size = 14;
        cell.SetFont(font);
        cell.LoadFromXML(Parse(std::string("<st_tableset font-family=\"Arial\" ") + c.attributes + "/>"));
        EXPECT_EQ(CAtlString(L"Arial"), cell.GetFont().m_Face);
        EXPECT_FLOAT_EQ(c.size, cell.GetFont().m_Size);
        EXPECT_EQ(c.bold, cell.GetFont().m_Bold);
        EXPECT_EQ(c.superscript, cell.GetFont().m_Superscript);
        if (c.superscript) {
            EXPECT_FLOAT_EQ(c.scriptSize, cell.GetFont().m_ScriptSize);
        }
    }
}

// The values are chosen to survive the file's two decimals. Alpha 51 is exactly 0.20 of 255, and
// 28 points are written as 37.33 pixels, which give 27.9975 and are rounded back to 28.
TEST_F(CBasicTablePropertyFixture, TableRoundTrip)
{
    CBasicTableProperty table;
    table.SetColor(0x00FF00u);
    table.SetLineThickness(6);
    table.SetDashStyle(GXDashStyleDot);
    table.SetSolidFillBackground(0x123456u);
    table.SetTransparency(51);
    CFontInfo font = table.GetCellProperty().GetFont();
    font.m_Italic = true;
    font.m_Underline = true;
    font.m_Color = 0x0000FFu;
    font.m_Size = 28;
    table.SetFont(font);

    CBasicTableProperty loaded;
    loaded.LoadFromXML(Parse(Attributes(table)));
    EXPECT_EQ(table.GetOutLineProperty(), loaded.GetOutLineProperty());
    const CFontInfo back = loaded.GetCellProperty().GetFont();
    EXPECT_TRUE(back.m_Italic);
    EXPECT_TRUE(back.m_Underline);
    EXPECT_EQ(0x0000FFu, back.m_Color);
    EXPECT_FLOAT_EQ(28, back.m_Size);
    EXPECT_EQ(51, loaded.GetTransparency());
    EXPECT_EQ(0x123456u, loaded.GetCellProperty().GetBkBrush().Pseudo_GetColor());
    // A null element must be tolerated; this call passes simply by returning.
    loaded.LoadFromXML(nullptr);

    CBasicCellProperty cell;
    cell.LoadFromXML(nullptr);
    EXPECT_EQ(CBasicCellProperty(cell).GetBkBrush(), cell.GetBkBrush());
}

// Shade records are equal only if their lists have the same length and values, so a trailing false
// counts as a difference.
TEST_F(CBasicTablePropertyFixture, ShadeRecords)
{
    CTableShadeProp a;
    a.m_Show = { true, false };
    CTableShadeProp b;
    b.m_Show = { true, false, false };
    EXPECT_FALSE(a.IsEqual(b));
    b.m_Show.pop_back();
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(CTableShadeProp().IsEqual(CTableShadeProp()));

    CTableCellProperties other;
    EXPECT_FALSE(a.IsEqual(other));
    std::unique_ptr<CAnnProp> clone(a.Clone());
    EXPECT_EQ(PROPERTYID(88), clone->m_ID);
    EXPECT_TRUE(clone->IsEqual(a));
    // Copying from a record of another type empties the list. CTableBasicProperties behaves
    // differently: it keeps its contents in that case.
    a.CopyFrom(other);
    EXPECT_TRUE(a.m_Show.empty());
    a.CopyFrom(b);
    EXPECT_EQ(b.m_Show, a.m_Show);
    a.SetInvalidValue();
    EXPECT_TRUE(a.m_Show.empty());
}

TEST_F(CBasicTablePropertyFixture, BasicRecords)
{
    // Per-cell records copy with an empty font mask, so these start with one.
    const CBasicCellProperty plain(SVDEFAULTFON(), CBasicCellProperty().GetBkBrush());
    // The cell list holds plain pointers that belong to the record, so what is pushed must be a
    // separate heap object, here a clone for each entry.
    CTableBasicProperties a;
    a.m_CellProperties.push_back(plain.Clone());
    a.m_CellProperties.push_back(plain.Clone());
    a.m_CellProperties[1]->SetSolidFillBackground(0xFFu);
    a.m_CommonProperty.SetTransparency(9);

    std::unique_ptr<CAnnProp> clone(a.Clone());
    EXPECT_EQ(PROPERTYID(83), clone->m_ID);
    EXPECT_TRUE(a.IsEqual(*clone));
    CTableBasicProperties& copy = static_cast<CTableBasicProperties&>(*clone);
    ASSERT_EQ(2u, copy.m_CellProperties.size());
    // Clone must be deep. With shared cells, the change to the copy below would also alter the
    // original and the records would stay equal.
    EXPECT_NE(a.m_CellProperties[0], copy.m_CellProperties[0]);

    copy.m_CellProperties[1]->SetTransparency(1);
    EXPECT_FALSE(a.IsEqual(copy));
    copy.m_CellProperties[1]->SetTransparency(255);
    EXPECT_TRUE(a.IsEqual(copy));
    // Removing an entry by hand needs the delete first, because the vector does not free what its
    // pointers refer to.
    delete copy.m_CellProperties.back();
    copy.m_CellProperties.pop_back();
    EXPECT_FALSE(a.IsEqual(copy));

    CTableShadeProp shade;
    CTableCellProperties cellRecord;
    EXPECT_FALSE(a.IsEqual(shade));
    EXPECT_FALSE(a.IsEqual(cellRecord));
    // A record of another type is ignored: both cells and the common alpha of 9 stay.
    a.CopyFrom(shade);
    EXPECT_EQ(2u, a.m_CellProperties.size());
    EXPECT_EQ(9, a.m_CommonProperty.GetTransparency());

    CTableBasicProperties target;
    // The target starts with one cell, so CopyFrom has to replace the old list and not append to
    // it.
    target.m_CellProperties.push_back(new CBasicCellProperty);
    target.CopyFrom(a);
    EXPECT_TRUE(target.IsEqual(a));
    // Invalidating clears only the per-cell list; the common property keeps its alpha of 9.
    target.SetInvalidValue();
    EXPECT_TRUE(target.m_CellProperties.empty());
    EXPECT_EQ(9, target.m_CommonProperty.GetTransparency());
}

} // namespace
