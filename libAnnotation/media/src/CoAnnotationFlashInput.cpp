/*
 * Passes user input on to the movie inside a flash annotation and turns dropped files into XML the
 * movie can read. Mouse, key and activation events become window messages on m_pFlashInterface,
 * while pen strokes take their own calls and may pass through a smoothing filter. The conversion
 * methods relate document points to movie points through m_rcBounds, the zoom and the movie size.
 * A drop depends on m_strDropState, the word last reported by the content: files are delivered at
 * once when it names a kind of data, and otherwise are parked until isFlashAreaWaitingForDrop is
 * called with a new state.
 */
#include "CoAnnotationFlash.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CGenPtr.h"
#include "CPointFilterChain.h"
#include "GXImage.h"
#include "IDragAndDropHostComponent.h"
#include "IFlashInterface.h"
#include "IORVANXMLWriter.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"

#include <cmath>
#include <cstdint>

namespace {

// These values equal the Windows messages of the same names (WM_ACTIVATE, WM_KEYDOWN and so on),
// so they must not be renumbered.
constexpr unsigned int kFlashMsgActivate = 0x0006;
constexpr unsigned int kFlashMsgKeyDown = 0x0100;
constexpr unsigned int kFlashMsgKeyUp = 0x0101;
constexpr unsigned int kFlashMsgChar = 0x0102;
constexpr unsigned int kFlashMsgMouseMove = 0x0200;
constexpr unsigned int kFlashMsgLButtonDown = 0x0201;
constexpr unsigned int kFlashMsgLButtonUp = 0x0202;
constexpr unsigned int kFlashMsgRButtonDown = 0x0204;
constexpr unsigned int kFlashMsgRButtonUp = 0x0205;

// A coordinate rounded half up, held within int (not-a-number is 0).
int CoAnnotationFlashRound(float value)
{
    // Infinities also end here as 0; only finite values are clamped to the limits below.
    if (!std::isfinite(value))
        return 0;
    // The sum is made in double because a float cannot hold 2147483647 exactly, and the range
    // tests must come before the cast: converting an out-of-range value to int is undefined. For
    // example 2.5 becomes 3.0 and gives 3.
    const double rounded = double(value) + 0.5;
    if (rounded >= 2147483647.0)
        return 2147483647;
    if (rounded <= -2147483648.0)
        return -2147483647 - 1;
    return int(rounded);
}

// Toward zero, held within int (not-a-number is 0).
int CoAnnotationFlashTruncate(float value)
{
    if (!std::isfinite(value))
        return 0;
    // The value is clamped while still a double, since the cast is undefined for anything outside
    // int. Used for drag positions: 7.9 gives 7.
    return int(std::fmax(std::fmin(double(value), 2147483647.0), -2147483648.0));
}

// y in the high word, x in the low one, sign-extended like the system's.
long CoAnnotationFlashPack(int x, int y)
{
    // The mask keeps the sign bits of a negative x out of y's half: x = -1, y = 2 packs to
    // 0x0002FFFF. Only the low 16 bits of each coordinate survive, so values outside -32768 to
    // 32767 wrap.
    const uint32_t packed = (uint32_t(y) << 16) | (uint32_t(x) & 0xFFFFu);
    // Going through int32_t makes a negative y give a negative result: x = 5, y = -1 packs to
    // 0xFFFF0005, which is returned as -65531.
    return long(int32_t(packed));
}

long CoAnnotationFlashPackPoint(PointF point)
{
    return CoAnnotationFlashPack(CoAnnotationFlashRound(point.X), CoAnnotationFlashRound(point.Y));
}

bool CoAnnotationFlashIs(const CAtlString& state, const wchar_t* word)
{
    // Case is ignored, so a state reported as "Image" matches L"image".
    return state.CompareNoCase(word) == 0;
}

// The content refers to resource files by "resources/" and the name.
CAtlStringA CoAnnotationFlashRelative(const CAtlString& folderName, const COrvanFilePath& file)
{
    return MakeUTF8StringFromUnicodeString(folderName + L"/" + file.GetFileName());
}

} // namespace

// ---- window messages ----

void CoAnnotationFlash::OnActivate(bool activate, PointF point, float zoom)
{
    // Without an interface the selection hooks below are skipped too, not just the message.
    if (!m_pFlashInterface)
        return;
    m_pFlashInterface->OnFlashWindowMessage(kFlashMsgActivate, activate ? 2 : 0,
        CoAnnotationFlashPackPoint(ConvertDocPointToFlashCoordinate(point, zoom)));
    if (activate)
        OnSelected();
    else
        OnUnselected();
}

HRESULT CoAnnotationFlash::OnMouseMove(unsigned int flags, PointF point, float zoom)
{
    // Unlike the left button handlers, a move does not mark the annotation dirty, so hovering over
    // the movie alone causes no unsaved change.
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(kFlashMsgMouseMove, flags,
            CoAnnotationFlashPackPoint(ConvertDocPointToFlashCoordinate(point, zoom)));
    return S_OK;
}

HRESULT CoAnnotationFlash::OnLButtonDown(unsigned int flags, PointF point, float zoom)
{
    // Marked even when no interface is there to receive the click, because a press may change the
    // movie's content and that cannot be seen from here.
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(kFlashMsgLButtonDown, flags,
            CoAnnotationFlashPackPoint(ConvertDocPointToFlashCoordinate(point, zoom)));
    return S_OK;
}

HRESULT CoAnnotationFlash::OnLButtonUp(unsigned int flags, PointF point, float zoom)
{
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(kFlashMsgLButtonUp, flags,
            CoAnnotationFlashPackPoint(ConvertDocPointToFlashCoordinate(point, zoom)));
    return S_OK;
}

HRESULT CoAnnotationFlash::OnRButtonDown(unsigned int flags, PointF point, float)
{
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(
            kFlashMsgRButtonDown, flags, CoAnnotationFlashPackPoint(point));
    return S_OK;
}

HRESULT CoAnnotationFlash::OnRButtonUp(unsigned int flags, PointF point, float)
{
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(kFlashMsgRButtonUp, flags, CoAnnotationFlashPackPoint(point));
    return S_OK;
}

bool CoAnnotationFlash::OnKeyDown(unsigned int key, unsigned int data, unsigned int, unsigned int)
{
    // The annotation becomes dirty and the key counts as handled whether or not an interface
    // received it.
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(kFlashMsgKeyDown, key, long(data));
    return true;
}

bool CoAnnotationFlash::OnKeyUp(unsigned int key, unsigned int data)
{
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(kFlashMsgKeyUp, key, long(data));
    return true;
}

bool CoAnnotationFlash::OnChar(tagPOINT point, unsigned int character)
{
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashWindowMessage(
            kFlashMsgChar, character, CoAnnotationFlashPack(point.x, point.y));
    return true;
}

// ---- coordinates ----

PointF CoAnnotationFlash::ConvertDocPointToFlashCoordinate(PointF point, float zoom)
{
    const RectF& r = m_rcBounds;
    PointF q(point.X * zoom, point.Y * zoom);
    UntransformAroundPoint(q, PointF((r.X + r.Width * 0.5f) * zoom, (r.Y + r.Height * 0.5f) * zoom));
    return PointF(q.X - r.X * zoom, q.Y - r.Y * zoom);
}

// Undoes the annotation's transform about the centre of its bounds, with no zoom applied. The
// point is a by-value copy, so the caller's own stays as it was.
PointF CoAnnotationFlash::UntransformPointInDocCoords(PointF point)
{
    const RectF& r = m_rcBounds;
    UntransformAroundPoint(point, PointF(r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f));
    return point;
}

// Gives a point in the movie's own units, for the pen and drag calls. Normally the scale is movie
// size over bounds size: a movie 400 wide in bounds 200 wide has scale 2, so a point 50 right of
// the left edge becomes 100. When the movie is set to no scaling, the zoom is used as the scale
// instead. The transform is undone first, in document units.
PointF CoAnnotationFlash::ConvertDocPointToFlashLocalCoordinate(tagPOINT point, float zoom)
{
    const RectF& r = m_rcBounds;
    float scaleX = zoom;
    float scaleY = zoom;
    if (!(m_pFlashInterface && m_pFlashInterface->IsScaleModeSetToNoScale())) {
        // A side of no size shows the movie at its own size.
        scaleX = r.Width > 0 ? float(m_movieSize.cx) / r.Width : 1.0f;
        scaleY = r.Height > 0 ? float(m_movieSize.cy) / r.Height : 1.0f;
    }
    const PointF q = UntransformPointInDocCoords(PointF(float(point.x), float(point.y)));
    return PointF((q.X - r.X) * scaleX, (q.Y - r.Y) * scaleY);
}

PointF CoAnnotationFlash::ConvertFlashPointToDocPoint(
    float x, float y, float zoom, bool toDocument, bool useMovieScale)
{
    const RectF& r = m_rcBounds;
    float scaleX = r.Width > 0 ? float(m_movieSize.cx) / r.Width : 1.0f;
    float scaleY = r.Height > 0 ? float(m_movieSize.cy) / r.Height : 1.0f;
    // The zoom is used as a divisor below, so a zoom of 0 falls back to the movie's scale.
    if (!useMovieScale && m_pFlashInterface && m_pFlashInterface->IsScaleModeSetToNoScale() && zoom != 0) {
        scaleX = zoom;
        scaleY = zoom;
    }
    PointF result(x / scaleX, y / scaleY);
    if (!toDocument)
        return result;
    // The point is still relative to the corner here, so the centre is half the size; the corner
    // is added only afterwards. Adding it first would turn the point about the wrong centre.
    TransformAroundPoint(result, PointF(r.Width * 0.5f, r.Height * 0.5f));
    return PointF(result.X + r.X, result.Y + r.Y);
}

// ---- pen ----

void CoAnnotationFlash::OnPenDown(tagPOINT point, const CAtlString& red, const CAtlString& green,
    const CAtlString& blue, const CAtlString& thickness, long tid, long pid, long bid, float zoom)
{
    MarkDirty();
    if (!m_pFlashInterface)
        return;
    const PointF local = ConvertDocPointToFlashLocalCoordinate(point, zoom);
    // The filter is started with the first point, but that point is sent unfiltered below.
    // Clearing the output drops whatever the start produced, so the next OnPenMove does not send
    // it again.
    if (m_bSmoothInk && m_pFilterChain) {
        m_pFilterChain->StartFilter(local.X, local.Y);
        m_pFilterChain->ClearOutputBuffer();
    }
    m_pFlashInterface->OnPenDown(local, red, green, blue, thickness, tid, pid, bid);
}

void CoAnnotationFlash::OnPenMove(tagPOINT point, long tid, long pid, long bid, float zoom)
{
    if (!m_pFlashInterface)
        return;
    const PointF local = ConvertDocPointToFlashLocalCoordinate(point, zoom);
    if (!m_bSmoothInk || !m_pFilterChain) {
        m_pFlashInterface->OnPenMove(local, tid, pid, bid);
        return;
    }
    // One input point may yield no output, one point or several, and each is sent as its own move.
    // The buffer must be cleared afterwards, or these points would be sent again with the next
    // move.
    m_pFilterChain->MoveFilter(local.X, local.Y);
    const std::vector<PointF> filtered = m_pFilterChain->GetOutputBuffer();
    for (const PointF& p : filtered)
        m_pFlashInterface->OnPenMove(p, tid, pid, bid);
    m_pFilterChain->ClearOutputBuffer();
}

void CoAnnotationFlash::OnPenUp(tagPOINT point, long tid, long pid, long bid, float zoom)
{
    MarkDirty();
    if (!m_pFlashInterface)
        return;
    const PointF local = ConvertDocPointToFlashLocalCoordinate(point, zoom);
    if (m_bSmoothInk && m_pFilterChain) {
        m_pFilterChain->EndFilter(local.X, local.Y);
        // This is a copy, so clearing the chain's buffer before the loop leaves the points intact.
        const std::vector<PointF> filtered = m_pFilterChain->GetOutputBuffer();
        m_pFilterChain->ClearOutputBuffer();
        if (!filtered.empty()) {
            // The last filtered point is kept back to serve as the pen up. With three points left,
            // the first two go out as moves and the third ends the stroke.
            for (size_t i = 0; i + 1 < filtered.size(); ++i)
                m_pFlashInterface->OnPenMove(filtered[i], tid, pid, bid);
            m_pFlashInterface->OnPenUp(filtered.back(), tid, pid, bid);
            return;
        }
    }
    // Reached without smoothing, or when the filter had nothing left to give; the unfiltered point
    // then ends the stroke, so the movie still gets its pen up.
    m_pFlashInterface->OnPenUp(local, tid, pid, bid);
}

void CoAnnotationFlash::OnPenSelect(const CAtlString& red, const CAtlString& green, const CAtlString& blue,
    const CAtlString& thickness, const CAtlString& opacity, long tid, long pid, long bid)
{
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnPenSelect(red, green, blue, thickness, opacity, tid, pid, bid);
}

void CoAnnotationFlash::OnFlashEraser(long pid, long bid)
{
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashEraser(pid, bid);
}

void CoAnnotationFlash::OnFlashNoTool(long pid, long bid)
{
    MarkDirty();
    if (m_pFlashInterface)
        m_pFlashInterface->OnFlashNoTool(pid, bid);
}

// ---- drag and drop ----

CAtlString CoAnnotationFlash::GetFlashTypeFromSVKDragType(SVK_DRAG_TYPE type)
{
    switch (type) {
    case SVK_DRAG_TEXT:
        return CAtlString(L"text");
    case SVK_DRAG_PATH:
        return CAtlString(L"path");
    case SVK_DRAG_IMAGE:
        return CAtlString(L"image");
    case SVK_DRAG_SWF:
        return CAtlString(L"swf");
    case SVK_DRAG_VIDEO:
        return CAtlString(L"video");
    case SVK_DRAG_SOUND:
        return CAtlString(L"sound");
    case SVK_DRAG_FILE:
        return CAtlString(L"file");
    default:
        return CAtlString(L"other");
    }
}

HRESULT CoAnnotationFlash::OnDragEnter(SVK_DRAG_TYPE type, const tagPOINT&, float)
{
    CGenPtr<IDragAndDropHostComponent> dnd(UUID_IDragAndDropHostComponent);
    IDragAndDropHostComponent* component = dnd.get();
    if (!component)
        return kDropPending;
    // Only the kind of drag is announced here, with the second argument left empty; the XML for
    // the files is built when they are dropped.
    component->DragDropEnter(m_nFlashID, CAtlString(), GetFlashTypeFromSVKDragType(type));
    return S_OK;
}

HRESULT CoAnnotationFlash::OnDragOver(const tagPOINT& point, float zoom)
{
    CGenPtr<IDragAndDropHostComponent> dnd(UUID_IDragAndDropHostComponent);
    IDragAndDropHostComponent* component = dnd.get();
    if (!component)
        return kDropPending;
    const PointF local = ConvertDocPointToFlashLocalCoordinate(point, zoom);
    component->DragDropOver(
        m_nFlashID, CoAnnotationFlashTruncate(local.X), CoAnnotationFlashTruncate(local.Y));
    return S_OK;
}

HRESULT CoAnnotationFlash::OnDragLeave()
{
    CGenPtr<IDragAndDropHostComponent> dnd(UUID_IDragAndDropHostComponent);
    IDragAndDropHostComponent* component = dnd.get();
    if (!component)
        return kDropPending;
    component->DragDropLeave(m_nFlashID);
    return S_OK;
}

HRESULT CoAnnotationFlash::OnDragDrop(
    SVK_DRAG_TYPE, const CAtlArray<COrvanFilePath>& files, const tagPOINT& point, float zoom)
{
    MarkDirty();
    // The drop call carries no position, so the final point is sent first as a drag over. Its
    // result is ignored, since a missing host is found again when the files are delivered.
    OnDragOver(point, zoom);
    const bool none = CoAnnotationFlashIs(m_strDropState, L"none");
    // The content can take data only once it has reported a state other than "none" or "init".
    // With "image", for instance, the files are delivered now; with "init", or before any report,
    // they are parked.
    if (m_bDropStateKnown && !none && !CoAnnotationFlashIs(m_strDropState, L"init"))
        return DropFilesOnTarget(files);

    // The content is not ready: park copies until it reports its state.
    m_bDropPending = true;
    // Copies from an earlier parked drop are deleted together with the list that names them, so
    // the list does not refer to files that are gone.
    if (!m_dropFolder.IsEmptyPath() && m_dropFolder.DirectoryExists())
        CDirectoryManipulator::RemoveAllFilesAndSubDirectories(m_dropFolder);
    m_pendingDropFiles.RemoveAll();
    if (none)
        return kDropPending;
    if (m_dropFolder.IsEmptyPath())
        return kDropPending;
    CDirectoryManipulator::CreateDirectory(m_dropFolder);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        const COrvanFilePath copy = m_dropFolder.CreateFilePath(files[i].GetFileName());
        // Copies are parked rather than the given paths, so a later delivery does not rely on the
        // originals still being there. A file that cannot be copied is left out and the rest go
        // on.
        if (CFileManipulator::CopyFileTo(files[i], copy, true))
            m_pendingDropFiles.Add(copy);
    }
    return kDropPending;
}

// Records the state the content reports and settles a parked drop. The parked files are appended
// to the caller's array, whether or not they are delivered here. The result is true when they were
// not delivered, because the state is still "init" or "none" or because delivery failed, and false
// when nothing was parked or delivery succeeded.
bool CoAnnotationFlash::isFlashAreaWaitingForDrop(CAtlString& state, CAtlArray<COrvanFilePath>& files)
{
    m_strDropState = state;
    m_bDropStateKnown = true;
    if (!m_bDropPending)
        return false;
    // Cleared before delivery, so one parked drop is handled once; a further report returns false
    // until another drop is parked.
    m_bDropPending = false;
    for (size_t i = 0; i < m_pendingDropFiles.GetCount(); ++i)
        files.Add(m_pendingDropFiles[i]);
    if (!CoAnnotationFlashIs(state, L"init") && !CoAnnotationFlashIs(state, L"none"))
        return FAILED(DropFilesOnTarget(m_pendingDropFiles));
    return true;
}

// Sends one drop call for each file, in order. It stops at the first file that cannot be converted
// and sends a drag leave, so the host is not left in the middle of a drag; files before it have
// already been delivered.
HRESULT CoAnnotationFlash::DropFilesOnTarget(const CAtlArray<COrvanFilePath>& files)
{
    CGenPtr<IDragAndDropHostComponent> dnd(UUID_IDragAndDropHostComponent);
    if (!dnd.get())
        return kDropPending;
    for (size_t i = 0; i < files.GetCount(); ++i) {
        CAtlString data;
        CAtlString type;
        const HRESULT hr = createAnnInfoForFlash(files[i], data, type);
        IDragAndDropHostComponent* component = dnd.get();
        if (FAILED(hr)) {
            if (component)
                component->DragDropLeave(m_nFlashID);
            return hr;
        }
        if (component)
            component->DragDropDrop(m_nFlashID, data, type);
    }
    return S_OK;
}

// Builds a "dnddata" element for one dropped item, with m_strDropState and not the item deciding
// what is extracted. Files the movie must open are copied to the resource folder and named by
// relative path; ink and text are written inline. The output data is set only at the end, so a
// failure leaves it untouched. A state matched by no branch yields an empty element and an empty
// type, with S_OK.
HRESULT CoAnnotationFlash::createAnnInfoForFlash(COrvanFilePath item, CAtlString& data, CAtlString& type)
{
    // Without a movie folder "resources" would name some other folder.
    const COrvanDirectoryPath folder = ResourceFolder();
    if (folder.IsEmptyPath())
        return E_FAIL;
    if (!folder.DirectoryExists())
        CDirectoryManipulator::CreateDirectory(folder);

    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return E_FAIL;
    writer->startElement("dnddata");
    const CAtlString& state = m_strDropState;
    // Names are written escaped: an item's own name may hold markup.
    const auto writePath = [&](const COrvanFilePath& file) {
        writer->WriteEscapedElementContents(
            CoAnnotationFlashRelative(m_strResourceFolderName, file).GetString());
    };

    const bool image = CoAnnotationFlashIs(state, L"image");
    const bool galleryItem = CoAnnotationFlashIs(state, L"galleryitem");
    // Both states need a picture. For "image" its path is the data itself, while for "galleryitem"
    // it is wrapped in "thumbnail" and the item's own path follows at the end.
    if (image || galleryItem) {
        const COrvanFilePath target
            = folder.CreateTempFileNameInDirectory(image ? L"droppedImage" : L"thumbnail", L".png");
        COrvanFilePath extracted;
        // A picture stored in the item is preferred, and a preview of the item is saved as PNG
        // only when there is none.
        if (SUCCEEDED(CGalleryItemFileHelper::ExtractImageFromFile(item, extracted, m_pTempFileManager))) {
            CFileManipulator::CopyFileTo(extracted, target, true);
        } else if (const boost::shared_ptr<GXImage> preview
            = CGalleryItemFileHelper::GetPreviewImageFromGalleryItemFile(item, false, 1.0f)) {
            const HRESULT hr
                = OrvanDrawImageHelper::OrvanDrawImageSave(preview, target.GetFilePathString(), L"image/png");
            if (FAILED(hr))
                return hr;
        }
        // The copy above is not checked by its result but by the file being there. With no file,
        // an "image" drop still succeeds but has no path and no type.
        if (!target.IsEmptyPath() && target.FileExists()) {
            if (image) {
                type = L"image";
                writePath(target);
            } else {
                writer->startElement("thumbnail");
                writePath(target);
                writer->endElement("thumbnail");
            }
        }
    } else if (CoAnnotationFlashIs(state, L"path")) {
        type = L"path";
        CAnnotationArray objects;
        const HRESULT hr = CGalleryItemFileHelper::ExtractInkFromFile(item, objects);
        if (FAILED(hr))
            return hr;
        for (size_t i = 0; i < objects.GetCount(); ++i)
            if (objects[i])
                objects[i]->SaveToXML(XSAVE_DEFAULT, writer, 0);
    } else if (CoAnnotationFlashIs(state, L"text")) {
        type = L"text";
        CAtlString text;
        const HRESULT hr = CGalleryItemFileHelper::ExtractTextFromFile(item, text);
        if (FAILED(hr))
            return hr;
        // Plain text is escaped, so a character such as < stays text and does not break the
        // element.
        writer->WriteEscapedElementContents(MakeUTF8StringFromUnicodeString(text).GetString());
    } else if (CoAnnotationFlashIs(state, L"htmltext")) {
        type = L"text";
        CAtlString html;
        const HRESULT hr = CGalleryItemFileHelper::ExtractFontFromFile(item, html);
        if (FAILED(hr))
            return hr;
        // The content reads the rich text as markup; UTF-8 keeps every
        // character of it.
        writer->WriteElementContents(MakeUTF8StringFromUnicodeString(html).GetString());
    } else if (CoAnnotationFlashIs(state, L"swf") || CoAnnotationFlashIs(state, L"video")) {
        const bool swf = CoAnnotationFlashIs(state, L"swf");
        COrvanFilePath extracted;
        const HRESULT hr = swf
            ? CGalleryItemFileHelper::ExtractSWFFromFile(item, extracted, m_pTempFileManager)
            : CGalleryItemFileHelper::ExtractFLVFromFile(item, extracted, m_pTempFileManager);
        if (FAILED(hr))
            return hr;
        const COrvanFilePath target = swf ? folder.CreateTempFileNameInDirectory(L"droppedFlash", L".swf")
                                          : folder.CreateTempFileNameInDirectory(L"droppedVideo", L".flv");
        // The extracted file is copied into the resource folder because the path written for the
        // movie is relative to that folder.
        CFileManipulator::CopyFileTo(extracted, target, true);
        type = swf ? L"swf" : L"video";
        writePath(target);
    }

    // Runs after the picture branch, so the thumbnail comes before the item's path. If the copy
    // fails the path is left out, but the type is still "galleryitem".
    if (galleryItem) {
        type = L"galleryitem";
        const COrvanFilePath copy
            = folder.CreateTempFileNameInDirectory(item.GetBaseFileName(), L".galleryitem");
        if (!copy.IsEmptyPath() && CFileManipulator::CopyFileTo(item, copy, false))
            writePath(copy);
    }

    writer->endElement("dnddata");
    data = MakeWideStringFromUTF8String(writer->get_output());
    return S_OK;
}
