/*
 * Lesson events become plain text lines, so a test can compare a whole sequence with one vector of
 * strings. ListLesson creates the host, then a document built with the host's address, then an
 * EventLog subscribed to that document's notifier. Build() fills the models directly and then
 * empties both records, so what a test reads afterwards comes from its own controller calls. The
 * test then compares log.lines, MadeCurrent() and the order helpers with the names that P() and
 * G() give for the ids kept from Build().
 */
#pragma once

// What the page and group controller tests share: a lesson on a recording
// host, built with groups of given sizes straight through the models, and a
// log of the lesson's page and group events as text.

#include "CGroupListModel.h"
#include "CScrivletDocument.h"
#include "IGroupModel.h"
#include "MakeTestLesson.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "RecordingDocumentParent.h"
#include "pagelistmodel.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pagelisttest {

inline std::string Text(const CAtlString& text)
{
    // The length is passed along, so the conversion does not depend on a terminating null; the
    // resulting std::string is UTF-8.
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}
inline std::string Text(const PAGE_ID& id)
{
    return Text(CAtlString(id.GetText()));
}
inline std::string Text(const tagGROUPID& id)
{
    return Text(CAtlString(id.GetText()));
}

// Every page, group, current-page and vote event of a lesson, one line each: the member's name
// and its arguments.
class EventLog {
public:
    // Keeps a reference to the hub and uses it again in the destructor, so the hub must outlive
    // the log. Each subscription appends its index to m_indexes, and that order is the only link
    // between an index and its event.
    explicit EventLog(CScrivletNotifier& hub)
        : m_hub(hub)
    {
        m_indexes.push_back(hub.PageThumbnailInvalidated.addEventListener(
            [this](PAGE_ID page) { Add("PageThumbnailInvalidated " + Text(page)); }, kPriority));
        m_indexes.push_back(hub.PageAdded.addEventListener(
            [this](PAGE_ID page, unsigned at) { Add("PageAdded " + Text(page) + " " + std::to_string(at)); },
            kPriority));
        m_indexes.push_back(hub.PageDeleted.addEventListener(
            [this](tagGROUPID group, PAGE_ID page, unsigned at) {
                Add("PageDeleted " + Text(group) + " " + Text(page) + " " + std::to_string(at));
            },
            kPriority));
        // Logged as page, source group, old index, target group, new index; moving p from g1 at 0
        // to g2 at 3 gives "PagesReordered p g1 0 g2 3".
        m_indexes.push_back(hub.PagesReordered.addEventListener(
            [this](PAGE_ID page, tagGROUPID from, unsigned old, tagGROUPID to, unsigned now) {
                Add("PagesReordered " + Text(page) + " " + Text(from) + " " + std::to_string(old) + " "
                    + Text(to) + " " + std::to_string(now));
            },
            kPriority));
        m_indexes.push_back(hub.PageRdfDeleted.addEventListener(
            [this](PAGE_ID page) { Add("PageRdfDeleted " + Text(page)); }, kPriority));
        m_indexes.push_back(hub.PageRdfAdded.addEventListener(
            [this](PAGE_ID page) { Add("PageRdfAdded " + Text(page)); }, kPriority));
        m_indexes.push_back(hub.AddPageGroup.addEventListener(
            [this](
                tagGROUPID group, int at) { Add("AddPageGroup " + Text(group) + " " + std::to_string(at)); },
            kPriority));
        m_indexes.push_back(hub.DeletePageGroup.addEventListener(
            [this](tagGROUPID group, int at) {
                Add("DeletePageGroup " + Text(group) + " " + std::to_string(at));
            },
            kPriority));
        m_indexes.push_back(hub.ReorderPageGroup.addEventListener(
            [this](tagGROUPID group, int old, int now) {
                Add("ReorderPageGroup " + Text(group) + " " + std::to_string(old) + " "
                    + std::to_string(now));
            },
            kPriority));
        m_indexes.push_back(hub.GroupRenamed.addEventListener(
            [this](tagGROUPID group, const CAtlString& old, const CAtlString& now) {
                Add("GroupRenamed " + Text(group) + " " + Text(old) + " " + Text(now));
            },
            kPriority));
        m_indexes.push_back(hub.MoveMultiplePages.addEventListener(
            [this](const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records) {
                // A batch makes a single line however many records it holds; an empty array leaves
                // just the event name.
                std::string line = "MoveMultiplePages";
                for (size_t i = 0; i < records.GetCount(); ++i) {
                    // An empty record is written as "null" and not dereferenced, so it still shows
                    // at its place in the line.
                    if (!records[i]) {
                        line += " null";
                        continue;
                    }
                    const MoveMultiplePageRecord& r = *records[i];
                    // One record reads page:source:index>target:index, so p going from g1 at 0 to
                    // g2 at 2 appears as "p:g1:0>g2:2".
                    line += " " + Text(r.page) + ":" + Text(r.sourceGroup) + ":"
                        + std::to_string(r.sourceIndex) + ">" + Text(r.targetGroup) + ":"
                        + std::to_string(r.targetIndex);
                }
                Add(line);
            },
            kPriority));
        m_indexes.push_back(hub.CurrentPageChanging.addEventListener(
            [this](PAGE_ID previous, PAGE_ID page, bool dual) {
                Add("CurrentPageChanging " + Text(previous) + " " + Text(page) + " "
                    + std::to_string(int(dual)));
            },
            kPriority));
        m_indexes.push_back(hub.CurrentPageChanged.addEventListener(
            [this](PAGE_ID previous, PAGE_ID page) {
                Add("CurrentPageChanged " + Text(previous) + " " + Text(page));
            },
            kPriority));
        m_indexes.push_back(hub.AddCurrentVote.addEventListener(
            [this](IVoxtalSVManager* manager, const CAtlStringA& vote, const PAGE_ID& page) {
                // The manager is logged only as present or absent, because its address differs
                // between runs and could not be compared. The leading std::string is needed: two
                // plain character pointers cannot be joined with +.
                Add(std::string("AddCurrentVote ") + (manager ? "manager " : "none ") + vote.GetString() + " "
                    + Text(page));
            },
            kPriority));
        m_indexes.push_back(hub.FinishVoting.addEventListener(
            [this](IVoxtalSVManager* manager, const CAtlStringA& vote, const PAGE_ID& page) {
                Add(std::string("FinishVoting ") + (manager ? "manager " : "none ") + vote.GetString() + " "
                    + Text(page));
            },
            kPriority));
        m_indexes.push_back(hub.DeleteMultiplePages.addEventListener(
            [this](const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records) {
                std::string line = "DeleteMultiplePages";
                for (size_t i = 0; i < records.GetCount(); ++i) {
                    if (!records[i]) {
                        line += " null";
                        continue;
                    }
                    const PageDeleteRecord& r = *records[i];
                    // The group comes before the page here, while a MoveMultiplePages record
                    // starts with the page; expected strings have to follow that.
                    line += " " + Text(r.group) + ":" + Text(r.page) + ":" + std::to_string(r.index);
                }
                Add(line);
            },
            kPriority));
    }
    // Unsubscribes, since the listeners hold this object's address and must not be called after it
    // is gone. The removals run in the same order as the subscriptions in the constructor: an
    // event added there needs its line at the same position here, or the later events get each
    // other's indexes.
    ~EventLog()
    {
        size_t i = 0;
        m_hub.PageThumbnailInvalidated.removeEventListener(m_indexes[i++]);
        m_hub.PageAdded.removeEventListener(m_indexes[i++]);
        m_hub.PageDeleted.removeEventListener(m_indexes[i++]);
        m_hub.PagesReordered.removeEventListener(m_indexes[i++]);
        m_hub.PageRdfDeleted.removeEventListener(m_indexes[i++]);
        m_hub.PageRdfAdded.removeEventListener(m_indexes[i++]);
        m_hub.AddPageGroup.removeEventListener(m_indexes[i++]);
        m_hub.DeletePageGroup.removeEventListener(m_indexes[i++]);
        m_hub.ReorderPageGroup.removeEventListener(m_indexes[i++]);
        m_hub.GroupRenamed.removeEventListener(m_indexes[i++]);
        m_hub.MoveMultiplePages.removeEventListener(m_indexes[i++]);
        m_hub.CurrentPageChanging.removeEventListener(m_indexes[i++]);
        m_hub.CurrentPageChanged.removeEventListener(m_indexes[i++]);
        m_hub.AddCurrentVote.removeEventListener(m_indexes[i++]);
        m_hub.FinishVoting.removeEventListener(m_indexes[i++]);
        m_hub.DeleteMultiplePages.removeEventListener(m_indexes[i++]);
    }
    // A copy would remove the same indexes a second time, while the registered listeners would
    // still write to the first object.
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<std::string> lines;
    // Empties the text only; the subscriptions stay, so logging goes on.
    void Clear() { lines.clear(); }

private:
    static constexpr ListenerPriority::PriorityValue kPriority = ListenerPriority::PRIORITY_DEFAULT;
    void Add(std::string line) { lines.push_back(std::move(line)); }

    CScrivletNotifier& m_hub;
    // The values returned by addEventListener, in order of subscription.
    std::vector<int> m_indexes;
};

// A lesson on a recording host. Build() makes groups of the given sizes
// through the models alone, so the controllers under test start from a
// known order; the event log and the host's calls start empty after it.
struct ListLesson {
    // Declared first: its address goes into MakeTestLesson, and as members are destroyed in
    // reverse order it is still there when the lesson drops its document.
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson(&host);
    // Needs the document above it for its notifier, and is destroyed before that pointer is
    // released, so unsubscribing still finds the hub.
    EventLog log { *document->GetNotifier() };
    // Ids in order of creation. Neither vector follows later moves or deletions, so an index keeps
    // naming the same group or page throughout a test.
    std::vector<tagGROUPID> groups;
    std::vector<PAGE_ID> pages; // lesson order

    CPageListModel& PageList()
    {
        // Requires the document's page list model to be a CPageListModel, since the cast gives an
        // empty pointer for another type and the result is dereferenced at once.
        return *boost::dynamic_pointer_cast<CPageListModel>(document->GetPageListModel());
    }
    IGroupListModel& GroupList() { return *document->GetGroupListModel(); }
    IPageListController& Pages() { return *document->GetPageListController(); }
    CPageListController& RawPages() { return *document->GetRawPageListController(); }
    IGroupListController& Groups() { return *document->GetGroupListController(); }

    // Build({2, 0, 1}) makes three groups and three pages: pages[0] and pages[1] in groups[0],
    // nothing in groups[1], pages[2] in groups[2]. A second call adds to both vectors, so the
    // indexes continue from the first.
    void Build(std::initializer_list<int> sizes)
    {
        for (int size : sizes) {
            const tagGROUPID group = GroupList().AddGroup(0xFFFFFFFFu);
            groups.push_back(group);
            for (int i = 0; i < size; ++i) {
                const PAGE_ID page = PageList().AddPage(0xFFFFFFFFu);
                // The page has to exist in the page list first, as the group is given the id that
                // AddPage returned.
                GroupList().GetGroup(group)->AddPage(page, 0xFFFFFFFFu);
                pages.push_back(page);
            }
        }
        // Comes before the two clears, so events or host calls it may cause are dropped with those
        // of the building.
        GroupList().RefreshAllGroups();
        log.Clear();
        host.ClearCalls();
    }
    // A page in the page list and in no group.
    PAGE_ID AddLoosePage()
    {
        // The id is returned but not put into pages, so P() cannot name it; use Text() on the
        // result.
        const PAGE_ID page = PageList().AddPage(0xFFFFFFFFu);
        log.Clear();
        host.ClearCalls();
        return page;
    }

    // An index beyond what Build() made throws std::out_of_range instead of reading past the end.
    std::string P(size_t i) const { return Text(pages.at(i)); }
    std::string G(size_t i) const { return Text(groups.at(i)); }

    // The lesson order, the display order and each listed group's pages,
    // as text.
    std::vector<std::string> LessonOrder()
    {
        CAtlArray<PAGE_ID> ids;
        // Asks the group list, whereas DisplayOrder() asks the page list; comparing both shows
        // whether a change reached the two models.
        GroupList().GetAllGroups()->GetPageIDs(ids);
        return Names(ids);
    }
    std::vector<std::string> DisplayOrder()
    {
        CAtlArray<PAGE_ID> ids;
        PageList().GetPageIDs(ids);
        return Names(ids);
    }
    std::vector<std::string> GroupPages(const tagGROUPID& group)
    {
        CAtlArray<PAGE_ID> ids;
        GroupList().GetGroup(group)->GetPageIDs(ids);
        return Names(ids);
    }
    std::vector<std::string> GroupOrder()
    {
        CAtlArray<tagGROUPID> ids;
        GroupList().GetGroupIDs(ids);
        std::vector<std::string> out;
        for (size_t i = 0; i < ids.GetCount(); ++i)
            out.push_back(Text(ids[i]));
        return out;
    }
    // The pages the host was told to show, in order.
    std::vector<std::string> MadeCurrent() const
    {
        std::vector<std::string> out;
        // Covers the calls since the last ClearCalls(). Other operations are skipped, and a page
        // shown twice is listed twice.
        for (const auto& call : host.Calls()) {
            if (call.operation == "SetCurrentPage")
                out.push_back(Text(call.arguments.at(0)));
        }
        return out;
    }

    // Keeps order and duplicates, so a page listed twice by mistake shows up in a comparison; an
    // empty array gives an empty vector.
    static std::vector<std::string> Names(const CAtlArray<PAGE_ID>& ids)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < ids.GetCount(); ++i)
            out.push_back(Text(ids[i]));
        return out;
    }
};

} // namespace pagelisttest
