#pragma once

// The manifest as the writer sends it to a string, for tests that compare
// saved bytes with it; a writer failure fails the calling test.

#include <string>

class CGalleryManifest;

std::string ManifestWrittenOnString(const CGalleryManifest& manifest);
