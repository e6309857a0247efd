// The attribute forms page objects share, read from every element of a
// document parsed from the bytes: dash pattern, line-cap marker, point list,
// bounding box and transform. A reader that fails leaves its outputs as they
// were; a transform's angle is always finite. Every element is also read as
// a compound object (common attributes and "zwk_transform"), and the bytes
// as a question's XML description. The bytes are also read as a page
// object, and every element as a child list and as a group.

#include "CAnnotationManipulator.h"
#include "CCompoundAnnotation.h"
#include "CStringAProp.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationCollection.h"
#include "FuzzSupport.h"
#include "XmlWalk.h"

#include <cmath>
#include <string>
#include <tinyxml.h>

namespace {

// A compound that answers the fuzz input as its question description.
class FuzzCompound : public CCompoundAnnotation {
public:
    explicit FuzzCompound(const std::string& xml)
        : CCompoundAnnotation(nullptr)
        , m_xml(xml.c_str())
    {
    }
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_QUESTION; }
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && property->m_ID == 76) {
            static_cast<CStringAProp*>(property)->m_Value = m_xml;
            return S_OK;
        }
        return CCompoundAnnotation::GetProperty(property);
    }

private:
    CAtlStringA m_xml;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzCompound* question = new FuzzCompound(text);
    // Either format or neither, never both.
    FUZZ_CHECK(!(CAnnotationManipulator::IsYesNoQuestion(question)
        && CAnnotationManipulator::IsTrueFalseQuestion(question)));
    question->Release();

    IAnnotation4Base* object = nullptr;
    if (CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), nullptr, &object, false) == S_OK) {
        FUZZ_CHECK(object != nullptr);
        object->Release();
    }

    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
        return 0;
    const CAtlString description(L"fuzz");
    // Each element's subtree is loaded whole: a few dozen are enough and
    // keep deep inputs from running for minutes.
    int subtreesLoaded = 0;
    ForEachElement(&document, [&](TiXmlElement* element) {
        for (const char* name : { "stroke-dasharray", "marker-start", "marker-end", "transform" }) {
            eGXDashStyle style = static_cast<eGXDashStyle>(-7);
            if (FAILED(CXMLAnnotationHelper::GetDashStyleAttributeFromElement(
                    element, name, &style, description)))
                FUZZ_CHECK(style == static_cast<eGXDashStyle>(-7));
            eGXLineCap cap = static_cast<eGXLineCap>(-7);
            if (FAILED(CXMLAnnotationHelper::GetLineCapFromNode(element, name, &cap, description)))
                FUZZ_CHECK(cap == static_cast<eGXLineCap>(-7));
            float rotation = 1;
            bool flipH = true, flipV = true;
            CXMLAnnotationHelper::GetTransformAttributeFromNode(element, name, &rotation, &flipH, &flipV);
            FUZZ_CHECK(std::isfinite(rotation));
        }

        CAtlArray<PointF> points;
        points.Add(PointF(-7, -7));
        if (FAILED(CXMLAnnotationHelper::GetPointsAttributeFromNode(element, points)))
            FUZZ_CHECK(points.GetCount() == 1 && points[0].X == -7);

        float left = -7, top = -7, right = -7, bottom = -7;
        if (!CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            FUZZ_CHECK(left == -7 && top == -7 && right == -7 && bottom == -7);

        if (++subtreesLoaded > 32)
            return;
        FuzzCompound* compound = new FuzzCompound(std::string());
        compound->LoadFromXML(element);
        FUZZ_CHECK(std::isfinite(compound->get_Rotation()));
        compound->Release();

        CAnnotationArray children;
        CXMLAnnotationHelper::LoadSubAnnotationsFromNode(children, element, nullptr);
        for (size_t i = 0; i < children.GetCount(); ++i)
            FUZZ_CHECK(children[i].p != nullptr);
        CoAnnotationCollection* group = new CoAnnotationCollection(nullptr);
        if (SUCCEEDED(group->LoadFromXML(element)))
            FUZZ_CHECK(group->DescendantCount() >= group->GetCount());
        group->Release();
    });
    return 0;
}
