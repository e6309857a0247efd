#pragma once

// The host's questions to the user during a command; the picture questions
// come through ICompressImageCommandUiDelegate, reached by a cross cast.

#include "LessonDeclarations.h"

class ICommandUiDelegate {
public:
    virtual ~ICommandUiDelegate() = default;
};
