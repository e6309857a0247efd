#pragma once

// The face of Flash and video objects: what page code and the player
// containers call on them. Operations in the order of their virtual slots.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "CRect.h"
#include "IUnknown.h"
#include "PointF.h"
#include "RectF.h"
#include "WinGeometry.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

class GXBitmap;
class GXGraphicsContext;
class IAppWindowInformation;
// Player commands; codes above 9 do nothing.
enum eFlashCmd : int32_t {
    FlashCmdShowMenu = 0,
    FlashCmdPause = 1,
    FlashCmdPlay = 2,
    FlashCmdRewind = 3,
    FlashCmdStepForward = 4,
    FlashCmdStepBack = 5,
    FlashCmdLoop = 6,
    FlashCmdResume = 7,
    FlashCmdActivate = 8,
    FlashCmdDeactivate = 9,
};

// {75FF9A19-5DC8-4BEE-A539-F9CC3107DD43}
inline constexpr _GUID UUID_IFlashAnnotation
    = { 0x75FF9A19, 0x5DC8, 0x4BEE, { 0xA5, 0x39, 0xF9, 0xCC, 0x31, 0x07, 0xDD, 0x43 } };

class IFlashAnnotation : public IUnknown {
public:
    ~IFlashAnnotation() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // The object's picture for galleries and thumbnails, in its own
    // rectangle on the context.
    virtual HRESULT DrawGalleryThumbnail(const boost::shared_ptr<GXGraphicsContext>& context) = 0;
    virtual void OnActivate(bool activate, PointF point, float zoom) = 0;
    // The player drew into the rectangle (movie pixels).
    virtual HRESULT AdviseInvalidateRect(const tagRECT* rect, bool erase) = 0;
    virtual void IssueFlashCommand(eFlashCmd command) = 0;
    virtual void UnhookControls() = 0;
    virtual void PauseFlashControls() = 0;
    virtual void HookUpControls(IAppWindowInformation* window) = 0;
    // The movie file in the object's own folder of the working set.
    virtual COrvanFilePath GetTempFilePath() = 0;
    virtual HRESULT GetFlashScreenCapture(RectF area, COrvanFilePath& file, float zoom) = 0;
    virtual PointF ConvertDocPointToFlashCoordinate(PointF point, float zoom) = 0;
    virtual PointF ConvertFlashPointToDocPoint(
        float x, float y, float zoom, bool toDocument, bool useMovieScale)
        = 0;
    virtual bool isFlashAreaWaitingForDrop(CAtlString& state, CAtlArray<COrvanFilePath>& files) = 0;
    virtual void OnPenDown(tagPOINT point, const CAtlString& red, const CAtlString& green,
        const CAtlString& blue, const CAtlString& thickness, long tid, long pid, long bid, float zoom)
        = 0;
    virtual void OnPenMove(tagPOINT point, long tid, long pid, long bid, float zoom) = 0;
    virtual void OnPenUp(tagPOINT point, long tid, long pid, long bid, float zoom) = 0;
    virtual void OnPenSelect(const CAtlString& red, const CAtlString& green, const CAtlString& blue,
        const CAtlString& thickness, const CAtlString& opacity, long tid, long pid, long bid)
        = 0;
    virtual void OnFlashEraser(long pid, long bid) = 0;
    virtual void OnFlashNoTool(long pid, long bid) = 0;
    virtual bool IsEventConsumed() = 0;
    virtual void ResetEventConsumedToFalse() = 0;
    virtual void OnSendDesktopBounds(int flashId, RectF desktop, RectF movie) = 0;
    // The id the content's registrations carry.
    virtual int GetEnhancedFlashID() = 0;
    virtual bool IsDragAndDropAware() = 0;
    virtual bool IsTransparent() = 0;
    // Keeps the content's state and brings the resource folder in line.
    virtual bool StorePersistanceData(const CAtlString& state, const CAtlString& resources) = 0;
    virtual void OnLeave() = 0;
    virtual void OnEnter() = 0;
    virtual void OnSelected() = 0;
    virtual void OnUnselected() = 0;
    virtual void DoSaveData() = 0;
    virtual bool HaveSavedData() = 0;
    virtual bool IsDirty() = 0;
    // False when the object holds neither a state nor a resource.
    virtual bool GetRestoreData(CAtlString& state, CAtlString& resources) = 0;
    virtual void SetDirtyToFalse() = 0;
    virtual CAtlString GetResourceXML() = 0;
    virtual void CleanupResourceFolder(CAtlString resources) = 0;
    virtual void OnWndTransparency(int flashId, bool transparent, bool clickThrough) = 0;
    virtual void SetPersistenceRegisteredToTrue() = 0;
    virtual void DisplayUpgradeFlashMsg(int code) = 0;
    virtual boost::shared_ptr<GXBitmap> GetThumbnail() = 0;
    virtual boost::shared_ptr<GXBitmap> GetGenericFlashBMP() = 0;
    virtual bool AcceptsPenInput() = 0;
    virtual void UpdateFlashBitmap() = 0;
    virtual void HideBitmap() = 0;
    virtual void DisplayBitmap(float zoom, bool show) = 0;
    virtual void OnLanguageChanged(const CAtlString& language) = 0;
    virtual void OnVisibleDocumentChanged(CRect visible) = 0;
};
