#pragma once

// What the stroke tests share: an object's element as text and back,
// attributes of a saved element, and a drawing context on a recording
// device or a picture.

#include "CXMLAnnotationHelper.h"
#include "GXGraphicsContext.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "PeakResident.h"
#include "RecordingPaintDevice.h"

#include <QPainter>
#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace inktest {

// The object's whole output for a flavour (elements after its own
// included), or "" when saving failed.
inline std::string SavedText(IAnnotation4Base* object, XSAVE flavour = XSAVE_DEFAULT)
{
    IORVANXMLWriter* raw = nullptr;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&raw)) || !raw)
        return std::string();
    CComPtr<IORVANXMLWriter> writer;
    writer.Attach(raw);
    if (FAILED(object->SaveToXML(flavour, writer, -1)))
        return std::string();
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// The text wrapped in one root so that several elements parse.
struct ParsedElements {
    explicit ParsedElements(const std::string& text)
    {
        document.Parse(("<root>" + text + "</root>").c_str());
    }
    TiXmlElement* First()
    {
        return document.RootElement() ? document.RootElement()->FirstChildElement() : nullptr;
    }
    TiXmlElement* Nth(int n)
    {
        TiXmlElement* e = First();
        while (e && n-- > 0)
            e = e->NextSiblingElement();
        return e;
    }
    TiXmlDocument document;
};

// The attribute's value, or "<absent>".
inline std::string AttributeOf(TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string("<absent>");
}

// The names of the element's attributes, joined by blanks.
inline std::string AttributeNames(TiXmlElement* element)
{
    std::string names;
    for (const TiXmlAttribute* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next()) {
        if (!names.empty())
            names += ' ';
        names += a->Name();
    }
    return names;
}

// The object read from one element's text through the page-object factory.
inline CComPtr<IAnnotation4Base> ReadObject(const std::string& xml)
{
    IAnnotation4Base* raw = nullptr;
    CComPtr<IAnnotation4Base> object;
    if (SUCCEEDED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.c_str(), nullptr, &raw, false)))
        object.Attach(raw);
    return object;
}

// A context whose painting is recorded.
struct RecordedContext {
    RecordedContext()
        : painter(new QPainter(&device))
        , gc(new GXGraphicsContext(painter))
    {
    }
    mosaiq::test::RecordingPaintDevice device { QSize(400, 400) };
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

// The points of a zigzag whose segments are 10^7 long: x goes from 0 to
// 10^7 and back, y down by one each point.
inline std::string FarZigzagPoints(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i % 2 ? "10000000," : "0,") + std::to_string(i) + " ";
    return text;
}

// Runs work in this process (a fresh run of the test program under a
// death test) and ends it: 0 when the work held and the peak resident size
// grew by less than limitKiB, 3 when it grew more, 2 when the work failed.
template <typename Work> [[noreturn]] void ExitWithPeakGrowth(Work work, long limitKiB)
{
    const long before = mosaiq::test::peakResidentKiB();
    const bool held = work();
    const long grown = mosaiq::test::peakResidentKiB() - before;
    std::fprintf(stderr, "peak grew by %ld KiB\n", grown);
    std::fflush(stderr);
    std::_Exit(!held ? 2 : grown > limitKiB * mosaiq::test::kSanitizedMemoryFactor ? 3 : 0);
}

} // namespace inktest
