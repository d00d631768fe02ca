// The layer's worker threads, on which asynchronous operations run and complete.
#pragma once

#include "base/worker_pool.h"

namespace winrt {

// How the pool starts one worker thread running `body`; it throws std::system_error when the
// system refuses the thread.
using StartThread = base::StartThread;

// Replaces how the pool starts its threads, so that tests can make the system refuse them; null
// restores the default.
void set_thread_starter(StartThread start);

} // namespace winrt
