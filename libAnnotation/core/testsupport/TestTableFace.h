/*
 * Gives each table call a fixed answer and keeps no state. Calls that return an HRESULT answer
 * E_NOTIMPL, which is a failure code, yes-or-no calls answer false, and calls that return an int
 * answer -1. Output arguments are left as the caller passed them, so they mean nothing unless an
 * override fills them in. A derived test object replaces the calls it needs and should keep
 * related ones, such as counts and contents, in agreement.
 */
#pragma once

// A table face whose operations do nothing, for test objects that only
// need some of them (the cells' contents, as a rule).

#include "CAnnotationArray.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Table.h"

class TestTableFace : public IAnnotation4Table {
public:
    // The four output points are not written, so a caller has to check the result before reading
    // them.
    HRESULT GetSeperatorLimits(PointF, PointF&, PointF&, PointF&, PointF&) override { return E_NOTIMPL; }
    HRESULT MoveSeperator(PointF, PointF) override { return E_NOTIMPL; }
    HRESULT MergeCells(const CAtlArray<int>&) override { return E_NOTIMPL; }
    HRESULT SplitCell(int, int, int) override { return E_NOTIMPL; }
    HRESULT SelectCells(const CAtlArray<int>&) override { return E_NOTIMPL; }
    // The array is not cleared either; indexes already in it stay there.
    bool GetCells(PointF, PointF, CAtlArray<int>&) override { return false; }
    bool GetCellFromPoint(PointF, int*) override { return false; }
    HRESULT UnselectAll() override { return E_NOTIMPL; }
    bool IsAllCellSelected() override { return false; }
    HRESULT GetAllSelectCellsIndex(CAtlArray<int>&) override { return E_NOTIMPL; }
    // Negative, not zero: a signed loop up to it runs no rounds, but converted to unsigned it
    // becomes a huge count.
    int GetSelCount() override { return -1; }
    bool IsRectangular(const CAtlArray<int>&) override { return false; }
    bool IsRow(const CAtlArray<int>&) override { return false; }
    bool IsColumn(const CAtlArray<int>&) override { return false; }
    HRESULT DeleteRow(const CAtlArray<int>&) override { return E_NOTIMPL; }
    HRESULT DeleteColumn(const CAtlArray<int>&) override { return E_NOTIMPL; }
    HRESULT InsertRow(const CAtlArray<int>&) override { return E_NOTIMPL; }
    HRESULT InsertColumn(const CAtlArray<int>&) override { return E_NOTIMPL; }
    bool IsPointOnSelection(PointF) override { return false; }
    int FindCell(PointF) const override { return -1; }
    // The object is not stored and no reference is taken, so its ownership stays as it was.
    int SetCellContent(int, IAnnotation4Base*) override { return -1; }
    // The same value for whatever cell and colour are passed; no colour is remembered.
    unsigned int SetCellFillColor(int, unsigned int) override { return 0x00FFFFFF; }
    HRESULT CloneSelectedAsTable(IAnnotation4Base**) override { return E_NOTIMPL; }
    // The annotations stay in the caller's array and no undo record is added, so there is nothing
    // to roll back after this call or DropAnnotationsAt.
    HRESULT DropAnnotations(PointF, CAnnotationArray&, CAtlArray<CTableDropUndo>&, CAtlArray<int>*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DropAnnotationsAt(int, CAnnotationArray&, CAtlArray<CTableDropUndo>&, CAtlArray<int>*) override
    {
        return E_NOTIMPL;
    }
    // Returns an empty pointer and writes neither the rectangle nor the index, so the pointer must
    // be tested first.
    CComPtr<IAnnotation4Base> StartEditingText(RectF*, int*) override { return CComPtr<IAnnotation4Base>(); }
    int ReplaceAnnotation(CComPtr<IAnnotation4Base>, CComPtr<IAnnotation4Base>) override { return -1; }
    HRESULT GetSelectedItemsProperty(CAnnProp*) override { return E_NOTIMPL; }
    HRESULT GetSelectedAnnotationIDs(CAtlArray<ANNOTATION_ID>&) override { return E_NOTIMPL; }
    bool ShowDropFeedback(PointF) override { return false; }
    HRESULT HideDropFeedback() override { return E_NOTIMPL; }
    // There is no snapshot to hand out and RestoreTableSnapshot refuses whatever it is given, so a
    // test of undo needs to override both.
    IUnknown* GetTableSnapshot() override { return nullptr; }
    HRESULT RestoreTableSnapshot(IUnknown*) override { return E_NOTIMPL; }
    bool IsTextContent(int) const override { return false; }
    bool IsTextInShapeContent(int) const override { return false; }
    int GetCellContentType(int) const override { return -1; }
    HRESULT SetShow(bool) override { return E_NOTIMPL; }
    HRESULT SetSelCellsShow(bool) override { return E_NOTIMPL; }
    HRESULT QueryShowState(tagTABLE_SHOW_STATE&) const override { return E_NOTIMPL; }
    bool QuerySelCellsShowState(tagTABLE_SHOW_STATE&) const override { return false; }
    bool QueryShowStateAtPoint(PointF, tagTABLE_SHOW_STATE&) const override { return false; }
    HRESULT SetShowAtPoint(PointF) override { return E_NOTIMPL; }
    // The Can questions agree with the operations: each says no, and the matching call returns
    // E_NOTIMPL.
    bool CanRemoveCells(const CAtlArray<int>&) const override { return false; }
    HRESULT RemoveCells(const CAtlArray<int>&) override { return E_NOTIMPL; }
    bool CanMergeCells(const CAtlArray<int>&) const override { return false; }
    bool CanSplitCells(const CAtlArray<int>&) const override { return false; }
    bool CanInsertRow(const CAtlArray<int>&) const override { return false; }
    bool CanInsertColumn(const CAtlArray<int>&) const override { return false; }
    bool CanDeleteRow(const CAtlArray<int>&) const override { return false; }
    bool CanDeleteColumn(const CAtlArray<int>&) const override { return false; }
    bool QueryCellLink(int, CAtlString&, CAtlString&, ANNOTATION_ID&) const override { return false; }
    // Like the raw rows and columns, -1 here describes no usable grid; a test object with cells
    // should override the count along with GetCellContent.
    int GetCellCount() const override { return -1; }
    int GetRawRows() const override { return -1; }
    int GetRawColumns() const override { return -1; }
    bool GetCellBoundingBox(int, float&, float&, float&, float&) const override { return false; }
    bool GetGridBoundingBox(int, int, float&, float&, float&, float&) const override { return false; }
    // The output pointer isn't set to null, so a caller that ignores the false would read whatever
    // it held before.
    bool GetCellContent(int, IAnnotation4Base**) const override { return false; }
    void HookUpControls(IAppWindowInformation*) override { }
    void UnhookControls() override { }
    bool QuerySelectedCellsFlashContentState(bool&, bool&, bool&) const override { return false; }
    void IssueFlashCommand(eFlashCmd) override { }
    bool IsCellUnited() override { return false; }
    HRESULT SelfAdjust() override { return E_NOTIMPL; }
    // A loop that steps until a move fails ends at its first call, in each of the four directions.
    bool MoveNext() override { return false; }
    bool MovePrev() override { return false; }
    bool MoveUp() override { return false; }
    bool MoveDown() override { return false; }
    HRESULT MakeAllCellsSameSize() override { return E_NOTIMPL; }
    HRESULT MakeAllCellsSameHeight() override { return E_NOTIMPL; }
    HRESULT MakeAllCellsSameWidth() override { return E_NOTIMPL; }
    // False even though there are no cells that could differ, so don't read it as proof of unequal
    // heights; the width question is the same.
    bool IsAllCellsSameHeight() const override { return false; }
    bool IsAllCellsSameWidth() const override { return false; }
};
