/*
 * Pins down how the COM smart pointers count references, using an object that records its AddRef
 * and Release calls and its destruction. A new CountingUnknown starts with one reference belonging
 * to its creator, so tests either Attach it, which hands that reference to the pointer, or let a
 * constructor add a second and release the first themselves. The Counters are declared before the
 * pointers because locals are destroyed in reverse order, and the object still writes to them when
 * the last pointer goes.
 */
#include "CComPtr.h"

#include "CountingUnknown.h"

#include <gtest/gtest.h>

namespace {

using Counters = CountingUnknown::Counters;
using CTestOtherQIPtr = CComQIPtr<ITestOther, &IID_ITestOther>;

TEST(CComPtrTest, HoldsOneReferenceForItsLifetime)
{
    Counters counters;
    auto* object = new CountingUnknown(&counters);
    {
        CComPtr<ITestOther> ptr(object);
        EXPECT_EQ(2u, object->refs());
        CComPtr<ITestOther> copy(ptr);
        EXPECT_EQ(3u, object->refs());
        EXPECT_EQ(42, copy->Value());
    }
    EXPECT_EQ(1u, object->refs());
    object->Release();
    EXPECT_TRUE(counters.destroyed);
}

TEST(CComPtrTest, SelfAssignmentKeepsTheObjectAlive)
{
    Counters counters;
    CComPtr<ITestOther> ptr;
    ptr.Attach(new CountingUnknown(&counters)); // the pointer holds the only reference
    const CComPtr<ITestOther>& same = ptr;
    ptr = same;
    EXPECT_FALSE(counters.destroyed);
    // Assigning the raw pointer it already holds must not release first: with a count of one, that
    // would destroy the object before it could be referenced again.
    ptr = ptr.p;
    EXPECT_FALSE(counters.destroyed);
    EXPECT_EQ(42, ptr->Value());

    IUnknown* raw = ptr.p;
    // raw is a plain copy of the address and owns no reference, so the call must leave the count
    // as it found it.
    AtlComPtrAssign(&raw, raw);
    EXPECT_FALSE(counters.destroyed);
    EXPECT_EQ(counters.addRefs, counters.releases);
}

TEST(CComPtrTest, AssignmentReleasesThePreviousObject)
{
    Counters first, second;
    CComPtr<ITestOther> ptr;
    ptr.Attach(new CountingUnknown(&first));
    ptr.Attach(new CountingUnknown(&second));
    EXPECT_TRUE(first.destroyed);
    ptr = nullptr;
    EXPECT_TRUE(second.destroyed);
    EXPECT_TRUE(!ptr);
}

TEST(CComPtrTest, DetachThenAttachChangesNoCount)
{
    Counters counters;
    CComPtr<ITestOther> ptr;
    ptr.Attach(new CountingUnknown(&counters));
    ITestOther* raw = ptr.Detach();
    EXPECT_TRUE(ptr.p == nullptr);
    ptr.Attach(raw);
    EXPECT_EQ(0, counters.addRefs);
    EXPECT_EQ(0, counters.releases);
    EXPECT_TRUE(ptr == raw);
}

TEST(CComPtrTest, ReleaseEmptiesThePointerBeforeTheObjectGoes)
{
    Counters counters;
    CComPtr<ITestOther> ptr;
    auto* object = new CountingUnknown(&counters);
    ptr.Attach(object);
    bool emptyWhenDestroyed = false;
    // The callback looks at ptr while the object is being destroyed, which shows that the member
    // is cleared before the object's last reference is given up.
    object->onDestroy = [&] { emptyWhenDestroyed = ptr.p == nullptr; };
    ptr.Release();
    EXPECT_TRUE(counters.destroyed);
    EXPECT_TRUE(emptyWhenDestroyed);
}

TEST(CComPtrTest, CopyToAddsAReferenceAndRefusesNull)
{
    Counters counters;
    CComPtr<ITestOther> ptr;
    ptr.Attach(new CountingUnknown(&counters));
    EXPECT_EQ(E_POINTER, ptr.CopyTo(nullptr));
    ITestOther* out = nullptr;
    EXPECT_EQ(S_OK, ptr.CopyTo(&out));
    EXPECT_EQ(ptr.p, out);
    EXPECT_EQ(1, counters.addRefs);
    out->Release();

    CComPtr<ITestOther> empty;
    // A non-null junk address, never dereferenced, proves that CopyTo writes null for an empty
    // pointer instead of leaving the output untouched.
    out = reinterpret_cast<ITestOther*>(&counters);
    EXPECT_EQ(S_OK, empty.CopyTo(&out));
    EXPECT_EQ(nullptr, out);
}

TEST(CComPtrTest, IsEqualObjectComparesIdentities)
{
    Counters a, b;
    CComPtr<ITestOther> first;
    first.Attach(new CountingUnknown(&a));
    CComPtr<ITestOther> other;
    other.Attach(new CountingUnknown(&b));
    CComPtr<ITestOther> empty;

    EXPECT_TRUE(empty.IsEqualObject(nullptr));
    EXPECT_FALSE(empty.IsEqualObject(first));
    EXPECT_FALSE(first.IsEqualObject(nullptr));
    EXPECT_TRUE(first.IsEqualObject(static_cast<IUnknown*>(first.p)));
    EXPECT_FALSE(first.IsEqualObject(other));
    // The queries' references are all given back.
    EXPECT_EQ(a.addRefs, a.releases);
    EXPECT_EQ(b.addRefs, b.releases);
}

TEST(CComPtrTest, OrdersAndComparesByAddress)
{
    Counters counters;
    CComPtr<ITestOther> ptr;
    ptr.Attach(new CountingUnknown(&counters));
    ITestOther* after = ptr.p + 1;
    EXPECT_TRUE(ptr < after);
    EXPECT_FALSE(ptr == after);
    EXPECT_TRUE(ptr == ptr.p);
}

TEST(CComQIPtrTest, QueriesObjectsForItsInterface)
{
    Counters knows, doesNot;
    CComPtr<IUnknown> knowing;
    knowing.Attach(new CountingUnknown(&knows));
    CComPtr<IUnknown> unknowing;
    // Passing false makes this object refuse the query for ITestOther, so the pointer built from
    // it stays null.
    unknowing.Attach(new CountingUnknown(&doesNot, false));

    CTestOtherQIPtr found(knowing.p);
    ASSERT_TRUE(found.p != nullptr);
    EXPECT_EQ(42, found->Value());
    CTestOtherQIPtr missing(unknowing.p);
    EXPECT_TRUE(missing.p == nullptr);

    // Re-assigning the same object through IUnknown keeps it alive.
    found = static_cast<IUnknown*>(found.p);
    EXPECT_FALSE(knows.destroyed);
    // A failed query still gives up the old object; knowing keeps that one alive until its own
    // Release below.
    found = unknowing.p;
    EXPECT_TRUE(found.p == nullptr);

    found.Release();
    knowing.Release();
    unknowing.Release();
    EXPECT_TRUE(knows.destroyed);
    EXPECT_TRUE(doesNot.destroyed);
}

TEST(CComQIPtrTest, AssigningNullptrReleasesTheObject)
{
    Counters counters;
    CTestOtherQIPtr ptr(static_cast<ITestOther*>(new CountingUnknown(&counters)));
    ptr.p->Release(); // the pointer holds the only reference now
    EXPECT_TRUE((ptr = nullptr) == nullptr);
    EXPECT_TRUE(ptr.p == nullptr);
    EXPECT_TRUE(counters.destroyed);
    ptr = nullptr; // clearing an empty pointer is harmless
    EXPECT_TRUE(ptr.p == nullptr);

    // With IUnknown as the pointer's own interface, an overload for that interface and one for
    // IUnknown would share a signature, so this case is compiled and tried separately.
    CComQIPtr<IUnknown, &IID_IUnknown> unknown;
    unknown = nullptr;
    EXPECT_TRUE(unknown.p == nullptr);
}

TEST(CComQIPtrTest, TakesItsOwnInterfaceWithoutAsking)
{
    Counters counters;
    // This object refuses queries for ITestOther, so a held pointer with a count of two shows that
    // the constructor added a reference without QueryInterface.
    auto* object = new CountingUnknown(&counters, false);
    {
        CTestOtherQIPtr ptr(static_cast<ITestOther*>(object));
        EXPECT_EQ(2u, object->refs());
    }
    object->Release();
    EXPECT_TRUE(counters.destroyed);
}

} // namespace
