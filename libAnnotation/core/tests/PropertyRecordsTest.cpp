/*
 * Tests the records that carry a property id and a value: how they clone, compare, copy and become
 * invalid. A table-driven test takes most classes through the same steps, with a maker function
 * and an invalid-value check in each row. Separate tests then cover what a row can't express, such
 * as reference counts, fields that a clone drops and arrays it doesn't share. The last part deals
 * with CMetaProp, which owns another record, and with deleting a whole array of records.
 */
#include "AnnPropArray.h"
#include "CAnnotationArrayPtrProp.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CCorrectnessProp.h"
#include "CDashStyleProp.h"
#include "CFloatProp.h"
#include "CFontInfoProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CMetaProp.h"
#include "CPointFProp.h"
#include "CPositionProp.h"
#include "CSideLengthProperty.h"
#include "CSnapRectPtrProp.h"
#include "CStringAProp.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "CTableCellProperties.h"
#include "CTextPropertiesPtr.h"
#include "CTextShape.h"
#include "TestBox.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Stand-ins for data records refer to; never dereferenced.
CTextProperties* const kText = reinterpret_cast<CTextProperties*>(0x10);
CBasicCellProperty* const kCell = reinterpret_cast<CBasicCellProperty*>(0x20);
CSnapRect* const kSnap = reinterpret_cast<CSnapRect*>(0x30);

// The id a test gives a record before cloning: classes with a fixed id must
// not keep it.
constexpr PROPERTYID kOtherId = PROPERTYID(7);

// One row of the table. The maker is called twice per test, so it has to return a new record each
// time, owned by the caller.
struct RecordCase {
    const char* name;
    // A record holding a value other than the invalid one, its id kOtherId.
    std::function<CAnnProp*()> make;
    // The clone's id: the class's fixed id, or kOtherId.
    int cloneId;
    // False for classes whose clone does not compare equal to its source.
    bool cloneEqual;
    std::function<bool(const CAnnProp&)> isInvalid;
};

// GoogleTest finds this overload by argument type and prints the name in place of the raw bytes of
// the row.
void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.name;
}

// Builds a check against one fixed value. The cast is unchecked, so T must be the class that the
// row's maker creates; T can't be deduced and has to be written out.
template <class T> std::function<bool(const CAnnProp&)> ValueIs(decltype(T::m_Value) expected)
{
    return [expected](const CAnnProp& record) { return static_cast<const T&>(record).m_Value == expected; };
}

// Overwrites the id after construction, for classes whose constructor takes none.
template <class T> T* WithOtherId(T* record)
{
    record->m_ID = kOtherId;
    return record;
}

// Created once and kept for the whole run. Its first reference is not given back, so records may
// take and drop theirs without destroying the box.
TestBox* SharedBox()
{
    static TestBox* box = new TestBox(ANNOTATION_SHAPE);
    return box;
}

class RecordTest : public testing::TestWithParam<RecordCase> { };

// The first check guards the table itself: if the maker returned an invalid value, the later
// change to invalid and back would prove nothing. The second record is invalidated before
// CopyFrom, so a valid value afterwards can only have come from the source.
TEST_P(RecordTest, CloneCompareInvalidateAndCopy)
{
    const RecordCase& c = GetParam();
    std::unique_ptr<CAnnProp> source(c.make());
    EXPECT_FALSE(c.isInvalid(*source));

    std::unique_ptr<CAnnProp> clone(source->Clone());
    EXPECT_EQ(c.cloneId, clone->m_ID);
    EXPECT_EQ(c.cloneEqual, clone->IsEqual(*source));

    // CopyFrom takes the value and keeps the receiver's id.
    std::unique_ptr<CAnnProp> target(c.make());
    target->m_ID = PROPERTYID(99);
    target->SetInvalidValue();
    EXPECT_TRUE(c.isInvalid(*target));
    target->CopyFrom(*source);
    EXPECT_EQ(99, target->m_ID);
    EXPECT_FALSE(c.isInvalid(*target));
}

// Columns are name, maker, id of the clone, whether the clone equals its source, and the invalid
// check. The made value must differ from the invalid one: the colour row can use 0 because its
// invalid value is 0xFFFFFFFE, while the integer row needs 42 because its invalid value is 0. Rows
// that expect 99, 25, 84, 97, 103, 171 or 149 are classes with a fixed id, which replaces kOtherId
// in the clone.
const RecordCase kRecords[] = {
    { "CLongProp", [] { return new CLongProp(kOtherId, 42); }, kOtherId, true, ValueIs<CLongProp>(0) },
    { "CBoolProp", [] { return new CBoolProp(kOtherId, true); }, kOtherId, true, ValueIs<CBoolProp>(false) },
    { "CFloatProp", [] { return new CFloatProp(kOtherId, 1.5f); }, kOtherId, true,
        ValueIs<CFloatProp>(0.0f) },
    { "CColorProp", [] { return new CColorProp(kOtherId, 0); }, kOtherId, true,
        ValueIs<CColorProp>(0xFFFFFFFEu) },
    { "CPointFProp", [] { return new CPointFProp(kOtherId, PointF(1, 2)); }, kOtherId, true,
        ValueIs<CPointFProp>(PointF(0, 0)) },
    { "CLineCapProp", [] { return new CLineCapProp(kOtherId, eGXLineCap(2)); }, kOtherId, true,
        ValueIs<CLineCapProp>(eGXLineCap(255)) },
    { "CDashStyleProp", [] { return new CDashStyleProp(kOtherId, eGXDashStyle(1)); }, kOtherId, true,
        ValueIs<CDashStyleProp>(eGXDashStyle(5)) },
    { "CStringProp", [] { return new CStringProp(kOtherId, L"text"); }, kOtherId, true,
        ValueIs<CStringProp>(CAtlString(L"?")) },
    { "CStringAProp", [] { return new CStringAProp(kOtherId, "text"); }, kOtherId, true,
        ValueIs<CStringAProp>(CAtlStringA("?")) },
    { "CPositionProp", [] { return WithOtherId(new CPositionProp(POSITION_RIGHT)); }, 99, true,
        ValueIs<CPositionProp>(E_POSITION(0)) },
    { "CTextPropertiesPtr", [] { return WithOtherId(new CTextPropertiesPtr(kText)); }, 25, true,
        [](const CAnnProp& r) { return !static_cast<const CTextPropertiesPtr&>(r).m_pTextProperties; } },
    { "CTableCellProperties", [] { return WithOtherId(new CTableCellProperties(kCell, 3)); }, 84, true,
        [](const CAnnProp& r) {
            // Both fields have to be reset; the index goes from 3 to -1, since 0 could be a real
            // cell.
            const auto& cell = static_cast<const CTableCellProperties&>(r);
            return !cell.m_pCellProperty && cell.m_nCellIndex == -1;
        } },
    { "CSnapRectPtrProp", [] { return WithOtherId(new CSnapRectPtrProp(kSnap)); }, 97, true,
        [](const CAnnProp& r) { return !static_cast<const CSnapRectPtrProp&>(r).m_pSnapRect; } },
    { "CCorrectnessProp",
        [] {
            auto* record = WithOtherId(new CCorrectnessProp);
            record->m_Correctness = CORRECTNESS_ARROW;
            return record;
        },
        103, true,
        [](const CAnnProp& r) { return static_cast<const CCorrectnessProp&>(r).m_Correctness == 3; } },
    { "CMetaProp", [] { return WithOtherId(new CMetaProp(L"chrome", new CBoolProp(PROPERTYID(171), true))); },
        171, true,
        [](const CAnnProp& r) {
            // Invalid here means that the name is emptied and the owned value record is gone.
            const auto& meta = static_cast<const CMetaProp&>(r);
            return meta.m_Name.IsEmpty() && !meta.m_pValue;
        } },
    { "CTextShape",
        [] {
            auto* record = new CTextShape(kOtherId);
            record->m_pShape = SharedBox();
            return record;
        },
        kOtherId, false, [](const CAnnProp& r) { return !static_cast<const CTextShape&>(r).m_pShape; } },
    { "CSideLengthProperty",
        [] {
            auto* record = WithOtherId(new CSideLengthProperty);
            record->m_pText = SharedBox();
            return record;
        },
        149, false, [](const CAnnProp& r) { return !static_cast<const CSideLengthProperty&>(r).m_pText; } },
};

// Test names may hold only letters, digits and underscores, which the class names already satisfy.
INSTANTIATE_TEST_SUITE_P(Records, RecordTest, testing::ValuesIn(kRecords),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// The invalid value depends on the id: 5 gives -1, which has all bits set, while 4 gives the usual
// 0.
TEST(RecordEdgeTest, LockFlagsAloneReadMixedAsAllBits)
{
    CLongProp locks(PROPERTYID(5), 3);
    locks.SetInvalidValue();
    EXPECT_EQ(-1, locks.m_Value);
    CLongProp opacity(PROPERTYID(4), 3);
    opacity.SetInvalidValue();
    EXPECT_EQ(0, opacity.m_Value);
    // Ids are not compared.
    EXPECT_TRUE(CLongProp(PROPERTYID(4), 9).IsEqual(CLongProp(PROPERTYID(5), 9)));
}

// A clone keeps the id but not the pointer, so it can't reach an array that may be gone by then.
// CopyFrom does pass the pointer on. Invalidating only clears the pointer, as the arrays belong to
// the test.
TEST(RecordEdgeTest, ArrayClonesReferToNoArray)
{
    CAtlArray<CAtlString> texts;
    CAnnotationArray objects;
    CStringArrayProp textRecord(PROPERTYID(30), &texts);
    CAnnotationArrayPtrProp objectRecord(PROPERTYID(31), &objects);
    std::unique_ptr<CAnnProp> textClone(textRecord.Clone());
    std::unique_ptr<CAnnProp> objectClone(objectRecord.Clone());
    EXPECT_EQ(30, textClone->m_ID);
    EXPECT_EQ(nullptr, static_cast<CStringArrayProp&>(*textClone).m_pArray);
    EXPECT_EQ(nullptr, static_cast<CAnnotationArrayPtrProp&>(*objectClone).m_pArray);
    EXPECT_FALSE(textClone->IsEqual(textRecord));
    textClone->CopyFrom(textRecord);
    EXPECT_TRUE(textClone->IsEqual(textRecord));
    textRecord.SetInvalidValue();
    EXPECT_EQ(nullptr, textRecord.m_pArray);
}

// Clone and CopyFrom differ: m_nValue2 is 9 in the source, 0 in a clone, and 9 again after
// CopyFrom.
TEST(RecordEdgeTest, CorrectnessSecondIntegerStaysWithItsRecord)
{
    CCorrectnessProp source;
    source.m_Correctness = CORRECTNESS_INCORRECT;
    source.m_Text = L"Try again";
    source.m_nValue = 4;
    source.m_nValue2 = 9;
    std::unique_ptr<CAnnProp> clone(source.Clone());
    const auto& copy = static_cast<const CCorrectnessProp&>(*clone);
    EXPECT_EQ(CORRECTNESS_INCORRECT, copy.m_Correctness);
    EXPECT_EQ(CAtlString(L"Try again"), copy.m_Text);
    EXPECT_EQ(4, copy.m_nValue);
    EXPECT_EQ(0, copy.m_nValue2);

    CCorrectnessProp target;
    target.CopyFrom(source);
    EXPECT_EQ(9, target.m_nValue2);

    // The mark alone is compared; invalidation keeps text and integers.
    target.m_Text = L"other";
    EXPECT_TRUE(target.IsEqual(source));
    target.SetInvalidValue();
    EXPECT_EQ(CAtlString(L"other"), target.m_Text);
    EXPECT_EQ(4, target.m_nValue);
}

// This record has no invalid value to fall back on, so it can't be a row in the table, where the
// value must change.
TEST(RecordEdgeTest, FontRecordKeepsItsFontWhenInvalidated)
{
    CFontInfoProp record(CFontInfo(L"Arial", 1, 14, false, false, false, 0xFF0000));
    record.SetInvalidValue();
    EXPECT_EQ(CFontInfo(L"Arial", 1, 14, false, false, false, 0xFF0000), record.m_Value);
}

TEST(RecordEdgeTest, TextShapeHoldsItsOwnReference)
{
    TestBox* shape = new TestBox(ANNOTATION_SHAPE);
    {
        CTextShape record;
        EXPECT_EQ(26, record.m_ID);
        // The whole shape by default.
        EXPECT_EQ(RectF(0, 0, 1, 1), record.m_TextRect);
        record.m_pShape = shape;
        record.m_TextRect = RectF(0.25f, 0.5f, 0.5f, 0.25f);
        std::unique_ptr<CAnnProp> clone(record.Clone());
        const auto& copy = static_cast<const CTextShape&>(*clone);
        EXPECT_EQ(shape, copy.m_pShape.p);
        EXPECT_EQ(record.m_TextRect, copy.m_TextRect);
        // Text shape records don't compare equal even to themselves.
        EXPECT_FALSE(clone->IsEqual(*clone));
        // Four references: the creator's, the record's, the clone's and the one taken by this
        // call.
        EXPECT_EQ(4u, shape->AddRef());
        shape->Release();
        // The record lets go; its clone still holds one.
        record.SetInvalidValue();
        EXPECT_EQ(RectF(0.25f, 0.5f, 0.5f, 0.25f), record.m_TextRect);
        EXPECT_EQ(3u, shape->AddRef());
        shape->Release();
    }
    // The clone's reference went with the block, leaving the creator's as the last. The counter
    // runs across tests, so only its change is compared.
    const int before = TestBox::Destroyed();
    EXPECT_EQ(0u, shape->Release());
    EXPECT_EQ(before + 1, TestBox::Destroyed());
}

// CopyFrom takes m_pText and leaves m_Point alone, so the target keeps 0x99. A clone carries
// neither and starts out empty.
TEST(RecordEdgeTest, SideLengthCopyTakesTheTextObjectOnly)
{
    CSideLengthProperty source;
    source.m_pText = SharedBox();
    source.m_Point = 0x1234;
    CSideLengthProperty target;
    target.m_Point = 0x99;
    target.CopyFrom(source);
    EXPECT_EQ(source.m_pText.p, target.m_pText.p);
    EXPECT_EQ(0x99u, target.m_Point);
    std::unique_ptr<CAnnProp> clone(source.Clone());
    EXPECT_FALSE(static_cast<CSideLengthProperty&>(*clone).m_pText);
    EXPECT_EQ(0u, static_cast<CSideLengthProperty&>(*clone).m_Point);
}

// CMetaProp owns its value record: these run under AddressSanitizer too.

TEST(MetaPropTest, CloneCopyAndInvalidateOwnTheirValues)
{
    CMetaProp source(L"chrome", new CBoolProp(PROPERTYID(171), true));
    std::unique_ptr<CAnnProp> clone(source.Clone());
    auto& copy = static_cast<CMetaProp&>(*clone);
    ASSERT_NE(nullptr, copy.m_pValue);
    EXPECT_NE(source.m_pValue, copy.m_pValue);
    // Changing the clone's value must not reach the source, which shows that the two don't share
    // one record.
    static_cast<CBoolProp*>(copy.m_pValue)->m_Value = false;
    EXPECT_TRUE(static_cast<CBoolProp*>(source.m_pValue)->m_Value);
    EXPECT_FALSE(copy.IsEqual(source));

    // The target starts with a text record and the source holds a bool, so copying has to replace
    // the owned object, not just pass a value into it.
    CMetaProp target(L"old", new CStringProp(PROPERTYID(171), L"value"));
    target.CopyFrom(source);
    EXPECT_EQ(CAtlString(L"chrome"), target.m_Name);
    EXPECT_TRUE(target.IsEqual(source));
    // On a self-copy, deleting the old value before cloning the new one would read freed memory.
    target.CopyFrom(target);
    EXPECT_TRUE(target.IsEqual(source));

    // Assignment and copy construction must clone as well; with a copied pointer, both destructors
    // would delete the same record.
    CMetaProp assigned;
    assigned = source;
    EXPECT_TRUE(assigned.IsEqual(source));
    CMetaProp constructed(source);
    EXPECT_TRUE(constructed.IsEqual(source));

    target.SetInvalidValue();
    EXPECT_EQ(nullptr, target.m_pValue);
    // A second call finds no value left and must not delete again. Cloning the empty record and
    // copying from it have to cope with the null too.
    target.SetInvalidValue();
    std::unique_ptr<CAnnProp> emptyClone(target.Clone());
    EXPECT_EQ(nullptr, static_cast<CMetaProp&>(*emptyClone).m_pValue);
    source.CopyFrom(target);
    EXPECT_EQ(nullptr, source.m_pValue);
}

struct MetaCase {
    const char* name;
    const wchar_t* leftName;
    int leftValue; // -1 no value record, 2 a text record
    const wchar_t* rightName;
    int rightValue;
    bool equal;
};

void PrintTo(const MetaCase& c, std::ostream* out)
{
    *out << c.name;
}

// Builds the record for a row; the returned CMetaProp owns the value. The test for 2 has to come
// first, because any value from 0 up would otherwise become a bool.
CMetaProp MakeMeta(const wchar_t* name, int value)
{
    CAnnProp* record = nullptr;
    if (value == 2)
        record = new CStringProp(PROPERTYID(171), L"1");
    else if (value >= 0)
        record = new CBoolProp(PROPERTYID(171), value != 0);
    return CMetaProp(name, record);
}

class MetaEqualTest : public testing::TestWithParam<MetaCase> { };

// Compares in both directions, since a bool against a text record must be unequal whichever side
// does the comparing.
TEST_P(MetaEqualTest, NamesFirstThenValues)
{
    const MetaCase& c = GetParam();
    const CMetaProp left = MakeMeta(c.leftName, c.leftValue);
    const CMetaProp right = MakeMeta(c.rightName, c.rightValue);
    EXPECT_EQ(c.equal, left.IsEqual(right));
    EXPECT_EQ(c.equal, right.IsEqual(left));
}

INSTANTIATE_TEST_SUITE_P(Meta, MetaEqualTest,
    testing::Values(MetaCase { "same", L"chrome", 1, L"chrome", 1, true },
        MetaCase { "values differ", L"chrome", 1, L"chrome", 0, false },
        MetaCase { "names differ", L"chrome", 1, L"frame", 1, false },
        MetaCase { "both without value", L"chrome", -1, L"chrome", -1, true },
        MetaCase { "one without value", L"chrome", 1, L"chrome", -1, false },
        MetaCase { "names differ without values", L"chrome", -1, L"frame", -1, false },
        MetaCase { "value classes differ", L"chrome", 1, L"chrome", 2, false }),
    [](const testing::TestParamInfo<MetaCase>& info) {
        // The row names contain spaces, which GoogleTest doesn't accept in test names: "values
        // differ" becomes "values_differ".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// The first record owns another one, so deleting it has to free both. The null entry must be
// passed over, and a second call on the emptied array must do nothing.
TEST(DeleteAnnPropArrayTest, DeletesRecordsSkipsNullsAndFreesTheStorage)
{
    CAtlArray<CAnnProp*> records;
    records.Add(new CMetaProp(L"chrome", new CBoolProp(PROPERTYID(171), true)));
    records.Add(nullptr);
    records.Add(new CStringProp(PROPERTYID(8), L"comment"));
    DeleteAnnPropArray(records);
    EXPECT_EQ(0u, records.GetCount());
    DeleteAnnPropArray(records);
    EXPECT_EQ(0u, records.GetCount());
}

} // namespace
