#pragma once

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"

#include <fstream>
#include <string>

// The benchmarks' gallery trees, one node at a time: a node is made, told
// its parent and added to the parent's list of its kind, which owns it from
// then on.
template <class Node, class Parent, class List>
Node* AddNode(Parent* parent, void (Node::*tellParent)(Parent*), List* (Parent::*list)() const)
{
    Node* node = nullptr;
    Node::CreateInstance(&node);
    (node->*tellParent)(parent);
    (parent->*list)()->Add(node);
    return node;
}

inline CGalleryOrganization* AddOrganization(CGalleryManifest* manifest)
{
    return AddNode(manifest, &CGalleryOrganization::SetManifest, &CGalleryManifest::GetOrganizations);
}

// A collection's manifest with its identifier (and version, when given) and
// the one organization the gallery benchmarks give it.
inline CGalleryManifest* NewBenchManifest(
    const wchar_t* identifier, const wchar_t* version, CGalleryOrganization*& organization)
{
    CGalleryManifest* manifest = nullptr;
    CGalleryManifest::CreateInstance(&manifest);
    manifest->GetMetadata()->SetIdentifier(identifier);
    if (version)
        manifest->GetMetadata()->SetVersion(version);
    organization = AddOrganization(manifest);
    organization->GetMetadata()->SetIdentifier(L"urn:bench:organization");
    organization->GetMetadata()->GetTitle()->Add(L"en", L"Bench");
    return manifest;
}

inline CGalleryActivity* AddFolder(CGalleryOrganization* organization)
{
    return AddNode(organization, &CGalleryActivity::SetOrganization, &CGalleryOrganization::GetActivities);
}

inline CGalleryFile* AddItem(CGalleryActivity* folder)
{
    return AddNode(folder, &CGalleryFile::SetParent, &CGalleryActivity::GetFiles);
}

inline CAtlString Wide(const std::string& text)
{
    return CAtlString(text.c_str());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The picture "picture<number>.png" as an item of folder, with the
// identifier, format and title the gallery benchmarks give every item.
inline CGalleryFile* AddPictureItem(CGalleryActivity* folder, const std::string& number)
{
    CGalleryFile* item = AddItem(folder);
    item->SetHref(Wide("picture" + number + ".png"));
    item->GetMetadata()->SetIdentifier(Wide("urn:bench:item:" + number));
    item->GetMetadata()->SetFormat(L"image/png");
    item->GetMetadata()->GetTitle()->Add(L"en", Wide("Picture " + number));
    return item;
}

// Saves the manifest as "imsmanifest.xml" in folder and lets it go.
inline bool SaveManifestAndDispose(CGalleryManifest* manifest, const std::string& folder)
{
    const CAtlString xml = Wide(folder + "/imsmanifest.xml");
    manifest->SetXmlPath(xml.GetString());
    const bool saved = SUCCEEDED(manifest->SaveAs(xml.GetString(), false));
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    return saved;
}
