#pragma once

// The undo manager of a lesson.

#include "CMD_CANCEL_REASON.h"
#include "CScrivletNotifier.h"
#include "CUndoStackSummary.h"
#include "EMPTY_UNDOREDO_QUEUE.h"
#include "IUndoRedoManager.h"
#include "LessonDeclarations.h"

#include <boost/any.hpp>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CUndoRedoManager : public IUndoRedoManager {
public:
    explicit CUndoRedoManager(CScrivletDocument* document);
    ~CUndoRedoManager() override;

    CUndoRedoManager(const CUndoRedoManager&) = delete;
    CUndoRedoManager& operator=(const CUndoRedoManager&) = delete;

    // IUndoRedoManager
    tagUNDOREDOTYPE GetUndoType() override;
    CAtlString GetCustomUndoString() override;
    CAtlString GetCustomRedoString() override;
    bool CanRedo() override;
    bool CanUndo() override;
    tagUNDOREDOTYPE GetRedoType() override;
    CAtlString GetUndoRedoDynamicString(bool undo) override;
    void Undo() override;
    void Redo() override;
    void Redo(bool perform) override;
    int StartCommand(
        tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags, CAtlString text) override;
    int StartCommand(tagUNDOREDOTYPE type, const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer,
        unsigned flags) override;
    void FinishCommand(int status, POINTER_ID pointer) override;
    bool RenameCommand(const CAtlString& text, POINTER_ID pointer) override;
    bool RenameCommand(tagUNDOREDOTYPE type, POINTER_ID pointer) override;
    void CancelCommand(const POINTER_ID& pointer) override;
    int GetStatusCommand(const POINTER_ID& pointer) override;
    void AddFullUndo(
        tagUNDOREDOTYPE type, ANNOTATION_ID id, boost::any data, unsigned flags, CAtlString text) override;
    void GetUndoChangedPages(CAtlArray<PAGE_ID>& pages) override;
    void GetRedoChangedPages(CAtlArray<PAGE_ID>& pages) override;
    void SetCheckpoint() override;
    void EmptyUndoRedoHistoryTillLastCheckpoint() override;
    void RefreshUndoRedoStackFromAnnotationIdRecords(const ANNOTATION_ID& id) override;
    void RemoveAppliedThemeRecordFromUndoRedoQueue(tagTHEMEID theme) override;
    void PopUndoRedoRecordsForDownload(long downloadId) override;
    bool DeleteRecentlyUndoCommand(tagUNDOREDOTYPE type) override;
    void EmptyUndoRedoHistory(unsigned keep) override;
    unsigned GetUndoCount() override;
    void ChangeCommand(tagUNDOREDOTYPE type) override;
    void SetCleanMark() override;
    bool IsAtCleanMark() const override;
    void UndoAllToSaveMark(PAGE_ID page) override;
    bool CanPagesBeReset(const CAtlArray<PAGE_ID>& pages) const override;
    void EmptyRedoQueueForPage(const PAGE_ID& page) override;

    // Stores the reason; a listener of the finishing event that sets one
    // rolls the command back. 5 also cancels the current page and 6
    // resumes it.
    void CancelCommand(CMD_CANCEL_REASON reason);
    boost::shared_ptr<CUndoRedoRecord> GetUndoRedoRecord(const POINTER_ID& pointer);
    unsigned GetRedoCount() const;
    bool IsUndoRedoCancelledPage(PAGE_ID page);
    bool ValidateUndoSequence(int sequence);
    void InvalidateThumbnailsForRecord(boost::shared_ptr<CUndoRedoRecord> record);

    // Oldest first: the top of a stack is its last element.
    using RecordStack = CAtlArray<boost::shared_ptr<CUndoRedoRecord>>;

    // Redo records that a new command of a class makes meaningless.
    void EmptyTableRedoQueue();
    void EmptyRedoQueue(EMPTY_UNDOREDO_QUEUE redoClass);
    // Records that touch any of the objects; with `keep`, records of those
    // types stay.
    void EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<ANNOTATION_ID>& ids);
    void EmptyUndoRedoQueue(
        RecordStack& stack, const CAtlArray<ANNOTATION_ID>& ids, const std::set<tagUNDOREDOTYPE>& keep);
    // Records that touch one of the pages (by GUID) or an object now on one
    // of them; with keepMultiPage, records not tied to single pages stay.
    void EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<CAtlString>& pages, bool keepMultiPage);
    // Records that touch one of the groups, and all that touch its pages.
    void EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<tagGROUPID>& groups);
    // Records that touch the object or anything grouped with it.
    void EmptyGroupRedoQueue(RecordStack& stack, ANNOTATION_ID id);
    // Adds the group objects that grouping commands made of the object.
    void FindDirectGroupAnnotationsFor(RecordStack& stack, ANNOTATION_ID id, std::set<unsigned>& out);
    // Adds every object tied to the object by grouping.
    void FindRelatedGroupAnnoationsFor(RecordStack& stack, ANNOTATION_ID id, std::set<unsigned>& out);
    // Strips the object's changes from the records; a record left with
    // none goes.
    void RefreshUndoRedoQueueFromAnnotationIdRecords(RecordStack& stack, const ANNOTATION_ID& id);
    // The oldest record that applied the theme.
    void RemoveThemeRecordsets(RecordStack& stack, tagTHEMEID theme);
    // For a choice of a yes/no or true/false question, the ids of the
    // question's parts (-1 for a missing one), without the choice itself
    // when excludeSelf is true.
    void GetYnTfChoices(
        const PAGE_ID& page, const ANNOTATION_ID& id, CAtlArray<ANNOTATION_ID>& out, bool excludeSelf);
    // Stops recording the page and drops its history from both stacks.
    void CancelPageUndoRedoOperation(PAGE_ID page);

    // The hub's change events, each turned into one bit of the command
    // open for the pointer concerned (or for all users). Only the hub calls
    // them; outside an open command they do nothing.
    void OnAnnotationDeleted(
        PAGE_ID page, ANNOTATION_ID id, unsigned int zIndex, bool record, const POINTER_ID& pointer);
    void OnAnnotationAdded(
        PAGE_ID page, ANNOTATION_ID id, unsigned int zIndex, bool record, const POINTER_ID& pointer);
    void OnAnnotationMoved(
        PAGE_ID page, ANNOTATION_ID id, RectF oldBounds, RectF newBounds, const POINTER_ID& pointer);
    void OnAnnotationRotated(PAGE_ID page, ANNOTATION_ID id, float oldAngle, float newAngle,
        const POINTER_ID& pointer, PointF* centre);
    void OnAnnotation3DRotate(PAGE_ID page, ANNOTATION_ID id, const CAtlStringA& oldOrientation,
        const CAtlStringA& newOrientation, const POINTER_ID& pointer);
    void OnAnnotationRotationPointMoved(PAGE_ID page, ANNOTATION_ID id, PointF oldPoint, PointF newPoint);
    void OnWidgetActionAdded(PAGE_ID page, const POINTER_ID& pointer, const ANNOTATION_ID& id,
        const CAtlString& action, int number);
    void OnAnnotationsShuffled(PAGE_ID page, const CAtlArray<ANNOTATION_ID>& before,
        const CAtlArray<ANNOTATION_ID>& after, const CAtlArray<ANNOTATION_ID>& onlyBefore,
        const CAtlArray<ANNOTATION_ID>& onlyAfter, const CAtlArray<ANNOTATION_ID>& moved,
        const POINTER_ID& pointer);
    void OnAnnotationsErased(PAGE_ID page, const CAtlArray<ANNOTATION_ID>& idsBefore,
        const CAtlArray<ANNOTATION_ID>& idsAfter, const CAtlArray<tagErasedAnnotationInfo>& recordsBefore,
        const CAtlArray<tagErasedAnnotationInfo>& recordsAfter);
    void OnPropertyChanged(PAGE_ID page, ANNOTATION_ID id, const CAnnProp* oldProperty,
        const CAnnProp* newProperty, const POINTER_ID& pointer);
    void OnAnnotationReplaced(PAGE_ID page, ANNOTATION_ID replaced, ANNOTATION_ID replacing,
        ANNOTATION_ID parent, const POINTER_ID& pointer);
    void OnAttachmentAdded(tagATTACHMENT_ID attachment, const POINTER_ID& pointer);
    void OnAttachmentDeleted(tagATTACHMENT_ID attachment, const POINTER_ID& pointer);
    void OnTableCellColorChanged(
        PAGE_ID page, ANNOTATION_ID table, int cell, unsigned int oldColour, unsigned int newColour);
    void OnTableCellLayoutChanged(
        PAGE_ID page, ANNOTATION_ID table, IUnknown* before, IUnknown* after, const POINTER_ID& pointer);
    void OnTableAnnotationReplaced(PAGE_ID page, int cell, bool inPlace, ANNOTATION_ID previous,
        ANNOTATION_ID content, ANNOTATION_ID table, const POINTER_ID& pointer);
    void OnCurrentPageChanged(PAGE_ID oldPage, PAGE_ID newPage);
    void OnPageAdded(PAGE_ID page, unsigned int index);
    void OnPageDeleted(tagGROUPID group, PAGE_ID page, unsigned int index);
    void OnPagesReordered(
        PAGE_ID page, tagGROUPID oldGroup, unsigned int oldIndex, tagGROUPID newGroup, unsigned int newIndex);
    void OnPageRenamed(PAGE_ID page, const CAtlString& oldName, const CAtlString& newName);
    void OnScreenShadeChanged(
        PAGE_ID page, tagRECT oldRect, unsigned int oldState, tagRECT newRect, unsigned int newState);
    void OnPageBackgroundChanged(PAGE_ID page, unsigned int oldColour, unsigned int newColour);
    void OnPageRecordingChanged(PAGE_ID page, CAtlString oldRecording, CAtlString newRecording);
    void OnPageRdfDeleted(PAGE_ID page);
    void OnPageRdfAdded(PAGE_ID page);
    void OnAddCurrentVote(IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page);
    void OnFinishVoting(IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page);
    void OnClearVoteResults(const CAtlString& assessmentId, const CAtlString& clearedResults);
    void OnSVRdfUpdated(int kind, const char16_t* const& subject, const Voxtal::StringList& before,
        const Voxtal::StringList& after);
    void OnPanelVariableChanged(PAGE_ID page, ANNOTATION_ID id, const CAtlString& name,
        const CAtlString& oldValue, const CAtlString& newValue);
    void OnResponseQuestionPropertyChanged(PAGE_ID page, ANNOTATION_ID id,
        const boost::shared_ptr<const CQuestionAttributes>& before,
        const boost::shared_ptr<const CQuestionAttributes>& after);
    void OnBackgroundBrushChanged(PAGE_ID page, const GXBrushConfigure& oldBrush,
        const GXBrushConfigure& newBrush, const POINTER_ID& pointer);
    void OnBackgroundAdded(PAGE_ID page, CComPtr<IAnnotation4Base> before, CComPtr<IAnnotation4Base> after);
    void OnScrivletThemeApplied(CUndoRedoThemeInfo& info);
    void OnScrivletThemeDeleted(CUndoRedoThemeInfo& info);
    void OnAddPageGroup(tagGROUPID group, int index);
    void OnDeletePageGroup(tagGROUPID group, int index);
    void OnReorderPageGroup(tagGROUPID group, int oldIndex, int newIndex);
    void OnMoveMultiplePages(const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records);
    void OnDeleteMultiplePages(const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records);
    void OnGroupRenamed(tagGROUPID group, const CAtlString& oldName, const CAtlString& newName);

private:
    // Appends the ids of a group object's members in the group's order (-1
    // for a missing one); false, appending nothing, when it is no group.
    static bool AppendMemberIds(IAnnotation4Base* object, CAtlArray<ANNOTATION_ID>& ids);
    void EmptyUndoRedoQueue(RecordStack& stack, unsigned keep);
    static void CopyRecordsetAndRemoveAllRecordsFromSource(RecordStack& source, RecordStack& target);
    void RemoveRecordsOfPage(RecordStack& stack, const PAGE_ID& page);
    // Takes records off a stack for good, as every pruning does; undo and
    // redo only move them between the stacks.
    void DropRecords(RecordStack& stack, size_t first, size_t count);
    // Records leaving the undo stack for good keep their changes: unless
    // they are the bottom of the saved undo stack too, the saved state is
    // out of reach from then on.
    void NoteUndoRecordsGo(size_t first, size_t count);
    // A record losing changes of its own: the saved state is out of reach
    // when it held the record undone, or lacked it done.
    void NoteRecordAltered(const boost::shared_ptr<CUndoRedoRecord>& record, bool onUndoStack);
    boost::shared_ptr<IScrivPageController> GetPageController(const PAGE_ID& page);
    CScrivletNotifier* Notifier();
    // What both ways of starting a command do before the record is made:
    // pending writing closed for erasing, redo records of the command's
    // class dropped. Answers the current page's controller.
    boost::shared_ptr<IScrivPageController> PrepareCommand(tagUNDOREDOTYPE type, unsigned flags);
    int OpenCommand(
        const POINTER_ID& pointer, unsigned flags, const boost::shared_ptr<CUndoRedoRecord>& record);
    // Joins the hub's change events, and leaves them again; the numbers the
    // hub gave are kept below.
    void ConnectDocumentEvents();
    void DisconnectDocumentEvents();
    // The open record of the pointer, or null when no command is open or
    // the page is one whose recording was cancelled.
    boost::shared_ptr<CUndoRedoRecord> RecordForPage(const PAGE_ID& page, const POINTER_ID& pointer);
    // The object on the page, through the page list model; null when the
    // model, the page or the object is missing.
    CComPtr<IAnnotation4Base> FindObjectOnPage(const PAGE_ID& page, ANNOTATION_ID id);
    // The page's GUID-based pruning, when the page list knows the page.
    void EmptyRedoQueueForPageGuid(const PAGE_ID& page);
    // The open record of all users for a change of the page list or the page
    // groups, marked so; the waiting records of such changes are dropped.
    boost::shared_ptr<CUndoRedoRecord> RecordForPageList();
    // Takes the page-list records off the redo stack once one of them went.
    void DropPageListRecordsIfOneWent();

    RecordStack m_undoStack;
    RecordStack m_redoStack;
    // Lets a move skip the redo stack's records when none names the object.
    CUndoStackSummary m_redoSummary;
    CMD_CANCEL_REASON m_cancelReason = CANCEL_REASON_NONE;
    std::map<POINTER_ID, boost::shared_ptr<CUndoRedoRecord>> m_openCommands;
    CScrivletDocument* m_document = nullptr;
    RecordStack m_checkpointUndo;
    RecordStack m_checkpointRedo;
    CAtlArray<PAGE_ID> m_cancelledPages;
    CAtlArray<ANNOTATION_ID> m_lastSelectionSet;
    // Where the page reset stops, compared by sequence number: the top
    // record when the lesson was saved or a page's recording cancelled.
    boost::shared_ptr<CUndoRedoRecord> m_cleanMark;
    // The saved state: the undo stack's sequence numbers then, bottom first,
    // less records taken off its bottom since. Unreachable once the history
    // lost what led back to it; a new lesson's saved state is its start.
    std::vector<int64_t> m_savedSequences;
    bool m_savedReachable = true;
    // A page-list record left the redo stack: the others were made on the
    // positions it changed, and follow it (DropPageListRecordsIfOneWent).
    bool m_pageListRecordDropped = false;
    uint64_t m_sequence = 0;

    // The hub's numbers for the subscriptions, in the order they are made.
    int m_currentPageChangedListener = -1;
    int m_pageDeletedListener = -1;
    int m_pageRenamedListener = -1;
    int m_pageAddedListener = -1;
    int m_screenShadeChangedListener = -1;
    int m_annotationAddedListener = -1;
    int m_annotationDeletedListener = -1;
    int m_pagesReorderedListener = -1;
    int m_annotationMovedListener = -1;
    int m_annotationRotatedListener = -1;
    int m_annotation3DRotateListener = -1;
    int m_annotationRotationPointMovedListener = -1;
    int m_widgetActionAddedListener = -1;
    int m_annotationsShuffledListener = -1;
    int m_annotationsErasedListener = -1;
    int m_propertyChangedListener = -1;
    int m_annotationReplacedListener = -1;
    int m_attachmentAddedListener = -1;
    int m_attachmentDeletedListener = -1;
    int m_pageBackgroundChangedListener = -1;
    int m_pageRecordingChangedListener = -1;
    int m_tableCellLayoutChangedListener = -1;
    int m_tableCellColorChangedListener = -1;
    int m_tableAnnotationReplacedListener = -1;
    int m_addPageGroupListener = -1;
    int m_deletePageGroupListener = -1;
    int m_reorderPageGroupListener = -1;
    int m_moveMultiplePagesListener = -1;
    int m_deleteMultiplePagesListener = -1;
    int m_groupRenamedListener = -1;
    int m_themeAppliedListener = -1;
    int m_themeDeletedListener = -1;
    int m_backgroundBrushChangedListener = -1;
    int m_backgroundAddedListener = -1;
    int m_addCurrentVoteListener = -1;
    int m_finishVotingListener = -1;
    int m_clearVoteResultsListener = -1;
    int m_svRdfUpdatedListener = -1;
    int m_panelVariableChangedListener = -1;
    int m_questionPropertyChangedListener = -1;
    int m_pageRdfDeletedListener = -1;
    int m_pageRdfAddedListener = -1;
};
