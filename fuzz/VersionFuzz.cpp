// Version numbers from outside (update feeds, gallery requirements): two
// texts cut at NUL. A version that was read writes and reads back as itself,
// and any two read versions are ordered one way only.

#include "CVersion.h"
#include "FuzzSupport.h"

#include <QString>

using orvanlib::utils::CVersion;

namespace {

std::wstring Wide(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())).toStdWString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    const CVersion a(Wide(parts[0]));
    const CVersion b(Wide(parts[1]));
    for (const CVersion* v : { &a, &b }) {
        if (v->isEmpty())
            continue;
        const CVersion back(v->toString());
        FUZZ_CHECK(!back.isEmpty() && back == *v);
        FUZZ_CHECK(back.toString() == v->toString());
        FUZZ_CHECK(!(*v < CVersion::versionMin) && (*v <= CVersion::versionMax));
    }
    // Exactly one of less, equal, greater; each agrees with its mirror.
    const int relations = int(a < b) + int(a == b) + int(b < a);
    FUZZ_CHECK(relations == 1);
    FUZZ_CHECK((a > b) == (b < a) && (a >= b) == !(a < b) && (a <= b) == (b >= a));

    // A version that does not parse keeps the old value.
    CVersion kept(1, 2, 3, 4);
    kept.parse(Wide(parts[0]));
    if (a.isEmpty())
        FUZZ_CHECK(kept == CVersion(1, 2, 3, 4));
    return 0;
}
