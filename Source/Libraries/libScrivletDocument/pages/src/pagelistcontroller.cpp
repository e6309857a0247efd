/*
 * Keeps a document's display list of pages and its page groups in step while pages are added,
 * moved, deleted, restored and renumbered. An edit changes the list model and a group model,
 * refreshes the groups, which also sorts the list after them, and then tells the notifier, whose
 * events undo is built from. Places in the lesson are turned into places in a group by walking the
 * groups and counting the pages before each. Quiz cover pages are filled from placeholder texts,
 * and their summaries are gathered from the question pages that belong to them.
 */
#include "pagelistcontroller.h"

#include "CFontInfoProp.h"
#include "CGroupModel.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CVoxtalPageAttr.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IFlashPanel.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "IScrivletThemeController.h"
#include "ITempFileManager.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "PlaceholderTextInfo.h"
#include "SetupTitlePageTemplate.h"
#include "StringResources.h"
#include "XmlEscape.h"
#include "pagelistmodel.h"
#include "xmlpage.h"

#include <QString>
#include <algorithm>
#include <boost/bind/bind.hpp>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {
// Result of the Find methods when nothing matches, and also the position that asks MovePage for
// the end of the lesson. It equals -1 cast to unsigned, so a missing place that went through such
// a cast compares equal to it.
constexpr unsigned kPageControllerNotFound = 0xFFFFFFFFu;
constexpr int32_t kPageControllerCoverKind = 0;
constexpr int32_t kPageControllerQuestionKind = 2;
// Values compared with GetAnnotationType. Objects of the text type are checked for a placeholder's
// text; objects of the group type are first taken apart so that their parts can be checked.
constexpr int kPageControllerTextType = 1;
constexpr int kPageControllerGroupType = 5;
// Every object of a cover page but its placeholder texts gets these lock
// flags.
constexpr int64_t kPageControllerCoverLock = 30;

CComPtr<IAnnotation4Base> PageControllerPanelObject(const CComPtr<IFlashPanel>& panel)
{
    CComPtr<IAnnotation4Base> object;
    // The query writes straight into the empty smart pointer, which then owns the reference it
    // receives. A null panel or a failed query leaves the result empty, so callers test it before
    // use.
    if (panel)
        panel->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&object.p));
    return object;
}

CAtlString PageControllerTranslated(const char* key)
{
    return CAtlString(GetTranslatedString(key, "Voxtal").toStdWString().c_str());
}

// The five placeholders of the cover-page template, in the order they are
// matched.
std::vector<PlaceholderTextInfo> QuizCoverPlaceholders(const CAtlString& title, const CAtlString& subject)
{
    // The given pointer refers to the caller's string without copying it, so a row is good only
    // during this call. A null pointer means that no caller supplies a text for the placeholder.
    struct Row {
        const char* placeholder;
        const CAtlString* given;
        bool centre;
        bool replace;
        float maxWidth;
        float maxHeight;
    };
    // A row's text is the caller's if there is one, otherwise the translation of the placeholder
    // itself. With the title "Fractions" and an empty subject, the first record holds "Fractions"
    // and the second the translated subject placeholder.
    const Row rows[] = {
        { "\u00abTitle\u00bb", &title, true, true, 700, 140 },
        { "\u00absubject\u00bb", &subject, false, true, 360, 40 },
        { "\u00abgrade\u00bb", nullptr, false, true, 360, 40 },
        { "\u00abunit\u00bb", nullptr, false, false, 360, 40 },
        { "\u00abdate\u00bb", nullptr, false, true, 360, 40 },
    };
    std::vector<PlaceholderTextInfo> out;
    for (const Row& row : rows) {
        PlaceholderTextInfo info;
        // The quotation marks around the names lie outside ASCII, so the literal is decoded as
        // UTF-8 before it becomes wide text. The result is later compared character for character
        // with the trimmed text of the page's objects.
        info.placeholder = CAtlString(QString::fromUtf8(row.placeholder).toStdWString().c_str());
        info.text
            = row.given && !row.given->IsEmpty() ? *row.given : PageControllerTranslated(row.placeholder);
        info.centre = row.centre;
        info.replace = row.replace;
        info.maxWidth = row.maxWidth;
        info.maxHeight = row.maxHeight;
        out.push_back(info);
    }
    return out;
}

// Replaces a placeholder's text and fits the new text to the placeholder's
// height, within the record's width.
void FitQuizCoverText(PlaceholderTextInfo& placeholder)
{
    // The object must be set, as it is used without a test; the caller skips records that matched
    // nothing. Its position and font are read before the text is replaced, because SetText gives
    // the box a new size while the height to fit is the old one.
    IAnnotation4Base* object = placeholder.object;
    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    const float placeholderHeight = bottom - top;
    CFontInfoProp font;
    object->GetProperty(&font);
    CAtlString text = placeholder.text;
    CTextHelper::SetText(placeholder.object, text, &font.m_Value, 800, 600, true);
    float newLeft = 0, newTop = 0, newRight = 0, newBottom = 0;
    object->get_RawPosition(&newLeft, &newTop, &newRight, &newBottom);
    float width = newRight - newLeft;
    float height = newBottom - newTop;
    // An empty text or a font of size 0 lays out no height: scaling by it
    // would place the box nowhere, so it stays as the text helper made it.
    if (!(height > 0) || !std::isfinite(placeholderHeight / height))
        return;
    // Both sides take the same factor, which keeps the text's proportions. A placeholder 40 high
    // whose new text is laid out 600 by 30 gives a factor of 4/3 and a box of 800 by 40.
    const float scale = placeholderHeight / height;
    width *= scale;
    height *= scale;
    // The height is reduced before the width is overwritten, since the ratio needs the old width.
    // With a maximum of 360, the box of 800 by 40 becomes 360 by 18: the width limit wins over the
    // placeholder's height.
    if (width > placeholder.maxWidth) {
        height = height * placeholder.maxWidth / width;
        width = placeholder.maxWidth;
    }
    if (placeholder.centre)
        left = 400 - (width - height) * 0.5f;
    object->put_RawPosition(left, top, left + width, top + height, true);
}
} // namespace

// Neither argument is checked here, so the controller can hold a null document or model. The
// methods that edit pages test for this first; helpers such as DropPageRdf and MoveListedPage rely
// on their caller having done so.
CPageListController::CPageListController(
    CScrivletDocument* document, const boost::shared_ptr<CPageListModel>& model)
    : m_model(model)
    , m_document(document)
{
}

CPageListController::~CPageListController() = default;

boost::shared_ptr<IGroupListModel> CPageListController::Groups() const
{
    return m_document ? m_document->GetGroupListModel() : nullptr;
}

boost::shared_ptr<IGroupModel> CPageListController::Group(const tagGROUPID& group) const
{
    // The model registers an empty entry for any id it is asked about, so
    // the empty id is never asked.
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (!groups || group.IsEmpty())
        return nullptr;
    return groups->GetGroup(group);
}

// Unlike Groups, this uses the document without a test, and callers use the result without one.
// Call it only where the document is known to be set.
CScrivletNotifier* CPageListController::Notifier() const
{
    return m_document->GetNotifier();
}

// The groups are refreshed first because the second step copies the order of the all-groups model
// into the display list. Call it after a group has changed and before an event that reports a
// page's place.
void CPageListController::RefreshGroups() const
{
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (groups)
        groups->RefreshAllGroups();
    FollowGroupsInDisplayOrder();
}

bool CPageListController::DisplayOrderIsSequence() const
{
    const boost::shared_ptr<IGroupListModel> groups = Groups();
    // The concrete class is needed for its Pages list, which can be read by reference where
    // GetPageIDs would fill a copy. If the cast fails the answer is false, which merely sends
    // callers down the slower path that works the order out.
    const auto all = groups ? boost::dynamic_pointer_cast<CGroupModel>(groups->GetAllGroups()) : nullptr;
    if (!m_model || !all)
        return false;
    const CAtlArray<PAGE_ID>& shown = m_model->DisplayOrder();
    const CAtlArray<PAGE_ID>& sequence = all->Pages();
    if (shown.GetCount() != sequence.GetCount())
        return false;
    for (size_t i = 0; i < shown.GetCount(); ++i) {
        // Both lists hold copies of one identifier: the same text block.
        const CAtlString& a = shown[i].GetText();
        const CAtlString& b = sequence[i].GetText();
        // Equal buffer addresses settle the comparison without reading the text. Characters are
        // compared only when the buffers differ, so a list that is already in order is checked
        // cheaply.
        if (a.GetString() != b.GetString() && a != b)
            return false;
    }
    return true;
}

void CPageListController::FollowGroupsInDisplayOrder() const
{
    // Positions in a group double as display indexes when pages are moved
    // or restored by group; without this the display order drifts away from
    // the groups, and an undo brings pages back to other places. Pages of no
    // group keep their places.
    boost::shared_ptr<IGroupListModel> groups = Groups();
    boost::shared_ptr<IGroupModel> all = groups ? groups->GetAllGroups() : nullptr;
    if (!m_model || !all)
        return;
    // Runs at every page added or moved, and in order nothing has to move.
    if (DisplayOrderIsSequence())
        return;
    CAtlArray<PAGE_ID> sequence;
    all->GetPageIDs(sequence);
    CAtlArray<PAGE_ID> now;
    m_model->GetPageIDs(now);
    // The set serves two purposes: it keeps out grouped pages that are not in the display list,
    // which would otherwise be brought into it, and its size, compared with the list's, shows
    // whether a page is listed twice.
    const std::set<PAGE_ID> listed(now.GetData(), now.GetData() + now.GetCount());
    CAtlArray<PAGE_ID> grouped;
    std::set<PAGE_ID> isGrouped;
    for (size_t i = 0; i < sequence.GetCount(); ++i) {
        if (listed.count(sequence[i])) {
            grouped.Add(sequence[i]);
            isGrouped.insert(sequence[i]);
        }
    }
    // Places held by grouped pages are refilled in the groups' order, and the others keep their
    // page. With the list A X B C, where X is in no group, and the group sequence C A B, the
    // wanted order is C X A B. The test on next matters when a page is listed twice, as there are
    // then more places than grouped pages to fill them.
    std::vector<PAGE_ID> wanted;
    size_t next = 0;
    for (size_t i = 0; i < now.GetCount(); ++i)
        wanted.push_back(isGrouped.count(now[i]) && next < grouped.GetCount() ? grouped[next++] : now[i]);
    // A page listed once takes its place in one step; a list holding a page
    // twice is put right move by move, as the moves find the first of two.
    if (listed.size() == now.GetCount()) {
        m_model->ReorderListedPages(wanted);
        return;
    }
    // The places before i are already right when i is reached. The list is read again after each
    // move, because one move shifts the pages between the old and the new place and the earlier
    // copy would no longer say what stands where.
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (i < now.GetCount() && now[i] != wanted[i]) {
            MoveListedPage(wanted[i], static_cast<unsigned>(i));
            m_model->GetPageIDs(now);
        }
    }
}

// The position counts places in the list once the page has been taken out. Moving B to position 2
// in A B C D leaves A C D first and then gives A C B D. The page is expected to be listed, and
// groups are not touched.
void CPageListController::MoveListedPage(const PAGE_ID& page, unsigned position) const
{
    // Put aside and back rather than the model's move, which drops the page
    // from the GUID index: undo finds question pages by their GUID.
    m_model->DeletePage(page);
    m_model->RestoreExistingPage(page, position);
}

// Call this before the page leaves the list or its group. The event goes out even when the page
// has no model, whereas the statements are deleted only through a model.
void CPageListController::DropPageRdf(const PAGE_ID& page) const
{
    // Announced first, so that undo keeps the statements it can put back;
    // a page out of the lesson keeps no question in its metadata.
    Notifier()->PageRdfDeleted(page);
    if (const boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(page))
        m_document->DeletePageRdf(pageModel);
}

// Nothing here checks that the group is empty. Callers find that out by counting its pages before
// the page moves, and call this only after the move has been announced.
void CPageListController::DeleteEmptiedGroup(const tagGROUPID& group) const
{
    boost::shared_ptr<IGroupListController> controller = m_document->GetGroupListController();
    if (controller)
        controller->DeleteGroup(group);
}

PAGE_ID CPageListController::AddPage(unsigned index)
{
    if (!m_model || !m_document)
        return PAGE_ID();
    const PAGE_ID current = m_document->GetCurrentPage();
    tagGROUPID group;
    unsigned groupIndex = 0;
    unsigned pagesBefore = 0;
    unsigned indexInGroup = 0;
    // The new page goes into the current page's group, whichever group the index itself falls in.
    // The call also counts the pages of the groups before it, which turns the lesson index into a
    // place in the group: with 3 pages before, index 5 becomes place 2.
    FindPageById(current, group, groupIndex, pagesBefore, indexInGroup);
    Notifier()->PageThumbnailInvalidated(current);
    // Unsigned on purpose: a position before the group's first page wraps
    // to a huge index, which appends to the group.
    return AddPageWithGroup(group, index - pagesBefore, true);
}

PAGE_ID CPageListController::AddQuizCoverPage(unsigned index, const CAtlString& title)
{
    // Kept for callers of the older form: a cover page is made from an
    // existing page by the other form.
    (void)index;
    (void)title;
    return PAGE_ID();
}

// Turns an existing page into a quiz cover page: stores the texts in its attributes, runs the
// callback, then matches and fits the placeholders. The callback has to finish its work before it
// returns, because the page's objects are read straight after it. Returns the page it was given,
// or the empty id when the page is unknown.
PAGE_ID CPageListController::AddQuizCoverPage(const tagGROUPID& group, const PAGE_ID& page,
    const CAtlString& title, const CAtlString& second, const CAtlString& third, const CAtlString& fourth,
    const boost::function<void()>& done)
{
    (void)group;
    boost::shared_ptr<IScrivPageModel> pageModel = m_model ? m_model->GetPageModel(page) : nullptr;
    if (!pageModel || !m_document)
        return PAGE_ID();
    CVoxtalPageAttr* attributes = pageModel->GetVoxtalPageAttr();
    if (attributes)
        attributes->SetTitlePage(title, second, third, fourth, 0);
    boost::shared_ptr<IScrivPageController> controller = m_model->GetPageController(page);
    // An empty function raises the function library's bad call, as a
    // caller that forgot the template must learn.
    done();

    // The template's groups are taken apart so that their parts are
    // matched and locked one by one.
    std::vector<CComPtr<IAnnotation4Base>> objects;
    // The objects are collected before any group is taken apart, because ungrouping changes the
    // very list this loop indexes. The smart pointers keep each object alive until the loop below
    // has dealt with it.
    for (unsigned i = 0; i < pageModel->GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> object = pageModel->GetForegroundAnnotationByIndex(i);
        if (object)
            objects.push_back(object);
    }
    boost::shared_ptr<IScrivPageSelection> selection
        = controller ? controller->GetAllUsersPageSelection() : nullptr;
    for (const CComPtr<IAnnotation4Base>& object : objects) {
        if (static_cast<int>(object->GetAnnotationType()) != kPageControllerGroupType || !selection)
            continue;
        // The selection is cleared first so that only this group is taken apart, and again
        // afterwards so that its parts do not stay selected when the next group's turn comes.
        selection->UnselectAll(true);
        selection->AddSelection(object.p, SELECTION_ID(-1));
        selection->DoUngroup();
        selection->UnselectAll(true);
    }

    // Only the title and the second text can reach the page. The third and fourth are kept in the
    // attributes alone, and the remaining placeholders take translated texts. The objects are then
    // read anew, as the list now holds the parts of the former groups.
    std::vector<PlaceholderTextInfo> placeholders = QuizCoverPlaceholders(title, second);
    for (unsigned i = 0; i < pageModel->GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> object = pageModel->GetForegroundAnnotationByIndex(i);
        if (!object)
            continue;
        PlaceholderTextInfo* match = nullptr;
        if (static_cast<int>(object->GetAnnotationType()) == kPageControllerTextType) {
            CStringProp text { PROPERTYID(27) };
            object->GetProperty(&text);
            CAtlString trimmed = text.m_Value;
            trimmed.Trim();
            for (PlaceholderTextInfo& placeholder : placeholders) {
                if (placeholder.placeholder == trimmed) {
                    match = &placeholder;
                    break;
                }
            }
        }
        // A matched object is remembered and stays unlocked; everything else on the page is
        // locked, including a text that is no placeholder. If two objects carry the same
        // placeholder, the record ends up pointing to the later one.
        if (match)
            match->object = object;
        else
            object->PutProperty(CLongProp(PROPERTYID(5), kPageControllerCoverLock));
    }
    // A placeholder that the page does not contain has no object and is passed over. The one whose
    // replace flag is false was matched, and so left unlocked, but keeps its own text.
    for (PlaceholderTextInfo& placeholder : placeholders) {
        if (placeholder.object && placeholder.replace)
            FitQuizCoverText(placeholder);
    }
    Notifier()->PageThumbnailInvalidated(page);
    return page;
}

int CPageListController::DeletePage(PAGE_ID page)
{
    return DeletePage(page, true);
}

// The refill flag matters only when the page was the last in its group: true lets
// DeletePageInGroup put a fresh page there, false leaves the group empty and the current page
// unchanged. The result is 0 in every case, so it does not tell whether a page was deleted.
int CPageListController::DeletePage(PAGE_ID page, bool refill)
{
    // An unknown page, or one deleted already, is left alone: its events
    // would record an undo step for nothing.
    if (!m_model || !m_document || !m_model->IsValidPageID(page))
        return 0;
    const PAGE_ID current = m_document->GetCurrentPage();
    const unsigned displayIndex = m_model->GetPageDisplayIndex(page);
    DropPageRdf(page);
    m_model->DeletePage(page);

    tagGROUPID group;
    unsigned inGroup = 0;
    int position = 0;
    boost::shared_ptr<IGroupModel> groupModel;
    // The group keeps its own list, so the page can still be found there after leaving the display
    // list. Both places are read before RemovePage, which would lose them. The model is fetched
    // inside the condition so that later a set pointer means the page was in a group.
    if (PageIsInGroup(page, group) && (groupModel = Group(group))) {
        inGroup = static_cast<unsigned>(groupModel->GetDisplayIndex(page));
        position = CGroupHelper::GetPageDisplayIndex(m_document, group, page);
        groupModel->RemovePage(page);
    }
    RefreshGroups();
    Notifier()->PageDeleted(group, page, static_cast<unsigned>(position));

    if (groupModel) {
        Notifier()->PageThumbnailInvalidated(page);
        if (refill || groupModel->GetNumberOfPages() > 0)
            DeletePageInGroup(group, page, inGroup, displayIndex);
        return 0;
    }
    // Only a page of no group gets here. The page that moved up into the deleted one's place
    // becomes current, or the new last page if there is none: deleting index 1 of 5 shows the new
    // index 1, deleting index 4 shows index 3.
    if (current == page) {
        const unsigned count = m_model->GetNumberOfPages();
        if (static_cast<int>(displayIndex) < static_cast<int>(count))
            m_document->SetCurrentPage(CGroupHelper::GetIDFromIndex(m_document, tagGROUPID(), displayIndex));
        else if (count > 0)
            m_document->SetCurrentPage(CGroupHelper::GetIDFromIndex(m_document, tagGROUPID(), count - 1));
        else
            m_document->SetCurrentPage(AddPage(0));
    }
    Notifier()->PageThumbnailInvalidated(page);
    return 0;
}

// The index counts pages of the whole lesson. Without the after flag the page goes before the page
// now at the index, into that page's group. With it, the page goes to the end of the group that
// holds the page before the index, so index 0 is refused. The not-found value sends it to the end
// of the last group.
void CPageListController::MovePage(PAGE_ID page, unsigned index, bool after)
{
    if (!m_model || !m_document)
        return;
    const unsigned count = m_model->GetNumberOfPages();
    const bool toEnd = index == kPageControllerNotFound;
    if (!toEnd && index >= count)
        return;
    if (after && index == 0 && !toEnd)
        return;
    boost::shared_ptr<IGroupListModel> groups = Groups();
    tagGROUPID from;
    if (!groups || !m_model->IsValidPageID(page) || !PageIsInGroup(page, from))
        return;
    boost::shared_ptr<IGroupModel> fromModel = Group(from);
    if (!fromModel)
        return;
    // The old place is read in full before anything moves. Afterwards the source group no longer
    // knows the page, and its count can no longer tell whether this was its only page. The event
    // needs these values to make the move reversible.
    const unsigned old = static_cast<unsigned>(groups->GetAllGroups()->GetDisplayIndex(page));
    const bool wasLast = IsLastPageInGroup(page, from);
    const unsigned oldInGroup
        = static_cast<unsigned>(CGroupHelper::GetPageDisplayIndex(m_document, from, page));

    tagGROUPID to;
    unsigned newInGroup = 0;
    unsigned position = 0;
    unsigned groupIndex = 0;
    unsigned pagesBefore = 0;
    PAGE_ID reference;
    if (toEnd) {
        if (!GetLastGroupId(to))
            return;
        newInGroup = static_cast<unsigned>(CGroupHelper::GetNumberOfPages(m_document, to));
        position = count;
    } else if (after) {
        // After the page before the position: the end of that page's group.
        unsigned referenceInGroup = 0;
        if (!FindPageByIndex(index - 1, reference, to, groupIndex, pagesBefore, referenceInGroup))
            return;
        newInGroup = static_cast<unsigned>(CGroupHelper::GetNumberOfPages(m_document, to));
        position = index;
    } else {
        if (!FindPageByIndex(index, reference, to, groupIndex, pagesBefore, newInGroup))
            return;
        position = index;
    }
    boost::shared_ptr<IGroupModel> toModel = Group(to);
    if (!toModel)
        return;
    // The page's own removal shifts the places behind it.
    if (old < position) {
        // Take groups A B C and D E. Moving A to index 2 finds C at place 2; both numbers drop to
        // 1 and the result is B A C. Moving A to index 4 finds E at place 1 of the other group:
        // the list position drops to 3, but the group place stays 1, giving B C and D A E.
        --position;
        if (from == to)
            --newInGroup;
    }
    // A move that ends where it began stops before any change, so no event is sent for it.
    // Dropping the last page of a three-page group at that group's end computes place 3, lowered
    // to 2, which is where it already is.
    if (from == to && newInGroup == oldInGroup)
        return;

    fromModel->RemovePage(page);
    toModel->AddPage(page, newInGroup);
    MoveListedPage(page, position);
    RefreshGroups();
    Notifier()->PagesReordered(page, from, oldInGroup, to, newInGroup);
    // After the move's event, so that undo brings the group back before the
    // page returns to it, and redo moves the page out before the group goes.
    if (wasLast && from != to)
        DeleteEmptiedGroup(from);
    Notifier()->PageThumbnailInvalidated(page);
}

void CPageListController::MovePage(PAGE_ID page, tagGROUPID from, tagGROUPID to, unsigned index)
{
    MovePage(page, from, to, index, true);
}

// Moves a page to a place in the target group. The page needs a model but may be out of the
// display list, in which case it is put back. If the source group does not hold it, old is -1:
// nothing is removed, the event carries 0xFFFFFFFF as the old place, and the source group is kept.
void CPageListController::MovePage(
    PAGE_ID page, tagGROUPID from, tagGROUPID to, unsigned index, bool deleteEmptied)
{
    if (!m_model || !m_document || !m_model->GetPageModel(page))
        return;
    boost::shared_ptr<IGroupModel> fromModel = Group(from);
    boost::shared_ptr<IGroupModel> toModel = Group(to);
    if (!fromModel || !toModel)
        return;
    const bool wasLast = IsLastPageInGroup(page, from);
    const int old = fromModel->GetDisplayIndex(page);
    if (old >= 0)
        fromModel->RemovePage(page);
    toModel->AddPage(page, index);
    RefreshGroups();
    // The place is read back because the index asked for can lie beyond the end of the group; the
    // event and the list then get the place the page really took.
    const unsigned position = static_cast<unsigned>(toModel->GetDisplayIndex(page));
    Notifier()->PagesReordered(page, from, static_cast<unsigned>(old), to, position);
    // A page still listed is moved, never listed twice.
    if (m_model->IsValidPageID(page))
        MoveListedPage(page, position);
    else
        m_model->RestoreExistingPage(page, position);
    // The position used above is a place in the target group, not in the whole list. This pass
    // corrects that by following the groups: with three pages in the groups ahead, place 1 of the
    // group becomes place 4 of the list. The pass inside RefreshGroups came too early for it.
    FollowGroupsInDisplayOrder();
    // Only a group this page emptied goes, after the move's event as above;
    // its other page would go with it.
    if (deleteEmptied && wasLast && old >= 0 && from != to)
        DeleteEmptiedGroup(from);
    Notifier()->PageThumbnailInvalidated(page);
}

int CPageListController::AddPageFromTemplateInfo(unsigned index,
    const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag, bool secondFlag)
{
    if (!m_document)
        return E_UNEXPECTED;
    boost::shared_ptr<IDocumentUIState> view = m_document->GetDocUIState();
    Notifier()->PageThumbnailInvalidated(view ? view->GetCurrentPage() : PAGE_ID());
    // The empty group makes the other form look up the group from the index, which then counts
    // pages of the whole lesson.
    return AddPageFromTemplateInfo(tagGROUPID(), index, description, replaceEmpty, firstFlag, secondFlag);
}

// With a group given, the index is a place in that group; with an empty one it is a place in the
// lesson. The steps depend on their order: the page is created, put into its group, given its
// kind, and announced only once the groups are refreshed, so that the event carries its final
// place.
int CPageListController::AddPageFromTemplateInfo(tagGROUPID group, unsigned index,
    const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag, bool secondFlag)
{
    if (!m_model || !m_document)
        return E_UNEXPECTED;
    if (!description)
        return E_INVALIDARG;

    // Where the page goes: before the page at the position, or at the end of
    // the last group.
    PAGE_ID target;
    unsigned position = index;
    if (!group.IsEmpty()) {
        boost::shared_ptr<IGroupModel> groupModel = Group(group);
        if (!groupModel)
            return E_INVALIDARG;
        target = groupModel->GetIDFromIndex(index);
    } else {
        unsigned groupIndex = 0;
        unsigned pagesBefore = 0;
        // With groups of 3 and 2 pages, index 4 gives the second group and position 1. When no
        // page stands at the index, target stays empty, so the replacement of an empty first page
        // further down is ruled out.
        if (!FindPageByIndex(index, target, group, groupIndex, pagesBefore, position)) {
            if (!GetLastGroupId(group))
                return E_INVALIDARG;
            position = static_cast<unsigned>(CGroupHelper::GetNumberOfPages(m_document, group));
        }
    }
    // The group is checked before the page is created, so a failure here leaves no page behind
    // without a group.
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    if (!groupModel)
        return E_INVALIDARG;

    PAGE_ID newPage;
    const int result = m_model->AddPageFromTemplateInfo(index, description, newPage, firstFlag, secondFlag);
    // The page's existence decides here, not the result code. Without a model nothing is grouped
    // or announced. A page that came with a failing result is still grouped and announced, but it
    // does not become the current page.
    boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(newPage);
    if (!pageModel)
        return result;
    groupModel->AddPage(newPage, position);

    // The page kind, from the response metadata the page came with.
    ITempFileManager* workingSet = description->m_pTempFileManager;
    const bool hadRdf = workingSet && workingSet->hadRdf();
    const bool fromClone = workingSet && workingSet->fromClone();
    CVoxtalPageAttr* attributes = pageModel->GetVoxtalPageAttr();
    boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    const CAtlString guid = pageModel->getPageGuid();
    const CAtlString urn = pageModel->GetPageUrn();
    // A cover page that brought no metadata is built from the template now. A page that brought
    // some takes its kind from it, first tested as a title page and then as a question page; if it
    // is neither, it keeps the kind it has.
    if (attributes && attributes->m_kind == kPageControllerCoverKind && !hadRdf) {
        tagGROUPID coverGroup;
        boost::shared_ptr<IGroupListModel> groups = Groups();
        if (groups)
            groups->PageBelongtoGroup(newPage, coverGroup);
        // The title is copied before the call, since AddQuizCoverPage sets the title data of these
        // same attributes. Without title data it is empty, and the cover page then shows the
        // translated placeholder.
        const CAtlString title = attributes->m_titlePage ? attributes->m_titlePage->title : CAtlString();
        boost::shared_ptr<IPageListController> controller = m_document->GetPageListController();
        if (controller) {
            controller->AddQuizCoverPage(coverGroup, newPage, title, CAtlString(), CAtlString(), CAtlString(),
                boost::bind(&SetupTitlePageTemplateLibScrivletDocumentImpl,
                    static_cast<IScrivletDocument*>(m_document), static_cast<int>(index), coverGroup));
        }
        pageModel->SynchronizeThumbnailBitmap();
    } else if (attributes && rdf && hadRdf) {
        // This flag is handed to the metadata queries, and only when it is set are the subject,
        // topic and type read as well. Otherwise the title alone is taken over and the other three
        // are set empty.
        const bool copied = firstFlag && fromClone;
        const Voxtal::StringBuffer pageUrn(urn);
        if (rdf->isTitlePage(guid, copied)) {
            attributes->m_kind = kPageControllerCoverKind;
            const CAtlString title = rdf->getAssessmentInfoFromMasterGraph(
                CScrivletRdf::eAttrTitle, pageUrn, u"default title", copied);
            if (copied) {
                attributes->SetTitlePage(title,
                    rdf->getAssessmentInfoFromMasterGraph(CScrivletRdf::eAttrSubject, pageUrn, u"", true),
                    rdf->getAssessmentInfoFromMasterGraph(CScrivletRdf::eAttrTopic, pageUrn, u"", true),
                    rdf->getAssessmentInfoFromMasterGraph(CScrivletRdf::eAttrType, pageUrn, u"", true), 0);
            } else {
                attributes->SetTitlePage(title, CAtlString(), CAtlString(), CAtlString(), 0);
            }
        } else if (rdf->isQuestionPage(guid, copied)) {
            attributes->m_kind = kPageControllerQuestionKind;
        }
    }
    RefreshGroups();
    Notifier()->PageAdded(newPage, static_cast<unsigned>(groupModel->GetDisplayIndex(newPage)));

    // A new first page takes the place of an empty first page.
    if (replaceEmpty && position == 0 && !target.IsEmpty() && target != newPage) {
        boost::shared_ptr<IScrivPageModel> targetModel = m_model->GetPageModel(target);
        if (targetModel && targetModel->IsEmpty(true, true, true) && m_model->IsValidPageID(target)) {
            // The new page was inserted before the target, which is therefore normally found at
            // place 1. The place is read now because the removal below loses it, and the deletion
            // event needs it.
            const int at = groupModel->GetDisplayIndex(target);
            m_model->DeletePage(target);
            groupModel->RemovePage(target);
            RefreshGroups();
            Notifier()->PageDeleted(group, target, static_cast<unsigned>(at));
        }
    }
    if (result >= 0)
        m_document->SetCurrentPage(newPage);
    // Metadata is added for a page that came without any and for a clone. A page that brought its
    // own and is no clone is left with what it has.
    if (rdf && (!hadRdf || fromClone))
        rdf->addPageRdf(pageModel, m_model->GetPageController(newPage), hadRdf, hadRdf);
    Notifier()->PageRdfAdded(pageModel->GetUniquePageID());
    Notifier()->PageThumbnailInvalidated(pageModel->GetUniquePageID());
    return result;
}

int CPageListController::UpdatePageFromTemplateInfo(
    PAGE_ID page, const boost::shared_ptr<CTemplateInfo>& description)
{
    if (!m_model || !m_document)
        return E_UNEXPECTED;
    boost::shared_ptr<IScrivPageController> controller = m_model->GetPageController(page);
    // Nothing is cleared unless there is a description to load instead.
    if (!controller || !description)
        return E_INVALIDARG;
    // The page keeps its id and its place, so neither the groups nor the display list need a
    // refresh; only its thumbnail is out of date.
    controller->ClearAllExceptTemplateAndLocked();
    const int result = m_model->UpdatePageFromTemplateInfo(description, page);
    Notifier()->PageThumbnailInvalidated(page);
    return result;
}

boost::shared_ptr<IScrivPageController> CPageListController::GetPageController(PAGE_ID page)
{
    return m_model ? m_model->GetPageController(page) : nullptr;
}

// Numbers restart at each group and again after each cover page. An unsupported question is
// labelled "-" and uses up no number: a cover page, two questions, an unsupported one and another
// question give 1, 2, - and 3. Returns true if a vote is running on one of the question pages met.
bool CPageListController::RenumberQuestions()
{
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (!m_model || !m_document || !groups)
        return false;
    boost::shared_ptr<IDocumentUIState> view = m_document->GetDocUIState();
    bool voted = false;
    CAtlArray<tagGROUPID> ids;
    groups->GetGroupIDs(ids);
    for (size_t g = 0; g < ids.GetCount(); ++g) {
        boost::shared_ptr<IGroupModel> groupModel = Group(ids[g]);
        if (!groupModel)
            continue;
        CAtlArray<PAGE_ID> pages;
        groupModel->GetPageIDs(pages);
        int number = 1;
        for (size_t i = 0; i < pages.GetCount(); ++i) {
            boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(pages[i]);
            if (!pageModel)
                continue;
            if (pageModel->HasQuestionCoverPage()) {
                number = 1;
                continue;
            }
            if (!pageModel->HasQuestion())
                continue;
            CAtlString label(L"-");
            if (pageModel->IsQuestionSupported())
                label.Format(L"%i", number++);
            boost::shared_ptr<IScrivPageController> controller = m_model->GetPageController(pages[i]);
            if (controller)
                controller->RenumberQuestions(label);
            if (view && view->IsVoting(pages[i]))
                voted = true;
            Notifier()->PageThumbnailInvalidated(pages[i]);
        }
    }
    return voted;
}

// The search follows the display order, so with several cover pages the first one shown is
// returned. The empty id means there is none.
PAGE_ID CPageListController::FindQuizTitlePage()
{
    if (!m_model)
        return PAGE_ID();
    CAtlArray<PAGE_ID> pages;
    m_model->GetPageIDs(pages);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(pages[i]);
        if (pageModel && pageModel->HasQuestionCoverPage())
            return pageModel->GetUniquePageID();
    }
    return PAGE_ID();
}

// Does two things in one pass: it compares the running vote with the questions its cover page now
// has, and sets each question panel's anonymity variable. Only the first decides the result; a
// changed variable is reported through its own event.
bool CPageListController::RecalculateQuizCoverPages()
{
    if (!m_model || !m_document)
        return false;
    boost::shared_ptr<IDocumentUIState> view = m_document->GetDocUIState();
    bool changed = false;
    CAtlArray<PAGE_ID> pages;
    m_model->GetPageIDs(pages);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        const PAGE_ID& page = pages[i];
        if (view && view->GetCurrentVoteTitlePage() == page) {
            // The running vote's questions no longer match its cover page.
            CAtlArray<PAGE_ID> questions;
            m_model->GetQuestionsForCoverPage(page, questions, false);
            if (static_cast<int>(questions.GetCount()) != view->GetCurrentVoteCount()) {
                changed = true;
            } else {
                // The counts are equal here, so each index asked of the view lies within the vote.
                // Pages are compared place by place, which means the same questions in another
                // order also count as a change.
                for (size_t q = 0; q < questions.GetCount(); ++q) {
                    if (questions[q] != view->GetCurrentVotePage(static_cast<unsigned>(q)))
                        changed = true;
                }
            }
        }
        boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(page);
        if (!pageModel || !pageModel->HasQuestion())
            continue;
        const bool noCover = m_model->GetCoverPageForQuestion(page).IsEmpty();
        CComPtr<IFlashPanel> panel;
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray choices;
        pageModel->GetQuestionParts(panel, question, choices);
        if (!panel)
            continue;
        // Results of a question outside any quiz are shown anonymously.
        const CAtlString name(L"showanonymous");
        const CAtlString current = panel->GetPanelVariable(name);
        const CAtlString wanted(noCover ? L"yes" : L"no");
        // Writing only on a difference means that a second run over unchanged pages sends no
        // events.
        if (current == wanted)
            continue;
        panel->SetPanelVariable(name, wanted);
        // The event carries -1 when the panel does not offer the annotation interface or cannot
        // supply property 7; the change itself is announced all the same.
        ANNOTATION_ID panelId = ANNOTATION_ID(-1);
        CComPtr<IAnnotation4Base> panelObject = PageControllerPanelObject(panel);
        if (panelObject) {
            CLongProp id { PROPERTYID(7) };
            if (SUCCEEDED(panelObject->GetProperty(&id)))
                panelId = static_cast<ANNOTATION_ID>(id.m_Value);
        }
        Notifier()->PanelVariableChanged(pageModel->GetUniquePageID(), panelId, name, current, wanted);
    }
    return changed;
}

// Rebuilds the summary shown by a cover page from its question pages, in the order the model lists
// them. A page without a model or without a question object adds no entry. The thumbnail is
// invalidated even if the cover has no controller to write to.
void CPageListController::UpdateQuizCoverPage(PAGE_ID cover)
{
    if (!m_model || !m_document)
        return;
    boost::shared_ptr<IScrivPageController> coverController = m_model->GetPageController(cover);
    CAtlArray<PAGE_ID> questions;
    m_model->GetQuestionsForCoverPage(cover, questions, false);
    std::vector<QuizSummaryEntry> entries;
    for (size_t k = 0; k < questions.GetCount(); ++k) {
        boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(questions[k]);
        if (!pageModel)
            continue;
        CComPtr<IFlashPanel> panel;
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray choices;
        pageModel->GetQuestionParts(panel, question, choices);
        if (!question)
            continue;
        QuizSummaryEntry entry;
        entry.page = questions[k];
        CTextPropertiesPtr label;
        if (CQuestionUtilities::GetFormattedLabel(question, &label) == S_OK && label.m_pTextProperties) {
            // The label's text properties are taken over here and freed at the end of the block,
            // even if reading the plain text throws. Without a label the entry keeps an empty one.
            const std::unique_ptr<CTextProperties> owned(label.m_pTextProperties);
            entry.label = owned->GetPlainText();
        }
        CComPtr<IAnnotation4Base> panelObject = PageControllerPanelObject(panel);
        if (panelObject) {
            // Property 77 of the panel holds the responses as markup, and the cover page's
            // property of the same number receives the summary that wraps them. Without a panel
            // object the entry's responses stay empty, and the summary names just the page.
            CStringProp responses { PROPERTYID(77) };
            panelObject->GetProperty(&responses);
            entry.responses = responses.m_Value;
        }
        entries.push_back(entry);
    }
    if (coverController) {
        const ANNOTATION_ID anyObject = ANNOTATION_ID(-1);
        // A cover page none of whose pages carries a question text says
        // so as one without questions.
        if (entries.empty()) {
            coverController->PutAnnotationProperty(
                anyObject, CStringProp(PROPERTYID(77), CAtlString(L"<summary />")), nullptr, POINTER_ID());
            coverController->PutAnnotationProperty(
                anyObject, CStringProp(PROPERTYID(78), CAtlString(L"start")), nullptr, POINTER_ID());
        } else {
            coverController->PutAnnotationProperty(
                anyObject, CStringProp(PROPERTYID(77), QuizCoverSummary(entries)), nullptr, POINTER_ID());
        }
    }
    Notifier()->PageThumbnailInvalidated(cover);
}

// The start number is the first entry's label as it stands, so a first question labelled "-" gives
// a start number of "-". Labels and page ids are escaped because they go into attribute values.
CAtlString CPageListController::QuizCoverSummary(const std::vector<QuizSummaryEntry>& entries)
{
    if (entries.empty())
        return CAtlString(L"<summary />");
    // Labels are text the teacher edits: a quote or "<" must stay inside
    // the attribute.
    CAtlString summary
        = CAtlString(L"<summary startnumber='") + XmlEscape(entries[0].label) + CAtlString(L"'>");
    for (const QuizSummaryEntry& entry : entries) {
        if (entry.responses.IsEmpty()) {
            summary += CAtlString(L"<responses questionid='") + XmlEscape(CAtlString(entry.page.GetText()))
                + CAtlString(L"' />");
        } else {
            // Responses go in unescaped because they are markup already; escaping would turn their
            // elements into plain text. They therefore have to be well formed, or the whole
            // summary is not.
            summary += entry.responses;
        }
    }
    summary += CAtlString(L"</summary>");
    return summary;
}

// With a group given, the index is a place in that group. With an empty one it is a place in the
// lesson, and the new page joins the group of the page before it. Returns the new page's id, or
// the empty id if no group could be found for it.
PAGE_ID CPageListController::AddPageWithGroup(tagGROUPID group, unsigned index, bool makeCurrent)
{
    if (!m_model || !m_document)
        return PAGE_ID();
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (!groups)
        return PAGE_ID();
    unsigned position = index;
    boost::shared_ptr<IGroupModel> groupModel;
    bool lessonEmpty = false;
    if (group.IsEmpty()) {
        // After the page before the position in the whole lesson; index 0
        // asks for position 0xFFFFFFFF, the lesson's last page.
        boost::shared_ptr<IGroupModel> all = groups->GetAllGroups();
        const PAGE_ID previous = all ? all->GetIDFromIndex(index - 1) : PAGE_ID();
        if (previous.IsEmpty()) {
            lessonEmpty = true;
        } else if (PageIsInGroup(previous, group) && (groupModel = Group(group))) {
            // With groups of 3 and 2 pages, index 3 looks at lesson place 2, the last page of the
            // first group. The new page gets place 3 and so ends the first group rather than
            // opening the second.
            position = static_cast<unsigned>(groupModel->GetDisplayIndex(previous)) + 1;
        }
    } else {
        groupModel = Group(group);
    }
    if (lessonEmpty) {
        // A lesson without pages keeps the new page outside every group.
        m_model->AddPage(index);
        return PAGE_ID();
    }
    if (!groupModel)
        return PAGE_ID();

    // In a display order that follows the groups the page goes where its
    // group place puts it, so that nothing else has to move; otherwise at
    // the index, and the groups put it in place.
    // (A group deleted but kept for undo lists no page in the sequence.)
    unsigned listedAt = index;
    if (DisplayOrderIsSequence()) {
        unsigned before = 0;
        CAtlArray<tagGROUPID> ids;
        groups->GetGroupIDs(ids);
        for (size_t i = 0; i < ids.GetCount(); ++i) {
            if (ids[i] == groupModel->GetUniqueGroupID()) {
                // The pages of the groups ahead plus the place in this group give the list place:
                // with 3 pages ahead, place 1 becomes 4. The limit turns a huge position, which
                // means append, into the group's end; with 2 pages in the group that is 5.
                listedAt = before + std::min(position, groupModel->GetNumberOfPages());
                break;
            }
            if (const boost::shared_ptr<IGroupModel> other = Group(ids[i]))
                before += other->GetNumberOfPages();
        }
    }
    // The list creates the page and its id, so it comes before the group. The refresh has to wait
    // for both, as the groups' sequence does not contain the page until then.
    const PAGE_ID page = m_model->AddPage(listedAt);
    groupModel->AddPage(page, position);
    RefreshGroups();
    // In theme design mode the new page gets no theme and is not announced, but it can still
    // become the current page below.
    if (!m_document->GetThemeDesignMode()) {
        boost::shared_ptr<IScrivletThemeController> themes = m_document->GetThemeController();
        if (themes)
            themes->UseThemeOnNewPage(page, group);
        Notifier()->PageAdded(page, static_cast<unsigned>(groupModel->GetDisplayIndex(page)));
        Notifier()->PageThumbnailInvalidated(page);
    }
    if (makeCurrent)
        m_document->SetCurrentPage(page);
    return page;
}

bool CPageListController::GetLastGroupId(tagGROUPID& group)
{
    boost::shared_ptr<IGroupListModel> groups = Groups();
    CAtlArray<tagGROUPID> ids;
    if (groups)
        groups->GetGroupIDs(ids);
    if (ids.IsEmpty()) {
        group = tagGROUPID();
        return false;
    }
    group = ids[ids.GetCount() - 1];
    return true;
}

// Last means only: the answer is true when the group holds exactly one page, not when the page
// stands at its end. Ask before the page is removed, since the count drops with it.
bool CPageListController::IsLastPageInGroup(PAGE_ID page, tagGROUPID group)
{
    // With a group given the page is not looked at.
    if (group.IsEmpty() && !PageIsInGroup(page, group))
        return false;
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    return groupModel && groupModel->GetNumberOfPages() == 1;
}

bool CPageListController::PageIsInGroup(PAGE_ID page, tagGROUPID& group)
{
    unsigned groupIndex = 0;
    unsigned pagesBefore = 0;
    unsigned indexInGroup = 0;
    return FindPageById(page, group, groupIndex, pagesBefore, indexInGroup);
}

// Walks the groups in order and adds up the pages of those passed. When the page is in no group,
// group keeps the value the caller gave it, pagesBefore is the total over all the groups, and both
// indexes are the not-found value.
bool CPageListController::FindPageById(
    PAGE_ID page, tagGROUPID& group, unsigned& groupIndex, unsigned& pagesBefore, unsigned& indexInGroup)
{
    pagesBefore = 0;
    boost::shared_ptr<IGroupListModel> groups = Groups();
    CAtlArray<tagGROUPID> ids;
    if (groups)
        groups->GetGroupIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        boost::shared_ptr<IGroupModel> groupModel = Group(ids[i]);
        if (!groupModel)
            continue;
        const int at = groupModel->GetDisplayIndex(page);
        if (at >= 0) {
            group = ids[i];
            groupIndex = static_cast<unsigned>(i);
            indexInGroup = static_cast<unsigned>(at);
            return true;
        }
        pagesBefore += groupModel->GetNumberOfPages();
    }
    groupIndex = kPageControllerNotFound;
    indexInGroup = kPageControllerNotFound;
    return false;
}

// With groups of 3 and 2 pages, index 4 passes the first group and then gives 4 - 3 = 1, a place
// in the second; index 5 finds nothing. The difference cannot go below zero, because an index
// smaller than pagesBefore would have been found in an earlier group. On failure page and group
// are emptied, unlike in FindPageById.
bool CPageListController::FindPageByIndex(unsigned index, PAGE_ID& page, tagGROUPID& group,
    unsigned& groupIndex, unsigned& pagesBefore, unsigned& indexInGroup)
{
    pagesBefore = 0;
    boost::shared_ptr<IGroupListModel> groups = Groups();
    CAtlArray<tagGROUPID> ids;
    if (groups)
        groups->GetGroupIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        boost::shared_ptr<IGroupModel> groupModel = Group(ids[i]);
        if (!groupModel)
            continue;
        const unsigned count = groupModel->GetNumberOfPages();
        // Compared as a difference, so a position near 0xFFFFFFFF cannot
        // wrap into a group.
        if (index - pagesBefore < count) {
            indexInGroup = index - pagesBefore;
            groupIndex = static_cast<unsigned>(i);
            page = groupModel->GetIDFromIndex(indexInGroup);
            group = groupModel->GetUniqueGroupID();
            return true;
        }
        pagesBefore += count;
    }
    page = PAGE_ID();
    group = tagGROUPID();
    groupIndex = kPageControllerNotFound;
    indexInGroup = kPageControllerNotFound;
    return false;
}

void CPageListController::MoveMultiplePages(CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    MoveMultiplePages(records, true);
}

// The records are carried out one after another, so each target place refers to the state the
// earlier records left behind. Each record's source place is written at its turn for the same
// reason, and RestoreMoveMultiplePages depends on it. The event goes out once for the whole set.
void CPageListController::MoveMultiplePages(
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records, bool deleteEmptied)
{
    if (!m_model || !m_document)
        return;
    // Emptied groups go after the move is announced, so that undo records
    // the move first: replayed, the group is back before its pages return,
    // and redo moves the pages out before the group goes.
    std::vector<tagGROUPID> emptied;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const boost::shared_ptr<MoveMultiplePageRecord>& record = records[i];
        if (!record)
            continue;
        boost::shared_ptr<IGroupModel> fromModel = Group(record->sourceGroup);
        boost::shared_ptr<IGroupModel> toModel = Group(record->targetGroup);
        // A record naming an unknown page or groups, or a page its source
        // group does not hold, is passed over and marked so that the
        // restore passes it over too.
        const int old = fromModel && toModel && m_model->GetPageModel(record->page)
            ? fromModel->GetDisplayIndex(record->page)
            : -1;
        record->sourceIndex = old;
        if (old < 0)
            continue;
        const bool wasLast = IsLastPageInGroup(record->page, record->sourceGroup);
        fromModel->RemovePage(record->page);
        // A negative position, taken as unsigned, appends.
        toModel->AddPage(record->page, static_cast<unsigned>(record->targetIndex));
        if (deleteEmptied && wasLast && record->sourceGroup != record->targetGroup)
            emptied.push_back(record->sourceGroup);
        // A place in the target group stands in for a place in the display list until
        // RefreshGroups, after the loop, sorts the list by the groups.
        const unsigned position
            = record->targetIndex >= 0 ? static_cast<unsigned>(record->targetIndex) : kPageControllerNotFound;
        if (m_model->IsValidPageID(record->page))
            MoveListedPage(record->page, position);
        else
            m_model->RestoreExistingPage(record->page, position);
    }
    RefreshGroups();
    Notifier()->MoveMultiplePages(records);
    for (const tagGROUPID& group : emptied)
        DeleteEmptiedGroup(group);
}

void CPageListController::RestoreMoveMultiplePages(
    const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    if (!m_model || !m_document)
        return;
    // Records are undone backwards, as each source place holds only for the state at its own turn.
    // Moving A and then B out of A B C notes place 0 for both. Putting B back first and then A
    // restores A B C; going forwards would give B A C.
    for (size_t i = records.GetCount(); i > 0; --i) {
        const boost::shared_ptr<MoveMultiplePageRecord>& record = records[i - 1];
        if (!record)
            continue;
        boost::shared_ptr<IGroupModel> fromModel = Group(record->sourceGroup);
        boost::shared_ptr<IGroupModel> toModel = Group(record->targetGroup);
        if (record->sourceIndex < 0 || !fromModel || !toModel || toModel->GetDisplayIndex(record->page) < 0)
            continue;
        // A target group the restore empties was empty before the move, and
        // stays.
        toModel->RemovePage(record->page);
        fromModel->AddPage(record->page, static_cast<unsigned>(record->sourceIndex));
    }
    // Only the groups were changed in the loop. The display list follows through this refresh,
    // which must come before the event.
    RefreshGroups();
    Notifier()->MoveMultiplePages(records);
}

void CPageListController::DeleteMultiplePages(CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    if (!m_model || !m_document)
        return;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const boost::shared_ptr<PageDeleteRecord>& record = records[i];
        if (!record)
            continue;
        // A record naming an unknown page, or a group that does not hold
        // it, is passed over: the page would leave the list and stay in its
        // group.
        boost::shared_ptr<IGroupModel> groupModel = Group(record->group);
        if (!groupModel || !m_model->IsValidPageID(record->page)
            || groupModel->GetDisplayIndex(record->page) < 0)
            continue;
        // Counted anew for each record, because earlier records have shortened the list. A set
        // that covers the whole lesson therefore reaches the branch for the only page at its last
        // record.
        const unsigned count = m_model->GetNumberOfPages();
        DropPageRdf(record->page);
        if (count == 1) {
            // The lesson's last page: a fresh page takes its place.
            const unsigned displayIndex = m_model->GetPageDisplayIndex(record->page);
            m_model->DeletePage(record->page);
            // The page has to be out of the group before the next call, which looks at what the
            // group still holds. Were it still there, it would be made current and no fresh page
            // would be added.
            groupModel->RemovePage(record->page);
            DeletePageInGroup(record->group, record->page, record->index, displayIndex);
        } else {
            // The place is noted just before the page goes, with the earlier records already
            // carried out. Deleting A and B from A B C notes 0 for both, which the restore puts
            // right by going backwards.
            record->index = static_cast<uint32_t>(
                CGroupHelper::GetPageDisplayIndex(m_document, record->group, record->page));
            m_model->DeletePage(record->page);
            groupModel->RemovePage(record->page);
        }
    }
    RefreshGroups();
    Notifier()->DeleteMultiplePages(records);
    boost::shared_ptr<IDocumentUIState> view = m_document->GetDocUIState();
    Notifier()->PageThumbnailInvalidated(view ? view->GetCurrentPage() : PAGE_ID());
}

void CPageListController::RestoreDeleteMultiplePages(
    const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    if (!m_model || !m_document)
        return;
    bool firstRestored = false;
    for (size_t i = records.GetCount(); i > 0; --i) {
        const boost::shared_ptr<PageDeleteRecord>& record = records[i - 1];
        if (!record)
            continue;
        // Only a page the list keeps aside comes back, and only once.
        boost::shared_ptr<IGroupModel> groupModel = Group(record->group);
        if (!groupModel || !m_model->GetPageModel(record->page) || m_model->IsValidPageID(record->page))
            continue;
        m_model->RestoreExistingPage(record->page, record->index);
        groupModel->AddPage(record->page, record->index);
        // The loop ends with the first record, so this is true only if that very record was
        // restored. Only then is its page announced and made current; the other restored pages get
        // no event of their own.
        firstRestored = i == 1;
    }
    RefreshGroups();
    if (firstRestored) {
        Notifier()->PageAdded(records[0]->page, records[0]->index);
        m_document->SetCurrentPage(records[0]->page);
    }
    Notifier()->PageThumbnailInvalidated(PAGE_ID());
}

bool CPageListController::IsPageDeletable(PAGE_ID page)
{
    // An untouched only page may not go; with content or a name of its own
    // it may, and a fresh page takes its place.
    if (!m_model || m_model->GetNumberOfPages() != 1)
        return true;
    boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(page);
    // A page without a model counts as deletable here, but DeletePage leaves a page alone that the
    // list does not know.
    return !(pageModel && pageModel->IsEmpty(true, true, true) && !pageModel->IsPageRenamed());
}

// Chooses the page to show after a deletion; the page itself must already be out of the group.
// Deleting B from A B C leaves 2 pages, and index 1 now shows C. Deleting C gives index 2, which
// is past the end, so B at index 1 is shown. An empty group gets a fresh page, which becomes
// current.
int CPageListController::DeletePageInGroup(
    tagGROUPID group, PAGE_ID page, unsigned index, unsigned displayIndex)
{
    (void)displayIndex;
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    if (!groupModel || !m_document)
        return 0;
    const unsigned count = groupModel->GetNumberOfPages();
    if (index < count)
        m_document->SetCurrentPage(groupModel->GetIDFromIndex(index));
    else if (count > 0)
        m_document->SetCurrentPage(groupModel->GetIDFromIndex(count - 1));
    else
        AddPageWithGroup(group, index, true); // a group does not stay empty
    Notifier()->PageThumbnailInvalidated(page);
    return 0;
}

// Brings back a page that the model still keeps but the list no longer shows. A page already
// listed is refused, so a repeated call cannot list it twice.
void CPageListController::RestoreExistingPage(tagGROUPID group, PAGE_ID page, unsigned index)
{
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    if (!m_model || !m_document || !groupModel || !m_model->GetPageModel(page)
        || m_model->IsValidPageID(page))
        return;
    // The index is a place in the group. Handing it to the list as well is provisional:
    // RefreshGroups then moves the page to where the groups' sequence has it.
    m_model->RestoreExistingPage(page, index);
    groupModel->AddPage(page, index);
    RefreshGroups();
    Notifier()->PageAdded(page, index);
    m_document->SetCurrentPage(page);
}

bool CPageListController::HandleRedoDownload(PAGE_ID page)
{
    boost::shared_ptr<IScrivPageModel> pageModel = m_model ? m_model->GetPageModel(page) : nullptr;
    return pageModel && pageModel->HandleRedoDownload();
}

bool CPageListController::HandleDownloadCancellationConfirmation(PAGE_ID page)
{
    boost::shared_ptr<IScrivPageModel> pageModel = m_model ? m_model->GetPageModel(page) : nullptr;
    return pageModel && pageModel->HandleDownloadCancellationConfirmation();
}
