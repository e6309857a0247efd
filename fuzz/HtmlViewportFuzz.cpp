// A dropped web page asked for its viewport size: the bytes are the one page
// of the folder. Reading stops after the head's first MiB; the object is made
// or not, and a failure leaves no object.

#include "BlankWorkingSet.h"
#include "CAnnotationManipulator.h"
#include "FuzzSupport.h"
#include "IAnnotation4Base.h"

namespace {

class HtmlViewportFuzzSet : public mosaiq::test::BlankWorkingSet {
public:
    COrvanFilePath GetPathNameForToken(const CAtlString&) override { return folder; }
    COrvanFilePath folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = mosaiq::fuzz::FreshDir("site");
    mosaiq::fuzz::WriteFile("site/index.html", data, size);
    HtmlViewportFuzzSet workingSet;
    workingSet.folder = COrvanFilePath(CAtlString(folder.c_str()));
    IAnnotation4Base* object = reinterpret_cast<IAnnotation4Base*>(1);
    const HRESULT result = CAnnotationManipulator::CreateAnnotationForHtmlFile(L"site", &workingSet, &object);
    if (FAILED(result))
        FUZZ_CHECK(object == nullptr);
    else if (object)
        object->Release();
    return 0;
}
