#pragma once

// The page object that shows a live web page. The page itself is the host's
// web view (IAnnotationBrowserDelegate); this object owns the frame, the
// button bar with its address field, the navigation state, the last
// picture of the page, input routing to the view, redraw requests and the
// properties. Abstract: the URL and widget objects derive from it and give
// the type and the saving.

#include "CAnnotationBase.h"
#include "CAnnotationEventTimer.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotationBrowserDelegate.h"
#include "IAnnotationBrowserHost.h"
#include "IOVRequestRedraw.h"
#include "IThumbnailRedrawAdvisor.h"

#include <boost/signals2/connection.hpp>
#include <map>
#include <string>

class BrowserButton;
class GXBitmap;
class IRedrawAdvise;
class IThumbnailRedrawAdvise;

class CoAnnotationBrowser : public CAnnotationBase,
                            public IAnnotationBrowserHost,
                            public virtual IAnnotation4ActiveContent,
                            public IOVRequestRedraw,
                            public IThumbnailRedrawAdvisor {
public:
    // Hit-test codes of the bar and the page.
    static constexpr HITTEST HitLivePage = 0x200;
    static constexpr HITTEST HitAddressField = 0x100000000000ULL;
    static constexpr HITTEST HitBarButton = 0x200000000200ULL;
    static constexpr HITTEST HitKeyboardButton = 0x40000000200ULL;
    // Results of a button release for the host.
    static constexpr int ResultSetHome = 3;
    static constexpr int ResultLoad = 4;

    explicit CoAnnotationBrowser(ITempFileManager* workingSet);
    ~CoAnnotationBrowser() override;

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    void SetRuntimeAttribute(const AnnotationRuntime::CAttribute& attribute) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& ctx, RectF rect, bool flag, float scale) override;
    SizeF GetMinimumSize() const override;
    using CAnnotationBase::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool notify) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    void GoingOutOfScope() override { RegisterAppRequest(nullptr); }
    HITTEST HitTestRegion(PointF p, float scale, unsigned long long mask) override;
    bool CanBeDroppedIntoTable() const override { return false; }
    bool AllowRotate() override { return true; }

    // IAnnotation4ActiveContent.
    void RegisterAppRequest(IRedrawAdvise* advise) override;

    // IAnnotationBrowserHost. A second view while one is attached is
    // refused (false); an empty one detaches (true).
    bool SetBrowserDelegate(const boost::shared_ptr<IAnnotationBrowserDelegate>& view) override;
    boost::shared_ptr<IAnnotationBrowserDelegate> GetDelegate() override { return browserDelegate; }
    int OnMouseDown(const PointF& p, unsigned int flags) override;
    using IAnnotation4ActiveContent::OnMouseMove;
    void OnMouseMove(const PointF& p, unsigned int flags) override;
    int OnMouseUp(const PointF& p, unsigned int flags) override;
    void OnMouseWheel(const PointF& p, int delta, unsigned int flags) override;
    void HookUpControls(IAppWindowInformation* information) override;
    RectF AddressUrlRect() override { return addressUrlRect; }
    void OnMultiPointContact(const AnnotationContactList& contacts) override;

    // IOVRequestRedraw: from the view; r relative to the browser rectangle.
    void RequestRedraw() override;
    void RequestRedraw(const RectF& r) override;
    // r in object coordinates.
    void RequestRedrawRotated(const RectF& r);

    // IThumbnailRedrawAdvisor.
    void SetThumbnailRedrawAdvise(IThumbnailRedrawAdvise* advise) override { thumbnailRedrawAdvise = advise; }
    void UnsetThumbnailRedrawAdvise() override { thumbnailRedrawAdvise = nullptr; }

    // Navigation. The address is kept and opened once a view is attached.
    void NavigateTo(const std::string& address);
    void NavigateDidStart();
    void NavigateProgress(int percent);
    void UrlDidChange(const std::string& address);
    void NavigateDidComplete(bool updateHome);
    void OnTimer();

    RectF AnnotationRect() const;
    RectF BrowserRect() const;

    // The bar.
    void CreateButtons();
    void ReCalculateButtonBar(const RectF& B);
    void drawButtonBar(const Context& ctx, const RectF& A, const RectF& B);
    void drawAddressBar(const Context& ctx);
    void DrawAddress(const Context& ctx);
    boost::shared_ptr<BrowserButton> handleHitOnButtonBar(const PointF& p);
    void resetLastButton();
    void UpdateSetHomeButton();
    int triggerAction(const boost::shared_ptr<BrowserButton>& button);
    bool hitTheMask(const PointF& p);

    // The home address; the home button opens it only when
    // MakeLoadableBrowserAddress allows it.
    void SetHomeUrl(const CAtlString& home);
    const CAtlString& GetHomeUrl() const { return homeUrl; }
    const std::string& GetUrl() const { return url; }
    bool IsLoading() const { return loading; }
    bool IsTimerRunning() const { return timer.IsRunning(); }
    int GetProgress() const { return progress; }
    bool IsDeveloperMode() const { return developerMode; }
    void SetDeveloperMode(bool on) { developerMode = on; }
    const std::map<CAtlString, boost::shared_ptr<BrowserButton>>& Buttons() const { return buttons; }
    boost::shared_ptr<BrowserButton> Button(const wchar_t* id) const;
    const boost::shared_ptr<GXBitmap>& PreviewImage() const { return previewImage; }
    const RectF& RefreshRect() const { return refreshRect; }
    void SetPreviewToken(const CAtlString& token) { previewToken = token; }
    const CAtlString& PreviewToken() const { return previewToken; }

    // Saving and loading for the URL and widget objects, inside the element
    // they write: the common attributes and the rectangle, and an "image"
    // child with the last picture for readers that know no browser objects.
    HRESULT SaveBrowserToXML(XSAVE flavour, IORVANXMLWriter* writer);
    HRESULT SaveBackwardsCompatibleXML(IORVANXMLWriter* writer, bool withShortcut);
    HRESULT LoadBrowserFromXML(TiXmlElement* element);

protected:
    void drawBrowserImage(const Context& ctx, const RectF& A, const RectF& B,
        const boost::shared_ptr<GXBitmap>& image, const RectF& rect);
    void redrawButton(const boost::shared_ptr<BrowserButton>& button);
    PointF ToViewSpace(const PointF& p);
    void SetStopGoState(int state);
    // The picture of the "image" child: the preview or a placeholder, saved
    // as a PNG in a new temporary file (empty path when that failed).
    COrvanFilePath WriteBackwardsCompatiblePicture();
    void TakeBackwardsCompatiblePicture(TiXmlElement* image);
    HRESULT PutNamedProperty(const CAnnProp& property, bool& handled);
    HRESULT GetNamedProperty(CAnnProp* property, bool& handled);

    IRedrawAdvise* redrawAdvise = nullptr;
    IThumbnailRedrawAdvise* thumbnailRedrawAdvise = nullptr;
    boost::shared_ptr<IAnnotationBrowserDelegate> browserDelegate;
    std::string url;
    boost::signals2::connection urlChangedConnection;
    boost::signals2::connection navigateStartedConnection;
    boost::signals2::connection navigateCompletedConnection;
    boost::signals2::connection progressConnection;
    bool barOnTop = false;
    bool barVisible = true;
    bool chrome = true;
    bool loading = false;
    bool developerMode = false;
    bool showAddress = true;
    CAnnotationEventTimer timer;
    int progress = 0;
    IAppWindowInformation* appWindowInformation = nullptr;
    uint32_t transparentColor = 0;
    bool applyMask = false;
    RectF addressUrlRect;
    boost::shared_ptr<BrowserButton> hoverButton;
    boost::shared_ptr<BrowserButton> pressedButton;
    std::map<CAtlString, boost::shared_ptr<BrowserButton>> buttons;
    CAtlString homeUrl;
    RectF refreshRect;
    bool resizing = false;
    boost::shared_ptr<GXBitmap> previewImage;
    bool thumbnailDirty = false;
    CAtlString previewToken;
};
