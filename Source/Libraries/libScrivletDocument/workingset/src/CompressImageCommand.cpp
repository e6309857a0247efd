/*
 * Decides which pictures are worth reducing and carries the reduction out through a strategy
 * picked by annotation type. The tests work on a file or on an annotation object and combine the
 * file type, its size against a stored threshold, and its pixel dimensions. The insert and edit
 * handlers first consult the user through the delegate, while CompressAllImages asks nothing and
 * puts its results in a private temporary folder. That folder and the captured flag are
 * process-wide state shared by all instances, so DeleteTempImageFolder clears up after every one
 * of them.
 */
#include "CompressImageCommand.h"

#include "CBoolProp.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "COrvanDirectoryPath.h"
#include "CStringProp.h"
#include "GXImage.h"
#include "IAnnotation4Base.h"
#include "ICommandUiDelegate.h"
#include "ICompressImageCommandUiDelegate.h"
#include "ITempFileManager.h"
#include "ImageOptimzation.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"
#include "Preferences.h"
#include "PrivateDirectory.h"

#include <boost/make_shared.hpp>
#include <sys/stat.h>
#include <vector>

namespace {

// Bytes per frame, equal to 1.25 MiB; IsAnimatedGIFCompressible wants more than this.
constexpr uint32_t kCompressImageAnimatedFrameLimit = 1310720;
// One byte below 5 MiB, and compared with ">", so a file of exactly 5 MiB already exceeds it.
constexpr uint32_t kCompressImageUpperFileSize = 5242879;
// Also compared with ">", so a side of 5000 pixels is the first that is too long.
constexpr UINT kCompressImageUpperSide = 4999;
const wchar_t* const kCompressImageFolder = L"images";

// The process-wide state of the command.
CAtlString compressImageTempDirectoryPath;
// Works for one insertion: HandleInsertImageCompressionCommand clears it when it goes ahead
// without a question.
bool compressImageCaptured = false;
// Every folder GetModifiedPathForImageCompression made, topmost first.
std::vector<COrvanDirectoryPath> compressImageMadeFolders;

// Gives -1 for a null object, which matches none of the types tested below and so leads to the
// default strategy.
int CompressImageTypeOf(const CComPtr<IAnnotation4Base>& object)
{
    return object ? static_cast<int>(const_cast<IAnnotation4Base*>(object.p)->GetAnnotationType()) : -1;
}

// On failure value is left untouched, so callers must look at the result before using it.
bool CompressImageStringProperty(const CComPtr<IAnnotation4Base>& object, int code, CAtlString& value)
{
    if (!object)
        return false;
    CStringProp property { PROPERTYID(code) };
    if (const_cast<IAnnotation4Base*>(object.p)->GetProperty(&property) != S_OK)
        return false;
    value = property.m_Value;
    return true;
}

COrvanFilePath CompressImagePathOf(const CComPtr<IAnnotation4Base>& object)
{
    CAtlString path;
    return CompressImageStringProperty(object, 38, path) ? COrvanFilePath(path) : COrvanFilePath();
}

// Decodes only regular files: a FIFO in a picture's place would block.
boost::shared_ptr<GXImage> CompressImageDecode(const COrvanFilePath& file)
{
    struct stat status { };
    if (file.IsEmptyPath() || CFileManipulator::StatFile(file, &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    boost::shared_ptr<GXImage> image;
    if (OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, file) != S_OK)
        return {};
    return image;
}

// The frame count along the first frame dimension; 0 without one.
UINT CompressImageFrameCount(const boost::shared_ptr<GXImage>& image)
{
    // Every failure ends as 0 frames, which callers read as "not animated"; anyone dividing by the
    // count must test for it first.
    if (!image || image->GetFrameDimensionsCount() == 0)
        return 0;
    GUID dimension {};
    if (FAILED(image->GetFrameDimensionsList(&dimension, 1)))
        return 0;
    // A picture that did not decode has no frames.
    return image->GetFrameCount(&dimension);
}

// Without a stored preference the threshold is 1310720 bytes. Callers keep the result in a static,
// so a changed preference takes effect at the next start of the process.
int CompressImageThreshold()
{
    return GetPreferenceInt(1, OrvanCompressImage::kImageResolutionSettingsKey,
        L"ReduceResolutionMinThreshhold", 1310720, nullptr,
        OrvanCompressImage::kImageResolutionSettingsDomain);
}

bool CompressImageLowerExtensionIs(const COrvanFilePath& file, const wchar_t* extension)
{
    CAtlString lower = file.GetFileExtension();
    lower.MakeLower();
    return lower == extension;
}

} // namespace

namespace OrvanCompressImage {

// The cast gives null when the delegate does not implement the compression interface, so
// m_uiDelegate has to be tested before each use.
CCompressImageCommand::CCompressImageCommand(const ICommandUiDelegate* commandUi)
    : m_uiDelegate(dynamic_cast<ICompressImageCommandUiDelegate*>(const_cast<ICommandUiDelegate*>(commandUi)))
{
}

CCompressImageCommand::~CCompressImageCommand() = default;

// Goes by the extension, in any case, and decodes the file only for a GIF. A GIF that cannot be
// decoded has 0 frames, so it counts as not animated and is accepted here.
bool CCompressImageCommand::IsCompressibleImageType(const COrvanFilePath& file)
{
    CAtlString extension = file.GetFileExtension();
    extension.MakeLower();
    if (extension == L".jpg" || extension == L".jpeg" || extension == L".png" || extension == L".bmp"
        || extension == L".tiff" || extension == L".tif")
        return true;
    if (extension == L".gif")
        return !IsAnimatedGif(file);
    return false;
}

// For a GIF the object's own property answers, which saves decoding the file; other types are
// judged by their path.
bool CCompressImageCommand::IsCompressibleImageType(const CComPtr<IAnnotation4Base>& object)
{
    const COrvanFilePath file = CompressImagePathOf(object);
    CAtlString extension = file.GetFileExtension();
    extension.MakeLower();
    if (extension == L".gif")
        return !IsAnimatedGif(object);
    return IsCompressibleImageType(file);
}

bool CCompressImageCommand::IsAnimatedGif(const COrvanFilePath& file)
{
    return CompressImageFrameCount(CompressImageDecode(file)) > 1;
}

// A null object or an unreadable property counts as not animated.
bool CCompressImageCommand::IsAnimatedGif(const CComPtr<IAnnotation4Base>& object)
{
    if (!object)
        return false;
    CBoolProp property { PROPERTYID(36) };
    if (const_cast<IAnnotation4Base*>(object.p)->GetProperty(&property) != S_OK)
        return false;
    return property.m_Value;
}

// Wants a file above the threshold and of a compressible type. The size is tested first, so that
// small GIFs are never decoded.
bool CCompressImageCommand::ImageIsCompressible(const COrvanFilePath& file)
{
    static int minThreshold = 0;
    static bool initialized = false;
    if (!initialized) {
        minThreshold = CompressImageThreshold();
        initialized = true;
    }
    // 0xFFFFFFFF marks an unknown size and must be excluded, or it would pass as a huge file. Both
    // sides are widened to 64 bits because the threshold is signed and the size is not.
    const uint32_t size = file.GetFileSize();
    if (size == 0xFFFFFFFF || static_cast<int64_t>(size) <= static_cast<int64_t>(minThreshold)
        || !IsCompressibleImageType(file))
        return false;
    // Animated GIFs have already been dropped by the type test, so one with a single frame or none
    // arrives here. No frames means it did not decode, and it is turned down.
    if (CompressImageLowerExtensionIs(file, L".gif"))
        return IsAnimatedGIFCompressible(file);
    return true;
}

// Same size rule as for files, with its own copy of the threshold, but a GIF is judged by the
// object's property and gets no per-frame test.
bool CCompressImageCommand::ImageIsCompressible(const CComPtr<IAnnotation4Base>& object)
{
    static int minThreshold = 0;
    static bool initialized = false;
    if (!initialized) {
        minThreshold = CompressImageThreshold();
        initialized = true;
    }
    const COrvanFilePath file = CompressImagePathOf(object);
    const uint32_t size = file.GetFileSize();
    return size != 0xFFFFFFFF && static_cast<int64_t>(size) > static_cast<int64_t>(minThreshold)
        && IsCompressibleImageType(object);
}

bool CCompressImageCommand::IsAnimatedGIFCompressible(const COrvanFilePath& file)
{
    const uint32_t size = file.GetFileSize();
    if (size == 0xFFFFFFFF)
        return false;
    const UINT frames = CompressImageFrameCount(CompressImageDecode(file));
    // Guards the division below against a file that did not decode.
    if (frames == 0)
        return false;
    // Whole-number division: 4000000 bytes in 3 frames give 1333333 and pass, in 4 frames 1000000
    // and fail.
    return size / frames > kCompressImageAnimatedFrameLimit;
}

// True for a file that is too large in bytes or too long on either side. The byte test comes first
// because it needs no decoding; a missing or undecodable file that is not too large gives false.
bool CCompressImageCommand::IsImageFileExceedsUpperThreshold(const COrvanFilePath& file)
{
    if (file.IsEmptyPath() || !file.FileExists())
        return false;
    const uint32_t size = file.GetFileSize();
    if (size != 0xFFFFFFFF && size > kCompressImageUpperFileSize)
        return true;
    const boost::shared_ptr<GXImage> image = CompressImageDecode(file);
    return image
        && (image->GetWidth() > kCompressImageUpperSide || image->GetHeight() > kCompressImageUpperSide);
}

// The first object alone decides for the whole array; an empty array or a null first object gives
// the default strategy. The type 10 strategy takes no compressible flag.
boost::shared_ptr<OrvanOptimizeImage::CImageOptimization>
CCompressImageCommand::CreateImageOptimzationStrategy(
    CAtlArray<CComPtr<IAnnotation4Base>>& objects, bool compressible, const COrvanFilePath& file)
{
    const int type = objects.IsEmpty() ? -1 : CompressImageTypeOf(objects[0]);
    if (type == 10)
        return boost::make_shared<OrvanOptimizeImage::CCustomCreativePenImageOptimization>(file);
    if (type == 3 || type == 15)
        return boost::make_shared<OrvanOptimizeImage::CFillToolImageOptimization>(compressible, file);
    return boost::make_shared<OrvanOptimizeImage::CDefaultImageOptimization>(compressible, file);
}

// Leaves the verdict on the dimensions to the strategy. Animated GIFs are ruled out beforehand
// unless the first object is of type 3, 10 or 15. A file that does not decode is passed on as 0 by
// 0.
bool CCompressImageCommand::IsResolutionReductionRequired(
    CAtlArray<CComPtr<IAnnotation4Base>>& objects, const COrvanFilePath& file)
{
    const int type = objects.IsEmpty() ? -1 : CompressImageTypeOf(objects[0]);
    if (type != 10 && type != 15 && type != 3 && CompressImageLowerExtensionIs(file, L".gif")
        && IsAnimatedGif(file))
        return false;
    const boost::shared_ptr<GXImage> image = CompressImageDecode(file);
    const unsigned int width = image ? image->GetWidth() : 0;
    const unsigned int height = image ? image->GetHeight() : 0;
    return CreateImageOptimzationStrategy(objects, false, file)->IsResolutionReductionRequired(width, height);
}

// Either reason is enough: too many bytes or too many pixels. The type test runs first, so other
// files are never measured.
bool CCompressImageCommand::IsImageOptimizable(
    CAtlArray<CComPtr<IAnnotation4Base>>& objects, const COrvanFilePath& file)
{
    if (!IsCompressibleImageType(file))
        return false;
    return ImageIsCompressible(file) || IsResolutionReductionRequired(objects, file);
}

// The object supplies the path; the array serves only to choose the strategy.
bool CCompressImageCommand::IsImageOptimizable(
    const CComPtr<IAnnotation4Base>& object, CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    return IsImageOptimizable(objects, CompressImagePathOf(object));
}

bool CCompressImageCommand::IsOptimizationRequired(CAtlArray<COrvanFilePath>& files)
{
    // The single null entry makes the type -1, so each file is judged by the default strategy.
    CAtlArray<CComPtr<IAnnotation4Base>> none;
    none.Add(CComPtr<IAnnotation4Base>());
    for (size_t i = 0; i < files.GetCount(); ++i)
        if (IsImageOptimizable(none, files[i]))
            return true;
    return false;
}

bool CCompressImageCommand::IsOptimizationRequired(const CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    CAtlArray<CComPtr<IAnnotation4Base>> none;
    none.Add(CComPtr<IAnnotation4Base>());
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (IsImageOptimizable(objects[i], none))
            return true;
    return false;
}

// Prefers the path the temporary file manager gives for the object's token and falls back to the
// object's own path. Type 5 and null objects give an empty path.
COrvanFilePath CCompressImageCommand::GetManagedFilePath(
    CComPtr<IAnnotation4Base> object, ITempFileManager* workingSet)
{
    if (!object || CompressImageTypeOf(object) == 5)
        return {};
    CAtlString token;
    if (workingSet && CompressImageStringProperty(object, 37, token))
        return workingSet->GetPathNameForToken(token);
    return CompressImagePathOf(object);
}

// Redirects file to a ".jpg" in the private temporary folder and creates the folder for it: a
// picture in "Algebra/images/photo.png" becomes "Algebra/images/photo.jpg" below the base. When no
// temporary name can be had, or a name is not plain, file stays as it was.
void CCompressImageCommand::GetModifiedPathForImageCompression(COrvanFilePath& file)
{
    const COrvanFilePath temporary = COrvanFilePath::CreateTempFileName(L".jpg", CAtlString());
    if (temporary.IsEmptyPath())
        return;
    // The temporary file's folder is the private one; its parent is shared
    // (the system's temporary folder), where nothing is made.
    const COrvanDirectoryPath privateFolder(
        MakePathFromFileSystemString(PrivateTemporaryDirectory().c_str()));
    COrvanDirectoryPath base = temporary.GetDirectoryPath();
    // Goes one level up only while that is still inside the private folder.
    COrvanDirectoryPath parent = base;
    if (parent.RemoveLastSubdirectoryFromPath() && !parent.IsEmptyPath()
        && privateFolder.ContainsRealPath(parent))
        base = parent;

    // The picture's folder is taken to lie directly inside the lesson's, so the lesson name is the
    // second folder name from the end.
    COrvanDirectoryPath lessonFolder = file.GetDirectoryPath();
    lessonFolder.RemoveLastSubdirectoryFromPath();
    const CAtlString lessonName = lessonFolder.GetLastDirectoryName();
    if (!IsPlainFileName(lessonName) || !IsPlainFileName(file.GetBaseFileName() + L".jpg"))
        return;
    COrvanDirectoryPath folder = base;
    folder.AddDirectoryToPath(lessonName);
    folder.AddDirectoryToPath(kCompressImageFolder);
    file = folder.CreateFilePath(file.GetBaseFileName() + L".jpg");

    // An existing folder is not put on the list, so one that this command did not make is not
    // marked for removal.
    if (folder.DirectoryExists())
        return;
    // Record the topmost folder this makes, so that only it goes again.
    COrvanDirectoryPath topmost = folder;
    // Climbs until it meets a folder that exists. If both "Algebra" and its "images" are missing,
    // "Algebra" is recorded, and removing it takes "images" along.
    for (COrvanDirectoryPath up = folder;
         up.RemoveLastSubdirectoryFromPath() && !up.IsEmptyPath() && !up.DirectoryExists();)
        topmost = up;
    // The place is checked before anything is created, and a folder is recorded only after its
    // creation succeeded, so the list holds nothing that was not made here.
    if (!privateFolder.ContainsRealPath(topmost) || !CDirectoryManipulator::CreateDirectory(folder))
        return;
    compressImageMadeFolders.push_back(topmost);
    compressImageTempDirectoryPath = folder.GetDirectoryPathString();
}

// Removes every recorded folder, not just the last one. The stored path must still name an
// existing "images" folder, otherwise nothing happens and the list is kept.
void CCompressImageCommand::DeleteTempImageFolder()
{
    if (compressImageTempDirectoryPath.IsEmpty())
        return;
    const COrvanDirectoryPath stored(compressImageTempDirectoryPath);
    if (stored.GetLastDirectoryName().CompareNoCase(kCompressImageFolder) != 0 || !stored.DirectoryExists())
        return;
    const COrvanDirectoryPath privateFolder(
        MakePathFromFileSystemString(PrivateTemporaryDirectory().c_str()));
    // The newest go first. The private folder itself is passed over, and each entry is tested
    // again because the disk may have changed since it was recorded.
    for (auto it = compressImageMadeFolders.rbegin(); it != compressImageMadeFolders.rend(); ++it)
        if (!it->IsEqualPath(privateFolder) && privateFolder.ContainsRealPath(*it))
            CDirectoryManipulator::RemoveDirectoryAndContents(*it);
    // The stored path is not cleared, so getTempImageDirectoryPath still returns it after the
    // removal.
    compressImageMadeFolders.clear();
}

void CCompressImageCommand::getTempImageDirectoryPath(CAtlString& path)
{
    path = compressImageTempDirectoryPath;
}

// Can only turn allowed off, never on, and does so when the type of every object fits the mask.
// One null or unfitting object leaves the question allowed.
void CCompressImageCommand::IsPopUpDialogAllowedForAnn(
    CAtlArray<CComPtr<IAnnotation4Base>>& objects, unsigned int mask, bool& allowed)
{
    if (!allowed || objects.IsEmpty())
        return;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (!objects[i])
            return; // stays true
        const unsigned int code = static_cast<unsigned int>(CompressImageTypeOf(objects[i]));
        // A bit test, not equality: with mask 10, types 10, 2 and 8 fit, while type 3 gives 10 & 3
        // = 2 and does not.
        if ((mask & code) != code)
            return;
    }
    allowed = false;
}

enumCompressionPreferenceOptions CCompressImageCommand::getResolutionStrategyPreference()
{
    return static_cast<enumCompressionPreferenceOptions>(GetPreferenceInt(1, kImageResolutionSettingsKey,
        L"ResolutionReductionStrategy", 0, nullptr, kImageResolutionSettingsDomain));
}

void CCompressImageCommand::setResolutionStrategyPreference(enumCompressionPreferenceOptions value)
{
    WritePreferenceInt(1, kImageResolutionSettingsKey, L"ResolutionReductionStrategy", int(value),
        kImageResolutionSettingsDomain);
}

bool CCompressImageCommand::IsImageCaptured()
{
    return compressImageCaptured;
}

void CCompressImageCommand::SetImageCaptured(bool captured)
{
    compressImageCaptured = captured;
}

// Settles whether to ask, asks if needed, then replaces each file by its reduced version. False
// means that nothing was replaced; true means that at least one file was, or that the user
// declined, in which case out is left as it came.
bool CCompressImageCommand::HandleInsertImageCompressionCommand(
    const COrvanFilePathArray& in, COrvanFilePathArray& out, CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    if (in.IsEmpty())
        return false;
    bool ask = true;
    bool choice[2] = { false, false }; // the answer, and whether to remember it
    const enumCompressionPreferenceOptions preference = getResolutionStrategyPreference();
    // The captured flag is looked at before the "never" preference, so a captured picture is
    // reduced even when "never" is stored.
    if (preference == eCompressionAlways || IsImageCaptured())
        ask = false;
    else if (preference == eCompressionNever)
        return false;
    // Objects that all fit mask 10 are reduced without a question.
    IsPopUpDialogAllowedForAnn(objects, 10, ask);

    // Stays false for a first picture over the upper threshold: it is reduced without asking.
    bool putQuestion = false;
    if (!objects.IsEmpty()) {
        if (!ask)
            putQuestion = false;
        else if (!objects[0])
            putQuestion = true;
        else if (IsImageFileExceedsUpperThreshold(in[0]))
            putQuestion = false;
        else if (m_uiDelegate)
            putQuestion = true;
        else
            return false;
    } else {
        putQuestion = ask;
    }

    bool answer = true;
    if (putQuestion) {
        // A question that cannot be put, or is cancelled, ends the command before any file is
        // touched.
        if (!m_uiDelegate || !m_uiDelegate->ConfirmInsertImageCompression(choice))
            return false;
        answer = choice[0];
        // The answer is stored for good only when the user asked for it to be remembered.
        if (choice[1])
            setResolutionStrategyPreference(answer ? eCompressionAlways : eCompressionNever);
    } else {
        SetImageCaptured(false);
    }
    if (!answer)
        return true;

    bool result = false;
    const bool pen = !objects.IsEmpty() && CompressImageTypeOf(objects[0]) == 10;
    // Adds one entry to out per input and in the same order: the new path on success, the old one
    // when any step fails.
    for (size_t i = 0; i < in.GetCount(); ++i) {
        const COrvanFilePath& file = in[i];
        const bool compressible = ImageIsCompressible(file);
        const CAtlString extension = pen ? L".png" : L".jpg";
        const COrvanFilePath temporary
            = COrvanFilePath::CreateTempFileName(extension, file.GetBaseFileName());
        const boost::shared_ptr<OrvanOptimizeImage::CImageOptimization> strategy
            = CreateImageOptimzationStrategy(objects, compressible, file);
        if (!temporary.IsEmptyPath() && SUCCEEDED(strategy->OptimizeImage(temporary))) {
            // The result stays beside the original under the same base name, so "photo.bmp"
            // becomes "photo.jpg", or "photo.png" when the first object is of type 10.
            const COrvanFilePath replaced
                = file.GetDirectoryPath().CreateFilePath(file.GetBaseFileName() + extension);
            if (CFileManipulator::MoveFileTo(temporary, replaced)) {
                // The original goes only after its replacement is in place, and not when both have
                // the same path, since that would delete the result.
                if (!replaced.IsEqualPath(file))
                    CFileManipulator::DeleteFile(file);
                out.Add(replaced);
                result = true;
                continue;
            }
        }
        out.Add(file);
    }
    return result;
}

bool CCompressImageCommand::HandleEditImageCompressionCommand(
    const COrvanFilePathArray& in, COrvanFilePathArray& out, CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    if (!m_uiDelegate)
        return false;
    bool answer = false;
    if (!m_uiDelegate->ConfirmEditImageCompression(&answer, out, objects))
        return false;
    // Declining counts as handled, so the result is true and no path is added here.
    if (!answer)
        return true;
    if (in.IsEmpty())
        return false;
    bool result = false;
    for (size_t i = 0; i < in.GetCount(); ++i) {
        CompressImageDecode(in[i]);
        const bool compressible = ImageIsCompressible(in[i]);
        const size_t index = out.Add(COrvanFilePath::CreateTempFileName(L".jpg", CAtlString()));
        if (CreateImageOptimzationStrategy(objects, compressible, in[i]))
            result = true;
        else
            out[index] = in[i];
    }
    return result;
}

// Works through files in place: an entry changes only after its reduced copy has been moved to the
// new path, so entries that are skipped or fail keep the old one.
void CCompressImageCommand::CompressAllImages(
    CAtlArray<COrvanFilePath>& files, CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    for (size_t i = 0; i < files.GetCount(); ++i) {
        if (!IsImageOptimizable(objects, files[i]))
            continue;
        const COrvanFilePath temporary = COrvanFilePath::CreateTempFileName(L".jpg", CAtlString());
        // A picture can get this far for its dimensions alone, so the strategy is told separately
        // whether the size test passed too.
        const bool compressible = ImageIsCompressible(files[i]);
        const boost::shared_ptr<OrvanOptimizeImage::CImageOptimization> strategy
            = CreateImageOptimzationStrategy(objects, compressible, files[i]);
        if (temporary.IsEmptyPath() || FAILED(strategy->OptimizeImage(temporary)))
            continue;
        // Works on a copy of the path, because GetModifiedPathForImageCompression rewrites its
        // argument before the move is known to succeed.
        COrvanFilePath modified = files[i];
        GetModifiedPathForImageCompression(modified);
        CFileManipulator::DeleteFile(modified);
        if (CFileManipulator::MoveFileTo(temporary, modified))
            files[i] = modified;
    }
}

} // namespace OrvanCompressImage
