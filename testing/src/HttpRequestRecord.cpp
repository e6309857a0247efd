/*
 * Looks up request headers by name, ignoring case. The first match wins; header() returns an empty
 * array for a missing one, which hasHeader() tells from an empty value.
 */
#include "HttpRequestRecord.h"

namespace mosaiq::test {

QByteArray HttpRequestRecord::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool HttpRequestRecord::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace mosaiq::test
