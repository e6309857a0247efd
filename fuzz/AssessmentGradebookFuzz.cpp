// A lesson's gradebook from outside, with a page and an assessment
// identifier: looked up, merged, cleaned of unsupported questions and
// re-keyed as an imported copy. Whatever it holds, the extracts have the
// promised shape and the edited gradebook prints and parses back.

#include "FuzzSupport.h"

#include "Assessment/AssessmentDataController.h"
#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"

#include "Voxtal/Globals.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XmlSchema.h"

#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

namespace {

StringBuffer Text(const std::string& utf8)
{
    return Voxtal::UTF8to16(utf8.c_str(), 0, -1);
}

void CheckPrintsBack(const XmlSchema::Doc& doc)
{
    xercesc::DOMElement* root = XmlSchema::DocumentElement(doc);
    if (!root)
        return;
    const XmlSchema::Doc again = XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(doc, true));
    FUZZ_CHECK(again && XmlSchema::DocumentElement(again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Voxtal::Globals globals;
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 3);
    Voxtal::ByteBuffer bytes(static_cast<int>(parts[0].size()));
    bytes.Write(0, reinterpret_cast<const unsigned char*>(parts[0].data()), 0, static_cast<int>(parts[0].size()), true);
    XmlSchema::Doc lesson = XmlSchema::NewDoc(bytes);
    if (!lesson)
        return 0;
    const StringBuffer page = Text(parts[1]);
    const StringBuffer assessment = Text(parts[2]);

    boost::shared_ptr<AssessmentXml> xml(new AssessmentXml);
    boost::shared_ptr<AssessmentRdf> rdf(new AssessmentRdf);
    AssessmentDataController controller(xml, rdf);
    xml->setMultiAssessmentXmlDocument(lesson);
    xml->setKeepACopyOfThisXmlDocument(XmlSchema::NewDoc(bytes));

    Voxtal::StringList& ids = controller.getAssessmentGuids();
    const int count = *ids.Count;
    FUZZ_CHECK(*controller.getAssessmentGuids().Count == count);
    AssessmentDataController::IdentifierMap renames;
    for (int i = 0; i < count && i < 16; ++i) {
        const XmlSchema::Doc extract = controller.getAssessmentXml(StringBuffer(ids[i]));
        FUZZ_CHECK(XmlSchema::DocumentElement(extract) != nullptr);
        const XmlSchema::Doc submissions = controller.getSubmissionsNode(StringBuffer(ids[i]));
        xercesc::DOMElement* root = XmlSchema::DocumentElement(submissions);
        FUZZ_CHECK(!root || StringBuffer(root->getLocalName()) == u"submissions");
        renames[StringBuffer(ids[i])] = StringBuffer(u"assessment.N") + StringBuffer(ids[i]);
    }
    const StringBuffer question = controller.getQuestionId(assessment, page);
    if (question.length() > 0)
        FUZZ_CHECK(controller.isQuestionGuidFound(assessment, question));

    const XmlSchema::Doc kept = controller.replaceGuidsInKeepACopyOfThisAssessment(
        { { StringBuffer(u"N1"), page } }, { { StringBuffer(u"N2"), assessment } }, renames);
    FUZZ_CHECK(kept);
    CheckPrintsBack(kept);

    controller.removeUnsupportedQuestionsFromXml(lesson);
    XmlSchema::Doc incoming = kept;
    StringBuffer replaced;
    controller.appendAssessment(incoming, false, page, replaced);
    CheckPrintsBack(xml->getMultiAssessmentXmlDocument());
    return 0;
}
