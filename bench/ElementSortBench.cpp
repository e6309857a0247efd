// Sorting 10,000 response elements by an attribute, same run: the
// response-system element sort (keys read once per element; by name
// ignoring case, and by points as numbers) against std::stable_sort by the
// same key read inside the comparator, and against a stable sort of the
// keys alone as a floor. Every side's order is checked against the stable
// order by that key (ties by input position, as the element sort keeps
// them).

#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>

namespace {

constexpr int Count = 10000;

struct Fixture {
    Fixture()
    {
        std::u16string xml = u"<r>";
        unsigned int x = 12345;
        for (int i = 0; i < Count; ++i) {
            x = x * 1103515245u + 12345u;
            const std::u16string number = Digits(x >> 8 & 0xFFFF);
            xml += u"<i name='" + std::u16string(1, u'A' + (x >> 16) % 26) + number + u"' points='" + number
                + u"'/>";
        }
        xml += u"</r>";
        doc = Voxtal::XmlSchema::NewDoc(xml.c_str());
        list = Voxtal::XmlSchema::GetAllChildElements(Voxtal::XmlSchema::DocumentElement(doc));
        for (int i = 0; i < Count; ++i)
            elements.push_back(list[i]);
    }
    static std::u16string Digits(unsigned int n)
    {
        std::u16string digits;
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
            n /= 10;
        } while (n);
        return digits;
    }
    Voxtal::XmlSchema::Doc doc;
    Voxtal::XmlElementList list;
    std::vector<xercesc::DOMElement*> elements;
};

const Fixture& Data()
{
    static const Fixture fixture;
    return fixture;
}

// range(0): 0 by name ignoring case, 4 by points as numbers.
bool ByPoints(benchmark::State& state)
{
    return state.range(0) == 4;
}

// The attribute's number, as a caller would read it: digits only here.
double Points(xercesc::DOMElement* element)
{
    char digits[32];
    size_t n = 0;
    for (const char16_t* c = element->getAttribute(u"points"); *c && n + 1 < sizeof digits; ++c)
        digits[n++] = char(*c);
    digits[n] = '\0';
    return std::strtod(digits, nullptr);
}

bool NameLess(const char16_t* a, const char16_t* b)
{
    return u_strcasecmp(a, b, U_FOLD_CASE_DEFAULT) < 0;
}

// The order a stable sort by the key gives.
const std::vector<xercesc::DOMElement*>& Expected(bool byPoints)
{
    static std::vector<xercesc::DOMElement*> orders[2];
    std::vector<xercesc::DOMElement*>& order = orders[byPoints];
    if (order.empty()) {
        order = Data().elements;
        if (byPoints)
            std::stable_sort(order.begin(), order.end(),
                [](xercesc::DOMElement* a, xercesc::DOMElement* b) { return Points(a) < Points(b); });
        else
            std::stable_sort(order.begin(), order.end(), [](xercesc::DOMElement* a, xercesc::DOMElement* b) {
                return NameLess(a->getAttribute(u"name"), b->getAttribute(u"name"));
            });
    }
    return order;
}

void Check(benchmark::State& state, const std::vector<xercesc::DOMElement*>& order)
{
    if (order != Expected(ByPoints(state)))
        state.SkipWithError("the elements are not in the stable order of their key");
}

void BM_ElementSort_Ours(benchmark::State& state)
{
    const Fixture& data = Data();
    const int flags = static_cast<int>(state.range(0));
    Voxtal::XmlElementList list(data.list);
    for (auto _ : state) {
        list = Voxtal::XmlElementList(data.list);
        Voxtal::XmlSchema::SortElementsByAttributeValue(list, flags ? u"points" : u"name", nullptr, flags);
        benchmark::DoNotOptimize(list[0]);
    }
    std::vector<xercesc::DOMElement*> order;
    for (int i = 0; i < *list.Count; ++i)
        order.push_back(list[i]);
    Check(state, order);
}
BENCHMARK(BM_ElementSort_Ours)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ElementSort_AttributeInComparator(benchmark::State& state)
{
    const Fixture& data = Data();
    const bool byPoints = ByPoints(state);
    std::vector<xercesc::DOMElement*> elements;
    for (auto _ : state) {
        elements = data.elements;
        if (byPoints)
            std::stable_sort(elements.begin(), elements.end(),
                [](xercesc::DOMElement* a, xercesc::DOMElement* b) { return Points(a) < Points(b); });
        else
            std::stable_sort(
                elements.begin(), elements.end(), [](xercesc::DOMElement* a, xercesc::DOMElement* b) {
                    return NameLess(a->getAttribute(u"name"), b->getAttribute(u"name"));
                });
        benchmark::DoNotOptimize(elements[0]);
    }
    Check(state, elements);
}
BENCHMARK(BM_ElementSort_AttributeInComparator)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The keys read once outside the timing, the elements sorted by them.
void BM_ElementSort_KeysOnly(benchmark::State& state)
{
    const Fixture& data = Data();
    const bool byPoints = ByPoints(state);
    std::vector<std::pair<std::u16string, xercesc::DOMElement*>> names;
    std::vector<std::pair<double, xercesc::DOMElement*>> points;
    for (xercesc::DOMElement* element : data.elements) {
        names.emplace_back(element->getAttribute(u"name"), element);
        points.emplace_back(Points(element), element);
    }
    std::vector<xercesc::DOMElement*> order;
    for (auto _ : state) {
        order.clear();
        if (byPoints) {
            auto copy = points;
            std::stable_sort(
                copy.begin(), copy.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& entry : copy)
                order.push_back(entry.second);
        } else {
            auto copy = names;
            std::stable_sort(copy.begin(), copy.end(),
                [](const auto& a, const auto& b) { return NameLess(a.first.c_str(), b.first.c_str()); });
            for (const auto& entry : copy)
                order.push_back(entry.second);
        }
        benchmark::DoNotOptimize(order[0]);
    }
    Check(state, order);
}
BENCHMARK(BM_ElementSort_KeysOnly)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
