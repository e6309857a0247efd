#include "CVoxtalPageAttr.h"

void CVoxtalPageAttr::SetTitlePage(const CAtlString& title, const CAtlString& subject,
    const CAtlString& topic, const CAtlString& typeTitle, int number)
{
    // not built yet
}
