// A lesson's gradebook and one submissions document (the input cut at its
// first NUL) through the results export into a folder of its own. Every
// assessment of the gradebook gets the submissions. The export throws
// nothing, and a "results.xml" it writes parses back with Xerces, which
// refuses any character XML cannot carry.

#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CVoxtalUtils.h"
#include "FuzzSupport.h"
#include "MakeTestLesson.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"

#include <QFile>
#include <QString>
#include <cstring>
#include <string>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// Formats, choice values and a title, so that inputs reach every kind of
// answer.
const char* const ResultsExportRdf = R"(<?xml version="1.0" encoding="utf-8"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:voxtal="http://orvan.example/2008/voxtal/" xmlns:dc="http://purl.org/dc/elements/1.1/">
 <rdf:Description rdf:about="urn:com.orvanco.voxtal:a1"><dc:title>Unit test</dc:title></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q1">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#choice</voxtal:questionformat>
  <voxtal:choicelabelstyle>http://orvan.example/2008/voxtal/choicelabelstyle#upper-alpha</voxtal:choicelabelstyle>
 </rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q1.c1"><voxtal:choicevalue>x</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q1.c2"><voxtal:choicevalue>y</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q2">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#selection</voxtal:questionformat>
 </rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q3">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#decimal</voxtal:questionformat>
 </rdf:Description>
</rdf:RDF>)";

// Add's answer is checked because a text that failed to load would leave inputs without the
// formats and choice values, and the export would quietly reach fewer kinds of answer. The length
// comes from strlen, so the closing NUL stays out of the parsed bytes.
boost::shared_ptr<CScrivletDocument> ResultsExportLesson()
{
    boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
    FUZZ_CHECK(lesson);
    const auto* bytes = reinterpret_cast<const unsigned char*>(ResultsExportRdf);
    FUZZ_CHECK(lesson->GetRdf()->getMasterGraph()->Add(
        Voxtal::ByteBuffer(bytes, 0, int(std::strlen(ResultsExportRdf)))));
    return lesson;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    mosaiq::fuzz::EnsureGuiApplication();
    // Made on the first input that gets this far and shared by later ones, so whatever an input
    // puts into the lesson is still there for the next unless it is cleared or replaced.
    static const boost::shared_ptr<CScrivletDocument> lesson = ResultsExportLesson();
    CScrivletAssessmentXml& keeper = *lesson->GetXml();
    // Without this, submissions stored under the assessment ids of earlier inputs would remain,
    // and a failure could depend on more than the input that shows it.
    keeper.clearSubmissionsMap();

    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    // Bytes that are not valid UTF-8 become U+FFFD here, so the loader gets well-formed UTF-16.
    // The part was cut at the first NUL, so c_str() below passes it whole.
    const std::u16string gradebook
        = QString::fromUtf8(parts[0].data(), int(parts[0].size())).toStdU16String();
    keeper.loadXmlFromString(gradebook.c_str());
    const auto* bytes = reinterpret_cast<const unsigned char*>(parts[1].data());
    // The result is not tested, so the export also runs with whatever NewDoc gives for bytes that
    // do not parse.
    const boost::shared_ptr<Voxtal::XmlDocument> submissions
        = Voxtal::XmlSchema::NewDoc(Voxtal::ByteBuffer(bytes, 0, int(parts[1].size())));
    // A gradebook without a document or root element leaves the map empty, and the export still
    // runs.
    if (const boost::shared_ptr<Voxtal::XmlDocument> loaded = keeper.getMultiAssessmentXmlDoc()) {
        if (xercesc::DOMElement* root = Voxtal::XmlSchema::DocumentElement(loaded)) {
            const Voxtal::XmlElementList assessments = Voxtal::XmlSchema::GetElementsByTagName(
                root, u"voxtal:assessment", Voxtal::Namespaces::Defaults);
            for (int i = 0; i < *assessments.Count; ++i) {
                const Voxtal::StringBuffer id(Voxtal::XmlSchema::GetAttribute(
                    assessments[i], u"xml:id", Voxtal::Namespaces::Uri::Xml, nullptr));
                // An assessment with the id "a1" gets the key "submissions.a1". Assessments that
                // share an id share one entry, which changes nothing as each is given the same
                // document.
                keeper.GetSubmissionsMap()->SetAt(CAtlString(L"submissions.") + CAtlString(id), submissions);
            }
        }
    }

    // The check at the end takes any results.xml in this folder as the output of this run, so a
    // file left by an earlier input would be tested in its place.
    const std::string folder = mosaiq::fuzz::FreshDir("export");
    COrvanDirectoryPath directory(CAtlString(QString::fromStdString(folder).toStdWString().c_str()));
    // The input's length picks the last argument: 10 bytes give true, 11 give false. One byte more
    // or less thus switches the export between its two modes.
    CVoxtalUtils::MakeResultsForExport(directory, lesson, 0, size % 2 == 0);

    QFile file(QString::fromStdString(folder + "/results.xml"));
    // An export that writes no results.xml is accepted; a file that exists has to parse and have a
    // root element.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray written = file.readAll();
        const boost::shared_ptr<Voxtal::XmlDocument> again = Voxtal::XmlSchema::NewDoc(Voxtal::ByteBuffer(
            reinterpret_cast<const unsigned char*>(written.constData()), 0, written.size()));
        FUZZ_CHECK(again && Voxtal::XmlSchema::DocumentElement(again));
    }
    return 0;
}
