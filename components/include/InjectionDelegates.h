#pragma once

// The injection family's delegates: the content's three requests to inject
// text, XML of a type, or a capture of a screen rectangle at a position.
// The injection event manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"
#include "WinGeometry.h"

namespace Injection_namespace {

// flash id, x, y, text
class CInjectTextDelegate : public CFlashDelegate<void(int, int, int, CAtlString)> { };
// flash id, x, y, type, XML text
class CInjectXMLDelegate : public CFlashDelegate<void(int, int, int, CAtlString, CAtlString)> { };
// flash id, x, y, capture area
class CInjectScreenCaptureDelegate : public CFlashDelegate<void(int, int, int, tagRECT)> { };

} // namespace Injection_namespace

class CInjectionDelegates {
public:
    CInjectionDelegates() = default;
    CInjectionDelegates(const CInjectionDelegates&) = delete;
    CInjectionDelegates& operator=(const CInjectionDelegates&) = delete;

    Injection_namespace::CInjectTextDelegate InjectText;
    Injection_namespace::CInjectXMLDelegate InjectXML;
    Injection_namespace::CInjectScreenCaptureDelegate InjectScreenCapture;
};
