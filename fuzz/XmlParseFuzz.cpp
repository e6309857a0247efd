// Outside XML through the parse guard and TiXmlHelper: any bytes, either
// white-space setting, UTF-8 or the declared encoding. The guard's depth scan
// must agree with what TinyXML builds.

#include "CTiXmlParseGuard.h"
#include "FuzzSupport.h"
#include "TiXmlHelper.h"
#include "UnicodeConversion.h"
#include "XmlWalk.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Compares bytes exactly, so a declaration in other letter case, with extra spaces or after
// leading bytes answers false, and the caller then leaves out its UTF-8 check.
bool declaresLatin1(const char* text, size_t length)
{
    for (const char* declaration : { "<?xml version='1.0' encoding='ISO-8859-1'?>",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" }) {
        const size_t n = std::strlen(declaration);
        // The length is tested first because the text is not NUL-terminated and may be shorter
        // than the declaration.
        if (length >= n && std::memcmp(text, declaration, n) == 0)
            return true;
    }
    return false;
}

bool wholeUtf8(const char* text)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    const UTF8* const end = source + std::strlen(text);
    // Each code point takes at least one byte, so one slot per byte is always enough and a failure
    // can only come from the source bytes. The extra slot keeps the buffer non-empty for an empty
    // string.
    std::vector<UTF32> decoded(size_t(end - source) + 1);
    UTF32* target = decoded.data();
    return ConvertUTF8toUTF32(&source, end, &target, decoded.data() + decoded.size()) == conversionOK;
}

// Counts the steps from each element up to the root, which is not counted itself: a tree without
// elements gives 0, and <a><b/></a> gives 2.
int depthOf(TiXmlNode* root)
{
    int deepest = 0;
    ForEachElement(root, [&](TiXmlElement* element) {
        int depth = 0;
        for (TiXmlNode* n = element; n && n != root; n = n->Parent())
            ++depth;
        deepest = std::max(deepest, depth);
    });
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the settings, the rest is the document.
    const bool condense = data[0] & 1;
    // Bit 0 is the white-space setting and bit 1 the encoding; the other bits are ignored. A first
    // byte of 0x32 has only bit 1 set of the two, so it gives no condensing and the declared
    // encoding.
    const auto encoding
        = (data[0] & 2) ? CTiXmlParseGuard::Encoding::FromDeclaration : CTiXmlParseGuard::Encoding::Utf8;
    // A one-byte input leaves an empty document of length 0, which is parsed too.
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    {
        TiXmlDocument document;
        CTiXmlParseGuard guard(condense);
        const bool parsed = guard.Parse(document, text, length, encoding);
        // The return value, the document's error flag and the guard's error text must tell the
        // same story: a refusal sets both, a success neither.
        FUZZ_CHECK(parsed != document.Error());
        FUZZ_CHECK(parsed == guard.ErrorText().IsEmpty());
        if (parsed)
            FUZZ_CHECK(depthOf(&document) <= CTiXmlParseGuard::MaxNestingDepth);
        // Declared Latin-1, which maps every byte, a document reads with
        // every value whole UTF-8 (unless a character reference made it
        // otherwise).
        if (parsed && encoding == CTiXmlParseGuard::Encoding::FromDeclaration && declaresLatin1(text, length)
            && std::memchr(text, '&', length) == nullptr) {
            ForEachElement(&document, [&](TiXmlElement* element) {
                for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                    FUZZ_CHECK(wholeUtf8(a->Value()));
                // GetText is null when the element's first child is not text, so only leading text
                // is checked.
                if (const char* inner = element->GetText())
                    FUZZ_CHECK(wholeUtf8(inner));
            });
        }
    }

    // The helper takes a C string, so the copy supplies the terminator, and a NUL inside the input
    // ends the document early. This pass may therefore see less text than the first, and the two
    // results are not compared.
    const std::string terminated(text, length);
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    if (TiXmlHelper::InitializeTiXmlDocumentFromText(document, terminated.c_str()) != S_OK)
        return 0;
    FUZZ_CHECK(depthOf(document.get()) <= CTiXmlParseGuard::MaxNestingDepth);
    const CAtlStringA fixed("value");
    ForEachElement(document.get(), [&](TiXmlElement* element) {
        for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            const CAtlStringA name(a->Name());
            bool found = true;
            TiXmlHelper::LoadStringAttributeFromXmlElementWithDefault(element, name, CAtlString(L"d"));
            TiXmlHelper::LoadBoolAttributeFromXmlElementWithDefault(element, name, true);
            TiXmlHelper::LoadIntAttributeFromXmlElementWithDefault(element, name, 7);
            TiXmlHelper::LoadFloatAttributeFromXmlElementWithDefault(element, name, 1.5f);
            TiXmlHelper::LoadStringAttributeFromXmlElement(element, name, found);
            // The name came from this element, so the helper must not report it missing.
            FUZZ_CHECK(found);
        }
        bool found = true;
        TiXmlHelper::LoadStringAttributeFromXmlElement(element, fixed, found);
        // An attribute with an empty value still counts as found, since Attribute is null only
        // when the name is absent. As found starts true, the helper has to clear it for a missing
        // name.
        FUZZ_CHECK(found == (element->Attribute("value") != nullptr));
    });
    return 0;
}
