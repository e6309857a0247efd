// What the page draws around a selected object: the frame with its handles
// and buttons, the link, sound, disguise and information icons, the tag,
// the highlight, the connection marks, the pulses and the spinner. All of
// it is drawn in the object's turned frame and leaves the context's
// transform as it found it.

#include "AnnotationHelpers.h"
#include "CAnnotationBase.h"
#include "CAnnotationClock.h"
#include "CAnnotationDrawingHelper.h"
#include "CMatrixRestore.h"
#include "GXGraphicsContext.h"
#include "GXLinearGradientBrush.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotationResource.h"
#include "IDisguise.h"
#include "SelectionGeometry.h"
#include "Win32Gui.h"

#include <algorithm>
#include <cmath>

namespace {

using selectiongeometry::IsNoButton;
using selectiongeometry::kButtonFace;
using selectiongeometry::kButtonSize;
using selectiongeometry::Widened;

constexpr float kSelectionAngleEpsilon = 0.0001f;
constexpr float kSelectionPi = 3.1415927f;
constexpr uint32_t kConnectionBlue = 0x4D0080FF;

// Replaces the top byte and keeps the colour: 0xFF008000 with an alpha of 0x19 becomes 0x19008000.
Color WithAlpha(Color c, uint8_t alpha)
{
    return Color((c.GetValue() & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
}

// The alpha of a, the red, green and blue of b.
Color AlphaOf(Color a, Color b)
{
    return Color((a.GetValue() & 0xFF000000u) | (b.GetValue() & 0x00FFFFFFu));
}

// The diameter is in page units, so callers divide by the scale for a fixed screen size; the
// outline is one pixel wide at any zoom.
void DrawCircle(const IAnnotation4Base::Context& context, PointF centre, float diameter, Color top,
    Color bottom, Color outline, float scale)
{
    const RectF circle(centre.X - diameter / 2, centre.Y - diameter / 2, diameter, diameter);
    GXLinearGradientBrush fill(circle, top, bottom, GXLinearGradientModeVertical);
    context->FillEllipse(&fill, circle);
    GXPen pen(outline, 1 / scale, false);
    context->DrawEllipse(&pen, circle);
}

// Keeps the context's transform for the scope and turns it into the
// object's frame.
class SelectionFrame {
public:
    // The transform is captured in the initialiser, before the body changes it, and put back when
    // the object goes out of scope. It therefore has to be a named local that lives as long as the
    // drawing.
    SelectionFrame(CAnnotationBase& object, const IAnnotation4Base::Context& context)
        : m_restore(context)
    {
        object.ApplySelectionDrawingMatrix(context);
    }

private:
    CMatrixRestore m_restore;
};

} // namespace

// Matrices

void CAnnotationBase::ApplySelectionDrawingMatrix(const Context& context)
{
    // Angles this small count as unturned, which spares the context a needless multiplication.
    if (!context || std::fabs(m_fRotation) < kSelectionAngleEpsilon)
        return;
    // A 3-D object draws its own turn.
    if (GetAnnotationType() != ANNOTATION_3D)
        m_pWorkMatrix->RotateAt(m_fRotation, GetCenterPoint());
    context->MultiplyTransform(m_pWorkMatrix);
    // The work matrix is shared by the drawing methods, which add to it without clearing it first.
    // Each user has to leave it reset, or the next drawing would inherit this turn.
    m_pWorkMatrix->Reset();
}

void CAnnotationBase::ApplyFlipDrawingMatrix(const Context& context)
{
    if (!context)
        return;
    const PointF c = GetCenter();
    if (m_bFlippedHorizontally) {
        // Moving to the centre, scaling by -1 and moving back mirrors about the centre line: with
        // c.X = 50, an x of 30 is drawn at 70.
        context->TranslateTransform(c.X, 0);
        context->ScaleTransform(-1, 1);
        context->TranslateTransform(-c.X, 0);
    }
    if (m_bFlippedVertically) {
        context->TranslateTransform(0, c.Y);
        context->ScaleTransform(1, -1);
        context->TranslateTransform(0, -c.Y);
    }
}

// Sets up the turn and the flips for drawing the object's interior and, when rect is given,
// converts it from the outer frame into that interior one. The context is left changed, so the
// caller has to restore it.
void CAnnotationBase::ApplyInteriorDrawingMatrix(const Context& context, RectF* rect)
{
    if (!context)
        return;
    const PointF centre = GetCenterPoint();
    m_pWorkMatrix->RotateAt(m_fRotation, centre);
    context->MultiplyTransform(m_pWorkMatrix);
    m_pWorkMatrix->Reset();
    // For a turned object the result is the upright box around the four turned-back corners, so it
    // can be larger than what came in: a square of 100 turned by 45 degrees becomes about 141
    // wide. Nearly unturned objects skip this and keep their exact numbers.
    if (rect && std::fabs(m_fRotation) >= kSelectionAngleEpsilon) {
        PointF corners[4] = { PointF(rect->X, rect->Y), PointF(rect->X + rect->Width, rect->Y),
            PointF(rect->X, rect->Y + rect->Height), PointF(rect->X + rect->Width, rect->Y + rect->Height) };
        m_pWorkMatrix->RotateAt(-m_fRotation, centre);
        m_pWorkMatrix->TransformPoints(corners, 4);
        m_pWorkMatrix->Reset();
        float left = corners[0].X, right = corners[0].X, top = corners[0].Y, bottom = corners[0].Y;
        for (const PointF& p : corners) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        *rect = RectF(left, top, right - left, bottom - top);
    }
    ApplyFlipDrawingMatrix(context);
    if (rect) {
        const PointF c = GetCenter();
        // The rectangle is mirrored like the drawing: with c.X = 50, a span from 10 to 30 becomes
        // 70 to 90. X has to name the left edge again, which is why the width is subtracted too.
        if (m_bFlippedHorizontally)
            rect->X = 2 * c.X - rect->X - rect->Width;
        if (m_bFlippedVertically)
            rect->Y = 2 * c.Y - rect->Y - rect->Height;
    }
}

// Frame, handles and buttons

HRESULT CAnnotationBase::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active)
{
    // A locked object or a cloner gets the frame at a quarter of full opacity.
    const bool dimmed = m_nLockFlags != 0 || m_bCloner;
    const Color base(dimmed ? 0x40000000u : 0xFF000000u);
    Color highlight(dimmed ? 0x400000FFu : 0xFF0000FFu);
    if (m_bInformation)
        highlight = Color(base.GetValue() | 0x00FF0000u);
    // An inactive selection passes the base colour, so neither the blue nor the red of an
    // information object shows on it.
    return DrawAnnotationSelectionStuff(context, scale, mask, active, active ? highlight : base);
}

// Draws the frame, the two handles and the buttons in that order, so that later parts cover
// earlier ones. Each handle needs both the object's permission and its bit in mask.
HRESULT CAnnotationBase::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color color)
{
    if (!context)
        return S_OK;
    SelectionFrame frame(*this, context);

    PointF resize, rotate;
    RectF selection;
    MakeResizeHandles(scale, resize, selection, rotate);

    const Color base((m_nLockFlags != 0 || m_bCloner) ? 0x40000000u : 0xFF000000u);
    // Only the red, green and blue of the given colour are used; the opacity comes from the
    // object's own lock and cloner state. An active information object replaces the colour with
    // red whatever the caller passed.
    Color frameColour = active ? AlphaOf(base, color) : base;
    if (active && m_bInformation)
        frameColour = Color(base.GetValue() | 0x00FF0000u);
    if (ShouldDrawSelectionRectangle()) {
        GXPen dashed(frameColour, 1 / scale, false);
        dashed.SetDashStyle(GXDashStyleDash);
        context->DrawRectangle(&dashed, selection);
    }

    if (AllowResize() && (mask & HITTEST_RESIZE))
        DrawCircle(context, resize, 14 / scale, Color(0xFFFFFFFFu), Color(active ? 0xFFB3B3B3u : 0xFF808080u),
            Color(0xFF646464u), scale);

    bool graphChild = false;
    if (CComPtr<IAnnotation4Base> parent = GetAnnotationParent()) {
        void* graph = nullptr;
        // The query serves purely to learn whether the parent is a graph, so the reference it
        // yields is released at once. A child of a graph gets no rotation handle.
        if (SUCCEEDED(parent->QueryInterface(UUID_IAnnotation4Graph2D, &graph)) && graph) {
            graphChild = true;
            static_cast<IUnknown*>(graph)->Release();
        }
    }
    if (AllowRotate() && !(m_nLockFlags & 0x8) && (mask & HITTEST_ROTATE) && !graphChild) {
        GXPen stem(base, 1 / scale, false);
        // The stem ends in the middle of the handle and is drawn before the circle, which then
        // covers that end.
        context->DrawLine(&stem, rotate, PointF(selection.X + selection.Width / 2, selection.Y));
        if (active)
            DrawCircle(context, rotate, 16 / scale, Color(0xFF8CE83Fu), Color(0xFF39B54Au),
                Color(0xFF006837u), scale);
        else
            DrawCircle(context, rotate, 16 / scale, Color(0xFFFFFFFFu), Color(0xFFB3B3B3u),
                Color(0xFF646464u), scale);
    }

    // The location may be the no-button value when the corner lies off the page; DrawButton checks
    // for that, so no test is needed here.
    if (IsBigEnoughForRecognition(scale) && (mask & HITTEST_CONTEXTMENU))
        DrawButton(context, scale, GetContextButtonLocation(scale), false);
    if (HasMoveHandle())
        DrawButton(context, scale, GetMoveButtonLocation(scale), true);
    return S_OK;
}

HRESULT CAnnotationBase::DrawButton(const Context& context, float scale, PointF centre, bool move)
{
    if (!context || IsNoButton(centre))
        return S_OK;
    CMatrixRestore restore(context);
    // Drawn in screen pixels.
    context->ScaleTransform(1 / scale, 1 / scale);
    // With the scaling above, one unit is one pixel, so the centre is multiplied by the scale and
    // the 8 is in pixels. At scale 2, a centre of (100, 50) gives the corner (192, 92).
    const PointF corner(centre.X * scale - 8, centre.Y * scale - 8);

    // The system colour is 0x00BBGGRR.
    const DWORD face = GetSysColor(kButtonFace);
    const Color colour(0xFF, uint8_t(face), uint8_t(face >> 8), uint8_t(face >> 16));
    const bool locked = m_nLockFlags != 0;
    // The last argument is true for a plain context button alone; the move button, a cloner and a
    // locked object pass false.
    DrawContextButton(context, colour, corner, kButtonSize, !(m_bCloner || move || locked));

    // The local pointer shares ownership of the provider, which keeps it alive while it draws. The
    // cloner icon takes precedence over the lock when both apply.
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G) {
        const RectF icon(corner.X, corner.Y, kButtonSize, kButtonSize);
        if (m_bCloner)
            provider->DrawClonerIcon(context, icon);
        else if (locked)
            provider->DrawLockIcon(context, icon);
    }
    return S_OK;
}

HRESULT CAnnotationBase::DrawAnnotationHighlight(const Context& context, float scale)
{
    if (!context)
        return S_OK;
    SelectionFrame frame(*this, context);
    const RectF selection = GetSelectionRect(scale);
    // The strokes lie on top of one another from wide to narrow. As they are translucent, the
    // middle gathers the most colour and the edges fade like a glow. The widths are page units and
    // grow with the zoom.
    const struct {
        float width;
        uint32_t colour;
    } strokes[] = { { 7, 0x1E0000FFu }, { 3, 0x320000FFu }, { 1, 0x460000FFu } };
    for (const auto& stroke : strokes) {
        GXPen pen(Color(stroke.colour), stroke.width, false);
        context->DrawRectangle(&pen, selection);
    }
    return S_OK;
}

HRESULT CAnnotationBase::DoDrawAnnotationConnectionStuff(
    const Context& context, float scale, unsigned long long mask, bool target, bool handle, bool flag)
{
    if (!context)
        return S_OK;
    SelectionFrame frame(*this, context);
    const Color blue(kConnectionBlue);
    if (target) {
        GXRoundRect outline(Widened(GetSelectionRect(scale), 5), 16, true);
        GXPen pen(blue, 16, false);
        context->DrawPath(&pen, &outline);
    }
    if (handle) {
        RectF r;
        // The target flag also acts as the connected state here, so it decides which of the two
        // places the handle takes.
        MakeConnectionHandleRect(scale, r, target);
        GXRoundRect outline(r, 4, true);
        GXPen pen(blue, 4, false);
        context->DrawPath(&pen, &outline);
        // Two triangles, 8 units high and centred on the handle's height, point at each other just
        // right of it; their tips meet at h + 5.
        const float h = r.X + r.Width + 3;
        const float v = r.Y + r.Height / 2 - 4;
        const PointF first[3] = { PointF(h, v), PointF(h, v + 8), PointF(h + 5, v + 4) };
        const PointF second[3] = { PointF(h + 10, v), PointF(h + 10, v + 8), PointF(h + 5, v + 4) };
        GXSolidBrush fill(blue);
        context->FillPolygon(&fill, first, 3, GXFillModeAlternate);
        context->FillPolygon(&fill, second, 3, GXFillModeAlternate);
    }
    return S_OK;
}

// Icons

void CAnnotationBase::DrawLinkTypeIcon(const Context& context, const RectF& rect)
{
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (!provider)
        return;
    switch (m_LinkType) {
    case LINK_TYPE_WEB:
        provider->DrawWebLinkIcon(context, rect);
        break;
    case LINK_TYPE_FILE:
        provider->DrawFileLinkIcon(context, rect);
        break;
    // Link types other than web and file get the page icon.
    default:
        provider->DrawPageLinkIcon(context, rect);
        break;
    }
}

HRESULT CAnnotationBase::DrawLink(const Context& context, float scale)
{
    if (!context || (GetAnnotationType() == ANNOTATION_3D && !m_bLinkShow) || m_strShortcut.IsEmpty())
        return S_OK;
    // These conditions match HitTestShortcutButton, so a link icon is left out where a click on it
    // would not be tested.
    if (LinkLaunchesFromWholeObject() && !m_bLinkEverywhere)
        return S_OK;
    SelectionFrame frame(*this, context);
    DrawLinkTypeIcon(context, GetLinkLocation(scale));
    return S_OK;
}

HRESULT CAnnotationBase::DrawSound(const Context& context, float scale)
{
    if (!context || (GetAnnotationType() == ANNOTATION_3D && !m_bLinkShow) || m_strSoundToken.IsEmpty())
        return S_OK;
    // The sound icon stays visible when a link takes over the whole object, because the icon is
    // then the way to the sound.
    if (SoundLaunchesFromWholeObject() && !LinkLaunchesFromWholeObject())
        return S_OK;
    SelectionFrame frame(*this, context);
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G)
        provider->DrawSoundIcon(context, GetSoundLocation(scale));
    return S_OK;
}

HRESULT CAnnotationBase::DrawDisguiseIcon(const Context& context, float scale)
{
    if (!context || !CanDisguise() || !m_pDisguise)
        return S_OK;
    SelectionFrame frame(*this, context);
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G)
        provider->DrawDisguiseIcon(context, GetDisguiseIconLocation(scale));
    return S_OK;
}

HRESULT CAnnotationBase::DrawInformation(const Context& context, float scale)
{
    if (!context || !m_bInformation)
        return S_OK;
    SelectionFrame frame(*this, context);
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G)
        provider->DrawInformationIcon(context, GetSoundLocation(scale));
    return S_OK;
}

HRESULT CAnnotationBase::DrawObjectTag(const Context& context, float scale)
{
    if (!context)
        return S_OK;
    // The provider receives the angle as an argument, so no SelectionFrame is set up here; with
    // one, the object's turn would be applied to the context as well.
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G)
        provider->DrawTag(m_strId, context, GetSelectionRect(scale), get_Rotation(), scale);
    return S_OK;
}

// Animations

HRESULT CAnnotationBase::DrawAnnotationLinkAnimation(const Context& context, float scale, unsigned int start)
{
    if (!context || (m_strShortcut.IsEmpty() && m_strSoundToken.IsEmpty()))
        return S_OK;
    SelectionFrame frame(*this, context);
    const RectF linkIcon = GetLinkLocation(scale);
    DrawLinkTypeIcon(context, linkIcon);
    const bool soundShown = !m_strSoundToken.IsEmpty() && (HasSoundIcon() || LinkLaunchesFromWholeObject());
    if (soundShown) {
        if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G)
            provider->DrawSoundIcon(context, linkIcon);
    }
    // The pulse surrounds whatever can be clicked: the link icon if there is one, then the sound
    // icon, and otherwise the whole selection, for a launch from the whole object.
    RectF over;
    if (HasLinkIcon())
        over = linkIcon;
    else if (HasSoundIcon())
        over = GetSoundLocation(scale);
    else
        over = GetSelectionRect(scale);
    CAnnotationDrawingHelper::DrawAnimation(context, Color(0xFF008000u), scale, start, over);
    return S_OK;
}

HRESULT CAnnotationBase::DrawAnnotationQuestionChoiceSelectedAnimation(
    const Context& context, float scale, unsigned int start)
{
    if (!context)
        return S_OK;
    SelectionFrame frame(*this, context);
    CAnnotationDrawingHelper::DrawAnimation(context, Color(0xFF00008Bu), scale, start, get_RedrawRectF(true));
    return S_OK;
}

HRESULT CAnnotationBase::DrawAnimation1(
    const Context& context, Color color, float scale, unsigned int start, RectF r)
{
    if (!context)
        return S_OK;
    // The time t runs from 0 to 1 in 2500 ms. The frame closes in until 750 ms, stands still until
    // 1750 ms and then fades out. After that nothing is drawn, though the result is still S_OK.
    const float t = float(CAnnotationClock::GetTickCount() - start) / 2500;
    if (t > 1)
        return S_OK;
    SelectionFrame frame(*this, context);
    if (t < 0.3f) {
        // A frame closing in on r.
        const float d = 20 - (t / 0.3f) * 20;
        GXPen pen(color, 1 / scale, false);
        context->DrawRectangle(&pen, Widened(r, d));
        return S_OK;
    }
    uint8_t fillAlpha = 0x19;
    uint8_t lineAlpha = 0xFF;
    if (t > 0.7f) {
        // At t = 0.7 the factor is 1 and gives the alphas 25 (0x19) and 255, the same as in the
        // still phase, so the fade starts without a jump. At t = 0.85 they are 12 and 127.
        const float fade = std::max(0.0f, (1 - t) / 0.3f);
        fillAlpha = uint8_t(fade * 255 / 10);
        lineAlpha = uint8_t(fade * 255);
    }
    GXSolidBrush fill(WithAlpha(color, fillAlpha));
    context->FillRectangle(&fill, r);
    GXPen pen(WithAlpha(color, lineAlpha), 1 / scale, false);
    context->DrawRectangle(&pen, r);
    return S_OK;
}

HRESULT CAnnotationBase::DrawAnimation2(
    const Context& context, Color color, float scale, unsigned int start, RectF r)
{
    if (!context)
        return S_OK;
    const unsigned int elapsed = unsigned(CAnnotationClock::GetTickCount() - start);
    // Between and after the two growing phases r is drawn as it is.
    unsigned int grow = 0;
    // The frame grows by one unit every 50 ms, up to 12, and then drops back to r. The second
    // phase repeats the first: at 1400 ms the growth is 3. Unlike DrawAnimation1 this method has
    // no end of its own and goes on drawing r for as long as it is called.
    if (elapsed <= 624)
        grow = elapsed / 50;
    else if (elapsed >= 1250 && elapsed <= 1874)
        grow = (elapsed - 1250) / 50;
    SelectionFrame frame(*this, context);
    const RectF shown = Widened(r, float(grow));
    GXSolidBrush fill(WithAlpha(color, 0x19));
    context->FillRectangle(&fill, shown);
    GXPen pen(color, 1 / scale, false);
    context->DrawRectangle(&pen, shown);
    return S_OK;
}

HRESULT CAnnotationBase::DrawProgressIndicator(const Context& context, RectF r, float scale, Color background)
{
    if (!context)
        return S_OK;
    const unsigned int m = CAnnotationClock::GetMillisecondOfSecond();
    // Rounding can reach 12 near the end of the second, and the remainder brings it back to 0:
    // 1000 ms gives 12.2 and so phase 0, while 500 ms gives phase 6.
    const int phase = int(float(m) / 1023 * 12 + 0.5f) % 12;

    int level[12];
    // The three assignments together fill all twelve entries. The spoke at phase is the darkest
    // with 50, the ten after it rise from 62 to 170, and the one just before it is the lightest
    // with 205. Adding 11 steps back by one without a negative index.
    level[phase] = 50;
    level[(phase + 11) % 12] = 205;
    for (int k = 0; k < 10; ++k)
        level[(phase + 1 + k) % 12] = 62 + 12 * k;

    // The background is painted before the size check, so a rectangle too small for spokes is
    // still filled.
    GXSolidBrush fill(background);
    context->FillRectangle(&fill, r);
    // Spokes of 6 to 12 units, 2 wide, where r has room; scaled down to fit
    // a smaller r, for the spinner never leaves it. The margin holds the
    // caps of a pen drawn at least a pixel wide.
    const float outer = std::min(12.0f, (std::min(r.Width, r.Height) / 2 - 1) * 0.9f);
    if (!(outer > 0))
        return S_OK;
    // Saving the context covers the smoothing mode as well as the shifted origin. The code up to
    // RestoreContext has no early return, and one added there would leave the context changed.
    context->SaveContext();
    context->TranslateTransform(r.X + r.Width / 2, r.Y + r.Height / 2);
    context->SetSmoothingMode(GXSmoothingModeHighQuality);
    for (int i = 0; i < 12; ++i) {
        // The spokes are 30 degrees apart and the first stands at 120 degrees.
        const float angle = float(i) * kSelectionPi / 6 + 2 * kSelectionPi / 3;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const uint8_t grey = uint8_t(level[i]);
        // The pen width follows the spoke length, giving 2 units at the full 12.
        GXPen pen(Color(0xFF, grey, grey, grey), outer / 6, false);
        context->DrawLine(&pen, c * outer / 2, s * outer / 2, c * outer, s * outer);
    }
    context->RestoreContext();
    return S_OK;
}
