/*
 * Holds the settings of one brush and turns them into a drawable GXBrush or into SVG definition
 * markup. m_BrushType picks which nested settings count; those of the other kinds stay stored but
 * unused. The public brush getters all end in MakeBrush, differing in whether alpha is replaced
 * and which page size is passed. GenerateSVG sends gradient, hatch and texture brushes to their
 * own writers, whose st_ attributes carry the settings that GXBrushHelper reads back. Code that
 * adds a brush kind has to extend each switch on m_BrushType.
 */
#include "GXBrushConfigure.h"

#include "CComPtr.h"
#include "COrvanFilePath.h"
#include "GXBrushHelper.h"
#include "GXHatchBrush.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"

#include <cstdio>

namespace {

// The page size passed on when the caller gives none; within MakeBrush it matters just to texture
// brushes.
constexpr int kDefaultPageWidth = 800;
constexpr int kDefaultPageHeight = 600;
// Stands in for the width and height of a texture whose image is not loaded, so its markup still
// has a non-zero tile.
constexpr int kPictureFallbackSize = 32;

// Swaps the top byte of the colour value and keeps the other three: 0xFF112233 with alpha 0x80
// becomes 0x80112233.
Color BrushConfigureWithAlpha(const Color& color, unsigned char alpha)
{
    return Color((color.GetValue() & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
}

// Channel-wise mean packed with red in the low byte, then green, then blue, and no alpha. Halves
// are cut off, so 255 and 0 give 127.
unsigned int Average(const Color& a, const Color& b)
{
    const auto mid = [](int x, int y) { return unsigned(int((x + y) * 0.5)); };
    return mid(a.GetR(), b.GetR()) | mid(a.GetG(), b.GetG()) << 8 | mid(a.GetB(), b.GetB()) << 16;
}

// 24 bytes hold even a 64-bit long: at most 19 digits, a sign and the terminator.
CAtlStringA BrushConfigureDecimal(long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%li", value);
    return CAtlStringA(text);
}

// Alpha is dropped: the text has just red, green and blue, as in "#ff8000".
CAtlStringA HexColour(const Color& color)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.GetR(), color.GetG(), color.GetB());
    return CAtlStringA(text);
}

} // namespace

GXLinearGradientBrushConfigure& GXLinearGradientBrushConfigure::operator=(
    const GXLinearGradientBrushConfigure& other)
{
    m_Bounds = other.m_Bounds;
    m_Color1 = other.m_Color1;
    m_Color2 = other.m_Color2;
    m_Mode = other.m_Mode;
    m_ColorCount = other.m_ColorCount;
    // A source without a manager does not detach the one already here, so assigning plain settings
    // to an attached brush keeps it attached.
    if (other.m_pTempFileManager)
        m_pTempFileManager = other.m_pTempFileManager;
    return *this;
}

GXHatchBrushConfigure& GXHatchBrushConfigure::operator=(const GXHatchBrushConfigure& other)
{
    m_ForeColor = other.m_ForeColor;
    m_BackColor = other.m_BackColor;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Style = other.m_Style;
    // As with the gradient, a null manager in the source leaves this object's manager in place.
    if (other.m_pTempFileManager)
        m_pTempFileManager = other.m_pTempFileManager;
    return *this;
}

// The string argument is ignored; the identifier alone is taken over.
GXBrushConfigure::GXBrushConfigure(int id, const CAtlString&)
    : m_ID(id)
{
}

// Copies the identifier too, so the copy stands for the same brush until ResetID. The nested
// gradient and hatch assignments follow their own rule for the temp file manager.
GXBrushConfigure& GXBrushConfigure::operator=(const GXBrushConfigure& other)
{
    if (this == &other)
        return *this;
    m_BrushType = other.m_BrushType;
    m_ID = other.m_ID;
    m_SolidBrush = other.m_SolidBrush;
    m_LinearGradientBrush = other.m_LinearGradientBrush;
    m_HatchBrush = other.m_HatchBrush;
    m_TextureBrush = other.m_TextureBrush;
    m_Transparency = other.m_Transparency;
    return *this;
}

GXBrushConfigure::~GXBrushConfigure() = default;

// Changes the kind and the solid colour to opaque white; identifier, transparency and the other
// kinds' settings stay as they were.
void GXBrushConfigure::SetDefault()
{
    m_BrushType = Solid;
    m_SolidBrush.m_Color = Color(0xFFFFFFFFu);
}

// Draws from the permanent counter, not the temporary one, and so marks the new identifier as used
// for the whole process.
void GXBrushConfigure::ResetID()
{
    m_ID = GXBrushHelper::GetNextAvailableID(false);
}

// Sets all three nested settings whatever the current kind, and unlike assignment it also accepts
// null, which detaches them.
void GXBrushConfigure::AttachTempFileManager(ITempFileManager* manager)
{
    m_TextureBrush.m_pTempFileManager = manager;
    m_LinearGradientBrush.m_pTempFileManager = manager;
    m_HatchBrush.m_pTempFileManager = manager;
}

// Solid, hatch and transparent brushes keep no bounds here, so the call does nothing for them.
void GXBrushConfigure::SetBoundingBox(const RectF& bounds)
{
    if (m_BrushType == Texture)
        m_TextureBrush.m_Bounds = bounds;
    else if (m_BrushType == LinearGradient)
        m_LinearGradientBrush.m_Bounds = bounds;
}

// Keeps the alpha stored in the colours; the 255 reaches texture brushes, which have no stored
// colour to take it from. The bool is ignored.
GXBrush* GXBrushConfigure::GetBrush(bool) const
{
    return MakeBrush(false, 255, nullptr, false, kDefaultPageWidth, kDefaultPageHeight);
}

// The given alpha replaces that of every colour in the brush, and bounds, when not null, override
// a gradient's stored box.
GXBrush* GXBrushConfigure::GetBrush(unsigned char alpha, bool, const RectF* bounds) const
{
    return MakeBrush(true, alpha, bounds, false, kDefaultPageWidth, kDefaultPageHeight);
}

GXBrush* GXBrushConfigure::GetBrushForThumbnail(
    unsigned char alpha, bool, int pageWidth, int pageHeight, const RectF* bounds) const
{
    return MakeBrush(true, alpha, bounds, true, pageWidth, pageHeight);
}

// Builds a new brush on each call and keeps no pointer to it, so the result passes to the caller.
// Null comes back for an unknown kind, or when the texture yields no brush, so callers must test
// for it.
GXBrush* GXBrushConfigure::MakeBrush(bool replaceAlpha, unsigned char alpha, const RectF* bounds,
    bool forThumbnail, int pageWidth, int pageHeight) const
{
    const auto colour = [&](const Color& c) { return replaceAlpha ? BrushConfigureWithAlpha(c, alpha) : c; };
    GXBrush* brush = nullptr;
    switch (m_BrushType) {
    case Solid:
        brush = new GXSolidBrush(colour(m_SolidBrush.m_Color));
        break;
    case LinearGradient:
        // A null bounds falls back on the box stored by SetBoundingBox; gradients are the one kind
        // here that looks at bounds.
        brush = new GXLinearGradientBrush(bounds ? *bounds : m_LinearGradientBrush.m_Bounds,
            colour(m_LinearGradientBrush.m_Color1), colour(m_LinearGradientBrush.m_Color2),
            eGXLinearGradientMode(m_LinearGradientBrush.m_Mode));
        break;
    case Hatch:
        brush = new GXHatchBrush(eGXHatchStyle(m_HatchBrush.m_Style), colour(m_HatchBrush.m_ForeColor),
            colour(m_HatchBrush.m_BackColor));
        break;
    case Texture: {
        float width = 0;
        float height = 0;
        // The size must be worked out first because GetImageBrush takes it as input; the page size
        // and thumbnail flag enter through this call alone.
        m_TextureBrush.GetBrushImageSize(width, height, forThumbnail, pageWidth, pageHeight);
        brush = m_TextureBrush.GetImageBrush(alpha, false, width, height);
        break;
    }
    case Transparent:
        brush = new GXSolidBrush(BrushConfigureWithAlpha(Color(0x00FFFFFFu), replaceAlpha ? alpha : 255));
        break;
    default:
        return nullptr;
    }
    // GetImageBrush may have given nothing. Otherwise the brush carries the identifier of the
    // settings it was made from.
    if (brush)
        brush->SetID(m_ID);
    return brush;
}

CAtlString GXBrushConfigure::GetAlias() const
{
    CAtlString alias;
    alias.Format(L"%i", m_ID);
    return alias;
}

// One flat colour to represent the brush, red in the low byte: solid 0xFF112233 gives 0x00332211.
// Gradients and hatches give the mean of their two colours, while textures, transparent and
// unknown kinds give white.
unsigned int GXBrushConfigure::Pseudo_GetColor() const
{
    switch (m_BrushType) {
    case Solid: {
        const Color& c = m_SolidBrush.m_Color;
        return unsigned(c.GetR()) | unsigned(c.GetG()) << 8 | unsigned(c.GetB()) << 16;
    }
    case LinearGradient:
        return Average(m_LinearGradientBrush.m_Color1, m_LinearGradientBrush.m_Color2);
    case Hatch:
        return Average(m_HatchBrush.m_ForeColor, m_HatchBrush.m_BackColor);
    default:
        return 0x00FFFFFFu;
    }
}

// Compares the settings of the current kind, after kind, transparency and identifier. Gradient
// bounds and colour count, hatch width and height, and texture wrap mode do not take part, so
// brushes differing in just those count as the same.
bool GXBrushConfigure::IsSame(const GXBrushConfigure& other) const
{
    if (m_BrushType != other.m_BrushType || m_Transparency != other.m_Transparency || m_ID != other.m_ID)
        return false;
    switch (m_BrushType) {
    case Solid:
        return m_SolidBrush.m_Color == other.m_SolidBrush.m_Color;
    case LinearGradient:
        return m_LinearGradientBrush.m_Color1 == other.m_LinearGradientBrush.m_Color1
            && m_LinearGradientBrush.m_Color2 == other.m_LinearGradientBrush.m_Color2
            && m_LinearGradientBrush.m_Mode == other.m_LinearGradientBrush.m_Mode;
    case Hatch:
        return m_HatchBrush.m_ForeColor == other.m_HatchBrush.m_ForeColor
            && m_HatchBrush.m_BackColor == other.m_HatchBrush.m_BackColor
            && m_HatchBrush.m_Style == other.m_HatchBrush.m_Style;
    case Texture:
        // Textures are compared by the path of their file, not by the picture's content.
        return m_TextureBrush.GetPathToTempFile().IsEqualPath(other.m_TextureBrush.GetPathToTempFile());
    default:
        return true;
    }
}

// Returns whether the identifiers match; same is written just in that case, so the caller must not
// read it after false.
bool GXBrushConfigure::IsSameSettingWithID(const GXBrushConfigure& other, bool& same) const
{
    if (m_ID != other.m_ID)
        return false;
    same = IsSame(other);
    return true;
}

// Solid and transparent brushes write no definition. A null writer also gives S_OK, so success
// does not prove that markup was written.
HRESULT GXBrushConfigure::GenerateSVG(IORVANXMLWriter* writer) const
{
    if (!writer)
        return S_OK;
    switch (m_BrushType) {
    case LinearGradient:
        GenerateLinearGradient(writer);
        break;
    case Hatch:
        GeneratePattern(writer);
        break;
    case Texture:
        GenerateTexture(writer);
        break;
    default:
        break;
    }
    return S_OK;
}

// Runs GenerateSVG on a writer that collects into a string; the result is empty when no such
// writer can be created.
CAtlStringA GXBrushConfigure::GetSVGString() const
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return CAtlStringA();
    GenerateSVG(writer);
    return writer->get_output();
}

void GXBrushConfigure::GenerateLinearGradient(IORVANXMLWriter* writer) const
{
    const GXLinearGradientBrushConfigure& g = m_LinearGradientBrush;
    const char* x1 = "0%";
    const char* y1 = "0%";
    const char* x2 = "0%";
    const char* y2 = "100%";
    // The preset corners run top to bottom, which serves mode 1 and any unlisted mode. Mode 0 runs
    // left to right, mode 2 from top left to bottom right, and mode 3 from top right to bottom
    // left.
    if (g.m_Mode == 0) {
        x2 = "100%";
        y2 = "0%";
    } else if (g.m_Mode == 2) {
        x2 = "100%";
    } else if (g.m_Mode == 3) {
        x1 = "100%";
    }
    writer->startElement("defs");
    writer->WriteTextAttribute("class", "st_brush");
    writer->startElement("linearGradient");
    writer->WriteTextAttribute("id", BrushConfigureDecimal(m_ID));
    writer->WriteTextAttribute("x1", x1);
    writer->WriteTextAttribute("y1", y1);
    writer->WriteTextAttribute("x2", x2);
    writer->WriteTextAttribute("y2", y2);
    // The mode and colour count are written beside the coordinates because reading takes them from
    // these attributes and drops the definition if either cannot be read.
    writer->WriteTextAttribute("st_lgmode", BrushConfigureDecimal(g.m_Mode));
    writer->WriteTextAttribute("st_lgcolors", BrushConfigureDecimal(g.m_ColorCount));
    writer->startElement("stop");
    writer->WriteTextAttribute("offset", "0%");
    writer->WriteTextAttribute("style", GXBrushHelper::GetSVGLinearGradientStyle(g.m_Color1));
    writer->endElement("stop");
    writer->startElement("stop");
    writer->WriteTextAttribute("offset", "100%");
    writer->WriteTextAttribute("style", GXBrushHelper::GetSVGLinearGradientStyle(g.m_Color2));
    writer->endElement("stop");
    writer->endElement("linearGradient");
    writer->endElement("defs");
}

void GXBrushConfigure::GeneratePattern(IORVANXMLWriter* writer) const
{
    const GXHatchBrushConfigure& h = m_HatchBrush;
    writer->startElement("defs");
    writer->WriteTextAttribute("class", "st_brush");
    writer->startElement("pattern");
    writer->WriteTextAttribute("class", "st_pattern");
    writer->WriteTextAttribute("id", BrushConfigureDecimal(m_ID));
    writer->WriteTextAttribute("patternUnits", "userSpaceOnUse");
    writer->WriteTextAttribute("x", "0");
    writer->WriteTextAttribute("y", "0");
    // Fractions are cut off, so a width of 8.5 is written as 8; the reader takes whole numbers
    // too.
    writer->WriteTextAttribute("width", BrushConfigureDecimal(long(h.m_Width)));
    writer->WriteTextAttribute("height", BrushConfigureDecimal(long(h.m_Height)));
    // The hex text has no alpha, and the reader gives both hatch colours alpha 255, so a
    // translucent hatch colour comes back opaque.
    writer->WriteTextAttribute("st_hbfgcolor", HexColour(h.m_ForeColor));
    writer->WriteTextAttribute("st_hbbkcolor", HexColour(h.m_BackColor));
    writer->WriteTextAttribute("st_hbstyle", BrushConfigureDecimal(h.m_Style));
    GeneratePatternDescriptor(writer);
    writer->endElement("pattern");
    writer->endElement("defs");
}

void GXBrushConfigure::GeneratePatternDescriptor(IORVANXMLWriter*) const
{
    // A hatch pattern is drawn from its attributes alone.
}

void GXBrushConfigure::GenerateTexture(IORVANXMLWriter* writer) const
{
    const boost::shared_ptr<GXImage>& image = m_TextureBrush.m_pImage;
    writer->startElement("defs");
    writer->WriteTextAttribute("class", "st_brush");
    writer->startElement("pattern");
    // The class tells the reader this pattern is a texture; without it the element would be read
    // as a hatch.
    writer->WriteTextAttribute("class", "st_texture");
    writer->WriteTextAttribute("id", BrushConfigureDecimal(m_ID));
    writer->WriteTextAttribute("patternUnits", "userSpaceOnUse");
    writer->WriteTextAttribute("x", "0");
    writer->WriteTextAttribute("y", "0");
    writer->WriteTextAttribute(
        "width", BrushConfigureDecimal(image ? long(image->GetWidth()) : kPictureFallbackSize));
    writer->WriteTextAttribute(
        "height", BrushConfigureDecimal(image ? long(image->GetHeight()) : kPictureFallbackSize));
    writer->WriteTextAttribute("st_tbmode", BrushConfigureDecimal(m_TextureBrush.m_WrapMode));
    GenerateTextureDescriptor(writer);
    writer->endElement("pattern");
    writer->endElement("defs");
}

void GXBrushConfigure::GenerateTextureDescriptor(IORVANXMLWriter* writer) const
{
    const GXTextureBrushConfigure& t = m_TextureBrush;
    const float width = t.m_pImage ? float(t.m_pImage->GetWidth()) : float(kPictureFallbackSize);
    const float height = t.m_pImage ? float(t.m_pImage->GetHeight()) : float(kPictureFallbackSize);
    writer->startElement("image");
    writer->WriteTextAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    writer->WriteTextAttribute("transform", "rotate(0.00,0.00,0.00)");
    writer->WriteTextAttribute("x", "0.00");
    writer->WriteTextAttribute("y", "0.00");
    writer->WriteFloatAttribute("width", width);
    writer->WriteFloatAttribute("height", height);
    // A reference that was read but not used (outside the folders a page may
    // name) keeps only its text as name: written back as it came.
    CAtlString href;
    // A token counts first while a manager is attached that can resolve it; otherwise the image's
    // own path is preferred, with the token text as last resort.
    if (t.m_pTempFileManager && !t.m_TempFileName.IsEmpty())
        href = t.m_TempFileName;
    else if (!t.m_ImagePath.IsEmpty())
        href = t.m_ImagePath;
    else
        href = t.m_TempFileName;
    // With nothing to refer to, the attribute is left out rather than written empty, and the
    // reader then leaves the picture without a reference.
    if (!href.IsEmpty())
        writer->WriteTextAttribute("xlink:href", CAtlStringA(href.GetString()));
    writer->endElement("image");
}
