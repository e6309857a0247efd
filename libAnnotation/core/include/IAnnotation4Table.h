#pragma once

// The face of the table object. The table library implements it and adds its
// operations here, in the order of their virtual slots; the core only asks
// whether an object answers it.

#include "IUnknown.h"

class IAnnotation4List;

// {E60C7EE4-A1EB-4DB7-A6CA-2EDEEC2C22AD}
inline constexpr _GUID UUID_IAnnotation4Table
    = { 0xE60C7EE4, 0xA1EB, 0x4DB7, { 0xA6, 0xCA, 0x2E, 0xDE, 0xEC, 0x2C, 0x22, 0xAD } };

class IAnnotation4Table : public IUnknown {
public:
    ~IAnnotation4Table() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Appends the content object of every cell that has one, in cell order,
    // to *list; nothing when list or *list is null.
    virtual HRESULT QuerySubAnnotations(IAnnotation4List** list) = 0;
};
