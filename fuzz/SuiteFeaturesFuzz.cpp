// Typed answers and character classes checked against the response system's
// editions. The input is two texts cut at NUL: the answer and the class.
// An answer the class allows is allowed line by line too.

#include "FuzzSupport.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/SuiteFeatures.h"

using namespace Voxtal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    StringBuffer answer = UTF8to16(parts[0].data(), 0, static_cast<int>(parts[0].size()));
    StringBuffer characters = UTF8to16(parts[1].data(), 0, static_cast<int>(parts[1].size()));
    const char16_t* a = answer.getTerminatedBuffer();

    FUZZ_CHECK(SuiteFeatures::AnswerSupportsTexting(a, u".*"));
    FUZZ_CHECK(answer.length() == 0 || !SuiteFeatures::AnswerSupportsTexting(a, u""));
    SuiteFeatures::AnswerSupportsTexting(a, characters.getTerminatedBuffer());
    SuiteFeatures::AnswerSupportsTexting(a, nullptr);
    for (int mode : { -1, 0, int(SuiteFeatures::Response), int(SuiteFeatures::ResponseKQ3),
             int(SuiteFeatures::ResponseKQ4), int(SuiteFeatures::ResponseMixedKQ5) })
        SuiteFeatures::SupportsQuestionShortAnswer(a, mode);
    return 0;
}
