#pragma once

// Registers this library's page objects with the page-object factory: the
// connector (type 35), made by type and read from "connection" elements,
// and the 2-D graph (type 31).
// Call once at start-up, before pages are read; calling again does no harm.
void RegisterGraphAnnotations();
