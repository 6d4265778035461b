#include "platform/ThreadPlacement.h"

#include <pthread.h>
#include <sched.h>

namespace qmr {

int CurrentProcessor()
{
    return sched_getcpu();
}

bool KeepThreadOn(std::thread &thread, int processor)
{
    // CPU_SET only covers 0 to CPU_SETSIZE-1, so the -1 from CurrentProcessor is refused here.
    if (!thread.joinable() || processor < 0 || processor >= CPU_SETSIZE)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return pthread_setaffinity_np(thread.native_handle(), sizeof set, &set) == 0;
}

bool FreeThread(std::thread &thread)
{
    if (!thread.joinable())
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    // This copies the caller's own mask, so the worker stays within any limit placed on the
    // caller.
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0)
        return false;
    return pthread_setaffinity_np(thread.native_handle(), sizeof set, &set) == 0;
}

} // namespace qmr
