// The HTML texts of a gallery set (About text, splash-screen text) from
// outside, through the translator. A text without markup comes back as it
// was; anything else comes back without crashing.

#include "FuzzSupport.h"
#include "HtmlTranslator.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QString translated = HtmlTranslator::Translate(text);
    if (!text.contains(QLatin1Char('<')))
        FUZZ_CHECK(translated == text);
    return 0;
}
