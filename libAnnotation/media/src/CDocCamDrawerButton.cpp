/*
 * Extends the plain button with a highlight, a delayed tooltip and an optional menu mark. Mouse
 * calls only change state, and Render turns that state into a picture: pressed or selected wins
 * over hover, and the icon goes on top. The tooltip has no timer of its own, so it appears with
 * the first Render after its due tick.
 */
#include "CDocCamDrawerButton.h"

#include "CAnnotationClock.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"
#include "StringResources.h"

#include <boost/make_shared.hpp>
#include <cmath>

namespace {

const char kDocCamDrawerContext[] = "DocumentCamera";

RectF DocCamDrawerCorrect(const RectF& r)
{
    return RectF(std::floor(r.X) + 0.5f, std::floor(r.Y) + 0.5f, std::floor(r.Width), std::floor(r.Height));
}

void DocCamDrawerRoundBox(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& rect, int radius,
    const boost::shared_ptr<GXBrush>& brush, uint32_t pen)
{
    GXRoundRect box(rect, radius, true);
    box.FillIt(context, brush);
    box.CreateFramePath();
    box.FrameIt(context, boost::make_shared<GXPen>(Color(pen), 1.0f, false), true);
}

} // namespace

// Starts disabled, unlike the close and stop buttons; CAnnotationDocumentScanner enables it once a
// picture is there.
CDocCamDrawerButton::CDocCamDrawerButton(const CAtlString& id, bool menu)
    : CDocCamButton(id, true)
    , m_bMenuButton(menu)
    , m_Id(id)
    , m_ClippingArea(0, 0, 0, 0)
    , m_LastToolTipBox(0, 0, 0, 0)
{
    if (menu && pAnnotationResource_G)
        m_pMenuMark = pAnnotationResource_G->GetImage(CAtlString(L"more"));
}

CDocCamDrawerButton::~CDocCamDrawerButton() = default;

CAtlString CDocCamDrawerButton::ToolTipText() const
{
    static const struct {
        const wchar_t* id;
        const char* text;
    } texts[] = {
        { L"mixed_reality", "Start Mixed Reality" },
        { L"capture", "Capture and Close" },
        { L"capture_to_page", "Capture to New Page" },
        { L"capture_delay", "Capture with Time-Lapse" },
        { L"zoom_out", "Zoom Out" },
        { L"zoom_in", "Zoom In" },
        { L"brightness_high", "Increase Brightness" },
        { L"brightness_low", "Decrease Brightness" },
        { L"focus_auto", "Autofocus" },
        { L"focus_in", "Focus In" },
        { L"focus_out", "Focus Out" },
        { L"settings", "Additional Settings" },
    };
    for (const auto& entry : texts) {
        if (m_Id == entry.id)
            return CAtlString(GetTranslatedString(entry.text, kDocCamDrawerContext));
    }
    return CAtlString();
}

// The full cell stays clickable while the icon is inset by 6 on each side: a cell of 28 holds an
// icon of 16.
void CDocCamDrawerButton::SetPosition(const RectF& rect)
{
    m_HitRect = rect;
    m_IconRect = RectF(
        std::floor(rect.X + 0.5f) + 6, std::floor(rect.Y + 0.5f) + 6, rect.Width - 12, rect.Height - 12);
}

void CDocCamDrawerButton::SetClippingArea(const RectF& rect)
{
    m_ClippingArea = RectF(rect.X + 2, rect.Y + 2, rect.Width - 4, rect.Height - 4);
}

// The delay starts when the pointer enters. Repeated calls with true do not push it back, and
// leaving cancels it.
void CDocCamDrawerButton::SetHover(bool on)
{
    if (!on) {
        m_bHover = false;
        m_ToolTipDue = 0;
    } else if (!m_bHover) {
        m_ToolTipDue = CAnnotationClock::GetTickCount() + ToolTipDelay;
        m_bHover = true;
    }
}

bool CDocCamDrawerButton::IsClicked(PointF point, bool pressed, bool& redraw)
{
    const bool onButton = IsHit(point);
    const bool clicked = CDocCamButton::IsClicked(point, pressed, redraw);
    // Keeps the pressed look for two renders, so even a press released before the next draw is
    // seen.
    if (onButton && pressed)
        m_PressHighlight = 2;
    if (clicked && m_bMenuButton) {
        // Stays lit while the menu is open; UpdateMenuButtonState in the owner clears it.
        m_bSelected = true;
        redraw = true;
    }
    // Cancels a waiting or visible tooltip. The hover flag stays set, so the tooltip returns only
    // after the pointer has left and come back.
    m_ToolTipDue = 0;
    return clicked;
}

void CDocCamDrawerButton::Render(const boost::shared_ptr<GXGraphicsContext>& context)
{
    if (!context)
        return;
    if (m_ToolTipDue != 0 && CAnnotationClock::GetTickCount() > m_ToolTipDue)
        RenderToolTip(context, PointF(m_HitRect.X, m_HitRect.Y - 5));

    // Read before the counter drops, so a value of 2 gives exactly two highlighted renders.
    const bool pressedLook = m_bDepressed || m_PressHighlight > 0 || m_bSelected;
    if (m_PressHighlight > 0)
        --m_PressHighlight;
    if (pressedLook) {
        DocCamDrawerRoundBox(context, m_HitRect, 3,
            boost::make_shared<GXLinearGradientBrush>(
                m_HitRect, Color(0xffbdd8fbu), Color(0xff7ba8e8u), static_cast<eGXLinearGradientMode>(1)),
            0xff3e81dbu);
    } else if (m_bHover) {
        DocCamDrawerRoundBox(context, m_HitRect, 3,
            boost::make_shared<GXLinearGradientBrush>(
                m_HitRect, Color(0xb3ffffffu), Color(0x37ffffffu), static_cast<eGXLinearGradientMode>(1)),
            0x66000000u);
    }
    RenderImage(context, m_pImage, m_IconRect);
    if (m_bMenuButton && m_pMenuMark)
        RenderImage(context, m_pMenuMark,
            RectF(m_IconRect.X + m_IconRect.Width - 2, m_IconRect.Y + m_IconRect.Height - 2, 3, 3));
}

// Draws the text in a box above the anchor and shifts it sideways to fit the clipping area; its
// height is not limited.
void CDocCamDrawerButton::RenderToolTip(
    const boost::shared_ptr<GXGraphicsContext>& context, const PointF& anchor)
{
    if (!context)
        return;
    const CAtlString text = ToolTipText();
    GXFont font(CAtlString(L"Arial"), 12, GXFontStyleRegular, GXUnitPixel);
    GXStringFormat format;
    RectF bounds(0, 0, 0, 0);
    context->MeasureString(text, -1, &font, RectF(anchor.X, anchor.Y, 350, 20), &format, &bounds);
    bounds = DocCamDrawerCorrect(bounds);
    // Adds 3 units around the text and lifts the box by its own height. Text measured at Y 100.5
    // with height 14 gives a box from 77.5 to 97.5, clear of the button.
    RectF box(bounds.X - 3, bounds.Y - 3 - (bounds.Height + 6), bounds.Width + 6, bounds.Height + 6);
    // An area of zero size means none has been set, and the box is left where it is.
    if (m_ClippingArea.Width != 0 || m_ClippingArea.Height != 0) {
        if (box.X < m_ClippingArea.X)
            box.X = m_ClippingArea.X;
        // With a right limit of 630, a box 100 wide at 560 moves to 530. This check comes last, so
        // a box wider than the area sticks out on the left.
        if (box.X + box.Width > m_ClippingArea.X + m_ClippingArea.Width)
            box.X = m_ClippingArea.X + m_ClippingArea.Width - box.Width;
    }
    m_LastToolTipBox = box;
    DocCamDrawerRoundBox(context, box, 3, boost::make_shared<GXSolidBrush>(Color(0xffffffffu)), 0xff4d4d4du);
    GXSolidBrush brush(Color(0xff4d4d4du));
    context->DrawString(text, -1, &font, PointF(box.X + 3, box.Y + 2), &brush);
}
