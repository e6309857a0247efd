#pragma once

// The model behind a table object: cells whose edges are shared grid lines
// (separators). A cell may span several grid slots, a grid line may be cut
// into collinear pieces, and slots may be left without a cell. Cells are
// addressed by their index in m_Cells, kept in cell order (top, then left).
// Coordinates are the owner's interior page units.

#include "AnnotationTypes.h"
#include "CAtlArray.h"
#include "CAtlString.h"
#include "CBasicTableProperty.h"
#include "CComPtr.h"
#include "CTableDropUndo.h"
#include "GXBrushConfigure.h"
#include "PointF.h"
#include "RectF.h"
#include "TableShowState.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <vector>

class CAnnProp;
class CAnnotationArray;
class CHorizontalSeperator;
class CSeperator;
class CTableBasicProperties;
class CTableSnapshot;
class CTableCell;
class CVerticalSeperator;
class GXBrush;
class GXGraphicsContext;
class IAnnotation4Base;
class IAppWindowInformation;
class IRedrawAdvise;
class IORVANXMLWriter;
class ITempFileManager;
class TiXmlElement;
enum eFlashCmd : int32_t;

// A vertical segment while separators are rebuilt from cell rectangles.
struct SEPCOORDV {
    float m_LineX;
    float m_TopY;
    float m_BottomY;
};

// A horizontal segment while separators are rebuilt from cell rectangles.
struct SEPCOORDH {
    float m_LineY;
    float m_LeftX;
    float m_RightX;
};

// Strict orders on (position, start, end), compared exactly.
bool SEPCOORDVLESS(const SEPCOORDV& a, const SEPCOORDV& b);
bool SEPCOORDHLESS(const SEPCOORDH& a, const SEPCOORDH& b);
// Two RectF by y, then x; never 0 (equal rectangles give 1).
int CellRectCompare(const void* p, const void* q);
// Some record at exactly x reaching within 0.05 of y.
bool InCoordList(const CAtlArray<SEPCOORDV>& list, float x, float y);

class CTableData {
public:
    // A regular grid of rows x columns in width x height (integer row and
    // column sizes); empty for 0 rows or columns, and for a grid of more
    // than GetMaxCells() cells.
    CTableData(ITempFileManager* workingSet, int width, int height, int rows, int columns);
    CTableData(const CTableData&) = delete;
    CTableData& operator=(const CTableData&) = delete;
    virtual ~CTableData();

    // Contents of cells. The content becomes the cell's (null empties
    // it): the old one is unregistered and unhooked, the new one
    // registered and hooked, a text lends the cell its font, and the
    // content is fitted and rewrapped. The former content's identifier,
    // -1 for none or an index that names no cell.
    int SetCellContent(
        int index, IAnnotation4Base* content, IRedrawAdvise* advise, IAppWindowInformation* window);
    // The first object goes into the cell under the point (or the given
    // cell); tables are refused (the cell is still listed, no undo
    // record). The former content is released without being detached: the
    // caller keeps it for undo. Nothing for an empty list or no cell.
    void DropAnnotations(PointF point, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo,
        CAtlArray<int>* changedCells, IRedrawAdvise* advise, IAppWindowInformation* window);
    void DropAnnotationsAt(int index, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo,
        CAtlArray<int>* changedCells, IRedrawAdvise* advise, IAppWindowInformation* window);
    // The first cell holding oldContent takes newContent; its index, -1
    // for none. Nothing is registered or rewrapped.
    int ReplaceAnnotation(CComPtr<IAnnotation4Base> oldContent, CComPtr<IAnnotation4Base> newContent);
    // A text content is rewrapped to the cell's width less 6; the row
    // grows (never shrinks) to the text's height plus half its font size.
    // rowHeightChanged, when given, is set (never cleared) when that height
    // differs from the cell's. Other contents are only fitted.
    void RewrapCellContent(int index, bool* rowHeightChanged);
    // Every content rewrapped and fitted, after lines moved.
    void MoveCellContents();
    // The tallest text (plus half its font size) of the cells whose top
    // line lies exactly where the cell's does; 0 for none.
    void GetMaxRowHeightByTextContent(unsigned index, float& height);
    // The first selected cell's content (with a reference, null when
    // empty) and its rectangle less 3 on each side; null without a
    // selection.
    CComPtr<IAnnotation4Base> StartEditingText(RectF* editRect, int* index);
    void GoingOutOfScope();
    // Flash and video contents (also inside groups).
    void HookUpControls(IAppWindowInformation* window);
    void UnhookControls();
    // Active contents (also inside groups) get the advise. S_OK.
    HRESULT RegisterAppRequest(IRedrawAdvise* advise);
    // The first shown Flash content of the selected cells (all cells
    // without a selection); false, outputs untouched, for none.
    bool QuerySelectedCellsFlashContentState(bool& hasFlash, bool& isPlaying, bool& isLooping) const;
    void IssueFlashCommand(eFlashCmd command);

    // The clipboard's HTML form of the table (sorted and fitted first).
    CAtlStringA GetHTMLString();
    CAtlStringA CreateHTMLClipboardString();
    // The TABLE element; empty without cells.
    CAtlStringA CreateHTMLBody();

    // The raw grid: distinct line positions, whatever cells cover the slots.
    virtual int GetRawRows() const;
    virtual int GetRawColumns() const;
    virtual bool GetCellBoundingBox(int index, float& x, float& y, float& width, float& height) const;
    virtual bool GetGridBoundingBox(
        int row, int column, float& x, float& y, float& width, float& height) const;
    // Borrowed: no reference is added.
    virtual bool GetCellContent(int index, IAnnotation4Base** content) const;

    void DeleteEverything();

    RectF GetBoundingRect() const;
    // Scales the grid into the rectangle; a grid without width or height
    // stays as it is.
    void SetBoundingRect(float left, float top, float right, float bottom);
    void OffsetAllParts(float dx, float dy);
    // Moves the separator and every one after it in its list.
    void ShiftDown(boost::shared_ptr<CHorizontalSeperator> seperator, float dy);
    void ShiftRight(boost::shared_ptr<CVerticalSeperator> seperator, float dx);
    // Separators by position, cells in cell order; the drawing caches stay.
    void Sort();
    void AdjustCells();
    // Fits every cell's content into its cell.
    void AdjustCellContent();
    // Every cell's outline becomes the table's.
    void ApplyDefaultLineProperty();
    // Throws for an index out of range.
    RectF GetCellRect(int index) const;

    // Left and top edges belong to a cell, right and bottom ones do not.
    int FindCell(PointF point) const;
    boost::shared_ptr<CSeperator> HitTest(PointF point);
    // False only when the point is in the one selected cell.
    bool GetCellFromPoint(PointF point, int* index);
    boost::shared_ptr<CTableCell> GetCell(int index) const;
    int GetCellCount() const { return int(m_Cells.GetCount()); }
    bool CanSplit();

    bool GetCellLeftTopSeparatorIndex(unsigned cell, unsigned& column, unsigned& row);
    bool GetCellRightBottomSeparatorIndex(unsigned cell, unsigned& column, unsigned& row);
    int FindCellBySeparatorIndex(unsigned column, unsigned row);
    // The cell covering grid slot (column, row), -1 for none.
    int CheckLeftTopPointInCell(unsigned column, unsigned row);

    void InsertNewCell(boost::shared_ptr<CTableCell> cell);
    // After every separator at the same position.
    void InsertNewSeperator(boost::shared_ptr<CVerticalSeperator> seperator);
    // Before the first lower one; appended when there is none.
    void InsertNewSeperator(boost::shared_ptr<CHorizontalSeperator> seperator);

    // A position as the saved form holds it: whole hundredths.
    static double SavedPosition(double position);
    // Every line moved to the position a read of the saved form gives it,
    // the contents laid out again when one moved: the model is then the
    // one a reopen makes, and its saved form reads back to the same text.
    void HoldToSavedPositions();
    // Saved form: cell elements, brush definitions, "st_tableset"
    // attributes. The lines are held to the saved positions first.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer);
    void SaveBrushToXML(IORVANXMLWriter* writer) const;
    void SavePropertyToXML(IORVANXMLWriter* writer) const;
    void LoadPropertyFromXML(TiXmlElement* element);
    // Rebuilds the grid from the cell elements of a table element, into a
    // model made with 0 rows and columns. E_INVALIDARG without cell
    // elements, with more than GetMaxCells() of them, or when the cells do
    // not close into a grid.
    HRESULT LoadFromXML(TiXmlElement* table, ITempFileManager* workingSet);
    // The selected cells as a table element of their own.
    void SaveSelectedCellsToXMLAsTable(XSAVE flavour, IORVANXMLWriter* writer);
    HRESULT CloneSelectedAsTable(IAnnotation4Base** result, ITempFileManager* workingSet);
    // The web export's "style" of a slot no cell covers.
    void WriteBlankAreaAttribute(unsigned column, unsigned row, IORVANXMLWriter* writer);

    // Selection: the cells' selected flags. Lists are cell indices, in
    // cell order.
    void UnselectAll();
    // Indices that name no cell are ignored.
    void SelectCells(const CAtlArray<int>& list);
    // True for a table without cells.
    bool IsAllCellSelected();
    // Throws for an index out of range.
    bool IsSelectedCell(int index);
    int GetSelCount() const;
    // The n-th selected cell in cell order; empty when fewer are selected.
    boost::shared_ptr<CTableCell> GetSelItem(int n) const;
    int GetSelItemIndex(int n);
    void GetAllSelectCellsIndex(CAtlArray<int>& out);
    // Appends the identifier (property 7, -1 when unanswered) of each
    // selected cell's content; empty cells add nothing.
    void GetSelectedAnnotationIDs(CAtlArray<ANNOTATION_ID>& out);
    // Appends the cells the rectangle (at least 1 x 1) overlaps; true when
    // that set differs from the selection. The selection stays.
    bool GetCells(const RectF& rect, CAtlArray<int>& out);
    // The drop target becomes the cell under the point (-1 for none); true
    // when it changed.
    bool ShowDropFeedback(PointF point);
    void HideDropFeedback();

    // Cells sharing the side's separator object and meeting along it.
    bool QueryUpperNeighbors(int index, CAtlArray<int>& out) const;
    bool QueryLowerNeighbors(int index, CAtlArray<int>& out) const;
    bool QueryLeftNeighbors(int index, CAtlArray<int>& out) const;
    bool QueryRightNeighbors(int index, CAtlArray<int>& out) const;
    // The cell an arrow key reaches from the cell, -1 for none.
    int GetMoveUpCell(int index) const;
    int GetMoveDownCell(int index) const;
    // Move the selection; true when it moved.
    bool MoveUp();
    bool MoveDown();
    bool MoveNext();
    bool MovePrev();

    // The cell's answers; false or -1 for an index out of range.
    bool IsTextContent(int index) const;
    bool IsTextInShapeContent(int index) const;
    int GetCellContentType(int index) const;
    bool QueryCellLink(int index, CAtlString& link, CAtlString& sound, ANNOTATION_ID& id) const;

    // Shading: a cell whose shown flag is false is covered.
    void SetShow(bool shown);
    void SetSelCellsShow(bool shown);
    void QueryShowState(TABLE_SHOW_STATE& state) const;
    // Always true; TABLE_SHOW_NONE without a selection.
    bool QuerySelCellsShowState(TABLE_SHOW_STATE& state) const;
    // False, TABLE_SHOW_NONE, without a cell under the point.
    bool QueryShowStateAtPoint(PointF point, TABLE_SHOW_STATE& state) const;
    // Lifts the shade of the cell under the point.
    void SetShowAtPoint(PointF point);

    // Property protocol: settings go to the selected cells, or without a
    // selection to the table's default and every cell; shaded cells take
    // only the all-cells record (83). Line settings belong to the table.
    HRESULT GetProperty(CAnnProp* property);
    HRESULT PutProperty(const CAnnProp& property, bool withFont);
    // The selected cells' contents' answer; S_FALSE (record marked
    // invalid) when they differ.
    HRESULT GetSelectedItemsProperty(CAnnProp* property);
    // The record owns the per-cell copies it receives.
    void FillBasicPropertyInformation(CTableBasicProperties** record);
    void SetBasicPropertyInformation(CTableBasicProperties* record);
    // Every cell takes the table's default cell property and outline.
    void ApplyDefaultProperty();
    // Brings the cell's cached fill brush in line with its fill.
    void UpdateCachedBrush(int index);
    // Fills, contents clipped to their cells, shades, selection tint, the
    // drop frame, then the grid lines with one pen. flag goes to the
    // contents; scale sizes the shade mark.
    void Draw(const boost::shared_ptr<GXGraphicsContext>& context, bool flag, float scale);

    // Structure edits. Lists are cell indices in ascending cell order;
    // operations that also read the selection act only when the list is
    // the selection (false or no change otherwise). Predicates throw the
    // cell list's std::out_of_range for an index outside the table.
    // Bounds are left, top, right, bottom; outputs stay without a cell.
    void FindSelectionBounds(boost::shared_ptr<CVerticalSeperator>* left,
        boost::shared_ptr<CHorizontalSeperator>* top, boost::shared_ptr<CVerticalSeperator>* right,
        boost::shared_ptr<CHorizontalSeperator>* bottom) const;
    bool FindCellBounds(const CAtlArray<int>& list, boost::shared_ptr<CVerticalSeperator>* left,
        boost::shared_ptr<CHorizontalSeperator>* top, boost::shared_ptr<CVerticalSeperator>* right,
        boost::shared_ptr<CHorizontalSeperator>* bottom) const;
    bool IsRectangularArea(const CAtlArray<int>& list) const;
    // The listed cells hang together; false for an empty list.
    bool IsSingleBlock(const CAtlArray<int>& list) const;
    // False for a table without cells.
    bool IsCellUnited() const;
    bool CanMergeCells(const CAtlArray<int>& list) const;
    // The selected block becomes its top-left cell; the others' contents go.
    void MergeCells(const CAtlArray<int>& list);
    // Counts below 1, or a result of more than GetMaxCells() cells, change
    // nothing; an index outside the table throws before any change.
    void SplitCell(int index, int rows, int columns);

    bool IsRow(const CAtlArray<int>& list) const;
    bool IsColumn(const CAtlArray<int>& list) const;
    bool CanInsertRow(const CAtlArray<int>& list) const;
    bool CanInsertColumn(const CAtlArray<int>& list) const;
    // Lists out of order, with an index outside the table, or that would
    // pass GetMaxCells() change nothing; so does an insert (or a doubling)
    // that would turn a cell inside out (a partial line left behind).
    void InsertRow(const CAtlArray<int>& list);
    void InsertColumn(const CAtlArray<int>& list);
    void DoubleCellHeight(int index);
    void DoubleCellWidth(int index);
    bool CanDeleteRow(const CAtlArray<int>& list) const;
    bool CanDeleteColumn(const CAtlArray<int>& list) const;
    // Nothing unless the list is the selection and CanDeleteRow
    // (CanDeleteColumn) holds.
    void DeleteRow(const CAtlArray<int>& list);
    void DeleteColumn(const CAtlArray<int>& list);

    // End points of the line under the point and the range it may be
    // dragged in; E_INVALIDARG without a line or for a point not finite.
    HRESULT GetSeperatorLimits(PointF point, PointF& first, PointF& second, PointF& minimum, PointF& maximum);
    // Unclamped (the caller clamps with the limits); targets not finite, or
    // that would put a line outside the finite range, change nothing.
    void MoveSeperator(PointF from, PointF to);
    void RecalculateCellHeightsAfterSeperatorMove(boost::shared_ptr<CVerticalSeperator> seperator);
    // Joins collinear lines (within 5) that meet end to end.
    void CombineRelatedSeperators();
    void ReplaceHorizontalLine(const boost::shared_ptr<CHorizontalSeperator>& from,
        const boost::shared_ptr<CHorizontalSeperator>& to);
    void ReplaceVerticalLine(
        const boost::shared_ptr<CVerticalSeperator>& from, const boost::shared_ptr<CVerticalSeperator>& to);
    void RemoveSeperator(const boost::shared_ptr<CHorizontalSeperator>& seperator);
    void RemoveSeperator(const boost::shared_ptr<CVerticalSeperator>& seperator);
    // A distance that is not finite changes nothing.
    void SetHorizontalLineSameDistance(float distance, bool adjust);
    void SetVerticalLineSameDistance(float distance, bool adjust);
    void MakeAllCellsSameHeight();
    void MakeAllCellsSameWidth();
    void MakeAllCellsSameSize();
    bool IsAllCellsSameHeight() const;
    bool IsAllCellsSameWidth() const;

    // The rest must stay one block and not be empty.
    bool CanRemoveCells(const CAtlArray<int>& list) const;
    // Nothing unless CanRemoveCells holds and the list is strictly
    // ascending inside the table; the lines are rebuilt from the remaining
    // cells as a read does.
    void RemoveCells(const CAtlArray<int>& list);

    // A frozen copy of grid, cells and caches with one reference for the
    // caller.
    CTableSnapshot* GetTableSnapshot();
    // The model becomes equal to the snapshot, on separators of its own;
    // the snapshot is left as it was and can be restored again.
    void RestoreTableSnapshot(CTableSnapshot* snapshot);

    // The most cells a table is made or read with: every cell is tested
    // against every grid line while a table is read.
    static size_t GetMaxCells();
    static void SetMaxCells(size_t count);

    CBasicTableProperty m_TableProperty;
    CAtlArray<boost::shared_ptr<CVerticalSeperator>> m_VerticalSeperators;
    CAtlArray<boost::shared_ptr<CHorizontalSeperator>> m_HorizontalSeperators;
    CAtlArray<boost::shared_ptr<CTableCell>> m_Cells;
    ITempFileManager* m_TempFileManager = nullptr;
    CAtlArray<GXBrushConfigure> m_BrushConfigs;
    CAtlArray<boost::shared_ptr<GXBrush>> m_Brushes;
    int m_DropFeedbackCell = -1;

private:
    // RewrapCellContent without the layout: true when the cell's row grew,
    // so that every content must be fitted again.
    bool RewrapAndGrow(int index, bool* rowHeightChanged);
    void TakeContentFont(int index);
    void AttachContent(IAnnotation4Base* content, IRedrawAdvise* advise, IAppWindowInformation* window);
    void DropInto(int index, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo,
        CAtlArray<int>* changedCells, IRedrawAdvise* advise, IAppWindowInformation* window, bool refitOthers);
    // The selected cells, or all cells without a selection.
    void FlashCommandCells(CAtlArray<int>& cells) const;
    // Appends the cell's fill and its brush to the drawing caches at index.
    void InsertBrushCache(size_t index, const CTableCell& cell);
    int CountSelectedCells() const;
    HRESULT PutCellsProperty(const CAnnProp& property, bool withFont);
    void DrawCell(GXGraphicsContext& context, const boost::shared_ptr<GXGraphicsContext>& shared, int index,
        bool flag, float scale);
    void DrawGridLines(GXGraphicsContext& context, bool flag);
    // The list holds exactly the selected cells, in cell order.
    bool IsListTheSelection(const CAtlArray<int>& list) const;
    // The steps after the list checks.
    void InsertRowUnchecked(const CAtlArray<int>& list);
    void InsertColumnUnchecked(const CAtlArray<int>& list);
    // A cell and its drawing-cache entries.
    void RemoveCellAt(size_t index);
    // New lines from edge records (sorted, joined, bounded and attached to
    // the cells' stored rectangles). With check, E_INVALIDARG for a line
    // without both bounds or a cell without four sides.
    HRESULT RebuildSeperatorsFromRecords(
        std::vector<SEPCOORDV>& verticals, std::vector<SEPCOORDH>& horizontals, bool check);
    int FindSeperatorIndex(const boost::shared_ptr<CVerticalSeperator>& seperator) const;
    int FindSeperatorIndex(const boost::shared_ptr<CHorizontalSeperator>& seperator) const;

    static size_t s_MaxCells;
};
