#pragma once

namespace ListenerPriority {

// The group in which a listener joins an event; groups are called in
// ascending order. Every listener of the lesson libraries joins
// PRIORITY_DEFAULT. The fixed underlying type keeps any other int, converted,
// a valid value.
enum PriorityValue : int { PRIORITY_DEFAULT = 0 };

} // namespace ListenerPriority
