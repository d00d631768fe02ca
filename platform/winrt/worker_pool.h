// The layer's worker threads, on which asynchronous operations run and complete.
#pragma once

#include <functional>

namespace winrt {

// How the pool starts one worker thread running `body`; it throws std::system_error when the
// system refuses the thread.
using StartThread = void (*)(std::function<void()> body);

// Replaces how the pool starts its threads, so that tests can make the system refuse them; null
// restores the default.
void set_thread_starter(StartThread start);

} // namespace winrt
