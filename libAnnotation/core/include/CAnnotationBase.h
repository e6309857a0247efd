#pragma once

// What every page object shares: identity, reference counting, the object's
// rectangle, rotation and mirroring, visibility and grouping, the parent
// link, links, sounds, animation settings, locks, opacity and the other
// common properties. Classes derive from it and add only their own content.

#include "CAtlMap.h"
#include "COrvanFilePath.h"
#include "IAnnotation4Base.h"
#include "LinkType.h"

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>

class GXMatrix;
class IDisguise;
class ITempFileManager;

class CAnnotationBase : public IAnnotation4Base {
public:
    // A small page object drawn over its owner, placed by its flags.
    class CAnnotationDecorator {
    public:
        CComPtr<IAnnotation4Base> m_pAnnotation;
        unsigned int m_nFlags = 0;
    };

    explicit CAnnotationBase(ITempFileManager* workingSet);
    ~CAnnotationBase() override;
    CAnnotationBase(const CAnnotationBase&) = delete;
    CAnnotationBase& operator=(const CAnnotationBase&) = delete;

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    void SetRuntimeAttribute(const AnnotationRuntime::CAttribute& attribute) override { }
    void GetRuntimeAttribute(AnnotationRuntime::CQueryAttribute& attribute) override { }
    void SetCalculateStraightLineEndPropertyNeeded(bool needed) override { }
    CAtlString getPlainText() const override { return CAtlString(); }
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT LoadFromISF(long* data, int count, long flags, float scale, long reserved) override
    {
        return E_NOTIMPL;
    }
    void setNewGuidNeeded(bool needed) override { m_bNewGuidNeeded = needed; }
    bool isNewGuidNeeded() override { return m_bNewGuidNeeded; }
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    RectF get_RedrawRectF(bool extendAbove) override;
    HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float scale, unsigned long long mask, CAtlString& target) override;
    void ResumeTimer() override { }
    void CancelTimer() override { }
    void ShowSpinner() override { }
    void HideSpinner() override { }
    void SetGrouped(bool grouped) override { m_bGrouped = grouped; }
    bool IsGrouped() const override { return m_bGrouped; }
    HITTEST HitTestAnnotationAgainstBoundingRect(const tagRECT& rect) override;
    HITTEST HitTestAnnotationAgainstRedrawRect(const tagRECT& rect) override;
    HITTEST HitTestAnnotationAgainstSnapRect(const tagRECT& rect) override { return HITTEST_NONE; }
    HRESULT EraseCircle(tagPOINT centre, int radius, CRect* changed) override;
    HRESULT EraseRegion(GXRegion& region, CRect* changed) override;
    HRESULT ErasePolygon(const PointF* polygon, CRect* changed) override;
    // The integer clip as (left, top, width, height); no clip means the
    // whole page area (0, 0, 10000, 10000).
    HRESULT DrawAnnotation(const Context& context, tagRECT* clip, bool flag, float scale) override;
    using IAnnotation4Base::DrawAnnotation;
    HRESULT GetAnnotationAsVectorList(bool flag, CAtlArray<tagPenPointF>& points, bool flag2) override
    {
        return E_NOTIMPL;
    }
    HRESULT InitializeAnnotationFromVectorList(CAtlArray<PointF>& points) override { return E_NOTIMPL; }
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override
    {
        return E_NOTIMPL;
    }
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw) override
    {
        return E_NOTIMPL;
    }
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override
    {
        return E_NOTIMPL;
    }
    HRESULT RestoreFromErasing(bool* restored, CAnnotationArray& pieces) override;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active) override;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT DrawAnnotationConnectionStuff(const Context& context, float scale, unsigned long long mask,
        bool target, bool handle, bool flag) override
    {
        return S_OK;
    }
    HRESULT DrawAnnotationRegionStuff(
        const Context& context, float scale, unsigned long long mask, bool flag, bool flag2) override
    {
        return S_OK;
    }
    HRESULT DrawAnnotationLinkAnimation(const Context& context, float scale, unsigned int start) override;
    HRESULT DrawAnnotationQuestionChoiceSelectedAnimation(
        const Context& context, float scale, unsigned int start) override;
    HRESULT DrawAnnotationHighlight(const Context& context, float scale) override;
    SizeF GetMinimumSize() const override { return SizeF(0.1f, 0.1f); }
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    void moveResizeHandleByDistance(PointF& out, PointF delta, float scale) override;
    void moveResizeHandleByDistanceWhenNeeded(PointF& out, PointF delta, PointF target, float scale) override;
    HRESULT ResizeAnnotationAsPartOfGroup(float oldLeft, float oldTop, float oldRight, float oldBottom,
        float newLeft, float newTop, float newRight, float newBottom, float groupAngle) override;
    HRESULT get_RawPosition(float* left, float* top, float* right, float* bottom) override;
    HRESULT get_RawPosition(RectF* rect) override;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT put_RawPosition(RectF rect) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    float get_Rotation() override { return m_fRotation; }
    // 100000000.0 stands for "no angle given" and keeps the current one.
    HRESULT put_Rotation(float angle, PointF* point) override;
    HRESULT DrawLink(const Context& context, float scale) override;
    HRESULT DrawSound(const Context& context, float scale) override;
    HRESULT DrawDisguiseIcon(const Context& context, float scale) override;
    HRESULT DrawObjectTag(const Context& context, float scale) override;
    HRESULT DrawDecorators(const Context& context, float scale) override;
    unsigned int AddDecorator(const CAtlStringA& xml, unsigned int flags) override;
    void RemoveDecorator(int number) override;
    void RemoveAllDecorators() override;
    bool IsVertexDisplayEnabled() override { return false; }
    bool IsSideLengthsDisplayEnabled() override { return false; }
    bool IsInterialAngleDisplayEnabled() override { return false; }
    bool IsVertexPointDisplayEnabled() override { return false; }
    bool IsVertexDisplayAllowed() override { return false; }
    void MoveVertex(PointF point, bool flag) override { }
    void ToggleInteriorAngleDisplay() override { }
    void ToggleSideLengthsDisplay() override { }
    void ToggleVertexPointDisplay() override { }
    void ToggleVertexDisplay() override { }
    bool IsShapeDivisionAllowed() override { return false; }
    void DivideShape(unsigned int parts, CAtlArray<CComPtr<IAnnotation4Base>>& pieces) override { }
    bool IsResizeAlwayConstrained() override { return false; }
    int ATSelectAnnotationIfHit(PointF point) override { return 1; }
    void GoingOutOfScope() override { }
    // A new id; the custom properties follow it to the new id's file.
    void GenerateGUID() override;
    HRESULT DrawInformation(const Context& context, float scale) override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override { }
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) override { return S_OK; }
    HRESULT AdviseInvalidateRect(const tagRECT* rect, bool erase) override { return S_OK; }
    CComPtr<IAnnotation4Base> GetInjectionAnnotation(Context context) override
    {
        return CComPtr<IAnnotation4Base>();
    }
    unsigned int GesturesWanted(PointF point, float scale) override { return 0xFFFFFFFFu; }
    bool HasAnnotationParent() override { return m_pParent != nullptr; }
    CComPtr<IAnnotation4Base> GetAnnotationParent() override { return CComPtr<IAnnotation4Base>(m_pParent); }
    void SetAnnotationParent(const CComPtr<IAnnotation4Base>& parent) override;
    void CalculateAppropriateScaledBoundingRect() override { }
    int GetShapeHitType() const override { return 0; }
    int GetHitHandleType() override { return m_nHitHandleType; }
    PointF GetCenterPoint() override { return GetCenter(); }
    PointF GetAnnotationRotationPoint() override { return m_ptRotation; }
    void PutAnnotationRotationPoint(PointF point) override { m_ptRotation = point; }
    bool IsVisible() const override { return m_bVisible; }
    void SetVisibility(bool visible) override { m_bVisible = visible; }
    bool GetDragFlag() override { return false; }
    void SetDragFlag(bool flag) override { }
    void SetDragValue(PointF value) override { }
    void ValidateBoundingRect(RectF& rect) override { }
    HRESULT ParseInfoFromXML(TiXmlElement* element) override { return LoadFromXML(element); }
    bool CanDisguise() const override { return false; }
    bool IsDisguised() const override { return m_bDisguised; }
    void SetDisguised(bool on) override;
    void ChangeDisguise(bool newKind, bool newColour) override;
    // Draws the cover, if any, over the object's rectangle.
    virtual HRESULT DrawDisguise(const Context& context, RectF rect, bool flag, float scale);
    void SetLinkShow(bool shown) override { m_bLinkShow = shown; }
    bool NeedsLegacySave(XSAVE flavour) const override;
    HITTEST HitTestResizeHandles(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestShortcutButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override;
    HITTEST HitTestSoundButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override;
    HITTEST HitTestDisguiseButton(unsigned long long mask, PointF point, float scale) override;
    HITTEST HitTestContextButton(PointF point, float scale) override;
    HITTEST HitTestMoveButton(PointF point, float scale) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestLearningObjectButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override;
    HITTEST HitTestInformationButton(unsigned long long mask, PointF point, float scale) override;
    HITTEST HitTestCancelOrConfirmButtons(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override
    {
        return HITTEST_NONE;
    }
    HITTEST HitTestContrainableArea(PointF point, float scale, unsigned long long mask) override
    {
        return HITTEST_NONE;
    }
    HITTEST HitTestRegion(PointF point, float scale, unsigned long long mask) override
    {
        return HITTEST_NONE;
    }
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override { }
    PointF GetContextButtonLocation(float scale) override;
    RectF GetLinkLocation(float scale) override;
    RectF GetSoundLocation(float scale) override;
    void AdjustResizeRectToConnectionRect(RectF& rect, float scale) override { }
    RectF GetDisguiseIconLocation(float scale) override;
    void MakeConnectionHandleRect(float scale, RectF& out, bool connected) override;
    HITTEST HitTestConnectionHandle(PointF point, float scale, unsigned long long mask) override;
    // Lock bit 0x4 forbids resizing; a disguised object neither resizes nor
    // turns.
    bool AllowResize() override { return !(m_nLockFlags & 0x4) && !m_bDisguised; }
    bool AllowRotate() override { return !m_bDisguised; }
    bool HasMoveHandle() override { return false; }
    bool ShouldDrawSelectionRectangle() override { return true; }
    void AdjustBoundingRectHeight(RectF& rect) override { }
    HITTEST HitTestAnnotationAgainstVertex(PointF point) override { return HITTEST_NONE; }

    // Not part of the interface.

    // The common attributes of the object's element.
    HRESULT AddAttributes(XSAVE flavour, IORVANXMLWriter* writer);
    // "rotate(a,cx,cy)", followed by the mirroring when mirrored.
    CAtlStringA FormatTransform();
    // Writes the object as one "image" element holding a PNG of it, for file
    // versions that cannot mirror.
    HRESULT SaveLegacyAnnotation(IORVANXMLWriter* writer);
    // The web export's link elements around the object's element.
    HRESULT WriteStartLinkTagIfNeeded(long flavour, IORVANXMLWriter* writer, long index);
    HRESULT WriteEndLinkTagIfNeeded(long flavour, IORVANXMLWriter* writer, long index);

    // Files carried as "data:;base64," text inside attributes.
    static bool HasBase64Prefix(const char* text);
    static HRESULT CreateTempFileFromBase64Bytes(
        const char* text, long length, COrvanFilePath* out, const CAtlString& extension);
    static HRESULT AddBase64hrefToElement(
        const CAtlString& path, const char* attribute, IORVANXMLWriter* writer);

    // True when id can name a file of its own: not empty, no separator or
    // NUL, not "." or "..". Ids come from page files.
    static bool IsPlainFileName(const CAtlString& id);

    PointF GetCenter() const;
    void PutAngle(float angle) { m_fRotation = angle; }
    // Turn p by the object's angle about centre, or back; angles below
    // 0.0001 degrees leave p alone.
    void TransformAroundPoint(PointF& p, PointF centre);
    void UntransformAroundPoint(PointF& p, PointF centre);
    // The corners top-left, top-right, bottom-left, bottom-right of r,
    // turned about GetCenterPoint().
    void Transform2dRectangle(const RectF& r, PointF (&corners)[4]);
    // Replaces the rectangle by the integer box around its turned corners.
    void Transform2dRectangle(CRect* rect);
    void MirrorPointIfNeeded(PointF& p);
    void MirrorRectangleIfNeeded(CRect& rect);
    // r moved so that, turned about its own centre, it lands where turning
    // about the object's centre puts it.
    RectF SyncRectTransformWithBoundingRec(RectF r);
    void AdjustRedrawRectToIncludeRotationPoint(tagRECT& rect, float scale);

    void SetShortcutValue(const CAtlString& shortcut);
    void SetLinkLaunchTypeValue(long mode);
    void SetSoundValue(const CAnnProp& property);
    void SetSoundLaunchTypeValue(const CAnnProp& property);
    COrvanFilePath GetPathToSoundFile();

    // Hit testing and handle dragging. Sizes meant to look the same at every
    // zoom are n / scale page units.

    // The object's rectangle through AdjustBoundingRectToSelectionRect.
    RectF GetSelectionRect(float scale);
    // The selection rectangle widened by 3.5 / scale on every side, and back.
    static void AdjustSelectionRectToResizeHandleRect(RectF& rect, float scale);
    static void AdjustResizeHandleRectToSelectionRect(RectF& rect, float scale);
    // The resize handle (bottom-right of the handle rectangle), the selection
    // rectangle and the rotation handle (16 / scale above the handle
    // rectangle's middle), all unturned.
    void MakeResizeHandles(float scale, PointF& resize, RectF& selection, PointF& rotate);
    bool IsTinyAnnotation(float scale);
    // Such objects get enlarged hit squares.
    bool IsBigEnoughForClickFunnel(float scale);
    // Only such objects show the context-menu button.
    bool IsBigEnoughForRecognition(float scale);
    PointF GetMoveButtonLocation(float scale);
    // Keeps p on a page 800 units wide, margin from its left, right and top.
    static PointF FitToPage(PointF p, float margin);

    // The rectangle test of selection rectangles: more than half of the
    // object covered is a hit, less a partial hit; lines without width or
    // height count as 2 units wide.
    class CAnnotationHitTester {
    public:
        static HITTEST DoHitTest(const RectF& object, const RectF& selection);
    };

    // The new rectangle for a drag of the resize handle to the unturned point
    // p; the top-left corner keeps its place on the page.
    RectF PositionMoveHandle(float scale, PointF p, bool proportional, float* distance);
    // Moves r's bottom-right corner to where its diagonal meets the line
    // through p at 45 degrees; the distance from p to the new corner.
    float CalculateProportionalResize(RectF& r, PointF p, bool tiny);
    // Ends creation by the pointer: a click (at most 200 ms since the
    // creation tick and 3 units) gives the object stampSize along its longer
    // side; a drag spans start and end.
    HRESULT StampAnnotationOrUpdateBoundingRect(const PointF& start, PointF& end, float stampSize);
    // Creation by the pointer begins now.
    void RecordCreationTick();

    // Selection frames, icons, buttons and animations, drawn in the object's
    // turned frame.

    // Turns the context by the object's angle about its centre (3-D objects
    // keep their own frame).
    void ApplySelectionDrawingMatrix(const Context& context);
    void ApplyFlipDrawingMatrix(const Context& context);
    // Turns and mirrors the context into the object's frame; rect, when
    // given, is turned and mirrored back so that it covers the same area.
    void ApplyInteriorDrawingMatrix(const Context& context, RectF* rect);
    // A 16 by 16 pixel button centred on centre; nothing at the no-button
    // point.
    HRESULT DrawButton(const Context& context, float scale, PointF centre, bool move);
    // The highlight of a connection target and the connection handle, for
    // classes that can be connected; page units.
    HRESULT DoDrawAnnotationConnectionStuff(
        const Context& context, float scale, unsigned long long mask, bool target, bool handle, bool flag);
    // Older pulses kept for callers outside the library; start is the tick
    // count at which the animation began.
    HRESULT DrawAnimation1(const Context& context, Color color, float scale, unsigned int start, RectF r);
    HRESULT DrawAnimation2(const Context& context, Color color, float scale, unsigned int start, RectF r);
    // A twelve-spoke spinner turning once a second, centred in r.
    HRESULT DrawProgressIndicator(const Context& context, RectF r, float scale, Color background);

    // Custom properties: free name and value pairs kept beside the object.
    HRESULT SetCustomProperty(const CAtlString& name, const CAtlString& value);
    HRESULT GetCustomProperty(const CAtlString& name, CAtlString& value);
    COrvanFilePath GetCustomPropertiesFilePath(const CAtlString& name);
    HRESULT CommitCustomProperties();
    HRESULT WriteCustomPropertiesToFile(const COrvanFilePath& path);
    HRESULT LoadCustomPropertiesFromFile(const COrvanFilePath& path);

    ITempFileManager* GetTempFileManager() const { return m_pTempFileManager; }
    const CAtlString& GetId() const { return m_strId; }

    // The "unset" animation origin coordinate: the smallest normal float.
    static constexpr float UnsetCoordinate = 1.17549435e-38f;

protected:
    bool m_bAnimationActive = false;
    float m_fAnimationOriginX;
    float m_fAnimationOriginY;
    ITempFileManager* m_pTempFileManager;
    CAtlString m_strId;
    CAtlString m_strLoadedId;
    CAtlMap<CAtlString, CAtlString> m_CustomProperties;
    CAtlString m_strText173;
    bool m_bNewGuidNeeded = false;
    LONG m_nPageId = -1;
    bool m_bFlag15 = false;
    LONG m_nLockFlags = 0;
    bool m_bCanGroup = true;
    bool m_bGrouped = false;
    bool m_bCloner = false;
    LONG m_nDownloadTag = -1;
    bool m_bFlag153 = true;
    bool m_bFlag154 = true;
    CAtlString m_strOnClick;
    CAtlString m_strOnMouseUp;
    CAtlString m_strOnMouseMove;
    CAtlString m_strOnMouseDown;
    CAtlString m_strAnimationType;
    CAtlString m_strAnimationPath;
    LONG m_nAnimationSpeed = -1;
    LONG m_nAnimationOptions = -1;
    LONG m_nAnimationOccurs = -1;
    LONG m_nAnimationRepeats = 0;
    uint32_t m_Color = 0xFFFFFFFEu;
    RectF m_rcBounds { 0, 0, 640, 480 };
    float m_fAspectRatio = 1.0f;
    PointF m_ptRotation;
    float m_fSelectionMargin = 5.0f;
    CAtlStringA m_strSnapHint;
    CAtlString m_strComment;
    CAtlString m_strShortcut;
    CAtlString m_strSoundToken;
    CAtlString m_strLearningObjectTarget;
    bool m_bLinkEverywhere = false;
    std::unique_ptr<IDisguise> m_pDisguise;
    tagLINK_TYPE m_LinkType = LINK_TYPE_WEB;
    int32_t m_nLinkLaunchMode = 0;
    LONG m_nSoundLaunchMode = 0;
    bool m_bInformation = false;
    LONG m_nOpacity = 255;
    DWORD m_dwCreationTick = 0;
    boost::shared_ptr<GXMatrix> m_pWorkMatrix;
    CAtlString m_strExternalData;
    CAtlString m_strMetadataToken;
    bool m_bFlippedHorizontally = false;
    bool m_bFlippedVertically = false;
    float m_fRotation = 0;
    std::map<int, boost::shared_ptr<CAnnotationDecorator>> m_Decorators;
    bool m_bDisguised = false;
    bool m_bLinkShow = true;
    // Not counted: the parent holds its children, and a counted way back
    // would keep both alive for ever. The parent clears it when it lets the
    // child go or goes itself.
    IAnnotation4Base* m_pParent = nullptr;
    int m_nHitHandleType = 0;
    bool m_bVisible = true;
    bool m_bFlag152 = false;
    LONG m_nRefCount = 1;

    // A shortcut or sound token launched by a click anywhere on the object,
    // or shown as a corner icon.
    bool LinkLaunchesFromWholeObject() const;
    bool SoundLaunchesFromWholeObject() const;

    // For DrawAnnotation: true when the object's redraw rectangle misses
    // update (its edges truncated to whole units, held within the integer
    // range), so there is nothing to draw.
    bool IsOutsideRedrawRect(const RectF& update);

private:
    bool HasLinkIcon() const;
    bool HasSoundIcon() const;
    // The icon of the link's kind.
    void DrawLinkTypeIcon(const Context& context, const RectF& rect);
    HRESULT PutAnimationType(const CAtlString& type);
    bool HasAnimationType() const;
};
