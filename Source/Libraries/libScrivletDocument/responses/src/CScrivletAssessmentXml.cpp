#include "CScrivletAssessmentXml.h"

#include "Voxtal/XmlDocument.h"

CScrivletAssessmentXml::CScrivletAssessmentXml(boost::shared_ptr<IAssessmentManager>& manager)
{
    // not built yet
}

CScrivletAssessmentXml::~CScrivletAssessmentXml() = default;

void CScrivletAssessmentXml::keepACopyOfThisAssessment(boost::shared_ptr<Voxtal::XmlDocument>& gradebook)
{
    // not built yet
}

void CScrivletAssessmentXml::appendAssessment(const boost::shared_ptr<IScrivletDocument>& document,
    boost::shared_ptr<Voxtal::XmlDocument>& gradebook, bool first, bool second)
{
    // not built yet
}

void CScrivletAssessmentXml::loadXmlFromFile(CAtlString path)
{
    // not built yet
}

HRESULT CScrivletAssessmentXml::serializeXmlToFile(CAtlString path)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivletAssessmentXml::isDirty()
{
    // not built yet
    return false;
}

void CScrivletAssessmentXml::setDirty()
{
    // not built yet
}

void CScrivletAssessmentXml::clearDirty()
{
    // not built yet
}

boost::shared_ptr<Voxtal::XmlDocument> CScrivletAssessmentXml::getMultiAssessmentXmlDoc()
{
    // not built yet
    return {};
}

CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* CScrivletAssessmentXml::GetSubmissionsMap()
{
    // not built yet
    return &m_submissions;
}

PAGE_ID CScrivletAssessmentXml::CreateAssessmentXml(const boost::shared_ptr<IScrivletDocument>& document,
    boost::shared_ptr<Voxtal::XmlDocument>& gradebook, PAGE_ID page, bool flag, const char16_t* text)
{
    // not built yet
    return {};
}

void CScrivletAssessmentXml::translateOldResult(const boost::shared_ptr<IScrivletDocument>& document,
    const char16_t* assessmentGuid, const char16_t* pageFilePath, ILoadSaveProgressNotify* progress)
{
    // not built yet
}

void CScrivletAssessmentXml::deleteAnnotation(
    ANNOTATION_ID id, const boost::shared_ptr<IScrivPageModel>& page, IScrivletDocument* document)
{
    // not built yet
}
