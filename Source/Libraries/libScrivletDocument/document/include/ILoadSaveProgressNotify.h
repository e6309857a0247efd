#pragma once

// The host's progress sink while a lesson opens or saves; a failure answer
// cancels or stops the work.

#include "LessonDeclarations.h"

class ILoadSaveProgressNotify {
public:
    virtual ~ILoadSaveProgressNotify() = default;
    virtual HRESULT OnPageProgress(int step) = 0;
    virtual HRESULT OnPagePostProgress(int step) = 0;
    virtual HRESULT OnStepProgress(int step) = 0;
    virtual HRESULT OnItemProgress(int step) = 0;
};
