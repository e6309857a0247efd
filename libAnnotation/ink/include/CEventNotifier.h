#pragma once

// The one process-wide event source of the measuring tools: while a tool is
// turned or resized it reports the new angle or size here, so a host can
// follow it without holding the tool. Tools take Instance() when they fire
// and drop it at once. Belongs to the user-interface thread (no lock).

#include "CAtlString.h"
#include "CDelegate.h"

#include <boost/shared_ptr.hpp>

class IAnnotation4Base;

class CEventNotifier {
public:
    CEventNotifier();
    // The delegates go in reverse order, each disconnecting its listeners
    // first, so no listener runs after the notifier is gone.
    virtual ~CEventNotifier();
    CEventNotifier(const CEventNotifier&) = delete;
    CEventNotifier& operator=(const CEventNotifier&) = delete;

    // The single notifier, made on first use.
    static boost::shared_ptr<CEventNotifier> Instance();

    // Fired by nothing in the library; a host may use them.
    CDelegate4<IAnnotation4Base*, float, float, CAtlString&> m_OnToolPointAndText;
    CDelegate1<IAnnotation4Base*> m_OnToolEventA;
    CDelegate1<IAnnotation4Base*> m_OnToolEventB;
    // The tool, its new width and height, on every resize step.
    CDelegate3<IAnnotation4Base*, float, float> m_OnToolResize;
    // The tool and its new, snapped rotation, on every rotating step.
    CDelegate2<IAnnotation4Base*, float> m_OnToolRotate;

    static boost::shared_ptr<CEventNotifier> m_pInstance;
};
