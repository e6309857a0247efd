#pragma once

// The actions a host may offer on a gallery object (its shortcut menu), as a
// bit set. What each bit stands for is the host's menu's business; the store
// only hands out the masks of each kind of node, so the bits are named by
// their value.

#include <cstdint>

enum eGalleryAction : uint32_t {
    eGalleryActionNone = 0,
    eGalleryAction_0001 = 0x0001,
    eGalleryAction_0002 = 0x0002,
    eGalleryAction_0004 = 0x0004,
    eGalleryAction_0008 = 0x0008,
    eGalleryAction_0020 = 0x0020,
    eGalleryAction_0040 = 0x0040,
    eGalleryAction_0100 = 0x0100,
    eGalleryAction_0200 = 0x0200,
    eGalleryAction_0400 = 0x0400,
    eGalleryAction_1000 = 0x1000,
    eGalleryAction_2000 = 0x2000,
    eGalleryAction_4000 = 0x4000,
};

// Masks of the nodes whose classes live in the store's lower share.
constexpr uint32_t eGalleryActionsMyContentOrganization = 13380; // 0x3444
constexpr uint32_t eGalleryActionsReadOnlyOrganization = 4160; // 0x1040
constexpr uint32_t eGalleryActionsOrganization = 30030; // 0x754E
constexpr uint32_t eGalleryActionsSearchResults = 4672; // 0x1240

// Folders: the My Content organization's top folder, other folders of a
// read-only organization, every other folder.
constexpr uint32_t eGalleryActionsMyContentActivity = 13892; // 0x3644
constexpr uint32_t eGalleryActionsReadOnlyActivity = 4672; // 0x1240
constexpr uint32_t eGalleryActionsActivity = 30542; // 0x774E

// Items, by their organization: read-only or writable, My Content or not.
constexpr uint32_t eGalleryActionsReadOnlyMyContentFile = 4105; // 0x1009
constexpr uint32_t eGalleryActionsReadOnlyFile = 4617; // 0x1209
constexpr uint32_t eGalleryActionsMyContentFile = 28971; // 0x712B
constexpr uint32_t eGalleryActionsFile = 29483; // 0x732B

// Manifests: with any read-only organization, or none.
constexpr uint32_t eGalleryActionsReadOnlyManifest = 4160; // 0x1040
constexpr uint32_t eGalleryActionsManifest = 20552; // 0x5048
