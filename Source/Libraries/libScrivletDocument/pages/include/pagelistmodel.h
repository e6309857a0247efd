#pragma once

// The pages of a lesson and the model and controller of every page.

#include "CAtlArray.h"
#include "CAtlMap.h"
#include "CPageFileNames.h"
#include "IPageListModel.h"
#include "LessonDeclarations.h"

#include <boost/weak_ptr.hpp>
#include <memory>
#include <vector>

class CPageHolder;

class CPageListModel : public IPageListModel {
public:
    explicit CPageListModel(CScrivletDocument* document);
    ~CPageListModel() override;

    CPageListModel(const CPageListModel&) = delete;
    CPageListModel& operator=(const CPageListModel&) = delete;

    // The document is ending: the list and every page it made let go of it,
    // so a holder that keeps them past it finds no document.
    void DetachDocument();

    // IPageListModel
    unsigned GetNumberOfPages() override;
    void GetPageIDs(CAtlArray<PAGE_ID>& ids) override;
    bool IsValidPageID(PAGE_ID id) override;
    bool VerifyPageIDUniqueness() override;
    boost::shared_ptr<IScrivPageModel> GetPageModel(PAGE_ID id) override;
    boost::shared_ptr<IScrivPageModel> GetPageModel(unsigned index) override;
    boost::shared_ptr<IScrivPageController> GetPageController(PAGE_ID id) override;
    unsigned GetPageDisplayIndex(PAGE_ID id) override;
    PAGE_ID GetIDFromIndex(unsigned index) override;
    bool IsPageLinkInDocument(PAGE_ID target) override;
    void SetNewPageGuid(const wchar_t* guid, const PAGE_ID& id) override;
    bool IsAttachmentLinkInDocument(CAtlArray<CAtlString>& names) override;
    void MakeResultsTable(CAtlArray<PAGE_ID>& pages, const CAtlString& text,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions) override;
    PAGE_ID GetCoverPageForQuestion(PAGE_ID question) override;
    void GetQuestionsForCoverPage(PAGE_ID cover, CAtlArray<PAGE_ID>& pages, bool flag) override;
    void GetQuestionsWithNoCoverPage(CAtlArray<PAGE_ID>& pages) override;
    void FindQuizCoverPages(CAtlArray<PAGE_ID>& pages) override;
    void FindQuestions(CAtlArray<CComPtr<IFlashPanel>>& panels, CAtlArray<PAGE_ID>& pages) override;
    boost::shared_ptr<IScrivPageModel> GetPageFromGuid(const CAtlString& guid) override;

    PAGE_ID AddPage(unsigned index);
    int AddPageFromTemplateInfo(unsigned index, const boost::shared_ptr<CTemplateInfo>& page, PAGE_ID& id,
        bool firstFlag, bool secondFlag);
    int UpdatePageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page, PAGE_ID& id);
    int AddPageFrom_ZWK_or_SVK_File(TiXmlElement* element, PAGE_ID& id);
    // Puts an empty page in for one that could not be read, keeping its file
    // as it was read until the page is changed.
    int ReplacePage(const PAGE_ID& id);
    // Whether the page is still the empty stand-in ReplacePage put in and
    // unchanged since; once it is seen changed it never counts again.
    bool IsUnreadPlaceholder(const PAGE_ID& id);
    void DeletePage(PAGE_ID id);
    void MovePage(PAGE_ID id, unsigned index);
    void RestoreExistingPage(PAGE_ID id, unsigned index);
    // The listed pages, without a copy.
    const CAtlArray<PAGE_ID>& DisplayOrder() const { return m_order; }
    // Lists the same pages in the order given (each listed page once), as
    // moving each page to its place would, GUID index included.
    void ReorderListedPages(const std::vector<PAGE_ID>& order);
    int SaveToXML(IORVANXMLWriter* writer, PAGE_ID id, XSAVE flavour, ILoadSaveProgressNotify* progress);
    CAtlString GenerateDefaultPageName();
    // The names a new page may not take: every page's, deleted ones held
    // for undo too, and every entry of the working folder.
    CPageFileNames TakenPageFileNames() const;
    // While one is held, pages added from descriptions are named against one
    // gathering of the taken names, which every page listed after keeps
    // current, instead of gathering them and the folder anew per page: a
    // paste of many pages holds one. Holds nest.
    class FileNamesHold {
    public:
        explicit FileNamesHold(CPageListModel* list);
        ~FileNamesHold();
        FileNamesHold(const FileNamesHold&) = delete;
        FileNamesHold& operator=(const FileNamesHold&) = delete;

    private:
        CPageListModel* m_list; // not owned; may be null
    };
    void fillMapWithAnnotationResourceId(const boost::shared_ptr<IScrivPageModel>& page);

private:
    boost::shared_ptr<IGroupModel> AllPagesGroup() const;
    boost::shared_ptr<CPageHolder> MakePage(const PAGE_ID& id, const CAtlString& name);
    boost::shared_ptr<CPageHolder> FindHolder(const PAGE_ID& id) const;
    void ListHolder(const PAGE_ID& id, const boost::shared_ptr<CPageHolder>& holder);
    void InsertClamped(const PAGE_ID& id, unsigned index);
    // Keeps the count of places each page is listed at.
    void CountListed(const PAGE_ID& id, int change);
    int PageKind(const PAGE_ID& id);

    CAtlArray<PAGE_ID> m_order;
    // How often each page of m_order is listed there.
    CAtlMap<CAtlString, unsigned> m_listed;
    CAtlMap<CAtlString, boost::shared_ptr<CPageHolder>> m_holders;
    CAtlMap<CAtlString, boost::shared_ptr<CScrivPageModel>> m_guids;
    // The stand-ins ReplacePage made, by page; a page made anew under the
    // same identifier is another holder and so no stand-in.
    CAtlMap<CAtlString, boost::weak_ptr<CPageHolder>> m_placeholders;
    CScrivletDocument* m_document; // not owned
    std::unique_ptr<CPageFileNames> m_heldNames;
    int m_nameHolds = 0;
};
