/*
 * Turns a theme gallery item into the brush, font and background picture of a CGalleryTheme, and
 * packs a theme design page into a new item. Loading reads the item through a copy in the lesson's
 * staging area into a page made for the purpose, takes the font from the marked text object and
 * flattens the rest into the picture. Saving writes the page as SVG, then manifest, metadata and
 * preview into a scratch folder, and zips that folder. The two directions share the test for the
 * marked text object. The SVG step must precede the manifest and the preview, since it fills the
 * file lists and the background brush they use.
 */
#include "CGalleryThemeHelper.h"

#include "CBoolProp.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CFontInfoProp.h"
#include "CGalleryItemFileHelper.h"
#include "CLongProp.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CZipHelper.h"
#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXBrush.h"
#include "GXGraphicsContext.h"
#include "GalleryScratchFolder.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "IPageListModel.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"
#include "drawpagehelper.h"
#include "eGalleryItemType.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const wchar_t* const kGalleryThemeFormat = L"application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=theme";
// In pixels. The scale in CreatePreviewImage is this side divided by 800 page units, 128 / 800 =
// 0.16, so the two change together.
const int kGalleryThemePreviewSide = 128;
const unsigned kGalleryThemeMaxFreeNames = 10000;

// Tells the sample text that carries a theme's font from ordinary text. The flag starts as false,
// so a text object that does not supply the property counts as ordinary.
bool GalleryThemeIsStyleObject(IAnnotation4Base* object)
{
    if (!object || object->GetAnnotationType() != ANNOTATION_TEXT)
        return false;
    CBoolProp flag(PROPERTYID(90), false);
    object->GetProperty(&flag);
    return flag.m_Value;
}

// A theme name as a file name: the characters file systems refuse and
// control characters go; names that would climb or vanish become "Custom".
CAtlString GalleryThemeFileName(const CAtlString& name)
{
    CAtlString legal;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || c == 0x7f || wcschr(L"<>:\"/\\|?*", c))
            continue;
        legal += c;
    }
    // Tested after the filtering, since that can produce these names: "?" becomes empty and "./"
    // becomes ".", while "A/B: C" simply turns into "AB C".
    if (legal.IsEmpty() || legal == L"." || legal == L"..")
        legal = L"Custom";
    return legal;
}

// A new empty file "<base>.galleryitem", or "<base>1.galleryitem" and so on
// when taken, created exclusively in the private temporary folder.
COrvanFilePath GalleryThemeNewItemFile(const CAtlString& base)
{
    const COrvanDirectoryPath temporary = COrvanDirectoryPath::GetTempDirectoryPath();
    if (temporary.IsEmptyPath())
        return {};
    // The first try has no number, the later ones run from 1 to 9999; after that the result is an
    // empty path.
    for (unsigned n = 0; n < kGalleryThemeMaxFreeNames; ++n) {
        CAtlString name = base;
        if (n)
            name.AppendFormat(L"%u", n);
        name += L".galleryitem";
        if (!IsPlainFileName(name))
            return {};
        const COrvanFilePath file = temporary.CreateFilePath(name);
        // O_EXCL makes the test for a free name and the creation one step, so two callers cannot
        // end up with the same file. The empty file then holds the name until the zip is written.
        const int fd = ::open(file.GetFilePathStringA_UTF8().GetString(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return file;
        }
        // Only a taken name is worth another number; any other error ends the search at once.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Appends the files an object depends on to the caller's lists. The lists for videos, HTML folders
// and object metadata end with this call, so their entries do not reach the manifest.
void GalleryThemeCollect(IAnnotation4Base* object, const COrvanDirectoryPath& folder,
    COrvanFilePathArray& images, COrvanFilePathArray& sounds, COrvanFilePathArray& flash,
    COrvanFilePathArray& threeD, COrvanFilePathArray& attachments)
{
    if (!object)
        return;
    COrvanFilePathArray videos;
    COrvanFilePathArray htmlFolders;
    COrvanFilePathArray objectMetadata;
    CGalleryItemFileHelper::ExtractDependentFilesToFolder(
        object, folder, images, sounds, flash, videos, attachments, threeD, htmlFolders, objectMetadata);
}

} // namespace

// Gives an empty pointer for a null document or one without a page list, so callers need to test
// only the result.
boost::shared_ptr<IScrivPageModel> GalleryThemePage(IScrivletDocument* document, const PAGE_ID& page)
{
    if (!document)
        return {};
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    return pages ? pages->GetPageModel(page) : boost::shared_ptr<IScrivPageModel>();
}

// Null counts as not valid, so callers that remove or report invalid objects test for null first.
bool IsAnnotationValidForThemeBackground(IAnnotation4Base* object)
{
    if (!object)
        return false;
    const CAtlString format = CGalleryItemFileHelper::GetAnnotationFormat(object);
    const eGalleryItemType type = CGalleryItemFileHelper::GetGalleryItemType(format.GetString());
    if (type == eGalleryItemTypeFlash || type == eGalleryItemTypeFlashVideo || type == eGalleryItemTypeSound)
        return false;
    // The type alone does not settle it: an object of an accepted type can still have a sound or a
    // link, which the format tells.
    return !CGalleryItemFileHelper::HasSoundInAnnotation(format)
        && !CGalleryItemFileHelper::HasLinkInAnnotation(format);
}

// The result is 0 on failure too; callers judge success by the number of pages they receive.
long GetPagesFromGalleryItem(const boost::shared_ptr<ITempFileManager>& workingSet, COrvanFilePath item,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages)
{
    if (!workingSet)
        return 0;
    const COrvanDirectoryPath staging = workingSet->GetStagingAreaPath();
    if (staging.IsEmptyPath() || !CDirectoryManipulator::CreateDirectory(staging))
        return 0;
    const COrvanFilePath copy
        = staging.CreateTempFileNameInDirectory(item.GetBaseFileName(), item.GetFileExtension());
    if (copy.IsEmptyPath() || !CFileManipulator::CopyFileTo(item, copy, true))
        return 0;
    workingSet->CreateThemePagesOnFilesInStagingArea(copy, pages);
    // The staging folder is shared with the lesson's other imports: only
    // this copy goes.
    CFileManipulator::DeleteFile(copy);
    return 0;
}

bool CGalleryThemeHelper::IsThemeGalleryItem(const COrvanFilePath& item)
{
    // Not even opened unless a regular file: a FIFO would stall the read.
    struct stat status { };
    return !item.IsEmptyPath() && CFileManipulator::StatFile(item, &status) == 0 && S_ISREG(status.st_mode)
        && CGalleryItemFileHelper::GetGalleryItemType(item) == eGalleryItemTypeTheme;
}

// Fills the theme from the item by way of a page model that is not added to the lesson's page
// list. Without a document no pages are read, and the theme gets the brush and picture of an empty
// page. The result is always 0.
long CGalleryThemeHelper::LoadThemeFromGalleryItem(COrvanFilePath item, CGalleryTheme& theme)
{
    theme.NewWorkingFolder();
    // Keeps a copy of the item with the theme, under the file name LoadThemeFromScrivlet looks
    // for.
    if (!theme.m_workingFolder.IsEmptyPath())
        CFileManipulator::CopyFileTo(item, theme.m_workingFolder.CreateFilePath(L"theme.galleryitem"), true);
    theme.m_themeName = item.GetBaseFileName();

    CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
    CScrivletDocument* document = dynamic_cast<CScrivletDocument*>(theme.m_document);
    if (theme.m_document)
        GetPagesFromGalleryItem(theme.m_document->GetTempFileManager(), item, pages);
    const PAGE_ID id = theme.m_document ? theme.m_document->GetNextUniquePageID() : PAGE_ID();
    const boost::shared_ptr<CScrivPageModel> page
        = boost::make_shared<CScrivPageModel>(document, id, CAtlString(L"Theme Page"));
    if (pages.GetCount() == 1)
        page->ReadPageFromTemplateInfo(pages[0]);

    theme.m_backgroundBrush = page->GetBackgroundBrush();
    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    // The array was filled before the loop, so taking an object off the page does not shift the
    // entries still to be visited.
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        if (GalleryThemeIsStyleObject(object)) {
            CFontInfoProp font;
            // If several objects carry the mark, the last one with a readable font decides.
            if (SUCCEEDED(object->GetProperty(&font))) {
                theme.m_fontName = font.m_Value.m_Face;
                theme.m_fontColor = font.m_Value.GetFontColor();
                theme.m_themeFont = font.m_Value;
            }
            CLongProp objectId(PROPERTYID(7), -1);
            object->GetProperty(&objectId);
            // The mask keeps the low 32 bits of the identifier. The default of -1 would otherwise
            // widen to 64 set bits; masked it is 0xFFFFFFFF.
            page->RemoveFromForeground(ANNOTATION_ID(uint64_t(objectId.m_Value) & 0xFFFFFFFFu));
        } else {
            object->PutProperty(CLongProp(PROPERTYID(5), 30));
        }
    }
    // Has to follow the loop: the marked text must be off the page before the remaining objects
    // move to the protected layer, or it would show in the background picture.
    page->MoveAnnotationsToProtectedLayer();
    theme.m_backgroundPicture = page->GetProtectedNonRepeatingPattern();
    return 0;
}

// The theme's name comes from the item's file name, not from the folder.
long CGalleryThemeHelper::LoadThemeFromScrivlet(CGalleryTheme& theme, COrvanDirectoryPath folder)
{
    return LoadThemeFromGalleryItem(folder.CreateFilePath(L"theme.galleryitem"), theme);
}

// Works on the design page itself, not on a copy: objects a theme background cannot carry are gone
// from it afterwards. On failure the lists may already hold some entries.
bool SaveThemePageSVG(CGalleryTheme& theme, COrvanFilePath svgFile, const COrvanDirectoryPath& itemFolder,
    COrvanFilePathArray& images, COrvanFilePathArray& sounds, COrvanFilePathArray& flash,
    COrvanFilePathArray& threeD, COrvanFilePathArray& attachments)
{
    const boost::shared_ptr<IScrivPageModel> page = GalleryThemePage(theme.m_document, theme.m_pageId);
    if (!page)
        return false;
    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i] && !IsAnnotationValidForThemeBackground(objects[i]))
            page->RemoveFromForeground(objects[i]);

    theme.m_backgroundBrush = page->GetBackgroundBrush();
    // The texture belongs to no object, and the collecting below visits just objects and the two
    // patterns, so its picture is listed here.
    if (theme.m_backgroundBrush.GetActiveBrushType() == GXBrushConfigure::Texture)
        images.Add(theme.m_backgroundBrush.m_TextureBrush.GetPathToTempFile());

    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return false;
    // CTemplateInfo writes the XML declaration itself in flavours 0, 3 and 6; the page is written
    // in flavour 5, so the declaration is put out beforehand.
    writer->OutputXMLHeader();
    if (page->WritePageToXML(writer, XSAVE(5), 0) < 0)
        return false;
    const CAtlStringA text = writer->get_output();
    if (FAILED(
            CFileManipulator::WriteAsciiStringToFile(svgFile, text.GetString(), unsigned(text.GetLength()))))
        return false;

    // Fetched anew because the array still holds the objects removed above, whose files would
    // otherwise go into the item.
    objects.RemoveAll();
    page->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i)
        GalleryThemeCollect(objects[i], itemFolder, images, sounds, flash, threeD, attachments);
    GalleryThemeCollect(
        page->GetProtectedNonRepeatingPattern(), itemFolder, images, sounds, flash, threeD, attachments);
    GalleryThemeCollect(
        page->GetProtectedRepeatingPattern(), itemFolder, images, sounds, flash, threeD, attachments);
    return true;
}

// Paints with the theme's background brush as SaveThemePageSVG left it, so it runs after that.
// Without a page the picture shows just the brush.
void CreatePreviewImage(COrvanFilePath file, CGalleryTheme& theme)
{
    const boost::shared_ptr<IScrivPageModel> page = GalleryThemePage(theme.m_document, theme.m_pageId);
    GXBackingStore store(kGalleryThemePreviewSide, kGalleryThemePreviewSide, false);
    const boost::shared_ptr<GXGraphicsContext> context = store.GetGraphics();
    if (!context)
        return;
    const float side = float(kGalleryThemePreviewSide);
    theme.m_backgroundBrush.SetBoundingBox(RectF(0, 0, side, side));
    std::unique_ptr<GXBrush> brush(theme.m_backgroundBrush.GetBrush(255, context->NeedHandleFlip(), nullptr));
    // Filled before the scaling, while units are still pixels; afterwards a side of 128 would
    // cover only about 20 pixels (128 x 0.16).
    if (brush)
        context->FillRectangle(brush.get(), RectF(0, 0, side, side));
    // 800 page units across the 128 pixels.
    context->ScaleTransform(0.16f, 0.16f);
    context->SetSmoothingMode(GXSmoothingModeNone);
    if (page) {
        CRect area(0, 0, kGalleryThemePreviewSide, kGalleryThemePreviewSide);
        // The protected layer goes first so that the page's objects lie over it.
        DrawProtectedLayerHelper(context, area, page->GetProtectedNonRepeatingPattern(),
            page->GetProtectedRepeatingPattern(), true, CRect());
        CAnnotationArray objects;
        page->GetAnnotationArray(objects);
        for (size_t i = 0; i < objects.GetCount(); ++i)
            if (objects[i] && !GalleryThemeIsStyleObject(objects[i]))
                objects[i]->DrawAnnotation(context, static_cast<tagRECT*>(nullptr), true, 1.0f);
    }
    if (const boost::shared_ptr<GXBitmap> picture = store.GetOneTimeReadOnlyBitmap())
        picture->Save(file.GetFilePathString(), nullptr);
}

// Returns the path of a new item in the temporary folder, which is then the caller's to move or
// delete, or an empty path on failure.
COrvanFilePath CGalleryThemeHelper::CreateNewGalleryThemeObject(CGalleryTheme& theme)
{
    // A folder of this call's own: the zip takes everything in it.
    GalleryScratchFolder work("orvangallery");
    if (!work.IsValid())
        return {};
    const COrvanDirectoryPath& folder = work.GetPath();

    COrvanFilePathArray images, sounds, flash, threeD, attachments;
    const COrvanFilePath svg = folder.CreateFilePath(L"page0.svg");
    // Comes first because it fills the lists the manifest is written from.
    if (!SaveThemePageSVG(theme, svg, folder, images, sounds, flash, threeD, attachments))
        return {};

    CAtlArray<COrvanFilePath> pageList;
    pageList.Add(svg);
    CAtlArray<CAtlString> attachmentNames, attachmentDescriptions, groupIds, groupTitles;
    CAtlArray<COrvanFilePath> none;
    CAtlMap<CAtlString, CAtlString> noThemes;
    CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>> noGroups;
    // A theme lists its 3-D files where other items list videos.
    if (!CGalleryItemFileHelper::WriteManifestXml(folder.CreateFilePath(L"imsmanifest.xml"), pageList, images,
            sounds, attachmentNames, attachmentDescriptions, flash, threeD, none, none, none, none, noThemes,
            noThemes, groupIds, groupTitles, noGroups))
        return {};
    const COrvanFilePath metadata = folder.CreateFilePath(L"metadata.xml");
    CGalleryItemFileHelper::WriteMetadataXml(
        metadata, CAtlString(kGalleryThemeFormat), CAtlString(L"\uFEFF"));
    // The result of the writing is not looked at; the presence of the file decides.
    if (!metadata.FileExists())
        return {};
    CreatePreviewImage(folder.CreateFilePath(L"preview.png"), theme);

    // Set in the theme itself, so the caller sees the name too; the fallback in
    // GalleryThemeFileName changes just the file name.
    if (theme.m_themeName.IsEmpty())
        theme.m_themeName = L"Custom";
    // Created outside the work folder, so the zip does not take in its own output.
    const COrvanFilePath item = GalleryThemeNewItemFile(GalleryThemeFileName(theme.m_themeName));
    if (item.IsEmptyPath())
        return {};
    if (!CZipHelper::ZipFolderToFile(folder, item)) {
        // The file has existed since its name was reserved, so a failed zip must remove it or an
        // unusable item would stay behind.
        CFileManipulator::DeleteFile(item);
        return {};
    }
    return item;
}
