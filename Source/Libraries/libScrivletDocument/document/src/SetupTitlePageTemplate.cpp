#include "SetupTitlePageTemplate.h"

void SetupTitlePageTemplateLibScrivletDocumentImpl(IScrivletDocument* document, int index, tagGROUPID group)
{
    // not built yet
}
