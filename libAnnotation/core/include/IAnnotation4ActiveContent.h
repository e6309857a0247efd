/*
 * Lets a page object act on keys, characters and pointer input while it stays an ordinary counted
 * object. The host asks for it by UUID_IAnnotation4ActiveContent, registers a redraw receiver and
 * passes input on. RegisterAppRequest has no default, so every implementer must decide how to keep
 * that receiver.
 */
#pragma once

// The optional interface of page objects that take pointer and key input
// themselves. Handlers answer true when they consumed the input.

#include "IUnknown.h"
#include "InteractionTypes.h"
#include "PointF.h"
#include "WinGeometry.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class IRedrawAdvise;

// {AA231E9F-7EFA-030A-1AE7-10309388EFAA}
inline constexpr _GUID UUID_IAnnotation4ActiveContent
    = { 0xAA231E9F, 0x7EFA, 0x030A, { 0x1A, 0xE7, 0x10, 0x30, 0x93, 0x88, 0xEF, 0xAA } };

class IAnnotation4ActiveContent : public IUnknown {
public:
    ~IAnnotation4ActiveContent() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // The object keeps the receiver without a reference; null forgets it.
    virtual void RegisterAppRequest(IRedrawAdvise* advise) = 0;
    virtual bool CanInteractiveEdit() const { return false; }
    virtual bool OnKeyDown(unsigned int key, unsigned int repeat, unsigned int flags, unsigned int modifiers)
    {
        return false;
    }
    virtual bool OnChar(tagPOINT point, unsigned int ch) { return false; }
    virtual bool OnKeyUp(unsigned int key, unsigned int flags) { return false; }
    // The default is true, not false as for keys: an object that does not override this counts as
    // having dealt with the cursor.
    virtual bool SetCursor(tagPOINT point, float scale) { return true; }
    // By default true, with cursorAction and interaction unwritten, so callers initialise both.
    virtual bool OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point,
        unsigned int flags, float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction)
    {
        return true;
    }
    virtual HRESULT OnLButtonDown(unsigned int flags, PointF point, float scale) { return E_FAIL; }
    virtual HRESULT OnMouseMove(unsigned int flags, PointF point, float scale) { return E_FAIL; }
    virtual HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) { return E_FAIL; }
    // The state arrives as a copy, and boost::any gives it back only as the exact type that was
    // stored.
    virtual void PerformUndo(boost::any state) { }
    virtual void PerformRedo(boost::any state) { }
    virtual bool IsEmptyActiveAnnotation() { return false; }
};
