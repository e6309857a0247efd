/*
 * Keeps a document's pages in two layers: a map from page id to the holder of its model and
 * controller, and a separate sequence of the ids now listed. Deleting takes a page out of the
 * sequence but leaves its holder in the map, so finding a holder by id does not prove that the
 * page is listed. A third index leads from page guids to models, and code that adds a page has to
 * keep all three in step. The cover and question searches walk the document's group of all pages
 * instead of this sequence.
 */
#include "pagelistmodel.h"

#include "IFlashPanel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"

#include "CAnnotationManipulator.h"
#include "CGroupModel.h"
#include "CPageHolder.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IGroupListModel.h"
#include "ILoadSaveProgressNotify.h"
#include "IScrivletThemeController.h"
#include "PathNameFunctions.h"
#include "Win32TimeFormat.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>
#include <set>
#include <vector>

namespace {
// Response kinds of a page.
constexpr int kPageListCoverKind = 0;
constexpr int kPageListQuestionKind = 2;
// The short time form without seconds.
constexpr DWORD kPageListTimeNoSeconds = 2;

} // namespace

CPageListModel::CPageListModel(CScrivletDocument* document)
    : m_document(document)
{
}

CPageListModel::~CPageListModel()
{
    m_placeholders.RemoveAll();
    m_holders.RemoveAll();
    m_order.Clear();
    m_guids.RemoveAll();
}

// Cuts the list and the held models and controllers loose from the document. Lookups by page id go
// on working afterwards, while the cover and question searches find no group and give nothing.
void CPageListModel::DetachDocument()
{
    m_document = nullptr;
    // Deleted pages are kept here too: undo may still hand them out.
    for (POSITION at = m_holders.GetStartPosition(); at;) {
        const boost::shared_ptr<CPageHolder>& holder = m_holders.GetNextValue(at);
        if (!holder)
            continue;
        if (holder->Model())
            holder->Model()->DetachDocument();
        if (holder->Controller())
            holder->Controller()->DetachDocument();
    }
}

// Gives null for an empty or unknown id. A deleted page is still found, so code that needs a
// listed page must ask the sequence as well.
boost::shared_ptr<CPageHolder> CPageListModel::FindHolder(const PAGE_ID& id) const
{
    boost::shared_ptr<CPageHolder> holder;
    if (!id.IsEmpty())
        m_holders.Lookup(id.GetText(), holder);
    return holder;
}

// Builds the three objects and enters the holder in the map only. The caller still has to give the
// page its position and its guid entry.
boost::shared_ptr<CPageHolder> CPageListModel::MakePage(const PAGE_ID& id, const CAtlString& name)
{
    auto model = boost::make_shared<CScrivPageModel>(m_document, id, name);
    auto controller = boost::make_shared<CScrivPageController>(m_document, model);
    auto holder = boost::make_shared<CPageHolder>(controller, model);
    ListHolder(id, holder);
    return holder;
}

// A holder already kept under this id is replaced. New holders must come in through here: while a
// names hold is open, a name missing from the held set could be handed out a second time.
void CPageListModel::ListHolder(const PAGE_ID& id, const boost::shared_ptr<CPageHolder>& holder)
{
    m_holders.SetAt(id.GetText(), holder);
    if (m_heldNames)
        m_heldNames->Take(id.GetText());
}

// While at least one hold lives, AddPageFromTemplateInfo picks file names from one shared set
// instead of collecting the map keys and folder entries again for each page. The list must outlive
// its holds, as the destructor counts down in it.
CPageListModel::FileNamesHold::FileNamesHold(CPageListModel* list)
    : m_list(list)
{
    // Holds may nest. The first takes the count from 0 to 1 and builds the set; a second takes it
    // from 1 to 2 and shares that set, which goes when the count is back at 0.
    if (m_list && m_list->m_nameHolds++ == 0)
        m_list->m_heldNames.reset(new CPageFileNames(m_list->TakenPageFileNames()));
}

CPageListModel::FileNamesHold::~FileNamesHold()
{
    if (m_list && --m_list->m_nameHolds == 0)
        m_list->m_heldNames.reset();
}

// Callers pass 0xFFFFFFFF to put a page at the end.
void CPageListModel::InsertClamped(const PAGE_ID& id, unsigned index)
{
    m_order.Insert(index, id);
}

// Gives -1 when the page has no model or no attributes, which matches neither the cover nor the
// question kind.
int CPageListModel::PageKind(const PAGE_ID& id)
{
    boost::shared_ptr<IScrivPageModel> model = GetPageModel(id);
    CVoxtalPageAttr* attr = model ? model->GetVoxtalPageAttr() : nullptr;
    return attr ? attr->m_kind : -1;
}

unsigned CPageListModel::GetNumberOfPages()
{
    return static_cast<unsigned>(m_order.GetCount());
}

// Replaces what the caller's array held, unlike the page searches below, which add to it.
void CPageListModel::GetPageIDs(CAtlArray<PAGE_ID>& ids)
{
    ids.Copy(m_order.Pages());
}

// Valid means listed: a deleted page fails here although its model can still be fetched by id.
bool CPageListModel::IsValidPageID(PAGE_ID id)
{
    return m_order.Contains(id);
}

// Joins the ids in the map with the entries of the working folder. The map still holds deleted
// pages, so their names stay taken and a restored page does not meet a newer one under its own
// file name.
CPageFileNames CPageListModel::TakenPageFileNames() const
{
    CPageFileNames names;
    for (POSITION at = m_holders.GetStartPosition(); at;)
        names.Take(m_holders.GetNextKey(at));
    if (m_document)
        names.TakeFolderEntries(m_document->GetWorkingDirectory());
    return names;
}

bool CPageListModel::VerifyPageIDUniqueness()
{
    // The map keeps one entry per key, so this holds unless the map is
    // broken; it is asked after a lesson was read, so once over the keys.
    std::set<PAGE_ID> seen;
    for (POSITION at = m_holders.GetStartPosition(); at;) {
        if (!seen.insert(PAGE_ID(m_holders.GetNextKey(at))).second)
            return false;
    }
    return true;
}

boost::shared_ptr<IScrivPageModel> CPageListModel::GetPageModel(PAGE_ID id)
{
    boost::shared_ptr<CPageHolder> holder = FindHolder(id);
    return holder ? holder->Model() : nullptr;
}

boost::shared_ptr<IScrivPageModel> CPageListModel::GetPageModel(unsigned index)
{
    // GetIDFromIndex turns an index past the end into the last page, so the range has to be
    // checked before it is asked.
    if (index >= m_order.GetCount())
        return nullptr;
    return GetPageModel(GetIDFromIndex(index));
}

boost::shared_ptr<IScrivPageController> CPageListModel::GetPageController(PAGE_ID id)
{
    boost::shared_ptr<CPageHolder> holder = FindHolder(id);
    return holder ? holder->Controller() : nullptr;
}

// A page that is not listed gives 0xFFFFFFFF, which DeletePage tests for.
unsigned CPageListModel::GetPageDisplayIndex(PAGE_ID id)
{
    const size_t at = m_order.Find(id);
    return at == CPageSequence::npos ? 0xFFFFFFFFu : static_cast<unsigned>(at);
}

// An index past the end gives the last page: with three pages, 7 becomes 2.
PAGE_ID CPageListModel::GetIDFromIndex(unsigned index)
{
    // An empty list lets the array's range error through.
    const size_t count = m_order.GetCount();
    return m_order.Pages().GetAt(index < count || count == 0 ? index : count - 1);
}

// Only listed pages are searched, so a link on a deleted page does not count.
bool CPageListModel::IsPageLinkInDocument(PAGE_ID target)
{
    for (size_t i = 0; i < m_order.GetCount(); ++i) {
        boost::shared_ptr<IScrivPageModel> model = GetPageModel(m_order[i]);
        if (model && model->IsPageLinkOnPage(target))
            return true;
    }
    return false;
}

void CPageListModel::SetNewPageGuid(const wchar_t* guid, const PAGE_ID& id)
{
    boost::shared_ptr<CPageHolder> holder = FindHolder(id);
    if (!holder || !holder->Model() || !guid)
        return;
    // The former guid stays mapped: responses may still name it.
    m_guids.SetAt(CAtlString(guid), holder->Model());
    holder->Model()->setNewPageGuid(guid);
}

bool CPageListModel::IsAttachmentLinkInDocument(CAtlArray<CAtlString>& names)
{
    for (size_t i = 0; i < m_order.GetCount(); ++i) {
        boost::shared_ptr<IScrivPageModel> model = GetPageModel(m_order[i]);
        if (model && model->IsAttachmentLinkOnPage(names))
            return true;
    }
    return false;
}

// Each model gets its place in the given array and the array's full length. An id without a model
// is skipped but keeps its place: with three ids and the second unknown, the models are told 0 and
// 2 of 3.
void CPageListModel::MakeResultsTable(CAtlArray<PAGE_ID>& pages, const CAtlString& text,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions)
{
    const size_t count = pages.GetCount();
    for (size_t i = 0; i < count; ++i) {
        boost::shared_ptr<IScrivPageModel> model = GetPageModel(pages[i]);
        if (model)
            model->AddPageToResultsTable(
                text, students, questions, static_cast<int>(i), static_cast<int>(count));
    }
}

// The cover queries walk the document's all-pages sequence.
boost::shared_ptr<IGroupModel> CPageListModel::AllPagesGroup() const
{
    boost::shared_ptr<IGroupListModel> groups = m_document ? m_document->GetGroupListModel() : nullptr;
    return groups ? groups->GetAllGroups() : nullptr;
}

// Walks back from the question to the nearest cover in the same group. With a cover at 0 and
// questions at 1 and 2, asking for 2 tries 2, 1 and 0. The id is empty when the question is not in
// the sequence, when another group begins first, or when no cover comes before it.
PAGE_ID CPageListModel::GetCoverPageForQuestion(PAGE_ID question)
{
    boost::shared_ptr<IGroupListModel> groups = m_document ? m_document->GetGroupListModel() : nullptr;
    boost::shared_ptr<IGroupModel> all = groups ? groups->GetAllGroups() : nullptr;
    if (!all)
        return PAGE_ID();
    const int at = all->GetDisplayIndex(question);
    if (at < 0)
        return PAGE_ID();
    tagGROUPID group;
    groups->PageBelongtoGroup(question, group);
    // The walk starts at the given page itself, so a cover passed in is its own answer.
    for (int i = at; i >= 0; --i) {
        const PAGE_ID page = all->GetIDFromIndex(static_cast<unsigned>(i));
        tagGROUPID other;
        groups->PageBelongtoGroup(page, other);
        if (other != group)
            return PAGE_ID();
        if (PageKind(page) == kPageListCoverKind)
            return page;
    }
    return PAGE_ID();
}

// Collects pages after the cover up to the next cover. With the flag set, pages of whatever kind
// are taken and a change of group ends the walk too; without it, only question pages are taken.
// For cover A, question B, a page C of another kind and cover D in one group, the flag gives B and
// C, and no flag gives B.
void CPageListModel::GetQuestionsForCoverPage(PAGE_ID cover, CAtlArray<PAGE_ID>& pages, bool flag)
{
    boost::shared_ptr<IGroupListModel> groups = m_document ? m_document->GetGroupListModel() : nullptr;
    boost::shared_ptr<IGroupModel> all = groups ? groups->GetAllGroups() : nullptr;
    if (!all)
        return;
    tagGROUPID group;
    groups->PageBelongtoGroup(cover, group);
    const unsigned count = all->GetNumberOfPages();
    for (unsigned i = static_cast<unsigned>(all->GetDisplayIndex(cover) + 1); i < count; ++i) {
        const PAGE_ID page = all->GetIDFromIndex(i);
        const int kind = PageKind(page);
        if (kind == kPageListCoverKind)
            return;
        if (flag) {
            tagGROUPID other;
            groups->PageBelongtoGroup(page, other);
            if (other != group)
                return;
            pages.Add(page);
        } else if (kind == kPageListQuestionKind) {
            pages.Add(page);
        }
    }
}

// A question whose nearest earlier cover lies in another group counts as having none, since the
// backward walk stops at the group's edge.
void CPageListModel::GetQuestionsWithNoCoverPage(CAtlArray<PAGE_ID>& pages)
{
    const boost::shared_ptr<IGroupModel> all = AllPagesGroup();
    if (!all)
        return;
    const unsigned count = all->GetNumberOfPages();
    for (unsigned i = 0; i < count; ++i) {
        const PAGE_ID page = all->GetIDFromIndex(i);
        if (PageKind(page) == kPageListQuestionKind && GetCoverPageForQuestion(page).IsEmpty())
            pages.Add(page);
    }
}

void CPageListModel::FindQuizCoverPages(CAtlArray<PAGE_ID>& pages)
{
    const boost::shared_ptr<IGroupModel> all = AllPagesGroup();
    if (!all)
        return;
    const unsigned count = all->GetNumberOfPages();
    for (unsigned i = 0; i < count; ++i) {
        const PAGE_ID page = all->GetIDFromIndex(i);
        if (PageKind(page) == kPageListCoverKind)
            pages.Add(page);
    }
}

// Goes by whether the model delivers a question object, not by the page kind the cover searches
// use, so the two can disagree about a page.
void CPageListModel::FindQuestions(CAtlArray<CComPtr<IFlashPanel>>& panels, CAtlArray<PAGE_ID>& pages)
{
    const boost::shared_ptr<IGroupModel> all = AllPagesGroup();
    if (!all)
        return;
    const unsigned count = all->GetNumberOfPages();
    for (unsigned i = 0; i < count; ++i) {
        const PAGE_ID page = all->GetIDFromIndex(i);
        boost::shared_ptr<IScrivPageModel> model = GetPageModel(page);
        if (!model)
            continue;
        // These are new for each page, so a question found on one page cannot be taken for one on
        // the next.
        CComPtr<IFlashPanel> panel;
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray parts;
        model->GetQuestionParts(panel, question, parts);
        if (question)
            pages.Add(page);
    }
}

// Gives null for an unknown guid. A guid that SetNewPageGuid has superseded can still lead to its
// page.
boost::shared_ptr<IScrivPageModel> CPageListModel::GetPageFromGuid(const CAtlString& guid)
{
    boost::shared_ptr<CScrivPageModel> model;
    m_guids.Lookup(guid, model);
    return model;
}

PAGE_ID CPageListModel::AddPage(unsigned index)
{
    const CAtlString name = GenerateDefaultPageName();
    const PAGE_ID id = m_document ? m_document->GetNextUniquePageID() : PAGE_ID();
    boost::shared_ptr<CPageHolder> holder = MakePage(id, name);
    InsertClamped(id, index);
    const CAtlString guid = holder->Model()->GetXmlId();
    // An empty guid is kept out of the index, or pages without one would share a single entry.
    if (!guid.IsEmpty())
        m_guids.SetAt(guid, holder->Model());
    return id;
}

// A given id is used as it stands; an empty one is filled in for the caller. The first flag treats
// the page as a new copy: it gets a fresh guid in the template info and takes over a neighbour's
// theme. The page is listed even when loading reports an error, so the caller must look at the
// result.
int CPageListModel::AddPageFromTemplateInfo(unsigned index, const boost::shared_ptr<CTemplateInfo>& page,
    PAGE_ID& id, bool firstFlag, bool secondFlag)
{
    if (!page || !m_document)
        return E_INVALIDARG;
    const CAtlString name = GenerateDefaultPageName();
    if (id.IsEmpty()) {
        // The id is the page's file name in the working folder, and the name
        // may come from an imported lesson: it is kept only when it is a page
        // file's name that is free, so stored links to it stay good.
        id = PAGE_ID(m_heldNames ? m_heldNames->TakeFree(page->m_strSourceName)
                                 : TakenPageFileNames().TakeFree(page->m_strSourceName));
    }
    auto model = boost::make_shared<CScrivPageModel>(m_document, id, name);
    auto controller = boost::make_shared<CScrivPageController>(m_document, model);
    if (firstFlag) {
        boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
        if (rdf)
            rdf->fillMapWithPageResourceId(page->m_strPageID, model->getPageGuid());
        page->m_strPageID = model->getPageGuid();
    }
    const int result = controller->LoadPageFromTemplateInfo(page);
    m_document->loadChoiceValues(model.get(), firstFlag, secondFlag);
    // This reads the annotations that loading has put on the page, so it must follow the load.
    fillMapWithAnnotationResourceId(model);
    ListHolder(id, boost::make_shared<CPageHolder>(controller, model));
    if (firstFlag && !m_order.IsEmpty()) {
        // The theme of the page that stood at the position; a document
        // without pages has none to give.
        const PAGE_ID there = CGroupHelper::GetIDFromIndex(m_document, tagGROUPID(), index);
        boost::shared_ptr<IScrivPageModel> neighbour = GetPageModel(there);
        boost::shared_ptr<IScrivletThemeController> themes = m_document->GetThemeController();
        if (neighbour && themes && !neighbour->GetThemeID().IsEmpty()) {
            boost::shared_ptr<CScrivletTheme> theme = themes->GetThemeFromThemeID(neighbour->GetThemeID());
            if (theme)
                model->SetPageTheme(theme);
        }
    }
    // The page enters the sequence only after the neighbour has been looked up at the same index.
    InsertClamped(id, index);
    m_guids.SetAt(model->getPageGuid(), model);
    return result;
}

// Loads new content into a page that already has a holder, leaving its position and its guid entry
// alone. An id without a holder is refused.
int CPageListModel::UpdatePageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page, PAGE_ID& id)
{
    boost::shared_ptr<CPageHolder> holder = FindHolder(id);
    if (!holder || !holder->Model() || !holder->Controller())
        return E_INVALIDARG;
    const int result = holder->Controller()->LoadPageFromTemplateInfo(page);
    if (m_document)
        m_document->loadChoiceValues(holder->Model().get(), false, false);
    fillMapWithAnnotationResourceId(holder->Model());
    return result;
}

// Appends the page under the caller's id; none is chosen here. As with templates, the page is
// listed whatever the reader returns, and that result is passed on.
int CPageListModel::AddPageFrom_ZWK_or_SVK_File(TiXmlElement* element, PAGE_ID& id)
{
    const CAtlString name = GenerateDefaultPageName();
    auto model = boost::make_shared<CScrivPageModel>(m_document, id, name);
    auto controller = boost::make_shared<CScrivPageController>(m_document, model);
    const int result = controller->ReadPageFrom_ZWK_or_SVK_File(element);
    ListHolder(id, boost::make_shared<CPageHolder>(controller, model));
    InsertClamped(id, 0xFFFFFFFFu);
    m_guids.SetAt(model->getPageGuid(), model);
    return result;
}

int CPageListModel::ReplacePage(const PAGE_ID& id)
{
    // This test must come before MakePage, which enters a holder and would make the id look known.
    if (!FindHolder(id))
        InsertClamped(id, 0xFFFFFFFFu);
    boost::shared_ptr<CPageHolder> holder = MakePage(id, CAtlString(L"Corrupt???"));
    // A new controller counts as changed; the stand-in is not, so the file
    // that could not be read is saved as it is until the user edits the page.
    holder->Controller()->ClearDirty();
    m_placeholders.SetAt(id.GetText(), boost::weak_ptr<CPageHolder>(holder));
    const CAtlString guid = holder->Model()->GetXmlId();
    if (!guid.IsEmpty())
        m_guids.SetAt(guid, holder->Model());
    return 1;
}

bool CPageListModel::IsUnreadPlaceholder(const PAGE_ID& id)
{
    boost::weak_ptr<CPageHolder> marked;
    if (id.IsEmpty() || !m_placeholders.Lookup(id.GetText(), marked))
        return false;
    const boost::shared_ptr<CPageHolder> holder = FindHolder(id);
    // The holder is tested for null first, because a missing holder would otherwise equal an
    // expired mark.
    if (holder && holder == marked.lock() && holder->Controller() && !holder->Controller()->IsDirty())
        return true;
    m_placeholders.RemoveKey(id.GetText());
    return false;
}

// Takes the page out of the sequence and its current guid out of the index. The holder stays in
// the map, and RestoreExistingPage relies on finding it there. An id that is not listed is
// ignored.
void CPageListModel::DeletePage(PAGE_ID id)
{
    const unsigned at = GetPageDisplayIndex(id);
    if (at == 0xFFFFFFFFu)
        return;
    m_order.RemoveAt(at);
    boost::shared_ptr<CPageHolder> holder = FindHolder(id);
    if (holder && holder->Model())
        m_guids.RemoveKey(holder->Model()->GetXmlId());
}

// The index counts in the list without the moved page: moving A to 2 in A B C D first leaves B C D
// and then gives B C A D.
void CPageListModel::MovePage(PAGE_ID id, unsigned index)
{
    if (!IsValidPageID(id))
        return;
    DeletePage(id);
    // Past the end appends.
    InsertClamped(id, index);
}

// Undoes DeletePage: the kept holder comes back with its content, so no model is built, and its
// guid is entered again.
void CPageListModel::RestoreExistingPage(PAGE_ID id, unsigned index)
{
    InsertClamped(id, index);
    boost::shared_ptr<CPageHolder> holder = FindHolder(id);
    if (!holder || !holder->Model())
        return;
    const CAtlString guid = holder->Model()->GetXmlId();
    if (!guid.IsEmpty())
        m_guids.SetAt(guid, holder->Model());
}

// Only the length is checked, so the caller must pass the listed pages themselves, each once. The
// loop leaves the sequence untouched and works out which pages would have moved; the new order is
// set in one step at the end. From A B C to C A B only C counts as moved: A and then B are each
// the first page not yet placed.
void CPageListModel::ReorderListedPages(const std::vector<PAGE_ID>& order)
{
    if (order.size() != m_order.GetCount())
        return;
    // Moving the pages one by one, each to its place in turn, moves a page
    // only when the first one not yet placed is another; each page moved
    // leaves the GUID index as taking it out and putting it back does.
    std::set<PAGE_ID> placed;
    size_t first = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        while (first < m_order.GetCount() && placed.count(m_order[first]))
            ++first;
        placed.insert(order[i]);
        if (first < m_order.GetCount() && m_order[first] == order[i])
            continue;
        const boost::shared_ptr<CPageHolder> holder = FindHolder(order[i]);
        if (holder && holder->Model()) {
            const CAtlString guid = holder->Model()->GetXmlId();
            // Removing and setting again matters when pages share a guid: the page moved last
            // becomes the one it leads to.
            m_guids.RemoveKey(guid);
            if (!guid.IsEmpty())
                m_guids.SetAt(guid, holder->Model());
        }
    }
    m_order.Reorder(order);
}

// An empty id writes the listed pages in order, any other id just that page. A failed page does
// not stop the rest, and the last error is returned: results 0, 5, 0, 7, 0 give 7.
int CPageListModel::SaveToXML(
    IORVANXMLWriter* writer, PAGE_ID id, XSAVE flavour, ILoadSaveProgressNotify* progress)
{
    const size_t count = m_order.GetCount();
    int result = 0;
    if (!id.IsEmpty() && !progress) {
        // One page of thousands, written once into its own file.
        if (m_order.Contains(id)) {
            // The direct lookup would find a deleted page too, which is why the sequence is asked
            // first.
            const boost::shared_ptr<CPageHolder> holder = FindHolder(id);
            if (holder && holder->Model() && id == holder->Model()->GetUniquePageID())
                result = holder->Model()->WritePageToXML(writer, flavour, 1);
        }
        return result;
    }
    for (size_t i = 0; i < count; ++i) {
        boost::shared_ptr<CPageHolder> holder = FindHolder(m_order[i]);
        if (holder && holder->Model() && (id.IsEmpty() || id == holder->Model()->GetUniquePageID())) {
            const int written = holder->Model()->WritePageToXML(writer, flavour, 1);
            if (written != 0)
                result = written;
        }
        // Progress is reported for pages that were not written as well, so the steps run through
        // the whole list even when one page is saved.
        if (progress)
            progress->OnStepProgress(static_cast<int>(i));
    }
    return result;
}

// Joins date and time into a name such as "Mar 5-14:07". Pages made within the same minute get the
// same name, so it cannot serve to identify a page.
CAtlString CPageListModel::GenerateDefaultPageName()
{
    const int dateLength = GetDateFormat(0, 0, nullptr, L"MMM d", nullptr, 0);
    const int timeLength = GetTimeFormat(0, kPageListTimeNoSeconds, nullptr, nullptr, nullptr, 0);
    // The first calls only ask for the length. The extra zeroed character leaves an empty string
    // to format when a call fails and gives 0.
    std::vector<wchar_t> date(static_cast<size_t>(dateLength > 0 ? dateLength : 0) + 1, L'\0');
    std::vector<wchar_t> time(static_cast<size_t>(timeLength > 0 ? timeLength : 0) + 1, L'\0');
    GetDateFormat(0, 0, nullptr, L"MMM d", date.data(), dateLength);
    GetTimeFormat(0, kPageListTimeNoSeconds, nullptr, nullptr, time.data(), timeLength);
    CAtlString name;
    name.Format(L"%ls-%ls", date.data(), time.data());
    return name;
}

// Hands the rdf map a pair of property values for each choice or selection annotation on the page;
// other annotations are passed over. Without a page or an rdf object nothing happens.
void CPageListModel::fillMapWithAnnotationResourceId(const boost::shared_ptr<IScrivPageModel>& page)
{
    boost::shared_ptr<CScrivletRdf> rdf = m_document ? m_document->GetRdf() : nullptr;
    if (!page || !rdf)
        return;
    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object || !CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object))
            continue;
        CStringProp read(PROPERTYID(118));
        CStringProp current(PROPERTYID(71));
        object->GetProperty(&read);
        object->GetProperty(&current);
        // The order of the two values matters: property 118 goes first, 71 second.
        rdf->fillMapWithAnnotationResourceId(read.m_Value, current.m_Value);
    }
}
