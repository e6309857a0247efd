#pragma once

// The face of objects that show a web page. The media library implements it
// and adds its operations here, in the order of their virtual slots.

#include "AnnotationContact.h"
#include "IUnknown.h"
#include "PointF.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>

class IAnnotationBrowserDelegate;
class IAppWindowInformation;

// {1541FAEF-416F-497F-8464-FFB613C5FFBF}
inline constexpr _GUID UUID_IAnnotationBrowserHost
    = { 0x1541FAEF, 0x416F, 0x497F, { 0x84, 0x64, 0xFF, 0xB6, 0x13, 0xC5, 0xFF, 0xBF } };

class IAnnotationBrowserHost : public IUnknown {
public:
    ~IAnnotationBrowserHost() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // An empty delegate leaves the object without a web view. False when
    // the view is refused.
    virtual bool SetBrowserDelegate(const boost::shared_ptr<IAnnotationBrowserDelegate>& delegate) = 0;
    // Empty when it has none.
    virtual boost::shared_ptr<IAnnotationBrowserDelegate> GetDelegate() = 0;
    // Page points; the results go back to the host.
    virtual int OnMouseDown(const PointF& point, unsigned int flags) = 0;
    virtual void OnMouseMove(const PointF& point, unsigned int flags) = 0;
    virtual int OnMouseUp(const PointF& point, unsigned int flags) = 0;
    virtual void OnMouseWheel(const PointF& point, int delta, unsigned int flags) = 0;
    // Kept without a reference and handed to the view.
    virtual void HookUpControls(IAppWindowInformation* information) = 0;
    // The address field in object coordinates.
    virtual RectF AddressUrlRect() { return RectF(); }
    virtual void OnMultiPointContact(const AnnotationContactList& contacts) = 0;
};
