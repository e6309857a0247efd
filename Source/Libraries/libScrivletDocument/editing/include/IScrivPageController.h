/*
 * Defines the contract for editing one page as pure virtual calls, most of which name objects by
 * ANNOTATION_ID and hand back a status, an id or a selection object. Selections are filed under
 * three keys, the pointer, its input and the set, and the Find and Get lookups translate between
 * them. Manipulation and marquee state is opened and closed by separate calls, so whoever begins
 * one also has to end it. IScrivPageSelection offers many of the same commands without id lists,
 * because there the set itself supplies the objects.
 */
#pragma once

// Every editing operation on one page, with the selections of each pointer.

#include "LessonDeclarations.h"

// An implementation has to override the whole list before it can be instantiated. The order of
// declarations fixes the virtual table, so inserting or moving a method means rebuilding
// implementers and callers together. A derived class that redeclares one overload of a name hides
// the others of that name for calls made through the derived type.
class IScrivPageController {
public:
    virtual ~IScrivPageController() = default;
    // The set goes in by value, so when -1 asks for a new set the chosen number does not come back
    // here; FindSelectionSetID with the object's id is the way to ask for it.
    virtual void AddSelection(ANNOTATION_ID id, POINTER_ID pointer, SELECTION_ID set, bool firstSet) = 0;
    virtual void AddSelection(
        const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, SELECTION_ID set, bool firstSet)
        = 0;
    virtual void RemoveSelection(ANNOTATION_ID id, SELECTION_ID set) = 0;
    // No set is passed, so it has to be found from the ids themselves, unlike the method above
    // where the caller names it.
    virtual void RemoveSelectionInTheSameSet(const CAtlArray<ANNOTATION_ID>& ids) = 0;
    // The pointer only serves to find its input. If pointers 1 and 2 both report input 7, they
    // share a bin, and passing 1 also reaches what 2 selected.
    virtual void RemoveSelectionByInputType(POINTER_ID pointer) = 0;
    // Works on an input and so across all pointers that report it. Marquee and manipulation state
    // has to be recorded before this call for it to be taken into account.
    virtual void DeselectNonMarqueeingOrManipulatedSets(INPUT_ID input) = 0;
    // Ties a set to the pointer that is moving it. The tie can be looked up and cleared from
    // either end, so both directions have to stay in step.
    virtual void SetSelectionBeingManipulated(SELECTION_ID set, POINTER_ID pointer) = 0;
    virtual void ClearSelectionBeingManipulated(SELECTION_ID set) = 0;
    virtual void ClearSelectionBeingManipulated(POINTER_ID pointer) = 0;
    virtual bool SelectionIsBeingManipulated(SELECTION_ID set) = 0;
    // SELECTION_ID() is -1 and names no set, so compare the result with that before using it as a
    // set.
    virtual SELECTION_ID GetSelectionIDManipulatedBy(POINTER_ID pointer) = 0;
    virtual POINTER_ID GetPointerIDManipulating(SELECTION_ID set) = 0;
    virtual void ResetManipulationMaps() = 0;
    // The object is passed as a CComPtr by value, which holds a reference for the length of the
    // call. This is the single-object counterpart of SetSelectionBeingManipulated.
    virtual void SetAnnotationIsBeingManipulated(POINTER_ID pointer, CComPtr<IAnnotation4Base> object) = 0;
    virtual void ClearAnnotationBeingManipulated(POINTER_ID pointer) = 0;
    virtual void ClearAnnotationBeingManipulated(CComPtr<IAnnotation4Base> object) = 0;
    virtual bool AnnotationIsBeingManipulated(CComPtr<IAnnotation4Base> object) = 0;
    virtual POINTER_ID GetPointerManipulatingAnnotation(CComPtr<IAnnotation4Base> object) = 0;
    // Reverse of GetPointerManipulatingAnnotation: from the pointer to the object. Test the
    // returned smart pointer before using it.
    virtual CComPtr<IAnnotation4Base> PointerIDIsManipulating(POINTER_ID pointer) = 0;
    // A copy: other pointers' threads change the map.
    virtual std::map<POINTER_ID, CComPtr<IAnnotation4Base>> GetAnnotationsBeingManipulatedMap() = 0;
    virtual SELECTION_ID FindBestPossibleSelectionId(POINTER_ID pointer) = 0;
    // The set is a mutable reference, so it can come back different from what went in; use the
    // variable afterwards and not an earlier copy of it.
    virtual void AddToExistingSelectionSet(SELECTION_ID& set, POINTER_ID pointer, ANNOTATION_ID id) = 0;
    // Keep the returned id: MarqueeSelectEnd needs it to close this marquee. Several can be open
    // at once, one for each dragging pointer, which is why there is also a count and an index
    // lookup.
    virtual SELECTION_ID MarqueeSelectBegin() = 0;
    virtual void MarqueeSelectEnd(SELECTION_ID set) = 0;
    virtual bool IsMarqueeSelecting(SELECTION_ID set) = 0;
    virtual unsigned GetMarqueeCount() = 0;
    // The index counts open marquees and shifts in meaning when one begins or ends, so do not keep
    // it across such calls.
    virtual SELECTION_ID GetMarqueeSelectionIDAt(unsigned index) = 0;
    // The new owner is an object on the page and not a pointer; the pointer says on whose behalf
    // the switch is made.
    virtual bool SwitchSelectionOwner(
        CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, const CComPtr<IAnnotation4Base>& owner)
        = 0;
    virtual long AddToForeground(
        ANNOTATION_ID id, unsigned index, const CStringProp* property, const POINTER_ID& pointer)
        = 0;
    virtual void RemoveFromForeground(ANNOTATION_ID id, const POINTER_ID& pointer) = 0;
    virtual long DoMoveToBack(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoMoveToFront(CAtlArray<ANNOTATION_ID>& ids) = 0;
    // The step count is explicit here, whereas DoMoveBackward on a selection takes none and leaves
    // the distance to its implementation.
    virtual long DoMoveBackward(CAtlArray<ANNOTATION_ID>& ids, int steps) = 0;
    virtual long DoMoveForward(CAtlArray<ANNOTATION_ID>& ids, int steps) = 0;
    // Writing is collected for each pointer separately, so two people writing at once do not end
    // up in one group. ForceGroupableWritingFinish closes the collection of the pointer it is
    // given.
    virtual long AddGroupableWritingToPage(ANNOTATION_ID id, POINTER_ID pointer) = 0;
    virtual void ForceGroupableWritingFinish(POINTER_ID pointer) = 0;
    virtual long DoEraseCircleInForegroundList(PointF centre, float radius) = 0;
    // No point count travels with the polygon, so caller and implementation have to agree on how
    // many points are read.
    virtual long DoErasePolygonInForegroundList(const PointF* polygon) = 0;
    virtual long DoEraseRegionInForegroundList(GXRegion& region) = 0;
    virtual void CleanupEraserMess(float zoom) = 0;
    virtual void ClearAllExceptTemplateAndLocked() = 0;
    virtual void ClearInk() = 0;
    virtual long PutAnnotationProperty(
        ANNOTATION_ID id, const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer)
        = 0;
    // The array holds raw pointers, so the property records have to stay alive until the call
    // returns. newId is the way to learn the id to go on with if the change yields another object.
    virtual long PutAnnotationProperties(
        ANNOTATION_ID id, CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer)
        = 0;
    virtual long MirrorAnnotations(
        CAtlArray<ANNOTATION_ID>& ids, PROPERTYID property, const POINTER_ID& pointer)
        = 0;
    virtual long ReplaceAnnotation(
        ANNOTATION_ID id, ANNOTATION_ID newId, ANNOTATION_ID parent, bool notify, const POINTER_ID& pointer)
        = 0;
    // Relative turn, while PutRotation sets the angle outright: on an object turned by 30, a delta
    // of 15 leads to 45, but PutRotation with 15 leads to 15.
    virtual long DeltaRotation(ANNOTATION_ID id, float delta, const POINTER_ID& pointer) = 0;
    virtual long PutPosition(ANNOTATION_ID id, RectF position, const POINTER_ID& pointer) = 0;
    virtual long PutRotation(ANNOTATION_ID id, float angle, const POINTER_ID& pointer, PointF* centre) = 0;
    virtual long PutAnnotationOrder(const CAtlArray<ANNOTATION_ID>& ids) = 0;
    // Each record carries its own id, and a default one holds 0xFFFFFFFF, which no object has. A
    // group needs its geometry filled in, since turn and bounds alone do not describe where its
    // members were.
    virtual long PutAnnotationsErased(
        const CAtlArray<ANNOTATION_ID>& ids, const CAtlArray<tagErasedAnnotationInfo>& records)
        = 0;
    virtual long OffsetAnnotation(ANNOTATION_ID id, float dx, float dy, float zoom, const POINTER_ID& pointer)
        = 0;
    // Returns an id because the object with the new picture may not keep the old one; continue
    // with the result.
    virtual ANNOTATION_ID ReplaceImageFile(ANNOTATION_ID id, const COrvanFilePath& file) = 0;
    virtual long UngroupForegroundAnnotation(
        ANNOTATION_ID group, CAtlArray<ANNOTATION_ID>& members, const POINTER_ID& pointer)
        = 0;
    virtual ANNOTATION_ID DoConvertSavedAnnotationToQuestionChoice(const CAtlString& guid,
        boost::shared_ptr<CQuestionChoice> choice, bool flag, E_CORRECTNESS correctness, CAtlString label,
        int index)
        = 0;
    virtual ANNOTATION_ID DoConvertToQuestionChoice(ANNOTATION_ID id) = 0;
    virtual long DoGroup(
        CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& groups, const POINTER_ID& pointer)
        = 0;
    // The flag decides about the id and the return value reports it, so read the id from the
    // result and not from what the object had before the call.
    virtual ANNOTATION_ID AddToMasterList(IAnnotation4Base* object, bool newId) = 0;
    virtual long SetBackgroundColor(unsigned colour) = 0;
    virtual unsigned GetBackgroundColor() = 0;
    virtual long SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern) = 0;
    virtual long SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern) = 0;
    virtual long SetPageName(const CAtlString& name) = 0;
    virtual long SetScreenShade(CRect shade, unsigned state, bool notify) = 0;
    virtual long SetPageHeight(int height) = 0;
    virtual long ReadPageFromXML(TiXmlElement* element) = 0;
    virtual long LoadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page) = 0;
    virtual long PositionObjectsAtEndOfMove(PointF point, CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long SetQuestionAttributes(
        ANNOTATION_ID id, const boost::shared_ptr<const CQuestionAttributes>& attributes)
        = 0;
    virtual PAGE_ID GetUniquePageID() = 0;
    virtual CAtlString GetXmlId() = 0;
    virtual long MergeForegroundAnnotations(
        const CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& merged)
        = 0;
    virtual long FixQuestion(bool repair) = 0;
    virtual void RenumberQuestions(const CAtlString& label) = 0;
    // Returns an HRESULT: S_OK is 0, so test it with SUCCEEDED or FAILED and not as a truth value.
    // The XML is a narrow string, unlike the wide label of AddQuestionChoice.
    virtual HRESULT CreateQuestion(const CAtlStringA& questionXml, CFontInfo* font, bool junior) = 0;
    virtual ANNOTATION_ID AddQuestionChoice(const CFontInfo* font, const CAtlString& label, bool junior) = 0;
    virtual long RenumberQuestionLabels(bool& changed, bool& numbered) = 0;
    virtual void LockAssessmentPageAnnotations() = 0;
    // Both the text and the group around it can be replaced, hence two output ids; a caller that
    // keeps only the text's id would be left with a stale group id.
    virtual long ReplaceTextAnnotationInsideGroup(ANNOTATION_ID group, ANNOTATION_ID text,
        const CTextPropertiesPtr& properties, ANNOTATION_ID* newGroup, ANNOTATION_ID* newText)
        = 0;
    // The overloads differ only in the type of key. SELECTION_ID is built explicitly, so a bare
    // number never reaches the overload for sets; wrap it as SELECTION_ID(3).
    virtual boost::shared_ptr<IScrivPageSelection> GetPageSelection(POINTER_ID pointer) = 0;
    virtual bool GetSelSet(ANNOTATION_ID id, CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual boost::shared_ptr<IScrivPageSelection> GetPageSelection(ANNOTATION_ID id) = 0;
    virtual boost::shared_ptr<IScrivPageSelection> GetPageSelectionByInputType(POINTER_ID pointer) = 0;
    virtual boost::shared_ptr<IScrivPageSelection> GetPageSelectionByInputType(INPUT_ID input) = 0;
    virtual boost::shared_ptr<IScrivPageSelection> GetPageSelection(SELECTION_ID set) = 0;
    virtual boost::shared_ptr<IScrivPageSelection> GetAllUsersPageSelection() = 0;
    // Pointer bins and input bins are counted separately: two fingers on one input can make two
    // pointer bins but share one input bin.
    virtual unsigned GetPerPointerSelectionBinCount() = 0;
    virtual void GetPerPointerSelectionBinPointerIDs(CAtlArray<POINTER_ID>& pointers) = 0;
    virtual unsigned GetPerInputSelectionBinCount() = 0;
    virtual POINTER_ID FindSelectionPointerID(ANNOTATION_ID id) = 0;
    virtual POINTER_ID FindSelectionPointerID(SELECTION_ID set) = 0;
    virtual INPUT_ID FindSelectionInputID(ANNOTATION_ID id) = 0;
    virtual INPUT_ID FindSelectionInputID(POINTER_ID pointer) = 0;
    virtual INPUT_ID FindSelectionInputID(SELECTION_ID set) = 0;
    virtual SELECTION_ID FindSelectionSetID(ANNOTATION_ID id) = 0;
    virtual INPUT_ID GetInputId(POINTER_ID pointer) = 0;
    // Returned by value, so sets can be removed while walking the result. Ids sort as signed
    // numbers, which puts -1 before 0 and 2.
    virtual std::set<SELECTION_ID> FindSelectionSets(INPUT_ID input) = 0;
    virtual void GetPerInputSelectionBinInputIDs(CAtlArray<INPUT_ID>& inputs) = 0;
    // Pairs with GetPerInputSelectionBinCount. That count is unsigned, so count - 1 on an empty
    // list wraps to 4294967295 and has to be guarded in a downward loop.
    virtual boost::shared_ptr<IScrivPageSelection> GetInputSelectionAt(unsigned index) = 0;
    virtual unsigned GetPerSelectionSetBinCount() = 0;
    virtual void GetPerSelectionSetBinSelectionIDs(CAtlArray<SELECTION_ID>& sets) = 0;
    virtual boost::shared_ptr<IScrivPageSelection> GetSelectionSetAt(unsigned index) = 0;
    virtual bool IsDirty() = 0;
    virtual void ClearDirty() = 0;
    virtual void SetDirty(bool dirty) = 0;
    virtual long DoVerticalAlignLeft(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoVerticalAlignRight(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoVerticalAlignCenter(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoHorizontalAlignTop(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoHorizontalAlignCenter(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoHorizontalAlignBottom(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoHorizontalDistribution(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DoVerticalDistribution(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long ReplaceInTable(
        IAnnotation4Table* table, ANNOTATION_ID id, ANNOTATION_ID newId, const POINTER_ID& pointer)
        = 0;
    virtual long ReplaceTableContent(
        ANNOTATION_ID table, ANNOTATION_ID content, int cell, bool checkNumbers, const POINTER_ID& pointer)
        = 0;
    virtual long SetCellFillColor(ANNOTATION_ID table, int cell, unsigned colour) = 0;
    virtual long PutAnnotationPropertyInTable(IAnnotation4Table* table, ANNOTATION_ID id,
        const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer)
        = 0;
    virtual long PutAnnotationPropertiesInTable(IAnnotation4Table* table, ANNOTATION_ID id,
        CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer)
        = 0;
    // Both arrays are mutable: the objects may be changed by the drop, and cells is the channel
    // for reporting cell numbers back.
    virtual long DropOnTable(IAnnotation4Table* table, PointF point, CAnnotationArray& objects,
        CAtlArray<int>* cells, const POINTER_ID& pointer)
        = 0;
    virtual long MergeTableCells(IAnnotation4Table* table, CAtlArray<int>& cells) = 0;
    virtual long DeleteTableRow(IAnnotation4Table* table, CAtlArray<int>& cells) = 0;
    virtual long DeleteTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells) = 0;
    virtual long InsertTableRow(IAnnotation4Table* table, CAtlArray<int>& cells, bool inPlace) = 0;
    virtual long InsertTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells) = 0;
    virtual long SplitTableCell(IAnnotation4Table* table, int cell, int rows, int columns) = 0;
    virtual long MoveTableSeperator(IAnnotation4Table* table, PointF from, PointF to) = 0;
    // The layout is opaque to callers; an implementation has to query the interface it needs from
    // the IUnknown.
    virtual long RestoreTableLayout(ANNOTATION_ID table, IUnknown* layout) = 0;
    virtual long RemoveTableCells(IAnnotation4Table* table, CAtlArray<int>& cells) = 0;
    // Hands out a mutable reference, so edits made through it bypass SetBackgroundBrush. Copy the
    // brush, change the copy and pass it to the setter when the change has to go through the page.
    virtual GXBrushConfigure& GetBackgroundBrush() = 0;
    virtual long SetBackgroundBrush(const GXBrushConfigure& brush) = 0;
    virtual long SetPageScript(CAtlString script) = 0;
    virtual CAtlString GetPageScript() = 0;
    virtual bool FindAnnotationsWithProperty(const CAnnProp& property, CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long SubstituteAnnotation(ANNOTATION_ID id, CComPtr<IAnnotation4Base> object) = 0;
    // RestorePuzzleHeight takes only the id, so the height to return to has to be remembered by
    // the implementation when this is called.
    virtual long SetPuzzleHeight(ANNOTATION_ID id, RectF bounds) = 0;
    virtual long RestorePuzzleHeight(ANNOTATION_ID id) = 0;
    virtual long SetOrderingPair(ANNOTATION_ID left, ANNOTATION_ID right) = 0;
    virtual long SetMatchingPair(ANNOTATION_ID left, ANNOTATION_ID right) = 0;
    virtual long ToggleInteriorAngleDisplay(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long ToggleSideLengthsDisplay(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long ToggleVertexDisplay(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long ToggleVertexPointDisplay(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual long DivideShape(CAtlArray<ANNOTATION_ID>& ids, unsigned parts) = 0;
    virtual long MakeAllCellsSameSize(IAnnotation4Table* table) = 0;
    virtual long MakeAllCellsSameHeight(IAnnotation4Table* table, const POINTER_ID& pointer) = 0;
    virtual long MakeAllCellsSameWidth(IAnnotation4Table* table) = 0;
    // The session manager's method of this name takes a second flag, and its ClearResults takes
    // one too; an implementation that forwards to it has to supply them.
    virtual long InvokeClearResultsDialog(bool flag) = 0;
    virtual void redrawAnnotations() = 0;
    virtual long ClearPageResults(const PAGE_ID& page) = 0;
    virtual long ClearResults(const CAtlString& key) = 0;
    virtual bool IsResponseInstalled() const = 0;
    // Both smart pointers are references and can be repointed by the call, so pass the same two
    // variables on to InsertAnnotationToParentIfOnGraph afterwards.
    virtual void RemoveAnnotationFromParentIfOnGraph(
        CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
        = 0;
    virtual void InsertAnnotationToParentIfOnGraph(
        CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
        = 0;
    virtual bool PageHasConnectionCandidateFor(CComPtr<IAnnotation4Base>& object) = 0;
    virtual void DeselectSelectedTableCells() = 0;
    // The rotation is text and not an angle, because a turn in space does not fit the single float
    // that PutRotation takes.
    virtual long Put3DRotation(ANNOTATION_ID id, const CAtlStringA& rotation) = 0;
    virtual long Replace3DObjectLabel(ANNOTATION_ID object, ANNOTATION_ID label, int index, bool flag) = 0;
    virtual long DropLabelOn3DObject(IAnnotation3D* object, CAnnotationArray& labels, const PointF& point)
        = 0;
};
