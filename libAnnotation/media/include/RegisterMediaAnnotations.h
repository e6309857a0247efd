#pragma once

// Enters the media library's page objects into the page-object factory:
// raster images (6), metafiles (7) and download placeholders (16).
void RegisterMediaAnnotations();
