/*
 * Draws a picture together with the progress of its download, and reads and writes it as a
 * "downloadimage" element. m_bHasImage, set on loading from whether the reference is empty,
 * decides between the picture itself and a shaded box with a placeholder icon, and also what
 * reference is saved. Either way the progress bar is drawn on top afterwards. Registering a redraw
 * advise starts a timer whose ticks ask the host to redraw the page and then arm the next tick,
 * until the advise is cleared.
 */
#include "CoAnnotationDownloadImage.h"

#include "CBoolProp.h"
#include "CMatrixRestore.h"
#include "CRect.h"
#include "CXMLElementReader.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "IRedrawAdvise.h"
#include "ITempFileManager.h"
#include "ImageElementPlacement.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint32_t kDownloadImageOutline = 0x80000000u;

void DownloadImageFillVertical(
    const boost::shared_ptr<GXGraphicsContext>& context, const RectF& rect, uint32_t top, uint32_t bottom)
{
    GXLinearGradientBrush brush(rect, Color(top), Color(bottom), static_cast<eGXLinearGradientMode>(1));
    context->FillRectangle(&brush, rect);
}

} // namespace

CoAnnotationDownloadImage::CoAnnotationDownloadImage(ITempFileManager* workingSet)
    : CoAnnotationRasterImage(workingSet)
{
}

CoAnnotationDownloadImage::~CoAnnotationDownloadImage()
{
    // The timer was given this object's pointer, so it has to go before the object does.
    AnnotationTimer<CoAnnotationDownloadImage>::Dispose(m_pRedrawTimer);
    m_pRedrawTimer = nullptr;
}

CComPtr<IAnnotation4Base> CoAnnotationDownloadImage::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationDownloadImage(workingSet)));
    return made;
}

// Only the progress interface is answered here; other ids, and a null object pointer, are left to
// the base class.
HRESULT CoAnnotationDownloadImage::QueryInterface(const _GUID& iid, void** object)
{
    if (object && iid == UUID_IAnnotationDownloadProgress) {
        *object = static_cast<IAnnotationDownloadProgress*>(this);
        AddRef();
        return S_OK;
    }
    return CoAnnotationRasterImage::QueryInterface(iid, object);
}

HRESULT CoAnnotationDownloadImage::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    switch (int(property->m_ID)) {
    case 1:
    case 2:
    case 4:
        return E_NOTIMPL;
    case 24: {
        CBoolProp* value = dynamic_cast<CBoolProp*>(property);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = false;
        return S_OK;
    }
    // Goes straight to CAnnotationBase, past the raster image class this one derives from.
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

// Disposing of the old timer first keeps it to one timer per object; a second call merely restarts
// the interval.
void CoAnnotationDownloadImage::ResumeTimer()
{
    AnnotationTimer<CoAnnotationDownloadImage>::Dispose(m_pRedrawTimer);
    m_pRedrawTimer = new AnnotationTimer<CoAnnotationDownloadImage>(this);
    m_pRedrawTimer->Start(RedrawIntervalMs);
}

void CoAnnotationDownloadImage::CancelTimer()
{
    AnnotationTimer<CoAnnotationDownloadImage>::Dispose(m_pRedrawTimer);
    m_pRedrawTimer = nullptr;
}

// Each timer serves one tick. It is cancelled before the redraw request and a new one is made
// afterwards, so the interval counts from the end of the request.
void CoAnnotationDownloadImage::OnTimer()
{
    CancelTimer();
    if (!m_pRedrawAdvise)
        return;
    // The host may let the object go while it redraws.
    AddRef();
    m_pRedrawAdvise->RequestRedraw(static_cast<unsigned int>(m_nPageId));
    // Checked again because the host may have cleared the advise during the redraw; arming then
    // would keep the ticks going. After Release the object may be gone, so no member may be
    // touched below it.
    if (m_pRedrawAdvise)
        ResumeTimer();
    Release();
}

void CoAnnotationDownloadImage::RegisterAppRequest(IRedrawAdvise* advise)
{
    m_pRedrawAdvise = advise;
    if (advise)
        ResumeTimer();
    else
        CancelTimer();
}

void CoAnnotationDownloadImage::GoingOutOfScope()
{
    RegisterAppRequest(nullptr);
}

HRESULT CoAnnotationDownloadImage::DrawAnnotation(
    const Context& context, RectF update, bool force, float scale)
{
    if (!context)
        return E_INVALIDARG;
    if (!force && IsOutsideRedrawRect(update))
        return S_OK;
    HRESULT result = S_OK;
    if (m_bHasImage) {
        result = CoAnnotationRasterImage::DrawAnnotation(context, update, force, scale);
    } else {
        // Centred on the middle of the turned rectangle's diagonal.
        PointF corners[4];
        Transform2dRectangle(m_rcBounds, corners);
        const float width = m_rcBounds.Width;
        const float height = m_rcBounds.Height;
        const RectF box((corners[0].X + corners[3].X) / 2 - width / 2,
            (corners[0].Y + corners[3].Y) / 2 - height / 2, width, height);

        // The restore ends with this block, so DrawProgress starts from the caller's matrix and
        // applies the interior matrix itself. For the same reason the matrix call gets a copy of
        // update.
        CMatrixRestore restore(context);
        RectF turned = update;
        ApplyInteriorDrawingMatrix(context, &turned);
        DownloadImageFillVertical(context, box, 0x40808080u, 0x40c8c8c8u);
        GXPen outline(Color(kDownloadImageOutline), 2, false);
        context->DrawRectangle(&outline, box);

        // The icon stays clear of the bar, which starts at 0.8 of the height. For a box of 200 by
        // 100 the side is min(60, 160) = 60 and the icon lies from 70 to 130 across and 10 to 70
        // down.
        const float side = std::min(0.6f * height, 0.8f * width);
        const RectF icon(box.X + (width - side) / 2, box.Y + (height - side - 0.2f * height) / 2, side, side);
        boost::shared_ptr<GXImage> picture;
        if (pAnnotationResource_G)
            picture = pAnnotationResource_G->GetDownloadPlaceholderImage();
        result = context->DrawImage(picture, icon);
    }
    // A failed picture or placeholder gets no progress bar, and its error is what the caller sees.
    if (result == S_OK)
        DrawProgress(context, update);
    return result;
}

void CoAnnotationDownloadImage::DrawProgress(const Context& context, RectF update)
{
    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, &update);
    const float x = m_rcBounds.X;
    const float y = m_rcBounds.Y;
    const float w = m_rcBounds.Width;
    const float h = m_rcBounds.Height;
    // For a 200 by 100 object at the origin, the indicator's square starts near 20 and is 10 wide,
    // and the bar runs from 31 to 181 at height 80. At 40 percent, done is 60 of its 150.
    const float left = x + 0.1f * w;
    const float side = 0.1f * h;
    const float top = y + 0.8f * h;
    const float length = 0.8f * w - 0.1f * h;
    const float start = left + side + 1;
    // The percentage comes from the host; the bar never leaves its frame.
    const int64_t progress = std::clamp<int64_t>(m_nProgress, 0, 100);
    const float done = float(progress) * length / 100;

    GXPen outline(Color(kDownloadImageOutline), 2, false);
    context->DrawRectangle(&outline, RectF(start, top, length, side));
    DrawProgressIndicator(context, RectF(left - 1, top - 1, side, side + 2), 0, Color(0x80808080u));
    // At 0 the finished part would have no width, so it is left out and the second fill covers the
    // whole bar.
    if (progress != 0)
        DownloadImageFillVertical(context, RectF(start, top, done, side), 0x80808080u, 0x80adff2fu);
    DownloadImageFillVertical(
        context, RectF(start + done, top, length - done, side), 0x80808080u, 0x80000000u);
}

HRESULT CoAnnotationDownloadImage::LoadFromXML(TiXmlElement* element)
{
    HRESULT hr = ImageElementPlacement::Read(*this, element, m_bFlag15);
    if (hr != S_OK)
        return hr;

    CAtlStringA reference;
    // A missing reference is an error, but an empty one is valid and means there is no picture
    // yet; SaveImageToXML writes it that way.
    if (CXMLElementReader::GetTextAttributeFromNode(element, "xlink:href", reference, CAtlString()) != S_OK)
        return E_FAIL;
    if (reference.IsEmpty()) {
        m_bHasImage = false;
        return S_OK;
    }
    m_bHasImage = true;
    hr = TakeReferencedPicture(reference, true);
    // Other success codes are folded into S_OK.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CoAnnotationDownloadImage::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    // The result is held back until the link's end tag is written, so a failure here still leaves
    // the link element closed.
    const HRESULT hr = SaveImageToXML(flavour, writer, -1);
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return hr;
}

HRESULT CoAnnotationDownloadImage::SaveImageToXML(XSAVE flavour, IORVANXMLWriter* writer, int)
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("downloadimage");
    writer->WriteTextAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    // The common attributes carry the snap hint: written once, not twice.
    AddAttributes(flavour, writer);
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    // Three forms of reference: empty without a picture, a name under "images/" with a working
    // set, and otherwise the file's bytes as base64 inside the page.
    if (!m_bHasImage)
        writer->WriteTextAttribute("xlink:href", "");
    else if (m_pTempFileManager)
        writer->WriteTextAttributeW(
            "xlink:href", (CAtlString(L"images/") + GetPathToTempFile(false).GetFileName()).GetString());
    else
        AddBase64hrefToElement(GetPathToTempFile(false).GetFilePathString(), "xlink:href", writer);
    writer->endElement("downloadimage");
    return S_OK;
}
