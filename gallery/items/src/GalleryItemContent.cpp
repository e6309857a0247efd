// Content taken out of a package: the preview as a picture, ink, text, the
// item's picture or Flash file and its first sound; and an object's files
// collected into a package folder.

#include "AnnotationTypes.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CStringProp.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CXMLAnnotationHelper.h"
#include "CZipHelper.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "GalleryItemDisplaySize.h"
#include "GalleryItemFiles.h"
#include "IAnnotation4Base.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"

#include <memory>
#include <tinyxml.h>

namespace {

// The objects of the package's page, appended to objects.
HRESULT GalleryItemContentLoadPage(const COrvanFilePath& package, CAnnotationArray& objects)
{
    // Fails with the reader's own error when "page0.svg" cannot be fetched, and with E_INVALIDARG
    // when the document has no root element.
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument());
    const HRESULT read
        = CGalleryItemFileHelper::GetDocumentForInternalXMLFile(package, CAtlString(L"page0.svg"), document);
    if (FAILED(read))
        return read;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return E_INVALIDARG;
    return CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, root, nullptr);
}

// The one text object of a text item.
HRESULT GalleryItemContentTextObject(const COrvanFilePath& package, CAnnotationArray& objects)
{
    // The type is checked before the page is loaded, so a package of another kind is refused
    // without parsing its page.
    if (CGalleryItemFileHelper::GetGalleryItemType(package) != eGalleryItemTypeText)
        return E_INVALIDARG;
    const HRESULT loaded = GalleryItemContentLoadPage(package, objects);
    if (FAILED(loaded))
        return loaded;
    // A page with several objects, none, or one that is not text is refused; callers can therefore
    // use objects[0] without checking again.
    if (objects.GetCount() != 1 || !objects[0] || objects[0]->GetAnnotationType() != ANNOTATION_TEXT)
        return E_INVALIDARG;
    return S_OK;
}

// Shared by the picture and Flash getters, which differ in the item type expected of the package
// and the object type expected on its page. The working set must not be null: it builds the
// objects and keeps the file whose path is returned.
HRESULT GalleryItemContentMediaFile(const COrvanFilePath& package, COrvanFilePath& file,
    ITempFileManager* workingSet, eGalleryItemType itemType, ANNOTATION_TYPE objectType)
{
    if (CGalleryItemFileHelper::GetGalleryItemType(package) != itemType || !workingSet)
        return E_INVALIDARG;
    CAtlArray<COrvanFilePath> files;
    files.Add(package);
    CAnnotationArray objects;
    workingSet->CreateAnnotationsOnFiles(files, objects);
    // Exactly one object of the expected type may come out of the package; otherwise it would be
    // unclear which file is meant.
    if (objects.GetCount() != 1 || !objects[0] || objects[0]->GetAnnotationType() != objectType)
        return E_INVALIDARG;
    CStringProp token { PROPERTYID(37) };
    const HRESULT read = objects[0]->GetProperty(&token);
    if (FAILED(read))
        return read;
    // The object holds a token, not a path, and the working set translates it. file is assigned
    // before the existence test, so it may be changed even when the call fails.
    file = workingSet->GetPathNameForToken(token.m_Value);
    return file.FileExists() ? S_OK : E_INVALIDARG;
}

} // namespace

// Gives a null pointer when the package yields no preview file. With fitToPage the picture is
// scaled to the size its page states plus 26 in each direction, times scale; when the page cannot
// be read, the preview comes back as it is.
boost::shared_ptr<GXImage> CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(
    const COrvanFilePath& package, bool fitToPage, float scale)
{
    const COrvanFilePath file = GetPreviewFileFromGalleryItemFile(package);
    if (file.IsEmptyPath())
        return boost::shared_ptr<GXImage>();
    // The image owns its temporary file and deletes it when it goes.
    boost::shared_ptr<GXImage> image(new GXImage(file.GetFilePathString(), true));
    if (!fitToPage)
        return image;
    int width = 0;
    int height = 0;
    if (!GalleryItemReadDisplaySize(package, width, height))
        return image;
    const long paddedWidth = long(width) + 26;
    const long paddedHeight = long(height) + 26;
    if (long(image->GetWidth()) == paddedWidth)
        return image;
    // A page of 100 by 50 is padded to 126 by 76, and scale 0.5 makes that 63 by 38. The negated
    // comparisons that follow also catch a NaN, which is never less than anything.
    const double scaledWidth = double(paddedWidth) * scale;
    const double scaledHeight = double(paddedHeight) * scale;
    // A size stated by the file never makes a picture beyond what a page
    // can show; such a preview stays as it is.
    if (!(scaledWidth < 32768.0) || !(scaledHeight < 32768.0))
        return image;
    // Both values are below 32768 here, so the casts cannot overflow. Fractions are cut off, and
    // anything under 1, including the result of a negative scale, is passed as 0.
    return OrvanDrawImageHelper::ScaleImage(
        scaledWidth >= 1.0 ? int(scaledWidth) : 0, scaledHeight >= 1.0 ? int(scaledHeight) : 0, image);
}

HRESULT CGalleryItemFileHelper::ExtractInkFromFile(const COrvanFilePath& package, CAnnotationArray& objects)
{
    if (GetGalleryItemType(package) != eGalleryItemTypeInk)
        return E_INVALIDARG;
    // The caller's array may already hold objects. Only those added from this index on are
    // checked, so earlier ones cannot make the call fail.
    const size_t first = objects.GetCount();
    const HRESULT loaded = GalleryItemContentLoadPage(package, objects);
    if (FAILED(loaded))
        return loaded;
    // One object that is more than pen strokes refuses the whole item. The objects already
    // appended stay in the array in that case, while a page without objects passes.
    for (size_t i = first; i < objects.GetCount(); ++i) {
        if (!CAnnotationManipulator::HasOnlyPenAnnotations(objects[i]))
            return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CGalleryItemFileHelper::ExtractTextFromFile(const COrvanFilePath& package, CAtlString& text)
{
    CAnnotationArray objects;
    const HRESULT found = GalleryItemContentTextObject(package, objects);
    if (FAILED(found))
        return found;
    // text is assigned only after the property was read, so a failure leaves the caller's string
    // alone.
    CStringProp property { PROPERTYID(27) };
    const HRESULT read = objects[0]->GetProperty(&property);
    if (FAILED(read))
        return read;
    text = property.m_Value;
    return S_OK;
}

HRESULT CGalleryItemFileHelper::ExtractFontFromFile(const COrvanFilePath& package, CAtlString& html)
{
    CAnnotationArray objects;
    const HRESULT found = GalleryItemContentTextObject(package, objects);
    if (FAILED(found))
        return found;
    CTextPropertiesPtr property;
    const HRESULT read = objects[0]->GetProperty(&property);
    if (FAILED(read))
        return read;
    // The text hands out a copy of its own.
    const std::unique_ptr<CTextProperties> owned(property.m_pTextProperties);
    if (!owned)
        return E_INVALIDARG;
    html = owned->GetHTMLText();
    return S_OK;
}

HRESULT CGalleryItemFileHelper::ExtractImageFromFile(
    const COrvanFilePath& package, COrvanFilePath& file, ITempFileManager* workingSet)
{
    return GalleryItemContentMediaFile(
        package, file, workingSet, eGalleryItemTypeImage, ANNOTATION_RASTERIMAGE);
}

HRESULT CGalleryItemFileHelper::ExtractFLVFromFile(
    const COrvanFilePath& package, COrvanFilePath& file, ITempFileManager* workingSet)
{
    return GalleryItemContentMediaFile(
        package, file, workingSet, eGalleryItemTypeFlashVideo, ANNOTATION_VIDEO);
}

HRESULT CGalleryItemFileHelper::ExtractSWFFromFile(
    const COrvanFilePath& package, COrvanFilePath& file, ITempFileManager* workingSet)
{
    return GalleryItemContentMediaFile(package, file, workingSet, eGalleryItemTypeFlash, ANNOTATION_FLASH);
}

HRESULT CGalleryItemFileHelper::ExtractSoundFromFile(
    const COrvanFilePath& package, CAtlString& token, const boost::shared_ptr<ITempFileManager>& workingSet)
{
    CAtlString base = package.GetFileName();
    // "bell.galleryitem" becomes "bell". A name that starts with the extension has cut == 0 and is
    // kept whole, as cutting would leave nothing.
    const int cut = base.Find(L".galleryitem");
    if (cut > 0)
        base = base.Left(cut);
    // The package's name only names the file: one that would not make a
    // plain name gets a fixed one.
    if (!IsPlainFileName(base + L".mp3"))
        base = L"sound";
    // This already creates an empty file on disk, so each later way out has to delete it. When it
    // cannot be created, the result is S_OK with token untouched, the same as for a package
    // without sound.
    const COrvanFilePath sound = GalleryItemNewTempFile(base, CAtlString(L".mp3"));
    if (sound.IsEmptyPath())
        return S_OK;
    // A package without a sound is not an error: the empty temporary file is removed and token
    // keeps its value.
    if (!CZipHelper::GetFirstSoundFileFromZip(package, sound)) {
        CFileManipulator::DeleteFile(sound);
        return S_OK;
    }
    if (!sound.FileExists())
        return E_INVALIDARG;
    // Without a working set the sound is extracted and thrown away, and token stays as it was.
    if (workingSet)
        workingSet->CopyFileToWorkingSet(sound, sound.GetBaseFileName(), token);
    // The working set holds its own copy now.
    CFileManipulator::DeleteFile(sound);
    return S_OK;
}

// Lets a caller with eight separate arrays use GalleryItemCollectFiles, which works on one set of
// lists. A null object succeeds and changes nothing.
HRESULT CGalleryItemFileHelper::ExtractDependentFilesToFolder(IAnnotation4Base* object,
    const COrvanDirectoryPath& folder, COrvanFilePathArray& pictures, COrvanFilePathArray& sounds,
    COrvanFilePathArray& flash, COrvanFilePathArray& videos, COrvanFilePathArray& attachments,
    COrvanFilePathArray& models3D, COrvanFilePathArray& htmlFolders, COrvanFilePathArray& objectMetadata)
{
    if (!object)
        return S_OK;
    // This table and inner below must name the lists in the same order, because they are matched
    // by index alone.
    COrvanFilePathArray* const outputs[]
        = { &pictures, &sounds, &flash, &videos, &attachments, &models3D, &htmlFolders, &objectMetadata };
    GalleryItemFileLists lists;
    COrvanFilePathArray* const inner[] = { &lists.pictures, &lists.sounds, &lists.flash, &lists.videos,
        &lists.attachments, &lists.models3D, &lists.htmlFolders, &lists.objectMetadata };
    // The collector starts from the caller's entries, so new ones land behind them and can be told
    // apart by index.
    for (size_t i = 0; i < 8; ++i)
        inner[i]->Copy(*outputs[i]);
    GalleryItemFileLists copies;
    GalleryItemCopied copied;
    // copies and copied are needed for the call but not passed on: the caller gets the source
    // entries, not the paths inside the folder.
    const HRESULT result = GalleryItemCollectFiles(object, folder, lists, copies, copied);
    for (size_t i = 0; i < 8; ++i) {
        // The count is read once, before anything is added. With 2 pictures at the start and 5
        // afterwards, entries 2, 3 and 4 are appended. This happens on failure too, so entries
        // found before the error reach the caller.
        for (size_t j = outputs[i]->GetCount(); j < inner[i]->GetCount(); ++j)
            outputs[i]->Add((*inner[i])[j]);
    }
    return result;
}
