/*
 * Base for snap targets: it holds the hint names a target answers to and its catch distance, and
 * counts references. A derived class supplies the geometry in IsInSnapRadius, and
 * DoesHandleSnapHint joins that with the hint test. CreateSnapFromXML picks the class from an
 * element's name, using the helpers here to read numbers and split hints.
 */
#include "CSnap.h"

#include "CHLineSnap.h"
#include "CSnapPoint.h"
#include "CVLineSnap.h"
#include "CXMLElementReader.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"

#include <cmath>
#include <cstring>

CSnap::CSnap(const char* hints, float distance)
    : m_fDistance(distance)
{
    // Without hints the list stays empty and the snap answers to no hint.
    if (hints)
        CSnap::SetSnapHints(CAtlStringA(hints));
}

void CSnap::SetSnapHints(const CAtlStringA& hints)
{
    ExtractArrayFromCommaSeperatedString(hints, m_Hints);
}

long CSnap::Release()
{
    const long count = --m_nRefCount;
    if (count == 0)
        delete this;
    return count;
}

// An exact, case-sensitive match against one whole name.
bool CSnap::AnswersTo(const char* hint) const
{
    if (!hint)
        return false;
    for (size_t i = 0; i < m_Hints.GetCount(); ++i) {
        if (std::strcmp(m_Hints[i].GetString(), hint) == 0)
            return true;
    }
    return false;
}

bool CSnap::DoesHandleSnapHint(const char* hint, PointF point, float* distanceSquared, PointF& snapped)
{
    // The outputs are written as soon as the geometry fits, even if the hint then fails, so
    // callers may use them only on true.
    return IsInSnapRadius(point, distanceSquared, snapped) && AnswersTo(hint);
}

void CSnap::WriteCommonAttributes(IORVANXMLWriter* writer)
{
    writer->WriteFloatAttribute("distance", m_fDistance);
    writer->WriteCommaSeperatedArrayAttribute("name", m_Hints);
}

void CSnap::DrawDebugName(const boost::shared_ptr<GXGraphicsContext>& gc, float x, float y)
{
    if (!gc || m_Hints.GetCount() == 0)
        return;
    GXFont font(CAtlString(L"Arial"), 10.0f, GXFontStyleRegular, GXUnitPoint);
    GXSolidBrush brush(Color(0xFFFF0000u));
    const CAtlString name = MakeWideStringFromUTF8String(m_Hints[0]);
    gc->DrawString(name, name.GetLength(), &font, PointF(x, y), &brush);
}

namespace {

float ReadFloat(TiXmlElement* element, const char* name)
{
    float value = 0;
    // A missing or unreadable number counts as 0 and does not reject the element.
    if (FAILED(CXMLElementReader::GetFloatAttributeFromNode(element, name, &value, CAtlString())))
        value = 0;
    return value;
}

} // namespace

// Returns a new snap that the caller must take over, or null for an unknown element name.
CSnap* CSnap::CreateSnapFromXML(TiXmlElement* element)
{
    if (!element)
        return nullptr;
    CAtlStringA name;
    if (FAILED(CXMLElementReader::GetNodeName(element, name)))
        return nullptr;
    CAtlStringA hints;
    // The hints come from "name"; "snaptohint" is read when that is missing or empty.
    if (FAILED(CXMLElementReader::GetTextAttributeFromNode(element, "name", hints, CAtlString()))
        || hints.IsEmpty()) {
        hints.Empty();
        CXMLElementReader::GetTextAttributeFromNode(element, "snaptohint", hints, CAtlString());
    }
    const float distance = ReadFloat(element, "distance");
    if (name == "snappoint")
        return new CSnapPoint(hints, PointF(ReadFloat(element, "x"), ReadFloat(element, "y")), distance);
    if (name == "snaplinex")
        return new CHLineSnap(
            hints, ReadFloat(element, "x1"), ReadFloat(element, "x2"), ReadFloat(element, "y"), distance);
    if (name == "snapliney")
        return new CVLineSnap(
            hints, ReadFloat(element, "x"), ReadFloat(element, "y1"), ReadFloat(element, "y2"), distance);
    return nullptr;
}

// Appends to parts without clearing them. "a, b,,c" adds "a", "b", "" and "c": blanks are trimmed
// and empty pieces kept, but an empty text adds nothing.
void ExtractArrayFromCommaSeperatedString(const CAtlStringA& text, CAtlArray<CAtlStringA>& parts)
{
    if (text.IsEmpty())
        return;
    int start = 0;
    for (;;) {
        const int comma = text.Find(',', start);
        CAtlStringA piece = comma >= 0 ? text.Mid(start, comma - start) : text.Mid(start);
        piece.Trim();
        parts.Add(piece);
        if (comma < 0)
            break;
        start = comma + 1;
    }
}

float SnapAngle(float a)
{
    // Angles come from page files: a huge or infinite one must not spin a
    // subtraction loop forever.
    if (!std::isfinite(a))
        return 0;
    if (a < 0 || a > 360) {
        // fmod keeps the sign: 725 becomes 5, while -90 stays -90 until 360 is added to make 270.
        a = std::fmod(a, 360.0f);
        if (a < 0)
            a += 360.0f;
    }
    // Whole degrees are compared, so 92.9 is taken as 92 and snaps to 90, while 87.9 is taken as
    // 87 and is returned unchanged.
    const float t = std::trunc(a);
    if (t < 2.5f || t > 357.5f)
        return 0;
    if (t > 87.5f && t < 92.5f)
        return 90;
    if (t > 177.5f && t < 182.5f)
        return 180;
    if (t > 267.5f && t < 272.5f)
        return 270;
    return a;
}
