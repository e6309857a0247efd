#pragma once

// Registers the Flash object's makers (types 8 and 11, and its panel, type
// 12) with the page-object factory; the host calls it once at start.
void RegisterFlashAnnotations();
