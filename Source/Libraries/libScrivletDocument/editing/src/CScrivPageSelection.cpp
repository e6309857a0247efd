#include "CScrivPageSelection.h"

#include "IAnnotation4Base.h"
#include "IAnnotation4Table.h"

CScrivPageSelection::CScrivPageSelection(CScrivPageController* controller, POINTER_ID owner)
{
    // not built yet
}

CScrivPageSelection::~CScrivPageSelection() = default;

void CScrivPageSelection::UnselectAll(bool notify)
{
    // not built yet
}

long CScrivPageSelection::SelectAll()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::SelectAllLocked()
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageSelection::DeselectTable()
{
    // not built yet
}

void CScrivPageSelection::AddSelection(IAnnotation4Base* object, SELECTION_ID set)
{
    // not built yet
}

void CScrivPageSelection::AddSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // not built yet
}

void CScrivPageSelection::AddSelection(const CAtlArray<ANNOTATION_ID>& ids, SELECTION_ID set, bool flag)
{
    // not built yet
}

bool CScrivPageSelection::AreAnnotationsAlreadySelected(const CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return false;
}

void CScrivPageSelection::RemoveSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // not built yet
}

void CScrivPageSelection::RemoveSelection(IAnnotation4Base* object)
{
    // not built yet
}

void CScrivPageSelection::MarkAsFirstSet(bool first)
{
    // not built yet
}

bool CScrivPageSelection::IsFirstSetInSelectionSets()
{
    // not built yet
    return false;
}

POINTER_ID& CScrivPageSelection::GetSelectionPointerID()
{
    // not built yet
    return m_owner;
}

void CScrivPageSelection::GetSelection(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
}

unsigned CScrivPageSelection::GetCount()
{
    // not built yet
    return 0;
}

ANNOTATION_ID CScrivPageSelection::GetIDAt(unsigned index)
{
    // not built yet
    return 0xFFFFFFFFu;
}

CComPtr<IAnnotation4Base> CScrivPageSelection::GetAt(unsigned index)
{
    // not built yet
    return {};
}

bool CScrivPageSelection::IsSelected(ANNOTATION_ID id)
{
    // not built yet
    return false;
}

void CScrivPageSelection::GetSelectedTextAnnotations(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
}

void CScrivPageSelection::GetSelectedAnnotationTypes(CAtlArray<ANNOTATION_TYPE>& types)
{
    // not built yet
}

CComPtr<IAnnotation4Base> CScrivPageSelection::GetFirstSelectedTextAnnotations()
{
    // not built yet
    return {};
}

HRESULT CScrivPageSelection::GetSelectedItemsProperty(CAnnProp* property)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivPageSelection::GetAnnotationProperty(ANNOTATION_ID id, CAnnProp* property)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::IsLockedSelection(int mode, bool flag)
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsClonerSelection()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasGroupedItems()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasTextAnnotations()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasRasterImageAnnotations()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanRecognize()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanRecognizeTable()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanMoveToBack()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanMoveForward()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanMoveBackward()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanMoveToFront()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanUngroup()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanGroup()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::EnsureTableSelection()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanRecognizeMathInk()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanGenerateTable()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanGenerateGraph()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanDisconnect()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanConnect()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanDoMathAction(int action)
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanDoDeveloperAction(const CAtlString& action)
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoDeveloperAction(const CAtlString& action)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::IsSafeToCopy()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanDuplicateQuestionParts()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::CanDeleteQuestionParts()
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoVerticalAlignLeft()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoVerticalAlignRight()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoVerticalAlignCenter()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoHorizontalAlignTop()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoHorizontalAlignCenter()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoHorizontalAlignBottom()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoHorizontalDistribution()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoVerticalDistribution()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoConvertToQuestionChoice()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoGroup()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoUngroup()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoDelete()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoMoveToFront()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoMoveToBack()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoMoveForward()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoMoveBackward()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoClone(const boost::shared_ptr<ITempFileManager>& workingSet)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoTinyMoveWithArrowKeys(int dx, int dy)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoPutSelectedItemsProperty(const CAnnProp& property, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoPutSelectedItemsProperties(
    CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoPutSelectedItemsLinkProperties(
    const CAtlString& link, int launchType, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoPutSelectedItemsTextProperties(
    CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::IsOnlyFlashAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsOnlyVideoAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsOnlyNoPropertyAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasSoundAndObjectLaunchAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasFlashAnnotationsOrPanel()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasVideoAnnotations()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasFlashOrVideoAnnotations()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasLinkAndObjectLaunchAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsAnimatedGif(unsigned index)
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasLearningObjectAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasDownloadAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasUnsupportedQuestionPartAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasQuestionPartAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasConnectionEndPoint()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasConnection()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsShapeDivisionAllowed()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsVertexDisplayAllowed()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsPolygonShapeSelected(int sides)
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsTableSelection()
{
    // not built yet
    return false;
}

CComPtr<IAnnotation4Table> CScrivPageSelection::GetTableSelection(CAtlArray<int>* cells)
{
    // not built yet
    return {};
}

void CScrivPageSelection::SetTableSelection(IAnnotation4Table* table, const CAtlArray<int>& cells)
{
    // not built yet
}

void CScrivPageSelection::SetTableSelection(IAnnotation4Table* table, int cell)
{
    // not built yet
}

void CScrivPageSelection::ResetTableSection()
{
    // not built yet
}

long CScrivPageSelection::DeleteTableRow()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DeleteTableColumn()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::InsertTableRow()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::InsertTableColumn()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::SplitTableCell(int rows, int columns)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::MergeTableCells()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::RemoveTableCells()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::SetTableCellColor(unsigned colour)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::QueryTableShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings)
{
    // not built yet
    return false;
}

bool CScrivPageSelection::QueryTableSelCellsShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings) const
{
    // not built yet
    return false;
}

long CScrivPageSelection::SetTableShow(bool show)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::SetTableSelCellsShow(bool show)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::IssueFlashCommand(eFlashCmd command)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::QuerySelectedCellsFlashContentState(bool& first, bool& second, bool& third) const
{
    // not built yet
    return false;
}

bool CScrivPageSelection::QueryTableAdjustableState(bool& first, bool& second) const
{
    // not built yet
    return false;
}

void CScrivPageSelection::SetCurrentZoom(float zoom)
{
    // not built yet
}

float CScrivPageSelection::GetCurrentZoom()
{
    // not built yet
    return 0;
}

void CScrivPageSelection::SelectBackground()
{
    // not built yet
}

bool CScrivPageSelection::IsBackgroundSelected()
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoPlaceRecognizedTable(
    CComPtr<IAnnotation4Base>& table, boost::shared_ptr<ITableRecognizer>& recognizer)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::HasThemeTextAnnotation()
{
    // not built yet
    return false;
}

void CScrivPageSelection::SetSelectionNotificationsEnabled(bool enabled)
{
    // not built yet
}

bool CScrivPageSelection::ShouldSendSelectionNotifications()
{
    // not built yet
    return false;
}

void CScrivPageSelection::SendSelectionNotification()
{
    // not built yet
}

bool CScrivPageSelection::IsTableSelectionCopyable()
{
    // not built yet
    return false;
}

long CScrivPageSelection::MakeAllCellsSameSize()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::MakeAllCellsSameHeight()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::MakeAllCellsSameWidth()
{
    // not built yet
    return E_NOTIMPL;
}

POINTER_ID CScrivPageSelection::GetPointerID() const
{
    // not built yet
    return {};
}

POINTER_ID CScrivPageSelection::GetSelectedItemSelectorPointerID(unsigned index)
{
    // not built yet
    return {};
}

long CScrivPageSelection::RecognizeMathInk(bool recognize)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::AddOrRemoveConnections(SELECTION_ID set, bool add)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoGenerateGraph()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoGenerateTable()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoDisconnect()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoConnect()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::PerformMathAction(int action)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DisconnectGraphFrom(
    CComPtr<IAnnotation4Base>& graph, CComPtr<IAnnotation4Base>& object)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::CanRecognizeContent2GraphTable()
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoGraphTableContentRecognition()
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::HasMathToolAnnotation()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::HasTableAnnotation()
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoReflectShape(IScrivPageSelection::Axis axis)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::IsOnly3DAnns()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsOnlyAnimatable3DAnn()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsNo3DAnn()
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoAnn3DResetRotation()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoAnn3DRotateAroundHorizontal()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoAnn3DRotateAroundVertical()
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::Has3DAnnotation()
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoAnn3DSceneExplorationBegin()
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageSelection::CanDisguiseSelection()
{
    // not built yet
    return false;
}

bool CScrivPageSelection::IsDisguisedSelection()
{
    // not built yet
    return false;
}

long CScrivPageSelection::DoAnnotationDisguise(bool disguise)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoAnnotationChangeDisguise(bool first, bool second)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoPlayPauseAnimation()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageSelection::DoResetAnimation()
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageSelection::AddOwnSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // not built yet
}

void CScrivPageSelection::RemoveOwnSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // not built yet
}

void CScrivPageSelection::InvalidateAnnotation(ANNOTATION_ID id)
{
    // not built yet
}
