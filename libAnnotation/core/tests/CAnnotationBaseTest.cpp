/*
 * Drives CAnnotationBase through small TestBox objects and checks reference counts, interface
 * answers, numbered property records, animation origins, geometry, drawing and the link to a
 * parent. A box from MakeBox starts with one reference, which its deleter gives back. The property
 * table turns each row into typed records, puts one, gets another and compares; the hand-written
 * tests after it cover sequences that a single put and get cannot show. No test here gives its box
 * a working set, so the rows that would need one expect an error or the bare token.
 */
#include "CAnnotationBase.h"

#include "CBoolProp.h"
#include "CColorProp.h"
#include "CCustomPropertyProp.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CStringProp.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IORVANXMLWriter.h"
#include "TestBox.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>

namespace {

// A box whose protected state the tests read.
class ProbeBox : public TestBox {
public:
    using TestBox::m_LinkType;
    using TestBox::TestBox;
};

// Boxes made with one reference and released by the test's end.
struct BoxReleaser {
    // Releases instead of deleting, because the object destroys itself when its count reaches
    // zero. A test that keeps an extra reference would therefore leak the box.
    void operator()(IAnnotation4Base* box) const { box->Release(); }
};
// The default type matters to the property rows: a raster image keeps a link or sound launch of 1,
// while a video box reads both back as 0.
template <class T = ProbeBox>
std::unique_ptr<T, BoxReleaser> MakeBox(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    return std::unique_ptr<T, BoxReleaser>(new T(type));
}

// Reads the count through the return value of Release. With one reference held, AddRef makes it
// two and Release returns 1, so the count ends as it began.
ULONG RefCount(IAnnotation4Base* object)
{
    object->AddRef();
    return object->Release();
}

// QueryInterface

struct InterfaceCase {
    const char* name;
    _GUID iid;
    HRESULT result;
};

// GoogleTest finds this overload by argument lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const InterfaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class QueryInterfaceTest : public testing::TestWithParam<InterfaceCase> { };

// A supported interface must return the box itself with one more reference; a refused one must
// clear the out pointer and leave the count alone.
TEST_P(QueryInterfaceTest, AnswersItselfOrNothing)
{
    const InterfaceCase& c = GetParam();
    auto box = MakeBox();
    // Starts as a non-null value, so the null check below proves that a refused query really
    // writes to the pointer.
    void* answer = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(c.result, box->QueryInterface(c.iid, &answer));
    if (c.result == S_OK) {
        EXPECT_EQ(static_cast<IAnnotation4Base*>(box.get()), answer);
        // One reference comes from MakeBox and one from the successful query.
        EXPECT_EQ(2u, RefCount(box.get()));
        // Gives back the query's reference. Without this the deleter would bring the count down to
        // 1 and the box would outlive the test.
        box->Release();
    } else {
        EXPECT_EQ(nullptr, answer);
        EXPECT_EQ(1u, RefCount(box.get()));
    }
}

// The last argument names each test after its row. GoogleTest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Interfaces, QueryInterfaceTest,
    testing::Values(InterfaceCase { "IUnknown", IID_IUnknown, S_OK },
        InterfaceCase { "IAnnotation4Base", UUID_IAnnotation4Base, S_OK },
        InterfaceCase { "IAnnotation4ActiveContent", UUID_IAnnotation4ActiveContent, E_NOINTERFACE },
        InterfaceCase { "IAnnotation4List", UUID_IAnnotation4List, E_NOINTERFACE },
        InterfaceCase { "IAnnotation4Parent", UUID_IAnnotation4Parent, E_NOINTERFACE },
        InterfaceCase { "null", GUID_NULL, E_NOINTERFACE }),
    [](const testing::TestParamInfo<InterfaceCase>& info) { return std::string(info.param.name); });

// The refusal must come before a reference is added, since the caller would have no pointer
// through which to release it.
TEST(AnnotationLifeTest, NullOutPointerIsRefused)
{
    auto box = MakeBox();
    EXPECT_EQ(E_POINTER, box->QueryInterface(IID_IUnknown, nullptr));
    EXPECT_EQ(1u, RefCount(box.get()));
}

TEST(AnnotationLifeTest, LastReleaseDestroys)
{
    // The counter is shared by the boxes of the whole run, so the test compares against its value
    // at the start and not against zero.
    const int before = TestBox::Destroyed();
    // Made with plain new because the test itself does the last release; the deleter of MakeBox
    // would then release a destroyed object.
    TestBox* box = new TestBox(ANNOTATION_PEN);
    EXPECT_EQ(2u, box->AddRef());
    EXPECT_EQ(1u, box->Release());
    EXPECT_EQ(before, TestBox::Destroyed());
    EXPECT_EQ(0u, box->Release());
    EXPECT_EQ(before + 1, TestBox::Destroyed());
}

TEST(AnnotationLifeTest, StartsWithItsOwnIdAndTheCommonDefaults)
{
    auto a = MakeBox();
    auto b = MakeBox();
    const CAtlString id = a->GetId();
    // The prefix "annotation." takes 11 characters and the generated part 25.
    ASSERT_EQ(11 + 25, id.GetLength());
    EXPECT_EQ(0, id.Left(11).Compare(L"annotation."));
    // The allowed characters are ten digits and the 22 letters A to V, 32 symbols in all. Lower
    // case letters fail the test.
    for (int i = 11; i < id.GetLength(); ++i)
        EXPECT_TRUE((id[i] >= L'0' && id[i] <= L'9') || (id[i] >= L'A' && id[i] <= L'V')) << i;
    EXPECT_NE(0, id.Compare(b->GetId()));

    RectF rect;
    EXPECT_EQ(S_OK, a->get_RawPosition(&rect));
    EXPECT_EQ(RectF(0, 0, 640, 480), rect);
    // The centre of the default 640 x 480 rectangle.
    EXPECT_EQ(PointF(320, 240), a->GetAnnotationRotationPoint());
    EXPECT_EQ(0.0f, a->get_Rotation());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(a->IsGrouped());
    EXPECT_FALSE(a->HasAnnotationParent());
    EXPECT_FALSE(a->isNewGuidNeeded());
    EXPECT_EQ(0, a->GetHitHandleType());

    // A new id replaces the old one but keeps the prefix.
    a->GenerateGUID();
    EXPECT_NE(0, a->GetId().Compare(id));
    EXPECT_EQ(0, a->GetId().Left(11).Compare(L"annotation."));
}

// The property table

enum class Kind { Long, Bool, Text, Color, Custom };

// One row of the property table: what to put, which results to expect, and what the record must
// hold after the get. Numbers, flags and colours use the number fields, while text and custom
// properties use the text fields.
struct PropertyCase {
    const char* name;
    // A plain int, so that rows can also try codes the base does not support, such as 1000.
    int code;
    Kind kind;
    // What is put; no put when putResult is kNoPut.
    int64_t putNumber;
    const wchar_t* putText;
    HRESULT putResult;
    HRESULT getResult;
    // What the record holds after the get.
    int64_t readNumber;
    const wchar_t* readText;
    // These last two members have defaults, so a row names them just when it needs another type or
    // a prepared box.
    ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE;
    // Runs before the put. Lambdas without captures convert to this pointer type, which lets a row
    // carry its own preparation.
    void (*setup)(CAnnotationBase&) = nullptr;
};

// A marker that PutThenGet compares against; no row expects it as a real result.
constexpr HRESULT kNoPut = 0x7777;
// A get that fails leaves text records with what they held.
constexpr const wchar_t* kUntouched = L"untouched";
// Shows whether a failed get wrote to the record. Unsupported code 2 must leave this number alone,
// while "speed without animation" fails too and yet must write -1.
constexpr int64_t kUntouchedNumber = 0x5A5A;

void PrintTo(const PropertyCase& c, std::ostream* out)
{
    *out << c.code << " " << c.name;
}

// Builds the record class that belongs to the row's kind. A record for a put carries the row's
// value and one for a get carries the untouched marker. A bool has no spare value for a marker and
// starts as false, so a row that expects false cannot tell whether the get wrote it.
std::unique_ptr<CAnnProp> MakeRecord(const PropertyCase& c, bool forPut)
{
    const PROPERTYID id = PROPERTYID(c.code);
    switch (c.kind) {
    case Kind::Long:
        return std::make_unique<CLongProp>(id, forPut ? c.putNumber : kUntouchedNumber);
    case Kind::Bool:
        return std::make_unique<CBoolProp>(id, forPut ? c.putNumber != 0 : false);
    case Kind::Color:
        return std::make_unique<CColorProp>(id, forPut ? uint32_t(c.putNumber) : uint32_t(kUntouchedNumber));
    case Kind::Text:
        return std::make_unique<CStringProp>(id, forPut ? CAtlString(c.putText) : CAtlString(kUntouched));
    case Kind::Custom:
        // The custom property name is fixed, so put and get in one row meet under the same name.
        return std::make_unique<CCustomPropertyProp>(
            id, L"colour", CAtlString(forPut ? c.putText : kUntouched));
    }
    return nullptr;
}

// The static casts rely on MakeRecord having chosen the class from the same kind; a new kind must
// be added to both switches.
void ExpectRead(const PropertyCase& c, const CAnnProp& record)
{
    switch (c.kind) {
    case Kind::Long:
        EXPECT_EQ(c.readNumber, static_cast<const CLongProp&>(record).m_Value);
        break;
    case Kind::Bool:
        EXPECT_EQ(c.readNumber != 0, static_cast<const CBoolProp&>(record).m_Value);
        break;
    case Kind::Color:
        EXPECT_EQ(uint32_t(c.readNumber), static_cast<const CColorProp&>(record).m_Value);
        break;
    case Kind::Text:
        EXPECT_EQ(CAtlString(c.readText), static_cast<const CStringProp&>(record).m_Value);
        break;
    case Kind::Custom:
        EXPECT_EQ(CAtlString(c.readText), static_cast<const CCustomPropertyProp&>(record).m_Value);
        break;
    }
}

class PropertyTest : public testing::TestWithParam<PropertyCase> { };

// Each row gets a new box, so rows cannot affect each other and their order does not matter.
TEST_P(PropertyTest, PutThenGet)
{
    const PropertyCase& c = GetParam();
    auto box = MakeBox(c.type);
    if (c.setup)
        c.setup(*box);
    // Rows marked kNoPut skip the put and so read the starting value, or whatever setup left
    // behind.
    if (c.putResult != kNoPut) {
        EXPECT_EQ(c.putResult, box->PutProperty(*MakeRecord(c, true)));
    }
    // A second, fresh record is used for the get, so the value put cannot pass for a value read.
    std::unique_ptr<CAnnProp> record = MakeRecord(c, false);
    EXPECT_EQ(c.getResult, box->GetProperty(record.get()));
    ExpectRead(c, *record);
}

// Gives the box an animation type. Without one, the gets for speed, options, occurs and repeats
// (67 to 70) fail even after a successful put.
void FadeIn(CAnnotationBase& box)
{
    box.PutProperty(CStringProp(PROPERTYID(65), L"Fade In"));
}

// Stores a sound token, which code 14 then hands back unchanged because there is no working set to
// resolve it against.
void SoundToken(CAnnotationBase& box)
{
    box.PutProperty(CStringProp(PROPERTYID(12), L"sounds/bell.mp3"));
}

// clang-format off
const PropertyCase kProperties[] = {
    { "colour", 1, Kind::Color, 0x00112233, nullptr, S_OK, S_OK, 0x00112233, nullptr },
    { "colour at start", 1, Kind::Color, 0, nullptr, kNoPut, S_OK, 0xFFFFFFFE, nullptr },
    { "opacity", 4, Kind::Long, 128, nullptr, S_OK, S_OK, 128, nullptr },
    { "opacity 300", 4, Kind::Long, 300, nullptr, S_OK, S_OK, 255, nullptr },
    { "opacity -1", 4, Kind::Long, -1, nullptr, S_OK, S_OK, 255, nullptr },
    { "opacity 0", 4, Kind::Long, 0, nullptr, S_OK, S_OK, 0, nullptr },
    { "opacity at start", 4, Kind::Long, 0, nullptr, kNoPut, S_OK, 255, nullptr },
    { "lock flags", 5, Kind::Long, 0xC, nullptr, S_OK, S_OK, 0xC, nullptr },
    { "cloner", 6, Kind::Bool, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "page id", 7, Kind::Long, 42, nullptr, S_OK, S_OK, 42, nullptr },
    { "page id at start", 7, Kind::Long, 0, nullptr, kNoPut, S_OK, -1, nullptr },
    { "comment", 8, Kind::Text, 0, L"note", S_OK, S_OK, 0, L"note" },
    { "comment empty", 8, Kind::Text, 0, nullptr, kNoPut, E_NOTIMPL, 0, kUntouched },
    { "page command", 9, Kind::Text, 0, L"nextPage();", S_OK, S_OK, 0, L"nextPage();" },
    { "text of no link kind", 9, Kind::Text, 0, L"see the board", S_OK, S_OK, 0, L"" },
    { "shortcut at start", 9, Kind::Text, 0, nullptr, kNoPut, S_OK, 0, L"" },
    { "link target", 10, Kind::Text, 0, L"x", E_NOTIMPL, E_NOTIMPL, 0, kUntouched },
    { "link target of a web link", 10, Kind::Text, 0, nullptr, kNoPut, S_OK, 0, L"http://example.org",
        ANNOTATION_RASTERIMAGE,
        [](CAnnotationBase& box) { box.PutProperty(CStringProp(PROPERTYID(9), L"http://example.org")); } },
    { "attachment without working set", 10, Kind::Text, 0, nullptr, kNoPut, E_INVALIDARG, 0, kUntouched,
        ANNOTATION_RASTERIMAGE,
        [](CAnnotationBase& box) { box.PutProperty(CStringProp(PROPERTYID(9), L"FILE://attachments/a")); } },
    { "link launch", 11, Kind::Long, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "link launch 5", 11, Kind::Long, 5, nullptr, S_OK, S_OK, 0, nullptr },
    { "video link launch", 11, Kind::Long, 1, nullptr, S_OK, S_OK, 0, nullptr, ANNOTATION_VIDEO },
    { "sound token", 12, Kind::Text, 0, L"sounds/bell.mp3", S_OK, S_OK, 0, L"sounds/bell.mp3" },
    { "sound launch", 13, Kind::Long, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "Flash sound launch", 13, Kind::Long, 1, nullptr, S_OK, S_OK, 0, nullptr, ANNOTATION_FLASH },
    { "video sound launch", 13, Kind::Long, 1, nullptr, S_OK, S_OK, 0, nullptr, ANNOTATION_VIDEO },
    { "sound file without token", 14, Kind::Text, 0, L"x", E_NOTIMPL, E_NOTIMPL, 0, kUntouched },
    { "sound file without working set", 14, Kind::Text, 0, nullptr, kNoPut, S_OK, 0, L"sounds/bell.mp3",
        ANNOTATION_RASTERIMAGE, SoundToken },
    { "flag 15", 15, Kind::Bool, 1, nullptr, E_NOTIMPL, S_OK, 0, nullptr },
    { "link everywhere", 16, Kind::Bool, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "snap hint", 23, Kind::Text, 0, L"left,right", S_OK, S_OK, 0, L"left,right" },
    { "snap hint empty", 23, Kind::Text, 0, nullptr, kNoPut, E_NOTIMPL, 0, kUntouched },
    { "can group", 24, Kind::Bool, 0, nullptr, E_NOTIMPL, S_OK, 1, nullptr },
    { "external data", 48, Kind::Text, 0, L"<x/>", S_OK, S_OK, 0, L"<x/>" },
    { "flipped horizontally", 50, Kind::Bool, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "flipped vertically", 51, Kind::Bool, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "onclick", 61, Kind::Text, 0, L"go();", E_NOTIMPL, E_NOTIMPL, 0, kUntouched },
    { "onmousedown", 62, Kind::Text, 0, L"go();", E_NOTIMPL, E_NOTIMPL, 0, kUntouched },
    { "onmousemove", 63, Kind::Text, 0, L"go();", E_NOTIMPL, E_NOTIMPL, 0, kUntouched },
    { "onmouseup", 64, Kind::Text, 0, L"go();", E_NOTIMPL, E_NOTIMPL, 0, kUntouched },
    { "animation type", 65, Kind::Text, 0, L"Fade In", S_OK, S_OK, 0, L"Fade In" },
    { "animation type none", 65, Kind::Text, 0, L"None", S_OK, S_OK, 0, L"", ANNOTATION_RASTERIMAGE, FadeIn },
    { "animation path", 66, Kind::Text, 0, L"M 0 0 L 10 10", S_OK, S_OK, 0, L"M 0 0 L 10 10" },
    { "speed without animation", 67, Kind::Long, 3, nullptr, S_OK, E_NOTIMPL, -1, nullptr },
    { "speed", 67, Kind::Long, 3, nullptr, S_OK, S_OK, 3, nullptr, ANNOTATION_RASTERIMAGE, FadeIn },
    { "options without animation", 68, Kind::Long, 2, nullptr, S_OK, E_NOTIMPL, -1, nullptr },
    { "options", 68, Kind::Long, 2, nullptr, S_OK, S_OK, 2, nullptr, ANNOTATION_RASTERIMAGE, FadeIn },
    { "occurs without animation", 69, Kind::Long, 1, nullptr, S_OK, E_NOTIMPL, -1, nullptr },
    { "occurs", 69, Kind::Long, 1, nullptr, S_OK, S_OK, 1, nullptr, ANNOTATION_RASTERIMAGE, FadeIn },
    { "repeats without animation", 70, Kind::Long, 4, nullptr, S_OK, E_NOTIMPL, 0, nullptr },
    { "repeats", 70, Kind::Long, 4, nullptr, S_OK, S_OK, 4, nullptr, ANNOTATION_RASTERIMAGE, FadeIn },
    { "id", 71, Kind::Text, 0, L"annotation.mine", S_OK, S_OK, 0, L"annotation.mine" },
    { "custom property", 72, Kind::Custom, 0, L"red", S_OK, S_OK, 0, L"red" },
    { "custom property never set", 72, Kind::Custom, 0, nullptr, kNoPut, E_NOTIMPL, 0, L"" },
    { "custom file without working set", 73, Kind::Text, 0, L"", E_FAIL, E_NOTIMPL, 0, kUntouched },
    { "metadata token", 74, Kind::Text, 0, L"annotationmetadata/m.xml", S_OK, S_OK, 0, L"annotationmetadata/m.xml" },
    { "metadata file", 75, Kind::Text, 0, L"x", E_NOTIMPL, E_NOTIMPL, 0, kUntouched },
    { "metadata file without working set", 75, Kind::Text, 0, nullptr, kNoPut, E_NOTIMPL, 0, kUntouched,
        ANNOTATION_RASTERIMAGE,
        [](CAnnotationBase& box) { box.PutProperty(CStringProp(PROPERTYID(74), L"annotationmetadata/m.xml")); } },
    { "download tag", 89, Kind::Long, 7, nullptr, S_OK, S_OK, 7, nullptr },
    { "download tag at start", 89, Kind::Long, 0, nullptr, kNoPut, S_OK, -1, nullptr },
    { "information", 90, Kind::Bool, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "loaded id", 118, Kind::Text, 0, L"x", E_NOTIMPL, S_OK, 0, L"" },
    { "origin x", 123, Kind::Long, 100, nullptr, S_OK, S_OK, 100, nullptr },
    { "origin y", 124, Kind::Long, -20, nullptr, S_OK, S_OK, -20, nullptr },
    { "origin x unset", 123, Kind::Long, 0, nullptr, kNoPut, E_NOTIMPL, -2147483648LL, nullptr },
    { "origin y unset", 124, Kind::Long, 0, nullptr, kNoPut, E_NOTIMPL, -2147483648LL, nullptr },
    { "origin x put unset", 123, Kind::Long, -2147483648LL, nullptr, S_OK, E_NOTIMPL, -2147483648LL, nullptr },
    { "flag 152", 152, Kind::Bool, 1, nullptr, S_OK, S_OK, 1, nullptr },
    { "flag 153", 153, Kind::Bool, 0, nullptr, S_OK, S_OK, 0, nullptr },
    { "flag 153 at start", 153, Kind::Bool, 0, nullptr, kNoPut, S_OK, 1, nullptr },
    { "flag 154", 154, Kind::Bool, 0, nullptr, E_NOTIMPL, S_OK, 1, nullptr },
    { "text 173", 173, Kind::Text, 0, L"kept", S_OK, S_OK, 0, L"kept" },
    { "code 0", 0, Kind::Long, 1, nullptr, E_NOTIMPL, E_NOTIMPL, kUntouchedNumber, nullptr },
    { "code 2", 2, Kind::Long, 1, nullptr, E_NOTIMPL, E_NOTIMPL, kUntouchedNumber, nullptr },
    { "code 174", 174, Kind::Long, 1, nullptr, E_NOTIMPL, E_NOTIMPL, kUntouchedNumber, nullptr },
    { "code 1000", 1000, Kind::Long, 1, nullptr, E_NOTIMPL, E_NOTIMPL, kUntouchedNumber, nullptr },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Codes, PropertyTest, testing::ValuesIn(kProperties));

// Code 4 holds a number and code 71 a text, so each refused call pairs a valid code with the wrong
// record class. The reads at the end show that opacity and id kept their values.
TEST(PropertyErrorsTest, NullAndMismatchedRecordsChangeNothing)
{
    auto box = MakeBox();
    EXPECT_EQ(E_INVALIDARG, box->GetProperty(nullptr));

    // A record of the wrong class for the code is refused, not misread.
    EXPECT_EQ(E_INVALIDARG, box->PutProperty(CBoolProp(PROPERTYID(4), true)));
    EXPECT_EQ(E_INVALIDARG, box->PutProperty(CLongProp(PROPERTYID(71), 5)));
    CBoolProp wrong(PROPERTYID(71));
    EXPECT_EQ(E_INVALIDARG, box->GetProperty(&wrong));

    CLongProp opacity(PROPERTYID(4));
    EXPECT_EQ(S_OK, box->GetProperty(&opacity));
    // Still the starting value; had the bool record been taken as a number, this would be 1.
    EXPECT_EQ(255, opacity.m_Value);
    CStringProp id(PROPERTYID(71));
    EXPECT_EQ(S_OK, box->GetProperty(&id));
    EXPECT_EQ(box->GetId(), id.m_Value);
}

// An unsupported code gives E_NOTIMPL, whereas a wrong record class for a supported code gives
// E_INVALIDARG.
TEST(PropertyErrorsTest, UnknownCodesChangeNothing)
{
    auto box = MakeBox();
    const CAtlString id = box->GetId();
    // The list mixes gaps between supported codes with values beyond them and a negative one. Each
    // is tried with a text and a number record, so the refusal cannot depend on the record class.
    for (int code : { 0, 2, 3, 17, 25, 174, 1000, -1 }) {
        EXPECT_EQ(E_NOTIMPL, box->PutProperty(CStringProp(PROPERTYID(code), L"x"))) << code;
        EXPECT_EQ(E_NOTIMPL, box->PutProperty(CLongProp(PROPERTYID(code), 0))) << code;
    }
    EXPECT_EQ(id, box->GetId());
    RectF rect;
    box->get_RawPosition(&rect);
    EXPECT_EQ(RectF(0, 0, 640, 480), rect);
}

TEST(LinkPropertyTest, ShortcutKeepsItsKind)
{
    auto box = MakeBox();
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(9), L"nextPage();")));
    EXPECT_EQ(LINK_TYPE_NEXTPAGE, box->m_LinkType);
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(9), L"file://x.pdf")));
    EXPECT_EQ(LINK_TYPE_FILE, box->m_LinkType);
    // An empty shortcut is stored as it is; the kind stays.
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(9), L"")));
    EXPECT_EQ(LINK_TYPE_FILE, box->m_LinkType);
    // With the shortcut empty there is no target to read, although the kind still says file.
    CStringProp target(PROPERTYID(10));
    EXPECT_EQ(E_NOTIMPL, box->GetProperty(&target));
}

// Animation

RectF Position(IAnnotation4Base& box)
{
    RectF rect;
    box.get_RawPosition(&rect);
    return rect;
}

// The result of GetProperty is ignored on purpose: for an unset origin it fails but still writes
// -2147483648, and the tests compare against that value.
int64_t Origin(IAnnotation4Base& box, int code)
{
    CLongProp coordinate { PROPERTYID(code) };
    box.GetProperty(&coordinate);
    return coordinate.m_Value;
}

// Setting the fly-out type stores the box's left and top, here 100 and 50, under codes 123 and
// 124.
TEST(AnimationTest, FlyOutRecordsTheOriginAndNoneClearsIt)
{
    auto box = MakeBox();
    box->put_RawPosition(RectF(100, 50, 20, 10));
    // Lower case here and "Fly Out" in the next test: the type is matched without regard to case.
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(65), L"fly out")));
    EXPECT_EQ(100, Origin(*box, 123));
    EXPECT_EQ(50, Origin(*box, 124));

    // Moving the object moves the recorded origin with it.
    box->put_RawPosition(RectF(10, 20, 30, 40));
    EXPECT_EQ(RectF(10, 20, 30, 40), Position(*box));
    EXPECT_EQ(10, Origin(*box, 123));
    EXPECT_EQ(20, Origin(*box, 124));

    // This overload takes edges, not sizes: 300 to 320 and 200 to 210 give the 20 x 10 box
    // expected below.
    box->put_RawPosition(300, 200, 320, 210, false);
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(65), L"none")));
    EXPECT_EQ(RectF(300, 200, 20, 10), Position(*box));
    EXPECT_EQ(-2147483648LL, Origin(*box, 123));
    EXPECT_EQ(-2147483648LL, Origin(*box, 124));
}

// The type being left decides what happens. Leaving Fly Out keeps the box at (300, 200) and clears
// the origin; leaving Fade In with an origin of (5, 6) moves the box there and keeps its size of
// 20 x 10.
TEST(AnimationTest, OnlyTypesOtherThanFlyOutGoBackToTheOrigin)
{
    auto box = MakeBox();
    box->put_RawPosition(RectF(100, 50, 20, 10));
    box->PutProperty(CStringProp(PROPERTYID(65), L"Fly Out"));
    box->put_RawPosition(300, 200, 320, 210, false);
    box->PutProperty(CStringProp(PROPERTYID(65), L"Fade In"));
    EXPECT_EQ(RectF(300, 200, 20, 10), Position(*box));
    EXPECT_EQ(-2147483648LL, Origin(*box, 123));

    // The origin is put by hand, because the change to Fade In has just cleared it.
    box->PutProperty(CLongProp(PROPERTYID(123), 5));
    box->PutProperty(CLongProp(PROPERTYID(124), 6));
    // Gives the speed a value other than its default, so that the check at the end can see it
    // being forgotten.
    box->PutProperty(CLongProp(PROPERTYID(67), 2));
    box->PutProperty(CStringProp(PROPERTYID(65), L"Fade Out"));
    EXPECT_EQ(RectF(5, 6, 20, 10), Position(*box));

    // Clearing the type forgets speed, options, occurs and repeats.
    box->PutProperty(CStringProp(PROPERTYID(65), L""));
    // A type must be set again before the speed can be read; otherwise the get would return
    // E_NOTIMPL and prove nothing about the stored value.
    box->PutProperty(CStringProp(PROPERTYID(65), L"Fade In"));
    CLongProp speed(PROPERTYID(67));
    EXPECT_EQ(S_OK, box->GetProperty(&speed));
    EXPECT_EQ(-1, speed.m_Value);
}

// Geometry

void ExpectRect(const tagRECT& rect, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(left, rect.left);
    EXPECT_EQ(top, rect.top);
    EXPECT_EQ(right, rect.right);
    EXPECT_EQ(bottom, rect.bottom);
}

// Rotations go through sine and cosine in floating point, so points are compared with a small
// tolerance.
void ExpectPoint(const PointF& point, float x, float y)
{
    EXPECT_NEAR(x, point.X, 1e-3);
    EXPECT_NEAR(y, point.Y, 1e-3);
}

// At scale 1 the margin is 11.5, so the edges -11.5, 111.5 and 61.5 are cut towards zero to -11,
// 111 and 61. At scale 2 it is 6.25, which gives -6, 106 and 56.
TEST(GeometryTest, RedrawRectangle)
{
    auto box = MakeBox();
    box->put_RawPosition(RectF(0, 0, 100, 50));
    // The frame margin is 10.5 / scale + 1 on every side, truncated.
    ExpectRect(box->get_RedrawRect(false, 1.0f), -11, -11, 111, 61);
    // The true flag moves just the top edge, from -11 to -28.
    ExpectRect(box->get_RedrawRect(true, 1.0f), -11, -28, 111, 61);
    ExpectRect(box->get_RedrawRect(false, 2.0f), -6, -6, 106, 56);

    // Turned 30 degrees about (50, 25), the frame's half sizes 61.5 and
    // 36.5 become 61.5 cos 30 + 36.5 sin 30 = 71.51 and
    // 61.5 sin 30 + 36.5 cos 30 = 62.36.
    box->put_Rotation(30, nullptr);
    // About the centre (50, 25) this gives 50 - 71.51 = -21.51 and 25 - 62.36 = -37.36, again cut
    // towards zero.
    ExpectRect(box->get_RedrawRect(false, 1.0f), -21, -37, 121, 87);

    // The float form adds no margin: the half sizes 50 and 25 turn into 50 cos 30 + 25 sin 30 =
    // 55.80 and 50 sin 30 + 25 cos 30 = 46.65.
    const RectF redraw = box->get_RedrawRectF(false);
    EXPECT_NEAR(50 - 55.8013f, redraw.X, 1e-3);
    EXPECT_NEAR(25 - 46.6506f, redraw.Y, 1e-3);
    EXPECT_NEAR(2 * 55.8013f, redraw.Width, 1e-3);
    EXPECT_NEAR(2 * 46.6506f, redraw.Height, 1e-3);
}

TEST(GeometryTest, RotationOnlyWhenGivenAndLargeEnough)
{
    auto box = MakeBox();
    box->put_Rotation(30, nullptr);
    // This value means that no rotation is given: the call succeeds and the old 30 degrees stay.
    EXPECT_EQ(S_OK, box->put_Rotation(100000000.0f, nullptr));
    EXPECT_EQ(30.0f, box->get_Rotation());

    // The point is far out so that tiny angles show. At 0.00005 degrees it would shift by about
    // 0.0009, which a float near 1000 can still hold, so an unchanged point means the turn was
    // skipped and not rounded away. At 0.001 degrees the shift is about 0.017.
    PointF far(1000, 1000);
    box->put_Rotation(0.00005f, nullptr);
    box->TransformAroundPoint(far, PointF(0, 0));
    EXPECT_EQ(PointF(1000, 1000), far);
    box->put_Rotation(0.001f, nullptr);
    box->TransformAroundPoint(far, PointF(0, 0));
    EXPECT_NE(PointF(1000, 1000), far);

    // A turn of 90 degrees takes the positive x axis to the positive y axis, and the untransform
    // takes it back.
    PointF p(10, 0);
    box->put_Rotation(90, nullptr);
    box->TransformAroundPoint(p, PointF(0, 0));
    ExpectPoint(p, 0, 10);
    box->UntransformAroundPoint(p, PointF(0, 0));
    ExpectPoint(p, 10, 0);
}

// The corners come row by row, not around the outline, so code that draws a polygon from them must
// swap the last two. Turned 90 degrees about (50, 25), the corner (0, 0) lies at offset (-50,
// -25), which becomes (25, -50) and so (75, -25).
TEST(GeometryTest, CornersInOrderAndIntegerBounds)
{
    auto box = MakeBox();
    box->put_RawPosition(RectF(0, 0, 100, 50));
    box->put_Rotation(90, nullptr);
    PointF corners[4];
    box->Transform2dRectangle(RectF(0, 0, 100, 50), corners);
    ExpectPoint(corners[0], 75, -25); // top-left
    ExpectPoint(corners[1], 75, 75); // top-right
    ExpectPoint(corners[2], 25, -25); // bottom-left
    ExpectPoint(corners[3], 25, 75); // bottom-right

    // The integer form returns the upright rectangle around the turned corners: x from 25 to 75
    // and y from -25 to 75.
    CRect rect(0, 0, 100, 50);
    box->Transform2dRectangle(&rect);
    ExpectRect(rect, 25, -25, 75, 75);
}

// The width of 101 is odd on purpose, so that the float form, mirroring about 50.5, and the
// integer form, mirroring about 50, give different results.
TEST(GeometryTest, MirroringAboutTheCentreLines)
{
    auto box = MakeBox();
    box->put_RawPosition(RectF(0, 0, 101, 50));
    // Neither flip flag is set yet, so the point and the rectangle must come back unchanged.
    PointF p(10, 5);
    box->MirrorPointIfNeeded(p);
    EXPECT_EQ(PointF(10, 5), p);
    CRect unchanged(10, 5, 30, 15);
    box->MirrorRectangleIfNeeded(unchanged);
    ExpectRect(unchanged, 10, 5, 30, 15);

    box->PutProperty(CBoolProp(PROPERTYID(50), true));
    box->PutProperty(CBoolProp(PROPERTYID(51), true));
    box->MirrorPointIfNeeded(p);
    // 101 - 10 = 91 and 50 - 5 = 45.
    EXPECT_EQ(PointF(91, 45), p);
    // The integer form takes the centre truncated: 50 and 25.
    CRect rect(10, 5, 30, 15);
    box->MirrorRectangleIfNeeded(rect);
    // 2 * 50 - 30 = 70 and 2 * 50 - 10 = 90 across, 50 - 15 = 35 and 50 - 5 = 45 down. The edges
    // swap roles, so the result keeps left below right.
    ExpectRect(rect, 70, 35, 90, 45);
}

// The method moves a rectangle without resizing it, so that turning it about its own centre puts
// it where the box's flip and rotation would. With neither set, the rectangle comes back exactly
// as given.
TEST(GeometryTest, SyncRectTransformWithBoundingRec)
{
    auto box = MakeBox();
    box->put_RawPosition(RectF(0, 0, 100, 50));
    const RectF r(10, 10, 20, 10);
    const RectF plain = box->SyncRectTransformWithBoundingRec(r);
    EXPECT_EQ(r, plain);

    // Mirrored about x = 50, r's centre (20, 15) goes to (80, 15); turned 90
    // degrees about (50, 25) it lands at (60, 55), so r must start at
    // (50, 50) to turn about its own centre into that place.
    box->PutProperty(CBoolProp(PROPERTYID(50), true));
    box->put_Rotation(90, nullptr);
    const RectF synced = box->SyncRectTransformWithBoundingRec(r);
    EXPECT_NEAR(50, synced.X, 1e-3);
    EXPECT_NEAR(50, synced.Y, 1e-3);
    EXPECT_EQ(20.0f, synced.Width);
    EXPECT_EQ(10.0f, synced.Height);
}

TEST(GeometryTest, PositionsMovesAndTheRotationPoint)
{
    auto box = MakeBox();
    EXPECT_EQ(S_OK, box->put_RawPosition(RectF(10, 20, 30, 40)));
    float left, top, right, bottom;
    // This overload answers with edges, so right is 10 + 30 = 40 and bottom 20 + 40 = 60.
    EXPECT_EQ(S_OK, box->get_RawPosition(&left, &top, &right, &bottom));
    EXPECT_EQ(10.0f, left);
    EXPECT_EQ(20.0f, top);
    EXPECT_EQ(40.0f, right);
    EXPECT_EQ(60.0f, bottom);
    EXPECT_EQ(E_POINTER, box->get_RawPosition(nullptr));
    // One null pointer among the four is enough for a refusal.
    EXPECT_EQ(E_POINTER, box->get_RawPosition(&left, nullptr, &right, &bottom));
    ExpectPoint(box->GetCenterPoint(), 25, 40);
    // The rotation point is the page's business: positions leave it alone.
    EXPECT_EQ(PointF(320, 240), box->GetAnnotationRotationPoint());

    box->PutAnnotationRotationPoint(PointF(25, 40));
    // Unlike a new position, an offset also carries the rotation point along, from (25, 40) to
    // (30, 35).
    EXPECT_EQ(S_OK, box->OffsetBoundingRect(5, -5));
    EXPECT_EQ(RectF(15, 15, 30, 40), Position(*box));
    EXPECT_EQ(PointF(30, 35), box->GetAnnotationRotationPoint());

    // The rotation point (30, 35) lies outside this rectangle, so right and bottom grow to 3 past
    // it; left and top already include it and stay.
    tagRECT redraw = { 0, 0, 10, 10 };
    box->AdjustRedrawRectToIncludeRotationPoint(redraw, 2.0f);
    ExpectRect(redraw, 0, 0, 33, 38);
}

// Empty boxes, a scale of zero and full-range integer rectangles must still give ordered
// rectangles. The exact values are not checked, just that no edge passes its opposite.
TEST(GeometryTest, ExtremeValuesStayInRange)
{
    auto box = MakeBox();
    box->put_RawPosition(RectF(0, 0, 0, 0));
    // The margin divides by the scale, so zero is the hardest input for the conversion to
    // integers.
    const tagRECT rect = box->get_RedrawRect(true, 0.0f);
    EXPECT_LE(rect.left, rect.right);
    EXPECT_LE(rect.top, rect.bottom);

    // Integer rectangles spanning the whole range are measured in 64 bits.
    const LONG low = std::numeric_limits<LONG>::min();
    const LONG high = std::numeric_limits<LONG>::max();
    tagRECT clip = { low, low, high, high };
    EXPECT_EQ(S_OK, box->DrawAnnotation(IAnnotation4Base::Context(), &clip, false, 1.0f));
    // The true width is 4294967295, more than a 32-bit LONG can hold; a subtraction in LONG would
    // not give it. The limit of 4e9 leaves room for float rounding.
    EXPECT_GT(box->LastClip().Width, 4e9f);

    box->put_RawPosition(RectF(0, 0, 100, 50));
    box->PutProperty(CBoolProp(PROPERTYID(50), true));
    box->put_Rotation(45, nullptr);
    // Mirroring and then turning such a rectangle gives coordinates beyond the LONG range, which
    // have to be brought back without swapping left and right.
    CRect wide(low, low, high, high);
    box->MirrorRectangleIfNeeded(wide);
    box->Transform2dRectangle(&wide);
    EXPECT_LE(wide.left, wide.right);
}

// Drawing, parent and the plain answers

TEST(DrawTest, NullClipDrawsThePageArea)
{
    auto box = MakeBox();
    EXPECT_EQ(
        S_OK, box->DrawAnnotation(IAnnotation4Base::Context(), static_cast<tagRECT*>(nullptr), false, 1.0f));
    // Without a clip the base passes on a fixed area of 10000 x 10000 from the origin.
    EXPECT_EQ(RectF(0, 0, 10000, 10000), box->LastClip());

    // The clip holds edges and LastClip a size: 110 - 10 = 100 and 70 - 20 = 50.
    tagRECT clip = { 10, 20, 110, 70 };
    EXPECT_EQ(S_OK, box->DrawAnnotation(IAnnotation4Base::Context(), &clip, false, 1.0f));
    EXPECT_EQ(RectF(10, 20, 100, 50), box->LastClip());
    // Both calls reached the same box, the one with a null clip included.
    EXPECT_EQ(2, box->DrawCount());
}

TEST(DrawTest, TestBoxSavesOneElement)
{
    auto box = MakeBox();
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    EXPECT_EQ(S_OK, box->SaveToXML(XSAVE_DEFAULT, writer, 0));
    const CAtlStringA xml = writer->get_output();
    // Position 0 means the output begins with the element itself, with no XML declaration before
    // it. The text is printed if the check fails.
    EXPECT_EQ(0, CAtlStringA(xml).Find("<testbox")) << xml.GetString();
    EXPECT_EQ(E_INVALIDARG, box->SaveToXML(XSAVE_DEFAULT, nullptr, 0));
}

// The way back from a child is not counted: a parent holds its children, so
// a counted way back would keep both alive for ever.
TEST(ParentTest, ChildPointsBackAtItsParentWithoutHoldingIt)
{
    auto group = MakeBox(ANNOTATION_COLLECTION);
    auto other = MakeBox(ANNOTATION_COLLECTION);
    // Declared last and so destroyed first, while both boxes that served as its parent still
    // exist. The uncounted pointer requires a parent to outlive its child or be detached first.
    auto child = MakeBox();
    // The temporary smart pointer takes a reference and drops it at the end of the statement, so a
    // count of 1 afterwards shows that the child kept none.
    child->SetAnnotationParent(CComPtr<IAnnotation4Base>(group.get()));
    EXPECT_TRUE(child->HasAnnotationParent());
    EXPECT_EQ(1u, RefCount(group.get()));
    {
        // The getter does return a counted pointer, which keeps the parent alive while it is in
        // use. The inner scope ends that reference, and the count goes from 2 back to 1.
        CComPtr<IAnnotation4Base> parent = child->GetAnnotationParent();
        EXPECT_EQ(static_cast<IAnnotation4Base*>(group.get()), parent.p);
        EXPECT_EQ(2u, RefCount(group.get()));
    }
    EXPECT_EQ(1u, RefCount(group.get()));
    child->SetAnnotationParent(CComPtr<IAnnotation4Base>(other.get()));
    EXPECT_EQ(static_cast<IAnnotation4Base*>(other.get()), child->GetAnnotationParent().p);
    EXPECT_EQ(1u, RefCount(other.get()));
    // An empty pointer detaches the child.
    child->SetAnnotationParent(CComPtr<IAnnotation4Base>());
    EXPECT_FALSE(child->HasAnnotationParent());
    EXPECT_EQ(nullptr, child->GetAnnotationParent().p);
}

TEST(PlainAnswersTest, WhatTheBaseAnswersForEveryObject)
{
    auto box = MakeBox();
    CAtlString target;
    // The point is the centre of the default box and still misses: the base does no hit testing of
    // its own.
    EXPECT_EQ(
        HITTEST_NONE, box->HitTestAnnotationAgainstPoint(PointF(320, 240), 1.0f, HITTEST_RESIZE, target));
    EXPECT_EQ(HITTEST_NONE, box->HitTestAnnotationAgainstSnapRect(tagRECT { 0, 0, 10, 10 }));
    EXPECT_EQ(0xFFFFFFFFu, box->AddDecorator("<rect/>", 0));
    EXPECT_EQ(0xFFFFFFFFu, box->GesturesWanted(PointF(), 1.0f));
    EXPECT_EQ(1, box->ATSelectAnnotationIfHit(PointF()));
    EXPECT_EQ(SizeF(0.1f, 0.1f), box->GetMinimumSize());
    EXPECT_TRUE(box->CanBeDroppedIntoTable());
    EXPECT_FALSE(box->GetInjectionAnnotation(IAnnotation4Base::Context()));

    // The base ignores the setter, so the answer stays false.
    box->SetDisguised(true);
    EXPECT_FALSE(box->IsDisguised());

    // Starts non-empty, so the later check proves that EraseCircle clears the rectangle even
    // though it is not implemented.
    CRect changed(1, 2, 3, 4);
    EXPECT_EQ(E_NOTIMPL, box->EraseCircle(tagPOINT { 0, 0 }, 5, &changed));
    EXPECT_TRUE(changed.IsRectEmpty());
    // Starts as true for the same reason: the failing call must still write false.
    bool restored = true;
    CAnnotationArray pieces;
    EXPECT_EQ(E_NOTIMPL, box->RestoreFromErasing(&restored, pieces));
    EXPECT_FALSE(restored);

    EXPECT_TRUE(box->AllowResize());
    // The bit 0x4 of the lock flags in code 5 stops resizing but leaves rotation allowed.
    box->PutProperty(CLongProp(PROPERTYID(5), 0x4));
    EXPECT_FALSE(box->AllowResize());
    EXPECT_TRUE(box->AllowRotate());
}

// An object that takes input itself and keeps every default of the
// interface.
class ActiveBox : public TestBox, public IAnnotation4ActiveContent {
public:
    using TestBox::TestBox;
    // This and the two methods below forward to TestBox, so the object keeps one reference count
    // whichever base a caller holds.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        return TestBox::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    using TestBox::OnLButtonUp;
    void RegisterAppRequest(IRedrawAdvise* advise) override { }
};

TEST(PlainAnswersTest, ActiveContentDefaults)
{
    auto box = MakeBox<ActiveBox>();
    // Calls through this reference reach the interface's default bodies.
    IAnnotation4ActiveContent& active = *box;
    EXPECT_FALSE(active.CanInteractiveEdit());
    EXPECT_FALSE(active.OnKeyDown(65, 1, 0, 0));
    EXPECT_FALSE(active.OnChar(tagPOINT { 0, 0 }, 65));
    EXPECT_FALSE(active.OnKeyUp(65, 0));
    EXPECT_TRUE(active.SetCursor(tagPOINT { 0, 0 }, 1.0f));
    CURSORACTION cursor = CURSORACTION_NONE;
    tagINTERACTION_TYPE interaction = INTERACTION_NONE;
    // The long overload reports true by default, while the short one below fails with E_FAIL.
    EXPECT_TRUE(active.OnLButtonDown(IAnnotation4Base::Context(), PointF(), 0, 1.0f, cursor, interaction));
    EXPECT_EQ(E_FAIL, active.OnLButtonDown(0, PointF(), 1.0f));
    EXPECT_EQ(E_FAIL, active.OnMouseMove(0, PointF(), 1.0f));
    // Both bases have an OnLButtonUp with these parameters, and the cast selects which one is
    // called. The interface default fails, while the page-object version further down returns
    // S_OK.
    EXPECT_EQ(E_FAIL, static_cast<IAnnotation4ActiveContent&>(*box).OnLButtonUp(0, PointF(), 1.0f));
    EXPECT_FALSE(active.IsEmptyActiveAnnotation());
    // The page-object side answers its own way.
    EXPECT_EQ(S_OK, static_cast<IAnnotation4Base&>(*box).OnLButtonUp(0, PointF(), 1.0f));
}

// Without a working set, values can be put and read back from the box, but they cannot be
// committed and have no file path.
TEST(PlainAnswersTest, CustomPropertiesWithoutWorkingSetLiveInMemory)
{
    auto box = MakeBox();
    EXPECT_EQ(S_OK, box->PutProperty(CCustomPropertyProp(PROPERTYID(72), L"colour", L"red")));
    // A second put under the same name replaces the value and adds no second entry that a read
    // could find first.
    EXPECT_EQ(S_OK, box->PutProperty(CCustomPropertyProp(PROPERTYID(72), L"colour", L"blue")));
    CAtlString value;
    EXPECT_EQ(S_OK, box->GetCustomProperty(L"colour", value));
    EXPECT_EQ(CAtlString(L"blue"), value);
    // An unknown name fails and leaves the caller's string as it was, so it still holds "blue".
    EXPECT_EQ(E_FAIL, box->GetCustomProperty(L"size", value));
    EXPECT_EQ(CAtlString(L"blue"), value);
    EXPECT_EQ(E_FAIL, box->CommitCustomProperties());
    EXPECT_TRUE(box->GetCustomPropertiesFilePath(CAtlString()).IsEmptyPath());
}

} // namespace
