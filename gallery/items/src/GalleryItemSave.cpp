// Packages written from a page or from one object. Everything is gathered
// in a working folder and zipped to a new name beside the target, which is
// replaced only by a complete package.

#include "AnnotationTypes.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CStringProp.h"
#include "CZipHelper.h"
#include "GXBrushConfigure.h"
#include "GXImage.h"
#include "GalleryItemFiles.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Parent.h"
#include "IORVANXMLWriter.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"

#include <unistd.h>

namespace {

// Written as the format by a full page save; the save of a single object takes its format from the
// object instead.
const wchar_t kSaveTemplateFormat[]
    = L"application/x-orvanco-galleryitem;x-original-type=image/xml+svg;x-orvanco-scrivlet-page=template";

// A working folder the save made itself goes once the package is zipped;
// the caller's stays.
class GalleryItemSaveFolder {
public:
    // A non-empty given path is used and created if missing; otherwise a new folder is made and
    // its lock descriptor lands in m_lock. The result of the creation is not looked at here, so
    // callers ask IsValid() before writing anything.
    explicit GalleryItemSaveFolder(COrvanDirectoryPath* given)
    {
        if (given && !given->IsEmptyPath()) {
            m_folder = *given;
            if (!m_folder.DirectoryExists())
                CDirectoryManipulator::CreateDirectory(m_folder);
        } else {
            m_folder = GalleryItemNewWorkFolder(m_lock);
            // Ownership is claimed only when a folder was really made, so the destructor has no
            // empty path to remove.
            m_own = !m_folder.IsEmptyPath();
        }
    }
    // Runs on every way out of a save, early failures included. The descriptor is closed last, so
    // it stays open until the folder's contents are gone.
    ~GalleryItemSaveFolder()
    {
        if (m_own)
            CDirectoryManipulator::RemoveDirectoryAndContents(m_folder);
        if (m_lock >= 0)
            ::close(m_lock);
    }
    // A copy would remove the same folder and close the same descriptor a second time.
    GalleryItemSaveFolder(const GalleryItemSaveFolder&) = delete;
    GalleryItemSaveFolder& operator=(const GalleryItemSaveFolder&) = delete;

    bool IsValid() const { return !m_folder.IsEmptyPath() && m_folder.DirectoryExists(); }
    const COrvanDirectoryPath& Path() const { return m_folder; }
    COrvanFilePath File(const wchar_t* name) const { return m_folder.CreateFilePath(CAtlString(name)); }

private:
    COrvanDirectoryPath m_folder;
    bool m_own = false;
    // -1 means no descriptor is held, which stays so when the caller gave the folder.
    int m_lock = -1;
};

// "file://attachments/<name>" and the name, for each attachment copied.
void GalleryItemSaveAttachments(
    const COrvanFilePathArray& copies, CAtlArray<CAtlString>& references, CAtlArray<CAtlString>& descriptions)
{
    for (size_t i = 0; i < copies.GetCount(); ++i) {
        const CAtlString name = copies[i].GetFileName();
        descriptions.Add(name);
        references.Add(CAtlString(L"file://attachments/") + name);
    }
}

bool GalleryItemSaveManifest(
    const COrvanFilePath& manifest, const COrvanFilePath& page, const GalleryItemFileLists& copies)
{
    CAtlArray<COrvanFilePath> pages;
    pages.Add(page);
    CAtlArray<CAtlString> references;
    CAtlArray<CAtlString> descriptions;
    GalleryItemSaveAttachments(copies.attachments, references, descriptions);
    // The empty arrays and maps stand for manifest parts that these saves do not fill.
    return CGalleryItemFileHelper::WriteManifestXml(manifest, pages, copies.pictures, copies.sounds,
        references, descriptions, copies.flash, copies.videos, copies.objectMetadata,
        CAtlArray<COrvanFilePath>(), copies.models3D, copies.htmlFolders, CAtlMap<CAtlString, CAtlString>(),
        CAtlMap<CAtlString, CAtlString>(), CAtlArray<CAtlString>(), CAtlArray<CAtlString>(),
        CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>>());
}

// The preview pointer carries two answers. Null asks for the compact package, without preview,
// metadata or, usually, a manifest. A pointer to an empty shared_ptr still asks for the full
// package, just without preview.png.
HRESULT GalleryItemSavePage(const COrvanFilePath& target, const CAtlStringA& pageSvg,
    CAnnotationArray& objects, const boost::shared_ptr<GXImage>* preview, const GXBrushConfigure& background,
    COrvanDirectoryPath* workFolder)
{
    // Declared first, so it is destroyed last and the folder outlives everything that writes into
    // it.
    GalleryItemSaveFolder folder(workFolder);
    if (!folder.IsValid())
        return E_FAIL;
    const COrvanFilePath page = folder.File(L"page0.svg");
    if (FAILED(CFileManipulator::WriteAsciiStringToFile(page, pageSvg.GetString(), pageSvg.GetLength())))
        return E_FAIL;
    if (preview && *preview)
        OrvanDrawImageHelper::OrvanDrawImageSave(*preview, folder.File(L"preview.png").GetFilePathString());

    // One set of lists serves all objects of the page, so the single manifest below covers the
    // files of the whole page.
    GalleryItemFileLists lists;
    GalleryItemFileLists copies;
    GalleryItemCopied copied;
    if (background.m_BrushType == GXBrushConfigure::Texture)
        lists.pictures.Add(background.m_TextureBrush.GetPathToTempFile());
    for (size_t i = 0; i < objects.GetCount(); ++i)
        GalleryItemCollectFiles(objects[i], folder.Path(), lists, copies, copied);

    // A compact package gets a manifest only if attachments were copied; a full one gets it in any
    // case.
    if (preview || !copies.attachments.IsEmpty())
        GalleryItemSaveManifest(folder.File(L"imsmanifest.xml"), page, copies);
    if (preview)
        CGalleryItemFileHelper::WriteMetadataXml(
            folder.File(L"metadata.xml"), CAtlString(kSaveTemplateFormat), CAtlString(L"\xFEFF"));
    // The result is worked out before the locals are destroyed, so zipping is over when a folder
    // made here is removed.
    return CZipHelper::ZipFolderToFile(folder.Path(), target) ? S_OK : E_FAIL;
}

// Puts the object at its place again when it goes out of scope.
class GalleryItemSaveMoved {
public:
    // Shifts the object by the given corner and remembers where it was. With the corner at (30,
    // 40), an object at 30, 40, 80, 100 goes to 0, 0, 50, 60, and a child at 35, 50, 45, 70 goes
    // to 5, 10, 15, 30.
    GalleryItemSaveMoved(IAnnotation4Base* object, float left, float top)
        : m_object(object)
    {
        // The old position must be read before the new one is set. Unless both calls succeed
        // m_moved stays false, and then nothing is put back.
        m_moved = SUCCEEDED(object->get_RawPosition(&m_left, &m_top, &m_right, &m_bottom))
            && SUCCEEDED(
                object->put_RawPosition(m_left - left, m_top - top, m_right - left, m_bottom - top, true));
    }
    ~GalleryItemSaveMoved()
    {
        // Restores the stored numbers rather than adding the corner again, which could leave float
        // rounding in the position.
        if (m_moved)
            m_object->put_RawPosition(m_left, m_top, m_right, m_bottom, true);
    }
    GalleryItemSaveMoved(const GalleryItemSaveMoved&) = delete;
    GalleryItemSaveMoved& operator=(const GalleryItemSaveMoved&) = delete;
    bool Moved() const { return m_moved; }

private:
    // Not counted, so whoever creates the guard must keep the object alive until the guard is
    // gone.
    IAnnotation4Base* m_object;
    float m_left = 0;
    float m_top = 0;
    float m_right = 0;
    float m_bottom = 0;
    bool m_moved = false;
};

// The object and its children, each moved so that the object's corner is
// the origin, in an "svg" element of the object's size.
HRESULT GalleryItemSaveParent(
    IAnnotation4Base* object, IAnnotation4Parent* parent, const COrvanFilePath& file)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, file)) || !writer)
        return E_FAIL;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    // Read before anything is moved: this one corner is the offset for the object and for its
    // children alike.
    if (FAILED(object->get_RawPosition(&left, &top, &right, &bottom)))
        return E_FAIL;
    writer->OutputXMLHeader();
    writer->startElement("svg");
    writer->WriteFloatAttribute("width", right - left);
    writer->WriteFloatAttribute("height", bottom - top);

    CAnnotationArray members;
    // The object goes in ahead of its children and is therefore written before them.
    members.Add(CComPtr<IAnnotation4Base>(object));
    const unsigned int count = parent->GetCount();
    for (unsigned int i = 0; i < count; ++i)
        members.Add(parent->GetSubAnnotationByIndex(i));
    for (size_t i = 0; i < members.GetCount(); ++i) {
        // An index that gave no child is passed over and does not fail the save.
        if (!members[i])
            continue;
        // Lives for one pass of the loop, so the object is back in place before the next one is
        // moved, and also when the save returns early.
        GalleryItemSaveMoved moved(members[i], left, top);
        // An object that could not be moved counts as failed, since it would be written at the
        // wrong place on the page.
        const HRESULT saved = moved.Moved() ? members[i]->SaveToXML(XSAVE_GALLERYITEM, writer, 0) : E_FAIL;
        // A page cut short is never packed: the save fails and the old
        // package stays.
        if (FAILED(saved)) {
            writer->Discard();
            return saved;
        }
    }
    writer->endElement("svg");
    return writer->Commit();
}

// The object's own metadata with its format text set to format; false when
// the object has none.
bool GalleryItemSaveObjectMetadata(IAnnotation4Base* object, const COrvanFilePath& metadata)
{
    CStringProp stored { PROPERTYID(75) };
    if (FAILED(object->GetProperty(&stored)))
        return false;
    if (!CFileManipulator::CopyFileTo(COrvanFilePath(stored.m_Value), metadata, false))
        return true;
    CAtlStringA text;
    if (FAILED(CFileManipulator::ReadAsciiFileIntoAsciiString(metadata, text, nullptr)) || text.IsEmpty())
        return true;
    // Each search starts where the last one ended, and a miss carries on as -1, so the one test of
    // close covers all three. In "<lom:format>abc</lom:format>" tag is 1, open 11 and close 15.
    // Looking for '>' from the tag also steps over attributes.
    const int tag = text.Find("lom:format");
    const int open = tag < 0 ? -1 : text.Find('>', tag);
    const int close = open < 0 ? -1 : text.Find("</lom:format", open);
    if (close < 0)
        return true;
    const CAtlStringA format
        = MakeUTF8StringFromUnicodeString(CGalleryItemFileHelper::GetAnnotationFormat(object));
    // Just the text between the tags: in the example above 15 - 11 - 1 = 3 characters, "abc".
    const CAtlStringA current(text.GetString() + open + 1, close - open - 1);
    if (current == format)
        return true;
    // Keeps the text up to and including '>', puts the new format in and goes on from the closing
    // tag, so the rest of the metadata survives unchanged.
    CAtlStringA changed(text.GetString(), open + 1);
    changed += format;
    changed += text.GetString() + close;
    CFileManipulator::WriteAsciiStringToFile(metadata, changed.GetString(), changed.GetLength());
    return true;
}

} // namespace

HRESULT CGalleryItemFileHelper::SavePageToGalleryItemFile(const COrvanFilePath& target,
    const CAtlStringA& pageSvg, CAnnotationArray& objects, const boost::shared_ptr<GXImage>& preview,
    const GXBrushConfigure& background, COrvanDirectoryPath* workFolder)
{
    // The address is never null, so this is the full package even if preview itself is empty.
    return GalleryItemSavePage(target, pageSvg, objects, &preview, background, workFolder);
}

HRESULT CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(const COrvanFilePath& target,
    const CAtlStringA& pageSvg, CAnnotationArray& objects, const boost::shared_ptr<GXImage>& preview,
    const GXBrushConfigure& background, COrvanDirectoryPath* workFolder)
{
    // Null selects the compact form; the preview handed in is not used.
    return GalleryItemSavePage(target, pageSvg, objects, nullptr, background, workFolder);
}

HRESULT CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(
    IAnnotation4Base* object, const COrvanFilePath& target)
{
    if (!object)
        return E_INVALIDARG;
    GalleryItemSaveFolder folder(nullptr);
    if (!folder.IsValid())
        return E_FAIL;
    const COrvanFilePath page = folder.File(L"page0.svg");
    CComPtr<IAnnotation4Parent> parent;
    // An object without this interface leaves parent null and is written by the plain SVG save
    // below.
    object->QueryInterface(UUID_IAnnotation4Parent, reinterpret_cast<void**>(&parent));
    const HRESULT written = parent
        ? GalleryItemSaveParent(object, parent, page)
        : CAnnotationManipulator::SaveAnnotationToSVGFile(object, page, XSAVE_GALLERYITEM);
    if (FAILED(written))
        return written;

    GalleryItemFileLists lists;
    GalleryItemFileLists copies;
    GalleryItemCopied copied;
    // The page is already written here, but the target is untouched until the zip step, so giving
    // up leaves the old package as it was.
    const HRESULT collected = GalleryItemCollectFiles(object, folder.Path(), lists, copies, copied);
    if (FAILED(collected))
        return collected;

    // Without an image the package is still made, only without preview.png.
    if (const boost::shared_ptr<GXImage> preview
        = CAnnotationManipulator::CreateImageForAnnotation(object, 128, 128, true))
        OrvanDrawImageHelper::OrvanDrawImageSave(preview, folder.File(L"preview.png").GetFilePathString());
    GalleryItemSaveManifest(folder.File(L"imsmanifest.xml"), page, copies);
    const COrvanFilePath metadata = folder.File(L"metadata.xml");
    // Metadata the object brings along wins; new metadata is written only if it has none.
    if (!GalleryItemSaveObjectMetadata(object, metadata))
        WriteMetadataXml(metadata, GetAnnotationFormat(object), CAtlString(L"\xFEFF"));
    return CZipHelper::ZipFolderToFile(folder.Path(), target) ? S_OK : E_FAIL;
}
