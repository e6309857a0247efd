#pragma once

// The reader of SMTP replies, apart from the socket so that it can be fed
// any bytes (the mail helper and its fuzz target use it).

#include <string>

namespace Voxtal::Helpers {

// Replies longer than this are a server gone wrong.
inline constexpr size_t kMaxSmtpReply = 65536;

// Takes the next complete reply (its last line has a space or nothing after
// the three digits) from the front of buffer and returns its code. 0 when
// no complete reply is there yet (buffer unchanged); -1 for a final line
// whose code is not three digits or a buffer past kMaxSmtpReply without one.
int TakeSmtpReply(std::string& buffer);

} // namespace Voxtal::Helpers
