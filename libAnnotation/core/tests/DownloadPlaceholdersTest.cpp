// The registry of running downloads behind placeholder objects and the
// decisions it hands to the host's download runners.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CommaLocale.h"
#include "IAnnotation4List.h"
#include "IAnnotationDownloadProgress.h"
#include "ProbeBoxes.h"
#include "RecordingDownloadHelper.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <tinyxml.h>

using M = CAnnotationManipulator;
using mosaiq::test::RecordingDownloadHelper;

namespace {

// A download image: takes the progress of its download.
class ProgressBox : public TestBox, public IAnnotationDownloadProgress {
public:
    ProgressBox()
        : TestBox(ANNOTATION_DOWNLOADIMAGE)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotationDownloadProgress) {
            *object = static_cast<IAnnotationDownloadProgress*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    void SetDownloadProgress(int64_t progress) override { m_progress = progress; }
    int64_t m_progress = -7;
};

// Each test takes tags of its own: the registry lives as long as the
// program.
long g_nextTag = 1000;

// Placeholders for one registered download.
struct Download {
    long tag = g_nextTag += 10;
};

} // namespace

TEST(DownloadPlaceholders, TagsMarkPlaceholders)
{
    BoxPtr<> box = MakeBox();
    EXPECT_FALSE(M::IsDownloadAnnotation(nullptr));
    EXPECT_EQ(-1, M::GetDownloadTag(nullptr));
    SetLong(*box, 89, -1);
    EXPECT_FALSE(M::IsDownloadAnnotation(box.get()));
    SetLong(*box, 89, 42);
    EXPECT_TRUE(M::IsDownloadAnnotation(box.get()));
    EXPECT_EQ(42, M::GetDownloadTag(box.get()));

    // An object that answers no tag, as a group without members, is none.
    const CComPtr<IAnnotation4Base> empty = M::MakeBase(CreateCollectionObject(nullptr));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(M::IsDownloadAnnotation(empty));
    EXPECT_EQ(-1, M::GetDownloadTag(empty));

    BoxPtr<> copy = MakeBox();
    M::CopyDownloadProperties(box.get(), copy.get());
    EXPECT_EQ(42, M::GetDownloadTag(copy.get()));
    // Copying registers nothing.
    EXPECT_EQ(-1, FindDownloadIndexForTag(42));
    M::CopyDownloadProperties(nullptr, copy.get());
    EXPECT_EQ(42, M::GetDownloadTag(copy.get()));
}

TEST(DownloadPlaceholders, RegistryKeepsTheFirstHelperAndCounts)
{
    RecordingDownloadHelper first, second;
    const Download d;
    BoxPtr<> a = MakeBox(), b = MakeBox(), stranger = MakeBox();
    M::InitializeDownloadProperties(a.get(), d.tag, &first, true);
    M::InitializeDownloadProperties(b.get(), d.tag, &second, true);
    EXPECT_EQ(2, M::GetDownloadRefCount(a.get()));
    EXPECT_EQ(d.tag, M::GetDownloadTag(b.get()));

    // The first helper is the one asked.
    EXPECT_TRUE(M::HandleRedoDownload(b.get()));
    EXPECT_EQ(1u, first.Calls().size());
    EXPECT_TRUE(second.Calls().empty());

    // Counts never drop below 0; unregistered objects count 0 and are
    // refused.
    EXPECT_TRUE(M::DecrementDownloadRefCount(a.get()));
    EXPECT_TRUE(M::DecrementDownloadRefCount(a.get()));
    EXPECT_TRUE(M::DecrementDownloadRefCount(a.get()));
    EXPECT_EQ(0, M::GetDownloadRefCount(b.get()));
    EXPECT_TRUE(M::IncrementDownloadRefCount(b.get()));
    EXPECT_EQ(1, M::GetDownloadRefCount(a.get()));
    EXPECT_EQ(0, M::GetDownloadRefCount(stranger.get()));
    EXPECT_FALSE(M::IncrementDownloadRefCount(stranger.get()));
    EXPECT_FALSE(M::DecrementDownloadRefCount(nullptr));

    // Without addReference the count stays.
    BoxPtr<> c = MakeBox();
    M::InitializeDownloadProperties(c.get(), d.tag, &second, false);
    EXPECT_EQ(1, M::GetDownloadRefCount(c.get()));
    M::InitializeDownloadProperties(nullptr, d.tag + 1, &first, true);
    EXPECT_EQ(-1, FindDownloadIndexForTag(d.tag + 1));
}

TEST(DownloadPlaceholders, ClearingRemovesOnlyUnheldDownloads)
{
    RecordingDownloadHelper helper;
    const Download first, second, third;
    BoxPtr<> a = MakeBox(), a2 = MakeBox(), b = MakeBox(), c = MakeBox();
    M::InitializeDownloadProperties(a.get(), first.tag, &helper, true);
    M::InitializeDownloadProperties(a2.get(), first.tag, &helper, false);
    M::InitializeDownloadProperties(b.get(), second.tag, &helper, false);
    M::InitializeDownloadProperties(c.get(), third.tag, &helper, true);
    const int secondIndex = FindDownloadIndexForTag(second.tag);
    ASSERT_GE(secondIndex, 0);

    // Still held once: the placeholder lets go, the download stays.
    M::ClearDownloadProperties(a.get());
    EXPECT_FALSE(M::IsDownloadAnnotation(a.get()));
    EXPECT_EQ(1, M::GetDownloadRefCount(a2.get()));
    EXPECT_GE(FindDownloadIndexForTag(first.tag), 0);

    // Count 0: the download leaves; later ones move down and are still
    // found with their counts.
    M::ClearDownloadProperties(b.get());
    EXPECT_EQ(-1, M::GetDownloadTag(b.get()));
    EXPECT_EQ(-1, FindDownloadIndexForTag(second.tag));
    EXPECT_EQ(secondIndex, FindDownloadIndexForTag(third.tag));
    EXPECT_EQ(1, M::GetDownloadRefCount(c.get()));
    EXPECT_FALSE(M::HandleRedoDownload(b.get()));
    M::ClearDownloadProperties(nullptr);
}

struct DecisionCase {
    const char* name;
    bool (*operation)(IAnnotation4Base*);
    bool unregistered; // the answer without a registered tag
    const char* called; // the helper's operation
    bool registered; // the answer with the helper saying false
};

// Named in test output by its name alone.
inline void PrintTo(const DecisionCase& c, std::ostream* out)
{
    *out << c.name;
}

class DownloadDecisionTest : public ::testing::TestWithParam<DecisionCase> { };

TEST_P(DownloadDecisionTest, HandedToTheHelperOnlyWhenRegistered)
{
    const DecisionCase& c = GetParam();
    RecordingDownloadHelper helper;
    helper.SetCancellationAnswer(false);
    helper.SetRedoAnswer(false);
    helper.SetPageCancellationAnswer(false);
    BoxPtr<> box = MakeBox();
    SetLong(*box, 7, 314);

    SetLong(*box, 89, g_nextTag += 10);
    EXPECT_EQ(c.unregistered, c.operation(box.get()));
    EXPECT_EQ(c.unregistered, c.operation(nullptr));
    EXPECT_TRUE(helper.Calls().empty());

    const Download d;
    M::InitializeDownloadProperties(box.get(), d.tag, &helper, true);
    EXPECT_EQ(c.registered, c.operation(box.get()));
    ASSERT_EQ(1u, helper.Calls().size());
    const RecordingDownloadHelper::Call& call = helper.Calls()[0];
    EXPECT_EQ(c.called, call.operation);
    if (call.operation == "ConfirmDelete")
        EXPECT_EQ(314, call.id);
    else
        EXPECT_EQ(box.get(), call.object);
    // One reference was held during the call and given back.
    EXPECT_EQ(2u, box->AddRef());
    box->Release();
}

INSTANTIATE_TEST_SUITE_P(DownloadPlaceholders, DownloadDecisionTest,
    ::testing::Values(
        DecisionCase { "confirmDelete", &M::ConfirmDownloadAnnotationDelete, true, "ConfirmDelete", false },
        DecisionCase { "performDelete", &M::PerformDownloadAnnotationDelete, true, "PerformDelete", false },
        DecisionCase { "cancellation", &M::ConfirmDownloadCancellation, true, "ConfirmCancellation", false },
        DecisionCase { "pageCancellation", &M::ConfirmDownloadCancellationForPage, true,
            "ConfirmCancellationForPage", false },
        DecisionCase { "redo", &M::HandleRedoDownload, false, "HandleRedo", false }),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

TEST(DownloadPlaceholders, HelperVerdictsPassThrough)
{
    RecordingDownloadHelper helper;
    const Download d;
    BoxPtr<> box = MakeBox();
    M::InitializeDownloadProperties(box.get(), d.tag, &helper, true);
    EXPECT_TRUE(M::ConfirmDownloadCancellation(box.get()));
    EXPECT_TRUE(M::HandleRedoDownload(box.get()));
    EXPECT_TRUE(M::ConfirmDownloadCancellationForPage(box.get()));
    // An object without an id is reported as -1.
    helper.ClearCalls();
    EXPECT_FALSE(M::ConfirmDownloadAnnotationDelete(box.get()));
    ASSERT_EQ(1u, helper.Calls().size());
    EXPECT_EQ(-1, helper.Calls()[0].id);
}

TEST(DownloadPlaceholders, ProgressReachesOnlyRegisteredDownloadImages)
{
    RecordingDownloadHelper helper;
    const Download d;
    BoxPtr<ProgressBox> image(new ProgressBox);
    M::SetDownloadProgress(static_cast<TestBox*>(image.get()), 5);
    EXPECT_EQ(-7, image->m_progress);

    M::InitializeDownloadProperties(static_cast<TestBox*>(image.get()), d.tag, &helper, true);
    M::SetDownloadProgress(static_cast<TestBox*>(image.get()), 55);
    EXPECT_EQ(55, image->m_progress);

    // Another class holding the same download has no progress to set.
    BoxPtr<> other = MakeBox();
    M::InitializeDownloadProperties(other.get(), d.tag, &helper, true);
    M::SetDownloadProgress(other.get(), 70);
    M::SetDownloadProgress(nullptr, 70);
    EXPECT_EQ(55, image->m_progress);
}

namespace {

// The attributes of the last element a download box was read from.
std::map<std::string, std::string> g_readAttributes;

class ElementBox : public TestBox {
public:
    ElementBox()
        : TestBox(ANNOTATION_DOWNLOADIMAGE)
    {
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        g_readAttributes.clear();
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            g_readAttributes[a->Name()] = a->Value();
        return TestBox::LoadFromXML(element);
    }
};

CComPtr<IAnnotation4Base> MakeDownloadBox(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new ElementBox);
    return box;
}

} // namespace

TEST(DownloadPlaceholders, PlaceholderIsReadFromItsElement)
{
    // Without a maker for download images nothing is made.
    RegisterAnnotationMaker(ANNOTATION_DOWNLOADIMAGE, nullptr);
    EXPECT_FALSE(M::CreateDownloadAnnotation(nullptr, 1, 2, 3, 4, CAtlString(L"a.png")));

    RegisterAnnotationMaker(ANNOTATION_DOWNLOADIMAGE, &MakeDownloadBox);
    // The numbers are written with a point whatever the user's locale.
    CommaLocale comma;
    const CAtlString href(L"http://x/a&b\"<c>\u00e9.png");
    CComPtr<IAnnotation4Base> placeholder
        = M::CreateDownloadAnnotation(nullptr, 10.5f, -20, 30, 40.25f, href);
    RegisterAnnotationMaker(ANNOTATION_DOWNLOADIMAGE, nullptr);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(ANNOTATION_DOWNLOADIMAGE, placeholder->GetAnnotationType());
    const std::map<std::string, std::string> expected = {
        { "x", "10.500000" },
        { "y", "-20.000000" },
        { "width", "30.000000" },
        { "height", "40.250000" },
        { "xlink:href", "http://x/a&b\"<c>\xc3\xa9.png" },
    };
    EXPECT_EQ(expected, g_readAttributes);
}
