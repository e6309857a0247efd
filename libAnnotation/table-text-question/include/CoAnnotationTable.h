#pragma once

// The table page object (type 15): a grid of cells, each able to hold one
// page object, over the table model. The object keeps its rectangle equal
// to the model's, turns page points into table points (undoing its
// mirroring), routes properties, hit-tests, draws, saves and loads the
// "g" element of class "table", and passes the cells' redraw requests on
// to the application. Operations given cell indices that name no cell
// answer false, -1 or E_INVALIDARG and change nothing.

#include "CCompoundAnnotation.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Table.h"
#include "IRedrawAdvise.h"

#include <memory>

class CTableData;

class CoAnnotationTable : public CCompoundAnnotation,
                          public IAnnotation4Table,
                          public IAnnotation4ActiveContent,
                          public IRedrawAdvise {
public:
    // 560 wide, 40 high per row (twice the default table font's size).
    CoAnnotationTable(ITempFileManager* workingSet, unsigned int rows, unsigned int columns);
    ~CoAnnotationTable() override;

    // Makers for the factory: 2 x 2 for type 15, and tables of a size.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);
    static CComPtr<IAnnotation4Base> CreateSizedInstance(
        ITempFileManager* workingSet, unsigned rows, unsigned columns);

    CTableData* GetTableData() const { return m_pTableData.get(); }

    // IUnknown: the object, the table face and the active-content face;
    // nothing else.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CCompoundAnnotation::AddRef(); }
    ULONG Release() override { return CCompoundAnnotation::Release(); }

    // IAnnotation4Base
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_TABLE; }
    bool AllowRotate() override { return false; }
    float get_Rotation() override { return 0; }
    HRESULT put_Rotation(float, PointF*) override { return S_OK; }
    bool HasMoveHandle() override { return m_nLockFlags == 0; }
    bool CanBeDroppedIntoTable() const override { return false; }
    void SetCalculateStraightLineEndPropertyNeeded(bool) override { }
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    // The model is built aside and replaces the current one only when the
    // whole element was read.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    using CCompoundAnnotation::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float scale, unsigned long long mask, CAtlString& target) override;
    HITTEST HitTestAnnotationAgainstBoundingRect(const tagRECT& rect) override;
    HITTEST HitTestAnnotationAgainstRedrawRect(const tagRECT& rect) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    using CCompoundAnnotation::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    void GoingOutOfScope() override;

    // IAnnotation4Table
    HRESULT GetSeperatorLimits(
        PointF point, PointF& first, PointF& second, PointF& minimum, PointF& maximum) override;
    HRESULT MoveSeperator(PointF from, PointF to) override;
    HRESULT MergeCells(const CAtlArray<int>& cells) override;
    HRESULT SplitCell(int cell, int rows, int columns) override;
    HRESULT SelectCells(const CAtlArray<int>& cells) override;
    bool GetCells(PointF first, PointF second, CAtlArray<int>& cells) override;
    bool GetCellFromPoint(PointF point, int* cell) override;
    HRESULT UnselectAll() override;
    bool IsAllCellSelected() override;
    HRESULT GetAllSelectCellsIndex(CAtlArray<int>& cells) override;
    int GetSelCount() override;
    bool IsRectangular(const CAtlArray<int>& cells) override;
    bool IsRow(const CAtlArray<int>& cells) override;
    bool IsColumn(const CAtlArray<int>& cells) override;
    HRESULT DeleteRow(const CAtlArray<int>& cells) override;
    HRESULT DeleteColumn(const CAtlArray<int>& cells) override;
    HRESULT InsertRow(const CAtlArray<int>& cells) override;
    HRESULT InsertColumn(const CAtlArray<int>& cells) override;
    bool IsPointOnSelection(PointF point) override;
    int FindCell(PointF point) const override;
    int SetCellContent(int cell, IAnnotation4Base* content) override;
    // Cell colours go through properties: changes nothing, 0x00FFFFFF.
    unsigned int SetCellFillColor(int cell, unsigned int colour) override;
    HRESULT CloneSelectedAsTable(IAnnotation4Base** table) override;
    // An empty list, or a cell past the last, does nothing.
    HRESULT DropAnnotations(PointF point, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo,
        CAtlArray<int>* cells) override;
    HRESULT DropAnnotationsAt(
        int cell, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo, CAtlArray<int>* cells) override;
    // The rectangle comes back in page points, mirrored with the table.
    CComPtr<IAnnotation4Base> StartEditingText(RectF* rect, int* cell) override;
    int ReplaceAnnotation(
        CComPtr<IAnnotation4Base> oldContent, CComPtr<IAnnotation4Base> newContent) override;
    HRESULT GetSelectedItemsProperty(CAnnProp* property) override;
    HRESULT GetSelectedAnnotationIDs(CAtlArray<ANNOTATION_ID>& ids) override;
    bool ShowDropFeedback(PointF point) override;
    HRESULT HideDropFeedback() override;
    IUnknown* GetTableSnapshot() override;
    // E_INVALIDARG, nothing changed, for anything but a snapshot of a
    // table model.
    HRESULT RestoreTableSnapshot(IUnknown* snapshot) override;
    HRESULT QuerySubAnnotations(IAnnotation4List** list) override;
    bool IsTextContent(int cell) const override;
    bool IsTextInShapeContent(int cell) const override;
    int GetCellContentType(int cell) const override;
    HRESULT SetShow(bool shown) override;
    HRESULT SetSelCellsShow(bool shown) override;
    HRESULT QueryShowState(tagTABLE_SHOW_STATE& state) const override;
    bool QuerySelCellsShowState(tagTABLE_SHOW_STATE& state) const override;
    bool QueryShowStateAtPoint(PointF point, tagTABLE_SHOW_STATE& state) const override;
    HRESULT SetShowAtPoint(PointF point) override;
    bool CanRemoveCells(const CAtlArray<int>& cells) const override;
    HRESULT RemoveCells(const CAtlArray<int>& cells) override;
    bool CanMergeCells(const CAtlArray<int>& cells) const override;
    // Exactly one cell.
    bool CanSplitCells(const CAtlArray<int>& cells) const override;
    bool CanInsertRow(const CAtlArray<int>& cells) const override;
    bool CanInsertColumn(const CAtlArray<int>& cells) const override;
    bool CanDeleteRow(const CAtlArray<int>& cells) const override;
    bool CanDeleteColumn(const CAtlArray<int>& cells) const override;
    bool QueryCellLink(int cell, CAtlString& link, CAtlString& sound, ANNOTATION_ID& id) const override;
    int GetCellCount() const override;
    int GetRawRows() const override;
    int GetRawColumns() const override;
    bool GetCellBoundingBox(int cell, float& x, float& y, float& width, float& height) const override;
    bool GetGridBoundingBox(
        int row, int column, float& x, float& y, float& width, float& height) const override;
    bool GetCellContent(int cell, IAnnotation4Base** content) const override;
    void HookUpControls(IAppWindowInformation* window) override;
    void UnhookControls() override;
    bool QuerySelectedCellsFlashContentState(bool& hasFlash, bool& isPlaying, bool& isLooping) const override;
    void IssueFlashCommand(eFlashCmd command) override;
    bool IsCellUnited() override;
    HRESULT SelfAdjust() override;
    bool MoveNext() override;
    bool MovePrev() override;
    bool MoveUp() override;
    bool MoveDown() override;
    HRESULT MakeAllCellsSameSize() override;
    HRESULT MakeAllCellsSameHeight() override;
    HRESULT MakeAllCellsSameWidth() override;
    bool IsAllCellsSameHeight() const override;
    bool IsAllCellsSameWidth() const override;

    // IAnnotation4ActiveContent: the cells' requests come through the
    // table's own IRedrawAdvise.
    void RegisterAppRequest(IRedrawAdvise* advise) override;

    // IRedrawAdvise: passed to the application's advise, if any.
    void RequestRedraw(unsigned int id) override;
    void RequestRedraw(tagRECT rect) override;

private:
    // The object's rectangle becomes the model's.
    void SyncBoundingRect();
    PointF ToTablePoint(PointF point);
    PointF ToDocumentPoint(PointF point);
    bool IsCellIndex(int cell) const;
    bool IsCellList(const CAtlArray<int>& cells) const;

    std::unique_ptr<CTableData> m_pTableData;
    IRedrawAdvise* m_pRedrawAdvise = nullptr;
    IAppWindowInformation* m_pAppWindowInformation = nullptr;
};
