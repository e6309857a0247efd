/*
 * Holds the gallery's shared state in globals and gives access to it, together with the recursive
 * lock, the memory and string helpers, the observer list and the current language. The memory
 * helpers take the address of the caller's pointer and store the new block or null there, so a
 * pointer is released and reset in one step. AllocateString builds on them and stores the address
 * of EmptyString where there is no text. A language change is made under the gallery lock, while
 * observers are told after its release, from a copy of the list.
 */
#include "CGallery.h"

#include "CGalleryMemory.h"
#include "CGalleryProgramVersions.h"
#include "GalleryContentRevision.h"
#include "GalleryState.h"
#include "IGalleryDisplayResources.h"
#include "IGalleryOnlineEntry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <pthread.h>
#include <vector>

// One literal each, so that every identifier made on these hosts agrees.
#define GALLERY_PLACEHOLDER_HOST L"local.orvan.example"
#define GALLERY_MAKER_HOST L"orvan.example"

// The address matters as well as the content: the helpers recognise this very pointer as a slot
// without a block of its own, so another empty literal cannot be relied on in its place.
const wchar_t* const CGallery::EmptyString = L"";
// A lone byte order mark, which IsEmptyString counts as empty just like a text of no characters.
const wchar_t* const CGallery::EmptyXmlString = L"\xFEFF";
const wchar_t* const CGallery::DefaultLanguage = L"en";
const wchar_t* const CGallery::WhitespaceChars = L"\x0008\x0009\x000A\x000B\x000C\x000D\x0020\x00A0\x00A5"
                                                 L"\x2000\x2001\x2002\x2003\x2004\x2005\x2006\x2007"
                                                 L"\x2008\x2009\x200A\x200B\x202F\x205F\x3000\xFEFF";
const wchar_t* const CGallery::ImsManifestXml = L"imsmanifest.xml";
const wchar_t* const CGallery::UntitledForFilenames = L"Untitled";
const CAtlString CGallery::PreferenceFile(L"Gallery");
const CAtlString CGallery::PreferencesPath(L"Software\\Orvan Technologies\\Gallery");

const wchar_t* const CGallery::PlaceholderHost = GALLERY_PLACEHOLDER_HOST;
const wchar_t* const CGallery::MakerHost = GALLERY_MAKER_HOST;
// The host has to come from the macro, because only adjacent literals join at compile time; the
// PlaceholderHost pointer cannot be spliced into a string.
const wchar_t* const CGallery::MyContentManifestIdentifier
    = L"http://" GALLERY_PLACEHOLDER_HOST L"/default?manifest=My%20Content";
const wchar_t* const CGallery::MyContentOrganizationIdentifier
    = L"http://" GALLERY_PLACEHOLDER_HOST L"/default?organization=My%20Content";
const wchar_t* const CGallery::MyContentActivityIdentifier
    = L"http://" GALLERY_PLACEHOLDER_HOST L"/My%20Content";

const CAtlString CGalleryProgramVersions::Scrivlet(L"x-orvanco-scrivlet");

bool CGallery::EnableContentCreatorTools = false;
bool CGallery::BrowseChunking = false;
bool CGallery::SafeMode = false;
bool CGallery::DidUrlDownloadAskForAuthentication = false;

boost::shared_ptr<IGalleryDisplayResources> CGallery::DisplayResources;
CGalleryInitializeThread* CGallery::InitializeThread = nullptr;

int g_iInitCount = 0;
wchar_t* g_pwszCurrentLanguage = nullptr;
CGalleryKeyedStringCollection* g_pProgramVersions = nullptr;
boost::shared_ptr<IGallerySearchHistory> g_pgshSearchHistory;
CGalleryManifestCollection* g_pgmcCollections = nullptr;
CGalleryRepositoryCollection* g_pgrcRepositories = nullptr;
IGalleryOnlineEntry* g_pgoOnlineResources = nullptr;
IGalleryOnlineEntry* g_pgoOnlineMarketplace = nullptr;
IGallerySearchResults* g_pgsrSearchResults = nullptr;
IGalleryThemeFolder* g_pGalleryThemeVirtualFolder = nullptr;
CGalleryManifest* g_pgmStockManifest = nullptr;
CGalleryManifest* g_pgmPersonalManifest = nullptr;
CGalleryOrganization* g_pgoMyContentOrganization = nullptr;
CGalleryActivity* g_pgaMyContentActivity = nullptr;
CGalleryMultiproc* g_pMultiproc = nullptr;
IGalleryBrowseThread* g_pBrowseThread = nullptr;
CGalleryActivity* g_pLastInstalledObject = nullptr;
CGalleryOldScrivletContent* g_pgoncOldScrivletContent = nullptr;

namespace {

// Statically initialised, so that the lock works before and after every
// static constructor and destructor.
pthread_mutex_t g_muxGalleryLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// The observer list is not under the gallery lock: observers are notified
// after that lock is released, and may come and go from any thread.
std::mutex g_observerMutex;
CAtlArray<IGalleryObserver*> g_pObservers;

// False when count * size does not fit. With 8-byte elements a count of 2^61 would wrap to 0 and
// pass for an empty request. On overflow bytes still receives the wrapped product, so it means
// nothing after false.
bool multiplyFits(uint64_t count, uint64_t size, uint64_t& bytes)
{
    return !__builtin_mul_overflow(count, size, &bytes) && bytes <= SIZE_MAX;
}

// The pointer whose address the caller passed.
void*& pointerAt(void* address)
{
    // Returned by reference, so that assigning to the result changes the caller's own pointer.
    return *static_cast<void**>(address);
}

bool isSentinel(const void* p)
{
    return p == static_cast<const void*>(CGallery::EmptyString);
}

} // namespace

// The mutex is recursive, so a thread that holds it may lock again; each S_OK needs its own Unlock
// before another thread can get in.
HRESULT CGallery::Lock()
{
    return pthread_mutex_lock(&g_muxGalleryLock) == 0 ? S_OK : E_FAIL;
}

int CGallery::Unlock()
{
    return pthread_mutex_unlock(&g_muxGalleryLock);
}

// Fills the slot with a zeroed block. The slot must hold null or EmptyString on entry; any other
// pointer is refused with E_INVALIDARG, since overwriting it would lose a live block.
HRESULT CGallery::AllocateMemory(uint64_t count, uint64_t size, void* address)
{
    GalleryContentRevision::Advance();
    if (!address)
        return E_INVALIDARG;
    void*& p = pointerAt(address);
    if (p && !isSentinel(p))
        return E_INVALIDARG;
    uint64_t bytes = 0;
    if (!multiplyFits(count, size, bytes))
        return E_OUTOFMEMORY;
    // An empty request is no error, but S_FALSE passes SUCCEEDED with a null slot, so success
    // alone does not promise a block.
    if (bytes == 0) {
        p = nullptr;
        return S_FALSE;
    }
    void* block = std::calloc(1, static_cast<size_t>(bytes));
    if (!block)
        return E_OUTOFMEMORY;
    p = block;
    return S_OK;
}

// Keeps the elements common to both sizes and zeroes what is added. Going from 3 to 5 elements of
// 8 bytes copies 24 of the 40 new bytes and leaves the last 16 zero.
HRESULT CGallery::ReallocateMemory(uint64_t oldCount, uint64_t newCount, uint64_t size, void* address)
{
    if (!address)
        return E_INVALIDARG;
    uint64_t newBytes = 0;
    if (!multiplyFits(newCount, size, newBytes))
        return E_OUTOFMEMORY;
    if (newBytes == 0) {
        FreeMemory(address);
        return S_OK;
    }
    void*& p = pointerAt(address);
    uint64_t oldBytes = 0;
    // No old contents to keep in a null block or the shared empty string,
    // whatever count the caller believes it holds.
    if (!p || isSentinel(p) || !multiplyFits(oldCount, size, oldBytes))
        oldBytes = 0;
    if (oldBytes == 0) {
        // The slot is emptied first, because AllocateMemory refuses one that still points to a
        // block.
        FreeMemory(address);
        return AllocateMemory(newCount, size, address);
    }
    // The old block is released only after the copy, so running out of memory here leaves the
    // caller's pointer and data as they were.
    void* block = std::calloc(1, static_cast<size_t>(newBytes));
    if (!block)
        return E_OUTOFMEMORY;
    std::memcpy(block, p, static_cast<size_t>(std::min(oldBytes, newBytes)));
    FreeMemory(address);
    p = block;
    return S_OK;
}

// Memory that IsManagedMemory claims is not handed to free, but the slot becomes null either way,
// so a second call finds nothing to release.
void CGallery::FreeMemory(void* address)
{
    GalleryContentRevision::Advance();
    if (!address)
        return;
    void*& p = pointerAt(address);
    if (!IsManagedMemory(p))
        std::free(p);
    p = nullptr;
}

bool CGallery::IsManagedMemory(const void* p)
{
    return CGalleryMemory::IsManagedMemory(p);
}

// With 4 elements and index 1, after is 2: elements 2 and 3 move down to 1 and 2, and slot 3 is
// zeroed. The block keeps its size; only the count drops. An index at or past the count changes
// nothing and gives S_FALSE.
HRESULT CGallery::RemoveListItem(uint64_t index, uint64_t* count, uint64_t elementSize, void* address)
{
    GalleryContentRevision::Advance();
    if (!count || !address)
        return E_INVALIDARG;
    if (index >= *count)
        return S_FALSE;
    char* array = static_cast<char*>(pointerAt(address));
    if (!array)
        return E_INVALIDARG;
    // Removing the only element frees the block, so that a count of 0 goes with a null pointer.
    if (*count == 1) {
        FreeMemory(address);
        *count = 0;
        return S_OK;
    }
    const uint64_t after = *count - index - 1;
    std::memmove(array + index * elementSize, array + (index + 1) * elementSize, after * elementSize);
    --*count;
    std::memset(array + *count * elementSize, 0, elementSize);
    return S_OK;
}

// Null text stores EmptyString itself, whereas an empty text gets a block holding just the
// terminator. On failure the old string stays in place.
HRESULT CGallery::AllocateString(const wchar_t* text, wchar_t** address)
{
    if (!address)
        return E_INVALIDARG;
    wchar_t* copy = nullptr;
    if (text) {
        // Copied before the old string is released: text may be that string.
        const HRESULT hr = AllocateMemory(wcslen(text) + 1, sizeof(wchar_t), &copy);
        if (FAILED(hr))
            return hr;
        wcscpy(copy, text);
    }
    FreeString(address);
    *address = copy ? copy : const_cast<wchar_t*>(EmptyString);
    return S_OK;
}

void CGallery::FreeString(wchar_t** address)
{
    FreeMemory(address);
    if (address)
        *address = const_cast<wchar_t*>(EmptyString);
}

bool CGallery::IsEmptyString(const wchar_t* text)
{
    return !text || text[0] == 0 || (text[0] == 0xFEFF && text[1] == 0);
}

// Duplicates are not looked for: an observer registered twice is told twice and takes two
// UnregisterObserver calls to remove.
void CGallery::RegisterObserver(IGalleryObserver* observer)
{
    if (!observer)
        return;
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_pObservers.Add(observer);
}

void CGallery::UnregisterObserver(IGalleryObserver* observer)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    for (size_t i = 0; i < g_pObservers.GetCount(); ++i) {
        if (g_pObservers[i] == observer) {
            g_pObservers.RemoveAt(i);
            return;
        }
    }
}

namespace {

// Compares pointers only and does not touch the observer, which may already be destroyed.
bool isRegistered(IGalleryObserver* observer)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    const IGalleryObserver* const* begin = g_pObservers.GetData();
    return std::find(begin, begin + g_pObservers.GetCount(), observer) != begin + g_pObservers.GetCount();
}

} // namespace

// The observer mutex is not recursive and must be free while an observer runs, since a callback
// may register or unregister. An observer added during the round is not in the copy and first
// hears of the next one.
void CGallery::NotifyObservers(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects)
{
    std::vector<IGalleryObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(g_observerMutex);
        observers.assign(g_pObservers.GetData(), g_pObservers.GetData() + g_pObservers.GetCount());
    }
    for (IGalleryObserver* observer : observers) {
        // An observer unregistered by an earlier one of this round may be
        // gone already.
        if (isRegistered(observer))
            observer->OnGalleryNotification(type, objects);
    }
}

void CGallery::NotifyObservers(eGalleryNotificationType type, CGalleryObject* object)
{
    CAtlArray<CGalleryObject*> objects;
    if (object)
        objects.Add(object);
    NotifyObservers(type, objects);
}

// The answer is the stored text itself, not a copy. SetCurrentLanguage replaces that text, so the
// pointer must not be kept across such a call.
const wchar_t* CGallery::GetCurrentLanguage()
{
    // An empty language would match no text at all.
    return IsEmptyString(g_pwszCurrentLanguage) ? DefaultLanguage : g_pwszCurrentLanguage;
}

HRESULT CGallery::SetCurrentLanguage(const wchar_t* language, bool notify)
{
    HRESULT hr = Lock();
    if (FAILED(hr))
        return hr;
    hr = AllocateString(language, &g_pwszCurrentLanguage);
    if (FAILED(hr)) {
        Unlock();
        return hr;
    }
    // The names are fetched once the new language is stored; without DisplayResources the entries
    // keep the names they have.
    if (DisplayResources) {
        if (g_pgoOnlineResources)
            g_pgoOnlineResources->SetName(DisplayResources->GetString(eGalleryStringOnlineResources));
        if (g_pgoOnlineMarketplace)
            g_pgoOnlineMarketplace->SetName(DisplayResources->GetString(eGalleryStringMarketplace));
    }
    // Released before the notification, so that observers do not run inside the lock taken here.
    Unlock();
    if (notify)
        NotifyObservers(eGalleryNotificationLanguageChanged, static_cast<CGalleryObject*>(nullptr));
    return S_OK;
}

// Like the getters after it, this reads its global as it stands without taking the lock; the
// answer is null while nothing is set.
CGalleryManifest* CGallery::GetMyContentManifest()
{
    return g_pgmPersonalManifest;
}

CGalleryOrganization* CGallery::GetMyContentOrganization()
{
    return g_pgoMyContentOrganization;
}

CGalleryActivity* CGallery::GetMyContent()
{
    return g_pgaMyContentActivity;
}

CGalleryManifest* CGallery::GetStockManifest()
{
    return g_pgmStockManifest;
}

CGalleryManifestCollection* CGallery::GetTeamContentManifests()
{
    return g_pgmcCollections;
}

CGalleryRepositoryCollection* CGallery::GetRepositories()
{
    return g_pgrcRepositories;
}

IGalleryOnlineEntry* CGallery::GetOnlineResources()
{
    return g_pgoOnlineResources;
}

IGalleryOnlineEntry* CGallery::GetOnlineMarketplace()
{
    return g_pgoOnlineMarketplace;
}

IGallerySearchResults* CGallery::GetSearchResults()
{
    return g_pgsrSearchResults;
}

boost::shared_ptr<IGallerySearchHistory> CGallery::GetSearchHistory()
{
    return g_pgshSearchHistory;
}

CGalleryOldScrivletContent* CGallery::GetOldScrivletContent()
{
    return g_pgoncOldScrivletContent;
}

IGalleryBrowseThread* CGallery::GetBrowseThread()
{
    return g_pBrowseThread;
}

CGalleryActivity* CGallery::GetLastInstalledObject()
{
    return g_pLastInstalledObject;
}

CGalleryKeyedStringCollection* CGallery::GetProgramVersions()
{
    return g_pProgramVersions;
}

IGalleryThemeFolder* CGallery::GetGalleryThemeVirtualFolder()
{
    return g_pGalleryThemeVirtualFolder;
}

// The path is not looked at: no path counts as remote.
bool CGallery::IsRemoteFilesystem(const wchar_t*)
{
    return false;
}
