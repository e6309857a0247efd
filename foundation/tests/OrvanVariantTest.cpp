/*
 * Checks the OLE-style variant and string calls by their return codes and by what they leave in
 * the records passed in. Two helpers build number and string records, which the tests hand to the
 * copy, clear, type-change and compare calls. The checks dwell on ownership: whether a copy has
 * its own string, holds its own interface reference, or leaves a refused target alone. Type
 * validation and the comparisons run from tables of input and expected result. Strings come from
 * SysAllocString, so a test that makes one has to release it with VariantClear or SysFreeString.
 */
#include "OrvanVariant.h"

#include "CountingUnknown.h"

#include <gtest/gtest.h>
#include <string>

namespace {

tagOrvanVariant makeI4(LONG value)
{
    tagOrvanVariant v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// The returned record owns a newly allocated string, so the caller must pass it to VariantClear
// once finished with it.
tagOrvanVariant makeBstr(const wchar_t* text)
{
    tagOrvanVariant v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

TEST(OrvanVariantTest, CopyOfAStringIsDeep)
{
    tagOrvanVariant source = makeBstr(L"text");
    tagOrvanVariant copy;
    // VariantCopy releases what its destination holds before filling it, so the destination must
    // be a valid record, here an empty one.
    VariantInit(&copy);
    ASSERT_EQ(S_OK, VariantCopy(&copy, &source));
    EXPECT_EQ(VT_BSTR, copy.vt);
    EXPECT_NE(source.bstrVal, copy.bstrVal);
    EXPECT_EQ(std::wstring(L"text"), std::wstring(copy.bstrVal));
    // The length is in bytes: wchar_t takes four here, so the four characters of "text" give 4 * 4
    // = 16, terminator not counted.
    EXPECT_EQ(16u, SysStringByteLen(copy.bstrVal));

    EXPECT_EQ(S_OK, VariantClear(&copy));
    EXPECT_EQ(VT_EMPTY, copy.vt);
    EXPECT_EQ(std::wstring(L"text"), std::wstring(source.bstrVal));
    VariantClear(&source);
}

TEST(OrvanVariantTest, CopyAndClearBalanceInterfaceReferences)
{
    CountingUnknown::Counters counters;
    tagOrvanVariant source;
    source.vt = VT_UNKNOWN;
    source.punkVal = new CountingUnknown(&counters);
    // The destination starts as a number to show that copying replaces a value already there.
    tagOrvanVariant copy = makeI4(1);
    ASSERT_EQ(S_OK, VariantCopy(&copy, &source));
    EXPECT_EQ(source.punkVal, copy.punkVal);
    // Only the copy's reference is counted, not the one the object was created with. The two
    // clears below give back both, and the object must be gone after the second.
    EXPECT_EQ(1, counters.addRefs);
    VariantClear(&copy);
    VariantClear(&source);
    EXPECT_TRUE(counters.destroyed);
}

TEST(OrvanVariantTest, CopyRefusesBadTypesAndAcceptsItself)
{
    tagOrvanVariant v = makeBstr(L"same");
    const BSTR before = v.bstrVal;
    EXPECT_EQ(S_OK, VariantCopy(&v, &v));
    // An unchanged pointer shows that copying a record onto itself neither frees nor reallocates
    // its string.
    EXPECT_EQ(before, v.bstrVal);
    VariantClear(&v);

    tagOrvanVariant clsid;
    clsid.vt = VT_CLSID;
    tagOrvanVariant target = makeI4(7);
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantCopy(&target, &clsid));
    // The type is refused before the destination is touched, so the target is still a number.
    EXPECT_EQ(VT_I4, target.vt);
}

TEST(OrvanVariantTest, ValidateType)
{
    // VT_CLSID passes here although VariantCopy refuses it: a valid type need not be one a variant
    // can be copied with. VT_EMPTY and VT_NULL have no value to point at or make an array of, so
    // they fail once combined with VT_BYREF or VT_ARRAY.
    const struct {
        VARTYPE vt;
        HRESULT expected;
    } cases[] = {
        { VT_EMPTY, S_OK },
        { VT_UINT, S_OK },
        { VT_RECORD, S_OK },
        { VT_CLSID, S_OK },
        { VT_I4 | VT_BYREF, S_OK },
        { VT_BSTR | VT_ARRAY, S_OK },
        { 15, DISP_E_BADVARTYPE },
        { 24, DISP_E_BADVARTYPE },
        { VT_I4 | VT_VECTOR, DISP_E_BADVARTYPE },
        { VT_I4 | VT_RESERVED, DISP_E_BADVARTYPE },
        { VT_EMPTY | VT_BYREF, DISP_E_BADVARTYPE },
        { VT_NULL | VT_ARRAY, DISP_E_BADVARTYPE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vt);
        EXPECT_EQ(c.expected, VARIANT_ValidateType(c.vt));
    }
}

TEST(OrvanVariantTest, CopyIndFollowsReferences)
{
    LONG number = 1234;
    tagOrvanVariant byRef;
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &number;
    tagOrvanVariant out;
    VariantInit(&out);
    ASSERT_EQ(S_OK, VariantCopyInd(&out, &byRef));
    EXPECT_EQ(VT_I4, out.vt);
    EXPECT_EQ(1234, out.lVal);

    BSTR text = SysAllocString(L"referenced");
    tagOrvanVariant bstrRef;
    bstrRef.vt = VT_BSTR | VT_BYREF;
    bstrRef.pbstrVal = &text;
    ASSERT_EQ(S_OK, VariantCopyInd(&out, &bstrRef));
    EXPECT_EQ(VT_BSTR, out.vt);
    EXPECT_NE(text, out.bstrVal);
    EXPECT_EQ(std::wstring(L"referenced"), std::wstring(out.bstrVal));
    VariantClear(&out);

    // In place: the record becomes the value it referred to.
    ASSERT_EQ(S_OK, VariantCopyInd(&bstrRef, &bstrRef));
    EXPECT_EQ(VT_BSTR, bstrRef.vt);
    // The in-place call gave the record its own string, so the record and the local text are
    // released separately below.
    EXPECT_NE(text, bstrRef.bstrVal);
    VariantClear(&bstrRef);
    SysFreeString(text);

    tagOrvanVariant inner = makeI4(5);
    tagOrvanVariant variantRef;
    variantRef.vt = VT_VARIANT | VT_BYREF;
    variantRef.pvarVal = &inner;
    ASSERT_EQ(S_OK, VariantCopyInd(&out, &variantRef));
    EXPECT_EQ(VT_I4, out.vt);
    EXPECT_EQ(5, out.lVal);

    tagOrvanVariant refToRef;
    refToRef.vt = VT_VARIANT | VT_BYREF;
    refToRef.pvarVal = &variantRef;
    // One level of VT_VARIANT reference is followed, as with inner above; a reference to a record
    // that is itself such a reference is refused.
    EXPECT_EQ(E_INVALIDARG, VariantCopyInd(&out, &refToRef));

    tagOrvanVariant badRef;
    badRef.vt = VT_EMPTY | VT_BYREF;
    EXPECT_EQ(E_INVALIDARG, VariantCopyInd(&out, &badRef));
}

TEST(OrvanVariantTest, ChangeTypeFailsAndLeavesTheDestinationCleared)
{
    tagOrvanVariant source = makeI4(3);
    tagOrvanVariant destination = makeBstr(L"old");
    EXPECT_EQ(E_FAIL, VariantChangeType(&destination, &source, 0, VT_R8));
    // The old string is gone even though the conversion failed, so a caller cannot count on the
    // previous value after an error.
    EXPECT_EQ(VT_EMPTY, destination.vt);
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantChangeType(&destination, &source, 0, VT_CLSID));
}

TEST(OrvanVariantTest, CompareStrings)
{
    // Results are 1 for less, 2 for equal, 3 for greater and 0 for failure, which the nonzero
    // flags in the last row bring about. A length of -1 means up to the terminator; an explicit 3
    // leaves the differing fourth characters of "abcX" and "abcY" out.
    const struct {
        const wchar_t* a;
        int na;
        const wchar_t* b;
        int nb;
        DWORD flags;
        int expected;
    } cases[] = {
        { L"abc", -1, L"abc", -1, 0, 2 },
        { L"abc", -1, L"abd", -1, 0, 1 },
        { L"b", -1, L"abc", -1, 0, 3 },
        { L"ab", -1, L"abc", -1, 0, 1 }, // a prefix sorts first
        { L"abcX", 3, L"abcY", 3, 0, 2 },
        { L"B", -1, L"a", -1, 0, 1 }, // ordinal: upper case first
        { L"abc", -1, L"abc", -1, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.a).size() << " " << std::wstring(c.b).size());
        EXPECT_EQ(c.expected, CompareStringW(0, c.flags, c.a, c.na, c.b, c.nb));
    }
}

TEST(OrvanVariantTest, BstrComparison)
{
    BSTR a = SysAllocString(L"a");
    BSTR b = SysAllocString(L"b");
    BSTR empty = SysAllocString(L"");
    EXPECT_EQ(VARCMP_LT, VarBstrCmp(a, b, 0, 0));
    EXPECT_EQ(VARCMP_EQ, VarBstrCmp(a, a, 0, 0));
    EXPECT_EQ(VARCMP_GT, VarBstrCmp(b, a, 0, 0));
    EXPECT_EQ(VARCMP_EQ, VarBstrCmp(nullptr, nullptr, 0, 0));
    EXPECT_EQ(VARCMP_EQ, VarBstrCmp(nullptr, empty, 0, 0));
    EXPECT_EQ(VARCMP_EQ, VarBstrCmp(empty, nullptr, 0, 0));
    // A null string counts as empty when the other is null or empty, but against one with text the
    // result is VARCMP_NULL, not less.
    EXPECT_EQ(VARCMP_NULL, VarBstrCmp(nullptr, a, 0, 0));
    SysFreeString(a);
    SysFreeString(b);
    SysFreeString(empty);
}

TEST(OrvanVariantTest, VarCmp)
{
    // Sets the whole 64-bit field, and the narrower types read its low bytes: 0xFFFF is -1 as
    // VT_I2, and 0xFFFFFFFF is 4294967295 as VT_UI4 but -1 as VT_INT. The rows thus check that
    // values are compared, not bit patterns.
    auto integer = [](VARTYPE vt, LONGLONG bits) {
        tagOrvanVariant v;
        v.vt = vt;
        v.llVal = bits;
        return v;
    };
    // Dates count days, so 1.0 / 86400 is one second. A difference of 0.4 seconds still compares
    // equal, while a full second does not.
    auto date = [](DATE value) {
        tagOrvanVariant v;
        v.vt = VT_DATE;
        v.date = value;
        return v;
    };
    tagOrvanVariant nullValue;
    nullValue.vt = VT_NULL;
    tagOrvanVariant real;
    real.vt = VT_R8;
    real.dblVal = 1.0;
    const struct {
        const char* name;
        tagOrvanVariant left, right;
        HRESULT expected;
    } cases[] = {
        { "I4 3 < 5", makeI4(3), makeI4(5), VARCMP_LT },
        { "I4 5 = 5", makeI4(5), makeI4(5), VARCMP_EQ },
        { "I2 -1 < UI4 1", integer(VT_I2, 0xFFFF), integer(VT_UI4, 1), VARCMP_LT },
        { "UI1 255 > I4 1", integer(VT_UI1, 0xFF), makeI4(1), VARCMP_GT },
        { "I1 -1 < I4 1", integer(VT_I1, 0xFF), makeI4(1), VARCMP_LT },
        { "UI4 4294967295 > INT -1", integer(VT_UI4, 0xFFFFFFFF), integer(VT_INT, 0xFFFFFFFF), VARCMP_GT },
        { "null", nullValue, makeI4(1), VARCMP_NULL },
        { "reserved bit ignored", integer(VT_I4 | VT_RESERVED, 2), makeI4(2), VARCMP_EQ },
        { "real", real, makeI4(1), E_FAIL },
        { "string against number", makeBstr(L"1"), makeI4(1), E_FAIL },
        { "different days", date(1.9), date(2.1), VARCMP_LT },
        { "same day, same second", date(2.5), date(2.5 + 0.4 / 86400), VARCMP_EQ },
        { "same day, later second", date(2.5 + 1.0 / 86400), date(2.5), VARCMP_GT },
        { "ten o'clock", date(10.0 / 24), date((10 * 3600.0) / 86400), VARCMP_EQ },
    };
    // Each row is taken by value because the table is const and VariantClear writes to the record
    // it is given.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, VarCmp(&c.left, &c.right, 0, 0));
        VariantClear(&c.left);
        VariantClear(&c.right);
    }

    // Two separate allocations of the same text, so equality has to come from the characters and
    // not from the pointers.
    tagOrvanVariant a1 = makeBstr(L"a"), a2 = makeBstr(L"a");
    EXPECT_EQ(VARCMP_EQ, VarCmp(&a1, &a2, 0, 0));
    VariantClear(&a1);
    VariantClear(&a2);
}

} // namespace
