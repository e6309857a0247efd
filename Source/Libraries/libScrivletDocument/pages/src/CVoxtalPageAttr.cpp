/*
 * Fills in the title-page record of a page's attributes and sets the kind to 0.
 */
#include "CVoxtalPageAttr.h"

#include <boost/make_shared.hpp>

void CVoxtalPageAttr::SetTitlePage(const CAtlString& title, const CAtlString& subject,
    const CAtlString& topic, const CAtlString& typeTitle, int number)
{
    m_kind = 0;
    // A record that already exists is reused and overwritten, so a second call allocates nothing.
    if (!m_titlePage)
        m_titlePage = boost::make_shared<STitlePage>();
    m_titlePage->number = 1;
    m_titlePage->first = 0;
    m_titlePage->second = static_cast<int16_t>(number);
    m_titlePage->title = title;
    m_titlePage->subject = subject;
    m_titlePage->topic = topic;
    m_titlePage->typeTitle = typeTitle;
}
