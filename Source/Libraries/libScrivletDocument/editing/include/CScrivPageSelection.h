#pragma once

// One selection set on a page: the objects one pointer (or, owner -1, every
// pointer) selected, in the page's foreground order. Membership changes only
// through the controller, which calls AddOwnSelection and RemoveOwnSelection.
//
// Lock order: the controller's mutex, then the list lock. Every operation
// here that calls the controller, looks objects up or changes the switch,
// the first-set mark, the zoom or the table fields takes the controller's
// mutex first; plain readers of the entries take the list lock alone.

#include "CAnnotationSelectorMap.h"
#include "CColorProp.h"
#include "IAnnotation4List.h"
#include "IScrivPageSelection.h"
#include "LessonDeclarations.h"

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

class IAnnotation4Parent;
class IAnnotationBrowserHost;
class IScrivPageModel;
class IScrivletDocument;

class CScrivPageSelection : public IScrivPageSelection {
public:
    CScrivPageSelection(IScrivletDocument* document, CScrivPageController* controller,
        const boost::shared_ptr<IScrivPageModel>& model, POINTER_ID owner, bool viewOnly, bool setMember);
    ~CScrivPageSelection() override;

    CScrivPageSelection(const CScrivPageSelection&) = delete;
    CScrivPageSelection& operator=(const CScrivPageSelection&) = delete;

    // The document is ending; a holder that keeps this past it finds no
    // document instead of a destroyed one.
    void DetachDocument() { m_document = nullptr; }

    // IScrivPageSelection
    bool UnselectAll(bool notify) override;
    bool SelectAll() override;
    bool SelectAllLocked() override;
    void DeselectTable() override;
    void AddSelection(IAnnotation4Base* object, SELECTION_ID set) override;
    void AddSelection(ANNOTATION_ID id, SELECTION_ID set) override;
    void AddSelection(const CAtlArray<ANNOTATION_ID>& ids, SELECTION_ID set, bool flag) override;
    bool AreAnnotationsAlreadySelected(const CAtlArray<ANNOTATION_ID>& ids) override;
    void RemoveSelection(ANNOTATION_ID id, SELECTION_ID set) override;
    void RemoveSelection(IAnnotation4Base* object) override;
    void MarkAsFirstSet(bool first) override;
    bool IsFirstSetInSelectionSets() override;
    POINTER_ID& GetSelectionPointerID() override;
    void GetSelection(CAtlArray<ANNOTATION_ID>& ids) override;
    unsigned GetCount() override;
    ANNOTATION_ID GetIDAt(unsigned index) override;
    CComPtr<IAnnotation4Base> GetAt(unsigned index) override;
    bool IsSelected(ANNOTATION_ID id) override;
    void GetSelectedTextAnnotations(CAtlArray<ANNOTATION_ID>& ids) override;
    void GetSelectedAnnotationTypes(CAtlArray<ANNOTATION_TYPE>& types) override;
    CComPtr<IAnnotation4Base> GetFirstSelectedTextAnnotations() override;
    HRESULT GetSelectedItemsProperty(CAnnProp* property) override;
    HRESULT GetAnnotationProperty(ANNOTATION_ID id, CAnnProp* property) override;
    bool IsLockedSelection(int mode, bool flag) override;
    bool IsClonerSelection() override;
    bool HasGroupedItems() override;
    bool HasTextAnnotations() override;
    bool HasRasterImageAnnotations() override;
    bool CanRecognize() override;
    bool CanRecognizeTable() override;
    bool CanMoveToBack() override;
    bool CanMoveForward() override;
    bool CanMoveBackward() override;
    bool CanMoveToFront() override;
    bool CanUngroup() override;
    bool CanGroup() override;
    bool EnsureTableSelection() override;
    bool CanRecognizeMathInk() override;
    bool CanGenerateTable() override;
    bool CanGenerateGraph() override;
    bool CanDisconnect() override;
    bool CanConnect() override;
    bool CanDoMathAction(int action) override;
    bool CanDoDeveloperAction(const CAtlString& action) override;
    long DoDeveloperAction(const CAtlString& action) override;
    bool IsSafeToCopy() override;
    bool CanDuplicateQuestionParts() override;
    bool CanDeleteQuestionParts() override;
    long DoVerticalAlignLeft() override;
    long DoVerticalAlignRight() override;
    long DoVerticalAlignCenter() override;
    long DoHorizontalAlignTop() override;
    long DoHorizontalAlignCenter() override;
    long DoHorizontalAlignBottom() override;
    long DoHorizontalDistribution() override;
    long DoVerticalDistribution() override;
    long DoConvertToQuestionChoice() override;
    long DoGroup() override;
    long DoUngroup() override;
    long DoDelete() override;
    long DoMoveToFront() override;
    long DoMoveToBack() override;
    long DoMoveForward() override;
    long DoMoveBackward() override;
    long DoClone(const boost::shared_ptr<ITempFileManager>& workingSet) override;
    long DoTinyMoveWithArrowKeys(int dx, int dy) override;
    long DoPutSelectedItemsProperty(const CAnnProp& property, const POINTER_ID& pointer) override;
    long DoPutSelectedItemsProperties(CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer) override;
    long DoPutSelectedItemsLinkProperties(
        const CAtlString& link, int launchType, const POINTER_ID& pointer) override;
    long DoPutSelectedItemsTextProperties(
        CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer) override;
    bool IsOnlyFlashAnns() override;
    bool IsOnlyVideoAnns() override;
    bool IsOnlyNoPropertyAnns() override;
    bool HasSoundAndObjectLaunchAnns() override;
    bool HasFlashAnnotationsOrPanel() override;
    bool HasVideoAnnotations() override;
    bool HasFlashOrVideoAnnotations() override;
    bool HasLinkAndObjectLaunchAnns() override;
    bool IsAnimatedGif(unsigned index) override;
    bool HasLearningObjectAnns() override;
    bool HasDownloadAnns() override;
    bool HasUnsupportedQuestionPartAnns() override;
    bool HasQuestionPartAnns() override;
    bool HasConnectionEndPoint() override;
    bool HasConnection() override;
    bool IsShapeDivisionAllowed() override;
    bool IsVertexDisplayAllowed() override;
    bool IsPolygonShapeSelected(int sides) override;
    bool IsTableSelection() override;
    CComPtr<IAnnotation4Table> GetTableSelection(CAtlArray<int>* cells) override;
    void SetTableSelection(IAnnotation4Table* table, const CAtlArray<int>& cells) override;
    void SetTableSelection(IAnnotation4Table* table, int cell) override;
    void ResetTableSection() override;
    long DeleteTableRow() override;
    long DeleteTableColumn() override;
    long InsertTableRow() override;
    long InsertTableColumn() override;
    long SplitTableCell(int rows, int columns) override;
    long MergeTableCells() override;
    long RemoveTableCells() override;
    long SetTableCellColor(unsigned colour) override;
    bool QueryTableShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings) override;
    bool QueryTableSelCellsShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings) const override;
    long SetTableShow(bool show) override;
    long SetTableSelCellsShow(bool show) override;
    long IssueFlashCommand(eFlashCmd command) override;
    bool QuerySelectedCellsFlashContentState(bool& first, bool& second, bool& third) const override;
    bool QueryTableAdjustableState(bool& first, bool& second) const override;
    void SetCurrentZoom(float zoom) override;
    float GetCurrentZoom() override;
    void SelectBackground() override;
    bool IsBackgroundSelected() override;
    long DoPlaceRecognizedTable(
        CComPtr<IAnnotation4Base>& table, boost::shared_ptr<ITableRecognizer>& recognizer) override;
    bool HasThemeTextAnnotation() override;
    void SetSelectionNotificationsEnabled(bool enabled) override;
    bool ShouldSendSelectionNotifications() override;
    void SendSelectionNotification() override;
    bool IsTableSelectionCopyable() override;
    long MakeAllCellsSameSize() override;
    long MakeAllCellsSameHeight() override;
    long MakeAllCellsSameWidth() override;
    POINTER_ID GetPointerID() const override;
    POINTER_ID GetSelectedItemSelectorPointerID(unsigned index) override;
    long RecognizeMathInk(bool recognize) override;
    long AddOrRemoveConnections(SELECTION_ID set, bool removing) override;
    long DoGenerateGraph() override;
    long DoGenerateTable() override;
    long DoDisconnect() override;
    long DoConnect() override;
    long PerformMathAction(int action) override;
    long DisconnectGraphFrom(CComPtr<IAnnotation4Base>& graph, CComPtr<IAnnotation4Base>& object) override;
    bool CanRecognizeContent2GraphTable() override;
    long DoGraphTableContentRecognition() override;
    bool HasMathToolAnnotation() override;
    bool HasTableAnnotation() override;
    long DoReflectShape(IScrivPageSelection::Axis axis) override;
    bool IsOnly3DAnns() override;
    bool IsOnlyAnimatable3DAnn() override;
    bool IsNo3DAnn() override;
    long DoAnn3DResetRotation() override;
    long DoAnn3DRotateAroundHorizontal() override;
    long DoAnn3DRotateAroundVertical() override;
    bool Has3DAnnotation() override;
    long DoAnn3DSceneExplorationBegin() override;
    bool CanDisguiseSelection() override;
    bool IsDisguisedSelection() override;
    long DoAnnotationDisguise(bool disguise) override;
    long DoAnnotationChangeDisguise(bool first, bool second) override;
    long DoPlayPauseAnimation() override;
    long DoResetAnimation() override;

    void AddOwnSelection(ANNOTATION_ID id, SELECTION_ID set);
    void RemoveOwnSelection(ANNOTATION_ID id, SELECTION_ID set);
    // The same steps without the set's own notification, for the
    // controller's batches: the caller holds the controller's mutex and
    // reports the batch. object is the id's, or null to look it up.
    // TakeIn answers whether the entry went in, TakeOut the visible count
    // left.
    bool TakeIn(ANNOTATION_ID id, SELECTION_ID set, IAnnotation4Base* object);
    unsigned TakeOut(ANNOTATION_ID id, SELECTION_ID set, IAnnotation4Base* object);
    // Room for count more entries; the caller holds the controller's mutex.
    void Reserve(size_t count);
    void InvalidateAnnotation(ANNOTATION_ID id);
    void AddChildrenToMasterList(IAnnotation4Parent* parent);
    // A graph table beside the selected 2-D graph, connected to it.
    void GenerateTable();
    // The first visible entry (in foreground order) that can still move up,
    // or down, one place; -1 when the set already holds the top, or bottom,
    // places.
    int IndexOfFirstSelectionNotTopMost();
    int IndexOfFirstSelectionNotBottomMost();

    // Connections, copies and deletion.
    // True when every object joined to a selected end point is selected too.
    bool WholeConnectionsInSelection();
    // Whether CanGroup holds, and the selected objects on the page split
    // into those to group (with their objects) and those locked against
    // grouping.
    bool SplitForGrouping(CAtlArray<ANNOTATION_ID>& ids, std::vector<CComPtr<IAnnotation4Base>>& objects,
        CAtlArray<ANNOTATION_ID>& notGrouped);
    // Would split the graph from the given sources and answer the new
    // graph's id; no graph is split here, so always -1.
    long DisconnectGraphFrom(ANNOTATION_ID graph, const std::list<ANNOTATION_ID>& ids);
    // Takes the selected graphs off the page first, listing them in removed,
    // and leaves in ids and objects the selection as the graphs left it, each
    // object looked up once.
    void HandleConnectedAnnotations(
        CAtlArray<ANNOTATION_ID>& removed, CAtlArray<ANNOTATION_ID>& ids, CAnnotationArray& objects);
    // False when the object's download helper refuses the delete.
    bool ConfirmDeleteIfNecessary(ANNOTATION_ID id);
    bool ConfirmDeleteIfNecessary(IAnnotation4Base* object);
    bool HandleDeleteFromGraph(const ANNOTATION_ID& id);
    // Renews the 2-D graphs a graph table feeds.
    void CloneConnected(CComPtr<IAnnotation4Base> object);

    // While one lives on a thread, the foreground positions of its page are
    // read once from the model instead of once per entry and object: a
    // batch that selects many objects stays linear. The page's objects must
    // not be reordered while it lives.
    class ForegroundOrderScope {
    public:
        explicit ForegroundOrderScope(IScrivPageModel* model);
        ~ForegroundOrderScope();

        ForegroundOrderScope(const ForegroundOrderScope&) = delete;
        ForegroundOrderScope& operator=(const ForegroundOrderScope&) = delete;

        IScrivPageModel* model() const { return m_model; }
        unsigned indexOf(ANNOTATION_ID id) const;
        const ForegroundOrderScope* outer() const { return m_outer; }

    private:
        IScrivPageModel* m_model;
        std::unordered_map<ANNOTATION_ID, unsigned> m_index;
        const ForegroundOrderScope* m_outer;
    };
    // The object's position in the page's foreground list, -1 when absent.
    static unsigned ForegroundIndex(IScrivPageModel* model, ANNOTATION_ID id);

private:
    struct Entry {
        ANNOTATION_ID id;
        POINTER_ID selector;
    };
    struct SelectedAnnotationList {
        std::atomic<float> zoom { 1.0f };
        // A deque: deleting a selection takes its entries off the front one
        // by one, which a vector pays for with the whole rest each time.
        std::deque<Entry> entries;
        // Indexes over the entries, so that membership and counts do not
        // walk them: the selector of each id (an id has one entry), and
        // the number of entries of each selector.
        CAnnotationSelectorMap selectors;
        std::unordered_map<uint32_t, unsigned> perSelector;
        std::recursive_mutex lock;

        void insert(size_t place, const Entry& entry);
        void erase(size_t place);
        // The place of the id's entry, or -1; looked for from both ends,
        // where removals mostly happen.
        size_t find(ANNOTATION_ID id) const;
    };

    // The ink of one graph-table cell: the selection indices of its strokes,
    // a group of their copies and the strokes' colour (-2 for none).
    struct _CellGroup {
        std::vector<int> indexes;
        CComPtr<IAnnotation4List> box;
        CColorProp colour { PROPERTYID(1), uint32_t(-2) };
    };

    // IsSelected for a caller that holds the list lock.
    bool HoldsVisible(ANNOTATION_ID id) const;
    bool IsVisible(const Entry& entry) const;
    bool IsVisible(POINTER_ID selector) const;
    unsigned VisibleCount() const;
    // The place of the index-th visible entry in the entries, or -1.
    size_t VisibleAt(unsigned index) const;
    void InvalidateConnected(IAnnotation4Base* object);
    CScrivletNotifier* Notifier() const;
    std::recursive_mutex* ControllerMutex() const;
    // The held table and a copy of its cells, read under the controller's mutex.
    bool HeldTable(CComPtr<IAnnotation4Table>& table, CAtlArray<int>* cells) const;
    long SetTableShade(bool show, bool selectedOnly);
    // Calls the controller with the held table and cells, then empties the
    // cells (a merge keeps the first).
    long ForwardTableCommand(
        const std::function<void(IScrivPageController*, IAnnotation4Table*, CAtlArray<int>&)>& command,
        bool keepFirst);
    long Arrange(long (IScrivPageController::*operation)(CAtlArray<ANNOTATION_ID>&));
    // Colour (2) and fill (81) go to the page; other codes are dropped.
    bool PutBackgroundProperty(const CAnnProp& property);
    void AddHeldTableId(CAtlArray<ANNOTATION_ID>& ids);
    // True when the controller replaced the object; the copy is selected.
    bool PutPropertiesTo(ANNOTATION_ID id, CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer);
    // The web object that is the only visible entry.
    CComPtr<IAnnotationBrowserHost> OnlyBrowserHost();

    boost::shared_ptr<SelectedAnnotationList> m_list;
    CScrivPageController* m_controller;
    boost::shared_ptr<IScrivPageModel> m_model;
    IScrivletDocument* m_document;
    POINTER_ID m_owner;
    CComPtr<IAnnotation4Table> m_table;
    CAtlArray<int> m_cells;
    std::atomic<bool> m_notificationsEnabled { true };
    bool m_viewOnly;
    std::atomic<bool> m_firstSet { false };
    bool m_setMember;
};
