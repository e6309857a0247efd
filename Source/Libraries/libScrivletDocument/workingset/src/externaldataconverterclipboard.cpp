// The converter's clipboard readings: the host's clipboard is asked for the
// formats the converter knows, in a fixed order, and the first one present
// becomes prepared page objects or staged files. Clipboard text comes from
// other programs and is parsed under the parse guard.

#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CDirectoryManipulator.h"
#include "CTiXmlParseGuard.h"
#include "CToolManager.h"
#include "GXImage.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4Parent.h"
#include "ICrossPlatformClipboard.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"
#include "externaldataconverter.h"
#include "tempfilemanager.h"

#include <cmath>
#include <cstdlib>
#include <tinyxml.h>

namespace {

constexpr int ExternalDataConverterCompassType = 34;

// A coordinate of a positioned file: missing or not finite gives 0.
float ExternalDataConverterCoordinate(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    if (!text)
        return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // "12px" gives 12, since strtod stops at the first foreign character. "abc" moves the end
    // pointer nowhere and gives 0, as do "nan" and "1e400", which is read as infinite.
    return end != text && std::isfinite(value) && std::fabs(value) < 1e9 ? float(value) : 0;
}

// Success includes a root element, so callers can use RootElement without a test of their own.
bool ExternalDataConverterParse(TiXmlDocument& document, const CAtlStringA& text)
{
    CTiXmlParseGuard guard(false);
    return guard.Parse(document, text) && document.RootElement();
}

} // namespace

// Reads the clipboard into objects or staged files and then runs the passes over what was staged.
// Despite the folder argument it also serves the working set variant, which has opened the read
// before calling.
int CExternalDataConverter::InitializeToFolder(const COrvanDirectoryPath& folder,
    ICrossPlatformClipboard* clipboard, IFileConverter* converter,
    const boost::shared_ptr<GXImage>& soundPicture, ICommandUiDelegate* commandUi,
    CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects)
{
    UseStagingFolder(folder);
    m_soundPicture = soundPicture;
    m_clipboardResult = PreProcessClipboard(clipboard);
    // The read ends before the passes run, since the conversion pass may show a dialog and the
    // clipboard need not be held that long.
    if (clipboard)
        clipboard->EndRead();
    ConvertFilesThatNeedConversion(converter);
    if (commandUi)
        ConvertFilesThatNeedImageCompression(commandUi, pictureObjects);
    // Reports how the clipboard reading went; a failed conversion does not show here.
    return m_clipboardResult;
}

HRESULT CExternalDataConverter::InitializeToTempFileManager(
    const boost::shared_ptr<ITempFileManager>& workingSet, ICrossPlatformClipboard* clipboard,
    IFileConverter* converter, ICommandUiDelegate* commandUi,
    CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects)
{
    // Has to be set before InitializeToFolder, because PreProcessClipboard looks for object
    // formats only when there is a working set.
    m_workingSet = workingSet;
    if (clipboard)
        clipboard->BeginRead(this);
    return InitializeToFolder(workingSet ? workingSet->GetStagingAreaPath() : COrvanDirectoryPath(),
        clipboard, converter, boost::shared_ptr<GXImage>(), commandUi, pictureObjects);
}

// A narrower reading that knows positioned files and plain files, but neither the private format
// nor the host's objects. Each way out after BeginRead calls EndRead. A clipboard with neither
// format gives S_OK and nothing staged.
HRESULT CExternalDataConverter::InitializeToTempFileManagerForMultiTabs(
    const boost::shared_ptr<ITempFileManager>& workingSet, ICrossPlatformClipboard* clipboard,
    IFileConverter* converter)
{
    m_workingSet = workingSet;
    if (!clipboard)
        return E_INVALIDARG;
    clipboard->BeginRead(this);
    UseStagingFolder(workingSet ? workingSet->GetStagingAreaPath() : COrvanDirectoryPath());
    m_soundPicture.reset();
    HRESULT result = S_OK;
    if (clipboard->HasPositionedFiles()) {
        CAtlStringA text;
        result = clipboard->GetPositionedFiles(text);
        TiXmlDocument document;
        if (!ExternalDataConverterParse(document, text)) {
            // The read is over either way: the host's clipboard must not
            // stay in it.
            clipboard->EndRead();
            return E_INVALIDARG;
        }
        if (clipboard->HasSourceFilePath())
            clipboard->GetSourceFilePath(m_sourceFilePath);
        if (clipboard->HasSourcePageID())
            clipboard->GetSourcePageID(m_sourcePageID);
        if (clipboard->HasTagIDs())
            clipboard->GetTagIDs(m_tags);
        AddPositionedFiles(document.RootElement());
        // Tells GetAnnotations not to cascade these objects, even if they all begin at the origin.
        m_positionsKept = true;
        clipboard->EndRead();
        ConvertFilesThatNeedConversion(converter);
        return result;
    }
    if (clipboard->HasFiles()) {
        clipboard->GetFiles(m_stagingFolder, m_stagedFiles);
        clipboard->EndRead();
        ConvertFilesThatNeedConversion(converter);
        return S_OK;
    }
    clipboard->EndRead();
    return S_OK;
}

// Makes page objects from the child elements of the root, one file for each "xlink:href". An
// element without a link, or whose file yields no object, is skipped and the rest go on.
void CExternalDataConverter::AddPositionedFiles(TiXmlElement* root)
{
    if (!root || !m_workingSet)
        return;
    for (TiXmlElement* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const char* href = element->Attribute("xlink:href");
        if (!href || !*href)
            continue;
        CAtlArray<COrvanFilePath> file;
        file.Add(COrvanFilePath(MakeWideStringFromUTF8String(CAtlStringA(href))));
        CAnnotationArray made;
        m_workingSet->CreateAnnotationsOnFiles(file, made);
        if (made.IsEmpty())
            continue;
        const float x = ExternalDataConverterCoordinate(element, "x");
        const float y = ExternalDataConverterCoordinate(element, "y");
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Moves the corner to the given place and keeps the size: an object from (5, 5) to (105,
        // 55) with x 40 and y 30 ends up from (40, 30) to (140, 80). Further objects from the same
        // file keep their positions.
        if (made[0] && SUCCEEDED(made[0]->get_RawPosition(&x1, &y1, &x2, &y2)))
            made[0]->put_RawPosition(x, y, x + (x2 - x1), y + (y2 - y1), true);
        for (size_t i = 0; i < made.GetCount(); ++i)
            m_objects.Add(made[i]);
    }
}

// Shifts the prepared objects so that their common bounding box begins at (0, 0); objects at (100,
// 50) and (160, 90) go to (0, 0) and (60, 40). Without withChildren, objects that have a parent
// are not moved.
void CExternalDataConverter::MoveToOrigin(bool withChildren)
{
    // Taken once before the loop, since each move would change the box and so the distance for the
    // objects after it.
    const CRect r = m_objects.GetArrayBoundingRect();
    for (size_t i = 0; i < m_objects.GetCount(); ++i) {
        IAnnotation4Base* object = m_objects[i];
        if (!object || (!withChildren && object->HasAnnotationParent()))
            continue;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        object->get_RawPosition(&x1, &y1, &x2, &y2);
        object->put_RawPosition(x1 - r.left, y1 - r.top, x2 - r.left, y2 - r.top, true);
    }
}

// Tries the richest format first: the private one, then the host's objects, positioned files and
// finally plain files. Without a working set only plain files are considered. The first format
// that delivers ends the search, and a private format that fails ends it too instead of falling
// through.
int CExternalDataConverter::PreProcessClipboard(ICrossPlatformClipboard* clipboard)
{
    if (!clipboard)
        return E_INVALIDARG;
    if (m_workingSet) {
        if (clipboard->HasPrivateFormat()) {
            CAtlStringA text;
            const HRESULT got = clipboard->GetPrivateFormat(text);
            if (FAILED(got))
                return got;
            if (clipboard->HasSourceFilePath())
                clipboard->GetSourceFilePath(m_sourceFilePath);
            if (clipboard->HasSourcePageID())
                clipboard->GetSourcePageID(m_sourcePageID);
            if (clipboard->HasPointerID())
                m_pointer = clipboard->GetPointerID();
            if (clipboard->HasTagIDs())
                clipboard->GetTagIDs(m_tags);
            TiXmlDocument document;
            if (!ExternalDataConverterParse(document, text))
                return E_INVALIDARG;
            // The files the objects name come from the lesson they were
            // copied from, or the paste fails.
            CTempFileManager* lesson = dynamic_cast<CTempFileManager*>(m_workingSet.get());
            const HRESULT result = lesson
                ? lesson->LoadAnnotationsFromPrivateClipboardFormat(
                    document.RootElement(), m_objects, m_sourceFilePath)
                : m_workingSet->LoadAnnotationsFromPrivateClipboardFormat(document.RootElement(), m_objects);
            if (FAILED(result))
                return result;
            // Parents are linked before MoveToOrigin(false) below, which asks each object whether
            // it has one.
            CAnnotationManipulator::FixUpParentAssociations(m_objects);
            for (size_t i = 0; i < m_objects.GetCount(); ++i) {
                IAnnotation4Base* object = m_objects[i];
                // A compass pasted without a tool manager keeps its colour.
                if (object && object->GetAnnotationType() == ExternalDataConverterCompassType
                    && pGlobalToolManager_G) {
                    CColorProp colour(PROPERTYID(1), 0xFFFFFFFEu);
                    pGlobalToolManager_G->GetToolProperty(colour, 1);
                    object->PutProperty(CColorProp(PROPERTYID(1), colour.m_Value));
                }
            }
            MoveToOrigin(false);
            m_positionsKept = true;
            return result;
        }
        // The second kind is asked for only when the first delivered nothing.
        if (clipboard->GetHostObjectsA(m_objects) || clipboard->GetHostObjectsB(m_objects)) {
            MoveToOrigin(true);
            return S_OK;
        }
        bool filesOnly = false;
        if (clipboard->HasHostObjectsC()) {
            if (clipboard->GetHostObjectsC(m_objects)) {
                MoveToOrigin(true);
                return S_OK;
            }
            // The format was announced but gave no objects. The remaining object formats are then
            // passed over, and the search goes on with plain files.
            filesOnly = true;
        }
        if (!filesOnly && clipboard->GetHostObjectsD(m_objects)) {
            MoveToOrigin(true);
            return S_OK;
        }
        if (!filesOnly && clipboard->HasPositionedFiles()) {
            CAtlStringA text;
            const HRESULT result = clipboard->GetPositionedFiles(text);
            TiXmlDocument document;
            if (!ExternalDataConverterParse(document, text))
                return E_INVALIDARG;
            AddPositionedFiles(document.RootElement());
            m_positionsKept = true;
            // Connections and parents refer to other objects of the same list, so both fix-ups
            // wait until all the elements have been added.
            CAnnotationManipulator::FixUpConnections(m_objects);
            CAnnotationManipulator::FixUpParentAssociations(m_objects);
            for (size_t i = 0; i < m_objects.GetCount(); ++i) {
                IAnnotation4Base* object = m_objects[i];
                if (!object || !CAnnotationManipulator::IsParentAnnotation(object))
                    continue;
                CComPtr<IAnnotation4Graph2D> graph;
                CComPtr<IAnnotation4Parent> parent;
                object->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&graph.p));
                object->QueryInterface(UUID_IAnnotation4Parent, reinterpret_cast<void**>(&parent.p));
                if (!graph || !parent)
                    continue;
                RectF at;
                // The graph's position becomes the offset of its children: with the graph at (40,
                // 30), a child at (5, 5) moves to (45, 35).
                object->get_RawPosition(&at);
                // Labels stay where they are; the other children follow the
                // graph.
                for (unsigned k = 0; k < parent->GetCount(); ++k) {
                    CComPtr<IAnnotation4Base> child = parent->GetSubAnnotationByIndex(k);
                    // A label type of -1 marks a child that is not one of the graph's labels.
                    if (child && graph->GetLabelType(child) == -1)
                        child->OffsetBoundingRect(at.X, at.Y);
                }
            }
            return result;
        }
    }
    if (clipboard->HasFiles()) {
        const int got = clipboard->GetFiles(m_stagingFolder, m_stagedFiles);
        // A positive count becomes 0, so 3 files give 0, while 0 and negative error codes pass
        // through unchanged.
        return got <= 0 ? got : 0;
    }
    return E_INVALIDARG;
}
