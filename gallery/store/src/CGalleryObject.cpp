/*
 * Implements the common prefix of the gallery's tree nodes, which holds a type tag and a metadata
 * pointer. The tag decides how a call is answered, often by handing it on to the concrete node,
 * while the metadata supplies identifiers and titles. For sorting, SortRemoveDuplicates reads what
 * the order needs from each node once, runs a quicksort that can be cancelled, writes the order
 * back and then drops neighbours with equal identifiers. CompareObjects gives the same order for a
 * single pair.
 */
#include "CGalleryObject.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryFile.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "IGalleryDisplayResources.h"

#include <cwchar>
#include <functional>
#include <new>
#include <utility>
#include <vector>

const wchar_t* const CGalleryObject::BrightfoldIdentifier = L"http://orvan.example/Brightfold";

namespace {

// A UI string of the browse view; its English text when no browse view is
// there, so that a tree never shows an empty name for want of one.
CAtlString displayString(eGalleryString id, const wchar_t* english)
{
    // The local shared_ptr keeps the resources alive during the call, even if the global one is
    // reset meanwhile.
    if (const boost::shared_ptr<IGalleryDisplayResources> resources = CGallery::DisplayResources)
        return resources->GetString(id);
    return CAtlString(english);
}

// The title when the metadata has at least one title string.
bool titleOf(const CGalleryObject* object, CAtlString& title)
{
    // On false the caller's string is left as it was.
    const CGalleryMetadata* metadata = object->GetMetadata();
    if (!metadata || !metadata->GetTitle() || metadata->GetTitle()->GetCount() == 0)
        return false;
    title = metadata->GetTitle()->GetString(nullptr);
    return true;
}

// A sort override that is not empty wins over the title. The metadata must not be null, and the
// result is borrowed, so the metadata has to stay unchanged while a sort uses the key.
const wchar_t* sortKeyOf(const CGalleryMetadata* metadata)
{
    const wchar_t* key = metadata->GetSortOverride();
    if (!CGallery::IsEmptyString(key))
        return key;
    return metadata->GetTitle() ? metadata->GetTitle()->GetString(nullptr) : CGallery::EmptyString;
}

// A null flag means the work cannot be cancelled. Relaxed order is enough, as no other data is
// handed over with the flag.
bool isSet(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// What the title order reads of a node, read once per node for a sort
// rather than at each of its comparisons.
struct TitleOrderEntry {
    CGalleryObject* object = nullptr;
    const CGalleryMetadata* metadata = nullptr;
    bool inside = false;
    const wchar_t* key = nullptr;

    TitleOrderEntry() = default;
    explicit TitleOrderEntry(const CGalleryObject* node)
        : object(const_cast<CGalleryObject*>(node))
    {
        if (!node)
            return;
        metadata = node->GetMetadata();
        inside = node->IsManifestObjectModelType();
        // Otherwise the key stays null; compareTitleOrder reads keys only once both nodes are
        // known to be inside and to have metadata.
        if (inside && metadata)
            key = sortKeyOf(metadata);
    }
};

// Ranks nodes in three groups: those of the manifest object model with metadata, then the other
// nodes, then null. Members of the second group compare as equal, so their order among themselves
// is not fixed. In the first group the key decides, then the creation time with the earlier first,
// then the identifier and last the address.
int compareTitleOrder(const TitleOrderEntry& a, const TitleOrderEntry& b)
{
    if (!a.object)
        return b.object ? 1 : 0;
    if (!b.object)
        return -1;
    if (!a.inside)
        return b.inside && b.metadata ? 1 : 0;
    if (!b.inside)
        return a.metadata ? -1 : 0;
    if (!a.metadata || !b.metadata)
        return a.metadata ? -1 : (b.metadata ? 1 : 0);

    if (const int byKey = CGallery::CompareStrings(a.key, b.key))
        return byKey;
    const unsigned long aTime = a.metadata->GetCreationDateTime();
    const unsigned long bTime = b.metadata->GetCreationDateTime();
    if (aTime != bTime)
        return aTime < bTime ? -1 : 1;
    if (const int byIdentifier = std::wcscmp(a.object->GetIdentifier(), b.object->GetIdentifier()))
        return byIdentifier < 0 ? -1 : 1;
    if (a.object == b.object)
        return 0;
    // With this, two distinct nodes of the first group do not tie. std::less is used because a
    // plain < on unrelated pointers has no guaranteed order.
    return std::less<const CGalleryObject*>()(a.object, b.object) ? -1 : 1;
}

int compareTitleOrder(const CGalleryObject* a, const CGalleryObject* b)
{
    return compareTitleOrder(TitleOrderEntry(a), TitleOrderEntry(b));
}

// The median-of-three choice among the first, middle and last element for
// ranges of nine or more, the middle one below that.
template <class T> long choosePivot(T* a, long low, long high)
{
    // Written this way because low + high could overflow. Any index from low to high gives a
    // correct sort; the choice only affects how even the split is.
    const long middle = low + (high - low) / 2;
    if (high - low < 8)
        return middle;
    const T& f = a[low];
    const T& m = a[middle];
    const T& l = a[high];
    const int c1 = compareTitleOrder(f, l);
    const int c2 = compareTitleOrder(f, m);
    const int c3 = compareTitleOrder(m, f);
    if (c1 < 0)
        return c2 < 0 ? high : (c3 >= 0 ? middle : low);
    return c2 > 0 ? high : (c3 <= 0 ? middle : low);
}

// In-place quicksort of a[low..high] (Lomuto partition). The flag is read
// before every comparison of the partition loop; when it is set the sort
// stops at once and the array stays a permutation of its input. The smaller
// side recurses and the larger one loops, so the depth stays logarithmic
// even for long runs of equal nodes.
template <class T> bool quickSort(T* a, long low, long high, const std::atomic<bool>* cancel)
{
    while (low < high) {
        std::swap(a[choosePivot(a, low, high)], a[high]);
        const T pivot = a[high];
        // During the loop a[low..i-1] is not above the pivot and a[i..j-1] is above it. The swap
        // after the loop then puts the pivot at i, its final place.
        long i = low;
        for (long j = low; j < high; ++j) {
            if (isSet(cancel))
                return false;
            if (compareTitleOrder(a[j], pivot) <= 0)
                std::swap(a[i++], a[j]);
        }
        std::swap(a[i], a[high]);
        // Catches a cancel that came during the last comparison, before either side is started.
        if (isSet(cancel))
            return false;
        // With low 0, high 9 and the pivot at 2, the two elements in 0..1 recurse and the loop
        // goes on with 3..9.
        if (i - low < high - i) {
            if (i > low && !quickSort(a, low, i - 1, cancel))
                return false;
            low = i + 1;
        } else {
            if (i < high && !quickSort(a, i + 1, high, cancel))
                return false;
            high = i - 1;
        }
    }
    return true;
}

} // namespace

// The target must be null on entry, so that a node still held there is not lost. On success the
// node owns the metadata, which DeleteInstance frees along with it; on failure the metadata stays
// with the caller.
HRESULT CGalleryObject::CreateInstance(
    eGalleryObjectType type, CGalleryMetadata* metadata, CGalleryObject** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    CGalleryObject* created = nullptr;
    const HRESULT hr = CGallery::AllocateMemory(1, sizeof(CGalleryObject), &created);
    if (FAILED(hr))
        return hr;
    created->m_eType = type;
    created->m_pMetadata = metadata;
    *out = created;
    return S_OK;
}

HRESULT CGalleryObject::CreateInstance(CGalleryObject** out)
{
    return CreateInstance(eGalleryObjectTypeNone, nullptr, out);
}

void CGalleryObject::DeleteInstance(CGalleryObject** p)
{
    if (!p || !*p)
        return;
    // Through a copy: the node may lie at a 4-byte offset, where its own
    // 8-byte field cannot be handed out as a CGalleryMetadata**.
    CGalleryMetadata* metadata = (*p)->m_pMetadata;
    CGalleryMetadata::DeleteInstance(&metadata);
    (*p)->m_pMetadata = nullptr;
    CGallery::FreeMemory(p);
    *p = nullptr;
}

const wchar_t* CGalleryObject::GetIdentifier() const
{
    return m_pMetadata ? m_pMetadata->GetIdentifier() : CGallery::EmptyString;
}

const wchar_t* CGalleryObject::GetTitle() const
{
    if (!m_pMetadata || !m_pMetadata->GetTitle())
        return CGallery::EmptyString;
    return m_pMetadata->GetTitle()->GetString(nullptr);
}

// Child nodes ask their concrete type for the manifest they belong to, a manifest answers with
// itself, and the remaining kinds give null.
CGalleryManifest* CGalleryObject::GetManifest() const
{
    switch (m_eType) {
    case eGalleryObjectTypeFile:
        return CGalleryFile::FromGalleryObject(this)->GetManifest();
    case eGalleryObjectTypeActivity:
    case eGalleryObjectTypeDisconnectedActivity:
        return CGalleryActivity::FromGalleryObject(this)->GetManifest();
    case eGalleryObjectTypeOrganization:
        return CGalleryOrganization::FromGalleryObject(this)->GetManifest();
    case eGalleryObjectTypeManifest:
    case eGalleryObjectTypeDisconnectedManifest:
        // A manifest begins with this prefix.
        return reinterpret_cast<CGalleryManifest*>(const_cast<CGalleryObject*>(this));
    default:
        return nullptr;
    }
}

// Fixed names come before the node's own title: My Content, the stock gallery and the theme folder
// show a display string whatever title their metadata has.
CAtlString CGalleryObject::GetDisplayTitle() const
{
    CAtlString title;
    switch (m_eType) {
    case eGalleryObjectTypeActivity:
    case eGalleryObjectTypeDisconnectedActivity: {
        // Every folder begins with this prefix.
        const CGalleryObject* myContent = reinterpret_cast<const CGalleryObject*>(CGallery::GetMyContent());
        // Matched by the shared metadata pointer and not by identifier. The null test keeps a
        // folder without metadata from matching a My Content that has none either.
        if (myContent && m_pMetadata && myContent->m_pMetadata == m_pMetadata)
            return displayString(eGalleryStringMyContent, L"My Content");
        if (std::wcscmp(GetIdentifier(), BrightfoldIdentifier) == 0)
            return displayString(eGalleryStringStockGallery, L"Brightfold Gallery");
        titleOf(this, title);
        break;
    }
    case eGalleryObjectTypeFile:
    case eGalleryObjectTypeOrganization:
    case eGalleryObjectTypeWebSite:
        titleOf(this, title);
        break;
    case eGalleryObjectTypeThemeFolder:
        return displayString(eGalleryStringBackgroundsAndThemes, L"Backgrounds and Themes");
    default:
        break;
    }
    // A folder or organization without a title shows as Untitled, while a file or web site without
    // one gives an empty string.
    const bool untitledKind = m_eType == eGalleryObjectTypeActivity
        || m_eType == eGalleryObjectTypeDisconnectedActivity || m_eType == eGalleryObjectTypeOrganization;
    if (untitledKind && CGallery::IsEmptyString(title))
        return displayString(eGalleryStringUntitled, L"Untitled");
    return title;
}

uint32_t CGalleryObject::GetActions() const
{
    switch (m_eType) {
    case eGalleryObjectTypeFile:
        return CGalleryFile::FromGalleryObject(this)->GetActions();
    case eGalleryObjectTypeActivity:
        return CGalleryActivity::FromGalleryObject(this)->GetActions();
    case eGalleryObjectTypeOrganization:
        return CGalleryOrganization::FromGalleryObject(this)->GetActions();
    case eGalleryObjectTypeManifest:
        return CGalleryManifest::FromGalleryObject(this)->GetActions();
    case eGalleryObjectTypeSearchResults:
        return eGalleryActionsSearchResults;
    default:
        return 0;
    }
}

bool CGalleryObject::GetAction(eGalleryAction action) const
{
    // Answered before the type is looked at, so it holds even for a folder whose manifest file is
    // gone.
    if (action == eGalleryActionNone)
        return true;
    uint32_t mask = 0;
    switch (m_eType) {
    case eGalleryObjectTypeActivity: {
        // A folder offers nothing once its manifest's file is gone: the
        // tree on screen no longer matches anything on disk.
        const CGalleryManifest* manifest = GetManifest();
        if (!manifest || !COrvanFilePath(CAtlString(manifest->GetXmlPath())).FileExists())
            return false;
        mask = GetActions();
        break;
    }
    case eGalleryObjectTypeFile:
    case eGalleryObjectTypeOrganization:
    case eGalleryObjectTypeManifest:
        mask = GetActions();
        break;
    default:
        break;
    }
    // All requested bits must be offered: with mask 5, action 4 passes and action 6 fails, as the
    // bit of value 2 is missing.
    return (mask & action) == action;
}

// Appends the ancestors from the nearest outwards and keeps what the array already holds. For a
// file in folder B inside folder A that is B, A, the organization, the manifest. Types not named
// in the switch, such as a disconnected folder, add nothing.
void CGalleryObject::GetAncestry(const CGalleryObject* object, CAtlArray<CGalleryObject*>& ancestors)
{
    if (!object)
        return;
    const CGalleryActivity* folder = nullptr;
    const CGalleryOrganization* organization = nullptr;
    switch (object->m_eType) {
    case eGalleryObjectTypeFile: {
        const CGalleryFile* file = CGalleryFile::FromGalleryObject(object);
        // Added here because the loop below starts at the parent of this folder and would miss it.
        if (file->GetParent())
            ancestors.Add(file->GetParent()->GetGalleryObject());
        folder = file->GetParent();
        break;
    }
    case eGalleryObjectTypeActivity:
        folder = CGalleryActivity::FromGalleryObject(object);
        break;
    case eGalleryObjectTypeOrganization:
        organization = CGalleryOrganization::FromGalleryObject(object);
        break;
    default:
        return;
    }
    if (folder) {
        for (CGalleryActivity* parent = folder->GetParent(); parent; parent = parent->GetParent())
            ancestors.Add(parent->GetGalleryObject());
        organization = folder->GetOrganization();
        if (organization)
            ancestors.Add(const_cast<CGalleryOrganization*>(organization)->GetGalleryObject());
    }
    if (organization && organization->GetManifest())
        ancestors.Add(organization->GetManifest()->GetGalleryObject());
}

// A node for which this is false sorts behind those with a key, in the group whose members compare
// as equal.
bool CGalleryObject::IsManifestObjectModelType() const
{
    switch (m_eType) {
    case eGalleryObjectTypeFile:
    case eGalleryObjectTypeActivity:
    case eGalleryObjectTypeOrganization:
    case eGalleryObjectTypeManifest:
    case eGalleryObjectTypeDisconnectedManifest:
    case eGalleryObjectTypeDisconnectedActivity:
        return true;
    default:
        return false;
    }
}

int CGalleryObject::CompareObjects(const CGalleryObject* a, const CGalleryObject* b)
{
    return compareTitleOrder(TitleOrderEntry(a), TitleOrderEntry(b));
}

// Drops nulls, sorts, and removes neighbours with the same identifier; only pointers leave the
// array, no node is deleted. Returns E_ABORT on a cancel, S_FALSE for an empty result and S_OK
// otherwise. After a cancel the array holds no nulls, but it may be unsorted or still have
// duplicates.
HRESULT CGalleryObject::SortRemoveDuplicates(
    CAtlArray<CGalleryObject*>& objects, const std::atomic<bool>* cancel)
{
    size_t kept = 0;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (objects[i])
            objects[kept++] = objects[i];
    }
    objects.SetCount(kept);

    bool cancelled = false;
    if (kept > 1) {
        std::vector<TitleOrderEntry> entries;
        try {
            entries.reserve(kept);
            for (size_t i = 0; i < kept; ++i)
                entries.emplace_back(objects[i]);
        } catch (const std::bad_alloc&) {
            // With no entries the sort below works on the nodes directly, so a lack of memory here
            // costs time but does not change the order.
            entries.clear();
        }
        if (entries.empty()) {
            // The same order, each node read at each comparison.
            cancelled = !quickSort(objects.GetData(), 0, static_cast<long>(kept) - 1, cancel);
        } else {
            cancelled = !quickSort(entries.data(), 0, static_cast<long>(kept) - 1, cancel);
            // Cancelled or not, the array holds the entries' permutation.
            for (size_t i = 0; i < kept; ++i)
                objects[i] = entries[i].object;
        }
    }

    // With fewer than two nodes no loop has read the flag, so it is read here.
    if (kept < 2) {
        cancelled = isSet(cancel);
    } else if (!cancelled) {
        // Walk the sorted neighbours; a cancel keeps the rest unexamined.
        size_t write = 1;
        size_t read = 1;
        for (; read < kept; ++read) {
            if (isSet(cancel)) {
                cancelled = true;
                break;
            }
            // Each node is compared with the last kept one only. Identifiers X, X, Y keep the
            // first X and move Y to index 1, while X, Y, X in sorted order keeps all three.
            // Neighbours without metadata share one identifier, so a run of them shrinks to its
            // first.
            if (std::wcscmp(objects[read]->GetIdentifier(), objects[write - 1]->GetIdentifier()) != 0)
                objects[write++] = objects[read];
        }
        // After a cancel the unexamined rest closes up behind the kept nodes: of five nodes, with
        // write at 2 and read at 3, the last two move to 2 and 3 and four remain. Without a cancel
        // this loop has nothing to do.
        for (; read < kept; ++read)
            objects[write++] = objects[read];
        objects.SetCount(write);
    }
    if (cancelled)
        return E_ABORT;
    return objects.GetCount() == 0 ? S_FALSE : S_OK;
}
