#pragma once

// The host's web view behind one browser object. The media library adds
// the five operations that stand before Navigate.

#include <string>

class IAnnotationBrowserDelegate {
public:
    virtual ~IAnnotationBrowserDelegate() = default;

    // The address as UTF-8.
    virtual void Navigate(const std::string& address) = 0;
};
