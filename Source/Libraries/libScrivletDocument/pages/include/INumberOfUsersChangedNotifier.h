#pragma once

// Told the new number of users working at the board.

#include "LessonDeclarations.h"

class INumberOfUsersChangedNotifier {
public:
    virtual ~INumberOfUsersChangedNotifier() = default;
    virtual void OnNumberOfUsersChanged(int users) = 0;
};
