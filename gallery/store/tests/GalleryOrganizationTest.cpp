#include "CGallery.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryStringCollection.h"
#include "ScopedMyContent.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr unsigned long kNone = static_cast<unsigned long>(CGallery::MaxIndex);

class Organization {
public:
    explicit Organization(const wchar_t* identifier = nullptr)
    {
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&m_p), S_OK);
        if (identifier)
            m_p->GetMetadata()->SetIdentifier(identifier);
    }
    ~Organization() { CGalleryOrganization::DeleteInstance(&m_p); }
    Organization(const Organization&) = delete;
    Organization& operator=(const Organization&) = delete;
    CGalleryOrganization* operator->() const { return m_p; }
    CGalleryOrganization* get() const { return m_p; }

private:
    CGalleryOrganization* m_p = nullptr;
};

class List {
public:
    explicit List(const std::vector<CGalleryOrganization*>& organizations = {})
    {
        EXPECT_EQ(CGalleryOrganizationCollection::CreateInstance(&m_p), S_OK);
        for (CGalleryOrganization* organization : organizations)
            EXPECT_EQ(m_p->Add(organization), S_OK);
    }
    ~List() { CGalleryOrganizationCollection::DeleteInstance(&m_p); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    CGalleryOrganizationCollection* operator->() const { return m_p; }
    CGalleryOrganizationCollection* get() const { return m_p; }

private:
    CGalleryOrganizationCollection* m_p = nullptr;
};

std::vector<CGalleryOrganization*> contentsOf(const CGalleryOrganizationCollection* list)
{
    std::vector<CGalleryOrganization*> out;
    for (CGalleryOrganizationEnumerator e = list->GetEnumerator(); e.MoveNext();)
        out.push_back(e.GetCurrent());
    return out;
}

// An owning manifest for the deep checks, which look at its type.
CGalleryManifest* someManifest()
{
    static CGalleryManifest* manifest = [] {
        CGalleryManifest* created = nullptr;
        CGalleryManifest::CreateInstance(&created);
        return created;
    }();
    return manifest;
}

TEST(GalleryOrganization, CreateInitializes)
{
    EXPECT_EQ(CGalleryOrganization::CreateInstance(nullptr), E_INVALIDARG);
    CGalleryOrganization* organization = nullptr;
    ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
    CGalleryOrganization* kept = organization;
    EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), E_INVALIDARG);
    EXPECT_EQ(organization, kept);

    EXPECT_EQ(organization->GetType(), eGalleryObjectTypeOrganization);
    EXPECT_NE(organization->GetMetadata(), nullptr);
    ASSERT_NE(organization->GetLanguages(), nullptr);
    EXPECT_EQ(organization->GetLanguages()->GetCount(), 0u);
    EXPECT_FALSE(organization->GetReadOnly());
    EXPECT_EQ(organization->GetManifest(), nullptr);
    EXPECT_STREQ(organization->GetIdentifier(), L"");

    CGalleryObject* object = organization->GetGalleryObject();
    EXPECT_EQ(static_cast<void*>(object), static_cast<void*>(organization));
    EXPECT_EQ(CGalleryOrganization::FromGalleryObject(object), organization);
    object->SetType(eGalleryObjectTypeActivity);
    EXPECT_EQ(CGalleryOrganization::FromGalleryObject(object), nullptr);
    EXPECT_EQ(CGalleryOrganization::FromGalleryObject(static_cast<CGalleryObject*>(nullptr)), nullptr);

    CGalleryOrganization::DeleteInstance(&organization);
    EXPECT_EQ(organization, nullptr);
    CGalleryOrganization::DeleteInstance(&organization);
    CGalleryOrganization::DeleteInstance(nullptr);
}

// The owned parts go with the organization (checked by the leak checker of
// the sanitizer builds), also after Dispose.
TEST(GalleryOrganization, ReleasesWhatItOwns)
{
    CGalleryOrganization* organization = nullptr;
    ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
    wchar_t* language = nullptr;
    ASSERT_EQ(CGallery::AllocateString(L"en", &language), S_OK);
    organization->GetLanguages()->Add(language, true);
    organization->GetMetadata()->SetIdentifier(L"urn:org");
    organization->Dispose();
    EXPECT_EQ(organization->GetLanguages(), nullptr);
    EXPECT_EQ(organization->GetMetadata(), nullptr);
    CGalleryOrganization::DeleteInstance(&organization);
}

TEST(GalleryOrganization, ActionMasks)
{
    Organization myContent;
    Organization other;
    ScopedMyContent scoped(myContent->GetGalleryObject(), nullptr);

    const struct {
        const char* name;
        CGalleryOrganization* organization;
        bool readOnly;
        uint32_t expected;
    } cases[] = {
        { "My Content", myContent.get(), false, 13380 },
        { "My Content, read-only", myContent.get(), true, 13380 },
        { "read-only", other.get(), true, 4160 },
        { "writable", other.get(), false, 30030 },
    };
    for (const auto& c : cases) {
        c.organization->SetReadOnly(c.readOnly);
        EXPECT_EQ(c.organization->GetActions(), c.expected) << c.name;
        EXPECT_EQ(c.organization->GetGalleryObject()->GetActions(), c.expected) << c.name;
    }
}

TEST(GalleryOrganization, SanityChecks)
{
    Organization organization;
    EXPECT_TRUE(organization->PerformSanityChecks(false));
    // The deep check needs the manifest that holds it.
    EXPECT_FALSE(organization->PerformSanityChecks(true));
    organization->SetManifest(someManifest());
    EXPECT_TRUE(organization->PerformSanityChecks(true));

    organization->GetGalleryObject()->SetType(eGalleryObjectTypeManifest);
    EXPECT_FALSE(organization->PerformSanityChecks(false));
    EXPECT_FALSE(organization->PerformSanityChecks(true));
    organization->GetGalleryObject()->SetType(eGalleryObjectTypeOrganization);

    CGalleryMetadata* metadata = organization->GetMetadata();
    organization->GetGalleryObject()->SetMetadata(nullptr);
    EXPECT_FALSE(organization->PerformSanityChecks(true));
    organization->GetGalleryObject()->SetMetadata(metadata);
}

TEST(GalleryOrganizationList, LookUps)
{
    Organization first(L"urn:first");
    Organization second(L"urn:second");
    Organization twin(L"urn:first");
    Organization stranger(L"urn:stranger");
    List list({ first.get(), second.get(), twin.get() });

    EXPECT_EQ(list->Add(nullptr), E_INVALIDARG);
    EXPECT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetAt(1), second.get());
    EXPECT_EQ(list->GetAt(3), nullptr);

    EXPECT_EQ(list->IndexOf(L"urn:second"), 1u);
    EXPECT_EQ(list->IndexOf(L"urn:first"), 0u);
    EXPECT_EQ(list->IndexOf(L"URN:FIRST"), kNone);
    EXPECT_EQ(list->IndexOf(static_cast<const wchar_t*>(nullptr)), kNone);
    EXPECT_TRUE(list->Contains(L"urn:second"));
    EXPECT_FALSE(list->Contains(L"urn:stranger"));
    EXPECT_EQ(list->GetByIdentifier(L"urn:second"), second.get());
    EXPECT_EQ(list->GetByIdentifier(L"urn:none"), nullptr);

    EXPECT_EQ(list->IndexOf(twin.get()), 2u);
    EXPECT_EQ(list->IndexOf(stranger.get()), kNone);
    EXPECT_TRUE(list->Contains(first.get()));
    EXPECT_FALSE(list->Contains(stranger.get()));
    EXPECT_FALSE(list->Contains(static_cast<const CGalleryOrganization*>(nullptr)));
}

TEST(GalleryOrganizationList, AddRangeAndRemove)
{
    Organization a;
    Organization b;
    Organization c;
    List list({ a.get() });
    List empty;
    List more({ b.get(), c.get() });

    EXPECT_EQ(list->AddRange(nullptr), E_INVALIDARG);
    EXPECT_EQ(list->AddRange(empty.get()), S_FALSE);
    EXPECT_EQ(contentsOf(list.get()), (std::vector<CGalleryOrganization*> { a.get() }));
    EXPECT_EQ(list->AddRange(more.get()), S_OK);
    EXPECT_EQ(contentsOf(list.get()), (std::vector<CGalleryOrganization*> { a.get(), b.get(), c.get() }));
    // A list added to itself doubles once.
    EXPECT_EQ(more->AddRange(more.get()), S_OK);
    EXPECT_EQ(
        contentsOf(more.get()), (std::vector<CGalleryOrganization*> { b.get(), c.get(), b.get(), c.get() }));

    EXPECT_EQ(list->RemoveAt(3), S_FALSE);
    EXPECT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->RemoveAt(0), S_OK);
    EXPECT_EQ(contentsOf(list.get()), (std::vector<CGalleryOrganization*> { b.get(), c.get() }));
    // Removing leaves the organizations alone.
    EXPECT_EQ(a->GetType(), eGalleryObjectTypeOrganization);
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_EQ(list->GetAt(0), nullptr);
}

TEST(GalleryOrganizationList, Enumerator)
{
    List empty;
    CGalleryOrganizationEnumerator none = empty->GetEnumerator();
    EXPECT_EQ(none.GetCurrent(), nullptr);
    EXPECT_FALSE(none.MoveNext());
    EXPECT_EQ(none.GetCurrent(), nullptr);

    Organization a;
    List list({ a.get() });
    CGalleryOrganizationEnumerator e = list->GetEnumerator();
    EXPECT_EQ(e.GetCurrent(), nullptr);
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), a.get());
    EXPECT_FALSE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), nullptr);
    e.Reset();
    EXPECT_TRUE(e.MoveNext());
}

TEST(GalleryOrganizationList, SanityChecks)
{
    List empty;
    EXPECT_TRUE(empty->PerformSanityChecks(false));
    EXPECT_TRUE(empty->PerformSanityChecks(true));

    Organization sound;
    sound->SetManifest(someManifest());
    Organization orphan;
    List good({ sound.get() });
    List bad({ sound.get(), orphan.get() });
    EXPECT_TRUE(good->PerformSanityChecks(true));
    EXPECT_TRUE(bad->PerformSanityChecks(false));
    EXPECT_FALSE(bad->PerformSanityChecks(true));
}

// Dispose releases every organization with all it owns; the leak checker of
// the sanitizer builds sees anything left.
TEST(GalleryOrganizationList, DisposeReleasesOrganizations)
{
    List list;
    for (int i = 0; i < 3; ++i) {
        CGalleryOrganization* organization = nullptr;
        ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        wchar_t* language = nullptr;
        ASSERT_EQ(CGallery::AllocateString(L"de", &language), S_OK);
        organization->GetLanguages()->Add(language, true);
        ASSERT_EQ(list->Add(organization), S_OK);
    }
    list->Dispose();
    EXPECT_EQ(list->GetCount(), 0u);
}

} // namespace
