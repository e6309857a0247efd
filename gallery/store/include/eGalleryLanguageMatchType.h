#pragma once

// How closely two language codes match (CGallery::MatchLanguages), in rising
// strength; 0 is no match at all.
enum eGalleryLanguageMatchType : int {
    eGalleryLanguageMatchNone = 0, // different primary languages, or a side empty
    eGalleryLanguageMatchPrimary = 1, // same primary language, different regions
    eGalleryLanguageMatchNeutral = 2, // one side has no region ("en" against "en-GB")
    eGalleryLanguageMatchExact = 3, // same regions, or neither has one
};
