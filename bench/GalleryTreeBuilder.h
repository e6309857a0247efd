#pragma once

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"

// The benchmarks' gallery trees, one node at a time: each node is made, told
// its parent and added to it, which owns it from then on.

inline CGalleryOrganization* AddOrganization(CGalleryManifest* manifest)
{
    CGalleryOrganization* organization = nullptr;
    CGalleryOrganization::CreateInstance(&organization);
    organization->SetManifest(manifest);
    manifest->GetOrganizations()->Add(organization);
    return organization;
}

inline CGalleryActivity* AddFolder(CGalleryOrganization* organization)
{
    CGalleryActivity* folder = nullptr;
    CGalleryActivity::CreateInstance(&folder);
    folder->SetOrganization(organization);
    organization->GetActivities()->Add(folder);
    return folder;
}

inline CGalleryFile* AddItem(CGalleryActivity* folder)
{
    CGalleryFile* item = nullptr;
    CGalleryFile::CreateInstance(&item);
    item->SetParent(folder);
    folder->GetFiles()->Add(item);
    return item;
}
