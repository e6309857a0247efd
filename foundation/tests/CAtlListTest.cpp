/*
 * Checks the linked list by walking it in both directions after each group of changes, since a
 * broken link may show in one direction only. Positions returned by insertions and searches are
 * passed back to later calls, so they must stay valid while other elements come and go. The last
 * test counts live elements to show that nodes create and destroy their values in pairs.
 */
#include "CAtlList.h"

#include "TrackedElement.h"

#include <exception>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int> forwards(const CAtlList<int>& list)
{
    std::vector<int> values;
    // GetNext returns the value at the position and moves it on; after the last element it becomes
    // null, which ends the loop.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        values.push_back(list.GetNext(pos));
    return values;
}

std::vector<int> backwards(const CAtlList<int>& list)
{
    // Each value goes to the front, so a walk from the tail gives the same order as forwards() and
    // both can be compared with one expected list.
    std::vector<int> values;
    for (POSITION pos = list.GetTailPosition(); pos;)
        values.insert(values.begin(), list.GetPrev(pos));
    return values;
}

TEST(CAtlListTest, InsertionsLinkBothWays)
{
    CAtlList<int> list;
    const POSITION two = list.AddTail(2);
    list.AddHead(1);
    list.AddTail(4);
    list.InsertBefore(list.Find(4), 3);
    // A null position means the head for InsertBefore, so 0 lands in front of 1. The position kept
    // for 2 is still good after these insertions, and 25 goes right behind it.
    list.InsertBefore(nullptr, 0);
    list.InsertAfter(two, 25);
    list.InsertAfter(list.GetTailPosition(), 5);
    const std::vector<int> expected { 0, 1, 2, 25, 3, 4, 5 };
    EXPECT_EQ(expected, forwards(list));
    EXPECT_EQ(expected, backwards(list));
    EXPECT_EQ(7u, list.GetCount());
    EXPECT_EQ(0, list.GetHead());
    EXPECT_EQ(5, list.GetTail());
    EXPECT_EQ(25, list.GetAt(list.FindIndex(3)));
    // Seven elements have indexes 0 to 6, so 7 gives null rather than an error.
    EXPECT_EQ(nullptr, list.FindIndex(7));
}

TEST(CAtlListTest, RemovalsKeepTheLinks)
{
    CAtlList<int> list;
    for (int i = 0; i < 25; ++i)
        list.AddTail(i);
    // Takes one element from the middle, then the first and the last, since each case repairs
    // different links. Of 25 values, 22 remain.
    list.RemoveAt(list.Find(10));
    EXPECT_EQ(0, list.RemoveHead());
    EXPECT_EQ(24, list.RemoveTail());
    std::vector<int> expected;
    for (int i = 1; i < 24; ++i) {
        if (i != 10)
            expected.push_back(i);
    }
    EXPECT_EQ(expected, forwards(list));
    EXPECT_EQ(expected, backwards(list));

    // Removed nodes are reused and the list keeps working after emptying.
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());
    EXPECT_EQ(nullptr, list.GetTailPosition());
    list.AddTail(7);
    EXPECT_EQ(std::vector<int> { 7 }, forwards(list));
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_TRUE(list.IsEmpty());
    // On an empty list these calls throw, unlike GetHeadPosition and GetTailPosition, which return
    // null.
    EXPECT_THROW(list.RemoveHead(), std::exception);
    EXPECT_THROW(list.GetTail(), std::exception);
}

TEST(CAtlListTest, FindStartsAfterTheGivenPosition)
{
    CAtlList<int> list;
    const POSITION first = list.AddTail(7);
    list.AddTail(8);
    const POSITION second = list.AddTail(7);
    EXPECT_EQ(first, list.Find(7));
    // The search begins behind the given position, so passing the last match finds the next one
    // and a loop over equal values ends with null.
    EXPECT_EQ(second, list.Find(7, first));
    EXPECT_EQ(nullptr, list.Find(7, second));
    EXPECT_EQ(nullptr, list.Find(9));
}

TEST(CAtlListTest, ConstructionsAndDestructionsBalance)
{
    Tracked::reset();
    {
        CAtlList<Tracked> list;
        for (int i = 0; i < 23; ++i)
            list.AddTail(Tracked(i));
        // The temporaries are gone by now, so each live object belongs to a node.
        EXPECT_EQ(23, Tracked::live());
        list.RemoveAt(list.FindIndex(5));
        list.RemoveHead();
        EXPECT_EQ(21, Tracked::live());
        list.RemoveAll();
        EXPECT_EQ(0, Tracked::live());
        for (int i = 0; i < 12; ++i)
            list.AddHead(Tracked(i));
        // Replaces the value in an existing node. The twelve elements are left in place so that
        // the list's destructor has to destroy them.
        list.SetAt(list.GetHeadPosition(), Tracked(99));
        EXPECT_EQ(99, list.GetHead().value);
    }
    EXPECT_EQ(0, Tracked::live());
}

} // namespace
