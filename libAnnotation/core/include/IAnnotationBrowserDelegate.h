#pragma once

// The host's web view behind one browser object. Nothing in this system
// implements it; the browser object relies only on these operations, in the
// order of their virtual slots.

#include "AnnotationContact.h"
#include "PointF.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <string>
#include <vector>

class IAppWindowInformation;
class IOVRequestRedraw;
class QPixmap;

class IAnnotationBrowserDelegate {
public:
    typedef boost::signals2::signal<void(const std::string&)> UrlChanged;
    typedef boost::signals2::signal<void()> NavigationStarted;
    typedef boost::signals2::signal<void(bool)> NavigationCompleted;
    typedef boost::signals2::signal<void(int)> Progress;

    virtual ~IAnnotationBrowserDelegate() = default;

    // False: the view cannot be used.
    virtual bool Initialize() = 0;
    // The browser rectangle in object coordinates.
    virtual void SetViewRect(const RectF& rect) = 0;
    // The page at its current size; empty when there is none yet.
    virtual boost::shared_ptr<QPixmap> GetViewImage(const RectF& rect, float scale, bool flag1, bool flag2)
        = 0;
    // "back", "forward", "stop", "load", "refresh" or "debug".
    virtual void RunCommand(const std::string& command) = 0;
    // The address as UTF-8.
    virtual void LoadUrl(const std::string& address) = 0;
    virtual std::string GetCurrentUrl() = 0;
    virtual UrlChanged* UrlChangedSignal() = 0;
    virtual NavigationStarted* NavigationStartedSignal() = 0;
    // True: the browser object also updates its set-home button.
    virtual NavigationCompleted* NavigationCompletedSignal() = 0;
    // The percentage loaded.
    virtual Progress* ProgressSignal() = 0;
    virtual void SetRedrawRequester(IOVRequestRedraw* requester) = 0;
    virtual void SetAppWindowInformation(IAppWindowInformation* information) = 0;
    // Points are in view input space (the object's unturned coordinates).
    virtual void MultiPointContact(const std::vector<AnnotationContact>& contacts) = 0;
    virtual int MouseDown(const PointF& point, unsigned int flags) = 0;
    virtual void MouseMove(const PointF& point, unsigned int flags) = 0;
    virtual int MouseUp(const PointF& point, unsigned int flags) = 0;
    virtual void MouseWheel(const PointF& point, int delta, unsigned int flags) = 0;
    // True while the page cannot be shown.
    virtual bool HasFailed() = 0;
};
