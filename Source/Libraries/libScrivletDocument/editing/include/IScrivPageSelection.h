/*
 * Defines what can be asked of and done to one set of selected objects, through pure virtual calls
 * that take the objects from the set itself. Callers fill the set by object or id, ask the Can, Is
 * and Has queries what applies, and then issue the matching Do command. Table cells are selected
 * through their own group of calls, which the row, column and cell commands work from. Since
 * commands can change what is selected, counts, indexes and query answers should be read again
 * after each one.
 */
#pragma once

// One selection set on a page and the commands on what it holds.

#include "LessonDeclarations.h"

// Shared through boost::shared_ptr by IScrivPageController, so a caller can still hold a set after
// the page's selection has moved on; look it up again instead of keeping it between gestures.
class IScrivPageSelection {
public:
    // Has no named values, but the fixed int32_t base makes every 32-bit number a valid value.
    // Callers have to cast, as in static_cast<IScrivPageSelection::Axis>(1), and agree on the
    // numbers with DoReflectShape.
    enum Axis : int32_t {};

    virtual ~IScrivPageSelection() = default;
    // True when the set held an entry; the flag is accepted and not used.
    virtual bool UnselectAll(bool notify) = 0;
    // True when the selection changed.
    virtual bool SelectAll() = 0;
    virtual bool SelectAllLocked() = 0;
    virtual void DeselectTable() = 0;
    // Takes a raw pointer, so the caller's own reference has to keep the object alive at least
    // until the call returns.
    virtual void AddSelection(IAnnotation4Base* object, SELECTION_ID set) = 0;
    virtual void AddSelection(ANNOTATION_ID id, SELECTION_ID set) = 0;
    virtual void AddSelection(const CAtlArray<ANNOTATION_ID>& ids, SELECTION_ID set, bool flag) = 0;
    virtual bool AreAnnotationsAlreadySelected(const CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual void RemoveSelection(ANNOTATION_ID id, SELECTION_ID set) = 0;
    virtual void RemoveSelection(IAnnotation4Base* object) = 0;
    virtual void MarkAsFirstSet(bool first) = 0;
    virtual bool IsFirstSetInSelectionSets() = 0;
    // Returns a reference, so assigning to the result changes the stored pointer id, and a copy is
    // needed to remember the old one. GetPointerID is the const way to read it.
    virtual POINTER_ID& GetSelectionPointerID() = 0;
    virtual void GetSelection(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual unsigned GetCount() = 0;
    // The index runs below GetCount and is the same position GetAt uses. Removing an entry can
    // shift the ones after it, so collect the ids with GetSelection before a loop that deselects.
    virtual ANNOTATION_ID GetIDAt(unsigned index) = 0;
    virtual CComPtr<IAnnotation4Base> GetAt(unsigned index) = 0;
    virtual bool IsSelected(ANNOTATION_ID id) = 0;
    virtual void GetSelectedTextAnnotations(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual void GetSelectedAnnotationTypes(CAtlArray<ANNOTATION_TYPE>& types) = 0;
    virtual CComPtr<IAnnotation4Base> GetFirstSelectedTextAnnotations() = 0;
    // The record says which property is wanted and also receives the value. The HRESULT has to be
    // tested with SUCCEEDED, because S_OK is 0.
    virtual HRESULT GetSelectedItemsProperty(CAnnProp* property) = 0;
    virtual HRESULT GetAnnotationProperty(ANNOTATION_ID id, CAnnProp* property) = 0;
    virtual bool IsLockedSelection(int mode, bool flag) = 0;
    virtual bool IsClonerSelection() = 0;
    virtual bool HasGroupedItems() = 0;
    virtual bool HasTextAnnotations() = 0;
    virtual bool HasRasterImageAnnotations() = 0;
    virtual bool CanRecognize() = 0;
    virtual bool CanRecognizeTable() = 0;
    // The answer describes the moment of the call; ask again just before the matching Do method,
    // since another pointer may have changed the page in between.
    virtual bool CanMoveToBack() = 0;
    virtual bool CanMoveForward() = 0;
    virtual bool CanMoveBackward() = 0;
    virtual bool CanMoveToFront() = 0;
    virtual bool CanUngroup() = 0;
    virtual bool CanGroup() = 0;
    // Not const, unlike the table queries further down, so it may change the selection and should
    // not be called as a mere test; IsTableSelection is the question.
    virtual bool EnsureTableSelection() = 0;
    virtual bool CanRecognizeMathInk() = 0;
    virtual bool CanGenerateTable() = 0;
    virtual bool CanGenerateGraph() = 0;
    virtual bool CanDisconnect() = 0;
    virtual bool CanConnect() = 0;
    virtual bool CanDoMathAction(int action) = 0;
    virtual bool CanDoDeveloperAction(const CAtlString& action) = 0;
    virtual long DoDeveloperAction(const CAtlString& action) = 0;
    virtual bool IsSafeToCopy() = 0;
    virtual bool CanDuplicateQuestionParts() = 0;
    virtual bool CanDeleteQuestionParts() = 0;
    virtual long DoVerticalAlignLeft() = 0;
    virtual long DoVerticalAlignRight() = 0;
    virtual long DoVerticalAlignCenter() = 0;
    virtual long DoHorizontalAlignTop() = 0;
    virtual long DoHorizontalAlignCenter() = 0;
    virtual long DoHorizontalAlignBottom() = 0;
    virtual long DoHorizontalDistribution() = 0;
    virtual long DoVerticalDistribution() = 0;
    virtual long DoConvertToQuestionChoice() = 0;
    virtual long DoGroup() = 0;
    virtual long DoUngroup() = 0;
    virtual long DoDelete() = 0;
    virtual long DoMoveToFront() = 0;
    virtual long DoMoveToBack() = 0;
    virtual long DoMoveForward() = 0;
    virtual long DoMoveBackward() = 0;
    // The working set is a shared_ptr because cloned objects can need files of their own; keep it
    // alive for the whole call.
    virtual long DoClone(const boost::shared_ptr<ITempFileManager>& workingSet) = 0;
    virtual long DoTinyMoveWithArrowKeys(int dx, int dy) = 0;
    // Unlike the controller's method there is no newId, so read the ids again from the set after
    // the change.
    virtual long DoPutSelectedItemsProperty(const CAnnProp& property, const POINTER_ID& pointer) = 0;
    virtual long DoPutSelectedItemsProperties(CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer)
        = 0;
    virtual long DoPutSelectedItemsLinkProperties(
        const CAtlString& link, int launchType, const POINTER_ID& pointer)
        = 0;
    virtual long DoPutSelectedItemsTextProperties(CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer)
        = 0;
    // IsOnly asks about the whole set and Has about at least one member: with one Flash object and
    // one text selected, this is false while HasFlashAnnotationsOrPanel is true.
    virtual bool IsOnlyFlashAnns() = 0;
    virtual bool IsOnlyVideoAnns() = 0;
    virtual bool IsOnlyNoPropertyAnns() = 0;
    virtual bool HasSoundAndObjectLaunchAnns() = 0;
    virtual bool HasFlashAnnotationsOrPanel() = 0;
    virtual bool HasVideoAnnotations() = 0;
    virtual bool HasFlashOrVideoAnnotations() = 0;
    virtual bool HasLinkAndObjectLaunchAnns() = 0;
    virtual bool IsAnimatedGif(unsigned index) = 0;
    virtual bool HasLearningObjectAnns() = 0;
    virtual bool HasDownloadAnns() = 0;
    virtual bool HasUnsupportedQuestionPartAnns() = 0;
    virtual bool HasQuestionPartAnns() = 0;
    virtual bool HasConnectionEndPoint() = 0;
    virtual bool HasConnection() = 0;
    virtual bool IsShapeDivisionAllowed() = 0;
    virtual bool IsVertexDisplayAllowed() = 0;
    virtual bool IsPolygonShapeSelected(int sides) = 0;
    virtual bool IsTableSelection() = 0;
    // Gives the table and, through cells, the numbers of its selected cells. Test the smart
    // pointer first, as the set may hold no table.
    virtual CComPtr<IAnnotation4Table> GetTableSelection(CAtlArray<int>* cells) = 0;
    virtual void SetTableSelection(IAnnotation4Table* table, const CAtlArray<int>& cells) = 0;
    virtual void SetTableSelection(IAnnotation4Table* table, int cell) = 0;
    virtual void ResetTableSection() = 0;
    virtual long DeleteTableRow() = 0;
    virtual long DeleteTableColumn() = 0;
    virtual long InsertTableRow() = 0;
    virtual long InsertTableColumn() = 0;
    virtual long SplitTableCell(int rows, int columns) = 0;
    virtual long MergeTableCells() = 0;
    virtual long RemoveTableCells() = 0;
    virtual long SetTableCellColor(unsigned colour) = 0;
    // Reports through the settings value: three shown cells and one hidden give Mixed, 3, which is
    // AllShown 1 and AllHidden 2 together. SetTableShow takes a bool, so it cannot put a mixed
    // state back.
    virtual bool QueryTableShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings) = 0;
    virtual bool QueryTableSelCellsShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings) const = 0;
    virtual long SetTableShow(bool show) = 0;
    virtual long SetTableSelCellsShow(bool show) = 0;
    virtual long IssueFlashCommand(eFlashCmd command) = 0;
    virtual bool QuerySelectedCellsFlashContentState(bool& first, bool& second, bool& third) const = 0;
    virtual bool QueryTableAdjustableState(bool& first, bool& second) const = 0;
    virtual void SetCurrentZoom(float zoom) = 0;
    virtual float GetCurrentZoom() = 0;
    virtual void SelectBackground() = 0;
    // Can be false even after SelectBackground, because a non-zero GetToolState from the tool
    // manager means the background does not count.
    virtual bool IsBackgroundSelected() = 0;
    virtual long DoPlaceRecognizedTable(
        CComPtr<IAnnotation4Base>& table, boost::shared_ptr<ITableRecognizer>& recognizer)
        = 0;
    virtual bool HasThemeTextAnnotation() = 0;
    // A plain switch without a nesting count: read ShouldSendSelectionNotifications first and put
    // that value back, or an inner caller turns notifications on too early for an outer one.
    virtual void SetSelectionNotificationsEnabled(bool enabled) = 0;
    virtual bool ShouldSendSelectionNotifications() = 0;
    virtual void SendSelectionNotification() = 0;
    virtual bool IsTableSelectionCopyable() = 0;
    virtual long MakeAllCellsSameSize() = 0;
    virtual long MakeAllCellsSameHeight() = 0;
    virtual long MakeAllCellsSameWidth() = 0;
    virtual POINTER_ID GetPointerID() const = 0;
    // Asks about one entry, whereas GetPointerID speaks for the set. When pointers 1 and 2 share
    // an input, entry 0 may come from 1 and entry 1 from 2.
    virtual POINTER_ID GetSelectedItemSelectorPointerID(unsigned index) = 0;
    virtual long RecognizeMathInk(bool recognize) = 0;
    // removing: an object is leaving the set.
    virtual long AddOrRemoveConnections(SELECTION_ID set, bool removing) = 0;
    virtual long DoGenerateGraph() = 0;
    virtual long DoGenerateTable() = 0;
    virtual long DoDisconnect() = 0;
    virtual long DoConnect() = 0;
    // The action number is the one CanDoMathAction was asked about; both have to read it the same
    // way.
    virtual long PerformMathAction(int action) = 0;
    virtual long DisconnectGraphFrom(CComPtr<IAnnotation4Base>& graph, CComPtr<IAnnotation4Base>& object) = 0;
    virtual bool CanRecognizeContent2GraphTable() = 0;
    virtual long DoGraphTableContentRecognition() = 0;
    virtual bool HasMathToolAnnotation() = 0;
    virtual bool HasTableAnnotation() = 0;
    virtual long DoReflectShape(IScrivPageSelection::Axis axis) = 0;
    virtual bool IsOnly3DAnns() = 0;
    virtual bool IsOnlyAnimatable3DAnn() = 0;
    virtual bool IsNo3DAnn() = 0;
    virtual long DoAnn3DResetRotation() = 0;
    virtual long DoAnn3DRotateAroundHorizontal() = 0;
    virtual long DoAnn3DRotateAroundVertical() = 0;
    virtual bool Has3DAnnotation() = 0;
    // Only the beginning has a call here, so nothing in this interface ends the exploration.
    virtual long DoAnn3DSceneExplorationBegin() = 0;
    virtual bool CanDisguiseSelection() = 0;
    virtual bool IsDisguisedSelection() = 0;
    virtual long DoAnnotationDisguise(bool disguise) = 0;
    virtual long DoAnnotationChangeDisguise(bool first, bool second) = 0;
    virtual long DoPlayPauseAnimation() = 0;
    virtual long DoResetAnimation() = 0;
};
