/*
 * Checks path commands, each a letter with a point, through their setters, their comparison and
 * their text form, and then the number helpers and path bounds that work with them. Most tests run
 * a table of cases through one call. The locale tests switch to a decimal comma and expect the
 * text to keep its point, and they are skipped where the machine has no such locale.
 */
#include "CGraphicsPathCommand.h"
#include "CInkNumberText.h"
#include "CPointBounds.h"
#include "CommaLocale.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <random>
#include <string>

namespace {

CGraphicsPathCommand Command(char letter, float x = 0, float y = 0)
{
    CGraphicsPathCommand c;
    // The letter has to be set before the point, because a new command is a close and a close
    // refuses a point.
    EXPECT_EQ(S_OK, c.SetCommand(letter));
    // For a close x and y are ignored, since SetPoint would fail with E_NOTIMPL.
    if (letter != 'Z') {
        EXPECT_EQ(S_OK, c.SetPoint(PointF(x, y)));
    }
    return c;
}

TEST(CGraphicsPathCommandTest, ANewCommandIsAClose)
{
    const CGraphicsPathCommand c;
    EXPECT_EQ('Z', c.GetCommand());
    // Filled with values beforehand to show that a failing GetPoint does not write to its
    // argument.
    PointF untouched(7, 7);
    EXPECT_EQ(E_NOTIMPL, c.GetPoint(untouched));
    EXPECT_EQ(PointF(7, 7), untouched);
}

TEST(CGraphicsPathCommandTest, LettersAndPoints)
{
    CGraphicsPathCommand c;
    // Only capital letters that name a known command are taken. A refused letter leaves the
    // command as it was, here still a close.
    EXPECT_EQ(E_INVALIDARG, c.SetCommand('Q'));
    EXPECT_EQ(E_INVALIDARG, c.SetCommand('m'));
    EXPECT_EQ('Z', c.GetCommand());
    EXPECT_EQ(E_NOTIMPL, c.SetPoint(PointF(1, 1)));

    ASSERT_EQ(S_OK, c.SetCommand('L'));
    ASSERT_EQ(S_OK, c.SetPoint(PointF(1, 2.5f)));
    PointF p;
    EXPECT_EQ(S_OK, c.GetPoint(p));
    EXPECT_EQ(PointF(1, 2.5f), p);
    // The point stays while the command is a close, and comes back.
    ASSERT_EQ(S_OK, c.SetCommand('Z'));
    EXPECT_EQ(E_NOTIMPL, c.GetPoint(p));
    ASSERT_EQ(S_OK, c.SetCommand('M'));
    EXPECT_EQ(S_OK, c.GetPoint(p));
    EXPECT_EQ(PointF(1, 2.5f), p);
}

TEST(CGraphicsPathCommandTest, EqualsTable)
{
    struct Case {
        const char* name;
        CGraphicsPathCommand a;
        CGraphicsPathCommand b;
        bool equal;
    };
    // The tolerance applies to each coordinate: 1.00005 against 1 differs by 0.00005 and passes,
    // 1.001 differs by 0.001 and fails. The letters must match whatever the points are.
    const Case cases[] = {
        { "two closes", Command('Z'), CGraphicsPathCommand(), true },
        { "move and line at one point", Command('M', 1, 1), Command('L', 1, 1), false },
        { "within 1e-4", Command('L', 1, 1), Command('L', 1.00005f, 0.99995f), true },
        { "1e-3 apart on y", Command('L', 1, 1), Command('L', 1, 1.001f), false },
        { "close and move", Command('Z'), Command('M'), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, c.a.Equals(c.b));
        // Asked both ways round, since the answer must not depend on which command is on the left.
        EXPECT_EQ(c.equal, c.b.Equals(c.a));
    }
}

TEST(CGraphicsPathCommandTest, FindNonSpaceTable)
{
    struct Case {
        const char* text;
        int position;
        int expected;
    };
    // -1 stands for nothing found as well as for a start outside the text, be it negative, at the
    // end or past it. In "M1 2" position 2 is the blank, so the answer is 3. The tab is returned
    // as found.
    const Case cases[] = {
        { "  L", 0, 2 }, { "   ", 0, -1 }, { "L", 5, -1 }, { "L", 1, -1 }, { "L", -1, -1 }, { "", 0, -1 },
        { "M1 2", 2, 3 }, { "M\t1", 1, 1 }, // only blanks are skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, FindNonSpace(CAtlStringA(c.text), c.position)) << "from " << c.position;
    }
}

TEST(CGraphicsPathCommandTest, ToStringTable)
{
    struct Case {
        CGraphicsPathCommand command;
        const char* expected;
    };
    // Both numbers are rounded to two decimals and each is followed by a blank, also at the end.
    // -0.004 rounds to zero but keeps its sign, and a million is written out without an exponent.
    const Case cases[] = {
        { Command('L', 1, 2.5f), "L1.00 2.50 " },
        { Command('M', 12.5f, 30), "M12.50 30.00 " },
        { Command('M', -0.004f, 1e6f), "M-0.00 1000000.00 " },
        { Command('Z'), "Z " },
    };
    for (const Case& c : cases) {
        // The old content must be replaced, not added to.
        CAtlStringA text("old content");
        EXPECT_EQ(S_OK, c.command.ToString(text));
        EXPECT_STREQ(c.expected, text.GetString());
    }
}

TEST(CGraphicsPathCommandTest, FromStringTable)
{
    struct Case {
        const char* text;
        HRESULT result;
        char command;
        PointF point;
    };
    // A letter that is no command gives E_UNEXPECTED; an empty text or a missing or unreadable
    // number gives E_INVALIDARG. After Z the rest of the text is ignored.
    const Case cases[] = {
        { "M 3 4", S_OK, 'M', PointF(3, 4) },
        { "M12.50 30.00 ", S_OK, 'M', PointF(12.5f, 30) },
        { "  L-1.5   2e2", S_OK, 'L', PointF(-1.5f, 200) },
        { "L1.25 7x", S_OK, 'L', PointF(1.25f, 7) }, // each number as far as it goes
        { "Z", S_OK, 'Z', PointF() },
        { "  Z 1 2", S_OK, 'Z', PointF() },
        // Failures leave a close.
        { "", E_INVALIDARG, 'Z', PointF() },
        { "    ", E_INVALIDARG, 'Z', PointF() },
        { "M12.5", E_INVALIDARG, 'Z', PointF() },
        { "M12.5 ", E_INVALIDARG, 'Z', PointF() },
        { "M", E_INVALIDARG, 'Z', PointF() },
        { "Mabc def", E_INVALIDARG, 'Z', PointF() },
        { "M1 y", E_INVALIDARG, 'Z', PointF() },
        { "Q1 2", E_UNEXPECTED, 'Z', PointF() },
        { "m1 2", E_UNEXPECTED, 'Z', PointF() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as a line to 99, 99, so a failed parse that kept the old command would be
        // noticed: the table expects a close.
        CGraphicsPathCommand command = Command('L', 99, 99);
        EXPECT_EQ(c.result, command.FromString(CAtlStringA(c.text)));
        EXPECT_EQ(c.command, command.GetCommand());
        PointF p;
        // A close has no point to read, so only the other rows compare one.
        if (c.command != 'Z') {
            EXPECT_EQ(S_OK, command.GetPoint(p));
            EXPECT_EQ(c.point, p);
        }
    }
}

TEST(CGraphicsPathCommandTest, TextFormRoundTrips)
{
    // The coordinates have at most two decimals, so the text form loses nothing. A value such as
    // 0.125 would come back changed by more than Equals allows.
    const CGraphicsPathCommand commands[]
        = { Command('M', 12.5f, 30), Command('L', -3.25f, 0.75f), Command('Z') };
    for (const CGraphicsPathCommand& c : commands) {
        CAtlStringA text;
        ASSERT_EQ(S_OK, c.ToString(text));
        CGraphicsPathCommand back;
        EXPECT_EQ(S_OK, back.FromString(text));
        EXPECT_TRUE(back.Equals(c)) << text.GetString();
    }
}

// Under a decimal-comma locale, as Qt sets from LANG=de_DE.UTF-8.
TEST(CGraphicsPathCommandTest, NumbersKeepTheirPointUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale here";
    CAtlStringA text;
    ASSERT_EQ(S_OK, Command('M', 12.5f, 30).ToString(text));
    EXPECT_STREQ("M12.50 30.00 ", text.GetString());

    CGraphicsPathCommand back;
    ASSERT_EQ(S_OK, back.FromString(CAtlStringA("M12.50 30.00 ")));
    PointF p;
    ASSERT_EQ(S_OK, back.GetPoint(p));
    EXPECT_EQ(PointF(12.5f, 30), p);

    // Plain printf would have used the comma; the helpers leave the
    // process locale as it was.
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 1.5);
    EXPECT_STREQ("1,5", plain);
}

TEST(CGraphicsPathCommandTest, NumbersKeepTheirPointUnderACommaGlobalLocale)
{
    // Making a named C++ locale global sets every category of the C locale
    // too; all of them are put back at the end.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale here";
    std::locale commaCpp;
    try {
        // CommaLocale has already switched the C locale, so its numeric category gives the name to
        // build the C++ locale from. The constructor throws runtime_error if the library cannot
        // make one of that name.
        commaCpp = std::locale(std::setlocale(LC_NUMERIC, nullptr));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "the comma locale has no C++ form here";
    }
    const std::locale old = std::locale::global(commaCpp);
    CAtlStringA text;
    Command('L', 0.5f, 2).ToString(text);
    const char* end = nullptr;
    const double value = CInkNumberText::ToDouble("0.75;", &end);
    // Both locales are put back before the checks, so the results are gathered first and compared
    // afterwards. The C locale comes second because making a named C++ locale global sets it too.
    std::locale::global(old);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_STREQ("L0.50 2.00 ", text.GetString());
    EXPECT_EQ(0.75, value);
    EXPECT_STREQ(";", end);
}

TEST(CInkNumberTextTest, ParsesNumbersAndReportsWhereTheyEnd)
{
    struct Case {
        const char* text;
        double value;
        int consumed;
    };
    // Where nothing can be read the value is 0 and the end stays at the start; only that tells
    // "abc" from a real zero. A comma ends the number, so "1,5" gives 1 after one character.
    const Case cases[] = {
        { "12.50 30", 12.5, 5 },
        { "-3", -3, 2 },
        { "abc", 0, 0 },
        { "", 0, 0 },
        { "1,5", 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(c.value, CInkNumberText::ToDouble(c.text, &end));
        EXPECT_EQ(c.consumed, end - c.text);
    }
    // 1e300 fits a double but is far above the largest float, so narrowing gives infinity, with
    // the sign kept.
    EXPECT_TRUE(std::isinf(CInkNumberText::ToFloat("1e300")));
    EXPECT_TRUE(std::isinf(CInkNumberText::ToFloat("-1e300")));
    CAtlStringA text("x=");
    CInkNumberText::AppendFormat(text, "%.3f", 0.125);
    EXPECT_STREQ("x=0.125", text.GetString());
}

// Point lists are written without printf: the text must be what "%.6f"
// writes in the C locale, for every value, whatever the process locale.
TEST(CInkNumberTextTest, FixedNumbersAreWhatPrintfWrites)
{
    const auto printed = [](double value, int decimals) {
        CAtlStringA text;
        CInkNumberText::AppendFormat(text, "%.*f", decimals, value);
        return std::string(text.GetString());
    };
    // The text starts with two characters that are cut off again afterwards. If AppendFixed
    // replaced the text instead of adding to it, the comparison would fail.
    const auto fixed = [](double value, int decimals) {
        CAtlStringA text("p=");
        CInkNumberText::AppendFixed(text, value, decimals);
        return std::string(text.GetString()).substr(2);
    };
    // The tiny values lie next to the halfway points of the sixth decimal, where rounding easily
    // goes wrong. The others cover negative zero, numbers with hundreds of digits, the smallest
    // double, the infinities and NaN.
    const double values[] = { 0.0, -0.0, 1.5, -2.25, 0.0000005, 0.0000015, 0.0000025, -0.0000001, 123456.789,
        8388607.5, double(std::numeric_limits<float>::max()), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // No skip here: without a comma locale the comparison still holds and runs under the current
    // one.
    CommaLocale comma;
    for (const double value : values) {
        for (const int decimals : { 0, 2, 6 })
            EXPECT_EQ(printed(value, decimals), fixed(value, decimals)) << value << " " << decimals;
    }
    // Floats as strokes hold them, over the range of page coordinates.
    std::mt19937 random(6);
    std::uniform_real_distribution<float> coordinate(-20000.0f, 20000.0f);
    for (int i = 0; i < 20000; ++i) {
        // Every float converts to double exactly, so both sides format the very value a stroke
        // would hold.
        const double value = double(coordinate(random));
        ASSERT_EQ(printed(value, 6), fixed(value, 6)) << value;
    }
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ("12.500000", fixed(12.5, 6));
}

// The bounds of paths made of these commands.
TEST(CGraphicsPathCommandTest, BoundsOfAPath)
{
    CAtlArray<CGraphicsPathCommand> path;
    path.Add(Command('M', 10, 5));
    path.Add(Command('L', 20, -5));
    path.Add(Command('Z'));
    path.Add(Command('M', 0, 0));
    CPointBounds bounds;
    EXPECT_EQ(S_OK, bounds.AddGraphicsPath(path));
    // The points 10,5 and 20,-5 and 0,0 span x from 0 to 20 and y from -5 to 5, which gives a
    // height of 10. The close between them adds nothing.
    EXPECT_EQ(RectF(0, -5, 20, 10), bounds.GetRectF());
    EXPECT_EQ(SizeF(20, 10), bounds.GetSize());

    CAtlArray<CGraphicsPathCommand> closes;
    closes.Add(Command('Z'));
    CPointBounds none;
    // A path of closes succeeds but leaves the bounds empty. The first real point then gives a
    // rectangle of no size at that point, not one stretched to the origin.
    EXPECT_EQ(S_OK, none.AddGraphicsPath(closes));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(S_OK, none.AddGraphicsPathCommand(Command('L', 3, 4)));
    EXPECT_EQ(RectF(3, 4, 0, 0), none.GetRectF());
}

} // namespace
