#pragma once

// The face of Flash and video objects. The media library implements it and
// adds its operations here, in the order of their virtual slots.

#include "COrvanFilePath.h"
#include "IUnknown.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;

// {75FF9A19-5DC8-4BEE-A539-F9CC3107DD43}
inline constexpr _GUID UUID_IFlashAnnotation
    = { 0x75FF9A19, 0x5DC8, 0x4BEE, { 0xA5, 0x39, 0xF9, 0xCC, 0x31, 0x07, 0xDD, 0x43 } };

class IFlashAnnotation : public IUnknown {
public:
    ~IFlashAnnotation() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // The object's picture for galleries and thumbnails, in its own
    // rectangle on the context.
    virtual void DrawGalleryThumbnail(const boost::shared_ptr<GXGraphicsContext>& context) = 0;
    // The movie file, in a folder of the working set of its own.
    virtual COrvanFilePath GetTempFilePath() = 0;
};
