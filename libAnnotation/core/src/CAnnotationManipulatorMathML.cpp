// Whether equation text (MathML, perhaps with the equation editor's data as
// an annotation) holds content worth keeping.

#include "CAnnotationManipulator.h"
#include "CXMLElementReader.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"

#include <string_view>
#include <tinyxml.h>
#include <unordered_map>

namespace {

// Decides whether an equation's markup holds anything that counts as content. The text is parsed
// into a tree, and MathMLWalk goes down from the root: HasContent guards and remembers, Compute
// examines an element's children, and Semantics handles the wrapper that may carry annotations.
// The three call each other and stop at the first positive answer. Text that can't be parsed
// counts as content unless it is empty.
const wchar_t* const kEquationEditorData[] = {
    L"MathType@MTEF@5@5@+="
    L"feaakuWunfKuubItVrxzI92BRbstHrhAGuezPrxAV5gaamXvP5wqSXMqHnxAJn0BKvguHDwzZbqefqvATv2CG4uz3bIuV1wyUbqedmv"
    L"ETj2BSbqee0evGueE0jxyaibaieYlf9irVeeu0dXdh9vqqj=hEeeu0xXdbba9frFj0=OqFfea0dXdd9vqaq="
    L"JfrVkFHe9pgea0dXdar=Jb9hs0dXdbPYxe9vr0=vr0=vqpWqaaeaabiGaciaacaqaceaabaqaamaaaOqaaiabloW6ecaa@3BCE@",
    L"MathType@MTEF@5@5@+="
    L"feaakuWunfKuubItVrxzI92BRbstHrhAGuezPrxAV5gaamXvP5wqSXMqHnxAJn0BKvguHDwzZbqefqvATv2CG4uz3bIuV1wyUbqedmv"
    L"ETj2BSbqee0evGueE0jxyaibaieYlf9irVeeu0dXdh9vqqj=hEeeu0xXdbba9frFj0=OqFfea0dXdd9vqaq="
    L"JfrVkFHe9pgea0dXdar=Jb9hs0dXdbPYxe9vr0=vr0=vqpWqaaeaabiGaciaacaqaceaabaqaamaaaOqaaiablsW6fcaa@3BD0@",
};

// Looked up inside each child, so a token is found one level below the element being computed.
const char* const kTokenNames[] = { "mo", "mn", "mi", "mrow" };

// Only these three ranges count, ends included. A plain space (32) does not, the letter x (120)
// does, and so does a no-break space (160).
bool Counts(wchar_t c)
{
    // Where wchar_t is signed, a negative value turns into a huge one here and falls outside every
    // range.
    const unsigned long code = static_cast<unsigned long>(c);
    return (code >= 33 && code <= 1119) || (code >= 8194 && code <= 12336)
        || (code >= 0xE900 && code <= 0xFFFD);
}

bool AnyCounts(const CAtlString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (Counts(text[i]))
            return true;
    }
    return false;
}

// Matches the whole text exactly; one extra character or space makes it different.
bool IsEquationEditorData(const CAtlString& text)
{
    for (const wchar_t* data : kEquationEditorData) {
        if (text.Compare(data) == 0)
            return true;
    }
    return false;
}

// Strips L' ' alone, at both ends. A tab or line break stays and keeps the result from being
// empty, while a string of spaces comes back empty.
CAtlString TrimSpaces(const CAtlString& text)
{
    int first = 0;
    int last = text.GetLength();
    while (first < last && text[first] == L' ')
        ++first;
    while (last > first && text[last - 1] == L' ')
        --last;
    return text.Mid(first, last - first);
}

// One walk over a document. An element's answer depends only on what lies
// inside it, and a "semantics" element is asked about both directly and
// through its parent: answers are kept, or a chain of them would cost
// twice as much per level.
class MathMLWalk {
public:
    bool HasContent(TiXmlElement* element, int depth)
    {
        if (!element)
            return false;
        if (depth > CAnnotationManipulator::MaxMathMLDepth)
            return true; // not looked into: kept, as content would be
        // Looked up after the depth test, so an answer given only because of the depth limit is
        // not stored for that element.
        const auto known = m_answers.find(element);
        if (known != m_answers.end())
            return known->second;
        const bool answer = Compute(element, depth);
        // Stored by a fresh insertion: Compute adds entries for deeper elements, which can rehash
        // the map and invalidate the iterator found above.
        m_answers.emplace(element, answer);
        return answer;
    }

private:
    bool Compute(TiXmlElement* element, int depth)
    {
        CAtlArray<TiXmlElement*> children;
        if (FAILED(CXMLElementReader::GetChildNodes(element, children)))
            return false;
        // Shared by every child of this element, as the text found last.
        CAtlString text;
        for (size_t i = 0; i < children.GetCount(); ++i) {
            TiXmlElement* child = children[i];
            for (const char* name : kTokenNames) {
                if (TiXmlElement* token = CXMLElementReader::GetNamedChildNode(child, name)) {
                    CXMLElementReader::GetElementValueW(token, text);
                    if (!text.IsEmpty() && AnyCounts(text))
                        return true;
                }
            }
            const char* name = child->Value();
            const std::string_view childName(name ? name : "");
            // These count by their presence alone, even when empty.
            if (childName == "msqrt" || childName == "mroot" || childName == "mfrac"
                || childName == "menclose")
                return true;
            // Semantics asks its parts at depth + 2, and so does the ordinary descent below
            // through HasContent and Compute. The depth limit therefore falls at the same place on
            // both routes, and a remembered answer fits either.
            if (childName == "semantics" && Semantics(child, depth + 1, text))
                return true;
            if (HasContent(child, depth + 1))
                return true;
        }
        return false;
    }

    bool Semantics(TiXmlElement* semantics, int depth, CAtlString& text)
    {
        bool otherSeen = false;
        CAtlArray<TiXmlElement*> parts;
        CXMLElementReader::GetChildNodes(semantics, parts);
        for (size_t i = 0; i < parts.GetCount(); ++i) {
            TiXmlElement* part = parts[i];
            const char* name = part->Value();
            // An annotation is only compared with the known editor data. It is not searched for
            // content and does not set otherSeen.
            if (name && std::string_view(name) == "annotation") {
                CXMLElementReader::GetElementValueW(part, text);
                if (IsEquationEditorData(text))
                    return true;
            } else {
                if (HasContent(part, depth + 1))
                    return true;
                otherSeen = true;
            }
        }
        // The element's own text decides only if it has no parts besides annotations. Any other
        // part has already been searched and found empty by now.
        if (otherSeen)
            return false;
        CXMLElementReader::GetElementValueW(semantics, text);
        text = TrimSpaces(text);
        return !text.IsEmpty();
    }

    std::unordered_map<TiXmlElement*, bool> m_answers;
};

} // namespace

bool CAnnotationManipulator::HasMSBInMathMLPString(const CAtlString& mathml)
{
    const boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(mathml);
    // Text that does not parse is treated as content, so only an empty string is reported as
    // having none.
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, utf8)))
        return !mathml.IsEmpty();
    // A document without a root element passes null, which HasContent answers with false. The
    // document has to outlive the walk, whose map is keyed by raw element pointers.
    return HasMSBInMathMLPStringNode(document->RootElement());
}

bool CAnnotationManipulator::HasMSBInMathMLPStringNode(TiXmlElement* element)
{
    // A new walk for each call keeps remembered pointers from being matched against another
    // document's elements.
    MathMLWalk walk;
    return walk.HasContent(element, 0);
}
