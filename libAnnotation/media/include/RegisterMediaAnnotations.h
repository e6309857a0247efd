#pragma once

// Enters the media library's page objects into the page-object factory:
// raster images (6), metafiles (7), download placeholders (16) and the
// document camera (18).
void RegisterMediaAnnotations();
