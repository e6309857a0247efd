// libFuzzer target for ORVANSax::ReadXml. The handler touches every span the
// reader hands out, decoded and raw, so that any span reaching outside the
// data shows under the address sanitizer.

#include "ORVANSax.h"
#include "ORVANSaxContentHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class TouchEverything : public ORVANSaxContentHandler {
public:
    explicit TouchEverything(unsigned long size)
        : m_size(size)
    {
    }

    int32_t startElement(const ORVANSaxString& ns, const ORVANSaxString& local, const ORVANSaxString& qualified,
        const ORVANSaxAttributes& attributes, const ORVANSaxString& text, unsigned long position,
        unsigned long length) override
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
    ORVANSax::ReadXml(copy.data(), copy.size(), &handler);
    return 0;
}
