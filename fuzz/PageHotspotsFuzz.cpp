// The 3-D hotspot element of a page file through the hotspot list: only
// "hotspot" children with three numbers are taken, the texts are kept, and
// what the list writes reads back to a list that writes the same text.

#include "FuzzSupport.h"
#include "IORVANXMLWriter.h"
#include "MixedRealityHotspot.h"
#include "TiXmlHelper.h"

#include <boost/shared_ptr.hpp>
#include <string>
#include <tinyxml.h>

namespace {

// A text as the writer carries it: control characters XML cannot hold
// become U+FFFD.
CAtlString PageHotspotsFuzzCarried(const CAtlString& text)
{
    CAtlString carried(text);
    for (int i = 0; i < carried.GetLength(); ++i) {
        const wchar_t c = carried[i];
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r')
            carried.SetAt(i, L'\xFFFD');
    }
    return carried;
}

std::string PageHotspotsFuzzWrite(const CMixedRealityHotspot& list)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return {};
    list.SaveToXML(writer);
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

void PageHotspotsFuzzOne(TiXmlElement* element)
{
    CMixedRealityHotspot list;
    list.AddHotspot(1, 2, 3);
    const bool appended = list.LoadFromXML(element);
    int children = 0;
    for (TiXmlElement* child = element->FirstChildElement("hotspot"); child;
         child = child->NextSiblingElement("hotspot"))
        ++children;
    FUZZ_CHECK(list.GetHotspotNumber() <= children + 1);
    FUZZ_CHECK(appended == (list.GetHotspotNumber() > 1));
    FUZZ_CHECK(list.GetHotspot(0).IsEqual(1, 2, 3));
    FUZZ_CHECK(
        list.GetHotspot(-1).IsEqual(0, 0, 0) && list.GetHotspot(list.GetHotspotNumber()).IsEqual(0, 0, 0));

    const std::string written = PageHotspotsFuzzWrite(list);
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    // A text the writer could not make readable leaves nothing to compare;
    // the list itself must still hold together.
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, written.c_str()))
        || !document->RootElement())
        return;
    CMixedRealityHotspot again;
    again.LoadFromXML(document->RootElement());
    FUZZ_CHECK(again.IsEnable() == list.IsEnable());
    FUZZ_CHECK(again.GetHotspotNumber() == list.GetHotspotNumber());
    for (int i = 0; i < list.GetHotspotNumber(); ++i) {
        const CHotspot a = list.GetHotspot(i);
        const CHotspot b = again.GetHotspot(i);
        FUZZ_CHECK(PageHotspotsFuzzCarried(a.m_strComment) == b.m_strComment
            && PageHotspotsFuzzCarried(a.m_strSoundLink) == b.m_strSoundLink
            && PageHotspotsFuzzCarried(a.m_strLink) == b.m_strLink);
    }
    FUZZ_CHECK(PageHotspotsFuzzWrite(again) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.c_str())))
        return 0;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return 0;
    PageHotspotsFuzzOne(root);
    for (TiXmlElement* child = root->FirstChildElement("mixedreality_hotspot"); child;
         child = child->NextSiblingElement("mixedreality_hotspot"))
        PageHotspotsFuzzOne(child);
    return 0;
}
