#pragma once

// The gradebook of a lesson ("assessment.xml").

#include "CAtlMap.h"
#include "LessonDeclarations.h"

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {
class XmlElementList;
}

class CScrivletAssessmentXml {
public:
    explicit CScrivletAssessmentXml(boost::shared_ptr<IAssessmentManager>& manager);
    ~CScrivletAssessmentXml();

    CScrivletAssessmentXml(const CScrivletAssessmentXml&) = delete;
    CScrivletAssessmentXml& operator=(const CScrivletAssessmentXml&) = delete;

    void keepACopyOfThisAssessment(boost::shared_ptr<Voxtal::XmlDocument>& gradebook);
    void appendAssessment(const boost::shared_ptr<IScrivletDocument>& document,
        boost::shared_ptr<Voxtal::XmlDocument>& gradebook, bool first, bool second);
    void loadXmlFromFile(CAtlString path);
    HRESULT serializeXmlToFile(CAtlString path);
    bool isDirty();
    void setDirty();
    void clearDirty();
    boost::shared_ptr<Voxtal::XmlDocument> getMultiAssessmentXmlDoc();
    CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* GetSubmissionsMap();
    PAGE_ID CreateAssessmentXml(const boost::shared_ptr<IScrivletDocument>& document,
        boost::shared_ptr<Voxtal::XmlDocument>& gradebook, PAGE_ID page, bool flag, const char16_t* text);
    void translateOldResult(const boost::shared_ptr<IScrivletDocument>& document,
        const char16_t* assessmentGuid, const char16_t* pageFilePath, ILoadSaveProgressNotify* progress);
    void deleteAnnotation(
        ANNOTATION_ID id, const boost::shared_ptr<IScrivPageModel>& page, IScrivletDocument* document);

    // Adds the page's question entry where the manager designates.
    bool addPageXml(const boost::shared_ptr<IScrivletDocument>& document,
        const boost::shared_ptr<IScrivPageModel>& page, const Voxtal::StringBuffer& assessmentId);
    // The choice values of space-separated raw labels, space-separated.
    Voxtal::StringBuffer getChoiceValueFromRaw(
        const boost::shared_ptr<IScrivPageModel>& page, const char16_t* raw);
    bool loadXmlFromString(const char16_t* gradebook);
    void clearSubmissionsMap();
    // The submissions document of an assessment; an empty document when the
    // map holds none.
    boost::shared_ptr<Voxtal::XmlDocument> getSubmissions(const char16_t* assessmentId);
    boost::shared_ptr<Voxtal::XmlDocument> getSubmissionsNode(const char16_t* assessmentId);
    boost::shared_ptr<Voxtal::XmlDocument> getDummySubmissionNode();
    bool isQuestionXmlIdFound(const char16_t* assessmentId, const char16_t* questionId);
    Voxtal::StringBuffer getQuestionId(const char16_t* pageId, const char16_t* assessmentId);
    // Empty when the index names no object of the page.
    Voxtal::StringBuffer getQuestionPoints(const boost::shared_ptr<IScrivPageModel>& page, int index);
    boost::shared_ptr<Voxtal::XmlDocument> getAssessmentXml(
        const boost::shared_ptr<IScrivletDocument>& document, const PAGE_ID& page);
    // True when one of the space-separated correct answers equals the answer.
    static bool isCorrect(const char16_t* answer, const char16_t* correctAnswers);
    bool hasQuestionBeenRun(const boost::shared_ptr<IScrivletDocument>& document,
        const Voxtal::XmlElementList& elements, PAGE_ID page, const char16_t* resourceId);

    // The document describing pages saved as gallery items.
    xercesc::DOMElement* CreatePageXmlHeader(boost::shared_ptr<Voxtal::XmlDocument>& out);
    xercesc::DOMElement* CreatePageXmlHeader(
        const boost::shared_ptr<IScrivletDocument>& document, boost::shared_ptr<Voxtal::XmlDocument>& out);
    void AppendPageXmlBody(xercesc::DOMElement*& root, CAtlString link, CAtlString pageId);

    boost::shared_ptr<Voxtal::XmlDocument> replaceGuidInKeepACopyOfThisAssessment(
        const boost::shared_ptr<IScrivletDocument>& document);
    bool RemoveUnsupportedQuestionsFromXml(boost::shared_ptr<Voxtal::XmlDocument>& target);
    void mergeAssessmentXmls(const boost::shared_ptr<Voxtal::XmlDocument>& target, int count);
    void addAnnotation(ANNOTATION_ID id, PAGE_ID page, const boost::shared_ptr<IScrivletDocument>& document);
    // Rebuilds the gradebook from its printed form; the old one stays unless
    // the new one was written and parsed in full.
    void resetGradebookXML();
    // False, with any old file untouched, unless the element was written in
    // full.
    bool serializeXmlElement(xercesc::DOMElement* element, CAtlString path);

    bool createAssessmentXmlDocStructure(const boost::shared_ptr<IScrivletDocument>& document,
        boost::shared_ptr<Voxtal::XmlDocument>& gradebook, Voxtal::StringBuffer& id, bool flag,
        const char16_t* text);
    void importSubmissions(const boost::shared_ptr<Voxtal::XmlDocument>& document, const char16_t* text);
    double totalVoxtalPoints(const char16_t* assessmentId);

private:
    boost::shared_ptr<IAssessmentManager> m_manager;
    bool m_dirty = false;
};
