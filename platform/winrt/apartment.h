// Apartments: a thread may call the activation functions only when it belongs to one, or when
// the process holds a usage count on its multi-threaded apartment.
#pragma once

#include "com.h"

namespace winrt {

struct MtaUsageCookie;
using CO_MTA_USAGE_COOKIE = MtaUsageCookie*;

// Keeps the multi-threaded apartment alive for the whole process until the matching decrement;
// threads that never joined an apartment may then activate classes.
[[nodiscard]] HRESULT CoIncrementMTAUsage(CO_MTA_USAGE_COOKIE* cookie);
[[nodiscard]] HRESULT CoDecrementMTAUsage(CO_MTA_USAGE_COOKIE cookie);

// Whether the calling thread may activate classes.
bool thread_can_activate();
// Puts the calling thread into the multi-threaded apartment for the rest of its life; the
// layer's own worker threads do this when they start.
void join_multithreaded_apartment();

} // namespace winrt
