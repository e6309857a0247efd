#include "Voxtal/DaemonMarshaller.h"

namespace Voxtal {

DaemonMarshaller::DaemonMarshaller(bool direct)
    : m_direct(direct)
{
}

DaemonMarshaller::~DaemonMarshaller() = default;

} // namespace Voxtal
