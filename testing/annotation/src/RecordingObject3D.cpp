/*
 * Plays the part of a 3D model without rendering: interface calls are counted by name, arguments
 * of interest are kept, and answers come from preset fields or from what was set earlier.
 * Rotation, transformation, scene exploration and labels keep simple state, so a setter followed
 * by its getter gives a consistent result. The object owns its labels, and callers get raw
 * pointers that last only until the label is deleted. A pool, which may be null, is told about
 * renderers added with labels and about the end of the model.
 */
#include "RecordingObject3D.h"

#include "RecordingObject3DPool.h"

#include "CRect.h"
#include "GXMatrix.h"

namespace mosaiq::test {

RecordingObject3D::RecordingObject3D(RecordingObject3DPool* pool, const COrvanFilePath& path)
    : m_pool(pool)
    , m_path(path.GetFilePathString())
{
}

RecordingObject3D::~RecordingObject3D()
{
    // Labels hold a callback into the pool, so they are destroyed first; whatever they report on
    // the way out reaches the pool before it hears that the model is gone.
    m_labels.clear();
    if (m_pool)
        m_pool->ModelGone(this);
}

int RecordingObject3D::Calls(const std::string& operation) const
{
    const auto found = m_calls.find(operation);
    return found == m_calls.end() ? 0 : found->second;
}

// Copies nine floats, so values must point to at least that many. It does not count, which lets
// ResetRotation use it without also registering a SetTransformation call.
void RecordingObject3D::SetTransformationValues(const float* values)
{
    for (int i = 0; i < 9; ++i)
        m_transformation[i] = values[i];
}

RecordingObject3DLabel* RecordingObject3D::Label(int index) const
{
    // The sign is tested before the cast, since -1 as size_t would become a huge number. Any index
    // out of range, including the -1 for no selection, gives null.
    return index >= 0 && size_t(index) < m_labels.size() ? m_labels[size_t(index)].get() : nullptr;
}

void RecordingObject3D::OnMixedRealityInput(const double*, const double*)
{
    Count("OnMixedRealityInput");
}

bool RecordingObject3D::GetScreenBounds(IGPURenderContext*, CRect* bounds, PointF* anchor, bool)
{
    Count("GetScreenBounds");
    if (!hasScreenBounds)
        return false;
    // Either output may be null when the caller does not want it. If no bounds are set, both stay
    // unwritten.
    if (bounds) {
        bounds->left = boundsLeft;
        bounds->top = boundsTop;
        bounds->right = boundsRight;
        bounds->bottom = boundsBottom;
    }
    if (anchor)
        *anchor = screenAnchor;
    return true;
}

int RecordingObject3D::GetRotationMode()
{
    Count("GetRotationMode");
    return rotationMode;
}

void RecordingObject3D::BeginHandleRotation(int handle, float x, float y)
{
    Count("BeginHandleRotation");
    lastHandle = handle;
    lastX = x;
    lastY = y;
}

bool RecordingObject3D::BeginRotationMode(int mode)
{
    Count("BeginRotationMode");
    // A refusal leaves rotationMode as it was, so GetRotationMode goes on reporting the earlier
    // mode.
    if (rotationModeRefused)
        return false;
    rotationMode = mode;
    return true;
}

void RecordingObject3D::RotateByHandle(int handle, float x, float y)
{
    Count("RotateByHandle");
    lastHandle = handle;
    lastX = x;
    lastY = y;
}

void RecordingObject3D::EndHandleRotation(int handle, float x, float y)
{
    Count("EndHandleRotation");
    lastHandle = handle;
    lastX = x;
    lastY = y;
}

bool RecordingObject3D::ResetRotation()
{
    Count("ResetRotation");
    // As an engine does: the model stands as it was made.
    const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    SetTransformationValues(identity);
    return true;
}

void RecordingObject3D::SetZoom(float, float)
{
    Count("SetZoom");
}

// Returns the preset answer without looking at the position or filling in the hit information.
int RecordingObject3D::HitTestMesh(HitTestInfo&, float, float)
{
    Count("HitTestMesh");
    return meshAnswer;
}

int RecordingObject3D::HitTestLabelAt(float, float, int& index)
{
    Count("HitTestLabelAt");
    index = m_hitIndex;
    return m_hitPart;
}

bool RecordingObject3D::GetPathList(std::vector<CAtlString>& outFolders, std::vector<CAtlString>& outFiles)
{
    Count("GetPathList");
    // On failure the caller's lists keep their contents; on success they are replaced, not
    // appended to.
    if (pathListFails)
        return false;
    outFolders = folders;
    outFiles = files;
    return true;
}

void RecordingObject3D::GetTransformation(float* values)
{
    Count("GetTransformation");
    for (int i = 0; i < 9; ++i)
        values[i] = m_transformation[i];
}

void RecordingObject3D::SetTransformation(const float* values)
{
    Count("SetTransformation");
    SetTransformationValues(values);
}

void RecordingObject3D::CommitTransformation(bool record)
{
    // The two cases are counted under separate names, so a recorded commit can be told from an
    // unrecorded one.
    Count(record ? "CommitTransformation(true)" : "CommitTransformation(false)");
}

bool RecordingObject3D::IsReady()
{
    Count("IsReady");
    return ready;
}

void RecordingObject3D::SetVisible(bool)
{
    Count("SetVisible");
}

void RecordingObject3D::SetDisguisedState(bool)
{
    Count("SetDisguisedState");
}

void RecordingObject3D::CompleteFirstDraw()
{
    Count("CompleteFirstDraw");
}

void RecordingObject3D::SetAttachedToManipulative(bool attached)
{
    Count("SetAttachedToManipulative");
    m_attached = attached;
}

bool RecordingObject3D::IsAttachedToManipulative()
{
    Count("IsAttachedToManipulative");
    return m_attached;
}

bool RecordingObject3D::GetAxisRotation(int which, float& radians, float& second)
{
    Count("GetAxisRotation");
    // Valid axes are 0 to 3. For others the outputs are not written and the caller has only the
    // false result to go by.
    if (which < 0 || which > 3)
        return false;
    radians = axis[which][0];
    second = axis[which][1];
    return true;
}

void RecordingObject3D::SetAxisRotation(int which, float radians, float second)
{
    Count("SetAxisRotation");
    if (which < 0 || which > 3)
        return;
    axis[which][0] = radians;
    axis[which][1] = second;
}

bool RecordingObject3D::GetFreeRotation(float& a, float& b, float& c, float& d)
{
    Count("GetFreeRotation");
    a = freeRotation[0];
    b = freeRotation[1];
    c = freeRotation[2];
    d = freeRotation[3];
    return true;
}

void RecordingObject3D::SetFreeRotation(float a, float b, float c, float d)
{
    Count("SetFreeRotation");
    freeRotation[0] = a;
    freeRotation[1] = b;
    freeRotation[2] = c;
    freeRotation[3] = d;
}

void RecordingObject3D::PrepareFirstDraw()
{
    Count("PrepareFirstDraw");
}

void RecordingObject3D::GetScale(float& x, float& y)
{
    Count("GetScale");
    x = scaleX;
    y = scaleY;
}

void RecordingObject3D::SetPositionAndScale(
    float a, float b, float c, float d, float e, float f, float g, float h)
{
    Count("SetPositionAndScale");
    const float values[8] = { a, b, c, d, e, f, g, h };
    for (int i = 0; i < 8; ++i)
        positionAndScale[i] = values[i];
}

bool RecordingObject3D::IsInSceneExplorationMode()
{
    Count("IsInSceneExplorationMode");
    return m_exploring;
}

void RecordingObject3D::BeginSceneExploration()
{
    Count("BeginSceneExploration");
    m_exploring = true;
}

void RecordingObject3D::EndSceneExploration()
{
    Count("EndSceneExploration");
    m_exploring = false;
}

void RecordingObject3D::MoveCamera(int direction, bool start)
{
    Count("MoveCamera");
    // Keeps direction and start flag together in call order, so a start can be matched with its
    // later stop.
    cameraMoves.emplace_back(direction, start);
}

void RecordingObject3D::BeginCameraFreeRotation(int, int)
{
    Count("BeginCameraFreeRotation");
}

void RecordingObject3D::MoveCameraFreeRotation(int, int)
{
    Count("MoveCameraFreeRotation");
}

const char* RecordingObject3D::GetResourcePath()
{
    Count("GetResourcePath");
    // The pointer refers to the string inside this object, so it holds only while resourcePath is
    // unchanged and the model exists.
    return hasResourcePath ? resourcePath.c_str() : nullptr;
}

void RecordingObject3D::PlayPauseAnimation()
{
    Count("PlayPauseAnimation");
}

void RecordingObject3D::ResetAnimation()
{
    Count("ResetAnimation");
}

bool RecordingObject3D::IsAnimatable()
{
    Count("IsAnimatable");
    return false;
}

int RecordingObject3D::AddLabel(ISVRenderer* renderer, const HitTestInfo* attachment, float anchorX,
    float anchorY, float centreX, float centreY)
{
    Count("AddLabel");
    // Only a label that brings a renderer is reported, and only when there is a pool to tell.
    if (renderer && m_pool)
        m_pool->RendererAdded();
    RecordingObject3DPool* pool = m_pool;
    // The callback captures a copy of the pool pointer rather than this, so it does not depend on
    // the model; the pool must still exist when it runs.
    m_labels.push_back(std::make_unique<RecordingObject3DLabel>(
        renderer, attachment, anchorX, anchorY, centreX, centreY, [pool] {
            if (pool)
                pool->RendererDeleted();
        }));
    // The index is the label's place in the list, so deleting an earlier label shifts it down by
    // one.
    return int(m_labels.size()) - 1;
}

IObject3DLabel* RecordingObject3D::GetLabel(int index)
{
    Count("GetLabel");
    return Label(index);
}

IObject3DLabel* RecordingObject3D::GetSelectedLabel()
{
    Count("GetSelectedLabel");
    return Label(m_selected);
}

int RecordingObject3D::GetSelectedLabelIndex()
{
    Count("GetSelectedLabelIndex");
    // Checks that the stored index still names a label, so a stale or unset selection is reported
    // as -1.
    return Label(m_selected) ? m_selected : -1;
}

int RecordingObject3D::GetLabelCount()
{
    Count("GetLabelCount");
    return int(m_labels.size());
}

void RecordingObject3D::UnselectLabels()
{
    Count("UnselectLabels");
    m_selected = -1;
}

void RecordingObject3D::DeleteLabel(int index)
{
    Count("DeleteLabel");
    if (!Label(index))
        return;
    m_labels.erase(m_labels.begin() + index);
    // Keeps the selection on the same label after the list closes up: with 3 selected, deleting 1
    // makes it 2, deleting 3 clears it, and deleting 5 changes nothing.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
}

void RecordingObject3D::DeleteAllLabels()
{
    Count("DeleteAllLabels");
    m_labels.clear();
    m_selected = -1;
}

// The vector is a snapshot of borrowed pointers; deleting a label leaves its entry dangling.
std::vector<IObject3DLabel*> RecordingObject3D::GetLabels()
{
    Count("GetLabels");
    std::vector<IObject3DLabel*> labels;
    for (const auto& label : m_labels)
        labels.push_back(label.get());
    return labels;
}

void RecordingObject3D::SetViewTransform(GXMatrix* matrix)
{
    Count("SetViewTransform");
    // Stores a copy, so the caller keeps ownership of its matrix. Null leaves the earlier
    // transform in place, and a new one destroys the matrix that GetViewTransform returned before.
    if (matrix)
        m_view.reset(new GXMatrix(*matrix));
}

GXMatrix* RecordingObject3D::GetViewTransform()
{
    Count("GetViewTransform");
    return m_view.get();
}

bool RecordingObject3D::IsFailed()
{
    Count("IsFailed");
    return failed;
}

} // namespace mosaiq::test
