// Gradebook look-ups through the response-system XPath expressions against
// libxml2's XPath (namespaces and variables registered) on the same text,
// same run: a generated gradebook of 100 assessments of 100 questions, 1,000
// look-ups per iteration by the question query of the gradebook code and by
// "//*[@xml:id = $id]".

#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlSchema.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <string>
#include <vector>

namespace {

// The ids, the query variables and the expected hit counts all derive from these constants. 100 by
// 100 gives 10,000 question elements for a whole-document query to search.
constexpr int Assessments = 100;
constexpr int Questions = 100;
constexpr int Lookups = 1000;

// BM_XPath_Libxml2 spells both queries again as narrow strings, so a change here has to be made
// there too, or the two sides no longer do the same work.
const char16_t* QuestionQuery = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:questions/"
                                u"voxtal:question[@voxtal:resourceid = $resourceid]";
const char16_t* AnyIdQuery = u"//*[@xml:id = $id]";

std::string Assessment(int a)
{
    return "assessment." + std::to_string(a);
}
std::string Question(int a, int q)
{
    return "question." + std::to_string(a) + "." + std::to_string(q);
}
// An assessment carries Page(a, 0), the same resource id as its own question 0. The question query
// still finds one node, because its last step accepts voxtal:question elements only.
std::string Page(int a, int q)
{
    return "urn:com.orvanco.scrivlet:page." + std::to_string(a) + "." + std::to_string(q);
}

// The text is built on the first call and kept for the whole run, so both benchmarks parse the
// same bytes and the returned reference stays valid.
const std::string& GradebookText()
{
    static const std::string text = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">\n";
        for (int a = 0; a < Assessments; ++a) {
            xml += " <voxtal:assessment xml:id=\"" + Assessment(a) + "\" voxtal:resourceid=\"" + Page(a, 0)
                + "\">\n  <voxtal:questions>\n";
            for (int q = 0; q < Questions; ++q)
                xml += "   <voxtal:question xml:id=\"" + Question(a, q) + "\" voxtal:resourceid=\""
                    + Page(a, q) + "\" voxtal:supported=\"\" voxtal:points=\"1\"/>\n";
            xml += "  </voxtal:questions>\n  <voxtal:submissions/>\n </voxtal:assessment>\n";
        }
        return xml + "</voxtal:gradebook>\n";
    }();
    return text;
}

// The (assessment, question) of look-up i, spread over the whole book.
std::pair<int, int> Target(int i)
{
    // Both remainders repeat after 100 steps, so 1,000 look-ups visit 100 distinct pairs ten times
    // each: i = 1 and i = 101 both give (37, 61). The pairs stay inside the book, so a look-up has
    // exactly one right answer.
    return { (i * 37) % Assessments, (i * 61) % Questions };
}

void BM_XPath_Voxtal(benchmark::State& state)
{
    const bool anyId = state.range(0) != 0;
    // Parsing and filling the variables happen before the timed loop, so the figures cover the
    // look-ups alone.
    const Voxtal::XmlSchema::Doc doc
        = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(GradebookText().c_str()));
    std::vector<Voxtal::XPathVariables> variables;
    for (int i = 0; i < Lookups; ++i) {
        const auto [a, q] = Target(i);
        Voxtal::XPathVariables v;
        if (anyId) {
            v[u"id"] = Voxtal::StringBuffer(Question(a, q).c_str());
        } else {
            v[u"xmlid"] = Voxtal::StringBuffer(Assessment(a).c_str());
            v[u"resourceid"] = Voxtal::StringBuffer(Page(a, q).c_str());
        }
        variables.push_back(v);
    }
    for (auto _ : state) {
        for (const Voxtal::XPathVariables& v : variables) {
            // A new expression object is built for each look-up, so its construction and
            // destruction are part of the measured time.
            Voxtal::XPathExpression found(
                doc, anyId ? AnyIdQuery : QuestionQuery, v, Voxtal::Namespaces::Defaults);
            if (*found.Count != 1)
                state.SkipWithError("look-up missed");
            // Using the converted element keeps the compiler from discarding the look-up as unused
            // work.
            benchmark::DoNotOptimize(static_cast<xercesc::DOMElement*>(found));
        }
    }
    state.SetItemsProcessed(state.iterations() * Lookups);
}

void BM_XPath_Libxml2(benchmark::State& state)
{
    const bool anyId = state.range(0) != 0;
    const std::string& text = GradebookText();
    // The file name only labels the document, since the text comes from memory.
    xmlDocPtr doc = xmlReadMemory(
        text.data(), static_cast<int>(text.size()), "gradebook.xml", nullptr, XML_PARSE_NONET);
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    // libxml2 resolves prefixes in a query through the context, not through the document's
    // declarations, so the question query would fail without this. The xml prefix is predefined
    // and needs no call.
    xmlXPathRegisterNs(context, BAD_CAST "voxtal", BAD_CAST "http://orvan.example/2008/voxtal/");
    const std::string query = anyId
        ? "//*[@xml:id = $id]"
        : "/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:questions/"
          "voxtal:question[@voxtal:resourceid = $resourceid]";
    // With anyId set only the first string of a pair is used.
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < Lookups; ++i) {
        const auto [a, q] = Target(i);
        values.emplace_back(anyId ? Question(a, q) : Assessment(a), Page(a, q));
    }
    for (auto _ : state) {
        for (const auto& [first, second] : values) {
            // Registering takes the value; the context frees the old one.
            if (anyId) {
                xmlXPathRegisterVariable(context, BAD_CAST "id", xmlXPathNewCString(first.c_str()));
            } else {
                xmlXPathRegisterVariable(context, BAD_CAST "xmlid", xmlXPathNewCString(first.c_str()));
                xmlXPathRegisterVariable(context, BAD_CAST "resourceid", xmlXPathNewCString(second.c_str()));
            }
            context->node = xmlDocGetRootElement(doc);
            // The query is passed as text, so libxml2 compiles it again on each look-up.
            xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST query.c_str(), context);
            if (!found || !found->nodesetval || found->nodesetval->nodeNr != 1)
                state.SkipWithError("look-up missed");
            benchmark::DoNotOptimize(found);
            // The caller owns the result object, and freeing a null one does nothing.
            xmlXPathFreeObject(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * Lookups);
    // The context refers to the document and is therefore freed first.
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
}

} // namespace

BENCHMARK(BM_XPath_Voxtal)->Arg(0)->Arg(1)->ArgName("anyId")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XPath_Libxml2)->Arg(0)->Arg(1)->ArgName("anyId")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
