// The page controller's changes to existing objects: typed properties,
// position, rotation, mirroring and snapping, and putting one object in the
// place of another.

#include "CScrivPageController.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CScrivPageModel.h"
#include "CScrivPageSelection.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTableBasicProperties.h"
#include "CTiXmlParseGuard.h"
#include "CQuestionAttributes.h"
#include "CXMLElementReader.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"

#include <QString>
#include <memory>
#include <tinyxml.h>

namespace {

const CRect kPagePropertiesWholePage(0, 0, 800, 6000);
const ANNOTATION_ID kPagePropertiesNoId = 0xFFFFFFFFu;

ANNOTATION_ID PagePropertiesId(IAnnotation4Base* object)
{
    if (!object)
        return kPagePropertiesNoId;
    CLongProp id(PROPERTYID(7), -1);
    object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

int PagePropertiesType(IAnnotation4Base* object)
{
    return object ? int(object->GetAnnotationType()) : 0;
}

// Properties of the outermost object only: never handed down to what it holds.
bool PagePropertiesIsGroupLevel(int code)
{
    switch (code) {
    case 5: case 6: case 9: case 10: case 11: case 12: case 13: case 14: case 50: case 51: case 65: case 66:
    case 67: case 68: case 69: case 70: case 71: case 72: case 73: case 76: case 83: case 84: case 106:
    case 118:
        return true;
    default:
        return false;
    }
}

// Tables keep these in one set and report them only as the whole set.
bool PagePropertiesIsTableBasic(int code)
{
    return code == 2 || code == 4 || code == 28 || code == 81 || code == 83;
}

CAtlStringA PagePropertiesUtf8(const CAtlString& text)
{
    return CAtlStringA(static_cast<QString>(text).toUtf8().constData());
}

} // namespace

bool PropertyChangeRequiresCloning(IAnnotation4Base* object, unsigned property)
{
    if (!object || property > 28 || (property != 1 && property != 25 && property != 28))
        return false;
    return CAnnotationManipulator::IsTextAnnotation(object) || CAnnotationManipulator::IsTableAnnotation(object);
}

bool PropertyChangeRequiresCloning(IAnnotation4Base* object, CAtlArray<CAnnProp*>& properties)
{
    for (size_t i = 0; i < properties.GetCount(); ++i) {
        if (properties[i] && PropertyChangeRequiresCloning(object, unsigned(properties[i]->m_ID)))
            return true;
    }
    return false;
}

long CScrivPageController::PutAnnotationProperty(
    ANNOTATION_ID id, const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    std::unique_ptr<CAnnProp> copy(property.Clone());
    CAtlArray<CAnnProp*> properties;
    properties.Add(copy.get());
    return static_cast<IScrivPageController*>(this)->PutAnnotationProperties(id, properties, newId, pointer);
}

long CScrivPageController::PutAnnotationPropertyInTable(IAnnotation4Table* table, ANNOTATION_ID id,
    const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    std::unique_ptr<CAnnProp> copy(property.Clone());
    CAtlArray<CAnnProp*> properties;
    properties.Add(copy.get());
    return static_cast<IScrivPageController*>(this)->PutAnnotationPropertiesInTable(
        table, id, properties, newId, pointer);
}

long CScrivPageController::PutAnnotationProperties(
    ANNOTATION_ID id, CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    if (newId)
        *newId = kPagePropertiesNoId;
    return PutAnnotationPropertiesInternal(nullptr, id, properties, newId, kPagePropertiesNoId, pointer);
}

long CScrivPageController::PutAnnotationPropertiesInTable(IAnnotation4Table* table, ANNOTATION_ID id,
    CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    if (newId)
        *newId = kPagePropertiesNoId;
    return PutAnnotationPropertiesInternal(table, id, properties, newId, kPagePropertiesNoId, pointer);
}

long CScrivPageController::PutAnnotationPropertiesInternal(IAnnotation4Table* table, ANNOTATION_ID id,
    CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, ANNOTATION_ID parent, const POINTER_ID& pointer)
{
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();

    if (CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object)) {
        notifier->PageAreaChanged(page, object->get_RedrawRect(true, 1.0f));
        if (parent == kPagePropertiesNoId) {
            for (size_t i = 0; i < properties.GetCount(); ++i) {
                if (properties[i] && PagePropertiesIsGroupLevel(int(properties[i]->m_ID)))
                    ChangePropertyIfNeeded(object, properties[i], pointer);
            }
        }
        const ANNOTATION_ID own = PagePropertiesId(object);
        // A member replaced by a clone keeps its index, so the walk goes on.
        for (unsigned i = 0; i < list->GetCount(); ++i) {
            PutAnnotationPropertiesInternal(
                table, PagePropertiesId(list->GetSubAnnotationByIndex(i)), properties, nullptr, own, pointer);
        }
        list->RecalculateBoundingRect(true);
        notifier->PageAreaChanged(page, object->get_RedrawRect(true, 1.0f));
        return S_OK;
    }

    if (PropertyChangeRequiresCloning(object, properties)) {
        CComPtr<IAnnotation4Base> clone = CloneAnnotationAndApplyNonReversableProperties(object, properties);
        if (!clone)
            return E_FAIL;
        ANNOTATION_ID cloneId = AddToMasterList(clone, true);
        if (CAnnotationManipulator::IsTextAnnotation(clone)) {
            // The clone takes over the old id and GUID, so that links and
            // records naming the text still find it.
            m_model->SwapAnnotations(object, clone);
            cloneId = PagePropertiesId(clone);
        }
        if (newId)
            *newId = cloneId;
        const ANNOTATION_ID oldId = PagePropertiesId(object);
        if (table)
            return static_cast<IScrivPageController*>(this)->ReplaceInTable(table, oldId, cloneId, pointer);
        if (object->HasAnnotationParent()) {
            CComPtr<IAnnotation4Base> owner = object->GetAnnotationParent();
            CComPtr<IAnnotation4Parent> ownerFace = CAnnotationManipulator::MakeParent(owner);
            CComPtr<IAnnotation4Graph2D> graph;
            if (owner)
                owner->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&graph.p));
            if (ownerFace && graph) {
                const int label = graph->GetLabelType(object);
                if (label == -1) {
                    ownerFace->RemoveAnnotation(object);
                    ownerFace->InsertAnnotation(clone, -1);
                } else {
                    IAnnotation4Graph2D::LabelType_t kind;
                    kind.value = label;
                    graph->SetLabel(clone, kind);
                }
            }
        }
        static_cast<IScrivPageController*>(this)->ReplaceAnnotation(oldId, cloneId, parent, true, pointer);
        return S_OK;
    }

    for (size_t i = 0; i < properties.GetCount(); ++i) {
        if (!properties[i])
            continue;
        if (parent != kPagePropertiesNoId && PagePropertiesIsGroupLevel(int(properties[i]->m_ID)))
            continue;
        ChangePropertyIfNeeded(object, properties[i], pointer);
    }
    return S_OK;
}

void CScrivPageController::ChangePropertyIfNeeded(
    IAnnotation4Base* object, CAnnProp* property, const POINTER_ID& pointer)
{
    if (!object || !property)
        return;
    const int type = PagePropertiesType(object);
    const bool wholeTableSet = (type == ANNOTATION_TABLE || type == 29) && PagePropertiesIsTableBasic(int(property->m_ID));
    std::unique_ptr<CAnnProp> before(wholeTableSet ? new CTableBasicProperties : property->Clone());
    std::unique_ptr<CAnnProp> after(wholeTableSet ? new CTableBasicProperties : property->Clone());

    const HRESULT read = object->GetProperty(before.get());
    if (read >= 0 && before->IsEqual(*property))
        return;

    if (int(property->m_ID) == 81 && !m_document->GetThemeDesignMode()) {
        // A new fill without an identifier gets one, so that the brush
        // registry can tell it from the others.
        if (auto* brush = dynamic_cast<CBrushConfigureProp*>(property)) {
            if (brush->m_Value.m_ID == -1)
                brush->m_Value.ResetID();
        }
    }

    m_dirty = true;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    const CRect before0(object->get_RedrawRect(false, 1.0f));
    notifier->PageAreaChanged(page, kPagePropertiesWholePage);
    notifier->PageAreaChanged(page, before0);
    if (object->PutProperty(*property) >= 0) {
        notifier->PageAreaChanged(page, kPagePropertiesWholePage);
        if (object->GetProperty(after.get()) >= 0)
            notifier->PropertyChanged(page, PagePropertiesId(object), before.get(), after.get(), pointer);
    }
    notifier->PageAreaChanged(page, object->get_RedrawRect(false, 1.0f));
    notifier->PageRegionInvalidated(page, nullptr);
}

CComPtr<IAnnotation4Base> CScrivPageController::CloneAnnotationAndApplyNonReversableProperties(
    CComPtr<IAnnotation4Base> object, CAtlArray<CAnnProp*>& properties)
{
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(object, workingSet.get());
    if (!clone)
        return clone;
    if (CAnnotationManipulator::IsTableAnnotation(object)) {
        CComPtr<IAnnotation4Table> oldTable = CAnnotationManipulator::MakeTable(object);
        CComPtr<IAnnotation4Table> newTable = CAnnotationManipulator::MakeTable(clone);
        if (oldTable && newTable) {
            CAtlArray<int> cells;
            oldTable->GetAllSelectCellsIndex(cells);
            newTable->SelectCells(cells);
        }
    }
    // The old object's own state first: the caller's records come last, so
    // a mirroring or opacity asked together with a font change is kept.
    PreserveAnnotationPropertiesAfterReplacement(object, clone);
    for (size_t i = 0; i < properties.GetCount(); ++i) {
        if (properties[i])
            clone->PutProperty(*properties[i]);
    }
    return clone;
}

long CScrivPageController::MirrorAnnotations(
    CAtlArray<ANNOTATION_ID>& ids, PROPERTYID property, const POINTER_ID& pointer)
{
    m_dirty = true;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(ids[i]);
        if (!object)
            continue;
        CBoolProp before(property, false);
        if (object->GetProperty(&before) < 0)
            before.m_Value = false;
        const CBoolProp after(property, !before.m_Value);
        object->PutProperty(after);
        notifier->PropertyChanged(page, ids[i], &before, &after, pointer);
        RedrawAnnotation(ids[i]);
    }
    return S_OK;
}

long CScrivPageController::SetQuestionAttributes(
    ANNOTATION_ID id, const boost::shared_ptr<const CQuestionAttributes>& attributes)
{
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object || !attributes)
        return E_INVALIDARG;
    CStringAProp record(PROPERTYID(76));
    if (object->GetProperty(&record) < 0)
        return E_FAIL;
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, record.m_Value))
            return E_FAIL;
    }
    TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return E_FAIL;
    root->SetAttribute("correct", PagePropertiesUtf8(attributes->m_strCorrect).GetString());
    root->SetAttribute("labelstyle", attributes->m_strLabelStyle.GetString());
    root->SetAttribute("format", attributes->m_strFormat.GetString());
    root->SetAttribute("explanation", PagePropertiesUtf8(attributes->m_strExplanation).GetString());
    root->SetAttribute("tags", PagePropertiesUtf8(attributes->m_strTags).GetString());
    root->SetAttribute("points", attributes->m_strPoints.GetString());
    root->SetAttribute("mathgradingoption", PagePropertiesUtf8(attributes->m_strMathGradingOption).GetString());
    // Written back by the foundation's writer: every value escaped.
    CXMLElementReader::GetNodeXML(root, record.m_Value);
    return static_cast<IScrivPageController*>(this)->PutAnnotationProperty(
        id, record, nullptr, POINTER_ID(0xFFFFFFFFu));
}

void CScrivPageController::PreserveAnnotationPropertiesAfterReplacement(
    CComPtr<IAnnotation4Base> oldObject, CComPtr<IAnnotation4Base> newObject)
{
    if (!oldObject || !newObject)
        return;
    // What the user set on the object, not what it is: link, opacity,
    // turn, sound, mirroring and animation.
    auto copy = [&](CAnnProp& value, bool always, bool exactlyZero) {
        const HRESULT read = oldObject->GetProperty(&value);
        if (always || (exactlyZero ? read == 0 : read >= 0))
            newObject->PutProperty(value);
    };
    CLongProp launch(PROPERTYID(11), 0);
    copy(launch, false, false);
    CStringProp link(PROPERTYID(9));
    copy(link, false, false);
    CLongProp opacity(PROPERTYID(4), 0);
    copy(opacity, false, true);
    newObject->put_Rotation(oldObject->get_Rotation(), nullptr);
    CStringProp sound(PROPERTYID(12));
    copy(sound, true, false);
    CLongProp soundLaunch(PROPERTYID(13), 0);
    copy(soundLaunch, true, false);
    CBoolProp flag(PROPERTYID(90), false);
    copy(flag, true, false);
    CBoolProp mirroredX(PROPERTYID(50), false);
    copy(mirroredX, false, false);
    CBoolProp mirroredY(PROPERTYID(51), false);
    copy(mirroredY, false, false);
    CStringProp animation(PROPERTYID(65));
    copy(animation, false, false);
    for (int code : { 69, 70, 67, 68 }) {
        CLongProp value(PROPERTYID(code), 0);
        copy(value, false, false);
    }
}
