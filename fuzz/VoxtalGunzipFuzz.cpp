// Gzip files from outside inflated by the helpers: a failure leaves no
// target, and success never writes past the cap.

#include "FuzzSupport.h"
#include "Voxtal/Helpers.h"
#include "Voxtal/StringBuffer.h"

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr std::uint64_t cap = 1 << 20;
    const std::string source = mosaiq::fuzz::WriteFile("input.gz", data, size);
    const std::string target = mosaiq::fuzz::RunDir() + "/output.bin";
    mosaiq::fuzz::Remove(target);
    const Voxtal::StringBuffer from = Voxtal::UTF8to16(source.c_str(), 0, -1);
    const Voxtal::StringBuffer to = Voxtal::UTF8to16(target.c_str(), 0, -1);
    const bool ok = Voxtal::Helpers::GunzipFile(from, to, cap);
    struct stat info { };
    const bool exists = ::stat(target.c_str(), &info) == 0;
    FUZZ_CHECK(ok == exists);
    if (exists)
        FUZZ_CHECK(static_cast<std::uint64_t>(info.st_size) <= cap);
    return 0;
}
