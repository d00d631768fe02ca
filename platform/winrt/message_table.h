// The system's message table: the English text of every code that the layer can report, in the
// form the system gives it (ending with a line break).
#pragma once

#include "com.h"

#include <cstdint>

namespace winrt {

constexpr std::uint32_t FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr std::uint32_t FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr std::uint32_t FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr std::uint32_t FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

struct Module;
using HMODULE = Module*;

// Looks `message_id` up in the system table, or in `module`'s table with
// FORMAT_MESSAGE_FROM_HMODULE. Only the allocating, insert-free form is offered: `buffer` is
// really a char16_t** that receives a block to give back with LocalFree. Returns the number of
// units, or 0 with the thread's last error set (ERROR_MR_MID_NOT_FOUND when there is no text).
// Language 0 is the system's choice, which is English.
std::uint32_t FormatMessageW(std::uint32_t flags, HMODULE module, std::uint32_t message_id,
                             std::uint32_t language_id, char16_t* buffer, std::uint32_t size,
                             void* arguments);
void* LocalFree(void* block);

} // namespace winrt
