#pragma once

// KORU_SANITIZED is defined in a build under AddressSanitizer or
// ThreadSanitizer, which reserve far more address space than a test that
// limits it can leave them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORU_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORU_SANITIZED 1
#endif
