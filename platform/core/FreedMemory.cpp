#include "platform/core/FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zar {

void GiveFreedMemoryBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace zar
