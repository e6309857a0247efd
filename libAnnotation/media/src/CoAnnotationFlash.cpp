/*
 * Puts a Flash movie or video on the page by passing window, selection and playback calls to a
 * player object, and keeps the movie's saved state and resource files. CreateFlashPlugin makes the
 * player, HookUpControls ties it to a window and adds the listeners, and UnhookControls takes both
 * back; without a player the forwarded calls do nothing. StorePersistanceData takes in state and
 * resource list, and GetRestoreData hands them out again. The about, help and resource files are
 * all found from the folder of m_moviePath.
 */
#include "CoAnnotationFlash.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CCollinearFilter.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGenPtr.h"
#include "CMovingExpAverageFilter.h"
#include "CPointFilterChain.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CreateFlashCtrl.h"
#include "IAnnotationResource.h"
#include "IFlashInterface.h"
#include "ILocalizationHostComponent.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"

#include <tinyxml.h>

#include <sys/stat.h>
#include <unistd.h>

// Shared by all objects: the first DisplayUpgradeFlashMsg call clears it, so a page full of movies
// does not repeat the message for each one.
bool CoAnnotationFlash::m_bShowFlashUpgradeMsg = true;

namespace {

// The next object's Flash id.
int CoAnnotationFlashNextId()
{
    // Ids start at 0 and rise by one per object. They name the drop folder and identify the movie
    // to the localization host, so two live objects must not share one.
    static int counter = 0;
    return counter++;
}

} // namespace

CoAnnotationFlash::CoAnnotationFlash(ITempFileManager* workingSet, ANNOTATION_TYPE type)
    : CAnnotationBase(workingSet)
    , m_type(type)
    , m_nFlashID(CoAnnotationFlashNextId())
{
    m_bCanGroup = false;
    m_bFlag153 = false;
    m_bFlag154 = false;
    for (int& id : m_listenerIds)
        id = -1;
    m_bQuietPlayerCheck = workingSet && workingSet->m_bQuietFlashCheck;
    // The folder name joins process id and Flash id: process 4120 with id 3 gets
    // "FlashTemp/4120-3". Neither a second running program nor another movie uses it, which is
    // what lets the destructor delete it whole.
    m_dropFolder = COrvanDirectoryPath::GetORVANDirectoryPath();
    if (!m_dropFolder.IsEmptyPath()) {
        m_dropFolder.AddDirectoryToPath(L"FlashTemp");
        CAtlString own;
        own.Format(L"%d-%d", int(::getpid()), m_nFlashID);
        m_dropFolder.AddDirectoryToPath(own);
    }
    m_pFilterChain.reset(new CPointFilterChain);
    m_pFilterChain->AppendFilter(boost::shared_ptr<IPointFilter>(new CMovingExpAverageFilter));
    m_pFilterChain->AppendFilter(boost::shared_ptr<IPointFilter>(new CCollinearFilter));
}

CoAnnotationFlash::~CoAnnotationFlash()
{
    // Must come first, as it still pauses and unhooks the player that is deleted next.
    UnhookControls();
    if (m_pFlashInterface) {
        // The player holds a pointer to this object, so it is told that its parent is no longer
        // valid before it is deleted.
        m_pFlashInterface->SetParentInvalid();
        delete m_pFlashInterface;
        m_pFlashInterface = nullptr;
    }
    m_bDropAware = false;
    m_pRedrawAdvise = nullptr;
    // The drop folder is this object's alone.
    if (!m_dropFolder.IsEmptyPath())
        CDirectoryManipulator::RemoveDirectoryAndContents(m_dropFolder);
}

CComPtr<IAnnotation4Base> CoAnnotationFlash::CreateFlashInstance(ITempFileManager* workingSet)
{
    // A new object holds one reference already: the pointer takes it over.
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationFlash(workingSet, ANNOTATION_FLASH)));
    return made;
}

CComPtr<IAnnotation4Base> CoAnnotationFlash::CreateVideoInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationFlash(workingSet, ANNOTATION_VIDEO)));
    return made;
}

// Each cast selects the matching base part of the object, so the pointer handed out fits the
// interface asked for. IUnknown goes through the IAnnotation4Base part every time, because COM
// compares objects by that pointer. A reference is added only on success, and a refused id sets
// the result to null.
HRESULT CoAnnotationFlash::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IAnnotation4Base || iid == IID_IUnknown)
        *object = static_cast<IAnnotation4Base*>(this);
    else if (iid == UUID_IAnnotation4ActiveContent)
        *object = static_cast<IAnnotation4ActiveContent*>(this);
    else if (iid == UUID_IFileBasedAnnotation)
        *object = static_cast<IFileBasedAnnotation*>(this);
    else if (iid == UUID_IFlashAnnotation)
        *object = static_cast<IFlashAnnotation*>(this);
    else if (iid == UUID_IDropTargetAnnotation)
        *object = static_cast<IDropTargetAnnotation*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT CoAnnotationFlash::CreateFlashPlugin()
{
    if (m_pFlashInterface) {
        // A second load replaces the container instead of leaking it.
        m_pFlashInterface->SetParentInvalid();
        delete m_pFlashInterface;
        m_pFlashInterface = nullptr;
    }
    // Starts as true, so a call that leaves it alone counts as having no real player.
    bool isFake = true;
    m_pFlashInterface = CreateFlashCtrl(static_cast<IFlashAnnotation*>(this), isFake);
    if (!isFake || m_bQuietPlayerCheck)
        return S_OK;
    const int version = m_pFlashInterface ? m_pFlashInterface->InstalledFlashVersion() : 0;
    // An installed version from 1 to 8 is reported as code 9, anything else as 0: version 7 gives
    // 9, while version 0 or 10 gives 0.
    DisplayUpgradeFlashMsg(version >= 1 && version <= 8 ? 9 : 0);
    return E_FAIL;
}

void CoAnnotationFlash::DisplayUpgradeFlashMsg(int code)
{
    if (pAnnotationResource_G && m_bShowFlashUpgradeMsg)
        pAnnotationResource_G->ShowFlashPlayerMessage(code);
    // Cleared even when there was no resource object to show the message.
    m_bShowFlashUpgradeMsg = false;
}

// May be called repeatedly. Until the player accepts the window, m_bHookedUp stays false and the
// next call tries again; after that a call only resumes the player, and only while a redraw advise
// is set.
void CoAnnotationFlash::HookUpControls(IAppWindowInformation* window)
{
    if (!m_bHookedUp) {
        m_pWindowInformation = window;
        if (!m_pFlashInterface)
            return;
        CSize size(0, 0);
        if (!m_pFlashInterface->HookupFlashControl(m_moviePath, size, window, m_rcBounds))
            return;
        m_bHookedUp = true;
        // Listeners are added only after a successful hookup, so repeated calls do not add them
        // twice.
        addAnnotationFlashListeners();
    }
    if (m_pRedrawAdvise && m_pFlashInterface)
        m_pFlashInterface->ResumeFlashControl();
}

// Works without a player too: the flag is cleared and the listeners are removed in either case,
// and a later HookUpControls starts afresh.
void CoAnnotationFlash::UnhookControls()
{
    m_bHookedUp = false;
    if (m_pFlashInterface) {
        m_pFlashInterface->PauseFlashControl();
        m_pFlashInterface->UnhookFlashControl();
    }
    removeAnnotationFlashListeners();
}

void CoAnnotationFlash::PauseFlashControls()
{
    if (m_pFlashInterface)
        m_pFlashInterface->PauseFlashControl();
}

// The refresh is a pause followed by a resume, so a player that was paused before is resumed as
// well.
void CoAnnotationFlash::UpdateFlashBitmap()
{
    if (!m_pFlashInterface)
        return;
    m_pFlashInterface->PauseFlashControl();
    m_pFlashInterface->ResumeFlashControl();
}

void CoAnnotationFlash::HideBitmap()
{
    if (m_pFlashInterface)
        m_pFlashInterface->HideBitmap();
}

void CoAnnotationFlash::DisplayBitmap(float zoom, bool show)
{
    if (m_pFlashInterface)
        m_pFlashInterface->DisplayBitmap(zoom, show);
}

void CoAnnotationFlash::OnVisibleDocumentChanged(CRect visible)
{
    if (m_pFlashInterface)
        m_pFlashInterface->OnVisibleDocumentChanged(visible);
}

void CoAnnotationFlash::OnEnter()
{
    if (m_pFlashInterface)
        m_pFlashInterface->OnEnter();
}

void CoAnnotationFlash::OnLeave()
{
    if (m_pFlashInterface)
        m_pFlashInterface->OnLeave();
}

void CoAnnotationFlash::OnSelected()
{
    if (!m_pFlashInterface)
        return;
    // Repeated selection reaches the player once, until OnUnselected resets the flag. Without a
    // player the flag is not set, so a selection made later still gets through.
    if (!m_bSelectedSent)
        m_pFlashInterface->OnSelected();
    m_bSelectedSent = true;
}

void CoAnnotationFlash::OnUnselected()
{
    if (!m_pFlashInterface)
        return;
    m_pFlashInterface->OnUnselected();
    m_bSelectedSent = false;
}

void CoAnnotationFlash::IssueFlashCommand(eFlashCmd command)
{
    if (!m_pFlashInterface)
        return;
    switch (int(command)) {
    // The position is packed as in a window message, y in the upper 16 bits and x in the lower:
    // 300 * 65536 + 300 = 19661100.
    case 0:
        // The right button at (300, 300), then the player's menu.
        m_pFlashInterface->OnFlashWindowMessage(0x204, 2, long((300 << 16) | 300));
        m_pFlashInterface->ShowFlashMenu();
        break;
    case 1:
        m_pFlashInterface->PauseFlashControl();
        break;
    case 2:
        m_pFlashInterface->Play();
        break;
    case 3:
        m_pFlashInterface->Rewind();
        break;
    case 4:
        m_pFlashInterface->StepForward();
        break;
    case 5:
        m_pFlashInterface->StepBack();
        break;
    case 6:
        m_pFlashInterface->Loop();
        break;
    case 7:
        m_pFlashInterface->ResumeFlashControl();
        break;
    case 8:
        m_pFlashInterface->SetActive(true);
        break;
    case 9:
        m_pFlashInterface->SetActive(false);
        break;
    default:
        break;
    }
}

void CoAnnotationFlash::OnLanguageChanged(const CAtlString& language)
{
    CGenPtr<ILocalizationHostComponent> localization(UUID_ILocalizationHostComponent);
    if (localization.IsBound() && localization.get())
        localization->OnLanguageChanged(m_nFlashID, language);
}

// The path is looked up from the token on every call, and is empty without a working set.
COrvanFilePath CoAnnotationFlash::GetTempFilePath()
{
    return m_pTempFileManager ? m_pTempFileManager->GetPathNameForToken(m_strFileToken) : COrvanFilePath();
}

void CoAnnotationFlash::getTempDir(COrvanDirectoryPath* folder)
{
    if (folder)
        *folder = m_moviePath.GetDirectoryPath();
}

// Has no effect until GetRestoreData has switched marking on, so changes reported before the movie
// asked for its state do not make the page dirty.
void CoAnnotationFlash::MarkDirty()
{
    if (!IsDirty() && m_bDirtyMarkingOn)
        m_bDirty = true;
}

HRESULT CoAnnotationFlash::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    // These helpers return E_INVALIDARG when the caller's property object is of another type than
    // the id calls for.
    const auto setBool = [property](bool value) {
        auto* target = dynamic_cast<CBoolProp*>(property);
        if (!target)
            return E_INVALIDARG;
        target->m_Value = value;
        return S_OK;
    };
    const auto setText = [property](const CAtlString& value) {
        auto* target = dynamic_cast<CStringProp*>(property);
        if (!target)
            return E_INVALIDARG;
        target->m_Value = value;
        return S_OK;
    };
    // The about and help files lie beside the movie.
    const auto setBeside = [this, property](const CAtlStringA& location) {
        auto* target = dynamic_cast<CStringProp*>(property);
        if (!target)
            return E_INVALIDARG;
        // An empty location still returns S_OK but leaves the caller's value as it was. With the
        // movie in "/a/b", "help.html" becomes "/a/b/help.html".
        if (!location.IsEmpty())
            target->m_Value = m_moviePath.GetDirectoryPath().GetDirectoryPathString() + L"/"
                + MakeWideStringFromUTF8String(location);
        return S_OK;
    };
    switch (int(property->m_ID)) {
    case 15:
        return setBool(true);
    case 37:
        // A movie without a token is an error here, not an empty text.
        if (m_strFileToken.IsEmpty())
            return E_INVALIDARG;
        return setText(m_strFileToken);
    case 39:
        return setText(m_moviePath.GetFilePathString());
    case 41:
        return setBeside(m_strAboutLocation);
    case 42:
        return setBeside(m_strHelpLocation);
    case 43:
        return setBool(m_pFlashInterface && m_pFlashInterface->IsPlaying());
    case 44:
        return setBool(m_pFlashInterface && m_pFlashInterface->IsLooping());
    case 47:
        return setBool(m_bDirty);
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

HRESULT CoAnnotationFlash::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    // Accepted without storing anything, so callers that set these on all objects get no error.
    case 15:
    case 40:
        return S_OK;
    case 47: {
        const auto* value = dynamic_cast<const CBoolProp*>(&property);
        if (!value)
            return E_INVALIDARG;
        // Held to the same switch as MarkDirty; with marking off the value is dropped and the call
        // still succeeds.
        if (m_bDirtyMarkingOn)
            m_bDirty = value->m_Value;
        return S_OK;
    }
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

void CoAnnotationFlash::DoSaveData()
{
    if (m_pFlashInterface)
        m_pFlashInterface->OnWriteState();
}

// Makes a copy whose movie folder is separate from the source's. The result is null for a video,
// for another kind of object, without a working set or when the XML copy fails. If only the folder
// copy fails, the copy is still returned, with the token and path it was loaded with.
CComPtr<IAnnotation4Base> CoAnnotationFlash::CopyOnOwnFolder(
    IAnnotation4Base* source, ITempFileManager* workingSet)
{
    auto* movie = dynamic_cast<CoAnnotationFlash*>(source);
    if (!movie || !workingSet || movie->m_type != ANNOTATION_FLASH)
        return {};
    const CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CopyThroughXml(source, workingSet);
    if (!copy)
        return {};
    auto* copyMovie = dynamic_cast<CoAnnotationFlash*>(copy.p);
    CAtlString token;
    if (!copyMovie || !workingSet->CopyMovieFolder(copyMovie->m_strFileToken, token))
        return copy;
    const COrvanFilePath moved = workingSet->GetPathNameForToken(token);
    if (moved.IsEmptyPath())
        return copy;
    // Token and path change together, since GetTempFilePath looks up the one and the resource
    // folder is built from the other. Both must be set before ResourceFolder is called below.
    copyMovie->m_strFileToken = token;
    copyMovie->m_moviePath = moved;
    // The resources the state lists came along in the copied folder.
    const COrvanDirectoryPath resources = copyMovie->ResourceFolder();
    // Only the folder part is replaced: "x.png" in the old resource folder becomes "x.png" in the
    // new one. Otherwise the copy would go on using the files of the folder it was copied from.
    for (size_t i = 0; i < copyMovie->m_resources.m_paths.GetCount(); ++i)
        copyMovie->m_resources.m_paths[i]
            = resources.CreateFilePath(copyMovie->m_resources.m_paths[i].GetFileName());
    return copy;
}

// The new resource list decides which files survive, so it has to name every resource the movie
// still needs.
bool CoAnnotationFlash::StorePersistanceData(const CAtlString& state, const CAtlString& resources)
{
    m_strSavedState = state;
    CleanupResourceFolder(resources);
    return true;
}

bool CoAnnotationFlash::GetRestoreData(CAtlString& state, CAtlString& resources)
{
    // Done before the early return, so a movie with nothing saved can become dirty from here on
    // too.
    m_bDirtyMarkingOn = true;
    state.Empty();
    // On false, state has been emptied but resources is left untouched.
    if (m_strSavedState.IsEmpty() && m_resources.GetCount() == 0)
        return false;
    state = m_strSavedState;
    resources = GetResourceXML();
    return true;
}

// Gives one "resource" element after another, with no element around them. Ids, types and paths
// are parallel arrays, so one index describes one resource. A writer that cannot be made gives an
// empty text, the same as an empty list.
CAtlString CoAnnotationFlash::GetResourceXML()
{
    IORVANXMLWriter* writer = nullptr;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return CAtlString();
    for (int i = 0; i < m_resources.GetCount(); ++i) {
        writer->startElement("resource");
        writer->WriteTextAttributeW("id", m_resources.m_ids[i].GetString());
        writer->WriteTextAttributeW("type", m_resources.m_types[i].GetString());
        // The reference is relative to the movie's folder, so it still holds after the folder is
        // copied elsewhere.
        const CAtlString href = m_strResourceFolderName + L"/" + m_resources.m_paths[i].GetFileName();
        writer->WriteTextAttributeW("xlink:href", href.GetString());
        writer->endElement("resource");
    }
    // The text is converted to a string of its own before Release, which may free the writer's
    // output.
    const CAtlString result = MakeWideStringFromUTF8String(writer->get_output());
    writer->Release();
    return result;
}

// An empty path means there is no movie folder, and callers have to test for it before using the
// result.
COrvanDirectoryPath CoAnnotationFlash::ResourceFolder() const
{
    if (m_moviePath.GetFilePathString().IsEmpty())
        return COrvanDirectoryPath();
    COrvanDirectoryPath folder = m_moviePath.GetDirectoryPath();
    if (folder.IsEmptyPath())
        return folder;
    folder.AddDirectoryToPath(m_strResourceFolderName);
    return folder;
}

// Brings the disk in line with the resource list: files in the resource folder that are not listed
// are deleted, and the drop folder is emptied.
void CoAnnotationFlash::CleanupResourceFolder(CAtlString resources)
{
    // The list is UTF-8 XML: names beyond Latin-1 must match too.
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    const CAtlStringA text = MakeUTF8StringFromUnicodeString(resources);
    // An empty or unreadable text leaves the earlier list in place, so the files it names are
    // kept.
    if (!text.IsEmpty()
        && SUCCEEDED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.GetString())))
        m_resources.FromXML(document->FirstChildElement(), m_moviePath.GetDirectoryPath());

    // Without a movie folder there is no resource folder: "resources" joined
    // to an empty folder is "/resources", some other folder's files.
    const COrvanDirectoryPath folder = ResourceFolder();
    if (!folder.IsEmptyPath()) {
        // Only a real folder is cleaned, never one a link leads elsewhere.
        const CAtlStringA native = MakeFileSystemStringFromPath(folder.GetDirectoryPathString());
        struct stat status { };
        // lstat describes a link itself and not its target, so a link to a folder fails the
        // S_ISDIR test and nothing is deleted.
        if (!native.IsEmpty() && ::lstat(native.GetString(), &status) == 0 && S_ISDIR(status.st_mode)) {
            CAtlArray<COrvanFilePath> files;
            folder.FindFilesInDirectory(L"*", files);
            for (size_t i = 0; i < files.GetCount(); ++i) {
                bool listed = false;
                // The inner loop stops at the first match, and one match is enough to keep the
                // file.
                for (size_t j = 0; j < m_resources.m_paths.GetCount() && !listed; ++j)
                    listed = files[i].IsEqualPath(m_resources.m_paths[j]);
                if (!listed)
                    CFileManipulator::DeleteFile(files[i]);
            }
        }
    }
    // Here the drop folder is only emptied, as the object may still use it; the destructor removes
    // it altogether.
    if (!m_dropFolder.IsEmptyPath() && m_dropFolder.DirectoryExists())
        CDirectoryManipulator::RemoveAllFilesAndSubDirectories(m_dropFolder);
}

// Writes "startingfile.txt" into the folder with the start file's name as its whole content. The
// length counts the narrowed bytes without the closing zero.
HRESULT CreateZWGFile(const COrvanFilePath&, const COrvanDirectoryPath& folder, const CAtlString& startFile)
{
    const CAtlStringA narrow(startFile);
    return CFileManipulator::WriteAsciiStringToFile(
        folder.CreateFilePath(L"startingfile.txt"), narrow.GetString(), unsigned(narrow.GetLength()));
}
