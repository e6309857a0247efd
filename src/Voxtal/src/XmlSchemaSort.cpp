// Ordering and grouping element lists by a text taken from each element.

#include "Voxtal/Formatting.h"
#include "Voxtal/ISortElementsSelector.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using namespace xercesc;

namespace Voxtal {

namespace {

class SortElementsByTextContentSelector : public ISortElementsSelector {
public:
    StringBuffer Select(DOMElement* element) const override
    {
        return XmlSchema::GetTextContent(element, nullptr);
    }
};

class SortElementsByAttributeValueSelector : public ISortElementsSelector {
public:
    SortElementsByAttributeValueSelector(const char16_t* name, const char16_t* namespaceUri)
        : m_name(name)
        , m_namespaceUri(namespaceUri)
    {
    }
    StringBuffer Select(DOMElement* element) const override
    {
        return XmlSchema::GetTextContent(
            XmlSchema::GetAttributeNode(element, m_name, m_namespaceUri), nullptr);
    }

private:
    // Both pointers are borrowed from the caller, which is enough because the selector lives only
    // for the duration of one sort call.
    const char16_t* m_name;
    const char16_t* m_namespaceUri;
};

// Keys live once in the key list; comparators only index into it.
struct elemf {
    DOMElement* element;
    // The index in the input list. It finds the key and also breaks ties between equal entries.
    int position;
    // NaN unless the sort is numeric and the key is not empty.
    double value;
    const StringList* keys;
    const char16_t* Key() const { return (*keys)[position]; }
};

int cmpelemstr(const elemf& a, const elemf& b)
{
    const int result = u_strcmp(a.Key(), b.Key());
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int cmpelemstri(const elemf& a, const elemf& b)
{
    // Case folding makes "Abc" and "abc" equal here; the callers decide how such a tie is broken.
    const int result = u_strcasecmp(a.Key(), b.Key(), U_FOLD_CASE_DEFAULT);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Numbers by value, then every NaN by key; never position.
int cmpelemf(const elemf& a, const elemf& b)
{
    // NaN needs its own branch: both a < b and b < a are false for it, so it would count as equal
    // to every number. That is not a consistent order, which std::sort requires.
    const bool aNaN = std::isnan(a.value);
    const bool bNaN = std::isnan(b.value);
    if (aNaN || bNaN)
        return aNaN && bNaN ? cmpelemstr(a, b) : aNaN ? 1 : -1;
    return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
}

bool ByPosition(const elemf& a, const elemf& b)
{
    // std::sort may reorder equal elements. Comparing positions last leaves no two entries equal,
    // so the result is fully determined.
    return a.position < b.position;
}

bool cmpelemstri_lt(const elemf& a, const elemf& b)
{
    if (const int result = cmpelemstri(a, b))
        return result < 0;
    // Keys that differ only in case are ordered by code unit: "b", "B", "a" come out as "a", "B",
    // "b".
    if (const int result = cmpelemstr(a, b))
        return result < 0;
    return ByPosition(a, b);
}

// Equal keys ignoring case keep their input order.
bool rcmpelemstri_lt(const elemf& a, const elemf& b)
{
    if (const int result = cmpelemstri(a, b))
        return result > 0;
    return ByPosition(a, b);
}

bool cmpelemstr_lt(const elemf& a, const elemf& b)
{
    if (const int result = cmpelemstr(a, b))
        return result < 0;
    return ByPosition(a, b);
}

bool rcmpelemstr_lt(const elemf& a, const elemf& b)
{
    if (const int result = cmpelemstr(a, b))
        return result > 0;
    return ByPosition(a, b);
}

bool cmpelemf_lt(const elemf& a, const elemf& b)
{
    if (const int result = cmpelemf(a, b))
        return result < 0;
    return ByPosition(a, b);
}

bool rcmpelemf_lt(const elemf& a, const elemf& b)
{
    // Swapping the arguments mirrors the whole ascending order, ties included. NaN entries come
    // first, and equal numbers come out in reverse input order: keys "3", "x", "3" with "x" as NaN
    // give "x", the second "3", the first "3".
    return cmpelemf_lt(b, a);
}

using Less = bool (*)(const elemf&, const elemf&);

// Numeric wins over CaseSensitive when both are set. With neither, text is compared ignoring case.
Less Comparator(int flags)
{
    const bool descending = (flags & StringList::Descending) != 0;
    if (flags & StringList::Numeric)
        return descending ? rcmpelemf_lt : cmpelemf_lt;
    if (flags & StringList::CaseSensitive)
        return descending ? rcmpelemstr_lt : cmpelemstr_lt;
    return descending ? rcmpelemstri_lt : cmpelemstri_lt;
}

void File(DOMElement* element, const char16_t* attributeName, XmlSchema::ElementMap& map,
    const XPathVariables& bindings)
{
    const StringBuffer key = XmlSchema::GetAttribute(element, attributeName, bindings, nullptr);
    // Indexing adds an empty pointer for a new key, so the list is made on first use. Later
    // elements with the same value join it in the order they arrive, and a map that already holds
    // lists is extended.
    boost::shared_ptr<XmlElementList>& list = map[key];
    if (!list)
        list.reset(new XmlElementList);
    list->Add(element);
}

} // namespace

// Takes each key once before sorting, so the selector does not run again for every comparison. The
// entries are sorted apart from the list, and the elements are written back at the end.
void XmlSchema::SortElementsCore(XmlElementList& list, const ISortElementsSelector& selector, int flags)
{
    const int count = *list.Count;
    if (count < 2)
        return;
    const bool numeric = (flags & StringList::Numeric) != 0;
    StringList keys;
    std::vector<elemf> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        DOMElement* element = static_cast<const XmlElementList&>(list)[i];
        // A null element still adds an empty key, because keys[i] must belong to entry i.
        keys.Add(element ? selector.Select(element) : StringBuffer());
        // Empty keys are not parsed and keep NaN, which puts them after the numbers in ascending
        // order: "10", "", "9" become "9", "10", "".
        double value = std::numeric_limits<double>::quiet_NaN();
        if (numeric && !IsEmptyString(keys[i]))
            value = ParseDouble(keys[i]);
        // Each entry points to the local key list and looks its key up when compared, so the list
        // may still grow while entries are being added.
        entries.push_back({ element, i, value, &keys });
    }
    std::sort(entries.begin(), entries.end(), Comparator(flags));
    for (int i = 0; i < count; ++i)
        list[i] = entries[static_cast<size_t>(i)].element;
}

void XmlSchema::SortElementsByTextContent(XmlElementList& list, int flags)
{
    SortElementsCore(list, SortElementsByTextContentSelector(), flags);
}

void XmlSchema::SortElementsByAttributeValue(
    XmlElementList& list, const char16_t* name, const char16_t* namespaceUri, int flags)
{
    SortElementsCore(list, SortElementsByAttributeValueSelector(name, namespaceUri), flags);
}

DOMElement* XmlSchema::FindElementWithAttributeValue(DOMElement* element, const char16_t* tagName,
    const char16_t* attributeName, const char16_t* value, const XPathVariables& bindings)
{
    if (!element || IsEmptyString(tagName) || IsEmptyString(attributeName))
        return nullptr;
    // The same bindings resolve both the tag name and the attribute name. The first candidate
    // whose attribute equals the value is returned.
    const XmlElementList candidates = GetElementsByTagName(element, tagName, bindings);
    for (int i = 0; i < *candidates.Count; ++i) {
        if (CompareStringLiterals(
                GetAttribute(candidates[i], attributeName, bindings, nullptr), value, false))
            return candidates[i];
    }
    return nullptr;
}

void XmlSchema::MapElementsByAttributeValue(const XPathExpression& expression, const char16_t* attributeName,
    ElementMap& map, const XPathVariables& bindings)
{
    for (int i = 0; i < *expression.Count; ++i) {
        // An expression can also select nodes that are not elements; those are left out of the
        // map.
        if (DOMElement* element = NodeAsElement(expression[i]))
            File(element, attributeName, map, bindings);
    }
}

void XmlSchema::MapElementsByAttributeValue(const XmlElementList& list, const char16_t* attributeName,
    ElementMap& map, const XPathVariables& bindings)
{
    for (int i = 0; i < *list.Count; ++i)
        File(list[i], attributeName, map, bindings);
}

} // namespace Voxtal
