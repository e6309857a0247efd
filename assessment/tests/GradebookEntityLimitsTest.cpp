// A lesson's gradebook and metadata files are outside input: entities that
// would expand them into gigabytes are refused by every way the controller
// reads them, the controller keeps nothing of them, and memory stays small.

#include "Assessment/DataController.h"

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringBuffer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

using Voxtal::StringBuffer;

namespace {

// Both documents are small on disk and huge once expanded. Nested: l0 is the five letters of laugh
// and l1 to l9 each name the level below ten times, so l1 stands for 50 characters and l9 for
// 5,000,000,000. Flat: 8000 references to one entity of 102400 characters come to 819,200,000.
std::string Hostile(bool nested)
{
    std::string subset;
    std::string refs;
    if (nested) {
        subset = "<!ENTITY l0 'laugh'>";
        for (int i = 1; i <= 9; ++i) {
            subset += "<!ENTITY l" + std::to_string(i) + " '";
            for (int k = 0; k < 10; ++k)
                subset += "&l" + std::to_string(i - 1) + ";";
            subset += "'>";
        }
        refs = "&l9;";
    } else {
        subset = "<!ENTITY big '" + std::string(100 * 1024, 'x') + "'>";
        for (int i = 0; i < 8000; ++i)
            refs += "&big;";
    }
    return "<?xml version='1.0'?><!DOCTYPE rdf:RDF [" + subset
        + "]><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
          "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:voxtal='http://orvan.example/2008/voxtal/'>"
          "<rdf:Description rdf:about='urn:s'><dc:title>"
        + refs + "</dc:title></rdf:Description></rdf:RDF>";
}

// In the fresh process: 0 when the controller holds nothing of the
// document and the peak stayed under 256 MiB.
[[noreturn]] void LoadAndReport(bool nested, int way)
{
    QTemporaryDir dir;
    const std::string document = Hostile(nested);
    const QString path = dir.filePath("file.xml");
    {
        // The inner scope ends the QFile, which closes and flushes it before the controller opens
        // the same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::_Exit(4);
        file.write(document.data(), static_cast<qint64>(document.size()));
    }
    const StringBuffer name(path.toUtf8().constData());
    DataController controller;
    bool holds = false;
    switch (way) {
    case 0:
        controller.initialize(name, StringBuffer());
        holds = bool(controller.getMultiAssessmentXmlDocument());
        break;
    case 1:
        controller.initialize(StringBuffer(), name);
        holds = controller.getRdfGraph() != nullptr;
        break;
    case 2: {
        const StringBuffer text = Voxtal::UTF8to16(document.data(), 0, static_cast<int>(document.size()));
        controller.initializePreviouslyRunAssessmentDataFromString(text);
        holds = bool(controller.getMultiAssessmentXmlDocument());
        break;
    }
    // Here the bytes are added to the controller's own data, so a graph that exists proves
    // nothing; the check counts statements with a literal object instead of testing the pointer
    // alone.
    default: {
        controller.addRdfData(Voxtal::ByteBuffer(
            reinterpret_cast<const unsigned char*>(document.data()), 0, static_cast<int>(document.size())));
        Voxtal::RDF::Graph::TripleList all;
        holds = controller.getRdfGraph()
            && controller.getRdfGraph()->FindTriples(all, nullptr, Voxtal::RDF::Node::Types::Uri, nullptr,
                   nullptr, Voxtal::RDF::Node::Types::Literal, nullptr)
                > 0;
        break;
    }
    }
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "holds %d, peak %ld KiB\n", holds ? 1 : 0, usage.ru_maxrss);
    std::fflush(stderr);
    // ru_maxrss is in KiB on Linux, so 256 * 1024 means 256 MiB. Exit code 2 stands for kept data
    // and wins over 3, too much memory; 4 above means the input could not be written.
    std::_Exit(holds ? 2 : usage.ru_maxrss > 256 * 1024 ? 3 : 0);
}

} // namespace

TEST(GradebookEntityLimitsTest, ControllerRefusesExpandingFiles)
{
    // The threadsafe style starts the test binary again for the death test, so a case does not
    // begin with controller state left by an earlier one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* ways[] = { "gradebook file", "metadata file", "gradebook text", "metadata bytes" };
    for (bool nested : { false, true }) {
        for (int way = 0; way < 4; ++way) {
            SCOPED_TRACE(std::string(nested ? "nested, " : "one entity many times, ") + ways[way]);
            // The empty pattern accepts whatever was printed to stderr; the exit code alone
            // decides.
            EXPECT_EXIT(LoadAndReport(nested, way), ::testing::ExitedWithCode(0), "");
        }
    }
}
