// The base constructors of the response-data changes.

#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CScrivletDocument.h"
#include "CUndoBit.h"
#include "CUndoBitOnOnePage.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "IVoxtalSVManager.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"

// The page is resolved through the manager's document; if any link of that chain is missing, the
// step names no page.
CUndoBit::CUndoBit(IVoxtalSVManager* manager, const PAGE_ID& page)
{
    if (!manager)
        return;
    const boost::shared_ptr<IScrivletDocument> document = manager->GetDocument();
    const boost::shared_ptr<IPageListModel> list = document ? document->GetPageListModel() : nullptr;
    if (!list)
        return;
    if (const boost::shared_ptr<IScrivPageModel> model = list->GetPageModel(page))
        m_pageGuids.insert(model->GetXmlId());
}

// The page GUID is noted before the page is looked up, so the step still names a page that the
// document does not hold. Object IDs need the page's model: without it none are noted, and a GUID
// with no object on the page is skipped.
CUndoBit::CUndoBit(
    CScrivletDocument* document, const char16_t* const& subject, const Voxtal::StringList& guids)
{
    if (!document)
        return;
    const CAtlString guid = Voxtal::StringBuffer(subject);
    m_pageGuids.insert(guid);
    const boost::shared_ptr<IPageListModel> list = document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model = list ? list->GetPageFromGuid(guid) : nullptr;
    if (!model)
        return;
    for (int i = 0; i < *guids.Count; ++i) {
        const CComPtr<IAnnotation4Base> object = model->AnnotationForGUID(Voxtal::StringBuffer(guids[i]));
        if (!object)
            continue;
        m_annIds.insert(GetAnnotationIDForAnn(object.p));
    }
}

// No controller is set here, so the inherited GetChangedPages adds no page for such a step.
CUndoBitOnOnePage::CUndoBitOnOnePage(
    CScrivletDocument* document, const char16_t* const& subject, const Voxtal::StringList& guids)
    : CUndoBit(document, subject, guids)
{
}
