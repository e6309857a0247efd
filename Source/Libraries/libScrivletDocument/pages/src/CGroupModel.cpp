#include "CGroupModel.h"

#include "CVoxtalPageAttr.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"

namespace {
// Response kinds of a page.
constexpr int kGroupModelCoverKind = 0;
constexpr int kGroupModelTitleLimit = 256;
} // namespace

CGroupModel::CGroupModel(tagGROUPID group)
    : m_id(group)
{
}

CGroupModel::~CGroupModel() = default;

void CGroupModel::AddPage(PAGE_ID page, unsigned index)
{
    if (m_pages.Contains(page))
        return;
    m_pages.Insert(index, page);
}

void CGroupModel::RemovePage(PAGE_ID page)
{
    const size_t at = m_pages.Find(page);
    if (at != CPageSequence::npos)
        m_pages.RemoveAt(at);
}

void CGroupModel::ReplacePages(size_t at, size_t count, const std::vector<PAGE_ID>& pages)
{
    m_pages.Replace(at, count, pages);
}

void CGroupModel::MovePage(PAGE_ID page, unsigned index)
{
    RemovePage(page);
    AddPage(page, index);
}

void CGroupModel::MovePageAt(size_t from, size_t to)
{
    m_pages.Move(from, to);
}

tagGROUPID CGroupModel::GetUniqueGroupID() const
{
    return m_id;
}

void CGroupModel::SetTitle(const CAtlString& title)
{
    m_title = title.GetLength() > kGroupModelTitleLimit ? title.Left(kGroupModelTitleLimit) : title;
}

CAtlString CGroupModel::GetTitle() const
{
    return m_title;
}

void CGroupModel::AddPageList(CAtlArray<PAGE_ID>& pages)
{
    m_pages.Append(pages);
}

void CGroupModel::GetPageIDs(CAtlArray<PAGE_ID>& pages)
{
    pages.Copy(m_pages.Pages());
}

int CGroupModel::GetDisplayIndex(PAGE_ID page)
{
    const size_t at = m_pages.Find(page);
    return at == CPageSequence::npos ? -1 : static_cast<int>(at);
}

PAGE_ID CGroupModel::GetIDFromIndex(unsigned index)
{
    if (m_pages.IsEmpty())
        return PAGE_ID();
    if (index >= m_pages.GetCount())
        return m_pages[m_pages.GetCount() - 1];
    return m_pages[index];
}

unsigned CGroupModel::GetNumberOfPages() const
{
    return static_cast<unsigned>(m_pages.GetCount());
}

tagTHEMEID CGroupModel::GetGroupTheme()
{
    return m_theme;
}

void CGroupModel::SetGroupTheme(tagTHEMEID theme)
{
    m_theme = theme;
}

bool CGroupModel::IsThemeAppliedOnAGroup()
{
    return !m_theme.IsEmpty();
}

int CGroupModel::PageKind(const IScrivletDocument* document, const PAGE_ID& page)
{
    // The document's accessors are not const, though reading the kind
    // changes nothing.
    auto* reader = const_cast<IScrivletDocument*>(document);
    boost::shared_ptr<IPageListModel> list = reader ? reader->GetPageListModel() : nullptr;
    boost::shared_ptr<IScrivPageModel> model = list ? list->GetPageModel(page) : nullptr;
    CVoxtalPageAttr* attr = model ? model->GetVoxtalPageAttr() : nullptr;
    return attr ? attr->m_kind : -1;
}

int CGroupModel::FindCoverPosition(const IScrivletDocument* document, const PAGE_ID& page, size_t& end)
{
    int cover = -1;
    size_t i = 0;
    for (; i < m_pages.GetCount(); ++i) {
        if (PageKind(document, m_pages[i]) == kGroupModelCoverKind)
            cover = static_cast<int>(i);
        if (m_pages[i] == page) {
            ++i;
            break;
        }
    }
    end = i;
    return cover;
}

bool CGroupModel::IsGroupQuestion(const IScrivletDocument* document, const PAGE_ID& page, PAGE_ID* cover)
{
    if (m_pages.IsEmpty())
        return false;
    size_t end = 0;
    const int at = FindCoverPosition(document, page, end);
    if (at < 0)
        return false;
    if (cover)
        *cover = m_pages[static_cast<size_t>(at)];
    return true;
}

bool CGroupModel::IsGroupQuestion(
    const IScrivletDocument* document, const PAGE_ID& page, CAtlArray<PAGE_ID>& pages)
{
    if (m_pages.IsEmpty())
        return false;
    size_t end = 0;
    const int at = FindCoverPosition(document, page, end);
    if (at < 0)
        return false;
    while (end < m_pages.GetCount() && PageKind(document, m_pages[end]) != kGroupModelCoverKind)
        ++end;
    for (size_t i = static_cast<size_t>(at); i < end; ++i)
        pages.Add(m_pages[i]);
    return true;
}

void CGroupModel::Clear()
{
    m_pages.Clear();
}
