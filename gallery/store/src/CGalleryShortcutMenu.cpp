/*
 * Works out whether each entry of a shortcut menu is hidden, disabled, enabled or the default, for
 * one selection in one view. The constructor copies the selection and runs Compute, and a copied
 * menu takes the finished states over. Compute first gathers facts about the selected objects,
 * then sets the states by item number, then corrects them for special objects. The order of these
 * steps matters, because the last assignment to an item wins. The helpers find an object's place
 * in the gallery and choose their casts by its type.
 */
#include "CGalleryShortcutMenu.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryFile.h"
#include "CGalleryHooks.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryRepository.h"
#include "COrvanFilePath.h"
#include "IGalleryThemeFolder.h"

namespace {

using Menu = CGalleryShortcutMenu;
constexpr Menu::eGalleryShortcutMenuItemState Enabled = Menu::eGalleryShortcutMenuItemStateEnabled;
constexpr Menu::eGalleryShortcutMenuItemState Disabled = Menu::eGalleryShortcutMenuItemStateDisabled;
constexpr Menu::eGalleryShortcutMenuItemState Default = Menu::eGalleryShortcutMenuItemStateDefault;
constexpr Menu::eGalleryShortcutMenuItemState Hidden = Menu::eGalleryShortcutMenuItemStateHidden;

// An item's folder, a folder's parent folder; null for other kinds.
CGalleryActivity* parentOf(CGalleryObject* object)
{
    switch (object->GetType()) {
    case eGalleryObjectTypeFile:
        return CGalleryFile::FromGalleryObject(object)->GetParent();
    case eGalleryObjectTypeActivity:
        // Null for a top folder as well as for kinds without a parent, so a caller that cares has
        // to look at the type too.
        return CGalleryActivity::FromGalleryObject(object)->GetParent();
    default:
        return nullptr;
    }
}

// Kinds not listed here give null, which Compute treats like a read-only organization.
CGalleryOrganization* organizationOf(CGalleryObject* object)
{
    switch (object->GetType()) {
    case eGalleryObjectTypeOrganization:
        return CGalleryOrganization::FromGalleryObject(object);
    case eGalleryObjectTypeFile:
        return CGalleryFile::FromGalleryObject(object)->GetOrganization();
    case eGalleryObjectTypeActivity:
        return CGalleryActivity::FromGalleryObject(object)->GetOrganization();
    default:
        return nullptr;
    }
}

bool isMyContentFolder(const CGalleryObject* object)
{
    CGalleryActivity* myContent = CGallery::GetMyContent();
    return myContent && object == myContent->GetGalleryObject();
}

// A folder at the top of its organization, of a connected manifest or not.
bool isTopLevelFolder(CGalleryObject* object)
{
    const eGalleryObjectType type = object->GetType();
    if (type != eGalleryObjectTypeActivity && type != eGalleryObjectTypeDisconnectedActivity)
        return false;
    return !CGalleryActivity::FromGalleryObject(object)->GetParent();
}

// Whether the folder's manifest is one the user added as personal team
// content.
bool isPersonalTeamContent(CGalleryObject* folder)
{
    // The result of the cast is used untested, so the caller must know this is a folder; Compute
    // asks isTopLevelFolder first.
    const CGalleryManifest* manifest = CGalleryActivity::FromGalleryObject(folder)->GetManifest();
    if (!manifest || CGallery::IsEmptyString(manifest->GetXmlPath()))
        return false;
    const CAtlString path
        = CGallery::StandardizePath(COrvanFilePath(CAtlString(manifest->GetXmlPath())), true);
    CAtlArray<CGalleryExtensionInfo> records;
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::PersonalTeamContentExtensionType, records);
    for (size_t i = 0; i < records.GetCount(); ++i) {
        // Both paths are standardized in the same way, because the comparison is one of plain
        // text.
        if (CGallery::StandardizePath(COrvanFilePath(records[i].m_manifestPath), true) == path)
            return true;
    }
    return false;
}

// The target shows no folders below it.
bool isLeafTarget(CGalleryObject* target)
{
    // Without a target there is nothing to call a leaf, so this does not stand in the way of a
    // move.
    if (!target)
        return false;
    const CGalleryActivityCollection* folders = nullptr;
    if (target->GetType() == eGalleryObjectTypeActivity)
        folders = CGalleryActivity::FromGalleryObject(target)->GetActivities();
    else if (target->GetType() == eGalleryObjectTypeOrganization)
        folders = CGalleryOrganization::FromGalleryObject(target)->GetActivities();
    else
        return false;
    // A missing folder list counts as an empty one.
    return !folders || folders->GetCount() == 0;
}

bool isThemeItem(CGalleryObject* object)
{
    // The format is read from the metadata below, so an item without metadata is never a theme.
    if (object->GetType() != eGalleryObjectTypeFile || !object->GetMetadata())
        return false;
    // The object of the virtual theme folder itself is not a theme item, whatever its format.
    IGalleryThemeFolder* themes = CGallery::GetGalleryThemeVirtualFolder();
    if (themes && themes->GetGalleryObject() == object)
        return false;
    return CGalleryItemFileHelper::GetGalleryItemType(object->GetMetadata()->GetFormat())
        == eGalleryItemTypeTheme;
}

// Without a hook the answer is -1, which is not the 1 Compute looks for, so then only
// writeReadOnly opens items 7 and 11 for a web site.
int webSiteScope(const CGalleryObject* site)
{
    const boost::function<int(const CGalleryObject*)> scope = CGalleryHooks::GetOnline().webSiteScope;
    return scope ? scope(site) : -1;
}

} // namespace

CGalleryShortcutMenu::CGalleryShortcutMenu(eGalleryShortcutMenuContext context, CGalleryObject* target,
    CAtlArray<CGalleryObject*>& selection, bool allowEdit, bool writeReadOnly, bool themes)
    : m_pTarget(target)
    , m_eContext(context)
{
    // Copies the pointers, not the objects, which therefore have to outlive their use through this
    // menu.
    m_selection.Copy(selection);
    Compute(allowEdit, writeReadOnly, themes);
}

CGalleryShortcutMenu::CGalleryShortcutMenu(const CGalleryShortcutMenu& other)
    : m_pCommonParent(other.m_pCommonParent)
    , m_pTarget(other.m_pTarget)
    , m_eContext(other.m_eContext)
{
    // The states are copied, not computed again, so the copy matches its source even if the
    // gallery has changed since.
    for (int i = 0; i < ItemCount; ++i)
        state(i) = other.GetItemState(i);
    m_selection.Copy(other.m_selection);
}

bool CGalleryShortcutMenu::IsItemStateEnabled(eGalleryShortcutMenuItemState state)
{
    return state == Enabled || state == Default;
}

// Items from 18 on live in the theme array, so 21 is its entry 3. A number out of range counts as
// hidden, while state() does not check and needs a valid one.
CGalleryShortcutMenu::eGalleryShortcutMenuItemState CGalleryShortcutMenu::GetItemState(int item) const
{
    if (item < 0 || item >= ItemCount)
        return Hidden;
    return item < 18 ? m_eItemStates[item] : m_eThemeItemStates[item - 18];
}

CGalleryShortcutMenu::eGalleryShortcutMenuItemState& CGalleryShortcutMenu::state(int item)
{
    return item < 18 ? m_eItemStates[item] : m_eThemeItemStates[item - 18];
}

// For example, two items from one writable folder outside My Content, in the search results, with
// allowEdit and no target: item 1 is the default, 2, 4, 6, 12 and 14 are enabled, 7, 11 and 15 are
// disabled and the rest stay hidden.
void CGalleryShortcutMenu::Compute(bool allowEdit, bool writeReadOnly, bool themes)
{
    // Everything starts hidden, so the early return below leaves no menu at all, and items 5, 16
    // and 17, which no rule sets, stay hidden.
    for (int i = 0; i < ItemCount; ++i)
        state(i) = Hidden;
    m_pCommonParent = nullptr;
    // Values beyond the known views are no menu either.
    if (m_eContext == eGalleryShortcutMenuContextNone || m_eContext > eGalleryShortcutMenuContextTree)
        return;

    const size_t n = m_selection.GetCount();
    bool itemSelected = false;
    bool folderSelected = false;
    bool otherSelected = false;
    bool modelOnly = true; // nothing but items and folders
    bool sameParent = true;
    bool writable = true;
    for (size_t i = 0; i < n; ++i) {
        CGalleryObject* object = m_selection[i];
        const eGalleryObjectType type = object->GetType();
        itemSelected |= type == eGalleryObjectTypeFile;
        folderSelected |= type == eGalleryObjectTypeActivity;
        modelOnly &= type == eGalleryObjectTypeFile || type == eGalleryObjectTypeActivity;
        // Organizations and manifests are not "other", yet they do clear modelOnly, so a selection
        // with one of them is not a plain mix of items and folders.
        otherSelected |= type != eGalleryObjectTypeFile && type != eGalleryObjectTypeActivity
            && type != eGalleryObjectTypeOrganization && type != eGalleryObjectTypeManifest;
        CGalleryActivity* parent = parentOf(object);
        // Keeps the first object's parent even when later ones differ; the difference is recorded
        // in sameParent.
        if (i == 0)
            m_pCommonParent = parent;
        else if (parent != m_pCommonParent)
            sameParent = false;
        const CGalleryOrganization* organization = organizationOf(object);
        // One object that is read-only or has no organization settles it for the whole selection:
        // writable becomes writeReadOnly, and no later object raises it again.
        if (!organization || organization->GetReadOnly())
            writable = writeReadOnly;
    }
    const bool itemsAndFolders = itemSelected && folderSelected && modelOnly;
    // An empty selection counts as lying in My Content; otherwise the last object decides. The
    // null test keeps an object without an organization from matching when there is no My Content
    // organization either.
    bool inMyContent = true;
    if (n > 0) {
        const CGalleryOrganization* organization = organizationOf(m_selection[n - 1]);
        inMyContent = organization && organization == CGallery::GetMyContentOrganization();
    }
    CGalleryObject* const first = n > 0 ? m_selection[0] : nullptr;
    // Names a type only when exactly one object is selected, so comparing it with a real type also
    // proves that first is not null.
    const eGalleryObjectType single = n == 1 ? first->GetType() : eGalleryObjectTypeNone;
    const bool browse = m_eContext == eGalleryShortcutMenuContextBrowse;
    const bool results = m_eContext == eGalleryShortcutMenuContextSearchResults;
    const bool tree = m_eContext == eGalleryShortcutMenuContextTree;
    // Reads the team-content records, so only where it can matter.
    const bool personalFolder = tree && n == 1 && isTopLevelFolder(first) && isPersonalTeamContent(first);

    if (results && single == eGalleryObjectTypeActivity)
        state(0) = Default;
    if ((browse || results) && itemSelected && !itemsAndFolders)
        state(1) = Default;
    // Folders leave item 2 hidden, except in a plain mix with items, which shows it disabled.
    // Enabling it takes items that share an existing parent and a target that is not a leaf.
    if ((browse || results) && (!folderSelected || itemsAndFolders)) {
        const bool movable
            = itemSelected && !itemsAndFolders && sameParent && m_pCommonParent && !isLeafTarget(m_pTarget);
        state(2) = movable ? Enabled : Disabled;
    }
    // A manifest has no organization in organizationOf, so for it writable is simply
    // writeReadOnly.
    if (tree
        && (single == eGalleryObjectTypeActivity || single == eGalleryObjectTypeOrganization
            || single == eGalleryObjectTypeManifest))
        state(3) = writable ? Default : Hidden;
    state(4) = itemSelected && !itemsAndFolders ? Enabled : Disabled;
    state(6)
        = allowEdit && writable && (itemSelected || folderSelected) && !itemsAndFolders ? Enabled : Disabled;
    if (results)
        state(7) = Disabled;
    else
        state(7) = writable ? Enabled : Disabled;
    if (personalFolder)
        state(8) = Enabled;
    if (tree) {
        // Item 9 stays hidden for a selection that is neither My Content nor a personal team
        // folder.
        if (first && isMyContentFolder(first))
            state(9) = Disabled;
        else if (personalFolder)
            state(9) = Enabled;
    }
    // The scan in CGalleryRepository gives each repository it finds a container, so this picks out
    // the top ones.
    if (tree && single == eGalleryObjectTypeRepository
        && !CGalleryRepository::FromGalleryObject(first)->GetContainer())
        state(10) = Enabled;
    state(11) = n != 1 || !writable ? Disabled : Enabled;
    // At this point exactly one of items 12 and 13 is shown; the later steps can only hide or
    // disable 12.
    state(12) = inMyContent ? Hidden : Enabled;
    state(13) = inMyContent ? Enabled : Hidden;
    state(14) = otherSelected ? Disabled : Enabled;
    // EnableContentCreatorTools opens item 15 even for a single read-only object, but never for
    // several at once.
    if (n == 1)
        state(15) = writable || CGallery::EnableContentCreatorTools ? Enabled : Disabled;
    else
        state(15) = Disabled;
    // Item 12 gives way only while themes are on; with themes off, items 18 and 20 are shown
    // disabled and 12 keeps its state.
    if (tree && single == eGalleryObjectTypeThemeFolder) {
        state(18) = state(20) = themes ? Enabled : Disabled;
        if (themes)
            state(12) = Hidden;
    }
    if (browse && first && isThemeItem(first))
        state(19) = state(21) = themes ? Enabled : Disabled;

    // My Content and the tops of collections cannot be deleted; online
    // entries have no properties and cannot be copied to My Content.
    for (size_t i = 0; i < n; ++i) {
        CGalleryObject* object = m_selection[i];
        const eGalleryObjectType type = object->GetType();
        // A single match is enough: My Content among several selected objects disables these items
        // for all of them.
        if (isMyContentFolder(object)) {
            state(7) = state(11) = state(15) = Disabled;
        } else if (type == eGalleryObjectTypeActivity && !parentOf(object)) {
            state(7) = Disabled;
        }
        if (type == eGalleryObjectTypeOnlineResources || type == eGalleryObjectTypeOnlineMarketplace) {
            state(15) = Disabled;
            state(12) = Hidden;
        }
    }
    if (tree && first && isMyContentFolder(first))
        state(7) = state(9) = state(11) = state(15) = Disabled;
    if (tree && n == 1) {
        // Comes after the general rules, so items 8 and 9 are enabled even if the folder is My
        // Content. For a connected folder item 7 stays disabled, as the loop above left it.
        if (personalFolder) {
            state(8) = state(9) = Enabled;
            // A disconnected folder has no organization, so it counted as lying outside My Content
            // and item 12 was enabled; this takes that back.
            if (single == eGalleryObjectTypeDisconnectedActivity)
                state(12) = Disabled;
        } else if (single == eGalleryObjectTypeWebSite) {
            // A web site has no organization either, so writable only followed writeReadOnly; a
            // scope of 1 opens items 7 and 11 without it.
            if (webSiteScope(first) == 1 || writeReadOnly)
                state(7) = state(11) = Enabled;
            state(15) = Enabled;
            state(12) = Hidden;
        }
    }
}
