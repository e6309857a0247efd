#pragma once

// Page objects that take dragged content. Operations in the order of their
// virtual slots.

#include "CAtlArray.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "IUnknown.h"
#include "WinGeometry.h"

#include <cstdint>

// The kind of content dragged over an object.
enum SVK_DRAG_TYPE : int32_t {
    SVK_DRAG_TEXT = 2,
    SVK_DRAG_PATH = 3,
    SVK_DRAG_IMAGE = 4,
    SVK_DRAG_SWF = 5,
    SVK_DRAG_VIDEO = 6,
    SVK_DRAG_SOUND = 8,
    SVK_DRAG_FILE = 9,
};

// {E60C7274-63EB-4DB7-A6CA-2EDEEC2C22AD}
inline constexpr _GUID UUID_IDropTargetAnnotation
    = { 0xE60C7274, 0x63EB, 0x4DB7, { 0xA6, 0xCA, 0x2E, 0xDE, 0xEC, 0x2C, 0x22, 0xAD } };

class IDropTargetAnnotation : public IUnknown {
public:
    ~IDropTargetAnnotation() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual HRESULT OnDragEnter(SVK_DRAG_TYPE type, const tagPOINT& point, float zoom) = 0;
    virtual HRESULT OnDragOver(const tagPOINT& point, float zoom) = 0;
    virtual HRESULT OnDragLeave() = 0;
    virtual HRESULT OnDragDrop(
        SVK_DRAG_TYPE type, const CAtlArray<COrvanFilePath>& files, const tagPOINT& point, float zoom)
        = 0;
    virtual bool SupportsDnDType(SVK_DRAG_TYPE type) = 0;
    virtual bool IsDragAndDropAware() = 0;
    // The folder dropped files are kept in.
    virtual void getTempDir(COrvanDirectoryPath* folder) = 0;
};
