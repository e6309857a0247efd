#pragma once

// Told the new visible part of the lesson.

#include "LessonDeclarations.h"

class IVisiblePartOfDocumentChangedNotifier {
public:
    virtual ~IVisiblePartOfDocumentChangedNotifier() = default;
    virtual void OnVisiblePartOfDocumentChanged(CRect part) = 0;
};
