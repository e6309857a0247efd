// Loading and saving a lesson's assessment data, same run: a generated lesson
// of a title page and 300 question pages (about 6,000 statements in
// "metadata.rdf") whose gradebook ("assessment.xml") holds 30 students'
// responses to every question.
//
// Ours: the assessment manager's initialize and
// initializePreviouslyRunAssessmentData (RDF/XML into a librdf model, the
// gradebook read by Xerces' SAX2 scanner) with the gradebook's DOM then
// built, as the first look-up or edit of a caller builds it, and its two
// writers (each file written whole to a new file, synced and renamed over
// the old one). The load goal is on this, the work a caller waits for
// before it reads: both sides hold a tree of each file. LoadXmlLazy_Ours
// shows the gradebook read without its DOM, as it is kept until needed.
// Each side's load is checked: the statements of metadata.rdf and the
// responses of assessment.xml all there.
// Printed at the end: ours / reference for load and save, and per file.
// Reference, in-process on the same bytes: Raptor parsing "metadata.rdf" into
// a list of statements and serialising that list as RDF/XML, and libxml2
// parsing "assessment.xml" and saving it; the reference writes go through
// the same new file, sync and rename, so that only the work differs.

#include "Assessment/AssessmentManager.h"
#include "Assessment/IAssessment.h"
#include "Assessment/IQuestion.h"
#include "Assessment/Student.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlDocument.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <librdf.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <malloc.h>
#include <raptor2.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using Voxtal::StringBuffer;
using GraphPtr = boost::shared_ptr<Voxtal::RDF::Graph>;

namespace {

constexpr int kQuestions = 300;
constexpr int kStudents = 30;
constexpr int kChoices = 6;

std::u16string U16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

StringBuffer Path16(const std::string& path)
{
    return StringBuffer(path.c_str());
}

// Writes through a new file in the same folder, synced and renamed over the
// target: the same durability as our writers.
bool WriteWhole(const std::string& path, const std::function<bool(std::FILE*)>& write)
{
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = write(file) && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The generated lesson, saved once into a private folder.
struct Lesson {
    Lesson()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/assessment-bench-XXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("no temporary folder");
        folder = name.data();
        rdf = folder + "/metadata.rdf";
        xml = folder + "/assessment.xml";
        Build();
    }
    ~Lesson()
    {
        for (const char* file : { "metadata.rdf", "assessment.xml", "ours.rdf", "ours.xml", "raptor.rdf",
                 "libxml2.xml", "raptor.rdf.new", "libxml2.xml.new" })
            std::remove((folder + "/" + file).c_str());
        ::rmdir(folder.c_str());
    }

    void Build()
    {
        auto manager = AssessmentManagerFactory::createAssessmentManager();
        manager->SetRdfGraph(GraphPtr(new Voxtal::RDF::Graph));
        manager->SetTempRdfGraph(GraphPtr(new Voxtal::RDF::Graph));
        manager->SetClipboardRdfGraph(GraphPtr(new Voxtal::RDF::Graph));
        const StringBuffer assessmentId(u"assessment.A");
        {
            auto build = manager->getAssessment(assessmentId);
            build->addTitlePage(u"title.1", u"End of term quiz", u"Mathematics", u"Fractions and decimals",
                u"quiz", u"yes", u"yes", u"yes", u"yes", false, false, false);
            for (int q = 1; q <= kQuestions; ++q) {
                const std::u16string page = U16("page." + std::to_string(q));
                const char* kind = q % 4 == 0 ? "decimal" : q % 4 == 1 ? "text" : "choice";
                build->addQuestion(page.c_str(), U16(std::to_string(1 + q % 5)).c_str(), u"term;review",
                    U16("Question " + std::to_string(q) + " of the quiz").c_str(), U16(kind).c_str(), u"",
                    u"ABC", false, false);
                auto question = build->getQuestion(page.c_str());
                if (q % 4 >= 2) {
                    for (int c = 0; c < kChoices; ++c) {
                        const std::u16string choice
                            = U16("choice." + std::to_string(q) + "." + std::to_string(c));
                        question->addChoiceValue(choice.c_str(), u"Choice",
                            U16(std::string(1, char('A' + c))).c_str(), false, false);
                    }
                    question->addChoiceAnswer(u"B", false, false);
                } else if (q % 4 == 0) {
                    question->addNumericOrFractionAnswer(u"0.5", u"0.75", false, false);
                } else {
                    question->addTextAnswer(u"half;one half", false, false);
                }
            }
        }
        auto assessment = manager->addAssessment(assessmentId, u"title.1");
        if (!assessment)
            throw std::runtime_error("the lesson's assessment was not made");
        manager->initializePreviouslyRunAssessmentDataFromString(
            u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
            u"<voxtal:assessment xml:id=\"assessment.A\"><voxtal:questions/><voxtal:submissions/>"
            u"</voxtal:assessment></voxtal:gradebook>");
        for (int s = 1; s <= kStudents; ++s) {
            auto student = assessment->addStudent(U16("student." + std::to_string(s)).c_str(),
                U16(std::to_string(s)).c_str(), U16("Family" + std::to_string(s)).c_str(),
                U16("Given" + std::to_string(s)).c_str(), s % 10 == 0);
            for (int q = 1; q <= kQuestions; ++q) {
                Student::QResponse response;
                response.questionId = StringBuffer(U16("page." + std::to_string(q)).c_str());
                response.computerMarks = StringBuffer((q + s) % 4 == 0 ? u"0" : u"1");
                response.responseText = StringBuffer(q % 4 >= 2 ? u"B" : q % 4 == 0 ? u"0.6" : u"one half");
                student->addOldResponseToSubmission(response, false);
            }
        }
        if (!manager->serializeGraphToFile(Path16(rdf), false, false)
            || !manager->serializeXmlToFile(Path16(xml)))
            throw std::runtime_error("the lesson was not saved");
        statements = librdf_model_size(*manager->GetRdfGraph());
    }

    Voxtal::Globals globals;
    std::string folder;
    std::string rdf;
    std::string xml;
    int statements = 0;
};

Lesson& Data()
{
    static Lesson lesson;
    return lesson;
}

// ---- ours ----

boost::shared_ptr<IAssessmentManager> LoadOurs(bool rdf, bool xml)
{
    auto manager = AssessmentManagerFactory::createAssessmentManager();
    if (rdf && !manager->initialize(Path16(Data().rdf)))
        throw std::runtime_error("metadata.rdf did not load");
    if (xml && !manager->initializePreviouslyRunAssessmentData(Path16(Data().xml)))
        throw std::runtime_error("assessment.xml did not load");
    return manager;
}

// Statements in our graph and responses in our gradebook DOM; a load that
// lost any is no result.
void CheckOurs(benchmark::State& state, IAssessmentManager& manager, bool rdf, bool xml)
{
    if (rdf) {
        const auto graph = manager.GetRdfGraph();
        const int statements = graph ? librdf_model_size(*graph) : -1;
        if (statements != Data().statements)
            return state.SkipWithError(
                ("our graph holds " + std::to_string(statements) + " statements").c_str());
    }
    if (xml) {
        const auto document = manager.GetMultiAssessmentXmlDocument();
        const XMLSize_t responses = document && document->Document()
            ? document->Document()
                  ->getElementsByTagNameNS(u"http://orvan.example/2008/voxtal/", u"response")
                  ->getLength()
            : 0;
        if (responses != XMLSize_t(kStudents) * kQuestions)
            state.SkipWithError(("our gradebook holds " + std::to_string(responses) + " responses").c_str());
    }
}

void CheckLibxml2(benchmark::State& state, xmlDocPtr document)
{
    size_t responses = 0;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (; node; node = node->next) {
            if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "response") == 0)
                ++responses;
            walk(node->children);
        }
    };
    walk(xmlDocGetRootElement(document));
    if (responses != size_t(kStudents) * kQuestions)
        state.SkipWithError(("libxml2's tree holds " + std::to_string(responses) + " responses").c_str());
}

// Reads the saved files back with Raptor and libxml2.
void CheckSaved(benchmark::State& state, const std::string& rdf, const std::string& xml);

void Load_Ours(benchmark::State& state)
{
    boost::shared_ptr<IAssessmentManager> manager;
    for (auto _ : state) {
        manager = LoadOurs(true, true);
        if (!manager->GetMultiAssessmentXmlDocument())
            return state.SkipWithError("no gradebook DOM");
    }
    CheckOurs(state, *manager, true, true);
    state.counters["statements"] = Data().statements;
}

void LoadRdf_Ours(benchmark::State& state)
{
    boost::shared_ptr<IAssessmentManager> manager;
    for (auto _ : state)
        manager = LoadOurs(true, false);
    CheckOurs(state, *manager, true, false);
}

// Read and kept without a DOM, as until the first look-up or edit.
void LoadXmlLazy_Ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadOurs(false, true).get());
}

// Loaded and then needed as a DOM, as by the first look-up or edit.
void LoadXml_Ours(benchmark::State& state)
{
    boost::shared_ptr<IAssessmentManager> manager;
    for (auto _ : state) {
        manager = LoadOurs(false, true);
        if (!manager->GetMultiAssessmentXmlDocument())
            return state.SkipWithError("no gradebook DOM");
    }
    CheckOurs(state, *manager, false, true);
}

void SaveRdf_Ours(benchmark::State& state)
{
    auto manager = LoadOurs(true, false);
    const StringBuffer path = Path16(Data().folder + "/ours.rdf");
    for (auto _ : state)
        if (!manager->serializeGraphToFile(path, false, false))
            return state.SkipWithError("serializeGraphToFile failed");
    CheckSaved(state, Data().folder + "/ours.rdf", "");
}

// The gradebook saved as after an edit: its DOM built, as libxml2's tree is.
void SaveXml_Ours(benchmark::State& state)
{
    auto manager = LoadOurs(false, true);
    if (!manager->GetMultiAssessmentXmlDocument())
        return state.SkipWithError("no gradebook DOM");
    const StringBuffer path = Path16(Data().folder + "/ours.xml");
    for (auto _ : state)
        if (!manager->serializeXmlToFile(path))
            return state.SkipWithError("serializeXmlToFile failed");
    CheckSaved(state, "", Data().folder + "/ours.xml");
}

void Save_Ours(benchmark::State& state)
{
    auto manager = LoadOurs(true, true);
    if (!manager->GetMultiAssessmentXmlDocument())
        return state.SkipWithError("no gradebook DOM");
    const StringBuffer rdf = Path16(Data().folder + "/ours.rdf");
    const StringBuffer xml = Path16(Data().folder + "/ours.xml");
    for (auto _ : state)
        if (!manager->serializeGraphToFile(rdf, false, false) || !manager->serializeXmlToFile(xml))
            return state.SkipWithError("a writer failed");
    CheckSaved(state, Data().folder + "/ours.rdf", Data().folder + "/ours.xml");
}

// ---- reference: Raptor and libxml2 ----

// Statements parsed by Raptor, kept as Raptor's own copies.
struct RaptorStatements {
    explicit RaptorStatements(raptor_world* world)
        : world(world)
    {
    }
    ~RaptorStatements()
    {
        for (raptor_statement* statement : list)
            raptor_free_statement(statement);
    }
    raptor_world* world;
    std::vector<raptor_statement*> list;
};

struct Raptor {
    Raptor()
        : world(raptor_new_world())
    {
        raptor_world_open(world);
    }
    ~Raptor() { raptor_free_world(world); }
    raptor_world* world;
};

Raptor& RaptorWorld()
{
    static Raptor raptor;
    return raptor;
}

void KeepStatement(void* data, raptor_statement* statement)
{
    static_cast<RaptorStatements*>(data)->list.push_back(raptor_statement_copy(statement));
}

// Parses like our reader: nothing fetched, no external entity.
void ParseRaptor(RaptorStatements& out, const std::string& path = Data().rdf)
{
    raptor_world* world = RaptorWorld().world;
    raptor_parser* parser = raptor_new_parser(world, "rdfxml");
    raptor_parser_set_option(parser, RAPTOR_OPTION_NO_NET, nullptr, 1);
    raptor_parser_set_option(parser, RAPTOR_OPTION_NO_FILE, nullptr, 1);
    raptor_parser_set_option(parser, RAPTOR_OPTION_LOAD_EXTERNAL_ENTITIES, nullptr, 0);
    raptor_parser_set_statement_handler(parser, &out, KeepStatement);
    unsigned char* uriText = raptor_uri_filename_to_uri_string(path.c_str());
    raptor_uri* uri = raptor_new_uri(world, uriText);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const int failed = file ? raptor_parser_parse_file_stream(parser, file, path.c_str(), uri) : 1;
    if (file)
        std::fclose(file);
    raptor_free_uri(uri);
    raptor_free_memory(uriText);
    raptor_free_parser(parser);
    if (failed)
        throw std::runtime_error("Raptor could not parse " + path);
}

bool SerializeRaptor(const RaptorStatements& statements, std::FILE* file)
{
    raptor_world* world = RaptorWorld().world;
    raptor_serializer* serializer = raptor_new_serializer(world, "rdfxml");
    raptor_uri* voxtal
        = raptor_new_uri(world, reinterpret_cast<const unsigned char*>("http://orvan.example/2008/voxtal/"));
    raptor_uri* dc
        = raptor_new_uri(world, reinterpret_cast<const unsigned char*>("http://purl.org/dc/elements/1.1/"));
    raptor_serializer_set_namespace(serializer, voxtal, reinterpret_cast<const unsigned char*>("voxtal"));
    raptor_serializer_set_namespace(serializer, dc, reinterpret_cast<const unsigned char*>("dc"));
    bool ok = raptor_serializer_start_to_file_handle(serializer, nullptr, file) == 0;
    for (size_t i = 0; ok && i < statements.list.size(); ++i)
        ok = raptor_serializer_serialize_statement(serializer, statements.list[i]) == 0;
    ok = raptor_serializer_serialize_end(serializer) == 0 && ok;
    raptor_free_serializer(serializer);
    raptor_free_uri(voxtal);
    raptor_free_uri(dc);
    return ok;
}

xmlDocPtr ParseLibxml2(const std::string& path = Data().xml)
{
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (!document)
        throw std::runtime_error("libxml2 could not parse " + path);
    return document;
}

// A saved pair read back: every statement and every response there.
void CheckSaved(benchmark::State& state, const std::string& rdf, const std::string& xml)
{
    if (!rdf.empty()) {
        RaptorStatements statements(RaptorWorld().world);
        ParseRaptor(statements, rdf);
        if (statements.list.size() != size_t(Data().statements))
            return state.SkipWithError(
                ("the saved " + rdf + " holds " + std::to_string(statements.list.size()) + " statements")
                    .c_str());
    }
    if (!xml.empty()) {
        xmlDocPtr document = ParseLibxml2(xml);
        CheckLibxml2(state, document);
        xmlFreeDoc(document);
    }
}

bool SaveLibxml2(xmlDocPtr document, std::FILE* file)
{
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(document, &text, &size, "UTF-8", 1);
    const bool ok
        = text && std::fwrite(text, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    xmlFree(text);
    return ok;
}

void Load_Reference(benchmark::State& state)
{
    size_t statementCount = 0;
    for (auto _ : state) {
        RaptorStatements statements(RaptorWorld().world);
        ParseRaptor(statements);
        xmlDocPtr document = ParseLibxml2();
        benchmark::DoNotOptimize(statements.list.data());
        statementCount = statements.list.size();
        state.PauseTiming();
        CheckLibxml2(state, document);
        state.ResumeTiming();
        xmlFreeDoc(document);
    }
    if (statementCount != size_t(Data().statements))
        state.SkipWithError(("Raptor gave " + std::to_string(statementCount) + " statements").c_str());
}

void LoadRdf_Raptor(benchmark::State& state)
{
    for (auto _ : state) {
        RaptorStatements statements(RaptorWorld().world);
        ParseRaptor(statements);
        benchmark::DoNotOptimize(statements.list.data());
    }
    RaptorStatements statements(RaptorWorld().world);
    ParseRaptor(statements);
    state.counters["statements"] = static_cast<double>(statements.list.size());
    if (statements.list.size() != size_t(Data().statements))
        state.SkipWithError(
            ("Raptor gave " + std::to_string(statements.list.size()) + " statements").c_str());
}

void LoadXml_Libxml2(benchmark::State& state)
{
    for (auto _ : state)
        xmlFreeDoc(ParseLibxml2());
    xmlDocPtr document = ParseLibxml2();
    CheckLibxml2(state, document);
    xmlFreeDoc(document);
}

void SaveRdf_Raptor(benchmark::State& state)
{
    RaptorStatements statements(RaptorWorld().world);
    ParseRaptor(statements);
    const std::string path = Data().folder + "/raptor.rdf";
    for (auto _ : state)
        if (!WriteWhole(path, [&](std::FILE* file) { return SerializeRaptor(statements, file); }))
            return state.SkipWithError("Raptor's serializer failed");
    CheckSaved(state, path, "");
}

void SaveXml_Libxml2(benchmark::State& state)
{
    xmlDocPtr document = ParseLibxml2();
    const std::string path = Data().folder + "/libxml2.xml";
    for (auto _ : state)
        if (!WriteWhole(path, [&](std::FILE* file) { return SaveLibxml2(document, file); }))
            return state.SkipWithError("libxml2's save failed");
    xmlFreeDoc(document);
    CheckSaved(state, "", path);
}

void Save_Reference(benchmark::State& state)
{
    RaptorStatements statements(RaptorWorld().world);
    ParseRaptor(statements);
    xmlDocPtr document = ParseLibxml2();
    const std::string rdf = Data().folder + "/raptor.rdf";
    const std::string xml = Data().folder + "/libxml2.xml";
    for (auto _ : state)
        if (!WriteWhole(rdf, [&](std::FILE* file) { return SerializeRaptor(statements, file); })
            || !WriteWhole(xml, [&](std::FILE* file) { return SaveLibxml2(document, file); }))
            return state.SkipWithError("a reference writer failed");
    xmlFreeDoc(document);
    CheckSaved(state, rdf, xml);
}

} // namespace

BENCHMARK(Load_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Load_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadRdf_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadRdf_Raptor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadXml_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadXml_Libxml2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadXmlLazy_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveRdf_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveRdf_Raptor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveXml_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveXml_Libxml2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Allocator thresholds fixed for both sides. glibc otherwise adapts them
    // to what the process freed before (the lesson's build included), and on
    // a virtual machine the page faults of memory given back and taken again
    // then decide the figures more than the code: the same reference ran
    // from 44 to 270 ms per round depending on the build before it.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    // Build and save the lesson before any timing; report its size.
    const Lesson& lesson = Data();
    std::FILE* rdf = std::fopen(lesson.rdf.c_str(), "rb");
    std::FILE* xml = std::fopen(lesson.xml.c_str(), "rb");
    long rdfSize = 0, xmlSize = 0;
    if (rdf && std::fseek(rdf, 0, SEEK_END) == 0)
        rdfSize = std::ftell(rdf);
    if (xml && std::fseek(xml, 0, SEEK_END) == 0)
        xmlSize = std::ftell(xml);
    if (rdf)
        std::fclose(rdf);
    if (xml)
        std::fclose(xml);
    std::printf("lesson: %d question pages, %d students, %d statements; metadata.rdf %ld bytes, "
                "assessment.xml %ld bytes\n",
        kQuestions, kStudents, lesson.statements, rdfSize, xmlSize);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({ { "Load_Ours/real_time", "Load_Reference/real_time" },
                             { "Save_Ours/real_time", "Save_Reference/real_time" },
                             { "LoadRdf_Ours/real_time", "LoadRdf_Raptor/real_time" },
                             { "LoadXml_Ours/real_time", "LoadXml_Libxml2/real_time" },
                             { "LoadXmlLazy_Ours/real_time", "LoadXml_Libxml2/real_time" },
                             { "SaveRdf_Ours/real_time", "SaveRdf_Raptor/real_time" },
                             { "SaveXml_Ours/real_time", "SaveXml_Libxml2/real_time" } },
        2);
    benchmark::Shutdown();
    return 0;
}
