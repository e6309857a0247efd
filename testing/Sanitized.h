#pragma once

// Whether the test program is built with the address or thread sanitizer:
// the same work takes many times the time and memory there, so tests that
// repeat a costly step or bound memory scale by it.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOSAIQ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MOSAIQ_SANITIZED 1
#endif
#endif

namespace mosaiq::test {

#ifdef MOSAIQ_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

} // namespace mosaiq::test
