#pragma once

// Enters the media library's page objects into the page-object factory:
// raster images (6), metafiles (7), download placeholders (16), the
// document camera (18), learning objects (17), URL objects (41) and HTML
// widgets (42).
void RegisterMediaAnnotations();
