// Sorting 10,000 response elements by an attribute, same run: the
// response-system element sort (keys read once per element; by name
// ignoring case, and by points as numbers) against std::stable_sort reading the attribute inside the
// comparator, and against std::sort of the keys alone as a floor.

#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <benchmark/benchmark.h>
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

void BM_ElementSort_Ours(benchmark::State& state)
{
    const Fixture& data = Data();
    const int flags = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Voxtal::XmlElementList list(data.list);
        Voxtal::XmlSchema::SortElementsByAttributeValue(list, flags ? u"points" : u"name", nullptr, flags);
        benchmark::DoNotOptimize(list[0]);
    }
}
BENCHMARK(BM_ElementSort_Ours)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ElementSort_AttributeInComparator(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) {
        std::vector<xercesc::DOMElement*> elements(data.elements);
        std::stable_sort(elements.begin(), elements.end(), [](xercesc::DOMElement* a, xercesc::DOMElement* b) {
            return u_strcasecmp(a->getAttribute(u"name"), b->getAttribute(u"name"), U_FOLD_CASE_DEFAULT) < 0;
        });
        benchmark::DoNotOptimize(elements[0]);
    }
}
BENCHMARK(BM_ElementSort_AttributeInComparator)->Unit(benchmark::kMillisecond);

void BM_ElementSort_KeysOnly(benchmark::State& state)
{
    const Fixture& data = Data();
    std::vector<std::u16string> keys;
    for (xercesc::DOMElement* element : data.elements)
        keys.emplace_back(element->getAttribute(u"name"));
    for (auto _ : state) {
        std::vector<std::u16string> copy(keys);
        std::sort(copy.begin(), copy.end(), [](const std::u16string& a, const std::u16string& b) {
            return u_strcasecmp(a.c_str(), b.c_str(), U_FOLD_CASE_DEFAULT) < 0;
        });
        benchmark::DoNotOptimize(copy[0]);
    }
}
BENCHMARK(BM_ElementSort_KeysOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
