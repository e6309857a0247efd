// The document-camera window's controls: layout, drawing, hover, clicks
// answered as action codes, menu anchors, the time-lapse countdown, the
// capture flash and the mode-change animation.

#include "CAnnotationDocumentScanner.h"

#include "CAnnotationClock.h"
#include "CDocCamButton.h"
#include "CDocCamDrawerButton.h"
#include "CDocCamDrawerSeparator.h"
#include "FakeDocumentScanner.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXImageDrawing.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "StringResources.h"

#include <QByteArray>
#include <boost/make_shared.hpp>
#include <cmath>

namespace {

const char kDocCamControlsContext[] = "DocumentCamera";

// The translated pattern is turned into UTF-8 for the narrow Format and back again, so non-ASCII
// text survives. A translation must keep exactly two integer fields, in the same order.
CAtlString DocCamControlsFormat(const char* format, int first, int second)
{
    const QByteArray pattern = GetTranslatedString(format, kDocCamControlsContext).toUtf8();
    CAtlStringA text;
    text.Format(pattern.constData(), first, second);
    return CAtlString(QString::fromUtf8(text.GetString()));
}

} // namespace

// Places the buttons from left to right in cells of 28, with separators of 6, and rebuilds
// m_Widgets in drawing order. With the bar at X 50.5, capture lands at 56.5, capture_to_page at
// 84.5, capture_delay at 112.5, the separator at 140.5 and zoom_out at 146.5. m_ControlRect and
// m_ImageRect must be current.
void CAnnotationDocumentScanner::LayoutButtons()
{
    m_Widgets.clear();
    const RectF& bar = m_ControlRect;
    RectF cell = Correct(RectF(bar.X, bar.Y + (bar.Height - 28) / 2, 28, 28));
    cell.X += 6;
    const auto place = [&](const wchar_t* id) {
        if (CDocCamDrawerButton* button = DrawerButton(id)) {
            button->SetPosition(cell);
            m_Widgets.push_back(button);
        }
        // The cell advances even when the id is not found, so the other buttons keep their places.
        cell.X += 28;
    };
    const auto separate = [&](const wchar_t* id) {
        if (CDocCamDrawerSeparator* separator = Separator(id)) {
            separator->SetPosition(RectF(cell.X, cell.Y, 6, cell.Height));
            m_Widgets.push_back(separator);
        }
        cell.X += 6;
    };
    for (const wchar_t* id : { L"capture", L"capture_to_page", L"capture_delay" })
        place(id);
    separate(L"capture");
    for (const wchar_t* id : { L"zoom_out", L"zoom_in" })
        place(id);
    separate(L"zoom");
    for (const wchar_t* id : { L"brightness_low", L"brightness_high" })
        place(id);
    separate(L"brightness");
    for (const wchar_t* id : { L"focus_auto", L"focus_out", L"focus_in" })
        place(id);
    if (m_Model != ORVAN_DOCCAM_NO_SETTINGS) {
        // Settings is aligned to the right end: 28 for the button and 6 for the margin. Its
        // separator goes directly to its left, which is why the cell steps back by 6 afterwards.
        cell.X = bar.X + bar.Width - 34;
        if (CDocCamDrawerButton* settings = DrawerButton(L"settings")) {
            settings->SetPosition(cell);
            m_Widgets.push_back(settings);
        }
        cell.X -= 6;
        if (CDocCamDrawerSeparator* separator = Separator(L"settings")) {
            separator->SetPosition(RectF(cell.X, cell.Y, 6, cell.Height));
            m_Widgets.push_back(separator);
        }
    } else if (CDocCamDrawerButton* settings = DrawerButton(L"settings")) {
        // A model without settings: the button is neither drawn nor hit.
        settings->SetPosition(RectF(0, 0, 0, 0));
    }
    // Gives the buttons the picture's extent, which keeps their tooltips from running past the
    // window's sides.
    for (auto& entry : m_Buttons)
        entry.second->SetClippingArea(m_ImageRect);
    m_bLayoutNeeded = false;
}

// The close button is not part of m_Widgets, so it is positioned here on each draw. The drawer is
// laid out only when something has asked for it, which may have happened earlier in the same
// frame.
void CAnnotationDocumentScanner::DrawButtons(const Context& context)
{
    m_pCloseButton->SetPosition(RectF(m_TitleRect.X + m_TitleRect.Width - 18, m_TitleRect.Y + 4, 12, 12));
    m_pCloseButton->Render(context);
    if (m_bLayoutNeeded)
        LayoutButtons();
    for (IDocCamWidget* widget : m_Widgets)
        widget->Render(context);
}

// Keeps at most one button hovered, with the close button tested first. The old button is switched
// off before the new one is switched on.
void CAnnotationDocumentScanner::UpdateMouseHover(const PointF& point, float)
{
    const RectF& b = m_rcBounds;
    const auto inside = [&point](const RectF& r) {
        return point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height;
    };
    CDocCamButton* hovered = nullptr;
    if (inside(b)) {
        if (m_pCloseButton->IsHit(point)) {
            hovered = m_pCloseButton;
        } else if (inside(m_ControlRect)) {
            for (auto& entry : m_Buttons) {
                if (entry.second->IsHit(point))
                    hovered = entry.second;
            }
        }
    }
    // Moving within the same button ends here, so no further redraw is requested.
    if (hovered == m_pHovered)
        return;
    if (m_pHovered)
        m_pHovered->SetHover(false);
    if (hovered)
        hovered->SetHover(true);
    m_pHovered = hovered;
    // Pausing cancels the frame timer, so a paused window would not show the new hover state
    // unless it asked for a redraw.
    if (IsRenderingPaused())
        RequestOwnRedraw();
}

// Passes the mouse state to the buttons and returns an action only on the release that completes a
// click; a press alone returns DOCCAM_ACTION_NONE. Calling it changes the buttons' pressed state,
// so it is no mere query.
DOCCAM_ACTION CAnnotationDocumentScanner::HitTestInteractiveContent(const PointF& point, float, bool pressed)
{
    bool redraw = false;
    DOCCAM_ACTION code
        = m_pCloseButton->IsClicked(point, pressed, redraw) ? DOCCAM_ACTION_CLOSE : DOCCAM_ACTION_NONE;
    IDocumentScanner* const global = GetGlobalDocumentScanner();
    // Without a camera driver, or with the controls disabled, closing is the only action left.
    if (global && global->GetInstance() && !m_bControlsDisabled) {
        if (TimeLapseRunning() && m_pStopButton->IsClicked(point, pressed, redraw))
            code = DOCCAM_ACTION_STOP;
        static const struct {
            const wchar_t* id;
            DOCCAM_ACTION code;
        } order[] = {
            { L"mixed_reality", DOCCAM_ACTION_MIXED_REALITY },
            { L"capture_delay", DOCCAM_ACTION_CAPTURE_DELAY },
            { L"capture_to_page", DOCCAM_ACTION_CAPTURE_TO_PAGE },
            { L"settings", DOCCAM_ACTION_SETTINGS },
            { L"capture", DOCCAM_ACTION_CAPTURE },
            { L"focus_auto", DOCCAM_ACTION_FOCUS_AUTO },
            { L"focus_in", DOCCAM_ACTION_FOCUS_IN },
            { L"focus_out", DOCCAM_ACTION_FOCUS_OUT },
            { L"brightness_high", DOCCAM_ACTION_BRIGHTNESS_HIGH },
            { L"brightness_low", DOCCAM_ACTION_BRIGHTNESS_LOW },
            { L"zoom_out", DOCCAM_ACTION_ZOOM_OUT },
            { L"zoom_in", DOCCAM_ACTION_ZOOM_IN },
        };
        // Stops at the first completed click, so one call reports one drawer action at most.
        for (const auto& entry : order) {
            CDocCamDrawerButton* button = DrawerButton(entry.id);
            if (button && button->IsClicked(point, pressed, redraw)) {
                code = entry.code;
                // The window stays in view for this action, so the flash is started here; a plain
                // capture only returns its code.
                if (code == DOCCAM_ACTION_CAPTURE_TO_PAGE)
                    OnPictureTaken();
                break;
            }
        }
    }
    if (redraw)
        RequestOwnRedraw();
    return code;
}

CPoint CAnnotationDocumentScanner::GetTimeLapseMenuPosition()
{
    const CDocCamDrawerButton* button = DrawerButton(L"capture_delay");
    if (!button)
        return CPoint(0, 0);
    return CPoint(int(button->HitRect().X), int(button->HitRect().Y - 1));
}

CPoint CAnnotationDocumentScanner::GetSettingsMenuPosition()
{
    const CDocCamDrawerButton* button = DrawerButton(L"settings");
    if (!button)
        return CPoint(0, 0);
    return CPoint(int(button->HitRect().X), int(button->HitRect().Y - 1));
}

// A click on a menu button leaves it selected. This puts both back: the delay button stays lit
// only while a time-lapse runs, and settings goes dark.
void CAnnotationDocumentScanner::UpdateMenuButtonState()
{
    if (CDocCamDrawerButton* delay = DrawerButton(L"capture_delay"))
        delay->SetSelected(TimeLapseRunning());
    if (CDocCamDrawerButton* settings = DrawerButton(L"settings"))
        settings->SetSelected(false);
}

void CAnnotationDocumentScanner::SetTimeLapseCaptureInfo(const tagTIMELAPSE_CAPTURE_INFO& info)
{
    m_TimeLapse = info;
    if (CDocCamDrawerButton* delay = DrawerButton(L"capture_delay"))
        delay->SetSelected(TimeLapseRunning());
}

// Shows tenths for intervals up to 9 seconds, minutes and seconds up to 7199, and hours and
// minutes beyond that. When nothing is scheduled or the capture is due, both numbers stay 0.
CAtlString CAnnotationDocumentScanner::CountdownText(uint32_t now) const
{
    const bool shortInterval = m_TimeLapse.interval <= 9;
    int first = 0;
    int second = 0;
    // Ticks wrap in 32 bits: a due tick lies ahead when the difference does.
    const int32_t ahead = int32_t(m_TimeLapse.nextCaptureTick - now);
    if (m_TimeLapse.nextCaptureTick != 0 && ahead > 0) {
        const int64_t remaining = ahead;
        if (shortInterval) {
            // Cut off, not rounded: 4350 ticks left shows as -04:3.
            first = int(remaining / 1000);
            second = int((remaining % 1000) / 100);
        } else {
            // Rounded up, so zero does not appear before the capture is due: 59001 ticks left
            // count as 60 seconds and show as -01:00.
            const int64_t seconds = (remaining + 999) / 1000;
            // 7199 seconds still reads as 119:59. Above that, 5400 seconds left shows as -01:30,
            // in hours and minutes.
            if (m_TimeLapse.interval > 7199) {
                first = int(seconds / 3600);
                second = int(seconds / 60 % 60);
            } else {
                first = int(seconds / 60);
                second = int(seconds % 60);
            }
        }
    }
    return DocCamControlsFormat(shortInterval ? "-%02i:%i" : "-%02i:%02i", first, second);
}

CAtlString CAnnotationDocumentScanner::CounterText() const
{
    return DocCamControlsFormat("(%i /%i)", m_TimeLapse.taken, m_TimeLapse.total);
}

void CAnnotationDocumentScanner::DrawTimeLapse(const Context& context)
{
    if (!TimeLapseRunning())
        return;
    const float width = m_TimeLapse.interval <= 9 ? 84 : 90;
    // The box ends 10 units above the control bar, 53 less its height of 43, and so lies over the
    // picture. It is drawn last to stay on top.
    const RectF box = Correct(RectF(m_ControlRect.X + 10, m_ControlRect.Y - 53, width, 43));

    GXRoundRect frame(box, 4, true);
    frame.FillIt(context, boost::make_shared<GXSolidBrush>(Color(0xc8ffffffu)));
    frame.CreateFramePath();
    frame.FrameIt(context, boost::make_shared<GXPen>(Color(0xff4d4d4du), 1.0f, false), true);

    const RectF inner(box.X + 7, box.Y + 7, box.Width - 14, box.Height - 14);
    GXFont font(CAtlString(L"Arial"), 12, GXFontStyleRegular, GXUnitPixel);
    GXSolidBrush brush { Color(0xff4d4d4du) };
    context->DrawString(
        CountdownText(CAnnotationClock::GetTickCount()), -1, &font, PointF(inner.X + 22, inner.Y), &brush);
    context->DrawString(CounterText(), -1, &font, PointF(inner.X, inner.Y + 16), &brush);
    if (m_pTimeLapseIcon)
        context->DrawImage(m_pTimeLapseIcon, RectF(std::floor(inner.X + 2), std::floor(inner.Y - 1), 16, 16));
    // The stop button gets its place only while the box is drawn, so hit tests must check
    // TimeLapseRunning before trusting its rectangle.
    m_pStopButton->SetPosition(RectF(inner.X + inner.Width - 14, inner.Y - 2, 16, 16));
    m_pStopButton->Render(context);
}

// Turns a flash of 200 into a number of frames: one at a delay of 200, five at 40. An empty delay
// list or a zero delay gives no flash and avoids dividing by zero. DrawCameraImage counts the
// frames down.
void CAnnotationDocumentScanner::OnPictureTaken()
{
    const long delay = m_FrameDelays.GetCount() > 0 ? m_FrameDelays[0] : 0;
    m_nCaptureFlashFrames = delay > 0 ? int32_t(200 / delay) : 0;
}

// Takes the snapshots first and raises one of the two flags afterwards; from then on
// DrawAnnotation paints from the snapshots. Only opening restarts the frame timer.
void CAnnotationDocumentScanner::DoAnimation(bool open)
{
    for (size_t i = 0; i < m_FrameDelays.GetCount(); ++i)
        m_FrameDelays[i] = 30;
    m_bOpening = false;
    m_bClosing = false;
    if (CDocCamDrawerButton* mixed = DrawerButton(L"mixed_reality"))
        mixed->SetSelected(true);
    CreateModeChangeAnimationImages();
    if (open) {
        ResumeAnimatedGIFTimer();
        m_bOpening = true;
    } else {
        m_bClosing = true;
    }
    m_fLastProgress = 1.0f;
}

// Also stops the frame timer and does not restart it. With both flags down, the next
// DrawAnnotation paints the live window again.
void CAnnotationDocumentScanner::CancelAnimation()
{
    CancelAnimatedGIFTimer();
    m_bOpening = false;
    m_bClosing = false;
}

// Renders the window frame and the camera area into two separate bitmaps. A side below 1 or above
// 8192 skips that bitmap and leaves the earlier snapshot, possibly none, in place.
void CAnnotationDocumentScanner::CreateModeChangeAnimationImages()
{
    UpdateRects();
    const int width = int(m_rcBounds.Width);
    const int height = int(m_rcBounds.Height);
    if (width >= 1 && height >= 1 && width <= 8192 && height <= 8192) {
        const boost::shared_ptr<GXBitmap> widgets(new GXBitmap(width, height));
        {
            // The graphics context lives only inside this block, so it is gone before the bitmap
            // is kept as a snapshot.
            const boost::shared_ptr<GXGraphicsContext> gc = GXGraphicsContext::FromImage(widgets);
            if (gc) {
                gc->ConfigureForBestQualityDrawing(30);
                gc->TranslateTransform(-m_rcBounds.X, -m_rcBounds.Y);
                DrawWidgetBackground(gc);
                DrawButtons(gc);
            }
        }
        m_pWidgetSnapshot = widgets;
    }
    const int areaWidth = int(m_ImageRect.Width);
    const int areaHeight = int(m_ImageRect.Height);
    if (areaWidth >= 1 && areaHeight >= 1 && areaWidth <= 8192 && areaHeight <= 8192) {
        const boost::shared_ptr<GXBitmap> camera(new GXBitmap(areaWidth, areaHeight));
        {
            const boost::shared_ptr<GXGraphicsContext> gc = GXGraphicsContext::FromImage(camera);
            if (gc) {
                gc->ConfigureForBestQualityDrawing(30);
                // The picture rectangle starts on a half unit, such as 50.5. Shifting by 0.5 -
                // 50.5 = -50 puts its border at 0.5 in the bitmap, still in the middle of a pixel.
                gc->TranslateTransform(0.5f - m_ImageRect.X, 0.5f - m_ImageRect.Y);
                // This is a full picture step: it may grab a frame, use up a flash frame and
                // change the buttons' disabled state.
                DrawCameraImage(gc, false);
            }
        }
        m_pCameraSnapshot = camera;
    }
}

void CAnnotationDocumentScanner::DrawModeChangeAnimation(const Context& context)
{
    // No GPU render context here: the animation is complete at once.
    float t = 1.0f;
    m_fLastProgress = 1.0f;
    if (m_bClosing)
        t = 1.0f - t;
    // Opening has t = 1 and a fade of 0; closing has t = 0 and a fade of 255.
    const long fade = long((1.0f - t) * 255);
    // Keeps the frame snapshot off the camera area, which has its own snapshot. The clip is set
    // before SaveContext, so RestoreContext does not remove it and ResetClip has to.
    context->SetClip(RectF(m_ImageRect.X, m_ImageRect.Y + 1, m_ImageRect.Width, m_ImageRect.Height - 1),
        GXCombineModeExclude);
    context->SaveContext();
    const float cx = m_rcBounds.X + m_rcBounds.Width / 2;
    // Moving to the centre and back makes the scaling work around the window's middle rather than
    // the page's left edge. At t = 0 the width would be nothing, so the draw is skipped.
    context->TranslateTransform(cx, 0);
    context->ScaleTransform(t, 1);
    context->TranslateTransform(-cx, 0);
    if (m_pWidgetSnapshot && t > 0)
        DrawTransparentImage(context, m_pWidgetSnapshot, fade, m_rcBounds);
    context->RestoreContext();
    context->ResetClip();
    {
        std::lock_guard<std::mutex> lock(m_ImageMutex);
        if (m_pCameraSnapshot)
            DrawTransparentImage(context, m_pCameraSnapshot, fade, m_ImageRect);
    }
    // Opening ends itself here and releases the mixed_reality button. Closing keeps its flag, so
    // this path goes on being used until CancelAnimation or DoAnimation clears it.
    if (m_bOpening && t >= 1.0f) {
        m_bOpening = false;
        m_bClosing = false;
        if (CDocCamDrawerButton* mixed = DrawerButton(L"mixed_reality"))
            mixed->SetSelected(false);
    }
}
