#pragma once

// A fill style: solid colour, linear gradient, hatch, tiled picture or
// nothing. A plain value copied freely; the document's brush registry
// (GXBrushHelper) knows it by its identifier, under which it writes its SVG
// definition.

#include "CAtlString.h"
#include "GXHatchBrushConfigure.h"
#include "GXLinearGradientBrushConfigure.h"
#include "GXSolidBrushConfigure.h"
#include "GXTextureBrushConfigure.h"
#include "RectF.h"
#include "WinTypes.h"

class GXBrush;
class IORVANXMLWriter;
class ITempFileManager;

class GXBrushConfigure {
public:
    enum { Solid = 0, Texture = 1, LinearGradient = 2, Hatch = 3, Transparent = 4 };

    GXBrushConfigure() = default;
    // The text is not used.
    GXBrushConfigure(int id, const CAtlString& name);
    GXBrushConfigure(const GXBrushConfigure& other) = default;
    // Picture bounds stay; services stay when the source part has none.
    GXBrushConfigure& operator=(const GXBrushConfigure& other);
    virtual ~GXBrushConfigure();

    // Opaque white solid.
    void SetDefault();
    // A new identifier from the registry.
    void ResetID();
    void AttachTempFileManager(ITempFileManager* manager);
    // The picture bounds (kind 1) or the gradient bounds (kind 2).
    void SetBoundingBox(const RectF& bounds);

    // New brushes the caller deletes; null for an unknown kind or a picture
    // fill without picture. Each carries the identifier.
    GXBrush* GetBrush(bool flag) const;
    // Every colour's alpha replaced; bounds, when given, replace the
    // gradient's own.
    GXBrush* GetBrush(unsigned char alpha, bool flag, const RectF* bounds) const;
    // As above, a picture shrunk as the page is in its thumbnail.
    GXBrush* GetBrushForThumbnail(
        unsigned char alpha, bool flag, int pageWidth, int pageHeight, const RectF* bounds) const;

    CAtlString GetAlias() const;
    // One colour standing for the fill, 0x00BBGGRR.
    unsigned int Pseudo_GetColor() const;
    bool IsSame(const GXBrushConfigure& other) const;
    bool operator==(const GXBrushConfigure& other) const { return IsSame(other); }
    bool operator!=(const GXBrushConfigure& other) const { return !IsSame(other); }
    // False, same untouched, when the identifiers differ.
    bool IsSameSettingWithID(const GXBrushConfigure& other, bool& same) const;
    int GetActiveBrushType() const { return m_BrushType; }

    // The "defs" definition of gradient, hatch and picture fills; nothing for
    // the others or a null writer. S_OK.
    HRESULT GenerateSVG(IORVANXMLWriter* writer) const;
    CAtlStringA GetSVGString() const;

    int m_BrushType = Transparent;
    GXSolidBrushConfigure m_SolidBrush;
    GXLinearGradientBrushConfigure m_LinearGradientBrush;
    GXHatchBrushConfigure m_HatchBrush;
    GXTextureBrushConfigure m_TextureBrush;
    unsigned char m_Transparency = 255;
    int m_ID = -1;

private:
    GXBrush* MakeBrush(bool replaceAlpha, unsigned char alpha, const RectF* bounds, bool forThumbnail,
        int pageWidth, int pageHeight) const;
    void GenerateLinearGradient(IORVANXMLWriter* writer) const;
    void GeneratePattern(IORVANXMLWriter* writer) const;
    void GenerateTexture(IORVANXMLWriter* writer) const;
    void GeneratePatternDescriptor(IORVANXMLWriter* writer) const;
    void GenerateTextureDescriptor(IORVANXMLWriter* writer) const;
};
