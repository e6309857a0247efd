// Results tables: the students of an assessment's submissions with their
// answers per supported question, and whether a lesson has any results.

#include "CQuestionAttributes.h"
#include "CScrivletAssessmentXml.h"
#include "CVoxtalUtils.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"
#include "tagSTUDENT.h"

#include <boost/make_shared.hpp>
#include <string>
#include <unordered_map>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// Builds result rows from submission XML: one row per student not marked absent, to which each
// question appends a display text, a raw value and a correctness mark. The table builders fill the
// student array first and walk the questions afterwards, because answers are appended only to rows
// that already exist. Both builders end in the same append step, which turns a stored answer into
// shown text by the question's format. Rows are shared pointers, so the look-up maps and the
// caller's array reach the same tagSTUDENT. Separate checks tell whether the gradebook holds
// submissions for a whole document or for one page.
Voxtal::StringBuffer ResultsTableAttribute(xercesc::DOMElement* element, const char16_t* name)
{
    if (!element)
        return Voxtal::StringBuffer();
    return Voxtal::StringBuffer(
        Voxtal::XmlSchema::GetAttribute(element, name, Voxtal::Namespaces::Defaults, nullptr));
}

// This id ties the documents together: responses name a question by it in voxtal:questionid, and
// the submissions map is keyed by an assessment's.
Voxtal::StringBuffer ResultsTableXmlId(xercesc::DOMElement* element)
{
    if (!element)
        return Voxtal::StringBuffer();
    return Voxtal::StringBuffer(
        Voxtal::XmlSchema::GetAttribute(element, u"xml:id", Voxtal::Namespaces::Uri::Xml, nullptr));
}

// The elements the expression selects from the context, bound to one value.
std::vector<xercesc::DOMElement*> ResultsTableSelect(xercesc::DOMNode* context, const char16_t* expression,
    const char16_t* variable, const Voxtal::StringBuffer& value)
{
    std::vector<xercesc::DOMElement*> selected;
    if (!context)
        return selected;
    // The value is bound as an XPath variable and not pasted into the expression, so quotes in a
    // student or question id cannot change the query.
    Voxtal::XPathVariables variables;
    variables.SetValue(variable, value);
    const Voxtal::XPathExpression found(context, expression, variables, Voxtal::Namespaces::Defaults);
    // Nodes for which NodeAsElement gives null are dropped, so callers need to test only for an
    // empty list before they use front().
    for (int i = 0; i < *found.Count; ++i) {
        if (xercesc::DOMElement* element = Voxtal::XmlSchema::NodeAsElement(found[i]))
            selected.push_back(element);
    }
    return selected;
}

// A null parent gives an empty list, so callers can loop over a submissions element without
// testing it first.
std::vector<xercesc::DOMElement*> ResultsTableChildren(xercesc::DOMElement* parent)
{
    std::vector<xercesc::DOMElement*> children;
    for (xercesc::DOMElement* child = parent ? Voxtal::XmlSchema::FirstChildElement(parent) : nullptr; child;
         child = Voxtal::XmlSchema::NextElement(child))
        children.push_back(child);
    return children;
}

// A style not handled here gives an empty label; the caller still keeps the raw number.
CAtlString ResultsTableChoiceLabel(const CAtlStringA& style, int number)
{
    if (style == "upper-alpha") {
        // The letter code of a choice past the alphabet stays a character.
        const long long code = 64LL + number;
        // 64 is the code just before 'A': 1 gives 65, 'A', 26 gives 90, 'Z', and 27 gives 91, '['.
        // The sum is a long long so that a huge number cannot overflow int ahead of this test.
        // Codes that do not fit one UTF-16 unit are dropped, as are surrogates, which are no
        // character on their own.
        if (code > 0 && code <= 0xFFFF && !(code >= 0xD800 && code <= 0xDFFF))
            return CAtlString(wchar_t(code), 1);
        return CAtlString();
    }
    // Only 1 is the affirmative choice: 2, but also 0 or 7, gives False, and yes-no below works
    // the same way.
    if (style == "true-false")
        return CAtlString(number == 1 ? L"True" : L"False");
    if (style == "yes-no")
        return CAtlString(number == 1 ? L"Yes" : L"No");
    return CAtlString();
}

// Whether the gradebook keeper holds a submissions document with a
// submission for the assessment.
bool ResultsTableHasSubmissions(CScrivletAssessmentXml& keeper, const Voxtal::StringBuffer& assessmentId)
{
    CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* map = keeper.GetSubmissionsMap();
    if (!map)
        return false;
    boost::shared_ptr<Voxtal::XmlDocument> submissions;
    // An assessment with the id "a7" is looked up as "submissions.a7".
    const CAtlString key = CAtlString(L"submissions.") + CAtlString(assessmentId);
    if (!map->Lookup(key, submissions) || !submissions)
        return false;
    xercesc::DOMElement* root = Voxtal::XmlSchema::DocumentElement(submissions);
    // A submissions document alone is not enough: its root needs at least one child element, whose
    // name is not checked.
    return root && Voxtal::XmlSchema::FirstChildElement(root);
}

} // namespace

// Linear search in which the first match wins. Null entries are skipped, and found is left
// untouched when the answer is false, so callers must test the result before using it.
bool FindStudent(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students, const Voxtal::StringBuffer& id,
    boost::shared_ptr<tagSTUDENT>& found)
{
    const CAtlString wanted(id);
    for (size_t i = 0; i < students.GetCount(); ++i) {
        if (students[i] && students[i]->csStudentID == wanted) {
            found = students[i];
            return true;
        }
    }
    return false;
}

// True means that the student has a row, whether added now or found from before; false means the
// submission is marked absent. The absent test comes first, so such a submission never adds a row.
// A known student's row is left as it is, so name, number and flag come from the first submission
// read with that id.
bool CVoxtalUtils::RetrieveStudentInfo(
    xercesc::DOMElement* const& submission, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students)
{
    const Voxtal::StringBuffer id = ResultsTableAttribute(submission, u"voxtal:studentid");
    if (ResultsTableAttribute(submission, u"voxtal:absent") == Voxtal::StringBuffer(u"true"))
        return false;
    boost::shared_ptr<tagSTUDENT> known;
    if (FindStudent(students, id, known))
        return true;

    const auto row = boost::make_shared<tagSTUDENT>();
    row->csStudentID = CAtlString(id);
    const CAtlString given(ResultsTableAttribute(submission, u"vCard:Given"));
    const CAtlString family(ResultsTableAttribute(submission, u"vCard:Family"));
    if (!given.IsEmpty() || !family.IsEmpty()) {
        row->csName = given + L" " + family;
        row->csNumber = CAtlString(ResultsTableAttribute(submission, u"voxtal:number"));
    }
    const Voxtal::StringBuffer flags = ResultsTableAttribute(submission, u"voxtal:assessmentflags");
    row->bFlagged
        = flags == Voxtal::StringBuffer(u"disconnectedflag") || flags == Voxtal::StringBuffer(u"teacherflag");
    students.Add(row);
    return true;
}

// The results are ignored on purpose of the row rule: absent students get no row, and a repeated
// student id does not add a second one.
void CVoxtalUtils::RetrieveStudentsInfo(
    xercesc::DOMElement* const& submissions, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students)
{
    for (xercesc::DOMElement* submission : ResultsTableChildren(submissions))
        RetrieveStudentInfo(submission, students);
}

namespace {

struct ResultsTableShownAnswer {
    CAtlString display, raw;
};

// The answer as the table shows it and as it is stored, by the question's
// format.
ResultsTableShownAnswer ResultsTableShow(const Voxtal::StringBuffer& answer,
    const boost::shared_ptr<CQuestionAttributes>& attributes, xercesc::DOMElement* question,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    ResultsTableShownAnswer shown;
    // Without attributes the format is empty and matches no branch, so both texts stay empty. The
    // choice branch can therefore use attributes without testing it again.
    const CAtlStringA format = attributes ? attributes->m_strFormat : CAtlStringA();
    if (format == "choice") {
        const Voxtal::StringBuffer number = TranslateChoicevalueForSingleChoice(question, graph, answer);
        const int value = Voxtal::ParseInteger(number);
        // -1 stands for no usable choice and leaves both texts empty. Otherwise raw is the choice
        // number and display its label: 2 under upper-alpha is stored as "2" and shown as "B".
        if (value != -1) {
            shown.raw = CAtlString(number);
            shown.display = ResultsTableChoiceLabel(attributes->m_strLabelStyle, value);
        }
    } else if (format == "selection" || format == "ordering" || format == "matching") {
        const Voxtal::StringBuffer numbers = TranslateChoicevalueForMultipleChoice(question, graph, answer);
        Voxtal::StringBuffer letters;
        ConvertNumericToAlpha(numbers, letters);
        shown.raw = CAtlString(numbers);
        shown.display = CAtlString(letters);
    } else if (format == "decimal" || format == "fractional" || format == "fraction"
        || format == "short-answer" || format == "math") {
        shown.raw = shown.display = CAtlString(answer);
    }
    return shown;
}

// The answers to one question as shown, each answer translated once: the
// choice look-ups read the graph, and a class gives few distinct answers.
class ResultsTableQuestionAnswers {
public:
    // The two shared pointers are kept by reference, not copied, so the caller's own variables
    // must outlive this object; passing a temporary would leave a dangling reference. One object
    // serves one question, since the cache key holds only the answer.
    ResultsTableQuestionAnswers(const boost::shared_ptr<CQuestionAttributes>& attributes,
        xercesc::DOMElement* question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
        : m_attributes(attributes)
        , m_question(question)
        , m_graph(graph)
    {
    }

    // The reference returned stays valid while later answers are added, because unordered_map does
    // not move its elements when it rehashes. It ends with this object.
    const ResultsTableShownAnswer& Show(const Voxtal::StringBuffer& answer)
    {
        // The key takes the buffer with its length, so equal answers share one translation: thirty
        // students answering with four distinct texts cost four translations.
        std::u16string key(answer.getBuffer(), size_t(answer.length()));
        const auto found = m_shown.find(key);
        if (found != m_shown.end())
            return found->second;
        return m_shown.emplace(std::move(key), ResultsTableShow(answer, m_attributes, m_question, m_graph))
            .first->second;
    }

private:
    const boost::shared_ptr<CQuestionAttributes>& m_attributes;
    xercesc::DOMElement* m_question;
    const boost::shared_ptr<Voxtal::RDF::Graph>& m_graph;
    std::unordered_map<std::u16string, ResultsTableShownAnswer> m_shown;
};

// Appends the answer the response gives (empty entries without a response)
// to the row.
void ResultsTableAppendAnswer(
    tagSTUDENT& row, xercesc::DOMElement* response, ResultsTableQuestionAnswers& answers)
{
    Voxtal::StringBuffer correct, answer;
    if (response) {
        // By its namespace: the prefix needs no resolving for every answer.
        correct = Voxtal::StringBuffer(
            Voxtal::XmlSchema::GetAttribute(response, u"correct", Voxtal::Namespaces::Uri::Voxtal, nullptr));
        answer = Voxtal::StringBuffer(Voxtal::XmlSchema::GetTextContent(response, u""));
    }
    // The three arrays grow together, by one entry for each call, even without a response. Entry i
    // of each thus belongs to the same question; skipping an add for a missing answer would shift
    // all later ones.
    const ResultsTableShownAnswer& shown = answers.Show(answer);
    row.aAnswers.Add(shown.display);
    row.aRawAnswers.Add(shown.raw);
    row.aCorrectness.Add(CAtlString(correct));
}

// A submission read once for a whole table: one query per question and
// student made the table quadratic in the questions.
struct ResultsTableSubmission {
    // Null when the submission's student has no row, for example when absent; such a submission is
    // passed over when answers are appended.
    boost::shared_ptr<tagSTUDENT> row;
    // The first response naming each question id, as the query by question
    // id finds it.
    std::unordered_map<std::u16string, xercesc::DOMElement*> responses;

    xercesc::DOMElement* Response(const Voxtal::StringBuffer& questionId) const
    {
        const auto found = responses.find(std::u16string(static_cast<const char16_t*>(questionId)));
        return found == responses.end() ? nullptr : found->second;
    }
};

ResultsTableSubmission ResultsTableReadSubmission(xercesc::DOMElement* submission,
    const std::unordered_map<std::wstring, boost::shared_ptr<tagSTUDENT>>& rows)
{
    ResultsTableSubmission read;
    // Identifiers compare as FindStudent compares them.
    const auto row
        = rows.find(CAtlString(ResultsTableAttribute(submission, u"voxtal:studentid")).GetString());
    // Without a row the responses are not read at all, which spares the query for submissions that
    // the table does not show.
    if (row == rows.end())
        return read;
    read.row = row->second;
    // The expression uses no variable, so the binding has no effect on what is selected. Responses
    // without a questionid attribute are left out, and emplace keeps the earlier response when two
    // name the same question.
    for (xercesc::DOMElement* response :
        ResultsTableSelect(submission, u"./voxtal:response", u"ID", Voxtal::StringBuffer())) {
        if (xercesc::DOMAttr* id
            = Voxtal::XmlSchema::GetAttributeNode(response, u"questionid", Voxtal::Namespaces::Uri::Voxtal))
            read.responses.emplace(std::u16string(Voxtal::XmlSchema::GetTextContent(id, u"")), response);
    }
    return read;
}

} // namespace

// Appends one question's answer to the row of studentId, which must already be in students;
// otherwise nothing happens. The query and the answer cache are made anew on each call, which
// suits a single question but not a whole table.
void GetStudentsResponses(xercesc::DOMElement* const& submission,
    const boost::shared_ptr<CQuestionAttributes>& attributes, xercesc::DOMElement* const& question,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    const Voxtal::StringBuffer& studentId)
{
    const Voxtal::StringBuffer questionId = ResultsTableXmlId(question);
    boost::shared_ptr<tagSTUDENT> row;
    if (!FindStudent(students, studentId, row))
        return;
    const std::vector<xercesc::DOMElement*> responses
        = ResultsTableSelect(submission, u"./voxtal:response[@voxtal:questionid = $ID]", u"ID", questionId);
    ResultsTableQuestionAnswers answers(attributes, question, graph);
    ResultsTableAppendAnswer(*row, responses.empty() ? nullptr : responses.front(), answers);
}

// An empty studentId takes in all students, any other only that student's first matching
// submission. Each question then adds one record, one number and the answers of every submission
// that has a row, so the rows' answer order follows questions. That alignment needs rows whose
// answer arrays start out empty.
void CVoxtalUtils::MakeResultsTable(xercesc::DOMElement* const& assessment,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, xercesc::DOMElement* const& submissions,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, CAtlArray<CAtlString>& questionNumbers,
    const Voxtal::StringBuffer& studentId)
{
    xercesc::DOMElement* presentations = assessment
        ? Voxtal::XmlSchema::FindElement(assessment, u"voxtal:presentations", Voxtal::Namespaces::Defaults)
        : nullptr;

    if (Voxtal::IsEmptyString(studentId)) {
        RetrieveStudentsInfo(submissions, students);
    } else {
        const std::vector<xercesc::DOMElement*> own = ResultsTableSelect(
            submissions, u"./voxtal:submission[@voxtal:studentid = $ID]", u"ID", studentId);
        xercesc::DOMElement* first = own.empty() ? nullptr : own.front();
        RetrieveStudentInfo(first, students);
    }

    // Each submission's row (the first with its student id) and responses,
    // read once.
    std::unordered_map<std::wstring, boost::shared_ptr<tagSTUDENT>> rows;
    // The map covers the whole array, including students the caller put there before, and emplace
    // keeps the first row of an id, as FindStudent would.
    for (size_t i = 0; i < students.GetCount(); ++i) {
        if (students[i])
            rows.emplace(students[i]->csStudentID.GetString(), students[i]);
    }
    std::vector<ResultsTableSubmission> submissionRows;
    for (xercesc::DOMElement* submission : ResultsTableChildren(submissions))
        submissionRows.push_back(ResultsTableReadSubmission(submission, rows));

    // Questions the response system does not support carry "false" (or
    // nothing at all) and are left out.
    const std::vector<xercesc::DOMElement*> selected = ResultsTableSelect(assessment,
        u"./voxtal:questions/voxtal:question[@voxtal:supported = $supported]", u"supported",
        Voxtal::StringBuffer());
    for (size_t i = 0; i < selected.size(); ++i) {
        xercesc::DOMElement* question = selected[i];
        auto record = boost::make_shared<CQuestionAttributes>();
        GetQuestionAttribute(question, presentations, graph, record);
        questions.Add(record);
        // Numbers count the selected questions from 1, not their places in the assessment: if the
        // second of three is left out, the third is numbered 2.
        questionNumbers.Add(
            CAtlString(Voxtal::FormatInteger(int(i + 1), Voxtal::FormattingStyles::Standard)));
        const Voxtal::StringBuffer questionId = ResultsTableXmlId(question);
        // Made inside the loop because the same answer can read differently under another
        // question's format and choices.
        ResultsTableQuestionAnswers answers(record, question, graph);
        for (const ResultsTableSubmission& submission : submissionRows) {
            if (submission.row)
                ResultsTableAppendAnswer(*submission.row, submission.Response(questionId), answers);
        }
    }
}

// Makes the table for one question. Despite the name, an empty studentId gives the rows of all
// students.
void CVoxtalUtils::MakeSingleStudentResultsTable(xercesc::DOMElement* assessment,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, xercesc::DOMElement* submissions,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, const Voxtal::StringBuffer& questionId,
    const Voxtal::StringBuffer& studentId)
{
    xercesc::DOMElement* questionList = assessment
        ? Voxtal::XmlSchema::FindElement(assessment, u"voxtal:questions", Voxtal::Namespaces::Defaults)
        : nullptr;
    // The question is found by its voxtal:resourceid, while its responses are matched later by its
    // xml:id; the two ids are not interchangeable.
    const std::vector<xercesc::DOMElement*> found
        = ResultsTableSelect(questionList, u"./voxtal:question[@voxtal:resourceid = $ID]", u"ID", questionId);
    xercesc::DOMElement* question = found.empty() ? nullptr : found.front();
    xercesc::DOMElement* presentations = assessment
        ? Voxtal::XmlSchema::FindElement(assessment, u"voxtal:presentations", Voxtal::Namespaces::Defaults)
        : nullptr;

    auto record = boost::make_shared<CQuestionAttributes>();
    GetQuestionAttribute(question, presentations, graph, record);
    questions.Add(record);

    if (Voxtal::IsEmptyString(studentId)) {
        RetrieveStudentsInfo(submissions, students);
        // Rows must be in place before this loop. An absent student's submission finds none and
        // adds nothing.
        for (xercesc::DOMElement* submission : ResultsTableChildren(submissions))
            GetStudentsResponses(submission, record, question, graph, students,
                ResultsTableAttribute(submission, u"voxtal:studentid"));
        return;
    }
    const std::vector<xercesc::DOMElement*> own
        = ResultsTableSelect(submissions, u"./voxtal:submission[@voxtal:studentid = $ID]", u"ID", studentId);
    xercesc::DOMElement* submission = own.empty() ? nullptr : own.front();
    // An absent student gives false here, so no answer is looked up.
    if (RetrieveStudentInfo(submission, students))
        GetStudentsResponses(submission, record, question, graph, students, studentId);
}

bool CVoxtalUtils::DocumentHasResults(const boost::shared_ptr<IScrivletDocument>& document)
{
    const boost::shared_ptr<CScrivletAssessmentXml> keeper = document ? document->GetXml() : nullptr;
    if (!keeper)
        return false;
    const boost::shared_ptr<Voxtal::XmlDocument> gradebook = keeper->getMultiAssessmentXmlDoc();
    xercesc::DOMElement* root = gradebook ? Voxtal::XmlSchema::DocumentElement(gradebook) : nullptr;
    if (!root)
        return false;
    const Voxtal::XmlElementList assessments
        = Voxtal::XmlSchema::GetElementsByTagName(root, u"voxtal:assessment", Voxtal::Namespaces::Defaults);
    // One assessment with a submission is enough, so the search stops at the first. An
    // assessment's own presence in the gradebook does not count as a result.
    for (int i = 0; i < *assessments.Count; ++i) {
        if (ResultsTableHasSubmissions(*keeper, ResultsTableXmlId(assessments[i])))
            return true;
    }
    return false;
}

// Goes from page to page GUID to assessment id, then makes the same submissions check as the
// whole-document version, for that one assessment.
bool CVoxtalUtils::DocumentHasResults(
    const boost::shared_ptr<IScrivletDocument>& document, const PAGE_ID& page)
{
    if (!document)
        return false;
    const boost::shared_ptr<CScrivletAssessmentXml> keeper = document->GetXml();
    if (!keeper)
        return false;
    // When the look-up yields a page, its GUID is used in place of the given page's; otherwise the
    // given page stands.
    PAGE_ID target = document->isTitleFoundInFront(page);
    if (target.IsEmpty())
        target = page;
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model = pages ? pages->GetPageModel(target) : nullptr;
    const Voxtal::StringBuffer guid
        = model ? Voxtal::StringBuffer(model->getPageGuid()) : Voxtal::StringBuffer();

    // Here the keys are page GUIDs and the values assessment ids, whatever the getter's name
    // suggests. The local map also keeps the iterator below valid until the return.
    const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> map = document->GetAssessmentToPageMap();
    const auto found = map.find(guid);
    return ResultsTableHasSubmissions(*keeper, found == map.end() ? Voxtal::StringBuffer() : found->second);
}
