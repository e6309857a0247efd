// Whether equation text holds content worth keeping.

#include "CAnnotationManipulator.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tinyxml.h>

using M = CAnnotationManipulator;

namespace {

// Adjacent literals join into one string, which has to stay exact to the character. The row
// "editorDataCaseMatters" drops only the first character with substr(1), and the same annotation
// then no longer counts as content.
const char kFirstEditorData[]
    = "MathType@MTEF@5@5@+="
      "feaakuWunfKuubItVrxzI92BRbstHrhAGuezPrxAV5gaamXvP5wqSXMqHnxAJn0BKvguHDwzZbqefqvATv2CG4uz3bIuV1wyUbqedm"
      "vETj2BSbqee0evGueE0jxyaibaieYlf9irVeeu0dXdh9vqqj=hEeeu0xXdbba9frFj0=OqFfea0dXdd9vqaq="
      "JfrVkFHe9pgea0dXdar=Jb9hs0dXdbPYxe9vr0=vr0=vqpWqaaeaabiGaciaacaqaceaabaqaamaaaOqaaiabloW6ecaa@3BCE@";
// Differs from the first text only near its end, so the two rows that use them check that both
// endings are accepted.
const char kSecondEditorData[]
    = "MathType@MTEF@5@5@+="
      "feaakuWunfKuubItVrxzI92BRbstHrhAGuezPrxAV5gaamXvP5wqSXMqHnxAJn0BKvguHDwzZbqefqvATv2CG4uz3bIuV1wyUbqedm"
      "vETj2BSbqee0evGueE0jxyaibaieYlf9irVeeu0dXdh9vqqj=hEeeu0xXdbba9frFj0=OqFfea0dXdd9vqaq="
      "JfrVkFHe9pgea0dXdar=Jb9hs0dXdbPYxe9vr0=vr0=vqpWqaaeaabiGaciaacaqaceaabaqaamaaaOqaaiablsW6fcaa@3BD0@";

// Widens byte by byte and decodes nothing: a two-byte character such as C3 A9 would come out as
// U+00C3 U+00A9. Cases with other characters therefore use wide literals directly. The unsigned
// cast keeps bytes above 127 from being sign-extended.
CAtlString Wide(const std::string& utf8)
{
    std::wstring wide;
    // The cases are ASCII apart from the characters written as \u escapes.
    for (size_t i = 0; i < utf8.size(); ++i)
        wide += wchar_t(static_cast<unsigned char>(utf8[i]));
    return CAtlString(wide.c_str());
}

// The inner text goes in unescaped, so callers pass finished markup and write special characters
// as entities, as "controlOnly" does with its tab.
std::string Math(const std::string& inner)
{
    return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" + inner + "</math>";
}

// Nested("mrow", 2, "x") gives <mrow><mrow>x</mrow></mrow>, and zero levels give the inside alone.
// The name is reused in the closing tag, so it cannot carry attributes.
std::string Nested(const std::string& name, int levels, const std::string& inside = std::string())
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<" + name + ">";
    text += inside;
    for (int i = 0; i < levels; ++i)
        text += "</" + name + ">";
    return text;
}

} // namespace

struct MathCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    CAtlString text;
    // True means there is something to keep. Text that does not parse as XML expects true as well,
    // while an empty string expects false.
    bool expected;
};

// Named in test output by its name alone.
inline void PrintTo(const MathCase& c, std::ostream* out)
{
    *out << c.name;
}

class MathMLContentTest : public ::testing::TestWithParam<MathCase> { };

TEST_P(MathMLContentTest, Answers)
{
    EXPECT_EQ(GetParam().expected, M::HasMSBInMathMLPString(GetParam().text));
}

// Fractions, roots and enclosures count even when empty; rows and "semantics" count only through
// what they hold. Annotation text such as "other" is ignored beside a row but counts where only
// annotations exist. The range rows test the edges: U+045F is 1119 and counts, U+0460 is 1120 and
// U+2001 is 8193, and neither does. Those uncounted characters share one element, so a single one
// wrongly counted would turn the answer to true.
INSTANTIATE_TEST_SUITE_P(MathML, MathMLContentTest,
    ::testing::Values(MathCase { "empty", CAtlString(), false }, MathCase { "notXml", Wide("x"), true },
        MathCase { "brokenXml", Wide("<math><mi>"), true },
        MathCase { "spaceOnly", Wide(Math("<mrow><mi> </mi></mrow>")), false },
        MathCase { "letter", Wide(Math("<mrow><mi>x</mi></mrow>")), true },
        MathCase { "number", Wide(Math("<mrow><mn>2</mn></mrow>")), true },
        MathCase { "emptyFraction", Wide(Math("<mfrac/>")), true },
        MathCase { "emptyRoot", Wide(Math("<mrow><msqrt/></mrow>")), true },
        MathCase {
            "enclosedDeep", Wide(Math("<mrow><mrow><mstyle><menclose/></mstyle></mrow></mrow>")), true },
        MathCase { "emptyRows", Wide(Math("<mrow><mrow/></mrow>")), false },
        // Text of an "mrow" itself counts too.
        MathCase { "rowText", Wide(Math("<mstyle><mrow>+</mrow></mstyle>")), true },
        MathCase { "semanticsOtherData",
            Wide(Math("<semantics><mrow><mi> </mi></mrow><annotation>other</annotation></semantics>")),
            false },
        MathCase { "semanticsEditorData",
            Wide(Math(std::string("<semantics><mrow><mi> </mi></mrow><annotation>") + kFirstEditorData
                + "</annotation></semantics>")),
            true },
        MathCase { "semanticsSecondEditorData",
            Wide(Math(std::string("<semantics><mrow/><annotation>") + kSecondEditorData
                + "</annotation></semantics>")),
            true },
        MathCase { "editorDataCaseMatters",
            Wide(Math(std::string("<semantics><mrow/><annotation>") + std::string(kFirstEditorData).substr(1)
                + "</annotation></semantics>")),
            false },
        // Only annotations: the last one's text is what is left over.
        MathCase { "onlyAnnotationsWithText",
            Wide(Math("<semantics><annotation></annotation><annotation> data </annotation></semantics>")),
            true },
        MathCase { "onlyEmptyAnnotations",
            Wide(Math("<semantics><annotation/><annotation>  </annotation></semantics>")), false },
        MathCase { "semanticsOwnText", Wide(Math("<semantics> a </semantics>")), true },
        MathCase { "emptySemantics", Wide(Math("<semantics/>")), false },
        // Characters between 1120 and 8193 do not count; U+2200 does.
        MathCase { "ethiopic", CAtlString((L"<math><mrow><mi>\u1200</mi></mrow></math>")), false },
        MathCase { "forAll", CAtlString((L"<math><mrow><mo>\u2200</mo></mrow></math>")), true },
        MathCase { "privateUse", CAtlString((L"<math><mrow><mo>\uE900</mo></mrow></math>")), true },
        MathCase { "lastCounted", CAtlString((L"<math><mrow><mo>\u045F</mo></mrow></math>")), true },
        MathCase {
            "betweenRanges", CAtlString((L"<math><mrow><mo>\u0460\u2001\u3031</mo></mrow></math>")), false },
        MathCase {
            "firstUncounted", CAtlString((L"<math><mrow><mo>\u0460\u2001\u3031</mo></mrow></math>")), false },
        MathCase { "controlOnly", Wide(Math("<mrow><mi>&#9;</mi></mrow>")), false }),
    [](const ::testing::TestParamInfo<MathCase>& info) { return std::string(info.param.name); });

// The element walk can be entered without the parser in front of it, so it has to handle null
// itself.
TEST(MathML, NullElementIsFalse)
{
    EXPECT_FALSE(M::HasMSBInMathMLPStringNode(nullptr));
}

TEST(MathML, DeepNestingAnswersAtOnce)
{
    // Too deep to parse: counted as text that is not XML.
    EXPECT_TRUE(M::HasMSBInMathMLPString(Wide(Math(Nested("mrow", 10000)))));

    // Built as elements: beyond the walk's depth an element counts as
    // content without being looked into.
    TiXmlElement root("math");
    TiXmlNode* at = &root;
    // Moving on to the returned child makes a chain; linking to the root each time would give
    // 10000 siblings one level deep. Each parent owns its linked child, so the root's destructor
    // frees them all.
    for (int i = 0; i < 10000; ++i)
        at = at->LinkEndChild(new TiXmlElement("mrow"));
    // No element here holds text, so only the depth limit can make this true.
    EXPECT_TRUE(M::HasMSBInMathMLPStringNode(&root));

    // Within the depth an empty nest is empty.
    EXPECT_FALSE(M::HasMSBInMathMLPString(Wide(Math(Nested("mrow", 200)))));
}

// Two visits per level would mean 1024 at ten levels and 2^200 here. The empty row forces a full
// walk, since no content is found that could end it early.
TEST(MathML, NestedSemanticsAreWalkedOnce)
{
    // Each "semantics" is asked about directly and through its parent: the
    // walk must not double per level. 200 levels would never finish so.
    EXPECT_FALSE(M::HasMSBInMathMLPString(Wide(Math(Nested("semantics", 200, "<mrow/>")))));
    // The letter sits at the very bottom, so a true answer has to be carried up through all 200
    // levels.
    EXPECT_TRUE(M::HasMSBInMathMLPString(Wide(Math(Nested("semantics", 200, "<mrow><mi>y</mi></mrow>")))));
}
