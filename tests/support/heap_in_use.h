// Bytes the process holds on its heap right now, for tests that look for leaks by reading a
// damaged file many times: a leak of a few kilobytes a read shows as megabytes, while a reader
// that frees what it took stays within its caches. Under AddressSanitizer the sanitizer's own
// count is read (freed blocks wait in its quarantine and would look like growth); otherwise the
// C library's, over every arena.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define PELMORA_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMORA_HEAP_FROM_ASAN 1
#endif
#endif

#ifdef PELMORA_HEAP_FROM_ASAN
// The sanitizer runtime's own count; declared here because GCC installs no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace test_support {

inline size_t heapInUse() {
#ifdef PELMORA_HEAP_FROM_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks in use plus blocks mapped on their own
#endif
}

}  // namespace test_support
