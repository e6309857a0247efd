// The page controller's changes to existing objects: typed properties,
// position, rotation, mirroring and snapping, and putting one object in the
// place of another.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CLongProp.h"
#include "CPageGeometry.h"
#include "CPointFProp.h"
#include "CQuestionAttributes.h"
#include "CRect.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivPageSelection.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTableBasicProperties.h"
#include "CTextPropertiesPtr.h"
#include "CTiXmlParseGuard.h"
#include "CToolManager.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IAnnotation3D.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IORVANXMLWriter.h"
#include "IUndoRedoManager.h"
#include "PathNameFunctions.h"
#include "TruncateSaturated.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

// Reported as the changed area where a change may show beyond one object's own redraw rectangle: a
// property put, a replacement, a 3D turn. It is a fixed rectangle and does not follow the height
// of the page.
const CRect kPagePropertiesWholePage(0, 0, 800, 6000);
// Stands for "no object". As a parent it marks the outermost object of a change, as a returned id
// it says that nothing was made or replaced, and in a snap notice it fills the place of an id that
// does not apply.
const ANNOTATION_ID kPagePropertiesNoId = 0xFFFFFFFFu;

// Null gives 0, so callers can compare the result with a type without testing the pointer first.
int PagePropertiesType(IAnnotation4Base* object)
{
    return object ? int(object->GetAnnotationType()) : 0;
}

// Properties of the outermost object only: never handed down to what it holds.
bool PagePropertiesIsGroupLevel(int code)
{
    // PutAnnotationPropertiesInternal asks this twice: an outermost list takes these codes itself,
    // and an object reached through a parent skips them. Code 9 put on a group of three is set
    // once, on the group; code 1 is not listed, so it goes to the three members and not to the
    // group object.
    switch (code) {
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 50:
    case 51:
    case 65:
    case 66:
    case 67:
    case 68:
    case 69:
    case 70:
    case 71:
    case 72:
    case 73:
    case 76:
    case 83:
    case 84:
    case 106:
    case 118:
        return true;
    default:
        return false;
    }
}

// Tables keep these in one set and report them only as the whole set.
bool PagePropertiesIsTableBasic(int code)
{
    // ChangePropertyIfNeeded asks this for tables. A change of one of these codes is then recorded
    // as two whole CTableBasicProperties sets, before and after, rather than as two single values.
    return code == 2 || code == 4 || code == 28 || code == 81 || code == 83;
}

// Depth-first search for the list that holds the object directly, not for the outermost group
// around it. With a text in group B and B in group A, a search from A returns the list of B. An
// empty pointer means that the object is nowhere below this list.
CComPtr<IAnnotation4List> PagePropertiesGroupIn(IAnnotation4List* list, IAnnotation4Base* object)
{
    // A negative index means that the object is not a direct member, and the search then goes one
    // level down.
    if (list->GetIndexForAnnotation(object) >= 0)
        return CComPtr<IAnnotation4List>(list);
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        // Descends into collections alone: another kind of object that also has a list of parts is
        // not searched.
        const CComPtr<IAnnotation4List> inner
            = CAnnotationManipulator::IsCollectionAnnotation(list->GetSubAnnotationByIndex(i))
            ? CAnnotationManipulator::MakeList(list->GetSubAnnotationByIndex(i))
            : CComPtr<IAnnotation4List>();
        if (inner) {
            if (CComPtr<IAnnotation4List> found = PagePropertiesGroupIn(inner, object))
                return found;
        }
    }
    return CComPtr<IAnnotation4List>();
}

// The list of a group shown on the page that holds the object itself.
CComPtr<IAnnotation4List> PagePropertiesGroupHolding(CScrivPageModel* model, IAnnotation4Base* object)
{
    // The object is tested in the loop condition, so a null object falls through to the empty
    // result. The model is used without a test and must be there.
    for (unsigned i = 0; object && i < model->GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> shown = model->GetForegroundAnnotationByIndex(i);
        if (!CAnnotationManipulator::IsCollectionAnnotation(shown))
            continue;
        if (const CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(shown)) {
            if (CComPtr<IAnnotation4List> found = PagePropertiesGroupIn(list, object))
                return found;
        }
    }
    return CComPtr<IAnnotation4List>();
}

CAtlStringA PagePropertiesUtf8(const CAtlString& text)
{
    // The temporary byte array lives until the end of the full expression, so its data pointer
    // holds while the result is built. Splitting this into a stored pointer and a later use would
    // leave the pointer dangling.
    return CAtlStringA(static_cast<QString>(text).toUtf8().constData());
}

} // namespace

// Says whether a change has to be made on a clone that then takes the object's place. That holds
// for codes 1, 25 and 28 on a text or a table: code 1 on a text gives true, code 1 on any other
// kind of object gives false, and code 4 on a text gives false and is put in place.
bool PropertyChangeRequiresCloning(IAnnotation4Base* object, unsigned property)
{
    if (!object || property > 28 || (property != 1 && property != 25 && property != 28))
        return false;
    return CAnnotationManipulator::IsTextAnnotation(object)
        || CAnnotationManipulator::IsTableAnnotation(object);
}

// One such property sends the whole batch through the clone, so the properties that could have
// been put in place go to the clone with it. Null entries are passed over.
bool PropertyChangeRequiresCloning(IAnnotation4Base* object, CAtlArray<CAnnProp*>& properties)
{
    for (size_t i = 0; i < properties.GetCount(); ++i) {
        if (properties[i] && PropertyChangeRequiresCloning(object, unsigned(properties[i]->m_ID)))
            return true;
    }
    return false;
}

// Works on a clone of the property because the batch call takes changeable records, and
// ChangePropertyIfNeeded may write an identifier into a fill. The caller's own record stays as it
// was. The array only borrows the pointer; the copy is freed on return, after the call is done
// with it.
long CScrivPageController::PutAnnotationProperty(
    ANNOTATION_ID id, const CAnnProp& property, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    std::unique_ptr<CAnnProp> copy(property.Clone());
    CAtlArray<CAnnProp*> properties;
    properties.Add(copy.get());
    return static_cast<IScrivPageController*>(this)->PutAnnotationProperties(id, properties, newId, pointer);
}

// The same one-entry batch as PutAnnotationProperty, with the table passed along so that a clone
// made for the change is put into its cell through ReplaceInTable.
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
    // Reset before anything can fail, so a caller can tell a replacement from a change in place:
    // the id differs from 0xFFFFFFFF only when a clone took over.
    if (newId)
        *newId = kPagePropertiesNoId;
    return PutAnnotationPropertiesInternal(nullptr, id, properties, newId, kPagePropertiesNoId, pointer);
}

// Differs from PutAnnotationProperties in the table alone, which matters once a text or table has
// to be cloned. Passing no parent marks the object as the outermost one, so group-level codes are
// put on it as well.
long CScrivPageController::PutAnnotationPropertiesInTable(IAnnotation4Table* table, ANNOTATION_ID id,
    CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, const POINTER_ID& pointer)
{
    if (newId)
        *newId = kPagePropertiesNoId;
    return PutAnnotationPropertiesInternal(table, id, properties, newId, kPagePropertiesNoId, pointer);
}

// Takes one of three routes. An object with a list hands the properties to its members by calling
// this again with itself as parent; a text or table whose change needs a clone is replaced; any
// other object is changed in place. The parent decides two things: whether group-level codes
// apply, and where ReplaceAnnotation puts a clone.
long CScrivPageController::PutAnnotationPropertiesInternal(IAnnotation4Table* table, ANNOTATION_ID id,
    CAtlArray<CAnnProp*>& properties, ANNOTATION_ID* newId, ANNOTATION_ID parent, const POINTER_ID& pointer)
{
    // The batch is refused as a whole before the first change, so a bad value in its last entry
    // does not leave the earlier ones applied.
    if (!CPageGeometry::Accepts(properties))
        return E_INVALIDARG;
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();

    if (CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object)) {
        // Taken before any member changes; it is both what the new bounds are compared with and
        // what ReportMove offers to listeners.
        const CAnnotationGeometry start(object);
        notifier->PageAreaChanged(page, object->get_RedrawRect(true, 1.0f));
        // A nested group is reached with a parent and skips this, so a link or a similar property
        // lands on the outer group alone.
        if (parent == kPagePropertiesNoId) {
            for (size_t i = 0; i < properties.GetCount(); ++i) {
                if (properties[i] && PagePropertiesIsGroupLevel(int(properties[i]->m_ID)))
                    ChangePropertyIfNeeded(object, properties[i], pointer);
            }
        }
        const ANNOTATION_ID own = GetAnnotationIDForAnn(object);
        // A member replaced by a clone keeps its index, so the walk goes on.
        for (unsigned i = 0; i < list->GetCount(); ++i) {
            // The id is read afresh at each index, as the member there may just have been
            // exchanged. No newId is passed, because several members may be replaced and there is
            // room for one id. The result is not looked at: a member that refuses the change does
            // not stop the others.
            PutAnnotationPropertiesInternal(table, GetAnnotationIDForAnn(list->GetSubAnnotationByIndex(i)),
                properties, nullptr, own, pointer);
        }
        // An empty list has no members to measure: recomputing would move it
        // to the page origin and stretch its parent's bounds out to there.
        if (list->GetCount() > 0)
            list->RecalculateBoundingRect(true);
        // A member's new look may change the group's bounds: reported as a
        // move, so that undo gives the group back its own.
        RectF after;
        object->get_RawPosition(&after);
        const RectF& before = start.Bounds();
        // Compared exactly, so a change that leaves the bounds alone, such as a colour, sends no
        // move. Nested groups come through here first and report their own change before the outer
        // group measures itself.
        if (after.X != before.X || after.Y != before.Y || after.Width != before.Width
            || after.Height != before.Height)
            ReportMove(own, start, [&] { notifier->AnnotationMoved(page, own, before, after, pointer); });
        // The area was also reported before the change; the two together cover the old and the new
        // look.
        notifier->PageAreaChanged(page, object->get_RedrawRect(true, 1.0f));
        return S_OK;
    }

    if (PropertyChangeRequiresCloning(object, properties)) {
        // The old object is not altered by this, so returning on a null clone leaves it as it was.
        CComPtr<IAnnotation4Base> clone = CloneAnnotationAndApplyNonReversableProperties(object, properties);
        if (!clone)
            return E_FAIL;
        // The clone needs an id of its own before it can be swapped or named in a replacement.
        ANNOTATION_ID cloneId = AddToMasterList(clone, true);
        // A text trades ids with its clone; a table does not, so its clone goes on under a new id
        // and the caller learns it through newId.
        const bool swapped = CAnnotationManipulator::IsTextAnnotation(clone);
        if (swapped) {
            // The clone takes over the old id and GUID, so that links and
            // records naming the text still find it.
            m_model->SwapAnnotations(object, clone);
            // Read again because the swap changed it. With text 7 and clone 31, the clone is now 7
            // and the old text 31, so the calls below replace 31 by 7.
            cloneId = GetAnnotationIDForAnn(clone);
        }
        if (newId)
            *newId = cloneId;
        // Has to be read after the swap, when the old text carries the id the clone was filed
        // under.
        const ANNOTATION_ID oldId = GetAnnotationIDForAnn(object);
        if (table) {
            const long result
                = static_cast<IScrivPageController*>(this)->ReplaceInTable(table, oldId, cloneId, pointer);
            // A cell that did not take the clone keeps its text: the text gets
            // its id and GUID back, or the id would name an object off the page.
            if (result < 0) {
                if (swapped)
                    m_model->SwapAnnotations(object, clone);
                if (newId)
                    *newId = kPagePropertiesNoId;
            }
            return result;
        }
        // A graph refers to its children and labels itself, so it must be given the clone before
        // the replacement is reported, or it would go on holding the old object.
        if (object->HasAnnotationParent()) {
            CComPtr<IAnnotation4Base> owner = object->GetAnnotationParent();
            CComPtr<IAnnotation4Parent> ownerFace = CAnnotationManipulator::MakeParent(owner);
            CComPtr<IAnnotation4Graph2D> graph;
            if (owner)
                owner->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&graph.p));
            if (ownerFace && graph) {
                // -1 means an ordinary child, which is taken out and the clone added at the end.
                // Any other value is the kind of label, and setting the clone as that label puts
                // it in the old one's place.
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
        // The clone already stands in the text's place under its id: the
        // replacement only reports it (see IsReportingTextClone).
        const ANNOTATION_ID cloneOf = m_reportedCloneOf;
        // The earlier pair is kept and put back after the call, because a listener may make
        // another such change while this one is being reported.
        const ANNOTATION_ID reported = m_reportedClone;
        // Set for a swapped text alone. A cloned table is not yet on the page, and
        // ReplaceAnnotation has to place it in the ordinary way.
        if (swapped) {
            m_reportedCloneOf = oldId;
            m_reportedClone = cloneId;
        }
        // The parent is passed on, so a clone of a group member goes into that group's list and
        // one of an outermost object goes to the page.
        static_cast<IScrivPageController*>(this)->ReplaceAnnotation(oldId, cloneId, parent, true, pointer);
        m_reportedCloneOf = cloneOf;
        m_reportedClone = reported;
        return S_OK;
    }

    for (size_t i = 0; i < properties.GetCount(); ++i) {
        if (!properties[i])
            continue;
        // The outer group took these codes already; putting them on the member too would give it a
        // link or an animation of its own.
        if (parent != kPagePropertiesNoId && PagePropertiesIsGroupLevel(int(properties[i]->m_ID)))
            continue;
        ChangePropertyIfNeeded(object, properties[i], pointer);
    }
    return S_OK;
}

// Puts the property on this very object: it does not go down into a group's members and makes no
// clone, unlike PutAnnotationProperties. The copy shields the caller's record from the fill
// identifier that may be written.
long CScrivPageController::PutOwnProperty(
    ANNOTATION_ID id, const CAnnProp& property, const POINTER_ID& pointer)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    const std::unique_ptr<CAnnProp> copy(property.Clone());
    ChangePropertyIfNeeded(object, copy.get(), pointer);
    return S_OK;
}

// Puts one property in place and reports it with the values before and after, which is what undo
// works from. A value equal to the present one ends the call early, without a notice and without
// marking the page changed. It may write into the property it is given.
void CScrivPageController::ChangePropertyIfNeeded(
    IAnnotation4Base* object, CAnnProp* property, const POINTER_ID& pointer)
{
    if (!object || !property)
        return;
    const int type = PagePropertiesType(object);
    // For a table the single value would not describe the change, as these codes are reported as
    // one set, so both records are made as the whole set.
    const bool wholeTableSet
        = (type == ANNOTATION_TABLE || type == 29) && PagePropertiesIsTableBasic(int(property->m_ID));
    // The clones are made for their type and code; the reads below fill them with the object's own
    // values.
    std::unique_ptr<CAnnProp> before(wholeTableSet ? new CTableBasicProperties : property->Clone());
    std::unique_ptr<CAnnProp> after(wholeTableSet ? new CTableBasicProperties : property->Clone());

    // A failed read does not stop the change: the property is then put without a comparison.
    const HRESULT read = object->GetProperty(before.get());
    if (read >= 0 && before->IsEqual(*property))
        return;

    if (int(property->m_ID) == 81 && !m_document->GetThemeDesignMode()) {
        // A new fill without an identifier gets one, so that the brush
        // registry can tell it from the others.
        if (auto* brush = dynamic_cast<CBrushConfigureProp*>(property)) {
            // The identifier goes into the shared record. When a group is filled, the first member
            // changed here gives it one, and the members changed after it see a value other than
            // -1 and receive the same fill.
            if (brush->m_Value.m_ID == -1)
                brush->m_Value.ResetID();
        }
    }

    m_dirty = true;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    // Taken before the put, since the new value may change how far the object is drawn.
    const CRect before0(object->get_RedrawRect(false, 1.0f));
    notifier->PageAreaChanged(page, kPagePropertiesWholePage);
    notifier->PageAreaChanged(page, before0);
    // A refused put sends no PropertyChanged, so there is no undo step for a change that did not
    // happen. The redraw notices at the end go out either way.
    if (object->PutProperty(*property) >= 0) {
        notifier->PageAreaChanged(page, kPagePropertiesWholePage);
        // The new value is read back rather than copied from the request, so the notice carries
        // what the object now answers, and for a table the whole set.
        if (object->GetProperty(after.get()) >= 0)
            notifier->PropertyChanged(
                page, GetAnnotationIDForAnn(object), before.get(), after.get(), pointer);
    }
    notifier->PageAreaChanged(page, object->get_RedrawRect(false, 1.0f));
    notifier->PageRegionInvalidated(page, nullptr);
}

CComPtr<IAnnotation4Base> CScrivPageController::CloneAnnotationAndApplyNonReversableProperties(
    CComPtr<IAnnotation4Base> object, CAtlArray<CAnnProp*>& properties)
{
    // Held in a local so that the working set stays alive for as long as its bare pointer is in
    // use.
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(object, workingSet.get());
    if (!clone)
        return clone;
    // The selected cells are handed over so that the table that takes the place shows the same
    // cells selected.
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

// Turns over each object's own flag instead of setting one value for all: flags true, false become
// false, true, and a second call restores them. The property says which flag it is. Ids that are
// not in the master list are passed over.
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
        // A flag that cannot be read counts as not set, so the first mirroring of such an object
        // sets it.
        CBoolProp before(property, false);
        if (object->GetProperty(&before) < 0)
            before.m_Value = false;
        const CBoolProp after(property, !before.m_Value);
        object->PutProperty(after);
        // Both records are locals of this round of the loop, so a listener that needs them later
        // has to copy them.
        notifier->PropertyChanged(page, ids[i], &before, &after, pointer);
        RedrawAnnotation(ids[i]);
    }
    return S_OK;
}

// Writes the attributes into the XML record the object keeps under property 76. Only the root's
// seven attributes named here are set; its children and its other attributes stay as parsed. Until
// the last call the work is on a local copy, so a record that does not parse or has no root leaves
// the object's property as it was.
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
        // The block ends the guard as soon as the parse is over; the document is declared outside
        // because it is still needed.
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, record.m_Value))
            return E_FAIL;
    }
    TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return E_FAIL;
    // SetAttribute replaces a value that is there and adds one that is not. The fields held as
    // wide text are turned into UTF-8 first; the others are already byte strings and go in as they
    // are.
    root->SetAttribute("correct", PagePropertiesUtf8(attributes->m_strCorrect).GetString());
    root->SetAttribute("labelstyle", attributes->m_strLabelStyle.GetString());
    root->SetAttribute("format", attributes->m_strFormat.GetString());
    root->SetAttribute("explanation", PagePropertiesUtf8(attributes->m_strExplanation).GetString());
    root->SetAttribute("tags", PagePropertiesUtf8(attributes->m_strTags).GetString());
    root->SetAttribute("points", attributes->m_strPoints.GetString());
    root->SetAttribute(
        "mathgradingoption", PagePropertiesUtf8(attributes->m_strMathGradingOption).GetString());
    // Written back by the foundation's writer: every value escaped.
    CXMLElementReader::GetNodeXML(root, record.m_Value);
    // Goes through the ordinary property change, so the new record is compared with the old one
    // and reported with both values. As 76 is a group-level code, a group takes it itself and does
    // not hand it to its members.
    return static_cast<IScrivPageController*>(this)->PutAnnotationProperty(
        id, record, nullptr, POINTER_ID(0xFFFFFFFFu));
}

// Carries the user's settings from an object to the one that takes its place, and writes them
// straight to the new object without a notice. It must run before the new object gets values that
// should win, as later puts overwrite these.
void CScrivPageController::PreserveAnnotationPropertiesAfterReplacement(
    CComPtr<IAnnotation4Base> oldObject, CComPtr<IAnnotation4Base> newObject)
{
    if (!oldObject || !newObject)
        return;
    // What the user set on the object, not what it is: link, opacity,
    // turn, sound, mirroring and animation.
    auto copy = [&](CAnnProp& value, bool always, bool exactlyZero) {
        // Three ways to copy. With "always" the value is put even after a failed read, so the
        // default overwrites what the new object came with. With "exactlyZero" the read must
        // return 0. Otherwise any success will do: a read that returns 1 copies the link but not
        // the opacity.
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
    // Put in any case: if the old object has no sound to read, the empty default replaces one the
    // new object may have brought along.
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

// Sets the bounds outright and reports the move. The position is checked first, so a refused one
// leaves the object and the page unmarked. The old redraw area and geometry must be taken before
// the put, as the object cannot give them afterwards.
long CScrivPageController::PutPosition(ANNOTATION_ID id, RectF position, const POINTER_ID& pointer)
{
    if (!CPageGeometry::Accepts(position))
        return E_INVALIDARG;
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    const float zoom = m_allUsersSelection->GetCurrentZoom();
    const CRect before0(object->get_RedrawRect(true, zoom));
    const CAnnotationGeometry start(object);
    const RectF before = start.Bounds();
    object->put_RawPosition(position);
    // The notice carries plain bounds; while it runs, a listener can ask GeometryBeforeChange for
    // the full geometry the object had.
    ReportMove(id, start, [&] { notifier->AnnotationMoved(page, id, before, position, pointer); });
    notifier->PageAreaChanged(page, object->get_RedrawRect(true, zoom));
    notifier->PageAreaChanged(page, before0);
    // Bounds come from files too: out-of-range values saturate.
    CRect both(TruncateSaturated<int>(std::min(before.X, position.X)),
        TruncateSaturated<int>(std::min(before.Y, position.Y)),
        TruncateSaturated<int>(
            std::max(double(before.X) + before.Width, double(position.X) + position.Width)),
        TruncateSaturated<int>(
            std::max(double(before.Y) + before.Height, double(position.Y) + position.Height)));
    // The region spans the old and the new place. A box 100 by 50 moved from (10, 10) to (60, 30)
    // gives left 10, top 10, right 160, bottom 80. The sums are made in double so that large
    // floats do not overflow before they are narrowed.
    notifier->PageRegionInvalidated(page, &both);
    return S_OK;
}

// Moves by a distance instead of to a place. The distance and zoom are checked before the object
// is looked up, the resulting place after it, and both before anything moves. The zoom comes from
// the caller here, while PutPosition takes it from the selection.
long CScrivPageController::OffsetAnnotation(
    ANNOTATION_ID id, float dx, float dy, float zoom, const POINTER_ID& pointer)
{
    if (!CPageGeometry::Accepts({ dx, dy }) || !CPageGeometry::AcceptsScale(zoom))
        return E_INVALIDARG;
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    RectF from;
    object->get_RawPosition(&from);
    // Each number may be acceptable by itself and still carry this object out of range, so the sum
    // with its present bounds is checked too.
    if (!CPageGeometry::AcceptsOffset(from, dx, dy))
        return E_INVALIDARG;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageAreaChanged(page, object->get_RedrawRect(true, zoom));
    // The rotation point moves with the object.
    const CAnnotationGeometry start(object);
    const RectF before = start.Bounds();
    object->OffsetBoundingRect(dx, dy);
    // Read back because the object does the moving itself; the notice then tells where it really
    // came to stand.
    RectF after;
    object->get_RawPosition(&after);
    ReportMove(id, start, [&] { notifier->AnnotationMoved(page, id, before, after, pointer); });
    notifier->PageAreaChanged(page, object->get_RedrawRect(true, zoom));
    return S_OK;
}

// Snapping comes first, since it may still shift objects, and the page height is worked out from
// where they end up. The document hears of a new size only when the recalculation says there is
// one.
long CScrivPageController::PositionObjectsAtEndOfMove(PointF point, CAtlArray<ANNOTATION_ID>& ids)
{
    if (!CPageGeometry::Accepts(point))
        return E_INVALIDARG;
    m_dirty = true;
    SnapObjectsIntoPlace(ids);
    if (m_model->RecalculatePageHeight() && m_document)
        m_document->OnPageSizeChanged();
    return S_OK;
}

// For each object a reference point is chosen by type, the model is asked for a target near it,
// and the whole object is shifted by the difference. An object that is unknown, has no readable
// snap information or finds no target stays where it is, and the loop goes on with the next.
void CScrivPageController::SnapObjectsIntoPlace(CAtlArray<ANNOTATION_ID>& ids)
{
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        const ANNOTATION_ID id = ids[i];
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
        if (!object)
            continue;
        PointF point;
        const int type = PagePropertiesType(object);
        if (type == ANNOTATION_COLLECTION) {
            // A group snaps by the member that knows where it belongs.
            CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
            CComPtr<IAnnotation4Base> member;
            if (list)
                list->FindSubAnnWithSnapInfo(member);
            point = member ? CAnnotationManipulator::GetAnnotationCenter(member) : PointF(0, 0);
        } else if (type == 24 || type == 25) {
            // Types 24 and 25 snap by the point kept in property 98 and not by their centre.
            CPointFProp anchor(PROPERTYID(98), PointF(0, 0));
            object->GetProperty(&anchor);
            point = anchor.m_Value;
        } else {
            point = CAnnotationManipulator::GetAnnotationCenter(object);
        }
        // Read from the object itself, for a group as well, although the reference point of a
        // group comes from one of its members.
        CStringProp information(PROPERTYID(23));
        if (object->GetProperty(&information) < 0)
            continue;
        // Snap targets keep their names as UTF-8, as the page file holds them;
        // narrowing each character to a byte would never match a name
        // beyond ASCII.
        const CAtlStringA hint = MakeUTF8StringFromUnicodeString(information.m_Value);
        PointF target;
        ANNOTATION_ID targetId = kPagePropertiesNoId;
        // On success the model fills in both the target point and the id of the object snapped to.
        if (!m_model->SnapObject(id, point, hint.GetString(), target, targetId))
            continue;
        RedrawAnnotation(id);
        // The shift is the distance between the two points: reference (100, 80) and target (120,
        // 75) move the object by (20, -5). For a group the same shift applies to all of it, which
        // brings the chosen member onto its target.
        object->OffsetBoundingRect(target.X - point.X, target.Y - point.Y);
        m_document->GetNotifier()->AnnotationSnapped(
            m_model->GetUniquePageID(), id, targetId, kPagePropertiesNoId);
        RedrawAnnotation(id);
        m_dirty = true;
    }
}

// Takes the angle the object shall have, not the amount to turn. The turn is the difference to the
// present angle, so going from 30 to 90 turns by 60. Without a centre the object turns about its
// own.
long CScrivPageController::PutRotation(
    ANNOTATION_ID id, float angle, const POINTER_ID& pointer, PointF* centre)
{
    if (!CPageGeometry::Accepts({ angle }) || (centre && !CPageGeometry::Accepts(*centre)))
        return E_INVALIDARG;
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    const float before = object->get_Rotation();
    const PointF pivot = centre ? *centre : CAnnotationManipulator::GetAnnotationCenter(object);
    RectF bounds;
    object->get_RawPosition(&bounds);
    // A turn about a distant point can swing the object far away, so the resulting bounds are
    // checked as well as the inputs, before anything is changed.
    if (!CPageGeometry::AcceptsTurn(bounds, pivot, angle - before))
        return E_INVALIDARG;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    const float zoom = m_allUsersSelection->GetCurrentZoom();
    const CRect before0(object->get_RedrawRect(true, zoom));
    // The snapshot and the old redraw area have to precede the turn, which may change position as
    // well as angle.
    const CAnnotationGeometry start(object);
    CAnnotationManipulator::RotateAnnotationAroundPoint(object, pivot, angle - before, true);
    // A straight line keeps its angle in its end points: the turn back is
    // the opposite one.
    const float reported = PagePropertiesType(object) == ANNOTATION_STRAIGHTLINE ? -angle : before;
    // The centre goes on as it was given: null tells listeners that the object turned about its
    // own centre.
    ReportMove(id, start, [&] { notifier->AnnotationRotated(page, id, reported, angle, pointer, centre); });
    const CRect after0(object->get_RedrawRect(true, zoom));
    notifier->PageAreaChanged(page, after0);
    notifier->PageAreaChanged(page, before0);
    CRect both;
    // The region covers the object before and after the turn, so no part of the old picture is
    // left standing.
    both.UnionRect(&before0, &after0);
    notifier->PageRegionInvalidated(page, &both);
    return S_OK;
}

// Adds the amount to the present angle and leaves the rest to PutRotation, which turns the object
// about its own centre and does the reporting. From 30, a delta of -10 puts 20.
long CScrivPageController::DeltaRotation(ANNOTATION_ID id, float delta, const POINTER_ID& pointer)
{
    // The sum is checked where the angle is put.
    if (!CPageGeometry::Accepts({ delta }))
        return E_INVALIDARG;
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    return static_cast<IScrivPageController*>(this)->PutRotation(
        id, object->get_Rotation() + delta, pointer, nullptr);
}

// Reads the model's orientation and, as a side effect, has the object cache its end matrix first,
// so the value read reflects the last turn. An object without the 3D interface skips the caching.
// On a failed read the output string is left as it was.
HRESULT CScrivPageController::Current3DOrientation(IAnnotation4Base* object, CAtlStringA& orientation)
{
    if (!object)
        return E_INVALIDARG;
    // The cached end matrix becomes the model's orientation, as the host's
    // own caching around a turn would leave it.
    CComPtr<IAnnotation3D> model;
    object->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&model.p));
    if (model)
        model->CacheEndMatrix();
    CStringAProp read(PROPERTYID(166));
    const HRESULT result = object->GetProperty(&read);
    if (result >= 0)
        orientation = read.m_Value;
    return result;
}

long CScrivPageController::Put3DRotation(ANNOTATION_ID id, const CAtlStringA& rotation)
{
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object || PagePropertiesType(object) != ANNOTATION_3D)
        return E_INVALIDARG;
    // Undo puts back the orientation the model shows now.
    CAtlStringA before;
    // Without the old orientation there would be nothing to go back to, so the turn is not made.
    if (Current3DOrientation(object, before) < 0)
        return E_FAIL;
    object->PutProperty(CStringAProp(PROPERTYID(167), rotation));
    // The cache follows the model, for the next turn.
    CAtlStringA after;
    // Called for the caching it does; the string it returns is not used.
    Current3DOrientation(object, after);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    // Pairs the orientation read before the turn with the rotation as it was asked for, which are
    // values of two different properties, 166 and 167.
    notifier->Annotation3DRotate(page, id, before, rotation, POINTER_ID(0xFFFFFFFFu));
    notifier->PageAreaChanged(page, kPagePropertiesWholePage);
    return S_OK;
}

// Moves the point an object turns about, without turning it. The move is reported between the
// start and the finish of one undo command, so that it forms a step by itself. A bad point or an
// unknown id returns before the command is opened.
void CScrivPageController::MoveRotationPoint(ANNOTATION_ID id, PointF point, const POINTER_ID&)
{
    if (!CPageGeometry::Accepts(point))
        return;
    m_dirty = true;
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return;
    RedrawAnnotation(id);
    // Its own undoable step, always the all-users pointer's.
    const POINTER_ID everyone(0xFFFFFFFFu);
    IUndoRedoManager* undo = m_document->GetUndoRedoManager();
    // The status from the start has to be given back to the finish. Without an undo manager -1
    // merely fills the variable, as the finish is skipped too.
    const int status = undo ? undo->StartCommand(UNDOREDO_MOVEROTATIONPOINT, everyone, 0, CAtlString()) : -1;
    const PointF before = object->GetAnnotationRotationPoint();
    object->PutAnnotationRotationPoint(point);
    m_document->GetNotifier()->AnnotationRotationPointMoved(m_model->GetUniquePageID(), id, before, point);
    RedrawAnnotation(id);
    if (undo)
        undo->FinishCommand(status, everyone);
}

// Makes the page taller when an object comes within 10 units of its bottom edge or passes it, and
// leaves 30 units below the object. It does not shrink the page. On a page 600 high, a bottom of
// 590 changes nothing, while 595 gives 625; the next growth then comes once a bottom passes 615.
void CScrivPageController::AddPageHeightByObjectHeightChange(CComPtr<IAnnotation4Base>& object)
{
    if (!m_model || !object)
        return;
    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    // A bottom read from a file may be anything: one that is no page
    // coordinate leaves the height alone.
    const double wanted = double(bottom) + 30.0;
    // Converting a NaN, an infinity or a value beyond the range of int to int is undefined in C++,
    // so such values have to be turned away before the cast below.
    if (!std::isfinite(wanted) || wanted > double(std::numeric_limits<int>::max())
        || wanted < double(std::numeric_limits<int>::min()))
        return;
    if (double(bottom) + 10.0 > double(m_model->GetPageHeight()))
        static_cast<IScrivPageController*>(this)->SetPageHeight(int(wanted));
}

// True as soon as one other object on the page could be joined to this one and is not joined yet.
// It looks at the page's foreground objects alone, so members inside a group do not count as
// candidates.
bool CScrivPageController::PageHasConnectionCandidateFor(CComPtr<IAnnotation4Base>& object)
{
    if (!object || !CAnnotationManipulator::IsConnectionEndPoint(object))
        return false;
    for (unsigned i = 0; i < m_model->GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> other = m_model->GetForegroundAnnotationByIndex(i);
        // Compared by pointer, to keep the object from being offered as its own partner.
        if (!other || other.p == object.p)
            continue;
        if (CAnnotationManipulator::CanConnect(object, other)
            && !CAnnotationManipulator::IsConnectedTo(object, other))
            return true;
    }
    return false;
}

// Exchanges a shown text with one that is off the page, then swaps their identities, so the id
// that was shown stays shown but names the other text. Exactly one of the two must be on display,
// in a group or on the page itself; otherwise it returns false and nothing has changed.
bool CScrivPageController::TradeTextWithClone(ANNOTATION_ID first, ANNOTATION_ID second)
{
    CComPtr<IAnnotation4Base> a = m_model->FindInMasterList(first);
    CComPtr<IAnnotation4Base> b = m_model->FindInMasterList(second);
    if (!CAnnotationManipulator::IsTextAnnotation(a) || !CAnnotationManipulator::IsTextAnnotation(b))
        return false;
    // Inside a group the one in a shown group's list is the one shown (the
    // parent an object names is not kept up when a group takes or loses it).
    const CComPtr<IAnnotation4List> aGroup = PagePropertiesGroupHolding(m_model.get(), a);
    const CComPtr<IAnnotation4List> bGroup = PagePropertiesGroupHolding(m_model.get(), b);
    const bool aHeld = aGroup != nullptr;
    const bool bHeld = bGroup != nullptr;
    CComPtr<IAnnotation4List> group = aHeld ? aGroup : bGroup;
    if (aHeld || bHeld) {
        // With both held in groups there is no telling which one to bring in, and a text that is
        // in a group must not stand on the page by itself as well.
        if (aHeld == bHeld || m_model->IsInForegroundList(first) || m_model->IsInForegroundList(second))
            return false;
    } else if (a->HasAnnotationParent() || b->HasAnnotationParent()
        || m_model->IsInForegroundList(first) == m_model->IsInForegroundList(second)) {
        return false;
    }
    // Marked here because the refusals are behind; from this point the trade goes through.
    m_dirty = true;
    RedrawAnnotation(first);
    RedrawAnnotation(second);
    if (group) {
        // References to the two pointers, so the roles are named without changing which object
        // belongs to which id.
        CComPtr<IAnnotation4Base>& held = aHeld ? a : b;
        CComPtr<IAnnotation4Base>& loose = aHeld ? b : a;
        // The group measures itself again when it takes a member: it keeps
        // the frame it had, as the trade changes no place.
        CComPtr<IAnnotation4Base> owner = CAnnotationManipulator::MakeBase(group);
        const CAnnotationGeometry frame(owner);
        // The newcomer goes in at the held text's index, which must be read while that text is
        // still in the list. Removing first would lose the place in the order.
        group->InsertAnnotation(loose, group->GetIndexForAnnotation(held));
        group->RemoveAnnotation(held);
        CAnnotationGeometry(owner).Reframed(frame).ApplyTo(owner);
    }
    // Comes after the exchange in the group: the object now in the list takes the id that the held
    // one had, so the group still holds a text under that id.
    m_model->SwapAnnotations(a, b);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageAreaChanged(page, kPagePropertiesWholePage);
    RedrawAnnotation(first);
    RedrawAnnotation(second);
    return true;
}

// Runs the notice while the object's former geometry is on offer through GeometryBeforeChange. The
// geometry is kept by pointer, so it must outlive the call; callers pass a local snapshot.
void CScrivPageController::ReportMove(
    ANNOTATION_ID id, const CAnnotationGeometry& before, const std::function<void()>& fire)
{
    // A listener may move another object while this one is reported.
    const ANNOTATION_ID outerId = m_reportedId;
    const CAnnotationGeometry* outer = m_reportedGeometry;
    // In a nested report these name the inner object. If a listener moves 9 while 5 is being
    // reported, 9 is on offer until its notice ends, and then 5 is again.
    m_reportedId = id;
    m_reportedGeometry = &before;
    try {
        fire();
    } catch (...) {
        // Put back on an exception too, or the pointer would go on naming a snapshot that is
        // destroyed as the stack unwinds.
        m_reportedId = outerId;
        m_reportedGeometry = outer;
        throw;
    }
    m_reportedId = outerId;
    m_reportedGeometry = outer;
}

// Answers listeners while a change is being reported. The object reported by ReportMove comes
// first, then the members of a group being dissolved, for which UngroupForegroundAnnotation keeps
// a map. Null means that no earlier geometry is on offer. The pointer is good only until the
// report ends.
const CAnnotationGeometry* CScrivPageController::GeometryBeforeChange(ANNOTATION_ID id) const
{
    if (id == kPagePropertiesNoId)
        return nullptr;
    if (id == m_reportedId)
        return m_reportedGeometry;
    if (m_reportedMembers) {
        const auto member = m_reportedMembers->find(id);
        if (member != m_reportedMembers->end())
            return &member->second;
    }
    return nullptr;
}

// Both ids must match the pair set for the running replacement, so another replacement made by a
// listener in the meantime is not taken for it. The first id is the one the old text carries after
// the swap.
bool CScrivPageController::IsReportingTextClone(ANNOTATION_ID replaced, ANNOTATION_ID replacing) const
{
    return replaced != kPagePropertiesNoId && replaced == m_reportedCloneOf && replacing == m_reportedClone;
}

CAnnotationGeometry CScrivPageController::GeometryOf(ANNOTATION_ID id)
{
    return CAnnotationGeometry(m_model->FindInMasterList(id));
}

// Puts a whole recorded geometry on the object, where PutPosition sets bounds alone, and reports
// it as a move. If the geometry cannot be applied, it fails without a notice.
long CScrivPageController::PutGeometry(
    ANNOTATION_ID id, const CAnnotationGeometry& geometry, const POINTER_ID& pointer)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_INVALIDARG;
    m_dirty = true;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    const float zoom = m_allUsersSelection->GetCurrentZoom();
    const CRect before0(object->get_RedrawRect(true, zoom));
    const CAnnotationGeometry start(object);
    if (!geometry.ApplyTo(object))
        return E_FAIL;
    // Read from the object after the change, as the geometry may place it differently from its
    // plain bounds.
    RectF after;
    object->get_RawPosition(&after);
    ReportMove(id, start, [&] { notifier->AnnotationMoved(page, id, start.Bounds(), after, pointer); });
    notifier->PageAreaChanged(page, object->get_RedrawRect(true, zoom));
    notifier->PageAreaChanged(page, before0);
    notifier->PageRegionInvalidated(page, nullptr);
    return S_OK;
}

// Puts one object in another's place, both already filed in the master list. Connections are seen
// to first, while the old object still has them. The parent then decides the place: none means the
// page, otherwise a graph, a table or a list takes the new object. Success is also returned when
// the old object was not on the page and nothing was exchanged.
long CScrivPageController::ReplaceAnnotation(
    ANNOTATION_ID id, ANNOTATION_ID newId, ANNOTATION_ID parent, bool notify, const POINTER_ID& pointer)
{
    m_dirty = true;
    CComPtr<IAnnotation4Base> before = m_model->FindInMasterList(id);
    CComPtr<IAnnotation4Base> after = m_model->FindInMasterList(newId);
    if (!before)
        return E_INVALIDARG;
    IScrivPageController* self = this;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();

    // When the replaced object is itself a connector, the old one is let go before the new one is
    // joined, so that the two do not hold the same ends at once.
    if (CAnnotationManipulator::IsConnectionAnnotation(before)) {
        CAnnotationManipulator::DisableConnection(before, false);
        CAnnotationManipulator::EnableConnection(after);
    } else if (notify) {
        CAnnotationArray dropped;
        CAnnotationArray joined;
        CAnnotationManipulator::PropagateConnections(before, after, dropped, joined);
        for (size_t i = 0; i < joined.GetCount(); ++i) {
            // A connector with an id is filed already. One without was made for the new object and
            // has to be registered and put on the page, or it would not be shown.
            if (GetAnnotationIDForAnn(joined[i]) != kPagePropertiesNoId)
                continue;
            const ANNOTATION_ID connector = AddToMasterList(joined[i], true);
            self->AddToForeground(connector, 0xFFFFFFFFu, nullptr, pointer);
        }
    }
    // Connectors still attached to the old object after the hand-over lead to something about to
    // leave, so they are taken off the page.
    if (CAnnotationManipulator::IsConnected(before)) {
        CAnnotationArray connections;
        CAnnotationManipulator::GetConnections(before, connections);
        for (size_t i = 0; i < connections.GetCount(); ++i) {
            const ANNOTATION_ID connector = GetAnnotationIDForAnn(connections[i]);
            self->RemoveFromForeground(connector, pointer);
            RedrawAnnotation(connector);
        }
    }

    if (parent == kPagePropertiesNoId) {
        // The place in the drawing order, which the new object takes over. It has to be looked up
        // before the list changes.
        unsigned index = m_model->GetForegroundAnnotationIndex(before.p);
        // A font change's clone already stands in the old text's place under
        // its id; any other replacing text comes to the replaced one's place.
        const bool textPair = IsReportingTextClone(id, newId);
        // The clone is already listed, so its own index is the one to keep. It is taken out before
        // it is added below, as it would otherwise stand in the list twice.
        if (textPair) {
            index = m_model->GetForegroundAnnotationIndex(after.p);
            m_model->RemoveFromForeground(newId);
        }
        RedrawAnnotation(id);
        // An object that is not on the page has no place to give. A text pair passes, because
        // there the clone is the one that was listed.
        if (!textPair && !m_model->IsInForegroundList(id))
            return S_OK;
        // Read before the new object is added and put back afterwards, so a parent object keeps
        // its own setting through the insertion.
        CBoolProp hidden(PROPERTYID(6), false);
        if (after)
            after->GetProperty(&hidden);
        // The new object goes in at the index before the old one is removed; the other way round,
        // the index would point past the place.
        m_model->AddToForeground(newId, index);
        if (CAnnotationManipulator::IsParentAnnotation(after)) {
            after->PutProperty(hidden);
            // A parent's children are listed on the page beside it, so the new parent's have to be
            // added and the old one's removed along with it.
            AddChildrenToForeground(CAnnotationManipulator::MakeParent(after));
        }
        m_model->RemoveFromForeground(id);
        if (CAnnotationManipulator::IsParentAnnotation(before))
            RemoveChildrenFromForeground(CAnnotationManipulator::MakeParent(before));
        notifier->PageAreaChanged(page, kPagePropertiesWholePage);
        notifier->AnnotationReplaced(page, id, newId, kPagePropertiesNoId, pointer);
        RedrawAnnotation(newId);
        return S_OK;
    }

    RedrawAnnotation(parent);
    CComPtr<IAnnotation4Base> owner = m_model->FindInMasterList(parent);
    if (!owner)
        return E_INVALIDARG;
    // What belongs to a graph stands both in the page's foreground and in the graph's own
    // children, so both have to be changed.
    if (PagePropertiesType(owner) == ANNOTATION_2DGRAPH) {
        RedrawAnnotation(id);
        m_model->AddToForeground(newId, m_model->GetForegroundAnnotationIndex(before.p));
        m_model->RemoveFromForeground(id);
        if (CComPtr<IAnnotation4Parent> ownerFace = CAnnotationManipulator::MakeParent(owner)) {
            // Removed only if the graph really is its parent; the new object is added at the end
            // either way.
            if (CAnnotationManipulator::HasSameParent(before, owner))
                ownerFace->RemoveAnnotation(before);
            ownerFace->InsertAnnotation(after, -1);
        }
        notifier->PageAreaChanged(page, kPagePropertiesWholePage);
        notifier->AnnotationReplaced(page, id, newId, parent, pointer);
        RedrawAnnotation(newId);
    } else if (CAnnotationManipulator::IsTableAnnotation(owner)) {
        self->ReplaceInTable(CAnnotationManipulator::MakeTable(owner), id, newId, pointer);
    } else {
        CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(owner);
        if (!list || !after)
            return S_OK;
        // Inserted at the old member's index while that member is still in the list; the removal
        // then closes the gap and the others keep their order.
        list->InsertAnnotation(after, list->GetIndexForAnnotation(before));
        list->RemoveAnnotation(before);
        notifier->AnnotationReplaced(page, id, newId, parent, pointer);
    }
    // Drawn again after the change as well as before it, since the owner may have taken on new
    // bounds.
    RedrawAnnotation(parent);
    return S_OK;
}

// Puts a different object under an id that stays the same, so whatever names the id now finds the
// new one. ReplaceAnnotation, by contrast, exchanges one id for another.
long CScrivPageController::SubstituteAnnotation(ANNOTATION_ID id, CComPtr<IAnnotation4Base> object)
{
    m_dirty = true;
    // The model would file an unknown id as a new entry of its master list.
    if (!object || !m_model->FindInMasterList(id))
        return E_INVALIDARG;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    const bool shown = m_model->IsInForegroundList(id);
    // Listeners must hear of the removal while the id still names the old object, and of the
    // addition once it names the new one. An object that is not on the page is exchanged without
    // notices.
    if (shown)
        notifier->AnnotationDeleted(page, id, 0, false, POINTER_ID(0xFFFFFFFFu), true);
    m_model->Substitute(id, object);
    if (shown) {
        notifier->AnnotationAdded(page, id, 0, false, POINTER_ID(0xFFFFFFFFu), true);
        RedrawAnnotation(id);
        notifier->PageAreaChanged(page, kPagePropertiesWholePage);
    }
    return S_OK;
}

// Makes a new image object with the old one's bounds from a short XML description, carries the
// user's settings over and puts it in the old one's place on the page. It returns the new id, or
// 0xFFFFFFFF if the object is unknown or the new one could not be made; up to that point the page
// is untouched.
ANNOTATION_ID CScrivPageController::ReplaceImageFile(ANNOTATION_ID id, const COrvanFilePath& file)
{
    m_dirty = true;
    CComPtr<IAnnotation4Base> before = m_model->FindInMasterList(id);
    if (!before)
        return kPagePropertiesNoId;
    float left = 0, top = 0, right = 0, bottom = 0;
    before->get_RawPosition(&left, &top, &right, &bottom);
    // The foundation's writer escapes the path and writes the numbers in the
    // C locale, whatever characters the file name holds.
    IORVANXMLWriter* writer = nullptr;
    if (IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) < 0 || !writer)
        return kPagePropertiesNoId;
    writer->startElement("image");
    writer->WriteFloatAttribute("x", left);
    writer->WriteFloatAttribute("y", top);
    // The raw position gives edges, while the description wants a size: left 50 and right 170
    // become a width of 120.
    writer->WriteFloatAttribute("width", right - left);
    writer->WriteFloatAttribute("height", bottom - top);
    writer->WriteTextAttribute(
        "xlink:href", MakeUTF8StringFromUnicodeString(file.GetFilePathString()).GetString());
    writer->endElement("image");
    const CAtlStringA xml = writer->get_output();
    // The text was taken into a string of its own first, so the writer can be released here.
    writer->Release();

    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    IAnnotation4Base* made = nullptr;
    const HRESULT result
        = CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, workingSet.get(), &made, false);
    CComPtr<IAnnotation4Base> after;
    // Attach takes over the reference that came with the pointer without adding another. It is
    // done before the result is tested, so an object returned along with a failure is released
    // too.
    after.Attach(made);
    if (result < 0 || !after)
        return kPagePropertiesNoId;
    const ANNOTATION_ID newId = m_model->AddToMasterList(after, true);
    PreserveAnnotationPropertiesAfterReplacement(before, after);
    // PreserveAnnotationPropertiesAfterReplacement copies the opacity only when its read returns
    // 0. Here it is put whatever the read returns.
    CLongProp opacity(PROPERTYID(4), 0);
    before->GetProperty(&opacity);
    after->PutProperty(opacity);
    // The change is reported under the pointer in use, or under the all-users pointer where there
    // is no tool manager.
    const POINTER_ID pointer
        = pGlobalToolManager_G ? pGlobalToolManager_G->GetCurrentPointerId() : POINTER_ID(0xFFFFFFFFu);
    static_cast<IScrivPageController*>(this)->ReplaceAnnotation(
        id, newId, kPagePropertiesNoId, true, pointer);
    return newId;
}

// Looks for the text by id in the group and, through recursion, in the collections nested in it.
// An unknown id or an object without a list gives false.
bool CScrivPageController::CollectionHasNeededText(ANNOTATION_ID group, ANNOTATION_ID text)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(group);
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
    if (!list)
        return false;
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> member = list->GetSubAnnotationByIndex(i);
        const ANNOTATION_ID memberId = GetAnnotationIDForAnn(member);
        if (memberId == text)
            return true;
        // The test against the group's own id keeps a group listed in itself from being entered
        // again without end.
        if (CAnnotationManipulator::IsCollectionAnnotation(member) && memberId != group
            && CollectionHasNeededText(memberId, text))
            return true;
    }
    return false;
}

// Changes a text inside a group by building a new group rather than editing the old: the text is
// cloned with the new properties, each collection on the way down to it is rebuilt, and the rest
// of the members move across. The ids of the new group and the new text come back through the last
// two arguments.
long CScrivPageController::ReplaceTextAnnotationInsideGroup(ANNOTATION_ID group, ANNOTATION_ID text,
    const CTextPropertiesPtr& properties, ANNOTATION_ID* newGroup, ANNOTATION_ID* newText)
{
    m_dirty = true;
    if (newGroup)
        *newGroup = kPagePropertiesNoId;
    CComPtr<IAnnotation4Base> container = m_model->FindInMasterList(group);
    if (!container)
        return E_UNEXPECTED;
    IScrivPageController* self = this;
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    // Nothing is registered before the one fallible step has passed, so a
    // failure leaves the page and the master list as they were.
    auto failed = [&](long result) {
        // An inner call may have written a text id already, so a failure further out has to clear
        // it again.
        if (newText)
            *newText = kPagePropertiesNoId;
        return result;
    };

    const int type = PagePropertiesType(container);
    if (type == ANNOTATION_COLLECTION || type == ANNOTATION_TABLE) {
        CComPtr<IAnnotation4List> members;
        if (type == ANNOTATION_COLLECTION)
            members = CAnnotationManipulator::MakeList(container);
        else
            CAnnotationManipulator::GetSubAnnotationInTable(container, members);
        CComPtr<IAnnotation4List> rebuilt = CreateCollectionObject(workingSet.get());
        if (!rebuilt)
            return failed(E_FAIL);
        bool found = false;
        for (unsigned i = 0; members && i < members->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> member = members->GetSubAnnotationByIndex(i);
            const ANNOTATION_ID memberId = GetAnnotationIDForAnn(member);
            // After the first match the remaining members are passed on as they are, so a single
            // text is exchanged.
            if (!found && memberId == text) {
                CComPtr<IAnnotation4Base> clone
                    = CAnnotationManipulator::CloneAnnotation(member, workingSet.get());
                if (!clone)
                    return failed(E_FAIL);
                const HRESULT written = clone->PutProperty(properties);
                if (written < 0)
                    return failed(written);
                const ANNOTATION_ID cloneId = AddToMasterList(clone, true);
                if (newText)
                    *newText = cloneId;
                // Each member goes in at the index it had, which keeps the drawing order inside
                // the group.
                rebuilt->InsertAnnotation(clone, int(i));
                found = true;
            } else if (!found && CAnnotationManipulator::IsCollectionAnnotation(member)
                && CollectionHasNeededText(memberId, text)) {
                // The inner call rebuilds the nested group and fills newText itself. That group is
                // not in the foreground list, so the inner call leaves the page alone and only
                // hands back an id.
                ANNOTATION_ID nestedId = kPagePropertiesNoId;
                const long result
                    = self->ReplaceTextAnnotationInsideGroup(memberId, text, properties, &nestedId, newText);
                CComPtr<IAnnotation4Base> nested = m_model->FindInMasterList(nestedId);
                // A nested group that could not be rebuilt ends the whole
                // change: half a group would lose the member for good.
                if (result < 0)
                    return failed(result);
                if (!nested)
                    return failed(E_FAIL);
                rebuilt->InsertAnnotation(nested, int(i));
                found = true;
            } else {
                // The same object and not a copy: until the old group leaves the page, both groups
                // hold it.
                rebuilt->InsertAnnotation(member, int(i));
            }
        }
        CComPtr<IAnnotation4Base> rebuiltBase = CAnnotationManipulator::MakeBase(rebuilt);
        CStringProp link(PROPERTYID(9));
        if (container->GetProperty(&link) >= 0)
            rebuiltBase->PutProperty(link);
        const ANNOTATION_ID rebuiltId = AddToMasterList(rebuiltBase, true);
        // Only a group that stands on the page is exchanged there; a rebuilt nested one is put
        // into its parent's new list by the caller. The index has to be read before the old group
        // is removed.
        if (m_model->IsInForegroundList(group)) {
            const unsigned index = m_model->GetForegroundAnnotationIndex(group);
            // The other members go on in the rebuilt group, joined as they were.
            RemoveFromPage(group, POINTER_ID(0xFFFFFFFFu), false);
            self->AddToForeground(rebuiltId, index, nullptr, POINTER_ID(0xFFFFFFFFu));
        }
        if (newGroup)
            *newGroup = rebuiltId;
        return S_OK;
    }

    if (CAnnotationManipulator::IsTeacherEditableDecoratedTextAnnotation(container)) {
        CComPtr<IAnnotation4Base> clone
            = CAnnotationManipulator::CloneAnnotation(container, workingSet.get());
        CComPtr<IAnnotation4List> parts = CAnnotationManipulator::MakeList(clone);
        // The text proper is the second part, at index 1, so a clone with fewer than two parts
        // cannot take the change.
        CComPtr<IAnnotation4Base> body = parts && parts->GetCount() > 1 ? parts->GetSubAnnotationByIndex(1)
                                                                        : CComPtr<IAnnotation4Base>();
        if (!body)
            return failed(E_FAIL);
        // Written while the clone is still unregistered, so a refusal leaves nothing behind in the
        // master list.
        const HRESULT written = body->PutProperty(properties);
        if (written < 0)
            return failed(written);
        const ANNOTATION_ID cloneId = AddToMasterList(clone, true);
        if (newGroup)
            *newGroup = cloneId;
        if (newText)
            *newText = GetAnnotationIDForAnn(body);
        const POINTER_ID pointer
            = pGlobalToolManager_G ? pGlobalToolManager_G->GetCurrentPointerId() : POINTER_ID(0xFFFFFFFFu);
        // Here the container is replaced as a whole on the page and reported as such, with its
        // connections carried over, under the pointer in use.
        self->ReplaceAnnotation(group, cloneId, kPagePropertiesNoId, true, pointer);
        return S_OK;
    }
    // The student-editable kind counts as success with nothing changed, and newGroup stays
    // 0xFFFFFFFF. Any other kind of container is an error.
    return CAnnotationManipulator::IsStudentEditableDecoratedTextAnnotation(container) ? S_OK : E_UNEXPECTED;
}

// Sets, exchanges or deletes the label at the given index of a 3D object. The id 0xFFFFFFFF in
// place of a label means delete. An object without the 3D interface, or a label that is not in the
// master list, is refused before any label changes.
long CScrivPageController::Replace3DObjectLabel(ANNOTATION_ID object, ANNOTATION_ID label, int index, bool)
{
    CComPtr<IAnnotation4Base> model3D = m_model->FindInMasterList(object);
    CComPtr<IAnnotation3D> face;
    if (model3D)
        model3D->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&face.p));
    if (!face)
        return E_INVALIDARG;
    RectF before;
    model3D->get_RawPosition(&before);
    if (label == kPagePropertiesNoId) {
        face->DeleteLabel(index);
        RedrawAnnotation(object);
        return S_OK;
    }
    CComPtr<IAnnotation4Base> content = m_model->FindInMasterList(label);
    if (!content)
        return E_INVALIDARG;
    // Sets the new content and returns the id of what was there before. The same id means that the
    // label already had this content, and nothing more is to be done.
    const ANNOTATION_ID previous = ANNOTATION_ID(face->SetLabelContent(index, content));
    if (previous == label)
        return S_OK;
    RectF after;
    model3D->get_RawPosition(&after);
    bool previousWasText = false;
    if (previous != kPagePropertiesNoId) {
        CComPtr<IAnnotation4Base> old = m_model->FindInMasterList(previous);
        if (!old)
            return S_OK;
        previousWasText = CAnnotationManipulator::IsTextAnnotation(old);
    }
    const bool newIsText = CAnnotationManipulator::IsTextAnnotation(content);
    // A label can reach further down than the object did, so the page height is looked at again
    // when the bounds changed in size or when a text came or went.
    if (after.Width != before.Width || after.Height != before.Height || previousWasText || newIsText) {
        AddPageHeightByObjectHeightChange(model3D);
        m_document->GetNotifier()->PageAreaChanged(
            m_model->GetUniquePageID(), model3D->get_RedrawRect(true, 1.0f));
    }
    RedrawAnnotation(object);
    return S_OK;
}

// Checks the object and the point, then leaves it to the object to place the labels. The point
// must be an acceptable page position, as for the other calls that take one.
long CScrivPageController::DropLabelOn3DObject(
    IAnnotation3D* object, CAnnotationArray& labels, const PointF& point)
{
    if (!object)
        return E_POINTER;
    if (!CPageGeometry::Accepts(point))
        return E_INVALIDARG;
    object->AddLabels(labels, point);
    return S_OK;
}
