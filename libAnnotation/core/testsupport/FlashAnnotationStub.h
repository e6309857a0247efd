/*
 * Gives each call a fixed answer that depends on no earlier call, so calls may come in any order
 * and repeat freely. Notifications and commands return at once, questions are answered with false,
 * and calls that would hand over a picture, path or text give an empty one. A derived test
 * therefore sees just the calls it overrides itself.
 */
#pragma once

// A Flash object's interface that does nothing and answers neutrally; tests
// derive from it and override what they watch.

#include "IFlashAnnotation.h"

class FlashAnnotationStub : public IFlashAnnotation {
public:
    HRESULT DrawGalleryThumbnail(const boost::shared_ptr<GXGraphicsContext>&) override { return S_OK; }
    void OnActivate(bool, PointF, float) override { }
    HRESULT AdviseInvalidateRect(const tagRECT*, bool) override { return S_OK; }
    void IssueFlashCommand(eFlashCmd) override { }
    void UnhookControls() override { }
    void PauseFlashControls() override { }
    void HookUpControls(IAppWindowInformation*) override { }
    COrvanFilePath GetTempFilePath() override { return COrvanFilePath(); }
    // The one result code here that reports failure. The path is left unwritten, so callers must
    // check the result before using it.
    HRESULT GetFlashScreenCapture(RectF, COrvanFilePath&, float) override { return E_FAIL; }
    // Both conversions ignore the scale and return the same coordinates, so (10, 20) stays (10,
    // 20) there and back.
    PointF ConvertDocPointToFlashCoordinate(PointF point, float) override { return point; }
    PointF ConvertFlashPointToDocPoint(float x, float y, float, bool, bool) override { return PointF(x, y); }
    bool isFlashAreaWaitingForDrop(CAtlString&, CAtlArray<COrvanFilePath>&) override { return false; }
    void OnPenDown(tagPOINT, const CAtlString&, const CAtlString&, const CAtlString&, const CAtlString&, long,
        long, long, float) override
    {
    }
    void OnPenMove(tagPOINT, long, long, long, float) override { }
    void OnPenUp(tagPOINT, long, long, long, float) override { }
    void OnPenSelect(const CAtlString&, const CAtlString&, const CAtlString&, const CAtlString&,
        const CAtlString&, long, long, long) override
    {
    }
    void OnFlashEraser(long, long) override { }
    void OnFlashNoTool(long, long) override { }
    bool IsEventConsumed() override { return false; }
    void ResetEventConsumedToFalse() override { }
    void OnSendDesktopBounds(int, RectF, RectF) override { }
    // The same for each instance; a test that tells objects apart by this id must override it.
    int GetEnhancedFlashID() override { return -1; }
    bool IsDragAndDropAware() override { return false; }
    bool IsTransparent() override { return false; }
    bool StorePersistanceData(const CAtlString&, const CAtlString&) override { return false; }
    void OnLeave() override { }
    void OnEnter() override { }
    void OnSelected() override { }
    void OnUnselected() override { }
    void DoSaveData() override { }
    bool HaveSavedData() override { return false; }
    bool IsDirty() override { return false; }
    // Storing, saving and restoring aren't linked: after StorePersistanceData or DoSaveData this
    // still answers false and leaves both strings alone. A test of saved data has to override them
    // together.
    bool GetRestoreData(CAtlString&, CAtlString&) override { return false; }
    void SetDirtyToFalse() override { }
    CAtlString GetResourceXML() override { return CAtlString(); }
    void CleanupResourceFolder(CAtlString) override { }
    void OnWndTransparency(int, bool, bool) override { }
    void SetPersistenceRegisteredToTrue() override { }
    void DisplayUpgradeFlashMsg(int) override { }
    // An empty pointer, as from GetGenericFlashBMP, so callers must test it before use.
    boost::shared_ptr<GXBitmap> GetThumbnail() override { return {}; }
    boost::shared_ptr<GXBitmap> GetGenericFlashBMP() override { return {}; }
    bool AcceptsPenInput() override { return false; }
    void UpdateFlashBitmap() override { }
    void HideBitmap() override { }
    void DisplayBitmap(float, bool) override { }
    void OnLanguageChanged(const CAtlString&) override { }
    void OnVisibleDocumentChanged(CRect) override { }
};
