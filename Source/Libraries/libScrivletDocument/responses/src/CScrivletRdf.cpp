#include "CScrivletRdf.h"

#include "IAnnotation4Base.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"

CScrivletRdf::CScrivletRdf(CScrivletNotifier* notifier, boost::shared_ptr<IAssessmentManager>& manager)
{
    // not built yet
}

CScrivletRdf::~CScrivletRdf() = default;

void CScrivletRdf::add(CAtlString rdfFile)
{
    // not built yet
}

void CScrivletRdf::keepACopyOfThisRdf(CAtlString rdfFile, bool add)
{
    // not built yet
}

void CScrivletRdf::resetTempGraph()
{
    // not built yet
}

void CScrivletRdf::replaceAssessmentIdInTempGraph(bool keepIdentifiers)
{
    // not built yet
}

bool CScrivletRdf::isTitlePage(const CAtlString& pageGuid, bool copied)
{
    // not built yet
    return false;
}

bool CScrivletRdf::isQuestionPage(const CAtlString& pageGuid, bool copied)
{
    // not built yet
    return false;
}

Voxtal::StringBuffer CScrivletRdf::getAssessmentInfoFromMasterGraph(
    enumAssessmentAttr attribute, const char16_t* pageUrn, const char16_t* defaultValue, bool copied)
{
    // not built yet
    return {};
}

void CScrivletRdf::addPageRdf(const boost::shared_ptr<IScrivPageModel>& page,
    boost::shared_ptr<IScrivPageController> controller, bool first, bool second)
{
    // not built yet
}

void CScrivletRdf::fillMapWithPageResourceId(const CAtlString& oldId, const CAtlString& newId)
{
    // not built yet
}

void CScrivletRdf::fillMapWithAnnotationResourceId(const CAtlString& oldId, const CAtlString& newId)
{
    // not built yet
}

void CScrivletRdf::loadGraphFromFile(CAtlString path)
{
    // not built yet
}

HRESULT CScrivletRdf::serializeRdfToFile(CAtlString path)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivletRdf::serializePageRdfToFile(const boost::shared_ptr<IScrivPageModel>& page,
    boost::shared_ptr<IScrivPageController>& controller, CAtlString path)
{
    // not built yet
    return E_NOTIMPL;
}

Voxtal::StringBuffer CScrivletRdf::serializePageRdfToString(
    const boost::shared_ptr<IScrivPageModel>& page, boost::shared_ptr<IScrivPageController>& controller)
{
    // not built yet
    return {};
}

bool CScrivletRdf::isDirty()
{
    // not built yet
    return false;
}

void CScrivletRdf::clearDirty()
{
    // not built yet
}

void CScrivletRdf::deletePageRdf(
    const CAnnotationArray& objects, const boost::shared_ptr<IScrivPageModel>& page)
{
    // not built yet
}

Voxtal::StringBuffer CScrivletRdf::getQuestionFormat(const char16_t* urn)
{
    // not built yet
    return {};
}

Voxtal::StringBuffer CScrivletRdf::getQuestionConfiguration(const char16_t* urn, const bool& flag)
{
    // not built yet
    return {};
}

int CScrivletRdf::getNumberOfAnswers(const char16_t* urn)
{
    // not built yet
    return 0;
}

Voxtal::StringBuffer CScrivletRdf::getAnswerValueFromMasterGraph(
    const char16_t* urn, const char16_t* defaultValue)
{
    // not built yet
    return {};
}

Voxtal::StringBuffer CScrivletRdf::getChoiceValueFromMasterGraph(
    const char16_t* urn, CComPtr<IAnnotation4Base>& choice, const char16_t* defaultValue)
{
    // not built yet
    return {};
}

Voxtal::StringBuffer CScrivletRdf::getChoiceValueFromKeepACopyGraph(
    CAtlString& guid, CComPtr<IAnnotation4Base>& choice)
{
    // not built yet
    return {};
}

Voxtal::StringBuffer CScrivletRdf::getAssessmentGuid()
{
    // not built yet
    return {};
}

Voxtal::StringBuffer CScrivletRdf::getFrontMatterUrn()
{
    // not built yet
    return {};
}

Voxtal::StringBuffer CScrivletRdf::rdfForAssessmentActivation()
{
    // not built yet
    return {};
}

void CScrivletRdf::updateQuestionFromMasterGraph(const boost::shared_ptr<IScrivPageModel>& page)
{
    // not built yet
}

void CScrivletRdf::updateAnswerChoiceValue(const char16_t* subject, boost::shared_ptr<IScrivPageModel> page,
    boost::shared_ptr<IScrivPageController> controller, boost::shared_ptr<CQuestionAttributes> attributes,
    ANNOTATION_ID question, const Voxtal::StringList& values, bool flag)
{
    // not built yet
}
