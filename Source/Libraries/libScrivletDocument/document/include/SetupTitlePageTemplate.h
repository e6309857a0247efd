#pragma once

// Puts the working set's title-page template on the page at an index of a
// group, through the external data converter.

#include "LessonDeclarations.h"

void SetupTitlePageTemplateLibScrivletDocumentImpl(IScrivletDocument* document, int index, tagGROUPID group);
