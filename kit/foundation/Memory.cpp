#include "kit/foundation/Memory.h"

#include "kit/foundation/AddressSanitizer.h"

#if !defined(PELLAK_ASAN) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kit {

void giveBackFreeMemory() {
#if !defined(PELLAK_ASAN) && defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace kit
