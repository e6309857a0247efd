#pragma once

// Marks a page object as an answer choice of a question (its decorators
// answer it); it adds no operations of its own.

#include "IUnknown.h"

// {C40E129F-7EFA-030A-1017-20309388EFAA}
inline constexpr _GUID UUID_IAnnotationQuestionChoice
    = { 0xC40E129F, 0x7EFA, 0x030A, { 0x10, 0x17, 0x20, 0x30, 0x93, 0x88, 0xEF, 0xAA } };

class IAnnotationQuestionChoice : public IUnknown {
public:
    ~IAnnotationQuestionChoice() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;
};
