// The 2-D graph's property codes and its saved form.

#include "CAnnotationArrayPtrProp.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFileManipulator.h"
#include "CFloatProp.h"
#include "CGraphProperties.h"
#include "COrvanDirectoryPath.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GraphPropertyKeys.h"
#include "IGraphEngine.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"

#include <algorithm>
#include <cmath>
#include <tinyxml.h>

namespace {

// The engine key of a number or switch code; null for other codes.
const icu::UnicodeString* Graph2DXmlKey(int code)
{
    // PutProperty and GetProperty pass the codes of their number and switch groups here and
    // dereference the result unchecked. A code added to one of those groups therefore needs its
    // case here as well. The texts 134 to 136 and the whole record 139 take other paths and end in
    // null.
    switch (code) {
    case 126:
        return &GRAPH_XMIN;
    case 127:
        return &GRAPH_XMAX;
    case 128:
        return &GRAPH_YMIN;
    case 129:
        return &GRAPH_YMAX;
    case 130:
        return &GRAPH_XSTEP;
    case 131:
        return &GRAPH_YSTEP;
    case 132:
        return &GRAPH_HORIZONTAL_GRIDLINES;
    case 133:
        return &GRAPH_VERTICAL_GRIDLINES;
    case 137:
        return &GRAPH_SHOWNUMBERS;
    case 138:
        return &GRAPH_SHOWPOINTS;
    }
    return nullptr;
}

// The engine may hold a number as double or as float, so both are tried. The pointer form of
// any_cast gives null for another type where the reference form would throw, so an empty or
// differently typed value ends in false. On false, value keeps what the caller put in it.
bool Graph2DXmlNumber(IGraphEngine& engine, const icu::UnicodeString& key, double& value)
{
    const boost::any held = engine.GetProperty(key);
    if (const double* d = boost::any_cast<double>(&held)) {
        value = *d;
        return true;
    }
    if (const float* f = boost::any_cast<float>(&held)) {
        value = *f;
        return true;
    }
    return false;
}

// A number the engine does not hold comes out as 0, because value starts at 0 and a failed read
// leaves it alone. The caller cannot tell this from a stored 0; DidAxesPropertyChange has to, so
// it calls Graph2DXmlNumber itself.
float Graph2DXmlFloat(IGraphEngine& engine, const icu::UnicodeString& key)
{
    double value = 0;
    Graph2DXmlNumber(engine, key, value);
    return float(value);
}

// Gives true only for a held bool that is true. A missing value or one of another type, such as an
// int 1, reads as off.
bool Graph2DXmlSwitch(IGraphEngine& engine, const icu::UnicodeString& key)
{
    const boost::any held = engine.GetProperty(key);
    const bool* on = boost::any_cast<bool>(&held);
    return on && *on;
}

// Property 71 is the id that SaveToXML writes for children and labels. A null object or a failed
// read gives an empty string instead of an error, so saving goes on.
CAtlString Graph2DXmlId(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    if (object && SUCCEEDED(object->GetProperty(&id)))
        return id.m_Value;
    return CAtlString();
}

} // namespace

// ---- properties ----

bool CoAnnotation2DGraph::DidAxesPropertyChange(CGraphProperties*& properties)
{
    // Compares the record with what the engine holds at this moment, so it has to run before the
    // record is written. Without a record or an engine there is nothing to compare, and the answer
    // is false.
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!properties || !engine)
        return false;
    const std::pair<float, const icu::UnicodeString*> axes[6] = {
        { properties->m_xMin, &GRAPH_XMIN },
        { properties->m_yMin, &GRAPH_YMIN },
        { properties->m_xMax, &GRAPH_XMAX },
        { properties->m_yMax, &GRAPH_YMAX },
        { properties->m_xStep, &GRAPH_XSTEP },
        { properties->m_yStep, &GRAPH_YSTEP },
    };
    // The first difference decides. The tolerance absorbs the rounding between the record's floats
    // and a double in the engine: 0.1 as a float differs from 0.1 as a double by about
    // 0.0000000015 and counts as equal, while 10 against 10.5 is a change.
    for (const auto& axis : axes) {
        double current = 0;
        // A value the engine does not hold yet is a change.
        if (!Graph2DXmlNumber(*engine, *axis.second, current)
            || std::fabs(double(axis.first) - current) >= 0.0001)
            return true;
    }
    return false;
}

// Slot 0 is the title, the same numbering that PutGraphProperties and FillGraphProperties use. A
// null property changes nothing and sends nothing.
void CoAnnotation2DGraph::TitleChanged(CStringProp* property)
{
    if (!property)
        return;
    SetTextField(LabelType_t { 0 }, property->m_Value);
    SendData(false);
}

// Code 135 goes to slot 2, the y label, and other codes go to slot 1, the x label. PutProperty
// calls this with 134 and 135 only, because 136 goes to TitleChanged.
void CoAnnotation2DGraph::LabelChanged(const PROPERTYID& id, CStringProp* property)
{
    if (!property)
        return;
    SetTextField(LabelType_t { id == PROPERTYID(135) ? 2 : 1 }, property->m_Value);
    SendData(false);
}

// Applies a whole record: gridlines, texts and switches first, the axes last. Without an engine
// the texts are still set and the rest of the record is passed over; the result is S_OK either
// way.
HRESULT CoAnnotation2DGraph::PutGraphProperties(const CGraphProperties& properties)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    // DidAxesPropertyChange takes a reference to a non-const pointer, hence the cast. It only
    // reads the record, so the caller's const object stays unchanged.
    CGraphProperties* record = const_cast<CGraphProperties*>(&properties);
    // This must be asked before the six axis values go in below. Afterwards the engine would hold
    // the record's own numbers, and the comparison would find no change.
    const bool axesChanged = DidAxesPropertyChange(record);
    if (engine) {
        engine->SetProperty(GRAPH_HORIZONTAL_GRIDLINES, properties.m_horizontalGridlines);
        engine->SetProperty(GRAPH_VERTICAL_GRIDLINES, properties.m_verticalGridlines);
    }
    SetTextField(LabelType_t { 1 }, properties.m_xLabel);
    SetTextField(LabelType_t { 2 }, properties.m_yLabel);
    SetTextField(LabelType_t { 0 }, properties.m_title);
    if (engine) {
        engine->SetProperty(GRAPH_SHOWNUMBERS, properties.m_showNumbers);
        engine->SetProperty(GRAPH_SHOWPOINTS, properties.m_showPoints);
    }
    SendData(false);
    if (engine) {
        // Unchanged axes leave NiceNumbers as it was, so a record that differs only in its title
        // or a switch does not turn it off.
        if (axesChanged)
            engine->SetProperty(icu::UnicodeString(u"NiceNumbers"), false);
        engine->SetProperty(GRAPH_XMIN, properties.m_xMin);
        engine->SetProperty(GRAPH_YMIN, properties.m_yMin);
        engine->SetProperty(GRAPH_XMAX, properties.m_xMax);
        engine->SetProperty(GRAPH_YMAX, properties.m_yMax);
        engine->SetProperty(GRAPH_XSTEP, properties.m_xStep);
        engine->SetProperty(GRAPH_YSTEP, properties.m_yStep);
        // Comes after all six values, so the view is reset against the complete new set of limits
        // and steps and not a mix of old and new.
        engine->ResetView();
    }
    m_private->updateDrawerButtons();
    m_private->requestUpdateGraphData();
    return S_OK;
}

// Codes fall into three groups: those the base class handles alone, which return at once; those
// the graph handles itself; and the rest, which are passed to the children. A property object
// whose class does not match its code gives E_INVALIDARG in the second group.
HRESULT CoAnnotation2DGraph::PutProperty(const CAnnProp& property)
{
    const int code = int(property.m_ID);
    switch (code) {
    case 3:
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 65:
    case 66:
    case 67:
    case 68:
    case 69:
    case 70:
        return CAnnotationBase::PutProperty(property);
    case 7:
        // The base's result is dropped, so code 7 reports success whatever the base returned.
        CAnnotationBase::PutProperty(property);
        return S_OK;
    }

    // Children keep their graph coordinates whatever the axes do.
    SavedPositions saved;
    // Taken before the change and put back at the single exit at the bottom. A case in the switch
    // below must therefore leave with break and a value in result; a return from there would skip
    // the restoring.
    SaveOrigAnnotationPositions(saved);
    HRESULT result = S_OK;
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    switch (code) {
    case 126:
    case 127:
    case 128:
    case 129:
    case 130:
    case 131:
        if (const CFloatProp* value = dynamic_cast<const CFloatProp*>(&property)) {
            if (engine) {
                engine->SetProperty(*Graph2DXmlKey(code), value->m_Value);
                // A limit or step set singly turns NiceNumbers off even when the number equals the
                // old one, unlike PutGraphProperties, which compares first.
                engine->SetProperty(icu::UnicodeString(u"NiceNumbers"), false);
            }
            m_private->requestUpdateGraphData();
        } else {
            result = E_INVALIDARG;
        }
        break;
    case 132:
    case 133:
    case 137:
    case 138:
        if (const CBoolProp* value = dynamic_cast<const CBoolProp*>(&property)) {
            // Without an engine the value is not kept anywhere, yet the call still succeeds and
            // the buttons are refreshed.
            if (engine)
                engine->SetProperty(*Graph2DXmlKey(code), value->m_Value);
            m_private->updateDrawerButtons();
        } else {
            result = E_INVALIDARG;
        }
        break;
    case 134:
    case 135:
    case 136:
        if (const CStringProp* value = dynamic_cast<const CStringProp*>(&property)) {
            // TitleChanged and LabelChanged take a non-const pointer, so they are given a copy of
            // the caller's const property.
            CStringProp text(property.m_ID, value->m_Value);
            if (code == 136)
                TitleChanged(&text);
            else
                LabelChanged(property.m_ID, &text);
        } else {
            result = E_INVALIDARG;
        }
        break;
    case 139:
        if (const CGraphProperties* value = dynamic_cast<const CGraphProperties*>(&property))
            PutGraphProperties(*value);
        else
            result = E_INVALIDARG;
        break;
    // Both codes are accepted with S_OK and dropped. They need their own case, since the default
    // branch would hand them to each child.
    case 50:
    case 51:
        // A graph is never mirrored.
        break;
    default:
        // Null entries are skipped and the children's results are ignored, so the call reports
        // S_OK even when a child refuses the property.
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            if (IAnnotation4Base* child = m_Annotations[i])
                child->PutProperty(property);
        }
        break;
    }
    RestoreAnnotationPositions(saved, 1.0f);
    return result;
}

// The counterpart of PutGraphProperties. Without an engine the numbers and switches keep what the
// caller's record held, while the three texts are still asked for. With an engine, a number it
// does not hold becomes 0 and a switch becomes off.
void CoAnnotation2DGraph::FillGraphProperties(CGraphProperties& properties)
{
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine()) {
        properties.m_xMin = Graph2DXmlFloat(*engine, GRAPH_XMIN);
        properties.m_yMin = Graph2DXmlFloat(*engine, GRAPH_YMIN);
        properties.m_xMax = Graph2DXmlFloat(*engine, GRAPH_XMAX);
        properties.m_yMax = Graph2DXmlFloat(*engine, GRAPH_YMAX);
        properties.m_xStep = Graph2DXmlFloat(*engine, GRAPH_XSTEP);
        properties.m_yStep = Graph2DXmlFloat(*engine, GRAPH_YSTEP);
        properties.m_horizontalGridlines = Graph2DXmlSwitch(*engine, GRAPH_HORIZONTAL_GRIDLINES);
        properties.m_verticalGridlines = Graph2DXmlSwitch(*engine, GRAPH_VERTICAL_GRIDLINES);
    }
    GetTextField(LabelType_t { 1 }, properties.m_xLabel);
    GetTextField(LabelType_t { 2 }, properties.m_yLabel);
    GetTextField(LabelType_t { 0 }, properties.m_title);
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine()) {
        properties.m_showNumbers = Graph2DXmlSwitch(*engine, GRAPH_SHOWNUMBERS);
        properties.m_showPoints = Graph2DXmlSwitch(*engine, GRAPH_SHOWPOINTS);
    }
    SendData(false);
}

// Fills in the object the caller passes: its m_ID chooses the branch, and its class must fit that
// code or the result is E_INVALIDARG. Codes without a case go to GetCombinedProperty at the end.
HRESULT CoAnnotation2DGraph::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    const int code = int(property->m_ID);
    switch (code) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 15:
    case 24:
    case 50:
    case 51:
    case 65:
    case 66:
    case 67:
    case 68:
    case 69:
    case 70:
    case 71:
    case 75:
    case 89:
    case 118:
    case 153:
    case 154:
        return CAnnotationBase::GetProperty(property);
    // Answered by CCompoundAnnotation's version, while the group above goes to CAnnotationBase's.
    case 17:
        return CCompoundAnnotation::GetProperty(property);
    case 37:
    case 38: {
        CStringProp* text = dynamic_cast<CStringProp*>(property);
        if (!text)
            return E_INVALIDARG;
        const CAtlString& token = m_private->ImageToken();
        // Until SavePicture has stored a picture, or another caller has set a token, there is
        // nothing to name. Code 37 then gives the token itself, and 38 the full path the working
        // set finds for it.
        if (token.IsEmpty())
            return E_NOTIMPL;
        if (code == 37) {
            text->m_Value = token;
        } else {
            ITempFileManager* workingSet = GetTempFileManager();
            if (!workingSet)
                return E_NOTIMPL;
            text->m_Value = workingSet->GetPathNameForToken(token).GetFilePathString();
        }
        return S_OK;
    }
    case 57:
        // One metafile child is enough for S_FALSE. SUCCEEDED accepts S_FALSE too, so a caller has
        // to compare with S_OK to see the difference.
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            if (m_Annotations[i] && m_Annotations[i]->GetAnnotationType() == ANNOTATION_METAFILE)
                return S_FALSE;
        }
        return S_OK;
    case 60: {
        CAnnotationArrayPtrProp* list = dynamic_cast<CAnnotationArrayPtrProp*>(property);
        if (!list)
            return E_INVALIDARG;
        // Hands out the graph's own array, not a copy: changes made through it reach the graph,
        // and the pointer is good only as long as the graph lives.
        list->m_pArray = &m_Annotations;
        return S_OK;
    }
    case 126:
    case 127:
    case 128:
    case 129:
    case 130:
    case 131: {
        CFloatProp* value = dynamic_cast<CFloatProp*>(property);
        if (!value)
            return E_INVALIDARG;
        // Without an engine the caller's value stays untouched although the result is S_OK, so a
        // caller should fill in a default first.
        if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
            value->m_Value = Graph2DXmlFloat(*engine, *Graph2DXmlKey(code));
        return S_OK;
    }
    case 132:
    case 133:
    case 137:
    case 138: {
        CBoolProp* value = dynamic_cast<CBoolProp*>(property);
        if (!value)
            return E_INVALIDARG;
        if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
            value->m_Value = Graph2DXmlSwitch(*engine, *Graph2DXmlKey(code));
        return S_OK;
    }
    case 134:
    case 135:
    case 136: {
        CStringProp* text = dynamic_cast<CStringProp*>(property);
        if (!text)
            return E_INVALIDARG;
        GetTextProperty(text);
        return S_OK;
    }
    case 139: {
        CGraphProperties* record = dynamic_cast<CGraphProperties*>(property);
        if (!record)
            return E_INVALIDARG;
        FillGraphProperties(*record);
        return S_OK;
    }
    }
    return GetCombinedProperty(property);
}

// ---- saved form ----

boost::shared_ptr<GXImage> CoAnnotation2DGraph::CreateImageForGraph()
{
    // Two rectangles are in play: the raw position says where the graph lies, the redraw rectangle
    // how large the picture gets. Their ratio becomes the drawing scale. The raw corners are cut
    // to whole numbers first, so the shift below is a whole number too.
    float left = 0, top = 0, right = 0, bottom = 0;
    get_RawPosition(&left, &top, &right, &bottom);
    const double rawLeft = std::trunc(double(left)), rawTop = std::trunc(double(top));
    const double rawWidth = std::trunc(double(right)) - rawLeft;
    const double rawHeight = std::trunc(double(bottom)) - rawTop;
    const tagRECT redraw = get_RedrawRect(false, 1);
    const double redrawWidth = double(redraw.right) - double(redraw.left);
    const double redrawHeight = double(redraw.bottom) - double(redraw.top);
    // Two pixels are added to each side, so a redraw area of 800 by 600 asks for 802 by 602. The
    // lower bound of 1 keeps an empty or inverted rectangle from asking for a picture without
    // area.
    double width = std::max(1.0, redrawWidth + 2);
    double height = std::max(1.0, redrawHeight + 2);
    // The rectangle comes from the page: a huge graph must not ask for a
    // picture of gigabytes.
    double fit = 1;
    const double limit = CAnnotationManipulator::MaxImageSide;
    // One factor serves both sides and so keeps the proportions. A picture twice the limit wide
    // and exactly the limit high gets 0.5 and ends up as the limit by half the limit.
    if (width > limit || height > limit)
        fit = std::min(limit / width, limit / height);
    // Rounding down can bring a very thin side to 0 after shrinking, so it is held to at least 1
    // pixel.
    width = std::clamp(std::floor(width * fit), 1.0, limit);
    height = std::clamp(std::floor(height * fit), 1.0, limit);

    GXBackingStore store(int(width), int(height), true);
    const boost::shared_ptr<GXGraphicsContext> context = store.GetGraphics();
    // A side of 0 scales by 1 rather than by a division by 0.
    const double sx = rawWidth != 0 && redrawWidth > 0 ? redrawWidth / rawWidth : 1;
    const double sy = rawHeight != 0 && redrawHeight > 0 ? redrawHeight / rawHeight : 1;
    // The fit factor has to be in the scale as well as in the picture's size, or a shrunk picture
    // would show only part of the graph. With a raw width of 400, a redraw width of 800 and a fit
    // of 0.5, the horizontal scale is 2 * 0.5 = 1.
    context->ScaleTransform(float(sx * fit), float(sy * fit));
    context->SetSmoothingMode(eGXSmoothingMode(2));
    context->TranslateTransform(float(-rawLeft), float(-rawTop));
    DrawAnnotation(context, RectF(0, 0, 10000, 10000), false, 1);
    return store.Detach();
}

// Draws the graph to a PNG file, moves it into the working set and makes it the graph's picture.
// On false the previous token and its file are still in place, which SaveToXML relies on.
bool CoAnnotation2DGraph::SavePicture()
{
    ITempFileManager* workingSet = GetTempFileManager();
    if (!workingSet)
        return false;
    const boost::shared_ptr<GXImage> image = CreateImageForGraph();
    if (!image)
        return false;
    // The working set takes files over from its staging area; a private
    // temporary file stands in when it has none.
    const COrvanDirectoryPath staging = workingSet->GetStagingAreaPath();
    const COrvanFilePath file = staging.IsEmptyPath()
        ? COrvanFilePath::CreateTempFileName(CAtlString(L".png"), m_private->Name())
        : staging.CreateTempFileNameInDirectory(m_private->Name(), CAtlString(L".png"));
    if (file.IsEmptyPath())
        return false;
    CAtlString token;
    // The order matters, as each step needs the one before: the file must be written and present
    // before it can be moved, and the move fills in the token. An empty token counts as failure,
    // because nothing could find the file by it later.
    if (FAILED(OrvanDrawImageHelper::OrvanDrawImageSave(image, file.GetFilePathString(), L"image/png"))
        || !file.FileExists()
        || FAILED(workingSet->MoveStagingAreaFileToWorkingSet(file, m_private->Name(), token))
        || token.IsEmpty()) {
        // A failed move may leave the temporary file behind, and nothing else would remove it.
        if (file.FileExists())
            CFileManipulator::DeleteFile(file);
        return false;
    }
    // Only now that the new picture is in does the old one go.
    const CAtlString old = m_private->ImageToken();
    // old is a copy, so setting the new token does not change it. If the working set gave the same
    // token again, the old file is the new one; the comparison below keeps it from being deleted.
    m_private->SetImageToken(token);
    if (!old.IsEmpty() && old != token) {
        const COrvanFilePath oldFile = workingSet->UnManageFile(old);
        if (!oldFile.IsEmptyPath())
            CFileManipulator::DeleteFile(oldFile);
    }
    return true;
}

// Writes the graph as an image element that carries both a picture and the attributes to rebuild
// the live graph. The two legacy flavours write nothing and still report S_OK.
HRESULT CoAnnotation2DGraph::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (flavour == XSAVE_LEGACY1 || flavour == XSAVE_LEGACY2)
        return S_OK;
    if (!writer)
        return E_INVALIDARG;
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("image");
    writer->WriteTextAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    writer->WriteTextAttribute("object-type", "graph2D");
    AddAttributes(flavour, writer);
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->WriteXML(writer);
    if (m_Annotations.GetCount() > 0) {
        CAtlString ids;
        // The list is rebuilt in the order of m_Annotations, so it follows the children as they
        // are now. Each id is followed by a comma, giving a text such as "A,B,"; LoadFromXML skips
        // empty pieces, so the last comma does no harm there.
        m_childIds.RemoveAll();
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            const CAtlString id = Graph2DXmlId(m_Annotations[i]);
            m_childIds.Add(id);
            ids += id;
            ids += L",";
        }
        writer->WriteTextAttributeW("child_guids", ids.GetString());
    }
    // Only a height of practically 0 counts as closed, so a drawer caught halfway through its
    // slide is saved as open.
    writer->WriteBOOLAttribute("drawer", std::fabs(m_private->DrawerHeight()) >= 0.0001f);
    // The step is written twice: a step of 3.7 gives slider 3 and zoomStep 3.7. LoadFromXML reads
    // zoomStep last, so the exact value wins where both are present.
    const double step = m_private->Zoom()->Step();
    writer->WriteLongAttribute("slider", long(std::trunc(step)));
    writer->WriteFloatAttribute("zoomStep", float(step));
    const char* const labelNames[3] = { "title_guid", "xlabel_guid", "ylabel_guid" };
    for (int kind = 0; kind < 3; ++kind) {
        // An empty slot writes no attribute, and the reader then ends with an empty id for that
        // label.
        if (IAnnotation4Base* label = *LabelSlot(kind))
            writer->WriteTextAttributeW(labelNames[kind], Graph2DXmlId(label).GetString());
    }
    // A picture that cannot be made keeps the previous one: the live graph
    // is rebuilt from the attributes anyway.
    SavePicture();
    // The token is fetched after SavePicture, so the link names the new picture if there is one
    // and the previous one otherwise. With neither, the element has no link.
    ITempFileManager* workingSet = GetTempFileManager();
    const CAtlString& token = m_private->ImageToken();
    if (workingSet && !token.IsEmpty()) {
        const CAtlString name = workingSet->GetPathNameForToken(token).GetFileName();
        if (!name.IsEmpty())
            writer->WriteTextAttributeW("xlink:href", (CAtlString(L"images/") + name).GetString());
    }
    writer->endElement("image");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return S_OK;
}

HRESULT CoAnnotation2DGraph::LoadFromXML(TiXmlElement* element)
{
    // The labels go before the element is even checked, so a failed load also leaves the graph
    // without them. Further down only their ids are read; the slots stay empty here.
    for (int kind = 0; kind < 3; ++kind)
        SetLabel(CComPtr<IAnnotation4Base>(), LabelType_t { kind });
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);

    // Held to the page-object limit as every object's are; a negative size
    // is no graph.
    float position[4] = {};
    // The four numbers are x, y, width and height. A width or height of 0 is accepted. On failure
    // the labels are already gone and the base class has already read the element.
    if (FAILED(CXMLAnnotationHelper::GetPositionFromNode(element, position)) || position[2] < 0
        || position[3] < 0)
        return E_FAIL;
    const float x = position[0], y = position[1];
    // Placing the box moves the rotation point with it: one the page gave
    // stays, or every read would shift it by the graph's place.
    const PointF rotationPoint = GetAnnotationRotationPoint();
    // The setter wants corners, not sizes: x 10 with width 100 becomes left 10 and right 110.
    put_RawPosition(x, y, x + position[2], y + position[3], true);
    if (element->Attribute("RotationPoint"))
        PutAnnotationRotationPoint(rotationPoint);

    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (engine)
        engine->ReadXML(element);

    // Emptied first, so a page without the attribute does not keep the ids of an earlier load.
    m_childIds.RemoveAll();
    CAtlString ids;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(element, "child_guids", ids, CAtlString()))) {
        int at = 0;
        // Tokenize moves at past each piece and sets it to -1 once none is left, which ends the
        // loop.
        while (at >= 0 && at < ids.GetLength()) {
            const CAtlString piece = ids.Tokenize(L",", at);
            if (!piece.IsEmpty())
                m_childIds.Add(piece);
        }
    }

    long drawer = 0;
    // Without the attribute the drawer stays as it is, including a slide under way. Otherwise the
    // height and the finished state are set together, so the drawer stands open or closed at once
    // without an animation.
    if (SUCCEEDED(CXMLElementReader::GetLongAttributeFromNode(element, "drawer", &drawer, CAtlString()))) {
        if (drawer != 0) {
            m_private->SetDrawerEnabled(true);
            m_private->SetDrawerHeight(50);
            m_private->Drawer().FinishOpen();
        } else {
            m_private->SetDrawerHeight(0);
            m_private->Drawer().FinishClosed();
        }
        // A slide under way would go on from the read state's start.
        m_private->CancelDrawerTimer();
    }

    float number = 0;
    // The same attribute is first read as a float only to spot an infinite or NaN value, which is
    // then refused. If that read fails, the whole-number read still gets its chance.
    const bool sliderNumber
        = SUCCEEDED(CXMLElementReader::GetFloatAttributeFromNode(element, "slider", &number, CAtlString()));
    long slider = 0;
    if ((!sliderNumber || std::isfinite(number))
        && SUCCEEDED(CXMLElementReader::GetLongAttributeFromNode(element, "slider", &slider, CAtlString())))
        m_private->Zoom()->SetStep(std::clamp(double(slider), ZoomControl::kMinStep, ZoomControl::kMaxStep));
    float zoomStep = 0;
    // Runs after slider and overrides it; a page with slider alone keeps the whole step. The
    // finite check is needed because clamp would let NaN through.
    if (SUCCEEDED(CXMLElementReader::GetFloatAttributeFromNode(element, "zoomStep", &zoomStep, CAtlString()))
        && std::isfinite(zoomStep))
        m_private->Zoom()->SetStep(
            std::clamp(double(zoomStep), ZoomControl::kMinStep, ZoomControl::kMaxStep));

    CAtlString* const guids[3] = { &m_titleGuid, &m_xLabelGuid, &m_yLabelGuid };
    const char* const labelNames[3] = { "title_guid", "xlabel_guid", "ylabel_guid" };
    for (int kind = 0; kind < 3; ++kind) {
        // Emptied first, so that a missing attribute cannot leave the id of an earlier load.
        guids[kind]->Empty();
        CXMLElementReader::GetTextAttributeFromNodeW(element, labelNames[kind], *guids[kind], CAtlString());
    }

    // Needs the position set above, since PixelBounds is to describe the box just read.
    if (engine)
        engine->SetBounds(PixelBounds());
    typedef CoAnnotation2DGraphPrivate P;
    // A disabled button stays disabled whatever the page says. Otherwise it shows the switch the
    // engine holds after ReadXML; without an engine it goes to Normal.
    if (m_private->State(P::CoordinatesButton) != P::Disabled)
        m_private->SetState(P::CoordinatesButton,
            engine && Graph2DXmlSwitch(*engine, GRAPH_SHOWPOINTS) ? P::Active : P::Normal);
    m_private->updateDrawerButtons();
    return S_OK;
}
