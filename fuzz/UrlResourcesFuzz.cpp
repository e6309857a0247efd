// "onlinemarketplace.xml" as a server or an override address may send it:
// whatever is read, only web addresses are taken and checksums are lower case.

#include "FuzzSupport.h"
#include "UrlResourcesXmlHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    _GetUrlResourcesXmlHelper helper;
    helper.Read(reinterpret_cast<const char*>(data), static_cast<unsigned long>(size));
    for (const CAtlString* address :
        { &helper.corporate, &helper.education, &helper.marketplace, &helper.search })
        FUZZ_CHECK(address->IsEmpty() || _GetUrlResourcesXmlHelper::IsWebAddress(*address));
    for (const CAtlString& checksum : helper.checksums) {
        CAtlString lower = checksum;
        FUZZ_CHECK(lower.MakeLower() == checksum);
    }
    return 0;
}
