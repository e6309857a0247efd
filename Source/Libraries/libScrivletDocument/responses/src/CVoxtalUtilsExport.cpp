// The results export "results.xml", page thumbnails for it and the
// question numbers of pages.
//
// The export is XML, read by programs: values are escaped by the writer and
// otherwise written as stored. Nothing here guards spreadsheet formulas (a
// leading "=", "+", "-" or "@"): that would change answers such as "-5",
// and no cell is written here.

#include "Assessment/AssessmentVocabulary.h"
#include "CComPtr.h"
#include "COrvanDirectoryPath.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CVoxtalUtils.h"
#include "IORVANXMLWriter.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "PathNameFunctions.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"
#include "tagSTUDENT.h"

#include <algorithm>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// The match is exact and case-sensitive: "decimal" counts as numeric, "Decimal" does not. Any
// format outside these four leaves a student's answer unformatted, even when the caller asked for
// number formatting.
bool ExportIsNumericFormat(const CAtlStringA& format)
{
    return format == "numeric" || format == "fraction" || format == "decimal" || format == "fractional";
}

// The caller decides in format whether the value is a number. With false the stored text goes out
// untouched, so the same call serves numeric and free-text questions.
CAtlString ExportNumber(const CAtlString& value, bool format)
{
    return format ? CQuestionUtilities::GetFormattedNumberDisplay(value) : value;
}

// The writer keeps every character XML can carry and makes the others
// U+FFFD, so a name or an answer never makes the file unreadable.
void ExportAttribute(IORVANXMLWriter* writer, const char* name, const CAtlString& value)
{
    writer->WriteTextAttributeW(name, value.GetString());
}

// The lists read by index here are filled separately and may differ in length. An index past the
// end gives an empty string, so a short list leads to an empty attribute instead of an
// out-of-range access.
CAtlString ExportEntry(const CAtlArray<CAtlString>& list, size_t index)
{
    return index < list.GetCount() ? list[index] : CAtlString();
}

// The object of the first title statement of the assessment.
CAtlString ExportTitle(
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const Voxtal::StringBuffer& resource)
{
    // Without a graph or a resource id there is nothing to search, and the fallback title below is
    // used. The same happens when no statement found carries an object node. A title that is found
    // but empty is returned as it is.
    if (graph && !Voxtal::IsEmptyString(resource)) {
        Voxtal::RDF::Graph::TripleList found;
        graph->FindTriples(found, resource, Voxtal::RDF::Node::Types::Uri, RDF_PREDICATE_ASSESSMENTTITLE,
            nullptr, Voxtal::RDF::Node::Types::Literal, nullptr);
        for (const auto& triple : found) {
            if (triple && *triple->ObjectNode)
                return CAtlString(*(*triple->ObjectNode)->Text);
        }
    }
    return CAtlString(L"Instant Question");
}

// The submissions document of the assessment when it holds a submission.
xercesc::DOMElement* ExportSubmissions(
    CScrivletAssessmentXml& keeper, const Voxtal::StringBuffer& assessmentId)
{
    // The map is keyed by the prefix plus the assessment's id: for id "a1" the key is
    // "submissions.a1". A missing map, a missing key and a null document all end in nullptr, which
    // the caller takes as nothing to export.
    CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* map = keeper.GetSubmissionsMap();
    boost::shared_ptr<Voxtal::XmlDocument> submissions;
    if (!map || !map->Lookup(CAtlString(L"submissions.") + CAtlString(assessmentId), submissions)
        || !submissions)
        return nullptr;
    xercesc::DOMElement* root = Voxtal::XmlSchema::DocumentElement(submissions);
    // The element is a raw pointer into the document. The local shared pointer ends with this
    // function, so the keeper's map entry is what keeps the element alive: don't remove or replace
    // that entry while the result is in use.
    return root && Voxtal::XmlSchema::FirstChildElement(root) ? root : nullptr;
}

// Writes the whole tree and returns false at the first failed element call or helper. Elements may
// still be open then, so the caller has to discard the writer instead of committing it.
bool ExportWriteAll(IORVANXMLWriter* writer, CScrivletAssessmentXml* keeper,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, bool formatNumbers)
{
    if (FAILED(writer->startElement("voxtalexport")))
        return false;
    const boost::shared_ptr<Voxtal::XmlDocument> gradebook
        = keeper ? keeper->getMultiAssessmentXmlDoc() : boost::shared_ptr<Voxtal::XmlDocument>();
    // Without a keeper or a gradebook the list of assessments stays empty and the loop is skipped.
    // The export is then a bare root element and still counts as a success.
    xercesc::DOMElement* root = gradebook ? Voxtal::XmlSchema::DocumentElement(gradebook) : nullptr;
    const Voxtal::XmlElementList assessments = root
        ? Voxtal::XmlSchema::GetElementsByTagName(root, u"voxtal:assessment", Voxtal::Namespaces::Defaults)
        : Voxtal::XmlElementList();
    for (int i = 0; i < *assessments.Count; ++i) {
        xercesc::DOMElement* assessment = assessments[i];
        const Voxtal::StringBuffer resource(Voxtal::XmlSchema::GetAttribute(
            assessment, u"voxtal:resourceid", Voxtal::Namespaces::Defaults, nullptr));
        const Voxtal::StringBuffer id(
            Voxtal::XmlSchema::GetAttribute(assessment, u"xml:id", Voxtal::Namespaces::Uri::Xml, nullptr));
        // Dereferencing keeper is sound here: the loop has assessments only if the gradebook came
        // from a non-null keeper.
        xercesc::DOMElement* submissions = ExportSubmissions(*keeper, id);
        // An assessment without submissions is left out before its block is started, so no empty
        // resultsblock appears in the file.
        if (!submissions)
            continue;
        if (FAILED(writer->startElement("resultsblock")))
            return false;
        ExportAttribute(writer, "name", ExportTitle(graph, resource));
        // Declared inside the loop so that each assessment starts with empty arrays and no rows
        // carry over from the previous block.
        CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
        CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
        CAtlArray<CAtlString> numbers;
        CVoxtalUtils::MakeResultsTable(
            assessment, graph, submissions, students, questions, numbers, Voxtal::StringBuffer());
        // Students come first, then the answer key, both inside the block opened above. The two
        // helpers take questions and numbers in opposite order.
        if (!WriteStudentReponses(writer, students, numbers, questions, formatNumbers)
            || !WriteAnswerKey(writer, questions, numbers, formatNumbers)
            || FAILED(writer->endElement("resultsblock")))
            return false;
    }
    return SUCCEEDED(writer->endElement("voxtalexport"));
}

} // namespace

bool WriteStudentReponses(IORVANXMLWriter* writer, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<CAtlString>& questionNumbers, CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions,
    bool formatNumbers)
{
    if (!writer)
        return false;
    // Questions and numbers are paired by index, so only the part both lists cover is used.
    const size_t questionCount = std::min(questions.GetCount(), questionNumbers.GetCount());
    for (size_t s = 0; s < students.GetCount(); ++s) {
        if (!students[s])
            continue;
        const tagSTUDENT& row = *students[s];
        if (FAILED(writer->startElement("student")))
            return false;
        ExportAttribute(writer, "id", row.csStudentID);
        ExportAttribute(writer, "name", row.csName);
        ExportAttribute(writer, "number", row.csNumber);
        writer->WriteBOOLAttribute("assessmentflags", row.bFlagged);
        // A student with several submissions has several entries per
        // question, question by question.
        const size_t entries = row.aAnswers.GetCount();
        // Entries are grouped by question. With 3 questions and 6 entries perQuestion is 2, so
        // entries 0 and 1 belong to question 0, and 2 and 3 to question 1. With fewer entries than
        // questions the division gives 0, and the minimum of 1 prevents a division by zero below.
        const size_t perQuestion = questionCount ? std::max<size_t>(1, entries / questionCount) : 1;
        for (size_t j = 0; j < entries; ++j) {
            const size_t q = j / perQuestion;
            // Entries left over from the rounded-down division end here: 7 entries for 3 questions
            // give 2 each, and entry 6 maps to question 3, which doesn't exist.
            if (q >= questionCount)
                break;
            const bool numeric
                = formatNumbers && questions[q] && ExportIsNumericFormat(questions[q]->m_strFormat);
            if (FAILED(writer->startElement("response")))
                return false;
            ExportAttribute(writer, "number", questionNumbers[q]);
            ExportAttribute(writer, "answer", ExportNumber(row.aAnswers[j], numeric));
            ExportAttribute(writer, "rawanswer", ExportNumber(ExportEntry(row.aRawAnswers, j), numeric));
            ExportAttribute(writer, "correct", ExportNumber(ExportEntry(row.aCorrectness, j), numeric));
            if (FAILED(writer->endElement("response")))
                return false;
        }
        if (FAILED(writer->endElement("student")))
            return false;
    }
    return true;
}

bool WriteAnswerKey(IORVANXMLWriter* writer, CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions,
    CAtlArray<CAtlString>& questionNumbers, bool formatNumbers)
{
    if (!writer || FAILED(writer->startElement("answerkey")))
        return false;
    for (size_t i = 0; i < questions.GetCount(); ++i) {
        // A null question still gets an answer element, with its number and the values of a
        // default record, so the key keeps one element per question.
        CQuestionAttributes empty;
        CQuestionAttributes& record = questions[i] ? *questions[i] : empty;
        if (FAILED(writer->startElement("answer")))
            return false;
        ExportAttribute(writer, "number", ExportEntry(questionNumbers, i));
        ExportAttribute(writer, "format", CAtlString(record.m_strFormat.GetString()));
        ExportAttribute(writer, "rawanswer", record.m_strCorrect);
        ExportAttribute(writer, "answer", record.MakeDisplayableAnswer());
        ExportAttribute(
            writer, "points", ExportNumber(CAtlString(record.m_strPoints.GetString()), formatNumbers));
        // The writer splits a "]]>" in the content, so it reads back whole.
        const CAtlStringA content = MakeUTF8StringWithReplacement(record.m_strContent);
        // The content has to follow the attributes, because XML attributes belong to the start
        // tag.
        if (FAILED(writer->WriteCDATAElement(content.GetString())) || FAILED(writer->endElement("answer")))
            return false;
    }
    return SUCCEEDED(writer->endElement("answerkey"));
}

// Returns nothing, so a caller can't tell from the call whether a file was written. The unnamed
// int has no effect.
void CVoxtalUtils::MakeResultsForExport(COrvanDirectoryPath& directory,
    const boost::shared_ptr<IScrivletDocument>& document, int, bool formatNumbers)
{
    if (directory.GetDirectoryPathString().IsEmpty() || !directory.DirectoryExists())
        return;
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(
            &writer.p, directory.CreateFilePath(CAtlString(L"results.xml"))))
        || !writer)
        return;
    // These shared pointers hold the keeper and the graph for the whole export, while the writing
    // function works with a raw keeper pointer.
    const boost::shared_ptr<CScrivletAssessmentXml> keeper = document ? document->GetXml() : nullptr;
    const boost::shared_ptr<CScrivletRdf> rdf = document ? document->GetRdf() : nullptr;
    const boost::shared_ptr<Voxtal::RDF::Graph> graph = rdf ? rdf->getMasterGraph() : nullptr;
    // Published only when every piece went out: an earlier file stays whole.
    if (!ExportWriteAll(writer, keeper.get(), graph, formatNumbers) || FAILED(writer->Commit()))
        writer->Discard();
}

void CreateThumbnails(const COrvanDirectoryPath& directory, const boost::shared_ptr<IPageListModel>& pages,
    CAtlArray<PAGE_ID>& pageIds, CAtlArray<CAtlString>& names, int width)
{
    if (!pages)
        return;
    // The pictures have a 4:3 shape, rounded down: width 200 gives height 150, width 101 gives 75.
    const int height = width * 3 / 4;
    const size_t count = std::min(pageIds.GetCount(), names.GetCount());
    for (size_t i = 0; i < count; ++i) {
        // Page names are user text: one that is no plain name could put the
        // picture anywhere.
        const CAtlString name = CAtlString(L"thumbnail") + names[i] + CAtlString(L".png");
        // The name is tested alone as well as inside the full file name, since the added prefix
        // and suffix could hide what is wrong with it. An empty name is allowed and gives
        // "thumbnail.png".
        if ((!names[i].IsEmpty() && !IsPlainFileName(names[i])) || !IsPlainFileName(name))
            continue;
        const COrvanFilePath path = directory.CreateFilePath(name);
        if (!directory.ContainsRealPath(path))
            continue;
        // A page id without a model gets no picture, and the loop goes on with the next one.
        if (const boost::shared_ptr<IScrivPageModel> model = pages->GetPageModel(pageIds[i]))
            model->SaveToImage(path, width, height, true);
    }
}

void GetQuestionNumbers(const boost::shared_ptr<IPageListModel>& pages, CAtlArray<PAGE_ID>& pageIds,
    CAtlArray<CAtlString>& numbers)
{
    for (size_t i = 0; i < pageIds.GetCount(); ++i) {
        const boost::shared_ptr<IScrivPageModel> model = pages ? pages->GetPageModel(pageIds[i]) : nullptr;
        // Adds one entry per page id, empty when the page has no model, so the positions match
        // pageIds. The array isn't cleared first: the match holds only if it arrives empty.
        numbers.Add(model ? model->GetQuestionDisplayName() : CAtlString());
    }
}
