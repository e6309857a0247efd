#pragma once

// The gradebook of a lesson ("assessment.xml").

#include "CAtlMap.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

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

private:
    CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>> m_submissions;
};
