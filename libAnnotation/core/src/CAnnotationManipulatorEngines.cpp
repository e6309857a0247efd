// The outside engines a host plugs in: the graph factory, the browser
// factory with the web views of browser objects, and the widget hook.

#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "CWidgetRedirectHandler.h"
#include "IAnnotation4Base.h"
#include "IAnnotationBrowserDelegate.h"
#include "IAnnotationBrowserFactory.h"
#include "IAnnotationBrowserHost.h"
#include "IAnnotationGraphFactory.h"
#include "PathNameFunctions.h"

namespace {

// Stores the graph and browser factories that a host supplies, for use by the whole program, and
// ties web views to browser objects. A web view is made by the browser factory, set on the
// object's browser host and then given the stored address to load. With no factory set, the
// getters and creators answer with an empty pointer.
constexpr PROPERTYID kBrowserAddress = PROPERTYID(158);

boost::shared_ptr<IAnnotationGraphFactory> g_graphFactory;
boost::shared_ptr<IAnnotationBrowserFactory> _pBrowserFactory;

} // namespace

void CAnnotationManipulator::RegisterGraphFactory(const boost::shared_ptr<IAnnotationGraphFactory>& factory)
{
    g_graphFactory = factory;
}

void CAnnotationManipulator::ReleaseGraphFactory()
{
    g_graphFactory.reset();
}

// The result refers to the shared pointer itself, so it changes when a factory is registered or
// released. Copy it to keep the factory alive.
const boost::shared_ptr<IAnnotationGraphFactory>& CAnnotationManipulator::GetGraphFactory()
{
    static const boost::shared_ptr<IAnnotationGraphFactory> none;
    return g_graphFactory ? g_graphFactory : none;
}

void CAnnotationManipulator::SetBrowserFactory(const boost::shared_ptr<IAnnotationBrowserFactory>& factory)
{
    _pBrowserFactory = factory;
}

boost::shared_ptr<IAnnotationBrowserDelegate> CAnnotationManipulator::CreateBrowserDelegate()
{
    return _pBrowserFactory ? _pBrowserFactory->CreateWebView()
                            : boost::shared_ptr<IAnnotationBrowserDelegate>();
}

boost::shared_ptr<IAnnotationBrowserDelegate> CAnnotationManipulator::GetBrowserDelegate(
    IAnnotation4Base* object)
{
    CComPtr<IAnnotationBrowserHost> host = MakeBrowserHost(object);
    return host ? host->GetDelegate() : boost::shared_ptr<IAnnotationBrowserDelegate>();
}

void CAnnotationManipulator::SetBrowserDelegate(
    IAnnotation4Base* object, const boost::shared_ptr<IAnnotationBrowserDelegate>& delegate)
{
    if (CComPtr<IAnnotationBrowserHost> host = MakeBrowserHost(object))
        host->SetBrowserDelegate(delegate);
}

void CAnnotationManipulator::DisconnectBrowserDelegate(IAnnotation4Base* object)
{
    if (IsBrowserAnnotation(object))
        SetBrowserDelegate(object, boost::shared_ptr<IAnnotationBrowserDelegate>());
}

// Gives a browser object a web view again after DisconnectBrowserDelegate. One that still has its
// view is left alone and not reloaded.
void CAnnotationManipulator::ReconnectBrowserDelegate(IAnnotation4Base* object)
{
    if (!IsBrowserAnnotation(object))
        return;
    CStringProp address(kBrowserAddress);
    object->GetProperty(&address);
    CComPtr<IAnnotationBrowserHost> host = MakeBrowserHost(object);
    if (host && host->GetDelegate())
        return;
    const boost::shared_ptr<IAnnotationBrowserDelegate> delegate = CreateBrowserDelegate();
    // The view is attached before loading starts, so the object already has it when LoadUrl runs.
    SetBrowserDelegate(object, delegate);
    if (delegate) {
        const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(address.m_Value);
        delegate->LoadUrl(std::string(utf8.GetString(), size_t(utf8.GetLength())));
    }
}

CWidgetRedirectHandler* CAnnotationManipulator::GetWidgetRedirectHandler()
{
    // Created on the first call and kept until the program ends; callers must not delete it.
    static CWidgetRedirectHandler handler;
    return &handler;
}
