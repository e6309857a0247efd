#pragma once

// One ink of a fancy pen: what its stroke is painted with. The material is
// a list of small page objects read from the pen's XML; the first one is
// used. Kind 1 paints with a solid pen taken from the object (its colour,
// opacity and width), kind 2 with a pattern made by drawing the object into
// a square tile, kind 3 stamps the object at every point. Reference
// counted; the count is a plain integer, for the thread that owns the page.

#include "CAnnotationArray.h"
#include "CAtlString.h"
#include "CComPtr.h"
#include "IAnnotation4Base.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

class GXBitmap;
class GXGraphicsContext;
class GXPen;
class GXTextureBrush;
class IORVANXMLWriter;
class TiXmlElement;

class CPenInk {
public:
    // A tile side read from a page is used up to this many pixels: the
    // tile is a picture of side squared pixels.
    static constexpr int MaxTileSide = 1024;
    static constexpr int DefaultTileSide = 20;
    // Descriptions handed to the attribute readers.
    static const CAtlString XMLDescriptionPenStyle;
    static const CAtlString XMLDescriptionTiledSize;
    static const CAtlString XMLDescriptionAnnoNum;

    CPenInk();
    // A copy for a piece of a stroke: kind, stamp size and tile size, the
    // objects cloned, the pen built for width. Null gives the defaults.
    CPenInk(CPenInk* source, float width);
    virtual ~CPenInk();
    CPenInk(const CPenInk&) = delete;
    CPenInk& operator=(const CPenInk&) = delete;

    long AddRef();
    // Destroys the ink at zero.
    long Release();

    // Clones of the objects (no working set) replace what out held.
    void CloneAnnotations(CAnnotationArray& out);
    // The first object, or null.
    CComPtr<IAnnotation4Base> GetAnnotation();
    // Object index placed at (0, 0), size x size; nothing for a bad index.
    void SizeInk(int index, float size);
    // Object index drawn centred on (x, y) when that lies within the
    // visible clip grown by the stamp size.
    void DrawAnnoAt(int index, float x, float y, float unused,
        const boost::shared_ptr<GXGraphicsContext>& context, bool preview);
    // Kinds 1 and 2: the pen, built for width when there is none; else null.
    GXPen* GetPen(float width);
    // Builds the pen for width; with refreshCaches instead asks every
    // cachable object for a fresh picture.
    void UpdatePen(float width, bool refreshCaches);
    // The texture's shift undone.
    void ResetTransform();

    // The "penink" element, or its plain SVG form for the web export. An
    // object whose save fails stops the writing; the elements opened are
    // closed and its result returned.
    HRESULT SaveToXML(XSAVE mode, IORVANXMLWriter* writer, int order, CAtlArray<PointF>* points, int width);
    HRESULT LoadFromXML(TiXmlElement* element);

    int64_t GetKind() const { return m_nKind; }
    int64_t GetTiledSize() const { return m_nTiledSize; }
    float GetStampSize() const { return m_fStampSize; }
    size_t GetObjectCount() const { return m_Objects.GetCount(); }
    IAnnotation4Base* GetObject(size_t index) const { return m_Objects[index]; }
    const boost::shared_ptr<GXBitmap>& GetTile() const { return m_pTile; }
    GXTextureBrush* GetBrush() const { return m_pBrush.get(); }
    // The side of the tile made for kind 2: the tile size, 20 for 0 or
    // below, at most MaxTileSide.
    int TileSide() const;

private:
    // The tile of kind 2, made once from a clone of the first object.
    void MakeTile();

    int64_t m_nRefCount = 1;
    float m_fStampSize = 1.0f;
    std::unique_ptr<GXPen> m_pPen;
    std::unique_ptr<GXTextureBrush> m_pBrush;
    int64_t m_nKind = 1;
    CAnnotationArray m_Objects;
    boost::shared_ptr<GXBitmap> m_pTile;
    int64_t m_nTiledSize = 0;
    int m_nImageCounter = 0;
};
