#include "GroupHelper.h"

#include "IDocumentUIState.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IScrivletDocument.h"

namespace {

// The group's model, or the all-pages group for the empty id; null for a
// document without groups or an id that names no group.
boost::shared_ptr<IGroupModel> GroupHelperModel(IScrivletDocument* document, const tagGROUPID& group)
{
    if (!document)
        return nullptr;
    boost::shared_ptr<IGroupListModel> groups = document->GetGroupListModel();
    if (!groups)
        return nullptr;
    return group.IsEmpty() ? groups->GetAllGroups() : groups->GetGroup(group);
}

} // namespace

int CGroupHelper::GetPageDisplayIndex(IScrivletDocument* document, tagGROUPID group, PAGE_ID page)
{
    boost::shared_ptr<IGroupModel> model = GroupHelperModel(document, group);
    return model ? model->GetDisplayIndex(page) : -1;
}

int CGroupHelper::GetNumberOfPages(IScrivletDocument* document, tagGROUPID group)
{
    boost::shared_ptr<IGroupModel> model = GroupHelperModel(document, group);
    return model ? static_cast<int>(model->GetNumberOfPages()) : 0;
}

PAGE_ID CGroupHelper::GetIDFromIndex(IScrivletDocument* document, tagGROUPID group, unsigned index)
{
    boost::shared_ptr<IGroupModel> model = GroupHelperModel(document, group);
    return model ? model->GetIDFromIndex(index) : PAGE_ID();
}

void CGroupHelper::GetPageIDs(IScrivletDocument* document, tagGROUPID group, CAtlArray<PAGE_ID>& pages)
{
    boost::shared_ptr<IGroupModel> model = GroupHelperModel(document, group);
    if (model)
        model->GetPageIDs(pages);
    else
        pages.RemoveAll();
}

PAGE_ID CGroupHelper::GetMaxDisplayIndexPageID(IScrivletDocument* document, const CAtlArray<PAGE_ID>& pages)
{
    if (!document)
        return PAGE_ID();
    if (pages.GetCount() < 2) {
        boost::shared_ptr<IDocumentUIState> view = document->GetDocUIState();
        return view ? view->GetCurrentPage() : PAGE_ID();
    }
    boost::shared_ptr<IGroupModel> all = GroupHelperModel(document, tagGROUPID());
    if (!all)
        return PAGE_ID();
    // A page at position 0 never wins; a page not in the lesson (-1) is
    // passed over rather than taken for the last one.
    unsigned best = 0;
    PAGE_ID result;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        const int at = all->GetDisplayIndex(pages[i]);
        if (at > 0 && static_cast<unsigned>(at) > best) {
            best = static_cast<unsigned>(at);
            result = pages[i];
        }
    }
    return result;
}
