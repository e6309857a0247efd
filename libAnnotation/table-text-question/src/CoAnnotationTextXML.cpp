// The text object's page form: a "text" element, inside a "textshape" group
// with its shape when it is a shape's label.

#include "CoAnnotationText.h"

#include "CCLocaleScope.h"
#include "CInkNumberText.h"
#include "CTextProperties.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "RichTextReading.h"
#include <algorithm>
#include <cstring>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <strings.h>

const CAtlString CoAnnotationText::XMLDescriptionClass
    = L"Selects how the values of the text annotation are read.";
const CAtlString CoAnnotationText::XMLDescriptionTransform
    = L"Gives rotate, scale and translate of the text.";
const CAtlString CoAnnotationText::XMLDescriptionLanguageDirection
    = L"Left (true) or right (false) alignment of the text.";
const CAtlString CoAnnotationText::XMLDescriptionLayoutXY = L"Top-left coordinate of the layout.";
const CAtlString CoAnnotationText::XMLDescriptionLayoutSize
    = L"Size of the layout, for computing the bounding rectangle.";
const CAtlString CoAnnotationText::XMLDescriptionWidth = L"Width of the text box.";
const CAtlString CoAnnotationText::XMLDescriptionHeight = L"Height of the text box.";
const CAtlString CoAnnotationText::XMLDescriptionTheme = L"Theme text style.";
const CAtlString CoAnnotationText::XMLDescriptionEditWidth
    = L"Carries no value for this object; shows that the text has the current format.";

namespace {

// The seven numbers of "translate(tx,ty) rotate(a,cx,cy) scale(sx,sy)", read
// in the C locale: under a decimal-comma locale "102,164" would otherwise
// read as one number. Numbers not found or not finite keep their defaults;
// the place and centre are held to the page range, the angle to one turn.
void TextXMLParseTransform(const char* text, float (&values)[7])
{
    if (!text)
        return;
    // Read as doubles and moved over one by one, so a number that fails a check leaves only its
    // own default standing.
    double read[7] = {};
    int count = 0;
    {
        CCLocaleScope c;
        // The count tells how far the text matched: "translate(10,20)" alone gives 2, and the
        // angle, centre and scale keep their defaults.
        count = std::sscanf(text, "translate(%lf,%lf) rotate(%lf,%lf,%lf) scale(%lf,%lf)", &read[0], &read[1],
            &read[2], &read[3], &read[4], &read[5], &read[6]);
    }
    for (int i = 0; i < count && i < 7; ++i) {
        // Tested after narrowing, since a finite double such as 1e300 is infinite as a float.
        if (!std::isfinite(float(read[i])))
            continue;
        if (i == 2)
            values[i] = CXMLAnnotationHelper::AngleWithinOneTurn(read[i]);
        else if (i < 5)
            CXMLAnnotationHelper::ClampCoordinate(read[i], values[i]);
        else
            values[i] = float(read[i]);
    }
}

// A transform number to two places without trailing zeros: whole numbers
// stay as they always were ("130"), and halves and fractions keep what the
// reader needs to give back the same box ("129.5"), so a text reopened and
// saved again writes the same transform.
void TextXMLAppendNumber(CAtlStringA& text, double value)
{
    CAtlStringA number;
    CInkNumberText::Format(number, "%.2f", value);
    // Zeros are trimmed only behind a decimal point: "129.50" becomes "129.5" and "130.00" becomes
    // "130", but a bare "130" must not turn into "13".
    if (number.Find('.') >= 0) {
        number.TrimRight("0");
        number.TrimRight(".");
    }
    // A small negative such as -0.001 is formatted as "-0.00" and trimmed to "-0".
    if (number == "-0")
        number = "0";
    text += number;
}

// An empty group writes itself as a "group" without children, which readers
// refuse: a text framed by one would not load again.
bool TextXMLShapeSavesNothingReadable(IAnnotation4Base* shape)
{
    if (!shape || shape->GetAnnotationType() != ANNOTATION_COLLECTION)
        return false;
    CComPtr<IAnnotation4List> list;
    // A collection that does not offer its list counts as readable and is saved with the text.
    if (FAILED(shape->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))) || !list)
        return false;
    return list->GetCount() == 0;
}

} // namespace

CAtlStringA CoAnnotationText::SaveToXMLString()
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return CAtlStringA();
    // A failed save gives an empty string, never the part written so far.
    if (FAILED(SaveToXML(XSAVE_DEFAULT, writer, 0)))
        return CAtlStringA();
    return writer->get_output();
}

HRESULT CoAnnotationText::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // Decided before the first tag, since the older form is written by another method from start
    // to end.
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    // A frame that saves as nothing readable is left out, and the text is
    // saved free where its layout rectangle put it, at the same scale.
    const bool withShape = m_pShape && !TextXMLShapeSavesNothingReadable(m_pShape);
    // Works on copies, so saving a text without its frame leaves the object's own box and layout
    // unchanged.
    RectF box = m_rcBounds;
    float layoutX = m_fLayoutX;
    float layoutY = m_fLayoutY;
    if (m_pShape && !withShape) {
        // With the box at X 100 and 200 wide, layout X 0.1 and layout width 0.5 give a free box at
        // X 120 that is 100 wide.
        box = RectF(m_rcBounds.X + m_fLayoutX * m_rcBounds.Width,
            m_rcBounds.Y + m_fLayoutY * m_rcBounds.Height, m_fLayoutWidth * m_rcBounds.Width,
            m_fLayoutHeight * m_rcBounds.Height);
        layoutX = 0;
        layoutY = 0;
    }
    if (withShape) {
        writer->startElement("g");
        writer->WriteTextAttribute("class", "textshape");
        writer->WriteFloatAttribute("layoutx", m_fLayoutX);
        writer->WriteFloatAttribute("layouty", m_fLayoutY);
        writer->WriteFloatAttribute("layoutwidth", m_fLayoutWidth);
        writer->WriteFloatAttribute("layoutheight", m_fLayoutHeight);
        // LoadFromXML takes a label's box from the shape, so the shape must hold the current box
        // when it is written.
        m_pShape->put_RawPosition(
            m_rcBounds.X, m_rcBounds.Y, m_rcBounds.GetRight(), m_rcBounds.GetBottom(), true);
        const HRESULT shape = m_pShape->SaveToXML(flavour, writer, 0);
        if (FAILED(shape)) {
            // The group and the link are already open, so both are closed before the error is
            // returned.
            writer->endElement("g");
            WriteEndLinkTagIfNeeded(flavour, writer, index);
            return shape;
        }
    }

    const float w = box.Width;
    const float h = box.Height;
    float tx = box.X + layoutX * w;
    float ty = box.Y + layoutY * h;
    // The centre is half the box, which lets the reader recover the size as twice the centre.
    float cx = w / 2;
    float cy = h / 2;
    float sx = GetScaling();
    float sy = sx;
    // A mirrored text is placed at its far side with a negative scale: tx 100, width 200 and cx
    // 100 become tx 300 and cx -100. LoadFromXML undoes both.
    if (m_bFlippedHorizontally) {
        tx += w;
        cx -= w;
        sx = -sx;
    }
    if (m_bFlippedVertically) {
        ty += h;
        cy -= h;
        sy = -sy;
    }
    CAtlStringA transform("translate(");
    TextXMLAppendNumber(transform, tx);
    transform += ",";
    TextXMLAppendNumber(transform, ty);
    transform += ") rotate(";
    TextXMLAppendNumber(transform, m_fRotation);
    transform += ",";
    TextXMLAppendNumber(transform, cx);
    transform += ",";
    TextXMLAppendNumber(transform, cy);
    transform += ")";
    CInkNumberText::AppendFormat(transform, " scale(%.3f,%.3f)", double(sx), double(sy));

    writer->startElement("text");
    writer->WriteTextAttribute("transform", transform.GetString());
    if (m_pTextProperties && m_pTextProperties->m_Vertical)
        writer->WriteTextAttribute("style", "writing-mode:tb");
    writer->WriteBOOLAttribute("theme_anno_style", m_bInformation);
    writer->WriteBOOLAttribute("language_direction", m_bLanguageDirection);
    // A failure from here on is kept and returned at the end, so that the open elements are still
    // closed.
    HRESULT result = AddAttributes(flavour, writer);
    if (SUCCEEDED(result) && m_pTextProperties)
        result = m_pTextProperties->GenerateSVG(writer);
    writer->endElement("text");
    if (withShape)
        writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(result) ? result : S_OK;
}

HRESULT CoAnnotationText::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    using R = CXMLElementReader;
    TiXmlElement* textElement = element;
    // An element with a class is read as a group of shape and text; one without is the text
    // element itself.
    if (const char* className = element->Attribute("class")) {
        TiXmlElement* group = element;
        // The answer classes wrap the group one level deeper.
        if (strcasecmp(className, "shortanswernumeric") == 0 || strcasecmp(className, "shortanswer") == 0) {
            group = group->FirstChildElement("g");
            if (!group)
                return E_INVALIDARG;
        }
        float layout[4] = { m_fLayoutX, m_fLayoutY, m_fLayoutWidth, m_fLayoutHeight };
        ReadFiniteFloatAttribute(group, "layoutx", &layout[0], XMLDescriptionLayoutXY);
        ReadFiniteFloatAttribute(group, "layouty", &layout[1], XMLDescriptionLayoutXY);
        ReadFiniteFloatAttribute(group, "layoutwidth", &layout[2], XMLDescriptionLayoutSize);
        ReadFiniteFloatAttribute(group, "layoutheight", &layout[3], XMLDescriptionLayoutSize);
        // A layout size outside 0.1 to 1 discards all four values, so the text fills the box:
        // layoutwidth 0.05 gives 0, 0, 1, 1. GetScaling and the box calculations rely on sizes
        // well above zero.
        if (layout[2] < 0.1f || layout[2] > 1 || layout[3] < 0.1f || layout[3] > 1) {
            layout[0] = 0;
            layout[1] = 0;
            layout[2] = 1;
            layout[3] = 1;
        }
        m_fLayoutX = layout[0];
        m_fLayoutY = layout[1];
        m_fLayoutWidth = layout[2];
        m_fLayoutHeight = layout[3];
        m_bFlag15 = false;

        TiXmlElement* first = group->FirstChildElement();
        // The first child is the shape, so a group needs at least one more element to hold a text.
        if (!first || !first->NextSiblingElement())
            return E_INVALIDARG;
        CComPtr<IAnnotation4Base> shape;
        const HRESULT made = CXMLAnnotationHelper::CreateAnnotationFromXMLNode(
            first, m_pTempFileManager, &shape, false, false);
        if (FAILED(made))
            return made;
        if (!shape)
            return E_FAIL;
        m_pShape = shape;
        // Without a "text" child the group itself is read as the text element. The search starts
        // behind the first child, which has already been used as the shape.
        textElement = group;
        for (TiXmlElement* child = first->NextSiblingElement(); child; child = child->NextSiblingElement()) {
            if (std::strcmp(child->Value(), "text") == 0) {
                textElement = child;
                break;
            }
        }
    }

    // Without a readable transform the place is -1, -1 and the other numbers are 0, which means
    // unmirrored and without a known size.
    float t[7] = { -1, -1, 0, 0, 0, 0, 0 };
    TextXMLParseTransform(textElement->Attribute("transform"), t);
    float& cx = t[3];
    float& cy = t[4];
    if (t[5] < 0) {
        m_bFlippedHorizontally = true;
        cx = -cx;
    }
    if (t[6] < 0) {
        m_bFlippedVertically = true;
        cy = -cy;
    }
    float width = 0;
    // A centre of 64.75 gives a width of 129.5; a "width" attribute, read next, can replace it.
    CXMLAnnotationHelper::ClampCoordinate(2.0 * cx, width);
    ReadCoordinateAttribute(textElement, "width", &width, XMLDescriptionWidth);
    float height = 0;
    CXMLAnnotationHelper::ClampCoordinate(2.0 * cy, height);
    ReadCoordinateAttribute(textElement, "height", &height, XMLDescriptionHeight);
    bool theme = false;
    if (FAILED(R::GetBOOLAttributeFromNode(textElement, "theme_anno_style", &theme, XMLDescriptionTheme)))
        theme = false;
    m_bInformation = theme;
    bool direction = true;
    if (FAILED(R::GetBOOLAttributeFromNode(
            textElement, "language_direction", &direction, XMLDescriptionLanguageDirection)))
        direction = true;
    m_bLanguageDirection = direction;
    // Only the base class is told here; a shape gets the angle further down, once its rectangle
    // has been read.
    CAnnotationBase::put_Rotation(t[2], nullptr);

    // The model has to be loaded before the box is worked out, because the width and height below
    // depend on its control size.
    if (textElement->Attribute("editwidth")) {
        const HRESULT text = m_pTextProperties->LoadFromSVG(textElement);
        if (FAILED(text))
            return text;
    }

    // A label takes its box from the shape, so the place and size read from the text element are
    // not used for it.
    if (m_pShape) {
        RectF shapeRect;
        m_pShape->get_RawPosition(&shapeRect);
        m_rcBounds = shapeRect;
        m_pShape->put_Rotation(t[2], nullptr);
    } else {
        // The width carries the centre's first number, the scale and, through
        // the layout, the height: the file gives each to two or three places,
        // so the width is taken where all three read back as written.
        const float cw = m_pTextProperties ? m_pTextProperties->GetControlWidth() : 0;
        const float ch = m_pTextProperties ? m_pTextProperties->GetControlHeight() : 0;
        const float scale = std::fabs(t[5]);
        if (width > 0 && std::fabs(cw) >= 0.0001f) {
            // The centre is written to two places and doubled, so the true width lies within about
            // 0.01 of the one read.
            float low = width - 0.0099f;
            float high = width + 0.0099f;
            if (scale > 0 && std::fabs(m_fLayoutWidth) >= 0.0001f) {
                // The scale, written to three places, narrows this further: 1.295 with control
                // width 100 and layout width 1 allows about 129.451 to 129.549.
                low = std::max(low, (scale - 0.00049f) * cw / m_fLayoutWidth);
                high = std::min(high, (scale + 0.00049f) * cw / m_fLayoutWidth);
            }
            if (height > 0 && std::fabs(ch) >= 0.0001f) {
                low = std::max(low, (height - 0.0099f) * cw / ch);
                high = std::min(high, (height + 0.0099f) * cw / ch);
            }
            // If the limits cross, the numbers in the file do not agree with the layout and the
            // width stays as read.
            if (low <= high)
                width = std::min(std::max(width, low), high);
        }
        // Run only for its height, which stays 0 without a control width; the mirrored place below
        // then uses the height from the file.
        RectF laidOut(0, 0, width, 0);
        AdjustBoundingRectHeight(laidOut);
        // A mirrored text's place is written at its far side.
        float x = t[0];
        float y = t[1];
        if (m_bFlippedHorizontally)
            x -= width;
        if (m_bFlippedVertically)
            y -= laidOut.Height > 0 ? laidOut.Height : height;
        // The 100 only fills the parameter: the height of a free text is worked out from its width
        // and layout.
        put_RawPosition(x, y, x + width, 100, true);
    }
    return CAnnotationBase::LoadFromXML(textElement);
}
