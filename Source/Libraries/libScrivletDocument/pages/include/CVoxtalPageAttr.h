#pragma once

// The response attributes of a page, held by value in its page model: the
// page kind (0 quiz cover page, 1 ordinary page, 2 question page), the
// results flag and the title record of a cover page.

#include "LessonDeclarations.h"

#include <cstdint>

class CVoxtalPageAttr {
public:
    struct STitlePage {
        int32_t number = 0;
        int16_t first = 0;
        int16_t second = 0;
        CAtlString title;
        CAtlString subject;
        CAtlString topic;
        CAtlString typeTitle;
    };

    // Makes the page a quiz cover page with this title record.
    void SetTitlePage(const CAtlString& title, const CAtlString& subject, const CAtlString& topic,
        const CAtlString& typeTitle, int number);

    int32_t m_kind = 1;
    // The page SVG held a Flash panel in the "results" state.
    bool m_results = false;
    boost::shared_ptr<STitlePage> m_titlePage;
};
