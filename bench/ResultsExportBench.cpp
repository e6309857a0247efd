// The results export of a quiz of 300 questions answered by 30 students
// ("results.xml": every student's answers, the answer key), in the same
// run, against what a specialist writes for the same file: libxml2
// parsing the gradebook, the submissions and the lesson's RDF (for the
// questions' formats and choice values), and its text writer writing the
// same students, responses and key (goal: at most 2).
// Both files are checked: 30 students with 300 responses each and 300
// answers in the key.

#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CVoxtalUtils.h"
#include "RatioReporter.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The two counts size all three generated texts and are also what CheckExport expects, so changing
// one here changes the input and the check together. Gradebook(), Submissions() and Rdf() build
// strings that refer to one another by id. ExportLesson loads them into a document for one
// benchmark, and ExportWithLibxml2 parses the same strings for the other.
constexpr int kQuestions = 300;
constexpr int kStudents = 30;

const char* const kVoxtal = "http://orvan.example/2008/voxtal/";

// Question q: a choice of three (x, y, z; y right) when odd, a decimal
// (2.5 right) when even.
bool IsChoice(int q)
{
    // Every generator asks this one function, so the gradebook's choices, the responses and the
    // RDF formats agree on which questions are choices: 1, 3, 5 and so on.
    return q % 2 == 1;
}

std::string Gradebook()
{
    std::string xml = "<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
                      "<voxtal:assessment xml:id=\"a1\" "
                      "voxtal:resourceid=\"urn:com.orvanco.voxtal:a1\"><voxtal:questions>";
    for (int q = 1; q <= kQuestions; ++q) {
        const std::string n = std::to_string(q);
        // Each question has two names. Responses refer to the xml:id ("q7"), while the RDF
        // descriptions refer to the resource id ending in ":q7". Both must keep this form for the
        // lookups to meet.
        xml += "<voxtal:question xml:id=\"q" + n + "\" voxtal:resourceid=\"urn:com.orvanco.scrivlet:q" + n
            + "\" voxtal:supported=\"\" voxtal:points=\"1\">";
        // Only odd questions get choice elements. Their resource ids end in ".c1" to ".c3", which
        // Rdf() repeats to give each choice its value.
        if (IsChoice(q))
            for (int c = 1; c <= 3; ++c)
                xml += "<voxtal:choice voxtal:resourceid=\"urn:com.orvanco.scrivlet:q" + n + ".c"
                    + std::to_string(c) + "\"/>";
        xml += "</voxtal:question>";
    }
    return xml + "</voxtal:questions></voxtal:assessment></voxtal:gradebook>";
}

std::string Submissions()
{
    std::string xml = "<voxtal:submissions xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" "
                      "xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\">";
    for (int s = 1; s <= kStudents; ++s) {
        const std::string n = std::to_string(s);
        xml += "<voxtal:submission voxtal:studentid=\"student" + n + "\" vCard:Given=\"Given" + n
            + "\" vCard:Family=\"Family" + n + "\" voxtal:number=\"" + n + "\">";
        for (int q = 1; q <= kQuestions; ++q) {
            // A third of each student's answers are wrong, spread differently per student. Student
            // 1 has question 1 right (1 + 1 = 2, answer "y") and question 2 wrong (2 + 1 = 3,
            // answer "3").
            const bool right = (q + s) % 3 != 0;
            xml += "<voxtal:response voxtal:questionid=\"q" + std::to_string(q) + "\" voxtal:correct=\""
                + (right ? "true" : "false") + "\">"
                + (IsChoice(q) ? (right ? "y" : "x") : (right ? "2.5" : "3")) + "</voxtal:response>";
        }
        xml += "</voxtal:submission>";
    }
    return xml + "</voxtal:submissions>";
}

std::string Rdf()
{
    std::string xml
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rdf:RDF "
          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
          "xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
          "<rdf:Description rdf:about=\"urn:com.orvanco.voxtal:a1\"><dc:title>End of term</dc:title>"
          "</rdf:Description>";
    for (int q = 1; q <= kQuestions; ++q) {
        const std::string n = std::to_string(q);
        const std::string format = IsChoice(q) ? "choice" : "decimal";
        // The about value must equal the resource id written by Gradebook(), since that is the
        // only link between a question and its format.
        xml += "<rdf:Description rdf:about=\"urn:com.orvanco.scrivlet:q" + n
            + "\"><voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#" + format
            + "</voxtal:questionformat>";
        if (IsChoice(q))
            xml += "<voxtal:choicelabelstyle>http://orvan.example/2008/voxtal/choicelabelstyle#upper-alpha"
                   "</voxtal:choicelabelstyle>";
        // The answer is a separate node reached through a node id: question 7 points to "a7", and
        // the description with that node id holds the points and the right value.
        xml += "<voxtal:answer rdf:nodeID=\"a" + n + "\"/></rdf:Description><rdf:Description rdf:nodeID=\"a"
            + n + "\"><voxtal:points>1</voxtal:points>"
            + (IsChoice(q) ? "<voxtal:choicevalue>y</voxtal:choicevalue>"
                           : "<voxtal:minimumvalue>2.5</voxtal:minimumvalue>")
            + "</rdf:Description>";
        // 'w' + c gives x, y and z for c = 1, 2 and 3, so the right value "y" is always the second
        // choice.
        if (IsChoice(q))
            for (int c = 1; c <= 3; ++c)
                xml += "<rdf:Description rdf:about=\"urn:com.orvanco.scrivlet:q" + n + ".c"
                    + std::to_string(c) + "\"><voxtal:choicevalue>" + std::string(1, char('w' + c))
                    + "</voxtal:choicevalue></rdf:Description>";
    }
    return xml + "</rdf:RDF>";
}

// Holds the inputs and the loaded document for both benchmarks. Member order matters: globals is
// built before the document and destroyed after it, and the temporary folder outlives the document
// working inside it. The three strings are filled by their initialisers before the constructor
// body reads them.
struct ExportLesson {
    Voxtal::Globals globals;
    QTemporaryDir folder;
    boost::shared_ptr<CScrivletDocument> document;
    std::string gradebook = Gradebook();
    std::string submissions = Submissions();
    std::string rdf = Rdf();

    ExportLesson()
    {
        QDir().mkpath(folder.path() + "/work");
        QDir().mkpath(folder.path() + "/export");
        document = CreateScrivletDocument(
            COrvanDirectoryPath(CAtlString((folder.path() + "/work").toUtf8().constData())),
            COrvanDirectoryPath(), CAtlString(L"Bench"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        // The checks run left to right and stop at the first failure, so the document is only used
        // once it is known to exist, and it is initialised before the gradebook and the RDF go in.
        // A failure ends the program, as neither benchmark would have a valid lesson to measure.
        if (!document || document->InitializeNewEmptyScrivlet() != S_OK
            || !document->GetXml()->loadXmlFromString(Voxtal::StringBuffer(gradebook.c_str()))
            || !document->GetRdf()->getMasterGraph()->Add(
                Voxtal::ByteBuffer(reinterpret_cast<const unsigned char*>(rdf.data()), 0, int(rdf.size())))) {
            std::fprintf(stderr, "the lesson's results did not load\n");
            std::exit(1);
        }
        // The "a1" in the map key is the xml:id that Gradebook() gives the assessment; it ties
        // these submissions to that assessment.
        document->GetXml()->GetSubmissionsMap()->SetAt(CAtlString(L"submissions.a1"),
            Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(submissions.c_str())));
    }
    // Both benchmarks write into this folder under different file names, so neither result
    // replaces the other before it is checked.
    QString Export() const { return folder.path() + "/export"; }
};

ExportLesson& Lesson()
{
    // Built on the first call and then shared, so the set-up happens once. Callers fetch it before
    // their timed loop, which keeps the loading out of the figures.
    static ExportLesson lesson;
    return lesson;
}

// 30 students of 300 responses and a key of 300 answers, read back.
void CheckExport(benchmark::State& state, const QString& path)
{
    // A file that is missing or can't be parsed gives a null document. The loops below then don't
    // run, the counts stay 0 and the comparison at the end reports the error. XML_PARSE_HUGE lifts
    // the parser's built-in size limits.
    xmlDocPtr document = xmlReadFile(path.toUtf8().constData(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    int students = 0, responses = 0, answers = 0;
    // Expects a fixed depth: root, block, then students and the key side by side, then their
    // entries. Text nodes between blocks have no children and add nothing.
    for (xmlNodePtr block = document ? xmlDocGetRootElement(document)->children : nullptr; block;
         block = block->next) {
        for (xmlNodePtr node = block->children; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            // Under a student, child elements count as responses; under any other element at this
            // level they count as answers. A good file gives 30 students, 30 * 300 = 9000
            // responses and 300 answers.
            const bool student = xmlStrcmp(node->name, BAD_CAST "student") == 0;
            students += student;
            for (xmlNodePtr child = node->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    (student ? responses : answers) += 1;
        }
    }
    xmlFreeDoc(document);
    if (students != kStudents || responses != kStudents * kQuestions || answers != kQuestions)
        state.SkipWithError(("the export holds " + std::to_string(students) + " students, "
            + std::to_string(responses) + " responses and " + std::to_string(answers) + " answers")
                                .c_str());
}

void BM_MakeResultsForExport(benchmark::State& state)
{
    ExportLesson& lesson = Lesson();
    COrvanDirectoryPath folder(CAtlString(lesson.Export().toUtf8().constData()));
    for (auto _ : state)
        CVoxtalUtils::MakeResultsForExport(folder, lesson.document, 0, true);
    // The check comes after the loop, so reading the file back is not timed, and it sees what the
    // last iteration left.
    CheckExport(state, lesson.Export() + "/results.xml");
}

// Finds an attribute by local name and namespace; passing a null namespace accepts any. A missing
// or empty attribute gives "", never null, so callers can build strings from the result directly.
// The text belongs to the parsed tree and is valid only until that document is freed.
const xmlChar* Attribute(xmlNodePtr node, const char* name, const char* ns = kVoxtal)
{
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (xmlStrcmp(a->name, BAD_CAST name) == 0
            && (!ns || (a->ns && xmlStrcmp(a->ns->href, BAD_CAST ns) == 0)))
            return a->children ? a->children->content : BAD_CAST "";
    return BAD_CAST "";
}

// Looks at direct children only and compares local names, ignoring the namespace. A null node
// gives an empty list. Document order is kept, and the question numbers and choice letters below
// depend on it.
std::vector<xmlNodePtr> Children(xmlNodePtr node, const char* name)
{
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0)
            found.push_back(child);
    return found;
}

std::string Text(xmlNodePtr node)
{
    // xmlNodeGetContent returns a newly allocated string that the caller owns, so it is copied and
    // then released here.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The same file from the same three documents with libxml2 alone.
bool ExportWithLibxml2(const std::string& path)
{
    ExportLesson& lesson = Lesson();
    // All three texts are parsed again on every call, so parsing is part of the measured time.
    xmlDocPtr gradebook = xmlReadMemory(
        lesson.gradebook.data(), int(lesson.gradebook.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlDocPtr submissions = xmlReadMemory(
        lesson.submissions.data(), int(lesson.submissions.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlDocPtr rdf
        = xmlReadMemory(lesson.rdf.data(), int(lesson.rdf.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!gradebook || !submissions || !rdf)
        return false;
    // Each description's values by its resource or node name.
    std::map<std::string, std::map<std::string, std::string>> described;
    for (xmlNodePtr d : Children(xmlDocGetRootElement(rdf), "Description")) {
        const char* rdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
        // Named resources are stored under their URI and anonymous nodes under "_:" plus their
        // node id, for example "_:a7". The prefix keeps the two kinds of key apart.
        std::string key = reinterpret_cast<const char*>(Attribute(d, "about", rdfNs));
        if (key.empty())
            key = "_:" + std::string(reinterpret_cast<const char*>(Attribute(d, "nodeID", rdfNs)));
        // A property with content stores its text; an empty one stores the node it refers to, in
        // the same "_:" form as the keys. The "answer" of question 7 thus becomes "_:a7", which
        // can be looked up directly. If a property name repeats in a description, the last value
        // stays.
        for (xmlNodePtr value = d->children; value; value = value->next)
            if (value->type == XML_ELEMENT_NODE)
                described[key][reinterpret_cast<const char*>(value->name)] = value->children
                    ? Text(value)
                    : "_:" + std::string(reinterpret_cast<const char*>(Attribute(value, "nodeID", rdfNs)));
    }
    struct Question {
        std::string id, format, right, shown;
        std::map<std::string, std::string> letters; // choice value to its letter
    };
    std::vector<Question> questions;
    // front() needs at least one match, here and for "questions" on the next line. Gradebook()
    // writes exactly one of each.
    xmlNodePtr assessment = Children(xmlDocGetRootElement(gradebook), "assessment").front();
    for (xmlNodePtr q : Children(Children(assessment, "questions").front(), "question")) {
        Question question;
        question.id = reinterpret_cast<const char*>(xmlGetProp(q, BAD_CAST "id"));
        // An unknown key adds an empty description, which then reads as having no properties.
        // References into a std::map survive later insertions, so "about" stays valid through the
        // lookups below.
        const auto& about = described[reinterpret_cast<const char*>(Attribute(q, "resourceid"))];
        const std::string format = about.count("questionformat") ? about.at("questionformat") : "";
        // Keeps what follows the '#', so "...questionformat#choice" becomes "choice". With no '#',
        // npos + 1 wraps to 0 and the whole string is kept.
        question.format = format.substr(format.find('#') + 1);
        const auto& answer = described[about.count("answer") ? about.at("answer") : ""];
        // A choice question's answer node has a choicevalue ("y"), a decimal's a minimumvalue
        // ("2.5"); if neither is there, the right answer is empty.
        question.right = answer.count("choicevalue") ? answer.at("choicevalue")
            : answer.count("minimumvalue")           ? answer.at("minimumvalue")
                                                     : "";
        // Letters follow the order of the choices in the gradebook: x becomes A, y becomes B and z
        // becomes C.
        char letter = 'A';
        for (xmlNodePtr c : Children(q, "choice")) {
            const auto& choice = described[reinterpret_cast<const char*>(Attribute(c, "resourceid"))];
            question.letters[choice.count("choicevalue") ? choice.at("choicevalue") : ""]
                = std::string(1, letter++);
        }
        // The key shows a letter where the right value is one of the choices, so "y" is shown as
        // "B". A decimal question has no letters and shows "2.5" itself.
        question.shown
            = question.letters.count(question.right) ? question.letters[question.right] : question.right;
        questions.push_back(question);
    }
    // Maps a question's id to its position, so each response finds its place without a search
    // through the questions.
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < questions.size(); ++i)
        index[questions[i].id] = i;

    xmlTextWriterPtr writer = xmlNewTextWriterFilename(path.c_str(), 0);
    // Each later step is guarded by ok, so the first failed write stops further writing, yet
    // control still reaches the clean-up at the end.
    bool ok = writer && xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr) >= 0;
    ok = ok && xmlTextWriterStartElement(writer, BAD_CAST "voxtalexport") >= 0
        && xmlTextWriterStartElement(writer, BAD_CAST "resultsblock") >= 0
        && xmlTextWriterWriteAttribute(writer, BAD_CAST "name", BAD_CAST "End of term") >= 0;
    for (xmlNodePtr s : Children(xmlDocGetRootElement(submissions), "submission")) {
        const std::string name = std::string(reinterpret_cast<const char*>(
                                     Attribute(s, "Given", "http://www.w3.org/2001/vcard-rdf/3.0#")))
            + " "
            + reinterpret_cast<const char*>(Attribute(s, "Family", "http://www.w3.org/2001/vcard-rdf/3.0#"));
        ok = ok && xmlTextWriterStartElement(writer, BAD_CAST "student") >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "id", Attribute(s, "studentid")) >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "name", BAD_CAST name.c_str()) >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "number", Attribute(s, "number")) >= 0;
        // One slot per question, in gradebook order, so the output order doesn't depend on the
        // order of the responses. A question left unanswered keeps a null slot and is written with
        // empty values; a response to an unknown question is passed over.
        std::vector<xmlNodePtr> answered(questions.size(), nullptr);
        for (xmlNodePtr r : Children(s, "response")) {
            const auto at = index.find(reinterpret_cast<const char*>(Attribute(r, "questionid")));
            if (at != index.end())
                answered[at->second] = r;
        }
        for (size_t q = 0; q < questions.size() && ok; ++q) {
            const std::string raw = answered[q] ? Text(answered[q]) : "";
            // A choice is shown by its letter and anything else as it was typed: "x" gives "A",
            // while "3" stays "3".
            const std::string shown = questions[q].letters.count(raw) ? questions[q].letters.at(raw) : raw;
            ok = xmlTextWriterStartElement(writer, BAD_CAST "response") >= 0
                && xmlTextWriterWriteAttribute(
                       writer, BAD_CAST "number", BAD_CAST std::to_string(q + 1).c_str())
                    >= 0
                && xmlTextWriterWriteAttribute(writer, BAD_CAST "answer", BAD_CAST shown.c_str()) >= 0
                && xmlTextWriterWriteAttribute(writer, BAD_CAST "rawanswer", BAD_CAST raw.c_str()) >= 0
                && xmlTextWriterWriteAttribute(writer, BAD_CAST "correct",
                       answered[q] ? Attribute(answered[q], "correct") : BAD_CAST "")
                    >= 0
                && xmlTextWriterEndElement(writer) >= 0;
        }
        ok = ok && xmlTextWriterEndElement(writer) >= 0;
    }
    // The students are closed by now but the results block is still open, so the key becomes their
    // sibling, at the level where CheckExport looks for it.
    ok = ok && xmlTextWriterStartElement(writer, BAD_CAST "answerkey") >= 0;
    for (size_t q = 0; q < questions.size() && ok; ++q)
        ok = xmlTextWriterStartElement(writer, BAD_CAST "answer") >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "number", BAD_CAST std::to_string(q + 1).c_str())
                >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "format", BAD_CAST questions[q].format.c_str())
                >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "rawanswer", BAD_CAST questions[q].right.c_str())
                >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "answer", BAD_CAST questions[q].shown.c_str())
                >= 0
            && xmlTextWriterWriteAttribute(writer, BAD_CAST "points", BAD_CAST "1") >= 0
            && xmlTextWriterWriteCDATA(writer, BAD_CAST "") >= 0 && xmlTextWriterEndElement(writer) >= 0;
    // Ending the document also closes the elements still open: the key, the results block and the
    // root.
    ok = ok && xmlTextWriterEndDocument(writer) >= 0;
    // Freeing the writer flushes and closes the file, which must happen before CheckExport reads
    // it. The parsed documents go last, because the attribute values written above point into
    // them.
    if (writer)
        xmlFreeTextWriter(writer);
    xmlFreeDoc(gradebook);
    xmlFreeDoc(submissions);
    xmlFreeDoc(rdf);
    return ok;
}

void BM_Libxml2Export(benchmark::State& state)
{
    const std::string path = (Lesson().Export() + "/libxml2.xml").toStdString();
    // Leaving the function on failure also skips the check, which would otherwise read an
    // incomplete file.
    for (auto _ : state)
        if (!ExportWithLibxml2(path))
            return state.SkipWithError("libxml2's export failed");
    CheckExport(state, QString::fromStdString(path));
}

// UseRealTime compares elapsed time rather than CPU time, so waiting on the file system counts for
// both sides.
BENCHMARK(BM_MakeResultsForExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Libxml2Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // These names must match the registrations above: Repetitions(5) adds "/repeats:5" and
    // UseRealTime adds "/real_time". Changing either there means changing the names here.
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_MakeResultsForExport/repeats:5/real_time", "BM_Libxml2Export/repeats:5/real_time" } }, 2);
}
