/*
 * Declares shared string constants, one for each common attribute, that name the attribute when it
 * is read. The header holds declarations only, so including it creates no strings; a single source
 * file has to define each one.
 */
#pragma once

// Descriptions of the common attributes of page objects, handed to the
// attribute readers (which accept them for their logs).

#include "CAtlString.h"

// A const at namespace scope is private to its source file unless declared extern, so the defining
// file must see these declarations or the link fails.
extern const CAtlString XMLDescriptionSnapToHint;
extern const CAtlString XMLDescriptionComment;
extern const CAtlString XMLDescriptionMetadataToken;
extern const CAtlString XMLDescriptionShortcut;
extern const CAtlString XMLDescriptionShortcutArea;
extern const CAtlString XMLDescriptionPrometheanData;
extern const CAtlString XMLDescriptionRotationPoint;
extern const CAtlString XMLDescriptionSoundToken;
extern const CAtlString XMLDescriptionSoundLaunch;
extern const CAtlString XMLDescriptionOnclick;
extern const CAtlString XMLDescriptionOnmouseup;
extern const CAtlString XMLDescriptionOnmousemove;
extern const CAtlString XMLDescriptionOnmousedown;
extern const CAtlString XMLDescriptionAnimationType;
extern const CAtlString XMLDescriptionAnimationPath;
extern const CAtlString XMLDescriptionAnimationSpeed;
extern const CAtlString XMLDescriptionAnimationOptions;
extern const CAtlString XMLDescriptionAnimationOccurs;
extern const CAtlString XMLDescriptionAnimationRepeats;
// The original position is read as two separate attributes, so X and Y each have a description.
extern const CAtlString XMLDescriptionAnimationOriginalPositionX;
extern const CAtlString XMLDescriptionAnimationOriginalPositionY;
extern const CAtlString XMLDescriptionOldGuid;
extern const CAtlString XMLDescriptionIsVisible;
// The linker matches this exact spelling, so a rename has to change the definition and its users
// together.
extern const CAtlString XMLDescriptionIsBrouped;
extern const CAtlString XMLDescriptionOpacity;
extern const CAtlString XMLDescriptionStrokeOpacity;
extern const CAtlString XMLDescriptionLocked;
extern const CAtlString XMLDescriptionCloner;
extern const CAtlString XMLDescriptionDownloadTag;
extern const CAtlString XMLDescriptionDisguiseTag;
extern const CAtlString XMLDescriptionDisguiseTypeTag;
extern const CAtlString XMLDescriptionDisguiseColorTag;
