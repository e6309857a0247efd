// Notification subscriptions on a clock the tests set: replacing and
// removing, polling, the 480-second lapse, tags that name no element, and a
// pushed subscription posting its queue to python3's http.server over an
// outgoing connection.

#include "FreshProcess.h"
#include "GermanProcessLocale.h"
#include "HeapInUse.h"
#include "HttpTestSupport.h"
#include "PeakResident.h"
#include "PythonHttpServer.h"

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/Subscription.h"
#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

using namespace Voxtal;
using namespace voxtaltest;

namespace {

// The seconds the test clock shows. Atomic because the clock function reads it from whichever
// thread calls it, and some tests poll and notify from several.
std::atomic<std::int64_t> now { 1000 };

// Gives each test a clock that stands at 1000 until the test moves it, and three elements named a,
// b and c, so an expected answer can be spelled as a short list of names.
class Subscriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is global, so it still holds whatever time the previous test moved it to.
        now = 1000;
        Subscription::SetClock([] { return now.load(); });
        source = XmlSchema::NewDoc(u"<events><a n='1'/><b n='2'/><c n='3'/></events>");
        ASSERT_TRUE(source);
        three = XmlSchema::GetAllChildElements(XmlSchema::DocumentElement(source));
        ASSERT_EQ(3, *three.Count);
    }
    // The clock is set for the whole class, so the test's function would otherwise stay in force
    // for later tests.
    void TearDown() override { Subscription::SetClock(nullptr); }

    // A poll is just an empty message; RespondWithXml puts either a document or an error status
    // into it.
    static MessagePtr Poll() { return MessagePtr(new Message); }
    // The names of the answer's root and its children, "root(a,b)".
    static std::string Answer(const MessagePtr& message)
    {
        // A refused poll has no document, so each link is checked before the next is followed. The
        // marker keeps that case apart from an answer with an empty queue, which reads
        // "voxtal:note()".
        if (!message->Response || !message->Response->Content || !message->Response->Content->Document)
            return "<none>";
        xercesc::DOMElement* root = XmlSchema::DocumentElement(message->Response->Content->Document);
        std::string text = Utf8(StringBuffer(root->getTagName())) + "(";
        XmlElementList children = XmlSchema::GetAllChildElements(root);
        for (int i = 0; i < *children.Count; ++i)
            text += (i ? "," : "") + Utf8(StringBuffer(children[i]->getTagName()));
        return text + ")";
    }
    // Lists the entries by index, which is the order in which they were added, with a renewed one
    // at the end.
    static std::string Keys(const Subscription::Collection& collection)
    {
        std::string keys;
        for (int i = 0; i < collection.Count; ++i)
            keys += (i ? " " : "") + Utf8(*collection[i]->Subscriber) + "/" + Utf8(*collection[i]->Tag);
        return keys;
    }

    // Owns the elements listed in three, so it has to live as long as that list is used.
    XmlSchema::Doc source;
    XmlElementList three;
};

TEST_F(Subscriptions, AddReplacesAndRemoveMatchesExactly)
{
    Subscription::Collection collection;
    collection.Add(Subscription(u"A", u"T1", u"d"));
    collection.Add(Subscription(u"B", u"T1", u"d"));
    collection.Add(Subscription(u"A", u"T2", u"d"));
    // The same subscriber and tag as the first entry, so this replaces it. The new entry goes to
    // the end and brings its own data, and the count stays at 3.
    collection.Add(Subscription(u"A", u"T1", u"renewed"));
    EXPECT_EQ("B/T1 A/T2 A/T1", Keys(collection));
    EXPECT_EQ("renewed", Utf8(collection[2]->Data));
    // An index equal to the count gives null, not an error.
    EXPECT_EQ(nullptr, collection[3]);

    // Taken before the removals, so it must still hold all three entries when they are gone from
    // the original.
    Subscription::Collection copy(collection);
    // Subscriber names match by exact case, so "a" removes nothing. The removal of "t1" below
    // shows the same for tags.
    collection.Remove(u"a");
    EXPECT_EQ("B/T1 A/T2 A/T1", Keys(collection));
    collection.Remove(u"A");
    EXPECT_EQ("B/T1", Keys(collection));
    copy.Remove(u"B", u"t1");
    copy.Remove(u"B", u"T1");
    EXPECT_EQ("A/T2 A/T1", Keys(copy));
    copy.Clear();
    EXPECT_EQ(0, copy.Count);
}

// Random adds, renewals and removals against a list kept by hand: the
// look-ups, the gaps removals leave and their closing must keep every
// subscription findable, once, in the order added. Whole listings are taken
// only now and then, since each closes the gaps.
TEST_F(Subscriptions, ManyAddsRenewalsAndRemovalsKeepTheOrderOfAList)
{
    struct Entry {
        std::string subscriber, tag, data;
    };
    // The reference the collection is compared with: a plain vector in the order of adding, where
    // a renewal is an erase followed by a push to the end.
    std::vector<Entry> model;
    auto modelFind = [&model](const std::string& subscriber, const std::string& tag) {
        return std::find_if(model.begin(), model.end(),
            [&](const Entry& e) { return e.subscriber == subscriber && e.tag == tag; });
    };
    auto listing = [](const Subscription::Collection& collection) {
        std::string text;
        for (int i = 0; i < collection.Count; ++i)
            text += Utf8(*collection[i]->Subscriber) + "/" + Utf8(*collection[i]->Tag) + "="
                + Utf8(collection[i]->Data) + " ";
        return text;
    };
    auto modelListing = [&model] {
        std::string text;
        for (const Entry& e : model)
            text += e.subscriber + "/" + e.tag + "=" + e.data + " ";
        return text;
    };
    Subscription::Collection collection;
    // High enough that no add is refused. Two first letters, 2000 numbers and 3 tags make at most
    // 12000 different entries.
    collection.SetMaxCount(100000);
    // A fixed seed makes each run take the same steps, so a step number in a failure can be
    // reproduced.
    unsigned seed = 12345;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after very few steps, so they are shifted
        // away before the remainder is taken.
        return (seed >> 8) % bound;
    };
    const char* const tags[] = { "voxtal:note", "voxtal:vote", "note" };
    for (int step = 0; step < 24000; ++step) {
        // Few subscribers early, then many: the table grows, and later
        // removals empty long runs of it.
        const unsigned range = step < 8000 ? 300 : 2000;
        // Names come with a small and a capital letter, so s7 and S7 are different subscribers and
        // a look-up that ignored case would soon differ from the model.
        const std::string subscriber = (next(2) ? "s" : "S") + std::to_string(next(range));
        const std::string tag = tags[next(3)];
        const unsigned what = next(100);
        // Of 100 draws, 55 add or renew, 40 remove one tag, 4 remove a subscriber with all its
        // tags, and 1 replaces the collection by a copy of itself.
        if (what < 55) {
            const std::string data = std::to_string(step);
            // The three texts are temporaries that end with this statement, so the later listings
            // match only if the collection keeps its own copies.
            ASSERT_TRUE(collection.Add(Subscription(Text(subscriber).getTerminatedBuffer(),
                Text(tag).getTerminatedBuffer(), Text(data).getTerminatedBuffer())));
            const auto found = modelFind(subscriber, tag);
            if (found != model.end())
                model.erase(found);
            model.push_back({ subscriber, tag, data });
        } else if (what < 95) {
            collection.Remove(Text(subscriber).getTerminatedBuffer(), Text(tag).getTerminatedBuffer());
            const auto found = modelFind(subscriber, tag);
            if (found != model.end())
                model.erase(found);
        } else if (what < 99) {
            collection.Remove(Text(subscriber).getTerminatedBuffer());
            model.erase(std::remove_if(model.begin(), model.end(),
                            [&](const Entry& e) { return e.subscriber == subscriber; }),
                model.end());
        } else {
            // The steps that follow work on the copy, so its look-ups have to be as complete as
            // those of the original.
            collection = Subscription::Collection(collection);
        }
        ASSERT_EQ(static_cast<int>(model.size()), collection.Count) << "step " << step;
        // True at step 0 and then at every multiple of 3999, the last being 23994, so there are
        // seven listings in the loop. The count is compared at each step.
        if (step % 3999 == 0) {
            ASSERT_EQ(modelListing(), listing(collection)) << "step " << step;
        }
    }
    EXPECT_EQ(modelListing(), listing(collection));
    // Every one left is found by its poll, and only it.
    for (const Entry& e : model) {
        MessagePtr poll = Poll();
        collection.RespondWithXml(
            Text(e.subscriber).getTerminatedBuffer(), Text(e.tag).getTerminatedBuffer(), poll);
        // Status 400 is how a poll reports that no subscription matches.
        ASSERT_NE(400, poll->Status) << e.subscriber << "/" << e.tag;
    }
    // The tag is none of the three used above, so there must be no match whatever is left in the
    // collection.
    MessagePtr none = Poll();
    collection.RespondWithXml(u"s1", u"voxtal:none", none);
    EXPECT_EQ(400, none->Status);
}

TEST_F(Subscriptions, APolledSubscriptionLapsesAfter480Seconds)
{
    Subscription::Collection collection;
    // Without an address and a connection to post to, a subscription is a polled one.
    collection.Add(Subscription(u"A", u"voxtal:note", nullptr));
    EXPECT_TRUE((*collection[0]).Polled);
    EXPECT_EQ(1000, collection[0]->Created);
    // Exactly 480 seconds after the creation at 1000 the entry still stands; at 1481 it is too
    // old. Notify itself removes it, so no separate clean-up call is needed.
    now = 1480;
    collection.Notify(three[0]);
    ASSERT_EQ(1, collection.Count);
    now = 1481;
    collection.Notify(three[1]);
    EXPECT_EQ(0, collection.Count);

    // Renewed by adding it again.
    collection.Add(Subscription(u"A", u"voxtal:note", nullptr));
    // The renewed entry was created at 1481 and is 419 seconds old now. Counted from 1000 it would
    // have lapsed long ago.
    now = 1900;
    XmlElementList none;
    // An empty list brings nothing to queue, but the call still looks at the entry's age.
    collection.Notify(none);
    EXPECT_EQ(1, collection.Count);
}

TEST_F(Subscriptions, PollsDeliverTheQueueOnce)
{
    Subscription::Collection collection;
    collection.Add(Subscription(u"A", u"voxtal:note", nullptr));
    MessagePtr empty = Poll();
    collection.RespondWithXml(u"A", u"voxtal:note", empty);
    EXPECT_EQ("voxtal:note()", Answer(empty));

    // A list contributes its first element only, here a; the call with a single element then adds
    // c. So the answer is (a,c), without b.
    collection.Notify(three);
    collection.Notify(three[2]);
    MessagePtr full = Poll();
    collection.RespondWithXml(u"A", u"voxtal:note", full);
    EXPECT_EQ("voxtal:note(a,c)", Answer(full));
    // The poll before took the queue with it, so this one finds the subscription but nothing to
    // deliver.
    MessagePtr again = Poll();
    collection.RespondWithXml(u"A", u"voxtal:note", again);
    EXPECT_EQ("voxtal:note()", Answer(again));

    // The subscriber is known, but the tag has to match too. The refusal carries a text and no
    // document.
    MessagePtr otherTag = Poll();
    collection.RespondWithXml(u"A", u"voxtal:other", otherTag);
    EXPECT_EQ(400, otherTag->Status);
    EXPECT_EQ("No notification subscription with a matching tag found.", Utf8(otherTag->StatusText));
    EXPECT_EQ("<none>", Answer(otherTag));
}

// Handlers on several daemon threads poll, notify and subscribe at once.
// Each poll gets a document, and every notification reaches one poll or is
// counted as dropped.
TEST_F(Subscriptions, PollsFromSeveralThreadsAtOnceLoseAndRepeatNothing)
{
    Subscription::Collection collection;
    collection.Add(Subscription(u"teacher", u"voxtal:note", nullptr));
    constexpr int kPollers = 4, kPolls = 3000, kNotes = 6000;
    std::atomic<long> delivered { 0 }, dropped { 0 }, refused { 0 };
    std::atomic<bool> notifying { true };
    // Sorts each answer into one of three counters. The children of the root are what was
    // delivered, and the dropped attribute says how many were lost before this poll; when it is
    // absent the default "0" is added. The counters are atomic because all pollers use this
    // function.
    auto take = [&](const MessagePtr& poll) {
        if (poll->Status == 400 || !poll->Response || !poll->Response->Content
            || !poll->Response->Content->Document) {
            ++refused;
            return;
        }
        // The children are counted while other threads go on notifying, so the answer must no
        // longer be the document that new notifications are added to.
        xercesc::DOMElement* root = XmlSchema::DocumentElement(poll->Response->Content->Document);
        delivered += static_cast<long>(root->getChildElementCount());
        dropped += std::stol(Utf8(XmlSchema::GetAttribute(root, u"dropped", nullptr, u"0")));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kPollers; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPolls; ++i) {
                MessagePtr poll = Poll();
                collection.RespondWithXml(u"teacher", u"voxtal:note", poll);
                take(poll);
            }
        });
    // Other subscribers come and go, moving the entries the lookups find.
    threads.emplace_back([&] {
        // Goes round 50 names and removes the one just added in every third round. The teacher's
        // entry is never touched, only the entries around it, so the pollers' subscription must
        // stay findable throughout.
        for (int i = 0; notifying; ++i) {
            const StringBuffer name = Text("s" + std::to_string(i % 50));
            // Points into name, which lives to the end of the round and so outlasts both calls.
            const char16_t* const subscriber = name;
            collection.Add(Subscription(subscriber, u"voxtal:note", nullptr));
            if (i % 3 == 0)
                collection.Remove(subscriber);
        }
    });
    {
        XmlSchema::Doc vote = XmlSchema::NewDoc(u"<vote/>");
        xercesc::DOMElement* element = XmlSchema::DocumentElement(vote);
        for (int i = 0; i < kNotes; ++i)
            collection.Notify(element);
        // Ends the loop of the subscribing thread. Without it the join below would wait for ever.
        notifying = false;
    }
    for (std::thread& thread : threads)
        thread.join();
    // The pollers do a fixed number of polls and may finish before the last notification, so one
    // more poll collects what is still queued.
    MessagePtr last = Poll();
    collection.RespondWithXml(u"teacher", u"voxtal:note", last);
    take(last);
    EXPECT_EQ(0, refused.load()) << "polls answered 400";
    // One lost notification would make the sum smaller than 6000, and one delivered twice would
    // make it larger.
    EXPECT_EQ(kNotes, delivered + dropped) << delivered << " delivered, " << dropped << " dropped";
}

TEST_F(Subscriptions, ATagThatNamesNoElementMakesNoDocumentAndThrowsNothing)
{
    // None of these can name an element: a blank inside, a prefix bound to nothing, a digit in
    // front, and no name at all.
    for (const char16_t* tag : { u"a b", u"nobody:note", u"1st", u"" }) {
        const std::string name = Utf8(tag);
        Subscription::Collection collection;
        collection.Add(Subscription(u"A", tag, nullptr));
        MessagePtr poll = Poll();
        EXPECT_NO_THROW(collection.RespondWithXml(u"A", tag, poll)) << name;
        EXPECT_EQ(400, poll->Status) << name;
        EXPECT_EQ("<none>", Answer(poll)) << name;
        // The entry is still there after the failed poll. The next notification finds that it
        // cannot be queued and removes the subscription.
        EXPECT_NO_THROW(collection.Notify(three[0])) << name;
        EXPECT_EQ(0, collection.Count) << name << ": a subscription that can deliver nothing is finished";
    }
    // A null element changes nothing.
    Subscription polled(u"A", u"note", nullptr);
    // Used here without a collection. The call returns true, and the poll after it shows that the
    // queue stayed empty and usable.
    EXPECT_TRUE(polled.Notify(static_cast<xercesc::DOMElement*>(nullptr)));
    MessagePtr poll = Poll();
    polled.RespondWithXml(poll);
    EXPECT_EQ("note()", Answer(poll));
}

TEST_F(Subscriptions, StopWithoutAbortEmptiesTheServersSubscriptions)
{
    boost::shared_ptr<Server> server(new Server(true, nullptr, nullptr));
    // Port 0 lets the system pick a free one, so the test does not collide with another server.
    server->Start(u"http://127.0.0.1:0/", false);
    // The test is about stopping a running server, so it waits for the start to finish first.
    ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
    server->Subscriptions.Add(Subscription(u"A", u"note", nullptr));
    server->Stop(1);
    // Read straight after Stop, so the subscriptions must be gone by the time that call returns.
    EXPECT_EQ(0, server->Subscriptions.Count);
}

// A notification of about a hundred bytes, as a response system sends.
XmlSchema::Doc Vote()
{
    return XmlSchema::NewDoc(
        u"<vote student='s-0042' question='q-17' at='2024-05-02T10:31:07'><choice>B</choice></vote>");
}

TEST_F(Subscriptions, ASubscriberThatNeverPollsHoldsABoundedQueue)
{
    // A process of its own keeps the heap of earlier tests out of the figure. It sets its own
    // clock, which stands still, so the subscription cannot lapse during the 100000 notifications.
    // The min keeps the unsigned difference from wrapping if the heap has shrunk. The limit is 4
    // MB, and the queue must hold exactly its default maximum, so it is neither unbounded nor cut
    // too short.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        Subscription::SetClock([] { return std::int64_t(1000); });
        XmlSchema::Doc vote = Vote();
        xercesc::DOMElement* element = XmlSchema::DocumentElement(vote);
        Subscription::Collection collection;
        collection.Add(Subscription(u"A", u"voxtal:note", nullptr));
        // What the heap holds, not the peak: a full queue moves to new
        // documents and frees the old, which a sanitizer keeps in
        // quarantine for a while.
        const size_t before = mosaiq::test::heapInUse();
        for (int i = 0; i < 100000; ++i)
            collection.Notify(element);
        const size_t held = mosaiq::test::heapInUse() - std::min(before, mosaiq::test::heapInUse());
        // Without a bound the queue held about 80 MB.
        EXPECT_LT(held, size_t(4) << 20) << "the queue holds " << held << " bytes";
        ASSERT_EQ(1, collection.Count);
        EXPECT_EQ(Subscription::DefaultMaxQueued,
            static_cast<int>(XmlSchema::DocumentElement(collection[0]->Queue)->getChildElementCount()));
    });
}

TEST_F(Subscriptions, TenThousandSubscribersCannotRunTheServerUp)
{
    // VmHWM is the highest resident size the process ever had and does not fall again, so earlier
    // tests in the same process would spoil it. Both figures are in kB, which makes the limit 64
    // MB, raised by a factor for sanitizer builds. Each add beyond the default maximum returns
    // false and is counted, so accepted and refused together make 10000.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        Subscription::SetClock([] { return std::int64_t(1000); });
        XmlSchema::Doc vote = Vote();
        xercesc::DOMElement* element = XmlSchema::DocumentElement(vote);
        Subscription::Collection collection;
        const long before = StatusKilobytes("VmRSS");
        int refused = 0;
        for (int i = 0; i < 10000; ++i)
            refused += collection.Add(Subscription(
                           Text("s" + std::to_string(i)).getTerminatedBuffer(), u"voxtal:note", nullptr))
                ? 0
                : 1;
        for (int i = 0; i < 100; ++i)
            collection.Notify(element);
        const long peak = StatusKilobytes("VmHWM");
        // Without bounds: about 900 MB.
        EXPECT_LT(peak - before, 64 * 1024 * mosaiq::test::kSanitizedMemoryFactor)
            << "grew from " << before << " kB to a peak of " << peak << " kB";
        EXPECT_EQ(Subscription::Collection::DefaultMaxCount, collection.Count);
        EXPECT_EQ(10000 - Subscription::Collection::DefaultMaxCount, refused);
        // The first ones stay; the refused ones were never added.
        EXPECT_EQ("s0", Utf8(*collection[0]->Subscriber));
    });
}

TEST_F(Subscriptions, AFullQueueDropsItsOldestAndThePollSaysHowMany)
{
    Subscription::Collection collection;
    collection.SetMaxQueued(3);
    collection.Add(Subscription(u"A", u"voxtal:note", nullptr));
    // Two rounds and the extra a below make seven notifications, a b c a b c a, for a queue of
    // three. The newest three, b c a, stay, and the other four are counted as dropped.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i)
            collection.Notify(three[i]);
    collection.Notify(three[0]);
    MessagePtr poll = Poll();
    collection.RespondWithXml(u"A", u"voxtal:note", poll);
    EXPECT_EQ("voxtal:note(b,c,a)", Answer(poll));
    xercesc::DOMElement* root = XmlSchema::DocumentElement(poll->Response->Content->Document);
    EXPECT_EQ("4", Utf8(XmlSchema::GetAttribute(root, u"dropped", nullptr, u"")));
    // Counted again from the poll on.
    collection.Notify(three[1]);
    // Nothing was lost since the last poll, so the attribute is left out altogether and not
    // written as 0.
    MessagePtr next = Poll();
    collection.RespondWithXml(u"A", u"voxtal:note", next);
    EXPECT_EQ("voxtal:note(b)", Answer(next));
    EXPECT_FALSE(XmlSchema::HasAttribute(
        XmlSchema::DocumentElement(next->Response->Content->Document), u"dropped", nullptr));

    // The count is a plain number under a decimal-comma locale too.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    ASSERT_TRUE(german.available()) << "de_DE.UTF-8 is not installed";
    // 1237 notifications less the 3 kept leave 1234 dropped. Four digits matter here, because a
    // number written with the locale's grouping would read 1.234. The last three indexes, 1234 to
    // 1236, leave remainders 1, 2 and 0, hence b, c, a.
    for (int i = 0; i < 1237; ++i)
        collection.Notify(three[i % 3]);
    MessagePtr many = Poll();
    collection.RespondWithXml(u"A", u"voxtal:note", many);
    EXPECT_EQ("voxtal:note(b,c,a)", Answer(many));
    EXPECT_EQ("1234",
        Utf8(XmlSchema::GetAttribute(
            XmlSchema::DocumentElement(many->Response->Content->Document), u"dropped", nullptr, u"")));

    // A pushed subscription's queue, waiting for its flush, keeps the bound too.
    ClientPtr none(new Client(true, nullptr, nullptr));
    // The client was never connected, and no empty list is passed to flush, so the queue is not
    // sent and can be counted. Elements are passed in lists because a list is queued, whereas a
    // single element goes out at once.
    Subscription pushed(u"B", u"voxtal:note", nullptr, u"http://127.0.0.1:9/hook", none);
    pushed.MaxQueued = 2;
    for (int i = 0; i < 3; ++i) {
        XmlElementList item;
        item.Add(three[i]);
        pushed.Notify(item);
    }
    EXPECT_EQ(2u, XmlSchema::DocumentElement(pushed.Queue)->getChildElementCount());
}

TEST_F(Subscriptions, AFullCollectionMakesRoomOnlyFromLapsedSubscriptions)
{
    Subscription::Collection collection;
    // Room for two entries, so the third add has to find a lapsed one or be refused.
    collection.SetMaxCount(2);
    EXPECT_TRUE(collection.Add(Subscription(u"A", u"note", nullptr)));
    now = 1200;
    EXPECT_TRUE(collection.Add(Subscription(u"B", u"note", nullptr)));
    // A is 200 seconds old and B is new, so nothing has lapsed. The refusal leaves both entries as
    // they were.
    EXPECT_FALSE(collection.Add(Subscription(u"C", u"note", nullptr)));
    EXPECT_EQ("A/note B/note", Keys(collection));
    // Renewing one that is there takes no more room.
    now = 1300;
    // Replaces the entry at a full count without needing a free place. It moves A behind B and
    // starts its 480 seconds again at 1300.
    EXPECT_TRUE(collection.Add(Subscription(u"A", u"note", u"again")));
    EXPECT_EQ("B/note A/note", Keys(collection));
    // B, created at 1200, is now 481 seconds old and gives up its place. A is only 381 seconds old
    // thanks to its renewal; without it A would have gone too.
    now = 1681;
    EXPECT_TRUE(collection.Add(Subscription(u"C", u"note", nullptr)));
    EXPECT_EQ("A/note C/note", Keys(collection)) << "B lapsed at 1680";
}

// Prints the path and the body, without blanks, of each POST.
const char* kRecorder = R"PY(
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        print(self.path + " " + body.decode().replace("\n", "").replace(" ", ""), flush=True)
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()
)PY";

TEST_F(Subscriptions, APushedSubscriptionPostsItsQueueAndEndsWithItsConnection)
{
    PeerProcess peer;
    int port = 0;
    // Starts the recorder and fills in the port it listens on, which the addresses below are built
    // from.
    ASSERT_TRUE(StartPythonPeer(peer, TempDir() + "/recorder.py", PythonHttpScript("", kRecorder), port));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    ClientPtr connection(new Client(true, nullptr, nullptr));
    connection->Connect(StringBuffer((base + "/").c_str()));
    // The subscription posts over this connection, so it has to be up before anything is notified.
    ASSERT_EQ(ClientStates::Connected, connection->BlockUntil(ClientStates::Connected, 20));

    Subscription::Collection collection;
    // An address together with a connection makes this a pushed subscription. The path /hook
    // differs from the one used to connect, so the recorder's line shows which of the two the post
    // went to.
    collection.Add(
        Subscription(u"A", u"voxtal:note", nullptr, StringBuffer((base + "/hook").c_str()), connection));
    EXPECT_FALSE(collection[0]->Polled);
    // A list only queues on a pushed subscription, and again only its first element: a from this
    // one, b from the next.
    collection.Notify(three);
    XmlElementList second;
    second.Add(three[1]);
    collection.Notify(second);
    // An empty list is the signal to send. The queue is posted as one document and is null
    // afterwards.
    XmlElementList flush;
    collection.Notify(flush);
    EXPECT_FALSE(collection[0]->Queue);
    // The recorder prints a line only once a post has arrived in full.
    const std::string line = peer.ReadLine();
    EXPECT_NE(std::string::npos, line.find("/hook ")) << line;
    // The recorder removes blanks, so names and attributes run together, and the quotes come back
    // double although the source used single ones. c is missing because only the first element of
    // the list was queued.
    EXPECT_NE(std::string::npos,
        line.find("<voxtal:notexmlns:voxtal=\"http://orvan.example/2008/voxtal/\"><an=\"1\"/><bn=\"2\"/></"
                  "voxtal:note>"))
        << line;

    // A poll of a pushed subscription gets an empty document.
    MessagePtr poll = Poll();
    // What is queued here leaves by post, so a poll is answered but gets nothing.
    collection.RespondWithXml(u"A", u"voxtal:note", poll);
    EXPECT_EQ("voxtal:note()", Answer(poll));

    // One element goes at once, alone.
    collection.Notify(three[2]);
    const std::string single = peer.ReadLine();
    EXPECT_NE(std::string::npos, single.find("<cn=\"3\"/></voxtal:note>")) << single;

    // The subscription must not outlive its connection. After the abort and the release of the
    // test's own reference, the next notification finds no usable connection and removes the
    // entry. The clock still shows 1000, so it cannot have lapsed by age.
    connection->Abort(false);
    connection.reset();
    collection.Notify(three[0]);
    EXPECT_EQ(0, collection.Count);
}

} // namespace
