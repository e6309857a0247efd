#pragma once

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"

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

inline CGalleryActivity* AddFolder(CGalleryOrganization* organization)
{
    return AddNode(organization, &CGalleryActivity::SetOrganization, &CGalleryOrganization::GetActivities);
}

inline CGalleryFile* AddItem(CGalleryActivity* folder)
{
    return AddNode(folder, &CGalleryFile::SetParent, &CGalleryActivity::GetFiles);
}
