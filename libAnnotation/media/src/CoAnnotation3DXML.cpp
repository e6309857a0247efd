// The 3-D object's element in a page: "g" of class "group" holding the model
// ("object3d"/"collada"), the cached picture ("image") and the labels.

#include "CoAnnotation3D.h"

#include "CAtlString.h"
#include "CLabel.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "IObject3DLabel.h"
#include "IObject3DPool.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"
#include "tinyxml.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Declared on both the "collada" and the "image" element, as each carries an xlink:href of its
// own.
const char* const kAnnotation3DXLink = "http://www.w3.org/1999/xlink";

// Comma-separated numbers, each whole and finite; exactly count of them.
bool Annotation3DXMLReadNumbers(const std::string& text, size_t count, float* values)
{
    size_t start = 0;
    size_t read = 0;
    // The comparison includes the end of the text, so an empty last field is seen and refused:
    // "1,2," fails at its fourth character's end, and so does an empty text. After a last number
    // without a comma, start is size + 1 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        size_t first = start;
        size_t last = end;
        while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
            ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
            --last;
        // std::from_chars does not accept a leading plus sign.
        if (first < last && text[first] == '+')
            ++first;
        float value = 0;
        const auto result = std::from_chars(text.data() + first, text.data() + last, value);
        // The count is checked before the value is stored, so surplus numbers never write past the
        // array. Comparing the end pointer refuses trailing characters, as in "1.5abc". On failure
        // the array may already hold the earlier numbers.
        if (read == count || first == last || result.ec != std::errc() || result.ptr != text.data() + last
            || !std::isfinite(value))
            return false;
        values[read++] = value;
        start = end + 1;
    }
    return read == count;
}

// Six decimals each: 1.5 and 2 with "," give "1.500000,2.000000". std::to_chars ignores the
// locale, so the decimal point cannot turn into a comma and clash with the separator.
CAtlStringA Annotation3DXMLFixed(const float* values, size_t count, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // Large enough for any finite float: a sign, 39 digits, the point and six decimals make 47
        // characters.
        char buffer[64];
        const auto result
            = std::to_chars(buffer, buffer + sizeof buffer, double(values[i]), std::chars_format::fixed, 6);
        if (i)
            text += separator;
        text.append(buffer, result.ec == std::errc() ? result.ptr : buffer);
    }
    return CAtlStringA(text.c_str());
}

// A coordinate of a label; missing or not finite counts as 0.
float Annotation3DXMLCoordinate(TiXmlElement* element, const char* name)
{
    float value = 0;
    if (FAILED(CXMLElementReader::GetFloatAttributeFromNode(element, name, &value, CAtlString()))
        || !std::isfinite(value))
        return 0;
    return value;
}

// Used for both "replaces" and "xml:id", so the two attributes match: a token "ab.12" gives "ab12"
// in each.
CAtlString Annotation3DXMLDotless(const CAtlString& token)
{
    CAtlString dotless = token;
    dotless.Replace(L".", L"");
    return dotless;
}

} // namespace

// Writes the group in a fixed nesting: model, picture, labels. Each startElement needs its
// endElement, and the link tag, if any, encloses the whole group. Flavours that need the legacy
// form take another path before anything is written here.
HRESULT CoAnnotation3D::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!m_pObject3D || !writer)
        return E_FAIL;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "group");
    AddAttributes(flavour, writer);

    writer->startElement("object3d");
    writer->startElement("collada");
    writer->WriteTextAttribute("xmlns:xlink", kAnnotation3DXLink);
    const CAtlString dotless = Annotation3DXMLDotless(m_strObjectToken);
    if (!dotless.IsEmpty())
        writer->WriteTextAttributeW("replaces", dotless);
    float transformation[9] = {};
    m_pObject3D->GetTransformation(transformation);
    // ReadInfoChild looks for this very form, "rotate(" with nine numbers and a closing bracket;
    // change both together.
    const CAtlStringA rotate = "rotate(" + Annotation3DXMLFixed(transformation, 9, ",") + ")";
    writer->WriteTextAttribute("object_transformation3d", rotate);
    writer->WriteTextAttributeW("xlink:href", m_strModelHref);
    writer->endElement("collada");
    writer->endElement("object3d");

    // Done before the "image" element is begun, so m_strImageToken is read after this call.
    // Clearing the flag keeps the next save from repeating the work.
    if (m_bCachedImageNew) {
        HandleCachedImageIntoWorkingFolder();
        m_bCachedImageNew = false;
    }
    writer->startElement("image");
    writer->WriteTextAttribute("xmlns:xlink", kAnnotation3DXLink);
    if (!dotless.IsEmpty())
        writer->WriteTextAttributeW("xml:id", dotless);
    if (!m_strImageToken.IsEmpty())
        writer->WriteTextAttributeW("xlink:href", m_strImageToken);
    // All four are needed on loading: ReadInfoChild fails if one of them cannot be read.
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    writer->endElement("image");

    SaveLabelToXML(flavour, writer);
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return S_OK;
}

// Writes the labels from one of two sources: the text kept by LoadLabelFromXML while the model was
// pending, or else the engine's labels. Positions are stored relative to the object's bounds, and
// ProcessLabelXMLLoading adds the bounds back.
void CoAnnotation3D::SaveLabelToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!m_pObject3D || !writer)
        return;
    // As long as this text is there, its labels have not been handed to the engine. Saving from
    // the engine would lose them.
    if (!m_strPendingLabelsXML.IsEmpty()) {
        // The "labels" element as it was read: it was parsed, so it is whole.
        writer->WriteElementContents(m_strPendingLabelsXML);
        return;
    }
    const int count = m_pObject3D->GetLabelCount();
    if (count <= 0)
        return;
    writer->startElement("labels");
    for (int i = 0; i < count; ++i) {
        IObject3DLabel* label = m_pObject3D->GetLabel(i);
        auto* page = label ? dynamic_cast<CLabel*>(label->GetRenderer()) : nullptr;
        // Without a CLabel there is no page content to write, so the label is left out.
        if (!page)
            continue;
        writer->startElement("label");
        if (!m_strId.IsEmpty())
            writer->WriteTextAttributeW("parent", m_strId);
        float x = 0;
        float y = 0;
        label->GetAnchor(x, y);
        // The pending move cancels a shift of the bounds that the label's position does not
        // contain yet. With a label at 150 and bounds moved from X 100 to 130, the result is 150 -
        // 130 + 30 = 50, the same as before the move.
        writer->WriteFloatAttribute("anchor_x", x - m_rcBounds.X + m_fPendingMoveX);
        writer->WriteFloatAttribute("anchor_y", y - m_rcBounds.Y + m_fPendingMoveY);
        label->GetCenter(x, y);
        writer->WriteFloatAttribute("center_x", x - m_rcBounds.X + m_fPendingMoveX);
        writer->WriteFloatAttribute("center_y", y - m_rcBounds.Y + m_fPendingMoveY);
        IObject3D::HitTestInfo attachment;
        // A label without an attachment gets none of these attributes. On loading, the missing
        // indices mark it as unattached.
        if (label->GetAttachment(attachment)) {
            const std::pair<const char*, int64_t> indices[] = { { "node_index", attachment.nodeIndex },
                { "ct_index", attachment.ctIndex }, { "mesh_index", attachment.meshIndex },
                { "mp_index", attachment.mpIndex }, { "face_index", attachment.faceIndex } };
            for (const auto& index : indices)
                writer->WriteTextAttribute(index.first, CAtlStringA(std::to_string(index.second).c_str()));
            writer->WriteTextAttribute("hit_point", Annotation3DXMLFixed(attachment.hitPoint, 3, ","));
            // The space after the comma does no harm, as Annotation3DXMLReadNumbers trims each
            // field.
            writer->WriteTextAttribute(
                "barycentric_coordinates", Annotation3DXMLFixed(attachment.barycentricCoordinates, 2, ", "));
        }
        writer->WriteBOOLAttribute("show", label->IsLabelShown());
        page->SaveToXML(flavour, writer);
        writer->endElement("label");
    }
    writer->endElement("labels");
}

// Reads one child of the group. With withEngine set it also creates the model and applies its
// rotation; otherwise it only fills in the references and the bounds. Children of other names are
// passed over with S_OK, which leaves the labels to LoadLabelFromXML.
HRESULT CoAnnotation3D::ReadInfoChild(TiXmlElement* child, bool withEngine)
{
    CAtlStringA name;
    const HRESULT named = CXMLElementReader::GetNodeName(child, name);
    if (FAILED(named))
        return named;
    if (name == "object3d") {
        for (TiXmlElement* collada = child->FirstChildElement("collada"); collada;
             collada = collada->NextSiblingElement("collada")) {
            CAtlStringA href;
            if (SUCCEEDED(
                    CXMLElementReader::GetTextAttributeFromNode(collada, "xlink:href", href, CAtlString()))) {
                m_strModelHref = MakeWideStringFromUTF8String(href);
                // The token names the model's folder in the working folder:
                // only a plain folder name will do.
                m_strObjectToken = QueryColladaObjectToken(m_strModelHref);
                if (withEngine && m_pTempFileManager) {
                    // An empty token means that no usable folder name was found in the reference,
                    // so no path is built from it. Without the engine the reference is just kept.
                    if (m_strObjectToken.IsEmpty())
                        return E_FAIL;
                    const COrvanFilePath file
                        = m_pTempFileManager->CreateAbsoluteFilePathFromToken(m_strModelHref);
                    // The old model is dropped before the new one is made, so a failure leaves no
                    // object and no file name behind, rather than a model that does not match the
                    // reference.
                    m_bModelPending = true;
                    m_pObject3D.reset();
                    m_ModelFile = COrvanFilePath();
                    IObject3D* made = GetObject3DPool()->CreateObject3D(file, true, true);
                    if (!made)
                        return E_FAIL;
                    m_pObject3D.reset(made);
                    // Set only after the object exists, so the file name always belongs to a
                    // created model.
                    m_ModelFile = file;
                    Create3DResourceFolderSystem(false);
                }
            }
            CAtlStringA transformation;
            if (withEngine && m_pObject3D
                && SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(
                    collada, "object_transformation3d", transformation, CAtlString()))) {
                const std::string text(transformation.GetString(), size_t(transformation.GetLength()));
                const size_t open = text.find("rotate(");
                // The 7 is the length of "rotate(". If either bracket is missing, or there are not
                // exactly nine numbers, the rotation is left alone and loading goes on.
                const size_t close = open == std::string::npos ? open : text.find(')', open + 7);
                float values[9];
                if (close != std::string::npos
                    && Annotation3DXMLReadNumbers(text.substr(open + 7, close - open - 7), 9, values)) {
                    m_pObject3D->SetTransformation(values);
                    m_pObject3D->CommitTransformation(false);
                }
            }
        }
    } else if (name == "image") {
        // The picture's reference is optional, unlike the four numbers of its box.
        CAtlStringA href;
        if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(child, "xlink:href", href, CAtlString())))
            m_strImageToken = MakeWideStringFromUTF8String(href);
        float box[4] = {};
        const char* const names[] = { "x", "y", "width", "height" };
        for (int i = 0; i < 4; ++i) {
            const HRESULT read
                = CXMLElementReader::GetFloatAttributeFromNode(child, names[i], &box[i], CAtlString());
            if (FAILED(read))
                return read;
            // Held within the page reader's own limits.
            if (!std::isfinite(box[i]) || std::fabs(box[i]) > CXMLAnnotationHelper::MaxCoordinate)
                return E_INVALIDARG;
        }
        // Calls the base class directly. This class's own put_RawPosition would count the loaded
        // position as a move and shift the labels on the next save.
        CAnnotationBase::put_RawPosition(box[0], box[1], box[0] + box[2], box[1] + box[3], false);
    }
    return S_OK;
}

// Loads the page element together with its model. Stops at the first child that fails, so the
// labels are then not read.
HRESULT CoAnnotation3D::LoadFromXML(TiXmlElement* element)
{
    if (!GetObject3DPool())
        return E_FAIL;
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const HRESULT read = ReadInfoChild(child, true);
        if (FAILED(read))
            return read;
    }
    // Has to come last: labels need the engine object from "object3d" and the bounds from "image",
    // and the children may come in either order.
    LoadLabelFromXML(element);
    return S_OK;
}

// Like LoadFromXML, but without the pool: no model is created and the labels are not read.
HRESULT CoAnnotation3D::ParseInfoFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const HRESULT read = ReadInfoChild(child, false);
        if (FAILED(read))
            return read;
    }
    return S_OK;
}

// Either hands the labels to the engine at once or, while the model is pending, keeps them as text
// for LoadLabelFromProxyXML.
void CoAnnotation3D::LoadLabelFromXML(TiXmlElement* element)
{
    TiXmlElement* labels = element ? CXMLElementReader::GetNamedChildNode(element, "labels") : nullptr;
    if (!m_pObject3D || !labels)
        return;
    if (m_bModelPending) {
        CAtlStringA text;
        if (SUCCEEDED(CXMLElementReader::GetNodeXML(labels, text)))
            m_strPendingLabelsXML = text;
        return;
    }
    ProcessLabelXMLLoading(labels);
}

// Makes a CLabel for each "label" element and adds it to the engine. One that has no content or
// cannot be loaded is skipped, and the others still load.
void CoAnnotation3D::ProcessLabelXMLLoading(TiXmlElement* labels)
{
    if (!m_pObject3D || !labels)
        return;
    for (TiXmlElement* item = labels->FirstChildElement("label"); item;
         item = item->NextSiblingElement("label")) {
        // Stored positions are relative to the object: an anchor_x of 50 in bounds at X 100 gives
        // 150.
        PointF anchor(Annotation3DXMLCoordinate(item, "anchor_x") + m_rcBounds.X,
            Annotation3DXMLCoordinate(item, "anchor_y") + m_rcBounds.Y);
        PointF centre(Annotation3DXMLCoordinate(item, "center_x") + m_rcBounds.X,
            Annotation3DXMLCoordinate(item, "center_y") + m_rcBounds.Y);

        IObject3D::HitTestInfo attachment;
        bool attached = true;
        const std::pair<const char*, int64_t*> indices[] = { { "node_index", &attachment.nodeIndex },
            { "ct_index", &attachment.ctIndex }, { "mesh_index", &attachment.meshIndex },
            { "mp_index", &attachment.mpIndex }, { "face_index", &attachment.faceIndex } };
        for (const auto& index : indices) {
            long value = 0;
            // All five indices are needed. After the first failure the rest are not read and
            // become 0, and the label is added without an attachment.
            attached = attached
                && SUCCEEDED(
                    CXMLElementReader::GetLongAttributeFromNode(item, index.first, &value, CAtlString()));
            *index.second = value;
        }
        CAtlStringA text;
        // A missing hit_point leaves the label attached, but one that does not hold exactly three
        // numbers drops the attachment. The barycentric coordinates follow the same rule with two.
        if (attached
            && SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(item, "hit_point", text, CAtlString())))
            attached = Annotation3DXMLReadNumbers(text.GetString(), 3, attachment.hitPoint);
        if (attached
            && SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(
                item, "barycentric_coordinates", text, CAtlString())))
            attached = Annotation3DXMLReadNumbers(text.GetString(), 2, attachment.barycentricCoordinates);

        TiXmlElement* content = CXMLElementReader::GetFirstNonEmptyChild(item);
        if (!content)
            continue;
        // Freed by the unique_ptr if the label is skipped below. release() passes it to the
        // engine, which owns it from then on.
        std::unique_ptr<CLabel> label(new CLabel());
        // A label whose content cannot be made would show nothing and save
        // as an empty element.
        if (FAILED(label->LoadFromXML(content, m_pTempFileManager)) || !label->GetContent())
            continue;
        // Needs the loaded content, whose size decides how far the stored centre has to move
        // inwards.
        AdjustLabelCenter(label->GetContent(), centre);
        const int index = m_pObject3D->AddLabel(static_cast<ISVRenderer*>(label.release()),
            attached ? &attachment : nullptr, anchor.X, anchor.Y, centre.X, centre.Y);
        // A label without a "show" attribute is shown.
        bool show = true;
        CXMLElementReader::GetBOOLAttributeFromNode(item, "show", &show, CAtlString());
        if (IObject3DLabel* added = m_pObject3D->GetLabel(index))
            added->SetLabelShown(show);
    }
}

// Turns the kept text into labels in the engine. It does nothing when no text is pending, so a
// second call adds no duplicates.
void CoAnnotation3D::LoadLabelFromProxyXML()
{
    if (m_strPendingLabelsXML.IsEmpty())
        return;
    // Copied because the member is emptied before parsing. From then on SaveLabelToXML takes the
    // labels from the engine and not from this text.
    const CAtlStringA text = m_strPendingLabelsXML;
    m_strPendingLabelsXML.Empty();
    TiXmlDocument document;
    {
        // Released before the contents are made: they parse too.
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, text))
            return;
    }
    TiXmlElement* labels = document.FirstChildElement();
    // The root must be the "labels" element itself, as LoadLabelFromXML stored it.
    if (labels && labels->ValueStr() == "labels")
        ProcessLabelXMLLoading(labels);
}

// Collects property 38 of each label's content while the labels are still text. Neither the engine
// nor the pending text is changed, so LoadLabelFromProxyXML can still run afterwards. Returns true
// only if at least one value was added.
bool CoAnnotation3D::LoadLabelResourceFromProxyXML(CAtlArray<CAtlString>& out)
{
    if (m_strPendingLabelsXML.IsEmpty())
        return false;
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, m_strPendingLabelsXML))
            return false;
    }
    TiXmlElement* labels = document.FirstChildElement();
    if (!labels || labels->ValueStr() != "labels")
        return false;
    bool found = false;
    for (TiXmlElement* item = labels->FirstChildElement("label"); item;
         item = item->NextSiblingElement("label")) {
        TiXmlElement* content = CXMLElementReader::GetFirstNonEmptyChild(item);
        if (!content)
            continue;
        // A temporary label, made just to read the property and destroyed at the end of each pass.
        // Labels that cannot be loaded or do not have the property are passed over.
        CLabel label;
        CStringProp path(PROPERTYID(38));
        if (SUCCEEDED(label.LoadFromXML(content, m_pTempFileManager)) && label.GetContent()
            && SUCCEEDED(label.GetProperty(&path))) {
            out.Add(path.m_Value);
            found = true;
        }
    }
    return found;
}
