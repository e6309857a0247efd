/*
 * Connects the Flash annotation to the drag and drop, pen and window control components and acts
 * on what they report. addAnnotationFlashListeners stores each registration id in m_listenerIds
 * under its own row, and removeAnnotationFlashListeners uses the same rows to take them back.
 * Apart from OnFlashMessageHandler, the handlers compare the reported id with GetEnhancedFlashID
 * before they change this object's state. They then set members, several of which the drawing and
 * hit testing code reads, or pass the request on to m_pFlashInterface. Title, border, transparency
 * and size changes also call MarkDirty, while the drop, pen and consumed flags do not.
 */
#include "CoAnnotationFlash.h"

#include "CGenPtr.h"
#include "IDragAndDropHostComponent.h"
#include "IDragAndDropLibComponent.h"
#include "IFlashInterface.h"
#include "IPenHostComponent.h"
#include "IPenLibComponent.h"
#include "IRedrawAdvise.h"
#include "IWindowControlHostComponent.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows of the listener table: which registration each id belongs to.
enum CoAnnotationFlashListenerRow {
    // The values index m_listenerIds directly, so that array needs at least one slot per row, and
    // both the add and the remove function must use the same row for the same event.
    FlashRowDnDSubscribe,
    FlashRowDnDUnsubscribe,
    FlashRowEventConsumed,
    FlashRowSmoothInk,
    FlashRowPenSubscribe,
    FlashRowPenUnsubscribe,
    FlashRowSetTitle,
    FlashRowTransparent,
    FlashRowZoomRatio,
    FlashRowSetSize,
    FlashRowShowBorder,
    FlashRowShowTitleBar,
};

// Removes the registration of one row once; the id is -1 afterwards.
template <class Remove> void CoAnnotationFlashRemoveListener(int& id, Remove remove)
{
    // Zero counts as a valid id; only negative values mean "not registered". Resetting to -1 makes
    // a second removal do nothing.
    if (id >= 0)
        remove(id);
    id = -1;
}

// A page coordinate as a pixel, held where LONG can hold it.
LONG CoAnnotationFlashPixel(float value)
{
    // LONG holds up to 2147483647, so the limit of 1e9 converts without overflow. NaN and both
    // infinities give 0, because converting them to an integer is undefined; an infinity is
    // therefore not held at the limit.
    return std::isfinite(value) ? LONG(std::clamp(value, -1.0e9f, 1.0e9f)) : 0;
}

} // namespace

// The lambdas capture a bare this, so removeAnnotationFlashListeners has to run before the object
// is destroyed. It also has to run before a second call here, which would overwrite the stored ids
// and leave the first registrations with no id to remove them by. A component that cannot be
// obtained is skipped and its rows keep their old values.
void CoAnnotationFlash::addAnnotationFlashListeners()
{
    // Drop subscriptions arrive on the library side's component.
    CGenPtr<IDragAndDropHostComponent> dnd(UUID_IDragAndDropLibComponent);
    if (IDragAndDropHostComponent* component = dnd.get()) {
        m_listenerIds[FlashRowDnDSubscribe] = component->addOnSubscribeListener(
            [this](int id, CAtlString type) { DnDSubscribedListener(id, type); });
        m_listenerIds[FlashRowDnDUnsubscribe] = component->addOnUnsubscribeListener(
            [this](int id, CAtlString type) { DnDUnsubscribedListener(id, type); });
    }
    CGenPtr<IPenHostComponent> penHost(UUID_IPenHostComponent);
    if (IPenHostComponent* component = penHost.get()) {
        m_listenerIds[FlashRowEventConsumed] = component->addEventConsumedListener(
            [this](int id, bool consumed) { OnAnnotateOverFlash(id, consumed); });
        m_listenerIds[FlashRowSmoothInk]
            = component->addOnSmoothInkListener([this](int id, bool smooth) { OnSmoothInk(id, smooth); });
    }
    CGenPtr<IPenLibComponent> penLib(UUID_IPenLibComponent);
    if (IPenLibComponent* component = penLib.get()) {
        m_listenerIds[FlashRowPenSubscribe] = component->addOnSubscribeListener(
            [this](int id, CAtlString name) { OnPenSubscribe(id, name); });
        m_listenerIds[FlashRowPenUnsubscribe] = component->addOnUnsubscribeListener(
            [this](int id, CAtlString name) { OnPenUnsubscribe(id, name); });
    }
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (IWindowControlHostComponent* component = window.get()) {
        m_listenerIds[FlashRowSetTitle]
            = component->addsetTitleListener([this](int id, CAtlString title) { OnWndSetTitle(id, title); });
        m_listenerIds[FlashRowTransparent] = component->addonTransparentListener(
            [this](int id, bool transparent, bool through) { OnWndTransparency(id, transparent, through); });
        m_listenerIds[FlashRowZoomRatio]
            = component->addgetZoomRatioListener([this](int id) { OnGetZoomRatio(id); });
        m_listenerIds[FlashRowSetSize] = component->addonSetSizeListener(
            [this](int id, int width, int height) { OnWndSetSize(id, width, height); });
        m_listenerIds[FlashRowShowBorder]
            = component->addshowBorderListener([this](int id, bool show) { SetShowBorder(id, show); });
        m_listenerIds[FlashRowShowTitleBar]
            = component->addshowTitleBarListener([this](int id, bool show) { SetTitleBar(id, show); });
    }
    if (m_pFlashInterface)
        m_pFlashInterface->addFlashListeners();
}

void CoAnnotationFlash::removeAnnotationFlashListeners()
{
    // Rows are reset only when their component is found; otherwise the ids stay in place, so a
    // later call can still remove them.
    int* ids = m_listenerIds;
    CGenPtr<IDragAndDropHostComponent> dnd(UUID_IDragAndDropLibComponent);
    if (IDragAndDropHostComponent* c = dnd.get()) {
        CoAnnotationFlashRemoveListener(
            ids[FlashRowDnDSubscribe], [c](int id) { c->removeOnSubscribeListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowDnDUnsubscribe], [c](int id) { c->removeOnUnsubscribeListener(id); });
    }
    CGenPtr<IPenHostComponent> penHost(UUID_IPenHostComponent);
    if (IPenHostComponent* c = penHost.get()) {
        CoAnnotationFlashRemoveListener(
            ids[FlashRowEventConsumed], [c](int id) { c->removeEventConsumedListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowSmoothInk], [c](int id) { c->removeOnSmoothInkListener(id); });
    }
    CGenPtr<IPenLibComponent> penLib(UUID_IPenLibComponent);
    if (IPenLibComponent* c = penLib.get()) {
        CoAnnotationFlashRemoveListener(
            ids[FlashRowPenSubscribe], [c](int id) { c->removeOnSubscribeListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowPenUnsubscribe], [c](int id) { c->removeOnUnsubscribeListener(id); });
    }
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (IWindowControlHostComponent* c = window.get()) {
        CoAnnotationFlashRemoveListener(
            ids[FlashRowSetTitle], [c](int id) { c->removesetTitleListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowTransparent], [c](int id) { c->removeonTransparentListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowZoomRatio], [c](int id) { c->removegetZoomRatioListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowSetSize], [c](int id) { c->removeonSetSizeListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowShowBorder], [c](int id) { c->removeshowBorderListener(id); });
        CoAnnotationFlashRemoveListener(
            ids[FlashRowShowTitleBar], [c](int id) { c->removeshowTitleBarListener(id); });
    }
    if (m_pFlashInterface)
        m_pFlashInterface->removeFlashListeners();
}

void CoAnnotationFlash::DnDSubscribedListener(int flashId, CAtlString)
{
    // The subscribed type is not looked at: a single flag stands for all types.
    if (flashId == GetEnhancedFlashID())
        m_bDropAware = true;
}

void CoAnnotationFlash::DnDUnsubscribedListener(int flashId, CAtlString type)
{
    // An unsubscribe with an empty type is ignored. One with any other type clears the flag at
    // once, however many subscribes came before, since they are not counted.
    if (flashId != GetEnhancedFlashID() || type.IsEmpty())
        return;
    m_bDropAware = false;
    m_strDropState.Empty();
}

void CoAnnotationFlash::OnAnnotateOverFlash(int flashId, bool consumed)
{
    if (flashId == GetEnhancedFlashID())
        m_bEventConsumed = consumed;
}

void CoAnnotationFlash::OnSmoothInk(int flashId, bool smooth)
{
    if (flashId != GetEnhancedFlashID())
        return;
    MarkDirty();
    m_bSmoothInk = smooth;
}

void CoAnnotationFlash::OnPenSubscribe(const int& flashId, const CAtlString&)
{
    // The name plays no part here or in OnPenUnsubscribe; the last call for this id decides
    // whether pen input is on.
    if (flashId == GetEnhancedFlashID())
        m_bPenInput = true;
}

void CoAnnotationFlash::OnPenUnsubscribe(const int& flashId, const CAtlString&)
{
    if (flashId == GetEnhancedFlashID())
        m_bPenInput = false;
}

void CoAnnotationFlash::OnWndSetTitle(int flashId, CAtlString title)
{
    if (flashId != GetEnhancedFlashID())
        return;
    MarkDirty();
    m_strTitle = title;
}

void CoAnnotationFlash::OnWndTransparency(int flashId, bool transparent, bool clickThrough)
{
    if (flashId != GetEnhancedFlashID())
        return;
    MarkDirty();
    // IsClickThrough needs the click-through flag together with transparency, so both values are
    // taken over from the same event.
    m_bTransparent = transparent;
    m_bClickThrough = clickThrough;
}

void CoAnnotationFlash::OnGetZoomRatio(int flashId)
{
    if (flashId != GetEnhancedFlashID())
        return;
    MarkDirty();
    // The answer goes back through the Flash interface instead of a return value; without an
    // interface the request gets no answer.
    if (m_pFlashInterface)
        m_pFlashInterface->OnSendZoomRatio(flashId, m_fZoomRatio);
}

// Resizes the object about its centre to a size given in movie units, then keeps it on the page.
// With bounds of 200 x 150 at (100, 100), a movie of 400 x 300 and zoom 1, both scales are 0.5. A
// request for 600 x 400 becomes 300 x 200, and the centre (200, 175) puts the corner at (50, 75).
void CoAnnotationFlash::OnWndSetSize(int flashId, int width, int height)
{
    if (flashId != GetEnhancedFlashID())
        return;
    MarkDirty();
    // This is a reference to the live member, so the centre and the scales have to be worked out
    // before put_RawPosition changes the position.
    const RectF& bounds = m_rcBounds;
    const float centreX = bounds.X + bounds.Width * 0.5f;
    const float centreY = bounds.Y + bounds.Height * 0.5f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // The movie size is never zero (a header without a size keeps 64).
    if (!(m_pFlashInterface && m_pFlashInterface->IsScaleModeSetToNoScale()) && m_movieSize.cx > 0
        && m_movieSize.cy > 0) {
        scaleX = bounds.Width * m_fZoomRatio / float(m_movieSize.cx);
        scaleY = m_fZoomRatio * bounds.Height / float(m_movieSize.cy);
    }
    const float newWidth = float(width) * scaleX;
    const float newHeight = float(height) * scaleY;
    float left = centreX - newWidth * 0.5f;
    float top = centreY - newHeight * 0.5f;
    if (top < 0)
        top = 0;
    // The right edge is handled before the left one, so an object wider than the page ends at the
    // left edge: a width of 1000 gives -200 here and 0 after the next test.
    if (left + newWidth > 800.0f)
        left = 800.0f - newWidth;
    if (left < 0)
        left = 0;
    const RectF placed(left, top, newWidth, newHeight);
    put_RawPosition(placed);
    // Rounding outwards includes pixels that are only partly covered: edges at 50.4 and 350.6
    // become 50 and 351.
    const tagRECT area { CoAnnotationFlashPixel(std::floor(placed.X)),
        CoAnnotationFlashPixel(std::floor(placed.Y)),
        CoAnnotationFlashPixel(std::ceil(placed.X + placed.Width)),
        CoAnnotationFlashPixel(std::ceil(placed.Y + placed.Height)) };
    AdviseInvalidateRect(&area, true);
}

void CoAnnotationFlash::SetShowBorder(int flashId, bool show)
{
    if (flashId == GetEnhancedFlashID()) {
        MarkDirty();
        m_bShowBorder = show;
    }
    // Invalidation and redraw run for any id; only the flag is limited to this object's own id.
    if (m_pFlashInterface)
        m_pFlashInterface->ForceInternalInvalidate(m_rcBounds);
    // The title bar and handles are drawn outside m_rcBounds, so a redraw of the bounds alone
    // would leave old decoration behind. The large fixed rectangle covers them as well.
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(tagRECT { 0, 0, 10000, 10000 });
}

void CoAnnotationFlash::SetTitleBar(int flashId, bool show)
{
    if (flashId != GetEnhancedFlashID())
        return;
    MarkDirty();
    m_bShowTitleBar = show;
    // Screen pixels, divided by the zoom where used: at zoom 2 a height of 5 lifts the selection
    // frame by 2.5 page units. It is separate from the 24 pixel bar that CalculateMoveRect lays
    // out.
    m_fTitleBarHeight = show ? 5.0f : 0.0f;
}

void CoAnnotationFlash::OnFlashMessageHandler(int, CAtlString)
{
    // Any message marks the object, whichever id it carries; the text is not read.
    MarkDirty();
}

void CoAnnotationFlash::OnSendDesktopBounds(int flashId, RectF desktop, RectF movie)
{
    if (flashId != GetEnhancedFlashID())
        return;
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnSendDesktopBounds(flashId, desktop, movie);
}
