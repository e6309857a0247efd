#pragma once

// A label the 3-D engine keeps on its model: its anchor, the centre of its
// box, the mesh point it may be tied to, its show flag and its renderer.

#include "IObject3D.h"

class ISVRenderer;

class IObject3DLabel {
public:
    virtual ~IObject3DLabel() = default;
    virtual void GetAnchor(float& x, float& y) = 0;
    virtual void GetCenter(float& x, float& y) = 0;
    // True with the record when the label is tied to the mesh.
    virtual bool GetAttachment(IObject3D::HitTestInfo& attachment) = 0;
    virtual void SetLabelShown(bool shown) = 0;
    virtual bool IsLabelShown() = 0;
    virtual ISVRenderer* GetRenderer() = 0;
    // The content changed: the engine asks the renderer again.
    virtual void Refresh() = 0;
};
