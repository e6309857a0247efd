#pragma once

// The lesson document's event hub. Each public member is one event of the
// document, fired synchronously on the firer's thread by the component that
// makes the change; listeners join with addEventListener and priority 0 and
// leave by the index it returned. Members are numbered 1 to 101 in
// declaration order. Several share one delegate type and are told apart only
// by their place, so always name the member, never pick one by its type.
//
// Reference and pointer arguments are the firer's objects, valid only during
// the firing; a listener that keeps one copies it.
//
// The hub fires one event itself: SelectionChanged, for the pages reported
// through NotifySelectionChanged, at once or, while a batch is open, once per
// page when the last batch closes. It has no lock and must not be used from
// two threads at once.
//
// Every lesson component includes this header, so the types that the events
// only pass along are declared, not defined, here; a firer or listener
// includes the headers of the types it handles.

#include "AnnotationTypes.h"
#include "CAtlArray.h"
#include "CAtlString.h"
#include "CDelegate.h"
#include "CMD_CANCEL_REASON.h"
#include "PAGE_ID.h"
#include "PAGE_RECORDING_ACTION.h"
#include "POINTER_ID.h"
#include "tagATTACHMENT_ID.h"
#include "tagGROUPID.h"
#include "tagUNDOREDOTYPE.h"

#include <boost/shared_ptr.hpp>
#include <set>

class CAnnProp;
class COrvanFilePath;
class CPoint;
class CRect;
class GXBrushConfigure;
class IAnnotation4Base;
class IUnknown;
class PointF;
class RectF;
struct tagRECT;
template <class T> class CComPtr;
namespace Voxtal {
class StringList;
} // namespace Voxtal

// Records of the lesson subsystems that fire the events; their owners
// define them.
class CQuestionAttributes;
class CUndoRedoThemeInfo;
class IVoxtalSVManager;
struct MoveMultiplePageRecord;
struct PageDeleteRecord;
struct tagErasedAnnotationInfo;

class CScrivletNotifier {
public:
    class CAutoBatchSelectionChangedEvents;

    CScrivletNotifier();
    // Members go from the last to the first, each disconnecting its
    // listeners; nothing fires.
    ~CScrivletNotifier();

    CScrivletNotifier(const CScrivletNotifier&) = delete;
    CScrivletNotifier& operator=(const CScrivletNotifier&) = delete;

    // Fires SelectionChanged for page now, or when the last open batch
    // closes; a page reported several times in a batch fires once.
    void NotifySelectionChanged(PAGE_ID page);
    // With no batch open, fires SelectionChanged once per pending page in
    // identifier order. The pending pages are taken first, so a listener may
    // report further pages; a listener that throws ends the dispatch and the
    // pages not yet fired are dropped. With a batch open it does nothing.
    void DispatchBatchedSelectionChanges();

    // Open batches and the pages waiting for their close.
    int GetBatchCount() const { return m_batchCount; }
    const std::set<PAGE_ID>& GetPendingSelectionChanges() const { return m_pendingSelectionChanges; }

    // Page view and page objects.

    // 1: page, area to redraw in page coordinates.
    CDelegate2<PAGE_ID, tagRECT> PageAreaChanged;
    // 2: page whose thumbnail no longer shows its content.
    CDelegate1<PAGE_ID> PageThumbnailInvalidated;
    // 3 to 7: values that nothing in the lesson libraries fires or hears.
    CDelegate1<unsigned int> UIntNotification;
    CDelegate1<CRect> RectNotification;
    CDelegate1<bool> FlagNotification;
    CDelegate0 PlainNotification;
    CDelegate1<float> FloatNotification;
    // 8: page, the firer's list of the objects an operation took off; it
    // may be changed.
    CDelegate2<PAGE_ID, CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>>&> AnnotationsRemoved;
    // 9, 10: lesson file path, current page, GUIDs of the two objects (old
    // and new, source and clone).
    CDelegate4<CAtlString, CAtlString, CAtlString, CAtlString> AnnotationGuidChanged;
    CDelegate4<CAtlString, CAtlString, CAtlString, CAtlString> AnnotationCloned;
    // 11, 12: nothing in the lesson libraries fires or hears them.
    CDelegate1<CComPtr<IAnnotation4Base>&> AnnotationPtrNotification;
    CDelegate1<bool> SecondFlagNotification;
    // 13, 14: page, object, foreground index, record flag (false for the
    // members of a group or table reported after it), pointer, last flag.
    CDelegate6<PAGE_ID, ANNOTATION_ID, unsigned int, bool, POINTER_ID const&, bool> AnnotationDeleted;
    CDelegate6<PAGE_ID, ANNOTATION_ID, unsigned int, bool, POINTER_ID const&, bool> AnnotationAdded;
    // 15: page, object about to enter the foreground.
    CDelegate2<PAGE_ID, ANNOTATION_ID> AnnotationAdding;
    // 16: page, object, rectangle before and after, pointer.
    CDelegate5<PAGE_ID, ANNOTATION_ID, RectF, RectF, POINTER_ID const&> AnnotationMoved;
    // 17: page, object, angle before and after, pointer, centre or null.
    CDelegate6<PAGE_ID, ANNOTATION_ID, float, float, POINTER_ID const&, PointF*> AnnotationRotated;
    // 18: page, 3-D object, rotation text before and after, pointer.
    CDelegate5<PAGE_ID, ANNOTATION_ID, CAtlStringA const&, CAtlStringA const&, POINTER_ID const&>
        Annotation3DRotate;
    // 19: page, object, rotation point before and after.
    CDelegate4<PAGE_ID, ANNOTATION_ID, PointF, PointF> AnnotationRotationPointMoved;
    // 20: page, pointer, widget object, action text, number.
    CDelegate5<PAGE_ID, POINTER_ID const&, ANNOTATION_ID const&, CAtlString const&, int> WidgetActionAdded;
    // 21: page, foreground order before and after, ids only before, ids only
    // after, ids the operation was given, pointer.
    CDelegate7<PAGE_ID, CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&, POINTER_ID const&>
        AnnotationsShuffled;
    // 22: page, foreground order before and after, erase records before and
    // after.
    CDelegate5<PAGE_ID, CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&,
        CAtlArray<tagErasedAnnotationInfo, CElementTraits<tagErasedAnnotationInfo>> const&,
        CAtlArray<tagErasedAnnotationInfo, CElementTraits<tagErasedAnnotationInfo>> const&>
        AnnotationsErased;
    // 23: page, object, value before and after, pointer.
    CDelegate5<PAGE_ID, ANNOTATION_ID, CAnnProp const*, CAnnProp const*, POINTER_ID const&> PropertyChanged;
    // 24: page, object replaced, its replacement, their container or -1,
    // pointer.
    CDelegate5<PAGE_ID, ANNOTATION_ID, ANNOTATION_ID, ANNOTATION_ID, POINTER_ID const&> AnnotationReplaced;
    // 25, 26: attachment, pointer.
    CDelegate2<tagATTACHMENT_ID, POINTER_ID const&> AttachmentAdded;
    CDelegate2<tagATTACHMENT_ID, POINTER_ID const&> AttachmentDeleted;
    // 27: nothing in the lesson libraries fires or hears it.
    CDelegate1<CAtlString> StringNotification;
    // 28: page, table, cell index, fill colour before and after.
    CDelegate5<PAGE_ID, ANNOTATION_ID, int, unsigned int, unsigned int> TableCellColorChanged;
    // 29: page, table, cell-layout snapshot before and after, pointer.
    CDelegate5<PAGE_ID, ANNOTATION_ID, IUnknown*, IUnknown*, POINTER_ID const&> TableCellLayoutChanged;
    // 30: page, cell index, flag, object out, object in (-1 for none),
    // table, pointer.
    CDelegate7<PAGE_ID, int, bool, ANNOTATION_ID, ANNOTATION_ID, ANNOTATION_ID, POINTER_ID const&>
        TableAnnotationReplaced;
    // 31 to 34: nothing in the lesson libraries fires or hears them.
    CDelegate4<PAGE_ID, POINTER_ID const&, CPoint const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&>
        PointAnnotationsNotification;
    CDelegate4<PAGE_ID, POINTER_ID const&, CPoint const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&>
        SecondPointAnnotationsNotification;
    CDelegate5<PAGE_ID, POINTER_ID const&, CPoint const&,
        CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&, bool>
        PointAnnotationsFlagNotification;
    CDelegate3<PAGE_ID, POINTER_ID const&, CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> const&>
        PointerAnnotationsNotification;

    // Pages, selection and responses.

    // 35 to 39: nothing in the lesson libraries fires or hears them.
    CDelegate4<PAGE_ID, ANNOTATION_ID, float const, float const> AnnotationFloatPairNotification;
    CDelegate2<PAGE_ID, ANNOTATION_ID> AnnotationNotification;
    CDelegate3<PAGE_ID, ANNOTATION_ID, float const> AnnotationFloatNotification;
    CDelegate4<PAGE_ID, ANNOTATION_ID, float const, float const> SecondAnnotationFloatPairNotification;
    CDelegate4<PAGE_ID, float const, float const, CAtlString const&> PageFloatPairStringNotification;
    // 40, 41: page, object put on or taken off it (-1 names none).
    CDelegate2<PAGE_ID, ANNOTATION_ID> AnnotationInserted;
    CDelegate2<PAGE_ID, ANNOTATION_ID> AnnotationRemoved;
    // 42: action on the page's recording script.
    CDelegate1<PAGE_RECORDING_ACTION> PageRecordingAction;
    // 43 to 48: nothing in the lesson libraries fires or hears them.
    CDelegate1<bool> ThirdFlagNotification;
    CDelegate1<CAtlString const&> SecondStringNotification;
    CDelegate4<CPoint const&, CAtlStringA const&,
        CAtlArray<COrvanFilePath, CElementTraits<COrvanFilePath>> const&, CAtlStringA const&>
        PointFilePathsNotification;
    CDelegate4<CPoint const&, CAtlStringA const&,
        CAtlArray<COrvanFilePath, CElementTraits<COrvanFilePath>> const&, CAtlStringA const&>
        SecondPointFilePathsNotification;
    CDelegate1<CPoint const&> PointNotification;
    CDelegate0 SecondPlainNotification;
    // 49: current page, page about to become current, dual-page mode.
    CDelegate3<PAGE_ID, PAGE_ID, bool> CurrentPageChanging;
    // 50: page current before, page current now.
    CDelegate2<PAGE_ID, PAGE_ID> CurrentPageChanged;
    // 51: page, index it was placed at.
    CDelegate2<PAGE_ID, unsigned int> PageAdded;
    // 52: its group (empty for none), page, display index in the group.
    CDelegate3<tagGROUPID, PAGE_ID, unsigned int> PageDeleted;
    // 53: page, group and index before, group and index now.
    CDelegate5<PAGE_ID, tagGROUPID, unsigned int, tagGROUPID, unsigned int> PagesReordered;
    // 54: page, name before and now.
    CDelegate3<PAGE_ID, CAtlString const&, CAtlString const&> PageRenamed;
    // 55: page, shade rectangle and state before, rectangle and state now.
    CDelegate5<PAGE_ID, tagRECT, unsigned int, tagRECT, unsigned int> ScreenShadeChanged;
    // 56: page, background colour before and now.
    CDelegate3<PAGE_ID, unsigned int, unsigned int> PageBackgroundChanged;
    // 57: page, script before and now.
    CDelegate3<PAGE_ID, CAtlString, CAtlString> PageRecordingChanged;
    // 58 to 61: a page cleared, the current page about to be written for
    // crash recovery, a page's metadata deleted and added.
    CDelegate1<PAGE_ID> PageCleared;
    CDelegate1<PAGE_ID> CurrentPageWriting;
    CDelegate1<PAGE_ID> PageRdfDeleted;
    CDelegate1<PAGE_ID> PageRdfAdded;
    // 62: page whose selection changed; see NotifySelectionChanged.
    CDelegate1<PAGE_ID> SelectionChanged;
    // 63: page, indexes of the table's selected cells.
    CDelegate2<PAGE_ID, CAtlArray<int, CElementTraits<int>> const&> TableSelectionChanged;
    // 64: kind of the command whose undo or redo changed the response data.
    CDelegate1<tagUNDOREDOTYPE> ResponseUndoRedoApplied;
    // 65, 66: the document's response-system manager (may be null), vote,
    // page voted on.
    CDelegate3<IVoxtalSVManager*, CAtlStringA const&, PAGE_ID const&> AddCurrentVote;
    CDelegate3<IVoxtalSVManager*, CAtlStringA const&, PAGE_ID const&> FinishVoting;
    // 67: assessment identifier, cleared submission text.
    CDelegate2<CAtlString const&, CAtlString const&> ClearVoteResults;
    // 68: kind of change, question identifier, values before and now.
    CDelegate4<int, char16_t const* const&, Voxtal::StringList const&, Voxtal::StringList const&>
        SVRdfUpdated;

    // Backgrounds, themes, commands, groups and downloads.

    // 69: page, panel object or -1, variable name, value before and now.
    CDelegate5<PAGE_ID, ANNOTATION_ID, CAtlString const&, CAtlString const&, CAtlString const&>
        PanelVariableChanged;
    // 70: page, question object, attributes before and after.
    CDelegate4<PAGE_ID, ANNOTATION_ID, boost::shared_ptr<CQuestionAttributes const> const&,
        boost::shared_ptr<CQuestionAttributes const> const&>
        ResponseQuestionPropertyChanged;
    // 71: page, fill before and now, pointer.
    CDelegate4<PAGE_ID, GXBrushConfigure const&, GXBrushConfigure const&, POINTER_ID const&>
        BackgroundBrushChanged;
    // 72: page, repeating pattern object before (may be null) and now.
    CDelegate3<PAGE_ID, CComPtr<IAnnotation4Base>, CComPtr<IAnnotation4Base>> BackgroundAdded;
    // 73, 74: the theme controller's record of the change just made.
    CDelegate1<CUndoRedoThemeInfo&> ScrivletThemeApplied;
    CDelegate1<CUndoRedoThemeInfo&> ScrivletThemeDeleted;
    // 75 to 78: a command opened with its kind, about to finish (the last
    // moment to cancel it), the undo state changed, cancelled with a reason.
    CDelegate1<tagUNDOREDOTYPE> CommandStarted;
    CDelegate0 CommandFinishing;
    CDelegate0 UndoRedoStateChanged;
    CDelegate1<CMD_CANCEL_REASON> CommandCancelled;
    // 79 to 81: nothing in the lesson libraries fires or hears them.
    CDelegate1<CComPtr<IAnnotation4Base>&> SecondAnnotationPtrNotification;
    CDelegate0 ThirdPlainNotification;
    CDelegate2<PAGE_ID, CComPtr<IAnnotation4Base>&> PageAnnotationPtrNotification;
    // 82, 83: group, index it was added at or had.
    CDelegate2<tagGROUPID, int> AddPageGroup;
    CDelegate2<tagGROUPID, int> DeletePageGroup;
    // 84: group, index before, index asked for.
    CDelegate3<tagGROUPID, int, int> ReorderPageGroup;
    // 85, 86: the records of the pages moved or deleted, in the caller's
    // order.
    CDelegate1<CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>,
        CElementTraits<boost::shared_ptr<MoveMultiplePageRecord>>> const&>
        MoveMultiplePages;
    CDelegate1<CAtlArray<boost::shared_ptr<PageDeleteRecord>,
        CElementTraits<boost::shared_ptr<PageDeleteRecord>>> const&>
        DeleteMultiplePages;
    // 87: group, title before and now.
    CDelegate3<tagGROUPID, CAtlString const&, CAtlString const&> GroupRenamed;
    // 88: page, object moved, object it snapped to, -1.
    CDelegate4<PAGE_ID, ANNOTATION_ID, ANNOTATION_ID, ANNOTATION_ID> AnnotationSnapped;
    // 89 to 93: nothing in the lesson libraries fires or hears them.
    CDelegate2<PAGE_ID, ANNOTATION_ID> SecondAnnotationNotification;
    CDelegate0 FourthPlainNotification;
    CDelegate2<RectF, unsigned int> RectFUIntNotification;
    CDelegate0 FifthPlainNotification;
    CDelegate1<PAGE_ID> PageNotification;
    // 94 to 96: fired on a download's own thread. Result (0 on success) and
    // the download object; download tag and percentage done.
    CDelegate2<int, void*> DocumentDownloadCompleted;
    CDelegate2<long, int> DocumentDownloadProgress;
    CDelegate2<int, void*> GalleryDownloadCompleted;
    // 97: page, rectangle to redraw or null.
    CDelegate2<PAGE_ID, CRect*> PageRegionInvalidated;
    // 98: nothing in the lesson libraries fires or hears it.
    CDelegate1<PAGE_ID> SecondPageNotification;
    // 99, 100: action text and number of an undone or redone widget action.
    CDelegate2<CAtlString const&, int> WidgetActionUndone;
    CDelegate2<CAtlString const&, int> WidgetActionRedone;
    // 101: nothing in the lesson libraries fires or hears it.
    CDelegate2<POINTER_ID const, int> PointerIntNotification;

private:
    int m_batchCount = 0;
    std::set<PAGE_ID> m_pendingSelectionChanges;
};

// Holds the hub's selection batch open from its construction until
// dispatch() or its destruction, whichever comes first; the release that
// closes the last batch fires the collected pages. A null hub makes a guard
// that does nothing. The guard must be released while its hub exists.
class CScrivletNotifier::CAutoBatchSelectionChangedEvents {
public:
    explicit CAutoBatchSelectionChangedEvents(CScrivletNotifier* notifier);
    // A listener's exception leaves the destructor as it leaves dispatch(),
    // unless the scope is already being left by an exception. Keep guards
    // on the stack: holders with noexcept release (unique_ptr, optional)
    // would end the program instead.
    ~CAutoBatchSelectionChangedEvents() noexcept(false);

    CAutoBatchSelectionChangedEvents(const CAutoBatchSelectionChangedEvents&) = delete;
    CAutoBatchSelectionChangedEvents& operator=(const CAutoBatchSelectionChangedEvents&) = delete;

    // Releases the guard early; later calls do nothing.
    void dispatch();

private:
    CScrivletNotifier* m_notifier;
};
