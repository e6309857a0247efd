// Replies of a mail server: the reader takes whole replies from the front
// of what arrived, gives codes 1 to 999 or -1, and never waits on a buffer
// that can no longer hold a reply.

#include "FuzzSupport.h"
#include "SmtpReply.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Voxtal::Helpers::TakeSmtpReply;
    // The bytes arrive split in two, as from two reads.
    const size_t half = size / 2;
    std::string buffer(reinterpret_cast<const char*>(data), half);
    for (int pass = 0; pass < 2; ++pass) {
        for (;;) {
            const size_t before = buffer.size();
            const int code = TakeSmtpReply(buffer);
            if (code == 0) {
                FUZZ_CHECK(buffer.size() == before && before <= Voxtal::Helpers::kMaxSmtpReply);
                break;
            }
            FUZZ_CHECK(code == -1 || (code >= 1 && code <= 999));
            if (code == -1 && buffer.size() == before)
                break;
            FUZZ_CHECK(buffer.size() < before);
        }
        if (pass == 0)
            buffer.append(reinterpret_cast<const char*>(data) + half, size - half);
    }
    return 0;
}
