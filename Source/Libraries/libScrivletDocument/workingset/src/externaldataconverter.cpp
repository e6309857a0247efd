#include "externaldataconverter.h"

#include "IAnnotation4Base.h"
#include "IScrivletDocument.h"
#include "ITempFileManager.h"

CExternalDataConverter::CExternalDataConverter(bool flag, unsigned soundMask, unsigned videoMask)
{
    // not built yet
}

CExternalDataConverter::~CExternalDataConverter() = default;

HRESULT CExternalDataConverter::InitializeToTempFileManager(
    const boost::shared_ptr<ITempFileManager>& workingSet, CAtlArray<COrvanFilePath>& files,
    IFileConverter* converter, ICommandUiDelegate* commandUi,
    CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CExternalDataConverter::AddExternalDataToPage(PointF point,
    const boost::shared_ptr<IScrivletDocument>& document, int pageIndex, bool first, bool second,
    CAtlArray<ANNOTATION_ID>& ids, CAtlString group, bool third, bool fourth, bool fifth, bool sixth)
{
    // not built yet
    return E_NOTIMPL;
}
