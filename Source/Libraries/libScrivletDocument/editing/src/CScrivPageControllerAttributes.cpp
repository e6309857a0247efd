// The page's own attributes: background, patterns, shade, name, height and
// recording script, each stored in the model and announced for undo.

#include "CRect.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "GXBrushConfigure.h"
#include "IAnnotation4Base.h"

#include <algorithm>

namespace {

// Changes the attributes of a page through its model and tells listeners about it. A typical
// setter raises m_dirty, reads the old value, stores the new one, then sends an event with both
// through the document's notifier and asks for a redraw. The old value has to be read before the
// store, because the event is built from it afterwards. The page is named in the events by the
// unique id that the model gives. The plain getters pass on what the model answers.
const CRect kAttributesWholePage(0, 0, 800, 6000);
// What the recording tells its listeners after a new script.
const PAGE_RECORDING_ACTION kAttributesScriptReplaced = PAGE_RECORDING_ACTION(2);

// The area is 800 by 6000 whatever height the page has, which is why the two height setters
// announce a second area of their own.
void AttributesRedrawPage(CScrivletNotifier* notifier, const PAGE_ID& page)
{
    notifier->PageAreaChanged(page, kAttributesWholePage);
}

} // namespace

long CScrivPageController::SetBackgroundColor(unsigned colour)
{
    m_dirty = true;
    // The event carries the old colour as this operation takes it, so undo
    // puts back the same.
    const unsigned old = GetBackgroundColorAsSet();
    m_model->SetBackgroundColor(colour);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageBackgroundChanged(page, old, colour);
    AttributesRedrawPage(notifier, page);
    return S_OK;
}

unsigned CScrivPageController::GetBackgroundColorAsSet()
{
    // The model takes 0x00BBGGRR and answers 0xAARRGGBB.
    const unsigned stored = m_model->GetBackgroundColor();
    // Swaps red and blue and drops alpha: a stored 0xFF112233 gives 0x330000, 0x2200 and 0x11,
    // together 0x00332211. Without the swap, a colour read here and set again would come back with
    // red and blue exchanged.
    return (stored & 0xFFu) << 16 | (stored & 0xFF00u) | (stored >> 16 & 0xFFu);
}

long CScrivPageController::SetBackgroundBrush(const GXBrushConfigure& brush)
{
    m_dirty = true;
    GXBrushConfigure fresh(brush);
    GXBrushConfigure old(m_model->GetBackgroundBrush());
    const bool designMode = m_document->GetThemeDesignMode();
    // Gets its value from IsSameSettingWithID and is looked at only after that call has returned
    // true.
    bool sameFill = false;
    bool newId = false;
    if (!old.IsSameSettingWithID(brush, sameFill)) {
        // A brush with other settings keeps the id it came with, except that -1 outside theme
        // design mode is replaced.
        newId = fresh.m_ID == -1 && !designMode;
    } else if (!sameFill) {
        // Another fill under the same id would change what that id means.
        newId = true;
    } else if (fresh.m_BrushType == GXBrushConfigure::Solid
        || fresh.m_BrushType == GXBrushConfigure::Transparent) {
        return S_OK;
    } else if (designMode) {
        // In design mode an unchanged brush with id -1 ends here, while one with id 3 is stored
        // again under a reset id.
        if (fresh.m_ID == -1)
            return S_OK;
        newId = true;
    } else {
        // Outside design mode the test runs the other way: id 3 ends here and -1 goes on to be
        // reset.
        if (fresh.m_ID >= 0)
            return S_OK;
        newId = true;
    }
    if (newId)
        fresh.ResetID();
    // The id must be settled by now, since the model and the event below both receive this brush.
    m_model->SetBackgroundBrush(fresh);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->BackgroundBrushChanged(page, old, fresh, POINTER_ID(0xFFFFFFFFu));
    AttributesRedrawPage(notifier, page);
    return S_OK;
}

long CScrivPageController::SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    m_dirty = true;
    // The smart pointer holds its own reference, so the old pattern stays alive for the event even
    // if the model releases it on the next line.
    CComPtr<IAnnotation4Base> old = m_model->GetProtectedRepeatingPattern();
    m_model->SetProtectedRepeatingPattern(pattern);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->BackgroundAdded(page, old, pattern);
    AttributesRedrawPage(notifier, page);
    return S_OK;
}

long CScrivPageController::SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    m_dirty = true;
    m_model->SetProtectedNonRepeatingPattern(pattern);
    AttributesRedrawPage(m_document->GetNotifier(), m_model->GetUniquePageID());
    return S_OK;
}

long CScrivPageController::SetScreenShade(CRect shade, unsigned state, bool notify)
{
    // A drag's end is recorded first, so the old shade read below is the
    // end of the drag before this one.
    if (notify)
        m_model->ShadeLayerMouseUp(shade);
    m_dirty = true;
    CRect oldShade;
    // GetOldShade fills the rectangle and returns the state that belongs to it, so the event can
    // describe the earlier shade in full.
    const unsigned oldState = m_model->GetOldShade(oldShade);
    m_model->SetScreenShade(shade, state);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->ScreenShadeChanged(page, oldShade, oldState, shade, state);
    RedrawThumbnail();
    AttributesRedrawPage(notifier, page);
    notifier->PageRegionInvalidated(page, nullptr);
    return S_OK;
}

unsigned CScrivPageController::GetScreenShade(CRect& shade)
{
    return m_model->GetScreenShade(shade);
}

CAtlString CScrivPageController::GetPageName()
{
    return m_model->GetPageName();
}

long CScrivPageController::SetPageName(const CAtlString& name)
{
    m_dirty = true;
    const CAtlString old = m_model->GetPageName();
    m_model->SetPageName(name);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageRenamed(page, old, name);
    AttributesRedrawPage(notifier, page);
    return S_OK;
}

long CScrivPageController::SetPageHeight(int height)
{
    m_dirty = true;
    if (height == m_model->GetPageHeight())
        return S_OK;
    m_model->SetPageHeight(height);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    AttributesRedrawPage(notifier, page);
    // Covers a page taller than the fixed area: a height of 7000 is announced down to 7000, where
    // the redraw above stops at 6000.
    notifier->PageAreaChanged(page, CRect(0, 0, 800, height));
    return S_OK;
}

// Differs from SetPageHeight in that it checks whether the model took the height and tells the
// document that the page size changed.
long CScrivPageController::RestorePageHeight(long height)
{
    if (height == m_model->GetPageHeight())
        return S_OK;
    m_dirty = true;
    const long before = m_model->GetPageHeight();
    m_model->RestorePageHeight(height);
    // A height that has not moved means the model did not accept the value, so the caller gets an
    // error and no event goes out.
    if (m_model->GetPageHeight() == before)
        return E_INVALIDARG;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    AttributesRedrawPage(notifier, page);
    // The larger height is used so that a shrinking page is covered too: going from 8000 to 5000
    // announces the area down to 8000, including the strip given up.
    notifier->PageAreaChanged(page, CRect(0, 0, 800, int(std::max(before, height))));
    m_document->OnPageSizeChanged();
    return S_OK;
}

long CScrivPageController::SetPageScript(CAtlString script)
{
    m_dirty = true;
    const CAtlString old = m_model->GetPageScript();
    m_model->SetPageScript(script);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    // Listeners get the old and new script first, and then the action that says a script was
    // replaced.
    notifier->PageRecordingChanged(m_model->GetUniquePageID(), old, script);
    notifier->PageRecordingAction(kAttributesScriptReplaced);
    return S_OK;
}
