#pragma once

// The response metadata of a lesson ("metadata.rdf"), kept in the
// assessment manager's graphs.

#include "LessonDeclarations.h"
#include "Voxtal/StringBuffer.h"

class CScrivletRdf {
public:
    // Set by the document right before rdfForAssessmentActivation.
    Voxtal::StringBuffer m_frontMatterUrn;
    // The URN of the lesson's response title page.
    Voxtal::StringBuffer m_titlePageUrn;

    CScrivletRdf(CScrivletNotifier* notifier, boost::shared_ptr<IAssessmentManager>& manager);
    ~CScrivletRdf();

    CScrivletRdf(const CScrivletRdf&) = delete;
    CScrivletRdf& operator=(const CScrivletRdf&) = delete;

    void add(CAtlString rdfFile);
    void keepACopyOfThisRdf(CAtlString rdfFile, bool add);
    void resetTempGraph();
    void replaceAssessmentIdInTempGraph(bool keepIdentifiers);
    bool isTitlePage(const CAtlString& pageGuid, bool copied);
    bool isQuestionPage(const CAtlString& pageGuid, bool copied);
    Voxtal::StringBuffer getAssessmentInfoFromMasterGraph(
        enumAssessmentAttr attribute, const char16_t* pageUrn, const char16_t* defaultValue, bool copied);
    void addPageRdf(const boost::shared_ptr<IScrivPageModel>& page,
        boost::shared_ptr<IScrivPageController> controller, bool first, bool second);
    void fillMapWithPageResourceId(const CAtlString& oldId, const CAtlString& newId);
    void fillMapWithAnnotationResourceId(const CAtlString& oldId, const CAtlString& newId);
    void loadGraphFromFile(CAtlString path);
    HRESULT serializeRdfToFile(CAtlString path);
    HRESULT serializePageRdfToFile(const boost::shared_ptr<IScrivPageModel>& page,
        boost::shared_ptr<IScrivPageController>& controller, CAtlString path);
    Voxtal::StringBuffer serializePageRdfToString(
        const boost::shared_ptr<IScrivPageModel>& page, boost::shared_ptr<IScrivPageController>& controller);
    bool isDirty();
    void clearDirty();
    void deletePageRdf(const CAnnotationArray& objects, const boost::shared_ptr<IScrivPageModel>& page);
    Voxtal::StringBuffer getQuestionFormat(const char16_t* urn);
    Voxtal::StringBuffer getQuestionConfiguration(const char16_t* urn, const bool& flag);
    int getNumberOfAnswers(const char16_t* urn);
    Voxtal::StringBuffer getAnswerValueFromMasterGraph(const char16_t* urn, const char16_t* defaultValue);
    Voxtal::StringBuffer getChoiceValueFromMasterGraph(
        const char16_t* urn, CComPtr<IAnnotation4Base>& choice, const char16_t* defaultValue);
    Voxtal::StringBuffer getChoiceValueFromKeepACopyGraph(
        CAtlString& guid, CComPtr<IAnnotation4Base>& choice);
    Voxtal::StringBuffer getAssessmentGuid();
    Voxtal::StringBuffer getFrontMatterUrn();
    Voxtal::StringBuffer rdfForAssessmentActivation();
    void updateQuestionFromMasterGraph(const boost::shared_ptr<IScrivPageModel>& page);
    void updateAnswerChoiceValue(const char16_t* subject, boost::shared_ptr<IScrivPageModel> page,
        boost::shared_ptr<IScrivPageController> controller, boost::shared_ptr<CQuestionAttributes> attributes,
        ANNOTATION_ID question, const Voxtal::StringList& values, bool flag);
};
