#pragma once

// The part of a Flash container that joins the running content to the
// component families: it attaches its handlers to the families' host
// interfaces, announces the host, passes the content's commands to the hub,
// keeps the content's state with the owning object and forwards the
// object's events. The player container derives from it and supplies
// SetVariable and the snapshot.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CAtlStringA.h"
#include "IFlashInterfaceEnhanced.h"
#include "IFlashParent.h"
#include "PointF.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

class GXBitmap;
class IFlashAnnotation;
class IORVANInkRecognizer;

// The enhanced part is a virtual base: a player container that is also an
// IFlashInterface shares it with that interface.
class CEnhancedFlashContainer : public virtual IFlashInterfaceEnhanced, public IFlashParent {
public:
    explicit CEnhancedFlashContainer(IFlashAnnotation* page);
    ~CEnhancedFlashContainer() override;

    // Host events (forwarded to the pen, pen tray, window and message families).
    void OnPenDown(PointF point, CAtlString red, CAtlString green, CAtlString blue, CAtlString thickness,
        long tid, long pid, long bid) override;
    void OnPenUp(PointF point, long tid, long pid, long bid) override;
    void OnPenMove(PointF point, long tid, long pid, long bid) override;
    void OnPenSelect(CAtlString red, CAtlString green, CAtlString blue, CAtlString thickness,
        CAtlString opacity, long tid, long pid, long bid) override;
    void OnFlashEraser(long pid, long bid) override;
    void OnFlashNoTool(long pid, long bid) override;
    void OnSendDesktopBounds(int flashId, RectF desktop, RectF movie) override;
    void OnWriteState() override;
    void addFlashListeners() override;
    void removeFlashListeners() override;
    bool IsPixelTransparent(PointF point) override;
    void OnSendZoomRatio(int flashId, float ratio) override;
    void OnSendHostMessage(const CAtlString& message) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnSelected() override;
    void OnUnselected() override;

    // IFlashParent; InvalidateFlash and SetVariable belong to the player.
    void FSCommandHandler(const CAtlStringA& command, const CAtlStringA& arguments) override;
    int GetEnhancedFlashID() override;
    void InitializeEnhancedFlash() override;
    void blockFlashListeners() override;
    void unblockFlashListeners() override;
    bool isTransparent() override;

    // Of the player's operations, those the content's side decides.
    virtual void SetActive(bool active);
    virtual bool IsScaleModeSetToNoScale();
    virtual boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool forThumbnail);
    // The owning object is going away; from now on the id is -1.
    virtual void SetParentInvalid();

    long StorePersistanceData(const CAtlString& state, const CAtlString& resources);
    void HandlePersistSetState(int flashId, CAtlString state, CAtlString resources);
    bool SetPersistanceData();
    bool HandleInitialPersistenceState(const CAtlStringA& arguments);
    void OnSetState(CAtlString state, CAtlString resources);
    void OnRestoreInitialState();
    void onWndSetScaleMode(int flashId, bool noScale);
    void OnWndTransparentColor(int flashId, int red, int green, int blue, bool clickThrough);

    void OnTextOpenSession(int flashId, int timestamp);
    void OnTextAddStroke(int flashId, int timestamp, int pointCount, const CAtlString& points);
    void OnTextGetText(int flashId, int timestamp);
    void OnTextGetTextOptions(int flashId, int timestamp);
    // Numbers separated by commas, in pairs; a number without partner is dropped.
    static void getPointsFromString(CAtlArray<PointF>& points, const CAtlString& text, int count);

    uint32_t GetTransparencyColor() const { return m_transparencyColor; }
    bool UsesNumericHandwriting() const { return m_numericHandwriting; }
    bool IsActive() const { return m_active; }

    // The texts of colours and sizes, read like wcstol with base 0 (0 when
    // no number, clamped to int).
    static int ReadIntText(const CAtlString& text);

protected:
    // The recogniser of the interface language; null when none can start.
    virtual IORVANInkRecognizer* CreateInkRecognizer();

    bool m_numericHandwriting = false;
    IFlashAnnotation* m_page = nullptr;
    uint32_t m_transparencyColor = 0xFFFFFF;
    bool m_noScale = false;
    bool m_transparent = false;
    bool m_active = true;
    int m_setVariableListener = -1;
    int m_openSessionListener = -1;
    int m_addStrokeListener = -1;
    int m_getTextListener = -1;
    int m_getTextOptionsListener = -1;
    int m_setStateListener = -1;
    int m_transparentColorListener = -1;
    int m_scaleModeListener = -1;
    std::unique_ptr<IORVANInkRecognizer> m_recognizer;

private:
    void AnswerRecognition(int flashId, int timestamp, bool options);
};
