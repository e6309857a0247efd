/*
 * Holds the English descriptions of annotation attributes as ready-made string objects, one
 * constant for each attribute described. They are built at program start, in no fixed order
 * against static objects of other source files, so static initialisers elsewhere must not read
 * them. Adjacent literals are joined with nothing between them, so the space at the end of a
 * broken piece has to stay.
 */
#include "AnnotationXMLDescriptions.h"

// CAnnotationBase reports an empty snap hint as E_NOTIMPL, not as an empty text.
const CAtlString XMLDescriptionSnapToHint(L"Annotation's snaptohint attribute, used to set the properties of "
                                          L"an annotation. Should only return something for metafiles.");
const CAtlString XMLDescriptionComment(
    L"Annotation's comment attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionMetadataToken(
    L"Annotation's metadatatoken attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionShortcut(L"Annotation shortcut attribute, gives information about the links.");
// CAnnotationBase stores 1 for exactly 1 on an object that is no video; other values, such as 2,
// become 0, the corner icon.
const CAtlString XMLDescriptionShortcutArea(
    L"Annotation's shortcutArea attribute, decides launch mode of the links. Valid values are 0(for corner "
    L"link icon)/1(for whole object).");
const CAtlString XMLDescriptionPrometheanData(
    L"Stores unsupported property values for potential future use.");
const CAtlString XMLDescriptionRotationPoint(
    L"Annotation's RotationPoint attribute, used to set the rotation point x and y.");
const CAtlString XMLDescriptionSoundToken(
    L"Annotation's Sound token parameter;it gives path to the sound file.");
// The same two values as for links, but here both Flash and video objects are held at 0.
const CAtlString XMLDescriptionSoundLaunch(
    L"Annotation's soundlaunch attribute, decides launch mode of the links. Valid values are 0(for corner "
    L"sound icon)/1(for whole object).");
const CAtlString XMLDescriptionOnclick(
    L"Annotation's onclick attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionOnmouseup(
    L"Annotation's onmouseup attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionOnmousemove(
    L"Annotation's onmousemove attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionOnmousedown(
    L"Annotation's onmousedown attribute, used to set the properties of an annotation.");
// In CAnnotationBase an empty type or "none", in upper or lower case, ends the animation and
// resets its speed, options, occurrence and repeats.
const CAtlString XMLDescriptionAnimationType(
    L"Annotation's animationType attribute, specifies the type of animation applied on the annotation.");
const CAtlString XMLDescriptionAnimationPath(
    L"Annotation's animationPath attribute, used to set the properties of an annotation.");
// Without an animation type CAnnotationBase reports the speed as -1 together with E_NOTIMPL.
const CAtlString XMLDescriptionAnimationSpeed(
    L"Annotation's animationSpeed attribute, specifies the speed of animation applied on the annotation.");
const CAtlString XMLDescriptionAnimationOptions(
    L"Annotation's animationOption attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionAnimationOccurs(L"Annotation's animationOccurs attribute, specifies the "
                                               L"occurance of animation applied on the annotation.");
const CAtlString XMLDescriptionAnimationRepeats(L"Annotation's animationRepeat attribute, specifies the "
                                                L"repetition of animation applied on the annotation.");
// CAnnotationBase keeps this origin as a float and hands it out truncated, so 12.9 reads as 12. An
// unset origin is reported with E_NOTIMPL. The same holds for Y below.
const CAtlString XMLDescriptionAnimationOriginalPositionX(
    L"Annotation's animationOriginalPositionX attribute, specifies the X coordinate of an annotation before "
    L"animating it.");
const CAtlString XMLDescriptionAnimationOriginalPositionY(
    L"Annotation's animationOriginalPositionY attribute, specifies the Y coordinate of an annotation before "
    L"animating it.");
// In CAnnotationBase the id also names the object's custom property file, so a changed id leads to
// another file.
const CAtlString XMLDescriptionOldGuid(
    L"Annotation's xml:id attribute, specifies the guid of an annotation.");
const CAtlString XMLDescriptionIsVisible(L"Annotation's visibility parameter; valid values are true/false");
const CAtlString XMLDescriptionIsBrouped(
    L"Annotation's grouping status, specifies tif the annotation is grouped with another");
// The text speaks of 0 to 1, while CAnnotationBase keeps opacity as a whole number from 0 to 255;
// the two scales must not be mixed.
const CAtlString XMLDescriptionOpacity(L"Annotation's opacity attribute, used to set the properties of an "
                                       L"annotation. Valid value is in between 0 to 1.");
const CAtlString XMLDescriptionStrokeOpacity(
    L"Annotation's stroke-opacity attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionLocked(
    L"Annotation's locked attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionCloner(L"Annotaion's cloner attribute, Specifies the Infinite Clonning "
                                      L"property of an annotation. Valid values are true/false");
const CAtlString XMLDescriptionDownloadTag(
    L"Annotation's downloadtag attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionDisguiseTag(
    L"Annotation's disguise attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionDisguiseTypeTag(
    L"Annotation's disguise type attribute, used to set the properties of an annotation.");
const CAtlString XMLDescriptionDisguiseColorTag(
    L"Annotation's disguise color attribute, used to set the properties of an annotation.");
