#include "CTiXmlParseGuard.h"

#include <tinyxml.h>

std::recursive_mutex& CTiXmlParseGuard::Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

CTiXmlParseGuard::CTiXmlParseGuard(bool condenseWhiteSpace)
    : m_lock(Mutex())
{
    TiXmlBase::SetCondenseWhiteSpace(condenseWhiteSpace);
}
