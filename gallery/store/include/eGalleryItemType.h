#pragma once

// What a gallery item package holds, as read from its format string. The
// codes are stored and compared as numbers by callers, so they never change;
// 10 is not used.
enum eGalleryItemType : unsigned int {
    eGalleryItemTypeNone = 0, // not a recognised gallery item
    eGalleryItemTypeTemplate = 1, // a page template
    eGalleryItemTypeBackground = 2, // a page background
    eGalleryItemTypeText = 3,
    eGalleryItemTypeInk = 4, // pen strokes only
    eGalleryItemTypeSound = 5, // an object with an MP3 sound
    eGalleryItemTypeImage = 6, // any "image/" source, drawn objects included
    eGalleryItemTypeFlash = 7,
    eGalleryItemTypeFlashVideo = 8,
    eGalleryItemTypeTable = 9, // only a package file is classified as a table
    eGalleryItemTypeTheme = 11,
    eGalleryItemTypeMath = 12,
    eGalleryItemType3DObject = 13,
};
