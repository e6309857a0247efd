#pragma once

// A model of the test 3-D engine (RecordingObject3DPool). It answers the
// resource list, resource path, transformation, labels and label hits the
// test sets, keeps the labels it is given (deleting their renderers with
// them) and counts every call by name.

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "GXMatrix.h"
#include "IObject3D.h"
#include "RecordingObject3DLabel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingObject3DPool;

class RecordingObject3D : public IObject3D {
public:
    RecordingObject3D(RecordingObject3DPool* pool, const COrvanFilePath& path);
    ~RecordingObject3D() override;

    int Calls(const std::string& operation) const;
    const CAtlString& Path() const { return m_path; }
    const float* Transformation() const { return m_transformation; }
    void SetTransformationValues(const float* values);
    // What HitTestLabelAt answers: the part and the index it reports.
    void SetLabelHit(int part, int index)
    {
        m_hitPart = part;
        m_hitIndex = index;
    }
    void SelectLabel(int index) { m_selected = index; }
    RecordingObject3DLabel* Label(int index) const;

    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
    bool pathListFails = false;
    bool hasResourcePath = false;
    std::string resourcePath;
    // What HitTestMesh answers (2 is a hit), IsReady and IsFailed.
    int meshAnswer = 1;
    bool ready = true;
    bool failed = false;
    // The rotation mode (BeginRotationMode sets it unless refused), the two
    // values of each axis and the four of the free rotation.
    int rotationMode = 0;
    bool rotationModeRefused = false;
    float axis[4][2] = {};
    float freeRotation[4] = {};
    // The last handle rotation call's handle and point.
    int lastHandle = -1;
    float lastX = 0;
    float lastY = 0;
    // MoveCamera's codes and flags in order.
    std::vector<std::pair<int, bool>> cameraMoves;
    // What GetScreenBounds answers (false until set) and GetScale gives.
    bool hasScreenBounds = false;
    int boundsLeft = 0;
    int boundsTop = 0;
    int boundsRight = 0;
    int boundsBottom = 0;
    PointF screenAnchor;
    float scaleX = 1;
    float scaleY = 1;
    // The eight values of the last SetPositionAndScale.
    float positionAndScale[8] = {};
    // A copy of the last view transform given; null before.
    const GXMatrix* ViewTransform() const { return m_view.get(); }

    void OnMixedRealityInput(const double* position, const double* orientation) override;
    bool GetScreenBounds(IGPURenderContext* context, CRect* bounds, PointF* anchor, bool update) override;
    int GetRotationMode() override;
    void BeginHandleRotation(int handle, float x, float y) override;
    bool BeginRotationMode(int mode) override;
    void RotateByHandle(int handle, float x, float y) override;
    void EndHandleRotation(int handle, float x, float y) override;
    bool ResetRotation() override;
    void SetZoom(float oldZoom, float newZoom) override;
    int HitTestMesh(HitTestInfo& info, float x, float y) override;
    int HitTestLabelAt(float x, float y, int& index) override;
    bool GetPathList(std::vector<CAtlString>& folders, std::vector<CAtlString>& files) override;
    void GetTransformation(float* values) override;
    void SetTransformation(const float* values) override;
    void CommitTransformation(bool record) override;
    bool IsReady() override;
    void SetVisible(bool visible) override;
    void SetDisguisedState(bool disguised) override;
    void CompleteFirstDraw() override;
    void SetAttachedToManipulative(bool attached) override;
    bool IsAttachedToManipulative() override;
    bool GetAxisRotation(int axis, float& radians, float& second) override;
    void SetAxisRotation(int axis, float radians, float second) override;
    bool GetFreeRotation(float& a, float& b, float& c, float& d) override;
    void SetFreeRotation(float a, float b, float c, float d) override;
    void PrepareFirstDraw() override;
    void GetScale(float& x, float& y) override;
    void SetPositionAndScale(float a, float b, float c, float d, float e, float f, float g, float h) override;
    bool IsInSceneExplorationMode() override;
    void BeginSceneExploration() override;
    void EndSceneExploration() override;
    void MoveCamera(int direction, bool start) override;
    void BeginCameraFreeRotation(int x, int y) override;
    void MoveCameraFreeRotation(int x, int y) override;
    const char* GetResourcePath() override;
    void PlayPauseAnimation() override;
    void ResetAnimation() override;
    bool IsAnimatable() override;
    int AddLabel(ISVRenderer* renderer, const HitTestInfo* attachment, float anchorX, float anchorY,
        float centreX, float centreY) override;
    IObject3DLabel* GetLabel(int index) override;
    IObject3DLabel* GetSelectedLabel() override;
    int GetSelectedLabelIndex() override;
    int GetLabelCount() override;
    void UnselectLabels() override;
    void DeleteLabel(int index) override;
    void DeleteAllLabels() override;
    std::vector<IObject3DLabel*> GetLabels() override;
    void SetViewTransform(GXMatrix* matrix) override;
    GXMatrix* GetViewTransform() override;
    bool IsFailed() override;

private:
    void Count(const char* operation) { ++m_calls[operation]; }

    RecordingObject3DPool* m_pool;
    CAtlString m_path;
    std::map<std::string, int> m_calls;
    float m_transformation[9] = {};
    std::vector<std::unique_ptr<RecordingObject3DLabel>> m_labels;
    int m_selected = -1;
    int m_hitPart = 1;
    int m_hitIndex = -1;
    bool m_attached = false;
    bool m_exploring = false;
    std::unique_ptr<GXMatrix> m_view;
};

} // namespace mosaiq::test
