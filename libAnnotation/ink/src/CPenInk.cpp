/*
 * Gives ink strokes a look taken from embedded annotations. Kind 1 makes a plain pen from the
 * first annotation's colour, width and opacity, kind 2 a pen textured with a picture of it, and
 * other kinds have no pen and are drawn as stamps through DrawAnnoAt. Pen, brush and tile are
 * built on demand and kept, so changes to the annotations or the width show up only after a
 * rebuild. LoadFromXML reads the structure that SaveToXML writes, while the web export writes the
 * finished stroke instead.
 */
#include "CPenInk.h"

#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CInkNumberText.h"
#include "CLongProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXTextureBrush.h"
#include "ICachableAnnotation.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <tinyxml.h>

namespace {

void PenInkRoundEnds(GXPen& pen)
{
    pen.SetStartCap(GXLineCapRound);
    pen.SetEndCap(GXLineCapRound);
    pen.SetLineJoin(GXLineJoinRound);
}

CAtlStringA PenInkNumber(int64_t value)
{
    CAtlStringA text;
    CInkNumberText::Format(text, "%lld", static_cast<long long>(value));
    return text;
}

} // namespace

const CAtlString CPenInk::XMLDescriptionPenStyle(
    L"Pen annotation's inkstyle parameter, specifies the pen style to draw.");
const CAtlString CPenInk::XMLDescriptionTiledSize(
    L"Pen annotation's tiled_size parameter, used while drawing and a tiled pen can only have one annotation "
    L"associated with it.");
const CAtlString CPenInk::XMLDescriptionAnnoNum(L"Pen annotation's anno_num parameter.");

CPenInk::CPenInk() = default;

// Copies the settings and clones the annotations, so the two inks share no annotation. Pen and
// tile are not taken over: UpdatePen builds new ones, and must come last because it reads the kind
// and the objects. A null source leaves a default ink.
CPenInk::CPenInk(CPenInk* source, float width)
{
    if (!source)
        return;
    m_nKind = source->m_nKind;
    m_fStampSize = source->m_fStampSize;
    m_nTiledSize = source->m_nTiledSize;
    source->CloneAnnotations(m_Objects);
    UpdatePen(width, false);
}

CPenInk::~CPenInk() = default;

long CPenInk::AddRef()
{
    return long(++m_nRefCount);
}

long CPenInk::Release()
{
    // Kept in a local, as the member must not be read once the object is deleted.
    const int64_t left = --m_nRefCount;
    if (left == 0)
        delete this;
    return long(left);
}

// Replaces the contents of out. Annotations that cannot be cloned are left out, so later ones can
// move to a lower index than in m_Objects.
void CPenInk::CloneAnnotations(CAnnotationArray& out)
{
    out.RemoveAll();
    for (size_t i = 0; i < m_Objects.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(m_Objects[i], nullptr);
        if (clone)
            out.Add(clone);
    }
}

// Returns the stored annotation itself, not a clone: changes made through it affect this ink.
CComPtr<IAnnotation4Base> CPenInk::GetAnnotation()
{
    if (m_Objects.IsEmpty())
        return CComPtr<IAnnotation4Base>();
    return m_Objects[0];
}

// Makes the annotation a square of the given size at the origin, where DrawAnnoAt expects it. The
// stamp size is one value for all indices, so the last call decides the centring and clipping of
// every stamp.
void CPenInk::SizeInk(int index, float size)
{
    if (index < 0 || size_t(index) >= m_Objects.GetCount() || !m_Objects[size_t(index)])
        return;
    m_Objects[size_t(index)]->put_RawPosition(0, 0, size, size, true);
    m_fStampSize = size;
}

void CPenInk::DrawAnnoAt(
    int index, float x, float y, float, const boost::shared_ptr<GXGraphicsContext>& context, bool preview)
{
    if (!context)
        return;
    RectF clip;
    if (FAILED(context->GetVisibleClipBounds(&clip)))
        return;
    const float s = m_fStampSize;
    // Skips stamps well outside the visible area, with a full stamp size as margin. Written as a
    // negated condition so that a NaN position is skipped too.
    if (!(x >= clip.X - s && y >= clip.Y - s && x < clip.X + clip.Width + s && y < clip.Y + clip.Height + s))
        return;
    if (index < 0 || size_t(index) >= m_Objects.GetCount() || !m_Objects[size_t(index)])
        return;
    // Centres the stamp on the point: size 20 at (100, 50) moves the origin to (90, 40). The
    // opposite move afterwards restores it, which relies on DrawAnnotation leaving the transform
    // as it found it.
    context->TranslateTransform(x - s / 2, y - s / 2);
    m_Objects[size_t(index)]->DrawAnnotation(context, RectF(0, 0, 10000, 10000), preview, 1.0f);
    context->TranslateTransform(-(x - s / 2), -(y - s / 2));
}

// The width counts only when no pen exists yet; for another width call UpdatePen first. The pen
// stays owned by this object and is destroyed by the next rebuild. Null is returned for stamp
// kinds and when no pen could be built.
GXPen* CPenInk::GetPen(float width)
{
    if (m_nKind != 1 && m_nKind != 2)
        return nullptr;
    if (!m_pPen)
        UpdatePen(width, false);
    return m_pPen.get();
}

int CPenInk::TileSide() const
{
    if (m_nTiledSize <= 0)
        return DefaultTileSide;
    // Limited before the narrowing to int, so a huge value from a file cannot wrap around.
    return int(std::min<int64_t>(m_nTiledSize, MaxTileSide));
}

// Draws the first annotation once into a square bitmap. A tile that exists is never redrawn here,
// even if the annotation has changed since.
void CPenInk::MakeTile()
{
    if (m_pTile || m_Objects.IsEmpty() || !m_Objects[0])
        return;
    // A side from a page: held so that the picture stays small.
    const int side = TileSide();
    boost::shared_ptr<GXBitmap> tile(new GXBitmap(side, side));
    const boost::shared_ptr<GXGraphicsContext> context = GXGraphicsContext::FromImage(tile);
    if (context) {
        context->SetSmoothingMode(GXSmoothingModeHighQuality);
        GXSolidBrush white(Color(255, 255, 255, 255));
        context->FillRectangle(&white, RectF(-1, -1, 100, 100));
        // A clone is resized to the tile, so the stored annotation keeps its own position and size
        // for saving.
        CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(m_Objects[0], nullptr);
        if (clone) {
            clone->put_RawPosition(0, 0, float(side), float(side), true);
            clone->DrawAnnotation(context, RectF(0, 0, 10000, 1000), false, 1.0f);
        }
    }
    // Stored even if there was no context or no clone, so a failed drawing is not tried again on
    // every call.
    m_pTile = tile;
}

// Has two separate uses. With refreshCaches it only has the annotations that support it update
// their caches, ignoring width and leaving pen and tile alone. Otherwise it rebuilds the pen.
void CPenInk::UpdatePen(float width, bool refreshCaches)
{
    if (refreshCaches) {
        for (size_t i = 0; i < m_Objects.GetCount(); ++i) {
            ICachableAnnotation* cachable = dynamic_cast<ICachableAnnotation*>(m_Objects[i].p);
            if (cachable)
                cachable->UpdateCache();
        }
        return;
    }
    // Dropped first, so an early return below leaves no pen rather than an outdated one, and the
    // old pen is gone before its brush is replaced.
    m_pPen.reset();
    switch (m_nKind) {
    case 1: {
        if (m_Objects.IsEmpty() || !m_Objects[0])
            return;
        CColorProp colour(PROPERTYID(1), 0);
        CLongProp lineWidth(PROPERTYID(3), 3);
        CLongProp opacity(PROPERTYID(4), 255);
        m_Objects[0]->GetProperty(&colour);
        // A failed read may have altered the value, so the default is set again.
        if (FAILED(m_Objects[0]->GetProperty(&lineWidth)))
            lineWidth.m_Value = 3;
        if (FAILED(m_Objects[0]->GetProperty(&opacity)))
            opacity.m_Value = 255;
        // The width is added to the annotation's own line width and held at 0: 3 with -5 gives 0,
        // not -2.
        const float penWidth = std::max(0.0f, float(lineWidth.m_Value) + width);
        m_pPen.reset(new GXPen(
            InkStrokeSupport::ColorFromColorRef(colour.m_Value, int(opacity.m_Value)), penWidth, false));
        PenInkRoundEnds(*m_pPen);
        break;
    }
    case 2:
        MakeTile();
        if (!m_pTile)
            return;
        // Held as a member, because the pen is given only a raw pointer to it.
        m_pBrush.reset(new GXTextureBrush(m_pTile, eGXWrapMode(0)));
        m_pPen.reset(new GXPen(m_pBrush.get(), width - 3, false));
        PenInkRoundEnds(*m_pPen);
        break;
    default:
        break;
    }
}

// Only the kind 2 branch of UpdatePen creates a brush, so other inks return at once. The pen is
// handed the brush again so that it takes up the reset transform.
void CPenInk::ResetTransform()
{
    if (!m_pBrush)
        return;
    m_pBrush->ResetTransform();
    if (m_pPen)
        m_pPen->SetBrush(m_pBrush.get());
}

// Every mode but the web export writes a "penink" group that LoadFromXML can read; points and
// width are used by the web export alone. The first failure ends the loops and is returned, but
// elements already opened are still closed.
HRESULT CPenInk::SaveToXML(
    XSAVE mode, IORVANXMLWriter* writer, int order, CAtlArray<PointF>* points, int width)
{
    if (!writer)
        return E_INVALIDARG;
    HRESULT first = S_OK;
    if (mode != XSAVE_WEBEXPORT) {
        writer->startElement("g");
        writer->WriteTextAttribute("class", "penink");
        writer->WriteTextAttribute("inkstyle", PenInkNumber(m_nKind).GetString());
        writer->WriteTextAttribute("order", PenInkNumber(order).GetString());
        // Written back as read, whatever side the tile was made with.
        if (m_nTiledSize != 0)
            writer->WriteTextAttribute("tiled_size", PenInkNumber(m_nTiledSize).GetString());
        for (size_t i = 0; i < m_Objects.GetCount() && SUCCEEDED(first); ++i) {
            if (!m_Objects[i])
                continue;
            if (m_nKind == 1 || m_nKind == 2) {
                first = m_Objects[i]->SaveToXML(mode, writer, 0);
            } else {
                // Stamp annotations get a group of their own, and LoadFromXML therefore looks for
                // them one level deeper than for kinds 1 and 2.
                writer->startElement("g");
                writer->WriteTextAttribute("class", "imageink");
                writer->WriteTextAttribute("anno_num", PenInkNumber(int64_t(i)).GetString());
                first = m_Objects[i]->SaveToXML(mode, writer, 0);
                writer->endElement("g");
            }
        }
        writer->endElement("g");
        return first;
    }

    const size_t count = points ? points->GetCount() : 0;
    CAtlStringA pointsText;
    for (size_t i = 0; i < count; ++i)
        CInkNumberText::AppendFormat(
            pointsText, "%.6f,%.6f ", double((*points)[i].X), double((*points)[i].Y));
    // Kinds other than 1, 2 and 3 write nothing in the web export.
    for (size_t i = 0; i < m_Objects.GetCount() && SUCCEEDED(first); ++i) {
        if (!m_Objects[i])
            continue;
        if (m_nKind == 1) {
            // A line needs two points. The check also ensures that points is not null where it is
            // dereferenced below.
            if (count <= 1)
                continue;
            CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(m_Objects[i], nullptr);
            if (!clone)
                continue;
            CLongProp lineWidth(PROPERTYID(3), 3);
            if (FAILED(m_Objects[i]->GetProperty(&lineWidth)))
                lineWidth.m_Value = 3;
            // The clone takes on the stroke's points and the widened line, leaving the stored
            // annotation as it was.
            clone->InitializeAnnotationFromVectorList(*points);
            clone->PutProperty(CLongProp(PROPERTYID(3), lineWidth.m_Value + width));
            first = clone->SaveToXML(XSAVE_WEBEXPORT, writer, 0);
        } else if (m_nKind == 2 || m_nKind == 3) {
            CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(m_Objects[i], nullptr);
            if (!clone)
                continue;
            const int side = m_nKind == 2 ? TileSide() : width;
            clone->put_RawPosition(0, 0, float(side), float(side), true);
            CAtlStringA id;
            // The counter goes up with each id, so several annotations of one ink, which share the
            // order, get different ids: GXImage2_0, then GXImage2_1.
            CInkNumberText::Format(id, "GXImage%d_%d", order, m_nImageCounter++);
            writer->startElement("defs");
            if (m_nKind == 2) {
                writer->startElement("pattern");
                writer->WriteTextAttribute("id", id.GetString());
                writer->WriteTextAttribute("patternUnits", "userSpaceOnUse");
                writer->WriteTextAttribute("x", "0");
                writer->WriteTextAttribute("y", "0");
                writer->WriteTextAttribute("width", PenInkNumber(side).GetString());
                writer->WriteTextAttribute("height", PenInkNumber(side).GetString());
                first = clone->SaveToXML(XSAVE_WEBEXPORT, writer, 0);
                writer->endElement("pattern");
            } else {
                writer->startElement("g");
                writer->WriteTextAttribute("class", "group");
                writer->WriteTextAttribute("id", id.GetString());
                first = clone->SaveToXML(XSAVE_WEBEXPORT, writer, 0);
                writer->endElement("g");
            }
            // Closed before the result is checked, so a failure still leaves the elements
            // balanced.
            writer->endElement("defs");
            if (FAILED(first))
                break;
            if (m_nKind == 2) {
                CAtlStringA url;
                CInkNumberText::Format(url, "url(#%s)", id.GetString());
                writer->startElement("polyline");
                writer->WriteTextAttribute("points", pointsText.GetString());
                writer->WriteTextAttribute("stroke-linecap", "round");
                writer->WriteTextAttribute("stroke-linejoin", "round");
                writer->WriteTextAttribute("stroke", url.GetString());
                writer->WriteTextAttribute("fill", "none");
                // The same 3 is taken off as in UpdatePen, but never below 1: widths up to 4 give
                // 1, and 10 gives 7.
                writer->WriteTextAttribute(
                    "stroke-width", PenInkNumber(width < 4 ? 1 : width - 3).GetString());
                writer->endElement("polyline");
            } else {
                CAtlStringA href;
                CInkNumberText::Format(href, "#%s", id.GetString());
                // One reference per point to the single definition, shifted by half the width to
                // centre it: width 10 at (50, 20) gives translate(45.00,15.00).
                for (size_t k = 0; k < count; ++k) {
                    CAtlStringA move;
                    CInkNumberText::Format(move, "translate(%.2f,%.2f)",
                        double((*points)[k].X - width / 2.0f), double((*points)[k].Y - width / 2.0f));
                    writer->startElement("use");
                    writer->WriteTextAttribute("xlink:href", href.GetString());
                    writer->WriteTextAttribute("transform", move.GetString());
                    writer->endElement("use");
                }
            }
        }
    }
    return first;
}

// The kind is required, and without it the ink stays unchanged; the tile size is optional. A later
// failure leaves the new kind and size in place. Existing pens and tiles are not dropped, so load
// before the first GetPen.
HRESULT CPenInk::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    int64_t kind = 0;
    const HRESULT hr
        = CXMLAnnotationHelper::GetInt64AttributeFromNode(element, "inkstyle", &kind, XMLDescriptionPenStyle);
    if (FAILED(hr))
        return hr;
    m_nKind = kind;
    int64_t tiled = 0;
    if (FAILED(CXMLAnnotationHelper::GetInt64AttributeFromNode(
            element, "tiled_size", &tiled, XMLDescriptionTiledSize)))
        tiled = 0;
    m_nTiledSize = tiled;
    if (m_nKind == 1 || m_nKind == 2)
        return CXMLAnnotationHelper::LoadSubAnnotationsFromNode(m_Objects, element, nullptr);
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        int64_t number = 0;
        CXMLAnnotationHelper::GetInt64AttributeFromNode(child, "anno_num", &number, XMLDescriptionAnnoNum);
        const HRESULT loaded = CXMLAnnotationHelper::LoadSubAnnotationsFromNode(m_Objects, child, nullptr);
        if (FAILED(loaded))
            return loaded;
    }
    return S_OK;
}
