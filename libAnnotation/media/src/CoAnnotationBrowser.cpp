/*
 * Hosts a web view inside a page annotation and stands between the annotation framework and the
 * view held in browserDelegate. An address comes in through PutProperty or the home button, is
 * kept in url and goes to the view by NavigateTo. The view's signals come back through the
 * Navigate handlers, which set the stop/go button, the loading flag and the redraw requests. Mouse
 * presses, moves and releases are turned back into unrotated space, offered to the button bar
 * first and then passed to the view. A view may be attached late: SetBrowserDelegate hands it the
 * address, window information and redraw target stored until then.
 */
#include "CoAnnotationBrowser.h"

#include "AnnotationRuntime.h"
#include "BrowserAddress.h"
#include "BrowserButton.h"
#include "BrowserColors.h"
#include "BrowserRendering.h"
#include "BrowserWidgetPreview.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "CMetaProp.h"
#include "COrvanFeatureEnabler.h"
#include "CRect.h"
#include "CStringProp.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXImageDrawing.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IRedrawAdvise.h"
#include "ITempFileManager.h"
#include "IThumbnailRedrawAdvise.h"
#include "PathNameFunctions.h"
#include "Seperator.h"
#include "SetHomeBrowserButton.h"
#include "StopGoBrowserButton.h"

#include <QFileInfo>
#include <QPixmap>
#include <cmath>
#include <cstdio>

namespace {

// The left and top edges belong to the rectangle, the right and bottom edges do not, so a point on
// the border of two touching rectangles hits just one of them.
bool BrowserRectContains(const RectF& r, const PointF& p)
{
    return p.X >= r.X && p.Y >= r.Y && p.X < r.X + r.Width && p.Y < r.Y + r.Height;
}

// The length is passed along, so the result does not depend on a terminating zero. The way back in
// BrowserFromUtf8 goes through c_str() and stops at the first zero byte.
std::string BrowserToUtf8(const CAtlString& text)
{
    const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(text);
    return std::string(utf8.GetString(), size_t(utf8.GetLength()));
}

CAtlString BrowserFromUtf8(const std::string& text)
{
    return MakeWideStringFromUTF8String(CAtlStringA(text.c_str()));
}

} // namespace

// The timer callback captures this, which is why the destructor has to cancel the timer. If there
// is no feature enabler instance, developerMode keeps its initial value.
CoAnnotationBrowser::CoAnnotationBrowser(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
    , timer([this] { OnTimer(); }, 10)
{
    if (const boost::shared_ptr<COrvanFeatureEnabler> features = COrvanFeatureEnabler::Instance())
        developerMode = features->IsEnabled(CAtlString(L"extensionDeveloperMode"));
    CreateButtons();
}

// The signal handlers capture this, so they are disconnected before the view is released; a signal
// sent while the view goes away then finds no handler here.
CoAnnotationBrowser::~CoAnnotationBrowser()
{
    urlChangedConnection.disconnect();
    navigateStartedConnection.disconnect();
    navigateCompletedConnection.disconnect();
    progressConnection.disconnect();
    browserDelegate.reset();
    redrawAdvise = nullptr;
    thumbnailRedrawAdvise = nullptr;
    timer.Cancel();
}

// Each cast picks the base subobject that belongs to the requested interface; storing plain this
// could hand out the wrong address under multiple inheritance. The AddRef below covers just the
// three interfaces answered here, since the base call returns early.
HRESULT CoAnnotationBrowser::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IAnnotation4ActiveContent) {
        *object = static_cast<IAnnotation4ActiveContent*>(this);
    } else if (iid == UUID_IAnnotationBrowserHost) {
        *object = static_cast<IAnnotationBrowserHost*>(this);
    } else if (iid == UUID_IThumbnailRedrawAdvisor) {
        *object = static_cast<IThumbnailRedrawAdvisor*>(this);
    } else {
        return CAnnotationBase::QueryInterface(iid, object);
    }
    AddRef();
    return S_OK;
}

// Insets the bounds by 9 on the left, top and right. With chrome the height loses 49 instead of
// 18, which leaves 40 below the rectangle.
RectF CoAnnotationBrowser::AnnotationRect() const
{
    const RectF& r = m_rcBounds;
    return RectF(r.X + 9, r.Y + 9, r.Width - 18, chrome ? r.Height - 49 : r.Height - 18);
}

// The area given to the view. Without chrome barVisible has no effect. With chrome and the bar
// shown, the height loses 67: 49 on the side of the bar and 18 on the other. For bounds at Y 0 and
// height 467 the page is 400 high and starts at 49 with the bar on top, or at 18 with the bar
// below.
RectF CoAnnotationBrowser::BrowserRect() const
{
    const RectF& r = m_rcBounds;
    if (!chrome)
        return AnnotationRect();
    if (!barVisible)
        return RectF(r.X + 18, r.Y + 18, r.Width - 36, r.Height - 36);
    return RectF(r.X + 18, barOnTop ? r.Y + 49 : r.Y + 18, r.Width - 36, r.Height - 67);
}

// Counts each button as 28 wide except one of 56, the width ReCalculateButtonBar gives the
// keyboard button. With the nine entries from CreateButtons this is 28 * 8 + 56 = 280.
SizeF CoAnnotationBrowser::GetMinimumSize() const
{
    return SizeF(28.0f * float(buttons.size() - 1) + 56.0f, 125.0f);
}

// Attaches a view, or detaches the current one when given null. A second view is refused while one
// is attached, so a swap takes two calls: first null, then the new view.
bool CoAnnotationBrowser::SetBrowserDelegate(const boost::shared_ptr<IAnnotationBrowserDelegate>& view)
{
    if (browserDelegate && view)
        return false;
    browserDelegate = view;
    if (!view)
        return true;
    if (!view->Initialize())
        return false;
    // Window information and redraw target may have been registered before there was a view, so
    // they are passed on now.
    if (appWindowInformation)
        view->SetAppWindowInformation(appWindowInformation);
    if (redrawAdvise)
        view->SetRedrawRequester(static_cast<IOVRequestRedraw*>(this));
    // Signals a detached view still sends are dropped by the guards below.
    IAnnotationBrowserDelegate* const source = view.get();
    // Detaching leaves the old connections in place, so they are dropped here before the new view
    // is connected.
    urlChangedConnection.disconnect();
    navigateCompletedConnection.disconnect();
    navigateStartedConnection.disconnect();
    progressConnection.disconnect();
    // source is held as a bare pointer and is just compared, never dereferenced, so the handler
    // does not keep the view alive.
    urlChangedConnection = view->UrlChangedSignal()->connect([this, source](const std::string& address) {
        if (browserDelegate.get() == source)
            UrlDidChange(address);
    });
    navigateCompletedConnection = view->NavigationCompletedSignal()->connect([this, source](bool updateHome) {
        if (browserDelegate.get() == source)
            NavigateDidComplete(updateHome);
    });
    navigateStartedConnection = view->NavigationStartedSignal()->connect([this, source]() {
        if (browserDelegate.get() == source)
            NavigateDidStart();
    });
    progressConnection = view->ProgressSignal()->connect([this, source](int percent) {
        if (browserDelegate.get() == source)
            NavigateProgress(percent);
    });
    // The view gets its place before the stored address is loaded. url may have been set by
    // NavigateTo while no view was attached.
    view->SetViewRect(BrowserRect());
    if (!url.empty())
        NavigateTo(url);
    return true;
}

void CoAnnotationBrowser::HookUpControls(IAppWindowInformation* information)
{
    appWindowInformation = information;
    if (browserDelegate)
        browserDelegate->SetAppWindowInformation(information);
}

// The view is given this object rather than advise, so its redraw requests pass through here,
// where they can be shifted and rotated to fit the page.
void CoAnnotationBrowser::RegisterAppRequest(IRedrawAdvise* advise)
{
    redrawAdvise = advise;
    if (browserDelegate)
        browserDelegate->SetRedrawRequester(static_cast<IOVRequestRedraw*>(this));
}

// Stores the address even without a view; SetBrowserDelegate loads it later.
void CoAnnotationBrowser::NavigateTo(const std::string& address)
{
    url = address;
    if (browserDelegate)
        browserDelegate->LoadUrl(address);
}

// The states match the commands in triggerAction: 0 loads, 1 stops and 2 refreshes. Nothing
// happens if the button is not registered.
void CoAnnotationBrowser::SetStopGoState(int state)
{
    if (const auto stopGo = boost::dynamic_pointer_cast<StopGoBrowserButton>(Button(L"browserStopGo")))
        stopGo->state = state;
}

// Resuming the timer makes OnTimer redraw regularly while loading is set, which keeps the progress
// display moving.
void CoAnnotationBrowser::NavigateDidStart()
{
    if (showAddress)
        SetStopGoState(1);
    redrawButton(Button(L"browserStopGo"));
    loading = true;
    timer.Resume();
}

// Just stores the value. While a page loads, the redraws from OnTimer bring it to the screen
// through DrawAddress.
void CoAnnotationBrowser::NavigateProgress(int percent)
{
    progress = percent;
}

// The new address is not stored, because DrawAddress asks the view for the current one. url itself
// follows when navigation completes.
void CoAnnotationBrowser::UrlDidChange(const std::string&)
{
    RequestRedraw();
}

void CoAnnotationBrowser::NavigateDidComplete(bool updateHome)
{
    if (showAddress)
        SetStopGoState(2);
    redrawButton(Button(L"browserStopGo"));
    RequestRedraw();
    // Set after the redraw request above, so the flag outlives this call and the next
    // RequestRedraw asks for one more thumbnail.
    thumbnailDirty = true;
    if (thumbnailRedrawAdvise)
        thumbnailRedrawAdvise->RequestThumbnailRedraw();
    // Must come before UpdateSetHomeButton, which compares url with the home address. After a
    // redirect the view's address can differ from the one that was requested.
    if (browserDelegate)
        url = browserDelegate->GetCurrentUrl();
    if (updateHome)
        UpdateSetHomeButton();
    // The timer is left running: its next tick draws once more, sees that loading is over and
    // stops.
    loading = false;
}

void CoAnnotationBrowser::OnTimer()
{
    RequestRedraw();
    if (!loading) {
        // Cancel comes first because resetLastButton may resume the timer for a button that still
        // has press frames; the other way round that resume would be lost.
        timer.Cancel();
        resetLastButton();
    }
}

void CoAnnotationBrowser::RequestRedraw()
{
    if (redrawAdvise)
        redrawAdvise->RequestRedraw(static_cast<unsigned int>(m_nPageId));
    // The flag is cleared only once someone has been asked, so a thumbnail request waits until a
    // thumbnail advisor is present.
    if (thumbnailDirty && thumbnailRedrawAdvise) {
        thumbnailRedrawAdvise->RequestThumbnailRedraw();
        thumbnailDirty = false;
    }
}

// Takes a rectangle relative to the top left corner of the page area and shifts it into annotation
// coordinates. With the page area at (18, 49), a change at (10, 10) is reported at (28, 59).
void CoAnnotationBrowser::RequestRedraw(const RectF& r)
{
    if (redrawAdvise) {
        const RectF B = BrowserRect();
        RequestRedrawRotated(RectF(r.X + B.X, r.Y + B.Y, r.Width, r.Height));
    }
    if (thumbnailDirty && thumbnailRedrawAdvise) {
        thumbnailRedrawAdvise->RequestThumbnailRedraw();
        thumbnailDirty = false;
    }
}

void CoAnnotationBrowser::RequestRedrawRotated(const RectF& r)
{
    if (!redrawAdvise)
        return;
    // The conversion to int cuts off fractions, so the area is grown by one on each side after the
    // transform. A right edge of 10.7 becomes 10 and then 11, which still covers it.
    CRect area(int(r.X), int(r.Y), int(r.X + r.Width), int(r.Y + r.Height));
    Transform2dRectangle(&area);
    area.left -= 1;
    area.top -= 1;
    area.right += 1;
    area.bottom += 1;
    redrawAdvise->RequestRedraw(static_cast<tagRECT>(area));
}

void CoAnnotationBrowser::redrawButton(const boost::shared_ptr<BrowserButton>& button)
{
    if (button)
        RequestRedrawRotated(button->position);
}

HRESULT CoAnnotationBrowser::put_RawPosition(float left, float top, float right, float bottom, bool notify)
{
    // The base goes first, so that BrowserRect below works from the new bounds. While resizing is
    // set the view keeps its old place, and attribute kind 4 brings it up to date.
    const HRESULT result = CAnnotationBase::put_RawPosition(left, top, right, bottom, notify);
    if (browserDelegate && notify && !resizing)
        browserDelegate->SetViewRect(BrowserRect());
    return result;
}

HRESULT CoAnnotationBrowser::OffsetBoundingRect(float dx, float dy)
{
    const HRESULT result = CAnnotationBase::OffsetBoundingRect(dx, dy);
    if (browserDelegate)
        browserDelegate->SetViewRect(BrowserRect());
    return result;
}

// Kind 1 starts a resize and kind 4 ends it. The view is held still in between only with chrome;
// without it, put_RawPosition moves the view on each notified change.
void CoAnnotationBrowser::SetRuntimeAttribute(const AnnotationRuntime::CAttribute& attribute)
{
    switch (attribute.GetKind()) {
    case 1:
        if (chrome)
            resizing = true;
        break;
    case 4:
        if (browserDelegate)
            browserDelegate->SetViewRect(BrowserRect());
        resizing = false;
        break;
    default:
        break;
    }
}

// Button positions and BrowserRect are kept unrotated, so a page point has to be rotated back
// around the annotation's rotation point before it is compared with them or given to the view.
PointF CoAnnotationBrowser::ToViewSpace(const PointF& p)
{
    PointF q = p;
    UntransformAroundPoint(q, GetAnnotationRotationPoint());
    return q;
}

// Without a mask or a view the page area counts as solid. With both, the hit depends on whether
// the view returns an image for the page area.
bool CoAnnotationBrowser::hitTheMask(const PointF&)
{
    if (!applyMask || !browserDelegate)
        return true;
    return browserDelegate->GetViewImage(BrowserRect(), 1.0f, false, true) != nullptr;
}

// Tests the buttons first, then the address field, then the page area and the surrounding frame.
// The point is used as given, without the ToViewSpace step of the mouse handlers. Missing all
// buttons also clears the last hover highlight, so this call can change state and request redraws.
HITTEST CoAnnotationBrowser::HitTestRegion(PointF p, float, unsigned long long)
{
    HITTEST result = 0;
    if (barVisible) {
        if (const boost::shared_ptr<BrowserButton> button = handleHitOnButtonBar(p))
            return button->id == L"browserOnScreenKeyboard" ? HitKeyboardButton : HitBarButton;
        resetLastButton();
        if (BrowserRectContains(addressUrlRect, p))
            result = HitAddressField;
    }
    const RectF B = BrowserRect();
    if (BrowserRectContains(B, p)) {
        // A masked-out point inside the page area adds nothing, so it ends as HITTEST_NONE and
        // does not fall back to the frame's value.
        if (hitTheMask(p))
            result |= HitLivePage | 2;
    } else if (BrowserRectContains(m_rcBounds, p)) {
        result |= 2;
    }
    return result == 0 ? HITTEST_NONE : result;
}

int CoAnnotationBrowser::OnMouseDown(const PointF& page, unsigned int flags)
{
    if (!browserDelegate)
        return 0;
    const PointF p = ToViewSpace(page);
    // A press on a button is not passed to the view. The button is remembered in pressedButton,
    // because OnMouseUp fires only if the release is over the same one.
    if (const boost::shared_ptr<BrowserButton> button = handleHitOnButtonBar(p)) {
        pressedButton = button;
        // resetLastButton works on hoverButton alone, so a press without a preceding move, as
        // touch can produce, has to set it here.
        if (!hoverButton)
            hoverButton = button;
        button->down = true;
        button->pressFrames = 2;
        redrawButton(button);
        return 0;
    }
    // refreshRect reacts only after a failed load; otherwise the press goes on to the page.
    if (BrowserRectContains(refreshRect, p) && browserDelegate->HasFailed()) {
        browserDelegate->RunCommand("refresh");
        return 0;
    }
    return browserDelegate->MouseDown(p, flags);
}

void CoAnnotationBrowser::OnMouseMove(const PointF& page, unsigned int flags)
{
    if (!browserDelegate)
        return;
    const PointF p = ToViewSpace(page);
    if (const boost::shared_ptr<BrowserButton> button = handleHitOnButtonBar(p)) {
        // The old button loses its highlight before hoverButton is overwritten, as nothing else
        // would remember which one to clear.
        if (hoverButton && hoverButton != button) {
            hoverButton->highlighted = false;
            redrawButton(hoverButton);
        }
        if (!button->down)
            button->highlighted = true;
        redrawButton(button);
        hoverButton = button;
        return;
    }
    browserDelegate->MouseMove(p, flags);
}

int CoAnnotationBrowser::OnMouseUp(const PointF& page, unsigned int flags)
{
    if (!browserDelegate)
        return 0;
    const PointF p = ToViewSpace(page);
    const boost::shared_ptr<BrowserButton> button = handleHitOnButtonBar(p);
    // Both must be set. A drag that began in the page and ends over a button has no pressedButton
    // and falls through to the view, which thus gets its mouse up.
    if (button && pressedButton) {
        button->down = false;
        redrawButton(button);
        if (button == pressedButton) {
            pressedButton.reset();
            return triggerAction(button);
        }
        // Pressed on one button and released on another: neither fires, and the first one is drawn
        // as released again.
        pressedButton->down = false;
        pressedButton->pressFrames = 0;
        redrawButton(pressedButton);
        pressedButton.reset();
        return 0;
    }
    if (pressedButton) {
        pressedButton->down = false;
        pressedButton->pressFrames = 0;
        redrawButton(pressedButton);
        pressedButton.reset();
    }
    return browserDelegate->MouseUp(p, flags);
}

void CoAnnotationBrowser::OnMouseWheel(const PointF& page, int delta, unsigned int flags)
{
    if (browserDelegate)
        browserDelegate->MouseWheel(ToViewSpace(page), delta, flags);
}

void CoAnnotationBrowser::OnMultiPointContact(const AnnotationContactList& contacts)
{
    if (!browserDelegate)
        return;
    // The contacts come in as const, so copies are made; only the point changes and the other
    // fields stay as they were.
    std::vector<AnnotationContact> unturned;
    unturned.reserve(contacts.size());
    for (const AnnotationContact& contact : contacts) {
        AnnotationContact copy = contact;
        copy.point = ToViewSpace(contact.point);
        unturned.push_back(copy);
    }
    browserDelegate->MultiPointContact(unturned);
}

void CoAnnotationBrowser::SetHomeUrl(const CAtlString& home)
{
    homeUrl = home;
    UpdateSetHomeButton();
}

// Expects a CMetaProp, which the unchecked cast relies on; PutProperty calls it for id 171 only.
// An unknown name returns S_OK with handled still false, which sends the caller to the base class.
// A value of the wrong type gives E_INVALIDARG.
HRESULT CoAnnotationBrowser::PutNamedProperty(const CAnnProp& property, bool& handled)
{
    const CMetaProp& meta = static_cast<const CMetaProp&>(property);
    handled = false;
    if (!meta.m_pValue)
        return E_INVALIDARG;
    bool* flag = nullptr;
    if (meta.m_Name == L"chrome")
        flag = &chrome;
    else if (meta.m_Name == L"barVisible")
        flag = &barVisible;
    else if (meta.m_Name == L"barOnTop")
        flag = &barOnTop;
    else if (meta.m_Name == L"applyMask")
        flag = &applyMask;
    else if (meta.m_Name == L"showAddress")
        flag = &showAddress;
    if (flag) {
        const auto* value = dynamic_cast<const CBoolProp*>(meta.m_pValue);
        if (!value)
            return E_INVALIDARG;
        *flag = value->m_Value;
        if (flag == &chrome && value->m_Value) {
            // The same margins that BrowserRect takes off when the bar is shown: 18 + 18 across
            // and 49 + 18 down.
            m_rcBounds.Width += 36;
            m_rcBounds.Height += 67;
        }
        if (flag == &showAddress) {
            // With the address shown the button starts as refresh, without it as load. The
            // navigation handlers change the state only while showAddress is set.
            SetStopGoState(value->m_Value ? 2 : 0);
            redrawButton(Button(L"browserStopGo"));
        }
    } else if (meta.m_Name == L"setTransparentColor") {
        const auto* value = dynamic_cast<const CLongProp*>(meta.m_pValue);
        if (!value)
            return E_INVALIDARG;
        transparentColor = uint32_t(value->m_Value);
    } else {
        return S_OK;
    }
    handled = true;
    RequestRedraw();
    return S_OK;
}

// Mirrors PutNamedProperty, with the same names and the same meaning of handled; a name added to
// one needs adding to the other.
HRESULT CoAnnotationBrowser::GetNamedProperty(CAnnProp* property, bool& handled)
{
    CMetaProp* meta = static_cast<CMetaProp*>(property);
    handled = false;
    if (!meta->m_pValue)
        return E_INVALIDARG;
    const bool* flag = nullptr;
    if (meta->m_Name == L"chrome")
        flag = &chrome;
    else if (meta->m_Name == L"barVisible")
        flag = &barVisible;
    else if (meta->m_Name == L"barOnTop")
        flag = &barOnTop;
    else if (meta->m_Name == L"applyMask")
        flag = &applyMask;
    else if (meta->m_Name == L"showAddress")
        flag = &showAddress;
    if (flag) {
        auto* value = dynamic_cast<CBoolProp*>(meta->m_pValue);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = *flag;
    } else if (meta->m_Name == L"setTransparentColor") {
        auto* value = dynamic_cast<CLongProp*>(meta->m_pValue);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = int64_t(transparentColor);
    } else {
        return S_OK;
    }
    handled = true;
    return S_OK;
}

HRESULT CoAnnotationBrowser::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case 158: {
        const auto* text = dynamic_cast<const CStringProp*>(&property);
        if (!text)
            return E_INVALIDARG;
        const std::string address = BrowserToUtf8(text->m_Value);
        // Setting the address that is already in url does not reload the page, but the set-home
        // button is still brought up to date.
        if (address != url)
            NavigateTo(address);
        UpdateSetHomeButton();
        return S_OK;
    }
    case 171: {
        bool handled = false;
        const HRESULT result = PutNamedProperty(property, handled);
        // The named properties are the object's own: the base is not asked.
        if (handled || FAILED(result))
            return result;
        return CAnnotationBase::PutProperty(property);
    }
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

HRESULT CoAnnotationBrowser::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 24: {
        auto* value = dynamic_cast<CBoolProp*>(property);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = false;
        return S_OK;
    }
    case 37: {
        auto* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        if (previewToken.IsEmpty())
            return E_NOTIMPL;
        value->m_Value = previewToken;
        return S_OK;
    }
    case 38: {
        auto* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        // Needs a preview token, a temp file manager and a file that exists on disk; if one is
        // missing the result is E_FAIL and the property stays untouched.
        if (previewToken.IsEmpty() || !m_pTempFileManager)
            return E_FAIL;
        const COrvanFilePath path = m_pTempFileManager->GetPathNameForToken(previewToken);
        const CAtlString text = path.GetFilePathString();
        if (text.IsEmpty()
            || !QFileInfo(QString::fromWCharArray(text.GetString(), text.GetLength())).isFile())
            return E_FAIL;
        value->m_Value = text;
        return S_OK;
    }
    case 158: {
        auto* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        // An attached view knows where the user has navigated to since, so its address wins over
        // the stored one.
        value->m_Value = BrowserFromUtf8(browserDelegate ? browserDelegate->GetCurrentUrl() : url);
        return S_OK;
    }
    case 171: {
        bool handled = false;
        const HRESULT result = GetNamedProperty(property, handled);
        if (handled || FAILED(result))
            return result;
        return CAnnotationBase::GetProperty(property);
    }
    default:
        return CAnnotationBase::GetProperty(property);
    }
}
