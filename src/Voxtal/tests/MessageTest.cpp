/*
 * Pins down how a Message moves between its ready states and who hears of it. Open, Reopen, Resend
 * and Drop are called as a user would, while Announce brings about the states that otherwise come
 * from the transport. A change reaches two kinds of listener, the slots on ReadyStateChanged and
 * the threads inside BlockUntil, and the later tests check their order, locking and timeouts.
 * Messages are made through NewMessage, because state changes need a shared owner.
 */
#include "Voxtal/Message.h"

#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Url.h"
#include "Voxtal/XmlSchema.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace Voxtal;
using State = ReadyStates::Enumeration;
using Lock = boost::unique_lock<boost::recursive_mutex>;

namespace {

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

boost::shared_ptr<Message> NewMessage()
{
    return boost::shared_ptr<Message>(new Message);
}

// Announces a state as the daemon does.
void Announce(boost::shared_ptr<Message>& message, State state)
{
    // The call expects the lock to be held and gives it up itself before the slots run, so a slot
    // may use the message freely.
    Lock lock(message->Mutex());
    Message::UnlockAndNotifyReadyStateChanged(nullptr, message, state, lock);
}

// Whether another thread can take the message's lock within two seconds
// (announcing threads hold it only for moments).
bool LockIsFree(const boost::shared_ptr<Message>& message)
{
    // The mutex is recursive: a try on the calling thread would succeed even if that thread held
    // it. Only another thread can tell, and get() waits for its verdict.
    return std::async(std::launch::async, [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            if (message->Mutex().try_lock()) {
                message->Mutex().unlock();
                return true;
            }
            std::this_thread::yield();
        }
        return false;
    }).get();
}

TEST(MessageTest, NewMessage)
{
    const boost::shared_ptr<Message> message = NewMessage();
    // Ready holds both before a message is opened and after it is loaded; in between, when Open or
    // Sent, it is false.
    EXPECT_TRUE(message->Ready());
    // A message that was never opened counts as failed, though its Status is 0.
    EXPECT_TRUE(message->Failure());
    EXPECT_FALSE(message->Success());
    EXPECT_EQ(Methods::GET, message->Method);
    EXPECT_EQ(0, message->Status);
    EXPECT_EQ(ReadyStates::Uninitialized, message->ReadyState);
    EXPECT_FALSE(message->Request);
}

TEST(MessageTest, OpenReopenDrop)
{
    boost::shared_ptr<Message> message = NewMessage();
    std::vector<State> seen;
    // Logs the state at each delivery, so the size of seen counts the changes announced.
    message->ReadyStateChanged.connect([&](boost::shared_ptr<Message>& m) { seen.push_back(m->ReadyState); });

    // Nothing to reopen before the first Open.
    message->Reopen();
    EXPECT_TRUE(seen.empty());

    // Set before Open to show that opening does not clear them.
    message->Status = 404;
    message->DownloadPath = StringBuffer(u"/somewhere");
    message->Open(Methods::POST, u"http://localhost:8080/a?b=1");
    // One call to Open announces exactly one change.
    EXPECT_EQ(std::vector<State>({ ReadyStates::Open }), seen);
    EXPECT_EQ(Methods::POST, message->Method);
    ASSERT_TRUE(message->Url && message->Request && message->Response);
    EXPECT_EQ(404, message->Status); // kept
    EXPECT_EQ("/somewhere", Utf8(message->DownloadPath));
    EXPECT_FALSE(message->Ready());
    EXPECT_FALSE(message->Failure());

    // Open again does not reopen; Drop abandons it.
    message->Reopen();
    EXPECT_EQ(1u, seen.size());
    message->Drop();
    EXPECT_EQ(ReadyStates::Uninitialized, message->ReadyState);
    EXPECT_EQ(2u, seen.size());

    // Reopen: fresh bodies, same method and URL.
    const boost::shared_ptr<Body> oldRequest = message->Request;
    const boost::shared_ptr<Url> url = message->Url;
    message->Reopen();
    EXPECT_EQ(ReadyStates::Open, message->ReadyState);
    // oldRequest still holds the earlier body, so a new one cannot turn up at the same address and
    // the comparison is sound.
    EXPECT_NE(oldRequest, message->Request);
    EXPECT_EQ(url, message->Url);

    // Drop changes nothing once sent or loaded.
    for (State state : { ReadyStates::Sent, ReadyStates::Loaded }) {
        Announce(message, state);
        // Taken after Announce, whose own delivery has already added an entry.
        const size_t before = seen.size();
        message->Drop();
        EXPECT_EQ(state, message->ReadyState);
        EXPECT_EQ(before, seen.size());
    }
}

TEST(MessageTest, OpenWithoutAUrl)
{
    boost::shared_ptr<Message> message = NewMessage();
    message->Open(Methods::DELETE, nullptr);
    EXPECT_EQ(ReadyStates::Open, message->ReadyState);
    // A null URL still gives a Url object, just one without a host, so callers need not test the
    // pointer.
    ASSERT_TRUE(message->Url);
    EXPECT_FALSE(*message->Url->HasHost);
}

TEST(MessageTest, NotOwnedBySharedPointer)
{
    // On the stack the message has no shared owner, so it cannot hand a shared pointer to itself
    // to the slots.
    Message message;
    EXPECT_THROW(message.Open(Methods::GET, u"http://localhost/"), boost::bad_weak_ptr);
    // The exception comes before anything is stored: a failed Open leaves the message as it was.
    EXPECT_FALSE(message.Url);
    // The lock was released.
    EXPECT_TRUE(std::async(std::launch::async, [&] {
        // Tried on another thread, since this one could take a recursive mutex again even while
        // holding it.
        const bool free = message.Mutex().try_lock();
        if (free)
            message.Mutex().unlock();
        return free;
    }).get());
    EXPECT_THROW(message.Reopen(), boost::bad_weak_ptr);
    EXPECT_THROW(message.Drop(), boost::bad_weak_ptr);
}

TEST(MessageTest, SuccessAndFailure)
{
    boost::shared_ptr<Message> message = NewMessage();
    message->Open(Methods::GET, u"http://localhost/");
    message->Status = 200;
    EXPECT_FALSE(message->Success()); // not loaded
    Announce(message, ReadyStates::Loaded);
    EXPECT_TRUE(message->Success());
    EXPECT_FALSE(message->Failure());
    EXPECT_TRUE(message->Ready());

    // Equal text is not the constant: the header is compared literally, and
    // a missing header is added empty.
    const StringBuffer textXml(u"text/xml");
    EXPECT_FALSE(message->Success(textXml));
    // The failed check above looked the field up and thereby added it, empty.
    EXPECT_TRUE(message->Response->Headers.Contains(Header::ContentType));
    message->Response->Headers[Header::ContentType] = StringBuffer(u"text/xml; charset=utf-8");
    message->Response->Content.reset(new Content(u"<a/>"));
    // The charset parameter makes the text differ, and that is enough for a mismatch.
    EXPECT_FALSE(message->Success(textXml));
    message->Response->Headers[Header::ContentType] = textXml;
    EXPECT_TRUE(message->Success(textXml));

    // The constant asks for a parsed document.
    EXPECT_FALSE(message->Success(Content::Types::TextXml));
    // Sealing the content as text/xml gives it the parsed document that the constant asks for.
    message->Response->Content->Sealed(u"text/xml");
    EXPECT_TRUE(message->Success(Content::Types::TextXml));

    message->Status = 500;
    EXPECT_FALSE(message->Success());
    EXPECT_TRUE(message->Failure());
    // Status is still 500, but failure is judged only once a message is loaded or back at the
    // start.
    Announce(message, ReadyStates::Sent);
    EXPECT_FALSE(message->Failure());
    EXPECT_FALSE(message->Ready());
}

TEST(MessageTest, ResendGivesAFreshResponse)
{
    boost::shared_ptr<Message> message = NewMessage();
    message->Open(Methods::GET, u"http://localhost/");
    // Kept alive for the comparison below, as a freed body's address could be used again.
    const boost::shared_ptr<Body> old = message->Response;
    EXPECT_FALSE(message->ResendRequested());
    message->Resend();
    EXPECT_TRUE(message->ResendRequested());
    EXPECT_NE(old, message->Response);
    // Resend replaces the response and sets its mark, but an open message stays open.
    EXPECT_EQ(ReadyStates::Open, message->ReadyState);
    message->Reopen(); // Open already: nothing
    EXPECT_TRUE(message->ResendRequested());
    // Dropping the message also withdraws the request to send it again.
    message->Drop();
    EXPECT_FALSE(message->ResendRequested());
}

TEST(MessageTest, RespondWithXml)
{
    boost::shared_ptr<Message> message = NewMessage();
    message->Open(Methods::GET, u"/questions");
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<questions/>");
    XmlSchema::RespondWithXml(message, doc);
    ASSERT_TRUE(message->Response->Content);
    // The response holds the very document passed in, not a copy of it.
    EXPECT_EQ(doc, message->Response->Content->Document);
    EXPECT_TRUE(message->Response->IsXml());
    // Formatting comes before the two checks below: they look at the Content-Type and the length
    // that a response ready to send must have.
    ASSERT_TRUE(message->Response->FormatMultipartMessage());
    EXPECT_EQ("text/xml", Utf8(message->Response->Headers[Header::ContentType]));
    EXPECT_GT(message->Response->Content->Length, 0);

    // Null arguments change nothing.
    const boost::shared_ptr<Content> before = message->Response->Content;
    XmlSchema::RespondWithXml(message, XmlSchema::Doc());
    EXPECT_EQ(before, message->Response->Content);
    // No check follows, because the test passes if the call returns without touching the null
    // message.
    XmlSchema::RespondWithXml(boost::shared_ptr<Message>(), doc);
}

// Eight threads announce 1,000 changes each while the slot reads the state.
TEST(MessageTest, ConcurrentChangesAreDeliveredOnceInOrder)
{
    boost::shared_ptr<Message> message = NewMessage();
    std::mutex logMutex;
    std::vector<State> queued;
    // Has no mutex of its own: it relies on the slots running one at a time, which overlapping
    // verifies.
    std::vector<State> delivered;
    std::atomic<int> underLock { 0 };
    std::atomic<int> slotsRunning { 0 };
    std::atomic<int> overlapping { 0 };
    std::atomic<int> calls { 0 };
    message->ReadyStateChanged.connect([&](boost::shared_ptr<Message>& m) {
        // fetch_add returns the count before the addition, so anything but 0 means that another
        // slot is still running.
        if (slotsRunning.fetch_add(1) != 0)
            ++overlapping;
        // Every 97th delivery checks the lock from outside and calls back.
        if (calls.fetch_add(1) % 97 == 0) {
            if (!LockIsFree(m))
                ++underLock;
            // Calling back from a slot must neither deadlock nor cause another delivery: the total
            // below stays at 8000.
            m->Resend();
        }
        State state;
        {
            Lock lock(m->Mutex());
            // Other threads may have announced more changes by now. The two logs match only if the
            // message still shows the state this delivery is for.
            state = m->ReadyState;
        }
        delivered.push_back(state);
        --slotsRunning;
    });

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) {
                // Starts each thread at a different point of the cycle: thread 3 announces states
                // 3, 4, 0, 1, 2 and so on.
                const State state = static_cast<State>((t + i) % 5);
                // Held from the log entry to the announcement. Otherwise another thread could slip
                // in between, and queued would no longer give the order of the announcements.
                Lock lock(message->Mutex());
                {
                    std::lock_guard<std::mutex> log(logMutex);
                    queued.push_back(state);
                }
                Message::UnlockAndNotifyReadyStateChanged(nullptr, message, state, lock);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // 8 × 1000, checked straight after the joins: no change may still be undelivered once the
    // announcing threads have returned.
    EXPECT_EQ(8000u, delivered.size());
    EXPECT_EQ(queued, delivered);
    EXPECT_EQ(0, underLock.load());
    EXPECT_EQ(0, overlapping.load());
}

// A waiter sees the new state even while the slot for it is still running.
TEST(MessageTest, WaitersAreWokenBeforeTheSlots)
{
    boost::shared_ptr<Message> message = NewMessage();
    message->Open(Methods::GET, u"http://localhost/");
    std::promise<State> waited;
    std::future<State> waitedResult = waited.get_future();
    std::atomic<bool> waiting { false };
    std::thread waiter([&] {
        // Set just before the wait begins; the short sleep below gives the thread time to get into
        // BlockUntil. Should it be late, it finds the message loaded and returns at once.
        waiting = true;
        waited.set_value(message->BlockUntil(ReadyStates::Loaded, 30));
    });
    while (!waiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    bool sawWaiter = false;
    message->ReadyStateChanged.connect([&](boost::shared_ptr<Message>&) {
        // The slot holds up its own delivery until the waiter has its result. If waiters were
        // woken after the slots, these 10 seconds would run out and the flag stay false.
        sawWaiter = waitedResult.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    Announce(message, ReadyStates::Loaded);
    waiter.join();
    EXPECT_TRUE(sawWaiter);
    EXPECT_EQ(ReadyStates::Loaded, waitedResult.get());
}

TEST(MessageTest, BlockUntilEndsWithADrop)
{
    boost::shared_ptr<Message> message = NewMessage();
    message->Open(Methods::GET, u"http://localhost/");
    std::thread dropper([&] {
        // Gives the main thread time to start waiting, so that the drop interrupts a wait in
        // progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        message->Drop();
    });
    const auto start = std::chrono::steady_clock::now();
    // Waiting for Loaded is pointless once the message is dropped, so the wait ends with the state
    // it fell back to.
    EXPECT_EQ(ReadyStates::Uninitialized, message->BlockUntil(ReadyStates::Loaded, 5));
    // Less than the timeout of 5 seconds, which proves that the drop and not the clock ended the
    // wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    dropper.join();
}

TEST(MessageTest, BlockUntilTimeouts)
{
    boost::shared_ptr<Message> message = NewMessage();
    message->Open(Methods::GET, u"http://localhost/");
    // Below the least wait, NaN and negative: about a millisecond.
    for (double seconds : { 0.0, -5.0, std::nan("") }) {
        const auto start = std::chrono::steady_clock::now();
        // On a timeout the result is the current state, so callers must compare it with the one
        // they asked for.
        EXPECT_EQ(ReadyStates::Open, message->BlockUntil(ReadyStates::Loaded, seconds));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // Far beyond the greatest wait: held to it, not overflowing into a
    // deadline in the past.
    for (double seconds : { 2e9, 1e300, HUGE_VAL }) {
        std::thread loader([&] {
            // The change comes 30 ms later. A deadline that had overflowed into the past would end
            // the wait before that and return Open.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            Announce(message, ReadyStates::Loaded);
        });
        EXPECT_EQ(ReadyStates::Loaded, message->BlockUntil(ReadyStates::Loaded, seconds));
        loader.join();
        // Back to Open, so that the next round has something to wait for; the last check depends
        // on it too.
        Announce(message, ReadyStates::Open);
    }
    // Already there: at once.
    EXPECT_EQ(ReadyStates::Open, message->BlockUntil(ReadyStates::Open, 1e9));
}

} // namespace
