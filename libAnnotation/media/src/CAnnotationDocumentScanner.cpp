/*
 * Shows a live document camera as a window on the page: a title bar, the camera picture and a
 * control bar. DrawAnnotation refreshes the rectangles, paints the frame, takes a picture, then
 * draws the buttons and the time-lapse box. The picture comes before the buttons because that step
 * may disable them or, through AdjustForModel, ask for a new layout. m_bActive gates both drawing
 * and hit testing, so an inactive window is neither seen nor hit. m_ImageMutex is held while the
 * picture is rotated and while it is drawn.
 */
#include "CAnnotationDocumentScanner.h"

#include "CAnnotationClock.h"
#include "CBoolProp.h"
#include "CDocCamButton.h"
#include "CDocCamDrawerButton.h"
#include "CDocCamDrawerSeparator.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "FakeDocumentScanner.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "IRedrawAdvise.h"
#include "ImageElementPlacement.h"
#include "StringResources.h"

#include <boost/make_shared.hpp>
#include <cmath>

namespace {

const char kDocumentScannerContext[] = "DocumentCamera";
constexpr uint32_t kDocumentScannerLine = 0xff4d4d4du;

// An empty brush leaves the inside untouched and draws the one-unit outline alone; the window
// frame and the picture border rely on this.
void DocumentScannerRoundBox(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& rect,
    int radius, const boost::shared_ptr<GXBrush>& brush, uint32_t pen)
{
    GXRoundRect box(rect, radius, true);
    if (brush)
        box.FillIt(context, brush);
    box.CreateFramePath();
    box.FrameIt(context, boost::make_shared<GXPen>(Color(pen), 1.0f, false), true);
}

boost::shared_ptr<GXBrush> DocumentScannerBarBrush(const RectF& rect)
{
    return boost::make_shared<GXLinearGradientBrush>(
        rect, Color(0xfff0f0f0u), Color(0xffa0a0a0u), static_cast<eGXLinearGradientMode>(1));
}

} // namespace

// The button and separator objects are created once and live until the destructor. LayoutButtons
// only moves them and picks which ones are shown.
CAnnotationDocumentScanner::CAnnotationDocumentScanner()
    : CoAnnotationRasterImage(nullptr)
{
    put_RawPosition(50, 5, 582, 485, true);
    m_FrameDelays.RemoveAll();
    m_FrameDelays.Add(200);
    m_FrameDelays.Add(200);
    m_bCanGroup = false;
    m_bFlag153 = false;

    // The second column marks the buttons that open a menu. mixed_reality gets no place in
    // LayoutButtons, so its hit rectangle stays empty and no point can hit it; it only carries the
    // selected state of the mode animation.
    static const struct {
        const wchar_t* id;
        bool menu;
    } buttons[] = {
        { L"mixed_reality", false },
        { L"capture", false },
        { L"capture_to_page", false },
        { L"capture_delay", true },
        { L"zoom_out", false },
        { L"zoom_in", false },
        { L"brightness_high", false },
        { L"brightness_low", false },
        { L"focus_auto", false },
        { L"focus_in", false },
        { L"focus_out", false },
        { L"settings", true },
    };
    for (const auto& button : buttons)
        m_Buttons[CAtlString(button.id)] = new CDocCamDrawerButton(CAtlString(button.id), button.menu);
    for (const wchar_t* id : { L"mode", L"capture", L"zoom", L"brightness", L"settings" })
        m_Separators[CAtlString(id)] = new CDocCamDrawerSeparator;
    // The second argument here is the disabled flag, not the menu flag the drawer buttons take.
    // These two are also left out of the disabling loop in DrawCameraImage, so losing the picture
    // does not disable them.
    m_pCloseButton = new CDocCamButton(CAtlString(L"close"), false);
    m_pStopButton = new CDocCamButton(CAtlString(L"stop"), false);
    if (pAnnotationResource_G)
        m_pTimeLapseIcon = pAnnotationResource_G->GetImage(CAtlString(L"capture_delay"));
}

// The two maps and the close and stop pointers own their objects. m_Widgets only borrows pointers
// from the maps, so it must not be deleted through as well.
CAnnotationDocumentScanner::~CAnnotationDocumentScanner()
{
    for (auto& entry : m_Buttons)
        delete entry.second;
    for (auto& entry : m_Separators)
        delete entry.second;
    delete m_pStopButton;
    delete m_pCloseButton;
    m_Widgets.clear();
    m_pCameraSnapshot.reset();
    m_pWidgetSnapshot.reset();
    m_pTimeLapseIcon.reset();
}

CComPtr<IAnnotation4Base> CAnnotationDocumentScanner::CreateInstance(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the reference the new object starts with and adds none; a plain assignment
    // would add a second one and leak the object.
    made.Attach(static_cast<IAnnotation4Base*>(new CAnnotationDocumentScanner));
    return made;
}

HRESULT CAnnotationDocumentScanner::QueryInterface(const _GUID& iid, void** object)
{
    if (object && iid == UUID_IAnnotation4DocumentScanner) {
        *object = static_cast<IAnnotation4DocumentScanner*>(this);
        // The caller receives its own reference and has to release it, as COM requires.
        AddRef();
        return S_OK;
    }
    return CoAnnotationRasterImage::QueryInterface(iid, object);
}

// Uses find rather than operator[]: an unknown id gives null, whereas operator[] would insert a
// null entry that the loops over m_Buttons would then dereference.
CDocCamDrawerButton* CAnnotationDocumentScanner::DrawerButton(const wchar_t* id) const
{
    const auto found = m_Buttons.find(CAtlString(id));
    return found == m_Buttons.end() ? nullptr : found->second;
}

CDocCamDrawerSeparator* CAnnotationDocumentScanner::Separator(const wchar_t* id) const
{
    const auto found = m_Separators.find(CAtlString(id));
    return found == m_Separators.end() ? nullptr : found->second;
}

RectF CAnnotationDocumentScanner::Correct(const RectF& r)
{
    return RectF(std::floor(r.X) + 0.5f, std::floor(r.Y) + 0.5f, std::floor(r.Width), std::floor(r.Height));
}

// Derives the title, control and picture rectangles from m_rcBounds. Everything that draws or lays
// out depends on them, so this runs first in DrawAnnotation and before the animation snapshots are
// made.
void CAnnotationDocumentScanner::UpdateRects()
{
    const RectF& b = m_rcBounds;
    if (b == m_CachedBounds)
        return;
    // Unchanged bounds return above, so the buttons are laid out again only after a move or
    // resize, or when the camera model changes.
    m_CachedBounds = b;
    m_bLayoutNeeded = true;
    m_TitleRect = Correct(RectF(b.X, b.Y, b.Width, TitleBarHeight));
    m_ControlRect = Correct(RectF(b.X, b.Y + b.Height - ControlBarHeight, b.Width, ControlBarHeight));
    const RectF area = Correct(RectF(b.X + 1, b.Y + TitleBarHeight, b.Width - 2, b.Height - 60));
    // Grown by one unit on each side to carry the border line. The drawing methods take that unit
    // off again to get the area for the picture itself.
    m_ImageRect = RectF(area.X - 1, area.Y - 1, area.Width + 2, area.Height + 2);
}

void CAnnotationDocumentScanner::RequestOwnRedraw()
{
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(static_cast<unsigned int>(m_nPageId));
}

// Pauses nest by count, and each needs its own ResumeRendering. Both methods do nothing while the
// window is inactive, so m_bActive should not change between a pause and its resume.
void CAnnotationDocumentScanner::PauseRendering()
{
    if (!m_bActive)
        return;
    ++m_nPauseCount;
    CancelAnimatedGIFTimer();
}

void CAnnotationDocumentScanner::ResumeRendering()
{
    if (!m_bActive)
        return;
    --m_nPauseCount;
    ResumeAnimatedGIFTimer();
    // Forgets a press that began before the pause; otherwise a later release over the same button
    // would count as a click.
    for (auto& entry : m_Buttons)
        entry.second->SetDepressed(false);
    m_pCloseButton->SetDepressed(false);
}

// Sets the refresh rate for the connected model. A new layout is needed too, because the settings
// button is shown or hidden by model.
void CAnnotationDocumentScanner::AdjustForModel(ORVAN_DOCCAM_ID model)
{
    if (model == m_Model)
        return;
    m_FrameDelays.RemoveAll();
    m_Model = model;
    m_bLayoutNeeded = true;
    const long delay = model == ORVAN_DOCCAM_FAST_REFRESH ? 40 : 200;
    m_FrameDelays.Add(delay);
    m_FrameDelays.Add(delay);
    // Both limits cover the same span of frame delays: 25 frames of 40 and 5 frames of 200 each
    // make 1000.
    m_nMissedFrameLimit = model == ORVAN_DOCCAM_FAST_REFRESH ? 25 : 5;
}

// Returns true when m_pImage holds something to draw, either a fresh grab or the previous picture
// kept over a short dropout. While paused it returns false but leaves m_pImage as it is.
bool CAnnotationDocumentScanner::LoadImageFromCamera()
{
    if (IsRenderingPaused())
        return false;
    IDocumentScanner* const global = GetGlobalDocumentScanner();
    IDocumentScanner* const driver = global ? global->GetInstance() : nullptr;
    if (driver && driver->GrabImage(m_pImage)) {
        if (!m_pImage)
            return false;
        m_nMissedFrames = 0;
        AdjustForModel(driver->GetDocCamIdentifier());
        std::lock_guard<std::mutex> lock(m_ImageMutex);
        // Only a newly grabbed picture is turned. The fallback below reuses one that has already
        // been through here, and turning it again would undo or change its orientation.
        if (m_bRotate)
            m_pImage->RotateFlip(static_cast<eGXRotateFlipType>(2));
        return true;
    }
    // With a limit of 5, five failed grabs in a row still show the last picture; the sixth drops
    // it and the disconnected message appears. A successful grab sets the count back to zero.
    if (m_pImage && m_nMissedFrames < m_nMissedFrameLimit) {
        ++m_nMissedFrames;
        return true;
    }
    m_pImage.reset();
    return false;
}

HRESULT CAnnotationDocumentScanner::DrawAnnotation(const Context& context, RectF, bool force, float)
{
    if (!context)
        return E_INVALIDARG;
    if (!m_bActive)
        return S_OK;
    UpdateRects();
    // A forced draw paints the frame and a black picture area without asking the camera for a
    // frame, and leaves out the buttons and the time-lapse box.
    if (force) {
        DrawWidgetBackground(context);
        DrawCameraImage(context, true);
        return S_OK;
    }
    if (m_bOpening || m_bClosing) {
        DrawModeChangeAnimation(context);
        return S_OK;
    }
    DrawWidgetBackground(context);
    DrawCameraImage(context, false);
    DrawButtons(context);
    DrawTimeLapse(context);
    return S_OK;
}

void CAnnotationDocumentScanner::DrawWidgetBackground(const Context& context)
{
    DocumentScannerRoundBox(context, Correct(m_rcBounds), 4, {}, kDocumentScannerLine);
    // The title box reaches 4 units into the picture area. The picture is painted afterwards and
    // covers that part, so the lower rounded corners do not show.
    const RectF title
        = Correct(RectF(m_TitleRect.X, m_TitleRect.Y, m_TitleRect.Width, m_TitleRect.Height + 4));
    DocumentScannerRoundBox(context, title, 4, DocumentScannerBarBrush(title), kDocumentScannerLine);
    GXFont font(CAtlString(L"Arial"), 12, GXFontStyleRegular, GXUnitPixel);
    GXSolidBrush brush { Color(kDocumentScannerLine) };
    context->DrawString(CAtlString(GetTranslatedString("Orvan Document Camera", kDocumentScannerContext)), -1,
        &font, PointF(m_TitleRect.X + 8, m_TitleRect.Y + 3), &brush);
    const RectF bar
        = Correct(RectF(m_ControlRect.X, m_ControlRect.Y - 4, m_ControlRect.Width, m_ControlRect.Height + 4));
    DocumentScannerRoundBox(context, bar, 4, DocumentScannerBarBrush(bar), kDocumentScannerLine);
}

// Draws the picture or the disconnected message, then the border, and finally brings the buttons'
// disabled state into line. A still draw returns early and changes no state.
void CAnnotationDocumentScanner::DrawCameraImage(const Context& context, bool still)
{
    const RectF inner(m_ImageRect.X + 1, m_ImageRect.Y + 1, m_ImageRect.Width - 2, m_ImageRect.Height - 2);
    if (still) {
        GXSolidBrush black(Color(0xff000000u));
        context->FillRectangle(&black, inner);
        return;
    }
    // The camera is asked only when the existing picture may not be reused; the || keeps a
    // needless grab from happening.
    const bool hasImage = UseExistingCameraImage() || LoadImageFromCamera();
    if (hasImage) {
        {
            std::lock_guard<std::mutex> lock(m_ImageMutex);
            context->DrawImage(m_pImage, inner);
        }
        const uint32_t now = CAnnotationClock::GetTickCount();
        bool flash = false;
        // A next capture tick of 0 means none is scheduled. The signed difference survives the
        // 32-bit wrap: tick 50 seen from 4294967246 is 100 ahead, so the frame flashes. A capture
        // 300 ticks away does not flash yet, while an overdue one does.
        if (m_TimeLapse.nextCaptureTick != 0 && int32_t(m_TimeLapse.nextCaptureTick - now) <= 199) {
            flash = true;
            // Flash frames left from an earlier capture are used up here as well, so they do not
            // lengthen the flash afterwards.
            if (m_nCaptureFlashFrames > 0)
                --m_nCaptureFlashFrames;
        } else if (m_nCaptureFlashFrames > 0) {
            flash = true;
            --m_nCaptureFlashFrames;
        }
        if (flash) {
            GXPen frame(Color(0xd900c800u), 4.0f, false);
            context->DrawRectangle(
                &frame, RectF(inner.X + 2, inner.Y + 2, inner.Width - 4, inner.Height - 4));
        }
    } else {
        DrawDisconnectedImage(context);
    }
    DocumentScannerRoundBox(context, m_ImageRect, 0, {}, kDocumentScannerLine);
    // The two are equal only when they disagree in meaning: a picture with disabled controls, or
    // no picture with enabled ones. The buttons are touched only on that change, not in each
    // frame.
    if (hasImage == m_bControlsDisabled) {
        m_bControlsDisabled = !hasImage;
        for (auto& entry : m_Buttons)
            entry.second->SetDisabled(m_bControlsDisabled);
    }
}

void CAnnotationDocumentScanner::DrawDisconnectedImage(const Context& context)
{
    DOCCAM_ERROR_MSG_OCCURED_G = true;
    const RectF inner(m_ImageRect.X + 1, m_ImageRect.Y + 1, m_ImageRect.Width - 2, m_ImageRect.Height - 2);
    GXSolidBrush black(Color(0xff000000u));
    context->FillRectangle(&black, inner);
    GXFont font(CAtlString(L"Arial"), 12, GXFontStyleRegular, GXUnitPixel);
    GXStringFormat format;
    format.SetAlignment(GXStringAlignmentCenter);
    GXSolidBrush white(Color(0xffffffffu));
    const CAtlString text(GetTranslatedString(
        "Ensure that a Orvan Document Camera is connected and isn't in use in another application.",
        kDocumentScannerContext));
    context->DrawString(text, -1, &font,
        RectF(m_ImageRect.X + 10, m_ImageRect.Y + m_ImageRect.Height / 2 - 20, m_ImageRect.Width - 20,
            m_ImageRect.Height / 2),
        &format, &white);
}

HRESULT CAnnotationDocumentScanner::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color color)
{
    if (!m_bActive)
        return S_OK;
    // One bit is always removed from the mask before the base class draws, whatever the caller
    // asked for.
    return CAnnotationBase::DrawAnnotationSelectionStuff(context, scale, mask & ~0x40ULL, active, color);
}

HRESULT CAnnotationDocumentScanner::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool, float* distance, PointF*)
{
    // The caller's flag and last pointer are ignored; the base class always receives true and
    // null.
    return CAnnotationBase::PositionHandle(handle, scale, x, y, true, distance, nullptr);
}

HITTEST CAnnotationDocumentScanner::HitTestAnnotationAgainstPoint(
    PointF point, float scale, unsigned long long mask, CAtlString& target)
{
    return m_bActive ? CAnnotationBase::HitTestAnnotationAgainstPoint(point, scale, mask, target)
                     : HITTEST_NONE;
}

HITTEST CAnnotationDocumentScanner::HitTestRegion(PointF point, float scale, unsigned long long mask)
{
    return m_bActive ? CAnnotationBase::HitTestRegion(point, scale, mask) : HITTEST_NONE;
}

HITTEST CAnnotationDocumentScanner::HitTestAnnotationAgainstRedrawRect(const tagRECT& rect)
{
    return m_bActive ? CAnnotationBase::HitTestAnnotationAgainstRedrawRect(rect) : HITTEST_NONE;
}

HITTEST CAnnotationDocumentScanner::HitTestAnnotationAgainstBoundingRect(const tagRECT& rect)
{
    return m_bActive ? CAnnotationBase::HitTestAnnotationAgainstBoundingRect(rect) : HITTEST_NONE;
}

HITTEST CAnnotationDocumentScanner::HitTestAnnotationAgainstSnapRect(const tagRECT& rect)
{
    return m_bActive ? CAnnotationBase::HitTestAnnotationAgainstSnapRect(rect) : HITTEST_NONE;
}

// Returns 512 over a control, HITTEST_BODY elsewhere in the window and HITTEST_NONE outside. Right
// and bottom edges are excluded, so an empty rectangle is never hit. SetCursor compares with the
// same 512.
HITTEST CAnnotationDocumentScanner::HitTestBody(PointF point, float, unsigned long long)
{
    const RectF& b = m_rcBounds;
    if (!m_bActive
        || !(point.X >= b.X && point.X < b.X + b.Width && point.Y >= b.Y && point.Y < b.Y + b.Height))
        return HITTEST_NONE;
    if (m_pCloseButton->IsHit(point))
        return 512;
    // Must come before the control bar test, since the stop button sits above the bar. Its
    // rectangle outlives the time-lapse, hence the check that one is running.
    if (TimeLapseRunning() && m_pStopButton->IsHit(point))
        return 512;
    const RectF& bar = m_ControlRect;
    if (!(point.X >= bar.X && point.X < bar.X + bar.Width && point.Y >= bar.Y
            && point.Y < bar.Y + bar.Height))
        return HITTEST_BODY;
    for (const auto& entry : m_Buttons) {
        if (entry.second->IsHit(point))
            return 512;
    }
    return HITTEST_BODY;
}

bool CAnnotationDocumentScanner::SetCursor(tagPOINT point, float scale)
{
    if (!pAnnotationResource_G)
        return true;
    const bool onControl = HitTestBody(PointF(float(point.x), float(point.y)), scale, 0) == 512;
    pAnnotationResource_G->SetToolCursor(onControl ? 0 : 14);
    return false;
}

HRESULT CAnnotationDocumentScanner::GetProperty(CAnnProp* property)
{
    // Property 164 is the active flag. A property with that id but another type is refused rather
    // than read; a null pointer goes on to the base class.
    if (property && property->m_ID == PROPERTYID(164)) {
        CBoolProp* value = dynamic_cast<CBoolProp*>(property);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = m_bActive;
        return S_OK;
    }
    return CAnnotationBase::GetProperty(property);
}

HRESULT CAnnotationDocumentScanner::PutProperty(const CAnnProp& property)
{
    if (property.m_ID == PROPERTYID(164)) {
        const CBoolProp* value = dynamic_cast<const CBoolProp*>(&property);
        if (!value)
            return E_INVALIDARG;
        // From here on drawing and hit testing follow the new value; no redraw is requested.
        m_bActive = value->m_Value;
        return S_OK;
    }
    return CoAnnotationRasterImage::PutProperty(property);
}

// Writes the window's placement, not the camera picture. Flavours without a camera get no element
// at all, yet S_OK, so the rest of the save goes on.
HRESULT CAnnotationDocumentScanner::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long)
{
    if (!writer)
        return E_INVALIDARG;
    // Older formats and the web export have no camera to show.
    if (flavour == XSAVE_LEGACY1 || flavour == XSAVE_LEGACY2 || flavour == XSAVE_WEBEXPORT)
        return S_OK;
    writer->startElement("documentscanner");
    AddAttributes(flavour, writer);
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    writer->endElement("documentscanner");
    return S_OK;
}

HRESULT CAnnotationDocumentScanner::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    return ImageElementPlacement::ReadBaseAndPosition(*this, element);
}
