#pragma once

// A theme the controller of a lesson has made, with the scope it was
// applied with and, for a group theme, its group.

#include "LessonDeclarations.h"

class CAppliedThemeInfo {
public:
    boost::shared_ptr<CScrivletTheme> m_theme;
    eThemeScope m_scope = eThemeScope(0);
    tagGROUPID m_group;
};
