/*
 * Declares what a page object does during its whole life: it is drawn by pointer input or built
 * from points, loaded and saved as XML, measured, painted, hit-tested, moved, turned, erased and
 * grouped. Callers hold it by counted pointer, ask its kind with GetAnnotationType and find
 * further interfaces through QueryInterface. Outcomes come back as an HRESULT, a HITTEST or a
 * plain value, with more written through pointer and reference arguments. Changing the order of
 * the operations, or placing a new one between them, shifts the later slots, so all implementers
 * and callers must then be rebuilt together.
 */
#pragma once

// The one interface through which pages, selections, undo and the toolbox
// reach every page object. Operations are declared in the order of their
// virtual slots; CAnnotationBase gives the common answers, and each class
// supplies SaveToXML, the clipped DrawAnnotation and GetAnnotationType.

#include "AnnotationTypes.h"
#include "CAnnotationArray.h"
#include "CAtlArray.h"
#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CComPtr.h"
#include "Color.h"
#include "IUnknown.h"
#include "PenPointF.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"
#include "WinGeometry.h"

#include <boost/shared_ptr.hpp>

class CAnnProp;
class CRect;
class GXGraphicsContext;
class GXRegion;
class IORVANXMLWriter;
class TiXmlElement;
namespace AnnotationRuntime {
class CAttribute;
class CQueryAttribute;
} // namespace AnnotationRuntime

// {F7AE129F-7EFA-030A-1017-10309388EFAA}
inline constexpr _GUID UUID_IAnnotation4Base
    = { 0xF7AE129F, 0x7EFA, 0x030A, { 0x10, 0x17, 0x10, 0x30, 0x93, 0x88, 0xEF, 0xAA } };

// Nearly everything is pure, so adding an operation without a body makes each class that does not
// supply it abstract.
class IAnnotation4Base : public IUnknown {
public:
    // Shared ownership of the drawing context. Passing it by const reference, as the Draw
    // operations do, avoids a change of the count on each call; an object that wants to keep the
    // context must copy the pointer.
    typedef boost::shared_ptr<GXGraphicsContext> Context;

    ~IAnnotation4Base() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual HRESULT PutProperty(const CAnnProp& property) = 0;
    // The result has to be checked before the value is used, because an object may not know the
    // property. CoAnnotationCollection keeps a line width together with its HRESULT, starting at
    // E_NOTIMPL and 0, so that "no answer" differs from a width of 0.
    virtual HRESULT GetProperty(CAnnProp* property) = 0;
    virtual void SetRuntimeAttribute(const AnnotationRuntime::CAttribute& attribute) = 0;
    virtual void GetRuntimeAttribute(AnnotationRuntime::CQueryAttribute& attribute) = 0;
    virtual void SetCalculateStraightLineEndPropertyNeeded(bool needed) = 0;
    virtual CAtlString getPlainText() const = 0;
    virtual HRESULT LoadFromXML(TiXmlElement* element) = 0;
    virtual HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) = 0;
    virtual HRESULT LoadFromISF(long* data, int count, long flags, float scale, long reserved) = 0;
    virtual void setNewGuidNeeded(bool needed) = 0;
    virtual bool isNewGuidNeeded() = 0;
    // Only this integer form takes a scale; get_RedrawRectF has none. The two are therefore not
    // interchangeable when the page is zoomed.
    virtual tagRECT get_RedrawRect(bool extendAbove, float scale) = 0;
    virtual RectF get_RedrawRectF(bool extendAbove) = 0;
    virtual HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float scale, unsigned long long mask, CAtlString& target)
        = 0;
    virtual void ResumeTimer() = 0;
    virtual void CancelTimer() = 0;
    virtual void ShowSpinner() = 0;
    virtual void HideSpinner() = 0;
    virtual void SetGrouped(bool grouped) = 0;
    virtual bool IsGrouped() const = 0;
    virtual HITTEST HitTestAnnotationAgainstBoundingRect(const tagRECT& rect) = 0;
    virtual HITTEST HitTestAnnotationAgainstRedrawRect(const tagRECT& rect) = 0;
    virtual HITTEST HitTestAnnotationAgainstSnapRect(const tagRECT& rect) = 0;
    // The three erasers differ in the shape they take and share the changed rectangle as a second
    // way of answering, beside the HRESULT.
    virtual HRESULT EraseCircle(tagPOINT centre, int radius, CRect* changed) = 0;
    // The region is passed by non-const reference, so a caller erasing several objects with it
    // cannot assume from the signature that it stays as it was.
    virtual HRESULT EraseRegion(GXRegion& region, CRect* changed) = 0;
    // No point count is passed with the polygon, so its length has to be agreed between caller and
    // implementer.
    virtual HRESULT ErasePolygon(const PointF* polygon, CRect* changed) = 0;
    // This overload takes the clip by pointer and in integers, the next by value and in floats. A
    // literal nullptr selects this one. A class overriding only one of them hides the other from
    // calls through its own type.
    virtual HRESULT DrawAnnotation(const Context& context, tagRECT* clip, bool flag, float scale) = 0;
    virtual HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) = 0;
    virtual HRESULT GetAnnotationAsVectorList(bool flag, CAtlArray<tagPenPointF>& points, bool flag2) = 0;
    virtual HRESULT InitializeAnnotationFromVectorList(CAtlArray<PointF>& points) = 0;
    // Drawing a new object runs in the order button down, any number of mouse moves, button up.
    // Only the move hands back a redraw rectangle, and the button up carries no flags.
    virtual HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale)
        = 0;
    virtual HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw)
        = 0;
    virtual HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) = 0;
    // CoAnnotationCollection answers S_OK here without writing restored or pieces. Set *restored
    // before the call, since success alone does not mean that it was filled in.
    virtual HRESULT RestoreFromErasing(bool* restored, CAnnotationArray& pieces) = 0;
    virtual HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active)
        = 0;
    virtual HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color)
        = 0;
    virtual HRESULT DrawAnnotationConnectionStuff(
        const Context& context, float scale, unsigned long long mask, bool target, bool handle, bool flag)
        = 0;
    virtual HRESULT DrawAnnotationRegionStuff(
        const Context& context, float scale, unsigned long long mask, bool flag, bool flag2)
        = 0;
    virtual HRESULT DrawAnnotationLinkAnimation(const Context& context, float scale, unsigned int start) = 0;
    virtual HRESULT DrawAnnotationQuestionChoiceSelectedAnimation(
        const Context& context, float scale, unsigned int start)
        = 0;
    virtual HRESULT DrawAnnotationHighlight(const Context& context, float scale) = 0;
    virtual SizeF GetMinimumSize() const = 0;
    virtual HRESULT PositionHandle(
        HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
        = 0;
    virtual void moveResizeHandleByDistance(PointF& out, PointF delta, float scale) = 0;
    virtual void moveResizeHandleByDistanceWhenNeeded(PointF& out, PointF delta, PointF target, float scale)
        = 0;
    // Receives the group's frame before and after the change, not this object's new size, which
    // the object must work out itself. Old edges come first, then new ones, each as left, top,
    // right, bottom. All nine arguments are floats, so the compiler will not notice two that are
    // swapped.
    virtual HRESULT ResizeAnnotationAsPartOfGroup(float oldLeft, float oldTop, float oldRight,
        float oldBottom, float newLeft, float newTop, float newRight, float newBottom, float groupAngle)
        = 0;
    virtual HRESULT get_RawPosition(float* left, float* top, float* right, float* bottom) = 0;
    virtual HRESULT get_RawPosition(RectF* rect) = 0;
    // Takes edges, not a width and height: an object at left 10 that is 30 wide is passed with
    // right 40. The RectF form has no moveOrigin argument, so a caller that needs to choose must
    // use this one.
    virtual HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) = 0;
    virtual HRESULT put_RawPosition(RectF rect) = 0;
    // Relative, unlike put_RawPosition: calling it twice with dx 5 asks for a shift of 10 in
    // total.
    virtual HRESULT OffsetBoundingRect(float dx, float dy) = 0;
    virtual float get_Rotation() = 0;
    virtual HRESULT put_Rotation(float angle, PointF* point) = 0;
    virtual HRESULT DrawLink(const Context& context, float scale) = 0;
    virtual HRESULT DrawSound(const Context& context, float scale) = 0;
    virtual HRESULT DrawDisguiseIcon(const Context& context, float scale) = 0;
    virtual HRESULT DrawObjectTag(const Context& context, float scale) = 0;
    virtual HRESULT DrawDecorators(const Context& context, float scale) = 0;
    // The decorator's number, or 0xFFFFFFFF when none was made.
    virtual unsigned int AddDecorator(const CAtlStringA& xml, unsigned int flags) = 0;
    // Takes a signed number where AddDecorator returns an unsigned one. Its failure value
    // 0xFFFFFFFF turns into -1 on the way, so test for it before storing the number.
    virtual void RemoveDecorator(int number) = 0;
    virtual void RemoveAllDecorators() = 0;
    virtual ANNOTATION_TYPE GetAnnotationType() = 0;
    virtual bool IsVertexDisplayEnabled() = 0;
    virtual bool IsSideLengthsDisplayEnabled() = 0;
    virtual bool IsInterialAngleDisplayEnabled() = 0;
    virtual bool IsVertexPointDisplayEnabled() = 0;
    virtual bool IsVertexDisplayAllowed() = 0;
    virtual void MoveVertex(PointF point, bool flag) = 0;
    virtual void ToggleInteriorAngleDisplay() = 0;
    virtual void ToggleSideLengthsDisplay() = 0;
    virtual void ToggleVertexPointDisplay() = 0;
    virtual void ToggleVertexDisplay() = 0;
    virtual bool IsShapeDivisionAllowed() = 0;
    // The array holds counted pointers, so the pieces live at least as long as their entries.
    // IsShapeDivisionAllowed is the question to ask first.
    virtual void DivideShape(unsigned int parts, CAtlArray<CComPtr<IAnnotation4Base>>& pieces) = 0;
    virtual bool IsResizeAlwayConstrained() = 0;
    virtual int ATSelectAnnotationIfHit(PointF point) = 0;
    // Distinct from destruction: a counted object lives on after this call for as long as somebody
    // still holds a reference.
    virtual void GoingOutOfScope() = 0;
    virtual void GenerateGUID() = 0;
    virtual HRESULT DrawInformation(const Context& context, float scale) = 0;
    virtual void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) = 0;
    virtual HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) = 0;
    virtual HRESULT AdviseInvalidateRect(const tagRECT* rect, bool erase) = 0;
    // The context is taken by value here, so the callee has its own share of it for the length of
    // the call.
    virtual CComPtr<IAnnotation4Base> GetInjectionAnnotation(Context context) = 0;
    virtual unsigned int GesturesWanted(PointF point, float scale) = 0;
    virtual bool HasAnnotationParent() = 0;
    virtual CComPtr<IAnnotation4Base> GetAnnotationParent() = 0;
    // The argument is a counted pointer. If parent and child both kept counted references to each
    // other, neither count could reach zero, so one direction has to be held without a reference.
    virtual void SetAnnotationParent(const CComPtr<IAnnotation4Base>& parent) = 0;
    virtual void CalculateAppropriateScaledBoundingRect() = 0;
    virtual int GetShapeHitType() const = 0;
    virtual int GetHitHandleType() = 0;
    virtual PointF GetCenterPoint() = 0;
    virtual PointF GetAnnotationRotationPoint() = 0;
    virtual void PutAnnotationRotationPoint(PointF point) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisibility(bool visible) = 0;
    virtual bool GetDragFlag() = 0;
    virtual void SetDragFlag(bool flag) = 0;
    virtual void SetDragValue(PointF value) = 0;
    // Works on the caller's rectangle in place; keep a copy if the unadjusted one is still needed.
    virtual void ValidateBoundingRect(RectF& rect) = 0;
    virtual HRESULT ParseInfoFromXML(TiXmlElement* element) = 0;
    // The one operation with a default answer: a class that says nothing may go into a table. A
    // kind that must stay out has to override it with the const, as CoAnnotationCollection does.
    virtual bool CanBeDroppedIntoTable() const { return true; }
    virtual bool CanDisguise() const = 0;
    virtual bool IsDisguised() const = 0;
    virtual void SetDisguised(bool on) = 0;
    virtual void ChangeDisguise(bool newKind, bool newColour) = 0;
    virtual void SetLinkShow(bool shown) = 0;
    virtual bool NeedsLegacySave(XSAVE flavour) const = 0;
    virtual HITTEST HitTestResizeHandles(PointF point, float scale, unsigned long long mask) = 0;
    // The button tests that take a mask want it first, while those for handles, body and regions
    // want it last. Marking an implementation override lets the compiler catch a mixed-up order.
    virtual HITTEST HitTestShortcutButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target)
        = 0;
    virtual HITTEST HitTestSoundButton(unsigned long long mask, PointF point, float scale, CAtlString& target)
        = 0;
    virtual HITTEST HitTestDisguiseButton(unsigned long long mask, PointF point, float scale) = 0;
    virtual HITTEST HitTestContextButton(PointF point, float scale) = 0;
    virtual HITTEST HitTestMoveButton(PointF point, float scale) = 0;
    virtual HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) = 0;
    virtual HITTEST HitTestLearningObjectButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target)
        = 0;
    virtual HITTEST HitTestInformationButton(unsigned long long mask, PointF point, float scale) = 0;
    virtual HITTEST HitTestCancelOrConfirmButtons(
        unsigned long long mask, PointF point, float scale, CAtlString& target)
        = 0;
    virtual HITTEST HitTestContrainableArea(PointF point, float scale, unsigned long long mask) = 0;
    virtual HITTEST HitTestRegion(PointF point, float scale, unsigned long long mask) = 0;
    // Named as the counterpart of AdjustBoundingRectToSelectionRect; it too changes the rectangle
    // it is given, and both depend on the scale, so use one scale for the pair.
    virtual void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) = 0;
    virtual PointF GetContextButtonLocation(float scale) = 0;
    virtual RectF GetLinkLocation(float scale) = 0;
    virtual RectF GetSoundLocation(float scale) = 0;
    virtual void AdjustResizeRectToConnectionRect(RectF& rect, float scale) = 0;
    virtual RectF GetDisguiseIconLocation(float scale) = 0;
    // Delivers the rectangle through out instead of returning it, unlike the location getters
    // above.
    virtual void MakeConnectionHandleRect(float scale, RectF& out, bool connected) = 0;
    virtual HITTEST HitTestConnectionHandle(PointF point, float scale, unsigned long long mask) = 0;
    virtual bool AllowResize() = 0;
    virtual bool AllowRotate() = 0;
    virtual bool HasMoveHandle() = 0;
    virtual bool ShouldDrawSelectionRectangle() = 0;
    virtual void AdjustBoundingRectHeight(RectF& rect) = 0;
    // Has neither scale nor mask, so a caller cannot make the reach around a vertex follow the
    // zoom through this call.
    virtual HITTEST HitTestAnnotationAgainstVertex(PointF point) = 0;
};
