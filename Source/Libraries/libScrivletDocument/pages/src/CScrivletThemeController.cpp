/*
 * Applies themes to a page, a group or the whole lesson, and removes, saves, reloads, undoes and
 * redoes them. Each theme has a record in m_appliedThemes with its scope and group, while
 * m_pageThemes maps a page to the theme it shows. A change first stores the pages' old look in
 * m_lastChange, then alters the pages one by one, then sets the theme on the groups and tells the
 * notifier. Groups keep their theme so that pages added later can take it over. The free functions
 * turn a scope into pages and groups.
 */
#include "CScrivletThemeController.h"

#include "CAutoUndoCommand.h"
#include "CDirectoryManipulator.h"
#include "CFontInfoProp.h"
#include "CGalleryThemeHelper.h"
#include "CLongProp.h"
#include "CScrivletTheme.h"
#include "CToolManager.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "PathNameFunctions.h"

#include <boost/make_shared.hpp>

namespace {

// Everything a theme can change lies within this rectangle of a page.
tagRECT ThemeControllerPageArea()
{
    tagRECT area;
    area.left = 0;
    area.top = 0;
    area.right = 800;
    area.bottom = 6000;
    return area;
}

// An empty group id gives null without asking the list, so callers can pass on the empty result of
// GetGroupForAPage as it is.
boost::shared_ptr<IGroupModel> ThemeControllerGroup(IScrivletDocument* document, const tagGROUPID& group)
{
    const boost::shared_ptr<IGroupListModel> groups = document ? document->GetGroupListModel() : nullptr;
    return groups && !group.IsEmpty() ? groups->GetGroup(group) : nullptr;
}

boost::shared_ptr<IGroupModel> ThemeControllerLessonGroup(IScrivletDocument* document)
{
    const boost::shared_ptr<IGroupListModel> groups = document ? document->GetGroupListModel() : nullptr;
    return groups ? groups->GetAllGroups() : nullptr;
}

void ThemeControllerGroupIDs(IScrivletDocument* document, CAtlArray<tagGROUPID>& ids)
{
    const boost::shared_ptr<IGroupListController> groups
        = document ? document->GetGroupListController() : nullptr;
    if (groups)
        groups->GetGroupIDs(ids);
}

PAGE_ID ThemeControllerCurrentPage(IScrivletDocument* document)
{
    const boost::shared_ptr<IDocumentUIState> view = document ? document->GetDocUIState() : nullptr;
    return view ? view->GetCurrentPage() : PAGE_ID();
}

bool ThemeControllerIsText(IAnnotation4Base* object)
{
    return object && object->GetAnnotationType() == ANNOTATION_TEXT;
}

// The pages an operation themes are written one by one as each changes; the
// lesson's manifest, metadata and preview once, when the operation is done.
class ThemeControllerWritesOnce {
public:
    // Keeps a plain pointer that the destructor uses again, so the document has to outlive this
    // object.
    explicit ThemeControllerWritesOnce(IScrivletDocument* document)
        : m_document(document)
    {
        if (m_document)
            m_document->HoldDocumentFiles(true);
    }
    ~ThemeControllerWritesOnce()
    {
        if (m_document)
            m_document->HoldDocumentFiles(false);
    }
    // A copy would release the hold in its own destructor while the first object still relies on
    // it, so copying is ruled out.
    ThemeControllerWritesOnce(const ThemeControllerWritesOnce&) = delete;
    ThemeControllerWritesOnce& operator=(const ThemeControllerWritesOnce&) = delete;

private:
    IScrivletDocument* m_document;
};

} // namespace

void SetThemeForAGroup(IScrivletDocument* document, tagTHEMEID theme, tagGROUPID group)
{
    if (const boost::shared_ptr<IGroupModel> model = ThemeControllerGroup(document, group))
        model->SetGroupTheme(theme);
}

// The theme goes both on the lesson-wide model, from which UseThemeOnNewGroup reads it, and on
// each single group, from which UseThemeOnNewPage reads it. An empty id takes the theme off in
// both places.
void SetThemeForAllGroups(IScrivletDocument* document, tagTHEMEID theme)
{
    if (const boost::shared_ptr<IGroupModel> all = ThemeControllerLessonGroup(document))
        all->SetGroupTheme(theme);
    const boost::shared_ptr<IGroupListModel> groups = document ? document->GetGroupListModel() : nullptr;
    if (!groups)
        return;
    CAtlArray<tagGROUPID> ids;
    groups->GetGroupIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i)
        SetThemeForAGroup(document, theme, ids[i]);
}

// Asks about the groups in turn and stops at the first that holds the page. The result is an empty
// id if none does or there is no document.
tagGROUPID GetGroupForAPage(PAGE_ID page, IScrivletDocument* document)
{
    const boost::shared_ptr<IPageListController> pages
        = document ? document->GetPageListController() : nullptr;
    if (!pages)
        return tagGROUPID();
    CAtlArray<tagGROUPID> ids;
    ThemeControllerGroupIDs(document, ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        // The page list controller writes the group that holds the page;
        // the id asked with may be another one.
        tagGROUPID group = ids[i];
        if (pages->PageIsInGroup(page, group))
            return group;
    }
    return tagGROUPID();
}

void GetAllPagesIdsInCurrentGroup(IScrivletDocument* document, CAtlArray<PAGE_ID>& pages)
{
    const tagGROUPID group = GetGroupForAPage(ThemeControllerCurrentPage(document), document);
    if (const boost::shared_ptr<IGroupModel> model = ThemeControllerGroup(document, group))
        model->GetPageIDs(pages);
}

void GetAllPagesIdsInAllGroups(IScrivletDocument* document, CAtlArray<PAGE_ID>& pages)
{
    if (const boost::shared_ptr<IGroupModel> all = ThemeControllerLessonGroup(document))
        all->GetPageIDs(pages);
}

// Adds to pages without clearing it. The group scope means the group of the page now on view, not
// a group stored in a theme's record. With no page on view the page scope adds an empty id, which
// PageModel later turns into null, so nothing is changed for it.
void GetAllPagesForThemeScope(IScrivletDocument* document, eThemeScope scope, CAtlArray<PAGE_ID>& pages)
{
    switch (scope) {
    case eThemeScopeLesson:
        GetAllPagesIdsInAllGroups(document, pages);
        break;
    case eThemeScopeGroup:
        GetAllPagesIdsInCurrentGroup(document, pages);
        break;
    case eThemeScopePage:
        pages.Add(ThemeControllerCurrentPage(document));
        break;
    default:
        break;
    }
}

// Returns true if the theme was there already and false if it has just been added. Starting from
// an empty array, passing theme0, theme1, theme0 returns false, false, true and leaves two
// entries.
bool InsertUniqueThemeIDInArray(tagTHEMEID theme, CAtlArray<tagTHEMEID>& themes)
{
    for (size_t i = 0; i < themes.GetCount(); ++i) {
        if (themes[i] == theme)
            return true;
    }
    themes.Add(theme);
    return false;
}

CScrivletThemeController::CScrivletThemeController() = default;

CScrivletThemeController::CScrivletThemeController(IScrivletDocument* document)
    : m_document(document)
{
}

CScrivletThemeController::~CScrivletThemeController()
{
    // Page models and undo records may still hold a theme; the records let
    // go of theirs before the maps go.
    for (POSITION at = m_appliedThemes.GetStartPosition(); at;) {
        const boost::shared_ptr<CAppliedThemeInfo>& record = m_appliedThemes.GetNextValue(at);
        if (record)
            record->m_theme.reset();
    }
    FlushUnRedoInfoForPageMap();
    m_pageThemes.RemoveAll();
    m_appliedThemes.RemoveAll();
}

// After this the lookups through m_document come back empty, so page and group operations do
// nothing. The records stay, and GetThemeFromThemeID still finds them.
void CScrivletThemeController::DetachDocument()
{
    m_document = nullptr;
    for (POSITION at = m_appliedThemes.GetStartPosition(); at;) {
        const boost::shared_ptr<CAppliedThemeInfo>& record = m_appliedThemes.GetNextValue(at);
        if (record && record->m_theme)
            record->m_theme->DetachDocument();
    }
}

long CScrivletThemeController::UseThemeFromGalleryFile(COrvanFilePath galleryFile, eThemeScope scope)
{
    return UseThemeInScrivlet(galleryFile, scope);
}

// Works in three steps: take the changed theme off its groups, put each page back, then give the
// groups the themes the pages had before. Suppose theme0 covers the lesson and theme1 was then
// applied to one group. Undo clears that group, shows theme0 on its pages again and sets theme0 on
// the lesson and its groups. Clearing last would wipe out what the third step restores.
long CScrivletThemeController::UndoTheme(CUndoRedoThemeInfo* info)
{
    if (!info)
        return 0;
    // It needs a name: an unnamed temporary would end with this statement and release the hold
    // before any page is written.
    const ThemeControllerWritesOnce writes(m_document);
    if (const boost::shared_ptr<CAppliedThemeInfo> record = Record(info->m_theme)) {
        if (record->m_scope == eThemeScopeLesson)
            SetThemeForAllGroups(m_document, tagTHEMEID());
        else if (record->m_scope == eThemeScopeGroup)
            SetThemeForAGroup(m_document, tagTHEMEID(), record->m_group);
    }
    // The pages and states first: putting a page back may change this
    // controller's own change record, which the information may be.
    CAtlArray<PAGE_ID> pages;
    CAtlArray<boost::shared_ptr<CUndoRedoThemeInfoForPage>> states;
    for (POSITION at = info->m_pages.GetStartPosition(); at;) {
        const CUndoRedoThemeInfo::PageMap::CPair* entry = info->m_pages.GetNext(at);
        // A page that had no model when the change was recorded has a null state, and there is
        // nothing to put back. The loops below rely on this and use the states without a check.
        if (!entry->m_value)
            continue;
        pages.Add(PAGE_ID(entry->m_key));
        states.Add(entry->m_value);
    }
    CAtlArray<tagTHEMEID> previous;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        UndoThemeOnAPage(pages[i], states[i]);
        InsertUniqueThemeIDInArray(states[i]->m_previousTheme, previous);
    }
    for (size_t i = 0; i < previous.GetCount(); ++i) {
        // An empty id comes from pages that had no theme before; it has no scope to restore.
        const boost::shared_ptr<CAppliedThemeInfo> record
            = previous[i].IsEmpty() ? nullptr : Record(previous[i]);
        if (!record)
            continue;
        if (record->m_scope == eThemeScopeLesson)
            SetThemeForAllGroups(m_document, previous[i]);
        else if (record->m_scope == eThemeScopeGroup)
            SetThemeForAGroup(m_document, previous[i], record->m_group);
    }
    RedrawCurrentPage();
    return 0;
}

// Undoing a removal is the same work as undoing a theme, because the recorded state of the pages
// already names the removed theme. If theme1 was removed from a group, UndoTheme clears the group,
// themes the pages with theme1 again and then sets theme1 on the group as the previous theme.
long CScrivletThemeController::UndoDeletedTheme(CUndoRedoThemeInfo* info)
{
    return static_cast<IScrivletThemeController*>(this)->UndoTheme(info);
}

// Takes only the pages and the theme id from info; scope and group come from the theme's record,
// which therefore has to be still in m_appliedThemes.
long CScrivletThemeController::RedoTheme(CUndoRedoThemeInfo* info)
{
    if (!info)
        return 0;
    const ThemeControllerWritesOnce writes(m_document);
    const tagTHEMEID theme = info->m_theme;
    // The page ids are copied out before any page changes, as in UndoTheme, because info may be
    // the controller's own m_lastChange.
    CAtlArray<PAGE_ID> pages;
    for (POSITION at = info->m_pages.GetStartPosition(); at;)
        pages.Add(PAGE_ID(info->m_pages.GetNextKey(at)));
    for (size_t i = 0; i < pages.GetCount(); ++i)
        UseThemeOnPage(pages[i], theme, false);
    if (const boost::shared_ptr<CAppliedThemeInfo> record = Record(theme)) {
        if (record->m_scope == eThemeScopeLesson)
            SetThemeForAllGroups(m_document, theme);
        else if (record->m_scope == eThemeScopeGroup)
            SetThemeForAGroup(m_document, theme, record->m_group);
    }
    RedrawCurrentPage();
    return 0;
}

long CScrivletThemeController::RedoDeletedTheme(CUndoRedoThemeInfo* info)
{
    if (!info)
        return 0;
    // Each removal rewrites the change record, which the information may be.
    CAtlArray<PAGE_ID> pages;
    for (POSITION at = info->m_pages.GetStartPosition(); at;) {
        const CUndoRedoThemeInfo::PageMap::CPair* entry = info->m_pages.GetNext(at);
        // A page of the scope that shows another theme kept it when the
        // theme was removed; starting a removal from it would take that
        // other theme off.
        CAtlString shown;
        if (entry->m_value
            && (!m_pageThemes.Lookup(entry->m_key, shown) || shown.CompareNoCase(info->m_theme) == 0))
            pages.Add(PAGE_ID(entry->m_key));
    }
    // Each call works on the theme's whole scope, and a page whose entry is gone by then returns
    // at once. Passing true keeps RemoveTheme from opening a new undo command during a redo.
    for (size_t i = 0; i < pages.GetCount(); ++i)
        RemoveTheme(pages[i], true);
    return 0;
}

// Collects themes from the lesson, the groups and the pages, and saves each one once however often
// it is used. If the lesson, two groups and ten pages use theme0, SaveTheme runs for it a single
// time.
long CScrivletThemeController::SaveThemes(COrvanDirectoryPath folder)
{
    CAtlArray<tagTHEMEID> saved;
    auto save = [&](const tagTHEMEID& theme) {
        const boost::shared_ptr<CAppliedThemeInfo> record = theme.IsEmpty() ? nullptr : Record(theme);
        // The insertion comes last in the test, so a theme is noted as saved only when it has
        // something to save.
        if (!record || !record->m_theme || InsertUniqueThemeIDInArray(theme, saved))
            return;
        record->m_theme->SaveTheme(folder);
    };
    if (const boost::shared_ptr<IGroupModel> all = ThemeControllerLessonGroup(m_document))
        save(all->GetGroupTheme());
    CAtlArray<tagGROUPID> groups;
    ThemeControllerGroupIDs(m_document, groups);
    for (size_t i = 0; i < groups.GetCount(); ++i) {
        if (const boost::shared_ptr<IGroupModel> group = ThemeControllerGroup(m_document, groups[i]))
            save(group->GetGroupTheme());
    }
    const boost::shared_ptr<IPageListModel> pages = m_document ? m_document->GetPageListModel() : nullptr;
    const unsigned count = pages ? pages->GetNumberOfPages() : 0;
    for (unsigned i = 0; i < count; ++i) {
        CAtlString theme;
        if (m_pageThemes.Lookup(pages->GetIDFromIndex(i).GetText(), theme))
            save(theme);
    }
    return 0;
}

// Drops a page's link to its theme in both the map and the page model, and leaves the look of the
// page alone.
long CScrivletThemeController::Update(PAGE_ID page)
{
    // The removal is also the test: false means the page had no entry, and its model is then not
    // touched.
    if (!m_pageThemes.RemoveKey(page.GetText()))
        return 0;
    if (const boost::shared_ptr<IScrivPageModel> model = PageModel(page))
        model->SetPageTheme(boost::shared_ptr<CScrivletTheme>());
    return 0;
}

// Rebuilds the records from the save names in the manifest: first the lesson's theme, then the
// groups', then the pages'. Loading gives new ids, so a save name of theme3 may come back as
// theme0, and loaded translates between the two.
long CScrivletThemeController::LoadThemeOnFileOpen(COrvanDirectoryPath folder,
    CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes)
{
    COrvanDirectoryPath themes = folder;
    themes.AddDirectoryToPath(L"themes");
    if (!themes.DirectoryExists())
        CDirectoryManipulator::CreateDirectory(themes);

    // Save name to the id it was loaded under.
    CAtlMap<CAtlString, CAtlString> loaded;
    if (!groupThemes.IsEmpty()) {
        CAtlString lessonTheme;
        // The lesson's theme is loaded before the others, so a group or page that names the same
        // theme finds it in loaded and shares its record.
        if (groupThemes.Lookup(CAtlString(L"All Groups"), lessonTheme)) {
            const tagTHEMEID id = CreateNewScrivletTheme(themes, lessonTheme);
            if (const boost::shared_ptr<CAppliedThemeInfo> record = Record(id)) {
                record->m_scope = eThemeScopeLesson;
                SetThemeForAllGroups(m_document, id);
                loaded.SetAt(lessonTheme, id);
            }
        }
        for (POSITION at = groupThemes.GetStartPosition(); at;) {
            const CAtlMap<CAtlString, CAtlString>::CPair* entry = groupThemes.GetNext(at);
            if (loaded.Lookup(entry->m_value))
                continue;
            const tagTHEMEID id = CreateNewScrivletTheme(themes, entry->m_value);
            if (const boost::shared_ptr<CAppliedThemeInfo> record = Record(id)) {
                record->m_scope = eThemeScopeGroup;
                record->m_group = tagGROUPID(entry->m_key);
                SetThemeForAGroup(m_document, id, record->m_group);
            }
            // Recorded even if the id is empty, so a refused save name is not tried again for
            // another group. A page that names it gets the empty id, for which UseThemeOnPage
            // finds no record and does nothing.
            loaded.SetAt(entry->m_value, id);
        }
    }
    for (POSITION at = pageThemes.GetStartPosition(); at;) {
        const CAtlMap<CAtlString, CAtlString>::CPair* entry = pageThemes.GetNext(at);
        CAtlString id;
        // A save name first met here gets a record of its own with page scope. It is not added to
        // loaded, so two pages that name it get two records.
        if (!loaded.Lookup(entry->m_value, id)) {
            id = CreateNewScrivletTheme(themes, entry->m_value);
            if (const boost::shared_ptr<CAppliedThemeInfo> record = Record(id))
                record->m_scope = eThemeScopePage;
        }
        // True leaves the page's content as it was opened; only the link between page and theme is
        // set up.
        UseThemeOnPage(PAGE_ID(entry->m_key), id, true);
    }
    return 0;
}

// Relies on the group still holding the theme that was set on it. An unknown group or a group
// without a theme leaves the page as it is.
long CScrivletThemeController::UseThemeOnNewPage(PAGE_ID page, tagGROUPID group)
{
    const boost::shared_ptr<IGroupModel> model = ThemeControllerGroup(m_document, group);
    if (!model)
        return 0;
    const tagTHEMEID theme = model->GetGroupTheme();
    if (!theme.IsEmpty())
        UseThemeOnPage(page, theme, false);
    return 0;
}

// Hands the lesson's theme to a group added later and then to the pages the group already has.
// Without a theme on the lesson, neither is changed.
long CScrivletThemeController::UseThemeOnNewGroup(tagGROUPID group)
{
    const boost::shared_ptr<IGroupModel> all = ThemeControllerLessonGroup(m_document);
    if (!all || !all->IsThemeAppliedOnAGroup())
        return 0;
    SetThemeForAGroup(m_document, all->GetGroupTheme(), group);
    const boost::shared_ptr<IGroupModel> model = ThemeControllerGroup(m_document, group);
    if (!model)
        return 0;
    const tagTHEMEID theme = model->GetGroupTheme();
    CAtlArray<PAGE_ID> pages;
    model->GetPageIDs(pages);
    const ThemeControllerWritesOnce writes(m_document);
    for (size_t i = 0; i < pages.GetCount(); ++i)
        UseThemeOnPage(pages[i], theme, false);
    return 0;
}

void CScrivletThemeController::GetThemeSaveInfoToWriteInManifest(
    CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes)
{
    // Writes name only when it returns true. An empty id, or one without a record, gives no
    // manifest entry.
    auto saveName = [this](const tagTHEMEID& theme, CAtlString& name) {
        const boost::shared_ptr<CAppliedThemeInfo> record = theme.IsEmpty() ? nullptr : Record(theme);
        if (!record || !record->m_theme)
            return false;
        name = record->m_theme->GetThemeSaveName();
        return true;
    };
    CAtlString name;
    if (const boost::shared_ptr<IGroupModel> all = ThemeControllerLessonGroup(m_document)) {
        if (saveName(all->GetGroupTheme(), name))
            groupThemes.SetAt(CAtlString(L"All Group"), name);
    }
    CAtlArray<tagGROUPID> groups;
    ThemeControllerGroupIDs(m_document, groups);
    for (size_t i = 0; i < groups.GetCount(); ++i) {
        const boost::shared_ptr<IGroupModel> group = ThemeControllerGroup(m_document, groups[i]);
        if (group && saveName(group->GetGroupTheme(), name))
            groupThemes.SetAt(group->GetUniqueGroupID().GetText(), name);
    }
    const boost::shared_ptr<IPageListModel> pages = m_document ? m_document->GetPageListModel() : nullptr;
    const unsigned count = pages ? pages->GetNumberOfPages() : 0;
    // Goes through the pages of the lesson and not through m_pageThemes, so an entry for a page
    // that is no longer in the list is not written.
    for (unsigned i = 0; i < count; ++i) {
        const CAtlString page = pages->GetIDFromIndex(i).GetText();
        CAtlString theme;
        if (m_pageThemes.Lookup(page, theme) && saveName(theme, name))
            pageThemes.SetAt(page, name);
    }
}

// Takes the theme of the given page off the pages of that theme's scope. If the page has no entry,
// or its theme has no record, nothing happens.
long CScrivletThemeController::RemoveTheme(PAGE_ID page, bool fromRedo)
{
    CAtlString theme;
    if (!m_pageThemes.Lookup(page.GetText(), theme))
        return 0;
    const boost::shared_ptr<CAppliedThemeInfo> record = Record(theme);
    if (!record)
        return 0;
    const eThemeScope scope = record->m_scope;
    // Has to run before the loop below, since it records the look that the loop is about to
    // replace. It also empties m_lastChange first.
    CreateUndoRedoInfo(theme, scope);

    CAtlArray<PAGE_ID> pages;
    GetAllPagesForThemeScope(m_document, scope, pages);
    CScrivletNotifier* notifier = m_document ? m_document->GetNotifier() : nullptr;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        CAtlString shown;
        // Pages that show another theme keep it. When theme1 is removed, a page with theme2 is
        // passed over, while one with theme1 or with no entry is reset; letter case makes no
        // difference.
        if (m_pageThemes.Lookup(pages[i].GetText(), shown) && shown.CompareNoCase(theme) != 0)
            continue;
        const boost::shared_ptr<IScrivPageModel> model = PageModel(pages[i]);
        if (!model)
            continue;
        model->SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base>());
        model->SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base>());
        GXBrushConfigure brush;
        brush.SetDefault();
        model->SetBackgroundBrush(brush);
        // Without a host tool manager there is no default font to go back
        // to: the text keeps the theme's font.
        if (pGlobalToolManager_G) {
            CFontInfoProp font;
            pGlobalToolManager_G->GetToolProperty(font, 5);
            const unsigned count = model->GetForegroundAnnotationCount();
            for (unsigned k = 0; k < count; ++k) {
                const CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(k);
                if (ThemeControllerIsText(object))
                    object->PutProperty(font);
            }
        }
        model->SetPageTheme(boost::shared_ptr<CScrivletTheme>());
        if (notifier)
            notifier->PageThumbnailInvalidated(pages[i]);
    }
    if (scope == eThemeScopeLesson)
        SetThemeForAllGroups(m_document, tagTHEMEID());
    else if (scope == eThemeScopeGroup)
        SetThemeForAGroup(m_document, tagTHEMEID(), record->m_group);

    // On redo the change already has its place in the undo history, so no new command is opened.
    // Otherwise the notification is sent while the command is still open.
    if (!fromRedo && m_document) {
        CAutoUndoCommand command(m_document, UNDOREDO_THEMEDELETE, POINTER_ID(), 0);
        if (notifier)
            notifier->ScrivletThemeDeleted(m_lastChange);
    }
    if (notifier)
        notifier->PageAreaChanged(page, ThemeControllerPageArea());
    return 0;
}

boost::shared_ptr<CScrivletTheme> CScrivletThemeController::GetThemeFromThemeID(tagTHEMEID id) const
{
    const boost::shared_ptr<CAppliedThemeInfo> record = Record(id);
    return record ? record->m_theme : boost::shared_ptr<CScrivletTheme>();
}

// Registers a theme that has no look yet; the caller loads it through the record and sets scope
// and group.
tagTHEMEID CScrivletThemeController::CreateNewTheme()
{
    const tagTHEMEID id = GetUniqueThemeID();
    const boost::shared_ptr<CAppliedThemeInfo> record = boost::make_shared<CAppliedThemeInfo>();
    record->m_theme = boost::make_shared<CScrivletTheme>(id, m_document);
    m_appliedThemes.SetAt(id, record);
    return id;
}

tagTHEMEID CScrivletThemeController::CreateNewScrivletTheme(COrvanDirectoryPath folder, CAtlString saveName)
{
    // The save name comes from the lesson's manifest: only a folder right
    // inside the themes folder, reached without a link leading out, is read.
    if (!IsPlainFileName(saveName))
        return tagTHEMEID();
    COrvanDirectoryPath saved = folder;
    saved.AddDirectoryToPath(saveName);
    if (!folder.CreateFilePath(saveName).IsDirectory() || !folder.ContainsRealPath(saved)
        || !folder.ContainsRealPath(saved.CreateFilePath(L"theme.galleryitem"))
        || !CGalleryThemeHelper::IsThemeGalleryItem(saved.CreateFilePath(L"theme.galleryitem")))
        return tagTHEMEID();
    // The id is taken only after the checks have passed, so a refused name leaves m_appliedThemes
    // unchanged.
    const tagTHEMEID id = CreateNewTheme();
    if (const boost::shared_ptr<CAppliedThemeInfo> record = Record(id))
        record->m_theme->LoadThemeFromScrivlet(saved);
    return id;
}

// Takes the lowest free number: with theme0 and theme1 in use the result is theme2. Removing a
// theme from its pages does not drop its record, so its id stays taken and undo can still find it.
tagTHEMEID CScrivletThemeController::GetUniqueThemeID()
{
    for (int i = 0; i < 100000; ++i) {
        tagTHEMEID id;
        id.Format(L"theme%i", i);
        if (!m_appliedThemes.Lookup(id))
            return id;
    }
    return tagTHEMEID();
}

long CScrivletThemeController::UseThemeInScrivlet(COrvanFilePath galleryFile, eThemeScope scope)
{
    // A path that names no theme would be applied as an empty look.
    if (!CGalleryThemeHelper::IsThemeGalleryItem(galleryFile))
        return E_INVALIDARG;
    const tagTHEMEID id = CreateNewTheme();
    const boost::shared_ptr<CAppliedThemeInfo> record = Record(id);
    record->m_theme->LoadThemeFromGalleryObject(galleryFile);
    record->m_scope = scope;
    // Read before the pages change and kept, so the redraw at the end is for the page the user
    // applied the theme from.
    const PAGE_ID current = CurrentPage();
    if (scope == eThemeScopeGroup)
        record->m_group = GetGroupForAPage(current, m_document);

    // The old look has to be recorded before any page is themed, or undo would bring back the new
    // one.
    CreateUndoRedoInfo(id, scope);
    {
        // The block ends the hold on the document's files before the undo command below is opened.
        const ThemeControllerWritesOnce writes(m_document);
        CAtlArray<PAGE_ID> pages;
        GetAllPagesForThemeScope(m_document, scope, pages);
        for (size_t i = 0; i < pages.GetCount(); ++i)
            UseThemeOnPage(pages[i], id, false);
        if (scope == eThemeScopeLesson)
            SetThemeForAllGroups(m_document, id);
        else if (scope == eThemeScopeGroup)
            SetThemeForAGroup(m_document, id, record->m_group);
    }

    if (!m_document)
        return 0;
    // The pages are themed already: the command holds only the record of
    // the change, whose undo puts the recorded pages back.
    CAutoUndoCommand command(m_document, UNDOREDO_THEMEAPPLIED, POINTER_ID(), 0);
    if (CScrivletNotifier* notifier = m_document->GetNotifier()) {
        notifier->ScrivletThemeApplied(m_lastChange);
        notifier->PageAreaChanged(current, ThemeControllerPageArea());
    }
    return 0;
}

// Gives one page the look of a theme and links the two. With keepPage set, only the link is made
// and nothing is written. It returns 0 whether or not the page or theme was found.
long CScrivletThemeController::UseThemeOnPage(PAGE_ID page, tagTHEMEID theme, bool keepPage)
{
    const boost::shared_ptr<CAppliedThemeInfo> record = Record(theme);
    // A page the lesson does not hold (a manifest may name any) gets nothing.
    const boost::shared_ptr<IScrivPageModel> model = record ? PageModel(page) : nullptr;
    if (!model)
        return 0;
    if (!keepPage) {
        if (record->m_theme)
            record->m_theme->UseThemeOnAPage(page);
        // m_document needs no check here: PageModel gives a model only if there is a document.
        const boost::shared_ptr<IPageListController> pages = m_document->GetPageListController();
        if (const boost::shared_ptr<IScrivPageController> controller
            = pages ? pages->GetPageController(page) : nullptr)
            controller->SetDirty(true);
        m_document->WriteOutPage(page, false);
    }
    // After the page changed: a themed page that changes drops its entry.
    m_pageThemes.SetAt(page.GetText(), theme);
    model->SetPageTheme(record->m_theme);
    return 0;
}

// A page that had a theme gets it back by applying it again, without using the stored brush,
// patterns or fonts. A page without one is put back from those stored values.
long CScrivletThemeController::UndoThemeOnAPage(
    PAGE_ID page, boost::shared_ptr<CUndoRedoThemeInfoForPage> info)
{
    if (!info)
        return 0;
    if (info->m_hadTheme) {
        // If the earlier theme has no record any more, the page is left as it is.
        if (Record(info->m_previousTheme))
            UseThemeOnPage(page, info->m_previousTheme, false);
        return 0;
    }
    const boost::shared_ptr<IScrivPageModel> model = PageModel(page);
    if (!model)
        return 0;
    // The page shows no theme any more: an entry left behind would be
    // saved into the manifest and give the page the theme again at open.
    m_pageThemes.RemoveKey(page.GetText());
    model->SetPageTheme(boost::shared_ptr<CScrivletTheme>());
    model->SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base>());
    model->SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base>());
    model->SetBackgroundBrush(info->m_background);
    model->SetProtectedRepeatingPattern(info->m_repeatingPattern);
    model->SetProtectedNonRepeatingPattern(info->m_nonRepeatingPattern);
    // Only face and colour go back; the theme's other font settings stay.
    for (POSITION at = info->m_fonts.GetStartPosition(); at;) {
        const CAtlMap<unsigned int, CFontInfoProp>::CPair* entry = info->m_fonts.GetNext(at);
        const CComPtr<IAnnotation4Base> object = model->FindInMasterList(entry->m_key);
        // The test also refuses null, so a stored id that no longer finds an object is passed
        // over.
        if (!ThemeControllerIsText(object))
            continue;
        CFontInfo font;
        font.m_Face = entry->m_value.m_Value.m_Face;
        font.m_Color = entry->m_value.m_Value.m_Color;
        font.m_Mask = FIM_FACE | FIM_COLOR;
        object->PutProperty(CFontInfoProp(font));
    }
    return 0;
}

// Replaces the previous content of m_lastChange, which holds a single change. The caller runs this
// before it alters pages, and the notifier is given the result afterwards.
void CScrivletThemeController::CreateUndoRedoInfo(tagTHEMEID theme, eThemeScope scope)
{
    FlushUnRedoInfoForPageMap();
    CAtlArray<PAGE_ID> pages;
    GetAllPagesForThemeScope(m_document, scope, pages);
    for (size_t i = 0; i < pages.GetCount(); ++i)
        m_lastChange.m_pages.SetAt(pages[i].GetText(), CreateUndoRedoInfoForPage(pages[i], theme));
    m_lastChange.m_theme = theme;
}

// Takes down the look of one page as it is now. A page without a model gives a null state, which
// UndoTheme and RedoDeletedTheme skip.
boost::shared_ptr<CUndoRedoThemeInfoForPage> CScrivletThemeController::CreateUndoRedoInfoForPage(
    PAGE_ID page, tagTHEMEID theme)
{
    const boost::shared_ptr<IScrivPageModel> model = PageModel(page);
    if (!model)
        return {};
    const boost::shared_ptr<CUndoRedoThemeInfoForPage> info = boost::make_shared<CUndoRedoThemeInfoForPage>();
    info->m_hadTheme = model->IsThemeAppliedOnAPage();
    info->m_background = model->GetBackgroundBrush();
    info->m_nonRepeatingPattern = model->GetProtectedNonRepeatingPattern();
    info->m_repeatingPattern = model->GetProtectedRepeatingPattern();
    if (info->m_hadTheme) {
        if (const boost::shared_ptr<CScrivletTheme> shown = model->GetPageTheme())
            info->m_previousTheme = shown->GetThemeID();
    }
    // Fonts are recorded only for a change whose theme has a record; the brush, the patterns and
    // the earlier theme are kept either way.
    if (!Record(theme))
        return info;
    const unsigned count = model->GetForegroundAnnotationCount();
    for (unsigned i = 0; i < count; ++i) {
        const CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
        if (!ThemeControllerIsText(object))
            continue;
        // The value read here becomes the key of the font entry, and UndoThemeOnAPage uses it to
        // find the same object again.
        CLongProp id(PROPERTYID(7), -1);
        object->GetProperty(&id);
        CFontInfoProp font;
        if (SUCCEEDED(object->GetProperty(&font)))
            info->m_fonts.SetAt(static_cast<unsigned int>(id.m_Value), font);
    }
    return info;
}

// Empties only the pages; m_theme keeps its old value until CreateUndoRedoInfo sets it.
void CScrivletThemeController::FlushUnRedoInfoForPageMap()
{
    m_lastChange.m_pages.RemoveAll();
}

// Lookup leaves the pointer empty when the id is unknown, so null means that there is no such
// theme. Callers use this as their test for a valid id.
boost::shared_ptr<CAppliedThemeInfo> CScrivletThemeController::Record(const tagTHEMEID& theme) const
{
    boost::shared_ptr<CAppliedThemeInfo> record;
    m_appliedThemes.Lookup(theme, record);
    return record;
}

// Null covers three cases at once: no document or page list, an empty id, and a page for which the
// list has no model.
boost::shared_ptr<IScrivPageModel> CScrivletThemeController::PageModel(const PAGE_ID& page) const
{
    const boost::shared_ptr<IPageListModel> pages = m_document ? m_document->GetPageListModel() : nullptr;
    return pages && !page.IsEmpty() ? pages->GetPageModel(page) : nullptr;
}

PAGE_ID CScrivletThemeController::CurrentPage() const
{
    return ThemeControllerCurrentPage(m_document);
}

// Tells the notifier about the page on view only; other pages changed by an undo or redo are not
// announced here.
void CScrivletThemeController::RedrawCurrentPage()
{
    if (CScrivletNotifier* notifier = m_document ? m_document->GetNotifier() : nullptr)
        notifier->PageAreaChanged(CurrentPage(), ThemeControllerPageArea());
}
