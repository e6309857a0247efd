/*
 * Checks the array's bounds, growth, insertion, removal and element lifetimes. Tracked counts
 * constructions and destructions, and SelfPointing notices when an object was moved as raw bytes.
 * Together they cover the two ways elements travel when a block grows or shifts: relocatable types
 * as bytes, others through their constructors. The exact capacities matter too, since several
 * tests depend on when a new block is needed.
 */
#include "CAtlArray.h"

#include "TrackedElement.h"

#include <climits>
#include <exception>
#include <gtest/gtest.h>
#include <string>

namespace {

// The trait decides whether elements may be moved as raw bytes. Marking std::string relocatable
// would leave short strings pointing into their old place.
static_assert(CAtlIsRelocatable<CAtlString>::value && CAtlIsRelocatable<int>::value
        && CAtlIsRelocatable<Tracked>::value && !CAtlIsRelocatable<std::string>::value,
    "relocation trait");

// Points at itself, as std::string's short buffer does: a byte move breaks it.
struct SelfPointing {
    SelfPointing(int v = 0)
        : value(v)
    {
    }
    // The copy leaves self out of its initializers, so the default below sets it to the new
    // object's own address. Copying it from other would make intact() fail for every copy.
    SelfPointing(const SelfPointing& other)
        : value(other.value)
    {
    }
    // Assignment changes the value alone; self must keep pointing at this object.
    SelfPointing& operator=(const SelfPointing& other)
    {
        value = other.value;
        return *this;
    }
    bool intact() const { return self == this; }

    int value;
    const SelfPointing* self = this;
};

template <typename T> std::vector<int> valuesOf(const CAtlArray<T>& array)
{
    std::vector<int> values;
    for (size_t i = 0; i < array.GetCount(); ++i)
        values.push_back(array[i].value);
    return values;
}

TEST(CAtlArrayTest, IndexAtOrPastTheCountThrows)
{
    CAtlArray<int> array;
    EXPECT_THROW(array[0], std::exception);
    array.Add(1);
    array.Add(2);
    EXPECT_EQ(2, array.GetAt(1));
    EXPECT_THROW(array.GetAt(2), std::exception);
    // size_t(-1) is the largest index, where a check that adds one first would wrap to zero and
    // let it pass.
    EXPECT_THROW(array[size_t(-1)], std::exception);
    const CAtlArray<int>& constant = array;
    EXPECT_THROW(constant[5], std::exception);
}

// Exposes the capacity.
class ProbedArray : public CAtlArray<int> {
public:
    using CAtlArray<int>::GetMaxCount;
};

TEST(CAtlArrayTest, AutomaticGrowthStep)
{
    // A growth step of 0 means an eighth of the count, held between 4 and 1024: 31 / 8 = 3 becomes
    // 4, 40 / 8 = 5 stays, and 10000 / 8 = 1250 becomes 1024. Any other step is used as given.
    const struct {
        size_t count;
        int growBy;
        size_t step;
    } cases[] = {
        { 10, 0, 4 },
        { 31, 0, 4 },
        { 40, 0, 5 },
        { 10000, 0, 1024 },
        { 10, 7, 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " elements, growth step " << c.growBy);
        ProbedArray array;
        ASSERT_TRUE(array.SetCount(c.count, c.growBy));
        EXPECT_EQ(c.count, array.GetMaxCount()); // the first block is exact
        array.Add(1);
        EXPECT_EQ(c.count + c.step, array.GetMaxCount());
    }

    ProbedArray stepped;
    // The step is stored without elements, so the first Add takes a block of 50. Later 60 needs
    // more, and 50 + 50 = 100 covers it; 250 exceeds 100 + 50 = 150, so the block is exactly 250.
    ASSERT_TRUE(stepped.SetCount(0, 50));
    stepped.Add(1);
    EXPECT_EQ(50u, stepped.GetMaxCount());
    ASSERT_TRUE(stepped.SetCount(20, -1)); // keeps the step and the block
    EXPECT_EQ(50u, stepped.GetMaxCount());
    ASSERT_TRUE(stepped.SetCount(60, -1)); // larger of the need and block + step
    EXPECT_EQ(100u, stepped.GetMaxCount());
    ASSERT_TRUE(stepped.SetCount(250, -1));
    EXPECT_EQ(250u, stepped.GetMaxCount());
}

TEST(CAtlArrayTest, InsertAtAndRemoveAt)
{
    CAtlArray<int> array;
    array.Add(10);
    array.Add(11);
    // Inserting past the end fills the gap: indexes 2 to 4 become zero and the count goes from 2
    // to 6.
    array.InsertAt(5, 7);
    ASSERT_EQ(6u, array.GetCount());
    EXPECT_EQ(
        (std::vector<int> { 10, 11, 0, 0, 0, 7 }), std::vector<int>(array.GetData(), array.GetData() + 6));

    array.InsertAt(1, 3, 2);
    EXPECT_EQ((std::vector<int> { 10, 3, 3, 11, 0, 0, 0, 7 }),
        std::vector<int>(array.GetData(), array.GetData() + 8));

    // A removal that does not fit is refused as a whole, not cut short: 6 + 3 = 9 is more than 8
    // elements. The same holds below, where index 3 exists but 3 + 2 = 5 exceeds 4.
    array.RemoveAt(6, 3); // reaches past the end: nothing
    EXPECT_EQ(8u, array.GetCount());
    array.RemoveAt(1, 3);
    EXPECT_EQ((std::vector<int> { 10, 0, 0, 0, 7 }), std::vector<int>(array.GetData(), array.GetData() + 5));

    CAtlArray<int> four;
    for (int i = 0; i < 4; ++i)
        four.Add(i);
    four.RemoveAt(3, 2);
    EXPECT_EQ(4u, four.GetCount());
}

TEST(CAtlArrayTest, ElementsOfTheArrayItselfCanBeAddedAndInserted)
{
    CAtlArray<CAtlString> array;
    ASSERT_TRUE(array.SetCount(4));
    array[3] = L"last";
    array.Add(array[3]); // growth frees the block holding the argument
    // The block now has room for 8, so nothing is reallocated, but the shift moves the argument
    // from index 4 to 7. Its value must be taken before that. Indexes 3 to 5 hold the old empty
    // strings, which is why the loop skips them.
    array.InsertAt(0, array[4], 3);
    ASSERT_EQ(8u, array.GetCount());
    for (size_t i : { 0, 1, 2, 6, 7 })
        EXPECT_TRUE(array[i] == L"last") << i;
}

TEST(CAtlArrayTest, ConstructionsAndDestructionsBalance)
{
    Tracked::reset();
    {
        CAtlArray<Tracked> array;
        for (int i = 0; i < 21; ++i)
            array.Add(Tracked(i));
        // A temporary and a copy each; the six growths on the way moved the
        // relocatable elements without constructing anything.
        EXPECT_EQ(42, Tracked::constructed);
        EXPECT_EQ(21, Tracked::live());

        // This gives 0, 1, -1, -1, -1, 2 and so on; removing four from index 1 leaves 0 followed
        // by 2.
        array.InsertAt(2, Tracked(-1), 3);
        EXPECT_EQ(24, Tracked::live());
        array.RemoveAt(1, 4);
        EXPECT_EQ(20, Tracked::live());
        EXPECT_EQ(0, array[0].value);
        EXPECT_EQ(2, array[1].value);
        // Index 30 is ten past the end of 20 elements, so ten default elements and the new one are
        // constructed: 31 live.
        array.InsertAt(30, Tracked(9));
        EXPECT_EQ(31, Tracked::live());
        ASSERT_TRUE(array.SetCount(5));
        EXPECT_EQ(5, Tracked::live());
        CAtlArray<Tracked> other;
        other.Copy(array);
        // Appending an array to itself must use the count from before the call and keep the source
        // readable while the block grows.
        other.Append(other);
        EXPECT_EQ((std::vector<int> { 0, 2, 3, 4, 5, 0, 2, 3, 4, 5 }), valuesOf(other));
        EXPECT_EQ(15, Tracked::live());
        other.RemoveAll();
        EXPECT_EQ(5, Tracked::live());
    }
    EXPECT_EQ(0, Tracked::live());
}

TEST(CAtlArrayTest, ElementsThatPointAtThemselvesAreMovedProperly)
{
    // The additions grow the block repeatedly, while the insertion and removal shift elements
    // within it. Each element must end up with self equal to its new address.
    CAtlArray<SelfPointing> array;
    for (int i = 0; i < 50; ++i)
        array.Add(SelfPointing(i));
    array.InsertAt(3, SelfPointing(-1), 4);
    array.RemoveAt(10, 5);
    for (size_t i = 0; i < array.GetCount(); ++i)
        EXPECT_TRUE(array[i].intact()) << i;

    CAtlArray<std::string> strings;
    for (int i = 0; i < 40; ++i)
        strings.Add(std::to_string(i));
    strings.InsertAt(0, "first");
    // Removes "0" to "9", which the insertion moved to indexes 1 to 10, so "10" follows "first"
    // and 31 strings remain.
    strings.RemoveAt(1, 10);
    ASSERT_EQ(31u, strings.GetCount());
    EXPECT_EQ("first", strings[0]);
    EXPECT_EQ("10", strings[1]);
    EXPECT_EQ("39", strings[30]);
}

struct Huge {
    char bytes[1 << 24];
};

TEST(CAtlArrayTest, FailedGrowthLeavesTheArrayUnchanged)
{
    CAtlArray<int> array;
    array.Add(5);
    // 2^60 integers need 2^62 bytes, a size that can be expressed but not allocated; SIZE_MAX
    // elements overflow the byte count itself. Both must fail before the old block is touched.
    EXPECT_FALSE(array.SetCount(size_t(1) << 60));
    EXPECT_FALSE(array.SetCount(SIZE_MAX));
    ASSERT_EQ(1u, array.GetCount());
    EXPECT_EQ(5, array[0]);

    // Static because 16 MiB could overflow the stack.
    static Huge element;
    CAtlArray<Huge> huge;
    ASSERT_TRUE(huge.SetCount(0, INT_MAX)); // the first block would be 2^55 bytes
    // Zero would also fit the index of a first element, so the count below is what shows that
    // nothing was added.
    EXPECT_EQ(0u, huge.Add(element));
    EXPECT_EQ(0u, huge.GetCount());
}

TEST(CAtlArrayTest, EmptyingFreesTheStorage)
{
    CAtlArray<CAtlString> array;
    array.Add(L"a");
    // Setting the count to zero frees the block and leaves the array usable: the next Add
    // allocates again.
    ASSERT_TRUE(array.SetCount(0, -1));
    EXPECT_EQ(nullptr, array.GetData());
    EXPECT_TRUE(array.IsEmpty());
    array.Add(L"b");
    EXPECT_TRUE(array[0] == L"b");
}

} // namespace
