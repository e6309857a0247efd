/*
 * Gives a page object a second face for model work, identified by UUID_IAnnotation3D, on top of
 * reference counting from IUnknown. Only the three IUnknown operations are pure, so an implementer
 * overrides just the parts it supports: pointer input, gestures, camera moves, animation, resource
 * files or labels. Longer actions are split into begin and end calls, and labels are reached by
 * index. A default body leaves pointer and reference arguments as they were, except in
 * StartEditingLabel, so callers set such arguments beforehand and look at the returned answer
 * before reading them.
 */
#pragma once

// The face of 3-D model objects, with every operation in the order of its
// virtual slot. The media library's 3-D object implements it. Each
// operation answers "nothing" (false, 0, -1, empty, E_FAIL or HITTEST_NONE)
// unless an object overrides it, so callers may hold objects that offer only
// part of it.

#include "AnnotationTypes.h"
#include "CAnnotationArray.h"
#include "CAtlArray.h"
#include "CAtlString.h"
#include "CComPtr.h"
#include "COrvanFilePath.h"
#include "IObject3D.h"
#include "IUnknown.h"
#include "PointF.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class GXGraphicsContext;
class IAnnotation4Base;
class IObject3DLabel;

using COrvanFilePathArray = CAtlArray<COrvanFilePath>;

// {368D702D-1C34-43DF-8E8F-3A65BACA7CFE}
inline constexpr _GUID UUID_IAnnotation3D
    = { 0x368D702D, 0x1C34, 0x43DF, { 0x8E, 0x8F, 0x3A, 0x65, 0xBA, 0xCA, 0x7C, 0xFE } };

// IUnknown is a plain, non-virtual base. An object implementing this interface beside
// IAnnotation4Base therefore has a separate IUnknown part for each, and a conversion to IUnknown*
// must say which interface it goes through.
class IAnnotation3D : public IUnknown {
public:
    // 1 begins an input, 2 ends one; moving the object records 3.
    enum InputState : int32_t { InputNone = 0, InputBegin = 1, InputEnd = 2, InputMove = 3 };

    ~IAnnotation3D() override = default;
    // Declared again as pure so that a concrete class has to supply all three. One definition
    // there overrides the same function of every interface the class inherits, which keeps a
    // single reference count.
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual boost::shared_ptr<IObject3D> GetObject3D() const { return {}; }
    // The default does not write handled. A caller has to set it to false first, or an object
    // without 3-D input would seem to have answered with whatever the variable held.
    virtual void On2DInput(InputState state, const PointF& point, bool& handled) { }
    // Neither array comes with a length, so caller and implementer must agree on the number of
    // values.
    virtual void OnMixedRealityInput(const double* position, const double* orientation) { }
    virtual HITTEST OnHitTest3D(const PointF& point, float zoom, IObject3D::HitTestInfo& info)
    {
        return HITTEST_NONE;
    }
    // With the default answer false, leader keeps its earlier content; it is worth reading only
    // after true.
    virtual bool OnRotationHandleBegin(const PointF& point, float zoom, CComPtr<IAnnotation4Base>& leader)
    {
        return false;
    }
    virtual bool OnScaleHandleBegin(const PointF& point, float zoom, CComPtr<IAnnotation4Base>& leader)
    {
        return false;
    }
    virtual bool OnMultiSelectionRotation(CComPtr<IAnnotation4Base>& leader) { return false; }
    virtual void OnAnnotationSelected() { }
    // Two lists of equal length: each model file's folder relative to the
    // model's root and the file's full path; true when the object has them.
    virtual bool GetPathList(std::vector<CAtlString>& folders, std::vector<CAtlString>& files)
    {
        return false;
    }
    virtual HRESULT Create3DResourceFolderSystem(bool copyFiles) { return E_FAIL; }
    // Appends the model's resource files.
    virtual void Query3DResourceFiles(COrvanFilePathArray& files) { }
    virtual void SetAttachedToManipulative(bool attached) { }
    virtual bool IsAttachedToManipulative() { return false; }
    virtual HRESULT DrawAnnotation3D(
        const boost::shared_ptr<GXGraphicsContext>& context, RectF rect, float zoom)
    {
        return E_FAIL;
    }
    virtual bool OnRotateReset() { return false; }
    // The default 0 is also a valid angle and does not show whether turning is supported; the
    // result of put_GestureZAxisRotation does, being E_FAIL by default.
    virtual float get_GestureZAxisRotation() { return 0; }
    virtual HRESULT put_GestureZAxisRotation(float angle) { return E_FAIL; }
    virtual bool OnGestureZAxisRotationStart() { return false; }
    virtual void OnGestureZAxisRotationEnd() { }
    // End stands before Start here, the reverse of the rotation pair. Keep the order, since it
    // fixes the slots.
    virtual bool OnGestureScaleEnd() { return false; }
    virtual bool OnGestureScaleStart() { return false; }
    virtual void Update3DObjectPositionAndScale() { }
    virtual void UpdateRectFrom3DObjectBounds() { }
    virtual bool IsRotating() const { return false; }
    virtual void CacheBeginingMatrix() { }
    virtual void CacheEndMatrix() { }
    virtual void OnSceneExplorationBegin() { }
    virtual void OnSceneExplorationEnd() { }
    virtual bool IsInSceneExplorationMode() { return false; }
    virtual void SetCameraLinearVelocity(float velocity) { }
    virtual void SetCameraAngularVelocity(float velocity) { }
    virtual void OnCameraShiftFront(bool start) { }
    virtual void OnCameraShiftBack(bool start) { }
    virtual void OnCameraShiftLeft(bool start) { }
    virtual void OnCameraShiftRight(bool start) { }
    virtual void OnCameraShiftUp(bool start) { }
    virtual void OnCameraShiftDown(bool start) { }
    virtual void OnCameraLookUp(bool start) { }
    virtual void OnCameraLookDown(bool start) { }
    virtual void OnCameraLookLeft(bool start) { }
    virtual void OnCameraLookRight(bool start) { }
    virtual void OnCameraFreeRotationBegin(int x, int y) { }
    virtual void OnCameraFreeRotationMove(int x, int y) { }
    virtual void OnCameraXAxisRotation(float angle) { }
    virtual void OnCameraYAxisRotation(float angle) { }
    virtual void OnPlayPauseAnimation() { }
    virtual void OnResetAnimation() { }
    virtual bool IsAnimatable() { return false; }

    // Labels.
    virtual HITTEST HitTestLabels(PointF point, float zoom, unsigned long long mask) { return HITTEST_NONE; }
    virtual ANNOTATION_TYPE GetSelectedLabelType() const { return ANNOTATION_TYPE(-1); }
    virtual int GetLabelCount() const { return 0; }
    // Overriding just one AddLabel in a class hides the other overload from calls made through
    // that class's own type; calls through this interface still see both.
    virtual void AddLabel(IAnnotation4Base** content, const PointF& anchor) { }
    virtual void AddLabel(const PointF& anchor) { }
    virtual void AddLabels(CAnnotationArray& objects, const PointF& anchor) { }
    virtual void DeleteSelectedLable() { }
    virtual void DeleteAllLabels() { }
    virtual bool ShowDropFeedback(PointF point) { return false; }
    virtual void HideDropFeedback() { }
    // The vector belongs to the caller, but its raw pointers do not keep the labels alive. Fetch
    // the list again after deleting labels.
    virtual std::vector<IObject3DLabel*> GetLabels() { return {}; }
    // Answers twice: the object to edit and its label's index. The default writes -1, so an index
    // passed in as 3 comes back as -1 with a null object.
    virtual CComPtr<IAnnotation4Base> StartEditingLabel(int& index, PointF point)
    {
        index = -1;
        return {};
    }
    virtual IObject3DLabel* GetLabel(int index) const { return nullptr; }
    virtual void UnselectLabels() { }
    virtual void DeleteLabel(int index) { }
    virtual bool IsTextAnnotationLabel(int index) { return false; }
    virtual bool IsTextInShapeAnnotationLabel(int index) { return false; }
    virtual long SetLabelContent(int index, CComPtr<IAnnotation4Base>& content) { return -1; }
    // The default answers 1 and leaves index alone, unlike StartEditingLabel, so index needs a
    // starting value.
    virtual int OnHitTestLabel(float x, float y, int& index) { return 1; }
};
