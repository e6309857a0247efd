/*
 * Requests flow one way through this interface: an event object calls InjectText, InjectXML or
 * InjectScreenCapture on the library interface, and the host hears it through the matching
 * listener added here. Nothing here fires an event or hands a result back to the content.
 */
#pragma once

// The injection family's host side: the host listens to the content's
// requests and injects what they ask for.

#include "IGenericBase.h"
#include "InjectionDelegates.h"

inline constexpr wchar_t UUID_IInjectionHostComponent[] = L"{C5632529-1933-4077-BB3D-260BAEB2AD4A}";

class IInjectionHostComponent : public virtual IGenericBase {
public:
    using InjectTextListener = Injection_namespace::CInjectTextDelegate::Listener;
    using InjectXMLListener = Injection_namespace::CInjectXMLDelegate::Listener;
    using InjectScreenCaptureListener = Injection_namespace::CInjectScreenCaptureDelegate::Listener;

    virtual int addInjectTextListener(InjectTextListener listener) = 0;
    virtual void removeInjectTextListener(int id) = 0;
    virtual void blockInjectText(int id) = 0;
    virtual void unblockInjectText(int id) = 0;
    // The library side's InjectXML passes a type string ahead of the XML text, so a listener takes
    // one argument more than for plain text.
    virtual int addInjectXMLListener(InjectXMLListener listener) = 0;
    virtual void removeInjectXMLListener(int id) = 0;
    virtual void blockInjectXML(int id) = 0;
    virtual void unblockInjectXML(int id) = 0;
    // The request holds both a point x, y and a tagRECT area, which are separate arguments and
    // must not be mixed up.
    virtual int addInjectScreenCaptureListener(InjectScreenCaptureListener listener) = 0;
    virtual void removeInjectScreenCaptureListener(int id) = 0;
    virtual void blockInjectScreenCapture(int id) = 0;
    virtual void unblockInjectScreenCapture(int id) = 0;

    ~IInjectionHostComponent() override = default;
};
