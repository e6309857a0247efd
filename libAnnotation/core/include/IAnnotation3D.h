#pragma once

// The face of 3-D objects as far as the page-object core asks it: the files
// a model is made of. The 3-D library implements it and adds its other
// operations here, in the order of their virtual slots.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "IUnknown.h"

#include <vector>

using COrvanFilePathArray = CAtlArray<COrvanFilePath>;

// {368D702D-1C34-43DF-8E8F-3A65BACA7CFE}
inline constexpr _GUID UUID_IAnnotation3D
    = { 0x368D702D, 0x1C34, 0x43DF, { 0x8E, 0x8F, 0x3A, 0x65, 0xBA, 0xCA, 0x7C, 0xFE } };

class IAnnotation3D : public IUnknown {
public:
    ~IAnnotation3D() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Two lists of equal length: each model file's folder relative to the
    // model's root (ending in "/" when not empty) and the file's full path;
    // true when the object has them.
    virtual bool GetPathList(std::vector<CAtlString>& folders, std::vector<CAtlString>& files) = 0;
    // Appends the model's resource files.
    virtual void Query3DResourceFiles(COrvanFilePathArray& files) = 0;
};
