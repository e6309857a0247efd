#pragma once

// A 3-D model loaded by the host's 3-D engine. The engine is not part of
// this system: a host attaches its pool (IObject3DPool) and every 3-D
// object talks to its model only through this face. Operations stand in
// the order the host's engine declares them; queries answer bool.

#include "PointF.h"

#include <cstdint>
#include <vector>

class CAtlString;
class CRect;
class GXMatrix;
class IGPURenderContext;
class IObject3DLabel;
class ISVRenderer;

class IObject3D {
public:
    // Where a point met the model's mesh; also the record that ties a label
    // to a point of the mesh.
    struct HitTestInfo {
        int64_t nodeIndex = 0;
        int64_t ctIndex = 0;
        int64_t meshIndex = 0;
        int64_t mpIndex = 0;
        int64_t faceIndex = 0;
        float hitPoint[3] = { 0, 0, 0 };
        float barycentricCoordinates[2] = { 0, 0 };
    };

    virtual ~IObject3D() = default;

    virtual void OnMixedRealityInput(const double* position, const double* orientation) = 0;
    // The model's projected bounds and its anchor point on screen.
    virtual bool GetScreenBounds(IGPURenderContext* context, CRect* bounds, PointF* anchor, bool update) = 0;
    virtual int GetRotationMode() = 0;
    virtual void BeginHandleRotation(int handle, float x, float y) = 0;
    virtual bool BeginRotationMode(int mode) = 0;
    virtual void RotateByHandle(int handle, float x, float y) = 0;
    virtual void EndHandleRotation(int handle, float x, float y) = 0;
    virtual bool ResetRotation() = 0;
    virtual void SetZoom(float oldZoom, float newZoom) = 0;
    // 2 when the point meets the mesh, with info filled.
    virtual int HitTestMesh(HitTestInfo& info, float x, float y) = 0;
    // The label part under the point (4, 8 or 16) and its label's index.
    virtual int HitTestLabelAt(float x, float y, int& index) = 0;
    // Two lists of equal length: each resource file's folder relative to
    // the model's root and the file's full path.
    virtual bool GetPathList(std::vector<CAtlString>& folders, std::vector<CAtlString>& files) = 0;
    // Nine numbers each.
    virtual void GetTransformation(float* values) = 0;
    virtual void SetTransformation(const float* values) = 0;
    virtual void CommitTransformation(bool record) = 0;
    virtual bool IsReady() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetDisguisedState(bool disguised) = 0;
    virtual void CompleteFirstDraw() = 0;
    virtual void SetAttachedToManipulative(bool attached) = 0;
    virtual bool IsAttachedToManipulative() = 0;
    virtual bool GetAxisRotation(int axis, float& radians, float& second) = 0;
    virtual void SetAxisRotation(int axis, float radians, float second) = 0;
    virtual bool GetFreeRotation(float& a, float& b, float& c, float& d) = 0;
    virtual void SetFreeRotation(float a, float b, float c, float d) = 0;
    virtual void PrepareFirstDraw() = 0;
    virtual void GetScale(float& x, float& y) = 0;
    virtual void SetPositionAndScale(float a, float b, float c, float d, float e, float f, float g, float h)
        = 0;
    virtual bool IsInSceneExplorationMode() = 0;
    virtual void BeginSceneExploration() = 0;
    virtual void EndSceneExploration() = 0;
    virtual void MoveCamera(int direction, bool start) = 0;
    virtual void BeginCameraFreeRotation(int x, int y) = 0;
    virtual void MoveCameraFreeRotation(int x, int y) = 0;
    // The model's path when it was loaded from a working folder (8-bit,
    // owned by the engine); null for a file from outside.
    virtual const char* GetResourcePath() = 0;
    virtual void PlayPauseAnimation() = 0;
    virtual void ResetAnimation() = 0;
    virtual bool IsAnimatable() = 0;
    // The engine owns the renderer from here on and deletes it with its
    // label. attachment may be null. Answers the new label's index.
    virtual int AddLabel(ISVRenderer* renderer, const HitTestInfo* attachment, float anchorX, float anchorY,
        float centreX, float centreY)
        = 0;
    virtual IObject3DLabel* GetLabel(int index) = 0;
    virtual IObject3DLabel* GetSelectedLabel() = 0;
    // Negative when none is selected.
    virtual int GetSelectedLabelIndex() = 0;
    virtual int GetLabelCount() = 0;
    virtual void UnselectLabels() = 0;
    virtual void DeleteLabel(int index) = 0;
    virtual void DeleteAllLabels() = 0;
    virtual std::vector<IObject3DLabel*> GetLabels() = 0;
    // The page's transform for the live drawing; the engine keeps a copy.
    virtual void SetViewTransform(GXMatrix* matrix) = 0;
    // Null when the engine has none.
    virtual GXMatrix* GetViewTransform() = 0;
    virtual bool IsFailed() = 0;
};
