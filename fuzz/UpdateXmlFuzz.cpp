// The update descriptions: the local one installed with the product and the
// remote one from the update server, given as the input's two NUL-separated
// parts, each also read from its file.

#include "CUpdateXmlReader.h"
#include "FuzzSupport.h"

namespace {

class FuzzUpdateReader : public CUpdateXmlReader {
public:
    CAtlString GetLocalXmlPath() override { return CAtlString(m_local.c_str()); }
    CAtlString GetRemoteXmlPath() override { return CAtlString(m_remote.c_str()); }
    std::string m_local;
    std::string m_remote;
};

CAtlStringA bytes(const std::string& part)
{
    return CAtlStringA(part.data(), static_cast<int>(part.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    {
        FuzzUpdateReader reader;
        reader.ParseLocalXml(bytes(parts[0]));
        reader.ParseRemoteXml(bytes(parts[1]));
        reader.IsUpdateAvailable();
    }
    FuzzUpdateReader reader;
    reader.m_local = mosaiq::fuzz::WriteFile(
        "local.xml", reinterpret_cast<const uint8_t*>(parts[0].data()), parts[0].size());
    reader.m_remote = mosaiq::fuzz::WriteFile(
        "remote.xml", reinterpret_cast<const uint8_t*>(parts[1].data()), parts[1].size());
    reader.ReadLocalXml();
    reader.ReadRemoteXml();
    reader.IsUpdateAvailable();
    return 0;
}
