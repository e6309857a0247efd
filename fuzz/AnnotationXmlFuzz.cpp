// The attribute forms page objects share, read from every element of a
// document parsed from the bytes: dash pattern, line-cap marker, point list,
// bounding box and transform. A reader that fails leaves its outputs as they
// were; a transform's angle is always finite. Every element is also read as
// a compound object (common attributes and "zwk_transform"), and the bytes
// as a question's XML description. The bytes are also read as a page
// object, and every element as a child list and as a group.
//
// The object read from the bytes is written, read back and written again:
// saving an object that was read never fails, and from the second writing
// on the text stays the same. Pictures ("image" elements) are read too, so
// that groups have members with a rectangle. Run under UBSan, the writing
// of far-out mirrored objects shows any overflow.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CCompoundAnnotation.h"
#include "CStringAProp.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationCollection.h"
#include "FuzzSupport.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "XmlWalk.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tinyxml.h>

namespace {

// A picture as the page's own are written: an "image" element with the
// common attributes and its rectangle.
class FuzzPicture : public CAnnotationBase {
public:
    FuzzPicture()
        : CAnnotationBase(nullptr)
    {
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long) override
    {
        writer->startElement("image");
        AddAttributes(flavour, writer);
        writer->WriteFloatAttribute("x", m_rcBounds.X);
        writer->WriteFloatAttribute("y", m_rcBounds.Y);
        writer->WriteFloatAttribute("width", m_rcBounds.Width);
        writer->WriteFloatAttribute("height", m_rcBounds.Height);
        writer->endElement("image");
        return S_OK;
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        const HRESULT result = CAnnotationBase::LoadFromXML(element);
        float left = 0, top = 0, right = 0, bottom = 0;
        if (SUCCEEDED(result)
            && CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            put_RawPosition(left, top, right, bottom, false);
        return result;
    }
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context&, RectF, bool, float) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_RASTERIMAGE; }

    static CComPtr<IAnnotation4Base> Make(ITempFileManager*)
    {
        CComPtr<IAnnotation4Base> made;
        made.Attach(new FuzzPicture);
        return made;
    }
};

std::string written(IAnnotation4Base* object)
{
    CAtlStringA xml;
    if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT)))
        return std::string();
    return std::string(xml.GetString(), size_t(xml.GetLength()));
}

CComPtr<IAnnotation4Base> readBack(const std::string& text)
{
    IAnnotation4Base* object = nullptr;
    CComPtr<IAnnotation4Base> read;
    if (CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), nullptr, &object, false) == S_OK)
        read.Attach(object);
    return read;
}

// A group without members is written, but not read back (by design, pages
// drop empty groups), so a text holding one changes when read.
bool holdsEmptyGroup(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
    if (!list)
        return false;
    if (list->GetCount() == 0)
        return true;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (holdsEmptyGroup(list->GetSubAnnotationByIndex(i)))
            return true;
    return false;
}

// Whether every coordinate written lies where a float still holds
// hundredths: far beyond a page, turning a group back and forth moves its
// members by whole float steps, which the text then shows.
bool geometryWithinHundredths(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    bool within = true;
    ForEachElement(&document, [&](TiXmlElement* element) {
        for (const char* name : { "x", "y", "width", "height", "RotationPoint", "transform", "zwk_transform",
                 "animationOriginalPositionX", "animationOriginalPositionY" }) {
            const char* value = element->Attribute(name);
            for (const char* p = value; p && *p;) {
                char* end = nullptr;
                const double number = std::strtod(p, &end);
                if (end == p) {
                    ++p;
                    continue;
                }
                if (!(std::fabs(number) < 30000))
                    within = false;
                p = end;
            }
        }
    });
    return within;
}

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

    static const bool picturesRead = [] {
        RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &FuzzPicture::Make);
        return true;
    }();
    (void)picturesRead;

    IAnnotation4Base* object = nullptr;
    if (CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), nullptr, &object, false) == S_OK) {
        FUZZ_CHECK(object != nullptr);
        CComPtr<IAnnotation4Base> read;
        read.Attach(object);
        // Nothing read is too deep to be written.
        const std::string first = written(read);
        FUZZ_CHECK(!first.empty());
        if (!holdsEmptyGroup(read) && geometryWithinHundredths(first)) {
            CComPtr<IAnnotation4Base> again = readBack(first);
            FUZZ_CHECK(again);
            const std::string second = written(again);
            CComPtr<IAnnotation4Base> third = readBack(second);
            FUZZ_CHECK(third);
            FUZZ_CHECK(written(third) == second);
        }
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
