// Gallery-item packages made of what a converter holds: one outside file,
// a prepared object or a page description each.

#include "CAnnotationManipulator.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CFontInfo.h"
#include "CGalleryItemFileHelper.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CZipHelper.h"
#include "FlashHeader.h"
#include "GXImage.h"
#include "GalleryScratchFolder.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "OrvanDrawImageHelper.h"
#include "externaldataconverter.h"
#include "xmlpage.h"

#include <QString>
#include <algorithm>

namespace {

// The bytes are copied into the returned string while the temporary UTF-8 buffer still lives; a
// bare pointer into it would dangle after this statement.
CAtlStringA ExternalDataPackageUtf8(const CAtlString& text)
{
    return CAtlStringA(QString(text).toUtf8().constData());
}

// A page file holding one element of the given size; the writer is handed
// over open inside "svg" and the page is put in place when it returns.
template <typename Body>
void ExternalDataPackageWritePage(const COrvanFilePath& page, long width, long height, Body body)
{
    CComPtr<IORVANXMLWriter> writer;
    // Without a writer nothing is written and body is not called.
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, page)) || !writer)
        return;
    writer->OutputXMLHeader();
    writer->startElement("svg");
    // The size goes in before body runs, since attributes belong to the start tag and body opens
    // child elements. Body has to close whatever it opens, because the next call ends "svg".
    writer->WriteLongAttribute("width", width);
    writer->WriteLongAttribute("height", height);
    body(writer.p);
    writer->endElement("svg");
    writer->Commit();
}

} // namespace

// A null object writes neither file, so ConvertToOrvanGalleryFile can pass on a link text that
// could not be made without testing it first.
void WriteAnnotationSvgAndThumbnail(
    IAnnotation4Base* object, const COrvanFilePath& thumbnail, const COrvanFilePath& page)
{
    if (!object)
        return;
    CAnnotationManipulator::CreateAnnotationThumbnail(object, thumbnail, 128, 128);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    object->get_RawPosition(&x1, &y1, &x2, &y2);
    // The page is as large as the object's raw rectangle with fractions cut off: x from 10.5 to
    // 110.9 is 100.4 wide and gives a width of 100.
    ExternalDataPackageWritePage(page, long(x2 - x1), long(y2 - y1),
        [&](IORVANXMLWriter* writer) { object->SaveToXML(XSAVE_DEFAULT, writer, 0); });
}

// The movie starts at 0,0 and takes the size of the page, so both cover the same area. The href is
// relative to the item's top folder, such as "flash/flash1/a.swf".
void WriteFlashSVGAndThumbnail(
    CSize size, const CAtlStringA& href, const COrvanFilePath&, const COrvanFilePath& page)
{
    ExternalDataPackageWritePage(page, size.cx, size.cy, [&](IORVANXMLWriter* writer) {
        writer->startElement("flash");
        writer->WriteLongAttribute("x", 0);
        writer->WriteLongAttribute("y", 0);
        writer->WriteLongAttribute("width", size.cx);
        writer->WriteLongAttribute("height", size.cy);
        writer->WriteTextAttribute("xlink:href", href.GetString());
        writer->endElement("flash");
    });
}

// Page and element both take the size the decoded image reports, so the picture fills its page. A
// null image writes neither page nor preview.
void WriteImageSvgAndThumbnail(const boost::shared_ptr<GXImage>& image, CAtlStringA href,
    const COrvanFilePath& thumbnail, const COrvanFilePath& page, const CAtlString& soundToken)
{
    if (!image)
        return;
    OrvanDrawImageHelper::ShrinkToFile(image, thumbnail, 128, 128);
    const long w = long(image->GetWidth());
    const long h = long(image->GetHeight());
    ExternalDataPackageWritePage(page, w, h, [&](IORVANXMLWriter* writer) {
        writer->startElement("image");
        // An empty token means a picture without sound; only the sound case of
        // ConvertToOrvanGalleryFile passes a filled one.
        if (!soundToken.IsEmpty()) {
            writer->WriteTextAttribute("soundtoken", ExternalDataPackageUtf8(soundToken).GetString());
            writer->WriteLongAttribute("soundlaunch", 1);
        }
        writer->WriteLongAttribute("x", 0);
        writer->WriteLongAttribute("y", 0);
        writer->WriteLongAttribute("width", w);
        writer->WriteLongAttribute("height", h);
        writer->WriteTextAttribute("xlink:href", href.GetString());
        writer->endElement("image");
    });
}

// Builds the item as a folder tree and zips it at the end. It returns 0 on success and the
// negative E_FAIL otherwise, so GetGalleryFiles can test for >= 0. Whatever the folder held before
// is lost, and with copy false the source goes too, but only after the zip is written.
int CExternalDataConverter::ConvertToOrvanGalleryFile(const COrvanDirectoryPath& folder,
    const COrvanFilePath& source, const COrvanFilePath& galleryItem, bool copy)
{
    if (folder.IsEmptyPath() || source.IsEmptyPath() || galleryItem.IsEmptyPath())
        return E_FAIL;
    // The folder is emptied first: a source inside it would be lost.
    if (folder.DirectoryExists() && folder.ContainsRealPath(source))
        return E_FAIL;
    // GetGalleryFiles uses one folder for many items in turn, and the zip is made from the whole
    // folder; files left from the last item would end up in the next one.
    CDirectoryManipulator::CreateDirectory(folder);
    CDirectoryManipulator::RemoveAllFilesAndSubDirectories(folder);
    const COrvanFilePath page = folder.CreateFilePath(L"page0.svg");
    const COrvanFilePath preview = folder.CreateFilePath(L"preview.png");
    // The cases below add their files to the list of their kind, and the manifest is written from
    // these lists. The containers that stay empty fill the arguments for which this converter has
    // nothing.
    CAtlArray<COrvanFilePath> pages, pictures, sounds, flash, videos, none;
    CAtlArray<CAtlString> attachments, descriptions, noText;
    CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>> noGroups;
    const CAtlMap<CAtlString, CAtlString> noMap;
    pages.Add(page);
    CAtlString format;
    // The kind picks the case below; the format text filled in here goes into metadata.xml at the
    // end.
    const int kind = GetFormatFromFile(source, format);

    // Creates a folder one or two levels below the item folder and returns its path: "images" with
    // nullptr gives "images", "flash" with "flash1" gives "flash/flash1".
    const auto subfolder = [&](const wchar_t* first, const wchar_t* second) {
        COrvanDirectoryPath path = folder;
        path.AddDirectoryToPath(first);
        if (second)
            path.AddDirectoryToPath(second);
        CDirectoryManipulator::CreateDirectory(path);
        return path;
    };
    // The source is always copied in: a move would lose the user's file when
    // a later step fails. It goes at the end, once the item is written.
    const auto place = [&](const COrvanFilePath& target) {
        // An empty target counts as a failed copy, so the item is given up instead of being packed
        // without its file.
        return !target.IsEmptyPath() && CFileManipulator::CopyFileTo(source, target, true);
    };
    // A failed copy or save clears this flag, and the && chains at the end then skip manifest,
    // metadata and zip.
    bool written = true;
    CComPtr<IAnnotation4Base> linkText;
    CAtlString link;
    switch (kind) {
    // This kind keeps its file as it is; the copy is decoded only for the page size and the
    // preview. The href uses the name the copy was given, for example "images/a.jpg".
    case 0: {
        const COrvanDirectoryPath images = subfolder(L"images", nullptr);
        const COrvanFilePath target
            = images.CreateTempFileNameInDirectory(source.GetBaseFileName(), source.GetFileExtension());
        pictures.Add(target);
        written = place(target);
        boost::shared_ptr<GXImage> image;
        if (written)
            OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, target);
        WriteImageSvgAndThumbnail(
            image, ExternalDataPackageUtf8(L"images/" + target.GetFileName()), preview, page, CAtlString());
        break;
    }
    // These kinds are saved anew as PNG, so the picture is decoded from the source itself and no
    // copy of the source goes into the item.
    case 1:
    case 2: {
        const COrvanDirectoryPath images = subfolder(L"images", nullptr);
        const COrvanFilePath target = images.CreateTempFileNameInDirectory(source.GetBaseFileName(), L".png");
        pictures.Add(target);
        boost::shared_ptr<GXImage> image;
        OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, source);
        // The save must report success and the file must be there. The page is written only after
        // that, so its href has a file to point to.
        written = !target.IsEmptyPath()
            && SUCCEEDED(
                OrvanDrawImageHelper::OrvanDrawImageSave(image, target.GetFilePathString(), L"image/png"))
            && target.FileExists();
        if (written)
            WriteImageSvgAndThumbnail(image, ExternalDataPackageUtf8(L"images/" + target.GetFileName()),
                preview, page, CAtlString());
        break;
    }
    // The sound lies under "sounds/", and the page needs something to show for it: the converter's
    // sound picture if it has one, else a text with the file name. Both carry the token, for
    // example "sounds/song.mp3".
    case 3: {
        const COrvanDirectoryPath soundFolder = subfolder(L"sounds", nullptr);
        const COrvanFilePath target
            = soundFolder.CreateTempFileNameInDirectory(source.GetBaseFileName(), L".mp3");
        written = place(target);
        sounds.Add(target);
        const CAtlString token = L"sounds/" + target.GetFileName();
        if (m_soundPicture) {
            const COrvanDirectoryPath images = subfolder(L"images", nullptr);
            const COrvanFilePath picture = images.CreateTempFileNameInDirectory(L"soundimage", L".png");
            pictures.Add(picture);
            written = written && !picture.IsEmptyPath()
                && SUCCEEDED(OrvanDrawImageHelper::OrvanDrawImageSave(
                    m_soundPicture, picture.GetFilePathString(), L"image/png"));
            WriteImageSvgAndThumbnail(m_soundPicture,
                ExternalDataPackageUtf8(L"images/" + picture.GetFileName()), preview, page, token);
        } else {
            CFontInfo font(CAtlString(L"Times New Roman"), 0, 20, false, false, false, 0);
            CAtlString name = source.GetFileName();
            CComPtr<IAnnotation4Base> text
                = CTextHelper::CreateTextAnnotation(name, &font, nullptr, 800, 400, true);
            if (text) {
                // The sound is set before the text is written to the page, since SaveToXML stores
                // the object as it stands at that moment.
                CStringProp sound(PROPERTYID(12), token);
                text->PutProperty(sound);
                WriteAnnotationSvgAndThumbnail(text, preview, page);
            }
        }
        break;
    }
    case 4: {
        const COrvanDirectoryPath videoFolder = subfolder(L"videos", nullptr);
        const COrvanFilePath target
            = videoFolder.CreateTempFileNameInDirectory(source.GetBaseFileName(), source.GetFileExtension());
        written = place(target);
        videos.Add(target);
        const CSize size = CalculateSizeOfFlashMovie(target);
        // The movie's size is used with a lower bound for each side: 320 by 50 becomes 320 by 75,
        // and 0 by 0 becomes 100 by 75.
        const long w = std::max<long>(100, size.cx);
        const long h = std::max<long>(75, size.cy);
        const CAtlStringA href = ExternalDataPackageUtf8(L"videos/" + target.GetFileName());
        ExternalDataPackageWritePage(page, w, h, [&](IORVANXMLWriter* writer) {
            writer->startElement("video");
            writer->WriteLongAttribute("x", 0);
            writer->WriteLongAttribute("y", 0);
            writer->WriteLongAttribute("width", w);
            writer->WriteLongAttribute("height", h);
            writer->WriteTextAttribute("type", "video/x-flv");
            writer->WriteTextAttribute("xlink:href", href.GetString());
            writer->endElement("video");
        });
        break;
    }
    case 5: {
        // The movie lies one folder below "flash", which is the layout
        // CTempFileManager::InitializeFrom95ZipFile searches for "*.swf" files.
        const COrvanDirectoryPath movies = subfolder(L"flash", L"flash1");
        const COrvanFilePath target = movies.CreateTempFileNameInDirectory(source.GetBaseFileName(), L".swf");
        written = place(target);
        flash.Add(target);
        WriteFlashSVGAndThumbnail(CalculateSizeOfFlashMovie(target),
            ExternalDataPackageUtf8(L"flash/flash1/" + target.GetFileName()), preview, page);
        break;
    }
    case 6:
        // Only the address goes into the item.
        link = CFileManipulator::ResolveURLShortcut(source);
        break;
    // The file travels under its own name, which cannot clash because the folder was just emptied.
    // Attachments and descriptions are filled in step, one entry each.
    default: {
        const COrvanDirectoryPath attached = subfolder(L"attachments", nullptr);
        const COrvanFilePath target = attached.CreateFilePath(source.GetFileName());
        written = place(target);
        link = L"file://attachments/" + target.GetFileName();
        attachments.Add(L"attachments/" + target.GetFileName());
        descriptions.Add(target.GetFileName());
        break;
    }
    }
    if (kind == 6 || kind == 7) {
        // Attach takes over the reference that comes with the raw pointer; plain assignment would
        // add a second one that nobody releases.
        IAnnotation4Base* made = nullptr;
        CAnnotationManipulator::CreateTextAnnotationForLink(
            link, source.GetBaseFileName(), m_workingSet.get(), &made, 20);
        linkText.Attach(made);
        WriteAnnotationSvgAndThumbnail(linkText, preview, page);
    }
    // Manifest and metadata must lie in the folder before it is zipped, and && stops at the first
    // failure, so a half-filled folder is not packed.
    written = written
        && CGalleryItemFileHelper::WriteManifestXml(folder.CreateFilePath(L"imsmanifest.xml"), pages,
            pictures, sounds, attachments, descriptions, flash, videos, none, none, none, none, noMap, noMap,
            noText, noText, noGroups);
    written = written
        && SUCCEEDED(CGalleryItemFileHelper::WriteMetadataXml(
            folder.CreateFilePath(L"metadata.xml"), format, CAtlString(L"\xFEFF")))
        && CZipHelper::ZipFolderToFile(folder, galleryItem);
    if (!written)
        return E_FAIL;
    // Only here is the item complete, so only here may the source go.
    if (!copy)
        CFileManipulator::DeleteFile(source);
    return 0;
}

// Collects items from prepared objects, page descriptions and staged files, in that order. An
// object, page or file that cannot be saved is passed over and the call still returns S_OK, so the
// list can be shorter than the input; a staged media file makes the call fail.
HRESULT CExternalDataConverter::GetGalleryFiles(CAtlArray<COrvanFilePath>& galleryItems)
{
    // Only items written in full are this converter's: a free name it could
    // not write may be taken by another converter of the lesson.
    const auto packed = [&](const COrvanFilePath& item) {
        galleryItems.Add(item);
        m_packedItems.Add(item);
    };
    for (size_t i = 0; i < m_objects.GetCount(); ++i) {
        const COrvanFilePath item = ClaimStagedName(L"clipboard", L".galleryitem");
        // Tested from left to right: without a name or an object the saver is not called, and a
        // negative result keeps the item off both lists.
        if (!item.IsEmptyPath() && m_objects[i]
            && CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(m_objects[i], item) >= 0)
            packed(item);
    }
    for (size_t i = 0; i < m_pages.GetCount(); ++i) {
        const COrvanFilePath item = ClaimStagedName(L"clipboard", L".galleryitem");
        if (!item.IsEmptyPath() && m_pages[i]
            && m_pages[i]->SavePageToGalleryItemFile(item, COrvanDirectoryPath()) >= 0)
            packed(item);
    }
    // Staged files with these extensions are handed on as they are. They do not enter
    // m_packedItems, since this converter did not write them.
    static const wchar_t* const ExternalDataPackageKept[]
        = { L".galleryitem", L".gallery", L".scrivlet", L".zwi", L".zwc", L".zwk", L".zwt" };
    static const wchar_t* const ExternalDataPackageMedia[] = { L".wmv", L".wav", L".mov", L".mpe", L".flv",
        L".mp3", L".au", L".avi", L".mpg", L".mpeg", L".asf", L".mp4", L".aif", L".aiff" };
    for (size_t i = 0; i < m_stagedFiles.GetCount(); ++i) {
        const COrvanFilePath& file = m_stagedFiles[i];
        CAtlString extension = file.GetFileExtension();
        // The tables are compared exactly, so ".MP3" has to become ".mp3" first.
        extension.MakeLower();
        const auto among = [&](const wchar_t* const* first, const wchar_t* const* last) {
            return std::any_of(first, last, [&](const wchar_t* e) { return extension == e; });
        };
        if (among(std::begin(ExternalDataPackageKept), std::end(ExternalDataPackageKept))) {
            galleryItems.Add(file);
            continue;
        }
        // One media file ends the whole call; items added before it stay in the caller's list.
        if (among(std::begin(ExternalDataPackageMedia), std::end(ExternalDataPackageMedia)))
            return E_FAIL;
        // Packing empties its folder: never one the user may own, such as a
        // "ziptemp" in the host's folder.
        if (!m_packingFolder)
            m_packingFolder.reset(new GalleryScratchFolder("orvanpacking"));
        // The loop goes on without a usable folder, as later files may be of the kind that needs
        // no packing.
        if (!m_packingFolder->IsValid())
            continue;
        const COrvanFilePath item = ClaimStagedName(file.GetBaseFileName(), L".galleryitem");
        // With copy false the staged file is deleted once its item is written; if packing fails it
        // stays.
        if (!item.IsEmptyPath()
            && ConvertToOrvanGalleryFile(m_packingFolder->GetPath(), file, item, false) >= 0)
            packed(item);
    }
    return S_OK;
}
