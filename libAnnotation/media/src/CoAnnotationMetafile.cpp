/*
 * Shows a group of child annotations as one picture, kept in a bitmap so that a redraw need not
 * draw the children again. DrawAnnotation gets the bitmap from GetCachedImage, which reuses it
 * while m_bCacheDirty is clear and the size has changed little. The children are drawn opaque into
 * it, and the first child's opacity is applied when the bitmap goes onto the page. A change to the
 * children's look therefore has to set the dirty flag, while a change of opacity does not.
 */
#include "CoAnnotationMetafile.h"

#include "CBoolProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImageDrawing.h"
#include "IORVANXMLWriter.h"

#include <algorithm>

namespace {

constexpr PROPERTYID kMetafileOpacity = PROPERTYID(4);
constexpr PROPERTYID kMetafileFilled = PROPERTYID(35);

// A side of the cache: below 1 (or not a number) counts as 1.
double MetafileCacheSide(float side)
{
    return side >= 1 ? double(side) : 1.0;
}

bool IsMetafileFillState(int id)
{
    // 57 lies inside the span but is left out, so PutProperty sends it to the base class and the
    // cache stays valid.
    return (id >= 52 && id <= 56) || id == 58;
}

} // namespace

CoAnnotationMetafile::CoAnnotationMetafile(ITempFileManager* workingSet)
    : CCompoundAnnotation(workingSet)
{
}

CoAnnotationMetafile::~CoAnnotationMetafile()
{
    m_pCachedImage.reset();
}

CComPtr<IAnnotation4Base> CoAnnotationMetafile::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationMetafile(workingSet)));
    return made;
}

void CoAnnotationMetafile::UpdateCache()
{
    // Nothing is drawn here: without a picture the next GetCachedImage builds one, whatever
    // m_bCacheDirty says.
    m_pCachedImage.reset();
    m_CachedRect = RectF(0, 0, 0, 0);
}

bool CoAnnotationMetafile::IsFilledChild(IAnnotation4Base* child)
{
    // Starts as false, so a child that succeeds without setting the value counts as not filled.
    CBoolProp filled(kMetafileFilled, false);
    return child && SUCCEEDED(child->GetProperty(&filled)) && filled.m_Value;
}

HRESULT CoAnnotationMetafile::LoadFromXML(TiXmlElement* element)
{
    const HRESULT hr = CCompoundAnnotation::LoadFromXML(element);
    if (FAILED(hr))
        return hr;
    // Children of no extent go, in one compaction pass rather than a
    // removal (and a shift of the rest) each.
    size_t kept = 0;
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        float left = 0, top = 0, right = 0, bottom = 0;
        // Both extents must be zero for a child to go, so a level line (top equal to bottom, left
        // not equal to right) stays. A child whose position cannot be read stays too.
        if (!child
            || (SUCCEEDED(child->get_RawPosition(&left, &top, &right, &bottom)) && left == right
                && top == bottom))
            continue;
        // For A, empty, C the count goes 1, 1, 2: C moves into slot 1 and SetCount(2) cuts off the
        // rest.
        if (kept != i)
            m_Annotations[kept] = m_Annotations[i];
        ++kept;
    }
    m_Annotations.SetCount(kept);
    UpdateCache();
    // Runs after the removal, so that a child of no extent lying far off does not stretch the
    // bounds.
    return RecalculateBoundingRect(true);
}

HRESULT CoAnnotationMetafile::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "metafile");
    AddAttributes(flavour, writer);
    // Too deep a nesting is the compound's refusal, passed on.
    const HRESULT hr = SaveSubAnnotationsToXML(flavour, writer);
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(hr) ? hr : S_OK;
}

boost::shared_ptr<GXBitmap> CoAnnotationMetafile::GetCachedImage(const RectF& rect)
{
    if (m_pCachedImage && !m_bCacheDirty) {
        const double width = rect.Width;
        const double height = rect.Height;
        const double cachedWidth = m_CachedRect.Width;
        const double cachedHeight = m_CachedRect.Height;
        // Only the sizes are compared, not the position: the picture is drawn relative to the
        // rectangle's corner, so a moved object reuses it.
        if (width <= cachedWidth * CacheGrowLimit && height <= cachedHeight * CacheGrowLimit
            && width >= cachedWidth * CacheShrinkLimit && height >= cachedHeight * CacheShrinkLimit)
            return m_pCachedImage;
    }
    m_pCachedImage.reset();

    const double width = MetafileCacheSide(rect.Width);
    const double height = MetafileCacheSide(rect.Height);
    // One factor serves both sides and keeps the proportions: a rectangle twice MaxCacheSide wide
    // and once as high gets 0.5. The minimum of 1 pixel below keeps a very thin one from rounding
    // to nothing.
    const double fit = std::min({ 1.0, MaxCacheSide / width, MaxCacheSide / height });
    const int bitmapWidth = std::max(1, int(width * fit));
    const int bitmapHeight = std::max(1, int(height * fit));
    const boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(bitmapWidth, bitmapHeight));
    {
        const boost::shared_ptr<GXGraphicsContext> gc = GXGraphicsContext::FromImage(bitmap);
        if (!gc)
            return {};
        gc->ConfigureForBestQualityDrawing(0);
        // The scale is set before the shift, so the shift counts in page units and shrinks with
        // the drawing.
        if (fit < 1.0)
            gc->ScaleTransform(float(fit), float(fit));
        gc->TranslateTransform(-rect.X, -rect.Y);
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            CComPtr<IAnnotation4Base> child = m_Annotations[i];
            if (!child)
                continue;
            // The child's own opacity is put aside, replaced by 255 for the drawing and put back
            // afterwards. Otherwise it would count twice, here and in DrawAnnotation.
            CLongProp opacity(kMetafileOpacity, 255);
            child->GetProperty(&opacity);
            child->PutProperty(CLongProp(kMetafileOpacity, 255));
            // The wide update area, -5000 to 5000 each way, keeps children from skipping
            // themselves as outside the redraw.
            child->DrawAnnotation(gc, RectF(-5000, -5000, 10000, 10000), false, 1.0f);
            child->PutProperty(CLongProp(kMetafileOpacity, opacity.m_Value));
        }
    }
    // Stored only once the drawing is complete; the early return above leaves no picture, and
    // DrawAnnotation answers E_UNEXPECTED.
    m_CachedRect = rect;
    m_pCachedImage = bitmap;
    m_bCacheDirty = false;
    return m_pCachedImage;
}

HRESULT CoAnnotationMetafile::DrawAnnotation(const Context& context, RectF update, bool, float)
{
    if (!context)
        return E_INVALIDARG;
    // One unit more on each side. The cache is built and drawn with this same rectangle, so the
    // children keep their place.
    const RectF rect(m_rcBounds.X - 1, m_rcBounds.Y - 1, m_rcBounds.Width + 2, m_rcBounds.Height + 2);
    const boost::shared_ptr<GXBitmap> cache = GetCachedImage(rect);
    if (!cache)
        return E_UNEXPECTED;
    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, &update);
    long opacity = 255;
    if (m_Annotations.GetCount() > 0 && m_Annotations[0]) {
        CLongProp value(kMetafileOpacity, 255);
        m_Annotations[0]->GetProperty(&value);
        opacity = long(value.m_Value);
    }
    // DrawTransparentImage takes transparency, the reverse of opacity: 200 becomes 55.
    if (opacity >= 255)
        context->DrawImage(cache, rect);
    else
        DrawTransparentImage(context, cache, 255 - opacity, rect);
    return S_OK;
}

HRESULT CoAnnotationMetafile::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    const int id = int(property->m_ID);
    if (id == 1)
        return E_NOTIMPL;
    if (id == 2 || id == 81) {
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            // The first filled child answers for the group, while PutProperty writes to each
            // filled child.
            if (IsFilledChild(m_Annotations[i]))
                return m_Annotations[i]->GetProperty(property);
        }
        return E_NOTIMPL;
    }
    if (id == 4) {
        if (m_Annotations.GetCount() > 0 && m_Annotations[0])
            return m_Annotations[0]->GetProperty(property);
        // Without children the object's own opacity answers.
        return CAnnotationBase::GetProperty(property);
    }
    return CCompoundAnnotation::GetProperty(property);
}

HRESULT CoAnnotationMetafile::PutProperty(const CAnnProp& property)
{
    const int id = int(property.m_ID);
    if (id == 1)
        return E_NOTIMPL;
    if (id == 2 || id == 81) {
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            if (IsFilledChild(m_Annotations[i])) {
                m_Annotations[i]->PutProperty(property);
                m_bCacheDirty = true;
            }
        }
        return S_OK;
    }
    if (id == 4 || IsMetafileFillState(id)) {
        // Opacity reaches all the children, which is why asking the first one is enough when
        // drawing.
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            if (m_Annotations[i])
                m_Annotations[i]->PutProperty(property);
        }
        // The cache holds the children opaque: opacity leaves it valid.
        if (id != 4)
            m_bCacheDirty = true;
        return S_OK;
    }
    return CAnnotationBase::PutProperty(property);
}
