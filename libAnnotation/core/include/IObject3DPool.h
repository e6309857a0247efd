#pragma once

// The host's 3-D engine as a factory of models, attached once per process
// (AttachObject3DFactoryToAnnotation3D) and kept alive by the host.

#include "COrvanFilePath.h"

class IObject3D;

class IObject3DPool {
public:
    virtual ~IObject3DPool() = default;
    // A new model read from path, or null; the caller owns it.
    virtual IObject3D* CreateObject3D(const COrvanFilePath& path, bool deferred, bool shared) = 0;
    // Where the model's files now lie in the lesson's working folder.
    virtual void RegisterObject3DPath(IObject3D* object, const COrvanFilePath& path) = 0;
};
