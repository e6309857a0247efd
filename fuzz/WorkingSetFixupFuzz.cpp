// The page of an imported gallery item or lesson, given as text: its
// references are rewritten through a fix-up map as the import does it, once
// on a document parsed under the parse guard and once from the page file in
// the working set's fix-up folder. Every mapped reference comes out as its
// new value, the rewritten page parses again, and removing the working set
// leaves nothing behind.

#include "CAtlMap.h"
#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CTiXmlParseGuard.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"
#include "tempfilemanager.h"

#include <boost/make_shared.hpp>
#include <filesystem>
#include <string>
#include <tinyxml.h>

namespace {

void WorkingSetFixupMap(CAtlMap<CAtlString, CAtlString>& fixups)
{
    fixups.SetAt(L"images/a.png", L"images/a(1).png");
    fixups.SetAt(L"sounds/s.mp3", L"sounds/s(1).mp3");
    fixups.SetAt(L"annotationmetadata/m.xml", L"annotationmetadata/m(1).xml");
    fixups.SetAt(L"file://attachments/r.pdf", L"file://attachments/r(1).pdf");
    fixups.SetAt(L"page1.svg", L"page7.svg");
}

// No attribute the rewrite looks at still names a mapped reference.
void WorkingSetFixupCheck(const TiXmlElement* element, CAtlMap<CAtlString, CAtlString>& fixups)
{
    for (const TiXmlElement* node = element; node;) {
        for (const char* name : { "xlink:href", "soundtoken", "metadatatoken" }) {
            if (const char* value = node->Attribute(name)) {
                CAtlString replacement;
                FUZZ_CHECK(!fixups.Lookup(MakeWideStringFromUTF8String(CAtlStringA(value)), replacement));
            }
        }
        if (const TiXmlElement* child = node->FirstChildElement()) {
            node = child;
            continue;
        }
        while (node != element && !node->NextSiblingElement())
            node = node->Parent()->ToElement();
        if (node == element)
            break;
        node = node->NextSiblingElement();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fence = mosaiq::fuzz::FreshDir("fixup");
    const std::string work = fence + "/work";
    const COrvanDirectoryPath folder(CAtlString(work.c_str()));
    {
        CTempFileManager set(nullptr, {}, folder, COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
        FUZZ_CHECK(set.GetWorkingFolderState() == CWorkingFolderLock::Held);
        CAtlMap<CAtlString, CAtlString> fixups;
        WorkingSetFixupMap(fixups);

        TiXmlDocument document;
        bool parsed = false;
        {
            CTiXmlParseGuard guard(false);
            parsed = guard.Parse(document, reinterpret_cast<const char*>(data), size);
        }
        if (parsed && document.RootElement()) {
            FUZZ_CHECK(set.OrvanGalleryFixup(document.RootElement(), fixups) == S_OK);
            WorkingSetFixupCheck(document.RootElement(), fixups);
            TiXmlPrinter printer;
            document.Accept(&printer);
            TiXmlDocument again;
            CTiXmlParseGuard guard(false);
            FUZZ_CHECK(guard.Parse(again, printer.CStr(), printer.Size()));
        }

        const std::string page = work + "/fixupscratch/page0.svg";
        mosaiq::fuzz::Remove(page);
        std::filesystem::copy_file(mosaiq::fuzz::WriteFile("page0.svg", data, size), page);
        const auto fromFile = boost::make_shared<TiXmlDocument>();
        const HRESULT result
            = set.FixupPageInFixupFolder(COrvanFilePath(CAtlString(page.c_str())), fixups, fromFile);
        if (SUCCEEDED(result) && fromFile->RootElement())
            WorkingSetFixupCheck(fromFile->RootElement(), fixups);
    }
    FUZZ_CHECK(!std::filesystem::exists(work));
    FUZZ_CHECK(std::filesystem::is_empty(fence));
    mosaiq::fuzz::Remove(fence);
    return 0;
}
