#pragma once

// The editing controller of one page.

#include "CAnnotationGeometry.h"
#include "GXBrushConfigure.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IScrivPageController.h"
#include "LessonDeclarations.h"
#include "tagErasedAnnotationInfo.h"

#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class CScrivPageSelection;
class CSelectionSets;
class IAnnotation4Parent;
class IAnnotationOrdering;
class IScrivPageModel;

class CScrivPageController : public IScrivPageController,
                             public boost::enable_shared_from_this<CScrivPageController> {
public:
    CScrivPageController(CScrivletDocument* document, const boost::shared_ptr<CScrivPageModel>& model);
    ~CScrivPageController() override;

    CScrivPageController(const CScrivPageController&) = delete;
    CScrivPageController& operator=(const CScrivPageController&) = delete;

    // The document is ending: the controller and its selections let go of
    // it, so a holder that keeps them past it finds no document.
    void DetachDocument();

    // IScrivPageController
    void AddSelection(ANNOTATION_ID id, POINTER_ID pointer, SELECTION_ID set, bool firstSet) override;
    void AddSelection(
        const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, SELECTION_ID set, bool firstSet) override;
    void RemoveSelection(ANNOTATION_ID id, SELECTION_ID set) override;
    void RemoveSelectionInTheSameSet(const CAtlArray<ANNOTATION_ID>& ids) override;
    // RemoveSelection(id, SELECTION_ID()) for each id in turn, under one
    // lock, each selection made quiet once: the same answers and the same
    // notifications, one per object taken out.
    void RemoveSelections(const CAtlArray<ANNOTATION_ID>& ids);
    void RemoveSelectionByInputType(POINTER_ID pointer) override;
    void DeselectNonMarqueeingOrManipulatedSets(INPUT_ID input) override;
    void SetSelectionBeingManipulated(SELECTION_ID set, POINTER_ID pointer) override;
    void ClearSelectionBeingManipulated(SELECTION_ID set) override;
    void ClearSelectionBeingManipulated(POINTER_ID pointer) override;
    bool SelectionIsBeingManipulated(SELECTION_ID set) override;
    SELECTION_ID GetSelectionIDManipulatedBy(POINTER_ID pointer) override;
    POINTER_ID GetPointerIDManipulating(SELECTION_ID set) override;
    void ResetManipulationMaps() override;
    void SetAnnotationIsBeingManipulated(POINTER_ID pointer, CComPtr<IAnnotation4Base> object) override;
    void ClearAnnotationBeingManipulated(POINTER_ID pointer) override;
    void ClearAnnotationBeingManipulated(CComPtr<IAnnotation4Base> object) override;
    bool AnnotationIsBeingManipulated(CComPtr<IAnnotation4Base> object) override;
    POINTER_ID GetPointerManipulatingAnnotation(CComPtr<IAnnotation4Base> object) override;
    CComPtr<IAnnotation4Base> PointerIDIsManipulating(POINTER_ID pointer) override;
    std::map<POINTER_ID, CComPtr<IAnnotation4Base>> GetAnnotationsBeingManipulatedMap() override;
    SELECTION_ID FindBestPossibleSelectionId(POINTER_ID pointer) override;
    void AddToExistingSelectionSet(SELECTION_ID& set, POINTER_ID pointer, ANNOTATION_ID id) override;
    SELECTION_ID MarqueeSelectBegin() override;
    void MarqueeSelectEnd(SELECTION_ID set) override;
    bool IsMarqueeSelecting(SELECTION_ID set) override;
    unsigned GetMarqueeCount() override;
    SELECTION_ID GetMarqueeSelectionIDAt(unsigned index) override;
    bool SwitchSelectionOwner(
        CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, const CComPtr<IAnnotation4Base>& owner) override;
    long AddToForeground(
        ANNOTATION_ID id, unsigned index, const CStringProp* property, const POINTER_ID& pointer) override;
    void RemoveFromForeground(ANNOTATION_ID id, const POINTER_ID& pointer) override;
    // RemoveFromForeground; with membersLeave false only the object's own
    // connections go with it, not those of its members: they stay on the
    // page in another object (a rebuilt group), or an undo replays what was
    // recorded, where whatever left with the object was recorded itself.
    void RemoveFromPage(ANNOTATION_ID id, const POINTER_ID& pointer, bool membersLeave);
    long DoMoveToBack(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoMoveToFront(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoMoveBackward(CAtlArray<ANNOTATION_ID>& ids, int steps) override;
    long DoMoveForward(CAtlArray<ANNOTATION_ID>& ids, int steps) override;
    long AddGroupableWritingToPage(ANNOTATION_ID id, POINTER_ID pointer) override;
    void ForceGroupableWritingFinish(POINTER_ID pointer) override;
    long DoEraseCircleInForegroundList(PointF centre, float radius) override;
    long DoErasePolygonInForegroundList(const PointF* polygon) override;
    long DoEraseRegionInForegroundList(GXRegion& region) override;
    void CleanupEraserMess(float zoom) override;
    void ClearAllExceptTemplateAndLocked() override;
    void ClearInk() override;
    long PutAnnotationProperty(
        ANNOTATION_ID id, const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer) override;
    long PutAnnotationProperties(ANNOTATION_ID id, CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId,
        const POINTER_ID& pointer) override;
    long MirrorAnnotations(
        CAtlArray<ANNOTATION_ID>& ids, PROPERTYID property, const POINTER_ID& pointer) override;
    long ReplaceAnnotation(ANNOTATION_ID id, ANNOTATION_ID newId, ANNOTATION_ID parent, bool notify,
        const POINTER_ID& pointer) override;
    long DeltaRotation(ANNOTATION_ID id, float delta, const POINTER_ID& pointer) override;
    long PutPosition(ANNOTATION_ID id, RectF position, const POINTER_ID& pointer) override;
    long PutRotation(ANNOTATION_ID id, float angle, const POINTER_ID& pointer, PointF* centre) override;
    long PutAnnotationOrder(const CAtlArray<ANNOTATION_ID>& ids) override;
    long PutAnnotationsErased(
        const CAtlArray<ANNOTATION_ID>& ids, const CAtlArray<tagErasedAnnotationInfo>& records) override;
    long OffsetAnnotation(
        ANNOTATION_ID id, float dx, float dy, float zoom, const POINTER_ID& pointer) override;
    ANNOTATION_ID ReplaceImageFile(ANNOTATION_ID id, const COrvanFilePath& file) override;
    long UngroupForegroundAnnotation(
        ANNOTATION_ID group, CAtlArray<ANNOTATION_ID>& members, const POINTER_ID& pointer) override;
    ANNOTATION_ID DoConvertSavedAnnotationToQuestionChoice(const CAtlString& guid,
        boost::shared_ptr<CQuestionChoice> choice, bool flag, E_CORRECTNESS correctness, CAtlString label,
        int index) override;
    ANNOTATION_ID DoConvertToQuestionChoice(ANNOTATION_ID id) override;
    long DoGroup(
        CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& groups, const POINTER_ID& pointer) override;
    // The same for objects the caller has looked up: objects[i] is ids[i]'s.
    long DoGroup(CAtlArray<ANNOTATION_ID>& ids, const std::vector<CComPtr<IAnnotation4Base>>& objects,
        CAtlArray<ANNOTATION_ID>& notGrouped, const POINTER_ID& pointer);
    ANNOTATION_ID AddToMasterList(IAnnotation4Base* object, bool newId) override;
    long SetBackgroundColor(unsigned colour) override;
    unsigned GetBackgroundColor() override;
    long SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern) override;
    long SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern) override;
    long SetPageName(const CAtlString& name) override;
    long SetScreenShade(CRect shade, unsigned state, bool notify) override;
    long SetPageHeight(int height) override;
    long ReadPageFromXML(TiXmlElement* element) override;
    long LoadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page) override;
    long PositionObjectsAtEndOfMove(PointF point, CAtlArray<ANNOTATION_ID>& ids) override;
    long SetQuestionAttributes(
        ANNOTATION_ID id, const boost::shared_ptr<const CQuestionAttributes>& attributes) override;
    PAGE_ID GetUniquePageID() override;
    CAtlString GetXmlId() override;
    long MergeForegroundAnnotations(
        const CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& merged) override;
    long FixQuestion(bool repair) override;
    void RenumberQuestions(const CAtlString& label) override;
    HRESULT CreateQuestion(const CAtlStringA& questionXml, CFontInfo* font, bool junior) override;
    ANNOTATION_ID AddQuestionChoice(const CFontInfo* font, const CAtlString& label, bool junior) override;
    long RenumberQuestionLabels(bool& changed, bool& numbered) override;
    void LockAssessmentPageAnnotations() override;
    long ReplaceTextAnnotationInsideGroup(ANNOTATION_ID group, ANNOTATION_ID text,
        const CTextPropertiesPtr& properties, ANNOTATION_ID* newGroup, ANNOTATION_ID* newText) override;
    boost::shared_ptr<IScrivPageSelection> GetPageSelection(POINTER_ID pointer) override;
    bool GetSelSet(ANNOTATION_ID id, CAtlArray<ANNOTATION_ID>& ids) override;
    boost::shared_ptr<IScrivPageSelection> GetPageSelection(ANNOTATION_ID id) override;
    boost::shared_ptr<IScrivPageSelection> GetPageSelectionByInputType(POINTER_ID pointer) override;
    boost::shared_ptr<IScrivPageSelection> GetPageSelectionByInputType(INPUT_ID input) override;
    boost::shared_ptr<IScrivPageSelection> GetPageSelection(SELECTION_ID set) override;
    boost::shared_ptr<IScrivPageSelection> GetAllUsersPageSelection() override;
    unsigned GetPerPointerSelectionBinCount() override;
    void GetPerPointerSelectionBinPointerIDs(CAtlArray<POINTER_ID>& pointers) override;
    unsigned GetPerInputSelectionBinCount() override;
    POINTER_ID FindSelectionPointerID(ANNOTATION_ID id) override;
    POINTER_ID FindSelectionPointerID(SELECTION_ID set) override;
    INPUT_ID FindSelectionInputID(ANNOTATION_ID id) override;
    INPUT_ID FindSelectionInputID(POINTER_ID pointer) override;
    INPUT_ID FindSelectionInputID(SELECTION_ID set) override;
    SELECTION_ID FindSelectionSetID(ANNOTATION_ID id) override;
    INPUT_ID GetInputId(POINTER_ID pointer) override;
    std::set<SELECTION_ID> FindSelectionSets(INPUT_ID input) override;
    void GetPerInputSelectionBinInputIDs(CAtlArray<INPUT_ID>& inputs) override;
    boost::shared_ptr<IScrivPageSelection> GetInputSelectionAt(unsigned index) override;
    unsigned GetPerSelectionSetBinCount() override;
    void GetPerSelectionSetBinSelectionIDs(CAtlArray<SELECTION_ID>& sets) override;
    boost::shared_ptr<IScrivPageSelection> GetSelectionSetAt(unsigned index) override;
    bool IsDirty() override;
    void ClearDirty() override;
    void SetDirty(bool dirty) override;
    long DoVerticalAlignLeft(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoVerticalAlignRight(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoVerticalAlignCenter(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoHorizontalAlignTop(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoHorizontalAlignCenter(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoHorizontalAlignBottom(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoHorizontalDistribution(CAtlArray<ANNOTATION_ID>& ids) override;
    long DoVerticalDistribution(CAtlArray<ANNOTATION_ID>& ids) override;
    long ReplaceInTable(
        IAnnotation4Table* table, ANNOTATION_ID id, ANNOTATION_ID newId, const POINTER_ID& pointer) override;
    long ReplaceTableContent(ANNOTATION_ID table, ANNOTATION_ID content, int cell, bool checkNumbers,
        const POINTER_ID& pointer) override;
    long SetCellFillColor(ANNOTATION_ID table, int cell, unsigned colour) override;
    long PutAnnotationPropertyInTable(IAnnotation4Table* table, ANNOTATION_ID id, const CAnnProp& property,
        ANNOTATION_ID* newId, const POINTER_ID& pointer) override;
    long PutAnnotationPropertiesInTable(IAnnotation4Table* table, ANNOTATION_ID id,
        CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer) override;
    long DropOnTable(IAnnotation4Table* table, PointF point, CAnnotationArray& objects, CAtlArray<int>* cells,
        const POINTER_ID& pointer) override;
    long MergeTableCells(IAnnotation4Table* table, CAtlArray<int>& cells) override;
    long DeleteTableRow(IAnnotation4Table* table, CAtlArray<int>& cells) override;
    long DeleteTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells) override;
    long InsertTableRow(IAnnotation4Table* table, CAtlArray<int>& cells, bool inPlace) override;
    long InsertTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells) override;
    long SplitTableCell(IAnnotation4Table* table, int cell, int rows, int columns) override;
    long MoveTableSeperator(IAnnotation4Table* table, PointF from, PointF to) override;
    long RestoreTableLayout(ANNOTATION_ID table, IUnknown* layout) override;
    long RemoveTableCells(IAnnotation4Table* table, CAtlArray<int>& cells) override;
    GXBrushConfigure& GetBackgroundBrush() override;
    long SetBackgroundBrush(const GXBrushConfigure& brush) override;
    long SetPageScript(CAtlString script) override;
    CAtlString GetPageScript() override;
    bool FindAnnotationsWithProperty(const CAnnProp& property, CAtlArray<ANNOTATION_ID>& ids) override;
    long SubstituteAnnotation(ANNOTATION_ID id, CComPtr<IAnnotation4Base> object) override;
    long SetPuzzleHeight(ANNOTATION_ID id, RectF bounds) override;
    long RestorePuzzleHeight(ANNOTATION_ID id) override;
    long SetOrderingPair(ANNOTATION_ID left, ANNOTATION_ID right) override;
    long SetMatchingPair(ANNOTATION_ID left, ANNOTATION_ID right) override;
    long ToggleInteriorAngleDisplay(CAtlArray<ANNOTATION_ID>& ids) override;
    long ToggleSideLengthsDisplay(CAtlArray<ANNOTATION_ID>& ids) override;
    long ToggleVertexDisplay(CAtlArray<ANNOTATION_ID>& ids) override;
    long ToggleVertexPointDisplay(CAtlArray<ANNOTATION_ID>& ids) override;
    long DivideShape(CAtlArray<ANNOTATION_ID>& ids, unsigned parts) override;
    long MakeAllCellsSameSize(IAnnotation4Table* table) override;
    long MakeAllCellsSameHeight(IAnnotation4Table* table, const POINTER_ID& pointer) override;
    long MakeAllCellsSameWidth(IAnnotation4Table* table) override;
    long InvokeClearResultsDialog(bool flag) override;
    void redrawAnnotations() override;
    long ClearPageResults(const PAGE_ID& page) override;
    long ClearResults(const CAtlString& key) override;
    bool IsResponseInstalled() const override;
    void RemoveAnnotationFromParentIfOnGraph(
        CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent) override;
    void InsertAnnotationToParentIfOnGraph(
        CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent) override;
    bool PageHasConnectionCandidateFor(CComPtr<IAnnotation4Base>& object) override;
    void DeselectSelectedTableCells() override;
    long Put3DRotation(ANNOTATION_ID id, const CAtlStringA& rotation) override;
    long Replace3DObjectLabel(ANNOTATION_ID object, ANNOTATION_ID label, int index, bool flag) override;
    long DropLabelOn3DObject(IAnnotation3D* object, CAnnotationArray& labels, const PointF& point) override;

    long ReadPageFrom_ZWK_or_SVK_File(TiXmlElement* element);

    // Property changes, geometry and replacement share these.
    long PutAnnotationPropertiesInternal(IAnnotation4Table* table, ANNOTATION_ID id,
        CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, ANNOTATION_ID parent,
        const POINTER_ID& pointer);
    void ChangePropertyIfNeeded(IAnnotation4Base* object, CAnnProp* property, const POINTER_ID& pointer);
    CComPtr<IAnnotation4Base> CloneAnnotationAndApplyNonReversableProperties(
        CComPtr<IAnnotation4Base> object, CAtlArray<CAnnProp*>& properties);
    void SnapObjectsIntoPlace(CAtlArray<ANNOTATION_ID>& ids);
    void MoveRotationPoint(ANNOTATION_ID id, PointF point, const POINTER_ID& pointer);
    // A text and the clone that took its id and GUID (a font change) trade
    // them back, so the one not on the page comes back in the other's place
    // (at the top level or in a group's list) and the ids other records name
    // stay with what is shown. False, and nothing changed, unless both are
    // registered texts and exactly one of them is on the page or in a group.
    bool TradeTextWithClone(ANNOTATION_ID first, ANNOTATION_ID second);
    // While a move or turn of the object made here is being reported
    // (AnnotationMoved, AnnotationRotated, also those of the members of a
    // group being taken apart), where it stood just before; null otherwise.
    // Undo keeps it to put the object back exactly.
    const CAnnotationGeometry* GeometryBeforeChange(ANNOTATION_ID id) const;
    // Puts the object where the geometry says, reported as a move; E_FAIL,
    // and nothing changed, when the geometry is not the object's (a group
    // with other members).
    long PutGeometry(ANNOTATION_ID id, const CAnnotationGeometry& geometry, const POINTER_ID& pointer);
    // Where the object stands now; empty when the page does not hold it.
    CAnnotationGeometry GeometryOf(ANNOTATION_ID id);
    // While a font change's clone taking its text's place is being reported
    // (AnnotationReplaced): true for that pair, so that undo trades the two
    // back rather than replacing one text by another.
    bool IsReportingTextClone(ANNOTATION_ID replaced, ANNOTATION_ID replacing) const;
    // While the end of an erasing is being reported (AnnotationsErased),
    // the page's whole order before it; null otherwise. Undo puts it back:
    // the erased ids alone do not say where objects erased away stood.
    const CAtlArray<ANNOTATION_ID>* OrderBeforeErasing() const { return m_reportedErasing; }
    // The page's height put back exactly (SetPageHeight keeps room for the
    // objects): undo gives back the height a change grew.
    long RestorePageHeight(long height);
    // The property put on the object alone, as a change reported it: not
    // handed to a group's members (they report their own), not through a
    // clone, and the group not measured again. E_INVALIDARG without the
    // object.
    long PutOwnProperty(ANNOTATION_ID id, const CAnnProp& property, const POINTER_ID& pointer);
    // The page's colour in the form SetBackgroundColor takes (0x00BBGGRR).
    unsigned GetBackgroundColorAsSet();
    CAtlString GetPageName();
    // The page's screen shade and the state of its edges.
    unsigned GetScreenShade(CRect& shade);
    void AddPageHeightByObjectHeightChange(CComPtr<IAnnotation4Base>& object);
    void PreserveAnnotationPropertiesAfterReplacement(
        CComPtr<IAnnotation4Base> oldObject, CComPtr<IAnnotation4Base> newObject);
    bool CollectionHasNeededText(ANNOTATION_ID group, ANNOTATION_ID text);
    // A table's change between two snapshots of it, reported and redrawn.
    void ChangeTableLayout(IAnnotation4Table* table, const POINTER_ID& pointer,
        const std::function<void(IAnnotation4Table*)>& change);
    // A fresh copy of the table takes its place on the page; null, and
    // nothing changed, when the table cannot be copied.
    CComPtr<IAnnotation4Base> RefreshTableByCopy(ANNOTATION_ID id);

    // Question parts: the answer box, choices made from page objects, the
    // pairs of ordering questions and the labels shown on parts.
    void addShortAnswer();
    void removeShortAnswerDecorator();
    CComPtr<IAnnotation4Base> ConvertToQuestionChoice(
        ANNOTATION_ID id, boost::shared_ptr<CQuestionChoice> choice);
    void MoveAndSetOrderingPair(CComPtr<IAnnotationOrdering> left, CComPtr<IAnnotationOrdering> right);
    ANNOTATION_ID AddCorrespondingLeftOrderingAnnotation(
        CComPtr<IAnnotation4Base> right, boost::shared_ptr<CQuestionAttributes> attributes, int label);
    void SetDisplayLabel(IAnnotation4Base* part, const CAtlString& label);
    // The one factor that narrows all choices of a new question to the
    // widest allowed; widths of zero or less take no part.
    static float CommonQuestionChoiceScale(const std::vector<float>& widths);
    // The orientation a 3-D model shows now (property 166 answers only the
    // one cached last); negative when the model does not answer.
    static HRESULT Current3DOrientation(IAnnotation4Base* object, CAtlStringA& orientation);

    // The mutex over the page's selection maps; the outermost of the
    // selection locks (take it through CSelectionLock).
    std::recursive_mutex& GetSelectionMutex() { return m_mutex; }

    // The change events of one add or remove; sub-objects of groups and
    // tables follow their parent, depth first, never recorded on their own.
    void NotifyAnnotationAdding(IAnnotation4Base* object);
    void NotifyAnnotationAdded(
        IAnnotation4Base* object, unsigned index, bool record, const POINTER_ID& pointer);
    void NotifyDeleted(IAnnotation4Base* object, unsigned index, bool record, const POINTER_ID& pointer);
    void RedrawAnnotation(ANNOTATION_ID id);
    void RedrawThumbnail();
    // Direct children only, without events: the parent's own events cover them.
    void AddChildrenToForeground(IAnnotation4Parent* parent);
    void RemoveChildrenFromForeground(IAnnotation4Parent* parent);
    bool IsAllInk(CComPtr<IAnnotation4Base> object) const;
    void GetAnnotationInfo(CAtlArray<tagErasedAnnotationInfo>& records, CComPtr<IAnnotation4List> list);
    // The end of an eraser stroke: the pieces an erased object leaves take
    // its place (answers the pieces added less one), and a group is rebuilt
    // from what remains of its children (answers the children of the list).
    int CleanUpSingleAnnotationEraserMess(
        CComPtr<IAnnotation4Base>& object, bool& erased, CAtlArray<ANNOTATION_ID>& newIds);
    int CleanupCompoundAnnotationEraserMess(
        CComPtr<IAnnotation4Base>& group, CComPtr<IAnnotation4List>& list, bool& changed);
    void AddMathControllerIfRequired(IAnnotation4Base* object);
    void HookupInteractionComponents();
    long AddFeedbackPanelToPage();
    static void PrintSelectionMaps();

    // An entry of a two-way map that is unique on each side.
    template <class Left, class Right>
    using TwoWayMap = boost::bimap<boost::bimaps::set_of<Left>, boost::bimaps::set_of<Right>>;
    // One open group of handwriting: a holder with the first stroke, or a
    // group on the page once a second stroke joined.
    struct AutoGroup {
        uint32_t time = 0; // writing clock when made or last joined
        int pointer = 0; // low 8 bits of the writing pointer's number
        INPUT_ID input;
        CComPtr<IAnnotation4List> group;
    };

    // Z-order, alignment and grouping that the selection commands, erasing
    // and page reset reach on the class itself.
    void ShuffleAnnotations(const CAtlArray<ANNOTATION_ID>& order, CAtlArray<ANNOTATION_ID>& before,
        CAtlArray<ANNOTATION_ID>& after, CAtlArray<ANNOTATION_ID>& added, CAtlArray<ANNOTATION_ID>& removed);
    RectF GetSelectionBounds(const CAtlArray<ANNOTATION_ID>& ids);
    long DoVerticalAlignLeft(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    long DoVerticalAlignRight(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    long DoVerticalAlignCenter(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    long DoHorizontalAlignTop(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    long DoHorizontalAlignCenter(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    long DoHorizontalAlignBottom(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    long DoHorizontalDistribution(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    long DoVerticalDistribution(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids);
    void ClearAllAutoGroups();
    const std::map<int, AutoGroup>& GetAutoGroups() const { return m_autoGroups; }
    // Groupable writing reads a millisecond clock that never goes back;
    // tests give their own. An empty function restores the steady clock.
    void SetWritingClock(std::function<uint32_t()> clock);

private:
    // Selection steps; the callers hold m_mutex.
    boost::shared_ptr<CScrivPageSelection> NewSelection(POINTER_ID owner, bool viewOnly, bool setMember);
    void NotifyPageSelectionChanged();
    bool MaySelect(ANNOTATION_ID id);
    // The selections a step or batch made quiet, each once; their switches
    // go back when it ends.
    class SelectionBatch;
    void AddToBins(ANNOTATION_ID id, POINTER_ID pointer, INPUT_ID input, IAnnotation4Base* object,
        SelectionBatch& batch);
    void RemoveFromBin(ANNOTATION_ID id, SELECTION_ID set, POINTER_ID pointer, IAnnotation4Base* object,
        SelectionBatch& batch);
    void RemoveFromBin(
        ANNOTATION_ID id, SELECTION_ID set, INPUT_ID input, IAnnotation4Base* object, SelectionBatch& batch);
    // RemoveSelection's steps for one recorded object, without its
    // notification; object is the id's, looked up when not given.
    void TakeOutEverywhere(
        ANNOTATION_ID id, SELECTION_ID set, SelectionBatch& batch, IAnnotation4Base* object = nullptr);
    // What the model's RemoveFromForeground does to one object grouped
    // away, when this controller holds the model's all-users selection: the
    // object looked up once, its selection change told as it is made.
    void TakeGroupedOffPage(ANNOTATION_ID id);
    bool IsRecordedAsSelected(ANNOTATION_ID id);

    bool PageRdfFollowsObjects() const;
    void DeletePageRdf();
    void AddPageRdf();
    TwoWayMap<SELECTION_ID, POINTER_ID> m_selectionsBeingManipulated;
    std::recursive_mutex m_mutex;
    boost::shared_ptr<CScrivPageSelection> m_allUsersSelection;
    std::map<POINTER_ID, boost::shared_ptr<CScrivPageSelection>> m_perPointerSelections;
    std::map<POINTER_ID, CComPtr<IAnnotation4Base>> m_annotationsBeingManipulated;
    boost::shared_ptr<CSelectionSets> m_selectionSets;
    std::map<INPUT_ID, boost::shared_ptr<CScrivPageSelection>> m_perInputSelections;
    std::map<int, AutoGroup> m_autoGroups;
    boost::shared_ptr<CScrivPageModel> m_model;
    CScrivletDocument* m_document = nullptr;
    bool m_dirty = true;
    GXBrushConfigure m_backgroundBrush;

    // Z-order, alignment, grouping and groupable writing.
    uint32_t WritingNow() const;
    long JoinAutoGroup(
        int key, const CComPtr<IAnnotation4Base>& stroke, const POINTER_ID& pointer, uint32_t now);
    bool AutoGroupTakes(const AutoGroup& entry, const CComPtr<IAnnotation4Base>& stroke);
    void StepInForeground(ANNOTATION_ID id, int step);
    void MoveInForeground(ANNOTATION_ID id, unsigned index);
    void AllThreeDModels(bool topDown, CAtlArray<ANNOTATION_ID>& ids);
    void FireShuffled(const CAtlArray<ANNOTATION_ID>& before, const CAtlArray<ANNOTATION_ID>& given,
        const POINTER_ID& pointer);
    long AlignTo(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids, int how);
    long DistributeIn(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids, bool horizontal);
    long AlignAll(CAtlArray<ANNOTATION_ID>& ids, int how);
    std::function<uint32_t()> m_writingClock;

    // What the change being reported started from, set only while its event
    // is fired (GeometryBeforeChange, IsReportingTextClone).
    void ReportMove(ANNOTATION_ID id, const CAnnotationGeometry& before, const std::function<void()>& fire);
    ANNOTATION_ID m_reportedId = 0xFFFFFFFFu;
    const CAnnotationGeometry* m_reportedGeometry = nullptr;
    ANNOTATION_ID m_reportedCloneOf = 0xFFFFFFFFu;
    ANNOTATION_ID m_reportedClone = 0xFFFFFFFFu;
    const CAtlArray<ANNOTATION_ID>* m_reportedErasing = nullptr;
    // The members of a group being taken apart, as they stood in it.
    const std::map<ANNOTATION_ID, CAnnotationGeometry>* m_reportedMembers = nullptr;
};

// Helpers that the editing operations of a page share.

// The object's id; -1 for a null pointer or an object that is no page object.
ANNOTATION_ID GetAnnotationIDForAnn(IUnknown* object);
// The same read straight from a page object, without asking for its interface.
ANNOTATION_ID GetAnnotationIDForAnn(IAnnotation4Base* object);
// The object's id, then those of everything inside it, depth first.
void RecursiveAddAllIds(IAnnotation4Base* object, CAtlArray<ANNOTATION_ID>& ids);
// The same for each id the page's master list holds, in the given order.
void RecursiveAddAllIds(const boost::shared_ptr<IScrivPageModel>& model,
    const CAtlArray<ANNOTATION_ID>& given, CAtlArray<ANNOTATION_ID>& ids);
// The ids, sub-objects included, that before holds and after does not.
void ListRemovedIDs(const boost::shared_ptr<IScrivPageModel>& model, const CAtlArray<ANNOTATION_ID>& before,
    const CAtlArray<ANNOTATION_ID>& after, CAtlArray<ANNOTATION_ID>& removed);
// ListRemovedIDs both ways at once: removed as (before, after), added as
// (after, before), each side walked once.
void ListShuffledIDs(const boost::shared_ptr<IScrivPageModel>& model, const CAtlArray<ANNOTATION_ID>& before,
    const CAtlArray<ANNOTATION_ID>& after, CAtlArray<ANNOTATION_ID>& removed,
    CAtlArray<ANNOTATION_ID>& added);
// The object, then its group members and table cell contents at every
// depth, depth first: what leaves the page with it, as its deleted events
// name them.
void RecursiveAddAllParts(IAnnotation4Base* object, CAnnotationArray& parts);
// The connections of those parts that are joined (a connection object among
// them is no end), each once, and the end points at their other sides.
void GetConnectionsOfParts(IAnnotation4Base* object, CAnnotationArray& connections, CAnnotationArray& ends);
// Puts the first count sub-objects of source into target at the same places.
bool CreatePartialCollection(IAnnotation4List* target, IAnnotation4List* source, unsigned count);
void OutputSelectionMap(const char* text);
// Whether a change of the property (or of any in the list) must go to a
// clone: formatting of text and tables cannot be changed in place.
bool PropertyChangeRequiresCloning(IAnnotation4Base* object, unsigned property);
bool PropertyChangeRequiresCloning(IAnnotation4Base* object, CAtlArray<CAnnProp*>& properties);

// What question creation tells the XML attribute readers each attribute is.
extern const char* const kQuestionChoiceLabelDescription;
extern const char* const kQuestionGuidDescription;
extern const char* const kQuestionPlainTextDescription;
extern const char* const kQuestionTagsDescription;
extern const char* const kQuestionCorrectDescription;
extern const char* const kQuestionPointsDescription;
extern const char* const kQuestionExplanationDescription;
extern const char* const kQuestionFormatDescription;
extern const char* const kQuestionLabelStyleDescription;
extern const char* const kQuestionMathGradingDescription;
extern const char* const kQuestionChoiceGuidDescription;
extern const char* const kQuestionChoiceValueDescription;
extern const char* const kQuestionChoicePlainTextDescription;
