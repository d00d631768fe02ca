// Manual-reset events and the thread's last-error value, in the shape of the system calls that
// waiting code uses.
#pragma once

#include <cstdint>

namespace winrt {

struct EventObject;
using HANDLE = EventObject*;

constexpr std::uint32_t INFINITE = 0xFFFFFFFF;
constexpr std::uint32_t WAIT_OBJECT_0 = 0;
constexpr std::uint32_t WAIT_TIMEOUT = 258;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;

// Creates an unnamed event; null with the thread's last error set when it cannot. Only manual
// reset events are offered, and names are refused (ERROR_INVALID_PARAMETER): nothing here needs
// an auto-reset or shared event.
[[nodiscard]] HANDLE CreateEventW(void* security, bool manual_reset, bool initial_state,
                                  const char16_t* name);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
// Waits until the event is signalled or `milliseconds` have passed (INFINITE: no limit).
[[nodiscard]] std::uint32_t WaitForSingleObject(HANDLE event, std::uint32_t milliseconds);
// Closing is safe while another thread is still inside SetEvent on the same event: the object
// lives until the last call that uses it has returned.
bool CloseHandle(HANDLE event);

std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

} // namespace winrt
