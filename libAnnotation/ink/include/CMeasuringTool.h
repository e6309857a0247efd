#pragma once

// The base of the measuring tools (ruler, set square, compass, protractor):
// a page object that is also active content, taking the pointer before the
// page does, and a constraint for drawing along its edges. It answers both
// interfaces and keeps the host's redraw callback, which the tool gives up
// when it goes out of scope.

#include "CAnnotationBase.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Constraining.h"

class IRedrawAdvise;

class CMeasuringTool : public CAnnotationBase,
                       public IAnnotation4ActiveContent,
                       public IAnnotation4Constraining {
public:
    explicit CMeasuringTool(ITempFileManager* workingSet);

    // IAnnotation4ActiveContent and IAnnotation4Constraining of the tool,
    // else the page object's answer.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    void GoingOutOfScope() override { RegisterAppRequest(nullptr); }

    void RegisterAppRequest(IRedrawAdvise* advise) override { m_pRedrawAdvise = advise; }

protected:
    // The tool's page redrawn, when the host listens.
    void RequestRedraw();

    IRedrawAdvise* m_pRedrawAdvise = nullptr;
};
