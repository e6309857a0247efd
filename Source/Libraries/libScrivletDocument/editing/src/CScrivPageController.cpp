#include "CScrivPageController.h"

#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CScrivPageModel.h"
#include "CScrivPageSelection.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CSelectionSets.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "ClearDataSet.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IFlashAnnotation.h"
#include "IScrivPageSelection.h"
#include "Voxtal/TextUtilities.h"

#include <QString>
#include <boost/make_shared.hpp>
#include <memory>
#include <set>

namespace {

// Where an event stands for the whole page.
const CRect kPageControllerWholePage(0, 0, 800, 6000);

ANNOTATION_ID PageControllerId(IAnnotation4Base* object)
{
    if (!object)
        return 0xFFFFFFFFu;
    CLongProp id(PROPERTYID(7), -1);
    object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

int PageControllerType(IAnnotation4Base* object)
{
    return object ? int(object->GetAnnotationType()) : 0;
}

// A group's members or a table's cell contents; empty for anything else.
CComPtr<IAnnotation4List> PageControllerSubObjects(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4List> list;
    switch (PageControllerType(object)) {
    case ANNOTATION_COLLECTION:
        list = CAnnotationManipulator::MakeList(object);
        break;
    case ANNOTATION_TABLE:
        CAnnotationManipulator::GetSubAnnotationInTable(object, list);
        break;
    default:
        break;
    }
    return list;
}

bool PageControllerIsQuestionChoice(int type)
{
    return type == ANNOTATION_QUESTIONCHOICE || type == ANNOTATION_MULTIPLECHOICE
        || type == ANNOTATION_MULTIPLESELECTION || type == ANNOTATION_JUNIORQUESTIONCHOICE;
}

} // namespace

const char* const kQuestionChoiceLabelDescription
    = "label parameter, used to set the labels for the choices of Question annotation.";
const char* const kQuestionGuidDescription = "guid parameter, specifies the id for Question annotation.";
const char* const kQuestionPlainTextDescription
    = "plainText parameter, used for the creation of the Question annotation.";
const char* const kQuestionTagsDescription = "tags parameter, used for the creation of the Question annotation.";
const char* const kQuestionCorrectDescription
    = "correct parameter, used for the creation of the Question annotation.";
const char* const kQuestionPointsDescription
    = "points parameter, used for the creation of the Question annotation.";
const char* const kQuestionExplanationDescription
    = "explanation parameter, used for the creation of the Question annotation.";
const char* const kQuestionFormatDescription
    = "format parameter, used for the creation of the Question annotation.";
const char* const kQuestionLabelStyleDescription
    = "labelstyle parameter, used for the creation of the Question annotation.";
const char* const kQuestionMathGradingDescription
    = "mathgradingoption parameter, used for the creation of the Question annotation.";
const char* const kQuestionChoiceGuidDescription
    = "guid parameter, specifies the id for the choice of Question annotation.";
const char* const kQuestionChoiceValueDescription
    = "choicevalue parameter, specifies the value of the choice for Question annotation.";
const char* const kQuestionChoicePlainTextDescription
    = "plaintext parameter, used to set the choices for Question annotation.";

CScrivPageController::CScrivPageController(
    CScrivletDocument* document, const boost::shared_ptr<CScrivPageModel>& model)
    : m_model(model)
    , m_document(document)
{
    m_allUsersSelection = boost::make_shared<CScrivPageSelection>(this, POINTER_ID(0xFFFFFFFFu));
    m_selectionSets = boost::make_shared<CSelectionSets>();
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

long CScrivPageController::SetBackgroundColor(unsigned colour)
{
    // not built yet
    return E_NOTIMPL;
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

void CScrivPageController::DeselectSelectedTableCells()
{
    // not built yet
}

ANNOTATION_ID CScrivPageController::AddToMasterList(IAnnotation4Base* object, bool newId)
{
    m_dirty = true;
    if (CAnnotationManipulator::IsParentAnnotation(object)) {
        CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(object);
        const unsigned count = parent ? parent->GetCount() : 0;
        for (unsigned i = 0; i < count; ++i) {
            CComPtr<IAnnotation4Base> child = parent->GetSubAnnotationByIndex(i);
            if (child)
                m_model->AddToMasterList(child, newId);
        }
    }
    return m_model->AddToMasterList(CComPtr<IAnnotation4Base>(object), newId);
}

long CScrivPageController::AddToForeground(
    ANNOTATION_ID id, unsigned index, const CStringProp* property, const POINTER_ID& pointer)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_FAIL;
    DeletePageRdf();
    NotifyAnnotationAdding(object);
    if (property)
        object->PutProperty(*property);
    m_model->AddToForeground(id, index);
    if (CAnnotationManipulator::IsParentAnnotation(object))
        AddChildrenToForeground(CAnnotationManipulator::MakeParent(object));

    const int type = PageControllerType(object);
    if (type == ANNOTATION_QUESTION) {
        if (CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr())
            attributes->m_kind = 2;
    }
    if (PageControllerIsQuestionChoice(type)) {
        CStringAProp value(PROPERTYID(106));
        object->GetProperty(&value);
        if (value.m_Value.IsEmpty()) {
            const Voxtal::StringBuffer fresh = Voxtal::NewId(nullptr);
            value.m_Value = CAtlStringA(QString::fromUtf16(static_cast<const char16_t*>(fresh)));
            object->PutProperty(value);
        }
    }
    if (type == ANNOTATION_CONNECTION) {
        CAnnotationManipulator::EnableConnection(object);
        CAnnotationArray ends;
        CAnnotationManipulator::GetEndPoints(object, ends, false);
        for (size_t i = 0; i < ends.GetCount(); ++i) {
            if (PageControllerType(ends[i]) == ANNOTATION_EQUATION) {
                CAnnotationManipulator::DistributeDataToConnections(ends[i], true);
                break;
            }
        }
    }

    AddPageRdf();
    NotifyAnnotationAdded(object, index, true, pointer);
    m_dirty = true;
    RedrawAnnotation(id);
    if (m_model->RecalculatePageHeight() && m_document)
        m_document->OnPageSizeChanged();
    return S_OK;
}

void CScrivPageController::RemoveFromForeground(ANNOTATION_ID id, const POINTER_ID& pointer)
{
    m_dirty = true;
    const unsigned index = m_model->GetForegroundAnnotationIndex(id);
    CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(index);
    if (!object)
        return;

    const int type = PageControllerType(object);
    if (type == ANNOTATION_FLASH || type == ANNOTATION_VIDEO) {
        if (CComPtr<IFlashAnnotation> flash = CAnnotationManipulator::MakeFlash(object))
            flash->UnhookControls();
    } else if (type == ANNOTATION_TABLE) {
        if (CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(object))
            table->UnhookControls();
    }
    DeletePageRdf();
    if (CAnnotationManipulator::IsParentAnnotation(object))
        RemoveChildrenFromForeground(CAnnotationManipulator::MakeParent(object));
    m_model->RemoveFromForeground(id);
    if (type == ANNOTATION_QUESTION) {
        if (CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr())
            attributes->m_kind = 1;
    }
    AddPageRdf();

    if (type == ANNOTATION_CONNECTION) {
        CAnnotationArray ends;
        CAnnotationManipulator::GetEndPoints(object, ends, false);
        CAnnotationManipulator::DisableConnection(object, false);
        CComPtr<IAnnotation4Base> graph;
        CAtlString guid;
        bool equationMet = false;
        for (size_t i = 0; i < ends.GetCount(); ++i) {
            const int endType = PageControllerType(ends[i]);
            if (endType == ANNOTATION_2DGRAPH) {
                graph = ends[i];
            } else if (endType == ANNOTATION_EQUATION) {
                CStringProp connection(PROPERTYID(71));
                ends[i]->GetProperty(&connection);
                guid = connection.m_Value;
                equationMet = true;
            }
        }
        if (graph && equationMet) {
            // The graph drops what the equation fed it.
            auto cleared = boost::make_shared<ClearDataSet>();
            cleared->setConnectionGuid(guid);
            CAnnotationManipulator::SetDataOnEndPoint(graph, cleared, false);
            RedrawAnnotation(PageControllerId(graph));
        }
    } else if (CAnnotationManipulator::IsConnected(object)) {
        CAnnotationArray ends;
        CAnnotationArray connections;
        CAnnotationManipulator::GetEndPoints(object, ends, false);
        CAnnotationManipulator::GetConnections(object, connections);
        // Each connection leaves the page with its own event.
        for (size_t i = 0; i < connections.GetCount(); ++i)
            static_cast<IScrivPageController*>(this)->RemoveFromForeground(
                PageControllerId(connections[i]), pointer);
        for (size_t i = 0; i < ends.GetCount(); ++i)
            RedrawAnnotation(PageControllerId(ends[i]));
    }

    // The master list keeps the object so that undo can put it back.
    NotifyDeleted(m_model->FindInMasterList(id), index, true, pointer);
    RedrawAnnotation(id);
}

void CScrivPageController::AddChildrenToForeground(IAnnotation4Parent* parent)
{
    if (!parent)
        return;
    const unsigned count = parent->GetCount();
    for (unsigned i = 0; i < count; ++i)
        m_model->AddToForeground(PageControllerId(parent->GetSubAnnotationByIndex(i)), 0xFFFFFFFFu);
}

void CScrivPageController::RemoveChildrenFromForeground(IAnnotation4Parent* parent)
{
    if (!parent)
        return;
    const unsigned count = parent->GetCount();
    for (unsigned i = 0; i < count; ++i)
        m_model->RemoveFromForeground(PageControllerId(parent->GetSubAnnotationByIndex(i)));
}

void CScrivPageController::NotifyAnnotationAdding(IAnnotation4Base* object)
{
    m_document->GetNotifier()->AnnotationAdding(m_model->GetUniquePageID(), PageControllerId(object));
    CComPtr<IAnnotation4List> list = PageControllerSubObjects(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        NotifyAnnotationAdding(list->GetSubAnnotationByIndex(i));
}

void CScrivPageController::NotifyAnnotationAdded(
    IAnnotation4Base* object, unsigned index, bool record, const POINTER_ID& pointer)
{
    m_document->GetNotifier()->AnnotationAdded(
        m_model->GetUniquePageID(), PageControllerId(object), index, record, pointer, false);
    CComPtr<IAnnotation4List> list = PageControllerSubObjects(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        NotifyAnnotationAdded(list->GetSubAnnotationByIndex(i), index, false, pointer);
}

void CScrivPageController::NotifyDeleted(
    IAnnotation4Base* object, unsigned index, bool record, const POINTER_ID& pointer)
{
    if (!object)
        return;
    m_document->GetNotifier()->AnnotationDeleted(
        m_model->GetUniquePageID(), PageControllerId(object), index, record, pointer, true);
    CComPtr<IAnnotation4List> list = PageControllerSubObjects(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        NotifyDeleted(list->GetSubAnnotationByIndex(i), index, false, pointer);
}

void CScrivPageController::RedrawAnnotation(ANNOTATION_ID id)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return;
    CRect area(object->get_RedrawRect(false, 1.0f));
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageAreaChanged(page, area);
    notifier->PageRegionInvalidated(page, &area);
}

void CScrivPageController::redrawAnnotations()
{
    if (!m_model)
        return;
    CAnnotationArray objects;
    m_model->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        const ANNOTATION_ID id = PageControllerId(objects[i]);
        if (m_model->FindInMasterList(id))
            RedrawAnnotation(id);
    }
}

void CScrivPageController::RedrawThumbnail()
{
    m_model->SynchronizeThumbnailBitmap();
}

long CScrivPageController::ReadPageFromXML(TiXmlElement* element)
{
    const int result = m_model->ReadPageFromXML(element);
    if (result < 0)
        return result;
    m_document->GetNotifier()->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    return S_OK;
}

long CScrivPageController::ReadPageFrom_ZWK_or_SVK_File(TiXmlElement* element)
{
    const int result = m_model->ReadPageFrom_ZWK_or_SVK_File(element);
    if (result < 0)
        return result;
    m_document->GetNotifier()->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    return S_OK;
}

long CScrivPageController::LoadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page)
{
    m_dirty = true;
    const int result = m_model->ReadPageFromTemplateInfo(page);
    if (result < 0)
        return result;
    HookupInteractionComponents();
    CScrivletNotifier* notifier = m_document->GetNotifier();
    notifier->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    notifier->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    return S_OK;
}

unsigned CScrivPageController::GetBackgroundColor()
{
    return m_model->GetBackgroundColor();
}

GXBrushConfigure& CScrivPageController::GetBackgroundBrush()
{
    return m_model->GetBackgroundBrush();
}

CAtlString CScrivPageController::GetPageScript()
{
    return m_model->GetPageScript();
}

PAGE_ID CScrivPageController::GetUniquePageID()
{
    return m_model->GetUniquePageID();
}

CAtlString CScrivPageController::GetXmlId()
{
    return m_model->GetXmlId();
}

long CScrivPageController::MergeForegroundAnnotations(
    const CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& merged)
{
    m_model->MergeForegroundAnnotations(ids, merged);
    return S_OK;
}

bool CScrivPageController::IsDirty()
{
    return m_dirty;
}

void CScrivPageController::ClearDirty()
{
    m_dirty = false;
}

void CScrivPageController::SetDirty(bool dirty)
{
    m_dirty = dirty;
}

bool CScrivPageController::IsAllInk(CComPtr<IAnnotation4Base> object) const
{
    switch (PageControllerType(object)) {
    case ANNOTATION_PEN:
    case ANNOTATION_HILIGHTER:
    case ANNOTATION_FANCYPEN:
    case ANNOTATION_CALLIGRAPHIC:
        return true;
    case ANNOTATION_COLLECTION: {
        CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
        if (!list)
            return false;
        const unsigned count = list->GetCount();
        for (unsigned i = 0; i < count; ++i) {
            if (!IsAllInk(list->GetSubAnnotationByIndex(i)))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool CScrivPageController::FindAnnotationsWithProperty(const CAnnProp& property, CAtlArray<ANNOTATION_ID>& ids)
{
    std::unique_ptr<CAnnProp> probe(property.Clone());
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    m_model->GetAllAnnotations(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (objects[i] && objects[i]->GetProperty(probe.get()) == S_OK && probe->IsEqual(property))
            ids.Add(PageControllerId(objects[i]));
    }
    return ids.GetCount() > 0;
}

void CScrivPageController::GetAnnotationInfo(
    CAtlArray<tagErasedAnnotationInfo>& records, CComPtr<IAnnotation4List> list)
{
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = list->GetSubAnnotationByIndex(i);
        if (!object)
            continue;
        tagErasedAnnotationInfo record;
        record.rotation = object->get_Rotation();
        object->get_RawPosition(&record.position);
        record.id = PageControllerId(object);
        records.Add(record);
    }
}

void CScrivPageController::RemoveAnnotationFromParentIfOnGraph(
    CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
{
}

void CScrivPageController::InsertAnnotationToParentIfOnGraph(
    CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
{
}

void CScrivPageController::AddMathControllerIfRequired(IAnnotation4Base* object)
{
}

void CScrivPageController::HookupInteractionComponents()
{
}

long CScrivPageController::AddFeedbackPanelToPage()
{
    return 0;
}

void CScrivPageController::PrintSelectionMaps()
{
}

ANNOTATION_ID GetAnnotationIDForAnn(IUnknown* object)
{
    return PageControllerId(CAnnotationManipulator::MakeBase(object));
}

void RecursiveAddAllIds(IAnnotation4Base* object, CAtlArray<ANNOTATION_ID>& ids)
{
    ids.Add(PageControllerId(object));
    if (!object)
        return;
    CComPtr<IAnnotation4List> list;
    if (PageControllerType(object) == ANNOTATION_TABLE)
        CAnnotationManipulator::GetSubAnnotationInTable(object, list);
    else
        list = CAnnotationManipulator::MakeList(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        RecursiveAddAllIds(list->GetSubAnnotationByIndex(i), ids);
}

void RecursiveAddAllIds(const boost::shared_ptr<IScrivPageModel>& model, const CAtlArray<ANNOTATION_ID>& given,
    CAtlArray<ANNOTATION_ID>& ids)
{
    if (!model)
        return;
    for (size_t i = 0; i < given.GetCount(); ++i) {
        if (CComPtr<IAnnotation4Base> object = model->FindInMasterList(given[i]))
            RecursiveAddAllIds(object, ids);
    }
}

void ListRemovedIDs(const boost::shared_ptr<IScrivPageModel>& model, const CAtlArray<ANNOTATION_ID>& before,
    const CAtlArray<ANNOTATION_ID>& after, CAtlArray<ANNOTATION_ID>& removed)
{
    CAtlArray<ANNOTATION_ID> expandedBefore;
    CAtlArray<ANNOTATION_ID> expandedAfter;
    RecursiveAddAllIds(model, before, expandedBefore);
    RecursiveAddAllIds(model, after, expandedAfter);
    std::set<ANNOTATION_ID> kept;
    for (size_t i = 0; i < expandedAfter.GetCount(); ++i)
        kept.insert(expandedAfter[i]);
    for (size_t i = 0; i < expandedBefore.GetCount(); ++i) {
        if (!kept.count(expandedBefore[i]))
            removed.Add(expandedBefore[i]);
    }
}

bool CreatePartialCollection(IAnnotation4List* target, IAnnotation4List* source, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        target->InsertAnnotation(source->GetSubAnnotationByIndex(i), int(i));
    return true;
}

void OutputSelectionMap(const char* text)
{
}

// The lesson's metadata keeps an entry per page made from its objects: it is
// dropped before an object goes on or off the page and made again after.
void CScrivPageController::DeletePageRdf()
{
    if (m_document)
        m_document->DeletePageRdf(m_model);
}

void CScrivPageController::AddPageRdf()
{
    if (!m_document)
        return;
    const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    // A controller no shared pointer owns cannot hand itself over. Throwing
    // here would leave the page changed and its events unsent; the page goes
    // without an entry instead (the page list always owns its controllers).
    const boost::shared_ptr<CScrivPageController> self = weak_from_this().lock();
    if (rdf && self)
        rdf->addPageRdf(m_model, self, false, false);
}
