// Every event of the hub, one row each in declaration order with its exact
// delegate type: a listener hears what the firer passed, and no listener of
// any other event hears it.

#include "CComPtr.h"
#include "CLongProp.h"
#include "COrvanFilePath.h"
#include "CPoint.h"
#include "CRect.h"
#include "CScrivletNotifier.h"
#include "GXBrushConfigure.h"
#include "PointF.h"
#include "RectF.h"
#include "TestBox.h"
#include "Voxtal/StringList.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

// These aliases keep the array types in the rows and in the Fill overloads the same; an overload
// for a differently spelled element type would not be found.
typedef CAtlArray<ANNOTATION_ID, CElementTraits<ANNOTATION_ID>> IdList;
typedef CAtlArray<int, CElementTraits<int>> IntList;
typedef CAtlArray<COrvanFilePath, CElementTraits<COrvanFilePath>> PathList;
typedef CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>,
    CElementTraits<boost::shared_ptr<MoveMultiplePageRecord>>>
    MoveRecords;
typedef CAtlArray<boost::shared_ptr<PageDeleteRecord>, CElementTraits<boost::shared_ptr<PageDeleteRecord>>>
    DeleteRecords;
typedef CAtlArray<tagErasedAnnotationInfo, CElementTraits<tagErasedAnnotationInfo>> ErasedList;

// What the firer's pointer arguments point at.
struct Payloads {
    // Attach takes over the new object's pointer without adding a reference, so the CComPtr alone
    // releases the box.
    Payloads()
    {
        object.Attach(new TestBox);
        snapshot.Attach(new TestBox);
    }
    CComPtr<IAnnotation4Base> object;
    // A second object, so that the IUnknown* arguments point elsewhere than the IAnnotation4Base
    // ones.
    CComPtr<IAnnotation4Base> snapshot;
    // Pointed at by both property arguments of PropertyChanged. Like the other members here, it
    // must stay alive until the firing is over, because raw pointers do not own what they refer
    // to.
    CLongProp property { PROPERTYID(7), 42 };
    PointF centre { 3.5f, -1 };
    CRect region { 1, 2, 3, 4 };
    // Only its address is used, as the void* argument of the download events.
    int download = 0;
    int manager = 0;
};

// A value for each argument type, unlike its default.
void Fill(PAGE_ID& out, Payloads&)
{
    // The overloads are chosen by the argument type without its reference and const. An event with
    // a new argument type needs an overload here before it can be a Fired row.
    out = PAGE_ID(L"page7.svg");
}
void Fill(tagRECT& out, Payloads&)
{
    out = { 10, 20, 800, 6000 };
}
void Fill(unsigned int& out, Payloads&)
{
    // Lies above the largest signed 32-bit number, 2147483647, so the sample covers the part of
    // the range that only an unsigned type holds.
    out = 4000000000u;
}
void Fill(CRect& out, Payloads&)
{
    out = CRect(5, 6, 70, 80);
}
void Fill(bool& out, Payloads&)
{
    out = true;
}
void Fill(float& out, Payloads&)
{
    out = 2.5f;
}
void Fill(CComPtr<IAnnotation4Base>& out, Payloads& payloads)
{
    // Shares the object with payloads; Same then compares which object is pointed at, not what it
    // contains.
    out = payloads.object;
}
void Fill(CAtlString& out, Payloads&)
{
    // Holds letters outside ASCII. As tagATTACHMENT_ID is a typedef of CAtlString, this overload
    // fills attachment identifiers too.
    out = L"attachments/r\u00e9sum\u00e9.pdf";
}
void Fill(PAGE_RECORDING_ACTION& out, Payloads&)
{
    // The enum declares no named codes, but its fixed underlying type makes any 32-bit value
    // valid.
    out = PAGE_RECORDING_ACTION(2);
}
void Fill(CPoint& out, Payloads&)
{
    // One coordinate is negative, to cover points left of or above the origin.
    out = CPoint(3, -4);
}
void Fill(tagUNDOREDOTYPE& out, Payloads&)
{
    out = tagUNDOREDOTYPE(83);
}
void Fill(CMD_CANCEL_REASON& out, Payloads&)
{
    out = CMD_CANCEL_REASON(5);
}
void Fill(MoveRecords& out, Payloads&)
{
    // One empty pointer is enough to make the array differ from a new one. The event passes the
    // array by const reference, so the records themselves are never looked at.
    out.Add(boost::shared_ptr<MoveMultiplePageRecord>());
}
void Fill(DeleteRecords& out, Payloads&)
{
    // As with the move records, an empty pointer will do, since only the array's address is
    // compared.
    out.Add(boost::shared_ptr<PageDeleteRecord>());
}
void Fill(IdList& out, Payloads&)
{
    // The second identifier has all bits set, the largest a 32-bit number can hold. Lists travel
    // by reference in all rows, so the test compares their address and not their elements.
    out.Add(1);
    out.Add(0xFFFFFFFFu);
}
void Fill(POINTER_ID& out, Payloads&)
{
    // Differs from a default POINTER_ID, which has all bits set and names no particular pointer.
    out = POINTER_ID(3);
}
void Fill(IntList& out, Payloads&)
{
    out.Add(7);
}
void Fill(tagGROUPID& out, Payloads&)
{
    out = tagGROUPID(L"group2");
}
void Fill(RectF& out, Payloads&)
{
    out = RectF(1.5f, 2, 30, 40);
}
void Fill(int& out, Payloads&)
{
    out = -7;
}
void Fill(void*& out, Payloads& payloads)
{
    // Any valid address serves: the listener compares the pointer and does not follow it.
    out = &payloads.download;
}
void Fill(long& out, Payloads&)
{
    // Fits into 32 bits, so the sample is the same where long is that narrow.
    out = 123456789L;
}
void Fill(CRect*& out, Payloads& payloads)
{
    out = &payloads.region;
}
void Fill(IVoxtalSVManager*& out, Payloads& payloads)
{
    // Passed along, never used: any address stands for the host's manager.
    out = reinterpret_cast<IVoxtalSVManager*>(&payloads.manager);
}
void Fill(CAtlStringA& out, Payloads&)
{
    // A narrow string needs an overload of its own beside the CAtlString one.
    out = "vote-1";
}
void Fill(char16_t const*& out, Payloads&)
{
    // A literal lives as long as the program, so the pointer stays valid without a place in
    // Payloads.
    out = u"question-7";
}
void Fill(Voxtal::StringList& out, Payloads&)
{
    out.Add(u"A");
    out.Add(u"B");
}
void Fill(CAnnProp const*& out, Payloads& payloads)
{
    // Converts the concrete property to the base pointer that the event declares.
    out = &payloads.property;
}
void Fill(IUnknown*& out, Payloads& payloads)
{
    // Passes the raw pointer without adding a reference; payloads keeps the object alive.
    out = payloads.snapshot.p;
}
void Fill(PointF& out, Payloads&)
{
    out = PointF(1.25f, -2);
}
void Fill(PointF*& out, Payloads& payloads)
{
    // The event declares a pointer to the point, so it needs an object that outlasts the firing.
    out = &payloads.centre;
}
void Fill(PathList& out, Payloads&)
{
    out.Add(COrvanFilePath(CAtlString(L"/tmp/a.png")));
}
// Left empty on purpose: ResponseQuestionPropertyChanged passes these pointers by const reference,
// and for a reference only the address is compared.
void Fill(boost::shared_ptr<CQuestionAttributes const>&, Payloads&) { }
void Fill(GXBrushConfigure& out, Payloads&)
{
    // The brush also travels by const reference, so it merely has to be in a defined state.
    out.SetDefault();
}

// Serves the types that have an operator==. The two overloads below are preferred for exactly
// their own types; a CRect matches this template exactly and is compared here.
template <class T> bool Same(const T& a, const T& b)
{
    return a == b;
}
// The plain rectangle structure has no operator==, hence the call to EqualRect.
bool Same(const tagRECT& a, const tagRECT& b)
{
    return EqualRect(&a, &b);
}
// Two smart pointers count as the same when they point at one object.
bool Same(const CComPtr<IAnnotation4Base>& a, const CComPtr<IAnnotation4Base>& b)
{
    return a.p == b.p;
}

// What a listener keeps of one argument: a copy of a by-value one; of a
// reference, only where it points.
template <class A>
using Kept = std::conditional_t<std::is_reference_v<A>, std::monostate, std::remove_cv_t<A>>;
// The listener's parameters end with the call, so by-value arguments must be copied out for the
// comparison that follows the firing. For a reference the empty monostate fills the position,
// which keeps the tuple aligned with the argument list.
template <class A, class Given> Kept<A> Keep(Given& value)
{
    if constexpr (std::is_reference_v<A>)
        return {};
    else
        return value;
}

// Only raw pointers are cleared. A CComPtr is a class, not a pointer type, and keeps its object.
template <class T> void NullIfPointer(T& value)
{
    if constexpr (std::is_pointer_v<T>)
        value = nullptr;
}

template <class Signature> struct Check;
// Unwraps the delegate's Listener type down to the bare signature that the next specialisation
// takes apart.
template <class Signature> struct Check<boost::function<Signature>> : Check<Signature> {
};
template <class... Args> struct Check<void(Args...)> {
    // Fills one value per argument, adds a listener that records what arrives, fires once, removes
    // the listener and then compares position by position. With nulls set, raw pointer arguments
    // are passed as null while the others keep their samples.
    template <class Delegate> static void fireAndCompare(Delegate& delegate, Payloads& payloads, bool nulls)
    {
        // Reference and const are stripped so that Fill can write into the elements. The tuple
        // plays the firer's part: its elements are the objects that reference arguments must refer
        // to.
        std::tuple<std::remove_cv_t<std::remove_reference_t<Args>>...> given;
        // Expands to one Fill call per argument; for an event without arguments it does nothing.
        std::apply([&](auto&... value) { (Fill(value, payloads), ...); }, given);
        // Must come after Fill, which would otherwise put the addresses back.
        if (nulls)
            std::apply([](auto&... value) { (NullIfPointer(value), ...); }, given);

        struct Heard {
            int calls = 0;
            std::vector<const void*> addresses;
            // Optional, because there is nothing to hold until the listener has run.
            std::optional<std::tuple<Kept<Args>...>> values;
        } heard;
        const int index = delegate.addEventListener(
            [&heard](Args... args) {
                ++heard.calls;
                // For a reference argument this is the address of the firer's object, for a
                // by-value one that of the listener's own parameter. std::addressof is needed
                // because CComPtr overloads the & operator.
                heard.addresses = { static_cast<const void*>(std::addressof(args))... };
                // The declared type is named explicitly, since inside the function a reference
                // argument can no longer be told from a value by deduction.
                heard.values.emplace(Keep<Args>(args)...);
            },
            ListenerPriority::PRIORITY_DEFAULT);
        // Passes the tuple's elements as lvalues, so that non-const references bind to them and
        // by-value arguments are copied.
        std::apply([&](auto&... value) { delegate(value...); }, given);
        // The listener refers to the local heard, so it must be gone before this function returns.
        // Removing it ahead of the ASSERT covers the early return, and keeps it from hearing the
        // second firing with null pointers.
        delegate.removeEventListener(index);

        // Leaves the function when the listener did not run, as values would then be empty and
        // must not be dereferenced. Two calls are a failure as well.
        ASSERT_EQ(1, heard.calls);
        compare(given, heard.addresses, *heard.values, std::index_sequence_for<Args...>());
    }

    // The index sequence joins the declared type, the given value, the recorded address and the
    // kept copy of the same position.
    template <class Given, class Values, size_t... I>
    static void compare(Given& given, const std::vector<const void*>& addresses, const Values& values,
        std::index_sequence<I...>)
    {
        (compareOne<Args, I>(std::get<I>(given), addresses[I], std::get<I>(values)), ...);
    }

    // A is the declared argument type and must be named by the caller; the types of the values can
    // be deduced but no longer show whether the argument was a reference.
    template <class A, size_t I, class T, class K>
    static void compareOne(const T& given, const void* address, const K& kept)
    {
        // Counts from 1 in the message, so the first argument is argument 1.
        SCOPED_TRACE("argument " + std::to_string(I + 1));
        if constexpr (std::is_reference_v<A>) {
            // The given parameter is bound to the tuple element itself, so its address is that of
            // the firer's object.
            EXPECT_EQ(static_cast<const void*>(&given), address) << "not the firer's object";
        } else {
            // The listener's parameter existed while the firer's object was alive, so equal
            // addresses would mean that no copy was made. The old address is only compared here,
            // not read through.
            EXPECT_NE(static_cast<const void*>(&given), address) << "not a copy";
            EXPECT_TRUE(Same(given, kept));
        }
    }

    // Reference and const are stripped first, so char16_t const* const& counts as a pointer. With
    // no arguments the fold gives false.
    static constexpr bool hasPointer
        = (std::is_pointer_v<std::remove_cv_t<std::remove_reference_t<Args>>> || ...);
};

// Hides the delegate's type behind functions, so that events with different signatures fit into
// one table and the tests can loop over them.
struct Row {
    // The event's place in the declaration order, counted from 1. The tests use it to name an
    // event.
    int number;
    const char* name;
    // Where the member lies inside the given hub, for checking the declaration order.
    std::function<const void*(const CScrivletNotifier&)> address;
    std::function<int(const CScrivletNotifier&)> lastConnection;
    // Adds a listener of any arguments that runs heard.
    std::function<void(CScrivletNotifier&, std::function<void()>)> listen;
    // Fires with the sample arguments and compares what a listener heard;
    // empty where an argument is a record of a later lesson library.
    std::function<void(CScrivletNotifier&, Payloads&, bool nulls)> fireAndCompare;
    // Tells ListenerHearsItsOwnEventOnly to fire a second time with null pointers; stays false in
    // a row that cannot be fired here.
    bool hasPointer;
};

// Makes a row that can be located and listened to but not fired. The functions capture the pointer
// to member and not a hub, so one table serves the separate hubs of all tests.
template <class Delegate> Row Declared(int number, const char* name, Delegate CScrivletNotifier::*member)
{
    return Row { number, name,
        [member](const CScrivletNotifier& hub) { return static_cast<const void*>(&(hub.*member)); },
        [member](const CScrivletNotifier& hub) { return (hub.*member).getLastConnection(); },
        [member](CScrivletNotifier& hub, std::function<void()> heard) {
            // The generic lambda takes whatever the event passes and drops it, so listen needs no
            // knowledge of the signature. It holds its own copy of heard.
            hub.*member += [heard](auto&&...) { heard(); };
        },
        {}, false };
}

// Completes a Declared row with the firing function. This needs a Fill overload for each argument
// type, and Same for those passed by value.
template <class Delegate> Row Fired(int number, const char* name, Delegate CScrivletNotifier::*member)
{
    // The signature comes from the delegate's Listener type, so the row states it only once.
    typedef Check<typename Delegate::Listener> Checker;
    Row row = Declared(number, name, member);
    row.fireAndCompare = [member](CScrivletNotifier& hub, Payloads& payloads, bool nulls) {
        Checker::fireAndCompare(hub.*member, payloads, nulls);
    };
    row.hasPointer = Checker::hasPointer;
    return row;
}

typedef CScrivletNotifier N;

// Each row names its delegate type: a member of another type does not compile.
const std::vector<Row>& Rows()
{
    // Built on the first call and shared by all tests. A new event needs a row at its place in the
    // declaration order, the numbers of the rows after it raised, and the count of 101 changed in
    // DeclaresEveryEventInItsPlace and DestroysMembersFromTheLast.
    static const std::vector<Row> rows = {
        Fired<CDelegate2<PAGE_ID, tagRECT>>(1, "PageAreaChanged", &N::PageAreaChanged),
        Fired<CDelegate1<PAGE_ID>>(2, "PageThumbnailInvalidated", &N::PageThumbnailInvalidated),
        Fired<CDelegate1<unsigned int>>(3, "UIntNotification", &N::UIntNotification),
        Fired<CDelegate1<CRect>>(4, "RectNotification", &N::RectNotification),
        Fired<CDelegate1<bool>>(5, "FlagNotification", &N::FlagNotification),
        Fired<CDelegate0>(6, "PlainNotification", &N::PlainNotification),
        Fired<CDelegate1<float>>(7, "FloatNotification", &N::FloatNotification),
        Fired<CDelegate2<PAGE_ID, IdList&>>(8, "AnnotationsRemoved", &N::AnnotationsRemoved),
        Fired<CDelegate4<CAtlString, CAtlString, CAtlString, CAtlString>>(
            9, "AnnotationGuidChanged", &N::AnnotationGuidChanged),
        Fired<CDelegate4<CAtlString, CAtlString, CAtlString, CAtlString>>(
            10, "AnnotationCloned", &N::AnnotationCloned),
        Fired<CDelegate1<CComPtr<IAnnotation4Base>&>>(
            11, "AnnotationPtrNotification", &N::AnnotationPtrNotification),
        Fired<CDelegate1<bool>>(12, "SecondFlagNotification", &N::SecondFlagNotification),
        Fired<CDelegate6<PAGE_ID, ANNOTATION_ID, unsigned int, bool, POINTER_ID const&, bool>>(
            13, "AnnotationDeleted", &N::AnnotationDeleted),
        Fired<CDelegate6<PAGE_ID, ANNOTATION_ID, unsigned int, bool, POINTER_ID const&, bool>>(
            14, "AnnotationAdded", &N::AnnotationAdded),
        Fired<CDelegate2<PAGE_ID, ANNOTATION_ID>>(15, "AnnotationAdding", &N::AnnotationAdding),
        Fired<CDelegate5<PAGE_ID, ANNOTATION_ID, RectF, RectF, POINTER_ID const&>>(
            16, "AnnotationMoved", &N::AnnotationMoved),
        Fired<CDelegate6<PAGE_ID, ANNOTATION_ID, float, float, POINTER_ID const&, PointF*>>(
            17, "AnnotationRotated", &N::AnnotationRotated),
        Fired<CDelegate5<PAGE_ID, ANNOTATION_ID, CAtlStringA const&, CAtlStringA const&, POINTER_ID const&>>(
            18, "Annotation3DRotate", &N::Annotation3DRotate),
        Fired<CDelegate4<PAGE_ID, ANNOTATION_ID, PointF, PointF>>(
            19, "AnnotationRotationPointMoved", &N::AnnotationRotationPointMoved),
        Fired<CDelegate5<PAGE_ID, POINTER_ID const&, ANNOTATION_ID const&, CAtlString const&, int>>(
            20, "WidgetActionAdded", &N::WidgetActionAdded),
        Fired<CDelegate7<PAGE_ID, IdList const&, IdList const&, IdList const&, IdList const&, IdList const&,
            POINTER_ID const&>>(21, "AnnotationsShuffled", &N::AnnotationsShuffled),
        Declared<CDelegate5<PAGE_ID, IdList const&, IdList const&, ErasedList const&, ErasedList const&>>(
            22, "AnnotationsErased", &N::AnnotationsErased),
        Fired<CDelegate5<PAGE_ID, ANNOTATION_ID, CAnnProp const*, CAnnProp const*, POINTER_ID const&>>(
            23, "PropertyChanged", &N::PropertyChanged),
        Fired<CDelegate5<PAGE_ID, ANNOTATION_ID, ANNOTATION_ID, ANNOTATION_ID, POINTER_ID const&>>(
            24, "AnnotationReplaced", &N::AnnotationReplaced),
        Fired<CDelegate2<tagATTACHMENT_ID, POINTER_ID const&>>(25, "AttachmentAdded", &N::AttachmentAdded),
        Fired<CDelegate2<tagATTACHMENT_ID, POINTER_ID const&>>(
            26, "AttachmentDeleted", &N::AttachmentDeleted),
        Fired<CDelegate1<CAtlString>>(27, "StringNotification", &N::StringNotification),
        Fired<CDelegate5<PAGE_ID, ANNOTATION_ID, int, unsigned int, unsigned int>>(
            28, "TableCellColorChanged", &N::TableCellColorChanged),
        Fired<CDelegate5<PAGE_ID, ANNOTATION_ID, IUnknown*, IUnknown*, POINTER_ID const&>>(
            29, "TableCellLayoutChanged", &N::TableCellLayoutChanged),
        Fired<CDelegate7<PAGE_ID, int, bool, ANNOTATION_ID, ANNOTATION_ID, ANNOTATION_ID, POINTER_ID const&>>(
            30, "TableAnnotationReplaced", &N::TableAnnotationReplaced),
        Fired<CDelegate4<PAGE_ID, POINTER_ID const&, CPoint const&, IdList const&>>(
            31, "PointAnnotationsNotification", &N::PointAnnotationsNotification),
        Fired<CDelegate4<PAGE_ID, POINTER_ID const&, CPoint const&, IdList const&>>(
            32, "SecondPointAnnotationsNotification", &N::SecondPointAnnotationsNotification),
        Fired<CDelegate5<PAGE_ID, POINTER_ID const&, CPoint const&, IdList const&, bool>>(
            33, "PointAnnotationsFlagNotification", &N::PointAnnotationsFlagNotification),
        Fired<CDelegate3<PAGE_ID, POINTER_ID const&, IdList const&>>(
            34, "PointerAnnotationsNotification", &N::PointerAnnotationsNotification),
        Fired<CDelegate4<PAGE_ID, ANNOTATION_ID, float const, float const>>(
            35, "AnnotationFloatPairNotification", &N::AnnotationFloatPairNotification),
        Fired<CDelegate2<PAGE_ID, ANNOTATION_ID>>(36, "AnnotationNotification", &N::AnnotationNotification),
        Fired<CDelegate3<PAGE_ID, ANNOTATION_ID, float const>>(
            37, "AnnotationFloatNotification", &N::AnnotationFloatNotification),
        Fired<CDelegate4<PAGE_ID, ANNOTATION_ID, float const, float const>>(
            38, "SecondAnnotationFloatPairNotification", &N::SecondAnnotationFloatPairNotification),
        Fired<CDelegate4<PAGE_ID, float const, float const, CAtlString const&>>(
            39, "PageFloatPairStringNotification", &N::PageFloatPairStringNotification),
        Fired<CDelegate2<PAGE_ID, ANNOTATION_ID>>(40, "AnnotationInserted", &N::AnnotationInserted),
        Fired<CDelegate2<PAGE_ID, ANNOTATION_ID>>(41, "AnnotationRemoved", &N::AnnotationRemoved),
        Fired<CDelegate1<PAGE_RECORDING_ACTION>>(42, "PageRecordingAction", &N::PageRecordingAction),
        Fired<CDelegate1<bool>>(43, "ThirdFlagNotification", &N::ThirdFlagNotification),
        Fired<CDelegate1<CAtlString const&>>(44, "SecondStringNotification", &N::SecondStringNotification),
        Fired<CDelegate4<CPoint const&, CAtlStringA const&, PathList const&, CAtlStringA const&>>(
            45, "PointFilePathsNotification", &N::PointFilePathsNotification),
        Fired<CDelegate4<CPoint const&, CAtlStringA const&, PathList const&, CAtlStringA const&>>(
            46, "SecondPointFilePathsNotification", &N::SecondPointFilePathsNotification),
        Fired<CDelegate1<CPoint const&>>(47, "PointNotification", &N::PointNotification),
        Fired<CDelegate0>(48, "SecondPlainNotification", &N::SecondPlainNotification),
        Fired<CDelegate3<PAGE_ID, PAGE_ID, bool>>(49, "CurrentPageChanging", &N::CurrentPageChanging),
        Fired<CDelegate2<PAGE_ID, PAGE_ID>>(50, "CurrentPageChanged", &N::CurrentPageChanged),
        Fired<CDelegate2<PAGE_ID, unsigned int>>(51, "PageAdded", &N::PageAdded),
        Fired<CDelegate3<tagGROUPID, PAGE_ID, unsigned int>>(52, "PageDeleted", &N::PageDeleted),
        Fired<CDelegate5<PAGE_ID, tagGROUPID, unsigned int, tagGROUPID, unsigned int>>(
            53, "PagesReordered", &N::PagesReordered),
        Fired<CDelegate3<PAGE_ID, CAtlString const&, CAtlString const&>>(54, "PageRenamed", &N::PageRenamed),
        Fired<CDelegate5<PAGE_ID, tagRECT, unsigned int, tagRECT, unsigned int>>(
            55, "ScreenShadeChanged", &N::ScreenShadeChanged),
        Fired<CDelegate3<PAGE_ID, unsigned int, unsigned int>>(
            56, "PageBackgroundChanged", &N::PageBackgroundChanged),
        Fired<CDelegate3<PAGE_ID, CAtlString, CAtlString>>(
            57, "PageRecordingChanged", &N::PageRecordingChanged),
        Fired<CDelegate1<PAGE_ID>>(58, "PageCleared", &N::PageCleared),
        Fired<CDelegate1<PAGE_ID>>(59, "CurrentPageWriting", &N::CurrentPageWriting),
        Fired<CDelegate1<PAGE_ID>>(60, "PageRdfDeleted", &N::PageRdfDeleted),
        Fired<CDelegate1<PAGE_ID>>(61, "PageRdfAdded", &N::PageRdfAdded),
        Fired<CDelegate1<PAGE_ID>>(62, "SelectionChanged", &N::SelectionChanged),
        Fired<CDelegate2<PAGE_ID, IntList const&>>(63, "TableSelectionChanged", &N::TableSelectionChanged),
        Fired<CDelegate1<tagUNDOREDOTYPE>>(64, "ResponseUndoRedoApplied", &N::ResponseUndoRedoApplied),
        Fired<CDelegate3<IVoxtalSVManager*, CAtlStringA const&, PAGE_ID const&>>(
            65, "AddCurrentVote", &N::AddCurrentVote),
        Fired<CDelegate3<IVoxtalSVManager*, CAtlStringA const&, PAGE_ID const&>>(
            66, "FinishVoting", &N::FinishVoting),
        Fired<CDelegate2<CAtlString const&, CAtlString const&>>(67, "ClearVoteResults", &N::ClearVoteResults),
        Fired<CDelegate4<int, char16_t const* const&, Voxtal::StringList const&, Voxtal::StringList const&>>(
            68, "SVRdfUpdated", &N::SVRdfUpdated),
        Fired<CDelegate5<PAGE_ID, ANNOTATION_ID, CAtlString const&, CAtlString const&, CAtlString const&>>(
            69, "PanelVariableChanged", &N::PanelVariableChanged),
        Fired<CDelegate4<PAGE_ID, ANNOTATION_ID, boost::shared_ptr<CQuestionAttributes const> const&,
            boost::shared_ptr<CQuestionAttributes const> const&>>(
            70, "ResponseQuestionPropertyChanged", &N::ResponseQuestionPropertyChanged),
        Fired<CDelegate4<PAGE_ID, GXBrushConfigure const&, GXBrushConfigure const&, POINTER_ID const&>>(
            71, "BackgroundBrushChanged", &N::BackgroundBrushChanged),
        Fired<CDelegate3<PAGE_ID, CComPtr<IAnnotation4Base>, CComPtr<IAnnotation4Base>>>(
            72, "BackgroundAdded", &N::BackgroundAdded),
        Declared<CDelegate1<CUndoRedoThemeInfo&>>(73, "ScrivletThemeApplied", &N::ScrivletThemeApplied),
        Declared<CDelegate1<CUndoRedoThemeInfo&>>(74, "ScrivletThemeDeleted", &N::ScrivletThemeDeleted),
        Fired<CDelegate1<tagUNDOREDOTYPE>>(75, "CommandStarted", &N::CommandStarted),
        Fired<CDelegate0>(76, "CommandFinishing", &N::CommandFinishing),
        Fired<CDelegate0>(77, "UndoRedoStateChanged", &N::UndoRedoStateChanged),
        Fired<CDelegate1<CMD_CANCEL_REASON>>(78, "CommandCancelled", &N::CommandCancelled),
        Fired<CDelegate1<CComPtr<IAnnotation4Base>&>>(
            79, "SecondAnnotationPtrNotification", &N::SecondAnnotationPtrNotification),
        Fired<CDelegate0>(80, "ThirdPlainNotification", &N::ThirdPlainNotification),
        Fired<CDelegate2<PAGE_ID, CComPtr<IAnnotation4Base>&>>(
            81, "PageAnnotationPtrNotification", &N::PageAnnotationPtrNotification),
        Fired<CDelegate2<tagGROUPID, int>>(82, "AddPageGroup", &N::AddPageGroup),
        Fired<CDelegate2<tagGROUPID, int>>(83, "DeletePageGroup", &N::DeletePageGroup),
        Fired<CDelegate3<tagGROUPID, int, int>>(84, "ReorderPageGroup", &N::ReorderPageGroup),
        Fired<CDelegate1<MoveRecords const&>>(85, "MoveMultiplePages", &N::MoveMultiplePages),
        Fired<CDelegate1<DeleteRecords const&>>(86, "DeleteMultiplePages", &N::DeleteMultiplePages),
        Fired<CDelegate3<tagGROUPID, CAtlString const&, CAtlString const&>>(
            87, "GroupRenamed", &N::GroupRenamed),
        Fired<CDelegate4<PAGE_ID, ANNOTATION_ID, ANNOTATION_ID, ANNOTATION_ID>>(
            88, "AnnotationSnapped", &N::AnnotationSnapped),
        Fired<CDelegate2<PAGE_ID, ANNOTATION_ID>>(
            89, "SecondAnnotationNotification", &N::SecondAnnotationNotification),
        Fired<CDelegate0>(90, "FourthPlainNotification", &N::FourthPlainNotification),
        Fired<CDelegate2<RectF, unsigned int>>(91, "RectFUIntNotification", &N::RectFUIntNotification),
        Fired<CDelegate0>(92, "FifthPlainNotification", &N::FifthPlainNotification),
        Fired<CDelegate1<PAGE_ID>>(93, "PageNotification", &N::PageNotification),
        Fired<CDelegate2<int, void*>>(94, "DocumentDownloadCompleted", &N::DocumentDownloadCompleted),
        Fired<CDelegate2<long, int>>(95, "DocumentDownloadProgress", &N::DocumentDownloadProgress),
        Fired<CDelegate2<int, void*>>(96, "GalleryDownloadCompleted", &N::GalleryDownloadCompleted),
        Fired<CDelegate2<PAGE_ID, CRect*>>(97, "PageRegionInvalidated", &N::PageRegionInvalidated),
        Fired<CDelegate1<PAGE_ID>>(98, "SecondPageNotification", &N::SecondPageNotification),
        Fired<CDelegate2<CAtlString const&, int>>(99, "WidgetActionUndone", &N::WidgetActionUndone),
        Fired<CDelegate2<CAtlString const&, int>>(100, "WidgetActionRedone", &N::WidgetActionRedone),
        Fired<CDelegate2<POINTER_ID const, int>>(101, "PointerIntNotification", &N::PointerIntNotification),
    };
    return rows;
}

// Guards the table as much as the hub: the other tests rely on the row numbers matching the
// declaration order.
TEST(CScrivletNotifierMembersTest, DeclaresEveryEventInItsPlace)
{
    const std::vector<Row>& rows = Rows();
    // Stops here when the number of rows is not the expected one, as the checks in the loop would
    // then say little.
    ASSERT_EQ(101u, rows.size());
    CScrivletNotifier hub;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Row i carries the number i + 1: the first row is 1 and the last one 101.
        EXPECT_EQ(int(i + 1), rows[i].number);
        if (i > 0) {
            // Members declared later lie at higher addresses in an object, so the addresses must
            // rise from row to row. The first row has no predecessor to compare with.
            EXPECT_LT(rows[i - 1].address(hub), rows[i].address(hub)) << "declared out of order";
        }
    }
}

TEST(CScrivletNotifierMembersTest, NewHubHasNoListeners)
{
    CScrivletNotifier hub;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // An index of -1 means that no listener was ever added, not merely that none is left.
        EXPECT_EQ(-1, row.lastConnection(hub));
    }
    // The batching state must start out idle as well: a count other than 0 would hold back
    // selection changes.
    EXPECT_EQ(0, hub.GetBatchCount());
    EXPECT_TRUE(hub.GetPendingSelectionChanges().empty());
}

// Fires the events one after the other while a listener sits on each of the remaining ones. This
// finds a member that is wired to another's listeners.
TEST(CScrivletNotifierMembersTest, ListenerHearsItsOwnEventOnly)
{
    Payloads payloads;
    for (const Row& row : Rows()) {
        // Skips rows 22, 73 and 74, which are only Declared. Their events still get listeners
        // below and must stay silent when others fire.
        if (!row.fireAndCompare)
            continue;
        SCOPED_TRACE(row.name);
        // A fresh hub for each fired event keeps listeners from the previous round out of this
        // one.
        CScrivletNotifier hub;
        std::vector<int> others;
        for (const Row& other : Rows()) {
            // The fired event gets its listener inside fireAndCompare, which leaves 100 events to
            // watch here.
            if (other.number != row.number)
                other.listen(hub, [&others, number = other.number] { others.push_back(number); });
        }
        row.fireAndCompare(hub, payloads, false);
        // Events with raw pointer arguments are fired again with nulls, to check that a null
        // reaches the listener unchanged. The watchers stay connected for this firing too.
        if (row.hasPointer) {
            SCOPED_TRACE("null pointers");
            row.fireAndCompare(hub, payloads, true);
        }
        // The message is built only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(others.empty()) << "heard by " << others.front();
    }
}

// Each member lets go of its listeners when it is destroyed, the last
// member first.
TEST(CScrivletNotifierMembersTest, DestroysMembersFromTheLast)
{
    // Declared outside the hub's block, because the trackers write into it while the hub is being
    // destroyed.
    std::vector<int> released;
    struct Tracker {
        int number;
        std::vector<int>& released;
        // Runs when the last listener copy that shares the tracker is gone, and so records when
        // the event let go of its listener.
        ~Tracker() { released.push_back(number); }
    };
    {
        CScrivletNotifier hub;
        for (const Row& row : Rows()) {
            // Shared, because a listener may be copied on its way into the delegate: the copies
            // share one tracker, which reports once. The local pointer ends with the loop pass and
            // leaves the hub's listener as the owner.
            std::shared_ptr<Tracker> tracker(new Tracker { row.number, released });
            row.listen(hub, [tracker] {});
        }
        // Shows that the hub is holding the listeners; without this, trackers released too early
        // could pass for a proper destruction.
        EXPECT_TRUE(released.empty());
    }
    std::vector<int> expected;
    // C++ destroys members in the reverse order of their declaration, so the numbers must come out
    // as 101, 100 and so on down to 1.
    for (int number = 101; number >= 1; --number)
        expected.push_back(number);
    EXPECT_EQ(expected, released);
}

} // namespace
