// The response system's text forms from outside (XML, RDF, HTTP headers):
// timestamps in every mode, booleans, integers and doubles, and UTF-8 to
// UTF-16. Numbers written by the formatters read back as the same numbers.

#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/StringBuffer.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace Voxtal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as UTF-8 text, and as UTF-16 units.
    StringBuffer fromUtf8 = UTF8to16(reinterpret_cast<const char*>(data), 0, static_cast<int>(size));
    std::vector<char16_t> units(size / 2 + 1, 0);
    std::memcpy(units.data(), data, (size / 2) * 2);

    for (const char16_t* text :
        { fromUtf8.getTerminatedBuffer(), static_cast<const char16_t*>(units.data()) }) {
        if (!text)
            continue;
        for (auto mode : { DateTimeConversions::UseTextOffset, DateTimeConversions::LocalFields,
                 DateTimeConversions::UniversalFields }) {
            const unsigned long time = ParseTimestamp(text, mode);
            if (time != 0 && mode == DateTimeConversions::UseTextOffset) {
                // What was read writes and reads back as the same moment.
                StringBuffer iso = FormatTimestamp(time, TimestampFlags::Iso8601);
                FUZZ_CHECK(ParseTimestamp(iso.getTerminatedBuffer(), mode) == time);
                StringBuffer rfc = FormatTimestamp(time, TimestampFlags::Rfc1123);
                FUZZ_CHECK(ParseTimestamp(rfc.getTerminatedBuffer(), mode) == time);
            }
        }
        ParseBoolean(text);
        const int integer = ParseInteger(text);
        const long integer64 = ParseInteger64(text);
        const double real = ParseDouble(text);
        StringBuffer written = FormatInteger(integer, FormattingStyles::Standard);
        FUZZ_CHECK(ParseInteger(written.getTerminatedBuffer()) == integer);
        written = FormatInteger(integer, FormattingStyles::Alternate);
        FUZZ_CHECK(ParseInteger(written.getTerminatedBuffer()) == integer);
        written = FormatInteger64(integer64, FormattingStyles::Standard);
        FUZZ_CHECK(ParseInteger64(written.getTerminatedBuffer()) == integer64);
        if (std::isfinite(real)) {
            written = FormatDouble(real);
            const double back = ParseDouble(written.getTerminatedBuffer());
            FUZZ_CHECK(std::isfinite(back));
        }
        const ByteBuffer utf8 = UTF16to8(text);
        (void)utf8;
    }
    return 0;
}
