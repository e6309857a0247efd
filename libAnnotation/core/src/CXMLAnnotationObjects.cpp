// Page objects read from and written to their elements.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXBrushHelper.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"

#include <cstring>
#include <tinyxml.h>

// Turns the XML elements of a page into page objects, and an object back into XML text. An
// element's name, and for some names its attributes, gives an ANNOTATION_TYPE; the factory makes
// an object of that type and the object reads the element itself. An object with children can read
// them through LoadSubAnnotationsFromNode, which makes reading recursive, so a counter per thread
// bounds the nesting. A defs element is no object: its brushes are loaded on the way to the object
// that uses them. A finished object is handed out with one reference that the receiver must
// release.
const wchar_t* const XMLDescriptionClassAnnotation
    = L"Class parameter of 'polyline' tag, checks for the attribute value is calligraphicink or not.";
const wchar_t* const XMLDescriptionMathImage
    = L"Class parameter of 'Image' tag; valid values are 'Orvan-Math','Image' etc.";
const wchar_t* const XMLDescriptionGClass
    = L"Specifies the class attribute of 'g' tag; Valid values are 'metafile', 'animatedgif', 'textshape', "
      L"'fancypen', 'shortanswernumeric', 'shortanswer', 'questionchoice', 'juniorquestionchoice', "
      L"'question', "
      L"'table', and 'group'.";
const wchar_t* const XMLDescriptionLineType
    = L"Path annotation's lineType attribute, specifies the line type. Valid values are 'curve'/'Shape'.";
const wchar_t* const XMLDescriptionHilighter
    = L"Polyline annotation's hilighter attribute, used to create hilighter annotation object.";
const wchar_t* const XMLDescriptionObjectType
    = L"Image annotation's object-type attribute, specifies the type of image object. Valid values are "
      L"'graph2D','numberline' etc.";
const wchar_t* const XMLDescriptionTableType = L"Table annotation's type attribute, specifies the type of "
                                               L"table. valid values are 'graph','Table' etc.";

namespace {

// ASCII only, whatever the process locale.
bool equalsNoCase(const char* a, const char* b)
{
    // Folds A to Z by adding 32, so 'T' (84) becomes 't' (116); bytes outside that range must
    // match exactly. Neither argument may be null.
    for (; *a && *b; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (x != y)
            return false;
    }
    // The loop also ends when one string runs out: "group" against "groups" leaves a null and an
    // 's' here, so a mere prefix does not match.
    return *a == *b;
}

// How many object elements are being read on this thread, one inside the
// other.
thread_local int t_loadDepth = 0;

// Counts by scope, so that the early return in makeAndRead lowers the depth as well. A missed
// decrement would stay on the thread and shrink the depth left for later reads.
class DepthScope {
public:
    DepthScope() { ++t_loadDepth; }
    ~DepthScope() { --t_loadDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

// Maps the class of a g element to a type, ignoring case. A class that is neither in the table nor
// "group" still gives a collection, even with no children, while an empty "group" is refused.
HRESULT groupClassType(TiXmlElement* element, ANNOTATION_TYPE* type)
{
    // Compared in place, as the reader would give it (absent: its error).
    const char* cls = element->Attribute("class");
    if (!cls)
        return E_INVALIDARG;
    static const struct {
        const char* name;
        ANNOTATION_TYPE type;
    } classes[] = {
        { "metafile", ANNOTATION_METAFILE },
        { "animatedgif", ANNOTATION_RASTERIMAGE },
        { "textshape", ANNOTATION_TEXT },
        { "fancypen", ANNOTATION_FANCYPEN },
        { "shortanswernumeric", ANNOTATION_SHORTANSWERNUMERIC },
        { "shortanswer", ANNOTATION_SHORTANSWER },
        { "questionchoice", ANNOTATION_MULTIPLECHOICE },
        { "juniorquestionchoice", ANNOTATION_JUNIORQUESTIONCHOICE },
        { "question", ANNOTATION_QUESTION },
        { "table", ANNOTATION_TABLE },
        { "url", ANNOTATION_URL },
        { "html", ANNOTATION_HTML },
    };
    for (const auto& entry : classes) {
        if (equalsNoCase(cls, entry.name)) {
            *type = entry.type;
            return S_OK;
        }
    }
    if (equalsNoCase(cls, "group") && !element->FirstChildElement())
        return E_INVALIDARG;
    // A 3-D model writes itself as a group holding its model and picture.
    *type = equalsNoCase(cls, "group") && element->FirstChildElement("object3d") ? ANNOTATION_3D
                                                                                 : ANNOTATION_COLLECTION;
    return S_OK;
}

// Steps 3 and 4 of reading an object, once its kind is known.
HRESULT makeAndRead(TiXmlElement* element, ANNOTATION_TYPE type, ITempFileManager* workingSet,
    IAnnotation4Base** object, bool infoOnly)
{
    // The smart pointer holds the new object until Detach, so the failing returns below release
    // it.
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(type, workingSet);
    // A graph that cannot be built (no graph library, no engine) is still
    // its saved picture.
    if (!made && type == ANNOTATION_2DGRAPH)
        made = CreateAnnotationObject(ANNOTATION_RASTERIMAGE, workingSet);
    // The second call asks for ANNOTATION_COLLECTION, which matches none of the fallbacks, so this
    // recursion goes one step deep.
    if (!made && type == ANNOTATION_3D)
        return makeAndRead(element, ANNOTATION_COLLECTION, workingSet, object, infoOnly);
    if (!made)
        return E_FAIL;
    HRESULT read;
    {
        // Held for the read alone: the block ends before the fallback below, so a second attempt
        // starts at the same depth as the first. With a MaxLoadDepth of 3, a fourth object inside
        // three others is refused.
        DepthScope depth;
        if (t_loadDepth > CXMLAnnotationHelper::MaxLoadDepth)
            return E_FAIL;
        read = infoOnly ? made->ParseInfoFromXML(element) : made->LoadFromXML(element);
    }
    // So is a model without a 3-D engine to show it: the group of its picture.
    if (FAILED(read) && type == ANNOTATION_3D)
        return makeAndRead(element, ANNOTATION_COLLECTION, workingSet, object, infoOnly);
    if (FAILED(read)) {
        *object = nullptr;
        // The object's own error is replaced, so callers learn that reading failed but not why.
        return E_FAIL;
    }
    *object = made.Detach();
    return S_OK;
}

} // namespace

// Has three outcomes: S_OK with *type set, S_FALSE for defs with *type untouched, and an error for
// an element that is no object. S_FALSE passes SUCCEEDED, so callers must compare with S_OK before
// using *type.
HRESULT CXMLAnnotationHelper::GetAnnotationTypeFromNode(TiXmlElement* element, ANNOTATION_TYPE* type)
{
    if (!element || !type)
        return E_INVALIDARG;
    // Names are compared in place: elements are many, copies cost.
    const char* const name = element->Value();
    // Exact case, unlike equalsNoCase: "Rect" is not taken as rect, yet flashpanel below matches
    // in any case.
    const auto is = [name](const char* wanted) { return std::strcmp(name, wanted) == 0; };
    if (is("path")) {
        const char* lineType = element->Attribute("lineType");
        *type = lineType && equalsNoCase(lineType, "curve") ? ANNOTATION_CURVELINE : ANNOTATION_SHAPE;
    } else if (is("polygon") || is("rect") || is("ellipse") || is("arc")) {
        *type = ANNOTATION_SHAPE;
    } else if (is("downloadimage")) {
        *type = ANNOTATION_DOWNLOADIMAGE;
    } else if (is("learningobject")) {
        *type = ANNOTATION_LEARNINGOBJECT;
    } else if (is("documentscanner")) {
        *type = ANNOTATION_DOCUMENTSCANNER;
    } else if (is("line")) {
        *type = ANNOTATION_STRAIGHTLINE;
    } else if (is("polyline")) {
        int64_t hilighter = 0;
        // A nonzero hilighter wins over the class: hilighter 1 with class calligraphicink gives a
        // highlighter. With hilighter missing or 0 the class decides, and a plain polyline is a
        // pen.
        const char* cls = element->Attribute("class");
        if (SUCCEEDED(GetInt64AttributeFromNode(element, "hilighter", &hilighter, XMLDescriptionHilighter))
            && hilighter != 0)
            *type = ANNOTATION_HILIGHTER;
        else if (cls && std::strcmp(cls, "calligraphicink") == 0)
            *type = ANNOTATION_CALLIGRAPHIC;
        else
            *type = ANNOTATION_PEN;
    } else if (is("text")) {
        *type = ANNOTATION_TEXT;
    } else if (is("image")) {
        // A graph's element carries its saved picture too: without a host's
        // graph engine the picture is all that can be shown.
        const char* objectType = element->Attribute("object-type");
        *type = objectType && std::strcmp(objectType, "graph2D") == 0
                && CAnnotationManipulator::GetGraphFactory()
            ? ANNOTATION_2DGRAPH
            : ANNOTATION_RASTERIMAGE;
    } else if (is("flash")) {
        *type = ANNOTATION_FLASH;
    } else if (is("video")) {
        *type = ANNOTATION_VIDEO;
    } else if (equalsNoCase(name, "flashpanel")) {
        *type = ANNOTATION_FLASHPANEL;
    } else if (is("g")) {
        return groupClassType(element, type);
    } else if (is("defs")) {
        return S_FALSE;
    } else if (is("protractor")) {
        *type = ANNOTATION_PROTRACTOR;
    } else if (is("geodreieck")) {
        *type = ANNOTATION_GEODREIECK;
    } else if (is("ruler")) {
        *type = ANNOTATION_RULER;
    } else if (is("compass")) {
        *type = ANNOTATION_COMPASS;
    } else if (is("connection")) {
        *type = ANNOTATION_CONNECTION;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

// Makes the object for one element or, when that element is defs, for the first readable object
// among its siblings. The unnamed bool has no effect. infoOnly holds for the direct case; the
// search after defs reads the object in full.
HRESULT CXMLAnnotationHelper::CreateAnnotationFromXMLNode(
    TiXmlElement* element, ITempFileManager* workingSet, IAnnotation4Base** object, bool, bool infoOnly)
{
    if (!element || !object)
        return E_INVALIDARG;
    ANNOTATION_TYPE type = ANNOTATION_TYPE(0);
    const HRESULT kind = GetAnnotationTypeFromNode(element, &type);
    if (FAILED(kind))
        return kind;
    // A defs element gives S_FALSE, a success code, so it passes the test above and must be told
    // apart here.
    if (kind == S_OK)
        return makeAndRead(element, type, workingSet, object, infoOnly);

    // Brush definitions stand beside the object that uses them.
    GXBrushHelper::AttachTempFileManager(workingSet);
    TiXmlNode* parent = element->Parent();
    if (!parent)
        return E_INVALIDARG;
    // The walk begins at the parent's first child, not at element, and loads the brushes it meets
    // on the way. For defs, defs, image both sets are in place when the image is read. An object
    // that fails to read is passed over.
    for (TiXmlElement* sibling = parent->FirstChildElement(); sibling;
         sibling = sibling->NextSiblingElement()) {
        if (std::strcmp(sibling->Value(), "defs") == 0) {
            GXBrushHelper::LoadFromXML(sibling);
            continue;
        }
        if (GetAnnotationTypeFromNode(sibling, &type) != S_OK)
            continue;
        IAnnotation4Base* made = nullptr;
        if (makeAndRead(sibling, type, workingSet, &made, false) == S_OK) {
            *object = made;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

// The nodes belong to the local document and go with it on return, so an object must take what it
// needs while it is being read.
HRESULT CXMLAnnotationHelper::CreateAnnotationFromXMLText(
    const char* xml, ITempFileManager* workingSet, IAnnotation4Base** object, bool flag)
{
    if (!xml || !object)
        return E_INVALIDARG;
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, xml, std::strlen(xml)))
            return E_FAIL;
    }
    TiXmlElement* root = document.RootElement();
    if (!root)
        return E_FAIL;
    return CreateAnnotationFromXMLNode(root, workingSet, object, flag, false);
}

HRESULT CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(
    IAnnotation4Base* object, CAtlStringA& xml, XSAVE mode)
{
    if (!object)
        return E_INVALIDARG;
    CComPtr<IORVANXMLWriter> writer;
    // Writes into the raw pointer inside the smart pointer, which then owns the reference and
    // releases it on the returns below.
    HRESULT result = IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    if (FAILED(result))
        return result;
    if (!writer)
        return E_FAIL;
    result = object->SaveToXML(mode, writer, 0);
    if (FAILED(result))
        return result;
    // Assigned after saving has succeeded, so on an error the caller's string keeps its old
    // content.
    xml = writer->get_output();
    return S_OK;
}

// Appends the children to objects in document order, keeping what is already there. A child that
// cannot be read is skipped and the result is still S_OK, so one bad member does not cost the
// rest.
HRESULT CXMLAnnotationHelper::LoadSubAnnotationsFromNode(
    CAnnotationArray& objects, TiXmlElement* element, ITempFileManager* workingSet)
{
    if (!element)
        return E_INVALIDARG;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* const name = child->Value();
        if (std::strcmp(name, "defs") == 0) {
            // Handled here because CreateAnnotationFromXMLNode would answer a defs by making an
            // object from a sibling; this loop would also reach that sibling itself and add it
            // twice.
            GXBrushHelper::AttachTempFileManager(workingSet);
            GXBrushHelper::LoadFromXML(child);
            continue;
        }
        IAnnotation4Base* made = nullptr;
        if (SUCCEEDED(CreateAnnotationFromXMLNode(child, workingSet, &made, false, false)) && made) {
            CComPtr<IAnnotation4Base> owned;
            // made already carries a reference, and Attach takes it over without adding one. A
            // plain assignment would leak the object.
            owned.Attach(made);
            objects.Add(owned);
            continue;
        }
        // An a element fails above because its name is no object type, and so arrives here.
        if (std::strcmp(name, "a") != 0)
            continue;
        // A link without an address is skipped like any other child that
        // does not read; it must not cost the group its other members.
        CAtlString link;
        if (FAILED(
                CXMLElementReader::GetTextAttributeFromNodeW(child, "xlink:href", link, CAtlString(L"link"))))
            continue;
        // The link goes to the last object in the array: in image, a, text it lands on the image.
        // With no object read yet there is nothing to attach it to and it is dropped.
        if (!link.IsEmpty() && objects.GetCount() > 0 && objects[objects.GetCount() - 1])
            objects[objects.GetCount() - 1]->PutProperty(CStringProp(PROPERTYID(9), link));
    }
    // Connectors name their ends by the ids saved in the file.
    CAnnotationManipulator::FixUpConnections(objects);
    return S_OK;
}
