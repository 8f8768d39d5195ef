#pragma once
// PELLAK_ASAN is defined in builds instrumented by AddressSanitizer: GCC names them with a macro,
// clang through __has_feature.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLAK_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define PELLAK_ASAN 1
#endif
