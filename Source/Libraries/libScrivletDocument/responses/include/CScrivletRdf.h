#pragma once

// The response metadata of a lesson ("metadata.rdf"). The graphs live in the
// assessment manager the keeper shares with the document; the keeper holds
// the lesson's assessment id, the id maps of an import and the dirty flag
// that crash recovery reads. The predicates and value identifiers of the
// statements are those of Assessment/AssessmentVocabulary.h.
//
// Lesson data reaches the graphs only as node values handed to the
// assessment objects; it is never pasted into query or N-Triples text.

#include "LessonDeclarations.h"
#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XPathVariables.h"

#include <map>

class IQuestion;
class ITitle;

class CScrivletRdf {
public:
    // The assessment settings of a title page, by predicate.
    enum enumAssessmentAttr : int32_t {
        eAttrTitle = 0,
        eAttrTopic = 1,
        eAttrType = 2,
        eAttrTimeLimit = 3,
        eAttrSubject = 4,
        eAttrFeedback = 5,
        eAttrDisplayAverage = 6,
        eAttrDisplayCorrect = 7,
        eAttrRememberNames = 8,
    };

    // The namespace of the lesson's own RDF classes ("Page", "Annotation").
    static constexpr const char16_t* LessonNamespace = u"http://orvan.example/2008/scrivlet/";

    // Ordered by code units, case-sensitive.
    using ResourceIdMap = std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>;

    // Set by the document right before rdfForAssessmentActivation.
    Voxtal::StringBuffer m_frontMatterUrn;
    // The URN of the lesson's response title page.
    Voxtal::StringBuffer m_titlePageUrn;

    // Gives the manager new empty master, temporary and clipboard graphs.
    CScrivletRdf(CScrivletNotifier* notifier, boost::shared_ptr<IAssessmentManager>& manager);
    ~CScrivletRdf();

    CScrivletRdf(const CScrivletRdf&) = delete;
    // Copies bindings, assessment id, front-matter URN, dirty flag and the
    // maps; the event hub and the manager stay this keeper's own.
    CScrivletRdf& operator=(const CScrivletRdf& other);

    // The document whose hub this fires on is ending: nothing is fired
    // afterwards.
    void DetachNotifier() { m_notifier = nullptr; }

    // Files. Paths are UTF-8 on disk.
    // The master graph becomes the file's graph; a file that is missing or
    // does not parse leaves an empty master graph. Always 1.
    int loadGraphFromFile(CAtlString path);
    // The manager's master graph; null without a manager.
    boost::shared_ptr<Voxtal::RDF::Graph> getMasterGraph() const;
    // 1 when the master graph was written, 0 without one or when the file
    // cannot be written (the old file then stays as it was).
    int serializeRdfToFile(CAtlString path);
    Voxtal::StringBuffer serializeMasterRdfToString();
    // The file's statements added to the master graph; sets the dirty flag.
    // Always 1.
    int add(CAtlString path);
    // The kept copy of a lesson being imported: replaced by the file's graph,
    // or with merge the file's statements added to it (made from the file
    // when there is none yet).
    void keepACopyOfThisRdf(CAtlString path, bool merge);
    // Unless mergeOnly, the kept copy's assessments are copied into the
    // master graph under new ids (old id to new id in the assessment-id map);
    // then the temporary graph's statements are added to the master graph.
    void replaceAssessmentIdInTempGraph(bool mergeOnly);
    void resetTempGraph();
    void RemoveAnswers();

    // Identity and state.
    void resetAssessmentGuid();
    Voxtal::StringBuffer getAssessmentGuid();
    Voxtal::StringBuffer getFrontMatterUrn();
    const Voxtal::XPathVariables& getNamespaceBindings() const;
    bool isDirty();
    void setDirty();
    void clearDirty();

    // Import id maps: new id in this lesson to old id in the imported file.
    void fillMapWithPageResourceId(const CAtlString& oldId, const CAtlString& newId);
    void fillMapWithAnnotationResourceId(const CAtlString& oldId, const CAtlString& newId);
    // Like a map subscript: an id not yet mapped is added with an empty value.
    Voxtal::StringBuffer lookUpPageResourceId(const Voxtal::StringBuffer& newId);
    const ResourceIdMap& getPageResourceIdMap() const;
    const ResourceIdMap& getAnnotationResourceIdMap() const;
    const ResourceIdMap& getAssessmentIdMap() const;
    void mapClean();
    // Appends the non-empty whitespace-normalised pieces of text between any
    // of the delimiters, sorts the whole list (ascending, ignoring case) and
    // returns how many pieces it appended.
    int splitString(const char16_t* text, Voxtal::StringList& list, const char16_t* delimiters);

    // Questions of a page. A page or choice argument is either a URN
    // ("urn:com.orvanco.scrivlet:" and an id) or a bare id, as each
    // operation accepts; arguments it does not accept give its default.
    bool isTitlePage(const CAtlString& pageGuid, bool inKeptCopy);
    bool isQuestionPage(const CAtlString& pageGuid, bool inKeptCopy);
    bool isOpinionQuestion(const char16_t* page);
    Voxtal::StringList fromChoiceValueToAnnotationList(const char16_t* answerValue, bool notChoice);
    Voxtal::StringBuffer getQuestionFormat(const char16_t* pageUrn);
    Voxtal::StringBuffer getQuestionConfiguration(const char16_t* page, const bool& inKeptCopy);
    Voxtal::StringBuffer getQuestionGradingOption(const char16_t* page);
    bool isNumericQuestion(const char16_t* pageUrn);
    bool isShortAnswerQuestion(const char16_t* pageUrn);
    bool isMathQuestion(const char16_t* pageUrn);
    Voxtal::StringBuffer getPointsFromMasterGraph(const char16_t* page, const char16_t* defaultPoints);
    Voxtal::StringBuffer getAnswerValueFromMasterGraph(const char16_t* page, const char16_t* defaultValue);
    int getNumberOfAnswers(const char16_t* page);
    // The stored choice value, or the proposed one (written to the graph when
    // a value was stored); put on the choice object as its property 106.
    Voxtal::StringBuffer getChoiceValueFromMasterGraph(
        const char16_t* choiceUrn, CComPtr<IAnnotation4Base>& choice, const char16_t* proposedValue);
    Voxtal::StringBuffer getChoiceValueFromKeepACopyGraph(
        CAtlString& choiceGuid, CComPtr<IAnnotation4Base>& choice);
    // Replaces a stored choice value; sets the dirty flag only when it wrote.
    // Always true.
    bool updateChoiceValue(const char16_t* reference, const char16_t* const& value);

    // Statements of a page. Question pages write their group, choices,
    // inputs and answer; title pages their title-page group; other pages
    // nothing. The flags choose the temporary graph or the serialize graph
    // instead of the master graph. Always 1.
    int addPageRdf(const boost::shared_ptr<IScrivPageModel>& page,
        boost::shared_ptr<IScrivPageController> controller, bool toTemporary, bool fromKeptCopy);
    int addQuestionRdf(const boost::shared_ptr<IScrivPageModel>& page,
        boost::shared_ptr<IScrivPageController> controller, bool toTemporary, bool toSerialize);
    // One page's statements alone, through the serialize graph, which is
    // dropped afterwards. The file form answers 1 when written, else 0.
    int serializePageRdfToFile(const boost::shared_ptr<IScrivPageModel>& page,
        boost::shared_ptr<IScrivPageController>& controller, CAtlString path);
    Voxtal::StringBuffer serializePageRdfToString(
        const boost::shared_ptr<IScrivPageModel>& page, boost::shared_ptr<IScrivPageController>& controller);
    // Removes the page's statements, then those of the given objects.
    // Always 1.
    int deletePageRdf(const CAnnotationArray& objects, const boost::shared_ptr<IScrivPageModel>& page);
    int deleteAnnotationRdfFromPage(
        const CAnnotationArray& objects, const boost::shared_ptr<IScrivPageModel>& page);

    // The title page and the assessment. A page argument that is no page URN
    // gives the default (reads) or false (writes), and nothing is written.
    Voxtal::StringBuffer getAssessmentInfoFromMasterGraph(
        enumAssessmentAttr attribute, const char16_t* pageUrn, const char16_t* defaultValue, bool copied);
    bool addTitleRdf(const boost::shared_ptr<IScrivPageModel>& page, bool fromKeptCopy, bool toTemporary,
        bool toSerialize);
    bool addAccumulationAssessmentTitlePage(
        const boost::shared_ptr<IScrivPageModel>& page, const char16_t* title, const char16_t* typeTitle);
    bool addAssessmentRdf();
    // A new assessment id and its statements; the temporary graph as RDF/XML.
    Voxtal::StringBuffer rdfForAssessmentActivation();
    // Single settings of a title page (a page URN or a bare page id). The
    // int forms always answer 1; the bool forms whether the value was taken.
    int updateAssessmentTitlePage(enumAssessmentAttr attribute, const char16_t* page, const char16_t* value);
    int updateAssessmentFeedback(const char16_t* page, const char16_t* value);
    int updateRememberNames(const char16_t* page, const char16_t* value);
    bool updateCorrectAnswerFeedback(const char16_t* page, const char16_t* value);
    bool updateAverageFeedback(const char16_t* page, const char16_t* value);
    Voxtal::StringBuffer getAssessmentRole(const char16_t* resource);

    // Question attributes: the graph first, then the question's record,
    // which goes to the controller with the question object's id.
    bool updatePoints(const char16_t* page, boost::shared_ptr<IScrivPageController> controller,
        boost::shared_ptr<CQuestionAttributes> attributes, ANNOTATION_ID question, const char16_t* points);
    bool updateMathGradingOption(const char16_t* page, boost::shared_ptr<IScrivPageController>& controller,
        boost::shared_ptr<CQuestionAttributes>& attributes, ANNOTATION_ID question, const char16_t* option);
    bool updateNote(const char16_t* page, boost::shared_ptr<IScrivPageController>& controller,
        boost::shared_ptr<CQuestionAttributes>& attributes, ANNOTATION_ID question, const char16_t* note);
    bool updateTag(const char16_t* page, boost::shared_ptr<IScrivPageController>& controller,
        boost::shared_ptr<CQuestionAttributes>& attributes, ANNOTATION_ID question, const char16_t* tags);
    // Format and label style of the page's question object into the graph.
    // Always 1.
    int updateQuestionFromMasterGraph(const boost::shared_ptr<IScrivPageModel>& page);
    // The correct answer: choice object ids for the choice formats, else at
    // most one answer text; empty clears it. Points follow (0 when cleared,
    // 1 for a first answer) and the change is announced for undo. Always 1;
    // the flag has no effect.
    int updateAnswerChoiceValue(const char16_t* page, boost::shared_ptr<IScrivPageModel> model,
        boost::shared_ptr<IScrivPageController> controller, boost::shared_ptr<CQuestionAttributes> attributes,
        ANNOTATION_ID question, const Voxtal::StringList& values, bool flag);

private:
    void CopyWorker(const CScrivletRdf& other);
    boost::shared_ptr<IQuestion> questionOf(const Voxtal::StringBuffer& page);
    boost::shared_ptr<ITitle> titleOf(const Voxtal::StringBuffer& page);
    // Whether the master graph says anything about the URN.
    bool masterHasStatementsAbout(const Voxtal::StringBuffer& urn);

    // The argument rules of the page and choice arguments.
    static bool beginsWithScrivletUrn(const char16_t* reference);
    static Voxtal::StringBuffer reducedId(const char16_t* reference);
    static Voxtal::StringBuffer optionallyReduced(const char16_t* reference);

    // Takes and puts back the identity and maps with the graphs.
    friend class CResponseDataSnapshot;

    bool m_dirty = false;
    Voxtal::XPathVariables m_bindings;
    Voxtal::StringBuffer m_assessmentGuid;
    ResourceIdMap m_pageResourceIds;
    ResourceIdMap m_annotationResourceIds;
    ResourceIdMap m_assessmentIds;
    // Answer changes are announced through it for undo.
    CScrivletNotifier* m_notifier = nullptr;
    boost::shared_ptr<IAssessmentManager> m_manager;
};

// The numbers of a space-separated list read one by one (as _wtoi reads
// them: sign, "0x" hexadecimal, leading-0 octal, else decimal, 0 for no
// number) into out, at most capacity of them.
void getCorrectChoice(const CAtlString& numbers, int* out, int capacity);
