#pragma once

// Enters the makers of the ink page objects into the page-object factory.
// Called once by their users (the lesson document, the tests) before any
// ink object is made by type code or from a page.
void RegisterInkAnnotations();
