#pragma once

// The host's renderer that the page drawers call after each object.

#include "LessonDeclarations.h"

class IAnnotationPropertyRender {
public:
    virtual ~IAnnotationPropertyRender() = default;
    virtual void RenderAnnotationProperties(
        CComPtr<IAnnotation4Base> object, const boost::shared_ptr<GXGraphicsContext>& context, float scale)
        = 0;
};
