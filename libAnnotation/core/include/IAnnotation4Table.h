/*
 * Gives callers an abstract, reference-counted view of a grid whose cells can hold page objects.
 * Control can run in two steps: a page point or the current selection is first turned into cell
 * indices, and that index or list then goes to a query or an edit. Results come back through
 * reference or pointer parameters, with the return value telling whether they may be read. The
 * class has no data members, so selection, contents and drop feedback are state of the
 * implementing object, and one call can change what the next one answers.
 */
#pragma once

// The face of the table object. The table library implements it; the core
// and the page code reach tables only through it. Operations in the order
// of their virtual slots. Lists of cells are cell indices (top, then left),
// as a rule the selection in ascending order; an index that names no cell
// answers false, -1 or E_INVALIDARG and changes nothing.

#include "AnnotationTypes.h"
#include "CAtlArray.h"
#include "CComPtr.h"
#include "CTableDropUndo.h"
#include "IUnknown.h"
#include "PointF.h"
#include "RectF.h"

#include <cstdint>

// Forward declarations are enough because these types appear below only behind pointers,
// references or CComPtr; code that uses their members needs their own headers.
class CAnnProp;
class CAnnotationArray;
class CAtlString;
class IAnnotation4Base;
class IAnnotation4List;
class IAppWindowInformation;
// The fixed int32_t underlying type lets these enums be used before their enumerators are known.
// The full definitions must name the same type, or the build fails.
enum eFlashCmd : int32_t;
enum tagTABLE_SHOW_STATE : int32_t;

// {E60C7EE4-A1EB-4DB7-A6CA-2EDEEC2C22AD}
inline constexpr _GUID UUID_IAnnotation4Table
    = { 0xE60C7EE4, 0xA1EB, 0x4DB7, { 0xA6, 0xCA, 0x2E, 0xDE, 0xEC, 0x2C, 0x22, 0xAD } };

// Callers reach the operations by slot position, so inserting or moving one shifts those after it,
// and users and implementer must then be rebuilt together.
class IAnnotation4Table : public IUnknown {
public:
    ~IAnnotation4Table() override = default;
    // These three override the IUnknown operations and so take no new slots.
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Points are page points unless said otherwise.
    virtual HRESULT GetSeperatorLimits(
        PointF point, PointF& first, PointF& second, PointF& minimum, PointF& maximum)
        = 0;
    virtual HRESULT MoveSeperator(PointF from, PointF to) = 0;
    // Indices follow cell positions, so merging, splitting, inserting or deleting can renumber
    // cells, and a list fetched earlier may then name other cells. In a plain grid of three
    // columns, a new top row raises the index of each older cell by 3.
    virtual HRESULT MergeCells(const CAtlArray<int>& cells) = 0;
    virtual HRESULT SplitCell(int cell, int rows, int columns) = 0;
    virtual HRESULT SelectCells(const CAtlArray<int>& cells) = 0;
    virtual bool GetCells(PointF first, PointF second, CAtlArray<int>& cells) = 0;
    // Takes a page point, whereas FindCell takes a table point, so the same coordinates passed to
    // both can name different cells.
    virtual bool GetCellFromPoint(PointF point, int* cell) = 0;
    virtual HRESULT UnselectAll() = 0;
    virtual bool IsAllCellSelected() = 0;
    virtual HRESULT GetAllSelectCellsIndex(CAtlArray<int>& cells) = 0;
    virtual int GetSelCount() = 0;
    virtual bool IsRectangular(const CAtlArray<int>& cells) = 0;
    virtual bool IsRow(const CAtlArray<int>& cells) = 0;
    virtual bool IsColumn(const CAtlArray<int>& cells) = 0;
    virtual HRESULT DeleteRow(const CAtlArray<int>& cells) = 0;
    virtual HRESULT DeleteColumn(const CAtlArray<int>& cells) = 0;
    virtual HRESULT InsertRow(const CAtlArray<int>& cells) = 0;
    virtual HRESULT InsertColumn(const CAtlArray<int>& cells) = 0;
    virtual bool IsPointOnSelection(PointF point) = 0;
    // A table point; -1 for none.
    virtual int FindCell(PointF point) const = 0;
    // The former content's identifier, -1 for none.
    virtual int SetCellContent(int cell, IAnnotation4Base* content) = 0;
    virtual unsigned int SetCellFillColor(int cell, unsigned int colour) = 0;
    virtual HRESULT CloneSelectedAsTable(IAnnotation4Base** table) = 0;
    virtual HRESULT DropAnnotations(
        PointF point, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo, CAtlArray<int>* cells)
        = 0;
    // Differs from DropAnnotations only in naming the target by index instead of by page point.
    virtual HRESULT DropAnnotationsAt(
        int cell, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo, CAtlArray<int>* cells)
        = 0;
    virtual CComPtr<IAnnotation4Base> StartEditingText(RectF* rect, int* cell) = 0;
    // Taking both objects as CComPtr by value keeps them referenced until the call returns, even
    // if the table lets go of the old content.
    virtual int ReplaceAnnotation(CComPtr<IAnnotation4Base> oldContent, CComPtr<IAnnotation4Base> newContent)
        = 0;
    virtual HRESULT GetSelectedItemsProperty(CAnnProp* property) = 0;
    virtual HRESULT GetSelectedAnnotationIDs(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual bool ShowDropFeedback(PointF point) = 0;
    virtual HRESULT HideDropFeedback() = 0;
    // With one reference for the caller.
    virtual IUnknown* GetTableSnapshot() = 0;
    // By the COM rule for input parameters the caller keeps its reference, so the one obtained
    // from GetTableSnapshot still needs its Release.
    virtual HRESULT RestoreTableSnapshot(IUnknown* snapshot) = 0;
    // Appends the content object of every cell that has one, in cell order,
    // to *list; nothing when list or *list is null.
    virtual HRESULT QuerySubAnnotations(IAnnotation4List** list) = 0;
    virtual bool IsTextContent(int cell) const = 0;
    virtual bool IsTextInShapeContent(int cell) const = 0;
    virtual int GetCellContentType(int cell) const = 0;
    virtual HRESULT SetShow(bool shown) = 0;
    virtual HRESULT SetSelCellsShow(bool shown) = 0;
    virtual HRESULT QueryShowState(tagTABLE_SHOW_STATE& state) const = 0;
    virtual bool QuerySelCellsShowState(tagTABLE_SHOW_STATE& state) const = 0;
    virtual bool QueryShowStateAtPoint(PointF point, tagTABLE_SHOW_STATE& state) const = 0;
    virtual HRESULT SetShowAtPoint(PointF point) = 0;
    // The Can queries are const and take a list, so they can be asked with the list meant for the
    // edit. An edit made in between can make the answer stale.
    virtual bool CanRemoveCells(const CAtlArray<int>& cells) const = 0;
    virtual HRESULT RemoveCells(const CAtlArray<int>& cells) = 0;
    virtual bool CanMergeCells(const CAtlArray<int>& cells) const = 0;
    // Takes a list, while SplitCell works on one cell and also needs the row and column counts,
    // which this query does not see.
    virtual bool CanSplitCells(const CAtlArray<int>& cells) const = 0;
    virtual bool CanInsertRow(const CAtlArray<int>& cells) const = 0;
    virtual bool CanInsertColumn(const CAtlArray<int>& cells) const = 0;
    virtual bool CanDeleteRow(const CAtlArray<int>& cells) const = 0;
    virtual bool CanDeleteColumn(const CAtlArray<int>& cells) const = 0;
    virtual bool QueryCellLink(int cell, CAtlString& link, CAtlString& sound, ANNOTATION_ID& id) const = 0;
    virtual int GetCellCount() const = 0;
    virtual int GetRawRows() const = 0;
    virtual int GetRawColumns() const = 0;
    virtual bool GetCellBoundingBox(int cell, float& x, float& y, float& width, float& height) const = 0;
    virtual bool GetGridBoundingBox(
        int row, int column, float& x, float& y, float& width, float& height) const = 0;
    // Borrowed: no reference is added.
    virtual bool GetCellContent(int cell, IAnnotation4Base** content) const = 0;
    virtual void HookUpControls(IAppWindowInformation* window) = 0;
    virtual void UnhookControls() = 0;
    virtual bool QuerySelectedCellsFlashContentState(
        bool& hasFlash, bool& isPlaying, bool& isLooping) const = 0;
    virtual void IssueFlashCommand(eFlashCmd command) = 0;
    virtual bool IsCellUnited() = 0;
    virtual HRESULT SelfAdjust() = 0;
    virtual bool MoveNext() = 0;
    virtual bool MovePrev() = 0;
    virtual bool MoveUp() = 0;
    virtual bool MoveDown() = 0;
    virtual HRESULT MakeAllCellsSameSize() = 0;
    virtual HRESULT MakeAllCellsSameHeight() = 0;
    virtual HRESULT MakeAllCellsSameWidth() = 0;
    virtual bool IsAllCellsSameHeight() const = 0;
    virtual bool IsAllCellsSameWidth() const = 0;
};
