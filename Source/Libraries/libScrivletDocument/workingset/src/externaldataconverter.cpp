/*
 * Turns files from outside a lesson into staged copies, and those into page objects, a brush or
 * pages. An initializer picks the staging folder, fills it and runs the conversion pass, followed
 * by the image pass when it is given a command delegate. Both passes rewrite the staged list in
 * place. The getters come afterwards and hand that list to the working set, which may move files
 * into the lesson; BuildBrush and GetAnnotations then drop the entries whose file has gone. The
 * destructor reads the same list to learn what to delete.
 */
#include "externaldataconverter.h"

#include "CAnnotationManipulator.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CZipHelper.h"
#include "CompressImageCommand.h"
#include "GXBrushConfigure.h"
#include "GXImage.h"
#include "GalleryScratchFolder.h"
#include "IAnnotation4Base.h"
#include "IFileConverter.h"
#include "IScrivletDocument.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// The comparison is exact, so callers lower the extension first; ".MP4" would not match L".mp4".
bool ExternalDataConverterIsOneOf(const CAtlString& extension, std::initializer_list<const wchar_t*> list)
{
    for (const wchar_t* item : list)
        if (extension == item)
            return true;
    return false;
}

CAtlString ExternalDataConverterLower(const CAtlString& text)
{
    CAtlString lower = text;
    lower.MakeLower();
    return lower;
}

// Exact, as the file system compares names: the paths' own equality ignores
// case, and "Drop" is not "drop" here.
bool ExternalDataConverterSameFolder(const COrvanDirectoryPath& a, const COrvanDirectoryPath& b)
{
    return a.GetDirectoryPathString() == b.GetDirectoryPathString();
}

// lstat looks at the name itself, so a symbolic link counts as taken even when its target is
// missing. A path that gives no UTF-8 name also counts as taken.
bool ExternalDataConverterTaken(const COrvanFilePath& path)
{
    const CAtlStringA native = path.GetFilePathStringA_UTF8();
    struct stat status { };
    return native.IsEmpty() || ::lstat(native.GetString(), &status) == 0;
}

} // namespace

// The formats the outside converter turns into something a lesson holds,
// by lower-case extension.
bool NeedsConversion(const CAtlString& lowerCaseExtension)
{
    return ExternalDataConverterIsOneOf(lowerCaseExtension,
        { L".asf", L".avi", L".mov", L".mp4", L".mpeg", L".mpg", L".wmv", L".aif", L".aiff", L".wav", L".wma",
            L".zwi", L".zwt", L".zwc", L".flp", L".svk", L".zwk" });
}

CExternalDataConverter::CExternalDataConverter(bool flag, unsigned soundMask, unsigned videoMask)
    : m_flag(flag)
    , m_soundMask(soundMask)
    , m_videoMask(videoMask)
{
}

CExternalDataConverter::~CExternalDataConverter()
{
    // Only this converter's own files go: the staging folder may be a
    // folder of the host's, or shared with another converter of the lesson.
    // What the working set took into the lesson has left the list already.
    for (const CAtlArray<COrvanFilePath>* list : { &m_stagedFiles, &m_packedItems }) {
        for (size_t i = 0; i < list->GetCount(); ++i) {
            const COrvanFilePath& file = (*list)[i];
            // The lists can hold paths that others supplied, such as reduced pictures or files
            // named by the clipboard, so a path outside the staging folder is left alone.
            if (ExternalDataConverterSameFolder(file.GetDirectoryPath(), m_stagingFolder)
                && ExternalDataConverterTaken(file) && !file.IsDirectory())
                CFileManipulator::DeleteFile(file);
        }
    }
    m_packingFolder.reset();
    // Comes after the files have been deleted, and only for a folder that UseStagingFolder found
    // missing when it was first chosen.
    if (m_madeStagingFolder)
        CDirectoryManipulator::RemoveDirectory(m_stagingFolder);
}

// Sets the folder in which staged names are claimed and makes sure it exists. An empty path is
// stored as it is and nothing is created.
void CExternalDataConverter::UseStagingFolder(const COrvanDirectoryPath& folder)
{
    // The ownership flag is settled only when the folder changes. A second call with the same
    // folder finds it existing, because the first call created it, and would otherwise turn the
    // flag off and leave the folder behind.
    if (m_stagingFolder.IsEmptyPath() || !ExternalDataConverterSameFolder(m_stagingFolder, folder)) {
        m_stagingFolder = folder;
        // Has to be asked before CreateDirectory below, after which the folder exists in either
        // case.
        m_madeStagingFolder = !folder.IsEmptyPath() && !folder.DirectoryExists();
    }
    if (!folder.IsEmptyPath())
        CDirectoryManipulator::CreateDirectory(folder);
}

// Callers take an empty path to mean that no name could be had, and test for it before they write.
COrvanFilePath CExternalDataConverter::ClaimStagedName(
    const CAtlString& baseName, const CAtlString& extension)
{
    return m_stagingFolder.CreateTempFileNameInDirectory(baseName, extension);
}

// Copies the source and leaves the original where it is. A failed copy is not listed, so later
// passes work on files that did arrive.
bool CExternalDataConverter::Stage(const COrvanFilePath& source, const COrvanFilePath& target)
{
    if (target.IsEmptyPath() || !CFileManipulator::CopyFileTo(source, target, true))
        return false;
    m_stagedFiles.Add(target);
    return true;
}

// Splits the input in two: 3D files are remembered at their own paths, the others are copied to
// the staging area and run through the passes. A file that cannot be copied is passed over, and
// the result is S_OK even if nothing was staged.
HRESULT CExternalDataConverter::InitializeToTempFileManager(
    const boost::shared_ptr<ITempFileManager>& workingSet, CAtlArray<COrvanFilePath>& files,
    IFileConverter* converter, ICommandUiDelegate* commandUi,
    CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects)
{
    m_workingSet = workingSet;
    UseStagingFolder(workingSet ? workingSet->GetStagingAreaPath() : COrvanDirectoryPath());
    m_3DFiles.RemoveAll();
    m_has3DFiles = false;
    for (size_t i = 0; i < files.GetCount(); ++i) {
        const COrvanFilePath& file = files[i];
        if (is3DFileHandled(file)) {
            m_has3DFiles = true;
            // Not staged: GetAnnotations gives these source paths directly to the working set, so
            // the files must still be there when it is called.
            m_3DFiles.Add(file);
            continue;
        }
        const CAtlString extension = file.GetFileExtension();
        COrvanFilePath target = ClaimStagedName(file.GetBaseFileName(), extension);
        // Paths of 260 characters and more are cut: half the base name and
        // a number, until free.
        if (target.GetFilePathString().GetLength() > 259) {
            // Measured once, from the first name, so that further rounds do not shrink it. A base
            // name of 200 characters gives 100; the next round cuts "<100 characters>(4711)" back
            // to the same 100 and tries another number.
            const int half = target.GetBaseFileName().GetLength() / 2;
            COrvanFilePath current = target;
            do {
                const CAtlString cut = current.GetBaseFileName().Left(half);
                // Happens for a base name of one character or none, where half is 0. The path then
                // stays as long as it was.
                if (cut.IsEmpty())
                    break;
                CAtlString numbered;
                numbered.Format(L"%ls(%d)", cut.GetString(), std::rand());
                const COrvanFilePath shorter = ClaimStagedName(numbered, extension);
                if (shorter.IsEmptyPath())
                    break;
                current = shorter;
            } while (ExternalDataConverterTaken(current));
            target = current;
        }
        Stage(file, target);
    }
    // The results of both passes are dropped on purpose of the flow here: E_FAIL can simply mean
    // that nothing was staged, as when the input held 3D files alone.
    ConvertFilesThatNeedConversion(converter);
    if (commandUi)
        ConvertFilesThatNeedImageCompression(commandUi, pictureObjects);
    return S_OK;
}

// The plain variant for a given folder: it sets no working set, does not single out 3D files and
// runs no image pass. The getters that need a working set produce nothing from these files unless
// one was set by another call.
HRESULT CExternalDataConverter::InitializeToFiles(CAtlArray<COrvanFilePath>& files,
    const COrvanDirectoryPath& folder, IFileConverter* converter,
    const boost::shared_ptr<GXImage>& soundPicture)
{
    UseStagingFolder(folder);
    m_soundPicture = soundPicture;
    for (size_t i = 0; i < files.GetCount(); ++i)
        Stage(files[i], ClaimStagedName(files[i].GetBaseFileName(), files[i].GetFileExtension()));
    ConvertFilesThatNeedConversion(converter);
    return S_OK;
}

// Before the conversion pass this tells whether there is work to do. After it, true means that a
// format was refused by the masks, since converted files carry a new extension and failed ones
// have left the list.
bool CExternalDataConverter::NeedToConvertFiles()
{
    for (size_t i = 0; i < m_stagedFiles.GetCount(); ++i)
        if (NeedsConversion(ExternalDataConverterLower(m_stagedFiles[i].GetFileExtension())))
            return true;
    return false;
}

// Each sound format has its own bit: 16 for .aif and .aiff, 17 for .wav, 18 for .wma. A mask of
// 0x20000 has bit 17 set and so allows .wav alone. Other extensions give false.
bool CExternalDataConverter::IsSoundConvertible(const CAtlString& extension) const
{
    const CAtlString e = ExternalDataConverterLower(extension);
    if (e == L".aif" || e == L".aiff")
        return (m_soundMask >> 16) & 1;
    if (e == L".wav")
        return (m_soundMask >> 17) & 1;
    if (e == L".wma")
        return (m_soundMask >> 18) & 1;
    return false;
}

// Works like IsSoundConvertible on bits 22 to 27 of the video mask, with .mpeg and .mpg sharing
// bit 26. A mask of 0x2000000 has bit 25 set and allows .mp4 alone.
bool CExternalDataConverter::IsVideoConvertible(const CAtlString& extension) const
{
    const CAtlString e = ExternalDataConverterLower(extension);
    int bit = -1;
    if (e == L".asf")
        bit = 22;
    else if (e == L".avi")
        bit = 23;
    else if (e == L".mov")
        bit = 24;
    else if (e == L".mp4")
        bit = 25;
    else if (e == L".mpeg" || e == L".mpg")
        bit = 26;
    else if (e == L".wmv")
        bit = 27;
    // The sign test has to come first: an unknown extension leaves -1, and shifting by a negative
    // count is undefined.
    return bit >= 0 && ((m_videoMask >> bit) & 1);
}

// Replaces each staged file of an outside format by its converted form. The result is S_OK as soon
// as one file is usable, converted or not in need of it, and E_FAIL when the list is empty or no
// file came through.
HRESULT CExternalDataConverter::ConvertFilesThatNeedConversion(IFileConverter* converter)
{
    if (m_stagedFiles.IsEmpty())
        return E_FAIL;
    HRESULT result = E_FAIL;
    bool dialogShown = false;
    for (size_t i = 0; i < m_stagedFiles.GetCount(); ++i) {
        const COrvanFilePath staged = m_stagedFiles[i];
        const CAtlString extension = ExternalDataConverterLower(staged.GetFileExtension());
        if (!NeedsConversion(extension)) {
            result = S_OK;
            continue;
        }
        const bool video = ExternalDataConverterIsOneOf(
            extension, { L".asf", L".avi", L".mov", L".mp4", L".mpeg", L".mpg", L".wmv" });
        const bool sound = ExternalDataConverterIsOneOf(extension, { L".aif", L".aiff", L".wav", L".wma" });
        // A refused file keeps its place in the list and on disk but does not count as a success.
        // Gallery and lesson formats are neither video nor sound, so the masks do not concern
        // them.
        if ((video && !IsVideoConvertible(extension)) || (sound && !IsSoundConvertible(extension))) {
            if (!dialogShown && converter)
                converter->ShowUnsupportedConversionDialog();
            // Set outside the condition, so one pass shows the dialog at most once, however many
            // files are refused.
            dialogShown = true;
            continue;
        }
        // The last choice covers .flp, .svk and .zwk, the formats that remain once the others are
        // ruled out.
        const wchar_t* targetExtension = video               ? L".flv"
            : sound                                          ? L".mp3"
            : (extension == L".zwi" || extension == L".zwt") ? L".galleryitem"
            : extension == L".zwc"                           ? L".gallery"
                                                             : L".scrivlet";
        // The name is claimed afresh because two inputs can lead to the same one: "a.wav" and
        // "a.wma" would both become "a.mp3".
        const COrvanFilePath target = ClaimStagedName(staged.GetBaseFileName(), targetExtension);
        const bool converted = converter && !target.IsEmptyPath() && converter->ConvertFile(staged, target);
        // The staged input goes whether or not the conversion worked. Without a converter, a file
        // that needs one is therefore dropped as well.
        CFileManipulator::DeleteFile(staged);
        if (converted) {
            m_stagedFiles[i] = target;
            result = S_OK;
        } else {
            m_stagedFiles.RemoveAt(i);
            // The next entry has moved into this index. For i equal to 0 the unsigned value wraps
            // to its maximum, and the loop's increment brings it back to 0.
            --i;
        }
    }
    return result;
}

// Collects the staged pictures that can be made smaller and lets the compression command deal with
// them in one go. It returns 1 or 0 for the command's answer, and E_FAIL when there was nothing to
// offer.
int CExternalDataConverter::ConvertFilesThatNeedImageCompression(
    ICommandUiDelegate* commandUi, CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects)
{
    if (!commandUi || m_stagedFiles.IsEmpty())
        return E_FAIL;
    COrvanFilePathArray reduction;
    // Unpacking a gallery item needs the concrete manager. With another kind of working set this
    // is null and gallery items are not opened.
    CTempFileManager* set = dynamic_cast<CTempFileManager*>(m_workingSet.get());
    for (size_t i = 0; i < m_stagedFiles.GetCount(); ++i) {
        const CAtlString extension = ExternalDataConverterLower(m_stagedFiles[i].GetFileExtension());
        if (extension == L".galleryitem" && set) {
            CAnnotationArray objects;
            set->ProcessGalleryItemFile(m_stagedFiles[i], objects, true);
            // Only an item that stands for a single thing is looked into; a collection would lose
            // its other objects if one picture took its place.
            if (!objects.IsEmpty() && !isCollectionGalleryItem(objects)) {
                const COrvanFilePath managed
                    = OrvanCompressImage::CCompressImageCommand::GetManagedFilePath(objects[0], set);
                if (OrvanCompressImage::CCompressImageCommand::IsImageOptimizable(pictureObjects, managed)) {
                    // A free name: the item's base name may be another staged
                    // file of this converter ("photo.png" beside
                    // "photo.galleryitem").
                    const COrvanFilePath copy = ClaimStagedName(m_stagedFiles[i].GetBaseFileName(),
                        ExternalDataConverterLower(managed.GetFileExtension()));
                    if (!copy.IsEmptyPath() && CFileManipulator::CopyFileTo(managed, copy, true)) {
                        // The item is deleted only once its picture has been copied. From here on
                        // the picture stands at this index, and the test below looks at it instead
                        // of the item.
                        CFileManipulator::DeleteFile(m_stagedFiles[i]);
                        m_stagedFiles[i] = copy;
                    }
                }
            }
        }
        if (!OrvanCompressImage::CCompressImageCommand::IsImageOptimizable(pictureObjects, m_stagedFiles[i]))
            continue;
        if (extension == L".bmp" || extension == L".tiff" || extension == L".tif") {
            const COrvanFilePath png = ClaimStagedName(m_stagedFiles[i].GetBaseFileName(), L".png");
            // If the PNG cannot be made, the original picture stays listed and is offered for
            // compression as it is.
            if (!png.IsEmptyPath() && OrvanDrawImageHelper::CreatePNGFromImageFile(m_stagedFiles[i], png)) {
                CFileManipulator::DeleteFile(m_stagedFiles[i]);
                m_stagedFiles[i] = png;
            }
        }
        reduction.Add(m_stagedFiles[i]);
    }
    OrvanCompressImage::CCompressImageCommand command(commandUi);
    if (reduction.IsEmpty())
        return E_FAIL;
    COrvanFilePathArray reduced;
    const bool answer = command.HandleInsertImageCompressionCommand(reduction, reduced, pictureObjects);
    if (!reduced.IsEmpty()) {
        // Results pair with the request by position, but the request skips files that are not
        // optimizable, so the staged entry is found by its path. With "a.txt", "b.png" and "c.jpg"
        // staged, request 0 is "b.png" and its result goes to staged index 1.
        for (size_t k = 0; k < reduction.GetCount() && k < reduced.GetCount(); ++k) {
            for (size_t i = 0; i < m_stagedFiles.GetCount(); ++i)
                if (m_stagedFiles[i].GetFilePathString() == reduction[k].GetFilePathString())
                    m_stagedFiles[i] = reduced[k];
        }
    }
    return answer ? 1 : 0;
}

bool CExternalDataConverter::is3DFileHandled(const COrvanFilePath& file) const
{
    return CFileManipulator::Is3DFileExtension(file.GetFileExtension());
}

// Gives a media type in format and a kind from 0 to 7 as the result. "photo.JPG" yields kind 0 and
// "application/x-orvanco-galleryitem;x-original-type=image/jpeg".
int CExternalDataConverter::GetFormatFromFile(const COrvanFilePath& file, CAtlString& format)
{
    const CAtlString extension = ExternalDataConverterLower(file.GetFileExtension());
    CAtlString type;
    int kind = 7;
    if (extension == L".jpg" || extension == L".jpeg") {
        type = L"image/jpeg";
        kind = 0;
    } else if (extension == L".png") {
        type = L"image/png";
        kind = 0;
    } else if (extension == L".gif") {
        type = L"image/gif";
        const boost::shared_ptr<GXImage> picture(new GXImage(file.GetFilePathString(), false));
        GUID dimension {};
        // A GIF is opened to count its frames, and only one with more than one gets the animation
        // mark.
        if (OrvanDrawImageHelper::GetNumberOfFrames(picture, &dimension) > 1)
            type += L";x-orvanco-scrivlet-animation=yes";
        kind = 0;
    } else if (ExternalDataConverterIsOneOf(
                   extension, { L".tiff", L".tif", L".bmp", L".dib", L".ppm", L".xbm", L".xpm" })) {
        // The type names PNG although the file is something else; kind 1 here, and kind 2 for the
        // metafiles below, tell it from a real PNG of kind 0.
        type = L"image/png";
        kind = 1;
    } else if (extension == L".wmf" || extension == L".emf") {
        type = L"image/png";
        kind = 2;
    } else if (extension == L".mp3") {
        type = L"audio/mp3;x-orvanco-scrivlet-sound=yes";
        kind = 3;
    } else if (extension == L".flv") {
        type = L"flv-application/octet-stream";
        kind = 4;
    } else if (extension == L".swf") {
        type = L"application/x-shockwave-flash";
        // Asked only after the known extensions have failed; whatever is not a web link either
        // becomes a plain shortcut.
        kind = 5;
    } else if (file.IsURLShortCut()) {
        type = L"image/xml+svg;x-orvanco-scrivlet-link=web";
        kind = 6;
    } else {
        type = L"image/xml+svg;x-orvanco-scrivlet-link=shortcut";
        kind = 7;
    }
    format = CAtlString(L"application/x-orvanco-galleryitem;x-original-type=") + type;
    return kind;
}

// Forgets files that the working set has moved into the lesson, so that they are not used again.
// Walking from the end keeps RemoveAt from shifting entries not yet seen, and the test before the
// decrement makes an empty list end at once.
void CExternalDataConverter::DropMovedFiles()
{
    for (size_t i = m_stagedFiles.GetCount(); i-- > 0;)
        if (!m_stagedFiles[i].FileExists())
            m_stagedFiles.RemoveAt(i);
}

// Uses the first staged file alone. With nothing staged or no working set the brush stays
// untouched and the result is still S_OK.
HRESULT CExternalDataConverter::BuildBrush(GXBrushConfigure& brush)
{
    if (m_stagedFiles.IsEmpty() || !m_workingSet)
        return S_OK;
    m_workingSet->CreateBrushOnFileInStagingArea(m_stagedFiles[0], brush);
    DropMovedFiles();
    return S_OK;
}

// Gathers in one order: objects already prepared from the clipboard, then 3D models, then objects
// made from the staged files. The caller's array is emptied and filled with the whole collection.
HRESULT CExternalDataConverter::GetAnnotations(CAnnotationArray& objects)
{
    if (m_has3DFiles && !m_3DFiles.IsEmpty()) {
        CAnnotationArray models;
        if (m_workingSet)
            m_workingSet->Create3DAnnotationsOnFileSources(m_3DFiles, models);
        // Ends the call before the staged files are touched and before the caller's array is
        // cleared.
        if (models.IsEmpty())
            return E_FAIL;
        for (size_t i = 0; i < models.GetCount(); ++i)
            m_objects.Add(models[i]);
    }
    if (!m_stagedFiles.IsEmpty() && m_workingSet) {
        CAnnotationArray made;
        m_workingSet->CreateAnnotationsOnFilesInStagingArea(m_stagedFiles, made);
        DropMovedFiles();
        for (size_t i = 0; i < made.GetCount(); ++i)
            m_objects.Add(made[i]);
    }
    objects.RemoveAll();
    for (size_t i = 0; i < m_objects.GetCount(); ++i)
        objects.Add(m_objects[i]);
    return S_OK;
}

// Builds the objects, then places them as a group: an offset is worked out from the point, the
// group's size and the bounds, and is added to each object's own position.
HRESULT CExternalDataConverter::GetAnnotations(
    PointF point, bool centre, RectF* bounds, CAnnotationArray& objects, float scale)
{
    const HRESULT made = GetAnnotations(objects);
    if (made < 0)
        return made;
    float x = point.X;
    float y = point.Y;
    const CRect r = objects.GetArrayBoundingRect();
    const float w = float(r.Width());
    const float h = float(r.Height());
    // The point becomes the group's middle: a group of 100 by 50 at (300, 200) gets the offset
    // (250, 175).
    if (centre) {
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    if (bounds) {
        // The offset is corrected by r.left because the group need not begin at 0. With r.left 10,
        // width 100 and bounds from 0 to 800, an offset of 750 would end at 860, so it becomes
        // 690. If the group is wider than the bounds and sticks out on the left, the left edge is
        // the one put right.
        if (bounds->X > x + r.left)
            x = bounds->X - r.left;
        else if (x + r.left + w > bounds->X + bounds->Width)
            x = bounds->X + bounds->Width - w - r.left;
        if (bounds->Y > y + r.top)
            y = bounds->Y - r.top;
        else if (y + r.top + h > bounds->Y + bounds->Height)
            y = bounds->Y + bounds->Height - h - r.top;
    }
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);

    bool cascade = !centre && !m_positionsKept;
    // One object away from the origin, or one whose position cannot be read, is enough to show
    // that the group has an arrangement to keep.
    for (size_t i = 0; cascade && i < objects.GetCount(); ++i) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!objects[i] || FAILED(objects[i]->get_RawPosition(&x1, &y1, &x2, &y2)) || x1 != 0 || y1 != 0)
            cascade = false;
    }
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (!objects[i])
            continue;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        objects[i]->get_RawPosition(&x1, &y1, &x2, &y2);
        if (cascade) {
            // Spreads objects that would lie on top of each other. Object 3 moves by (51, 57) and
            // object 17 by (0, 323); since 17 and 19 share no factor, an offset first repeats
            // after 323 objects.
            const float dx = float(i % 17) * 17;
            const float dy = float(i % 19) * 19;
            x1 += dx;
            x2 += dx;
            y1 += dy;
            y2 += dy;
        }
        // A scale of 0 or less is ignored, which also keeps the divisions valid. At scale 2 an
        // object from 100 to 300 becomes one from 50 to 150.
        if (scale != 1 && scale > 0 && x2 < 800) {
            x1 /= scale;
            y1 /= scale;
            x2 /= scale;
            y2 /= scale;
        }
        // An object that belongs to a parent gets no new position here; only objects without one
        // are placed.
        if (objects[i]->HasAnnotationParent())
            continue;
        x1 += x;
        x2 += x;
        y1 += y;
        y2 += y;
        // Pushes the object left without changing its width: 700 to 900 becomes 600 to 800. The
        // height is not limited.
        if (x2 > 800) {
            x1 -= x2 - 800;
            x2 = 800;
        }
        objects[i]->put_RawPosition(x1, y1, x2, y2, true);
    }
    return S_OK;
}

// Not a mere query: it makes the objects through GetAnnotations, so staged files may move into the
// lesson as a result.
void CExternalDataConverter::GetAnnTypes(CAtlArray<ANNOTATION_TYPE>& types)
{
    types.RemoveAll();
    CAnnotationArray objects;
    GetAnnotations(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i])
            types.Add(objects[i]->GetAnnotationType());
}

// Appends pages made from the staged files first and the already prepared ones after them. Without
// a working set only the prepared ones are added.
HRESULT CExternalDataConverter::GetPages(CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages,
    CAtlArray<CAtlString>& groupNames, CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPageLists,
    bool keepCopy)
{
    if (m_workingSet)
        m_workingSet->CreatePagesOnFilesInStagingArea(
            m_stagedFiles, pages, groupNames, groupPageLists, keepCopy);
    for (size_t i = 0; i < m_pages.GetCount(); ++i)
        pages.Add(m_pages[i]);
    return S_OK;
}

void CExternalDataConverter::GetAnnIDBeforeConvert(CAtlArray<CAtlString>& identifiers)
{
    identifiers.RemoveAll();
    identifiers.Append(m_idsBefore);
}

// Identifiers after conversion mean something only beside those before it, so the result stays
// empty unless both lists are filled.
void CExternalDataConverter::GetAnnIDAfterConver(CAtlArray<CAtlString>& identifiers)
{
    identifiers.RemoveAll();
    if (!m_idsBefore.IsEmpty() && !m_idsAfter.IsEmpty())
        identifiers.Append(m_idsAfter);
}

void CExternalDataConverter::GetTagIDsOfAnns(std::map<CAtlString, CAtlString>& tags)
{
    tags = m_tags;
}

void CExternalDataConverter::GetSrcFilePathOfOwnAnns(CAtlString& path)
{
    path.Empty();
    if (!m_sourceFilePath.IsEmpty())
        path = m_sourceFilePath;
}

void CExternalDataConverter::GetSrcPageIDOfOwnAnns(CAtlString& pageID)
{
    pageID.Empty();
    if (!m_sourcePageID.IsEmpty())
        pageID = m_sourcePageID;
}

// The first object that is not null decides for the whole item; an empty list counts as no
// collection.
bool CExternalDataConverter::isCollectionGalleryItem(const CAnnotationArray& objects)
{
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i])
            return CAnnotationManipulator::IsCollectionAnnotation(objects[i]);
    return false;
}

// Makes sure the gallery item has a metadata.xml. An item that already has a readable one is left
// as it is; otherwise a new one is written to a scratch folder and added to the item in place.
HRESULT CExternalDataConverter::ReconstructCompactGalleryItem(
    const COrvanFilePath& galleryItem, const COrvanDirectoryPath&)
{
    void* block = nullptr;
    unsigned long size = 0;
    // Unpacking serves only as a test of presence, so the block is freed unread. The size limit
    // bounds the memory an item can claim.
    if (CZipHelper::UnzipToMemory(
            galleryItem, L"metadata.xml", &block, &size, CGalleryItemFileHelper::MaxMetadataSize)) {
        free(block);
        return S_OK;
    }
    // Not in the caller's folder: a "fixupscratch/metadata.xml" there may be
    // the user's, or the one of an import under way.
    const GalleryScratchFolder scratch("orvanmetadata");
    if (!scratch.IsValid())
        return E_FAIL;
    const COrvanFilePath metadata = scratch.GetPath().CreateFilePath(L"metadata.xml");
    CGalleryItemFileHelper::WriteMetadataXml(metadata,
        L"application/x-orvanco-galleryitem;x-original-type=image/xml+svg;x-orvanco-scrivlet-page=template",
        CAtlString(L"\xFEFF"));
    return CZipHelper::AddFiletoZip(metadata, galleryItem) ? S_OK : E_FAIL;
}
