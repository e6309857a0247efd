/*
 * Tests how CGallery hands notifications to its registered observers and how changing the current
 * language uses that path. The observer list and the language are static state of CGallery, so
 * whatever a test registers or sets has to be undone before the next one runs; the two fixtures do
 * this in TearDown. Observer records each call and may run an action in the middle of it, which is
 * how the tests change registrations or take the lock during a notification.
 */
#include "CGallery.h"
#include "GalleryStandIns.h"

#include <atomic>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Keeps the number of objects and not the array, which is handed in by reference for the length of
// the call.
struct Heard {
    eGalleryNotificationType type;
    size_t objects;
};

// Records what it hears and runs an optional action while notified.
class Observer : public IGalleryObserver {
public:
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects) override
    {
        // Recorded before the action runs, so a call is counted even if the action unregisters
        // this observer.
        heard.push_back({ type, objects.GetCount() });
        // An empty notification leaves lastObject as it was.
        if (!objects.IsEmpty())
            lastObject = objects[0];
        if (action)
            action();
    }

    std::vector<Heard> heard;
    CGalleryObject* lastObject = nullptr;
    std::function<void()> action;
};

// Unregisters what a test registered, also when it fails midway.
class ObserverTest : public testing::Test {
protected:
    void add(Observer& observer)
    {
        CGallery::RegisterObserver(&observer);
        m_registered.push_back(&observer);
    }
    void TearDown() override
    {
        for (Observer* observer : m_registered) {
            // One call removes one registration, and a test may register the same observer more
            // than once. Four rounds are more than these tests need, and calls that find nothing
            // change nothing.
            for (int i = 0; i < 4; ++i)
                CGallery::UnregisterObserver(observer);
        }
    }

private:
    std::vector<Observer*> m_registered;
};

// Registrations form a list with duplicates, not a set: an observer registered twice is called
// twice, each time at its own place.
TEST_F(ObserverTest, EveryRegistrationHearsInOrder)
{
    Observer first;
    Observer second;
    std::vector<Observer*> order;
    first.action = [&] { order.push_back(&first); };
    second.action = [&] { order.push_back(&second); };
    add(first);
    add(second);
    add(first);

    CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, static_cast<CGalleryObject*>(nullptr));
    EXPECT_EQ(order, (std::vector<Observer*> { &first, &second, &first }));

    // Unregistering removes the first registration only.
    CGallery::UnregisterObserver(&first);
    order.clear();
    CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, static_cast<CGalleryObject*>(nullptr));
    EXPECT_EQ(order, (std::vector<Observer*> { &second, &first }));

    // Neither removing an observer that was never registered nor registering null may change the
    // list, so two calls are still expected.
    Observer stranger;
    CGallery::UnregisterObserver(&stranger);
    CGallery::RegisterObserver(nullptr);
    order.clear();
    CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, static_cast<CGalleryObject*>(nullptr));
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(ObserverTest, ObjectsReachTheObserver)
{
    Observer observer;
    add(observer);
    // Only the address matters here. The pointer is passed through and compared but must not be
    // followed, as there is no gallery object behind it.
    int anything = 0;
    CGalleryObject* const object = reinterpret_cast<CGalleryObject*>(&anything);

    CGallery::NotifyObservers(eGalleryNotificationObjectsAdded, object);
    // A null object is turned into an empty array, hence 0 objects. In an array given by the
    // caller a null entry does count, which makes the third call 3.
    CGallery::NotifyObservers(eGalleryNotificationInitialized, static_cast<CGalleryObject*>(nullptr));
    CAtlArray<CGalleryObject*> three;
    three.Add(object);
    three.Add(object);
    three.Add(nullptr);
    CGallery::NotifyObservers(eGalleryNotificationObjectsRemoved, three);

    ASSERT_EQ(observer.heard.size(), 3u);
    EXPECT_EQ(observer.heard[0].type, eGalleryNotificationObjectsAdded);
    EXPECT_EQ(observer.heard[0].objects, 1u);
    EXPECT_EQ(observer.heard[1].type, eGalleryNotificationInitialized);
    EXPECT_EQ(observer.heard[1].objects, 0u);
    EXPECT_EQ(observer.heard[2].objects, 3u);
    EXPECT_EQ(observer.lastObject, object);
}

// Changes made during a notification: one that unregisters itself must not make the next one miss
// its turn, one removed before its turn is not called, and one added is first called in the next
// round.
TEST_F(ObserverTest, ObserversComeAndGoWhileNotified)
{
    Observer selfRemoving;
    Observer removed;
    Observer late;
    Observer adder;
    selfRemoving.action = [&] { CGallery::UnregisterObserver(&selfRemoving); };
    // Removes an observer that comes later in this very notification.
    adder.action = [&] {
        CGallery::UnregisterObserver(&removed);
        CGallery::RegisterObserver(&late);
        // Cleared so that the second notification does not register late again. It has to stay the
        // last statement, because it destroys the lambda that is running.
        adder.action = nullptr;
    };
    add(selfRemoving);
    add(adder);
    add(removed);

    CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, static_cast<CGalleryObject*>(nullptr));
    EXPECT_EQ(selfRemoving.heard.size(), 1u);
    EXPECT_EQ(adder.heard.size(), 1u);
    EXPECT_EQ(removed.heard.size(), 0u);
    EXPECT_EQ(late.heard.size(), 0u);

    CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, static_cast<CGalleryObject*>(nullptr));
    EXPECT_EQ(selfRemoving.heard.size(), 1u);
    EXPECT_EQ(adder.heard.size(), 2u);
    EXPECT_EQ(late.heard.size(), 1u);
    // Registered inside an action and not through add(), so the fixture does not know of it and
    // the test has to remove it.
    CGallery::UnregisterObserver(&late);
}

// A counting observer for the threads test: heard from one thread only.
class Counter : public IGalleryObserver {
public:
    void OnGalleryNotification(eGalleryNotificationType, CAtlArray<CGalleryObject*>&) override { ++count; }
    std::atomic<int> count { 0 };
};

// The steady observer has to be called exactly once for each of the 2000 notifications, however
// often the list changes under the notifier.
TEST_F(ObserverTest, NotifyOnOneThreadWhileAnotherRegisters)
{
    Counter steady;
    CGallery::RegisterObserver(&steady);
    constexpr int kNotifications = 2000;
    std::atomic<bool> done { false };

    std::thread registrar([&done] {
        std::vector<Counter> transient(8);
        // The flag is looked at only between rounds, so each round ends with all eight
        // unregistered before the vector is destroyed.
        while (!done.load()) {
            for (Counter& counter : transient)
                CGallery::RegisterObserver(&counter);
            for (Counter& counter : transient)
                CGallery::UnregisterObserver(&counter);
        }
    });
    std::thread notifier([] {
        for (int i = 0; i < kNotifications; ++i)
            CGallery::NotifyObservers(
                eGalleryNotificationObjectsChanged, static_cast<CGalleryObject*>(nullptr));
    });
    // The notifier is joined before the registrar is told to stop. That keeps the transient
    // observers alive for as long as a notification could still reach them.
    notifier.join();
    done = true;
    registrar.join();

    EXPECT_EQ(steady.count.load(), kNotifications);
    CGallery::UnregisterObserver(&steady);
}

// The current language.

class LanguageTest : public ObserverTest {
protected:
    void TearDown() override
    {
        // Resets without notifying: the observers of the test are still registered at this point,
        // but as locals of its body they no longer exist. The base class unregisters them
        // afterwards.
        CGallery::SetCurrentLanguage(nullptr, false);
        CGallery::DisplayResources.reset();
        ObserverTest::TearDown();
    }
};

TEST_F(LanguageTest, SetWithAndWithoutNotification)
{
    EXPECT_EQ(std::wstring(CGallery::GetCurrentLanguage()), L"en");
    Observer observer;
    add(observer);

    EXPECT_EQ(CGallery::SetCurrentLanguage(L"fr-CA", false), S_OK);
    EXPECT_EQ(std::wstring(CGallery::GetCurrentLanguage()), L"fr-CA");
    EXPECT_TRUE(observer.heard.empty());

    EXPECT_EQ(CGallery::SetCurrentLanguage(L"de", true), S_OK);
    EXPECT_EQ(std::wstring(CGallery::GetCurrentLanguage()), L"de");
    // Two languages were set, but only the second call asked for a notification, so one is
    // expected, and it carries no objects.
    ASSERT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(observer.heard[0].type, eGalleryNotificationLanguageChanged);
    EXPECT_EQ(observer.heard[0].objects, 0u);

    // No language, or an empty one, is the default again.
    for (const wchar_t* none : { static_cast<const wchar_t*>(nullptr), L"", L"\uFEFF" }) {
        EXPECT_EQ(CGallery::SetCurrentLanguage(none, false), S_OK);
        EXPECT_EQ(std::wstring(CGallery::GetCurrentLanguage()), L"en");
    }
}

// Setting a language also renames the online entries, with or without a notification, provided
// there are display resources to take the names from.
TEST_F(LanguageTest, RenamesTheOnlineEntriesInTheNewLanguage)
{
    StandInOnlineEntry resources;
    StandInOnlineEntry marketplace;
    {
        // Without display resources the entries keep their names.
        ScopedOnlineEntries entries(&resources, &marketplace);
        EXPECT_EQ(CGallery::SetCurrentLanguage(L"fr", false), S_OK);
        EXPECT_EQ(resources.renames, 0);

        CGallery::DisplayResources = boost::make_shared<StandInDisplayResources>();
        EXPECT_EQ(CGallery::SetCurrentLanguage(L"nl", true), S_OK);
        EXPECT_EQ(std::wstring(resources.name), L"nl/Online Resources");
        EXPECT_EQ(std::wstring(marketplace.name), L"nl/Orvan Learning Marketplace");
    }
    {
        // An entry that is not there is left out.
        ScopedOnlineEntries onlyMarketplace(nullptr, &marketplace);
        EXPECT_EQ(CGallery::SetCurrentLanguage(L"it", false), S_OK);
        EXPECT_EQ(std::wstring(marketplace.name), L"it/Orvan Learning Marketplace");
        // Still the one rename from "nl": this entry was not installed when "it" was set.
        EXPECT_EQ(resources.renames, 1);
    }
}

TEST_F(LanguageTest, ObserversHearAfterTheLockIsReleased)
{
    // Another thread can take the gallery lock while the observer runs.
    Observer observer;
    bool locked = false;
    observer.action = [&locked] {
        // A separate thread is used because a lock that the notifying thread still held might be
        // granted to that same thread again. The join makes the result ready before the action
        // returns.
        std::thread other([&locked] {
            locked = CGallery::Lock() == S_OK;
            CGallery::Unlock();
        });
        other.join();
    };
    add(observer);
    EXPECT_EQ(CGallery::SetCurrentLanguage(L"es", true), S_OK);
    EXPECT_TRUE(locked);
}

} // namespace
