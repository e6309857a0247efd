// The gallery's XML reader, ORVANSax, on the bytes in memory and on a gzip
// file of them. The handler touches every span the reader hands out, decoded
// and raw, so that any span reaching outside the data shows under the
// address sanitizer. The file read unpacks to the same bytes, so it must give
// the same answer.

#include "COrvanFilePath.h"
#include "FuzzSupport.h"
#include "ORVANSax.h"
#include "ORVANSaxContentHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <zlib.h>

namespace {

class TouchEverything : public ORVANSaxContentHandler {
public:
    explicit TouchEverything(unsigned long size)
        : m_size(size)
    {
    }

    int32_t startElement(const ORVANSaxString& ns, const ORVANSaxString& local,
        const ORVANSaxString& qualified, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length) override
    {
        Check(position, length);
        Touch(ns);
        Touch(local);
        Touch(qualified);
        Touch(text);
        if (attributes.GetCount() >= attributes.GetCapacity())
            std::abort();
        for (unsigned long i = 0; i < attributes.GetCount(); ++i) {
            Touch(attributes.GetNameAt(i));
            Touch(attributes.GetValueAt(i));
        }
        attributes.GetValue("identifier").value();
        return 0;
    }

    int32_t endElement(const ORVANSaxString& ns, const ORVANSaxString& local, const ORVANSaxString& qualified,
        unsigned long position, unsigned long length) override
    {
        Check(position, length);
        Touch(local);
        return 0;
    }

private:
    void Check(unsigned long position, unsigned long length) const
    {
        if (length != m_size || position > length)
            std::abort();
    }
    static void Touch(const ORVANSaxString& span)
    {
        span.value();
        span.text();
        (void)(span == "href");
    }

    unsigned long m_size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that one byte too far is caught.
    std::vector<char> copy(data, data + size);
    TouchEverything handler(size);
    const HRESULT inMemory = ORVANSax::ReadXml(copy.data(), copy.size(), &handler);

    // The same bytes as a ".gz" file.
    const std::string path = mosaiq::fuzz::RunDir() + "/input.xml.gz";
    gzFile gz = gzopen(path.c_str(), "wb");
    FUZZ_CHECK(gz != nullptr);
    FUZZ_CHECK(size == 0 || gzwrite(gz, data, static_cast<unsigned>(size)) == static_cast<int>(size));
    FUZZ_CHECK(gzclose(gz) == Z_OK);
    TouchEverything fileHandler(size);
    const HRESULT fromFile = ORVANSax::ReadXmlFile(COrvanFilePath(CAtlString(path.c_str())), &fileHandler);
    FUZZ_CHECK(size == 0 || fromFile == inMemory);
    return 0;
}
