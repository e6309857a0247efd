/*
 * Gives the performance monitor empty bodies: callers can count through it, but nothing is
 * recorded and the constructor ignores its text argument.
 */
#include "Voxtal/NetworkPerformanceMonitor.h"

namespace Voxtal {

NetworkPerformanceMonitor::NetworkPerformanceMonitor(const char16_t*) { }
NetworkPerformanceMonitor::~NetworkPerformanceMonitor() = default;
void NetworkPerformanceMonitor::Increment(Counters::Enumeration, int) { }
void NetworkPerformanceMonitor::Decrement(Counters::Enumeration) { }
void NetworkPerformanceMonitor::Reset(Counters::Enumeration) { }
void NetworkPerformanceMonitor::Reset() { }

} // namespace Voxtal
