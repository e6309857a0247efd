#pragma once

#include "IGalleryInstallationObserver.h"

// A link of a chain of progress observers: passes every report on to the
// next observer, if one is attached. Derived observers call the base
// operation to pass a report on.
class IGalleryInstallationObserverChain : public IGalleryInstallationObserver {
public:
    IGalleryInstallationObserverChain() = default;
    ~IGalleryInstallationObserverChain() override = default;

    // Replaces any earlier next observer; returns this link, ready to be
    // handed to whatever wants an observer.
    IGalleryInstallationObserverChain* Attach(IGalleryInstallationObserver* next)
    {
        m_pNext = next;
        return this;
    }

    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent) override
    {
        if (m_pNext)
            m_pNext->InstallationProgress(kind, category, name, stepPercent, overallPercent);
    }

protected:
    IGalleryInstallationObserver* m_pNext = nullptr;
};
