#pragma once
// Where a thread runs: a worker that only ever runs while the thread that
// posted its work waits for it can be kept on that thread's processor, so that
// handing a short job over and back is a switch between two threads rather
// than waking another (often idle) processor and back.

#include <thread>

namespace qmr {

// The processor the calling thread runs on now; -1 when it cannot be told.
int CurrentProcessor();

// Lets `thread` run on processor `processor` only; false when refused.
bool KeepThreadOn(std::thread &thread, int processor);

// Lets `thread` run on every processor the calling thread may run on.
bool FreeThread(std::thread &thread);

} // namespace qmr
