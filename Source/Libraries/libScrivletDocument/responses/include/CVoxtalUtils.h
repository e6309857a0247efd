#pragma once

// What the response system reports, turned into results a lesson shows: the
// vote document read into responses and students, selection answers in one
// form, the waiting-on and missing lists, response histograms, question
// attributes and correct answers from the gradebook and the lesson's RDF,
// results tables and question XML. Static operations and free functions;
// the three labels below are the only state.
//
// The vote document comes from outside (the response software, over HTTP):
// it is refused whole (E_INVALIDARG, nothing changed) unless it is NUL-free,
// valid UTF-8 and well-formed. Every XML fragment made here is well-formed,
// whatever the answers and names hold.

#include "CAtlMap.h"
#include "CStudentInfo.h"
#include "LessonDeclarations.h"
#include "RESPONSE.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"
#include "tagRESPONSECOUNT.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

// Translatable labels, replaced together by CVoxtalUtils__SetTranslations.
extern CAtlString g_csAnonymousString; // "anonymous": name of anonymous students
extern CAtlString g_csOtherString; // "other": label of the merged bin
extern CAtlString g_csQuestionSetFormat; // "Question set %i": for the host

void CVoxtalUtils__SetTranslations(
    const CAtlString& anonymous, const CAtlString& other, const CAtlString& questionSetFormat);

class CVoxtalUtils {
public:
    CVoxtalUtils() = delete;

    // Question formats compared by the correct-answer rules.
    static constexpr const char16_t* QF_SHORTANSWER
        = u"http://orvan.example/2008/voxtal/questionformat#short-answer";
    static constexpr const char16_t* QF_MATH = u"http://orvan.example/2008/voxtal/questionformat#math";

    // Appends the document's students and responses and sets state to the
    // root's "state". S_OK when it has a response, or none but some student
    // (old entries too) has submitted; S_FALSE otherwise; E_INVALIDARG, with
    // state empty and the arrays untouched, for text that is refused.
    static HRESULT ParseVoteResults(bool anonymous, const CAtlStringA& voteText,
        CAtlArray<RESPONSE>& responses, CAtlArray<CStudentInfo>& students, bool numberRequired,
        CAtlStringA& state);
    static HRESULT ParseVoteResults(bool anonymous, const CAtlStringA& voteText,
        CAtlArray<RESPONSE>& responses, CAtlArray<CStudentInfo>& students, bool numberRequired);
    // Does nothing: S_FALSE.
    static HRESULT U2ParseSutdentAnswer(bool anonymous, const CAtlStringA& voteText,
        CAtlArray<RESPONSE>& responses, CAtlArray<CStudentInfo>& students, bool numberRequired,
        CAtlStringA& state);

    // Answers to selection questions (attribute entry i describes page i)
    // become their ascending choice numbers; pages without an attribute
    // entry are left alone.
    static void NormalizeResults(CAtlArray<PAGE_ID>& pages,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& attributes, CAtlArray<RESPONSE>& responses);
    // "<waitingOn>" with a "student" element for each second-list student
    // named in the first list who has not submitted.
    static CAtlString MakeWaitingOnList(
        PAGE_ID page, CAtlArray<CStudentInfo>& first, CAtlArray<CStudentInfo>& second);
    // "<missing>" with the students without a non-empty answer to the page
    // (compared ignoring case); they are appended to missing as well.
    static CAtlString MakeMissingList(PAGE_ID page, CAtlArray<RESPONSE>& responses,
        CAtlArray<CStudentInfo>& students, bool unused, CAtlArray<CStudentInfo>& missing);

    // The bins of the answers to the question on the page: "bin" elements
    // one after the other, without a root.
    static CAtlString MakeResponseHistogram(PAGE_ID page, unsigned choiceCount,
        const CQuestionAttributes& question, CAtlArray<RESPONSE>& responses);

    // Results tables. Lists are appended to; entry j of a row's three lists
    // belongs to the question appended j-th (a student with two submissions
    // gets two entries per question, one after the other).
    //
    // Adds the submission's student unless known; false only for an absent
    // student.
    static bool RetrieveStudentInfo(
        xercesc::DOMElement* const& submission, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students);
    static void RetrieveStudentsInfo(
        xercesc::DOMElement* const& submissions, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students);
    // The supported questions of the assessment with every student's
    // answers, or one student's (studentId not empty).
    static void MakeResultsTable(xercesc::DOMElement* const& assessment,
        const boost::shared_ptr<Voxtal::RDF::Graph>& graph, xercesc::DOMElement* const& submissions,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, CAtlArray<CAtlString>& questionNumbers,
        const Voxtal::StringBuffer& studentId);
    // The column of one question (by resource id).
    static void MakeSingleStudentResultsTable(xercesc::DOMElement* assessment,
        const boost::shared_ptr<Voxtal::RDF::Graph>& graph, xercesc::DOMElement* submissions,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, const Voxtal::StringBuffer& questionId,
        const Voxtal::StringBuffer& studentId);
    // Whether an assessment of the lesson, or the one of the page (its
    // title page's when it has one), has a submission.
    static bool DocumentHasResults(const boost::shared_ptr<IScrivletDocument>& document);
    static bool DocumentHasResults(const boost::shared_ptr<IScrivletDocument>& document, const PAGE_ID& page);

    // Feedback and quick questions.
    //
    // The attributes of the page's question (an empty record without one);
    // the page's panel, if any, is put into live feedback. choiceCount is
    // set only for a page with a question.
    static boost::shared_ptr<CQuestionAttributes> PutPageInFeedbackState(
        boost::shared_ptr<IScrivletDocument> document, PAGE_ID page, unsigned int& choiceCount,
        CComPtr<IFlashPanel>& panel);
    // Does nothing: empty text.
    static CAtlString PutCoverPageInFeedbackState(const boost::shared_ptr<IScrivPageModel>& page);
    // "after-submission" and anonymous, whatever the page.
    static void GetFeedbackAndAnonymousSettings(
        const boost::shared_ptr<IScrivPageModel>& page, CAtlStringA& feedback, bool& anonymous);
    // The questions document (UTF-8) of the pages for the response software;
    // empty when a page cannot give its question.
    static CAtlStringA MakeQuestionXML(const boost::shared_ptr<IScrivletDocument>& document,
        CAtlArray<PAGE_ID>& pages, const CAtlStringA& feedback);
    // A question made from the XML on a page of its own: a new page after a
    // question or cover page, moved in front of the question sets before it.
    // Export. "results.xml" in the folder: per assessment with results its
    // title, its students' answers and the answer key. Published only
    // when written in full; an earlier file stays otherwise. Characters XML
    // cannot carry are written as U+FFFD. The int is not read.
    static void MakeResultsForExport(COrvanDirectoryPath& directory,
        const boost::shared_ptr<IScrivletDocument>& document, int unused, bool formatNumbers);
    static void AddQuickQuestion(const CAtlStringA& questionXml,
        const boost::shared_ptr<IScrivletDocument>& document, PAGE_ID page, CFontInfo* font);
};

// Vote parsing: appends the first student element with the wanted
// identifier that qualifies, unless the identifier is empty or known. The
// root is not read.
void AddStudent(CAtlArray<TiXmlElement*>& studentElements, bool anonymous, CAtlString& studentId,
    TiXmlElement* root, CAtlArray<CStudentInfo>& students, bool numberRequired);

// Bins. Only responses whose question is the page take part.
// The bin "<bin label=.. rawlabel=..>" of choice choiceIndex + 1, or of the
// empty answers when choiceIndex is -1.
CAtlString MakeBin(
    PAGE_ID page, const CQuestionAttributes& attributes, int choiceIndex, CAtlArray<RESPONSE>& responses);
// One bin per distinct answer, at most eleven ("other" holds the rarest).
CAtlString MakeNumericBins(
    PAGE_ID page, CAtlArray<RESPONSE>& responses, const CAtlString& correctAnswer, bool selection);
// The same for short answers; the correct answer holds one key per line.
CAtlString MakeShortAnswerBins(
    PAGE_ID page, CAtlArray<RESPONSE>& responses, const CAtlString& correctAnswer, int unused);
// qsort comparators over CAtlString: by leading integer, and by code points.
int compareNumericBinName(const void* first, const void* second);
int compareNonNumericBinName(const void* first, const void* second);

// The first row with exactly that identifier; found is set only then.
bool FindStudent(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students, const Voxtal::StringBuffer& id,
    boost::shared_ptr<tagSTUDENT>& found);
// Appends the student's answer to the question (empty entries when there is
// none) in display and stored form; nothing for an unknown student.
void GetStudentsResponses(xercesc::DOMElement* const& submission,
    const boost::shared_ptr<CQuestionAttributes>& attributes, xercesc::DOMElement* const& question,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    const Voxtal::StringBuffer& studentId);

// Export pieces; false when the writer refused a piece. Entry j of a row
// belongs to question j / k, k the row's entries per question.
bool WriteStudentReponses(IORVANXMLWriter* writer, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<CAtlString>& questionNumbers, CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions,
    bool formatNumbers);
bool WriteAnswerKey(IORVANXMLWriter* writer, CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions,
    CAtlArray<CAtlString>& questionNumbers, bool formatNumbers);
// "thumbnail<name>.png" per page, width by three quarters of it; a name
// that would leave the folder gets none.
void CreateThumbnails(const COrvanDirectoryPath& directory, const boost::shared_ptr<IPageListModel>& pages,
    CAtlArray<PAGE_ID>& pageIds, CAtlArray<CAtlString>& names, int width);
void GetQuestionNumbers(const boost::shared_ptr<IPageListModel>& pages, CAtlArray<PAGE_ID>& pageIds,
    CAtlArray<CAtlString>& numbers);

// Question attributes and correct answers from a gradebook question, its
// presentations element and the lesson's graph. Missing pieces give empty
// texts; nothing is changed.
void GetQuestionAttribute(xercesc::DOMElement* const& question, xercesc::DOMElement* const& presentations,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, boost::shared_ptr<CQuestionAttributes>& record);
Voxtal::StringBuffer RetrieveCorrectAnswerForSingleChoice(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph);
Voxtal::StringBuffer RetrieveCorrectAnswerForMultipleChoice(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph);
// The choice number of the value, or "-1".
Voxtal::StringBuffer TranslateChoicevalueForSingleChoice(xercesc::DOMElement* const& question,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const Voxtal::StringBuffer& value);
// The choice numbers of the space-separated values, sorted as text.
Voxtal::StringBuffer TranslateChoicevalueForMultipleChoice(xercesc::DOMElement* const& question,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const Voxtal::StringBuffer& values);
Voxtal::StringBuffer FindCorrectDecimal(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph);
Voxtal::StringBuffer FindCorrectShortAnswer(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph);
Voxtal::StringBuffer FindCorrectMathAnswer(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph);
// "1 3" shows as "A,C"; words that are no choice number stay.
CAtlString FormatSelectionLabel(const CAtlString& numbers);
// "1 2 3" gives "A,B,C"; a number whose letter would be no character gives
// its digits.
void ConvertNumericToAlpha(const Voxtal::StringBuffer& numbers, Voxtal::StringBuffer& out);
