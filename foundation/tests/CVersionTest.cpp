/*
 * Fixes how version texts are read, ordered and written back, down to the less obvious rules:
 * three pieces fill the patch, the patch outranks the build, and a major of -1 in text means the
 * highest version. Values enter as text or as four integers and are judged by their fields, by
 * toString and by the comparison operators. The same comparisons are then run through containers
 * that hold shared pointers, and the death tests cover operands that cannot be compared.
 */
#include "CVersion.h"

#include <climits>
#include <gtest/gtest.h>

using orvanlib::utils::CVersion;
using orvanlib::utils::CVersionContainer;
using orvanlib::utils::CVersionSplitOnDot;

TEST(CVersionTest, ParsesTexts)
{
    // A negative major in a text becomes INT_MAX, and toString writes INT_MAX as -1, so -5.1 comes
    // back as -1.1.0.0. A number too large for int ends at the same limit and is written the same
    // way. Empty pieces are dropped before counting, so 1..2 has two pieces and sets the minor,
    // not the patch.
    struct Case {
        const wchar_t* text;
        int major, minor, build, patch;
        const wchar_t* written;
    };
    const Case cases[] = {
        { L"10.2", 10, 2, 0, 0, L"10.2.0.0" },
        { L"1.2.3", 1, 2, 0, 3, L"1.2.0.3" }, // three pieces fill patch, not build
        { L"1.2.3.4", 1, 2, 3, 4, L"1.2.3.4" }, { L"1..2", 1, 2, 0, 0, L"1.2.0.0" },
        { L"-1", INT_MAX, 0, 0, 0, L"-1.0.0.0" }, { L"-5.1", INT_MAX, 1, 0, 0, L"-1.1.0.0" },
        { L" 7x.beta", 7, 0, 0, 0, L"7.0.0.0" }, // reading stops at the first non-digit; no number is 0
        { L"99999999999.1", INT_MAX, 1, 0, 0, L"-1.1.0.0" }, // out of range gives the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        const CVersion version { std::wstring(c.text) };
        EXPECT_TRUE(version.initialized());
        EXPECT_EQ(version.major(), c.major);
        EXPECT_EQ(version.minor(), c.minor);
        EXPECT_EQ(version.build(), c.build);
        EXPECT_EQ(version.patch(), c.patch);
        EXPECT_EQ(version.toString(), c.written);
    }
}

TEST(CVersionTest, RejectedTextsLeaveTheVersionAsItWas)
{
    // The first text has five pieces, one too many; the others have none once empty pieces are
    // dropped. A failed parse keeps the old value, while a new object has none to keep and stays
    // empty.
    for (const wchar_t* text : { L"1.2.3.4.5", L"...", L"" }) {
        SCOPED_TRACE(testing::Message() << text);
        CVersion version(4, 3, 2, 1);
        version.parse(text);
        EXPECT_TRUE(version.initialized());
        EXPECT_EQ(version.toString(), L"4.3.2.1");

        CVersion fresh { std::wstring(text) };
        EXPECT_TRUE(fresh.isEmpty());
        EXPECT_EQ(fresh.toString(), L"0.0.0.0");
    }

    CVersion version(4, 3, 2, 1);
    // Unlike parse(), setVersion() with an empty text clears the version.
    version.setVersion(std::wstring());
    EXPECT_TRUE(version.isEmpty());
    EXPECT_EQ(version.toString(), L"0.0.0.0");
}

TEST(CVersionTest, OrdersPatchAboveBuild)
{
    // The order is major, minor, patch, build. Here the patches 4 and 3 decide before the builds 3
    // and 4 are looked at.
    EXPECT_GT(CVersion(std::wstring(L"1.2.3.4")), CVersion(std::wstring(L"1.2.4.3")));
    // The integer constructor takes the build before the patch, so patch 3 loses to patch 4 in
    // spite of build 9.
    EXPECT_LT(CVersion(1, 2, 9, 3), CVersion(1, 2, 0, 4));
    EXPECT_LT(CVersion(1, 2, 1, 3), CVersion(1, 2, 2, 3)); // equal patches: the build decides
    EXPECT_LT(CVersion(1, 9, 9, 9), CVersion(2, 0, 0, 0));
    EXPECT_LT(CVersion(1, 1, 9, 9), CVersion(1, 2, 0, 0));
    EXPECT_EQ(CVersion(std::wstring(L"1.2.3")), CVersion(1, 2, 0, 3));

    const CVersion a(1, 2, 3, 4);
    const CVersion b(1, 2, 3, 5);
    // Each operator is written out because EXPECT_LT and its like exercise just one.
    EXPECT_TRUE(a < b && a <= b && a != b && !(a > b) && !(a >= b));
    EXPECT_TRUE(b > a && b >= a);
    EXPECT_TRUE(a <= a && a >= a && !(a < a) && !(a > a));
}

TEST(CVersionTest, UninitialisedAndExtremes)
{
    const CVersion empty;
    EXPECT_LT(empty, CVersion(0, 0, 0, 0));
    EXPECT_NE(empty, CVersion(0, 0, 0, 0));
    CVersion other(5, 5, 5, 5);
    other.clear();
    EXPECT_EQ(empty, other);

    EXPECT_EQ(CVersion(std::wstring(L"-1")), CVersion::versionMax);
    EXPECT_EQ(CVersion::versionMax.toString(), L"-1.0.0.0");
    EXPECT_EQ(CVersion::versionMin.toString(), L"0.0.0.0");
    // 2147483646 is INT_MAX - 1, so even the next lower major with high lower fields stays below
    // the maximum.
    EXPECT_GT(CVersion::versionMax, CVersion(2147483646, 9, 9, 9));
    EXPECT_LT(CVersion(-1, 5, 0, 0), CVersion::versionMax); // only -1.0.0.0 itself is the maximum
    EXPECT_FALSE(CVersion::versionMax < CVersion::versionMax);
    EXPECT_FALSE(CVersion::versionMax > CVersion::versionMax);

    const CVersion minusTwo(-2, 0, 0, 0); // only -1 is mapped
    EXPECT_EQ(minusTwo.major(), -2);
    EXPECT_LT(minusTwo, CVersion::versionMin);
}

TEST(CVersionTest, SplitsOnDots)
{
    using Pieces = std::vector<std::wstring>;
    // Four dots make five pieces, counting the empty ones at both ends and between the middle
    // dots. By the same rule an empty text gives one empty piece, and none when empty pieces are
    // skipped.
    EXPECT_EQ(CVersionSplitOnDot(L".a..b.", false), (Pieces { L"", L"a", L"", L"b", L"" }));
    EXPECT_EQ(CVersionSplitOnDot(L".a..b.", true), (Pieces { L"a", L"b" }));
    EXPECT_EQ(CVersionSplitOnDot(L"", false), (Pieces { L"" }));
    EXPECT_TRUE(CVersionSplitOnDot(L"", true).empty());
    EXPECT_TRUE(CVersionSplitOnDot(L"...", true).empty());
}

TEST(CVersionTest, ContainerForwardsToItsVersion)
{
    const CVersionContainer low(std::make_shared<CVersion>(1, 2, 0, 3));
    const CVersionContainer high(std::make_shared<CVersion>(1, 2, 0, 4));
    EXPECT_TRUE(low < high && low <= high && low != high);
    EXPECT_TRUE(high > low && high >= low);
    EXPECT_FALSE(low == high);
    EXPECT_EQ(low.toString(), L"1.2.0.3");

    CVersionContainer copy;
    EXPECT_TRUE(copy.isEmpty());
    copy = low;
    EXPECT_TRUE(copy == low);
    EXPECT_TRUE(copy.initialized());

    // A container without a version can still be asked for its text and gives an empty one, not
    // 0.0.0.0. Comparing it is what stops the program.
    EXPECT_EQ(CVersionContainer(nullptr).toString(), L"");
    EXPECT_TRUE(CVersionContainer(nullptr).isEmpty());
}

// A kind of version that CVersion has no order with.
class OtherVersion : public orvanlib::utils::CVersionObject {
public:
    // Fixed answers will do: the tests put this kind on the right-hand side, where CVersion has to
    // turn it down.
    bool lessThan(orvanlib::utils::VersionObjectConstPtr) const override { return false; }
    bool equalTo(orvanlib::utils::VersionObjectConstPtr) const override { return false; }
    std::wstring toString() const override { return L"other"; }
};

// Misuse stops with a message in every build, never by reading through null.
TEST(CVersionDeathTest, ComparingWithNothingOrAnotherKindStops)
{
    const CVersionContainer version(std::make_shared<CVersion>(1, 0, 0, 0));
    const CVersionContainer empty(nullptr);
    const CVersionContainer other(std::make_shared<OtherVersion>());
    // EXPECT_DEATH runs the statement in a child process, so the test goes on after each stop, and
    // it matches the message against what the child wrote to stderr. The empty container is tried
    // on both sides, since either operand may be the null one.
    EXPECT_DEATH((void)(empty < version), "version comparison with an empty version container");
    EXPECT_DEATH((void)(empty == version), "version comparison with an empty version container");
    EXPECT_DEATH((void)(version < empty), "version comparison with an empty version container");
    EXPECT_DEATH((void)(version == empty), "version comparison with an empty version container");
    EXPECT_DEATH((void)(version < other), "version comparison of CVersion with another kind of version");
    EXPECT_DEATH((void)(version >= other), "version comparison of CVersion with another kind of version");
}
