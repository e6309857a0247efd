// A lesson's "metadata.rdf" and an imported lesson's metadata from outside,
// with a page or choice reference, a choice value and a list of correct
// choice numbers, through the lesson's metadata keeper: loading, every
// question query, the choice-value write, merging, importing, saving and
// loading again, and the title-page settings and assessment made from the
// statements. Loading never leaves the lesson without a master graph, a
// saved graph loads back without gaining statements, and the correct-choice
// parser stays inside the room it is given.

#include "Assessment/AssessmentManager.h"
#include "CScrivletRdf.h"
#include "FuzzSupport.h"
#include "IAnnotation4Base.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"

namespace {

Voxtal::StringBuffer LessonRdfFuzzText(const std::string& utf8)
{
    return Voxtal::UTF8to16(utf8.c_str(), 0, -1);
}

CAtlString LessonRdfFuzzPath(const std::string& path)
{
    return CAtlString(Voxtal::StringBuffer(path.c_str()));
}

size_t LessonRdfFuzzCount(const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    Voxtal::RDF::Graph::TripleList all;
    if (graph)
        graph->FindTriples(all, nullptr, Voxtal::RDF::Node::Types::Uri, nullptr, nullptr,
            Voxtal::RDF::Node::Types::Literal, nullptr);
    return all.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Voxtal::Globals globals;
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 5);
    const std::string lesson = mosaiq::fuzz::WriteFile(
        "metadata.rdf", reinterpret_cast<const uint8_t*>(parts[0].data()), parts[0].size());
    const std::string imported = mosaiq::fuzz::WriteFile(
        "imported.rdf", reinterpret_cast<const uint8_t*>(parts[1].data()), parts[1].size());
    const Voxtal::StringBuffer reference = LessonRdfFuzzText(parts[2]);
    const Voxtal::StringBuffer value = LessonRdfFuzzText(parts[3]);

    CScrivletNotifier notifier;
    boost::shared_ptr<IAssessmentManager> manager = AssessmentManagerFactory::createAssessmentManager();
    CScrivletRdf rdf(&notifier, manager);
    FUZZ_CHECK(rdf.loadGraphFromFile(LessonRdfFuzzPath(lesson)) == 1);
    FUZZ_CHECK(manager->GetRdfGraph());
    const size_t loaded = LessonRdfFuzzCount(manager->GetRdfGraph());

    // Queries, with the reference as given and as a page URN.
    const Voxtal::StringBuffer urn = Voxtal::StringBuffer(u"urn:com.orvanco.scrivlet:") + reference;
    for (const char16_t* page :
        { static_cast<const char16_t*>(reference), static_cast<const char16_t*>(urn) }) {
        const Voxtal::StringBuffer format = rdf.getQuestionFormat(page);
        static const char16_t* const known[] = { u"", u"choice", u"yes-no", u"true-false", u"selection",
            u"fraction", u"decimal", u"short-answer", u"math", u"unsupported" };
        bool isKnown = false;
        for (const char16_t* kind : known)
            isKnown = isKnown || format == kind;
        FUZZ_CHECK(isKnown);
        const bool master = false;
        rdf.getQuestionConfiguration(page, master);
        rdf.getQuestionGradingOption(page);
        rdf.isNumericQuestion(page);
        rdf.isShortAnswerQuestion(page);
        rdf.isMathQuestion(page);
        rdf.isOpinionQuestion(page);
        FUZZ_CHECK(rdf.getPointsFromMasterGraph(page, u"3").length() > 0);
        rdf.getAnswerValueFromMasterGraph(page, u"d");
        FUZZ_CHECK(rdf.getNumberOfAnswers(page) >= 0);
        rdf.fromChoiceValueToAnnotationList(rdf.getAnswerValueFromMasterGraph(page, u""), false);
    }
    // Title-page settings and roles read from outside statements.
    for (int attribute = 0; attribute <= 9; ++attribute) {
        for (const char16_t* page :
            { static_cast<const char16_t*>(reference), static_cast<const char16_t*>(urn) })
            rdf.getAssessmentInfoFromMasterGraph(
                CScrivletRdf::enumAssessmentAttr(attribute), page, u"d", false);
    }
    rdf.getAssessmentRole(reference);
    rdf.getAssessmentRole(urn);
    const CAtlString pageId(reference);
    rdf.isTitlePage(pageId, false);
    rdf.isQuestionPage(pageId, false);
    FUZZ_CHECK(loaded == LessonRdfFuzzCount(manager->GetRdfGraph()));
    FUZZ_CHECK(!rdf.isDirty());

    CComPtr<IAnnotation4Base> noChoice;
    const Voxtal::StringBuffer got = rdf.getChoiceValueFromMasterGraph(urn, noChoice, value);
    FUZZ_CHECK(value.length() == 0 || got == value);
    const char16_t* newValue = value;
    FUZZ_CHECK(rdf.updateChoiceValue(urn, newValue));

    // An import: the other lesson's metadata kept, merged and re-keyed.
    rdf.keepACopyOfThisRdf(LessonRdfFuzzPath(imported), false);
    rdf.keepACopyOfThisRdf(LessonRdfFuzzPath(lesson), true);
    rdf.fillMapWithPageResourceId(pageId, CAtlString(L"page.here"));
    rdf.isTitlePage(CAtlString(L"page.here"), true);
    rdf.isQuestionPage(pageId, true);
    CAtlString choiceId(reference);
    rdf.getChoiceValueFromKeepACopyGraph(choiceId, noChoice);
    rdf.resetTempGraph();
    rdf.replaceAssessmentIdInTempGraph(false);
    FUZZ_CHECK(rdf.add(LessonRdfFuzzPath(imported)) == 1);
    FUZZ_CHECK(rdf.isDirty());

    // Settings written over outside statements, and an assessment made from
    // the title page they name; a refused value never clears the flag.
    for (int attribute = 0; attribute <= 9; ++attribute) {
        rdf.getAssessmentInfoFromMasterGraph(CScrivletRdf::enumAssessmentAttr(attribute), urn, u"d", true);
        rdf.updateAssessmentTitlePage(CScrivletRdf::enumAssessmentAttr(attribute), urn, value);
    }
    rdf.updateCorrectAnswerFeedback(reference, value);
    rdf.updateAverageFeedback(urn, value);
    FUZZ_CHECK(rdf.isDirty());
    rdf.m_frontMatterUrn = urn;
    FUZZ_CHECK(rdf.rdfForAssessmentActivation().length() > 0);

    // Save and load into a fresh lesson.
    const size_t saved = LessonRdfFuzzCount(manager->GetRdfGraph());
    const std::string again = mosaiq::fuzz::RunDir() + "/saved.rdf";
    if (rdf.serializeRdfToFile(LessonRdfFuzzPath(again)) == 1) {
        CScrivletNotifier freshNotifier;
        boost::shared_ptr<IAssessmentManager> freshManager
            = AssessmentManagerFactory::createAssessmentManager();
        CScrivletRdf fresh(&freshNotifier, freshManager);
        fresh.loadGraphFromFile(LessonRdfFuzzPath(again));
        const size_t reloaded = LessonRdfFuzzCount(freshManager->GetRdfGraph());
        // Texts RDF/XML cannot carry may merge two statements, never add one.
        FUZZ_CHECK(reloaded <= saved);
        FUZZ_CHECK(saved == 0 || reloaded > 0);
    }
    rdf.RemoveAnswers();
    rdf.mapClean();

    // Room for ten numbers and two guards.
    int numbers[12];
    for (int& n : numbers)
        n = -77;
    getCorrectChoice(CAtlString(LessonRdfFuzzText(parts[4])), numbers, 10);
    FUZZ_CHECK(numbers[10] == -77 && numbers[11] == -77);
    return 0;
}
