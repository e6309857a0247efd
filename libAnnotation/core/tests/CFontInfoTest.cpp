/*
 * Checks a font description made of values plus a mask of the fields that count as valid. Most
 * cases start from the same Arial 12 description and change one attribute. Combine narrows the
 * mask of its own object where two descriptions differ, IsEqual compares the values while ignoring
 * the mask, and operator== takes in everything. The parameter table ties the first two together by
 * giving, for one change, both the bits cleared and the verdict on equality.
 */
#include "CFontInfo.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The baseline has all mask bits set and bold on, so both clearing a bit and switching an
// attribute off can be observed.
CFontInfo Arial12()
{
    return CFontInfo(L"Arial", 1, 12, true, false, false, 0x000000FF);
}

TEST(CFontInfoTest, ConstructorsAndValidFields)
{
    const CFontInfo empty;
    EXPECT_EQ(0u, empty.m_Mask);
    EXPECT_EQ(0.0f, empty.m_Size);
    EXPECT_TRUE(empty.m_Face.IsEmpty());
    // With no valid colour the getter answers 0xFFFFFFFE, not the stored value.
    EXPECT_EQ(0xFFFFFFFEu, empty.GetFontColor());

    CFontInfo font = Arial12();
    EXPECT_EQ(FIM_ALL, font.m_Mask);
    EXPECT_EQ(CAtlString(L"Arial"), font.m_Face);
    EXPECT_EQ(1, font.m_Charset);
    EXPECT_EQ(12.0f, font.m_Size);
    EXPECT_TRUE(font.m_Bold);
    EXPECT_FALSE(font.m_Strikeout || font.m_Subscript || font.m_Superscript);
    EXPECT_EQ(0.0f, font.m_ScriptSize);
    EXPECT_EQ(0x000000FFu, font.GetFontColor());

    // Only the mask is reset here. The getter stops giving the colour 0x000000FF as soon as its
    // bit is gone.
    font.ResetValidFields(false);
    EXPECT_EQ(0u, font.m_Mask);
    EXPECT_EQ(0xFFFFFFFEu, font.GetFontColor());
    font.ResetValidFields(true);
    EXPECT_EQ(FIM_ALL, font.m_Mask);
}

TEST(CFontInfoTest, CopiesAndExactEquality)
{
    const CFontInfo font = Arial12();
    CFontInfo copy(font);
    EXPECT_TRUE(copy == font);
    CFontInfo assigned;
    assigned = font;
    EXPECT_TRUE(assigned == font);
    CFontInfo copied;
    copied.CopyFrom(font);
    EXPECT_TRUE(copied == font);

    // Exact comparison takes the mask and the script fields, which IsEqual
    // leaves out.
    copy.m_Mask = 0;
    EXPECT_TRUE(copy != font);
    EXPECT_TRUE(copy.IsEqual(&font));
    copy = font;
    // Each change starts from a fresh copy, so the inequality can only come from the field just
    // set.
    copy.m_ScriptShift = 2;
    EXPECT_TRUE(copy != font);
    copy = font;
    // A difference of 0.001 is enough for the exact comparison, while the table below shows
    // IsEqual accepting even 12.005.
    copy.m_Size = 12.001f;
    EXPECT_TRUE(copy != font);
}

TEST(CFontInfoTest, FontString)
{
    // The size is cut towards zero, not rounded: 12.9 gives 12 and -3.7 gives -3, where rounding
    // would give 13 and -4.
    CFontInfo font(L"Times New Roman", 0, 12.9f, false, false, false, 0);
    EXPECT_EQ(CAtlString(L"Times New Roman - 12"), font.GetFontString());
    font.m_Size = -3.7f;
    EXPECT_EQ(CAtlString(L"Times New Roman - -3"), font.GetFontString());
}

// One attribute of the other description changes; the bits Combine clears,
// and whether IsEqual still holds.
struct FontCase {
    const char* name;
    std::function<void(CFontInfo&)> change;
    // Mask bits that Combine must remove from a full mask; 0 means the change goes unnoticed.
    uint32_t cleared;
    bool equal;
};

// GoogleTest finds this by argument lookup and shows the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const FontCase& c, std::ostream* out)
{
    *out << c.name;
}

class FontCompareTest : public testing::TestWithParam<FontCase> { };

TEST_P(FontCompareTest, CombineClearsAndIsEqualCompares)
{
    const FontCase& c = GetParam();
    CFontInfo other = Arial12();
    c.change(other);
    other.m_Mask = 0x12345678; // never consulted
    // Taken after the mask is set, so the later comparison also proves that Combine leaves its
    // argument's mask alone.
    const CFontInfo otherBefore = other;

    CFontInfo font = Arial12();
    font.Combine(other);
    EXPECT_EQ(FIM_ALL & ~c.cleared, font.m_Mask);
    // Values stay; only validity changes, on this side only.
    CFontInfo expected = Arial12();
    expected.m_Mask = font.m_Mask;
    EXPECT_TRUE(expected == font);
    EXPECT_TRUE(otherBefore == other);

    // Asked from both sides, since the result must be symmetric. The masks differ in both calls
    // and must not matter.
    EXPECT_EQ(c.equal, Arial12().IsEqual(&other));
    EXPECT_EQ(c.equal, other.IsEqual(&font));
}

// Size has a tolerance: 12.005 passes as 12, while 12.01 and 11.99 do not. Faces are compared with
// case, and a different face also invalidates the charset. A different charset alone is not
// noticed, and neither are the script sizes.
INSTANTIATE_TEST_SUITE_P(Fonts, FontCompareTest,
    testing::Values(FontCase { "same", [](CFontInfo&) {}, 0, true },
        FontCase { "size 12.005", [](CFontInfo& f) { f.m_Size = 12.005f; }, 0, true },
        FontCase { "size 12.01", [](CFontInfo& f) { f.m_Size = 12.01f; }, FIM_SIZE, false },
        FontCase { "size 11.99", [](CFontInfo& f) { f.m_Size = 11.99f; }, FIM_SIZE, false },
        FontCase { "face", [](CFontInfo& f) { f.m_Face = L"Verdana"; }, FIM_FACE | FIM_CHARSET, false },
        FontCase { "face case", [](CFontInfo& f) { f.m_Face = L"arial"; }, FIM_FACE | FIM_CHARSET, false },
        FontCase { "charset", [](CFontInfo& f) { f.m_Charset = 0; }, 0, true },
        FontCase { "bold", [](CFontInfo& f) { f.m_Bold = false; }, FIM_BOLD, false },
        FontCase { "italic", [](CFontInfo& f) { f.m_Italic = true; }, FIM_ITALIC, false },
        FontCase { "underline", [](CFontInfo& f) { f.m_Underline = true; }, FIM_UNDERLINE, false },
        FontCase { "strikeout", [](CFontInfo& f) { f.m_Strikeout = true; }, FIM_STRIKEOUT, false },
        FontCase { "colour", [](CFontInfo& f) { f.m_Color = 0x00FF0000; }, FIM_COLOR, false },
        FontCase { "superscript", [](CFontInfo& f) { f.m_Superscript = true; }, FIM_SUPERSCRIPT, false },
        FontCase { "subscript", [](CFontInfo& f) { f.m_Subscript = true; }, FIM_SUBSCRIPT, false },
        FontCase { "script sizes",
            [](CFontInfo& f) {
                f.m_ScriptSize = 8;
                f.m_ScriptShift = 3;
                f.m_CaptureScriptSize = 8;
            },
            0, true }),
    [](const testing::TestParamInfo<FontCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a test name, so "size 12.005"
        // becomes "size_12_005". Names must stay distinct after this replacement.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '.')
                ch = '_';
        return name;
    });

TEST(CFontInfoTest, CombineNeverSetsBitsAgain)
{
    CFontInfo font = Arial12();
    // All values agree with the argument, but agreement does not bring back a bit that was already
    // cleared.
    font.m_Mask = FIM_SIZE;
    font.Combine(Arial12());
    EXPECT_EQ(FIM_SIZE, font.m_Mask);

    // Merging with an empty description clears whatever differs from it.
    CFontInfo merged = Arial12();
    // Face, size, bold and colour differ from the empty description, and the charset bit goes with
    // the face. The five flags left are false on both sides, so their bits survive.
    merged.Combine(CFontInfo());
    EXPECT_EQ(FIM_ITALIC | FIM_UNDERLINE | FIM_STRIKEOUT | FIM_SUBSCRIPT | FIM_SUPERSCRIPT, merged.m_Mask);
}

TEST(CFontInfoTest, IsEqualOfNothingIsFalse)
{
    // A null pointer is a permitted argument and compares as unequal.
    EXPECT_FALSE(Arial12().IsEqual(nullptr));
}

} // namespace
