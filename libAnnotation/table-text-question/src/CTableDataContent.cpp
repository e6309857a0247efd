// Contents of cells: setting, dropping and replacing them, keeping text
// wrapped to its cell and rows tall enough for it, and passing the
// life-cycle calls of interactive contents on.

#include "CTableData.h"

#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFontInfoProp.h"
#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CTableCell.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IFlashAnnotation.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Property 7; -1 when the object does not answer it.
int TableContentIdentifier(IAnnotation4Base* object)
{
    if (!object)
        return -1;
    CLongProp identifier(PROPERTYID(7), -1);
    if (FAILED(object->GetProperty(&identifier)))
        return -1;
    return int(identifier.m_Value);
}

CComPtr<IAnnotation4ActiveContent> TableContentActive(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4ActiveContent> active;
    void* raw = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(UUID_IAnnotation4ActiveContent, &raw)) && raw)
        active.Attach(static_cast<IAnnotation4ActiveContent*>(raw));
    return active;
}

void TableContentRegister(IAnnotation4Base* object, IRedrawAdvise* advise)
{
    if (CComPtr<IAnnotation4ActiveContent> active = TableContentActive(object))
        active->RegisterAppRequest(advise);
}

bool TableContentIsActive(IAnnotation4Base* object)
{
    return TableContentActive(object).p != nullptr;
}

void TableContentHook(IAnnotation4Base* object, IAppWindowInformation* window)
{
    if (!CAnnotationManipulator::IsFlashOrVideoAnnotation(object))
        return;
    if (CComPtr<IFlashAnnotation> flash = CAnnotationManipulator::MakeFlash(object))
        flash->HookUpControls(window);
}

void TableContentUnhook(IAnnotation4Base* object)
{
    if (!CAnnotationManipulator::IsFlashOrVideoAnnotation(object))
        return;
    if (CComPtr<IFlashAnnotation> flash = CAnnotationManipulator::MakeFlash(object))
        flash->UnhookControls();
}

// Calls f on the object when it is active content, else on each child of
// a group that is.
template <class F> void TableContentEachActive(IAnnotation4Base* object, F f)
{
    if (!object)
        return;
    if (TableContentIsActive(object)) {
        f(object);
        return;
    }
    if (CComPtr<IAnnotation4List> group = CAnnotationManipulator::MakeList(object)) {
        for (unsigned int i = 0; i < group->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> child = group->GetSubAnnotationByIndex(i);
            if (TableContentIsActive(child))
                f(child.p);
        }
    }
}

// The rich text of a text content, owned by the caller; null without one.
std::unique_ptr<CTextProperties> TableContentRichText(IAnnotation4Base* object)
{
    CTextPropertiesPtr record;
    if (!object || FAILED(object->GetProperty(&record)))
        return nullptr;
    return std::unique_ptr<CTextProperties>(record.m_pTextProperties);
}

bool TableContentIsText(IAnnotation4Base* object)
{
    return CAnnotationManipulator::IsTextAnnotation(object)
        && !CAnnotationManipulator::IsTextInShapeAnnotation(object);
}

} // namespace

void CTableData::TakeContentFont(int index)
{
    CTableCell& cell = *m_Cells[size_t(index)];
    CFontInfoProp font;
    if (!cell.GetContent() || FAILED(cell.GetContent()->GetProperty(&font)))
        return;
    CBasicCellProperty copy(*cell.GetProperty());
    copy.SetFont(font.m_Value);
    cell.PutProperty(&copy, false);
}

void CTableData::AttachContent(
    IAnnotation4Base* content, IRedrawAdvise* advise, IAppWindowInformation* window)
{
    TableContentEachActive(content, [advise, window](IAnnotation4Base* object) {
        TableContentRegister(object, advise);
        TableContentHook(object, window);
    });
}

int CTableData::SetCellContent(
    int index, IAnnotation4Base* content, IRedrawAdvise* advise, IAppWindowInformation* window)
{
    if (index < 0 || size_t(index) >= m_Cells.GetCount())
        return -1;
    CTableCell& cell = *m_Cells[size_t(index)];
    // Kept alive until the new content is in place.
    CComPtr<IAnnotation4Base> old = cell.GetContent();
    const int result = TableContentIdentifier(old);
    TableContentEachActive(old, [](IAnnotation4Base* object) {
        TableContentRegister(object, nullptr);
        TableContentUnhook(object);
    });
    cell.SetContent(content);
    if (content) {
        AttachContent(content, advise, window);
        if (TableContentIsText(content))
            TakeContentFont(index);
        cell.AdjustContentPosition();
        cell.SetContentProperty(false);
        RewrapCellContent(index, nullptr);
        UpdateCachedBrush(index);
    }
    return result;
}

void CTableData::DropAnnotations(PointF point, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo,
    CAtlArray<int>* changedCells, IRedrawAdvise* advise, IAppWindowInformation* window)
{
    if (objects.GetCount() == 0)
        return;
    const int index = FindCell(point);
    if (index < 0)
        return;
    DropInto(index, objects, undo, changedCells, advise, window, true);
}

void CTableData::DropAnnotationsAt(int index, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo,
    CAtlArray<int>* changedCells, IRedrawAdvise* advise, IAppWindowInformation* window)
{
    // Past the last cell or with nothing to drop: nothing happens.
    if (index < 0 || size_t(index) >= m_Cells.GetCount() || objects.GetCount() == 0)
        return;
    DropInto(index, objects, undo, changedCells, advise, window, false);
}

void CTableData::DropInto(int index, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo,
    CAtlArray<int>* changedCells, IRedrawAdvise* advise, IAppWindowInformation* window, bool refitOthers)
{
    if (changedCells)
        changedCells->Add(index);
    IAnnotation4Base* object = objects[0].p;
    CTableCell& cell = *m_Cells[size_t(index)];
    const ANNOTATION_TYPE type = object ? object->GetAnnotationType() : ANNOTATION_TYPE(0);
    // A table never goes into a cell; neither does a missing object.
    if (object && type != ANNOTATION_TABLE && type != ANNOTATION_GRAPHTABLE) {
        CTableDropUndo record;
        record.m_Cell = index;
        record.m_OldContentId = TableContentIdentifier(cell.GetContent());
        record.m_NewContentId = TableContentIdentifier(object);
        record.m_IsText = type == ANNOTATION_TEXT;
        undo.Add(record);
        // The former content is left registered and hooked: the caller
        // keeps it for undo and detaches it.
        cell.SetContent(object);
        if (type == ANNOTATION_TEXT) {
            object->put_Rotation(0, nullptr);
            cell.AdjustContentPosition();
            RewrapCellContent(index, nullptr);
            TakeContentFont(index);
            if (refitOthers) {
                for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
                    if (int(i) != index && m_Cells[i]->GetContent())
                        RewrapAndGrow(int(i), nullptr);
                }
                AdjustCellContent();
            }
        } else {
            cell.AdjustContentPosition();
            AttachContent(object, advise, window);
        }
    }
    UpdateCachedBrush(index);
}

int CTableData::ReplaceAnnotation(CComPtr<IAnnotation4Base> oldContent, CComPtr<IAnnotation4Base> newContent)
{
    if (!oldContent)
        return -1;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i]->GetContent() == oldContent.p) {
            m_Cells[i]->SetContent(newContent);
            m_Cells[i]->AdjustContentPosition();
            // The cell's text style follows its text, as a read of the
            // saved cell makes it; otherwise a recoloured text reopens
            // with a cell style it never had.
            if (newContent && TableContentIsText(newContent))
                TakeContentFont(int(i));
            return int(i);
        }
    }
    return -1;
}

bool CTableData::RewrapAndGrow(int index, bool* rowHeightChanged)
{
    CTableCell& cell = *m_Cells[size_t(index)];
    IAnnotation4Base* content = cell.GetContent();
    if (!content || !TableContentIsText(content))
        return false;
    const float t = cell.m_BottomSeperator ? cell.m_BottomSeperator->m_Thickness : 0.0f;
    const RectF r = GetCellRect(index);
    std::unique_ptr<CTextProperties> text = TableContentRichText(content);
    if (!text)
        return false;
    std::unique_ptr<CTextProperties> wrapped(CTextHelper::Rewrap(text.get(), r.Width - 6, false));
    if (!wrapped)
        return false;
    content->PutProperty(CTextPropertiesPtr(wrapped.get()));
    const float need = wrapped->GetControlHeight() + 0.5f * wrapped->m_CachedFont.m_Size;
    if (rowHeightChanged && int(need) != int(r.Height - t))
        *rowHeightChanged = true;
    // Rows only grow here, and not for a shortfall within single
    // precision's rounding: a row grown to its need may end a step short
    // of it, and each later layout would move the grid by that step again.
    const float rounding = 8 * FLT_EPSILON * (std::fabs(r.Y) + std::fabs(r.Height));
    if (!(need - r.Height > rounding) || !cell.m_BottomSeperator)
        return false;
    ShiftDown(cell.m_BottomSeperator, need - r.Height);
    return true;
}

void CTableData::RewrapCellContent(int index, bool* rowHeightChanged)
{
    if (index < 0 || size_t(index) >= m_Cells.GetCount())
        return;
    // A grown row moves lines that other cells end at, those before this
    // one in the row and those reaching down into it included: every
    // content is laid out again, as a reopen lays them out in their cells.
    if (RewrapAndGrow(index, rowHeightChanged))
        AdjustCellContent();
    else
        m_Cells[size_t(index)]->AdjustContentPosition();
}

void CTableData::MoveCellContents()
{
    // The contents are laid out once at the end when a row grew, not again
    // for every row that grows; the cells are put in order again first (a
    // row line in pieces moves only from the grown piece on).
    bool grew = false;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i]->GetContent())
            continue;
        if (RewrapAndGrow(int(i), nullptr))
            grew = true;
        else if (!grew)
            m_Cells[i]->AdjustContentPosition();
    }
    if (grew)
        AdjustCells();
}

void CTableData::GetMaxRowHeightByTextContent(unsigned index, float& height)
{
    height = 0;
    if (index >= m_Cells.GetCount() || !m_Cells[index]->m_TopSeperator)
        return;
    const float top = m_Cells[index]->m_TopSeperator->m_Position;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        const CTableCell& cell = *m_Cells[i];
        // Exactly the same row line: a line 0.001 away is another row.
        if (!cell.m_TopSeperator || cell.m_TopSeperator->m_Position != top
            || !TableContentIsText(cell.GetContent()))
            continue;
        std::unique_ptr<CTextProperties> text = TableContentRichText(cell.GetContent());
        if (!text)
            continue;
        const float need = text->GetControlHeight() + 0.5f * text->m_CachedFont.m_Size;
        if (need > height)
            height = need;
    }
}

CComPtr<IAnnotation4Base> CTableData::StartEditingText(RectF* editRect, int* index)
{
    const boost::shared_ptr<CTableCell> cell = GetSelItem(0);
    const int selected = GetSelItemIndex(0);
    if (index)
        *index = selected;
    if (!cell || selected < 0)
        return CComPtr<IAnnotation4Base>();
    if (editRect) {
        RectF r = GetCellRect(selected);
        r.X += 3;
        r.Width -= 6;
        *editRect = r;
    }
    return CComPtr<IAnnotation4Base>(cell->GetContent());
}

void CTableData::GoingOutOfScope()
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (IAnnotation4Base* content = m_Cells[i]->GetContent())
            content->GoingOutOfScope();
    }
}

namespace {

// Calls f on a Flash or video content, or on each such child of a group.
template <class F> void TableContentEachFlash(IAnnotation4Base* content, F f)
{
    if (!content)
        return;
    if (CAnnotationManipulator::IsFlashOrVideoAnnotation(content)) {
        f(content);
        return;
    }
    if (content->GetAnnotationType() != ANNOTATION_COLLECTION)
        return;
    if (CComPtr<IAnnotation4List> group = CAnnotationManipulator::MakeList(content)) {
        for (unsigned int i = 0; i < group->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> child = group->GetSubAnnotationByIndex(i);
            if (CAnnotationManipulator::IsFlashOrVideoAnnotation(child))
                f(child.p);
        }
    }
}

} // namespace

void CTableData::HookUpControls(IAppWindowInformation* window)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i)
        TableContentEachFlash(
            m_Cells[i]->GetContent(), [window](IAnnotation4Base* o) { TableContentHook(o, window); });
}

void CTableData::UnhookControls()
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        TableContentEachFlash(m_Cells[i]->GetContent(), [](IAnnotation4Base* o) {
            TableContentRegister(o, nullptr);
            TableContentUnhook(o);
        });
    }
}

HRESULT CTableData::RegisterAppRequest(IRedrawAdvise* advise)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        IAnnotation4Base* content = m_Cells[i]->GetContent();
        if (!content)
            continue;
        if (content->GetAnnotationType() == ANNOTATION_COLLECTION) {
            if (CComPtr<IAnnotation4List> group = CAnnotationManipulator::MakeList(content)) {
                for (unsigned int c = 0; c < group->GetCount(); ++c) {
                    CComPtr<IAnnotation4Base> child = group->GetSubAnnotationByIndex(c);
                    TableContentRegister(child, advise);
                }
            }
            continue;
        }
        TableContentRegister(content, advise);
    }
    return S_OK;
}

void CTableData::FlashCommandCells(CAtlArray<int>& cells) const
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i]->IsSelected())
            cells.Add(int(i));
    }
    if (cells.GetCount() == 0) {
        for (size_t i = 0; i < m_Cells.GetCount(); ++i)
            cells.Add(int(i));
    }
}

bool CTableData::QuerySelectedCellsFlashContentState(bool& hasFlash, bool& isPlaying, bool& isLooping) const
{
    CAtlArray<int> cells;
    FlashCommandCells(cells);
    for (size_t k = 0; k < cells.GetCount(); ++k) {
        const CTableCell& cell = *m_Cells[size_t(cells[k])];
        IAnnotation4Base* content = cell.GetContent();
        if (!cell.GetShow() || !content || content->GetAnnotationType() != ANNOTATION_FLASH)
            continue;
        hasFlash = true;
        CBoolProp playing(PROPERTYID(43), isPlaying);
        if (SUCCEEDED(content->GetProperty(&playing)))
            isPlaying = playing.m_Value;
        CBoolProp looping(PROPERTYID(44), isLooping);
        if (SUCCEEDED(content->GetProperty(&looping)))
            isLooping = looping.m_Value;
        return true;
    }
    return false;
}

void CTableData::IssueFlashCommand(eFlashCmd command)
{
    CAtlArray<int> cells;
    FlashCommandCells(cells);
    for (size_t k = 0; k < cells.GetCount(); ++k) {
        const CTableCell& cell = *m_Cells[size_t(cells[k])];
        IAnnotation4Base* content = cell.GetContent();
        if (!cell.GetShow() || !content || content->GetAnnotationType() != ANNOTATION_FLASH)
            continue;
        if (CComPtr<IFlashAnnotation> flash = CAnnotationManipulator::MakeFlash(content))
            flash->IssueFlashCommand(command);
    }
}
