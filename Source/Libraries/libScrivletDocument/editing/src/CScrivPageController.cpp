#include "CScrivPageController.h"

#include "IAnnotation4Base.h"
#include "IScrivPageSelection.h"

CScrivPageController::CScrivPageController(
    CScrivletDocument* document, const boost::shared_ptr<CScrivPageModel>& model)
{
    // not built yet
}

CScrivPageController::~CScrivPageController() = default;

void CScrivPageController::AddSelection(ANNOTATION_ID id, POINTER_ID pointer, SELECTION_ID set, bool firstSet)
{
    // not built yet
}

void CScrivPageController::AddSelection(
    const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, SELECTION_ID set, bool firstSet)
{
    // not built yet
}

void CScrivPageController::RemoveSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // not built yet
}

void CScrivPageController::RemoveSelectionInTheSameSet(const CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
}

void CScrivPageController::RemoveSelectionByInputType(POINTER_ID pointer)
{
    // not built yet
}

void CScrivPageController::DeselectNonMarqueeingOrManipulatedSets(INPUT_ID input)
{
    // not built yet
}

void CScrivPageController::SetSelectionBeingManipulated(SELECTION_ID set, POINTER_ID pointer)
{
    // not built yet
}

void CScrivPageController::ClearSelectionBeingManipulated(SELECTION_ID set)
{
    // not built yet
}

void CScrivPageController::ClearSelectionBeingManipulated(POINTER_ID pointer)
{
    // not built yet
}

bool CScrivPageController::SelectionIsBeingManipulated(SELECTION_ID set)
{
    // not built yet
    return false;
}

SELECTION_ID CScrivPageController::GetSelectionIDManipulatedBy(POINTER_ID pointer)
{
    // not built yet
    return {};
}

POINTER_ID CScrivPageController::GetPointerIDManipulating(SELECTION_ID set)
{
    // not built yet
    return {};
}

void CScrivPageController::ResetManipulationMaps()
{
    // not built yet
}

void CScrivPageController::SetAnnotationIsBeingManipulated(
    POINTER_ID pointer, CComPtr<IAnnotation4Base> object)
{
    // not built yet
}

void CScrivPageController::ClearAnnotationBeingManipulated(POINTER_ID pointer)
{
    // not built yet
}

void CScrivPageController::ClearAnnotationBeingManipulated(CComPtr<IAnnotation4Base> object)
{
    // not built yet
}

bool CScrivPageController::AnnotationIsBeingManipulated(CComPtr<IAnnotation4Base> object)
{
    // not built yet
    return false;
}

POINTER_ID CScrivPageController::GetPointerManipulatingAnnotation(CComPtr<IAnnotation4Base> object)
{
    // not built yet
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageController::PointerIDIsManipulating(POINTER_ID pointer)
{
    // not built yet
    return {};
}

const std::map<POINTER_ID, CComPtr<IAnnotation4Base>>&
CScrivPageController::GetAnnotationsBeingManipulatedMap()
{
    // not built yet
    return m_annotationsBeingManipulated;
}

SELECTION_ID CScrivPageController::FindBestPossibleSelectionId(POINTER_ID pointer)
{
    // not built yet
    return {};
}

void CScrivPageController::AddToExistingSelectionSet(SELECTION_ID& set, POINTER_ID pointer, ANNOTATION_ID id)
{
    // not built yet
}

SELECTION_ID CScrivPageController::MarqueeSelectBegin()
{
    // not built yet
    return {};
}

void CScrivPageController::MarqueeSelectEnd(SELECTION_ID set)
{
    // not built yet
}

bool CScrivPageController::IsMarqueeSelecting(SELECTION_ID set)
{
    // not built yet
    return false;
}

unsigned CScrivPageController::GetMarqueeCount()
{
    // not built yet
    return 0;
}

SELECTION_ID CScrivPageController::GetMarqueeSelectionIDAt(unsigned index)
{
    // not built yet
    return {};
}

bool CScrivPageController::SwitchSelectionOwner(
    CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, const CComPtr<IAnnotation4Base>& owner)
{
    // not built yet
    return false;
}

long CScrivPageController::AddToForeground(
    ANNOTATION_ID id, unsigned index, const CStringProp* property, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageController::RemoveFromForeground(ANNOTATION_ID id, const POINTER_ID& pointer)
{
    // not built yet
}

long CScrivPageController::DoMoveToBack(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoMoveToFront(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoMoveBackward(CAtlArray<ANNOTATION_ID>& ids, int steps)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoMoveForward(CAtlArray<ANNOTATION_ID>& ids, int steps)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::AddGroupableWritingToPage(ANNOTATION_ID id, POINTER_ID pointer)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageController::ForceGroupableWritingFinish(POINTER_ID pointer)
{
    // not built yet
}

long CScrivPageController::DoEraseCircleInForegroundList(PointF centre, float radius)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoErasePolygonInForegroundList(const PointF* polygon)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoEraseRegionInForegroundList(GXRegion& region)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageController::CleanupEraserMess(float zoom)
{
    // not built yet
}

void CScrivPageController::ClearAllExceptTemplateAndLocked()
{
    // not built yet
}

void CScrivPageController::ClearInk()
{
    // not built yet
}

long CScrivPageController::PutAnnotationProperty(
    ANNOTATION_ID id, const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PutAnnotationProperties(
    ANNOTATION_ID id, CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::MirrorAnnotations(
    CAtlArray<ANNOTATION_ID>& ids, PROPERTYID property, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ReplaceAnnotation(
    ANNOTATION_ID id, ANNOTATION_ID newId, ANNOTATION_ID parent, bool notify, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DeltaRotation(ANNOTATION_ID id, float delta, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PutPosition(ANNOTATION_ID id, RectF position, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PutRotation(
    ANNOTATION_ID id, float angle, const POINTER_ID& pointer, PointF* centre)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PutAnnotationOrder(const CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PutAnnotationsErased(
    const CAtlArray<ANNOTATION_ID>& ids, const CAtlArray<tagErasedAnnotationInfo>& records)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::OffsetAnnotation(
    ANNOTATION_ID id, float dx, float dy, float zoom, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

ANNOTATION_ID CScrivPageController::ReplaceImageFile(ANNOTATION_ID id, const COrvanFilePath& file)
{
    // not built yet
    return 0xFFFFFFFFu;
}

long CScrivPageController::UngroupForegroundAnnotation(
    ANNOTATION_ID group, CAtlArray<ANNOTATION_ID>& members, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

ANNOTATION_ID CScrivPageController::DoConvertSavedAnnotationToQuestionChoice(const CAtlString& guid,
    boost::shared_ptr<CQuestionChoice> choice, bool flag, E_CORRECTNESS correctness, CAtlString label,
    int index)
{
    // not built yet
    return 0xFFFFFFFFu;
}

ANNOTATION_ID CScrivPageController::DoConvertToQuestionChoice(ANNOTATION_ID id)
{
    // not built yet
    return 0xFFFFFFFFu;
}

long CScrivPageController::DoGroup(
    CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& groups, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

ANNOTATION_ID CScrivPageController::AddToMasterList(IAnnotation4Base* object, bool newId)
{
    // not built yet
    return 0xFFFFFFFFu;
}

long CScrivPageController::SetBackgroundColor(unsigned colour)
{
    // not built yet
    return E_NOTIMPL;
}

unsigned CScrivPageController::GetBackgroundColor()
{
    // not built yet
    return 0;
}

long CScrivPageController::SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetPageName(const CAtlString& name)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetScreenShade(CRect shade, unsigned state, bool notify)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetPageHeight(int height)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ReadPageFromXML(TiXmlElement* element)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::LoadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PositionObjectsAtEndOfMove(PointF point, CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetQuestionAttributes(
    ANNOTATION_ID id, const boost::shared_ptr<const CQuestionAttributes>& attributes)
{
    // not built yet
    return E_NOTIMPL;
}

PAGE_ID CScrivPageController::GetUniquePageID()
{
    // not built yet
    return {};
}

CAtlString CScrivPageController::GetXmlId()
{
    // not built yet
    return {};
}

long CScrivPageController::MergeForegroundAnnotations(
    const CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& merged)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::FixQuestion(bool repair)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageController::RenumberQuestions(const CAtlString& label)
{
    // not built yet
}

HRESULT CScrivPageController::CreateQuestion(const CAtlStringA& questionXml, CFontInfo* font, bool junior)
{
    // not built yet
    return E_NOTIMPL;
}

ANNOTATION_ID CScrivPageController::AddQuestionChoice(
    const CFontInfo* font, const CAtlString& label, bool junior)
{
    // not built yet
    return 0xFFFFFFFFu;
}

long CScrivPageController::RenumberQuestionLabels(bool& changed, bool& numbered)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageController::LockAssessmentPageAnnotations()
{
    // not built yet
}

long CScrivPageController::ReplaceTextAnnotationInsideGroup(ANNOTATION_ID group, ANNOTATION_ID text,
    const CTextPropertiesPtr& properties, ANNOTATION_ID* newGroup, ANNOTATION_ID* newText)
{
    // not built yet
    return E_NOTIMPL;
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelection(POINTER_ID pointer)
{
    // not built yet
    return {};
}

bool CScrivPageController::GetSelSet(ANNOTATION_ID id, CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return false;
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelection(ANNOTATION_ID id)
{
    // not built yet
    return {};
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelectionByInputType(POINTER_ID pointer)
{
    // not built yet
    return {};
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelectionByInputType(INPUT_ID input)
{
    // not built yet
    return {};
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelection(SELECTION_ID set)
{
    // not built yet
    return {};
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetAllUsersPageSelection()
{
    // not built yet
    return {};
}

unsigned CScrivPageController::GetPerPointerSelectionBinCount()
{
    // not built yet
    return 0;
}

void CScrivPageController::GetPerPointerSelectionBinPointerIDs(CAtlArray<POINTER_ID>& pointers)
{
    // not built yet
}

unsigned CScrivPageController::GetPerInputSelectionBinCount()
{
    // not built yet
    return 0;
}

POINTER_ID CScrivPageController::FindSelectionPointerID(ANNOTATION_ID id)
{
    // not built yet
    return {};
}

POINTER_ID CScrivPageController::FindSelectionPointerID(SELECTION_ID set)
{
    // not built yet
    return {};
}

INPUT_ID CScrivPageController::FindSelectionInputID(ANNOTATION_ID id)
{
    // not built yet
    return {};
}

INPUT_ID CScrivPageController::FindSelectionInputID(POINTER_ID pointer)
{
    // not built yet
    return {};
}

INPUT_ID CScrivPageController::FindSelectionInputID(SELECTION_ID set)
{
    // not built yet
    return {};
}

SELECTION_ID CScrivPageController::FindSelectionSetID(ANNOTATION_ID id)
{
    // not built yet
    return {};
}

INPUT_ID CScrivPageController::GetInputId(POINTER_ID pointer)
{
    // not built yet
    return {};
}

std::set<SELECTION_ID> CScrivPageController::FindSelectionSets(INPUT_ID input)
{
    // not built yet
    return {};
}

void CScrivPageController::GetPerInputSelectionBinInputIDs(CAtlArray<INPUT_ID>& inputs)
{
    // not built yet
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetInputSelectionAt(unsigned index)
{
    // not built yet
    return {};
}

unsigned CScrivPageController::GetPerSelectionSetBinCount()
{
    // not built yet
    return 0;
}

void CScrivPageController::GetPerSelectionSetBinSelectionIDs(CAtlArray<SELECTION_ID>& sets)
{
    // not built yet
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetSelectionSetAt(unsigned index)
{
    // not built yet
    return {};
}

bool CScrivPageController::IsDirty()
{
    // not built yet
    return false;
}

void CScrivPageController::ClearDirty()
{
    // not built yet
}

void CScrivPageController::SetDirty(bool dirty)
{
    // not built yet
}

long CScrivPageController::DoVerticalAlignLeft(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoVerticalAlignRight(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoVerticalAlignCenter(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoHorizontalAlignTop(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoHorizontalAlignCenter(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoHorizontalAlignBottom(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoHorizontalDistribution(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DoVerticalDistribution(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ReplaceInTable(
    IAnnotation4Table* table, ANNOTATION_ID id, ANNOTATION_ID newId, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ReplaceTableContent(
    ANNOTATION_ID table, ANNOTATION_ID content, int cell, bool inPlace, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetCellFillColor(ANNOTATION_ID table, int cell, unsigned colour)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PutAnnotationPropertyInTable(IAnnotation4Table* table, ANNOTATION_ID id,
    const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::PutAnnotationPropertiesInTable(IAnnotation4Table* table, ANNOTATION_ID id,
    CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DropOnTable(IAnnotation4Table* table, PointF point, CAnnotationArray& objects,
    CAtlArray<int>* cells, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::MergeTableCells(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DeleteTableRow(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DeleteTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::InsertTableRow(IAnnotation4Table* table, CAtlArray<int>& cells, bool above)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::InsertTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SplitTableCell(IAnnotation4Table* table, int cell, int rows, int columns)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::MoveTableSeperator(IAnnotation4Table* table, PointF from, PointF to)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::RestoreTableLayout(ANNOTATION_ID table, IUnknown* layout)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::RemoveTableCells(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    // not built yet
    return E_NOTIMPL;
}

GXBrushConfigure& CScrivPageController::GetBackgroundBrush()
{
    // not built yet
    return m_backgroundBrush;
}

long CScrivPageController::SetBackgroundBrush(const GXBrushConfigure& brush)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetPageScript(CAtlString script)
{
    // not built yet
    return E_NOTIMPL;
}

CAtlString CScrivPageController::GetPageScript()
{
    // not built yet
    return {};
}

bool CScrivPageController::FindAnnotationsWithProperty(
    const CAnnProp& property, CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return false;
}

long CScrivPageController::SubstituteAnnotation(ANNOTATION_ID id, CComPtr<IAnnotation4Base> object)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetPuzzleHeight(ANNOTATION_ID id, RectF bounds)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::RestorePuzzleHeight(ANNOTATION_ID id)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetOrderingPair(ANNOTATION_ID left, ANNOTATION_ID right)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::SetMatchingPair(ANNOTATION_ID left, ANNOTATION_ID right)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ToggleInteriorAngleDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ToggleSideLengthsDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ToggleVertexDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ToggleVertexPointDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DivideShape(CAtlArray<ANNOTATION_ID>& ids, unsigned parts)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::MakeAllCellsSameSize(IAnnotation4Table* table)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::MakeAllCellsSameHeight(IAnnotation4Table* table, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::MakeAllCellsSameWidth(IAnnotation4Table* table)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::InvokeClearResultsDialog(bool flag)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageController::redrawAnnotations()
{
    // not built yet
}

long CScrivPageController::ClearPageResults(const PAGE_ID& page)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ClearResults(const CAtlString& key)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageController::IsResponseInstalled() const
{
    // not built yet
    return false;
}

void CScrivPageController::RemoveAnnotationFromParentIfOnGraph(
    CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
{
    // not built yet
}

void CScrivPageController::InsertAnnotationToParentIfOnGraph(
    CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
{
    // not built yet
}

bool CScrivPageController::PageHasConnectionCandidateFor(CComPtr<IAnnotation4Base>& object)
{
    // not built yet
    return false;
}

void CScrivPageController::DeselectSelectedTableCells()
{
    // not built yet
}

long CScrivPageController::Put3DRotation(ANNOTATION_ID id, const CAtlStringA& rotation)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::Replace3DObjectLabel(
    ANNOTATION_ID object, ANNOTATION_ID label, int index, bool flag)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::DropLabelOn3DObject(
    IAnnotation3D* object, CAnnotationArray& labels, const PointF& point)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageController::ReadPageFrom_ZWK_or_SVK_File(TiXmlElement* element)
{
    // not built yet
    return E_NOTIMPL;
}
