// The commands of a selection: most hand the selected ids to the page
// controller, which edits the page and fires the document's events; the
// rest act on the selected objects themselves. No undo command is opened
// here, the caller opens one around a command.

#include "CScrivPageSelection.h"

#include "CAnnotationManipulator.h"
#include "CAppLauncher.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "CMetaProp.h"
#include "CPageGeometry.h"
#include "CScrivPageController.h"
#include "CScrivletNotifier.h"
#include "CSelectionLock.h"
#include "CStringProp.h"
#include "IAnnotation3D.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IAnnotationBrowserDelegate.h"
#include "IAnnotationBrowserHost.h"
#include "IDocumentUIState.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"

#include <QString>
#include <memory>

namespace {

// Carries out stacking, alignment, grouping, property, 3D and browser commands on the selected
// page objects. A typical command copies the selected ids out of the shared entry list, passes
// them to the controller, and then repairs the selection when the controller answers with new ids:
// a group, the members of a dissolved one, or a replacement object. The property writers hold back
// selection notifications during that repair and send at most one afterwards. Code needing both
// locks takes the controller's mutex before the list's lock. kPageCommandNoId is the "no object"
// id that tells whether the controller named a replacement.
const ANNOTATION_ID kPageCommandNoId = 0xFFFFFFFFu;

// Web content reports whatever address it reached: handlers that start
// programs (or run script) must not reach the desktop's browser launcher.
bool PageCommandIsBrowsableAddress(const QString& address)
{
    // The schemes are matched as prefixes without regard to case. An empty address or any other
    // scheme gives false, and DoDeveloperAction then launches nothing.
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

CComPtr<IAnnotation3D> PageCommandModel3D(IAnnotation4Base* object)
{
    // QueryInterface writes straight into the raw pointer, and the smart pointer then owns the
    // reference it was given. A null object, or one without a 3D interface, yields a null result
    // that callers use as their filter.
    CComPtr<IAnnotation3D> model;
    if (object)
        object->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&model.p));
    return model;
}

} // namespace

int CScrivPageSelection::IndexOfFirstSelectionNotTopMost()
{
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    if (!m_model)
        return -1;
    // When the n selected objects already fill the top of the stack, selected object k sits at
    // foreground index total - n + k. With 5 objects and 2 selected, those places are 3 and 4. The
    // walk starts at the top and returns the first k out of place, or -1 if all are there. The
    // counts are signed so that k can fall below zero and end the loop, also when nothing is
    // selected.
    const long long total = m_model->GetForegroundAnnotationCount();
    const long long n = VisibleCount();
    for (long long k = n - 1; k >= 0; --k) {
        const ANNOTATION_ID id = m_list->entries[VisibleAt(unsigned(k))].id;
        if (static_cast<long long>(ForegroundIndex(m_model.get(), id)) != total - n + k)
            return int(k);
    }
    return -1;
}

int CScrivPageSelection::IndexOfFirstSelectionNotBottomMost()
{
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    if (!m_model)
        return -1;
    // Mirror of the top-most search: selected object k belongs at foreground index k, so the walk
    // goes upwards. With selected objects at indices 0 and 2, k = 0 is in place and k = 1 is
    // returned. An empty selection gives -1.
    const unsigned n = VisibleCount();
    for (unsigned k = 0; k < n; ++k) {
        if (ForegroundIndex(m_model.get(), m_list->entries[VisibleAt(k)].id) != k)
            return int(k);
    }
    return -1;
}

long CScrivPageSelection::DoMoveToFront()
{
    if (!m_controller)
        return E_UNEXPECTED;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    return m_controller->DoMoveToFront(ids);
}

long CScrivPageSelection::DoMoveToBack()
{
    if (!m_controller)
        return E_UNEXPECTED;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    return m_controller->DoMoveToBack(ids);
}

long CScrivPageSelection::DoMoveForward()
{
    if (!m_controller)
        return E_UNEXPECTED;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    // The index tells the controller where in the selection the first object with room to move is,
    // counted from the top; -1 means that none has any. It is a position among the visible
    // entries, not an annotation id.
    return m_controller->DoMoveForward(ids, IndexOfFirstSelectionNotTopMost());
}

long CScrivPageSelection::DoMoveBackward()
{
    if (!m_controller)
        return E_UNEXPECTED;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    // Here the index is counted from the bottom of the stack, so it is the lowest selected object
    // that is not yet in its bottom place, or -1.
    return m_controller->DoMoveBackward(ids, IndexOfFirstSelectionNotBottomMost());
}

long CScrivPageSelection::Arrange(long (IScrivPageController::*operation)(CAtlArray<ANNOTATION_ID>&))
{
    // One object has nothing to line up with.
    if (GetCount() < 2)
        return E_INVALIDARG;
    if (!m_controller)
        return E_UNEXPECTED;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    // The alignment and distribution commands differ only in the member pointer they pass. It is
    // declared on the interface, so the controller is cast to that type before the call; for a
    // virtual method the controller's own override still runs.
    return (static_cast<IScrivPageController*>(m_controller)->*operation)(ids);
}

long CScrivPageSelection::DoVerticalAlignLeft()
{
    return Arrange(&IScrivPageController::DoVerticalAlignLeft);
}

long CScrivPageSelection::DoVerticalAlignRight()
{
    return Arrange(&IScrivPageController::DoVerticalAlignRight);
}

long CScrivPageSelection::DoVerticalAlignCenter()
{
    return Arrange(&IScrivPageController::DoVerticalAlignCenter);
}

long CScrivPageSelection::DoHorizontalAlignTop()
{
    return Arrange(&IScrivPageController::DoHorizontalAlignTop);
}

long CScrivPageSelection::DoHorizontalAlignCenter()
{
    return Arrange(&IScrivPageController::DoHorizontalAlignCenter);
}

long CScrivPageSelection::DoHorizontalAlignBottom()
{
    return Arrange(&IScrivPageController::DoHorizontalAlignBottom);
}

long CScrivPageSelection::DoHorizontalDistribution()
{
    return Arrange(&IScrivPageController::DoHorizontalDistribution);
}

long CScrivPageSelection::DoVerticalDistribution()
{
    return Arrange(&IScrivPageController::DoVerticalDistribution);
}

bool CScrivPageSelection::SplitForGrouping(CAtlArray<ANNOTATION_ID>& ids,
    std::vector<CComPtr<IAnnotation4Base>>& objects, CAtlArray<ANNOTATION_ID>& notGrouped)
{
    // CanGroup's answer and the split in one walk, each object looked up
    // once: on a large page every look-up is a cache miss. The objects
    // CanGroup counts are grouped; those locked against grouping stay out
    // and stay selected; one no longer on the page (gone into another group
    // since it was selected) is left out.
    CSelectionLock controllerLock(ControllerMutex());
    // The mutex stays held for the whole walk, so the master list, the foreground list and the
    // selection are judged together. On a false return the output arrays may already be partly
    // filled, so the caller must discard them.
    if (!m_model)
        return false;
    CAtlArray<ANNOTATION_ID> selected;
    GetSelection(selected);
    bool whole = true;
    int groupable = 0;
    for (size_t i = 0; i < selected.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(selected[i]);
        if (!object)
            continue;
        // A connection must not be split between the group and the page.
        if (whole && CAnnotationManipulator::IsConnected(object)) {
            // Every end point of a connected object has to be selected as well. One missing end
            // clears whole for good, which also skips this check for the remaining objects, though
            // the walk itself goes on.
            CAnnotationArray ends;
            CAnnotationManipulator::GetEndPoints(object, ends, false);
            for (size_t j = 0; j < ends.GetCount() && whole; ++j)
                whole = IsSelected(GetAnnotationIDForAnn(ends[j]));
        }
        const bool locked = CAnnotationManipulator::IsLockedAnnotation(object, 16);
        const bool shown = m_model->IsInForegroundList(selected[i]);
        if (!locked && CAnnotationManipulator::CanGroupAnnotation(object)) {
            // The object may report another id than the one it was selected under. The foreground
            // test must hold for its own id, and the look-up already made is reused when the two
            // ids are equal.
            const ANNOTATION_ID own = GetAnnotationIDForAnn(object);
            if (own == selected[i] ? shown : m_model->IsInForegroundList(own))
                ++groupable;
        }
        if (!shown)
            continue;
        // An object's place in ids and in objects is the same, so both must be filled together.
        // With three shown objects of which one is locked, the locked one goes to notGrouped and
        // the other two, if groupable, bring the count to the 2 needed below.
        if (locked) {
            notGrouped.Add(selected[i]);
        } else {
            ids.Add(selected[i]);
            objects.push_back(object);
        }
    }
    return whole && groupable >= 2;
}

long CScrivPageSelection::DoGroup()
{
    if (!m_controller)
        return E_UNEXPECTED;
    CAtlArray<ANNOTATION_ID> ids;
    std::vector<CComPtr<IAnnotation4Base>> objects;
    CAtlArray<ANNOTATION_ID> notGrouped;
    // What the menu offers is what is done: fewer than two groupable
    // objects, locked ones or half a connection make no group.
    if (!SplitForGrouping(ids, objects, notGrouped))
        return E_INVALIDARG;
    // The answer shares one number between two meanings: zero or more is the new group's id, below
    // zero is no group. Of the negative values, -1 is reported as S_OK and the others are passed
    // on as error codes.
    const long answer = m_controller->DoGroup(ids, objects, notGrouped, m_owner);
    // No group made: the page is as it was, and so stays the selection.
    if (answer < 0)
        return answer == -1 ? S_OK : answer;
    const ANNOTATION_ID group = ANNOTATION_ID(answer);
    // The old members must leave the selection before the group enters it. Objects that were
    // locked against grouping are then added again, so they remain selected beside the new group.
    UnselectAll(true);
    AddSelection(group, SELECTION_ID());
    for (size_t i = 0; i < notGrouped.GetCount(); ++i)
        AddSelection(notGrouped[i], SELECTION_ID());
    return S_OK;
}

long CScrivPageSelection::DoUngroup()
{
    // A selection locked against this command counts as handled and returns S_OK, while an empty
    // one returns E_FAIL.
    if (IsLockedSelection(16, false))
        return S_OK;
    if (GetCount() == 0 || !m_controller)
        return E_FAIL;
    // The set is looked up while the first object is still selected, because the loop below
    // removes groups from the selection. All freed members join this one set, whichever group they
    // came from.
    const SELECTION_ID set = m_controller->FindSelectionSetID(GetIDAt(0));
    // The group ids are collected before anything is ungrouped: AddSelection and RemoveSelection
    // change the selection that GetAt and GetCount walk, so doing both in one loop would shift the
    // indices. Selected objects that are not groups are passed over and stay selected.
    CAtlArray<ANNOTATION_ID> groups;
    for (unsigned i = 0; i < GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (object && CAnnotationManipulator::MakeList(object))
            groups.Add(GetAnnotationIDForAnn(object));
    }
    for (size_t i = 0; i < groups.GetCount(); ++i) {
        CAtlArray<ANNOTATION_ID> members;
        if (SUCCEEDED(m_controller->UngroupForegroundAnnotation(groups[i], members, m_owner))) {
            for (size_t m = 0; m < members.GetCount(); ++m)
                AddSelection(members[m], set);
        }
        RemoveSelection(groups[i], SELECTION_ID());
    }
    EnsureTableSelection();
    return S_OK;
}

long CScrivPageSelection::DoConvertToQuestionChoice()
{
    if (!m_controller)
        return E_UNEXPECTED;
    ANNOTATION_ID converted = kPageCommandNoId;
    {
        CSelectionLock controllerLock(ControllerMutex());
        CSelectionLock lock(&m_list->lock);
        // Only the first visible object is offered for conversion. VisibleAt answers size_t(-1)
        // when there is none, which must be caught before it is used as an index into entries; the
        // controller then receives the "no object" id.
        const size_t first = VisibleAt(0);
        const ANNOTATION_ID id = first == size_t(-1) ? kPageCommandNoId : m_list->entries[first].id;
        converted = m_controller->DoConvertToQuestionChoice(id);
    }
    // The selection changes only if a converted object came back, and after both locks have been
    // released. Without one the selection stays as it was, and the result is still S_OK.
    if (converted != kPageCommandNoId) {
        UnselectAll(true);
        AddSelection(converted, SELECTION_ID());
    }
    return S_OK;
}

HRESULT CScrivPageSelection::GetSelectedItemsProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    CComPtr<IAnnotation4Table> table;
    {
        CSelectionLock controllerLock(ControllerMutex());
        // The pointer is copied under the mutex and used after its release. The copy keeps the
        // table alive even if m_table changes meanwhile, and the table is not called with the lock
        // held. A held table answers in place of the selected objects.
        table = m_table;
    }
    if (table)
        return table->GetSelectedItemsProperty(property);
    const unsigned count = GetCount();
    if (count == 0) {
        if (!IsBackgroundSelected())
            return E_UNEXPECTED;
        // For the background only the brush can be read, and both the id and the actual type must
        // fit; anything else ends in E_NOTIMPL.
        auto* brush
            = property->m_ID == PROPERTYID(81) ? dynamic_cast<CBrushConfigureProp*>(property) : nullptr;
        if (!brush || !m_controller)
            return E_NOTIMPL;
        // GetBackgroundBrush returns a reference into the controller, so the mutex must cover both
        // the comparison and the copy.
        CSelectionLock controllerLock(ControllerMutex());
        const GXBrushConfigure& page = m_controller->GetBackgroundBrush();
        if (!brush->m_Value.IsSame(page))
            brush->m_Value = page;
        return S_OK;
    }
    if (count == 1) {
        CComPtr<IAnnotation4Base> object = GetAt(0);
        if (!object)
            return E_NOTIMPL;
        // The value is read into a clone, so that a failed read leaves the caller's property as it
        // was.
        std::unique_ptr<CAnnProp> read(property->Clone());
        if (object->GetProperty(read.get()) != S_OK)
            return E_NOTIMPL;
        property->CopyFrom(*read);
        return S_OK;
    }
    bool first = true;
    for (unsigned i = 0; i < GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (!object)
            continue;
        std::unique_ptr<CAnnProp> read(property->Clone());
        if (object->GetProperty(read.get()) != S_OK)
            continue;
        // The first readable value becomes the answer and later ones are compared with it; objects
        // that cannot supply the property do not take part. Values 4, 4 and 7 copy the 4, accept
        // the second, then mark the property invalid at the 7 and return S_FALSE, which callers
        // can tell from a common value.
        if (first) {
            property->CopyFrom(*read);
            first = false;
        } else if (!property->IsEqual(*read)) {
            property->SetInvalidValue();
            return S_FALSE;
        }
    }
    return S_OK;
}

HRESULT CScrivPageSelection::GetAnnotationProperty(ANNOTATION_ID id, CAnnProp* property)
{
    CComPtr<IAnnotation4Base> object;
    {
        CSelectionLock controllerLock(ControllerMutex());
        object = m_model ? m_model->FindInMasterList(id) : nullptr;
    }
    // A missing object, a null property and a failed read all give S_FALSE here, which is still a
    // success code to SUCCEEDED, so callers must compare with S_OK before using the value.
    if (!object || !property)
        return S_FALSE;
    std::unique_ptr<CAnnProp> read(property->Clone());
    if (object->GetProperty(read.get()) != S_OK)
        return S_FALSE;
    property->CopyFrom(*read);
    return S_OK;
}

bool CScrivPageSelection::PutBackgroundProperty(const CAnnProp& property)
{
    if (!m_controller)
        return false;
    // Two property ids apply to the background, each needing its matching type. Others are ignored
    // and still return true: false means only that there is no controller.
    if (property.m_ID == PROPERTYID(2)) {
        if (auto* colour = dynamic_cast<const CColorProp*>(&property))
            m_controller->SetBackgroundColor(colour->m_Value);
    } else if (property.m_ID == PROPERTYID(81)) {
        if (auto* brush = dynamic_cast<const CBrushConfigureProp*>(&property))
            m_controller->SetBackgroundBrush(brush->m_Value);
    }
    return true;
}

long CScrivPageSelection::DoPutSelectedItemsProperty(const CAnnProp& property, const POINTER_ID& pointer)
{
    if (!CPageGeometry::Accepts(property))
        return E_INVALIDARG;
    // The list lock is held across the controller's calls; the controller's
    // mutex comes first, in the order every selection path takes them, so
    // two pointers changing two sets of one page cannot wait on each other.
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    if (IsBackgroundSelected()) {
        PutBackgroundProperty(property);
        return S_OK;
    }
    if (!m_controller)
        return S_OK;
    // A default pointer id stands for the selection's owner.
    const POINTER_ID acting = pointer == POINTER_ID() ? m_owner : pointer;
    const bool saved = ShouldSendSelectionNotifications();
    // Swapping ids would otherwise notify once for each removal and addition. The previous setting
    // is saved rather than assumed to be on, so a caller that had already switched notifications
    // off finds them off afterwards.
    SetSelectionNotificationsEnabled(false);
    bool changed = false;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        // It is preset to "no object", so it changes only if the controller put another object in
        // the place of this one. The selection must then follow to the new id, as the old one no
        // longer names the edited object.
        ANNOTATION_ID replacement = kPageCommandNoId;
        m_controller->PutAnnotationProperty(ids[i], property, &replacement, acting);
        if (replacement == kPageCommandNoId)
            continue;
        RemoveSelection(ids[i], SELECTION_ID());
        AddSelection(replacement, SELECTION_ID());
        changed = true;
    }
    SetSelectionNotificationsEnabled(saved);
    if (changed)
        SendSelectionNotification();
    return S_OK;
}

void CScrivPageSelection::AddHeldTableId(CAtlArray<ANNOTATION_ID>& ids)
{
    CComPtr<IAnnotation4Base> table;
    {
        CSelectionLock controllerLock(ControllerMutex());
        if (m_table)
            table = CAnnotationManipulator::MakeBase(m_table);
    }
    if (!table)
        return;
    // The table's own id is read as a property. The preset is the "no object" id converted to
    // long, and the conversion back below restores the same 32 bits.
    CLongProp own(PROPERTYID(7), long(kPageCommandNoId));
    if (table->GetProperty(&own) != S_OK)
        return;
    const ANNOTATION_ID id = ANNOTATION_ID(own.m_Value);
    // A table that is both selected and held must be listed once, or it would be given the same
    // properties twice.
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (ids[i] == id)
            return;
    }
    ids.Add(id);
}

bool CScrivPageSelection::PutPropertiesTo(
    ANNOTATION_ID id, CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer)
{
    // Callers must have checked m_controller, which is used here without a test. The return value
    // says whether the id was replaced, so the caller knows that a selection notification is due.
    ANNOTATION_ID replacement = kPageCommandNoId;
    const POINTER_ID acting = pointer == POINTER_ID() ? m_owner : pointer;
    m_controller->PutAnnotationProperties(id, properties, &replacement, acting);
    if (replacement == kPageCommandNoId)
        return false;
    // The copy joins the set its original was in.
    const SELECTION_ID set = m_controller->FindSelectionSetID(id);
    RemoveSelection(id, SELECTION_ID());
    AddSelection(replacement, set);
    return true;
}

long CScrivPageSelection::DoPutSelectedItemsProperties(
    CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer)
{
    if (!CPageGeometry::Accepts(properties))
        return E_INVALIDARG;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    // A table being edited receives the properties too, even if it is not among the selected ids.
    AddHeldTableId(ids);
    if (IsBackgroundSelected()) {
        for (size_t i = 0; i < properties.GetCount(); ++i) {
            if (properties[i])
                PutBackgroundProperty(*properties[i]);
        }
        return S_OK;
    }
    if (!m_controller)
        return S_OK;
    const bool saved = ShouldSendSelectionNotifications();
    SetSelectionNotificationsEnabled(false);
    bool changed = false;
    // The |= operator evaluates its right side every time, so objects after the first replaced one
    // are still written. Writing changed = changed || ... would skip them.
    for (size_t i = 0; i < ids.GetCount(); ++i)
        changed |= PutPropertiesTo(ids[i], properties, pointer);
    SetSelectionNotificationsEnabled(saved);
    // Cloners look different in the selection's frame.
    bool cloner = false;
    for (size_t i = 0; i < properties.GetCount(); ++i)
        cloner |= properties[i] && properties[i]->m_ID == PROPERTYID(6);
    if (changed || cloner)
        SendSelectionNotification();
    return S_OK;
}

long CScrivPageSelection::DoPutSelectedItemsTextProperties(
    CAtlArray<CAnnProp*>& properties, const POINTER_ID& pointer)
{
    if (!CPageGeometry::Accepts(properties))
        return E_INVALIDARG;
    const bool saved = ShouldSendSelectionNotifications();
    SetSelectionNotificationsEnabled(false);
    // No return may be placed between here and the restoring call below, or notifications would
    // stay switched off.
    CAtlArray<ANNOTATION_ID> ids;
    GetSelectedTextAnnotations(ids);
    // The held table is appended last and counts as a target. With two text objects and a held
    // table not among them, three records are needed, and the third goes to the table. On a
    // mismatch nothing is written and the result is S_OK.
    AddHeldTableId(ids);
    bool changed = false;
    // One record per text object; any other count matches none of them.
    if (m_controller && ids.GetCount() == properties.GetCount()) {
        for (size_t i = 0; i < ids.GetCount(); ++i) {
            CAtlArray<CAnnProp*> one;
            one.Add(properties[i]);
            changed |= PutPropertiesTo(ids[i], one, pointer);
        }
    }
    SetSelectionNotificationsEnabled(saved);
    if (changed)
        SendSelectionNotification();
    return S_OK;
}

long CScrivPageSelection::DoPutSelectedItemsLinkProperties(
    const CAtlString& link, int launchType, const POINTER_ID& pointer)
{
    if (GetCount() == 0)
        return S_OK;
    // Link and launch type travel as two properties in one call, so each object gets both in the
    // same edit. The array holds the addresses of these locals, which live only until this method
    // returns.
    CStringProp target(PROPERTYID(9), link);
    CLongProp area(PROPERTYID(11), launchType);
    CAtlArray<CAnnProp*> properties;
    properties.Add(&target);
    properties.Add(&area);
    return DoPutSelectedItemsProperties(properties, pointer == POINTER_ID() ? m_owner : pointer);
}

long CScrivPageSelection::DoTinyMoveWithArrowKeys(int dx, int dy)
{
    if (GetCount() == 0 || IsLockedSelection(2, false) || !m_controller)
        return E_FAIL;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        const boost::shared_ptr<IDocumentUIState> view = m_document ? m_document->GetDocUIState() : nullptr;
        // Zoom 150 gives scale 1.5 and a missing view counts as 100, giving 1.0. Zero or a
        // negative ratio becomes 0.01, so the scale handed to the controller is always above zero.
        const int percent = view ? view->GetGlobalZoomRatio() : 100;
        const float scale = percent <= 0 ? 0.01f : float(percent) / 100.0f;
        m_controller->OffsetAnnotation(ids[i], float(dx), float(dy), scale, POINTER_ID());
    }
    return S_OK;
}

long CScrivPageSelection::DoResetAnimation()
{
    for (unsigned i = 0; i < GetCount(); ++i) {
        // Selected objects without a 3D interface are skipped, so a mixed selection is no error.
        if (CComPtr<IAnnotation3D> model = PageCommandModel3D(GetAt(i)))
            model->OnResetAnimation();
    }
    return S_OK;
}

long CScrivPageSelection::DoPlayPauseAnimation()
{
    for (unsigned i = 0; i < GetCount(); ++i) {
        if (CComPtr<IAnnotation3D> model = PageCommandModel3D(GetAt(i)))
            model->OnPlayPauseAnimation();
    }
    return S_OK;
}

long CScrivPageSelection::DoAnn3DResetRotation()
{
    CScrivletNotifier* notifier = Notifier();
    for (unsigned i = 0; i < GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        CComPtr<IAnnotation3D> model = PageCommandModel3D(object);
        if (!model)
            continue;
        // The orientation must be taken before the reset, as it cannot be recovered afterwards. If
        // it cannot be read, the model is still reset and the page area and thumbnail are still
        // refreshed, but no rotation is announced. The same holds for a model whose orientation
        // the reset did not change.
        CAtlStringA before;
        const bool known = CScrivPageController::Current3DOrientation(object, before) >= 0;
        model->OnRotateReset();
        if (!notifier || !m_model)
            continue;
        const PAGE_ID page = m_model->GetUniquePageID();
        // A turn like any other, so that undo turns the model back.
        CAtlStringA after;
        if (known && CScrivPageController::Current3DOrientation(object, after) >= 0 && after != before)
            notifier->Annotation3DRotate(
                page, GetAnnotationIDForAnn(object), before, after, POINTER_ID(0xFFFFFFFFu));
        tagRECT area;
        area.left = 0;
        area.top = 0;
        area.right = 800;
        area.bottom = 6000;
        notifier->PageAreaChanged(page, area);
        notifier->PageThumbnailInvalidated(page);
    }
    return S_OK;
}

long CScrivPageSelection::DoAnn3DRotateAroundHorizontal()
{
    for (unsigned i = 0; i < GetCount(); ++i)
        GetAt(i);
    return S_OK;
}

long CScrivPageSelection::DoAnn3DRotateAroundVertical()
{
    for (unsigned i = 0; i < GetCount(); ++i)
        GetAt(i);
    return S_OK;
}

long CScrivPageSelection::DoAnn3DSceneExplorationBegin()
{
    return long(true);
}

long CScrivPageSelection::DoReflectShape(IScrivPageSelection::Axis)
{
    return S_OK;
}

long CScrivPageSelection::DoAnnotationDisguise(bool disguise)
{
    for (unsigned i = 0; i < GetCount(); ++i) {
        // The disguise is set on the object itself, not through the controller, so no id can
        // change and the selection needs no repair.
        if (CComPtr<IAnnotation4Base> object = GetAt(i))
            object->SetDisguised(disguise);
    }
    return S_OK;
}

long CScrivPageSelection::DoAnnotationChangeDisguise(bool remove, bool newColour)
{
    for (unsigned i = 0; i < GetCount(); ++i) {
        if (CComPtr<IAnnotation4Base> object = GetAt(i))
            object->ChangeDisguise(remove, newColour);
    }
    return S_OK;
}

CComPtr<IAnnotationBrowserHost> CScrivPageSelection::OnlyBrowserHost()
{
    // Developer actions need exactly one selected object. None, several, or one that hosts no
    // browser all give null.
    if (GetCount() != 1)
        return {};
    CComPtr<IAnnotation4Base> object = GetAt(0);
    return object ? CAnnotationManipulator::MakeBrowserHost(object) : nullptr;
}

bool CScrivPageSelection::CanDoDeveloperAction(const CAtlString&)
{
    // The action's name is not looked at: any name is allowed as long as there is a single browser
    // host. DoDeveloperAction answers S_OK to names it does not know and does nothing.
    return OnlyBrowserHost() != nullptr;
}

long CScrivPageSelection::DoDeveloperAction(const CAtlString& action)
{
    CComPtr<IAnnotationBrowserHost> host = OnlyBrowserHost();
    if (!host)
        return S_OK;
    if (action == CAtlString(L"chrome")) {
        CComPtr<IAnnotation4Base> object = CAnnotationManipulator::MakeBase(host);
        // The named property wraps a boolean preset to false. GetProperty fills it in, the value
        // is flipped, and the same wrapper is written back, so shown must point into chrome:
        // changing a separate copy would have no effect.
        CMetaProp chrome(CAtlString(L"chrome"), new CBoolProp(PROPERTYID(171), false));
        if (!object || object->GetProperty(&chrome) != S_OK)
            return S_OK;
        auto* shown = dynamic_cast<CBoolProp*>(chrome.m_pValue);
        if (!shown)
            return S_OK;
        shown->m_Value = !shown->m_Value;
        // On the object itself: a developer's switch is no edit of the page.
        object->PutProperty(chrome);
    } else if (action == CAtlString(L"launchExternalWidget")) {
        const boost::shared_ptr<IAnnotationBrowserDelegate> delegate = host->GetDelegate();
        if (!delegate)
            return S_OK;
        // This is the address the page is at now, not the one stored when the object was made, so
        // it must pass the scheme test on each launch.
        const QString address = QString::fromStdString(delegate->GetCurrentUrl());
        if (PageCommandIsBrowsableAddress(address))
            CAppLauncher::OpenDefaultBrowser(CAtlString(address));
    }
    return S_OK;
}

long CScrivPageSelection::IssueFlashCommand(eFlashCmd command)
{
    CComPtr<IAnnotation4Table> table;
    {
        CSelectionLock controllerLock(ControllerMutex());
        // As when reading properties, the table is copied out under the mutex and called after its
        // release. The command goes to the held table alone; without one, nothing happens and S_OK
        // is returned.
        table = m_table;
    }
    if (table)
        table->IssueFlashCommand(command);
    return S_OK;
}
