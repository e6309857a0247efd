#pragma once

// Page objects whose parts the host rebuilds through an IRebuildAdvise.

#include "IUnknown.h"

class IRebuildAdvise;

// {5B0E3A61-7C2D-4E8F-9A41-2D6C0B7E5F13}
inline constexpr _GUID UUID_IAnnotation4Rebuildable
    = { 0x5B0E3A61, 0x7C2D, 0x4E8F, { 0x9A, 0x41, 0x2D, 0x6C, 0x0B, 0x7E, 0x5F, 0x13 } };

class IAnnotation4Rebuildable {
public:
    virtual ~IAnnotation4Rebuildable() = default;
    // Not owned; null forgets the sink.
    virtual void RegisterRebuildAdvise(IRebuildAdvise* sink) = 0;
};
