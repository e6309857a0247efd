// The used-file accounting of a save: the files, folders and 3-D model
// folders that the pages still name. Every name comes from page content, so
// only what lies inside the working folder is listed: a saved lesson never
// carries a file of the user.

#include "AnnotationTypes.h"
#include "CAnnotationManipulator.h"
#include "CComPtr.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "GXBrushConfigure.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

namespace {

// Codes of the object properties the walk reads, cast to PROPERTYID by the helpers below. 86 and
// 162 hold lists of texts and go through TempFileManagerUsedTexts; the others hold one text each.
constexpr int TempFileManagerUsedSoundProperty = 12;
constexpr int TempFileManagerUsedFileProperty = 37;
constexpr int TempFileManagerUsedIdProperty = 71;
constexpr int TempFileManagerUsedMetadataPathProperty = 75;
constexpr int TempFileManagerUsedFillPictureProperty = 82;
constexpr int TempFileManagerUsedCellPicturesProperty = 86;
constexpr int TempFileManagerUsedModelFolderProperty = 160;
constexpr int TempFileManagerUsed3DResourcesProperty = 162;
constexpr int TempFileManagerUsedHtmlFolderProperty = 169;

// Value is left untouched when the property cannot be read. The walk reuses one variable for
// several properties, so it must test the result before using the text, or it would see that of an
// earlier property.
bool TempFileManagerUsedText(IAnnotation4Base* object, int code, CAtlString& value)
{
    CStringProp property(static_cast<PROPERTYID>(code));
    if (FAILED(object->GetProperty(&property)))
        return false;
    value = property.m_Value;
    return true;
}

// The property gets a pointer to the caller's array, so there is nothing to copy back afterwards.
bool TempFileManagerUsedTexts(IAnnotation4Base* object, int code, CAtlArray<CAtlString>& values)
{
    CStringArrayProp property(static_cast<PROPERTYID>(code), &values);
    return SUCCEEDED(object->GetProperty(&property));
}

// This overload and the next let the template below compare file and folder paths alike.
CAtlString TempFileManagerUsedPathText(const COrvanFilePath& path)
{
    return path.GetFilePathString();
}

CAtlString TempFileManagerUsedPathText(const COrvanDirectoryPath& path)
{
    return path.GetDirectoryPathString();
}

// Exact: "images/A.png" and "images/a.png" are two files here, and the
// paths' own equality ignores case.
template <typename Path> void TempFileManagerUsedRemoveRepeats(CAtlArray<Path>& paths)
{
    // The first of equal paths stays and later ones go, which keeps the order of finding. Several
    // empty entries shrink to one in the same way.
    for (size_t i = 0; i < paths.GetCount(); ++i) {
        const CAtlString kept = TempFileManagerUsedPathText(paths[i]);
        // Counts down so that RemoveAt shifts only entries already compared. With four paths and i
        // at 0, j takes 3, 2 and 1, and the test 1 > 1 then ends the loop.
        for (size_t j = paths.GetCount(); j-- > i + 1;) {
            if (TempFileManagerUsedPathText(paths[j]) == kept)
                paths.RemoveAt(j);
        }
    }
}

// The background picture and the pictures the page script names.
void TempFileManagerUsedBackgroundAndScript(
    CTempFileManager& set, IScrivPageModel& page, CAtlArray<COrvanFilePath>& files)
{
    const COrvanDirectoryPath working = set.GetWorkingDirectory();
    const GXBrushConfigure brush = page.GetBackgroundBrush();
    if (brush.GetActiveBrushType() == GXBrushConfigure::Texture) {
        const COrvanFilePath picture = brush.m_TextureBrush.GetPathToTempFile();
        // Unlike a token in the script, a background without a picture file adds no empty entry.
        if (!picture.IsEmptyPath() && working.ContainsRealPath(picture))
            files.Add(picture);
    }
    boost::shared_ptr<CTemplateInfo> description;
    page.GetTemplateInfoFromPage(&description);
    if (!description)
        return;
    // A reference into the description, valid because the shared pointer above lives to the end of
    // the function.
    const CAtlString& script = description->m_strScript;
    int from = 0;
    for (;;) {
        const int hit = script.Find(L"value='images", from);
        if (hit < 0)
            break;
        // From a hit on value='images/a.png' open is the quote after the equals sign and close the
        // next one, so the text between them is images/a.png. A value without a closing quote ends
        // the search.
        const int open = script.Find(L'\'', hit);
        const int close = open < 0 ? -1 : script.Find(L'\'', open + 1);
        if (close < 0)
            break;
        // An unresolved token is listed empty, as a save expects.
        const COrvanFilePath path = set.GetPathNameForToken(script.Mid(open + 1, close - open - 1));
        if (path.IsEmptyPath() || working.ContainsRealPath(path))
            files.Add(path);
        // Continues behind the closing quote, so every round moves forward and the loop ends.
        from = close + 1;
    }
}

} // namespace

// Adds to the lists without clearing them, so that one set can gather a whole lesson. An object
// without children is asked for its web page, model and file properties; sound, metadata, fill and
// id are read from every object, and groups and tables then recurse into their children. A null
// object adds nothing, which lets callers pass on whatever a getter returned.
void CTempFileManager::CalculateUsedFilesInAnnotation(IAnnotation4Base* object,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
    CAtlArray<COrvanDirectoryPath>& folders3D)
{
    if (!object)
        return;
    // The empty entries stay (an unresolved token is listed empty); any
    // other must lie inside the working folder.
    const auto addFile = [&](const COrvanFilePath& path) {
        if (path.IsEmptyPath() || m_workingFolder.ContainsRealPath(path))
            files.Add(path);
    };
    const auto addFolder = [&](CAtlArray<COrvanDirectoryPath>& list, const COrvanDirectoryPath& folder) {
        if (!folder.IsEmptyPath() && m_workingFolder.ContainsRealPath(folder))
            list.Add(folder);
    };

    // A table gives its children through the helper; other objects are asked for the list
    // interface. Children stays null when the object offers none, and that is what marks it as a
    // single object below.
    const bool table = CAnnotationManipulator::IsTableAnnotation(object);
    CComPtr<IAnnotation4List> children;
    if (table)
        CAnnotationManipulator::GetSubAnnotationInTable(object, children);
    else
        object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&children.p));

    CAtlString value;
    if (!children) {
        if (TempFileManagerUsedText(object, TempFileManagerUsedHtmlFolderProperty, value)) {
            const COrvanFilePath resolved = GetPathNameForToken(value);
            // A web page kept as a folder is listed file by file, those of its subfolders first
            // and then its own. A token that does not resolve to a folder is added as it is, even
            // when empty.
            if (!resolved.IsEmptyPath() && resolved.IsDirectory()) {
                const COrvanDirectoryPath folder(resolved.GetFilePathString());
                CAtlArray<COrvanDirectoryPath> subfolders;
                folder.ListSubDirectories(L"*", subfolders, true);
                for (size_t i = 0; i < subfolders.GetCount(); ++i) {
                    CAtlArray<COrvanFilePath> found;
                    subfolders[i].FindFilesInDirectory(L"*", found);
                    for (size_t j = 0; j < found.GetCount(); ++j)
                        addFile(found[j]);
                }
                CAtlArray<COrvanFilePath> found;
                folder.FindFilesInDirectory(L"*", found);
                for (size_t j = 0; j < found.GetCount(); ++j)
                    addFile(found[j]);
            } else {
                addFile(resolved);
            }
        }

        CAtlArray<CAtlString> resources;
        if (TempFileManagerUsedTexts(object, TempFileManagerUsed3DResourcesProperty, resources)) {
            bool found3D = false;
            for (size_t i = 0; i < resources.GetCount(); ++i) {
                if (resources[i].IsEmpty())
                    continue;
                // The maps are looked up by the normalized form, so an unnormalized token could
                // miss its entry and be treated as a single file.
                const CAtlString token = NormalizeUnicodeString(resources[i]);
                COrvanFilePath path;
                // The order decides the list: a known 3-D resource brings its model folder, a file
                // of a content folder brings that folder, and only then is the token taken for a
                // file standing alone.
                if (m_resources3D.Lookup(token, path)) {
                    addFolder(folders3D, path.GetDirectoryPath());
                    found3D = true;
                } else if (m_folderFiles.Lookup(token, path)) {
                    addFolder(folders, path.GetDirectoryPath());
                } else {
                    const COrvanFilePath resolved = GetPathNameForToken(token);
                    if (!resolved.IsEmptyPath())
                        addFile(resolved);
                }
            }
            // For a 3-D object with no resource in the 3-D table the folder is named by the object
            // itself, below the models' folder. The name must be plain, as it is appended to a
            // path.
            if (object->GetAnnotationType() == ANNOTATION_3D && !found3D
                && TempFileManagerUsedText(object, TempFileManagerUsedModelFolderProperty, value)
                && !value.IsEmpty() && IsPlainFileName(value)) {
                COrvanDirectoryPath model = m_colladaFolder;
                model.AddDirectoryToPath(value);
                addFolder(folders3D, model);
            }
        }

        if (TempFileManagerUsedText(object, TempFileManagerUsedFileProperty, value)) {
            const CAtlString token = NormalizeUnicodeString(value);
            COrvanFilePath path;
            if (m_folderFiles.Lookup(token, path)) {
                // A Flash movie brings its whole folder.
                addFolder(folders, path.GetDirectoryPath());
            } else {
                const COrvanFilePath resolved = GetPathNameForToken(token);
                // An unresolved token is left out here, while the sound below is listed empty in
                // that case.
                if (!resolved.IsEmptyPath())
                    addFile(resolved);
            }
        }
    }

    // An object without a sound has an empty text and adds nothing; a sound token that does not
    // resolve adds an empty entry.
    if (TempFileManagerUsedText(object, TempFileManagerUsedSoundProperty, value) && !value.IsEmpty())
        addFile(GetPathNameForToken(value));
    // This property and the pictures below hold paths, not tokens, so they are not looked up. The
    // test in addFile then keeps out any that point outside the working folder.
    if (TempFileManagerUsedText(object, TempFileManagerUsedMetadataPathProperty, value) && !value.IsEmpty())
        addFile(COrvanFilePath(value));
    if (TempFileManagerUsedText(object, TempFileManagerUsedFillPictureProperty, value) && !value.IsEmpty())
        addFile(COrvanFilePath(value));
    if (table) {
        CAtlArray<CAtlString> pictures;
        if (TempFileManagerUsedTexts(object, TempFileManagerUsedCellPicturesProperty, pictures)) {
            for (size_t i = 0; i < pictures.GetCount(); ++i) {
                if (!pictures[i].IsEmpty())
                    addFile(COrvanFilePath(pictures[i]));
            }
        }
    }
    // The id is read from the page: only a plain name names a file of the
    // folder.
    if (TempFileManagerUsedText(object, TempFileManagerUsedIdProperty, value) && IsPlainFileName(value)) {
        // An object with the id "a1" may have a file "a1.xml" in the metadata folder. Most of the
        // time nothing but the id links the two, so it is listed whenever it exists.
        const COrvanFilePath custom = m_annotationMetadataFolder.CreateFilePath(value + L".xml");
        if (custom.FileExists())
            addFile(custom);
    }

    if (children) {
        for (unsigned i = 0; i < children->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> child = children->GetSubAnnotationByIndex(i);
            CalculateUsedFilesInAnnotation(child, files, folders, folders3D);
        }
    }
}

// Goes through the foreground objects, both protected patterns, and last the background and
// script. Repeats are left in, since a file may be shared with other pages; CalculateUsedFiles
// removes them at the end.
void CTempFileManager::CalculateUsedFilesOnPage(const boost::shared_ptr<IScrivPageModel>& page,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
    CAtlArray<COrvanDirectoryPath>& folders3D)
{
    if (!page)
        return;
    for (unsigned i = 0; i < page->GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> object = page->GetForegroundAnnotationByIndex(i);
        if (object)
            CalculateUsedFilesInAnnotation(object, files, folders, folders3D);
    }
    CalculateUsedFilesInAnnotation(page->GetProtectedNonRepeatingPattern(), files, folders, folders3D);
    CalculateUsedFilesInAnnotation(page->GetProtectedRepeatingPattern(), files, folders, folders3D);
    TempFileManagerUsedBackgroundAndScript(*this, *page, files);
}

void CTempFileManager::CalculateNon3DUsedFilesOnPage(const boost::shared_ptr<IScrivPageModel>& page,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders)
{
    if (!page)
        return;
    // The walk lists model folders too; they are not wanted here.
    CAtlArray<COrvanDirectoryPath> dropped;
    for (unsigned i = 0; i < page->GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> object = page->GetForegroundAnnotationByIndex(i);
        // A 3-D object standing directly on the page is skipped whole. One inside a group is still
        // reached by the walk, and its model folders go to the dropped list.
        if (object && object->GetAnnotationType() != ANNOTATION_3D)
            CalculateUsedFilesInAnnotation(object, files, folders, dropped);
    }
    CalculateUsedFilesInAnnotation(page->GetProtectedNonRepeatingPattern(), files, folders, dropped);
    CalculateUsedFilesInAnnotation(page->GetProtectedRepeatingPattern(), files, folders, dropped);
    TempFileManagerUsedBackgroundAndScript(*this, *page, files);
}

// Gathers over all pages in the order of their ids; an id without a page model adds nothing.
void CTempFileManager::CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
    CAtlArray<COrvanDirectoryPath>& folders3D)
{
    if (!pageList)
        return;
    CAtlArray<PAGE_ID> ids;
    pageList->GetPageIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i)
        CalculateUsedFilesOnPage(pageList->GetPageModel(ids[i]), files, folders, folders3D);
    // Done once after the last page, because the same picture or model may be used on several. The
    // folders list is left as gathered.
    TempFileManagerUsedRemoveRepeats(files);
    TempFileManagerUsedRemoveRepeats(folders3D);
}

// The same gathering without model folders, for a caller that deals with those separately or not
// at all.
void CTempFileManager::CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders)
{
    if (!pageList)
        return;
    CAtlArray<PAGE_ID> ids;
    pageList->GetPageIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i)
        CalculateNon3DUsedFilesOnPage(pageList->GetPageModel(ids[i]), files, folders);
    TempFileManagerUsedRemoveRepeats(files);
}
