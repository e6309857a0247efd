// A language overlay file. What reads is written again; reading that back
// and writing it once more must give the same bytes.

#include "CGalleryI18N.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the comparison exact to the byte. A file that cannot be opened gives an empty
// string.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

COrvanFilePath pathOf(const std::string& path)
{
    return COrvanFilePath(CAtlString(path.c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = mosaiq::fuzz::WriteFile("overlay.xml", data, size);
    CGalleryI18N overlay;
    // Input that does not read is a normal end; from here on each step has to succeed.
    if (FAILED(overlay.Read(pathOf(input))))
        return 0;
    const std::string folder = mosaiq::fuzz::FreshDir("i18n");
    const std::string first = folder + "/first.xml";
    const std::string second = folder + "/second.xml";
    FUZZ_CHECK(overlay.Write(pathOf(first)) == S_OK);
    // A new object for each read, so nothing carries over from the one before.
    CGalleryI18N again;
    FUZZ_CHECK(again.Read(pathOf(first)) == S_OK);
    FUZZ_CHECK(again.GetManifests().GetCount() == overlay.GetManifests().GetCount());
    FUZZ_CHECK(again.Write(pathOf(second)) == S_OK);
    CGalleryI18N third;
    FUZZ_CHECK(third.Read(pathOf(second)) == S_OK);
    FUZZ_CHECK(contents(first).size() > 0);
    const std::string thirdPath = folder + "/third.xml";
    FUZZ_CHECK(third.Write(pathOf(thirdPath)) == S_OK);
    // Compares the second and third writes. The first is only required to be non-empty and to read
    // back with the same number of manifests, so its bytes may differ from the second's.
    FUZZ_CHECK(contents(second) == contents(thirdPath));
    return 0;
}
