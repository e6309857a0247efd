// Batching of selection changes, and listeners that come and go with their
// owners. Only the hub's own header is included: a lesson component that
// listens to page and attachment events needs nothing else.

#include "CScrivletNotifier.h"

#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Guard = CScrivletNotifier::CAutoBatchSelectionChangedEvents;

PAGE_ID Page(char name)
{
    const wchar_t text[] = { wchar_t(name), 0 };
    return PAGE_ID(text);
}

char Name(const PAGE_ID& page)
{
    return char(page.GetText()[0]);
}

std::string Names(const std::set<PAGE_ID>& pages)
{
    std::string names;
    for (const PAGE_ID& page : pages)
        names += Name(page);
    return names;
}

enum class Op {
    Report, // NotifySelectionChanged(page)
    Open, // a guard on the hub
    OpenNull, // a guard without a hub
    Release, // dispatch() of the newest guard, which stays
    Close, // destruction of the newest guard
    Dispatch, // DispatchBatchedSelectionChanges()
};

// After each step: the pages fired so far, the open batches and the pages
// pending. A step marked throws must let the listener's exception out.
struct Step {
    Op op;
    char page;
    const char* fired;
    int batches;
    const char* pending;
    bool throws = false;
};

// How the listener answers a page: report another page (under a guard of
// its own when guarded), or throw.
struct Reaction {
    char heard;
    char reported;
    bool guarded;
    bool throws;
};

struct Scenario {
    const char* name;
    std::vector<Reaction> reactions;
    std::vector<Step> steps;
};

const Scenario scenarios[] = {
    { "no guard fires at once", {},
        { { Op::Report, 'B', "B", 0, "" }, { Op::Report, 'B', "BB", 0, "" },
            { Op::Dispatch, 0, "BB", 0, "" } } },
    { "a guard collects pages and fires each once in identifier order", {},
        { { Op::Open, 0, "", 1, "" }, { Op::Report, 'B', "", 1, "B" }, { Op::Report, 'A', "", 1, "AB" },
            { Op::Report, 'B', "", 1, "AB" }, { Op::Close, 0, "AB", 0, "" } } },
    { "only the outer guard of nested ones fires", {},
        { { Op::Open, 0, "", 1, "" }, { Op::Report, 'B', "", 1, "B" }, { Op::Open, 0, "", 2, "B" },
            { Op::Report, 'A', "", 2, "AB" }, { Op::Close, 0, "", 1, "AB" }, { Op::Report, 'B', "", 1, "AB" },
            { Op::Close, 0, "AB", 0, "" } } },
    { "dispatch() fires, the destructor then does nothing", {},
        { { Op::Open, 0, "", 1, "" }, { Op::Report, 'A', "", 1, "A" }, { Op::Release, 0, "A", 0, "" },
            { Op::Release, 0, "A", 0, "" }, { Op::Report, 'B', "AB", 0, "" },
            { Op::Close, 0, "AB", 0, "" } } },
    { "a guard released twice counts once", {},
        { { Op::Open, 0, "", 1, "" }, { Op::Open, 0, "", 2, "" }, { Op::Report, 'A', "", 2, "A" },
            { Op::Release, 0, "", 1, "A" }, { Op::Release, 0, "", 1, "A" }, { Op::Close, 0, "", 1, "A" },
            { Op::Close, 0, "A", 0, "" } } },
    { "a guard without a hub changes nothing", {},
        { { Op::OpenNull, 0, "", 0, "" }, { Op::Report, 'A', "A", 0, "" }, { Op::Release, 0, "A", 0, "" },
            { Op::Release, 0, "A", 0, "" }, { Op::Close, 0, "A", 0, "" } } },
    { "a guard without a hub inside a real one", {},
        { { Op::Open, 0, "", 1, "" }, { Op::OpenNull, 0, "", 1, "" }, { Op::Report, 'A', "", 1, "A" },
            { Op::Close, 0, "", 1, "A" }, { Op::Close, 0, "A", 0, "" } } },
    { "dispatching while batching leaves the pages pending", {},
        { { Op::Dispatch, 0, "", 0, "" }, { Op::Open, 0, "", 1, "" }, { Op::Report, 'A', "", 1, "A" },
            { Op::Dispatch, 0, "", 1, "A" }, { Op::Close, 0, "A", 0, "" },
            { Op::Dispatch, 0, "A", 0, "" } } },
    { "a page reported by a listener fires inside the dispatch", { { 'A', 'C', false, false } },
        { { Op::Open, 0, "", 1, "" }, { Op::Report, 'A', "", 1, "A" }, { Op::Report, 'B', "", 1, "AB" },
            { Op::Close, 0, "ACB", 0, "" } } },
    { "a page a listener reports under its own guard fires at its release", { { 'A', 'C', true, false } },
        { { Op::Open, 0, "", 1, "" }, { Op::Report, 'B', "", 1, "B" }, { Op::Report, 'A', "", 1, "AB" },
            { Op::Close, 0, "ACB", 0, "" } } },
    { "a throwing listener ends the dispatch through the destructor", { { 'A', 0, false, true } },
        { { Op::Open, 0, "", 1, "" }, { Op::Report, 'B', "", 1, "B" }, { Op::Report, 'A', "", 1, "AB" },
            { Op::Close, 0, "A", 0, "", true }, { Op::Report, 'C', "AC", 0, "" } } },
    { "a throwing listener ends the dispatch through dispatch()", { { 'A', 0, false, true } },
        { { Op::Open, 0, "", 1, "" }, { Op::Report, 'A', "", 1, "A" }, { Op::Report, 'B', "", 1, "AB" },
            { Op::Release, 0, "A", 0, "", true }, { Op::Close, 0, "A", 0, "" },
            { Op::Dispatch, 0, "A", 0, "" } } },
    { "a throwing listener without a guard", { { 'A', 0, false, true } },
        { { Op::Report, 'A', "A", 0, "", true }, { Op::Report, 'B', "AB", 0, "" } } },
};

TEST(CScrivletNotifierTest, BatchesSelectionChangesByTheTable)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        CScrivletNotifier hub;
        std::string fired;
        hub.SelectionChanged += [&](PAGE_ID page) {
            // The pending pages were taken before any listener ran.
            EXPECT_TRUE(hub.GetPendingSelectionChanges().empty());
            fired += Name(page);
            for (const Reaction& reaction : scenario.reactions) {
                if (reaction.heard != Name(page))
                    continue;
                if (reaction.throws)
                    throw std::runtime_error("listener failed");
                if (reaction.guarded) {
                    Guard guard(&hub);
                    hub.NotifySelectionChanged(Page(reaction.reported));
                    EXPECT_EQ(std::string(1, reaction.reported), Names(hub.GetPendingSelectionChanges()));
                } else {
                    hub.NotifySelectionChanged(Page(reaction.reported));
                }
            }
        };

        // Held by plain pointers: a guard's destructor may throw, which
        // unique_ptr and optional would turn into the end of the program.
        std::vector<Guard*> guards;
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            auto run = [&] {
                switch (step.op) {
                case Op::Report:
                    hub.NotifySelectionChanged(Page(step.page));
                    break;
                case Op::Open:
                    guards.push_back(new Guard(&hub));
                    break;
                case Op::OpenNull:
                    guards.push_back(new Guard(nullptr));
                    break;
                case Op::Release:
                    guards.back()->dispatch();
                    break;
                case Op::Close: {
                    // Taken off the list first: its destructor may throw.
                    Guard* guard = guards.back();
                    guards.pop_back();
                    delete guard;
                    break;
                }
                case Op::Dispatch:
                    hub.DispatchBatchedSelectionChanges();
                    break;
                }
            };
            if (step.throws)
                EXPECT_THROW(run(), std::runtime_error);
            else
                EXPECT_NO_THROW(run());
            EXPECT_EQ(step.fired, fired);
            EXPECT_EQ(step.batches, hub.GetBatchCount());
            EXPECT_EQ(step.pending, Names(hub.GetPendingSelectionChanges()));
        }
        EXPECT_TRUE(guards.empty());
    }
}

// A guard left by an exception still fires its pages; a listener that fails
// then cannot replace the exception already on its way.
TEST(CScrivletNotifierTest, GuardLeftByAnExceptionKeepsThatException)
{
    CScrivletNotifier hub;
    std::string fired;
    hub.SelectionChanged += [&](PAGE_ID page) {
        fired += Name(page);
        throw std::logic_error("listener failed");
    };
    try {
        Guard guard(&hub);
        hub.NotifySelectionChanged(Page('A'));
        hub.NotifySelectionChanged(Page('B'));
        throw std::runtime_error("edit failed");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("edit failed", error.what());
    }
    EXPECT_EQ("A", fired);
    EXPECT_EQ(0, hub.GetBatchCount());
    EXPECT_TRUE(hub.GetPendingSelectionChanges().empty());
}

TEST(CScrivletNotifierTest, NewHubIsIdle)
{
    CScrivletNotifier hub;
    EXPECT_EQ(0, hub.GetBatchCount());
    EXPECT_TRUE(hub.GetPendingSelectionChanges().empty());
    EXPECT_EQ(-1, hub.SelectionChanged.getLastConnection());
}

// A component of the document: listens from its constructor with priority
// 0, keeps the indexes, and removes exactly those in its destructor.
class Listening {
public:
    Listening(CScrivletNotifier& hub, char name, std::string& log)
        : m_hub(hub)
        , m_name(name)
        , m_log(log)
    {
        using namespace boost::placeholders;
        m_attachmentAdded = m_hub.AttachmentAdded.addEventListener(
            boost::bind(&Listening::OnAttachmentAdded, this, _1, _2), ListenerPriority::PRIORITY_DEFAULT);
        m_currentPageChanged = m_hub.CurrentPageChanged.addEventListener(
            boost::bind(&Listening::OnCurrentPageChanged, this, _1, _2), ListenerPriority::PRIORITY_DEFAULT);
    }
    ~Listening()
    {
        m_hub.AttachmentAdded.removeEventListener(m_attachmentAdded);
        m_hub.CurrentPageChanged.removeEventListener(m_currentPageChanged);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

    int AttachmentAddedIndex() const { return m_attachmentAdded; }

private:
    void OnAttachmentAdded(tagATTACHMENT_ID attachment, POINTER_ID const& pointer)
    {
        m_log += m_name;
        m_log += attachment == L"attachments/a.pdf" && pointer == POINTER_ID() ? "+" : "?";
    }
    void OnCurrentPageChanged(PAGE_ID before, PAGE_ID now)
    {
        m_log += m_name;
        m_log += Name(before);
        m_log += Name(now);
    }

    CScrivletNotifier& m_hub;
    char m_name;
    std::string& m_log;
    int m_attachmentAdded = -1;
    int m_currentPageChanged = -1;
};

// The document's shape: the hub first, then its components in the order in
// which they hear shared events; destroyed the other way round.
struct Document {
    explicit Document(std::string& log)
        : first(hub, '1', log)
    {
        second.emplace(hub, '2', log);
    }
    CScrivletNotifier hub;
    Listening first;
    std::optional<Listening> second;
};

TEST(CScrivletNotifierTest, ComponentsHearInTheOrderTheyWereBuilt)
{
    std::string log;
    {
        Document document(log);
        EXPECT_EQ(0, document.first.AttachmentAddedIndex());
        EXPECT_EQ(1, document.second->AttachmentAddedIndex());

        document.hub.AttachmentAdded(L"attachments/a.pdf", POINTER_ID());
        document.hub.CurrentPageChanged(Page('A'), Page('B'));
        EXPECT_EQ("1+2+1AB2AB", log);

        // A component gone hears nothing more, and its indexes stay used.
        document.second.reset();
        log.clear();
        document.hub.AttachmentAdded(L"attachments/a.pdf", POINTER_ID());
        document.hub.CurrentPageChanged(Page('B'), Page('C'));
        EXPECT_EQ("1+1BC", log);
        EXPECT_EQ(1, document.hub.AttachmentAdded.getLastConnection());

        // Built again later, it hears after those built before it.
        document.second.emplace(document.hub, '3', log);
        log.clear();
        document.hub.CurrentPageChanged(Page('C'), Page('D'));
        EXPECT_EQ("1CD3CD", log);
        EXPECT_EQ(2, document.second->AttachmentAddedIndex());
        log.clear();
    }
    // Components went before the hub, each removing its own listeners.
    EXPECT_EQ("", log);
}

} // namespace
