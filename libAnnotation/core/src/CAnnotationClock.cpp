/*
 * Supplies the tick count and the millisecond of the second, from an installed callback if there
 * is one and from Windows otherwise.
 */
#include "CAnnotationClock.h"

#include "Win32Time.h"

namespace {

// The static is built on first use, so a source can be installed even during another file's static
// initialisation.
boost::function<DWORD()>& TickSource()
{
    static boost::function<DWORD()> source;
    return source;
}

boost::function<unsigned int()>& MillisecondSource()
{
    static boost::function<unsigned int()> source;
    return source;
}

} // namespace

DWORD CAnnotationClock::GetTickCount()
{
    const boost::function<DWORD()>& source = TickSource();
    return source ? source() : ::GetTickCount();
}

unsigned int CAnnotationClock::GetMillisecondOfSecond()
{
    const boost::function<unsigned int()>& source = MillisecondSource();
    if (source)
        return source() % 1000;
    SYSTEMTIME now {};
    GetLocalTime(&now);
    return now.wMilliseconds % 1000;
}

void CAnnotationClock::SetTickSource(const boost::function<DWORD()>& source)
{
    TickSource() = source;
}

void CAnnotationClock::SetMillisecondSource(const boost::function<unsigned int()>& source)
{
    MillisecondSource() = source;
}
