// The staging-area imports of the working set: staged files become page
// objects, fill styles and download content.

#include "tempfilemanager.h"

#include "AnnotationFactory.h"
#include "AnnotationTypes.h"
#include "CAnnotationManipulator.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CompressImageCommand.h"
#include "GXBrushConfigure.h"
#include "GXBrushHelper.h"
#include "IAnnotation4Base.h"
#include "LimitAnnotationsToMaximumWidth.h"
#include "OrvanDrawImageHelper.h"
#include "UnicodeConversion.h"
#include "XmlEscape.h"
#include "attachmentscontroller.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

// The number is cast to PROPERTYID before use. The media imports store the metadata token of a
// learning object under a constant of their own with the same value, 74, so the two have to change
// together.
constexpr int TempFileManagerImportMetadataTokenProperty = 74;
constexpr int TempFileManagerImportModelFileProperty = 159;

// The comparison is exact, so callers pass an extension that is already in lower case and still
// has its dot: ".png" matches, while "png" and ".PNG" do not.
bool TempFileManagerImportIsOneOf(const CAtlString& extension, std::initializer_list<const wchar_t*> list)
{
    for (const wchar_t* item : list) {
        if (extension == item)
            return true;
    }
    return false;
}

bool TempFileManagerImportIsPicture(const CAtlString& lowerExtension)
{
    return TempFileManagerImportIsOneOf(lowerExtension, { L".jpg", L".jpeg", L".png", L".gif" });
}

// These formats do not go on a page as they are. Both the page import and the fill style import
// first make a PNG of them in the staging area and go on with that.
bool TempFileManagerImportIsConvertible(const CAtlString& lowerExtension)
{
    return TempFileManagerImportIsOneOf(
        lowerExtension, { L".bmp", L".tiff", L".tif", L".dib", L".ppm", L".xbm", L".xpm" });
}

bool TempFileManagerImportIsReadablePicture(const COrvanFilePath& picture)
{
    // The path is handed over as UTF-8 bytes and decoded by Qt, and the reader is asked for format
    // and size without decoding the whole picture. A picture that reports no size, or a width or
    // height of zero, counts as unreadable.
    QImageReader reader(QFile::decodeName(QByteArray(picture.GetFilePathStringA_UTF8().GetString())));
    return reader.canRead() && reader.size().isValid() && !reader.size().isEmpty();
}

// A staged entry whose name is not UTF-8 could not be named in the lesson
// (its token, link or title would be written empty): it is renamed in the
// staging area first, each byte that is not UTF-8 becoming U+FFFD. Entries
// outside the staging area, and those that cannot be renamed, stay as given.
COrvanFilePath TempFileManagerImportTextNamed(
    const COrvanFilePath& staged, const COrvanDirectoryPath& staging)
{
    const CAtlString name = staged.GetFileName();
    CAtlString text = name;
    // Bytes that are not UTF-8 sit in the wide name as single units from 0xDC80 to 0xDCFF, one for
    // each byte value from 0x80 to 0xFF. A stray byte 0xE9 is therefore found here as 0xDCE9 and
    // replaced.
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] >= 0xDC80 && text[i] <= 0xDCFF)
            text.SetAt(i, L'\xFFFD');
    }
    // The comparison of names comes first, so an entry that needs no change costs no look at the
    // file system.
    if (text == name || staging.IsEmptyPath() || !staging.ContainsRealPath(staged))
        return staged;
    const CAtlStringA from = staged.GetFilePathStringA_UTF8();
    const COrvanDirectoryPath folder = staged.GetDirectoryPath();
    // The last dot splits the name, so a number goes in front of the extension: "a.b.png" becomes
    // "a.b(1).png". A dot in first place does not count, and ".png" as a whole becomes the base
    // with no extension.
    const int dot = text.ReverseFind(L'.');
    const CAtlString base = dot > 0 ? text.Left(dot) : text;
    const CAtlString extension = dot > 0 ? text.Mid(dot) : CAtlString();
    // Round 0 tries the name without a number, and rounds 1 to 99 try "(1)" to "(99)". When all
    // are taken, the entry keeps the name it came with.
    for (int n = 0; n < 100; ++n) {
        CAtlString candidate = text;
        if (n > 0)
            candidate.Format(L"%ls(%i)%ls", base.GetString(), n, extension.GetString());
        const COrvanFilePath renamed = folder.CreateFilePath(candidate);
        const CAtlStringA to = renamed.GetFilePathStringA_UTF8();
        if (to.IsEmpty())
            break;
        // RENAME_NOREPLACE makes the test for an existing file and the rename a single step, so an
        // entry that appears in between is not overwritten. A plain rename would replace it
        // silently.
        if (::renameat2(AT_FDCWD, from.GetString(), AT_FDCWD, to.GetString(), RENAME_NOREPLACE) == 0)
            return renamed;
        // A taken name is the one failure that another number can cure. Any other error would come
        // back in each round, so the loop ends and the given path is returned.
        if (errno != EEXIST)
            break;
    }
    return staged;
}

} // namespace

// The object is built by way of XML: the staged file gets a token, an image element is written
// with that token and the size in pixels, and the XML helper makes the object from it. A null
// result tells the caller that no object was made.
CComPtr<IAnnotation4Base> CTempFileManager::HandleStagingAreaImage(const COrvanFilePath& picture)
{
    // A picture that cannot be read stays staged, so it can still be
    // attached.
    if (!TempFileManagerImportIsReadablePicture(picture))
        return {};
    CAtlString token;
    if (FAILED(MoveStagingAreaFileToWorkingSet(picture, picture.GetBaseFileName(), token)))
        return {};
    // The size is read through the token because the file has left its staged path by now.
    const CSize size = OrvanDrawImageHelper::GetImageFileSize(GetPathNameForToken(token));
    // The token is a working-set file name; it is escaped all the same so no
    // name can change the element.
    const CAtlStringA href = MakeUTF8StringFromUnicodeString(XmlEscape(token));
    CAtlStringA snippet;
    // The object is placed at the origin with one unit per pixel, so a picture of 640 by 480 gives
    // width="640" and height="480". The href is converted to UTF-8 first because the snippet is a
    // narrow string.
    snippet.Format("<image x=\"0\" y=\"0\" width=\"%i\" height=\"%i\" xlink:href=\"%s\" />",
        static_cast<int>(size.cx), static_cast<int>(size.cy), href.GetString());
    CComPtr<IAnnotation4Base> object;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(snippet.GetString(), this, &object, false)))
        return {};
    return object;
}

// Each staged file goes through one chain of tests, extensions first, then folders and shortcuts,
// and its objects are appended to the array. The input is used up on the way: files are moved into
// the working set or deleted after use, so callers must pass staged copies and not a user's
// originals.
void CTempFileManager::CreateAnnotationsOnFilesInStagingArea(
    const CAtlArray<COrvanFilePath>& stagedFiles, CAnnotationArray& objects)
{
    for (size_t i = 0; i < stagedFiles.GetCount(); ++i) {
        const COrvanFilePath file = TempFileManagerImportTextNamed(stagedFiles[i], GetStagingAreaPath());
        // The count is how the end of the loop learns whether this file made anything. With 3
        // objects before and still 3 after the branches, the file falls through to the attachment
        // link.
        const size_t before = objects.GetCount();
        const CAtlString extension = file.GetFileExtension();
        CAtlString lower = extension;
        lower.MakeLower();
        // This is asked before the branches run, because by the end of the loop the entry may have
        // been moved or removed and could no longer be tested.
        const bool isDirectory = file.IsDirectory();
        // Set for kinds that make no page object on purpose, so that they are not taken for
        // failures and attached.
        bool handled = false;

        if (TempFileManagerImportIsPicture(lower)) {
            CComPtr<IAnnotation4Base> object = HandleStagingAreaImage(file);
            if (object)
                objects.Add(object);
        } else if (TempFileManagerImportIsConvertible(lower)) {
            // The PNG is made in the staging area because the image import takes its file from
            // there by a move.
            const COrvanFilePath png
                = GetStagingAreaPath().CreateTempFileNameInDirectory(file.GetBaseFileName(), L".png");
            if (!png.IsEmptyPath() && OrvanDrawImageHelper::CreatePNGFromImageFile(file, png)) {
                CComPtr<IAnnotation4Base> object = HandleStagingAreaImage(png);
                if (object) {
                    objects.Add(object);
                    // The source is deleted once its PNG has become an object. After a failed
                    // conversion it is still staged, and the attachment step below can use it.
                    CFileManipulator::DeleteFile(file);
                }
            }
        } else if (lower == L".mp3" || lower == L".ogg") {
            CAtlString token;
            CComPtr<IAnnotation4Base> object;
            // The order of this chain matters: the sound object needs the token that the move
            // fills in. The last test covers a call that reports success but hands back no object.
            if (SUCCEEDED(MoveStagingAreaFileToWorkingSet(file, file.GetBaseFileName(), token))
                && SUCCEEDED(CAnnotationManipulator::CreateAnnotationForSound(
                    token, file.GetBaseFileName(), this, &object))
                && object)
                objects.Add(object);
        } else if (lower == L".flv") {
            CAtlString token;
            CComPtr<IAnnotation4Base> object;
            if (SUCCEEDED(MoveStagingAreaFileToWorkingSet(file, file.GetBaseFileName(), token))
                && SUCCEEDED(CAnnotationManipulator::CreateAnnotationForFlashVideo(token, this, &object))
                && object)
                objects.Add(object);
        } else if (lower == L".swf") {
            CAtlString token;
            CComPtr<IAnnotation4Base> object;
            if (SUCCEEDED(AddFlashFile(file, token, false))
                && SUCCEEDED(CAnnotationManipulator::CreateAnnotationForFlashFile(
                    GetPathNameForToken(token), token, this, &object))
                && object)
                objects.Add(object);
        } else if (lower == L".galleryitem") {
            // Templates, backgrounds and themes are not page content, so they are marked as
            // handled and the file is left in place.
            const eGalleryItemType type = CGalleryItemFileHelper::GetGalleryItemType(file);
            if (type == eGalleryItemTypeTemplate || type == eGalleryItemTypeBackground
                || type == eGalleryItemTypeTheme) {
                handled = true;
            } else {
                // The items go into a list of their own first, which shows whether this file gave
                // any. If it gave none, the file is kept and becomes an attachment.
                CAnnotationArray list;
                ProcessGalleryItemFile(file, list, type == eGalleryItemType3DObject);
                for (size_t k = 0; k < list.GetCount(); ++k)
                    objects.Add(list[k]);
                if (!list.IsEmpty())
                    CFileManipulator::DeleteFile(file);
            }
        } else if (isDirectory) {
            CComPtr<IAnnotation4Base> object;
            // A folder has no attachment to fall back on, since the step at the end of the loop
            // leaves directories out. LoadHTMLDirectory clears the staged folder itself when it
            // fails.
            if (SUCCEEDED(LoadHTMLDirectory(COrvanDirectoryPath(file.GetFilePathString()), object)) && object)
                objects.Add(object);
        } else if (file.IsURLShortCut()) {
            const CAtlString url = CFileManipulator::ResolveURLShortcut(file);
            const CAtlString base = file.GetBaseFileName();
            // If the address, made legal as a file name, begins with the shortcut's name, that
            // name is just a form of the address and the full address is shown. A shortcut given a
            // name of its own, such as "News", shows that name.
            const CAtlString text = COrvanFilePath::MakeNameLegal(url).Find(base) == 0 ? url : base;
            CComPtr<IAnnotation4Base> object;
            if (SUCCEEDED(CAnnotationManipulator::CreateTextAnnotationForLink(url, text, this, &object, 20))
                && object) {
                objects.Add(object);
                CFileManipulator::DeleteFile(file);
            }
        } else if (file.IsShortCut()) {
            const COrvanFilePath target = CFileManipulator::ResolveShortcut(file);
            CComPtr<IAnnotation4Base> object;
            if (SUCCEEDED(CAnnotationManipulator::CreateTextAnnotationForFile(target, this, &object))
                && object) {
                objects.Add(object);
                CFileManipulator::DeleteFile(file);
            }
        } else if (extension == L".scrivlet") {
            handled = true;
        } else if (extension == L".htm" || extension == L".html") {
            CAtlString token;
            CComPtr<IAnnotation4Base> object;
            if (SUCCEEDED(AddHtmlFile(file, token, false))
                && SUCCEEDED(CAnnotationManipulator::CreateAnnotationForHtmlFile(token, this, &object))
                && object)
                objects.Add(object);
        }

        // Whatever made no object lands on the page as a link to an attachment.
        if (objects.GetCount() == before && !handled && !isDirectory && m_attachmentsController) {
            const CAtlString identifier = m_attachmentsController->AddThisPath(file, false);
            if (!identifier.IsEmpty()) {
                CComPtr<IAnnotation4Base> object;
                if (SUCCEEDED(CAnnotationManipulator::CreateTextAnnotationForLink(
                        CAtlString(L"file://") + identifier, file.GetFileName(), this, &object, 20))
                    && object)
                    objects.Add(object);
            }
        }
    }
    // The limit of 800 is applied to the whole array in one call, so objects the caller had put in
    // it beforehand are included.
    LimitAnnotationsToMaximumWidth(objects, 800, false);
}

// The staging import moves and deletes its input, so this works on copies and leaves the given
// files where they are. A file that cannot be copied is left out and the rest go on.
void CTempFileManager::CreateAnnotationsOnFiles(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
    CAtlArray<COrvanFilePath> copies;
    for (size_t i = 0; i < files.GetCount(); ++i) {
        const COrvanDirectoryPath staging = GetStagingAreaPath();
        // The staging folder has to exist before a temporary name can be found in it and a copy
        // written there.
        CDirectoryManipulator::CreateDirectory(staging);
        const COrvanFilePath copy
            = staging.CreateTempFileNameInDirectory(files[i].GetBaseFileName(), files[i].GetFileExtension());
        if (!copy.IsEmptyPath() && CFileManipulator::CopyFileTo(files[i], copy, true))
            copies.Add(copy);
    }
    CreateAnnotationsOnFilesInStagingArea(copies, objects);
}

// The brush is not touched until the move has succeeded, so after E_FAIL it still holds what the
// caller passed in.
HRESULT CTempFileManager::HandleStagingAreaBrush(const COrvanFilePath& picture, GXBrushConfigure& brush)
{
    CAtlString token;
    if (FAILED(MoveStagingAreaFileToWorkingSet(picture, picture.GetBaseFileName(), token)))
        return E_FAIL;
    brush.m_BrushType = GXBrushConfigure::Texture;
    brush.m_TextureBrush.m_TempFileName = token;
    // Just the last part of the token's path is kept and set under the images directory, so the
    // brush names the picture by its place there.
    brush.m_TextureBrush.m_ImagePath = GetImagesDirectoryPath()
                                           .CreateFilePath(GetPathNameForToken(token).GetFileName())
                                           .GetFilePathString();
    brush.m_TextureBrush.m_pTempFileManager = this;
    brush.m_TextureBrush.Flush();
    brush.m_ID = GXBrushHelper::GetNextAvailableID(false);
    return S_OK;
}

// A picture is used directly, used by way of a PNG, or not supported, and the outcome shows in the
// brush alone because nothing is returned. An unsupported extension leaves the brush unchanged,
// while a failed import resets it.
void CTempFileManager::CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush)
{
    CAtlString lower = picture.GetFileExtension();
    lower.MakeLower();
    const bool gif = lower == L".gif";
    // The file is examined just for a GIF. A still GIF is used as it is, and an animated one is
    // turned into a PNG because a fill has no use for frames.
    const bool animated = gif && OrvanCompressImage::CCompressImageCommand::IsAnimatedGif(picture);
    HRESULT result = E_FAIL;
    if ((TempFileManagerImportIsPicture(lower) && !gif) || (gif && !animated)) {
        result = HandleStagingAreaBrush(picture, brush);
    } else if (TempFileManagerImportIsConvertible(lower) || animated) {
        const COrvanFilePath png
            = GetStagingAreaPath().CreateTempFileNameInDirectory(picture.GetBaseFileName(), L".png");
        if (!png.IsEmptyPath() && OrvanDrawImageHelper::CreatePNGFromImageFile(picture, png))
            result = HandleStagingAreaBrush(png, brush);
    } else {
        return;
    }
    if (FAILED(result)) {
        brush.SetDefault();
        // The ID is set after SetDefault, so a brush that fell back to the default still gets a
        // new ID, as a successful import does.
        brush.m_ID = GXBrushHelper::GetNextAvailableID(false);
    }
}

CComPtr<IAnnotation4Base> CTempFileManager::HandleStagingAreaDownloadPreview(const COrvanFilePath& picture)
{
    CAtlString token;
    if (FAILED(MoveStagingAreaFileToWorkingSet(picture, picture.GetBaseFileName(), token)))
        return {};
    // The preview takes the size of the picture itself and is placed at the origin. As with an
    // image object, the size is read after the move, through the token.
    const CSize size = OrvanDrawImageHelper::GetImageFileSize(GetPathNameForToken(token));
    return CAnnotationManipulator::CreateDownloadAnnotation(
        this, 0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy), token);
}

// The content goes through the general staging import as a list of one, so any kind of file known
// there can be download content. The metadata file is optional and its token is stored on the
// finished object.
HRESULT CTempFileManager::HandleStagingAreaDownloadContent(
    const COrvanFilePath& content, const COrvanFilePath& metadataFile, IAnnotation4Base** object)
{
    CAtlArray<COrvanFilePath> list;
    list.Add(content);
    CAnnotationArray made;
    CreateAnnotationsOnFilesInStagingArea(list, made);
    // S_OK does not promise an object. A gallery item that yields three objects, or a file that
    // yields none, ends here with the caller's pointer untouched, so the caller should set it to
    // null beforehand and test it afterwards.
    if (made.GetCount() != 1 || !object)
        return S_OK;
    *object = made[0];
    (*object)->AddRef();
    // From here on the caller owns a reference to the object. If the move of the metadata fails,
    // an error is returned with the pointer set, and that reference still has to be released.
    if (!metadataFile.FileExists())
        return S_OK;
    CAtlString token;
    const HRESULT moved
        = MoveStagingAreaFileToWorkingSet(metadataFile, metadataFile.GetBaseFileName(), token);
    if (FAILED(moved))
        return moved;
    made[0]->PutProperty(
        CStringProp(static_cast<PROPERTYID>(TempFileManagerImportMetadataTokenProperty), token));
    return S_OK;
}

void CTempFileManager::Create3DAnnotationsOnFileSources(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
    for (size_t i = 0; i < files.GetCount(); ++i) {
        // Files that are not 3D models are passed over without a message, so the array can grow by
        // fewer objects than there are files.
        if (!CFileManipulator::Is3DFileExtension(files[i].GetFileExtension()))
            continue;
        CComPtr<IAnnotation4Base> object = HandleOriginalColladaFiles(files[i]);
        if (object)
            objects.Add(object);
    }
}

CComPtr<IAnnotation4Base> CTempFileManager::HandleOriginalColladaFiles(const COrvanFilePath& modelFile)
{
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(ANNOTATION_3D, this);
    if (!object)
        return {};
    // The object stores the model's full path and not a working-set token. Nothing is staged or
    // moved here, so the path keeps pointing at the place the file was given from.
    if (FAILED(object->PutProperty(CStringProp(
            static_cast<PROPERTYID>(TempFileManagerImportModelFileProperty), modelFile.GetFilePathString()))))
        return {};
    return object;
}

// On success the object shows the folder's pages through an HTML token. Each way of failing clears
// the staged folder first, so a folder that cannot be used does not linger in the staging area.
HRESULT CTempFileManager::LoadHTMLDirectory(
    const COrvanDirectoryPath& stagedFolder, CComPtr<IAnnotation4Base>& object)
{
    CAtlArray<COrvanFilePath> pages;
    // The pattern covers both .htm and .html. One match in the folder is enough, and which page is
    // shown is not decided here.
    stagedFolder.FindFilesInDirectory(L"*.htm*", pages);
    if (pages.IsEmpty()) {
        CDirectoryManipulator::RemoveAllFilesAndSubDirectories(stagedFolder);
        return E_FAIL;
    }
    CAtlString token;
    if (FAILED(AddHtmlFolder(stagedFolder, token, false))) {
        CDirectoryManipulator::RemoveAllFilesAndSubDirectories(stagedFolder);
        return E_FAIL;
    }
    if (SUCCEEDED(CAnnotationManipulator::CreateAnnotationForHtmlFile(token, this, &object)) && object)
        return S_OK;
    CDirectoryManipulator::RemoveAllFilesAndSubDirectories(stagedFolder);
    COrvanFilePath folder;
    // This takes back what AddHtmlFolder did. The path is looked up before the key is removed,
    // because the map is the way from the token to the folder on disk.
    if (m_htmlFolders.Lookup(token, folder)) {
        const COrvanDirectoryPath made(folder.GetFilePathString());
        CDirectoryManipulator::RemoveDirectoryAndContents(made);
        m_htmlFolders.RemoveKey(token);
    }
    // A failed call may have left something in the pointer. Releasing it makes sure the caller
    // gets an empty one together with E_FAIL.
    object.Release();
    return E_FAIL;
}
