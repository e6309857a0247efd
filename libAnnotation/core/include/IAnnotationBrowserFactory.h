#pragma once

// The host's maker of web views for browser objects. No code here
// implements it: a host registers one (CAnnotationManipulator::
// SetBrowserFactory).

#include <boost/shared_ptr.hpp>

class IAnnotationBrowserDelegate;

class IAnnotationBrowserFactory {
public:
    virtual ~IAnnotationBrowserFactory() = default;

    virtual boost::shared_ptr<IAnnotationBrowserDelegate> CreateWebView() = 0;
};
