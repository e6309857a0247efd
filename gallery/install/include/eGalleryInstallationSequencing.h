#pragma once

// The order of fetching and installing during a run.
enum eGalleryInstallationSequencing : int {
    // Each category in turn, each file fetched just before it is installed.
    eGalleryInstallationSequencingInterleaved = 0,
    // A URL source: every file and pack fetched first, then installed. A
    // folder source treats it like Interleaved.
    eGalleryInstallationSequencingFetchFirst = 1,
};
