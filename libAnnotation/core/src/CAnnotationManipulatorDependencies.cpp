// The files an object depends on, for packing it on its own. Flash, video and
// 3-D content is copied straight into the package folder; names that come
// from the page or the model's files never lead a copy out of it.

#include "CAnnotationManipulator.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "IAnnotation3D.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IFlashAnnotation.h"
#include "ManipulatorQueries.h"

namespace {

// Whether a name from outside may be used below a folder: not absolute and
// without "." or ".." components. An empty name passes (the folder itself).
bool DependenciesIsRelativeName(const CAtlString& name)
{
    if (name.IsEmpty())
        return true;
    if (name[0] == L'/' || name[0] == L'\\')
        return false;
    int start = 0;
    const int length = name.GetLength();
    // The loop runs one step past the last character so that the final component is tested too.
    // For "a/.." the cuts fall at i = 1 and i = 4, giving "a" and then "..", which is refused.
    for (int i = 0; i <= length; ++i) {
        if (i < length && name[i] != L'/' && name[i] != L'\\')
            continue;
        // Whole components are compared, so a name such as "a..b" passes.
        const CAtlString part = name.Mid(start, i - start);
        if (part == L"." || part == L"..")
            return false;
        start = i + 1;
    }
    return true;
}

// Appends a text property's value when the object answers it with text.
void DependenciesAddText(IAnnotation4Base* object, int code, COrvanFilePathArray& list)
{
    CStringProp property { PROPERTYID(code) };
    if (SUCCEEDED(object->GetProperty(&property)) && !property.m_Value.IsEmpty())
        list.Add(COrvanFilePath(property.m_Value));
}

void DependenciesAddTexts(IAnnotation4Base* object, int code, COrvanFilePathArray& list)
{
    CAtlArray<CAtlString> texts;
    CStringArrayProp property(PROPERTYID(code), &texts);
    if (FAILED(object->GetProperty(&property)))
        return;
    // Entries are listed as they come, empty ones included, whereas DependenciesAddText drops an
    // empty value.
    for (size_t i = 0; i < texts.GetCount(); ++i)
        list.Add(COrvanFilePath(texts[i]));
}

// Carries the caller's arrays through the recursion by reference, so nested objects add to the
// same lists. It must not outlive those arrays.
struct DependencyLists {
    COrvanFilePathArray& images;
    COrvanFilePathArray& sounds;
    COrvanFilePathArray& flashFiles;
    COrvanFilePathArray& videoFiles;
    COrvanFilePathArray& attachments;
    COrvanFilePathArray& threeDFiles;
    COrvanFilePathArray& widgetFiles;
    COrvanFilePathArray& metadataFiles;
    // Records a failed copy without stopping the walk, so the lists are still completed.
    // GetDependenciesForAnnotation turns it into E_FAIL at the end.
    bool copyFailed = false;
};

// Declared ahead because this function and DependenciesWalkList call each other, which is how
// objects nested at any depth are reached.
HRESULT DependenciesWalk(IAnnotation4Base* object, const COrvanDirectoryPath& target, DependencyLists& lists);

HRESULT DependenciesWalkList(
    IAnnotation4List* list, const COrvanDirectoryPath& target, DependencyLists& lists)
{
    // A missing list counts as an empty one, so callers can pass on what they got without testing
    // it.
    if (!list)
        return S_OK;
    for (unsigned int i = 0; i < list->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> child = list->GetSubAnnotationByIndex(i);
        const HRESULT result = DependenciesWalk(child, target, lists);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

// Lists a Flash or video folder's files and copies the folder whole.
HRESULT DependenciesFlashOrVideo(
    IAnnotation4Base* object, const COrvanDirectoryPath& target, DependencyLists& lists)
{
    CComPtr<IFlashAnnotation> flash = CAnnotationManipulator::MakeFlash(object);
    // This ends the whole walk with an error, while a copy that fails further down only sets
    // copyFailed.
    if (!flash)
        return E_FAIL;
    const bool video = object->GetAnnotationType() == ANNOTATION_VIDEO;
    COrvanFilePathArray& files = video ? lists.videoFiles : lists.flashFiles;
    // The whole folder around the temporary file is taken, not just that file.
    const COrvanDirectoryPath folder = flash->GetTempFilePath().GetDirectoryPath();

    CAtlArray<COrvanDirectoryPath> folders;
    // The folder itself goes in first and its subfolders are added after it, so files lying
    // directly in it are listed as well.
    folders.Add(folder);
    folder.ListSubDirectories(L"*", folders, true);
    for (size_t i = 0; i < folders.GetCount(); ++i)
        folders[i].FindFilesInDirectory(L"*.*", files);

    // Video lands in target/<name> and Flash in target/flash/<name>, where the name is the last
    // part of the source folder.
    COrvanDirectoryPath base = target;
    if (!video)
        base.AddDirectoryToPath(L"flash");
    // An empty name needs its own test below, because DependenciesIsRelativeName accepts it and
    // the copy would then go into the base folder itself.
    const CAtlString name = folder.GetLastDirectoryName();
    COrvanDirectoryPath copy = base;
    copy.AddDirectoryToPath(name);
    // Checked before anything is created and again once the folders exist,
    // so a link on the way cannot lead the copy out of target.
    if (name.IsEmpty() || !DependenciesIsRelativeName(name) || !target.ContainsRealPath(copy)
        || !CDirectoryManipulator::CreateDirectory(copy) || !target.ContainsRealPath(copy)
        || FAILED(CDirectoryManipulator::RecursivelyCopyDirectory(folder, copy, false)))
        lists.copyFailed = true;
    return S_OK;
}

// Copies the model's files under target/collada/<token>, keeping files that
// are already there.
void DependenciesCopy3D(
    IAnnotation4Base* object, IAnnotation3D* model, const COrvanDirectoryPath& target, DependencyLists& lists)
{
    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
    // A model that gives no path list, or an object without a token, has nothing copied and is not
    // counted as a failure.
    if (!model->GetPathList(folders, files))
        return;
    CStringProp token(PROPERTYID(160));
    if (FAILED(object->GetProperty(&token)) || token.m_Value.IsEmpty())
        return;
    // Folder and file belong together by index, so the shorter array sets the limit and no index
    // runs past either one.
    const size_t count = std::min(folders.size(), files.size());
    for (size_t i = 0; i < count; ++i) {
        COrvanDirectoryPath destination;
        // A folder name refused at this point is skipped without setting copyFailed. Only a path
        // that passes here and is refused once its folders exist is recorded as a failure.
        if (!CAnnotationManipulator::Get3DCopyFolder(target, token.m_Value, folders[i], destination))
            continue;
        const COrvanFilePath file(files[i]);
        // With neither a folder nor a file name there is nothing to copy for this entry.
        if (folders[i].IsEmpty() && file.GetFileName().IsEmpty())
            continue;
        if (!destination.DirectoryExists())
            CDirectoryManipulator::CreateDirectory(destination);
        // Checked again now that the folders exist: a link met on the way
        // must not lead out of the model's folder.
        COrvanDirectoryPath again;
        if (!CAnnotationManipulator::Get3DCopyFolder(target, token.m_Value, folders[i], again)) {
            lists.copyFailed = true;
            continue;
        }
        const COrvanFilePath copy = destination.CreateFilePath(file.GetFileName());
        CFileManipulator::CopyFileTo(file, copy, true);
        // Success is judged by whether the file is there afterwards, so one kept from an earlier
        // copy counts as well.
        if (!copy.FileExists())
            lists.copyFailed = true;
    }
}

// Collects the files named by the object itself, then goes down into whatever it contains. The
// tests for kinds of object are separate and not alternatives, so one object may pass through
// several of them. A failure from a nested object stops the walk at once and is passed up.
HRESULT DependenciesWalk(IAnnotation4Base* object, const COrvanDirectoryPath& target, DependencyLists& lists)
{
    if (!object)
        return S_OK;
    DependenciesAddText(object, 14, lists.sounds);
    DependenciesAddText(object, 38, lists.images);

    CStringProp link(PROPERTYID(9));
    if (SUCCEEDED(object->GetProperty(&link))
        && link.m_Value.Mid(0, 18).CompareNoCase(L"file://attachments") == 0) {
        CStringProp attachment(PROPERTYID(10));
        if (SUCCEEDED(object->GetProperty(&attachment)))
            lists.attachments.Add(COrvanFilePath(attachment.m_Value));
    }
    DependenciesAddText(object, 73, lists.metadataFiles);
    DependenciesAddText(object, 82, lists.images);

    if (CAnnotationManipulator::IsFlashOrVideoAnnotation(object)) {
        const HRESULT result = DependenciesFlashOrVideo(object, target, lists);
        if (FAILED(result))
            return result;
    }
    if (CAnnotationManipulator::IsCollectionAnnotation(object)) {
        const HRESULT result = DependenciesWalkList(CAnnotationManipulator::MakeList(object), target, lists);
        if (FAILED(result))
            return result;
    }
    // A table contributes its own array of images as well as whatever its cells depend on.
    if (CAnnotationManipulator::IsTableAnnotation(object)) {
        DependenciesAddTexts(object, 86, lists.images);
        CComPtr<IAnnotation4List> cells;
        CAnnotationManipulator::GetSubAnnotationInTable(object, cells);
        const HRESULT result = DependenciesWalkList(cells, target, lists);
        if (FAILED(result))
            return result;
    }
    if (CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object)) {
        const HRESULT result = DependenciesWalkList(CAnnotationManipulator::MakeList(object), target, lists);
        if (FAILED(result))
            return result;
    }
    if (CComPtr<IAnnotation3D> model = manipulatorqueries::Query<IAnnotation3D>(object, UUID_IAnnotation3D)) {
        model->Query3DResourceFiles(lists.threeDFiles);
        if (!lists.threeDFiles.IsEmpty())
            DependenciesCopy3D(object, model, target, lists);
        DependenciesAddTexts(object, 161, lists.images);
    }
    DependenciesAddText(object, 170, lists.widgetFiles);
    return S_OK;
}

} // namespace

// Works out target/collada/<token>/<relativeFolder> and creates nothing. Token "m1" with folder
// "tex/" gives collada/m1/tex below the target, and an empty folder gives the model's folder. The
// destination is written only on success. DependenciesCopy3D calls this before and after creating
// the folders, because the answer depends on what is on disk.
bool CAnnotationManipulator::Get3DCopyFolder(const COrvanDirectoryPath& target, const CAtlString& token,
    const CAtlString& relativeFolder, COrvanDirectoryPath& destination)
{
    CAtlString relative = relativeFolder;
    // One closing slash is cut, so "tex/" becomes "tex" and a lone "/" becomes empty, meaning the
    // model's own folder.
    if (!relative.IsEmpty() && relative[relative.GetLength() - 1] == L'/')
        relative = relative.Mid(0, relative.GetLength() - 1);
    // The empty token is refused separately, since DependenciesIsRelativeName lets an empty name
    // pass.
    if (target.IsEmptyPath() || token.IsEmpty() || !DependenciesIsRelativeName(token)
        || !DependenciesIsRelativeName(relative))
        return false;
    COrvanDirectoryPath collada = target;
    collada.AddDirectoryToPath(L"collada");
    COrvanDirectoryPath model = collada;
    model.AddDirectoryToPath(token);
    COrvanDirectoryPath folder = model;
    if (!relative.IsEmpty())
        folder.AddDirectoryToPath(relative);
    // Each level is checked against the one above it and not just against the target. A link from
    // inside one model's folder to another model's would still lie within the target, yet it is
    // refused here.
    if (model.IsEqualPath(collada) || !target.ContainsRealPath(collada) || !collada.ContainsRealPath(model)
        || !model.ContainsRealPath(folder))
        return false;
    destination = folder;
    return true;
}

// The arrays are only added to. When the sole trouble was a failed copy they are complete despite
// the E_FAIL; when the walk itself fails they hold what was found up to that point.
HRESULT CAnnotationManipulator::GetDependenciesForAnnotation(IAnnotation4Base* object,
    const COrvanDirectoryPath& target, COrvanFilePathArray& images, COrvanFilePathArray& sounds,
    COrvanFilePathArray& flashFiles, COrvanFilePathArray& videoFiles, COrvanFilePathArray& attachments,
    COrvanFilePathArray& threeDFiles, COrvanFilePathArray& widgetFiles, COrvanFilePathArray& metadataFiles)
{
    DependencyLists lists { images, sounds, flashFiles, videoFiles, attachments, threeDFiles, widgetFiles,
        metadataFiles };
    const HRESULT result = DependenciesWalk(object, target, lists);
    if (FAILED(result))
        return result;
    return lists.copyFailed ? E_FAIL : S_OK;
}
